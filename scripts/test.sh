#!/bin/sh
# Sets up what is missing, builds, and runs every test: once in the normal build and once
# built with AddressSanitizer and UndefinedBehaviorSanitizer, and then the fuzz targets briefly.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh

ctest --test-dir build --output-on-failure -j "$(nproc)"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZINDEL_WERROR=ON -DZINDEL_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$(nproc)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp" \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)"

# The fuzz targets, briefly, from the kept corpora.
sh scripts/fuzz.sh 20 check
