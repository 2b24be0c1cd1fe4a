#!/bin/bash
# A damaged or missing kit shows its error box before any window, also in a
# silent run, and the run ends when the box is closed, leaving nothing behind:
# nothing in the home, nothing in the temporary directory, the kit untouched.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x

DAMAGED="Distribution kit file qrn5.pkz corrupted or not designed for this installation program."
MISSING="Distribution kit file qrn5.pkz not found."
NOSPACE="Insufficient space available in the directory Temp."

mkdir -p "$T/kits"
"$KIT_WRITER" "$T/kits/good.pkz" -s "Product" "Vendor" "" \
  -f 'a.tpl' "$T2021" "$(seq 1 2000)" -f 'b.tpl' "$T2021" 'b'
printf '\377\000\001\002 not a deflate stream' >"$T/kits/not-deflate.pkz"
: >"$T/kits/empty.pkz"
head -c $(($(stat -c %s "$T/kits/good.pkz") / 2)) "$T/kits/good.pkz" \
  >"$T/kits/truncated.pkz"
"$KIT_WRITER" "$T/kits/out-of-bounds.pkz" -s "Product" "Vendor" "" \
  -f 'a.tpl' "$T2021" 'aaaa' -r 'b.tpl' "$T2021" 2 3
# Entries that would plant the installer's own journal, or that no file
# system can hold, and entries that all write the same data: damaged before
# anything is installed.
"$KIT_WRITER" "$T/kits/reserved.pkz" -s "Product" "Vendor" "" \
  -f 'a.tpl' "$T2021" 'a' -f '.k7stp0\journal' "$T2021" 'planted'
"$KIT_WRITER" "$T/kits/long-name.pkz" -s "Product" "Vendor" "" \
  -f "d\\$(printf 'x%.0s' $(seq 256))" "$T2021" 'x'
"$KIT_WRITER" "$T/kits/shared-data.pkz" -s "Product" "Vendor" "" \
  -f 'a.tpl' "$T2021" 'aaaa' -r 'b.tpl' "$T2021" 0 4 -r 'c.tpl' "$T2021" 0 4
# A few kilobytes that inflate to 64 MB.
"$KIT_WRITER" "$T/kits/bomb.pkz" -s "Product" "Vendor" "" \
  -r 'zeros' "$T2021" 0 67108864 -z 67108864

# Unmounts the small temporary file system of the bomb case, also when the
# test fails half-way.
SMALL_TMP=""
unmount_small_tmp() {
  if [ -n "$SMALL_TMP" ]; then
    umount -l "$SMALL_TMP" 2>/dev/null || true
    SMALL_TMP=""
  fi
}
# The common clean-up learns the test's status from $?.
trap 'status=$?; unmount_small_tmp; (exit "$status"); cleanup' EXIT

mkdir -p "$T/app"
cp "$SETUP" "$T/app/setup"

# run_case NAME KIT TEXT HOW ARG...: the run ends with exit status 3 when
# TEXT is the missing kit's, 5 when it is the lack of space, else 4. HOW is "cwd" (the kit in the current
# directory, the program run with usecwd) or "beside" (the program copy in
# $T/app, the kit, if any, only in the current directory). KIT is a file of
# $T/kits, empty for none, or @fifo or @dir for a named pipe (no writer) or a
# directory in the kit's place. With SMALL_TMP_SIZE set, the temporary
# directory is a tmpfs of that size (root only).
run_case() {
  local name=$1 kit=$2 text=$3 how=$4
  shift 4
  log "case: $name"
  fresh_dirs "$name"
  local dir=$T/$name/run
  mkdir -p "$dir"
  case $kit in
    "") ;;
    @fifo) mkfifo "$dir/qrn5.pkz" ;;
    @dir) mkdir "$dir/qrn5.pkz" ;;
    *) cp "$T/kits/$kit" "$dir/qrn5.pkz" ;;
  esac
  if [ -n "${SMALL_TMP_SIZE:-}" ]; then
    mount -t tmpfs -o "size=$SMALL_TMP_SIZE" tmpfs "$TMPDIR"
    SMALL_TMP=$TMPDIR
  fi
  SEEN_WINDOWS=" "
  if [ "$how" = cwd ]; then
    run_setup "$dir" usecwd "$@"
  else
    : >"$E2E_PROBE_DIR/dialogs"
    (cd "$dir" && exec env LD_PRELOAD="$E2E_PROBE" "$T/app/setup" "$@" \
      >"$T/setup.out" 2>&1) &
    SETUP_PID=$!
  fi
  expect_dialog 1 error gtk-ok "$text"
  snapshot
  has_widget GtkWindow && fail "$name: a wizard window is shown with the box"
  answer_dialog Return
  local status=4
  [ "$text" != "$MISSING" ] || status=3
  [ "$text" != "$NOSPACE" ] || status=5
  wait_setup_exit "$status"
  expect_eq "$name: dialogs shown" 1 "$(dialog_count)"
  expect_eq "$name: files in the home" "" "$(find "$HOME" -mindepth 1)"
  expect_eq "$name: files in TMPDIR" "" "$(find "$TMPDIR" -mindepth 1)"
  unmount_small_tmp
  if [ -f "$T/kits/$kit" ]; then
    cmp -s "$T/kits/$kit" "$dir/qrn5.pkz" || fail "$name: the kit was changed"
  fi
  expect_eq "$name: files beside the program" "setup" "$(ls "$T/app")"
}

run_case not-deflate not-deflate.pkz "$DAMAGED" cwd
run_case empty-file empty.pkz "$DAMAGED" cwd
run_case truncated truncated.pkz "$DAMAGED" cwd
run_case out-of-bounds out-of-bounds.pkz "$DAMAGED" cwd
run_case damaged-silent not-deflate.pkz "$DAMAGED" cwd -S
run_case reserved-name reserved.pkz "$DAMAGED" cwd
run_case reserved-name-silent reserved.pkz "$DAMAGED" cwd -S
run_case long-name long-name.pkz "$DAMAGED" cwd -S
run_case shared-data shared-data.pkz "$DAMAGED" cwd -S
run_case missing "" "$MISSING" cwd
# Without usecwd the kit is looked for beside the program only.
run_case only-in-cwd good.pkz "$MISSING" beside
run_case missing-silent "" "$MISSING" beside -S
# Not regular files: refused at once, a pipe without a writer included.
run_case fifo-silent @fifo "$DAMAGED" cwd -S
run_case fifo @fifo "$DAMAGED" cwd
run_case directory @dir "$DAMAGED" cwd -S
if [ "$(id -u)" -eq 0 ]; then
  SMALL_TMP_SIZE=2m run_case bomb-small-tmp bomb.pkz "$NOSPACE" cwd -S
else
  log "skipped: bomb-small-tmp (mounting a tmpfs needs root)"
fi
echo "PASS"
