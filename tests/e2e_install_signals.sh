#!/bin/bash
# The real installer stopped in the middle of an installation. SIGTERM, once
# the installation has begun changing the template directory, rolls it back
# and then ends the process by that signal: the directory is as before and
# nothing of the installer is left. SIGKILL leaves a half-done installation;
# the next run repairs it and installs completely. The runs are silent and
# without a display.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
unset DISPLAY

ENTRIES=3000
args=()
for ((i = 0; i < ENTRIES; i++)); do
  args+=(-f "d$((i % 30))\\f$i.tpl" "$T2021" "new $i")
done
"$KIT_WRITER" "$T/kit/qrn5.pkz" -s "Product" "Vendor" "" "${args[@]}"

files_tree() {
  (cd "$1" && find . \( -type d -printf '%p d %m\n' \) -o -printf '%p %y %s %m %T@\n' |
    LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r md5sum)
}

# An old template directory: every third entry there already, older.
old_tree() {
  local dir=$1 i
  mkdir -p "$dir"
  for ((i = 0; i < 30; i++)); do mkdir -p "$dir/d$i"; done
  for ((i = 0; i < ENTRIES; i += 3)); do
    printf 'old %s' "$i" >"$dir/d$((i % 30))/f$i.tpl"
    touch -d @"$T2019" "$dir/d$((i % 30))/f$i.tpl"
  done
  printf 'mine' >"$dir/mine.txt"
  touch -d @"$T2019" "$dir/mine.txt"
}

silent_run() {
  (cd "$T/kit" && exec "$SETUP" usecwd -S >"$T/setup.out" 2>&1) &
  SETUP_PID=$!
}
backup_dir_exists() { compgen -G "$(default_target).k7stp*" >/dev/null; }
left_over() { (cd "$(default_target)" && find . -name '.k7stp*' -printf '%f ') || true; }

# The complete installation, for comparison.
fresh_dirs reference
old_tree "$(default_target)"
silent_run
wait "$SETUP_PID" || fail "the reference run failed: $(cat "$T/setup.out")"
SETUP_PID=""
# The replaced originals are deleted by a process of their own, which may
# outlive the run; it holds the template directory's lock until it is done.
wait_cleanup
expect_eq "reference: backup directories left" "" "$(left_over)"
complete=$(files_tree "$(default_target)")

# stop_case NAME SIGNAL: starts a run held at the template directory's lock,
# lets it go and sends SIGNAL once its backup directory exists.
stop_case() {
  local name=$1 signal=$2 status=0 holder
  log "case: $name"
  fresh_dirs "$name"
  old_tree "$(default_target)"
  BEFORE=$(files_tree "$(default_target)")
  # The holder takes the lock on its own descriptor and keeps it as sleep.
  (
    exec {lockfd}<"$(default_target)"
    flock "$lockfd"
    exec sleep 600
  ) &
  holder=$!
  poll "the test's lock" sh -c "! flock -n '$(default_target)' true"
  silent_run
  kill "$holder"
  wait "$holder" 2>/dev/null || true
  poll "$name: the installation to begin" backup_dir_exists
  kill "-$signal" "$SETUP_PID"
  wait "$SETUP_PID" || status=$?
  SETUP_PID=""
  STATUS=$status
}

stop_case term TERM
expect_eq "term: ended by SIGTERM" 143 "$STATUS"
expect_eq "term: the template directory" "$BEFORE" "$(files_tree "$(default_target)")"
expect_eq "term: backup directories left" "" "$(left_over)"
expect_eq "term: TMPDIR" "" "$(find "$TMPDIR" -mindepth 1)"

stop_case kill KILL
expect_eq "kill: ended by SIGKILL" 137 "$STATUS"
backup_dir_exists || fail "kill: the killed run left no backup directory to recover"
silent_run
wait "$SETUP_PID" || fail "kill: the run after the kill failed: $(cat "$T/setup.out")"
SETUP_PID=""
wait_cleanup
expect_eq "kill: the template directory after the next run" "$complete" \
  "$(files_tree "$(default_target)")"
expect_eq "kill: backup directories left" "" "$(left_over)"
expect_eq "kill: TMPDIR" "" "$(find "$TMPDIR" -mindepth 1)"
echo "PASS"
