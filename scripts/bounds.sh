#!/usr/bin/env bash
# Measures the program at the format's bounds: writes the largest client file (every
# continuation page at 100 copies, worksheets of 10,000 rows) and runs the batch recalc
# over it under /usr/bin/time, printing its wall time and peak memory.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
cmake --build "$BUILD" --target max_client tallowby-batch -j "$(nproc)" >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$BUILD/bench/max_client" "$ROOT/tests/fixtures/recalc/small_client.gd6" "$work/max.gd6"
echo "client file: $(wc -c <"$work/max.gd6") bytes, $(wc -l <"$work/max.gd6") lines"
/usr/bin/time -v "$BUILD/bin/tallowby-batch" recalc "$work/max.gd6" "$work/out.gd6" 2>"$work/time.txt" || {
  cat "$work/time.txt" >&2
  exit 1
}
echo "recalculated file: $(wc -c <"$work/out.gd6") bytes, $(wc -l <"$work/out.gd6") lines"
grep -E 'Elapsed \(wall clock\)|Maximum resident set size' "$work/time.txt"
grep -E '^[0-9]{5} ' "$work/time.txt" | cut -c1-100 | sort | uniq -c || true
