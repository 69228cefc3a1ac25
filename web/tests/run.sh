#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the browser edition's tests on build-web/zindel.html, opened from disk in Debian's
# headless Chromium, with the pinned driver; home and temporary files in a folder of their own.
set -eu
cd "$(dirname "$0")/.."
npm ci --no-audit --no-fund --loglevel=error
scratch=$(mktemp -d /tmp/zindel-web-tests-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
HOME="$scratch" TMPDIR="$scratch" node --test tests/*.test.mjs
