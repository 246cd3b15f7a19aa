#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: install the Debian packages that are missing, then
# configure and build into build/. Quiet, and fast when everything is already there.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

# Everything a Debian 12 minbase system lacks for building, testing and running. Installed
# without recommends, so every package a step needs is named here.
PACKAGES=(
  # the tool chain and the test and benchmark libraries
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  # Qt 6: widgets, UiTools (which needs the OpenGL modules), the X11 platform plugin, PDF view
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools libqt6opengl6-dev libgl-dev qt6-qpa-plugins
  qt6-pdf-dev qt6-svg-dev
  # the fonts the forms are measured and printed with
  fonts-liberation fonts-dejavu-core
  # a screen for the window tests, a hand to find windows on it, a window manager, and pgrep
  # for the random-input run
  xvfb xauth xdotool openbox procps
  # the accessibility check: a session bus (dbus-run-session), the accessibility bus and its
  # registry, and Debian's client library of the bus for /usr/bin/python3
  dbus dbus-daemon at-spi2-core python3-pyatspi python3-gi gir1.2-atspi-2.0
  # the word processor with a window (the desktop build and an X11 plug-in), its Python bridge
  # (the warm office process that converts to PDF), PDF tools
  libreoffice-writer libreoffice-gtk3 python3-uno poppler-utils
  # the PDF tests read outlines, metadata and tags back with pikepdf
  python3-pikepdf
  # the sanitizer and fuzz builds
  clang libclang-rt-14-dev
  # the package and the desktop files: their validators, the MIME and desktop databases
  lintian desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl
  # bank statements: the OFX library, and its ofxdump to read our OFX fixtures back
  libofx-dev ofx
  # the office calendar read back in the tests, as calendar programs read it
  python3-icalendar
  # the checker of the warm office's converter (a Python program)
  pyflakes3
)
# TLW_LOOK_TOOLS=1: also the tools for looking at the program as a user sees it (screenshots
# of a window with xwd and convert, PDFs in a viewer with an outline panel); no test needs them.
if [ "${TLW_LOOK_TOOLS:-0}" = 1 ]; then PACKAGES+=(x11-apps imagemagick mupdf); fi

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# shellcheck source=build_dir.sh
. "$ROOT/scripts/build_dir.sh"
# shellcheck disable=SC2086
ensure_configured "$ROOT" "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_EXTRA_ARGS:-}
build_quietly "$BUILD_DIR" "Build"
