#!/bin/bash
# The installer follows the desktop's font settings: 192 dpi given as the X
# resource Xft.dpi, or a "Sans 14" theme font given by a gtkrc file, scale
# the window, every widget on it and the side picture by one factor (2 and
# 1.4); at the default font the window keeps its 500 x 360 pixels. On an
# 800 x 600 screen at 192 dpi the factor is held to what fits (1.5): the
# whole window is on the screen and a mouse reaches every button.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x

"$KIT_WRITER" "$T/kit/qrn5.pkz" -s "Product" "Vendor" "" \
  -f 'a.tpl' "$T2021" 'a'
printf 'gtk-font-name = "Sans 14"\n' >"$T/sans14.gtkrc"

# scaled CASE FACTOR_PERCENT: the welcome and directory pages at that scale.
scaled() {
  local name=$1 percent=$2
  px() { echo $((($1 * percent + 50) / 100)); }
  log "case: $name"
  fresh_dirs "$name"
  SEEN_WINDOWS=" "
  MAIN_SIZE="$(px 500)x$(px 360)"
  run_setup "$T/kit" usecwd
  main_window
  snapshot
  expect_widget "$name: side picture" GtkImage "pixbuf=$(px 158)x$(px 286)" \
    x=0 y=0 "w=$(px 158)" "h=$(px 286)"
  expect_widget "$name: welcome text" GtkLabel "x=$(px 170)" "y=$(px 10)" \
    "w=$(px 320)" "h=$(px 250)"
  expect_widget "$name: Back" GtkButton "label=< Back" "x=$(px 224)" \
    "y=$(px 320)" "w=$(px 80)" "h=$(px 30)"
  expect_widget "$name: Next" GtkButton "label=Next >" "x=$(px 310)" \
    "y=$(px 320)" "w=$(px 80)" "h=$(px 30)"
  expect_widget "$name: Cancel" GtkButton label=Cancel "x=$(px 410)" \
    "y=$(px 320)" "w=$(px 80)" "h=$(px 30)"
  press Return
  wait_widget "$name: the directory page" GtkEntry "x=$(px 170)" \
    "y=$(px 265)" "w=$(px 280)" "h=$(px 30)"
  expect_widget "$name: Browse" GtkButton label=... "x=$(px 460)" \
    "y=$(px 265)" "w=$(px 30)" "h=$(px 30)"
  press Escape
  wait_dialog 1
  answer_dialog Tab Return
  wait_setup_exit 6
}

scaled default 100
echo 'Xft.dpi: 192' | xrdb -merge
scaled dpi192 200
xrdb -remove
GTK2_RC_FILES=$T/sans14.gtkrc scaled sans14 140

log "case: 800x600 at 192 dpi"
kill "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null || true
X_SCREEN_SIZE=800x600 start_x
echo 'Xft.dpi: 192' | xrdb -merge
fresh_dirs small
SEEN_WINDOWS=" "
MAIN_SIZE=750x540
run_setup "$T/kit" usecwd
main_window
eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 800 ] &&
  [ $((Y + HEIGHT)) -le 600 ] ||
  fail "the window at ${WIDTH}x${HEIGHT}+$X+$Y is not on the 800x600 screen"
px() { echo $((($1 * 150 + 50) / 100)); }
# Next by the mouse, where a 1.5 layout puts it.
click "$(px 350)" "$(px 335)"
wait_widget "small: the directory page" GtkEntry "x=$(px 170)" "y=$(px 265)"
click "$(px 475)" "$(px 280)"
wait_dialog 1
expect_eq "small: the chooser" GtkFileChooserDialog \
  "$(printf '%s' "$DIALOG_LINE" | cut -f 2)"
eval "$(xdotool getwindowgeometry --shell "$DIALOG_WIN")"
[ $((X + WIDTH)) -le 800 ] && [ $((Y + HEIGHT)) -le 600 ] ||
  fail "the chooser at ${WIDTH}x${HEIGHT}+$X+$Y is not on the screen"
answer_dialog Escape
click "$(px 450)" "$(px 335)"
wait_dialog 2
answer_dialog Tab Return
wait_setup_exit 6
echo "PASS"
