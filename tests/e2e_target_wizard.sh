#!/bin/bash
# -D on a display: the wizard's directory page is filled with the directory
# (made absolute), which is installed into and recorded; the summary page
# gives the counts of a dry run of the same kit into the same directory; a
# silent run on the display shows no summary page, counts on its last page
# what the summary line on standard error says and ends with status 0; one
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
next_to_summary
click_next
wait_shown "the success page" "$(success_text 2)"
click_next
wait_setup_exit
expect_eq "wizard: a.tpl" "a" "$(cat "$T/kit/wiz/t/a.tpl")"
expect_eq "wizard: launcher configuration" \
  "ConfigurationTemplatesLocation=$T/kit/wiz/t" "$(cat "$(launcher_cfg)")"

log "case: the summary page against a dry run"
mkdir -p "$T/kit3"
# a.tpl is newer here than in the kit (kept), b/c.tpl older (replaced), and
# the kit's third file new.
"$KIT_WRITER" "$T/kit3/qrn5.pkz" -p en "Product" "Vendor" '' \
  -f 'a.tpl' "$T2019" 'a' \
  -f 'b\c.tpl' "$T2021" 'c' \
  -f 'new.tpl' "$T2021" 'new'
mkdir -p "$T/kit3/cmp/b"
echo mine >"$T/kit3/cmp/a.tpl"
touch -d @"$T2021" "$T/kit3/cmp/a.tpl"
echo old >"$T/kit3/cmp/b/c.tpl"
touch -d @"$T2019" "$T/kit3/cmp/b/c.tpl"
before=$(tree "$T/kit3/cmp")
MAIN_WIN=""
run_setup "$T/kit3" usecwd --dry-run -Dcmp
wait_setup_exit
expect_eq "dry run: summary" "summary: written 2, kept 1, unchanged 0" \
  "$(grep '^summary:' "$T/setup.out")"
SEEN_WINDOWS=" "
run_setup "$T/kit3" usecwd -Dcmp
main_window
click_next
wait_widget "compare: the directory page" GtkEntry "text=$T/kit3/cmp/"
next_to_summary
summary=$(grep -F "$(printf 'show\tGtkLabel\ttext=%s' "$SUMMARY_EN")" \
  "$E2E_PROBE_DIR/shown" | tail -1)
# The same counts as the dry run's, with the one replaced file of them.
for line in "Files to write: 2 (0.1 KB)" \
  "Of them replacing older copies: 1 (the older copies are kept until the installation is complete)" \
  "Files kept because the installed copy is newer: 1" \
  "Files already up to date: 0"; do
  case $summary in
  *"\\n$line\\n"*) ;;
  *) fail "compare: the summary page does not say '$line': $summary" ;;
  esac
done
expect_eq "compare: nothing changed by the summary" "$before" "$(tree "$T/kit3/cmp")"
press Escape
wait_dialog 1
answer_dialog Tab Return
wait_setup_exit 6

log "case: silent"
MAIN_WIN=""
SEEN_WINDOWS=" "
run_setup "$T/kit" usecwd -S "-D$T/silent"
wait_silent_success
expect_eq "silent: standard error" "$SUCCESS $T/silent/
summary: written 2, kept 0, unchanged 0" "$(cat "$T/setup.out")"
# The last page, shown on the display, counts as the summary line does.
label_shown "$(success_text 2)" ||
  fail "silent: the success page does not count 2 files written"
[ "$(summaries_shown)" = 0 ] || fail "silent: a summary page was shown"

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
