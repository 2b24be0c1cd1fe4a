#!/bin/bash
# The wizard driven by the keyboard alone: each page puts the focus on its
# natural control (Next, the entry, Finish), the access keys of the buttons,
# the caption, the check box and the question box's buttons work with Alt,
# Return in the entry presses Next, and Escape on the success page closes the
# wizard at once, without a question and without opening the description.
# The wizard is a normal window (which taskbars and window switchers list),
# and its question box is transient for it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x

mkdir -p "$T/bin"
printf '#!/bin/sh\necho "$@" >"%s"\n' "$T/opened" >"$T/bin/xdg-open"
chmod +x "$T/bin/xdg-open"
export PATH="$T/bin:$PATH"

"$KIT_WRITER" "$T/kit/qrn5.pkz" -s "Product" "Vendor" 'readme.htm' \
  -f 'readme.htm' "$T2021" 'read me'

WELCOME="text=Welcome to the product installation program Product (Vendor)."
target="$T/typed"
run_setup "$T/kit" usecwd
main_window
snapshot
expect_widget "focus on Next" GtkWindow "focus=GtkButton"
expect_widget "Back's access key" GtkButton "label=< Back" key=b
expect_widget "Next's access key" GtkButton "label=Next >" key=n
expect_widget "Cancel's access key" GtkButton label=Cancel key=c

expect_eq "window type" "_NET_WM_WINDOW_TYPE_NORMAL" \
  "$(xprop -id "$MAIN_WIN" _NET_WM_WINDOW_TYPE | sed 's/.* = //')"
case $(xprop -id "$MAIN_WIN" _NET_WM_STATE) in
*MODAL*) fail "the wizard says it is a modal dialog" ;;
esac

press Escape
expect_dialog 1 question gtk-yes,gtk-no "Do you really want to cancel installation?"
expect_eq "the question box's owner" "$(printf '0x%x' "$MAIN_WIN")" \
  "$(xprop -id "$DIALOG_WIN" WM_TRANSIENT_FOR | sed 's/.*# //')"
answer_dialog alt+n
expect_eq "answer No by its access key" -9 "$(last_response)"

press Return
wait_widget "the directory page" GtkEntry "text=$(default_target)"
expect_widget "focus in the entry" GtkWindow "focus=GtkEntry"

press alt+b
wait_widget "the welcome page after Alt+B" GtkLabel "$WELCOME"
press alt+n
wait_widget "the directory page after Alt+N" GtkEntry "text=$(default_target)"
# Alt+T (the caption's key) leads back to the entry from elsewhere.
press Tab
wait_widget "the focus away from the entry" GtkWindow "focus=GtkButton"
press alt+t
wait_widget "the focus back in the entry" GtkWindow "focus=GtkEntry"

press ctrl+a
xdotool type --delay 5 "$target"
wait_widget "the typed directory" GtkEntry "text=$target"
summaries=$(summaries_shown)
press Return
poll "the summary page" summary_after "$summaries"
snapshot
expect_widget "focus on Next on the summary page" GtkWindow "focus=GtkButton"
press Return

wait_shown "the success page" "$(success_text 1)"
snapshot
expect_widget "focus on Finish" GtkWindow "focus=GtkButton"
expect_widget "Finish's access key" GtkButton label=Finish key=f
expect_widget "the check box's access key" GtkCheckButton \
  "label=Open description of distribution package" key=o active=1
press alt+o
wait_widget "the check box cleared by Alt+O" GtkCheckButton active=0
press alt+o
wait_widget "the check box set again" GtkCheckButton active=1

press Escape
wait_setup_exit
expect_eq "dialogs shown" 1 "$(dialog_count)"
[ ! -e "$T/opened" ] || fail "Escape opened the description"
expect_eq "installed file" "read me" "$(cat "$target/readme.htm")"
echo "PASS"
