#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what a fresh Debian 12 machine lacks and builds the simulator into build/. Emscripten
# is for the browser edition (scripts/web.sh); Chromium, Firefox ESR and WebKitGTK's WebDriver
# with its MiniBrowser are the engines its tests run in; Orca is the screen reader that hears
# the page.
set -eu
cd "$(dirname "$0")/.."

# The tests on real display servers: Xvfb with xauth and the X tools (xprop, xdpyinfo);
# openbox as the window manager; Weston with Qt's Wayland platform; ImageMagick to read the
# screen as shown; the desktop entry's validator.
PACKAGES="build-essential cmake qt6-base-dev qt6-qpa-plugins qt6-translations-l10n fonts-dejavu-core \
libgtest-dev libzip-dev libfontconfig-dev \
xvfb xauth x11-utils libx11-dev libxtst-dev openbox weston qt6-wayland imagemagick \
desktop-file-utils dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0 \
emscripten binaryen chromium firefox-esr webkit2gtk-driver orca $*"
# The browser tests' driver runs on Node with npm. Debian's nodejs conflicts with its npm where
# another Node is installed: the Node and npm that are there are used, Debian's only where none
# is.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    PACKAGES="$PACKAGES nodejs npm"
fi

missing=""
for package in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $package"
done
if [ -n "$missing" ]; then
    echo "Installiere:$missing"
    if [ "$(id -u)" -eq 0 ]; then
        SUDO=""
    else
        SUDO="sudo"
    fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINDEL_WERROR=ON >/dev/null
cmake --build build -j "$(nproc)"
