#!/bin/bash
# The edges of a run without a display, against the real binary:
# - the launcher configuration is never lost and never falsely reported:
#   read errors (once and for good) and a rename that always fails keep
#   every line of the user's file, and the outcome says what happened
#   (status 9 when the directory could not be recorded); a named pipe or a
#   link to /dev/zero in its place is refused at once;
# - entry names with line feeds, carriage returns, tabs, escape sequences
#   and backslashes stay one line each on the terminal, in --log and in
#   --dry-run's listing, and read back to the kit's names;
# - --log refuses a link and a named pipe (and, as root, another user's
#   file) and writes nothing there;
# - a run that finds another installation holding the template directory
#   says so at once, naming the holder, and --wait=1 ends with status 10;
# - as root, another user's home is refused before any repair there, a link
#   of theirs at the configuration's directory is not followed, and the
#   wizard is not started with their home.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
unset DISPLAY

command -v strace >/dev/null || fail "strace is needed (tools/install-deps.sh)"
command -v python3 >/dev/null || fail "python3 is needed"

mkdir -p "$T/kits"
"$KIT_WRITER" "$T/kits/good.pkz" -s "Product" "Vendor" "" \
  -f 'a.txt' "$T2021" 'a' -f 'docs\b.txt' "$T2019" 'b'

# run_headless NAME KIT ARG...: runs the installer without a display, in the
# current home, with KIT as qrn5.pkz in a directory of its own; sets STATUS
# and ERR. A run must never block: it is killed after 60 seconds.
run_headless() {
  local name=$1 kit=$2
  shift 2
  log "case: $name"
  local dir=$T/$name.run
  mkdir -p "$dir"
  cp "$T/kits/$kit" "$dir/qrn5.pkz"
  STATUS=0
  (cd "$dir" && exec timeout -s KILL 60 "$@" \
    >"$T/$name.stdout" 2>"$T/$name.stderr") || STATUS=$?
  [ "${HELD:-0}" = 1 ] || wait_cleanup
  ERR=$(cat "$T/$name.stderr")
  OUT=$(cat "$T/$name.stdout")
}

expect_in() {
  case "$3" in
    *"$2"*) ;;
    *) fail "$1: [$2] not in [$3]" ;;
  esac
}

cfg_content() {
  printf 'InstallComponents=x\nConfigurationTemplatesLocation=%s\nCommonCfgLocation=y\n' "$1"
}

# ---- the launcher configuration under read and rename faults
# config_case NAME STATUS REASON COMMAND...: the user's file lists another
# directory among other keys; COMMAND (a fault injector) runs the silent
# installation into a new directory. With REINSTALL=1 the templates are
# there already, so that the run writes nothing but the configuration.
config_case() {
  local name=$1 expected_status=$2 reason=$3
  shift 3
  fresh_dirs "$name"
  local other=$T/$name/other new=$T/$name/new written=2
  mkdir -p "$other" "$(dirname "$(launcher_cfg)")"
  if [ "${REINSTALL:-0}" = 1 ]; then
    run_headless "$name.first" good.pkz "$SETUP" usecwd -S "-D$new"
    expect_eq "$name: first run ($ERR)" 0 "$STATUS"
    written=0
  fi
  cfg_content "$other" >"$(launcher_cfg)"
  local before
  before=$(cat "$(launcher_cfg)")
  run_headless "$name" good.pkz "$@" "$SETUP" usecwd -S "-D$new"
  expect_eq "$name: status ($ERR)" "$expected_status" "$STATUS"
  expect_eq "$name: installed" "a" "$(cat "$new/a.txt")"
  if [ "$expected_status" = 0 ]; then
    expect_eq "$name: recorded, nothing lost" \
      "$(printf 'InstallComponents=x\nConfigurationTemplatesLocation=%s\nConfigurationTemplatesLocation=%s\nCommonCfgLocation=y' "$new" "$other")" \
      "$(cat "$(launcher_cfg)")"
    expect_in "$name: summary" \
      "summary: written $written, kept 0, unchanged $((2 - written))" "$ERR"
  else
    expect_eq "$name: the file is as it was" "$before" "$(cat "$(launcher_cfg)")"
    expect_in "$name: the file and what to do" \
      "$(launcher_cfg): $reason" "$ERR"
    expect_in "$name: summary" \
      "summary: written $written, kept 0, unchanged $((2 - written)), not recorded" \
      "$ERR"
    [ -z "$(find "$(dirname "$(launcher_cfg)")" -name '.stp-*')" ] ||
      fail "$name: a temporary was left"
  fi
}
CFG_TRACE=(strace -f -qq -o /dev/null)
# The path filter makes only the configuration file's calls fail.
config_case read_eio_once 0 "" \
  "${CFG_TRACE[@]}" -P "$T/read_eio_once/home/.Ozr/orvelkin/orvelkin.cfg" \
  -e trace=read -e inject=read:error=EIO:when=1
config_case read_eio_always 9 "cannot be read: " \
  "${CFG_TRACE[@]}" -P "$T/read_eio_always/home/.Ozr/orvelkin/orvelkin.cfg" \
  -e trace=read -e inject=read:error=EIO:when=1+
# The engine's writes run on a thread of their own, the configuration's on
# the main thread; a reinstall that writes no template leaves the
# configuration's rename and flush the only ones of the run.
REINSTALL=1 config_case rename_eio_always 9 "cannot be replaced: " \
  "${CFG_TRACE[@]}" -e trace=rename,renameat,renameat2 \
  -e inject=rename,renameat,renameat2:error=EIO:when=1+
REINSTALL=1 config_case rename_exdev_always 9 \
  "cannot be replaced: on another file system" \
  "${CFG_TRACE[@]}" -e trace=rename,renameat,renameat2 \
  -e inject=rename,renameat,renameat2:error=EXDEV:when=1+
REINSTALL=1 config_case fsync_eio_always 9 "cannot be written: " \
  "${CFG_TRACE[@]}" -e trace=fsync,fdatasync \
  -e inject=fsync,fdatasync:error=EIO:when=1+

for kind in fifo zero; do
  name=config_$kind
  fresh_dirs "$name"
  mkdir -p "$(dirname "$(launcher_cfg)")"
  if [ $kind = fifo ]; then mkfifo "$(launcher_cfg)"; else ln -s /dev/zero "$(launcher_cfg)"; fi
  run_headless "$name" good.pkz "$SETUP" usecwd -S
  expect_eq "$name: status ($ERR)" 9 "$STATUS"
  expect_in "$name: reason" "$(launcher_cfg): not a regular file" "$ERR"
  if [ $kind = fifo ]; then
    [ -p "$(launcher_cfg)" ] || fail "$name: the pipe was replaced"
  else
    expect_eq "$name: the link stays" /dev/zero "$(readlink "$(launcher_cfg)")"
  fi
done

# ---- names through the terminal, the log and the dry run
LF=$'two\nlines.txt' CR=$'car\rriage.txt' TAB=$'t\tab.txt' ESC=$'\e[2Jclear.txt'
"$KIT_WRITER" "$T/kits/names.pkz" -s "Product" "Vendor" "" \
  -f "$LF" "$T2021" 1 -f "$CR" "$T2021" 2 -f "$TAB" "$T2021" 3 \
  -f "$ESC" "$T2021" 4 -f 'sub\back.txt' "$T2021" 5
"$KIT_WRITER" "$T/kits/badname.pkz" -s "Product" "Vendor" "" \
  -f 'ok.txt' "$T2021" ok -f $'evil\e]0;title\a\\..\\..\\x.txt' "$T2021" x

# decode FILE PREFIX: the paths of the listing's or the log's decision
# lines (a word, then the path; in the log after the time stamp), escapes
# undone and PREFIX taken off, one per line as Python's repr, sorted.
decode() {
  python3 - "$1" "$2" <<'EOF'
import re, sys
data = open(sys.argv[1], 'rb').read().decode()
assert data.endswith('\n'), 'no final line feed'
names = []
for line in data[:-1].split('\n'):
    fields = line.split(' ')
    for i in (0, 3):
        if len(fields) > i + 1 and fields[i] in ('write', 'keep', 'unchanged'):
            path = ' '.join(fields[i + 1:])
            break
    else:
        continue
    def undo(m):
        e = m.group(0)
        return {'\\\\': '\\', '\\n': '\n', '\\r': '\r', '\\t': '\t'}.get(e) or chr(int(e[2:], 16))
    path = re.sub(r'\\(\\|n|r|t|x[0-9a-f]{2}|u00[0-9a-f]{2})', undo, path)
    assert path.startswith(sys.argv[2]), path
    names.append(path[len(sys.argv[2]):])
for name in sorted(names):
    print(repr(name))
EOF
}
expected_names=$(python3 -c "
import sys
for n in sorted(sys.argv[1:]): print(repr(n))" "$LF" "$CR" "$TAB" "$ESC" 'sub/back.txt')

fresh_dirs names
run_headless names_dry names.pkz "$SETUP" usecwd --dry-run
expect_eq "dry run: status ($ERR)" 0 "$STATUS"
expect_eq "dry run: one line per entry" 5 "$(wc -l <"$T/names_dry.stdout")"
expect_eq "dry run: names read back" "$expected_names" \
  "$(decode "$T/names_dry.stdout" "$(default_target)")"
run_headless names_log names.pkz "$SETUP" usecwd -S "--log=$T/names.log"
expect_eq "log run: status ($ERR)" 0 "$STATUS"
expect_eq "log: five entries and the outcome" 6 "$(wc -l <"$T/names.log")"
expect_eq "log: names read back" "$expected_names" \
  "$(decode "$T/names.log" "$(default_target)")"
expect_eq "log: installed under its real name" 1 "$(cat "$(default_target)$LF")"
for file in "$T/names_dry.stdout" "$T/names_log.stderr" "$T/names.log"; do
  if LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$file"; then
    fail "a control character reached $file"
  fi
done
fresh_dirs badname
run_headless badname badname.pkz "$SETUP" usecwd -S
expect_eq "refused name: status" 1 "$STATUS"
if LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$T/badname.stderr"; then
  fail "a control character of a refused name reached the terminal: $ERR"
fi
expect_in "refused name: escaped" 'evil\x1b]0;title\x07' "$ERR"

# ---- --log onto what is not a plain file of one's own
fresh_dirs logs
printf 'kept\n' >"$T/logs/target"
ln -s "$T/logs/target" "$T/logs/link"
mkfifo "$T/logs/fifo"
for what in link fifo; do
  run_headless "log_$what" good.pkz "$SETUP" usecwd -S "--log=$T/logs/$what"
  expect_eq "--log onto a $what: status" 2 "$STATUS"
  expect_in "--log onto a $what: reason" "not a regular file" "$ERR"
done
expect_eq "--log: the link's target untouched" kept "$(cat "$T/logs/target")"
[ ! -e "$(default_target)a.txt" ] || fail "--log refused, yet installed"

# ---- another installation holds the template directory
fresh_dirs waiting
mkdir -p "$(default_target)"
# One process holds the lock, as an installation does, and names itself in
# the kernel's lock table.
python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY)
fcntl.flock(fd, fcntl.LOCK_EX)
time.sleep(600)' "$(default_target)" >/dev/null 2>&1 &
holder=$!
# The holder goes with the test, however it ends.
trap 'status=$?; kill "$holder" 2>/dev/null || true; (exit $status); cleanup' EXIT
poll "the holder's lock" bash -c "! flock -n '$(default_target)' true"
HELD=1 run_headless wait_bounded good.pkz "$SETUP" usecwd -S --wait=1
expect_eq "--wait=1: status ($ERR)" 10 "$STATUS"
expect_in "--wait=1: says why" \
  "setup: waiting for another installation into $(default_target) to end (process $holder)" "$ERR"
expect_eq "--wait=1: nothing changed" "" "$(ls -A "$(default_target)")"
# Without a bound the run waits, and says so before the holder lets go.
mkdir -p "$T/wait_open.run"
cp "$T/kits/good.pkz" "$T/wait_open.run/qrn5.pkz"
(cd "$T/wait_open.run" && exec timeout -s KILL 60 "$SETUP" usecwd -S \
  >/dev/null 2>"$T/wait_open.stderr") &
waiter=$!
poll "the waiting line" grep -q "waiting for another installation" "$T/wait_open.stderr"
kill "$holder"
wait "$holder" 2>/dev/null || true
STATUS=0
wait "$waiter" || STATUS=$?
expect_eq "unbounded wait: status ($(cat "$T/wait_open.stderr"))" 0 "$STATUS"
expect_eq "unbounded wait: installed" a "$(cat "$(default_target)a.txt")"

# ---- root and another user's home
if [ "$(id -u)" -ne 0 ]; then
  log "not root: the root cases are skipped"
  exit 0
fi
fresh_dirs root
chmod 755 "$T" "$T/root"
user_tree=$(default_target)
mkdir -p "$user_tree/.k7stp5" "$T/root/rootonly"
printf 'planted' >"$user_tree/.k7stp5/journal"
printf 'gtk-theme-name = "x"\nmodule_path = "%s/evil"\n' "$T" >"$HOME/.gtkrc-2.0"
chown -R 65534:65534 "$HOME"
chmod 700 "$T/root/rootonly"
before=$(tree "$HOME")
run_headless root_silent good.pkz "$SETUP" usecwd -S
expect_eq "root, another user's home: status ($ERR)" 7 "$STATUS"
expect_in "root: the refusal" "belongs to" "$ERR"
expect_eq "root: nothing of theirs changed or repaired" "$before" "$(tree "$HOME")"
# The wizard is not started with their home: no toolkit, whatever DISPLAY.
run_headless root_wizard good.pkz env DISPLAY=:99 "$SETUP" usecwd
expect_eq "root's wizard with their home: status ($ERR)" 7 "$STATUS"
expect_in "root's wizard: why" "does not open as root with another user's home" "$ERR"
expect_eq "root's wizard: nothing of theirs changed" "$before" "$(tree "$HOME")"
# A home of root's own with their link at the configuration's directory,
# into a root-only directory.
HOME=$T/root/home2
mkdir -p "$HOME"
ln -s "$T/root/rootonly" "$HOME/.Ozr"
chown -h 65534:65534 "$HOME/.Ozr"
run_headless root_link good.pkz "$SETUP" usecwd -S "-D$T/root/target"
expect_eq "root, their link at the configuration: status ($ERR)" 7 "$STATUS"
expect_in "root: the link is named" "$HOME/.Ozr: belongs to" "$ERR"
expect_eq "root: nothing written through the link" "" "$(ls -A "$T/root/rootonly")"
[ ! -e "$T/root/target" ] || fail "root: installed although refused"
# --log onto their file.
printf 'theirs\n' >"$T/root/theirs.log"
chown 65534:65534 "$T/root/theirs.log"
HOME=$T/root/roothome
mkdir -p "$HOME"
run_headless root_log good.pkz "$SETUP" usecwd -S "--log=$T/root/theirs.log"
expect_eq "root, --log onto their file: status" 2 "$STATUS"
expect_eq "root, --log: their file untouched" theirs "$(cat "$T/root/theirs.log")"
