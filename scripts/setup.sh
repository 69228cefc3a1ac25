#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what a fresh Debian 12 machine lacks and builds the simulator into build/.
set -eu
cd "$(dirname "$0")/.."

PACKAGES="build-essential cmake qt6-base-dev qt6-qpa-plugins qt6-translations-l10n fonts-dejavu-core \
libgtest-dev libzip-dev \
xvfb xauth libx11-dev libxtst-dev $*"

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
