#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan into build-fuzz/ and runs each for
# a while from its seed corpus in fuzz/corpus/. Fails when any run finds a crash, a leak,
# undefined behaviour, a hang or a broken property; the input is kept in build-fuzz/findings.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]     (default 60 s, every target)
#
# Inputs the run finds interesting go to build-fuzz/corpus/<target>, never into the seeds.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_EACH="${1:-60}"
shift || true
TARGETS=("$@")
if ((${#TARGETS[@]} == 0)); then TARGETS=(client_file caseload settings rtf_merge text_routines lock_line recovery_info
  statement_ofx statement_qif statement_csv); fi

. "$ROOT/scripts/build_dir.sh"
CC=clang CXX=clang++ ensure_configured "$ROOT" "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTLW_FUZZ=ON -DTLW_BUILD_GUI=OFF -DTLW_BUILD_TESTS=OFF -DTLW_BUILD_BENCH=OFF
# shellcheck disable=SC2046
build_quietly "$BUILD" "Fuzz build" $(printf -- '--target fuzz_%s ' "${TARGETS[@]}")

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan-suppressions.txt:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
export TMPDIR="${TMPDIR:-/tmp}"
# One target: its verdict in $BUILD/fuzz-<target>.verdict ("ok RUNS" or "fault").
fuzz_one() {
  local target=$1 corpus="$BUILD/corpus/$1" findings="$BUILD/findings/$1" log="$BUILD/fuzz-$1.log"
  mkdir -p "$corpus" "$findings"
  # A long input is allowed where the seeds hold a whole client file.
  local maxlen=4096
  if [ "$target" = client_file ]; then maxlen=65536; fi
  if "$BUILD/fuzz/fuzz_$target" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=2560 \
      -max_len="$maxlen" -print_final_stats=1 -artifact_prefix="$findings/" \
      "$corpus" "$ROOT/fuzz/corpus/$target" >"$log" 2>&1; then
    echo "ok $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")" \
      >"$BUILD/fuzz-$target.verdict"
  else
    echo fault >"$BUILD/fuzz-$target.verdict"
  fi
}

# As many targets at once as there are processors: each still has its full time.
jobs_at_once=$(nproc 2>/dev/null || echo 1)
for target in "${TARGETS[@]}"; do
  rm -f "$BUILD/fuzz-$target.verdict"
  while (($(jobs -rp | wc -l) >= jobs_at_once)); do wait -n || true; done
  fuzz_one "$target" &
done
wait

status=0
passed=0
failed=0
for target in "${TARGETS[@]}"; do
  verdict=$(cat "$BUILD/fuzz-$target.verdict" 2>/dev/null || echo fault)
  if [ "${verdict%% *}" = ok ]; then
    echo "fuzz_$target: ${SECONDS_EACH}s, ${verdict#ok } runs, nothing found"
    passed=$((passed + 1))
  else
    echo "fuzz_$target: FOUND A FAULT; input in $BUILD/findings/$target, log in $BUILD/fuzz-$target.log" >&2
    grep -E 'ERROR|runtime error|property failed|SUMMARY' "$BUILD/fuzz-$target.log" | head -n 5 >&2 || true
    status=1
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status
