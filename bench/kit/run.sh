#!/bin/sh
# Kit unpacking benchmark: builds kit_bench, makes kits of text-like data
# (as templates are) of 20 MB and 200 MB and a 200 MB kit of mixed text-like
# and random data, and unpacks each in its own process, so that the peak RSS
# of the runs can be compared. Throughput is reported against a plain igzip
# and a plain zlib raw-inflate loop run in the same process on the same kit
# (medians of alternating rounds).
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
"$bench" make 20 "$work/text20.pkz" text
"$bench" make 200 "$work/text200.pkz" text
"$bench" make 200 "$work/mixed200.pkz" mixed
for kit in text20 text200 mixed200; do
  TMPDIR=$work "$bench" unpack "$work/$kit.pkz"
done
