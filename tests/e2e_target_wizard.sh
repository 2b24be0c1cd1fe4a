#!/bin/bash
# -D on a display: the wizard's directory page is filled with the directory
# (made absolute), which is installed into and recorded; a silent run on the
# display ends with the summary line on standard error and status 0; one
# whose -D names a file shows the error box, changes nothing and ends with
# status 7 and the detail line.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x

"$KIT_WRITER" "$T/kit/qrn5.pkz" -p en "Product" "Vendor" '' \
  -f 'a.tpl' "$T2019" 'a' \
  -f 'b\c.tpl' "$T2021" 'c'
SUCCESS="Configuration installed successfully."

log "case: wizard"
run_setup "$T/kit" usecwd -Dwiz/./t
main_window
click_next
wait_widget "the directory page" GtkEntry "text=$T/kit/wiz/t/"
click_next
wait_shown "the success page" "$SUCCESS"
click_next
wait_setup_exit
expect_eq "wizard: a.tpl" "a" "$(cat "$T/kit/wiz/t/a.tpl")"
expect_eq "wizard: launcher configuration" \
  "ConfigurationTemplatesLocation=$T/kit/wiz/t" "$(cat "$(launcher_cfg)")"

log "case: silent"
MAIN_WIN=""
run_setup "$T/kit" usecwd -S "-D$T/silent"
wait_silent_success
expect_eq "silent: standard error" "$SUCCESS $T/silent/
summary: written 2, kept 0, unchanged 0" "$(cat "$T/setup.out")"

log "case: file in the way"
printf 'file' >"$T/file"
cfg=$(cat "$(launcher_cfg)")
SEEN_WINDOWS=" "
run_setup "$T/kit" usecwd -S "-D$T/file"
expect_dialog 1 error gtk-ok "This path is not a folder."
answer_dialog Return
wait_setup_exit 7
expect_eq "file: standard error" "This path is not a folder.
$T/file: not a directory
summary: written 0, kept 0, unchanged 0" "$(cat "$T/setup.out")"
expect_eq "file: the file" "file" "$(cat "$T/file")"
expect_eq "file: launcher configuration" "$cfg" "$(cat "$(launcher_cfg)")"
expect_clean_tmp
echo "PASS"
