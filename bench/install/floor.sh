#!/bin/bash
# This machine's floor for each benchmark case: install_floor (floor.c), the
# unavoidable system calls of a durable two-phase installation on data in
# memory, against `tar -xzf` of a tree of the same shape, both timed here
# after a sync; medians.
#
#   bench/install/floor.sh BUILD_DIR [RUNS] [CASES]
#
# BUILD_DIR must hold bin/install_floor. CASES (comma-separated, default all):
# fresh1k fresh10k fresh100k upgrade10k medium large, as in process_bench.py.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-5}
cases=${3:-fresh1k,fresh10k,fresh100k,upgrade10k,medium,large}
floor=$build/bin/install_floor
[[ -x $floor ]] || { echo "missing $floor" >&2; exit 1; }
work=$(mktemp -d /tmp/install-floor.XXXXXX)
trap 'rm -rf "$work"' EXIT
out=$work/out

now_ms() { local t=$EPOCHREALTIME; echo "${t/./}" | awk '{ printf "%.1f", $1 / 1000 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
timed() {
  local list=$1 t0 t1
  shift
  t0=$(now_ms)
  "$@" > /dev/null
  t1=$(now_ms)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f\n", b - a }' >> "$list"
}
# target KIND: an empty $out, or the tree older and synced for an upgrade.
target() {
  rm -rf "$out"
  mkdir "$out"
  if [[ $1 == upgrade ]]; then
    tar -xzf "$work/tree.tar.gz" -C "$out"
    find "$out" -type f -exec touch -d @946684800 {} +
  fi
  sync
}

printf "%-11s %9s %9s %7s\n" case "tar ms" "floor ms" ratio
for case in ${cases//,/ }; do
  case $case in
    fresh1k) count=1000 size=4096 kind=fresh ;;
    fresh10k) count=10000 size=4096 kind=fresh ;;
    fresh100k) count=100000 size=4096 kind=fresh ;;
    upgrade10k) count=10000 size=4096 kind=upgrade ;;
    medium) count=100 size=$((2 << 20)) kind=fresh ;;
    large) count=1 size=$((300 << 20)) kind=fresh ;;
    *) echo "unknown case $case" >&2; exit 2 ;;
  esac
  rm -rf "$work/src" "$work"/*.list
  mkdir "$work/src"
  "$floor" plain "$work/src" "$count" "$size" > /dev/null
  tar -czf "$work/tree.tar.gz" -C "$work/src" .
  rm -rf "$work/src"
  for ((r = 0; r < runs; r++)); do
    target "$kind"
    timed "$work/tar.list" tar -xzf "$work/tree.tar.gz" -C "$out"
    target "$kind"
    timed "$work/floor.list" "$floor" "$kind" "$out" "$count" "$size"
  done
  tar_ms=$(median < "$work/tar.list")
  floor_ms=$(median < "$work/floor.list")
  printf "%-11s %9s %9s %6.2fx\n" "$case" "$tar_ms" "$floor_ms" \
    "$(awk -v a="$floor_ms" -v b="$tar_ms" 'BEGIN { print a / b }')"
done
echo "($runs runs each, medians; floor = temporaries written, syncfs, renames," \
  "syncfs, from memory; an upgrade also links each original aside)"
