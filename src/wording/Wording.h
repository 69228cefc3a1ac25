// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the simulator says to its users beside the machine's own messages, in UTF-8: the help
// text and what a screen reader hears of the controls and of a change. The window and the
// browser edition say the same words, so both take them from here.
#include <array>
#include <string>
#include <string_view>

namespace zindel {

// The text of the help panel, as the window shows it when "Hilfe!" is pressed.
extern const std::string_view kHelpText;

// The opcode menu's items, in its order.
inline constexpr std::array<std::string_view, 5> kOpcodeMenuWords{"dec", "inc", "isz", "jmp",
                                                                  "stp"};

// The description of the three cells of the row the pointer stands beside.
inline constexpr std::string_view kPointerHere = "Zeiger steht hier";

// A count as it is spoken, from the caption of its count button: "5 Streichhölzer",
// "1 Streichholz", "minus 1 Streichholz"; a caption that is no whole number is spoken as it is.
std::string MatchesText(std::string_view caption);
std::string RegisterBoxName(int reg, std::string_view caption); // "Register 3: 5 Streichhölzer"
std::string CountButtonName(int reg, std::string_view caption); // and what a press does
std::string NumberButtonName(int reg);                          // "Register 3"
std::string PointerAnnouncement(int row);                       // "Zeiger in Zeile 3"
std::string SpeedDescription(int milliseconds);                 // "55 Millisekunden je Schritt"

} // namespace zindel
