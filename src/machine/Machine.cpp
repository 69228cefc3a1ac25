#include "Machine.h"

#include "Convert.h"
#include "Exceptions.h"

#include <limits>

namespace zindel {

namespace {

enum class Op { Jmp, Inc, Dec, Isz, Stp };

// Exact, case-sensitive comparison; any other text is a jump.
Op Decode(const std::string& text) {
    if (text == "inc")
        return Op::Inc;
    if (text == "dec")
        return Op::Dec;
    if (text == "isz")
        return Op::Isz;
    if (text == "stp")
        return Op::Stp;
    return Op::Jmp;
}

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// The lowest value whose decimal text TextToInt still reads.
constexpr std::int32_t kMin = -kMax;

} // namespace

int Machine::RegisterOperand(int row) const {
    const std::int32_t n = TextToInt(view_.CellText(OperandCell(row)));
    if (n < 1 || n > kRegisters)
        throw ERangeError("Register " + IntToText(n) +
                          " gibt es nicht; die Register hei\xDF"
                          "en 1 bis 8");
    return n;
}

void Machine::ExecuteStep() {
    const std::int32_t row = ProgramCounter;
    if (row < 1 || row > kRows)
        throw ERangeError("Zeile " + IntToText(row) +
                          " gibt es nicht; der Programmz\xE4hler muss auf eine Zeile von 1 bis 31 "
                          "zeigen");
    view_.MovePointer(0, row);

    // Each instruction reads and checks everything before it changes anything, so a failed
    // step leaves the machine as it was, with the pointer beside the failing row.
    switch (Decode(view_.CellText(InstructionCell(row)))) {
    case Op::Jmp:
        ProgramCounter = TextToInt(view_.CellText(OperandCell(row)));
        return;
    case Op::Stp:
        return;
    case Op::Inc: {
        const int n = RegisterOperand(row);
        const std::int32_t next = Incremented(n, TextToInt(view_.RegisterText(n)));
        ++ProgramCounter;
        view_.DrawMatch(n, next);
        view_.SetRegisterText(n, IntToText(next));
        return;
    }
    case Op::Dec: {
        const int n = RegisterOperand(row);
        const std::int32_t v = TextToInt(view_.RegisterText(n));
        if (v <= kMin)
            throw ERangeError("Register " + IntToText(n) + " kann nicht unter " + IntToText(kMin) +
                              " fallen");
        ++ProgramCounter;
        view_.EraseMatch(n, v);
        view_.SetRegisterText(n, IntToText(v - 1));
        return;
    }
    case Op::Isz: {
        const int n = RegisterOperand(row);
        const bool empty = TextToInt(view_.RegisterText(n)) == 0;
        ProgramCounter += empty ? 2 : 1;
        return;
    }
    }
}

std::int32_t Incremented(int reg, std::int32_t value) {
    if (value == kMax)
        throw ERangeError("Register " + IntToText(reg) +
                          " kann nicht \xFC"
                          "ber " +
                          IntToText(kMax) + " steigen");
    return value + 1;
}

void Machine::Reset() {
    for (int reg = 1; reg <= kRegisters; ++reg)
        view_.SetRegisterText(reg, "0");
    ProgramCounter = 1;
    view_.MovePointer(0, 1);
}

} // namespace zindel
