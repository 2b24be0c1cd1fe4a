#!/bin/bash
# The Ansible example (examples/ansible/deploy-templates.yml) run for real,
# on this machine (-c local), installing as a throwaway user that the test
# creates and removes: the first run is `changed`, a second run with the same
# kit `ok`, a run with a newer kit `changed` again, and a check-mode run with
# a still newer kit reports `changed` without writing anything. The files are
# the user's own. Skipped (status 77) without ansible-playbook or without
# root (creating a user needs it).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
unset DISPLAY

: "${SETUP_KIT:?SETUP_KIT must name the kit tool}"
PLAYBOOK=$(cd "$(dirname "$0")/../examples/ansible" && pwd)/deploy-templates.yml

if ! command -v ansible-playbook >/dev/null; then
  log "skipped: ansible-playbook is not installed"
  exit 77
fi
if [ "$(id -u)" -ne 0 ]; then
  log "skipped: creating the throwaway user needs root"
  exit 77
fi

USER_NAME=qrn5ans$$
USER_HOME=/home/$USER_NAME
remove_user() {
  userdel -r "$USER_NAME" >/dev/null 2>&1 || true
}
trap 'status=$?; remove_user; (exit "$status"); cleanup' EXIT
useradd -m -d "$USER_HOME" -s /bin/sh "$USER_NAME"
TARGET=$USER_HOME/.qrn5/Ozr/qrn5/tmplts

mkdir -p "$T/files" "$T/src/sub"
cp "$SETUP" "$T/files/setup"
# pack SECONDS: packs the source tree with a.tpl dated SECONDS as the kit.
pack() {
  printf 'a at %s' "$1" >"$T/src/a.tpl"
  touch -d @"$1" "$T/src/a.tpl"
  "$SETUP_KIT" pack "$T/src" -o "$T/files/qrn5.pkz" --product Product \
    --vendor Vendor >/dev/null
}
printf 'b' >"$T/src/sub/b.tpl"
touch -d @"$T2019" "$T/src/sub/b.tpl"
pack "$T2019"

# play NAME ARG...: runs the playbook; sets PLAY (its output) and RECAP (the
# host's recap line). The installer becomes the user through su, which root
# has without a password (sudo need not be installed).
play() {
  local name=$1
  shift
  log "run: $name"
  local status=0
  (cd "$T" && ANSIBLE_NOCOLOR=1 ANSIBLE_LOCAL_TEMP=$T/ansible-local \
    ANSIBLE_REMOTE_TEMP=/tmp timeout -s KILL 300 ansible-playbook \
    -i localhost, -c local "$PLAYBOOK" -e "template_user=$USER_NAME" \
    -e "setup_files=$T/files" -e ansible_become_method=su "$@" \
    >"$T/$name.log" 2>&1) || status=$?
  wait_cleanup "$TARGET"
  PLAY=$(cat "$T/$name.log")
  printf '%s\n' "$PLAY" >&2
  expect_eq "$name: status of ansible-playbook" 0 "$status"
  RECAP=$(sed -n 's/^localhost *: //p' "$T/$name.log" | tr -s ' ' | sed 's/ $//')
}

play first
expect_eq "first: recap" "ok=7 changed=1 unreachable=0 failed=0 skipped=0 rescued=0 ignored=0" "$RECAP"
expect_eq "first: a.tpl" "a at $T2019" "$(cat "$TARGET/a.tpl")"
expect_eq "first: owner of the files and the launcher configuration" "$USER_NAME" \
  "$(stat -c '%U' "$TARGET/a.tpl" "$TARGET/sub/b.tpl" \
    "$USER_HOME/.Ozr/orvelkin/orvelkin.cfg" | sort -u)"
case $PLAY in *"summary: written 2, kept 0, unchanged 0"*) ;; *) fail "first: no summary" ;; esac

play second
expect_eq "second: recap" "ok=7 changed=0 unreachable=0 failed=0 skipped=0 rescued=0 ignored=0" "$RECAP"
case $PLAY in *"summary: written 0, kept 0, unchanged 2"*) ;; *) fail "second: no summary" ;; esac

pack "$T2021"
play newer-kit
expect_eq "newer-kit: recap" "ok=7 changed=1 unreachable=0 failed=0 skipped=0 rescued=0 ignored=0" "$RECAP"
expect_eq "newer-kit: a.tpl" "a at $T2021" "$(cat "$TARGET/a.tpl")"

pack "$T2023"
before=$(tree "$USER_HOME")
play check-mode --check
expect_eq "check-mode: recap" "ok=7 changed=1 unreachable=0 failed=0 skipped=0 rescued=0 ignored=0" "$RECAP"
case $PLAY in *"write $TARGET/a.tpl"*"summary: written 1, kept 0, unchanged 1"*) ;;
  *) fail "check-mode: the dry run's list and summary are missing" ;; esac
expect_eq "check-mode: the user's home" "$before" "$(tree "$USER_HOME")"
expect_eq "staging directories left" "" "$(find /tmp -maxdepth 1 -name 'qrn5-setup.*' -user "$USER_NAME")"
echo "PASS"
