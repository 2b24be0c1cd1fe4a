#!/bin/bash
# A silent run (-S) into a fresh home, with the kit beside the program: the
# kit's files land in the default template directory with their contents and
# times, the launcher configuration is created and names that directory
# without its final slash, nothing else is written to the home, and no backup
# directory or staging file stays behind. A second run over the installed
# tree replaces only what is older than the kit. (That the run sleeps while
# it waits for the worker is counted, not timed, by the wizard's unit tests.)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x

mkdir -p "$T/app" "$T/elsewhere"
cp "$SETUP" "$T/app/setup"
"$KIT_WRITER" "$T/app/qrn5.pkz" \
  -p en "Sample Templates" "Example Vendor" 'docs\readme.txt' \
  -f 'readme.txt' "$T2021" 'top level file' \
  -f 'docs\readme.txt' "$T2019" 'read me' \
  -f 'letters\business\offer.tpl' "$T2023" $'line one\nline two\n' \
  -f 'письма\привет.tpl' "$T2021" 'non-ASCII name' \
  -f 'empty.tpl' "$T2021" ''

# silent_run: runs the copied program from another directory.
silent_run() {
  run_program "$T/elsewhere" "$T/app/setup" -S
  wait_silent_success
}

silent_run

target=$(default_target)
# expect_file NAME CONTENT SECONDS
expect_file() {
  [ -f "$target$1" ] || fail "$1 was not installed"
  expect_eq "content of $1" "$2" "$(cat "$target$1"; echo x)"
  expect_eq "time of $1" "$3" "$(mtime "$target$1")"
}
expect_file readme.txt "top level filex" "$T2021"
expect_file docs/readme.txt "read mex" "$T2019"
expect_file letters/business/offer.tpl $'line one\nline two\nx' "$T2023"
expect_file письма/привет.tpl "non-ASCII namex" "$T2021"
expect_file empty.tpl "x" "$T2021"

expect_eq "launcher configuration" \
  "ConfigurationTemplatesLocation=${target%/}" "$(cat "$(launcher_cfg)")"
expect_eq "launcher configuration ends with a line feed" "0a" \
  "$(tail -c 1 "$(launcher_cfg)" | od -An -tx1 | tr -d ' ')"

written=$(cd "$HOME" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
expect_eq "what the run wrote into the home" \
  "./.Ozr ./.Ozr/orvelkin ./.Ozr/orvelkin/orvelkin.cfg ./.qrn5 ./.qrn5/Ozr ./.qrn5/Ozr/qrn5 ./.qrn5/Ozr/qrn5/tmplts ./.qrn5/Ozr/qrn5/tmplts/docs ./.qrn5/Ozr/qrn5/tmplts/docs/readme.txt ./.qrn5/Ozr/qrn5/tmplts/empty.tpl ./.qrn5/Ozr/qrn5/tmplts/letters ./.qrn5/Ozr/qrn5/tmplts/letters/business ./.qrn5/Ozr/qrn5/tmplts/letters/business/offer.tpl ./.qrn5/Ozr/qrn5/tmplts/readme.txt ./.qrn5/Ozr/qrn5/tmplts/письма ./.qrn5/Ozr/qrn5/tmplts/письма/привет.tpl " \
  "$written"
expect_clean_tmp

# Second run: an older copy is replaced, a newer one is kept, the rest is
# left exactly as it was, and the configuration keeps one line.
echo "edited by the user" >"$target/readme.txt"
touch -d @1000000000 "$target/readme.txt"
echo "newer local edit" >"$target/docs/readme.txt"
touch -d @1900000000 "$target/docs/readme.txt"
before=$(tree "$target" | grep -v -e ' ./readme.txt$' -e '^\./readme.txt ' -e '^\. ')
cfg_before=$(cat "$(launcher_cfg)")

silent_run

expect_file readme.txt "top level filex" "$T2021"
expect_file docs/readme.txt $'newer local edit\nx' 1900000000
after=$(tree "$target" | grep -v -e ' ./readme.txt$' -e '^\./readme.txt ' -e '^\. ')
expect_eq "the rest of the tree after the second run" "$before" "$after"
expect_eq "launcher configuration after the second run" "$cfg_before" \
  "$(cat "$(launcher_cfg)")"
expect_clean_tmp
echo "PASS"
