#!/bin/sh
# Builds the kit reader's fuzz targets with clang (libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for SECONDS on one core.
#
#   tests/fuzz/run.sh SECONDS [container|inflate|differential|all]
#
# container:    the container reader on arbitrary container bytes.
# inflate:      a whole kit file: KitArchive::Unpack and a copy of every
#               entry's bytes.
# differential: the kit's inflater (igzip) against zlib on arbitrary raw
#               deflate streams; inputs on which they differ within the rules
#               are collected in build-fuzz/differences/.
# The committed seeds in tests/fuzz/corpus/ are copied into build-fuzz/, where
# the growing corpora, the logs and any crash inputs stay. A single allocation
# above 64 MB counts as a finding: no count in a kit may cause one.
set -eu
if [ $# -lt 1 ]; then
  echo "usage: $0 SECONDS [container|inflate|all]" >&2
  exit 2
fi
seconds=$1
which=${2:-all}
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$root/build-fuzz
mkdir -p "$out/obj" "$out/artifacts"

if [ -z "${CXX:-}" ]; then
  "$root/tools/install-deps.sh" clang libclang-rt-14-dev
  CXX=clang++
fi
flags="-std=c++17 -g -O1 -fno-omit-frame-pointer -I$root \
  -fsanitize=address,undefined -fno-sanitize-recover=undefined"

# The kit reader and the base layer it stands on.
objects=""
for src in "$root"/base/*.cc "$root"/kit/raw_inflater.cc \
  "$root"/kit/kit_crc.cc "$root"/kit/kit_reader.cc "$root"/kit/kit_archive.cc; do
  case $src in *_test.cc) continue ;; esac
  obj=$out/obj/$(basename "$(dirname "$src")")_$(basename "$src" .cc).o
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then
    $CXX $flags -fsanitize=fuzzer-no-link -c "$src" -o "$obj"
  fi
  objects="$objects $obj"
done

run_target() {
  name=$1
  max_len=$2
  binary=$out/kit_${name}_fuzzer
  $CXX $flags -fsanitize=fuzzer "$root/tests/fuzz/kit_${name}_fuzzer.cc" \
    $objects -lisal -lz -lpthread -o "$binary"
  corpus=$out/corpus-$name
  mkdir -p "$corpus"
  cp -n "$root"/tests/fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  log=$out/kit_${name}_fuzzer.log
  echo "fuzzing $name for $seconds s (log: $log)"
  status=0
  mkdir -p "$out/differences"
  KIT_DIFF_DIR=$out/differences \
  "$binary" "$corpus" -max_total_time="$seconds" -max_len="$max_len" \
    -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=64 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/${name}-" >"$log" 2>&1 || status=$?
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$log" || true
  tail -n 3 "$log" | grep -E "^#[0-9]+" || true
  if [ $status -ne 0 ]; then
    echo "FINDING in $name (exit $status); see $log and $out/artifacts/"
    return 1
  fi
  echo "$name: no findings"
}

result=0
case $which in
  container) run_target container 65536 || result=1 ;;
  inflate) run_target inflate 8192 || result=1 ;;
  differential) run_target differential 8192 || result=1 ;;
  all)
    run_target container 65536 || result=1
    run_target inflate 8192 || result=1
    run_target differential 8192 || result=1
    ;;
  *) echo "unknown target $which" >&2; exit 2 ;;
esac
exit $result
