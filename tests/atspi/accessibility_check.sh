#!/usr/bin/env bash
# Runs the accessibility check with Debian's Python, the one that has the bus's client library
# (pyatspi). A machine without it skips the check (status 77), except under CI, where a missing
# package is a failure: scripts/setup.sh installs them.
#   accessibility_check.sh BIN_DIR [--findings FILE] [--font-dpi N] [--screenshots DIR]
set -u
PY=/usr/bin/python3
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
missing=""
if ! [ -x "$PY" ] || ! "$PY" -c 'import pyatspi' 2>/dev/null; then
  missing="$PY cannot import pyatspi (python3-pyatspi)"
fi
for tool in Xvfb dbus-run-session xdotool; do
  command -v "$tool" >/dev/null || missing="${missing:+$missing; }$tool is missing"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || missing="${missing:+$missing; }the accessibility bus is missing (at-spi2-core)"
if [ -n "$missing" ]; then
  if [ "${CI:-}" = true ]; then
    echo "accessibility check: $missing; scripts/setup.sh installs what it needs" >&2
    exit 1
  fi
  echo "accessibility check skipped: $missing (scripts/setup.sh installs what it needs)"
  exit 77
fi
exec "$PY" "$HERE/accessibility_check.py" "$@"
