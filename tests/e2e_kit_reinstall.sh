#!/bin/bash
# A kit packed by the kit authors' tool from files whose times have a part
# below a second, with a catalogue holding only an en line: its list shows a
# record for each of the 22 interface languages and entry times in whole
# seconds; installing it twice (silently, without a display) writes nothing
# the second time: every installed file and directory keeps its inode, change
# time and modification time, so nothing was replaced or moved to a backup.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
: "${SETUP_KIT:?SETUP_KIT must name the kit packing tool}"
unset DISPLAY

mkdir -p "$T/source/docs" "$T/source/letters/private"
printf 'blank\n' >"$T/source/blank.tpl"
printf '<p>read me</p>\n' >"$T/source/docs/readme.htm"
printf 'Dear friend\n' >"$T/source/letters/private/greeting.tpl"
touch -d @1643805296.789 "$T/source/blank.tpl"
touch -d @1600000000.5 "$T/source/docs/readme.htm"
touch -d @1700000000.000000001 "$T/source/letters/private/greeting.tpl"
printf 'en\tSample Templates\tExample Vendor\tdocs\\readme.htm\n' >"$T/catalog.tsv"

"$SETUP_KIT" pack "$T/source" -o "$T/kit/qrn5.pkz" --catalog "$T/catalog.tsv" \
  >"$T/pack.out"
grep -q '^catalogue: 21 languages without a line take the en line: ' "$T/pack.out" ||
  fail "pack did not say which languages it filled: $(cat "$T/pack.out")"

"$SETUP_KIT" list "$T/kit/qrn5.pkz" >"$T/list"
expect_eq "languages in the kit" \
  "ar az bg de el en es fr hu hy it ka kk lt lv pl ro ru tr uk vi zh" \
  "$(awk -F '\t' '$1 == "record" { print $2 }' "$T/list" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
expect_eq "records that greet with the product's name" 22 \
  "$(awk -F '\t' '$1 == "record" && $3 == "Sample Templates" && $4 == "Example Vendor"' "$T/list" | wc -l)"
expect_eq "entry times" \
  "2020-09-13 12:26:40.0000000
2022-02-02 12:34:56.0000000
2023-11-14 22:13:20.0000000" \
  "$(awk -F '\t' '$1 == "entry" { print $3 }' "$T/list" | LC_ALL=C sort)"

# install: a silent run without a display; it must succeed.
install() {
  local status=0
  (cd "$T/kit" && exec timeout -s KILL 60 env -u DISPLAY "$SETUP" usecwd -S \
    >"$T/setup.out" 2>&1) || status=$?
  wait_cleanup
  expect_eq "exit status of the installer" 0 "$status"
  expect_clean_tmp
}
# identity: inode, change time and modification time of everything
# installed. The template directory itself is left out: before the second
# run the preparation probes it with a file that it creates and removes.
identity() {
  (cd "$(default_target)" &&
    find . -mindepth 1 -printf '%p %i %C@ %T@ %m\n' | LC_ALL=C sort)
}

install
target=$(default_target)
expect_eq "time of blank.tpl" 1643805296.0000000000 \
  "$(stat -c %.10Y "${target}blank.tpl")"
first=$(identity)
install
expect_eq "the installed tree after installing the same kit again" "$first" \
  "$(identity)"
echo "PASS"
