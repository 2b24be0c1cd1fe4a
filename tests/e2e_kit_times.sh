#!/bin/bash
# One precision for times: a kit's entry times are stored as the file keeps
# them (whole seconds) and compared so, so a second run of an accepted kit
# writes nothing; a time no file can carry (before 1901-12-13, after
# 2446-05-10) makes the kit damaged (status 4) and nothing is written.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
unset DISPLAY

mkdir -p "$T/kits"
# The kit writer takes seconds since 1970 as an unsigned number: a negative
# one wraps, so the file time 0 (1601) is written as -11644473600; the
# largest whole second a file time holds is 1844674407370 less the seconds
# from 1601 to 1970.
declare -A SECONDS_OF=(
  [1970]=0
  [2038-and-later]=4102444800
  [2446]=15032385535
  [1601]=$((2**64 - 11644473600))
  [after-2446]=15032385536
  [largest]=$((1844674407370 - 11644473600)))
declare -A ACCEPTED=([1970]=1 [2038-and-later]=1 [2446]=1)

# run NAME: a silent run in the case's home; sets STATUS and ERR.
run() {
  local name=$1
  STATUS=0
  (cd "$T/$name/run" && exec timeout -s KILL 60 env -u DISPLAY "$SETUP" usecwd -S \
    >/dev/null 2>"$T/$name/stderr") || STATUS=$?
  wait_cleanup
  ERR=$(cat "$T/$name/stderr")
}

for name in "${!SECONDS_OF[@]}"; do
  log "case: $name"
  fresh_dirs "$name"
  mkdir -p "$T/$name/run"
  "$KIT_WRITER" "$T/$name/run/qrn5.pkz" -p en "Product" "Vendor" '' \
    -f 'plain.tpl' "$T2021" 'plain' \
    -f 'dated.tpl' "${SECONDS_OF[$name]}" 'dated'
  run "$name"
  if [ -n "${ACCEPTED[$name]:-}" ]; then
    expect_eq "$name: first run" 0 "$STATUS"
    expect_eq "$name: time of the file" "${SECONDS_OF[$name]}" \
      "$(stat -c %Y "$(default_target)/dated.tpl")"
    run "$name"
    expect_eq "$name: second run" 0 "$STATUS"
    grep -qx 'summary: written 0, kept 0, unchanged 2' <<<"$ERR" ||
      fail "$name: the second run wrote: $ERR"
  else
    expect_eq "$name: status of the refused kit" 4 "$STATUS"
    grep -q 'entry time outside what a file.s time can hold.*dated.tpl' <<<"$ERR" ||
      fail "$name: the refusal does not name the entry: $ERR"
    [ ! -e "$(default_target)" ] || fail "$name: the template directory was made"
  fi
done
log "all time cases passed"
