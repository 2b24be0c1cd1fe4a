#!/bin/bash
# A silent run (-S) where no display can be opened goes on without a window:
# a good kit is installed and recorded in the launcher configuration, the
# exit status is 0 and standard error holds the success text with the
# template directory, then the summary line. A damaged kit (status 4), a
# missing kit (3) and a kit whose entry climbs out with ".." (1) end with the
# error text in the language chosen with -L, a line naming the path and the
# reason, and the summary, and leave nothing behind. Without -S there is no
# run without a window: status 8, and on a Wayland desktop without XWayland
# the message says that the window needs X11 and that -S needs none.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
unset DISPLAY

declare -A SUCCESS=(
  [de]="Konfiguration erfolgreich installiert."
  [ru]="Конфигурация успешно установлена.")
declare -A MISSING=(
  [de]="Die Distributionsdatei qrn5.pkz wurde nicht gefunden."
  [ru]="Файл дистрибутива qrn5.pkz не найден.")
declare -A DAMAGED=(
  [de]="Die Distributionsdatei qrn5.pkz ist beschädigt oder nicht für dieses Installationsprogramm bestimmt."
  [ru]="Файл дистрибутива qrn5.pkz поврежден или не предназначен для этой программы установки.")
declare -A INSTALL_ERROR=([de]="Installationsfehler" [ru]="Ошибка установки")
declare -A BAD_NAME=([de]="Der Dateiname ist nicht zulässig." [ru]="Недопустимое имя файла.")

mkdir -p "$T/kits"
"$KIT_WRITER" "$T/kits/good.pkz" -p en "Product" "Vendor" 'docs\readme.txt' \
  -f 'readme.txt' "$T2021" 'top level file' \
  -f 'docs\readme.txt' "$T2019" 'read me' \
  -f 'письма\привет.tpl' "$T2023" 'non-ASCII name'
printf '\377\000\001\002 not a deflate stream' >"$T/kits/damaged.pkz"
"$KIT_WRITER" "$T/kits/dotdot.pkz" -p en "Product" "Vendor" '' \
  -f 'a.txt' "$T2021" 'a' \
  -f 'new\deep\b.txt' "$T2021" 'b' \
  -f 'sub\..\..\escape.txt' "$T2021" 'escaped' \
  -f 'z.txt' "$T2021" 'z'

# headless NAME KIT ARG...: runs the installer without a display in a fresh
# home, with KIT (if any) as qrn5.pkz in the current directory; sets STATUS
# and ERR (standard error); standard output must stay empty.
headless() {
  local name=$1 kit=$2
  shift 2
  log "case: $name"
  fresh_dirs "$name"
  local dir=$T/$name/run
  mkdir -p "$dir"
  [ -z "$kit" ] || cp "$T/kits/$kit" "$dir/qrn5.pkz"
  STATUS=0
  (cd "$dir" && exec timeout -s KILL 60 env -u DISPLAY "$SETUP" usecwd "$@" \
    >"$T/$name/stdout" 2>"$T/$name/stderr") || STATUS=$?
  wait_cleanup
  ERR=$(cat "$T/$name/stderr")
  expect_eq "$name: standard output" "" "$(cat "$T/$name/stdout")"
  if [ -n "$kit" ]; then
    cmp -s "$T/kits/$kit" "$dir/qrn5.pkz" || fail "$name: the kit was changed"
  fi
}

# expect_nothing_left NAME: no file in the home or the temporary directory.
expect_nothing_left() {
  expect_eq "$1: files in the home" "" "$(find "$HOME" -mindepth 1)"
  expect_eq "$1: files in TMPDIR" "" "$(find "$TMPDIR" -mindepth 1)"
}

for lang in de ru; do
  headless "good-$lang" good.pkz -S "-L$lang"
  expect_eq "good-$lang: exit status" 0 "$STATUS"
  target=$(default_target)
  expect_eq "good-$lang: standard error" "${SUCCESS[$lang]} $target
summary: written 3, kept 0, unchanged 0" "$ERR"
  expect_eq "good-$lang: readme.txt" "top level file" "$(cat "$target/readme.txt")"
  expect_eq "good-$lang: time of readme.txt" "$T2021" "$(mtime "$target/readme.txt")"
  expect_eq "good-$lang: docs/readme.txt" "read me" "$(cat "$target/docs/readme.txt")"
  expect_eq "good-$lang: time of docs/readme.txt" "$T2019" \
    "$(mtime "$target/docs/readme.txt")"
  expect_eq "good-$lang: письма/привет.tpl" "non-ASCII name" \
    "$(cat "$target/письма/привет.tpl")"
  expect_eq "good-$lang: launcher configuration" \
    "ConfigurationTemplatesLocation=${target%/}" "$(cat "$(launcher_cfg)")"
  expect_clean_tmp

  headless "damaged-$lang" damaged.pkz -S "-L$lang"
  expect_eq "damaged-$lang: exit status" 4 "$STATUS"
  expect_eq "damaged-$lang: standard error" "${DAMAGED[$lang]}
$T/damaged-$lang/run/qrn5.pkz: damaged or unexpected data
summary: written 0, kept 0, unchanged 0" "$ERR"
  expect_nothing_left "damaged-$lang"

  headless "missing-$lang" "" -S "-L$lang"
  expect_eq "missing-$lang: exit status" 3 "$STATUS"
  expect_eq "missing-$lang: standard error" "${MISSING[$lang]}
$T/missing-$lang/run/qrn5.pkz: no such file or directory
summary: written 0, kept 0, unchanged 0" "$ERR"
  expect_nothing_left "missing-$lang"

  # The job's own text: the catalog's installation error, the entry that
  # failed and why.
  headless "dotdot-$lang" dotdot.pkz -S "-L$lang"
  expect_eq "dotdot-$lang: exit status" 1 "$STATUS"
  expect_eq "dotdot-$lang: lines on standard error" 4 "$(wc -l <"$T/dotdot-$lang/stderr")"
  expect_eq "dotdot-$lang: first line" "${INSTALL_ERROR[$lang]}" "$(sed -n 1p <<<"$ERR")"
  case $(sed -n 2p <<<"$ERR") in
    /*/sub/../../escape.txt) ;;
    *) fail "dotdot-$lang: second line: expected the entry's path, got [$ERR]" ;;
  esac
  expect_eq "dotdot-$lang: reason" "${BAD_NAME[$lang]}" "$(sed -n 3p <<<"$ERR")"
  case $(sed -n 4p <<<"$ERR") in
    "summary: written 0, "*) ;;
    *) fail "dotdot-$lang: the summary after a rollback: [$ERR]" ;;
  esac
  expect_nothing_left "dotdot-$lang"
  expect_eq "dotdot-$lang: files named like the climbing entry" "" \
    "$(find "$T/dotdot-$lang" -name escape.txt)"
done

# A configuration write cut short by a crash leaves its temporary beside the
# file; the next run removes it, kit or no kit, but not one a live writer
# holds.
leftover_dir=$T/leftover/home/.Ozr/orvelkin
mkdir -p "$leftover_dir"
printf 'cut short' >"$leftover_dir/.stp-orvelkin.cfg.0123456789abcdef"
printf 'being written' >"$leftover_dir/.stp-orvelkin.cfg.fedcba9876543210"
(exec 9<"$leftover_dir/.stp-orvelkin.cfg.fedcba9876543210" >/dev/null 2>&1
  flock 9 && exec sleep 300) &
holder=$!
held() { ! flock -n "$leftover_dir/.stp-orvelkin.cfg.fedcba9876543210" true; }
poll "the live writer's lock" held
headless leftover "" -S
kill "$holder"
wait "$holder" 2>/dev/null || true
expect_eq "leftover: exit status" 3 "$STATUS"
expect_eq "leftover: names beside the configuration" \
  ".stp-orvelkin.cfg.fedcba9876543210" "$(ls -A "$leftover_dir")"

# Without -S there is no run without a window.
headless interactive good.pkz -Lde
expect_eq "interactive: exit status" 8 "$STATUS"
case $ERR in
  *"cannot open display"*) ;;
  *) fail "interactive: standard error: [$ERR]" ;;
esac
expect_nothing_left interactive

# A Wayland session without XWayland: the same refusal, said plainly.
NO_X11_DE="Das Fenster dieses Installationsprogramms benötigt eine X11-Anzeige, und es ist keine vorhanden. Auf einem Wayland-Desktop stellt XWayland sie bereit: Installieren Sie XWayland oder schalten Sie es in den Einstellungen des Desktops ein. Eine stille Installation (-S) benötigt kein Fenster."
WAYLAND_DISPLAY=wayland-0 headless wayland good.pkz -Lde
expect_eq "wayland: exit status" 8 "$STATUS"
expect_eq "wayland: standard error" "$NO_X11_DE
cannot open display: " "$ERR"
XDG_SESSION_TYPE=wayland headless wayland-session good.pkz -S -Lde
expect_eq "wayland, silent: exit status" 0 "$STATUS"
expect_eq "wayland, silent: no word of X11" "" "$(grep -F X11 <<<"$ERR" || true)"
echo "PASS"
