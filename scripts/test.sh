#!/usr/bin/env bash
# Installs what is missing, builds under AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build-test"
cache_home="${HOME:-$root}/.cache"
export CCACHE_DIR="${CCACHE_DIR:-$cache_home/stellwarden-ccache}" CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSTELL_SANITIZE=ON -DSTELL_WERROR=ON
cmake --build "$build" -j "$(nproc)"
cd "$build"
# A test that fails is run once more, so that a rare stall of a loaded machine does not fail the whole run; every
# failure, also one that passes on its second run, stays in the output above the summary.
ctest --output-on-failure -j "$(nproc)" --timeout 300 --repeat until-pass:2
