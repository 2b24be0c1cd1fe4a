#!/bin/bash
# The release installer on a fresh machine: a minimal Debian 12 root
# (debootstrap --variant=minbase bookworm), which has neither the toolkit nor
# ISA-L nor tcmalloc.
#   1. `setup -S` without a display installs the kit (zlib inflates it).
#   2. With a display and without the toolkit, a run that needs the window
#      says that GTK+ 2 is missing and which package brings it, on standard
#      error and through a desktop message tool when one is on PATH (a
#      recording stand-in for zenity here), and exits with 8.
#   3. With only libgtk2.0-0 (and what it depends on) added, the wizard's
#      window opens on the display, found from outside with xdotool, and a
#      silent run on the display installs through the window.
# The display is an X server of the host; the root reaches it through the
# abstract socket, so the root needs no X server of its own.
#
# The base root and the toolkit layer are made once and kept in
# MINROOT_CACHE (default: minroot/ in the current directory, the build
# directory under CTest); each case runs on a copy. Skips (status 77) when not
# root, or when the archive cannot be reached to make a missing root.
#
# Environment: SETUP, KIT_WRITER; MINROOT_MIRROR (default
# http://deb.debian.org/debian).
set -euo pipefail
: "${SETUP:?}" "${KIT_WRITER:?}"
SKIP=77
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: making and entering a root needs root"
  exit "$SKIP"
fi
# Every mount below lives in a private mount namespace and goes with it.
if ! unshare -m --propagation private true 2>/dev/null; then
  echo "SKIP: no private mount namespace here"
  exit 77
fi
if [ -z "${MINROOT_NAMESPACE:-}" ]; then
  exec unshare -m --propagation private env MINROOT_NAMESPACE=1 bash "$0" "$@"
fi

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tools/x-server.sh
source "$here/../tools/x-server.sh"
CACHE=$(mkdir -p "${MINROOT_CACHE:-minroot}" && cd "${MINROOT_CACHE:-minroot}" && pwd)
MIRROR=${MINROOT_MIRROR:-http://deb.debian.org/debian}
TITLE="Installing configuration"
T=$(mktemp -d /tmp/setup-minroot.XXXXXX)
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

# The base root, made once.
base=$CACHE/bookworm-minbase
if [ ! -f "$base.done" ]; then
  rm -rf "$base" "$base.tmp"
  echo "making the minimal root (once): debootstrap --variant=minbase bookworm"
  if ! debootstrap --variant=minbase bookworm "$base.tmp" "$MIRROR" \
    >"$CACHE/debootstrap.log" 2>&1; then
    tail -5 "$CACHE/debootstrap.log"
    echo "SKIP: debootstrap could not make the root (archive unreachable?)"
    exit "$SKIP"
  fi
  rm -rf "$base.tmp/var/cache/apt/archives/"*.deb
  mv "$base.tmp" "$base"
  touch "$base.done"
fi

# with_system_mounts ROOT: what a program in ROOT needs of the system.
with_system_mounts() {
  mount -t proc proc "$1/proc"
  mount --bind /dev "$1/dev"
}

# The toolkit layer: the base root plus libgtk2.0-0 and its dependencies,
# without recommended packages; made once.
gtk=$CACHE/bookworm-gtk2
if [ ! -f "$gtk.done" ]; then
  rm -rf "$gtk" "$gtk.tmp"
  cp -a "$base" "$gtk.tmp"
  echo "adding libgtk2.0-0 to a copy of the root (once)"
  cp /etc/resolv.conf "$gtk.tmp/etc/resolv.conf"
  if ! (with_system_mounts "$gtk.tmp" &&
    chroot "$gtk.tmp" apt-get -q -o Acquire::Languages=none update &&
    chroot "$gtk.tmp" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
      --no-install-recommends libgtk2.0-0) >"$CACHE/gtk-layer.log" 2>&1; then
    tail -5 "$CACHE/gtk-layer.log"
    umount -l "$gtk.tmp/proc" "$gtk.tmp/dev" 2>/dev/null || true
    echo "SKIP: the toolkit could not be added (archive unreachable?)"
    exit "$SKIP"
  fi
  umount -l "$gtk.tmp/proc" "$gtk.tmp/dev"
  chroot "$gtk.tmp" apt-get clean
  rm -rf "$gtk.tmp/var/lib/apt/lists/"*
  grep -E '^(Get|Fetched)' "$CACHE/gtk-layer.log" | tail -1
  mv "$gtk.tmp" "$gtk"
  touch "$gtk.done"
fi

# fresh_root NAME LAYER: a writable copy of LAYER at $T/NAME/root (an
# overlay where the kernel allows one, else a copy), with the release
# installer and a kit in /opt/kit and the system mounts; sets ROOT.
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
  cp "$SETUP" "$ROOT/opt/kit/setup"
  cp "$T/qrn5.pkz" "$ROOT/opt/kit/qrn5.pkz"
  with_system_mounts "$ROOT"
}

# in_root ARG...: runs a command in ROOT as a fresh login would, with
# standard output and error in $T/out and $T/err; sets STATUS.
in_root() {
  STATUS=0
  timeout -s KILL 120 chroot "$ROOT" env -i HOME=/root \
    PATH=/usr/local/bin:/usr/bin:/bin LC_ALL=C.UTF-8 NO_AT_BRIDGE=1 ${DISPLAY:+DISPLAY=$DISPLAY} "$@" \
    >"$T/out" 2>"$T/err" || STATUS=$?
}

INSTALLED=/root/.qrn5/Ozr/qrn5/tmplts/readme.txt
"$KIT_WRITER" "$T/qrn5.pkz" -p en "Product" "Vendor" '' \
  -f 'readme.txt' 1614834367 'installed in a minimal root'

echo "== 1. minimal root, no display: setup -S"
fresh_root headless "$base"
expect_eq "libraries of the toolkit, ISA-L or tcmalloc in the root" "" \
  "$(find "$ROOT/usr/lib" "$ROOT/lib" -name 'libgtk-x11-2.0*' -o \
    -name 'libisal*' -o -name 'libtcmalloc*' 2>/dev/null)"
in_root ldd /opt/kit/setup
cat "$T/out"
unset DISPLAY
in_root /opt/kit/setup -S
echo "exit status $STATUS; standard error:"
cat "$T/err"
expect_eq "headless: exit status" 0 "$STATUS"
expect_eq "headless: installed file" "installed in a minimal root" \
  "$(cat "$ROOT$INSTALLED" 2>/dev/null)"

start_private_x "$T" || exit 1
echo "display $DISPLAY (the host's X server)"

echo "== 2. minimal root, a display, no toolkit: setup"
fresh_root no-toolkit "$base"
# A stand-in for zenity that records its arguments, one a line.
cat >"$ROOT/usr/local/bin/zenity" <<'SH'
#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done >/tmp/zenity-args
SH
chmod +x "$ROOT/usr/local/bin/zenity"
in_root /opt/kit/setup -Lde
echo "exit status $STATUS; standard error:"
cat "$T/err"
expect_eq "no toolkit: exit status" 8 "$STATUS"
MESSAGE_DE="Dieses Installationsprogramm benötigt GTK+ 2, um sein Fenster anzuzeigen, und GTK+ 2 ist nicht installiert. Installieren Sie das Paket, das es bereitstellt: libgtk2.0-0 unter Debian und Ubuntu, gtk2 unter Fedora und openSUSE. Eine stille Installation (-S) benötigt kein Fenster."
expect_eq "no toolkit: message" "$MESSAGE_DE" "$(head -1 "$T/err")"
case $(sed -n 2p "$T/err") in
  *libgtk-x11-2.0.so.0*) ;;
  *) fail "no toolkit: the second line names no missing library" ;;
esac
expect_eq "no toolkit: zenity's arguments" \
  "--error|--no-markup|--title=Installation der Konfiguration|--text=$MESSAGE_DE" \
  "$(paste -sd'|' "$ROOT/tmp/zenity-args" 2>/dev/null)"
expect_eq "no toolkit: installed file" "" "$(ls "$ROOT$INSTALLED" 2>/dev/null)"

echo "== 3. the root with libgtk2.0-0: the wizard opens"
fresh_root toolkit "$gtk"
chroot "$ROOT" env -i HOME=/root PATH=/usr/bin:/bin LC_ALL=C.UTF-8 \
  NO_AT_BRIDGE=1 DISPLAY="$DISPLAY" /opt/kit/setup >"$T/wizard.err" 2>&1 &
wizard=$!
if window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$TITLE\$" |
  awk "NR == 1") && [ -n "$window" ]; then
  echo "window $window: \"$(xdotool getwindowname "$window")\"," \
    "$(xdotool getwindowgeometry "$window" | awk '/Geometry:/ {print $2}')"
else
  fail "the wizard's window did not appear"
  cat "$T/wizard.err"
fi
kill "$wizard" 2>/dev/null || true
wait "$wizard" 2>/dev/null || true

in_root /opt/kit/setup -S
echo "silent run with the window: exit status $STATUS"
expect_eq "silent with the window: exit status" 0 "$STATUS"
expect_eq "silent with the window: installed file" \
  "installed in a minimal root" "$(cat "$ROOT$INSTALLED" 2>/dev/null)"

[ "$FAILED" -eq 0 ] && echo PASS
exit "$FAILED"
