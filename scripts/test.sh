#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up what is missing, builds, and runs every test: in the normal build, then the browser
# edition in headless Chromium, then the package through Debian's checks, then the fuzz targets
# briefly from their kept corpora, then every test again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh

ctest --test-dir build --output-on-failure --no-tests=error -j "$(nproc)"

# The browser edition: built into one file, then driven in headless Chromium.
sh scripts/web.sh
sh web/tests/run.sh

sh scripts/package.sh

sh scripts/fuzz.sh 20 check

# The leak checker reads its suppressions as the user a test's child runs as, who may not
# enter the folder the project lies in: a copy that every user can read.
suppressions=$(mktemp /tmp/zindel-lsan-XXXXXX.supp)
trap 'rm -f "$suppressions"' EXIT
cp tests/lsan.supp "$suppressions"
chmod 644 "$suppressions"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZINDEL_WERROR=ON -DZINDEL_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$(nproc)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$suppressions" \
    ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$(nproc)" \
    -E Desktop.wayland
# On Wayland, Qt loads Mesa's software renderer, which is unloaded at the end with a buffer of
# its own still held: the leak checker can then neither name nor suppress it. That test runs
# with every check but the one for leaks.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure --no-tests=error -R Desktop.wayland
