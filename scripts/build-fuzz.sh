#!/usr/bin/env bash
# Configures build-fuzz/ with clang (14 or later, with libFuzzer: Debian's clang and libclang-rt-14-dev, which
# scripts/deps.sh installs) and builds the fuzzer of the file readers, file_readers_fuzz, with the address and
# undefined-behaviour sanitizers and warnings as errors. Given the suite's file_readers_gui_test, it also writes
# the seed corpus (the files the program writes) to build-fuzz/corpus and runs the fuzzer once over every seed.
# Usage: scripts/build-fuzz.sh [PATH/TO/file_readers_gui_test]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
source "$root/scripts/compiler-cache.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DSTELL_FUZZ=ON -DSTELL_SANITIZE=ON -DSTELL_WERROR=ON
cmake --build "$build" -j "$(nproc)" --target file_readers_fuzz
if [ $# -gt 0 ]; then
  corpus="$build/corpus"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  STELL_FUZZ_CORPUS="$corpus" QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
    "$1" --gtest_filter='SeedCorpusTest.*'
  "$build/bin/file_readers_fuzz" -runs=0 "$corpus"
fi
