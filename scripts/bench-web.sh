#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Figures of the browser edition in headless Chromium: the file's size, the first painted
# frame against an empty page, a step with its repaint, the pacing at 50 ms and the memory
# after a long run (seconds as the argument, 600 by default); then the class checker's page
# against zindel-run on the same downloads. Prints figures, checks nothing.
set -eu
cd "$(dirname "$0")/.."
sh scripts/web.sh >/dev/null
cd web
npm ci --no-audit --no-fund --loglevel=error
node bench.mjs "${1:-600}"
node bench-pruefen.mjs
