#!/bin/bash
# A run killed with SIGKILL while its wizard is open leaves nothing in the
# temporary directory: the unpacked kit is held open by the installer in a
# file that has no name there, which goes with the process.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x

"$KIT_WRITER" "$T/kit/qrn5.pkz" -s "Product" "Vendor" "" \
  -f 'a.tpl' "$T2021" "$(seq 1 20000)" -f 'b.tpl' "$T2021" 'b'
run_setup "$T/kit" usecwd
main_window

# The installer holds the unpacked kit open in a file without a name: in
# memory (this small kit) or in TMPDIR.
held=$(find "/proc/$SETUP_PID/fd" \( -lname "$TMPDIR/*" -o -lname "/memfd:*" \) \
  -printf '%l\n')
[ -n "$held" ] || fail "no open staging file while the wizard is shown"
case $held in
  *"(deleted)") ;;
  *) fail "the open staging file has a name: $held" ;;
esac
expect_eq "names in TMPDIR while the wizard is shown" "" \
  "$(find "$TMPDIR" -mindepth 1)"

kill -KILL "$SETUP_PID"
wait "$SETUP_PID" 2>/dev/null || true
SETUP_PID=""
expect_eq "names in TMPDIR after the kill" "" "$(find "$TMPDIR" -mindepth 1)"
expect_eq "files in the home" "" "$(find "$HOME" -mindepth 1 -type f)"
echo "PASS"
