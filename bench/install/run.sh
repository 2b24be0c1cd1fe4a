#!/bin/bash
# Installation benchmark: the install job against `tar -xzf` of the same tree,
# both run here, medians of repeated runs.
#
#   bench/install/run.sh BUILD_DIR [RUNS] [WORK_DIR]
#   bench/install/run.sh --process BUILD_DIR [RUNS] [WORK_DIR] [CASES]
#
# --process times the whole installer process instead, against tar, tar +
# sync and dpkg, with bytes written and peak RSS (see process_bench.py; it
# needs the targets setup, setup-kit, run_measured and, for the case at the
# entry limit, kit_bench).
#
# RUNS (default 5) repetitions of each case. BUILD_DIR must hold
# bin/install_bench and bin/setup-kit (build the targets install_bench and
# setup-kit). The work directory (default: a new one under /tmp) receives the
# trees, kits and tarballs, about 1.5 GB at the peak, and is removed at the
# end unless it was given.
#
# Cases: fresh (into an empty directory; baseline tar into an empty
# directory); upgrade (every target older, the old tree synced to disk first;
# baseline tar of the new tree over the same old tree, which unlinks and
# recreates each file; the fresh tar is shown too); rollback (the fresh
# installation cancelled as its last entry is reached, then rolled back;
# baseline the fresh tar).
# Columns: "install" is unpacking the kit into the staging file plus the
# job, "job" the job alone, as the user waits for it after the wizard has
# opened; both without the durability sync and the pause after the finish,
# which have their own columns; "cleanup" is the part of the pause the user
# waits for the originals an upgrade kept, which a detached process deletes
# (starting it; deleting the empty backup directory when nothing was kept);
# "plan", "data", "renames", "commit" and "discard" are the sync points (the
# plan's flush, the written files' sync, the renames' sync, the commit
# record's flush, the flush of the clean-up's first record where the
# installer itself wrote it, 0 where the detached process did), the first
# four adding up to "sync ms". Each timed installation's detached deletion
# has ended (the template directory's lock is free) before the next step.
# Ratios are against the baseline; peak RSS is
# that of install_bench.
set -euo pipefail

if [[ ${1:-} == --process ]]; then
  shift
  "$(dirname "$0")/../../tools/install-deps.sh" python3
  exec python3 "$(dirname "$0")/process_bench.py" "$@"
fi

build=$(cd "$1" && pwd)
runs=${2:-5}
if [[ $# -ge 3 ]]; then
  work=$3
  keep_work=1
  mkdir -p "$work"
else
  work=$(mktemp -d /tmp/install-bench.XXXXXX)
  keep_work=0
fi
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../tools/install-deps.sh" python3
bench=$build/bin/install_bench
kittool=$build/bin/setup-kit
for tool in "$bench" "$kittool"; do
  [[ -x $tool ]] || { echo "missing $tool" >&2; exit 1; }
done
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
out=$work/out

cleanup() { [[ $keep_work == 1 ]] || rm -rf "$work"; }
trap cleanup EXIT

now_ms() { local t=$EPOCHREALTIME; echo "${t/./}" | awk '{ printf "%.1f", $1 / 1000 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
fresh_out() { rm -rf "$out"; mkdir "$out"; sync; }

# Prepares $work/$case.pkz and $work/$case.tar.gz from one generated tree.
prepare() {
  local case=$1
  rm -rf "$work/src-$case"
  python3 "$here/make_tree.py" "$work/src-$case" "$case"
  "$kittool" pack "$work/src-$case" -o "$work/$case.pkz" > /dev/null
  tar -czf "$work/$case.tar.gz" -C "$work/src-$case" .
  rm -rf "$work/src-$case"
}

# One timed install_bench run into $out; appends unpack+job ms, job ms, sync
# ms, pause ms, rollback ms, cleanup ms and peak RSS (KiB) to $work/$2.*.
run_install() {
  local case=$1 kind=$2
  shift 2
  /usr/bin/time -f %M -o "$work/rss" "$bench" "$work/$case.pkz" "$out/" "$@" > "$work/times"
  flock "$out" true
  awk '{ printf "%.1f\n", $2 + $4 }' "$work/times" >> "$work/$kind.install"
  awk '{ print $4 }' "$work/times" >> "$work/$kind.job"
  awk '{ print $6 }' "$work/times" >> "$work/$kind.sync"
  awk '{ print $8 }' "$work/times" >> "$work/$kind.pause"
  awk '{ print $10 }' "$work/times" >> "$work/$kind.rollback"
  awk '{ print $12 }' "$work/times" >> "$work/$kind.cleanup"
  awk '{ print $14 }' "$work/times" >> "$work/$kind.plan"
  awk '{ print $16 }' "$work/times" >> "$work/$kind.data"
  awk '{ print $18 }' "$work/times" >> "$work/$kind.renames"
  awk '{ print $20 }' "$work/times" >> "$work/$kind.commit"
  awk '{ print $22 }' "$work/times" >> "$work/$kind.discard"
  cat "$work/rss" >> "$work/$kind.rss"
}

# times ms into $1: a command's wall time.
timed() {
  local list=$1 t0 t1
  shift
  t0=$(now_ms)
  "$@"
  t1=$(now_ms)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f\n", b - a }' >> "$list"
}

# The old tree of the upgrade: the same files, every one older, on disk.
old_tree() {
  fresh_out
  tar -xzf "$work/$1.tar.gz" -C "$out"
  find "$out" -type f -exec touch -d @946684800 {} +
  sync
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }

printf "%-16s %9s %10s %7s %8s %7s %8s %8s %8s %9s %9s %6s %6s %7s %6s %7s\n" case "base ms" "install ms" ratio "job ms" ratio \
  "sync ms" "pause ms" "cleanup" "rollback" "peak RSS" plan data renames commit discard
for case in small medium large; do
  prepare "$case"
  rm -f "$work"/*.list "$work"/fresh.* "$work"/upgrade.* "$work"/rollback.*
  kinds=fresh
  for ((r = 0; r < runs; r++)); do
    fresh_out
    timed "$work/tar.list" tar -xzf "$work/$case.tar.gz" -C "$out"
    fresh_out
    run_install "$case" fresh
    if [[ $case == small ]]; then
      kinds="fresh upgrade rollback"
      old_tree "$case"
      timed "$work/tarover.list" tar -xzf "$work/$case.tar.gz" -C "$out"
      old_tree "$case"
      run_install "$case" upgrade
      fresh_out
      run_install "$case" rollback --cancel-last
    fi
  done
  tar_ms=$(median < "$work/tar.list")
  for kind in $kinds; do
    base=$tar_ms
    [[ $kind == upgrade ]] && base=$(median < "$work/tarover.list")
    install=$(median < "$work/$kind.install")
    job=$(median < "$work/$kind.job")
    rss=$(sort -n "$work/$kind.rss" | tail -1)
    printf "%-16s %9s %10s %7s %8s %7s %8s %8s %8s %9s %6.1f MB %6s %6s %7s %6s %7s\n" "$case $kind" "$base" "$install" \
      "$(ratio "$install" "$base")" "$job" "$(ratio "$job" "$base")" \
      "$(median < "$work/$kind.sync")" "$(median < "$work/$kind.pause")" \
      "$(median < "$work/$kind.cleanup")" "$(median < "$work/$kind.rollback")" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" \
      "$(median < "$work/$kind.plan")" "$(median < "$work/$kind.data")" "$(median < "$work/$kind.renames")" \
      "$(median < "$work/$kind.commit")" "$(median < "$work/$kind.discard")"
    if [[ $kind == upgrade ]]; then
      printf "%-16s %9s %10s %7s %8s %7s\n" "  vs fresh tar" "$tar_ms" "$install" \
        "$(ratio "$install" "$tar_ms")" "$job" "$(ratio "$job" "$tar_ms")"
    fi
  done
  rm -f "$work/$case.pkz" "$work/$case.tar.gz"
  fresh_out
done
echo "($runs runs each, medians; small = 10,000 x 4 KiB in 100 directories," \
  "medium = 100 x 2 MiB, large = 1 x 300 MiB; rollback = from the cancel to the final status)"
