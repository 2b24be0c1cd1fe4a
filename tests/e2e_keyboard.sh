#!/bin/bash
# The wizard driven by the keyboard alone: each page puts the focus on its
# natural control (Next, the entry, Finish), the access keys of the buttons,
# the caption and the check box work with Alt, Return in the entry presses
# Next, and Escape on the success page closes the wizard at once, without a
# question and without opening the description.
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
press Return

wait_shown "the success page" "Configuration installed successfully."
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
expect_eq "dialogs shown" "" "$(cat "$E2E_PROBE_DIR/dialogs")"
[ ! -e "$T/opened" ] || fail "Escape opened the description"
expect_eq "installed file" "read me" "$(cat "$target/readme.htm")"
echo "PASS"
