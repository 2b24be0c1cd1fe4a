#!/bin/bash
# The release installer where the toolkit or ISA-L is missing, on this
# machine: each library is hidden from the run by a private mount of
# /dev/null over its file (root only; skipped otherwise).
# - Without GTK+ 2, a run that needs the window ends with status 8 and says
#   in the chosen language that GTK+ 2 is missing and which package brings
#   it, on standard error and through the first desktop message tool on PATH
#   (recording stand-ins here), with the text as one argument.
# - Without GTK+ 2, or with a display that cannot be opened, a silent run
#   installs without a window.
# - Without ISA-L, the kit is inflated with zlib and installs the same.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: hiding a library needs root"
  exit 77
fi
if ! unshare -m --propagation private true 2>/dev/null; then
  echo "SKIP: no private mount namespace here"
  exit 77
fi
if [ -z "${NO_TOOLKIT_NAMESPACE:-}" ]; then
  exec unshare -m --propagation private env NO_TOOLKIT_NAMESPACE=1 \
    bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"

# hide LIBRARY: the library's file reads as empty for this test.
hide() {
  local path
  # awk reads the whole list: a pipe closed early would fail the pipeline.
  path=$(ldconfig -p | awk -v lib="$1" '$1 == lib && !found {found = $NF}
    END {print found}')
  [ -n "$path" ] || fail "$1 is not installed, so hiding it proves nothing"
  mount --bind /dev/null "$(readlink -f "$path")"
}

MESSAGE_RU="Для показа окна программе установки нужен GTK+ 2, а он не установлен. Установите пакет, который его содержит: libgtk2.0-0 в Debian и Ubuntu, gtk2 в Fedora и openSUSE. Для тихой установки (-S) окно не требуется."
MESSAGE_EN="This installer needs GTK+ 2 to show its window, and GTK+ 2 is not installed. Install the package that provides it: libgtk2.0-0 on Debian and Ubuntu, gtk2 on Fedora and openSUSE. A silent installation (-S) needs no window."

"$KIT_WRITER" "$T/kit/qrn5.pkz" -p en "Product" "Vendor" '' \
  -f 'readme.txt' "$T2021" 'installed without the toolkit'

# A message tool that records its arguments, one a line, in $T/NAME.args.
mkdir -p "$T/tools-all" "$T/tools-xmessage"
for tool in zenity kdialog xmessage; do
  printf '#!/bin/sh\nfor a in "$@"; do printf "%%s\\n" "$a"; done >"%s/%s.args"\n' \
    "$T" "$tool" >"$T/tools-all/$tool"
  chmod +x "$T/tools-all/$tool"
done
cp "$T/tools-all/xmessage" "$T/tools-xmessage/"

# run NAME PATH ARG...: runs the installer on the kit with PATH as its only
# program path; sets STATUS and ERR.
run() {
  local name=$1 path=$2
  shift 2
  log "case: $name"
  fresh_dirs "$name"
  STATUS=0
  (cd "$T/kit" && exec timeout -s KILL 60 env PATH="$path" "$SETUP" usecwd "$@" \
    >"$T/$name.out" 2>"$T/$name.err") || STATUS=$?
  ERR=$(cat "$T/$name.err")
}

hide libisal.so.2
run no-isal /usr/bin:/bin -S
expect_eq "no ISA-L: exit status" 0 "$STATUS"
expect_eq "no ISA-L: installed file" "installed without the toolkit" \
  "$(cat "$(default_target)readme.txt")"

start_x
# A display that cannot be opened: a silent run goes on without a window.
DISPLAY=:2147483647 run unreachable-display /usr/bin:/bin -S
expect_eq "unreachable display, silent: exit status" 0 "$STATUS"
expect_eq "unreachable display, silent: standard error" \
  "Configuration installed successfully. $T/unreachable-display/home/.qrn5/Ozr/qrn5/tmplts/
summary: written 1, kept 0, unchanged 0" "$ERR"

hide libgtk-x11-2.0.so.0
run no-gtk-ru "$T/tools-all" -Lru
expect_eq "no GTK, ru: exit status" 8 "$STATUS"
expect_eq "no GTK, ru: message" "$MESSAGE_RU" "$(head -1 <<<"$ERR")"
case $(sed -n 2p <<<"$ERR") in
  *libgtk-x11-2.0.so.0*) ;;
  *) fail "no GTK, ru: the second line names no library: [$ERR]" ;;
esac
expect_eq "no GTK, ru: zenity's arguments" \
  "--error|--no-markup|--title=Установка конфигурации|--text=$MESSAGE_RU" \
  "$(paste -sd'|' "$T/zenity.args")"
[ ! -e "$T/kdialog.args" ] || fail "no GTK, ru: kdialog ran after zenity"
[ ! -e "$(default_target)" ] || fail "no GTK, ru: something was installed"

run no-gtk-xmessage "$T/tools-xmessage"
expect_eq "no GTK, xmessage: exit status" 8 "$STATUS"
expect_eq "no GTK, xmessage: message" "$MESSAGE_EN" "$(head -1 <<<"$ERR")"
expect_eq "no GTK, xmessage: its arguments" \
  "-center|-buttons|OK:0|-default|OK|--|$MESSAGE_EN" \
  "$(paste -sd'|' "$T/xmessage.args")"

rm -f "$T"/*.args
run no-gtk-silent "$T/tools-all" -S
expect_eq "no GTK, silent: exit status" 0 "$STATUS"
expect_eq "no GTK, silent: standard error" \
  "Configuration installed successfully. $(default_target)
summary: written 1, kept 0, unchanged 0" "$ERR"
expect_eq "no GTK, silent: installed file" "installed without the toolkit" \
  "$(cat "$(default_target)readme.txt")"
expect_eq "no GTK, silent: message tools run" "" "$(ls "$T"/*.args 2>/dev/null)"
echo "PASS"
