#!/usr/bin/env bash
# Starts the program with the README's run command on a new Xvfb screen and waits for the
# main window captioned "Untitled.gd6". Ends everything it started, by process id.
#   window_check.sh [SECONDS]
set -uo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LIMIT="${1:-120}"
WORK="$(mktemp -d)"
xvfb_pid=""
run_pid=""
finish() {
  local status=$?
  [ -n "$run_pid" ] && kill -TERM -- "-$run_pid" 2>/dev/null
  [ -n "$run_pid" ] && kill -TERM "$run_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null
  sleep 0.5
  [ -n "$run_pid" ] && kill -KILL -- "-$run_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill -KILL "$xvfb_pid" 2>/dev/null
  rm -rf "$WORK"
  exit "$status"
}
trap finish EXIT

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
if [ ! -s "$WORK/display" ]; then
  echo "window check: Xvfb did not start" >&2
  cat "$WORK/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$WORK/display")"

# The program in a process group of its own, so that it and its children end together.
setsid "$REPO/run.sh" >"$WORK/run.log" 2>&1 &
run_pid=$!
deadline=$((SECONDS + LIMIT))
while ((SECONDS < deadline)); do
  if xdotool search --onlyvisible --name '^Untitled\.gd6$' >/dev/null 2>&1; then
    echo "window check: the main window \"Untitled.gd6\" appeared after $((SECONDS)) s"
    exit 0
  fi
  if ! kill -0 "$run_pid" 2>/dev/null; then
    echo "window check: ./run.sh ended without showing its window" >&2
    tail -n 30 "$WORK/run.log" >&2
    exit 1
  fi
  sleep 1
done
echo "window check: no window \"Untitled.gd6\" within $LIMIT s" >&2
tail -n 30 "$WORK/run.log" >&2
exit 1
