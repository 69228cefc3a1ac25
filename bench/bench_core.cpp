// SPDX-License-Identifier: GPL-3.0-or-later
// Steps per second of the machine core on a counting loop, without a window.
#include "Machine.h"
#include "MemoryView.h"

#include <benchmark/benchmark.h>

namespace {

void CountingLoop(benchmark::State& state) {
    zindel::MemoryView view;
    view.SetCellText(zindel::InstructionCell(1), "inc");
    view.SetCellText(zindel::OperandCell(1), "1");
    view.SetCellText(zindel::InstructionCell(2), "dec");
    view.SetCellText(zindel::OperandCell(2), "2");
    view.SetCellText(zindel::InstructionCell(3), "jmp");
    view.SetCellText(zindel::OperandCell(3), "1");
    zindel::Machine machine(view);
    std::int64_t steps = 0;
    for (auto _ : state) {
        machine.ExecuteStep();
        // Keep the counts far from the top of the range in a long run.
        if (++steps % 3000000 == 0) {
            view.SetRegisterText(1, "0");
            view.SetRegisterText(2, "0");
        }
    }
    state.counters["steps/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(CountingLoop)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
