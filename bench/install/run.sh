#!/bin/bash
# Installation benchmark: the install job against `tar -xzf` of the same tree
# into an empty directory, both run here, medians of repeated runs.
#
#   bench/install/run.sh BUILD_DIR [RUNS] [WORK_DIR]
#
# RUNS (default 5) repetitions of each case; the upgrade case, which starts
# one mv per file, runs min(RUNS, UPGRADE_RUNS) times (environment, default
# 3).
# BUILD_DIR must hold bin/install_bench and bin/setup-kit (build the targets
# install_bench and setup-kit). The work directory (default: a new one under
# /tmp) receives the trees, kits and tarballs, about 1.5 GB at the peak, and
# is removed at the end unless it was given.
#
# Columns: "install" is one whole install_bench process (unpacking the kit
# into the staging file, then the job, without the one-second pause at the
# end); "job" is the job alone, as the user waits for it after the wizard has
# opened. Ratios are install / tar; peak RSS is that of install_bench.
set -euo pipefail

build=$(cd "$1" && pwd)
runs=${2:-5}
upgrade_runs=$(( runs < ${UPGRADE_RUNS:-3} ? runs : ${UPGRADE_RUNS:-3} ))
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

# One timed install_bench run into $out; appends wall ms, job ms and peak RSS
# (KiB) to the named files.
run_install() {
  local case=$1 wall_file=$2 job_file=$3 rss_file=$4 t0 t1
  t0=$(now_ms)
  /usr/bin/time -f %M -o "$work/rss" "$bench" "$work/$case.pkz" "$out/" > "$work/times"
  t1=$(now_ms)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f\n", b - a }' >> "$wall_file"
  awk '{ print $4 }' "$work/times" >> "$job_file"
  cat "$work/rss" >> "$rss_file"
}

# Every directory operation of the job starts a utility, so their cost sets
# much of the small-file figures; measure it under the same load.
mkdir -p "$work/probe"
for ((i = 0; i < 50; i++)); do
  t0=$(now_ms)
  mkdir -p "$work/probe"
  t1=$(now_ms)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f\n", b - a }' >> "$work/start.list"
done
echo "utility start (mkdir -p of an existing directory, median of 50): $(median < "$work/start.list") ms"

printf "%-22s %9s %10s %7s %9s %7s %9s\n" case "tar ms" "install ms" ratio "job ms" ratio "peak RSS"
for case in small medium large; do
  prepare "$case"
  rm -f "$work"/*.list
  for ((r = 0; r < runs; r++)); do
    fresh_out
    t0=$(now_ms)
    tar -xzf "$work/$case.tar.gz" -C "$out"
    t1=$(now_ms)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f\n", b - a }' >> "$work/tar.list"

    fresh_out
    run_install "$case" "$work/fresh.list" "$work/freshjob.list" "$work/freshrss.list"

    if [[ $case == small && $r -lt $upgrade_runs ]]; then
      # Upgrade: the same tree is installed already, every file older.
      fresh_out
      tar -xzf "$work/$case.tar.gz" -C "$out"
      find "$out" -type f -exec touch -d @946684800 {} +
      sync
      run_install "$case" "$work/upgrade.list" "$work/upgradejob.list" "$work/upgraderss.list"
    fi
  done
  tar_ms=$(median < "$work/tar.list")
  for kind in fresh upgrade; do
    [[ -s $work/$kind.list ]] || continue
    wall=$(median < "$work/$kind.list")
    job=$(median < "$work/${kind}job.list")
    rss=$(sort -n "$work/${kind}rss.list" | tail -1)
    printf "%-22s %9s %10s %7s %9s %7s %6.1f MB\n" "$case $kind" "$tar_ms" "$wall" \
      "$(awk -v a="$wall" -v b="$tar_ms" 'BEGIN { printf "%.2fx", a / b }')" "$job" \
      "$(awk -v a="$job" -v b="$tar_ms" 'BEGIN { printf "%.2fx", a / b }')" \
      "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
  done
  rm -f "$work/$case.pkz" "$work/$case.tar.gz"
  fresh_out
done
echo "($runs runs each, upgrade $upgrade_runs, medians; small = 10,000 x 4 KiB in 100 directories," \
  "medium = 100 x 2 MiB, large = 1 x 300 MiB)"
