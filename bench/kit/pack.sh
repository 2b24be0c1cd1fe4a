#!/bin/bash
# Kit packing benchmark: builds setup-kit, copies up to MEGABYTES (default
# 200) of the regular text files under /usr/include and /usr/share/doc into a
# tree (as templates are: text of many sizes), and packs it, in the same run,
# with
#   setup-kit pack              the defaults: level 7 on 2 threads
#   setup-kit pack --level 9 --threads 1
#                               the settings of the earlier one-thread writer
#   setup-kit pack --level 7 --threads 1
#                               the default level without the second thread
#   tar -czf                    gzip's default level 6, one thread
#   tar -cf - | gzip -9         gzip's best level, one thread
# printing wall time and size of each, and the ratios against the first
# baseline. Every run reads the tree from the page cache (one warm-up read).
#
#   bench/kit/pack.sh [BUILD_DIR] [MEGABYTES]     (default: build, 200)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
megabytes=${2:-200}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j2 --target setup-kit >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/kit-pack-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/tree"
(cd /usr && find include share/doc -type f -size -4M ! -name '*.gz' ! -name '*\\*' \
  -printf '%s %p\n' | sort -k2 |
  awk -v limit=$((megabytes * 1048576)) \
    '{ total += $1; if (total <= limit) print substr($0, index($0, " ") + 1) }' |
  tar -cf - -T - | tar -xf - -C "$work/tree")
echo "tree: $(du -sb "$work/tree" | cut -f1) bytes in $(find "$work/tree" -type f | wc -l) files"
tar -cf - -C "$work" tree >/dev/null

declare -A seconds size
# run NAME OUTPUT COMMAND...: times COMMAND and records OUTPUT's size.
run() {
  local name=$1 output=$2 start end
  shift 2
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  seconds[$name]=$(echo "$end - $start" | bc -l)
  size[$name]=$(stat -c %s "$output")
}
kit=$build/bin/setup-kit
run "setup-kit (level 7, 2 threads)" "$work/default.pkz" \
  "$kit" pack "$work/tree" -o "$work/default.pkz" --product P --vendor V
run "setup-kit --level 9 --threads 1" "$work/old.pkz" \
  "$kit" pack "$work/tree" -o "$work/old.pkz" --product P --vendor V \
  --level 9 --threads 1
run "setup-kit --level 7 --threads 1" "$work/one.pkz" \
  "$kit" pack "$work/tree" -o "$work/one.pkz" --product P --vendor V \
  --level 7 --threads 1
run "tar -czf" "$work/tree.tar.gz" tar -czf "$work/tree.tar.gz" -C "$work" tree
run "tar -cf - | gzip -9" "$work/tree9.tar.gz" \
  sh -c "tar -cf - -C '$work' tree | gzip -9 >'$work/tree9.tar.gz'"

base="setup-kit --level 9 --threads 1"
printf '%-34s %9s %12s %12s %12s\n' "packing ${megabytes} MB" seconds bytes \
  "time vs L9/1" "size vs L9/1"
for name in "setup-kit (level 7, 2 threads)" "$base" \
  "setup-kit --level 7 --threads 1" "tar -czf" \
  "tar -cf - | gzip -9"; do
  printf '%-34s %9.2f %12d %11.2fx %11.4f\n' "$name" "${seconds[$name]}" \
    "${size[$name]}" "$(echo "${seconds[$base]} / ${seconds[$name]}" | bc -l)" \
    "$(echo "${size[$name]} / ${size[$base]}" | bc -l)"
done
