#!/bin/sh
# Builds and runs the benchmarks; they print figures and assert nothing.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh libbenchmark-dev
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZINDEL_TESTS=OFF -DZINDEL_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)"
build-bench/bench/bench_core
