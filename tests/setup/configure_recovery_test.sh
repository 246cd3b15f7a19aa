#!/usr/bin/env bash
# The set-up never stays stuck after a failed configure: a build folder left by one (or by an
# older set-up that kept the half-made cache) is configured again on the next run, and builds.
#   configure_recovery_test.sh REPO_ROOT
set -uo pipefail
ROOT="$1"
# shellcheck source=../../scripts/build_dir.sh
. "$ROOT/scripts/build_dir.sh"
SRC="$ROOT/tests/setup/fake_project"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
BUILD="$WORK/build"
passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then passed=$((passed + 1)); else echo "FAILED: $what" >&2; failed=$((failed + 1)); fi
}

# 1. The configure fails (a package is missing): reported, and nothing left that skips the next.
touch "$WORK/missing"
if ensure_configured "$SRC" "$BUILD" -DFAIL_MARK="$WORK/missing" 2>"$WORK/err"; then
  check "a failed configure is reported" false
else
  check "a failed configure is reported" true
fi
check "the report names the log" grep -q "configure.log" "$WORK/err"
check "no cache is left behind" test ! -e "$BUILD/CMakeCache.txt"
check "no build system is left behind" test ! -e "$BUILD/Makefile"

# 2. The package is installed; the next run configures again and builds.
rm "$WORK/missing"
check "the next run configures" ensure_configured "$SRC" "$BUILD" -DFAIL_MARK="$WORK/missing"
check "the build system exists" test -f "$BUILD/Makefile"
check "the next run builds" build_quietly "$BUILD" "Build"
check "the build ran" test -f "$BUILD/built"

# 3. A folder poisoned by an older set-up: a cache without a build system.
rm -rf "$BUILD"
mkdir -p "$BUILD"
printf 'CMAKE_HOME_DIRECTORY:INTERNAL=%s\n' "$SRC" >"$BUILD/CMakeCache.txt"
check "a cache without a Makefile is configured again" ensure_configured "$SRC" "$BUILD"
check "and builds" build_quietly "$BUILD" "Build"

# 4. A complete build folder is left as it is (no configure on every run).
before=$(stat -c %Y "$BUILD/CMakeCache.txt")
sleep 1
ensure_configured "$SRC" "$BUILD"
check "a complete build folder is not configured again" test "$(stat -c %Y "$BUILD/CMakeCache.txt")" = "$before"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
