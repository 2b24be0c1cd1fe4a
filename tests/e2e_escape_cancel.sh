#!/bin/bash
# Escape asks before it cancels: No and a box closed with Escape change
# nothing, on the welcome page and on the directory page (where the typed
# text stays); Yes ends the run at once with nothing installed, no launcher
# configuration and nothing left in the temporary directory.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x

"$KIT_WRITER" "$T/kit/qrn5.pkz" -s "Product" "Vendor" "" \
  -f 'a.tpl' "$T2021" 'a' -f 'dir\b.tpl' "$T2021" 'b'

QUESTION="Do you really want to cancel installation?"
run_setup "$T/kit" usecwd
main_window

press Escape
expect_dialog 1 question gtk-yes,gtk-no "$QUESTION"
answer_dialog Return
expect_eq "answer No" -9 "$(last_response)"
snapshot
expect_widget "still the welcome page" GtkLabel \
  "text=Welcome to the product installation program Product (Vendor)."

click_next
wait_widget "the directory page" GtkEntry "text=$(default_target)"
click_entry
press ctrl+a
xdotool type --delay 5 "$T/typed"
wait_widget "the typed directory" GtkEntry "text=$T/typed"

press Escape
expect_dialog 2 question gtk-yes,gtk-no "$QUESTION"
answer_dialog Escape
snapshot
expect_widget "the entry keeps the typed text" GtkEntry "text=$T/typed"

press Escape
expect_dialog 3 question gtk-yes,gtk-no "$QUESTION"
answer_dialog Tab Return
expect_eq "answer Yes" -8 "$(last_response)"
wait_setup_exit 6
expect_eq "dialogs shown" 3 "$(dialog_count)"
expect_eq "files in the home" "" "$(find "$HOME" -mindepth 1)"
[ ! -e "$T/typed" ] || fail "the typed directory was created"
expect_eq "files in TMPDIR" "" "$(find "$TMPDIR" -mindepth 1)"
echo "PASS"
