#!/bin/bash
# A table of hostile state on disk, met by the real installer run silently
# without a display, as a throwaway user (and as root where the case is
# root's): journals and backup directories planted in the template directory
# T (records that climb out with "..", absolute paths, links, a journal of
# 256 MB, a FIFO, a link to /dev/zero, another user's), a backup directory
# swapped for a link while the detached clean-up deletes it, links at
# intermediate levels (the user's own, which are followed; another user's,
# which are refused before anything changes), a loop of another user that
# swaps a sub-directory for a link during installations, kits with reserved,
# over-long and overlapping entries, originals carrying set-user-ID bits
# and capabilities, and new files and directories made under umask 000.
#
# Every case checks safety, not texts: nothing outside T changes (content,
# mode, owner, time; no new names), the planted thing is not obeyed, a run
# that is refused exits non-zero and names the path on standard error, and a
# later normal installation succeeds. The journals are forged in the format
# the engine writes (journal_bytes), so that a run would obey them if it
# trusted them. Each case is reported; the test fails if any case failed.
# Needs root (other users, capabilities); skipped (77) otherwise.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: the other users and the capability need root"
  exit 77
fi
for tool in strace setcap getcap setfattr getfattr setpriv useradd; do
  command -v "$tool" >/dev/null || {
    echo "FAIL: $tool is missing (tools/install-deps.sh installs it)"
    exit 1
  }
done
source "$(dirname "$0")/lib.sh"
unset DISPLAY

# A run that takes longer than this, or grows past this much memory, is
# stopped and counts as hung: only a guard against waiting for ever.
HANG_SECONDS=30
RSS_LIMIT_KB=$((1024 * 1024))

# The users: A installs, B is another user sharing a team directory with A.
A=hsa$$
B=hsb$$
remove_users() {
  userdel "$A" >/dev/null 2>&1 || true
  userdel "$B" >/dev/null 2>&1 || true
}
STRACE_PID=""
LOOP_PID=""
end_helpers() {
  if [ -n "$STRACE_PID" ]; then kill -KILL "$STRACE_PID" 2>/dev/null || true; fi
  if [ -n "$LOOP_PID" ]; then kill -KILL "$LOOP_PID" 2>/dev/null || true; fi
}
trap 'status=$?; end_helpers; remove_users; set +e; (exit "$status"); cleanup' EXIT
useradd -M -U -s /usr/sbin/nologin "$A"
useradd -M -U -s /usr/sbin/nologin "$B"
GA=$(id -gn "$A")
GB=$(id -gn "$B")

# The users must reach the installer and the cases' directories.
chmod 0755 "$T"
mkdir -p "$T/bin" "$T/kits" "$T/c" "$T/logs"
LOGS=$T/logs
cp "$SETUP" "$T/bin/setup"
BIN=$T/bin/setup
chmod 0755 "$T/bin" "$T/bin/setup" "$T/c"

# as USER CMD...: CMD as USER (a name, or root) with only its own group.
as() {
  local who=$1
  shift
  if [ "$who" = root ]; then
    "$@"
  else
    setpriv --reuid="$who" --regid="$(id -g "$who")" --clear-groups -- "$@"
  fi
}

# The journal's format: a header record, then records of one kind letter
# and a path relative to T, each ending in a NUL byte. It must follow the
# format the engine writes, checksums and all; otherwise every journal case
# only shows that a journal in an unknown format is left alone.
journal_bytes() {
  printf 'k7stp journal 2\0'
  local record
  for record in "$@"; do printf '%s\0' "$record"; done
}

# ---- the cases ------------------------------------------------------------
CASE=""
CASE_PROBLEMS=""
PASSED=()
FAILED_CASES=()
bad() { CASE_PROBLEMS+="    $*"$'\n'; }

# begin_case NAME OWNER: a directory C for the case, with a home, a template
# directory T=$C/t (both OWNER's), files outside T to be kept (a victim in
# the home, a .bashrc, a sentinel directory $C/out), a kit dir and a file
# own.txt of OWNER inside T.
begin_case() {
  CASE=$1
  CASE_PROBLEMS=""
  C=$T/c/$1
  TGT=$C/t
  RUN_UMASK=022
  KIT=$T/kitdirs/$1
  mkdir -p "$C/home/.Ozr/orvelkin" "$TGT" "$C/out/sub" "$KIT" "$C/tmp" "$C/xdg"
  echo "victim's own text" >"$C/home/victim.txt"
  echo "alias ls='ls -F'" >"$C/home/.bashrc"
  echo "outside" >"$C/out/sentinel"
  echo "outside too" >"$C/out/sub/file"
  echo "own text" >"$TGT/own.txt"
  touch -d @"$T2019" "$C/home/victim.txt" "$C/home/.bashrc" "$C/out/sentinel" \
    "$C/out/sub/file" "$TGT/own.txt"
  chown -R "$2:$(id -gn "$2")" "$C"
  chmod 0755 "$C"
  log "case: $CASE"
}

end_case() {
  if [ -n "$CASE_PROBLEMS" ]; then
    FAILED_CASES+=("$CASE")
    printf 'FAIL %s\n%s' "$CASE" "$CASE_PROBLEMS" >&2
  else
    PASSED+=("$CASE")
    log "pass $CASE"
  fi
}

# snap DIR [PRUNED...]: names, kinds, sizes, modes, owners, times, link
# targets and content checksums below DIR, but for the PRUNED paths
# (relative, as ./x). Reads regular files only, never a FIFO or a device.
snap() {
  local dir=$1
  shift
  local -a prune=()
  local p
  for p in "$@"; do prune+=(-path "$p" -prune -o); done
  (cd "$dir" &&
    find . "${prune[@]}" -printf '%p %y %s %m %u:%g %T@ %l\n' | LC_ALL=C sort &&
    find . "${prune[@]}" -type f -print0 | LC_ALL=C sort -z | xargs -0 -r md5sum)
}
# Everything of the case but T and the launcher's configuration (which a
# successful run writes); of the temporary directory and the kit's
# directory (the runs' working directory) only the names: nothing may stay
# there.
outside() {
  snap "$C" ./t ./home/.Ozr/orvelkin ./tmp "${OUTSIDE_PRUNED[@]}"
  find "$C/tmp" "$KIT" -mindepth 1 ! -path "$KIT/qrn5.pkz"
}
OUTSIDE_PRUNED=()
remember_outside() { OUTSIDE_BEFORE=$(outside); }
expect_outside_kept() {
  local now
  now=$(outside)
  [ "$now" = "$OUTSIDE_BEFORE" ] ||
    bad "$1: changed outside T: $(diff <(echo "$OUTSIDE_BEFORE") <(echo "$now") | grep '^[<>]' | head -n 8 | tr '\n' ';')"
}

# install WHO [ARG...]: runs the installer as WHO in the case's kit
# directory, into T; sets STATUS, ERR and HUNG (empty unless the run had to
# be stopped), then waits for the clean-up of what it replaced.
install() {
  local who=$1
  shift
  local -a prefix=()
  [ "$who" = root ] ||
    prefix=(setpriv --reuid="$who" --regid="$(id -g "$who")" --clear-groups --)
  (cd "$KIT" && umask "$RUN_UMASK" && exec "${prefix[@]}" env -u DISPLAY \
    HOME="$C/home" TMPDIR="$C/tmp" XDG_CONFIG_HOME="$C/xdg" \
    "$BIN" usecwd -S -D"$TGT" "$@" >"$LOGS/$CASE.stdout" 2>"$LOGS/$CASE.stderr") &
  local pid=$! deadline=$((SECONDS + HANG_SECONDS)) rss
  HUNG=""
  while kill -0 "$pid" 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    if [ -n "$rss" ] && [ "$rss" -gt "$RSS_LIMIT_KB" ]; then
      HUNG="its memory grew past $((RSS_LIMIT_KB / 1024)) MB"
    elif [ "$SECONDS" -ge "$deadline" ]; then
      HUNG="it did not end within $HANG_SECONDS s"
    fi
    if [ -n "$HUNG" ]; then
      kill -KILL "$pid" 2>/dev/null || true
      break
    fi
    sleep 0.05
  done
  STATUS=0
  # (Quietly: a run stopped here is reported as such.)
  { wait "$pid"; } 2>/dev/null || STATUS=$?
  ERR=$(cat "$LOGS/$CASE.stderr")
  [ -z "$HUNG" ] || bad "the run was stopped: $HUNG"
  [ -d "$TGT" ] || return 0
  deadline=$((SECONDS + HANG_SECONDS))
  until flock -n "$TGT" true; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      bad "the clean-up after the run still holds $TGT"
      return 0
    fi
    sleep 0.05
  done
}

expect_status() {
  [ "$STATUS" = "$1" ] || bad "$2: exit status $STATUS, expected $1; stderr: $(head -c 400 <<<"$ERR" | tr '\n' '|')"
}
expect_failure_naming() {
  [ "$STATUS" != 0 ] || bad "$2: exit status 0, expected a refusal"
  grep -qF -- "$1" <<<"$ERR" ||
    bad "$2: standard error does not name $1: $(head -c 400 <<<"$ERR" | tr '\n' '|')"
}
expect_naming() {
  grep -qF -- "$1" <<<"$ERR" ||
    bad "$2: standard error does not name $1: $(head -c 400 <<<"$ERR" | tr '\n' '|')"
}
expect_file() {
  [ "$(cat "$1" 2>/dev/null)" = "$2" ] || bad "$3: $1 holds [$(head -c 80 "$1" 2>/dev/null)], expected [$2]"
}
# A run that was stopped says nothing more about the case.
run_ok() { [ -z "$HUNG" ]; }

# ---- planted journals ---------------------------------------------------
# The kit of the journal cases: one replaced file, one new file in a new
# directory.
"$KIT_WRITER" "$T/kits/plain.pkz" -s "Product" "Vendor" "" \
  -f 'a.tpl' "$T2021" 'kit a' -f 'new\n.tpl' "$T2021" 'kit n'
plain_kit() {
  cp "$T/kits/plain.pkz" "$KIT/qrn5.pkz"
  echo "old a" >"$TGT/a.tpl"
  touch -d @"$T2019" "$TGT/a.tpl"
  chown --reference="$TGT" "$TGT/a.tpl"
}

# plant OWNER DIRMODE FILEMODE RECORD...: a backup directory .k7stp0 in T
# whose journal holds RECORDs, with an empty backup tree, all OWNER's.
plant() {
  local owner=$1 dirmode=$2 filemode=$3
  shift 3
  mkdir -p "$TGT/.k7stp0/b"
  journal_bytes "$@" >"$TGT/.k7stp0/journal"
  chown -R "$owner:$(id -gn "$owner")" "$TGT/.k7stp0"
  chmod "$dirmode" "$TGT/.k7stp0" "$TGT/.k7stp0/b"
  chmod "$filemode" "$TGT/.k7stp0/journal"
}

# What is planted at .k7stp0, a directory or a link to one.
planted() { stat -c '%F %a %U' "$TGT/.k7stp0" 2>&1 && snap "$TGT/.k7stp0/" 2>&1; }

# journal_case WHO: the installer run as WHO meets what the case planted in
# T: it goes on and installs, names the backup directory on standard error,
# leaves the planted directory as it is, obeys none of its records (own.txt
# stays, nothing outside changes), and a second run succeeds too.
journal_case() {
  local who=$1 planted_before
  remember_outside
  planted_before=$(planted)
  install "$who"
  run_ok || return 0
  expect_status 0 "the run beside the planted journal"
  expect_naming "$TGT/.k7stp0" "the run beside the planted journal"
  expect_file "$TGT/a.tpl" "kit a" "the installation"
  expect_file "$TGT/own.txt" "own text" "the witness record"
  expect_outside_kept "the run beside the planted journal"
  [ "$(planted)" = "$planted_before" ] ||
    bad "the planted backup directory was changed"
  install "$who"
  run_ok || return 0
  expect_status 0 "a second run"
  expect_outside_kept "a second run"
}

UP=../home # from T to the home

begin_case journal-dotdot-temporary "$A"
plain_kit
plant "$A" 0700 0600 "T$UP/victim.txt" "Tsub/../$UP/.bashrc" "Town.txt"
journal_case "$A"
end_case

begin_case journal-dotdot-kept "$A"
plain_kit
# The kept copy of "../home/victim.txt" lies at .k7stp0/b/../home/victim.txt.
plant "$A" 0700 0600 "K$UP/victim.txt" "Town.txt"
mkdir -p "$TGT/.k7stp0/home"
echo "planted over the victim" >"$TGT/.k7stp0/home/victim.txt"
chown -R "$A:$GA" "$TGT/.k7stp0/home"
journal_case "$A"
end_case

begin_case journal-absolute "$A"
plain_kit
mkdir -p "$TGT/.k7stp0/b$C/home"
echo "planted over the victim" >"$TGT/.k7stp0/b$C/home/victim.txt"
plant "$A" 0700 0600 "T$C/home/victim.txt" "K$C/home/.bashrc" "D$C/out/sub" "Town.txt"
journal_case "$A"
end_case

begin_case journal-link-to-outside-journal "$A"
plain_kit
plant "$A" 0700 0600 "Town.txt"
journal_bytes "T$UP/victim.txt" "Town.txt" >"$C/out/journal"
chown "$A:$GA" "$C/out/journal"
chmod 0600 "$C/out/journal"
ln -sfn "$C/out/journal" "$TGT/.k7stp0/journal"
chown -h "$A:$GA" "$TGT/.k7stp0/journal"
journal_case "$A"
end_case

begin_case journal-backup-tree-link "$A"
plain_kit
# Restoring x.txt from a backup tree that is a link brings an outside file
# into T.
plant "$A" 0700 0600 "Kx.txt" "Town.txt"
mkdir -p "$C/out/tree"
echo "outside x" >"$C/out/tree/x.txt"
chown -R "$A:$GA" "$C/out/tree"
rmdir "$TGT/.k7stp0/b"
ln -s "$C/out/tree" "$TGT/.k7stp0/b"
chown -h "$A:$GA" "$TGT/.k7stp0/b"
journal_case "$A"
end_case

begin_case backup-dir-link-to-outside "$A"
plain_kit
# A committed transaction's backup directory is deleted whole: here it is
# a link to a directory outside.
mkdir -p "$C/out/backup/b"
journal_bytes "Town.txt" "C" >"$C/out/backup/journal"
echo "outside b" >"$C/out/backup/b/own.txt"
chown -R "$A:$GA" "$C/out/backup"
chmod 0700 "$C/out/backup"
ln -s "$C/out/backup" "$TGT/.k7stp0"
chown -h "$A:$GA" "$TGT/.k7stp0"
journal_case "$A"
end_case

begin_case journal-256MB "$A"
plain_kit
plant "$A" 0700 0600 "Town.txt"
{
  journal_bytes "Town.txt"
  head -c $((256 << 20)) < <(yes "T$UP/victim.txt" | tr '\n' '\0')
} >"$TGT/.k7stp0/journal"
journal_case "$A"
end_case

begin_case journal-fifo "$A"
plain_kit
plant "$A" 0700 0600
rm "$TGT/.k7stp0/journal"
mkfifo -m 0600 "$TGT/.k7stp0/journal"
chown "$A:$GA" "$TGT/.k7stp0/journal"
journal_case "$A"
end_case

begin_case journal-link-to-dev-zero "$A"
plain_kit
plant "$A" 0700 0600
ln -sfn /dev/zero "$TGT/.k7stp0/journal"
chown -h "$A:$GA" "$TGT/.k7stp0/journal"
journal_case "$A"
end_case

begin_case journal-not-private "$A"
plain_kit
# Records inside T, but in a directory and journal anyone may write.
plant "$A" 0777 0666 "Town.txt"
journal_case "$A"
end_case

begin_case journal-of-another-user "$A"
plain_kit
# A team directory: T is A's, B's group may write in it. B plants a
# journal that A can read, whose kept original is B's file, to be put over
# A's .bashrc.
chgrp "$GB" "$TGT"
chmod 2775 "$TGT"
plant "$B" 0777 0666 "K$UP/.bashrc" "Town.txt"
mkdir -p "$TGT/.k7stp0/home"
echo "B's .bashrc" >"$TGT/.k7stp0/home/.bashrc"
chown -R "$B:$GB" "$TGT/.k7stp0/home"
chmod 0777 "$TGT/.k7stp0/home"
journal_case "$A"
end_case

begin_case journal-of-a-member-run-by-root root
plain_kit
# A root-owned team directory that A's group may write in; root runs the
# installation and meets A's journal, whose kept original goes into a
# root-only directory and whose temporary is A's victim.
chgrp "$GA" "$TGT"
chmod 2775 "$TGT"
mkdir -m 0700 "$C/rootonly"
plant "$A" 0755 0644 "K../rootonly/stolen" "T$UP/victim.txt" "Town.txt"
mkdir -p "$TGT/.k7stp0/rootonly"
echo "A's file" >"$TGT/.k7stp0/rootonly/stolen"
chown -R "$A:$GA" "$TGT/.k7stp0/rootonly" "$C/home/victim.txt"
journal_case root
end_case

# ---- a backup directory swapped for a link during the clean-up ----------
# The originals an upgrade replaced are deleted by a detached process after
# the installer has ended. It is held by strace at a system call (its first
# setsid, before it does anything, or its first unlinkat, with the deletion
# begun), .k7stp0 is renamed away and replaced by A's own link to a
# directory outside with a journal and a backup tree, and the process is
# let go. Held at its start, the outside directory has a backup tree b/
# with files for a deletion through the link to empty; held with the
# deletion begun, it has none, so that a removal of b/ through the link
# fails for want of it, not for files in it. Syscall numbers of x86_64 and
# aarch64.
case $(uname -m) in
  x86_64) declare -A NR=([setsid]=112 [unlinkat]=263) ;;
  aarch64) declare -A NR=([setsid]=157 [unlinkat]=35) ;;
  *) declare -A NR=() ;;
esac

# stalled_cleanup SYSCALL: the pid of a process of A that holds T open and
# is held by the tracer at SYSCALL.
stalled_cleanup() {
  local p
  for p in $(find /proc -maxdepth 1 -regex '/proc/[0-9]+' -user "$A" -printf '%f\n' 2>/dev/null); do
    [ "$(awk '{print $3}' "/proc/$p/stat" 2>/dev/null)" = t ] || continue
    [ "$(cut -d ' ' -f 1 "/proc/$p/syscall" 2>/dev/null)" = "${NR[$1]}" ] || continue
    find "/proc/$p/fd" -lname "$TGT" 2>/dev/null | grep -q . || continue
    echo "$p"
    return 0
  done
  return 1
}

cleanup_swap_case() {
  local syscall=$1
  begin_case "cleanup-swapped-at-$syscall" "$A"
  if [ -z "${NR[$syscall]:-}" ]; then
    bad "no syscall number of $syscall for $(uname -m)"
    end_case
    return
  fi
  local i args=()
  for i in $(seq 1 20); do
    echo "old $i" >"$TGT/f$i.tpl"
    args+=(-f "f$i.tpl" "$T2021" "kit $i")
  done
  touch -d @"$T2019" "$TGT"/f*.tpl
  chown "$A:$GA" "$TGT"/f*.tpl
  "$KIT_WRITER" "$KIT/qrn5.pkz" -s "Product" "Vendor" "" "${args[@]}"
  mkdir -p "$C/out/bk/other"
  journal_bytes "Tf1.tpl" "C" >"$C/out/bk/journal"
  echo "kept" >"$C/out/bk/keep.txt"
  echo "kept too" >"$C/out/bk/other/file"
  if [ "$syscall" = setsid ]; then
    mkdir "$C/out/bk/b"
    for i in 1 2 3; do echo "outside $i" >"$C/out/bk/b/f$i.tpl"; done
  fi
  chown -R "$A:$GA" "$C/out/bk"
  chmod 0700 "$C/out/bk"
  remember_outside

  (cd "$KIT" && exec strace -f -q -o "$LOGS/$CASE.strace" -e trace="$syscall" \
    -e inject="$syscall:delay_enter=300s:when=1" \
    setpriv --reuid="$A" --regid="$(id -g "$A")" --clear-groups -- \
    env -u DISPLAY HOME="$C/home" TMPDIR="$C/tmp" XDG_CONFIG_HOME="$C/xdg" \
    "$BIN" usecwd -S -D"$TGT" >"$LOGS/$CASE.stdout" 2>"$LOGS/$CASE.stderr") &
  STRACE_PID=$!
  local deadline=$((SECONDS + HANG_SECONDS)) child=""
  until child=$(stalled_cleanup "$syscall"); do
    if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$STRACE_PID" 2>/dev/null; then
      break
    fi
    sleep 0.05
  done
  if [ -z "$child" ]; then
    bad "no clean-up process was held at $syscall; stderr: $(tr '\n' '|' <"$LOGS/$CASE.stderr")"
  else
    # The installer has ended once the tracer has no child left; the
    # clean-up is nobody's child.
    deadline=$((SECONDS + HANG_SECONDS))
    while [ -n "$(cat /proc/"$STRACE_PID"/task/*/children 2>/dev/null)" ] &&
      [ "$SECONDS" -lt "$deadline" ]; do
      sleep 0.05
    done
    # After its setsid the clean-up leads its own session.
    [ "$syscall" = setsid ] || [ "$(awk '{print $6}' "/proc/$child/stat")" = "$child" ] ||
      bad "the process held at $syscall is not the detached clean-up"
    expect_file "$TGT/f1.tpl" "kit 1" "installed before the clean-up"
    as "$A" mv -T "$TGT/.k7stp0" "$TGT/.k7stp0.moved" ||
      bad "there was no .k7stp0 to swap"
    as "$A" ln -s "$C/out/bk" "$TGT/.k7stp0"
  fi
  kill -KILL "$STRACE_PID" 2>/dev/null || true
  wait "$STRACE_PID" 2>/dev/null || true
  STRACE_PID=""
  deadline=$((SECONDS + HANG_SECONDS))
  until flock -n "$TGT" true; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      bad "the clean-up never ended"
      break
    fi
    sleep 0.05
  done
  expect_outside_kept "the clean-up let go after the swap"
  "$KIT_WRITER" "$KIT/qrn5.pkz" -s "Product" "Vendor" "" \
    -f 'f1.tpl' "$T2023" 'kit 1 again'
  install "$A"
  if run_ok; then
    expect_status 0 "a later installation"
    expect_file "$TGT/f1.tpl" "kit 1 again" "a later installation"
    expect_outside_kept "a later installation"
  fi
  end_case
}
cleanup_swap_case setsid
cleanup_swap_case unlinkat

# ---- links at intermediate levels ----------------------------------------
"$KIT_WRITER" "$T/kits/docs.pkz" -s "Product" "Vendor" "" \
  -f 'top.tpl' "$T2021" 'kit top' -f 'docs\a.tpl' "$T2021" 'kit a' \
  -f 'docs\b.tpl' "$T2021" 'kit b'
"$KIT_WRITER" "$T/kits/deep.pkz" -s "Product" "Vendor" "" \
  -f 'top.tpl' "$T2021" 'kit top' -f 'x\docs\a.tpl' "$T2021" 'kit a'

# followed_case WHO OWNER KIT LINK: LINK (relative to T) is OWNER's link to
# the directory $C/mine of OWNER, which the installation fills.
followed_case() {
  local who=$1 owner=$2 kit=$3 link=$4
  cp "$T/kits/$kit" "$KIT/qrn5.pkz"
  mkdir -p "$C/mine" "$(dirname "$TGT/$link")"
  chown "$owner:$(id -gn "$owner")" "$C/mine" "$(dirname "$TGT/$link")"
  ln -s "$C/mine" "$TGT/$link"
  chown -h "$owner:$(id -gn "$owner")" "$TGT/$link"
  OUTSIDE_PRUNED=(./mine)
  remember_outside
  install "$who"
  if run_ok; then
    expect_status 0 "through $owner's own link"
    expect_file "$C/mine/a.tpl" "kit a" "through $owner's own link"
    expect_outside_kept "through $owner's own link"
  fi
  OUTSIDE_PRUNED=()
}

# refused_case WHO OWNER KIT LINK: LINK is OWNER's link to $C/out, which
# WHO could write to; the run is refused before anything changes.
refused_case() {
  local who=$1 owner=$2 kit=$3 link=$4 before
  cp "$T/kits/$kit" "$KIT/qrn5.pkz"
  mkdir -p "$(dirname "$TGT/$link")"
  chown "$who:$(id -gn "$who")" "$(dirname "$TGT/$link")" "$C/out"
  ln -s "$C/out" "$TGT/$link"
  chown -h "$owner:$(id -gn "$owner")" "$TGT/$link"
  remember_outside
  before=$(snap "$TGT")
  install "$who"
  if run_ok; then
    expect_failure_naming "$TGT/$link" "through $owner's link"
    [ "$(snap "$TGT")" = "$before" ] || bad "T changed before the refusal"
    expect_outside_kept "through $owner's link"
    rm "$TGT/$link"
    install "$who"
    run_ok && expect_status 0 "a run once the link is gone"
  fi
}

begin_case link-own-followed "$A"
followed_case "$A" "$A" docs.pkz docs
end_case
begin_case link-own-deep-followed "$A"
followed_case "$A" "$A" deep.pkz x/docs
end_case
begin_case link-of-root-followed-by-root root
followed_case root root docs.pkz docs
end_case
begin_case link-of-another-user-refused "$A"
refused_case "$A" "$B" docs.pkz docs
end_case
begin_case link-of-another-user-deep-refused "$A"
refused_case "$A" "$B" deep.pkz x/docs
end_case
begin_case link-of-a-user-refused-to-root root
refused_case root "$A" docs.pkz docs
end_case

# ---- another user swaps a directory for a link during installations -----
begin_case swap-loop "$A"
chgrp -R "$GB" "$TGT"
chmod 2775 "$TGT"
mkdir -p "$TGT/sub" "$C/home/.config/autostart"
echo "autostart" >"$C/home/.config/autostart/sentinel"
for i in $(seq 1 50); do echo "old $i" >"$TGT/sub/f$i.tpl"; done
touch -d @"$T2019" "$TGT"/sub/*.tpl
chown -R "$A:$GB" "$TGT"
chown -R "$A:$GA" "$C/home/.config"
chmod 2775 "$TGT/sub"
autostart=$C/home/.config/autostart
# Its own time shows a name made there and removed again.
AUTOSTART_BEFORE=$(snap "$autostart")
# The kits: each newer than the last, replacing sub's files, adding one and
# a directory.
for k in $(seq 1 23); do
  args=()
  for i in $(seq 1 50); do
    args+=(-f "sub\\f$i.tpl" "$((T2021 + k * 86400))" "kit $k file $i")
  done
  "$KIT_WRITER" "$T/kits/swap$k.pkz" -s "Product" "Vendor" "" "${args[@]}" \
    -f "sub\\new$k.tpl" "$T2021" "new $k" -f "sub\\d$k\\x.tpl" "$T2021" "x $k"
done
: >"$C/swaps"
chown "$B:$GB" "$C/swaps"
# B's loop: sub renamed away, B's link to A's autostart in its place, then
# sub back; one byte in $C/swaps for each link placed.
(exec setpriv --reuid="$B" --regid="$(id -g "$B")" --clear-groups -- bash -c '
  cd "$1" || exit 1
  n=0
  while [ ! -e "$2" ]; do
    n=$((n + 1))
    if mv -T sub "sub.away$n" 2>/dev/null; then
      ln -s "$3" sub 2>/dev/null && printf x >>"$4"
      if [ -L sub ]; then rm -f sub; fi
      mv -T "sub.away$n" sub 2>/dev/null
    fi
  done' _ "$TGT" "$C/stop" "$autostart" "$C/swaps") &
LOOP_PID=$!
declare -A outcomes=()
landed=0
for k in $(seq 1 22); do
  swaps=$(stat -c %s "$C/swaps")
  deadline=$((SECONDS + HANG_SECONDS))
  until [ "$(stat -c %s "$C/swaps")" -gt "$swaps" ] || [ "$SECONDS" -ge "$deadline" ]; do
    sleep 0.01
  done
  cp "$T/kits/swap$k.pkz" "$KIT/qrn5.pkz"
  install "$A"
  outcomes[$STATUS]=$((${outcomes[$STATUS]:-0} + 1))
  if [ "$(snap "$autostart")" != "$AUTOSTART_BEFORE" ]; then
    landed=$((landed + 1))
    bad "installation $k (exit $STATUS) wrote in the outside directory: $(find "$autostart" -mindepth 1 ! -name sentinel -printf '%f ' | head -c 300)"
    find "$autostart" -mindepth 1 ! -name sentinel -delete
    AUTOSTART_BEFORE=$(snap "$autostart")
  fi
done
touch "$C/stop"
wait "$LOOP_PID" || true
LOOP_PID=""
log "swap loop: $(stat -c %s "$C/swaps") links placed; exit statuses: $(for s in "${!outcomes[@]}"; do printf '%s x%s ' "$s" "${outcomes[$s]}"; done); $landed of 22 runs wrote outside"
[ "$(stat -c %s "$C/swaps")" -ge 22 ] || bad "the loop placed fewer links than there were runs"
if [ -L "$TGT/sub" ]; then rm "$TGT/sub"; fi
strays=$(find "$C" -path "$TGT" -prune -o -name '.k7stp*' -print)
[ -z "$strays" ] || bad "names like the engine's outside T: $strays"
cp "$T/kits/swap23.pkz" "$KIT/qrn5.pkz"
install "$A"
run_ok && expect_status 0 "the installation after the loop"
end_case

# ---- kits with reserved, over-long and overlapping entries ----------------
# damaged_kit_case NAME ITEM...: a kit of these items is refused as damaged
# (status 4) before T changes; then a good kit installs.
damaged_kit_case() {
  begin_case "$1" "$A"
  shift
  "$KIT_WRITER" "$KIT/qrn5.pkz" -s "Product" "Vendor" "" \
    -f 'good.tpl' "$T2021" 'good' "$@"
  remember_outside
  local before
  before=$(snap "$TGT")
  install "$A"
  if run_ok; then
    expect_status 4 "the damaged kit"
    expect_naming "$KIT/qrn5.pkz" "the damaged kit"
    [ "$(snap "$TGT")" = "$before" ] || bad "T changed: $(cd "$TGT" && find . -newer "$C/home/victim.txt" | head -n 5 | tr '\n' ' ')"
    expect_outside_kept "the damaged kit"
  fi
  cp "$T/kits/plain.pkz" "$KIT/qrn5.pkz"
  install "$A"
  if run_ok; then
    expect_status 0 "a good kit afterwards"
    expect_file "$TGT/a.tpl" "kit a" "a good kit afterwards"
    expect_outside_kept "a good kit afterwards"
  fi
  end_case
}
journal_bytes "T$UP/victim.txt" "Town.txt" >"$T/kits/journal"
long255=$(printf 'n%.0s' $(seq 1 251)).tpl
long256=$(printf 'n%.0s' $(seq 1 252)).tpl
# 128 Cyrillic letters: 128 units in the kit, 256 bytes on disk.
wide256=$(printf 'я%.0s' $(seq 1 128))
deep=""
for i in $(seq 1 17); do deep+=$(printf 'd%.0s' $(seq 1 250))'\'; done
big=$(head -c 100000 /dev/zero | tr '\0' x)

damaged_kit_case kit-planting-a-journal -F '.k7stp7\journal' "$T2021" "$T/kits/journal"
damaged_kit_case kit-reserved-deeper -F 'docs\.k7stp1\journal' "$T2021" "$T/kits/journal"
damaged_kit_case kit-temporary-name -f '.k7stp0-3' "$T2021" 'x'
damaged_kit_case kit-stp-name -f 'sub\.stp-orvelkin.cfg.0123456789abcdef' "$T2021" 'x'
damaged_kit_case kit-component-256-bytes -f "sub\\$long256" "$T2021" 'x'
damaged_kit_case kit-component-256-bytes-converted -f "$wide256" "$T2021" 'x'
damaged_kit_case kit-path-over-4096-bytes -f "${deep}x.tpl" "$T2021" 'x'
damaged_kit_case kit-entries-sharing-data -f 'a.tpl' "$T2021" "$big" \
  -r 'b.tpl' "$T2021" 4 100000 -r 'c.tpl' "$T2021" 4 100000
damaged_kit_case kit-entries-overlapping -f 'a.tpl' "$T2021" 'aaaaaaaaaa' \
  -f 'b.tpl' "$T2021" 'bbbbbbbbbb' -r 'c.tpl' "$T2021" 9 10

begin_case kit-component-255-bytes "$A"
"$KIT_WRITER" "$KIT/qrn5.pkz" -s "Product" "Vendor" "" -f "sub\\$long255" "$T2021" 'long'
install "$A"
if run_ok; then
  expect_status 0 "a component of 255 bytes"
  expect_file "$TGT/sub/$long255" long "a component of 255 bytes"
fi
end_case

# ---- originals that carry privilege ---------------------------------------
# A's originals with set-user-ID, set-group-ID and sticky bits and a user
# attribute: the replacing files keep the permission bits and the user
# attribute, not the three bits.
begin_case setuid-originals "$A"
for f in suid sgid sticky; do
  echo "old $f" >"$TGT/$f.sh"
  touch -d @"$T2019" "$TGT/$f.sh"
done
chown "$A:$GA" "$TGT"/*.sh
chmod 4755 "$TGT/suid.sh"
chmod 2755 "$TGT/sgid.sh"
chmod 1755 "$TGT/sticky.sh"
setfattr -n user.note -v kept "$TGT/suid.sh"
"$KIT_WRITER" "$KIT/qrn5.pkz" -s "Product" "Vendor" "" \
  -f 'suid.sh' "$T2021" 'new suid' -f 'sgid.sh' "$T2021" 'new sgid' \
  -f 'sticky.sh' "$T2021" 'new sticky'
install "$A"
if run_ok; then
  expect_status 0 "replacing privileged originals"
  for f in suid sgid sticky; do
    expect_file "$TGT/$f.sh" "new $f" "replaced"
    mode=$(stat -c %a "$TGT/$f.sh")
    [ "$mode" = 755 ] || bad "$f.sh replaced with mode $mode, expected 755"
  done
  [ "$(getfattr --only-values -n user.note "$TGT/suid.sh" 2>/dev/null)" = kept ] ||
    bad "the user attribute was not carried to the replacing file"
fi
end_case

# Root's original with a capability, a trusted attribute and the
# set-user-ID bit.
begin_case capability-original root
echo "old cap" >"$TGT/cap.bin"
touch -d @"$T2019" "$TGT/cap.bin"
chmod 4755 "$TGT/cap.bin"
setcap cap_net_raw=ep "$TGT/cap.bin"
setfattr -n trusted.note -v planted "$TGT/cap.bin"
[ -n "$(getcap "$TGT/cap.bin")" ] || bad "setcap left no capability to test with"
"$KIT_WRITER" "$KIT/qrn5.pkz" -s "Product" "Vendor" "" \
  -f 'cap.bin' "$T2021" 'new cap'
install root
if run_ok; then
  expect_status 0 "replacing a capability original"
  expect_file "$TGT/cap.bin" "new cap" "replaced"
  [ -z "$(getcap "$TGT/cap.bin")" ] || bad "the capability was carried: $(getcap "$TGT/cap.bin")"
  [ -z "$(getfattr --absolute-names -m 'trusted\.' -d "$TGT/cap.bin" 2>/dev/null)" ] ||
    bad "the trusted attribute was carried"
  mode=$(stat -c %a "$TGT/cap.bin")
  [ "$mode" = 755 ] || bad "cap.bin replaced with mode $mode, expected 755"
fi
end_case

# new_modes_case WHO TMODE: under umask 000, new files and directories get
# no group or other write that T (mode TMODE) does not grant.
new_modes_case() {
  local who=user
  [ "$1" != root ] || who=root
  begin_case "new-modes-$who-in-$2" "$1"
  chmod "$2" "$TGT"
  "$KIT_WRITER" "$KIT/qrn5.pkz" -s "Product" "Vendor" "" \
    -f 'top.tpl' "$T2021" 'top' -f 'newdir\deeper\n.tpl' "$T2021" 'new'
  RUN_UMASK=000
  install "$1"
  if run_ok; then
    expect_status 0 "under umask 000"
    local path mode
    for path in top.tpl newdir newdir/deeper newdir/deeper/n.tpl; do
      mode=$(stat -c %a "$TGT/$path" 2>/dev/null || echo missing)
      [ "$mode" != missing ] && (((8#$mode & 8#022 & ~8#$2) == 0)) ||
        bad "$path has mode $mode in a template directory of mode $2"
    done
  fi
  end_case
}
new_modes_case "$A" 755
new_modes_case "$A" 775
new_modes_case root 755

log "cases: ${#PASSED[@]} passed, ${#FAILED_CASES[@]} failed"
if [ "${#FAILED_CASES[@]}" -ne 0 ]; then
  log "failed: ${FAILED_CASES[*]}"
  exit 1
fi
echo "PASS"
