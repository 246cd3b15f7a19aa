#!/usr/bin/env bash
# A few hundred random clicks and keys on the real program, as a hurried person would give
# them: clicks on the tree, the page and the worksheet buttons, typing, Tab and Enter, pastes
# from an empty and from a full clipboard, long texts. Afterwards the program is alive and
# answers (a text typed into the county is saved with Ctrl+S), and its client file reads back.
# The seed is printed; SEED=n replays a run.
#   random_input_test.sh BIN_DIR [EVENTS]
set -uo pipefail
BIN="$1"
EVENTS="${2:-300}"
SEED="${SEED:-$(( $(date +%s) % 100000 ))}"
echo "random input: seed $SEED, $EVENTS events (replay with SEED=$SEED)"
RANDOM=$SEED
WORK="$(mktemp -d)"
# shellcheck source=x_session.sh
. "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
fail() {
  echo "FAIL (seed $SEED): $*" >&2
  [ -f "$WORK/app.log" ] && tail -n 20 "$WORK/app.log" >&2
  exit 1
}

x_session_start
CLIENT="$WORK/ward.gd6"
cp "$BIN/demo.gd6" "$CLIENT"
setsid "$BIN/tallowby" "$CLIENT" >"$WORK/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)

window=""
for _ in $(seq 60); do
  window="$(xdotool search --onlyvisible --name "ward.gd6" 2>/dev/null | head -n1)"
  [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended before showing its window"
  sleep 0.5
done
[ -n "$window" ] || fail "no window named ward.gd6"
eval "$(xdotool getwindowgeometry --shell "$window")"  # X Y WIDTH HEIGHT of the window
sleep 1

rnd() { echo $((RANDOM % $1)); }
click_at() { xdotool mousemove "$1" "$2" click "${3:-1}" 2>/dev/null; }
LETTERS="abcdefghijklmnopqrstuvwxyz0123456789/$.,-()& "
random_text() {
  local n=$1 s="" i
  for ((i = 0; i < n; i++)); do s+="${LETTERS:$(rnd ${#LETTERS}):1}"; done
  printf '%s' "$s"
}
# The worksheet and refresh buttons of the toolbar (New, Open, Save, Print and Exit are left
# out: they would end the run's client or leave the screen).
TOOLS=(212 277 334 655)

for ((event = 0; event < EVENTS; event++)); do
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended at event $event"
  case $(rnd 22) in
  0 | 1 | 2) click_at $((X + 5 + $(rnd 330))) $((Y + 80 + $(rnd $((HEIGHT - 100))))) ;;        # the tree
  3 | 4 | 5 | 6) click_at $((X + 370 + $(rnd $((WIDTH - 400))))) $((Y + 80 + $(rnd $((HEIGHT - 100))))) ;;  # the page
  7) click_at $((X + ${TOOLS[$(rnd ${#TOOLS[@]})]})) $((Y + 18)) ;;
  8 | 9 | 10) xdotool type --delay 5 "$(random_text $((1 + $(rnd 12))))" 2>/dev/null ;;
  11) xdotool type --delay 1 "$(random_text $((200 + $(rnd 300))))" 2>/dev/null ;;        # a long text
  12 | 13) xdotool key Tab 2>/dev/null ;;
  14) xdotool key shift+Tab 2>/dev/null ;;
  15) xdotool key Return 2>/dev/null ;;
  16) xdotool key ctrl+v 2>/dev/null ;;                                                  # maybe empty
  17) xdotool key ctrl+a ctrl+c 2>/dev/null ;;                                           # fills it
  18) xdotool key $([ $(rnd 2) = 0 ] && echo Page_Down || echo Page_Up) BackSpace 2>/dev/null ;;
  19) xdotool key Escape 2>/dev/null ;;
  # Alt+letter (a menu it opens is closed again at once), and the override and history keys
  # pressed in the middle of typing.
  20) xdotool key "alt+${LETTERS:$(rnd 26):1}" Escape 2>/dev/null ;;
  21) xdotool type --delay 5 "$(random_text $((1 + $(rnd 6))))" 2>/dev/null
      xdotool key "$(printf '%s\n' ctrl+e ctrl+u ctrl+z ctrl+y | shuf -n1)" 2>/dev/null ;;
  esac
  sleep 0.02
done
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "the program ended after the last event"

# Every dialog closed, General Information shown: the program answers. (A word processor the
# run's keys started may take the focus for a moment: the window is made active again.)
MARK="Random run $SEED"
saved=""
title=""
for attempt in 1 2 3; do
  for _ in 1 2 3 4; do xdotool key Escape 2>/dev/null; sleep 0.3; done
  xdotool windowactivate --sync "$window" 2>/dev/null
  click_at $((X + 118)) $((Y + 78))  # "1. General Information"
  sleep 1
  xdotool windowactivate --sync "$window" 2>/dev/null
  xdotool key ctrl+a 2>/dev/null
  xdotool type --delay 20 "$MARK" 2>/dev/null
  xdotool key Tab 2>/dev/null
  sleep 0.5
  title="$(xdotool getwindowname "$window" 2>/dev/null)"
  case "$title" in
  ward.gd6*) xdotool key ctrl+s 2>/dev/null ;;
  *)
    echo "the client was put away during the run (the window shows $title): the file is checked as it was"
    break
    ;;
  esac
  for _ in $(seq 10); do
    if grep -q "$MARK" "$CLIENT" 2>/dev/null; then saved=yes; break; fi
    sleep 0.5
  done
  [ -n "$saved" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended while saving"
done
kill -0 "$app_pid" 2>/dev/null || fail "the program ended while saving"
case "$title" in
ward.gd6*) [ -n "$saved" ] || fail "the county typed at the end was not saved" ;;
esac
# The client file reads back (the check exits 0 or 3 when it could read the file).
"$BIN/tallowby-batch" check "$CLIENT" --all >/dev/null 2>"$WORK/check.log"
status=$?
[ "$status" = 0 ] || [ "$status" = 3 ] || fail "the client file does not read back (check exited $status: $(cat "$WORK/check.log"))"
echo "the program is alive and answers; the client file reads back"
