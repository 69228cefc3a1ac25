// SPDX-License-Identifier: GPL-3.0-or-later
#include "Instructions.h"

#include "Convert.h"
#include "Cp1252.h"
#include "Exceptions.h"

namespace zindel {

// Words the failures of a step in German and turns cell texts into instructions. Three helpers
// throw at once, while NoSuchRegisterMessage only returns its text and leaves the throwing to its
// caller.
void FailNoSuchRow(std::int32_t row) {
    // The suffix on the last piece covers the whole joined literal, including the umlaut in the
    // piece before it.
    throw ERangeError("Zeile " + IntToText(row) +
                      " gibt es nicht; der Programmzähler muss auf eine Zeile von 1 bis 31 "
                      "zeigen"_cp1252);
}

std::string NoSuchRegisterMessage(std::int32_t reg) {
    return "Register " + IntToText(reg) + " gibt es nicht; die Register heißen 1 bis 8"_cp1252;
}

void FailRegisterAboveRange(int reg) {
    throw ERangeError("Register " + IntToText(reg) + " kann nicht über "_cp1252 +
                      IntToText(kRegisterMax) + " steigen");
}

void FailRegisterBelowRange(int reg) {
    throw ERangeError("Register " + IntToText(reg) + " kann nicht unter " +
                      IntToText(kRegisterMin) + " fallen");
}

Instruction Decode(const std::string& text) {
    if (text == "inc")
        return Instruction::Inc;
    if (text == "dec")
        return Instruction::Dec;
    if (text == "isz")
        return Instruction::Isz;
    if (text == "stp")
        return Instruction::Stp;
    // An empty cell or "INC" matches no word and ends here, so decoding never fails.
    return Instruction::Jmp;
}

} // namespace zindel
