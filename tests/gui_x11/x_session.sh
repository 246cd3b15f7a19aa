# A desktop for the window tests, sourced by them: a real X screen (Xvfb) with a window
# manager (openbox), HOME in the test's own folder, and an end that stops the program, what it
# started and the screen, whatever way the test ends.
#   WORK=... ; . x_session.sh ; x_session_start [more Xvfb options] ; ... app_pid=$! ; pids+=($app_pid)
# The test defines fail() before calling x_session_start. The end runs on EXIT and keeps the
# test's exit status; a test with more to do at its end defines x_session_at_end().
pids=()
app_pid=""

x_session_end() {
  local status=$?
  # The program runs in a session of its own: what it started (the office process that makes a
  # PDF, a word processor the keys asked for) ends with it, one process at a time.
  if [ -n "$app_pid" ] && command -v pgrep >/dev/null; then
    for pid in $(pgrep -s "$app_pid" 2>/dev/null); do kill -TERM "$pid" 2>/dev/null; done
  fi
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -TERM "${pids[$i]}" 2>/dev/null; done
  sleep 0.3
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -KILL "${pids[$i]}" 2>/dev/null; done
  if declare -F x_session_at_end >/dev/null; then x_session_at_end; fi
  rm -rf "$WORK"
  exit "$status"
}

x_session_start() {
  trap x_session_end EXIT
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset "$@" 3>"$WORK/display" 2>"$WORK/xvfb.log" &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  [ -s "$WORK/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$WORK/display")"
  export HOME="$WORK/home" QT_QPA_PLATFORM=xcb
  mkdir -p "$HOME"
  # A window manager, as on a desktop: focus, stacking and modal dialogs behave as they do there.
  command -v openbox >/dev/null || fail "openbox is missing (scripts/setup.sh installs it)"
  openbox >"$WORK/openbox.log" 2>&1 &
  pids+=($!)
  sleep 0.5
}
