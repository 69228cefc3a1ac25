// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace zindel {

// The one crossing between the machine's Windows-1252 texts and the widgets' strings.
QString ToQString(std::string_view cp1252);
std::string ToCp1252(const QString& text);

} // namespace zindel
