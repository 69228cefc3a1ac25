// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DecodedProgram.h"
#include "Instructions.h"
#include "MachineObserver.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zindel {

// The register machine and the one owner of its state: the 93 cell texts as stored
// (Windows-1252 bytes), the eight registers and the counter. Front ends change it through its
// operations and follow it as its observers; none keeps a copy of its own.
class Machine {
public:
    // The program a new window shows: "stp" in row 1 and the row numbers; every register at 0
    // and the counter at row 1, or as start gives them.
    Machine() : Machine(DecodedProgram::State{}) {}
    explicit Machine(const DecodedProgram::State& start);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Observers hear of every change from then on, in the order they were added.
    void AddObserver(MachineObserver& observer) { observers_.push_back(&observer); }

    const std::string& Cell(int cell) const { return cells_[Index(cell)]; } // 1 to kCells
    // Replaces a cell's text, and tells so even when it stays; the step reads the new one from
    // the next step on.
    void SetCell(int cell, std::string text);

    std::int32_t Register(int reg) const { return state_.registers[Index(reg)]; } // 1 to 8
    std::int32_t ProgramCounter() const { return state_.programCounter; }

    // Executes the row the counter names and gives the instruction it executed; throws what
    // DecodedProgram::Step throws, and a failed step changes no register.
    Instruction Step() { return program_.Step(state_, broadcast_); }

    // One more match in a register, as a click on its count button puts it there. Throws
    // ERangeError at the largest value a register can hold.
    void AddMatch(int reg);

    // Every register to 0, the counter to row 1 and the pointer beside it.
    void Reset();

private:
    static std::size_t Index(int number) { return static_cast<std::size_t>(number - 1); }

    // Tells every observer, in turn.
    class Broadcast : public MachineObserver {
    public:
        explicit Broadcast(const std::vector<MachineObserver*>& to) : to_(to) {}
        void CellChanged(int cell) override;
        void RegisterChanged(int reg, std::int32_t from, std::int32_t to, Cause cause) override;
        void PointerMoved(int row) override;

    private:
        const std::vector<MachineObserver*>& to_;
    };

    std::array<std::string, kCells> cells_;
    DecodedProgram program_;
    DecodedProgram::State state_;
    std::vector<MachineObserver*> observers_;
    Broadcast broadcast_{observers_};
};

} // namespace zindel
