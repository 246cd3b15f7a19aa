#!/usr/bin/env bash
# Sets up (Debian packages, build into build/) and runs the whole test suite.
#   ./test.sh              the test suite; in CI (CI=true) also the two runs below
#   ./test.sh --sanitize   the core tests built with ASan and UBSan (build-asan/)
#   ./test.sh --fuzz [S]   each fuzz target for S seconds (default 60; build-fuzz/)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$ROOT/scripts/setup.sh"
case "${1:-}" in
  --sanitize) exec "$ROOT/scripts/sanitize.sh" ;;
  --fuzz) exec "$ROOT/scripts/fuzz.sh" "${2:-60}" ;;
esac
export QT_QPA_PLATFORM=offscreen
(cd "$ROOT/build" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
if [ "${CI:-}" = true ]; then
  "$ROOT/scripts/sanitize.sh"
  "$ROOT/scripts/fuzz.sh" "${TLW_FUZZ_SECONDS:-60}"
fi
