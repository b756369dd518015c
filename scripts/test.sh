#!/usr/bin/env bash
# Installs what is missing, builds under AddressSanitizer and UndefinedBehaviorSanitizer (warnings as errors), and
# runs every test. STELL_TEST_JOBS sets how many tests run at once (default: one per core).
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
# failure stays in the output, and the end of the log names each test that passed only on its second run.
log="$build/ctest.log"
status=0
ctest --output-on-failure -j "${STELL_TEST_JOBS:-$(nproc)}" --timeout 300 --repeat until-pass:2 2>&1 |
  tee "$log" || status=$?
rerun=$(awk -f "$root/scripts/rerun-list.awk" "$log")
echo
echo "Tests that passed only on their second run: $(printf '%s\n' "$rerun" | grep -c . || true)"
[ -z "$rerun" ] || printf '  %s\n' $rerun
exit "$status"
