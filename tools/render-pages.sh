#!/bin/sh
# Renders every page and message box of the installer to PNG files, for
# checking translations and layout by eye: missing glyphs, clipped or
# overlapping texts, a layout that does not grow with the font.
#
# Usage: tools/render-pages.sh [-s SETTING]... [LANG]...
#   SETTING  default  the toolkit's default font at 96 dpi
#            sans14   a "Sans 14" theme font (a gtkrc named by GTK2_RC_FILES)
#            dpi192   192 dpi (the X resource Xft.dpi)
#            all three when none is given
#   LANG     catalog codes (en, ru, de, zh, ...); all 22 when none is given
# Pictures go to build/screens/SETTING/LANG/. Needs build/bin/setup and
# build/bin/setup-kit (or SETUP and SETUP_KIT set to them). Runs under its
# own X server in a throw-away home; nothing outside build/screens is
# written.
#
# Pictures:
#   01-welcome  02-cancel-question  03-directory  04-folder-chooser
#   05-empty-target  06-progress  07-success  08-install-error
#   09-error-page  10-missing-kit  11-damaged-kit  12-refused-target
#   13-waiting  14-summary  15-in-the-way
set -eu

cd "$(dirname "$0")/.."
root=$(pwd)
. tools/x-server.sh
settings=""
langs=""
while [ $# -gt 0 ]; do
  case $1 in
    -s)
      case ${2:-} in
        default | sans14 | dpi192) settings="$settings $2" ;;
        *)
          echo "render-pages: -s takes default, sans14 or dpi192" >&2
          exit 2
          ;;
      esac
      shift 2
      ;;
    -*)
      echo "usage: tools/render-pages.sh [-s SETTING]... [LANG]..." >&2
      exit 2
      ;;
    *)
      langs="$langs $1"
      shift
      ;;
  esac
done
[ -n "$settings" ] || settings="default sans14 dpi192"
[ -n "$langs" ] ||
  langs="hy az bg zh en fr ka de es hu it kk lv lt pl ro ru tr uk vi ar el"
setup=${SETUP:-$root/build/bin/setup}
kit_tool=${SETUP_KIT:-$root/build/bin/setup-kit}
for tool in "$setup" "$kit_tool"; do
  [ -x "$tool" ] || {
    echo "render-pages: $tool is missing; build it first" >&2
    exit 1
  }
done

work=$(mktemp -d)
xvfb_pid=""
setup_pid=""
cleanup() {
  [ -z "$setup_pid" ] || kill "$setup_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

die() {
  echo "render-pages: $*" >&2
  exit 1
}

# poll TRIES COMMAND...: retries COMMAND every 50 ms.
poll() {
  n=$1
  shift
  until "$@"; do
    n=$((n - 1))
    [ "$n" -gt 0 ] || return 1
    sleep 0.05
  done
}

export HOME="$work/home" TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/data" LC_ALL=C.UTF-8 NO_AT_BRIDGE=1
mkdir -p "$HOME" "$TMPDIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$work/kit" \
  "$work/bin" "$work/empty" "$work/damaged" "$work/source"
# The success page's Finish opens the description; here nothing is opened.
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

cp -R examples/qrn5/. "$work/source"
# Enough to copy that the progress page stays up to be captured, with a
# file under the bar.
mkdir -p "$work/source/archive"
i=0
while [ $i -lt 400 ]; do
  head -c 20000 /dev/urandom >"$work/source/archive/part$i.tpl"
  i=$((i + 1))
done
"$kit_tool" pack "$work/source" -o "$work/kit/qrn5.pkz" \
  --catalog examples/catalog.tsv >/dev/null
printf '\377 not a kit' >"$work/damaged/qrn5.pkz"

printf 'gtk-font-name = "Sans 14"\n' >"$work/sans14.gtkrc"

# start_x SETTING: a fresh X server at 96 dpi with the setting applied.
start_x() {
  start_private_x "$work" || die "the X server did not start"
  xvfb_pid=$XVFB_PID
  unset GTK2_RC_FILES
  case $1 in
    sans14) export GTK2_RC_FILES="$work/sans14.gtkrc" ;;
    dpi192) echo 'Xft.dpi: 192' | xrdb -merge ;;
  esac
}
stop_x() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

seen=" "
# new_window: waits for a visible window not seen before; sets win.
find_new() {
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    case $seen in *" $w "*) continue ;; esac
    win=$w
    seen="$seen$w "
    return 0
  done
  return 1
}
new_window() {
  poll 400 find_new || die "no new window appeared ($1)"
  xdotool windowfocus --sync "$win"
}
window_gone() { ! xdotool getwindowname "$1" >/dev/null 2>&1 ||
  ! xdotool search --onlyvisible --name '.' | grep -qx "$1"; }

# shot NAME WINDOW [DIFFERENT_FROM]: saves the window once two captures in a
# row agree (drawing has settled) and, if given, differ from an earlier
# picture (the page has changed).
capture_settled() {
  import -window "$2" "$work/a.png" 2>/dev/null || return 1
  import -window "$2" "$work/b.png" 2>/dev/null || return 1
  cmp -s "$work/a.png" "$work/b.png" || return 1
  if [ -n "${3:-}" ]; then
    ! cmp -s "$work/a.png" "$3" || return 1
  fi
  cp "$work/a.png" "$out/$1.png"
}
shot() {
  poll 200 capture_settled "$@" || die "$1 did not settle"
  echo "$out/$1.png"
}

start() {
  # X ids of an ended run may come back for the next one.
  seen=" "
  dir=$1
  shift
  (cd "$dir" && exec "$setup" "$@" >>"$work/setup.out" 2>&1) &
  setup_pid=$!
}
ended() { ! kill -0 "$setup_pid" 2>/dev/null; }
wait_end() {
  poll 400 ended || die "setup did not end"
  setup_pid=""
}

# The window is 500 x 360 layout units at the font's scale; clicks are given
# in units. Next and Finish move when a long label widens a button, so they
# are pressed with Return: each page puts the focus on them, or on the
# entry, which passes Return on to the default button.
units() { echo $(($1 * win_width / 500)); }
window_width() {
  eval "$(xdotool getwindowgeometry --shell "$main")"
  win_width=$WIDTH
}
click() {
  xdotool windowfocus --sync "$main" mousemove --window "$main" \
    "$(units "$1")" "$(units "$2")" click 1
}
next() { keys "$main" Return; }
keys() { xdotool windowfocus --sync "$1" key --clearmodifiers "$2"; }
answer() {
  keys "$1" "$2"
  poll 200 window_gone "$1" || die "a box did not close"
  xdotool windowfocus --sync "$main" 2>/dev/null || true
}

# render LANG: every picture of one language into $out.
render() {
  lang=$1
  # Each language installs afresh: no launcher file, no earlier target.
  rm -rf "$HOME" "$work/target" "$work/target2" "$work/blocker"
  mkdir -p "$HOME"
  # The successful run, page by page.
  start "$work/kit" usecwd "-L$lang"
  new_window "wizard"
  main=$win
  window_width
  shot 01-welcome "$main"
  keys "$main" Escape
  new_window "cancel question"
  shot 02-cancel-question "$win"
  answer "$win" Return
  next
  shot 03-directory "$main" "$out/01-welcome.png"
  click 475 290
  new_window "folder chooser"
  shot 04-folder-chooser "$win"
  answer "$win" Escape
  click 310 290
  keys "$main" ctrl+a
  keys "$main" BackSpace
  next
  shot 05-empty-target "$main" "$out/03-directory.png"
  click 310 280
  xdotool type --delay 2 "$work/target"
  shot typed "$main" "$out/03-directory.png" >/dev/null
  next
  shot 14-summary "$main" "$out/typed.png"
  # Holding the template directory's lock, as another installation would,
  # keeps the job waiting at its start, so the progress page stays up (and
  # says it waits) until it is captured. Taken after the installer started,
  # which so does not share it.
  mkdir -p "$work/target"
  exec 8<"$work/target"
  flock -x 8
  next
  shot 13-waiting "$main" "$out/14-summary.png" >/dev/null
  cfg_written() { [ -s "$HOME/.Ozr/orvelkin/orvelkin.cfg" ]; }
  capture_progress() {
    import -window "$main" "$work/p.png" 2>/dev/null || return 1
    ! cmp -s "$work/p.png" "$out/typed.png" || return 1
    ! cmp -s "$work/p.png" "$out/13-waiting.png" || return 1
    cp "$work/p.png" "$out/06-progress.png"
  }
  exec 8<&-
  poll 200 capture_progress || die "the progress page did not appear"
  echo "$out/06-progress.png"
  rm -f "$out/typed.png"
  poll 400 cfg_written || die "the installation did not succeed"
  shot 07-success "$main" "$out/13-waiting.png"
  next
  wait_end

  # A refused directory (below a regular file), one where a folder stands
  # in the way of a kit file, then a failed installation: that folder made
  # after the summary.
  : >"$work/blocker"
  start "$work/kit" usecwd "-L$lang"
  new_window "wizard"
  main=$win
  window_width
  next
  shot directory-again "$main" "$out/01-welcome.png" >/dev/null
  click 310 280
  keys "$main" ctrl+a
  xdotool type --delay 2 "$work/blocker/target"
  next
  shot 12-refused-target "$main" "$out/directory-again.png"
  mkdir -p "$work/target2/blank.tpl"
  click 310 280
  keys "$main" ctrl+a
  xdotool type --delay 2 "$work/target2"
  next
  shot 15-in-the-way "$main" "$out/12-refused-target.png"
  rmdir "$work/target2/blank.tpl"
  next
  shot summary-again "$main" "$out/15-in-the-way.png" >/dev/null
  mkdir -p "$work/target2/blank.tpl"
  next
  new_window "installation error box"
  shot 08-install-error "$win"
  shot behind-box "$main" >/dev/null
  answer "$win" Return
  shot 09-error-page "$main" "$out/behind-box.png"
  rm -f "$out/directory-again.png" "$out/behind-box.png" \
    "$out/summary-again.png"
  next
  wait_end

  # The boxes of the preparation, shown before any window.
  start "$work/empty" usecwd "-L$lang"
  new_window "missing kit box"
  shot 10-missing-kit "$win"
  answer "$win" Return
  wait_end

  start "$work/damaged" usecwd "-L$lang"
  new_window "damaged kit box"
  shot 11-damaged-kit "$win"
  answer "$win" Return
  wait_end
}

for setting in $settings; do
  start_x "$setting"
  for lang in $langs; do
    out=$root/build/screens/$setting/$lang
    rm -rf "$out"
    mkdir -p "$out"
    render "$lang"
  done
  stop_x
done
