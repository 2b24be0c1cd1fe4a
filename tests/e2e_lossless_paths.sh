#!/bin/bash
# A silent run under the C locale, with a home directory whose name holds a
# UTF-8 é and a Latin-1 é byte, a temporary directory named café, and a
# launcher configuration with CRLF endings, Cyrillic, Latin-1 and invalid
# UTF-8 text and a web address as its only template location. The templates
# go into the default directory under the whole home name (the web address is
# neither probed nor used, nothing lands in the current directory), and the
# configuration keeps every line but the template locations' byte for byte,
# the web address included, with the new line ending in CR LF.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x

export LC_ALL=C
export HOME=$T/home/jos$'\xc3\xa9\xe9' TMPDIR=$T/caf$'\xc3\xa9'
mkdir -p "$HOME" "$TMPDIR" "$T/app" "$T/elsewhere"
cp "$SETUP" "$T/app/setup"
"$KIT_WRITER" "$T/app/qrn5.pkz" \
  -p en "Sample Templates" "Example Vendor" 'readme.txt' \
  -f 'readme.txt' "$T2021" 'read me' \
  -f 'письма\привет.tpl' "$T2021" 'non-ASCII name'

cfg=$(launcher_cfg)
mkdir -p "$(dirname "$cfg")"
before=$'InstallComponents=x\r\nDocs=/home/u/\xd0\xa8\xd0\xb0\xd0\xb1\xd0\xbb\xd0\xbe\xd0\xbd\xd1\x8b\r\n'
location=$'ConfigurationTemplatesLocation=http://example.org/t\r\n'
after=$'Latin=caf\xe9\r\nBroken=\xc3\x28\xff\x80\r\n\r\nCommonInfoBases=/srv/b\r\n'
printf '%s' "$before$location$after" >"$cfg"

run_program "$T/elsewhere" "$T/app/setup" -S
wait_silent_success

target=$(default_target)
[ -f "${target}readme.txt" ] || fail "readme.txt is not in $target"
[ -f "${target}письма/привет.tpl" ] || fail "the non-ASCII entry is not in $target"
expect_eq "what the run put into the current directory" "" \
  "$(cd "$T/elsewhere" && find . -mindepth 1)"
expect_eq "directories beside the home" "jos"$'\xc3\xa9\xe9' "$(ls "$T/home")"

expected=$before$'ConfigurationTemplatesLocation='${target%/}$'\r\n'$location$after
printf '%s' "$expected" >"$T/expected.cfg"
cmp "$T/expected.cfg" "$cfg" ||
  fail "launcher configuration: $(od -c "$cfg" | head -20)"
expect_clean_tmp
echo "PASS"
