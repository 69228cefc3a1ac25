// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// CSV as a spreadsheet or a learning platform writes it: fields separated by commas or by
// semicolons, quoted where needed with doubled quotes inside, lines ending in LF or CR LF; a
// quoted field may hold line ends. Read with the place of every field, so that a copy can
// change some fields and keep every other byte.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zindel {

// A table that is no CSV, at a line of the text (counted from 1), with a German clause.
class CsvError : public std::runtime_error {
public:
    CsvError(int line, const std::string& what) : std::runtime_error(what), line_(line) {}
    int Line() const { return line_; }

private:
    int line_;
};

struct CsvField {
    std::size_t begin = 0, end = 0; // the bytes of the field as written, quotes included
    std::string value;
};
struct CsvRow {
    std::vector<CsvField> fields;
    int line = 0; // where the row begins
};
struct CsvTable {
    char delimiter = ',';
    std::vector<CsvRow> rows;
};

// The rows of text from the byte at start on. The delimiter is the one that the first line
// uses more, outside quotes: semicolons or commas. Throws CsvError for a quote that is not
// closed or a field that goes on after its closing quote.
CsvTable ReadCsv(std::string_view text, std::size_t start = 0);

// A field as written into a table with this delimiter: quoted when it holds the delimiter, a
// quote or a line end. With formulas guarded, a field that begins like a formula (a file or a
// pupil may be named "=..." or "-...") gets a quote mark in front, as OWASP advises for CSV
// files, so that a spreadsheet shows it as text and never runs it.
std::string CsvText(std::string_view value, char delimiter, bool guardFormulas);

} // namespace zindel
