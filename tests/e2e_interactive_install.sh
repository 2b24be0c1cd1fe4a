#!/bin/bash
# The interactive wizard from start to end: the welcome page names the kit's
# product and vendor, Next shows the directory page with the default
# directory (refilled after Back and Next), a typed directory without a final
# slash is used and summed up before anything is made, the success page
# counts what was written and comes with its check box on, and Finish
# opens the kit's description inside the target directory with the desktop
# opener, given as its single argument.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x

# The desktop opener, earlier on PATH, records its arguments.
mkdir -p "$T/bin"
cat >"$T/bin/xdg-open" <<EOF
#!/bin/sh
{ echo "\$#"; for a in "\$@"; do echo "\$a"; done; } >"$T/opened"
EOF
chmod +x "$T/bin/xdg-open"
export PATH="$T/bin:$PATH"

"$KIT_WRITER" "$T/kit/qrn5.pkz" \
  -p de "Vorlagen" "Hersteller" 'docs\liesmich.htm' \
  -p en "Sample Templates" "Example Vendor" 'docs\readme.htm' \
  -f 'docs\readme.htm' "$T2021" '<html>read me</html>' \
  -f 'blank.tpl' "$T2019" 'blank'

target="$T/my templates"
run_setup "$T/kit" usecwd
main_window
expect_eq "window title" "$TITLE_EN" "$(xdotool getwindowname "$MAIN_WIN")"

snapshot
expect_widget "welcome text" GtkLabel \
  "text=Welcome to the product installation program Sample Templates (Example Vendor)."
expect_widget "Back on the welcome page" GtkButton "label=< Back" sensitive=0
expect_widget "Next on the welcome page" GtkButton "label=Next >" sensitive=1 default=1
expect_widget "Cancel on the welcome page" GtkButton label=Cancel sensitive=1
expect_widget "side picture" GtkImage pixbuf=158x286 x=0 y=0

click_next
wait_widget "the directory page" GtkEntry "text=$(default_target)"
expect_widget "directory prompt" GtkLabel \
  "text=Specify path to template directory. The installation program will install templates and configuration files to the specified directory."
expect_widget "directory caption" GtkLabel "text=Template directory:"
expect_widget "Back on the directory page" GtkButton "label=< Back" sensitive=1
expect_widget "browse button" GtkButton label=... w=30 h=30

# Back and Next again: the entry is refilled, what was typed is dropped.
click_entry
press ctrl+a
xdotool type --delay 5 "$T/dropped"
wait_widget "the first typed directory" GtkEntry "text=$T/dropped"
click_back
wait_widget "the welcome page again" GtkLabel \
  "text=Welcome to the product installation program Sample Templates (Example Vendor)."
click_next
wait_widget "the refilled entry" GtkEntry "text=$(default_target)"

click_entry
press ctrl+a
xdotool type --delay 5 "$target"
wait_widget "the typed directory" GtkEntry "text=$target"
next_to_summary
snapshot
expect_widget "Back on the summary page" GtkButton "label=< Back" sensitive=1
expect_widget "Next on the summary page" GtkButton "label=Next >" sensitive=1 default=1
[ ! -e "$target" ] || fail "the summary page created the directory"
click_next

SUCCESS="Configuration installed successfully.\\n\\nFiles written: 2\\nOlder copies replaced: 0\\nFiles kept because the installed copy is newer: 0\\nFiles already up to date: 0"
# Line feeds as \n; the widget checks hand the text to awk, which reads
# backslashes once more.
SUCCESS=${SUCCESS//\\/\\\\}
wait_shown "the success page" "$SUCCESS"
poll "the launcher configuration" test -s "$(launcher_cfg)"
snapshot
expect_widget "the success page" GtkLabel "text=$SUCCESS"
expect_widget "check box" GtkCheckButton \
  "label=Open description of distribution package" active=1
expect_widget "Finish" GtkButton label=Finish sensitive=1 default=1
expect_widget "Cancel on the success page" GtkButton label=Cancel sensitive=0
expect_no_widget "Back on the success page" GtkButton "label=< Back"

click_next
wait_setup_exit

expect_eq "arguments given to the opener" "$(printf '1\n%s' "$target/docs/readme.htm")" \
  "$(cat "$T/opened" 2>/dev/null)"
expect_eq "installed description" "<html>read me</html>" \
  "$(cat "$target/docs/readme.htm")"
expect_eq "time of the installed description" "$T2021" \
  "$(mtime "$target/docs/readme.htm")"
expect_eq "launcher configuration" "ConfigurationTemplatesLocation=$target" \
  "$(cat "$(launcher_cfg)")"
[ ! -e "$(default_target)" ] || fail "the default directory was created"
[ ! -e "$T/dropped" ] || fail "the dropped directory was created"
expect_eq "dialogs shown" "" "$(cat "$E2E_PROBE_DIR/dialogs")"
expect_clean_tmp
echo "PASS"
