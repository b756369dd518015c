#!/usr/bin/env bash
# Installs what is missing, builds the configurations users and tests rely on, and runs every test:
# - build-test/: optimised (RelWithDebInfo) with AddressSanitizer and UndefinedBehaviorSanitizer, where the whole
#   suite runs, so that the libraries and programs are tested as optimised as the run command builds them (the
#   test programs themselves are built unoptimised, see tests/CMakeLists.txt);
# - build/: the plain optimised programs that scripts/run.sh runs (scripts/build-programs.sh), then build-fuzz/:
#   the fuzzer of the file readers with clang (scripts/build-fuzz.sh, which runs it once over the seed corpus),
#   one after the other at the lowest priority while the suite runs, as most tests spend their time waiting on
#   the link's time-outs.
# All build with warnings as errors. STELL_TEST_JOBS sets how many tests run at once (default: two per core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build-test"
source "$root/scripts/compiler-cache.sh"
started=$SECONDS
# The sanitizer build's debug information is the line tables its reports need (-g1 in place of -g): the code the
# compiler generates is the same, and the build takes a sixth less time.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTELL_SANITIZE=ON -DSTELL_WERROR=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
cmake --build "$build" -j "$(nproc)"
echo "Sanitizer build done after $((SECONDS - started)) s"

programs_log="$build/programs-build.log"
fuzz_log="$build/fuzz-build.log"
# Each build's end goes to the last line of its log; the status tells which failed (1 the programs, 2 the fuzzer).
(
  failed=0
  nice -n 19 "$root/scripts/build-programs.sh" -DSTELL_WERROR=ON >"$programs_log" 2>&1 || failed=1
  echo "ended after $((SECONDS - started)) s" >>"$programs_log"
  nice -n 19 "$root/scripts/build-fuzz.sh" "$build/bin/file_readers_gui_test" >"$fuzz_log" 2>&1 || failed=$((failed + 2))
  echo "ended after $((SECONDS - started)) s" >>"$fuzz_log"
  exit "$failed"
) &
side_builds=$!

# A test that fails is run once more, so that a rare stall of a loaded machine does not fail the whole run; every
# failure stays in the output, and the end of the log names each test that passed only on its second run.
cd "$build"
log="$build/ctest.log"
status=0
ctest --output-on-failure -j "${STELL_TEST_JOBS:-$(($(nproc) * 2))}" --timeout 300 --repeat until-pass:2 2>&1 |
  tee "$log" || status=$?
rerun=$(awk -f "$root/scripts/rerun-list.awk" "$log")
echo
echo "Suite done after $((SECONDS - started)) s"
echo "Tests that passed only on their second run: $(printf '%s\n' "$rerun" | grep -c . || true)"
[ -z "$rerun" ] || printf '  %s\n' $rerun

side_status=0
wait "$side_builds" || side_status=$?
# A side build's end: the end of its log when it failed (its bit set in side_status), else its last line.
report_side_build() {
  local bit=$1 log=$2 what=$3
  if ((side_status & bit)); then
    tail -n 60 "$log"
    echo "$what failed: see $log"
    status=1
  else
    echo "$what $(tail -n 1 "$log"), without a warning"
  fi
}
report_side_build 1 "$programs_log" "The programs build (build/, as scripts/run.sh makes it)"
report_side_build 2 "$fuzz_log" "The fuzzer build (build-fuzz/, clang) with its run over the seed corpus"
exit "$status"
