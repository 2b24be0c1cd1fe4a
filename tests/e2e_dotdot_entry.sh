#!/bin/bash
# A kit whose fourth entry climbs out of the template directory with ".."
# is refused by the plan that Next on the directory page makes: the page
# stays with the entry's path and the reason, no box and no summary, and
# the wizard can only be left. The template directory is exactly as before
# (names, contents, file times, modes), nothing is written outside it, the
# launcher configuration is unchanged and nothing is opened. A silent run
# with the same kit shows the job's error box, and its text names the entry.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x

mkdir -p "$T/bin"
printf '#!/bin/sh\necho "$@" >>"%s/opened"\n' "$T" >"$T/bin/xdg-open"
chmod +x "$T/bin/xdg-open"
export PATH="$T/bin:$PATH"

# The template directory holds an older copy of an entry, a newer copy of
# another and files of its own.
tpl=$T/templates
mkdir -p "$tpl/sub" "$tpl/new"
echo "old a" >"$tpl/a.txt"
touch -d @1000000000 "$tpl/a.txt"
echo "mine" >"$tpl/keep.txt"
touch -d @1900000000 "$tpl/keep.txt"
echo "x" >"$tpl/sub/x.txt"
chmod 640 "$tpl/sub/x.txt"
mkdir -p "$(dirname "$(launcher_cfg)")"
printf 'InstallComponents=1\nConfigurationTemplatesLocation=%s\n' "$tpl" \
  >"$(launcher_cfg)"
cp "$(launcher_cfg)" "$T/cfg.before"

"$KIT_WRITER" "$T/kit/qrn5.pkz" -p en "Product" "Vendor" 'a.txt' \
  -f 'a.txt' "$T2021" 'new a' \
  -f 'new\deep\b.txt' "$T2021" 'b' \
  -f 'keep.txt' "$T2019" 'kit keep' \
  -f 'sub\..\..\escape.txt' "$T2021" 'escaped' \
  -f 'z.txt' "$T2021" 'z'

# Directory times are left out: putting files back changes them.
files_tree() {
  (cd "$1" && find . \( -type d -printf '%p d %m\n' \) -o -printf '%p %y %s %m %T@\n' |
    LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r md5sum)
}
before=$(files_tree "$tpl")
# The box names the entry that failed and why (line feeds as \n).
ERROR_TEXT="Installation error\\n$tpl/sub/../../escape.txt\\nThe file name is not allowed."

run_setup "$T/kit" usecwd
main_window
click_next
wait_widget "the directory page" GtkEntry "text=$tpl"
click_next
# The plan refuses the entry before anything changes: no box, the page
# stays with the path and the reason next to the entry, and no summary.
REASON="$tpl/sub/../../escape.txt\\nThe file name is not allowed."
REASON=${REASON//\\/\\\\}
wait_widget "the reason on the directory page" GtkLabel "text=$REASON"
expect_widget "still the directory page" GtkEntry "text=$tpl/"
expect_no_widget "no progress page" GtkProgressBar
[ "$(summaries_shown)" = 0 ] || fail "the summary page was shown"
press Escape
expect_dialog 1 question gtk-yes,gtk-no "Do you really want to cancel installation?"
answer_dialog Tab Return
wait_setup_exit 6

expect_eq "template directory after the failed run" "$before" "$(files_tree "$tpl")"
expect_eq "files named like the climbing entry" "" "$(find "$T" -name escape.txt)"
cmp -s "$T/cfg.before" "$(launcher_cfg)" || fail "the launcher configuration changed"
[ ! -e "$T/opened" ] || fail "the error page opened $(cat "$T/opened")"
expect_eq "dialogs shown" 1 "$(dialog_count)"
expect_clean_tmp

# The same kit in a silent run: the error box still comes without any input
# on the display, and closing it ends the run.
log "silent run"
MAIN_WIN=""
SEEN_WINDOWS=" "
run_setup "$T/kit" usecwd -S
expect_dialog 1 error gtk-ok "$ERROR_TEXT"
answer_dialog Return
wait_setup_exit 1
expect_eq "template directory after the failed silent run" "$before" \
  "$(files_tree "$tpl")"
cmp -s "$T/cfg.before" "$(launcher_cfg)" || fail "the launcher configuration changed"
expect_clean_tmp
echo "PASS"
