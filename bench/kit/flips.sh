#!/bin/bash
# Corruption benchmark: packs the same tree with setup-kit and with tar -czf,
# then flips one byte (XOR 0x5A) at each of COUNT positions spread evenly over
# each file, and counts how many damaged copies `setup-kit verify` and
# `gzip -t` refuse. The tree is up to 2 MB of text files from /usr/share/doc
# unless TREE is given.
#
#   bench/kit/flips.sh [BUILD_DIR] [COUNT] [TREE]     (default: build, 200)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
count=${2:-200}
tree=${3:-}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j2 --target setup-kit >/dev/null
tool=$build/bin/setup-kit
work=$(mktemp -d "${TMPDIR:-/tmp}/kit-flips-XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ -z "$tree" ]; then
  tree=$work/tree
  mkdir "$tree"
  (cd /usr/share/doc && find . -type f -size -64k ! -name '*.gz' \
    ! -name '*\\*' -printf '%s %p\n' | sort -k2 |
    awk -v limit=2097152 \
      '{ total += $1; if (total <= limit) print substr($0, index($0, " ") + 1) }' |
    tar -cf - -T - | tar -xf - -C "$tree")
fi
# Warnings about dropped execute bits are expected for such a tree.
SOURCE_DATE_EPOCH=0 "$tool" pack "$tree" -o "$work/kit.pkz" \
  --product Flips --vendor Bench >/dev/null 2>"$work/pack.log" ||
  { cat "$work/pack.log" >&2; exit 1; }
tar -czf "$work/tree.tar.gz" -C "$tree" .
# Both checks must pass the undamaged files, or a refusal would mean nothing.
"$tool" verify "$work/kit.pkz" >/dev/null
gzip -t "$work/tree.tar.gz"
files=$(find "$tree" -type f | wc -l)

# Writes a copy of $1 to $2 with the byte at offset $3 XORed with 0x5A.
flip() {
  cp "$1" "$2"
  local byte
  byte=$(od -An -tu1 -j "$3" -N1 "$1" | tr -d ' ')
  printf "$(printf '\\%03o' $((byte ^ 0x5A)))" |
    dd of="$2" bs=1 seek="$3" conv=notrunc status=none
}

# Prints how many of the flipped copies of $1 the command $2 refuses.
refused() {
  local original=$1 check=$2 size i refusals=0
  size=$(stat -c %s "$original")
  for ((i = 1; i <= count; i++)); do
    flip "$original" "$work/damaged" $((i * size / (count + 1)))
    if ! $check "$work/damaged" >/dev/null 2>&1; then
      refusals=$((refusals + 1))
    fi
  done
  echo "$refusals"
}

kit_refused=$(refused "$work/kit.pkz" "$tool verify")
gzip_refused=$(refused "$work/tree.tar.gz" "gzip -t")
printf '%d files; %d flips spread over each file\n' "$files" "$count"
printf '  setup-kit verify   %4d refused of %d (kit of %d bytes)\n' \
  "$kit_refused" "$count" "$(stat -c %s "$work/kit.pkz")"
printf '  gzip -t            %4d refused of %d (tar.gz of %d bytes)\n' \
  "$gzip_refused" "$count" "$(stat -c %s "$work/tree.tar.gz")"
