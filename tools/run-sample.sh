#!/bin/sh
# Builds setup, packs the sample kit from examples/ and installs it into a
# private home under build/, then prints the installed tree and the launcher
# configuration that the installer wrote.
#
# With a reachable display ($DISPLAY) the wizard runs interactively; without
# one, the silent install (-S) runs without a window.
#
# Usage: tools/run-sample.sh [--real-home] [SETUP_OPTION...]
# The build directory is build/, or $SETUP_BUILD_DIR when set.
#   --real-home     install into your real home directory instead of
#                   build/sample-home (this changes your launcher
#                   configuration)
#   SETUP_OPTION    passed to setup, for example -Lde or -S
set -eu

cd "$(dirname "$0")/.."
root=$(pwd)

real_home=0
if [ "${1:-}" = "--real-home" ]; then
  real_home=1
  shift
fi

./tools/install-deps.sh
build=$root/${SETUP_BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target setup setup-kit

# The kit beside a copy of the program, the way a vendor ships them.
sample=$build/sample
rm -rf "$sample"
mkdir -p "$sample"
"$build/bin/setup-kit" pack examples/qrn5 -o "$sample/qrn5.pkz" \
  --catalog examples/catalog.tsv
cp "$build/bin/setup" "$sample/setup"

if [ "$real_home" -eq 0 ]; then
  HOME=$build/sample-home
  rm -rf "$HOME"
  mkdir -p "$HOME"
  # The toolkit's own state (folder chooser, recent files) stays there too.
  XDG_CONFIG_HOME=$HOME/.config
  XDG_DATA_HOME=$HOME/.local/share
  XDG_CACHE_HOME=$HOME/.cache
  export HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
fi
echo "Home for this run: $HOME"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "Running the wizard on $DISPLAY"
  (cd "$sample" && ./setup "$@")
else
  # Without a display a silent run goes on without a window and says on
  # standard error how it ended; its exit status tells success from failure.
  echo "No display: silent install without a window"
  status=0
  (cd "$sample" && ./setup -S "$@") || status=$?
  if [ "$status" -ne 0 ]; then
    echo "run-sample: setup failed (exit status $status)" >&2
    exit 1
  fi
fi

config=$HOME/.Ozr/orvelkin/orvelkin.cfg
if [ ! -f "$config" ]; then
  echo "Nothing was installed: $config was not written."
  exit 1
fi
target=$(sed -n 's/^ConfigurationTemplatesLocation=//p' "$config" | head -n 1)
echo
echo "Installed tree: $target"
(cd "$target" && find . -mindepth 1 -printf '%TY-%Tm-%Td %TH:%TM  %10s  %P\n' |
  sort -k 4)
echo
echo "Launcher configuration: $config"
cat "$config"
