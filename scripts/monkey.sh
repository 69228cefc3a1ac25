#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A long monkey run on a real X server: random use of the whole window for the given minutes
# (default 30), in a sandbox, with actions per second and resident memory at the start and the
# end. Pass a seed as the second argument to replay a run.
set -eu
cd "$(dirname "$0")/.."
minutes="${1:-30}"
seed="${2:-}"
sh scripts/setup.sh
seconds=$((minutes * 60))
sh tests/with-x.sh build/tests/monkey --xcb \
    --actions 100000000 --seconds "$seconds" --timeout $((seconds + 300)) \
    ${seed:+--seed "$seed"} examples
