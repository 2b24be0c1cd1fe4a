# Shared helpers of the end-to-end tests, sourced by the test scripts (bash).
#
# Each test gets its own directory $T with a private home, temporary directory
# and configuration directory, and its own X server; the installer runs with
# the observer library preloaded (see e2e_probe.cc). Every wait is a bounded
# poll; nothing sleeps for a fixed time to let something happen.
#
# Environment from CTest:
#   SETUP       the installer binary
#   KIT_WRITER  the test kit writer (e2e_kit_writer.cc)
#   E2E_PROBE   the observer library
#   CLOSE_REQUEST, SETUP_KIT  helpers that single tests need
# Optional: E2E_WAIT (seconds for one wait, default 20), E2E_KEEP=1 keeps $T.

set -euo pipefail
# shellcheck source=../tools/x-server.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tools/x-server.sh"

: "${SETUP:?SETUP must name the installer binary}"
: "${KIT_WRITER:?KIT_WRITER must name the test kit writer}"
: "${E2E_PROBE:?E2E_PROBE must name the observer library}"

E2E_WAIT=${E2E_WAIT:-20}
TITLE_EN="Installing configuration"

T=$(mktemp -d "${E2E_ROOT:-/tmp}/setup-e2e.XXXXXX")
export HOME=$T/home TMPDIR=$T/tmp XDG_CONFIG_HOME=$T/xdg
export E2E_PROBE_DIR=$T/probe
mkdir -p "$HOME" "$TMPDIR" "$XDG_CONFIG_HOME" "$E2E_PROBE_DIR" "$T/kit"
# A UTF-8 locale that names no catalog language: English texts, and non-ASCII
# text still converts.
export LC_ALL=C.UTF-8
unset LANGUAGE LANG
# No accessibility bus or session services for the toolkit to look for.
export NO_AT_BRIDGE=1
unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
# In a sanitizer build the preloaded observer comes before the sanitizer's
# runtime in the library list, which is harmless here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp"
export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/tsan.supp"

# fresh_dirs NAME: a new home, temporary and configuration directory under
# $T/NAME, for a test that runs the installer several times.
fresh_dirs() {
  export HOME=$T/$1/home TMPDIR=$T/$1/tmp XDG_CONFIG_HOME=$T/$1/xdg
  mkdir -p "$HOME" "$TMPDIR" "$XDG_CONFIG_HOME"
  MAIN_WIN=""
}

SETUP_PID=""
XVFB_PID=""
FAILED=0

log() { printf '%s\n' "$*" >&2; }

cleanup() {
  local status=$?
  if [ -n "$SETUP_PID" ] && kill -0 "$SETUP_PID" 2>/dev/null; then
    kill -9 "$SETUP_PID" 2>/dev/null || true
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  if [ "$status" -ne 0 ] || [ "$FAILED" -ne 0 ]; then
    log "---- dialogs run by the installer:"
    cat "$E2E_PROBE_DIR/dialogs" >&2 2>/dev/null || true
    log "---- installer output:"
    cat "$T/setup.out" >&2 2>/dev/null || true
  fi
  if [ "${E2E_KEEP:-0}" = 1 ]; then
    log "kept $T"
  else
    rm -rf "$T"
  fi
}
trap cleanup EXIT

fail() {
  FAILED=1
  log "FAIL: $*"
  exit 1
}

# expect_eq DESCRIPTION EXPECTED ACTUAL
expect_eq() {
  [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}

# poll DESCRIPTION COMMAND...: retries COMMAND until it succeeds, for at most
# E2E_WAIT seconds.
poll() {
  local what=$1
  shift
  local deadline=$((SECONDS + E2E_WAIT))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $what"
    sleep 0.05
  done
}

# Starts a private X server (tools/x-server.sh) for this test.
start_x() {
  start_private_x "$T" "$E2E_WAIT" || fail "the X server did not start"
}

# run_program DIR PROGRAM ARG...: starts PROGRAM, a copy of the installer,
# in DIR, in the background.
run_program() {
  local dir=$1 program=$2
  shift 2
  : >"$E2E_PROBE_DIR/dialogs"
  : >"$E2E_PROBE_DIR/shown"
  (cd "$dir" && exec env LD_PRELOAD="$E2E_PROBE" "$program" "$@" \
    >"$T/setup.out" 2>&1) &
  SETUP_PID=$!
}

# run_setup DIR ARG...: starts the installer in DIR, in the background.
run_setup() {
  local dir=$1
  shift
  run_program "$dir" "$SETUP" "$@"
}

setup_running() { kill -0 "$SETUP_PID" 2>/dev/null; }
setup_ended() { ! setup_running; }
# A silent run ends by itself unless a box waits for an answer.
silent_over() { setup_ended || [ "$(dialog_count)" -gt 0 ]; }

# wait_cleanup [DIR]: waits until nobody holds the lock of the template
# directory DIR (default: the default one): the process that deletes the
# originals an upgrade replaced goes on after the installer has ended.
wait_cleanup() {
  local dir=${1:-$(default_target)}
  [ -d "$dir" ] || return 0
  poll "the deletion of the replaced originals in $dir" flock -n "$dir" true
}

# wait_setup_exit [STATUS]: waits for the installer to end, and for the
# deletion of what it replaced in the default template directory; fails
# unless its exit status is STATUS (default 0).
wait_setup_exit() {
  poll "the installer to end" setup_ended
  local status=0
  wait "$SETUP_PID" || status=$?
  SETUP_PID=""
  wait_cleanup
  expect_eq "exit status of the installer" "${1:-0}" "$status"
}

# Waits for a silent run to end; fails if it showed a box or did not exit
# with 0.
wait_silent_success() {
  poll "the silent run to end or show a box" silent_over
  [ "$(dialog_count)" -eq 0 ] ||
    fail "the silent run showed a box: $(grep '^run' "$E2E_PROBE_DIR/dialogs")"
  wait_setup_exit
}

window_size() { xdotool getwindowgeometry "$1" | awk '/Geometry:/ {print $2}'; }

# main_window: waits for the wizard window (MAIN_SIZE, 500x360 at the
# default font), focuses it and sets MAIN_WIN to its X id.
MAIN_WIN=""
MAIN_SIZE=500x360
find_main() {
  local w
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    if [ "$(window_size "$w")" = "$MAIN_SIZE" ]; then
      MAIN_WIN=$w
      return 0
    fi
  done
  return 1
}
main_window() {
  poll "the wizard window" find_main
  xdotool windowfocus --sync "$MAIN_WIN"
}

# dialog_count: the number of dialogs the installer has started to run.
dialog_count() { grep -c '^run' "$E2E_PROBE_DIR/dialogs" 2>/dev/null || true; }

# wait_dialog N: waits until the Nth dialog runs and its window is visible;
# sets DIALOG_WIN to its X id and DIALOG_LINE to its record.
DIALOG_WIN=""
DIALOG_LINE=""
SEEN_WINDOWS=" "
find_dialog_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    [ "$w" = "$MAIN_WIN" ] && continue
    case $SEEN_WINDOWS in *" $w "*) continue ;; esac
    DIALOG_WIN=$w
    SEEN_WINDOWS="$SEEN_WINDOWS$w "
    return 0
  done
  return 1
}
dialog_started() { [ "$(dialog_count)" -ge "$1" ]; }
wait_dialog() {
  poll "dialog number $1" dialog_started "$1"
  DIALOG_LINE=$(grep '^run' "$E2E_PROBE_DIR/dialogs" | sed -n "$1p")
  poll "the window of dialog $1" find_dialog_window
  xdotool windowfocus --sync "$DIALOG_WIN"
}

# dialog_field NAME: a field of DIALOG_LINE ("title", "message", "text",
# "buttons").
dialog_field() {
  printf '%s\n' "$DIALOG_LINE" | tr '\t' '\n' | sed -n "s/^$1=//p"
}

# expect_dialog N MESSAGE_TYPE BUTTONS TEXT: waits for dialog N and checks it.
expect_dialog() {
  wait_dialog "$1"
  expect_eq "type of dialog $1" "$2" "$(dialog_field message)"
  expect_eq "buttons of dialog $1" "$3" "$(dialog_field buttons)"
  expect_eq "text of dialog $1" "$4" "$(dialog_field text)"
  expect_eq "title of dialog $1" "${EXPECT_TITLE:-$TITLE_EN}" \
    "$(dialog_field title)"
}

# answer_dialog KEYS...: presses keys in the current dialog and waits until
# the installer has its answer.
answer_dialog() {
  local before
  before=$(grep -c '^response' "$E2E_PROBE_DIR/dialogs" || true)
  xdotool windowfocus --sync "$DIALOG_WIN" key --clearmodifiers "$@"
  poll "the dialog to close" dialog_answered "$before"
  if [ -n "$MAIN_WIN" ] && setup_running; then
    xdotool windowfocus --sync "$MAIN_WIN" 2>/dev/null || true
  fi
}
dialog_answered() {
  [ "$(grep -c '^response' "$E2E_PROBE_DIR/dialogs" || true)" -gt "$1" ]
}

# last_response: the response id of the last dialog that was answered.
last_response() { grep '^response' "$E2E_PROBE_DIR/dialogs" | tail -n 1 | cut -f 2; }

# snapshot: asks the observer to describe the screen; the description is in
# $T/state afterwards.
state_written() { [ -s "$E2E_PROBE_DIR/state" ]; }
snapshot() {
  rm -f "$E2E_PROBE_DIR/state"
  kill -USR1 "$SETUP_PID"
  poll "the screen description" state_written
  cp "$E2E_PROBE_DIR/state" "$T/state"
}

# has_widget CLASS FIELD=VALUE...: whether the last snapshot shows a widget of
# CLASS with all the given fields (exact values).
has_widget() {
  local class=$1
  shift
  awk -F '\t' -v class="$class" -v want="$(printf '%s\n' "$@")" '
    BEGIN { n = split(want, w, "\n") }
    $2 == class {
      ok = 1
      for (i = 1; i <= n; i++) {
        if (w[i] == "") continue
        found = 0
        for (f = 3; f <= NF; f++) if ($f == w[i]) found = 1
        if (!found) { ok = 0; break }
      }
      if (ok) { hit = 1; exit }
    }
    END { exit hit ? 0 : 1 }' "$T/state"
}

# expect_widget DESCRIPTION CLASS FIELD=VALUE...
expect_widget() {
  local what=$1
  shift
  has_widget "$@" || {
    log "---- screen description:"
    cat "$T/state" >&2
    fail "$what: no $*"
  }
}
expect_no_widget() {
  local what=$1
  shift
  if has_widget "$@"; then
    log "---- screen description:"
    cat "$T/state" >&2
    fail "$what: unexpected $*"
  fi
}

# click X Y: clicks at window coordinates of the wizard window.
click() {
  xdotool windowfocus --sync "$MAIN_WIN" mousemove --window "$MAIN_WIN" "$1" "$2" \
    click 1
}
# The three buttons are 80 x 30 at (224, 320), (310, 320) and (410, 320).
click_back() { click 270 335; }
click_next() { click 350 335; }
click_cancel() { click 450 335; }
# The directory entry is 280 x 30 at (170, 265).
click_entry() { click 310 290; }

# press KEYS...: key presses in the wizard window.
press() { xdotool windowfocus --sync "$MAIN_WIN" key --clearmodifiers "$@"; }

# Waits for the snapshot to show a widget; each try asks the observer anew.
wait_widget() {
  local what=$1
  shift
  local deadline=$((SECONDS + E2E_WAIT))
  while :; do
    snapshot
    has_widget "$@" && return 0
    [ "$SECONDS" -lt "$deadline" ] || {
      cat "$T/state" >&2
      fail "timed out waiting for $what"
    }
    sleep 0.1
  done
}

# wait_shown DESCRIPTION TEXT: waits until the program shows a label with
# exactly TEXT. Unlike wait_widget this does not wake the program up, so a
# main loop that sleeps through an event is caught.
label_shown() {
  awk -F '\t' -v want="text=$1" '$3 == want { hit = 1 } END { exit hit ? 0 : 1 }' \
    "$E2E_PROBE_DIR/shown" 2>/dev/null
}
wait_shown() { poll "$1" label_shown "$2"; }

# next_to_summary: Next on the directory page, then waits until the page
# that sums up the plan (its text begins with the English IDS_SUMMARY_READY)
# has been shown once more; its Next starts the installation.
SUMMARY_EN="The installation is ready to start. Nothing has been changed yet."
summaries_shown() {
  grep -c -F "$(printf 'show\tGtkLabel\ttext=%s' "$SUMMARY_EN")" \
    "$E2E_PROBE_DIR/shown" 2>/dev/null || true
}
summary_after() { [ "$(summaries_shown)" -gt "$1" ]; }
# success_text WRITTEN [REPLACED KEPT UNCHANGED]: the English success page's
# text with its counts, line feeds as \n and escaped once more for the awk
# of wait_shown and the widget checks.
success_text() {
  printf 'Configuration installed successfully.\\\\n\\\\nFiles written: %s\\\\nOlder copies replaced: %s\\\\nFiles kept because the installed copy is newer: %s\\\\nFiles already up to date: %s' \
    "$1" "${2:-0}" "${3:-0}" "${4:-0}"
}
next_to_summary() {
  local before
  before=$(summaries_shown)
  click_next
  poll "the summary page" summary_after "$before"
}

# tree DIR: names, sizes, modes, modification times and checksums of
# everything below DIR, for comparing a tree before and after a run.
tree() {
  (cd "$1" && find . -printf '%p %y %s %m %T@\n' | LC_ALL=C sort &&
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r md5sum)
}

# expect_clean_tmp: the installer left no backup directory and no staging
# file in the temporary directory.
expect_clean_tmp() {
  local left
  left=$(cd "$TMPDIR" && find . -mindepth 1 -maxdepth 1 \( -name 'k7stp*' -o -name 'pzk*' \) -printf '%f ')
  expect_eq "backup directories and staging files left in TMPDIR" "" "$left"
}

# mtime FILE: the modification time in whole seconds since 1970.
mtime() { stat -c %Y "$1"; }

# Fixed times for kit entries, in seconds since 1970-01-01 00:00 UTC.
T2019=1556712345 # 2019-05-01 12:05:45
T2021=1614834367 # 2021-03-04 05:06:07
T2023=1690000000 # 2023-07-22 04:26:40

# The default template directory of a private home.
default_target() { echo "$HOME/.qrn5/Ozr/qrn5/tmplts/"; }
launcher_cfg() { echo "$HOME/.Ozr/orvelkin/orvelkin.cfg"; }
