#!/bin/bash
# What a screen reader finds in the installer: e2e_accessibility.py reads the
# real binary through AT-SPI, page by page (see there).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x

"$KIT_WRITER" "$T/kit/qrn5.pkz" -s "Product" "Vendor" "readme.txt" \
  -f 'a.tpl' "$T2021" 'a' -f 'readme.txt' "$T2021" 'read me'

# Debian's interpreter, which has the accessibility bindings (an earlier
# python3 on PATH may not).
T=$T KIT_DIR=$T/kit E2E_WAIT=$E2E_WAIT \
  /usr/bin/python3 "$(dirname "$0")/e2e_accessibility.py" ||
  fail "the accessibility check (output above)"
expect_eq "installed file" "a" "$(cat "$(default_target)a.tpl")"
echo "PASS"
