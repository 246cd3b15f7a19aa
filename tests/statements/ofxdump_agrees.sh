#!/usr/bin/env bash
# The OFX fixtures read by Debian's own ofxdump and by tallowby-batch import-statements give the
# same transactions: as many, and the same amounts to the cent.
#   ofxdump_agrees.sh BIN_DIR FIXTURES_DIR
set -euo pipefail
BIN="$1"
FIXTURES="$2"
if ! command -v ofxdump >/dev/null; then
  echo "ofxdump is missing (Debian package ofx)" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
cp "$BIN/demo.gd6" "$work/client.gd6"
status=0
for f in "$FIXTURES"/statements/*.ofx "$FIXTURES"/statements/*.qfx; do
  theirs="$(ofxdump "$f" 2>/dev/null | awk -F': ' '/Total money amount/ { printf "%.2f\n", $2 }' | sort)"
  ours="$(HOME="$work/home" "$BIN/tallowby-batch" import-statements "$work/client.gd6" "$f" 2>/dev/null |
    awk -F'\t' '{ a = $4; gsub(",", "", a); if ($3 == "Disbursement") a = "-" a; printf "%.2f\n", a }' | sort)"
  if [ -z "$theirs" ] || [ "$theirs" != "$ours" ]; then
    echo "$(basename "$f"): ofxdump and the import differ" >&2
    diff <(echo "$theirs") <(echo "$ours") >&2 || true
    status=1
  else
    echo "$(basename "$f"): $(echo "$theirs" | wc -l) transactions alike"
  fi
done
exit "$status"
