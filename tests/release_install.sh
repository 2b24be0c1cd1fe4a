#!/bin/bash
# `cmake --install` puts setup, setup-kit and their manual pages under a
# prefix; the pages render without a warning and cover every option the
# programs know: the options that `setup --help` and setup-kit's usage text
# name, the command line's fixed options and every exit status.
set -euo pipefail
: "${BUILD_DIR:?}" "${SETUP:?}" "${SETUP_KIT:?}"
T=$(mktemp -d /tmp/setup-install.XXXXXX)
trap 'rm -rf "$T"' EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

cmake --install "$BUILD_DIR" --prefix "$T/prefix" >"$T/install.log" ||
  { cat "$T/install.log"; exit 1; }
for file in bin/setup bin/setup-kit share/man/man1/setup.1 \
  share/man/man1/setup-kit.1; do
  [ -f "$T/prefix/$file" ] || fail "not installed: $file"
done
cmp -s "$SETUP" "$T/prefix/bin/setup" || fail "bin/setup is not the built program"
[ -x "$T/prefix/bin/setup-kit" ] || fail "bin/setup-kit is not executable"

# page NAME: the installed page as a reader sees it, plain text, lines
# unwrapped so that a search finds words across line ends; groff's warnings
# go to $T/NAME.warnings.
page() {
  LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -P-cbou \
    "$T/prefix/share/man/man1/$1.1" 2>"$T/$1.warnings" | tr -s ' \n' ' '
}
SETUP_PAGE=$(page setup)
KIT_PAGE=$(page setup-kit)
for name in setup setup-kit; do
  [ ! -s "$T/$name.warnings" ] || fail "$name.1: $(cat "$T/$name.warnings")"
done

# covers NAME PAGE WORD...: each WORD appears in the page.
covers() {
  local name=$1 text=$2 word
  shift 2
  for word in "$@"; do
    grep -qF -- "$word" <<<"$text" || fail "$name.1 does not mention $word"
  done
}
covers setup "$SETUP_PAGE" usecwd -S -L -D --dry-run --log= --help --version \
  "EXIT STATUS" "128 + N" libgtk2.0-0 gtk2
for status in 0 1 2 3 4 5 6 7 8; do
  grep -qE "EXIT STATUS.* $status [A-Z]" <<<"$SETUP_PAGE" ||
    fail "setup.1 does not explain exit status $status"
done
covers setup-kit "$KIT_PAGE" pack list verify --level --catalog --product \
  --vendor --description "EXIT STATUS"

# Whatever options the programs print in their usage texts.
usage_options() { grep -oE -- '--[a-z][a-z-]*' | sort -u; }
kit_usage=$("$SETUP_KIT" --help 2>&1 || true)
mapfile -t kit_options < <(usage_options <<<"$kit_usage")
covers setup-kit "$KIT_PAGE" "${kit_options[@]}"
if setup_usage=$(env -u DISPLAY "$SETUP" --help 2>/dev/null); then
  mapfile -t setup_options < <(usage_options <<<"$setup_usage")
  covers setup "$SETUP_PAGE" "${setup_options[@]}"
fi

[ "$FAILED" -eq 0 ] && echo PASS
exit "$FAILED"
