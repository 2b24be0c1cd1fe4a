#!/bin/bash
# The release programs need nothing but the C library at load time: the
# NEEDED entries of setup and setup-kit name only the C library's own files
# (libc, libm, the dynamic loader, and what older C libraries split out of
# libc: libdl, libpthread, librt). The same check refuses a program that
# links anything else (the window module, which links the toolkit), so that
# the check cannot pass by reading nothing.
set -euo pipefail
: "${SETUP:?}" "${SETUP_KIT:?}" "${OTHER_PROGRAM:?}"

ALLOWED='^(libc\.so\.6|libm\.so\.6|ld-linux-x86-64\.so\.2|ld-linux-aarch64\.so\.1|ld-linux\.so\.[23]|libdl\.so\.2|libpthread\.so\.0|librt\.so\.1)$'

# needed PROGRAM: its NEEDED entries, one a line.
needed() {
  readelf -d "$1" | sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]$/\1/p'
}

# only_c_library PROGRAM: fails, naming them, when PROGRAM needs any other
# library, or needs none at all (then readelf read no dynamic section).
only_c_library() {
  local entries others
  entries=$(needed "$1")
  [ -n "$entries" ] || { echo "$1: no NEEDED entries read"; return 1; }
  others=$(grep -Ev "$ALLOWED" <<<"$entries" || true)
  [ -z "$others" ] || { echo "$1 also needs: $(tr '\n' ' ' <<<"$others")"; return 1; }
}

status=0
for program in "$SETUP" "$SETUP_KIT"; do
  echo "== readelf -d $(basename "$program") (NEEDED)"
  needed "$program"
  only_c_library "$program" || status=1
done
if only_c_library "$OTHER_PROGRAM" >/dev/null; then
  echo "the check passed $OTHER_PROGRAM, which links the toolkit"
  status=1
fi
[ "$status" -eq 0 ] && echo PASS
exit "$status"
