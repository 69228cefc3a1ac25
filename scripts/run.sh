#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up what is missing, builds, and starts the simulator.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
exec build/src/app/zindel
