#!/bin/bash
# The sample kit, packed from examples/ by the kit authors' tool, names the
# product in all 22 languages. Installed silently, it reproduces the source
# tree: the same files with the same contents and modification times in
# whole seconds (the part below a second is dropped, not rounded); the
# launcher configuration names the directory.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
: "${SETUP_KIT:?SETUP_KIT must name the kit packing tool}"
start_x

examples=$(cd "$(dirname "$0")/../examples" && pwd)
# A copy, with one time that has a part below a second.
cp -R "$examples/qrn5" "$T/source"
touch -d @1643805296.789 "$T/source/blank.tpl"
"$SETUP_KIT" pack "$T/source" -o "$T/kit/qrn5.pkz" \
  --catalog "$examples/catalog.tsv" >"$T/pack.out"
# The sample catalogue names the product in every language itself.
if grep -q '^catalogue:' "$T/pack.out"; then
  fail "the sample catalogue lacks languages: $(cat "$T/pack.out")"
fi
"$SETUP_KIT" list "$T/kit/qrn5.pkz" >"$T/list"
expect_eq "languages with their own product name" 22 \
  "$(awk -F '\t' '$1 == "record" && ($2 == "en" || $3 != "Sample Templates") { print $2 }' \
    "$T/list" | sort -u | wc -l)"

run_setup "$T/kit" usecwd -S
wait_silent_success

listing() {
  (cd "$1" && find . -type f -printf '%p %s %Ts\n' | LC_ALL=C sort &&
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum)
}
target=$(default_target)
expect_eq "installed tree" "$(listing "$T/source")" "$(listing "$target")"
expect_eq "launcher configuration" \
  "ConfigurationTemplatesLocation=${target%/}" "$(cat "$(launcher_cfg)")"
expect_eq "time of the file with a part below a second" 1643805296.0000000000 \
  "$(stat -c %.10Y "${target}blank.tpl")"
expect_clean_tmp
echo "PASS"
