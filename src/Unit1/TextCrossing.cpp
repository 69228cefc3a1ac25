// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextCrossing.h"

#include "Cp1252.h"

#include <QList>

namespace zindel {

// Converts one character at a time in both directions, so the QString has as many QChars as the
// text has bytes.
QString ToQString(std::string_view cp1252) {
    QString out(static_cast<qsizetype>(cp1252.size()), Qt::Uninitialized);
    QChar* data = out.data();
    for (const char c : cp1252)
        *data++ = QChar(Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string ToCp1252(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    // Going by code points converts a surrogate pair once, not as two halves.
    for (const char32_t c : text.toUcs4())
        out += UnicodeToCp1252(c);
    return out;
}

} // namespace zindel
