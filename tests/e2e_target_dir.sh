#!/bin/bash
# The directory page decides where the templates go before anything starts.
# The folder chooser, accepted as it opens, keeps the proposed directory
# that does not exist yet (not its existing parent). A relative path and a
# "~" path are made absolute, shown so, installed there and recorded for the
# launcher. A directory that cannot take the templates is refused on the
# page, with the reason next to the entry and nothing changed; so is one
# where a folder stands in the way of a kit file, which the plan finds
# before anything changes. Every accepted directory is summed up on a page
# of its own, whose Next installs. After a failed installation (the folder
# made after the plan) Back leads to the directory page, and a second attempt
# succeeds; a wizard cancelled there instead ends as cancelled (status 6),
# not as failed.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x

big=$(head -c 100000 /dev/zero | tr '\0' x)
"$KIT_WRITER" "$T/kit/qrn5.pkz" -s "Product" "Vendor" "" \
  -f 'a.tpl' "$T2021" 'a' -f 'docs\big.tpl' "$T2021" "$big"

# type_target TEXT: replaces the entry's text.
type_target() {
  click_entry
  press ctrl+a BackSpace
  [ -z "$1" ] || xdotool type --delay 5 "$1"
}
recorded() { sed -n 's/^ConfigurationTemplatesLocation=//p' "$(launcher_cfg)"; }
finish() {
  click_next
  wait_setup_exit
}

log "case: the chooser accepted as it opens"
fresh_dirs chooser
SEEN_WINDOWS=" "
run_setup "$T/kit" usecwd
main_window
click_next
wait_widget "the directory page" GtkEntry "text=$(default_target)"
click 475 280
wait_dialog 1
answer_dialog Return
expect_eq "answer of the chooser" -3 "$(last_response)"
proposal=$(default_target)
wait_widget "the proposal kept" GtkEntry "text=${proposal%/}"
next_to_summary
click_next
wait_shown "the success page" "$(success_text 2)"
expect_eq "installed into the proposal" a "$(cat "$(default_target)a.tpl")"
expect_eq "nothing in the home folder itself" "" \
  "$(find "$HOME" -maxdepth 1 -name '*.tpl' -o -maxdepth 1 -name docs)"
poll "the launcher configuration" test -s "$(launcher_cfg)"
expect_eq "recorded" "${HOME}/.qrn5/Ozr/qrn5/tmplts" "$(recorded)"
finish

# absolute_case NAME TYPED ABSOLUTE: TYPED is made ABSOLUTE (with its final
# slash), installed there and recorded.
absolute_case() {
  log "case: $1"
  fresh_dirs "$1"
  SEEN_WINDOWS=" "
  run_setup "$T/kit" usecwd
  main_window
  click_next
  wait_widget "$1: the directory page" GtkEntry "text=$(default_target)"
  type_target "$2"
  next_to_summary
  click_next
  wait_shown "$1: the success page" "$(success_text 2)"
  expect_eq "$1: installed" a "$(cat "$3a.tpl")"
  poll "$1: the launcher configuration" test -s "$(launcher_cfg)"
  expect_eq "$1: recorded" "${3%/}" "$(recorded)"
  finish
}
absolute_case relative "templates" "$T/kit/templates/"
absolute_case home "  ~/my templates  " "$T/home/home/my templates/"

log "case: unusable directories"
fresh_dirs refused
SEEN_WINDOWS=" "
mkdir -p "$T/refused/place"
echo "a file" >"$T/refused/place/file"
refusals=(
  "$T/refused/place/file|This path is not a folder."
  "$T/refused/place/file/below|This path is not a folder."
)
mounted=()
unmount_all() {
  local m
  for m in "${mounted[@]}"; do umount "$m" 2>/dev/null || true; done
}
if [ "$(id -u)" -eq 0 ]; then
  mkdir -p "$T/refused/place/ro" "$T/refused/place/full" "$T/refused/place/other"
  trap 'unmount_all; cleanup' EXIT
  mount -t tmpfs -o ro,size=1m tmpfs "$T/refused/place/ro"
  mounted+=("$T/refused/place/ro")
  mount -t tmpfs -o size=64k tmpfs "$T/refused/place/full"
  mounted+=("$T/refused/place/full")
  chown 65534:65534 "$T/refused/place/other"
  refusals+=(
    "$T/refused/place/ro/new|This folder is on a read-only file system."
    "$T/refused/place/full|There is not enough free space for the templates on this disk."
    "$T/refused/place/other|This folder belongs to another user. Run the installation as that user."
  )
else
  log "not root: read-only, full and other users' directories are not tried"
fi
before=$(tree "$T/refused")
run_setup "$T/kit" usecwd
main_window
click_next
wait_widget "the directory page" GtkEntry "text=$(default_target)"
for refusal in "${refusals[@]}"; do
  dir=${refusal%%|*}
  reason=${refusal#*|}
  type_target "$dir"
  click_next
  wait_widget "$dir: the reason" GtkLabel "text=$reason"
  expect_widget "$dir: still the directory page" GtkEntry "text=$dir/"
  expect_no_widget "$dir: no progress page" GtkProgressBar
done
expect_eq "boxes shown" 0 "$(dialog_count)"
expect_eq "the refused directories" "$before" "$(tree "$T/refused")"
expect_eq "files in the home" "" "$(find "$HOME" -mindepth 1)"
press Escape
wait_dialog 1
answer_dialog Tab Return
wait_setup_exit 6
unmount_all

log "case: a folder in the way of a kit file"
fresh_dirs in-the-way
SEEN_WINDOWS=" "
mkdir -p "$(default_target)docs/big.tpl"
before=$(tree "$(default_target)")
run_setup "$T/kit" usecwd
main_window
click_next
wait_widget "the directory page" GtkEntry "text=$(default_target)"
click_next
# The plan finds it: the page stays, with the path and what to do.
REASON="$(default_target)docs/big.tpl\\nA folder has the name of a file to be installed. Rename or move the folder, then try again."
REASON=${REASON//\\/\\\\}
wait_widget "the folder in the way" GtkLabel "text=$REASON"
expect_no_widget "in the way: no progress page" GtkProgressBar
expect_eq "in the way: boxes shown" 0 "$(dialog_count)"
expect_eq "in the way: nothing changed" "$before" "$(tree "$(default_target)")"
press Escape
wait_dialog 1
answer_dialog Tab Return
wait_setup_exit 6

# fail_then_back: runs the installer into a directory where the kit has a
# file once the plan was made (something made it meanwhile), so that the
# installation fails at that entry; goes back from the error page.
fail_then_back() {
  SEEN_WINDOWS=" "
  run_setup "$T/kit" usecwd
  main_window
  click_next
  wait_widget "the directory page" GtkEntry "text=$(default_target)"
  next_to_summary
  mkdir -p "$(default_target)docs/big.tpl"
  click_next
  wait_dialog 1
  expect_eq "the error box" error "$(dialog_field message)"
  answer_dialog Return
  wait_widget "the error page's Back" GtkButton "label=< Back" sensitive=1
  click_back
  wait_widget "the directory page again" GtkEntry "text=$(default_target)"
}

log "case: Back after a failure, then cancelled"
fresh_dirs back-cancel
fail_then_back
press Escape
wait_dialog 2
expect_eq "the question" question "$(dialog_field message)"
answer_dialog Tab Return
wait_setup_exit 6

log "case: Back after a failure, then a second attempt"
fresh_dirs again
fail_then_back
expect_widget "Next again" GtkButton "label=Next >" sensitive=1
expect_eq "rolled back" "docs docs/big.tpl" \
  "$(cd "$(default_target)" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
rmdir "$(default_target)docs/big.tpl"
next_to_summary
click_next
wait_shown "the success page" "$(success_text 2)"
expect_eq "installed on the second attempt" "$big" "$(cat "$(default_target)docs/big.tpl")"
finish
expect_clean_tmp
echo "PASS"
