#!/bin/bash
# An empty directory entry, or one of blanks only, is refused with the
# reason next to the entry, by Next and by Return in the entry alike, and the
# wizard stays on the directory page with nothing installed; Cancel answered
# No changes nothing either.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x

"$KIT_WRITER" "$T/kit/qrn5.pkz" -s "Product" "Vendor" "" \
  -f 'a.tpl' "$T2021" 'a'

EMPTY_TEXT="Specify correct path to template directory."
run_setup "$T/kit" usecwd
main_window
click_next
wait_widget "the directory page" GtkEntry "text=$(default_target)"

click_entry
press ctrl+a BackSpace
wait_widget "an empty entry" GtkEntry "text="
click_next
wait_widget "the reason next to the entry" GtkLabel "text=$EMPTY_TEXT"
expect_widget "still the directory page" GtkEntry "text="
expect_widget "Next after the refusal" GtkButton "label=Next >" sensitive=1
expect_no_widget "no progress page" GtkProgressBar
expect_eq "boxes shown" 0 "$(dialog_count)"

# Return in the entry activates Next, the window's default button; blanks
# count as nothing.
click_entry
xdotool type --delay 5 "   "
press Return
wait_widget "the reason after Return" GtkLabel "text=$EMPTY_TEXT"
expect_widget "still the directory page after Return" GtkEntry "text=   "
expect_eq "boxes shown" 0 "$(dialog_count)"

click_cancel
expect_dialog 1 question gtk-yes,gtk-no "Do you really want to cancel installation?"
answer_dialog Return
expect_eq "the first button of the question is No" -9 "$(last_response)"
snapshot
expect_widget "still the directory page after No" GtkEntry "text=   "
setup_running || fail "the installer ended after No"

[ ! -e "$(default_target)" ] || fail "something was installed"
[ ! -e "$(launcher_cfg)" ] || fail "the launcher configuration was written"

# Ends the run: Escape, then Yes.
press Escape
expect_dialog 2 question gtk-yes,gtk-no "Do you really want to cancel installation?"
answer_dialog Tab Return
expect_eq "answer Yes" -8 "$(last_response)"
wait_setup_exit 6
expect_eq "files in the home" "" "$(find "$HOME" -mindepth 1)"
expect_eq "files in TMPDIR" "" "$(find "$TMPDIR" -mindepth 1)"
echo "PASS"
