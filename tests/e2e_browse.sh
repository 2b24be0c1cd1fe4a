#!/bin/bash
# The "..." button on the directory page opens a folder chooser, titled and
# owned by the wizard: closing it leaves the entry alone, choosing a folder
# puts the folder's full path into the entry.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x

"$KIT_WRITER" "$T/kit/qrn5.pkz" -s "Product" "Vendor" "" \
  -f 'a.tpl' "$T2021" 'a'
# Two subfolders, so that the chooser's location entry does not complete the
# typed name by itself.
mkdir -p "$T/pick/one" "$T/pick/two"

run_setup "$T/kit" usecwd
main_window
click_next
wait_widget "the directory page" GtkEntry "text=$(default_target)"

click 475 290
wait_dialog 1
expect_eq "chooser class" GtkFileChooserDialog "$(printf '%s' "$DIALOG_LINE" | cut -f 2)"
expect_eq "chooser title" "Choose Directory" "$(dialog_field title)"
expect_eq "the chooser's owner" "$(printf '0x%x' "$MAIN_WIN")" \
  "$(xprop -id "$DIALOG_WIN" WM_TRANSIENT_FOR | sed 's/.*# //')"
answer_dialog Escape
snapshot
expect_widget "the entry after closing the chooser" GtkEntry "text=$(default_target)"

click 475 290
wait_dialog 2
# The chooser opens at the entry's nearest existing folder, the home
# directory here; going home first keeps the location entry from losing
# keys should it open on "Recently Used".
xdotool windowfocus --sync "$DIALOG_WIN" key --clearmodifiers alt+Home ctrl+l
xdotool type --delay 5 "$T/pick/"
answer_dialog Return
expect_eq "answer of the chooser" -3 "$(last_response)"
wait_widget "the chosen folder in the entry" GtkEntry "text=$T/pick"

press Escape
expect_dialog 3 question gtk-yes,gtk-no "Do you really want to cancel installation?"
answer_dialog Tab Return
wait_setup_exit 6
expect_eq "the chosen folder after the run" ". ./one ./two" \
  "$(cd "$T/pick" && find . | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
echo "PASS"
