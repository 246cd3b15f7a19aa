#!/usr/bin/env bash
# Builds the core, the batch program and their tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (no GUI, no benchmarks) and runs the tests.
# Any sanitizer report fails the run: undefined behaviour halts, leaks are checked at exit.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ASAN_BUILD_DIR:-$ROOT/build-asan}"

. "$ROOT/scripts/build_dir.sh"
# -O1 keeps the instrumented build quick; assertions stay on (no NDEBUG), so the store's
# bounds checks run too.
ensure_configured "$ROOT" "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DTLW_BUILD_GUI=OFF -DTLW_BUILD_BENCH=OFF -DTLW_SANITIZE=ON
build_quietly "$BUILD" "Sanitizer build"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan-suppressions.txt:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" --timeout 900
