#!/bin/bash
# Fails every kind of system call the installer makes, one occurrence at a
# time, with strace's fault injection, during a silent upgrade of 20 entries
# (replaced files in existing directories, one kept because the installed
# copy is newer, one unchanged, new files in existing directories and in a new
# nested one, the user's own files and link beside them), from a plain tree
# ("fresh") and from the state a run killed at its 10th rename leaves
# ("after-kill"). After each run:
#   - exit 0: the home is exactly the one a clean run makes; or that with the
#     launcher configuration as before (a configuration that cannot be
#     written does not undo an installation); or that plus the backup
#     directory, which the deletion that runs after the installer (in a
#     process of its own, once the installation is durable) could not
#     remove because a call of its failed: accepted as a leftover (and
#     listed) only because the rerun must remove it. Any other name of the
#     engine's left behind is a violation;
#   - any other status: the home is exactly as before the run (fresh), or as
#     before the killed run; after a kill also a path-by-path mix of the
#     killed state and that, with the backup directory and its journal still
#     there for the next run (the repair itself was interrupted);
#   - then a clean rerun exits 0 and leaves exactly the complete home.
# File contents, modes, sizes and times are compared; a directory's time is
# not (see tree_state.py). Each violation is printed with its call, N,
# errno, exit status and first difference, then the counts; the status is
# 1 when there is any violation.
#
# strace counts "when=N" per system call and per thread. The main thread's
# first calls (loading, reading the kit and the configuration) come before
# the worker thread's, so a plain sweep of N never fails the worker's early
# calls first. Each sweep therefore runs twice: once over every call the
# process makes, and once with "-P" naming every path of the template tree,
# so that only the calls on the tree (by path or by descriptor) are counted
# and failed.
#
# SWEEP=full fails every occurrence with EIO and with each call's realistic
# errnos, fresh and after the kill. The default fails every occurrence with
# EIO fresh, and a few occurrences (first, middle, last) of each call with
# the realistic errnos fresh and with EIO after the kill. SWEEP_JOBS sets the
# number of parallel workers (default: the processors available).
set -euo pipefail
# Thousands of runs that each flush: a memory file system keeps them quick,
# and the injected failures do not depend on the disk.
if [ -z "${E2E_ROOT:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export E2E_ROOT=/dev/shm
fi
source "$(dirname "$0")/lib.sh"
unset DISPLAY

SWEEP=${SWEEP:-default}
case $SWEEP in default | full) ;; *) fail "SWEEP must be default or full" ;; esac
command -v strace >/dev/null || fail "strace is not installed"
STATE=$(cd "$(dirname "$0")" && pwd)/tree_state.py
# state COMMAND ARG...: tree_state.py, through the worker's own server when
# it has one (a process per call would cost more than the run it checks).
STATE_PID=""
state() {
  if [ -z "$STATE_PID" ]; then
    /usr/bin/python3 "$STATE" "$@"
    return
  fi
  local IFS=$'\t' status text
  printf '%s\n' "$*" >&"$STATE_TO"
  read -r status text <&"$STATE_FROM"
  [ -z "$text" ] || printf '%s\n' "$text"
  return "$status"
}
# snap DIR OUT: the launcher configuration is rewritten by every successful
# run, so its time is not compared.
snap() { state snap "$1" "$2" .Ozr/orvelkin/orvelkin.cfg; }
JOBS=${SWEEP_JOBS:-$(nproc)}

# The kinds of call the installer may make that touch files, descriptors or
# processes, each with the errnos it really returns beside EIO. A kind the
# clean run does not make is left out; memory, signals and futexes are no
# kind here.
declare -A REALISTIC=(
  [newfstatat]="ENAMETOOLONG EACCES" [statx]="ENAMETOOLONG EACCES"
  [access]="ENAMETOOLONG EACCES" [faccessat2]="ENAMETOOLONG EACCES"
  [readlink]="ENAMETOOLONG" [readlinkat]="ENAMETOOLONG"
  [getdents64]="" [statfs]="" [fstatfs]="" [getcwd]="ENAMETOOLONG"
  [openat]="EMFILE ENOSPC ENAMETOOLONG EPERM" [openat2]="EMFILE ENOSPC EPERM"
  [memfd_create]="EMFILE" [read]="" [pread64]="" [lseek]=""
  [write]="ENOSPC" [pwrite64]="ENOSPC" [ftruncate]="ENOSPC EPERM"
  [fallocate]="ENOSPC" [copy_file_range]="ENOSPC" [sendfile]="ENOSPC"
  [rename]="ENOSPC EPERM ENAMETOOLONG" [renameat]="ENOSPC EPERM ENAMETOOLONG"
  [renameat2]="ENOSPC EPERM ENAMETOOLONG"
  [link]="ENOSPC EPERM EMLINK" [linkat]="ENOSPC EPERM EMLINK"
  [symlinkat]="ENOSPC EPERM"
  [unlink]="EPERM ENAMETOOLONG" [unlinkat]="EPERM ENAMETOOLONG"
  [rmdir]="EPERM ENAMETOOLONG"
  [mkdir]="ENOSPC EPERM" [mkdirat]="ENOSPC EPERM"
  [utimensat]="EPERM" [fchown]="EPERM" [fchownat]="EPERM"
  [fchmod]="EPERM" [fchmodat]="EPERM"
  [fsetxattr]="ENOSPC EPERM" [flistxattr]="EPERM" [fgetxattr]="EPERM"
  [fremovexattr]="EPERM"
  [fsync]="ENOSPC" [fdatasync]="ENOSPC" [syncfs]="ENOSPC"
  [flock]="ENOLCK" [fcntl]="EMFILE ENOLCK"
  [clone]="EAGAIN ENOMEM" [clone3]="EAGAIN ENOMEM" [fork]="EAGAIN ENOMEM"
  [setsid]="EPERM" [wait4]="" [dup]="EMFILE" [dup2]="EMFILE" [dup3]="EMFILE"
  [close]="ENOSPC" [close_range]="")

# --- The kit and the tree it upgrades -------------------------------------

REPLACED=(a.tpl b.tpl docs/r1.tpl docs/r2.tpl docs/r3.tpl docs/sub/r4.tpl
  docs/sub/r5.tpl forms/r6.tpl)
NEW=(n5.tpl docs/n1.tpl docs/n2.tpl docs/n3.tpl forms/n4.tpl new/m4.tpl
  new/deep/m5.tpl new/deep/er/m1.tpl new/deep/er/m2.tpl new/deep/er/m3.tpl)
kit_args=()
for name in "${REPLACED[@]}" docs/kept.tpl docs/same.tpl "${NEW[@]}"; do
  kit_args+=(-f "${name//\//\\}" "$T2021" "kit copy of $name")
done
# One entry large enough to be copied in more than one piece.
kit_args[3]="$(head -c 100000 /dev/zero | tr '\0' 'k')"
"$KIT_WRITER" "$T/kit/qrn5.pkz" -s "Product" "Vendor" "" "${kit_args[@]}"

# make_before HOME: the user's home before the upgrade.
make_before() {
  local home=$1 tmpl=$1/tmpl name
  mkdir -p "$tmpl/docs/sub" "$tmpl/forms" "$1/.Ozr/orvelkin"
  for name in "${REPLACED[@]}"; do
    printf 'installed copy of %s\n' "$name" >"$tmpl/$name"
    touch -d "@$T2019" "$tmpl/$name"
  done
  chmod 0600 "$tmpl/docs/r2.tpl"
  printf 'newer than the kit\n' >"$tmpl/docs/kept.tpl"
  touch -d "@$T2023" "$tmpl/docs/kept.tpl"
  printf 'as new as the kit\n' >"$tmpl/docs/same.tpl"
  touch -d "@$T2021" "$tmpl/docs/same.tpl"
  printf 'my own notes\n' >"$tmpl/docs/mine.txt"
  printf 'mine too\n' >"$tmpl/forms/.mine"
  ln -s r1.tpl "$tmpl/docs/my-link"
  printf 'ConfigurationTemplatesLocation=/srv/other-templates\n' \
    >"$1/.Ozr/orvelkin/orvelkin.cfg"
}

mkdir -p "$T/state"
# A worker's private home, temporary directory and copy of a state.
# The home of every run lies at the same depth, so names have the same
# length in every worker.
worker_home() { echo "$T/w$1/home"; }
reset_home() { # WORKER STATE
  local home
  home=$(worker_home "$1")
  rm -rf "$home" "$T/w$1/tmp"
  mkdir -p "$T/w$1/tmp"
  cp -a "$T/state/$2" "$home"
}

# run_installer WORKER [STRACE_ARG...]: one silent run from the kit's
# directory in the worker's home; with arguments, under strace. Sets STATUS.
run_installer() {
  local w=$1 home
  shift
  home=$(worker_home "$w")
  local -a cmd=("$SETUP" usecwd -S "-D$home/tmpl")
  [ $# -eq 0 ] || cmd=(strace -f --quiet=all -s 4096 -o "$T/w$w/trace" "$@" -- "${cmd[@]}")
  STATUS=0
  (cd "$T/kit" && HOME=$home TMPDIR=$T/w$w/tmp exec timeout 60 "${cmd[@]}" \
    >"$T/w$w/out" 2>"$T/w$w/err") || STATUS=$?
  # The deletion of the replaced originals goes on after the installer.
  [ ! -d "$home/tmpl" ] || timeout 60 flock "$home/tmpl" true || true
}

# --- References ------------------------------------------------------------

make_before "$T/state/before"
snap "$T/state/before" "$T/before.snap"

# first_difference A B: the first difference of two descriptions.
first_difference() {
  local text
  text=$(state diff "$1" "$2") || true
  printf '%s\n' "${text//$'\t'/ }"
}

# prepare_worker W: the worker's references, made by clean runs in its own
# home (the launcher configuration and the journal name it): complete.snap,
# complete-oldcfg.snap, and the state a run killed at its 10th rename leaves
# (state/killedW, killed.snap).
prepare_worker() {
  local w=$1 home dir=$T/w$1
  home=$(worker_home "$w")
  mkdir -p "$dir"
  reset_home "$w" before
  run_installer "$w"
  expect_eq "clean upgrade: exit status" 0 "$STATUS"
  expect_eq "clean upgrade: summary" "summary: written 18, kept 1, unchanged 1" \
    "$(tail -n 1 "$dir/err")"
  expect_eq "clean upgrade: the kept file" "newer than the kit" "$(cat "$home/tmpl/docs/kept.tpl")"
  expect_eq "clean upgrade: a replaced file" "kit copy of docs/r1.tpl" "$(cat "$home/tmpl/docs/r1.tpl")"
  expect_eq "clean upgrade: the mode the user gave" 600 "$(stat -c %a "$home/tmpl/docs/r2.tpl")"
  expect_eq "clean upgrade: time of a new file" "$T2021" "$(mtime "$home/tmpl/new/deep/er/m3.tpl")"
  expect_eq "clean upgrade: the user's own file" "my own notes" "$(cat "$home/tmpl/docs/mine.txt")"
  expect_eq "clean upgrade: the user's link" r1.tpl "$(readlink "$home/tmpl/docs/my-link")"
  snap "$home" "$dir/complete.snap"
  expect_eq "clean upgrade: names only the engine makes" "" "$(state leftovers "$dir/complete.snap")"
  # The complete home with the launcher configuration it had before.
  local cfg=.Ozr/orvelkin/orvelkin.cfg
  {
    grep -v "^$cfg	" "$dir/complete.snap"
    grep "^$cfg	" "$T/before.snap"
  } | LC_ALL=C sort >"$dir/complete-oldcfg.snap"

  reset_home "$w" before
  run_installer "$w" -e trace=rename,renameat,renameat2 \
    -e inject=rename,renameat,renameat2:signal=KILL:when=10 2>/dev/null
  expect_eq "killed run: exit status" 137 "$STATUS"
  snap "$home" "$dir/killed.snap"
  [ -n "$(state leftovers "$dir/killed.snap")" ] ||
    fail "the killed run left no backup directory: it was not killed mid-way"
  rm -rf "$T/state/killed$w"
  cp -a "$home" "$T/state/killed$w"
  reset_home "$w" "killed$w"
  run_installer "$w"
  expect_eq "rerun after the kill: exit status" 0 "$STATUS"
  snap "$home" "$dir/after.snap"
  expect_eq "rerun after the kill: first difference from the complete tree" "" \
    "$(first_difference "$dir/complete.snap" "$dir/after.snap")"
}
for ((w = 0; w <= JOBS; w++)); do prepare_worker "$w"; done
# state_name W PHASE: the copy that a run of PHASE starts from.
state_name() { if [ "$2" = before ]; then echo before; else echo "killed$1"; fi; }

# count_calls PHASE FILTER: "CALL COUNT" for each kind the clean run from
# PHASE makes, COUNT the most calls of that kind in any one thread; FILTER
# "tree" counts only the calls on the template tree.
filter_args() { # WORKER PHASE FILTER
  [ "$3" = tree ] || return 0
  local rel home
  home=$(worker_home "$1")
  while IFS= read -r rel; do printf -- '-P\n%s\n' "$home/$rel"; done \
    <"$T/paths.$2"
}
count_calls() {
  local -a filter
  mapfile -t filter < <(filter_args 0 "$1" "$2")
  reset_home 0 "$(state_name 0 "$1")"
  run_installer 0 "${filter[@]}" -e trace=all
  expect_eq "clean run from $1 (under strace, $2): exit status" 0 "$STATUS"
  awk '$2 ~ /^[a-z_0-9]+\(/ { split($2, a, "("); n[$1 " " a[1]]++ }
       END { for (k in n) { split(k, b, " "); if (n[k] > m[b[2]]) m[b[2]] = n[k] }
             for (c in m) print c, m[c] }' "$T/w0/trace" | LC_ALL=C sort |
    while read -r call count; do
      if [ -n "${REALISTIC[$call]+set}" ]; then echo "$call $count"; fi
    done
}

H0=$(worker_home 0)
# The paths the tree filter names: every path of the states, the template
# directory with and without its slash, and every name under the home that a
# clean run used (the backup directory, its journal, the temporaries).
for phase in before killed; do
  reset_home 0 "$(state_name 0 "$phase")"
  run_installer 0 -e trace=all
  {
    echo tmpl
    echo tmpl/
    cut -f 1 "$T/before.snap" "$T/w0/killed.snap" "$T/w0/complete.snap"
    grep -o "\"$H0/[^\"]*\"" "$T/w0/trace" | sed "s|^\"$H0/||; s|\"\$||"
  } | grep '^tmpl' | LC_ALL=C sort -u >"$T/paths.$phase"
done

# --- The sweep ---------------------------------------------------------------

# samples COUNT: the occurrences a sampled sweep fails.
samples() { printf '%s\n' 1 $(((${1} + 1) / 2)) "$1" | sort -nu; }
all_of() { seq 1 "$1"; }

: >"$T/jobs"
for phase in before killed; do
  for filter in all tree; do
    count_calls "$phase" "$filter" >"$T/counts.$phase.$filter"
    while read -r call count; do
      for errno in EIO ${REALISTIC[$call]}; do
        if [ "$SWEEP" = full ]; then
          ns=$(all_of "$count")
        elif [ "$phase" = before ] && [ "$errno" = EIO ]; then
          ns=$(all_of "$count")
        elif [ "$phase" = killed ] && [ "$errno" != EIO ]; then
          continue
        else
          ns=$(samples "$count")
        fi
        for n in $ns; do echo "$phase $filter $call $errno $n"; done >>"$T/jobs"
      done
    done <"$T/counts.$phase.$filter"
  done
done
log "calls per kind, most in one thread (fresh, all calls):"
log "  $(tr '\n' ' ' <"$T/counts.before.all")"
log "calls per kind, most in one thread (fresh, on the tree):"
log "  $(tr '\n' ' ' <"$T/counts.before.tree")"

# sweep_run WORKER PHASE FILTER CALL ERRNO N: one injected run, its checks
# and the rerun; one line on standard output: its outcome and the details.
sweep_run() {
  local w=$1 phase=$2 filter=$3 call=$4 errno=$5 n=$6
  local home after=$T/w$1/after.snap tag="$2/$3 $4 N=$6 $5"
  home=$(worker_home "$w")
  local -a args
  mapfile -t args < <(filter_args "$w" "$phase" "$filter")
  reset_home "$w" "$(state_name "$w" "$phase")"
  run_installer "$w" "${args[@]}" -e trace="$call" \
    -e inject="$call:error=$errno:when=$n"
  local status=$STATUS injected outcome="" detail=""
  injected=$(grep -c 'INJECTED' "$T/w$w/trace" || true)
  # The first call that failed, with the names relative to the home.
  local failed
  failed=$(grep -m 1 'INJECTED' "$T/w$w/trace" | sed "s|$home/||g" | cut -c 1-200 || true)
  snap "$home" "$after"
  local leftovers
  leftovers=$(state leftovers "$after")
  if [ "$STATUS" -eq 124 ] || [ "$STATUS" -eq 137 ]; then
    outcome=violation detail="did not end within 60 s"
  elif [ "$status" -eq 0 ]; then
    if cmp -s "$T/w$w/complete.snap" "$after"; then
      outcome=ok
    elif cmp -s "$T/w$w/complete-oldcfg.snap" "$after"; then
      outcome=ok-config-not-recorded
    elif [ -n "$leftovers" ] &&
      [ -z "$(grep -v '\.k7stp[0-9]*$' <<<"${leftovers// /$'\n'}")" ] &&
      state outside "$T/w$w/complete.snap" "$after" >/dev/null; then
      outcome=leftover detail="left $leftovers"
    else
      outcome=violation detail="exit 0, not the complete tree: $(first_difference "$T/w$w/complete.snap" "$after")"
    fi
  elif cmp -s "$T/before.snap" "$after"; then
    outcome=ok
  elif [ "$phase" = killed ] && cmp -s "$T/w$w/killed.snap" "$after"; then
    outcome=ok-repair-not-started
  elif [ "$phase" = killed ] && [ -n "$leftovers" ] &&
    state mix "$after" "$T/w$w/killed.snap" "$T/before.snap" >/dev/null; then
    outcome=ok-repair-interrupted
  else
    outcome=violation
    if [ -n "$leftovers" ]; then
      detail="exit $status, left $leftovers; "
    else
      detail="exit $status; "
    fi
    detail+="not as before: $(first_difference "$T/before.snap" "$after")"
  fi
  local said
  said=$(head -n 3 "$T/w$w/err" | sed "s|$home/||g" | tr '\n' '|')
  # The rerun, without faults.
  local problem=""
  run_installer "$w"
  if [ "$STATUS" -ne 0 ]; then
    problem="rerun: exit $STATUS: $(head -n 3 "$T/w$w/err" | tr '\n' '|')"
  else
    snap "$home" "$after"
    cmp -s "$T/w$w/complete.snap" "$after" ||
      problem="rerun: not the complete tree: $(first_difference "$T/w$w/complete.snap" "$after")"
  fi
  if [ -n "$problem" ]; then
    if [ "$outcome" = violation ]; then detail+="; $problem"; else detail=$problem; fi
    outcome=violation
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$outcome" "$tag" "$status" "$injected" \
    "$detail" "${said//$'\t'/ }" "${failed//$'\t'/ }"
}

sweep_worker() { # WORKER JOBFILE
  local phase filter call errno n
  # Through named pipes rather than a coprocess: bash closes a
  # coprocess's descriptors in pipelines, and its waits for children can
  # hang on one.
  mkfifo "$T/w$1/to-state" "$T/w$1/from-state"
  /usr/bin/python3 "$STATE" serve <"$T/w$1/to-state" >"$T/w$1/from-state" &
  STATE_PID=$!
  exec {STATE_TO}>"$T/w$1/to-state" {STATE_FROM}<"$T/w$1/from-state"
  while read -r phase filter call errno n; do
    sweep_run "$1" "$phase" "$filter" "$call" "$errno" "$n"
  done <"$2" >"$T/w$1/results"
  exec {STATE_TO}>&-
  wait "$STATE_PID"
}

log "$(wc -l <"$T/jobs") injected runs ($SWEEP sweep) on $JOBS workers"
pids=()
for ((w = 1; w <= JOBS; w++)); do
  awk -v w="$w" -v jobs="$JOBS" 'NR % jobs == w % jobs' "$T/jobs" >"$T/jobs.$w"
  mkdir -p "$T/w$w"
  sweep_worker "$w" "$T/jobs.$w" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || fail "a sweep worker failed"; done

cat "$T"/w[1-9]*/results >"$T/results"
total=$(wc -l <"$T/results")
expect_eq "runs done" "$(wc -l <"$T/jobs")" "$total"
awk -F '\t' '$1 == "violation" {
  printf "VIOLATION %s: exit %s, %s injected, first: %s; %s; installer said: %s\n", $2, $3, $4, $7, $5, $6 }' \
  "$T/results" | LC_ALL=C sort -V >&2
awk -F '\t' '$1 == "leftover" {
  printf "accepted leftover %s: %s\n", $2, $5 }' "$T/results" | LC_ALL=C sort -V >&2
not_reached=$(awk -F '\t' '$4 == 0' "$T/results" | wc -l)
violations=$(awk -F '\t' '$1 == "violation"' "$T/results" | wc -l)
log "outcomes: $(cut -f 1 "$T/results" | sort | uniq -c | awk '{printf "%s %s, ", $2, $1}')"
log "runs in which strace failed no call (the occurrence was not reached): $not_reached"
echo "fault sweep: $total runs, $violations violations"
[ "$violations" -eq 0 ] || { FAILED=1; exit 1; }
echo "PASS"
