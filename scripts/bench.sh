#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs the benchmarks; they print figures and assert nothing. Takes about three
# minutes, and ten more for the browser edition's long run. Pass a number of seconds to shorten
# the runs of the stopped and running window and the browser edition's long run.
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-20}"
sh scripts/setup.sh libbenchmark-dev
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZINDEL_TESTS=OFF -DZINDEL_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)"
b=build-bench

echo "== machine core"
$b/bench/bench_core

echo "== zindel-run on a counting loop"
start=$(date +%s%N)
# The loop never halts: the run ends at the step limit, with exit status 3.
status=0
result=$($b/src/zindel-run/zindel-run --max-steps 20000000 bench/counting.zdl) || status=$?
end=$(date +%s%N)
steps=$(printf '%s\n' "$result" | sed -n 's/^steps=\([0-9]*\) .*/\1/p')
if [ "$status" -ne 3 ] || [ -z "$steps" ]; then
    echo "the run ended with status $status: $result"
    exit 1
fi
ms=$(( (end - start) / 1000000 ))
echo "$steps steps in $ms ms: $(( steps * 1000 / ms )) steps per second"

echo "== start-up and peak memory under Xvfb at 1024 x 768"
sh tests/with-x.sh $b/bench/bench_startup $b/src/app/zindel $b/bench/minimal_window 20

echo "== the window under Xvfb"
sh tests/with-x.sh $b/bench/bench_window all "$seconds"

echo "== soak of a million steps on the offscreen platform"
QT_QPA_PLATFORM=offscreen $b/bench/bench_window soak

echo "== the browser edition in headless Chromium"
sh scripts/bench-web.sh "${1:-600}"
