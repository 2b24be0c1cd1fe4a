#!/bin/sh
# The installer as on Linux 4.18 (see e2e_old_kernel.cc), for a test that
# runs "$SETUP": OLD_KERNEL names the helper, OLD_KERNEL_SETUP the installer.
exec "${OLD_KERNEL:?}" "${OLD_KERNEL_SETUP:?}" "$@"
