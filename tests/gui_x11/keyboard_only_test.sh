#!/usr/bin/env bash
# The program used by a person who cannot use a mouse: only keys reach it. On a real X screen
# (Xvfb) with a window manager it starts with a new client; General Information is filled in
# Tab order (a typing mistake corrected with BackSpace, keys typed ahead while the program is
# busy, check boxes ticked with space, Enter moving on), saved with Ctrl+S through the Save As
# dialog, and a form is saved as PDF through File › Save as PDF with the keyboard. The saved
# file must hold every answer in its field and the PDF the ward's name and the county. Then
# the main dialogs are opened by their mnemonics or shortcuts: Tab must go round each of them
# with the focus seen at every stop (the screen changes at each Tab, and comes back to where
# it started), and Esc closes it or Enter accepts it. Windows are looked for only to wait for
# them; no mouse event is ever sent.
#   keyboard_only_test.sh BIN_DIR        (KEYS_DEBUG=1 prints what each Tab changed)
set -uo pipefail
BIN="$(cd "$1" && pwd)"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
HELPER="$HERE/keyboard_only_helper.py"
# The system's Python (a shim in front of it costs a fifth of a second a call, and the helper
# is called at every key).
PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3
WORK="$(mktemp -d)"
failures=()
# shellcheck source=x_session.sh
. "$HERE/x_session.sh"
fail() {
  echo "FAIL: $*" >&2
  [ -f "$WORK/app.log" ] && tail -n 15 "$WORK/app.log" >&2
  exit 1
}
# A fault of one dialog is noted and the run goes on with the next one.
fault() {
  echo "  FAULT [$SECONDS s]: $*"
  failures+=("$*")
}
step() { echo "[$SECONDS s] $*"; }
ok() { echo "  ok [$SECONDS s]: $*"; }

mkdir -p "$WORK/fb" "$WORK/saved"
x_session_start -fbdir "$WORK/fb"
SCREEN="$WORK/fb/Xvfb_screen0"

# --- keys and what the screen shows ----------------------------------------------------------
# Fewer changed pixels than this is no visible change: a blinking text cursor is about 15.
MIN_CHANGE=40
key() { xdotool key --delay 30 "$@" 2>/dev/null; }
type_text() { xdotool type --delay 25 "$1" 2>/dev/null; }
active() { xdotool getactivewindow 2>/dev/null; }
active_name() { xdotool getwindowname "$(active)" 2>/dev/null; }
# Waits until the active window's title matches a pattern (grep -E); true when it does.
wait_active() {
  local pattern="$1" seconds="${2:-8}"
  for _ in $(seq $((seconds * 5))); do
    active_name | grep -Eq -- "$pattern" && return 0
    sleep 0.2
  done
  return 1
}
# Waits until the main window is the active one again.
wait_main() {
  for _ in $(seq $((${1:-8} * 5))); do
    [ "$(active)" = "$MAIN" ] && return 0
    sleep 0.2
  done
  return 1
}
# The region of the active window, as X Y W H.
region() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$(active)" 2>/dev/null)"
  echo "${X:-0} ${Y:-0} ${WIDTH:-1600} ${HEIGHT:-1000}"
}
snap() { "$PYTHON" "$HELPER" save "$SCREEN" $REGION "$WORK/$1"; }
changed() { "$PYTHON" "$HELPER" diff "$SCREEN" $REGION "$WORK/$1"; }
# Keeps the region as picture OUT and prints how much it differs from each picture REF.
#   look OUT REF...
look() {
  local out="$1" refs=() r
  shift
  for r in "$@"; do refs+=("$WORK/$r"); done
  "$PYTHON" "$HELPER" look "$SCREEN" $REGION "$WORK/$out" "${refs[@]}"
}
# Waits until the active window stops changing (a page fades in when it is shown).
settle() {
  REGION="$(region)"
  snap still
  for _ in $(seq 20); do
    sleep 0.3
    [ "$(look now still)" -lt "$MIN_CHANGE" ] && return 0
    mv "$WORK/now" "$WORK/still"
  done
}
# Presses a key and waits (up to 4 s: the program may be busy) for the screen to change
# visibly, that is for the focus to move and show. The picture before the key is "before"
# (taken now unless KEEP is set); the one after it becomes the next "before".
moves_focus() {
  [ -n "${KEEP:-}" ] || snap before
  key "$1"
  local tries since_before since_now
  for tries in $(seq 25); do
    sleep 0.12
    read -r since_before < <(look now before)
    if [ "$since_before" -ge "$MIN_CHANGE" ]; then
      # The change may be painted in more than one go: the picture is taken once it is still.
      for tries in $(seq 10); do
        sleep 0.12
        read -r since_now < <(look then now)
        mv "$WORK/then" "$WORK/now"
        [ "$since_now" -lt "$MIN_CHANGE" ] && break
      done
      mv "$WORK/now" "$WORK/before"
      return 0
    fi
  done
  return 1
}
# Tab goes round the active dialog: every Tab changes the screen, and within MAX presses the
# screen is again as it was when the dialog opened (the focus has come back round to where it
# started: no control keeps Tab, and the first control shows its focus from the start), after
# at least LEAST stops (the controls a user must reach).
#   tab_round NAME LEAST [MAX]
tab_round() {
  local name="$1" least="$2" max="${3:-24}" i best back
  settle
  rm -rf "$WORK/seen"
  "$PYTHON" "$HELPER" seen "$SCREEN" $REGION "$WORK/seen" >/dev/null
  snap before
  for ((i = 1; i <= max; i++)); do
    if ! KEEP=1 moves_focus Tab; then
      fault "$name: Tab $i changed nothing on screen (the focus is not seen, or Tab was lost)"
      return 1
    fi
    read -r best back < <("$PYTHON" "$HELPER" seen "$SCREEN" $REGION "$WORK/seen")
    [ -n "${KEYS_DEBUG:-}" ] && echo "    $name, Tab $i in $REGION: $best pixels other than $back pictures back"
    [ "$best" -lt "$MIN_CHANGE" ] || continue
    if [ "$back" != "$i" ]; then
      fault "$name: Tab goes round $back stops without coming back to where the focus was when it opened (a control keeps Tab, or the first one shows no focus at first)"
      return 1
    fi
    if [ "$i" -lt "$least" ]; then
      fault "$name: after only $i Tabs the dialog looks as it opened (it has at least $least controls): one is skipped, or the focus is not seen when it opens"
      return 1
    fi
    ok "$name: Tab goes round $i stops, the focus seen at each"
    return 0
  done
  fault "$name: after $max presses Tab has not come back round (a control keeps Tab)"
  return 1
}

# --- start --------------------------------------------------------------------------------
step "start: tallowby with no file, HOME in a new folder"
setsid "$BIN/tallowby" >"$WORK/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
MAIN=""
for _ in $(seq 60); do
  MAIN="$(xdotool search --onlyvisible --name '^Untitled\.gd6' 2>/dev/null | head -n1)"
  [ -n "$MAIN" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended before showing its window"
  sleep 0.5
done
[ -n "$MAIN" ] || fail "no window named Untitled.gd6"
wait_main 10 || fail "the program shows \"$(active_name)\" first, not its main window"
settle
ok "the main window is active with a new untitled client; the focus starts in the County"

# --- 1. General Information in Tab order -----------------------------------------------------
step "1. fill General Information with keys only"
# Typed ahead: each field's text and Tab sent without waiting for the program, which runs its
# whole recalculation each time a field is left.
type_text "Frannk"
key BackSpace BackSpace
type_text "klin"
ahead=("2026 PG 0142" "Ada Quill" "Rowan Elm Testcase" "a minor" "Rowan Elm Testcase" "4/5/2012"
  "" "12 Orchard Lane" "Franklin" "Columbus" "OH" "43215" "(614) 555-0199")
for text in "${ahead[@]}"; do
  key Tab
  [ -n "$text" ] && type_text "$text"
done
key Tab space # Minor
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "the program ended while keys were typed ahead"
settle
# Then field by field, the focus looked at after each key.
walk=(
  "Incompetent adult" "Limited" "Not limited" "Person and estate:space" "Estate only" "Person only"
  "Indefinite period:space" "Definite period" "Definite period ends on" "Powers of a limited guardianship"
  "Applicant's name:Morgan Ash Testcase" "Applicant's relationship:mother"
  "Applicant's street:90 Birch Road" "Applicant's telephone:(614) 555-0123")
unseen=()
for entry in "${walk[@]}"; do
  name="${entry%%:*}"
  moves_focus Tab || unseen+=("$name")
  case "$entry" in
  *:space) key space ;;
  *:*) type_text "${entry#*:}" ;;
  esac
done
# Enter in a line edit moves on, as Tab does.
moves_focus Return || unseen+=("Enter after the applicant's telephone")
type_text "morgan@example.com"
# The rest of the page typed ahead again, to its last field.
rest=("Columbus" "OH" "43215" "Jordan Oak Testcase" "aunt" "7 Cedar Court" "(614) 555-0456"
  "jordan@example.com" "Dublin" "OH" "43017" "Casey Pine" "0071234" "(614) 555-0789"
  "100 Court Street" "Columbus" "OH" "43215")
for text in "${rest[@]}"; do
  key Tab
  type_text "$text"
done
key Tab
sleep 1
[ ${#unseen[@]} = 0 ] || fail "the focus was not seen moving on to: ${unseen[*]}"
ok "typed 36 fields and ticked 3 boxes; ${#walk[@]} Tabs and one Enter looked at: each moved the focus visibly"

# --- 2. Save with Ctrl+S -------------------------------------------------------------------------
step "2. save with Ctrl+S"
CLIENT="$WORK/saved/ward.gd6"
key ctrl+s
wait_active 'Save' || fail "Ctrl+S on an untitled client showed no Save As dialog (active: $(active_name))"
key ctrl+a
type_text "$CLIENT"
key Return
wait_main || fail "the Save As dialog did not close after Enter (active: $(active_name))"
for _ in $(seq 50); do grep -q "100 Court Street" "$CLIENT" 2>/dev/null && break; sleep 0.2; done
[ -s "$CLIENT" ] || fail "no client file was written to $CLIENT"
case "$(xdotool getwindowname "$MAIN")" in
ward.gd6*) ok "saved as $CLIENT; the window is named ward.gd6" ;;
*) fail "after saving the window is named \"$(xdotool getwindowname "$MAIN")\", not ward.gd6" ;;
esac

# --- 3. A form saved as PDF through the menus ---------------------------------------------------
step "3. File › Save as PDF (Alt+F, D): Letters of Guardianship"
PDF="$WORK/saved/letters.pdf"
key alt+f
sleep 0.4
key d
wait_active 'Print' || fail "Alt+F, D showed no print dialog (active: $(active_name))"
sleep 0.5
# From the tab of the 15.X forms, Tab reaches 15.0, 15.01, 15.1, 15.2, 15.3 and 15.4.
for _ in 1 2 3 4 5 6; do key Tab; done
key space
key Return
wait_active 'PDF' || fail "Enter in the print dialog showed no PDF file dialog (active: $(active_name))"
key ctrl+a
type_text "$PDF"
key Return
for _ in $(seq 180); do [ -s "$PDF" ] && break; sleep 0.5; done
[ -s "$PDF" ] || fail "no PDF was written to $PDF within 90 s"
wait_main 20 || fail "the print dialog stayed open after the PDF was written (active: $(active_name))"
ok "the PDF was written"

# --- 4. What was saved and printed ---------------------------------------------------------------
step "4. the saved file and the PDF"
listing="$("$BIN/tallowby-batch" list "$WORK/saved" 2>&1)" || fail "tallowby-batch list failed: $listing"
printf '%s\n' "$listing" | grep -q "$(printf 'Rowan Elm Testcase\t2026 PG 0142\tFranklin\t')" ||
  fail "tallowby-batch list does not show the typed ward, case number and county: $listing"
ok "tallowby-batch list reads the file: ward, case number and county as typed"
wrong="$("$PYTHON" "$HELPER" answers "$CLIENT" "$BIN/PSF/page1.ui" \
  edtCounty=Franklin "edtCaseno=2026 PG 0142" "edtJudge=Ada Quill" "edtMatter=Rowan Elm Testcase" \
  "edtStatus=a minor" "edtWard=Rowan Elm Testcase" edtWardBorn=4/5/2012 edtWardAge= \
  "edtWardStreet=12 Orchard Lane" edtWardCounty=Franklin edtWardCity=Columbus edtWardState=OH \
  edtWardZip=43215 "edtWardPhone=(614) 555-0199" cbxMinor=X cbxIncompetent= cbxLimited= \
  cbxPersonEstate=X cbxIndefinite=X cbxDefinite= "edtApplicant=Morgan Ash Testcase" \
  edtApplicantRelation=mother "edtApplicantStreet=90 Birch Road" "edtApplicantPhone=(614) 555-0123" \
  edtApplicantEmail=morgan@example.com edtApplicantCity=Columbus edtApplicantState=OH \
  edtApplicantZip=43215 "edtGuardian=Jordan Oak Testcase" edtGuardianRelation=aunt \
  "edtGuardianStreet=7 Cedar Court" "edtGuardianPhone=(614) 555-0456" \
  edtGuardianEmail=jordan@example.com edtGuardianCity=Dublin edtGuardianState=OH edtGuardianZip=43017 \
  "edtAttorney=Casey Pine" edtAttorneyReg=0071234 "edtAttorneyPhone=(614) 555-0789" \
  "edtAttorneyStreet=100 Court Street" edtAttorneyCity=Columbus edtAttorneyState=OH \
  edtAttorneyZip=43215 2>&1)" || fail "answers not saved as typed: $wrong"
ok "every typed answer is in its own field (43 checked, the mistake corrected)"
"$BIN/tallowby-batch" check "$CLIENT" --all >/dev/null 2>"$WORK/check.log"
status=$?
[ "$status" = 0 ] || [ "$status" = 3 ] || fail "tallowby-batch check cannot read the file (exit $status): $(cat "$WORK/check.log")"
pdftotext "$PDF" "$WORK/letters.txt" || fail "pdftotext cannot read the PDF"
grep -q "Rowan Elm Testcase" "$WORK/letters.txt" || fail "the PDF does not hold the ward's name as typed"
grep -qi "Franklin" "$WORK/letters.txt" || fail "the PDF does not hold the county"
grep -qi "Letters of Guardianship" "$WORK/letters.txt" || fail "the PDF is not the Letters of Guardianship"
ok "the PDF holds the Letters of Guardianship with the ward's name and the county"

# --- 5. The main dialogs ---------------------------------------------------------------------------
step "5. the main dialogs: opened by keys, Tab goes round, Esc closes or Enter accepts"
# Opens a dialog by keys, checks Tab in it, closes it with a key; the main window comes back.
# LEAST is the fewest stops Tab must go round (0: not checked, the dialog has one control).
#   dialog NAME TITLE-PATTERN CLOSE-KEY LEAST KEYS...
dialog() {
  local name="$1" pattern="$2" close="$3" least="$4"
  shift 4
  wait_main 2 || { key Escape; wait_main 3; }
  settle
  snap main
  local k
  for k in "$@"; do key "$k"; sleep 0.2; done
  if ! wait_active "$pattern" 8; then
    fault "$name: the keys $* opened no window titled /$pattern/ (active: $(active_name))"
    key Escape Escape
    return
  fi
  local title
  title="$(active_name)"
  sleep 0.3
  [ "$least" -gt 0 ] && tab_round "$name" "$least"
  key "$close"
  if wait_main 5 && ! xdotool search --onlyvisible --name "^$(printf '%s' "$title" | sed 's/[][\.*^$|+?(){}]/\\&/g')\$" >/dev/null 2>&1; then
    ok "$name: opened with $*, closed with $close"
    # Esc changes nothing: the main window is as it was, the focus back where it was.
    if [ "$close" = Escape ] && [ "${SAME_AFTER:-yes}" = yes ]; then
      settle
      local after
      after="$(changed main)"
      [ "$after" -lt "$MIN_CHANGE" ] ||
        fault "$name: after Esc the main window is not as it was ($after pixels differ: the focus did not come back, or something changed)"
    fi
  else
    fault "$name: $close did not close it (active: $(active_name))"
    key Escape
  fi
}
# The page and the tree: F6 moves the focus from the page out and back again. Display ›
# General Information shows the page with the focus in its first field.
wait_main 2
key alt+d
sleep 0.3
key g
sleep 0.5
settle
rm -rf "$WORK/seen"
f6=""
for i in 1 2 3 4 5 6; do
  moves_focus F6 || { f6="F6 $i changed nothing on screen"; break; }
  read -r best back < <("$PYTHON" "$HELPER" seen "$SCREEN" $REGION "$WORK/seen")
  # The field's text is selected when the focus comes back: the first picture is not counted.
  if [ "$i" -gt 1 ] && [ "$best" -lt "$MIN_CHANGE" ]; then
    [ "$back" -ge 2 ] && f6=ok || f6="F6 goes round only $back place"
    break
  fi
done
case "$f6" in
ok) ok "F6 moves the focus round $back places (the page, the tree, ...), each seen" ;;
"") fault "F6 never brings the focus back round" ;;
*) fault "$f6" ;;
esac
# From the page F6 reaches the tree, whose items open with Enter: 3. Asset Worksheet is two
# below 1. General Information (the keys move the tree's choice: the window is not as before).
key alt+d
sleep 0.3
key g
sleep 0.5
SAME_AFTER=no dialog "The tree (F6, Down, Down, Enter)" 'Asset Worksheet' Escape 0 F6 Down Down Return
dialog "Preferences" 'Preferences' Escape 7 alt+o p
dialog "Print dialog" 'Print' Escape 19 ctrl+p
dialog "Help › About" 'Version' Return 0 alt+h a
dialog "Clients" '^Clients' Escape 2 ctrl+l
dialog "Set Hourly Rate" 'Hourly Rate' Escape 3 alt+o s
dialog "Shrink Font" 'Shrink Font' Escape 3 alt+o h
dialog "Zoom" 'Page Scale' Return 3 alt+w z
dialog "Check Forms" 'Check Forms' Escape 2 ctrl+shift+k
dialog "Asset Worksheet" 'Asset Worksheet' Escape 14 alt+d a
dialog "Expense Worksheet" 'Expense Worksheet' Escape 6 alt+d e
dialog "Time and Services Worksheet" 'Time' Escape 5 alt+d t
# The sample client, opened with Ctrl+O, for the next account.
cp "$BIN/demo.gd6" "$WORK/saved/sample.gd6"
wait_main 2
key ctrl+o
if wait_active 'Open' && { key ctrl+a; type_text "$WORK/saved/sample.gd6"; key Return; wait_main; } &&
  sleep 2 && xdotool getwindowname "$MAIN" | grep -q '^sample\.gd6'; then
  ok "Ctrl+O opened the sample client"
  dialog "Start Next Account" 'Next Account' Escape 4 alt+f t
  dialog "Start Next Account (Enter)" 'Next Account' Return 0 alt+f t
  sleep 1
  case "$(xdotool getwindowname "$MAIN")" in
  Untitled*) ok "Enter in Start Next Account made the new, untitled client" ;;
  *) fault "Enter in Start Next Account made no new client (the window is \"$(xdotool getwindowname "$MAIN")\")" ;;
  esac
else
  fault "Ctrl+O did not open the sample client (active: $(active_name))"
fi
kill -0 "$app_pid" 2>/dev/null || fail "the program ended during the dialogs"

if ((${#failures[@]})); then
  echo "FAIL: ${#failures[@]} keyboard fault(s):" >&2
  printf '  %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "everything was done with the keyboard alone"
