#!/bin/bash
# Builds the release programs in a Debian 11 minimal root, so that they load
# with every C library from glibc 2.28 on, and reproducibly: two builds of
# one commit give the same bytes wherever and whenever they run.
#
#   tools/build-release.sh [--commit REV] [--out DIR]
#
# The root is made once with debootstrap from the archive that apt uses on
# this machine, gets the build dependencies and is kept under
# build/release-root/ (RELEASE_CACHE): bullseye-minbase is the bare root,
# bullseye-build the one with the build dependencies. Each build runs on a
# throw-away overlay of it, with the commit's files (git archive) at a fixed
# path inside, SOURCE_DATE_EPOCH set to the commit's time and the source
# and build paths mapped out of the debug information.
#
# Output (default build/release/): setup and setup-kit, stripped, each with
# its debug information in NAME.debug, linked by .gnu_debuglink;
# setup-window.so, the window module exactly as setup carries it, and its
# setup-window.debug; SHA256SUMS of them all.
#
# Needs root (chroot, mounts in a private namespace). Exits with 77 when not
# root or when the archive cannot be reached to make a missing root.
# Environment: RELEASE_CACHE, RELEASE_MIRROR (default: the first URIs of
# /etc/apt/sources.list.d/debian.sources), RELEASE_JOBS (default: the
# number of processors, at most 8).
set -euo pipefail
SKIP=77
here=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$here/.." && pwd)
COMMIT=HEAD
OUT=$SRC/build/release
while [ $# -gt 0 ]; do
  case $1 in
    --commit) COMMIT=$2; shift 2 ;;
    --out) OUT=$2; shift 2 ;;
    *) echo "usage: $0 [--commit REV] [--out DIR]" >&2; exit 2 ;;
  esac
done

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: making and entering the build root needs root"
  exit "$SKIP"
fi
if [ -z "${RELEASE_NAMESPACE:-}" ]; then
  # Every mount below lives in a private mount namespace and goes with it.
  exec unshare -m --propagation private env RELEASE_NAMESPACE=1 \
    bash "$0" --commit "$COMMIT" --out "$OUT"
fi

CACHE=$(mkdir -p "${RELEASE_CACHE:-$SRC/build/release-root}" &&
  cd "${RELEASE_CACHE:-$SRC/build/release-root}" && pwd)
if [ -z "${RELEASE_MIRROR:-}" ]; then
  RELEASE_MIRROR=$(awk '/^URIs:/ {print $2; exit}' \
    /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
fi
MIRROR=${RELEASE_MIRROR:-http://deb.debian.org/debian}
JOBS=${RELEASE_JOBS:-$(nproc)}
[ "$JOBS" -le 8 ] || JOBS=8
# What the project's configuration needs: the toolkit's and the unit tests'
# headers too, though only the two programs are built.
PACKAGES="build-essential cmake pkg-config zlib1g-dev libisal-dev
libgtk2.0-dev libgoogle-perftools-dev libgtest-dev libgmock-dev"

REV=$(git -C "$SRC" rev-parse --verify "$COMMIT^{commit}")
EPOCH=$(git -C "$SRC" log -1 --format=%ct "$REV")

T=$(mktemp -d /tmp/setup-release.XXXXXX)
cleanup() {
  for m in $(awk -v t="$T" -v c="$CACHE" \
    'index($2, t) == 1 || index($2, c) == 1 {print $2}' /proc/mounts | sort -r); do
    umount -l "$m" 2>/dev/null || true
  done
  # A mount left in place must not take what it shows with it.
  rm -rf --one-file-system "$T"
}
trap cleanup EXIT

# with_system_mounts ROOT: what programs in ROOT need of the system.
with_system_mounts() {
  mount -t proc proc "$1/proc"
  mount --bind /dev "$1/dev"
}
without_system_mounts() {
  umount -l "$1/proc" "$1/dev" 2>/dev/null || true
}

base=$CACHE/bullseye-minbase
if [ ! -f "$base.done" ]; then
  rm -rf "$base" "$base.tmp"
  echo "making the Debian 11 root (once): debootstrap --variant=minbase bullseye $MIRROR"
  if ! debootstrap --variant=minbase bullseye "$base.tmp" "$MIRROR" \
    >"$CACHE/debootstrap.log" 2>&1; then
    tail -5 "$CACHE/debootstrap.log"
    echo "SKIP: debootstrap could not make the root (archive unreachable?)"
    exit "$SKIP"
  fi
  rm -rf "$base.tmp/var/cache/apt/archives/"*.deb
  mv "$base.tmp" "$base"
  touch "$base.done"
fi

# The build root; made again when the package list changes.
root=$CACHE/bullseye-build
if [ ! -f "$root.done" ] || [ "$(cat "$root.done")" != "$(echo $PACKAGES)" ]; then
  rm -rf "$root" "$root.tmp" "$root.done"
  echo "adding the build dependencies to a copy of the root (once)"
  cp -a "$base" "$root.tmp"
  cp /etc/resolv.conf "$root.tmp/etc/resolv.conf"
  # shellcheck disable=SC2086
  if ! (with_system_mounts "$root.tmp" &&
    chroot "$root.tmp" apt-get -q -o Acquire::Languages=none update &&
    chroot "$root.tmp" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
      --no-install-recommends $PACKAGES) >"$CACHE/build-deps.log" 2>&1; then
    tail -5 "$CACHE/build-deps.log"
    without_system_mounts "$root.tmp"
    echo "SKIP: the build dependencies could not be installed (archive unreachable?)"
    exit "$SKIP"
  fi
  without_system_mounts "$root.tmp"
  chroot "$root.tmp" apt-get clean
  rm -rf "$root.tmp/var/lib/apt/lists/"*
  grep -E '^(Get|Fetched)' "$CACHE/build-deps.log" | tail -1
  mv "$root.tmp" "$root"
  echo $PACKAGES >"$root.done"
fi

# A throw-away root for this build: an overlay where the kernel allows one,
# else a copy.
mkdir -p "$T/upper" "$T/work" "$T/root"
if ! mount -t overlay overlay \
  -o "lowerdir=$root,upperdir=$T/upper,workdir=$T/work" "$T/root" 2>/dev/null; then
  cp -a "$root/." "$T/root/"
fi
R=$T/root
mkdir -p "$R/release/src"
git -C "$SRC" archive --format=tar "$REV" | tar -x -C "$R/release/src"
with_system_mounts "$R"

echo "building $REV in the Debian 11 root ($JOBS jobs)"
cat >"$R/release/build.sh" <<'SH'
set -eu
cd /release
# Paths inside the root are fixed; the maps keep them out of the files too.
maps="-ffile-prefix-map=/release/src=. -ffile-prefix-map=/release/build=."
cmake -S src -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$maps" -DCMAKE_CXX_FLAGS="$maps" -DCMAKE_ASM_FLAGS="$maps" \
  >configure.log
cmake --build build -j"$JOBS" --target setup setup-kit >build.log
mkdir out
cp build/app/setup-window.so out/setup-window.debug.tmp
cp build/app/setup-window-embedded.so out/setup-window.so
for name in setup setup-kit; do
  cp "build/bin/$name" "out/$name.tmp"
done
cd out
for name in setup setup-kit setup-window; do
  file=$name.tmp
  [ "$name" != setup-window ] || file=setup-window.debug.tmp
  objcopy --only-keep-debug --compress-debug-sections "$file" "$name.debug"
done
for name in setup setup-kit; do
  objcopy --strip-all --add-gnu-debuglink="$name.debug" "$name.tmp" "$name"
done
rm ./*.tmp
chmod 0755 setup setup-kit
chmod 0644 ./*.debug setup-window.so
sha256sum setup setup-kit setup-window.so setup.debug setup-kit.debug \
  setup-window.debug >SHA256SUMS
SH
started=$(date +%s)
if ! chroot "$R" env -i HOME=/root PATH=/usr/local/bin:/usr/bin:/bin \
  LC_ALL=C.UTF-8 TZ=UTC SOURCE_DATE_EPOCH="$EPOCH" JOBS="$JOBS" \
  sh /release/build.sh; then
  tail -30 "$R/release/build.log" "$R/release/configure.log" 2>/dev/null || true
  echo "the build in the Debian 11 root failed"
  exit 1
fi
echo "built in $(($(date +%s) - started)) s"

rm -rf "$OUT"
mkdir -p "$OUT"
cp -a "$R/release/out/." "$OUT/"
echo "$OUT:"
cat "$OUT/SHA256SUMS"
