#!/bin/sh
# Kit unpacking benchmark: builds kit_bench, makes a 20 MB and a 200 MB kit
# (mixed text-like and random data) and unpacks each in its own process, so
# that the peak RSS of the two can be compared. Throughput is reported against
# a plain zlib raw-inflate loop run in the same process on the same kit.
#
#   bench/kit/run.sh [BUILD_DIR]     (default: build)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j2 --target kit_bench >/dev/null
bench=$build/bin/kit_bench
work=$(mktemp -d "${TMPDIR:-/tmp}/kit-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
for size in 20 200; do
  "$bench" make "$size" "$work/kit$size.pkz"
done
for size in 20 200; do
  TMPDIR=$work "$bench" unpack "$work/kit$size.pkz"
done
