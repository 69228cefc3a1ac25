// SPDX-License-Identifier: GPL-3.0-or-later
#include "Wording.h"

#include <charconv>
#include <cstdint>

namespace zindel {

// The runs of blanks are part of it.
const std::string_view kHelpText =
    "\n"
    "Die Befehle des Zindel Computers:\n"
    "\n"
    "   jmp XX :   Setze Programmzähler auf Befehl Nr. XX         (jmp=jump).\n"
    "               \n"
    "   dec YY:   Entferne Streichholz aus Register Nr. YY         (dcrementiere)\n"
    "                   und gehe zum nächsten Befehl.\n"
    "\n"
    "    inc YY:   Lege ein Streichholz in Register Nr. YY            (incrementiere)\n"
    "                  und gehe zum nächsten Befehl.\n"
    "\n"
    "    isz YY:   Prüfe Register YY .                           (is zero ?)\n"
    "                  Wenn es nicht leer ist, gehe zum nächsten Befehl,\n"
    "                  wenn  es leer ist, zum übernächsten.\n"
    "\n"
    "    stp:          Stop!";

// from_chars must take up the whole caption: "12a" and "+5" come back unchanged, and so does a
// number that does not fit 64 bits.
std::string MatchesText(std::string_view caption) {
    std::int64_t count = 0;
    const char* end = caption.data() + caption.size();
    const auto [at, error] = std::from_chars(caption.data(), end, count);
    if (caption.empty() || error != std::errc{} || at != end)
        return std::string(caption);
    // The sign is taken off in unsigned arithmetic, because the lowest std::int64_t has no
    // positive counterpart and negating it as a signed number would overflow. For "-1" the
    // magnitude is 1, which selects the singular, "minus 1 Streichholz"; 0 takes the plural.
    const std::uint64_t magnitude =
        count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    return (count < 0 ? "minus " : "") + std::to_string(magnitude) +
           (magnitude == 1 ? " Streichholz" : " Streichhölzer");
}

std::string RegisterBoxName(int reg, std::string_view caption) {
    return "Register " + std::to_string(reg) + ": " + MatchesText(caption);
}

// Builds on RegisterBoxName, so that the button is spoken like its box and then says what a press
// does: caption "5" on register 3 gives "Register 3: 5 Streichhölzer, ein Streichholz dazulegen".
std::string CountButtonName(int reg, std::string_view caption) {
    return RegisterBoxName(reg, caption) + ", ein Streichholz dazulegen";
}

std::string NumberButtonName(int reg) {
    return "Register " + std::to_string(reg);
}

std::string PointerAnnouncement(int row) {
    return "Zeiger in Zeile " + std::to_string(row);
}

std::string SpeedDescription(int milliseconds) {
    return std::to_string(milliseconds) + " Millisekunden je Schritt";
}

} // namespace zindel
