#!/bin/sh
# Launcher configuration benchmark: builds config_bench and runs it; it
# prints read and rewrite times of large configuration files against a plain
# copy of the same file measured in the same run.
#
#   bench/config/run.sh [BUILD_DIR]     (default: build)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j2 --target config_bench >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/config-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bin/config_bench" "$work"
