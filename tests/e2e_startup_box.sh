#!/bin/bash
# Under a real window manager, an error box shown before any window (here:
# the kit is missing) can be found again when it falls behind another
# window: it carries the program's icon (not the toolkit's icon of an error
# box), the window manager manages it as a window of its own, and it is not
# kept off the taskbar. In a silent run too.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
command -v openbox >/dev/null || {
  log "openbox is not installed: skipped"
  exit 77
}
start_x

MISSING="Distribution kit file qrn5.pkz not found."

openbox --sm-disable >"$T/openbox.log" 2>&1 &
WM_PID=$!
trap 'status=$?; kill "$WM_PID" 2>/dev/null || true; (exit "$status"); cleanup' EXIT
wm_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
poll "the window manager" wm_running

# managed WINDOW: the window manager lists WINDOW among its clients (what a
# taskbar shows, unless the window asks to be skipped).
managed() {
  xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$1")\b"
}

mkdir -p "$T/empty"
for args in usecwd "usecwd -S"; do
  log "case: setup $args"
  SEEN_WINDOWS=" "
  # shellcheck disable=SC2086
  run_setup "$T/empty" $args
  expect_dialog 1 error gtk-ok "$MISSING"
  poll "the box managed by the window manager" managed "$DIALOG_WIN"
  # The icon's width and height, the first two numbers of the property: the
  # program's icon is 256 pixels square, the toolkit's own for a message box
  # smaller.
  expect_eq "$args: the box's icon" "_NET_WM_ICON(CARDINAL) 256 256" \
    "$(xprop -id "$DIALOG_WIN" -f _NET_WM_ICON 32c ' $0 $1\n' _NET_WM_ICON)"
  state=$(xprop -id "$DIALOG_WIN" _NET_WM_STATE)
  case $state in
    *SKIP_TASKBAR*) fail "$args: the box is kept off the taskbar: $state" ;;
  esac
  answer_dialog Return
  wait_setup_exit 3
done
echo "PASS"
