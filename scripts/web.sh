#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the browser edition into build-web/zindel.html: the machine, the program file format
# and the box painter compiled to WebAssembly by Debian's emscripten and put into one HTML
# file with the page. Needs emscripten (scripts/setup.sh installs it).
set -eu
cd "$(dirname "$0")/.."
# emcc runs on the Node it finds first; one from outside Debian does not search Debian's
# module folder, where emscripten's acorn lies.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake cmake -S web -B build-web -DZINDEL_WERROR=ON >/dev/null
cmake --build build-web -j "$(nproc)"
for page in zindel pruefen; do echo "build-web/$page.html: $(wc -c <build-web/$page.html) bytes"; done
