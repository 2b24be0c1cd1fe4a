#!/bin/bash
# The installer follows the desktop's font settings: 192 dpi given as the X
# resource Xft.dpi, or a "Sans 14" theme font given by a gtkrc file, scale
# the window, every widget on it and the side picture by one factor (2 and
# 1.4); at the default font the window keeps its 500 x 360 pixels.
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
  expect_widget "$name: Back" GtkButton "label=< Back" "x=$(px 230)" \
    "y=$(px 320)" "w=$(px 80)" "h=$(px 30)"
  expect_widget "$name: Next" GtkButton "label=Next >" "x=$(px 310)" \
    "y=$(px 320)" "w=$(px 80)" "h=$(px 30)"
  expect_widget "$name: Cancel" GtkButton label=Cancel "x=$(px 410)" \
    "y=$(px 320)" "w=$(px 80)" "h=$(px 30)"
  press Return
  wait_widget "$name: the directory page" GtkEntry "x=$(px 170)" \
    "y=$(px 275)" "w=$(px 280)" "h=$(px 30)"
  expect_widget "$name: Browse" GtkButton label=... "x=$(px 460)" \
    "y=$(px 275)" "w=$(px 30)" "h=$(px 30)"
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
echo "PASS"
