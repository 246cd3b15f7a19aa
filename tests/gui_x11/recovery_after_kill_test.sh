#!/usr/bin/env bash
# The real program ended while a client has unsaved changes, and started again:
#   - asked to end (SIGTERM, as at log-out): the typed answer goes into a recovery copy at
#     once and the lock is released;
#   - killed with SIGKILL: the timer's recovery copy and the dead program's lock stay.
# Each time the next start offers the copy, Restore brings the typed answer back under the
# client's own name (taking over a dead program's lock), and Ctrl+S saves it into the file.
# Driven through X as a person would (xdotool), on an Xvfb screen of its own.
#   recovery_after_kill_test.sh BIN_DIR
set -uo pipefail
BIN="$1"
WORK="$(mktemp -d)"
xvfb_pid=""
app_pid=""
finish() {
  local status=$?
  for pid in $app_pid $xvfb_pid; do kill -TERM "$pid" 2>/dev/null; done
  sleep 0.3
  for pid in $app_pid $xvfb_pid; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$WORK"
  exit "$status"
}
trap finish EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$WORK/app.log" ] && tail -n 20 "$WORK/app.log" >&2
  exit 1
}

# -noreset: the server stays as it is when its last client goes (the program killed), so the
# program started next never meets a server in the middle of a reset.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$WORK/display")"
export HOME="$WORK/home" QT_QPA_PLATFORM=xcb
CONFIG="$HOME/Merrowdale/TLW6"
mkdir -p "$CONFIG"
# The shortest interval the settings file takes: a copy a minute after the first change.
printf 'RecoveryMinutes=1\r\n' >"$CONFIG/tallowby.ini"
CLIENT="$WORK/ward.gd6"
cp "$BIN/default.gd6" "$CLIENT"
LOCK="$WORK/.~lock.ward.gd6#"
TYPED="Typed before the crash"
LOGOUT="Typed before log-out"

# Waits up to $1 seconds for a visible window whose name matches $2; prints its id.
# Fails at once when the program has ended instead.
wait_window() {
  local deadline=$((SECONDS + $1)) id
  while ((SECONDS < deadline)); do
    id="$(xdotool search --onlyvisible --name "$2" 2>/dev/null | head -n1)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before showing a window named $2"
    sleep 0.5
  done
  return 1
}

# Starts the program (with the arguments given) and waits for the window captioned $1.
start() {
  local caption="$1"
  shift
  "$BIN/tallowby" "$@" >"$WORK/app.log" 2>&1 &
  app_pid=$!
  win="$(wait_window 60 "$caption")" || fail "no window captioned $caption"
}

# The next start offers the copy holding $1; Restore (the default button) opens it under the
# client's name, and Ctrl+S saves it into the file. No recovery file is left after that.
restore_and_save() {
  local text="$1"
  "$BIN/tallowby" >"$WORK/app.log" 2>&1 &
  app_pid=$!
  local ask
  ask="$(wait_window 60 '^Tallowby$')" || fail "the recovery copy was not offered"
  xdotool windowfocus --sync "$ask" 2>/dev/null || true
  sleep 0.5
  xdotool key Return
  win="$(wait_window 30 '^ward\.gd6\*?$')" || fail "the restored client is not open under its own name"
  grep -q ",$app_pid;" "$LOCK" 2>/dev/null || fail "the restored client holds no lock: $(cat "$LOCK" 2>/dev/null)"
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  sleep 0.5
  xdotool key ctrl+s
  local deadline=$((SECONDS + 20))
  until grep -q -- "$text" "$CLIENT"; do
    ((SECONDS < deadline)) || fail "Ctrl+S did not save the restored answer"
    sleep 0.5
  done
  sleep 0.5
  [ -z "$(ls "$CONFIG"/Recovery/ 2>/dev/null)" ] || fail "recovery files left after the save: $(ls "$CONFIG"/Recovery/)"
}

type_into_focus() {
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  sleep 1
  xdotool type --delay 40 "$1"
  sleep 0.5
}

# 1. Asked to end (log-out) right after typing: no timer has run, yet nothing is lost.
start '^ward\.gd6\*?$' "$CLIENT"
[ -f "$LOCK" ] || fail "no lock beside the open client"
type_into_focus "$LOGOUT"
kill -TERM "$app_pid"
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end when asked"
wait "$app_pid" 2>/dev/null
app_pid=""
[ -f "$LOCK" ] && fail "the lock stayed after the program ended when asked"
grep -q -- "$LOGOUT" "$CONFIG"/Recovery/*.gd6 2>/dev/null || fail "no recovery copy of the answer typed before log-out"
grep -q -- "$LOGOUT" "$CLIENT" && fail "the answer reached the client file without a save"
restore_and_save "$LOGOUT"
kill -TERM "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""
[ -z "$(ls "$CONFIG"/Recovery/ 2>/dev/null)" ] || fail "a copy was kept of a client without changes"

# 2. Killed: the copy comes from the timer, a minute after the first change.
start '^ward\.gd6\*?$' "$CLIENT"
type_into_focus "$TYPED"
copy=""
deadline=$((SECONDS + 100))
while ((SECONDS < deadline)); do
  copy="$(grep -l -- "$TYPED" "$CONFIG"/Recovery/*.gd6 2>/dev/null | head -n1)"
  [ -n "$copy" ] && break
  sleep 1
done
[ -n "$copy" ] || fail "no recovery copy holding the typed answer within 100 s"
grep -q -- "$TYPED" "$CLIENT" && fail "the answer reached the client file before any save"
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""
[ -f "$LOCK" ] || fail "the killed program's lock is gone"
[ -f "$copy" ] || fail "the recovery copy is gone"
restore_and_save "$TYPED"
echo "PASS: ended when asked and killed; each time offered, restored, locked and saved"
