#!/bin/bash
# Ctrl-C (SIGINT) or SIGTERM while setup-kit packs: the previous kit stays
# byte for byte, no temporary file is left beside it, and the tool ends by
# the signal. The tool is stopped (SIGSTOP) while its temporary file is seen,
# so the signal lands in the middle of the pack on any machine.
set -euo pipefail
: "${SETUP_KIT:?SETUP_KIT must name the kit tool}"
T=$(mktemp -d "${TMPDIR:-/tmp}/kit-pack-signal.XXXXXX")
PACK_PID=""
trap '[ -n "$PACK_PID" ] && kill -9 "$PACK_PID" 2>/dev/null; rm -rf "$T"' EXIT
mkdir -p "$T/src/sub" "$T/out"
seq 1 6000000 >"$T/src/numbers.txt"
seq 1 100 >"$T/src/sub/small.txt"
printf 'the previous kit' >"$T/out/qrn5.pkz"
cp "$T/out/qrn5.pkz" "$T/previous.pkz"

# temp_file: the name of the pack's temporary file beside the kit, if any.
temp_file() {
  find "$T/out" -name '.stp-qrn5.pkz.*' -print -quit
}

for signal in INT TERM; do
  "$SETUP_KIT" pack "$T/src" -o "$T/out/qrn5.pkz" --product P --vendor V \
    --level 9 --threads 1 >"$T/out.log" 2>"$T/err.log" &
  PACK_PID=$!
  stopped=0
  for _ in $(seq 1 2000); do
    if [ -n "$(temp_file)" ]; then
      kill -STOP "$PACK_PID"
      stopped=1
      break
    fi
    sleep 0.01
  done
  if [ "$stopped" != 1 ] || [ -z "$(temp_file)" ]; then
    echo "FAIL: no pack in progress to interrupt ($signal)" >&2
    exit 1
  fi
  kill -"$signal" "$PACK_PID"
  kill -CONT "$PACK_PID"
  status=0
  wait "$PACK_PID" || status=$?
  PACK_PID=""
  expected=$((128 + $(kill -l "$signal")))
  if [ "$status" != "$expected" ]; then
    echo "FAIL: SIG$signal: exit status $status, expected $expected" >&2
    cat "$T/err.log" >&2
    exit 1
  fi
  if ! cmp -s "$T/previous.pkz" "$T/out/qrn5.pkz"; then
    echo "FAIL: SIG$signal changed the previous kit" >&2
    exit 1
  fi
  if [ -n "$(temp_file)" ]; then
    echo "FAIL: SIG$signal left $(temp_file)" >&2
    exit 1
  fi
done

# Uninterrupted, the same command replaces the kit with a good one.
"$SETUP_KIT" pack "$T/src" -o "$T/out/qrn5.pkz" --product P --vendor V \
  >/dev/null 2>&1
"$SETUP_KIT" verify "$T/out/qrn5.pkz" | grep -q ': OK: '
[ "$(ls -A "$T/out")" = "qrn5.pkz" ]
echo "PASS"
