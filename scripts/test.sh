#!/usr/bin/env bash
# Builds everything, the tests included whatever an earlier scripts/run.sh chose, and runs
# every test. With --sanitize: the same suite built with the address and undefined-behaviour
# sanitizers, any finding fatal, in a folder of its own (build-sanitize/, or
# $ORV_BUILD_DIR-sanitize).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
sanitize=OFF
build=${ORV_BUILD_DIR:-build}
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=ON
  build=$build-sanitize
  # The slow unwinder sees through libraries built without frame pointers (fontconfig), so
  # that the leak suppression can name the one function it covers.
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
fi
jobs=$(nproc)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TESTS=ON \
  -DORV_SANITIZE="$sanitize" >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 300
