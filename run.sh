#!/usr/bin/env bash
# Sets up (Debian packages, build into build/) and starts the program.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$ROOT/scripts/setup.sh"
if [ -x "$ROOT/build/bin/tallowby" ]; then
  exec "$ROOT/build/bin/tallowby" "$@"
fi
exec "$ROOT/build/bin/tallowby-batch" --help
