#!/bin/bash
# The release build (tools/build-release.sh) of the checked-out commit:
#   1. setup and setup-kit need nothing but the C library at load time, no
#      symbol of them or of the window module needs a glibc above 2.28, and
#      they are stripped, each with a .gnu_debuglink that names its debug
#      file and carries that file's CRC; SHA256SUMS matches the files.
#   2. The sample kit, packed by the release setup-kit, installs with
#      `setup -S` without a display in a Debian 11 and in a Debian 12
#      minimal root, and once more in the Debian 11 root as on Linux 4.18
#      (every later system call says ENOSYS; OLD_KERNEL names the helper).
#   3. In the Debian 11 root with its own GTK+ 2 the wizard opens on an X
#      server of the host, Next, Next installs, and Finish ends the run.
#   4. A second build, from another clone of the commit in another
#      directory, gives the same bytes.
# Skips (77) when not root or when the archive cannot be reached to make a
# missing root. The roots are kept in RELEASE_CACHE and MINROOT_CACHE.
#
# Environment: OLD_KERNEL, RELEASE_CACHE, MINROOT_CACHE; RELEASE_SKIP_SECOND
# set to 1 leaves out the second build.
set -euo pipefail
: "${OLD_KERNEL:?}" "${RELEASE_CACHE:?}" "${MINROOT_CACHE:?}"
SKIP=77
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: making and entering a root needs root"
  exit "$SKIP"
fi
if ! unshare -m --propagation private true 2>/dev/null; then
  echo "SKIP: no private mount namespace here"
  exit "$SKIP"
fi
if [ -z "${RELEASE_TEST_NAMESPACE:-}" ]; then
  exec unshare -m --propagation private env RELEASE_TEST_NAMESPACE=1 \
    bash "$0" "$@"
fi

here=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$here/.." && pwd)
# shellcheck source=../tools/x-server.sh
source "$SRC/tools/x-server.sh"
T=$(mktemp -d /tmp/setup-portable.XXXXXX)
XVFB_PID=""
cleanup() {
  [ -z "$XVFB_PID" ] || kill "$XVFB_PID" 2>/dev/null || true
  for m in $(awk -v t="$T" 'index($2, t) == 1 {print $2}' /proc/mounts | sort -r); do
    umount -l "$m" 2>/dev/null || true
  done
  # A mount left in place must not take what it shows with it.
  rm -rf --one-file-system "$T"
}
trap cleanup EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
expect_eq() { [ "$2" == "$3" ] || fail "$1: expected [$2], got [$3]"; }

# release DIR SRC: the release build of SRC's commit into DIR.
release() {
  local status=0 started
  started=$(date +%s)
  RELEASE_CACHE=$RELEASE_CACHE "$2/tools/build-release.sh" --out "$1" || status=$?
  [ "$status" -ne "$SKIP" ] || exit "$SKIP"
  [ "$status" -eq 0 ] || { echo "FAIL: the release build ended with $status"; exit 1; }
  echo "release build: $(($(date +%s) - started)) s"
}

echo "== the release build"
release "$T/first" "$SRC"
OUT=$T/first

echo "== 1. what the files need"
ALLOWED='^(libc\.so\.6|libm\.so\.6|ld-linux-x86-64\.so\.2|ld-linux-aarch64\.so\.1|libdl\.so\.2|libpthread\.so\.0|librt\.so\.1)$'
for name in setup setup-kit; do
  needed=$(readelf -d "$OUT/$name" | sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]$/\1/p')
  echo "$name needs: $(tr '\n' ' ' <<<"$needed")"
  [ -n "$needed" ] || fail "$name: no NEEDED entries read"
  others=$(grep -Ev "$ALLOWED" <<<"$needed" || true)
  [ -z "$others" ] || fail "$name also needs: $others"
done
for name in setup setup-kit setup-window.so; do
  newest=$(objdump -T "$OUT/$name" | grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -1)
  echo "$name: $newest"
  [ -n "$newest" ] || fail "$name: no glibc version read"
  expect_eq "$name: newest glibc version, at most 2.28" GLIBC_2.28 \
    "$(printf '%s\nGLIBC_2.28\n' "$newest" | sort -V | tail -1)"
done
for name in setup setup-kit; do
  sections=$(readelf -SW "$OUT/$name")
  if grep -qE ' \.(symtab|debug_[a-z]+) ' <<<"$sections"; then
    fail "$name is not stripped"
  fi
  grep -qE '\.debug_info ' <(readelf -SW "$OUT/$name.debug" 2>/dev/null) ||
    fail "$name.debug holds no debug information"
  objcopy --dump-section .gnu_debuglink="$T/$name.link" "$OUT/$name" 2>/dev/null ||
    { fail "$name has no .gnu_debuglink"; continue; }
  expect_eq "$name: .gnu_debuglink" "$name.debug ok" "$(python3 - "$T/$name.link" "$OUT/$name.debug" <<'PY'
import sys, zlib
link = open(sys.argv[1], 'rb').read()
name = link[:link.index(b'\0')].decode()
crc = int.from_bytes(link[-4:], 'little')
actual = zlib.crc32(open(sys.argv[2], 'rb').read())
print(name, 'ok' if crc == actual else 'crc %08x, file %08x' % (crc, actual))
PY
)"
done
(cd "$OUT" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
ls -l "$OUT"

with_system_mounts() {
  mount -t proc proc "$1/proc"
  mount --bind /dev "$1/dev"
}
# fresh_root NAME LAYER: a writable overlay (else a copy) of LAYER at
# $T/NAME/root with the release setup and the sample kit in /opt/kit; sets
# ROOT.
fresh_root() {
  local dir=$T/$1 layer=$2
  mkdir -p "$dir/upper" "$dir/work" "$dir/root"
  if ! mount -t overlay overlay \
    -o "lowerdir=$layer,upperdir=$dir/upper,workdir=$dir/work" "$dir/root" \
    2>/dev/null; then
    cp -a "$layer/." "$dir/root/"
  fi
  ROOT=$dir/root
  mkdir -p "$ROOT/opt/kit"
  cp "$OUT/setup" "$ROOT/opt/kit/setup"
  cp "$T/qrn5.pkz" "$ROOT/opt/kit/qrn5.pkz"
  with_system_mounts "$ROOT"
}
# in_root [WRAPPER] -- ARG...: runs a command in ROOT as a fresh login
# would, through WRAPPER (a program that starts the chroot) if given;
# standard output and error in $T/out and $T/err; sets STATUS.
in_root() {
  local wrapper=()
  while [ "$1" != -- ]; do wrapper+=("$1"); shift; done
  shift
  STATUS=0
  timeout -s KILL 120 "${wrapper[@]}" chroot "$ROOT" env -i HOME=/root \
    PATH=/usr/local/bin:/usr/bin:/bin LC_ALL=C.UTF-8 NO_AT_BRIDGE=1 \
    ${DISPLAY:+DISPLAY=$DISPLAY} "$@" >"$T/out" 2>"$T/err" || STATUS=$?
}
# installed: the installed tree of the sample kit in ROOT, as a listing.
listing() {
  (cd "$1" && find . -type f -printf '%p %s %Ts\n' | LC_ALL=C sort &&
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum)
}
TARGET=/root/.qrn5/Ozr/qrn5/tmplts
CONFIG=/root/.Ozr/orvelkin/orvelkin.cfg
# expect_installed NAME: the sample tree and the launcher configuration.
expect_installed() {
  expect_eq "$1: installed tree" "$(listing "$SRC/examples/qrn5")" \
    "$(listing "$ROOT$TARGET" 2>/dev/null)"
  expect_eq "$1: launcher configuration" \
    "ConfigurationTemplatesLocation=$TARGET" "$(cat "$ROOT$CONFIG" 2>/dev/null)"
}

echo "== 2. setup -S without a display, in minimal roots"
"$OUT/setup-kit" pack "$SRC/examples/qrn5" -o "$T/qrn5.pkz" \
  --catalog "$SRC/examples/catalog.tsv" >/dev/null
bullseye=$RELEASE_CACHE/bullseye-minbase
bookworm=$MINROOT_CACHE/bookworm-minbase
if [ ! -f "$bookworm.done" ]; then
  rm -rf "$bookworm" "$bookworm.tmp"
  mkdir -p "$MINROOT_CACHE"
  echo "making the Debian 12 root (once): debootstrap --variant=minbase bookworm"
  mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  if ! debootstrap --variant=minbase bookworm "$bookworm.tmp" \
    "${mirror:-http://deb.debian.org/debian}" >"$T/debootstrap.log" 2>&1; then
    tail -5 "$T/debootstrap.log"
    echo "SKIP: debootstrap could not make the Debian 12 root"
    exit "$SKIP"
  fi
  rm -rf "$bookworm.tmp/var/cache/apt/archives/"*.deb
  mv "$bookworm.tmp" "$bookworm"
  touch "$bookworm.done"
fi
unset DISPLAY
for case in "debian11 $bullseye" "debian12 $bookworm" "debian11-linux-4.18 $bullseye $OLD_KERNEL"; do
  read -r name layer wrapper <<<"$case"
  fresh_root "$name" "$layer"
  echo "$name: $(chroot "$ROOT" sh -c '. /etc/os-release; echo "$PRETTY_NAME"'), $(chroot "$ROOT" ldd --version | head -1)"
  in_root ${wrapper:+"$wrapper"} -- /opt/kit/setup -S
  echo "$name: exit status $STATUS; $(tail -1 "$T/err")"
  expect_eq "$name: exit status" 0 "$STATUS"
  expect_installed "$name"
done

echo "== 3. the wizard in the Debian 11 root, with its GTK+ 2"
start_private_x "$T" || exit 1
fresh_root wizard "$RELEASE_CACHE/bullseye-build"
chroot "$ROOT" env -i HOME=/root PATH=/usr/bin:/bin LC_ALL=C.UTF-8 \
  NO_AT_BRIDGE=1 DISPLAY="$DISPLAY" /opt/kit/setup >"$T/wizard.out" \
  2>"$T/wizard.err" &
wizard=$!
TITLE="Installing configuration"
if window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$TITLE\$" |
  awk 'NR == 1') && [ -n "$window" ]; then
  # click_next: the Next (later Finish) button, at 350, 335 of the window.
  click_next() {
    xdotool windowfocus --sync "$window" mousemove --window "$window" 350 335 \
      click 1 2>/dev/null
  }
  # The welcome page, then the directory page: X delivers the second click
  # after the first one has changed the page.
  click_next
  click_next
  tries=0
  until [ -f "$ROOT$CONFIG" ] || [ "$tries" -ge 600 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
  tries=0
  while kill -0 "$wizard" 2>/dev/null && [ "$tries" -lt 100 ]; do
    click_next || true
    tries=$((tries + 1))
    sleep 0.2
  done
else
  fail "the wizard's window did not appear"
fi
kill "$wizard" 2>/dev/null || true
STATUS=0
wait "$wizard" || STATUS=$?
echo "wizard: exit status $STATUS; $(tail -1 "$T/wizard.err")"
expect_eq "wizard: exit status" 0 "$STATUS"
expect_installed wizard
kill "$XVFB_PID" 2>/dev/null || true
XVFB_PID=""

if [ "${RELEASE_SKIP_SECOND:-0}" != 1 ]; then
  echo "== 4. a second build, from another clone"
  git clone -q --no-hardlinks "$SRC" "$T/clone"
  git -C "$T/clone" checkout -q "$(git -C "$SRC" rev-parse HEAD)"
  release "$T/second" "$T/clone"
  cat "$T/second/SHA256SUMS"
  expect_eq "the second build's sums" "$(cat "$OUT/SHA256SUMS")" \
    "$(cat "$T/second/SHA256SUMS")"
fi

[ "$FAILED" -eq 0 ] && echo PASS
exit "$FAILED"
