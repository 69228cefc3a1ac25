#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs each for the given seconds (default 60).
# New inputs that reach new code are added to fuzz/corpus; with "check" as the second
# argument they are only tried, and the corpus stays as it is (so the tests use it).
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-60}"
mode="${2:-grow}"
sh scripts/setup.sh clang libclang-rt-14-dev

CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINDEL_GUI=OFF \
    -DZINDEL_TESTS=OFF -DZINDEL_FUZZ=ON -DZINDEL_SANITIZE=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)"
# The reader takes files in pieces of 64 KiB: its inputs reach well past the first edge.
for target in fuzz_texttoint:4096 fuzz_reader:262144 fuzz_decoded:4096; do
    name="${target%%:*}"
    corpus="fuzz/corpus/$name"
    mkdir -p "$corpus"
    set -- -max_total_time="$seconds" -max_len="${target#*:}" -timeout=10 -print_final_stats=1
    if [ "$mode" = check ]; then
        fresh=$(mktemp -d)
        "build-fuzz/fuzz/$name" "$@" "$fresh" "$corpus"
        rm -rf "$fresh"
    else
        "build-fuzz/fuzz/$name" "$@" "$corpus"
    fi
done
