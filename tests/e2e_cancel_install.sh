#!/bin/bash
# Cancelling a running installation. On the progress page the Cancel button,
# Escape and a window manager's close request all ask first, and the window
# stays. No lets the installation finish. Yes stops it: the error page says
# that the installation was cancelled, no error box is shown, and the home
# (template directory, launcher configuration) and the temporary directory
# are as before the run. While another installation holds the template
# directory the page says so. The question holds the installation: the job
# says (on the descriptor SETUP_HOLD_NOTICE_FD) when it stands at the gate,
# and every case waits for that while the question is open; with a one-file kit, whose copying
# would be over at once, the other installation then ends while the job
# stands there, and still Yes finds nothing copied and No lets it finish.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
: "${CLOSE_REQUEST:?CLOSE_REQUEST must name the close request helper}"
start_x

mkdir -p "$T/bin"
printf '#!/bin/sh\necho "$@" >>"%s/opened"\n' "$T" >"$T/bin/xdg-open"
chmod +x "$T/bin/xdg-open"
export PATH="$T/bin:$PATH"

# Every entry in a directory of its own; on a busy machine the installation
# and its rollback take a while, so the waits for their end are longer than
# the others.
ENTRIES=300
LONG_WAIT=150
args=()
for ((i = 0; i < ENTRIES; i++)); do
  args+=(-f "dir$i\\t.tpl" "$T2021" "template $i")
done
"$KIT_WRITER" "$T/kit/qrn5.pkz" -s "Product" "Vendor" "" "${args[@]}"

QUESTION="Do you really want to cancel installation?"
WAITING="Waiting for another installation into this folder to finish..."
CANCELLED="Installation canceled. Template directory has not been changed."
SUCCESS="Configuration installed successfully."

mkdir -p "$T/kit1"
"$KIT_WRITER" "$T/kit1/qrn5.pkz" -s "Product" "Vendor" "" \
  -f 'one.tpl' "$T2021" 'one'

# cancel_case NAME HOW ANSWER [held]: HOW is cancel, escape or close; ANSWER
# is yes or no; "held" lets the job go while the question is open.
cancel_case() {
  local name=$1 how=$2 answer=$3 held=${4:-}
  local kit=$T/kit entries=$ENTRIES
  if [ -n "$held" ]; then
    kit=$T/kit1
    entries=1
  fi
  log "case: $name"
  fresh_dirs "$name"
  SEEN_WINDOWS=" "
  mkdir -p "$(default_target)"
  local home_before gate
  home_before=$(find "$HOME" -mindepth 1)
  local notice=$T/$name/held notified
  exec {notified}>>"$notice"
  export SETUP_HOLD_NOTICE_FD=$notified
  run_setup "$kit" usecwd
  exec {notified}>&-
  main_window
  click_next
  wait_widget "the directory page" GtkEntry "text=$(default_target)"
  next_to_summary
  # The test holds the template directory's lock, as another installation
  # would, so the job waits at its start until the question is answered.
  # Taken after the installer started, which so does not share it, and
  # after the plan, which would wait for it too.
  exec {gate}<"$(default_target)"
  flock -x "$gate"
  click_next
  wait_shown "the progress page, waiting" "$WAITING"
  case $how in
    cancel) click_cancel ;;
    escape) press Escape ;;
    close) "$CLOSE_REQUEST" "$MAIN_WIN" ;;
  esac
  expect_dialog 1 question gtk-yes,gtk-no "$QUESTION"
  # The job, which looks at the lock again and again, stops at the gate.
  poll "$name: the job held by the question" test -s "$notice"
  # The other installation ends while the job stands at the gate.
  [ -z "$held" ] || exec {gate}<&-
  [ -z "$(grep -F -e "$SUCCESS" -e "$CANCELLED" "$E2E_PROBE_DIR/shown")" ] ||
    fail "$name: the installation ended before the question was answered"
  if [ "$answer" = no ]; then
    answer_dialog Return
    exec {gate}<&- || true
    local counts="\\\\n\\\\nFiles written: $entries\\\\nOlder copies replaced: 0\\\\nFiles kept because the installed copy is newer: 0\\\\nFiles already up to date: 0"
    E2E_WAIT=$LONG_WAIT wait_shown "$name: the success page" "$SUCCESS$counts"
    expect_eq "$name: installed files" "$entries" \
      "$(find "$(default_target)" -type f | wc -l)"
    # The configuration is written just after the success page is shown.
    poll "$name: the launcher configuration" test -s "$(launcher_cfg)"
  else
    answer_dialog Tab Return
    exec {gate}<&- || true
    E2E_WAIT=$LONG_WAIT wait_shown "$name: the cancelled page" "$CANCELLED"
    snapshot
    expect_widget "$name: the cancelled page" GtkLabel "text=$CANCELLED"
    expect_widget "$name: Close" GtkButton label=Close sensitive=1
    expect_widget "$name: Cancel" GtkButton label=Cancel sensitive=0
    expect_eq "$name: dialogs shown" 1 "$(dialog_count)"
    expect_eq "$name: files in the home" "$home_before" "$(find "$HOME" -mindepth 1)"
  fi
  setup_running || fail "$name: the window was closed"
  click_next
  if [ "$answer" = no ]; then wait_setup_exit; else wait_setup_exit 6; fi
  expect_clean_tmp
}

cancel_case cancel-no cancel no
cancel_case cancel-yes cancel yes
cancel_case escape-yes escape yes
cancel_case close-request-yes close yes
cancel_case held-yes cancel yes held
cancel_case held-no cancel no held
# Once by each of the two runs that finished.
[ ! -e "$T/opened" ] || [ "$(wc -l <"$T/opened")" -le 2 ] ||
  fail "the description was opened too often: $(cat "$T/opened")"
echo "PASS"
