// SPDX-License-Identifier: GPL-3.0-or-later
// The machine without a window: steps per second of the machine stepping one at a time and of
// the same engine running unobserved, and the time of checking a class's programs against a task on
// all cores.
#include "Check.h"
#include "DecodedProgram.h"
#include "Machine.h"
#include "Task.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// inc 1, dec 2, jmp 1: a loop that never halts.
void WriteCountingProgram(zindel::Machine& machine) {
    machine.SetCell(zindel::InstructionCell(1), "inc");
    machine.SetCell(zindel::OperandCell(1), "1");
    machine.SetCell(zindel::InstructionCell(2), "dec");
    machine.SetCell(zindel::OperandCell(2), "2");
    machine.SetCell(zindel::InstructionCell(3), "jmp");
    machine.SetCell(zindel::OperandCell(3), "1");
}

// Steps one at a time, told to an observer, as a window steps.
void CountingLoop(benchmark::State& state) {
    zindel::Machine machine;
    WriteCountingProgram(machine);
    struct : zindel::MachineObserver {
    } nobody;
    machine.AddObserver(nobody);
    std::int64_t steps = 0;
    for (auto _ : state) {
        machine.Step();
        // Keep the counts far from the top of the range in a long run.
        if (++steps % 3000000 == 0)
            machine.Reset();
    }
    state.counters["steps/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(CountingLoop)->MinTime(2.0);

// Runs unobserved, as a checker runs.
void CountingLoopDecoded(benchmark::State& state) {
    zindel::Machine machine;
    WriteCountingProgram(machine);
    const zindel::DecodedProgram program([&](int cell) { return machine.Cell(cell); });
    constexpr std::uint64_t kPiece = 3000000;
    std::uint64_t steps = 0;
    for (auto _ : state) {
        zindel::DecodedProgram::State run; // counts far from the top of the range
        program.Run(run, kPiece);
        steps += run.steps;
    }
    state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(CountingLoopDecoded)->MinTime(2.0)->UseRealTime();

// Thirty programs in a folder of their own, each a copy of the sample or a loop without end.
class Class {
public:
    explicit Class(const std::string& sample) {
        folder_ = "/tmp/zindel-bench-class-" + std::to_string(getpid());
        std::filesystem::create_directory(folder_);
        for (int i = 0; i < 30; ++i) {
            files_.push_back(folder_ + "/pupil" + std::to_string(i) + ".zdl");
            std::filesystem::copy_file(sample, files_.back());
        }
    }
    ~Class() { std::filesystem::remove_all(folder_); }
    const std::vector<std::string>& Files() const { return files_; }

private:
    std::string folder_;
    std::vector<std::string> files_;
};

void Check(benchmark::State& state, const std::string& sample, const std::string& task) {
    const Class pupils(sample);
    const auto cases = zindel::ReadTask(task);
    std::size_t passed = 0;
    for (auto _ : state) {
        zindel::CheckProgress progress;
        for (const auto& result : zindel::CheckPrograms(cases, pupils.Files(), progress))
            passed += std::size_t(result.passed);
    }
    state.counters["runs"] = double(cases.size() * pupils.Files().size());
    benchmark::DoNotOptimize(passed);
}

void CheckOfAClass(benchmark::State& state) {
    Check(state, ZINDEL_EXAMPLES "/multiplizieren.zdl",
          "schritte 100000\nR1=0..6 R2=0..6 -> R3=R1*R2 R1=0\n");
}
BENCHMARK(CheckOfAClass)->Unit(benchmark::kMillisecond)->UseRealTime();

void CheckOfAClassThatNeverHalts(benchmark::State& state) {
    Check(state, ZINDEL_DATA "/schueler/endlos.zdl",
          "schritte 1000000\nR1=0..6 R2=0..6 -> R3=R1*R2 R1=0\n");
}
BENCHMARK(CheckOfAClassThatNeverHalts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
