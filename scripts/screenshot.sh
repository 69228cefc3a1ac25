#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the README's picture anew from the real program under Xvfb at 1024 x 768: the
# multiplication sample loaded, 3 times 4 set up and a few steps taken. Writes
# docs/screenshot.png.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
mkdir -p docs
sh tests/with-x.sh build/tests/readme_screenshot build/src/app/zindel examples/multiplizieren.zdl \
    docs/screenshot.png
echo "docs/screenshot.png"
