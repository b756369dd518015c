#!/usr/bin/env bash
# Installs what is missing, builds, and runs Ferrowin against simulated monitors (scripts/demo.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build"
cache_home="${HOME:-$root}/.cache"
export CCACHE_DIR="${CCACHE_DIR:-$cache_home/stellwarden-ccache}" CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
exec "$root/scripts/demo.sh" "$build"
