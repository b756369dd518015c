#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program's main job against simulated monitors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/stellwarden-ccache}" CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
if [ ! -x "$build/bin/Ferrowin" ]; then
  echo "The main window is not built yet; the libraries and tools are in $build/bin."
  exit 0
fi
exec "$root/scripts/demo.sh" "$build"
