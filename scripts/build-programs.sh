#!/usr/bin/env bash
# Configures the optimised build folder build/ and builds what scripts/run.sh runs: Ferrowin, Plinthor,
# monitor-sim, the libraries they load and their data (the CMake target "programs"), not the test programs.
# Extra arguments go to the configuration, e.g. -DSTELL_WERROR=ON.
# Usage: scripts/build-programs.sh [CMAKE_ARGUMENT...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
source "$root/scripts/compiler-cache.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" -j "$(nproc)" --target programs
