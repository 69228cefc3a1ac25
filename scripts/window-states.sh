#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Pictures of the real program's window in four states (just started, a failure report, the
# opcode menu, the help panel) under Xvfb on three screens, from build/tests/window_states,
# which this script does not build. Two builds that paint alike give the same files:
#
#   sh scripts/window-states.sh PROGRAM OUTDIR
#
# writes OUTDIR/1024x768/initial.png and so on. Two runs compare with diff -r OUTDIR1 OUTDIR2;
# pixel by pixel, should the PNGs be encoded differently, with /usr/bin/compare -metric AE.
set -eu
if [ $# -ne 2 ]; then
    echo "usage: window-states.sh PROGRAM OUTDIR" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
harness="$here/build/tests/window_states"
if [ ! -x "$harness" ]; then
    echo "window-states.sh: $harness is missing; build the target window_states" >&2
    exit 1
fi
for screen in 1024x768 800x600 640x480; do
    mkdir -p "$2/$screen"
    sh "$here/tests/with-x.sh" --screen "${screen}x24" -- "$harness" "$1" "$2/$screen"
    echo "$2/$screen"
done
