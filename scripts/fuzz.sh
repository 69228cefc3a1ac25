#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for the given seconds (default 60),
# growing the corpora in fuzz/corpus.
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-60}"
sh scripts/setup.sh clang libclang-rt-14-dev

CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINDEL_GUI=OFF \
    -DZINDEL_TESTS=OFF -DZINDEL_FUZZ=ON -DZINDEL_SANITIZE=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)"
for target in fuzz_texttoint fuzz_reader; do
    mkdir -p "fuzz/corpus/$target"
    "build-fuzz/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        "fuzz/corpus/$target"
done
