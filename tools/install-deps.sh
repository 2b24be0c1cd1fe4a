#!/bin/sh
# Installs the Debian packages needed to build, test and run setup, and any
# further packages named as arguments (the fuzzing and benchmark scripts name
# theirs). Idempotent and quick when everything is already present.
set -eu

PACKAGES="build-essential git cmake pkg-config zlib1g-dev libisal-dev libgtk2.0-dev debootstrap
libgoogle-perftools-dev googletest libgtest-dev libgmock-dev
xvfb xauth x11-utils x11-xserver-utils xdotool imagemagick openbox
fonts-dejavu-core fonts-wqy-microhei locales
dbus dbus-daemon at-spi2-core libatk-adaptor libgail-common python3-pyatspi
ansible-core groff-base strace libcap2-bin attr $*"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

# A legacy single-byte locale, so that the conversion tests also run where
# the C library decodes (they skip themselves without it).
if ! locale -a 2>/dev/null | grep -qi '^en_US\.iso88591$'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO localedef -i en_US -f ISO-8859-1 en_US.ISO-8859-1
fi
