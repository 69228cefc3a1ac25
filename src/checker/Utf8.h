// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// UTF-8 as RFC 3629 defines it: no overlong forms, no surrogates (ED A0..BF), nothing beyond
// U+10FFFF (F4 90.. and the lead bytes F5 to FF).
#include <cstddef>
#include <string>
#include <string_view>

namespace zindel {

// The length of the well-formed character at the start of text, or 0 when none starts there.
std::size_t Utf8Length(std::string_view text);

// Where the first byte that is not well-formed UTF-8 stands, or text.size() when all are.
std::size_t FirstBadUtf8(std::string_view text);

// The text with a '?' for each control character but the tab (C0, DEL, C1) and each byte that
// is not well-formed UTF-8. Names and programs come from the pupils: shown raw on a terminal, a
// carriage return or an escape sequence in a file name could overwrite the lines of a check.
std::string ShownOnTerminal(std::string_view text);

} // namespace zindel
