// SPDX-License-Identifier: GPL-3.0-or-later
#include "Csv.h"

namespace zindel {

// Splits CSV text into rows whose fields remember their byte positions, and writes single fields.
// ReadCsv goes over the first line once to choose the delimiter, then over the whole text to split
// it, and throws CsvError for faulty quoting. CsvText quotes by the same rules that ReadCsv
// undoes.
CsvTable ReadCsv(std::string_view text, std::size_t start) {
    CsvTable table;
    int commas = 0, semicolons = 0;
    bool quoted = false;
    for (std::size_t k = start; k < text.size() && (quoted || (text[k] != '\n' && text[k] != '\r'));
         ++k) {
        // A doubled quote flips this twice, so delimiters inside quotes stay uncounted.
        quoted ^= text[k] == '"';
        commas += !quoted && text[k] == ',';
        semicolons += !quoted && text[k] == ';';
    }
    // A tie, also none of either, gives the comma.
    const char delimiter = table.delimiter = semicolons > commas ? ';' : ',';
    const auto endsField = [&](std::size_t at) {
        return at == text.size() || text[at] == delimiter || text[at] == '\r' || text[at] == '\n';
    };

    int line = 1;
    std::size_t i = start;
    const std::size_t n = text.size();
    // A final line break adds no row, while a blank line gives one empty field.
    while (i < n) {
        CsvRow row;
        row.line = line;
        for (;;) {
            CsvField field;
            field.begin = i;
            if (i < n && text[i] == '"') {
                for (++i;; ++i) {
                    if (i == n)
                        throw CsvError(row.line, "ein Anführungszeichen wird nicht geschlossen");
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            field.value += '"';
                            ++i;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // Quoted line breaks move line on; row.line stays at the row's start.
                    line += text[i] == '\n';
                    field.value += text[i];
                }
                if (!endsField(i))
                    throw CsvError(line, "nach einem Anführungszeichen geht das Feld weiter");
            } else {
                while (!endsField(i))
                    field.value += text[i++];
            }
            // The span from begin to end includes the quotes, unlike value.
            field.end = i;
            row.fields.push_back(std::move(field));
            if (i < n && text[i] == delimiter) {
                ++i;
                continue;
            }
            break;
        }
        // CR, LF and CR LF each end one row.
        if (i < n && text[i] == '\r')
            ++i;
        if (i < n && text[i] == '\n')
            ++i;
        ++line;
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::string CsvText(std::string_view value, char delimiter, bool guardFormulas) {
    const bool formula = guardFormulas && !value.empty() &&
                         std::string_view("=+-@\t\r").find(value[0]) != std::string_view::npos;
    if (!formula &&
        value.find_first_of(std::string{delimiter, '"', '\r', '\n'}) == std::string_view::npos)
        return std::string(value);
    // With the guard, =1+1 becomes "'=1+1", which a spreadsheet takes as text.
    std::string quoted = formula ? "\"'" : "\"";
    for (const char c : value) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

} // namespace zindel
