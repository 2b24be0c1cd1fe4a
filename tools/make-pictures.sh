#!/bin/sh
# Draws the installer's two pictures and writes them as XPM sources that the
# program compiles in:
#   ui/pictures/side_picture.xpm     158 x 286, array side_picture_xpm
#   ui/pictures/side_picture_2x.xpm  316 x 572, array side_picture_2x_xpm:
#                                    the same drawing at twice the size, for
#                                    larger fonts and screens with more dpi
#   ui/pictures/icon.xpm             256 x 256, array icon_xpm
# Both are reduced to 256 colours with two characters per pixel.
#
# The side picture is a calm diagonal blue-to-teal banner with two faint
# light discs and a fanned stack of three template sheets, the front one
# with a folded corner and text lines. The icon is a rounded teal tile
# holding the same sheet stack and an orange badge with a downward arrow:
# "templates arriving". Everything is drawn here from primitives.
#
# Usage: tools/make-pictures.sh [--png DIR]
#   --png DIR  also writes the two pictures as PNG files into DIR for viewing.
set -eu

cd "$(dirname "$0")/.."

# The first convert on PATH may be a wrapper; ImageMagick's own binary is
# wanted for exact, reproducible output.
CONVERT=/usr/bin/convert
if ! "$CONVERT" -version 2>/dev/null | grep -q ImageMagick; then
  echo "make-pictures: ImageMagick's convert not found at $CONVERT" >&2
  exit 1
fi

png_dir=""
if [ "${1:-}" = "--png" ]; then
  png_dir=${2:?--png needs a directory}
  mkdir -p "$png_dir"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One sheet of paper with a folded top-right corner, centred on the origin,
# W x H, drawn in the current graphic context. $1 $2 = half width, half
# height; $3 = fold size; $4 = paper fill; $5 = fold fill.
sheet() {
  hw=$1 hh=$2 f=$3
  cat <<EOF
fill '$4'
path 'M -$hw,-$hh L $((hw - f)),-$hh L $hw,$((f - hh)) L $hw,$hh L -$hw,$hh Z'
fill '$5'
path 'M $((hw - f)),-$hh L $((hw - f)),$((f - hh)) L $hw,$((f - hh)) Z'
EOF
}

# Text lines on the front sheet: $1 = left x, $2 = first y, $3 = count,
# $4 = gap, $5 = full length, $6 = thickness, $7 = colour.
lines() {
  i=0
  while [ "$i" -lt "$3" ]; do
    y=$(($2 + i * $4))
    len=$5
    # Every third line is shorter, like the end of a paragraph.
    [ $((i % 3)) -eq 2 ] && len=$(($5 * 3 / 5))
    echo "fill '$7'"
    echo "roundrectangle $1,$y $(($1 + len)),$((y + $6)) $(($6 / 2)),$(($6 / 2))"
    i=$((i + 1))
  done
}

# ---------------------------------------------------------------- side picture
# side_picture P: draws the side picture at P times its size of 158 x 286
# into $work/side.png. The drawing is made in units of the 1x picture; a
# larger one scales the whole drawing, shadows included, so that it stays
# sharp on a screen with more dots per inch.
side_picture() {
  P=$1
  W=$((158 * P)) H=$((286 * P))
  zoom() { [ "$P" -eq 1 ] || echo "scale $P,$P"; }

  "$CONVERT" -size ${W}x${H} xc: \
    -sparse-color Barycentric "0,0 #0d2c4d  ${W},0 #17557d  0,${H} #1b6a7e  ${W},${H} #2e9a93" \
    "$work/side_bg.png"

  # Faint light discs and a soft wave at the bottom give the banner depth.
  {
    zoom
    cat <<EOF
fill 'rgba(255,255,255,0.07)'
circle 138,42 138,140
fill 'rgba(255,255,255,0.05)'
circle 12,250 12,330
fill 'rgba(255,255,255,0.06)'
path 'M 0,236 C 40,214 90,250 158,222 L 158,286 L 0,286 Z'
fill 'rgba(255,255,255,0.05)'
path 'M 0,256 C 50,238 100,270 158,246 L 158,286 L 0,286 Z'
EOF
  } >"$work/side_glow.mvg"

  # The sheet stack, drawn once as a shadow mask and once in colour.
  {
    zoom
    echo "push graphic-context"
    echo "translate 72,132 rotate -14"
    sheet 36 47 12 'rgba(255,255,255,0.30)' 'rgba(255,255,255,0.45)'
    echo "pop graphic-context"
    echo "push graphic-context"
    echo "translate 80,136 rotate -5"
    sheet 36 47 12 'rgba(255,255,255,0.55)' 'rgba(255,255,255,0.70)'
    echo "pop graphic-context"
    echo "push graphic-context"
    echo "translate 86,142 rotate 6"
    sheet 36 47 12 '#f7fbfc' '#c9dde6'
    lines -26 -28 8 9 46 4 '#5f9fb3'
    echo "fill '#e9a23b'"
    echo "roundrectangle -26,-41 -6,-33 2,2"
    echo "pop graphic-context"
  } >"$work/side_sheets.mvg"

  sed -e "s/'#[0-9a-f]*'/'black'/" -e "s/'rgba([^']*)'/'rgba(0,0,0,0.6)'/" \
    "$work/side_sheets.mvg" | grep -v '^roundrectangle' >"$work/side_shadow.mvg"

  "$CONVERT" -size ${W}x${H} xc:none -draw "$(cat "$work/side_shadow.mvg")" \
    -channel A -evaluate multiply 0.45 +channel -blur 0x$((4 * P)) \
    -roll +$((3 * P))+$((5 * P)) "$work/side_shadow.png"
  "$CONVERT" -size ${W}x${H} xc:none -draw "$(cat "$work/side_sheets.mvg")" \
    "$work/side_sheets.png"

  "$CONVERT" "$work/side_bg.png" -draw "$(cat "$work/side_glow.mvg")" \
    "$work/side_shadow.png" -composite "$work/side_sheets.png" -composite \
    -alpha off "$work/side.png"
}

# ------------------------------------------------------------------------ icon
S=256

# A rounded tile with a vertical gradient; outside the tile is transparent.
"$CONVERT" -size ${S}x${S} gradient:'#36aebb'-'#164b78' "$work/icon_grad.png"
"$CONVERT" -size ${S}x${S} xc:black -fill white \
  -draw "roundrectangle 12,12 243,243 46,46" "$work/icon_mask.png"

cat >"$work/icon_shine.mvg" <<EOF
fill 'rgba(255,255,255,0.10)'
path 'M 12,110 C 70,80 160,70 243,92 L 243,58 C 243,30 226,12 198,12 L 58,12 C 30,12 12,30 12,58 Z'
EOF

{
  echo "push graphic-context"
  echo "translate 104,118 rotate -13"
  sheet 50 64 18 'rgba(255,255,255,0.40)' 'rgba(255,255,255,0.55)'
  echo "pop graphic-context"
  echo "push graphic-context"
  echo "translate 112,116 rotate -4"
  sheet 50 64 18 'rgba(255,255,255,0.65)' 'rgba(255,255,255,0.80)'
  echo "pop graphic-context"
  echo "push graphic-context"
  echo "translate 120,116 rotate 5"
  sheet 50 64 18 '#fbfdfe' '#c8dce6'
  lines -36 -38 9 11 66 5 '#5f9fb3'
  echo "fill '#e9a23b'"
  echo "roundrectangle -36,-56 -8,-46 3,3"
  echo "pop graphic-context"
} >"$work/icon_sheets.mvg"

# The badge: an orange disc with a white ring and a white down arrow.
cat >"$work/icon_badge.mvg" <<EOF
fill '#ffffff'
circle 182,180 182,232
fill '#ef8a2e'
circle 182,180 182,225
fill 'rgba(255,255,255,0.18)'
path 'M 142,172 C 150,146 172,136 196,140 C 214,144 222,156 224,168 C 200,156 170,156 142,172 Z'
fill '#ffffff'
path 'M 172,150 L 192,150 L 192,180 L 208,180 L 182,208 L 156,180 L 172,180 Z'
EOF

sed -e "s/'#[0-9a-f]*'/'black'/" -e "s/'rgba([^']*)'/'rgba(0,0,0,0.6)'/" \
  "$work/icon_sheets.mvg" | grep -v '^roundrectangle' >"$work/icon_shadow.mvg"
sed -e "s/'#[0-9a-f]*'/'black'/" -e "s/'rgba([^']*)'/'black'/" \
  "$work/icon_badge.mvg" >>"$work/icon_shadow.mvg"

"$CONVERT" -size ${S}x${S} xc:none -draw "$(cat "$work/icon_shadow.mvg")" \
  -channel A -evaluate multiply 0.40 +channel -blur 0x5 -roll +3+6 \
  "$work/icon_shadow.png"

"$CONVERT" "$work/icon_grad.png" -draw "$(cat "$work/icon_shine.mvg")" \
  "$work/icon_shadow.png" -composite \
  -draw "$(cat "$work/icon_sheets.mvg")" -draw "$(cat "$work/icon_badge.mvg")" \
  "$work/icon_mask.png" -alpha off -compose CopyOpacity -composite \
  "$work/icon.png"

# ------------------------------------------------------------------ XPM output
# $1 = PNG, $2 = XPM file, $3 = C array name, $4 = extra convert options.
write_xpm() {
  # XPM knows only opaque or transparent pixels: cut the alpha at one half.
  # Transparency takes one of the 256 palette entries.
  # shellcheck disable=SC2086
  "$CONVERT" "$1" $4 +dither -depth 8 "$work/out.xpm"
  {
    echo "/* XPM */"
    echo "/* Generated by tools/make-pictures.sh; edit the script, not this file. */"
    echo "static const char* $3[] = {"
    sed -n '/^static .*char/,$p' "$work/out.xpm" | tail -n +2
  } >"$2"
  head -n 5 "$2" | tail -n 1 | sed "s|^|$2: |"
}

side_picture 1
write_xpm "$work/side.png" ui/pictures/side_picture.xpm side_picture_xpm "-colors 256"
side_picture 2
write_xpm "$work/side.png" ui/pictures/side_picture_2x.xpm side_picture_2x_xpm \
  "-colors 256"
write_xpm "$work/icon.png" ui/pictures/icon.xpm icon_xpm \
  "-channel A -threshold 50% +channel -colors 255"

if [ -n "$png_dir" ]; then
  "$CONVERT" ui/pictures/side_picture.xpm "$png_dir/side_picture.png"
  "$CONVERT" ui/pictures/side_picture_2x.xpm "$png_dir/side_picture_2x.png"
  "$CONVERT" ui/pictures/icon.xpm "$png_dir/icon.png"
fi
