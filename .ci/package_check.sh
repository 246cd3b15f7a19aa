#!/usr/bin/env bash
# The Debian package from install to purge, in the clean room after the tests: built with
# CPack, installed with apt, used (the batch program on the installed sample client, the file
# type and its default program, the window opening a client named on the command line under
# Xvfb), checked by lintian, and removed cleanly.
set -euo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WORK="$(mktemp -d)"
xvfb_pid=""
app_pid=""
finish() {
  local status=$?
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill -KILL "$xvfb_pid" 2>/dev/null
  rm -rf "$WORK"
  exit "$status"
}
trap finish EXIT
say() { echo "package check: $*"; }

cd "$REPO/build"
rm -f tallowby_*.deb
cpack -G DEB >"$WORK/cpack.log" 2>&1 || { tail -n 30 "$WORK/cpack.log"; exit 1; }
deb="$(ls "$REPO"/build/tallowby_*_amd64.deb)"
say "built $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"
if lintian --allow-root --fail-on error "$deb" >"$WORK/lintian.log" 2>&1; then
  say "lintian: no errors ($(grep -c '^W:' "$WORK/lintian.log" || true) warnings)"
else
  cat "$WORK/lintian.log"
  exit 1
fi

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$WORK/apt.log" 2>&1 || { tail -n 30 "$WORK/apt.log"; exit 1; }
say "installed with apt"
command -v tallowby >/dev/null && command -v tallowby-batch >/dev/null
cd "$WORK"
tallowby-batch print /usr/share/tallowby/demo.gd6 /tmp/x.rtf --all
test -s /tmp/x.rtf
say "tallowby-batch printed the installed sample client"

cp /usr/share/tallowby/demo.gd6 /tmp/copy-of-demo.gd6
type="$(xdg-mime query filetype /tmp/copy-of-demo.gd6)"
[ "$type" = application/x-tallowby-client ] || { echo "file type: $type" >&2; exit 1; }
default="$(xdg-mime query default application/x-tallowby-client)"
[ "$default" = tallowby.desktop ] || { echo "default program: $default" >&2; exit 1; }
say "a client file is $type, opened by $default"

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$WORK/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$WORK/display")"
HOME="$WORK" tallowby /tmp/copy-of-demo.gd6 >"$WORK/app.log" 2>&1 &
app_pid=$!
shown=""
for _ in $(seq 60); do
  if xdotool search --onlyvisible --name '^copy-of-demo\.gd6$' >/dev/null 2>&1; then shown=yes; break; fi
  sleep 1
done
[ -n "$shown" ] || { echo "no window captioned copy-of-demo.gd6" >&2; cat "$WORK/app.log" >&2; exit 1; }
say "the installed program shows copy-of-demo.gd6"
kill -TERM "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null || true
app_pid=""

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tallowby >"$WORK/purge.log" 2>&1 || { tail -n 30 "$WORK/purge.log"; exit 1; }
if [ -e /usr/bin/tallowby ] || [ -e /usr/share/tallowby ] || [ -e /usr/share/applications/tallowby.desktop ]; then
  echo "the purge left files behind" >&2
  exit 1
fi
say "purged cleanly"
