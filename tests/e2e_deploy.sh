#!/bin/bash
# Deployment without a window, as a script or a configuration-management tool
# drives it: --help and --version answer before anything else; exit statuses
# say what happened; the summary line tells "installed" (written N) from
# "nothing to do" (written 0) and counts the files kept because the installed
# copy is newer; -D gives the template directory (absolute, relative, ~), is
# recorded for the launcher and is refused, before anything changes, where a
# file stands in its way; a reinstall that changes nothing leaves the launcher
# configuration and the template directory exactly as they were (inode and
# times); root is refused another user's directory; a dry run lists what it
# would do and changes nothing; --log appends a line per file and the outcome.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
unset DISPLAY

mkdir -p "$T/kits"
"$KIT_WRITER" "$T/kits/v1.pkz" -p en "Product" "Vendor" '' \
  -f 'a.tpl' "$T2019" 'a one' \
  -f 'b\c.tpl' "$T2021" 'c one' \
  -f 'd.tpl' "$T2021" 'd one'
# a.tpl is newer in v2; the other two are the same.
"$KIT_WRITER" "$T/kits/v2.pkz" -p en "Product" "Vendor" '' \
  -f 'a.tpl' "$T2023" 'a two' \
  -f 'b\c.tpl' "$T2021" 'c one' \
  -f 'd.tpl' "$T2021" 'd one'
printf 'not a kit' >"$T/kits/damaged.pkz"

SUCCESS="Configuration installed successfully."
NOTDIR="This path is not a folder."
OTHERUSER="This folder belongs to another user. Run the installation as that user."
NOSPACE="Insufficient space available in the directory Temp."
MISSING="Distribution kit file qrn5.pkz not found."
DAMAGED="Distribution kit file qrn5.pkz corrupted or not designed for this installation program."
ZERO="summary: written 0, kept 0, unchanged 0"

RUN=$T/run
mkdir -p "$RUN"
# kit NAME: puts that kit into the run directory as qrn5.pkz (none: removes it).
kit() {
  rm -f "$RUN/qrn5.pkz"
  [ "$1" = none ] || cp "$T/kits/$1" "$RUN/qrn5.pkz"
}

# run NAME ARG...: runs the installer without a display in the run directory
# with usecwd; sets STATUS, OUT (standard output) and ERR (standard error).
run() {
  local name=$1
  shift
  log "case: $name"
  STATUS=0
  (cd "$RUN" && exec timeout -s KILL 60 "$SETUP" usecwd "$@" \
    >"$T/$name.out" 2>"$T/$name.err") || STATUS=$?
  wait_cleanup
  OUT=$(cat "$T/$name.out")
  ERR=$(cat "$T/$name.err")
}

# expect_run NAME STATUS STDERR: the last run's status and standard error.
expect_run() {
  expect_eq "$1: exit status" "$2" "$STATUS"
  expect_eq "$1: standard error" "$3" "$ERR"
}

# inode, modification and change time (access times move with reading).
times_of() { stat -c '%i %Y.%y %Z.%z' "$1"; }

# --- Answers before anything: no kit, no display, no home touched.
fresh_dirs answers
kit none
run help --help -S
expect_run help 0 ""
case $OUT in
  "Usage: setup "*"Exit status:"*"  7      the template directory cannot be used"*"  128+N  ended by signal N") ;;
  *) fail "help: standard output: [$OUT]" ;;
esac
run version -Lde --version
expect_run version 0 ""
case $OUT in "setup "[0-9]*.[0-9]*) ;; *) fail "version: [$OUT]" ;; esac
# Usage errors: unknown long options and unusable values; unknown single
# letters stay ignored.
run bogus -S --bogus
expect_run bogus 2 "setup: unknown option --bogus
Try 'setup --help'."
run empty-d -S -D
expect_run empty-d 2 "setup: -D needs a directory: -D<dir>
Try 'setup --help'."
run empty-log -S --log=
expect_run empty-log 2 "setup: --log needs a file: --log=FILE
Try 'setup --help'."
run missing -S -X
expect_run missing 3 "$MISSING
$RUN/qrn5.pkz: no such file or directory
$ZERO"
kit damaged.pkz
run damaged -S
expect_run damaged 4 "$DAMAGED
$RUN/qrn5.pkz: damaged or unexpected data
$ZERO"
run no-display
expect_eq "no-display: exit status" 8 "$STATUS"
expect_eq "answers: files in the home" "" "$(find "$HOME" -mindepth 1)"

# --- The summary: installed, nothing to do, partly kept.
fresh_dirs summary
target=$(default_target)
kit v1.pkz
run installed -S -Q
expect_run installed 0 "$SUCCESS $target
summary: written 3, kept 0, unchanged 0"
expect_eq "installed: c.tpl" "c one" "$(cat "$target/b/c.tpl")"
expect_eq "installed: launcher configuration" \
  "ConfigurationTemplatesLocation=${target%/}" "$(cat "$(launcher_cfg)")"

# An unchanged reinstall writes nothing at all.
cfg_before=$(times_of "$(launcher_cfg)")
dir_before=$(times_of "$target")
tree_before=$(tree "$target")
run nothing-to-do -S
expect_run nothing-to-do 0 "$SUCCESS ${target%/}
summary: written 0, kept 0, unchanged 3"
expect_eq "nothing-to-do: launcher configuration" "$cfg_before" "$(times_of "$(launcher_cfg)")"
expect_eq "nothing-to-do: template directory" "$dir_before" "$(times_of "$target")"
expect_eq "nothing-to-do: template tree" "$tree_before" "$(tree "$target")"

# The user edited c.tpl after the kit's time: it is kept; a.tpl is newer
# in v2.
printf 'mine' >"$target/b/c.tpl"
touch -d @"$T2023" "$target/b/c.tpl"
kit v2.pkz
run partly-kept -S
expect_run partly-kept 0 "$SUCCESS ${target%/}
summary: written 1, kept 1, unchanged 1"
expect_eq "partly-kept: a.tpl" "a two" "$(cat "$target/a.tpl")"
expect_eq "partly-kept: c.tpl" "mine" "$(cat "$target/b/c.tpl")"

# --- The dry run: lists, counts what it would do, changes nothing.
printf 'old' >"$target/a.tpl"
touch -d @"$T2019" "$target/a.tpl"
rm "$target/d.tpl"
kit v2.pkz
tree_before=$(tree "$target")
cfg_before=$(times_of "$(launcher_cfg)")
run dry-run -S --dry-run
expect_run dry-run 0 "summary: written 2, kept 1, unchanged 0"
expect_eq "dry-run: listing" "write ${target%/}/a.tpl
keep ${target%/}/b/c.tpl
write ${target%/}/d.tpl" "$OUT"
expect_eq "dry-run: template tree" "$tree_before" "$(tree "$target")"
expect_eq "dry-run: launcher configuration" "$cfg_before" "$(times_of "$(launcher_cfg)")"
expect_clean_tmp
# Into a home that has nothing yet: still nothing afterwards.
fresh_dirs dry-fresh
run dry-fresh --dry-run
expect_run dry-fresh 0 "summary: written 3, kept 0, unchanged 0"
expect_eq "dry-fresh: files in the home" "" "$(find "$HOME" -mindepth 1)"

# --- The log: a time-stamped line per file and the outcome, appended.
fresh_dirs log
target=$(default_target)
kit v1.pkz
run log-1 -S "--log=$T/setup.log"
expect_eq "log-1: exit status" 0 "$STATUS"
kit v2.pkz
run log-2 -S "--log=$T/setup.log"
expect_eq "log-2: exit status" 0 "$STATUS"
stamp='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{4} '
expect_eq "log: every line stamped" 8 "$(grep -Ec "^$stamp" "$T/setup.log")"
expect_eq "log: lines" "write ${target}a.tpl
write ${target}b/c.tpl
write ${target}d.tpl
outcome: installed into $target; summary: written 3, kept 0, unchanged 0; exit status 0
write ${target%/}/a.tpl
unchanged ${target%/}/b/c.tpl
unchanged ${target%/}/d.tpl
outcome: installed into ${target%/}; summary: written 1, kept 0, unchanged 2; exit status 0" \
  "$(sed -E "s/^$stamp//" "$T/setup.log")"

# --- -D: absolute, relative (to the current directory), ~ and /D.
fresh_dirs target
kit v1.pkz
run d-absolute -S "-D$T/abs"
expect_run d-absolute 0 "$SUCCESS $T/abs/
summary: written 3, kept 0, unchanged 0"
expect_eq "d-absolute: a.tpl" "a one" "$(cat "$T/abs/a.tpl")"
run d-relative -S -Drel/./t
expect_run d-relative 0 "$SUCCESS $RUN/rel/t/
summary: written 3, kept 0, unchanged 0"
run d-tilde /S '/D~/tilde'
expect_run d-tilde 0 "$SUCCESS $HOME/tilde/
summary: written 3, kept 0, unchanged 0"
# Each is recorded like a directory chosen in the wizard, the last first.
expect_eq "-D: launcher configuration" "ConfigurationTemplatesLocation=$HOME/tilde
ConfigurationTemplatesLocation=$RUN/rel/t
ConfigurationTemplatesLocation=$T/abs" "$(cat "$(launcher_cfg)")"
expect_eq "-D: default directory untouched" "" "$(find "$HOME/.qrn5" 2>/dev/null)"
# A file in the way, itself or above the directory: refused, nothing changes.
printf 'file' >"$T/file"
cfg_before=$(times_of "$(launcher_cfg)")
for d in "$T/file" "$T/file/sub"; do
  run d-file -S "-D$d"
  expect_run d-file 7 "$NOTDIR
$T/file: not a directory
$ZERO"
done
expect_eq "d-file: the file" "file" "$(cat "$T/file")"
expect_eq "d-file: launcher configuration" "$cfg_before" "$(times_of "$(launcher_cfg)")"

# --- Root for another user: refused before anything changes, naming the
# owner and the way to install as that user.
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
  fresh_dirs other-user
  chown nobody "$HOME"
  kit v1.pkz
  run other-user -S
  expect_run other-user 7 "$OTHERUSER
$HOME: belongs to nobody (uid $(id -u nobody)), not to root; install as that user: sudo -u nobody -H $SETUP usecwd -S
$ZERO"
  expect_eq "other-user: files in the home" "" "$(find "$HOME" -mindepth 1)"
  expect_clean_tmp
  # A directory of root's own does not help: the launcher configuration in
  # that home would become root's.
  mkdir "$HOME/root-owned"
  run other-user-config -S "-D$HOME/root-owned"
  expect_run other-user-config 7 "$OTHERUSER
$HOME: belongs to nobody (uid $(id -u nobody)), not to root; install as that user: sudo -u nobody -H $SETUP usecwd -S -D$HOME/root-owned/
$ZERO"
  expect_eq "other-user-config: files in the home" "$HOME/root-owned" \
    "$(find "$HOME" -mindepth 1)"
else
  log "skipped: other-user (needs root and the user nobody)"
fi

# --- Not enough space: in the temporary location (the kit needs three times
# its size there) and in the template directory.
SMALL=""
unmount_small() {
  if [ -n "$SMALL" ]; then umount -l "$SMALL" 2>/dev/null || true; fi
  SMALL=""
}
trap 'status=$?; unmount_small; (exit "$status"); cleanup' EXIT
if [ "$(id -u)" -eq 0 ] && mkdir -p "$T/small" &&
  mount -t tmpfs -o size=1m tmpfs "$T/small" 2>/dev/null; then
  SMALL=$T/small
  args=()
  # 1.2 MB that deflate hardly shrinks.
  for i in $(seq 12); do
    args+=(-f "big$i.tpl" "$T2021" "$(head -c 75000 /dev/urandom | base64 -w0)")
  done
  "$KIT_WRITER" "$T/kits/big.pkz" -s "Product" "Vendor" "" "${args[@]}"
  kit big.pkz
  fresh_dirs space
  free=$(($(stat -f -c '%f * %S' "$T/small")))
  TMPDIR=$T/small run tmp-space -S
  expect_run tmp-space 5 "$NOSPACE
$T/small/: needed $((3 * $(stat -c %s "$RUN/qrn5.pkz"))) bytes, free $free bytes
$ZERO"
  run target-space -S "-D$T/small/t"
  expect_eq "target-space: exit status" 5 "$STATUS"
  expect_eq "target-space: the last line" "$ZERO" "$(tail -n 1 <<<"$ERR")"
  expect_eq "target-space: files left" "" "$(find "$T/small" -mindepth 1)"
  unmount_small
else
  log "skipped: space (mounting a tmpfs needs root)"
fi
echo "PASS"
