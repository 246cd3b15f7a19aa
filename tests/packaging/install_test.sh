#!/usr/bin/env bash
# The install tree: `cmake --install` into a fresh prefix gives both programs, the data found
# from where they are installed, the desktop entry, icons, file types, metainfo and manual
# pages; the file types are recognised by name and by the first line.
#   install_test.sh BUILD_DIR
set -uo pipefail
BUILD="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
P="$WORK/prefix"
passed=0
failed=0
check() {
  local what="$1"
  shift
  if "$@" >"$WORK/out" 2>&1; then passed=$((passed + 1)); else echo "FAILED: $what" >&2; cat "$WORK/out" >&2; failed=$((failed + 1)); fi
}
cmake --install "$BUILD" --prefix "$P" >/dev/null

for f in bin/tallowby bin/tallowby-batch share/tallowby/default.gd6 share/tallowby/demo.gd6 share/tallowby/tlw6.pdf share/tallowby/office_converter.py \
         share/tallowby/PSF/page1.ui share/tallowby/RTF/PAGE1.RTF share/tallowby/DAT/PAGE1.DAT \
         share/tallowby/help/tlw6/default.htm share/applications/tallowby.desktop \
         share/icons/hicolor/scalable/apps/tallowby.svg share/icons/hicolor/48x48/apps/tallowby.png \
         share/icons/hicolor/256x256/apps/tallowby.png share/mime/packages/tallowby.xml \
         share/metainfo/com.merrowdale.Tallowby.metainfo.xml share/man/man1/tallowby.1.gz \
         share/man/man1/tallowby-batch.1.gz share/doc/tallowby/copyright; do
  check "installed: $f" test -s "$P/$f"
done
check "the picture tool's screenshot is installed" test -s "$P/share/tallowby/screenshots/general-information.png"

# The installed batch program finds its data from where it is installed, whatever the folder.
cd "$WORK"
check "installed batch prints the sample client" "$P/bin/tallowby-batch" print "$P/share/tallowby/demo.gd6" "$WORK/job.rtf" --all
check "the job is a document" grep -q 'rtf1' "$WORK/job.rtf"

check "the desktop entry is valid" desktop-file-validate "$P/share/applications/tallowby.desktop"
check "the metainfo is valid" appstreamcli validate --no-net "$P/share/metainfo/com.merrowdale.Tallowby.metainfo.xml"
check "the manual pages read" sh -c "zcat '$P/share/man/man1/tallowby-batch.1.gz' | grep -q 'EXIT STATUS'"

# The file types, by name and by the first line.
check "the MIME database builds" update-mime-database "$P/share/mime"
cp "$P/share/tallowby/demo.gd6" "$WORK/Client.gd6"
cp "$P/share/tallowby/demo.gd6" "$WORK/client-without-extension"
printf 'TLW5\r\n' >"$WORK/Old.gd5"
type_of() { XDG_DATA_DIRS="$P/share:/usr/share" XDG_DATA_HOME="$WORK/none" mimetype -b "$1"; }
check "a .gd6 file is a client file" test "$(type_of "$WORK/Client.gd6")" = application/x-tallowby-client
check "a client file under another name is known by its first line" \
  test "$(type_of "$WORK/client-without-extension")" = application/x-tallowby-client
check "a .gd5 file is a previous-version client file" test "$(type_of "$WORK/Old.gd5")" = application/x-tallowby-client-gd5

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
