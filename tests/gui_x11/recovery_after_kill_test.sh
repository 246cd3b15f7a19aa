#!/usr/bin/env bash
# The real program, killed with SIGKILL while a client has unsaved changes, and started again:
# the recovery copy is offered, Restore brings the typed answer back under the client's own
# name, the dead program's lock is taken over, and Ctrl+S saves the answer into the file.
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

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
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

# Waits up to $1 seconds for a visible window whose name matches $2; prints its id.
wait_window() {
  local deadline=$((SECONDS + $1)) id
  while ((SECONDS < deadline)); do
    id="$(xdotool search --onlyvisible --name "$2" 2>/dev/null | head -n1)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.5
  done
  return 1
}

# 1. Open the client, type into the field that has the focus, and wait for the copy.
"$BIN/tallowby" "$CLIENT" >"$WORK/app.log" 2>&1 &
app_pid=$!
win="$(wait_window 60 '^ward\.gd6$')" || fail "no window captioned ward.gd6"
[ -f "$LOCK" ] || fail "no lock beside the open client"
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 1
xdotool type --delay 40 "$TYPED"
copy=""
deadline=$((SECONDS + 100))
while ((SECONDS < deadline)); do
  copy="$(grep -l -- "$TYPED" "$CONFIG"/Recovery/*.gd6 2>/dev/null | head -n1)"
  [ -n "$copy" ] && break
  sleep 1
done
[ -n "$copy" ] || fail "no recovery copy holding the typed answer within 100 s"
echo "recovery copy after $SECONDS s: $copy"
grep -q -- "$TYPED" "$CLIENT" && fail "the answer reached the client file before any save"

# 2. The program is killed: no close, no clean-up. Its lock and its copy stay.
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""
[ -f "$LOCK" ] || fail "the killed program's lock is gone"
[ -f "$copy" ] || fail "the recovery copy is gone"

# 3. Started again: the copy is offered; Restore is the default button.
"$BIN/tallowby" >"$WORK/app.log" 2>&1 &
app_pid=$!
ask="$(wait_window 60 '^Tallowby$')" || fail "the recovery copy was not offered"
xdotool windowfocus --sync "$ask" 2>/dev/null || true
sleep 0.5
xdotool key Return
win="$(wait_window 30 '^ward\.gd6$')" || fail "the restored client is not open under its own name"
[ -f "$copy" ] && fail "the old recovery copy is still there after Restore"
grep -q ",$app_pid;" "$LOCK" 2>/dev/null || fail "the dead program's lock was not taken over: $(cat "$LOCK" 2>/dev/null)"

# 4. Saved with the keyboard: the file holds the typed answer and no copy is left.
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 0.5
xdotool key ctrl+s
deadline=$((SECONDS + 20))
until grep -q -- "$TYPED" "$CLIENT"; do
  ((SECONDS < deadline)) || fail "Ctrl+S did not save the restored answer"
  sleep 0.5
done
sleep 0.5
left="$(ls "$CONFIG"/Recovery/ 2>/dev/null | grep -c . || true)"
[ "$left" = 0 ] || fail "recovery files left after the save: $(ls "$CONFIG"/Recovery/)"
echo "PASS: killed, offered, restored, lock taken over, saved"
