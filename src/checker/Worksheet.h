// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The grading worksheet that a learning platform gives for offline grading: a CSV table with a
// row per participant, read so that a copy can be written in which only the grades and the
// feedback of the participants with a submission differ, every other byte as it was.
#include "Check.h"
#include "Csv.h"
#include "Submissions.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zindel {

// A worksheet that cannot be filled, with a German message that says what to do.
class WorksheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What one participant's submission earned.
struct Grading {
    std::string number; // the participant's number
    int passed = 0;
    int cases = 0;
    std::string file;      // the program that counted; empty when none was handed in
    std::string failure;   // its first failing case, if any
    std::string noProgram; // what was handed in instead of a program
    int program = -1;      // the index of the program that counted
};

// The grading of each participant with a submission: their best program counts, the first of
// equals in the order of their files. A participant whose folder could not be read and who has
// no program has none.
std::vector<Grading> Gradings(const Submissions& submissions,
                              const std::vector<ProgramResult>& results, int cases);

class Worksheet {
public:
    // Reads a worksheet: UTF-8 with or without a byte order mark, fields separated by commas,
    // or by semicolons as a spreadsheet program saves it again in Germany (kept so), quoted
    // where needed, lines ending in LF or CR LF. Throws WorksheetError when it is not UTF-8, has
    // no identifier, grade or feedback column (English or German headers), a grade column
    // without the maximum after it, an identifier without a participant's number at its end, or
    // a number twice.
    explicit Worksheet(std::string text);

    bool Has(const std::string& number) const { return rows_.count(number) != 0; }

    // The worksheet with the gradings filled in: the grade is maximum × passed ÷ cases, rounded
    // half away from zero to two decimals with the maximum's decimal separator; the feedback is
    // a short German text as HTML.
    std::string Filled(const std::vector<Grading>& gradings) const;
    // The grade as Filled writes it, or nothing for a participant not in the sheet or an
    // assignment graded by feedback alone.
    std::optional<std::string> Grade(const Grading& grading) const;

private:
    void FindColumns();
    void CheckRows();

    std::string text_;
    CsvTable table_; // the header first
    std::size_t id_ = 0, grade_ = 0, feedback_ = 0;
    std::map<std::string, std::size_t> rows_; // the row of each participant's number
};

// The worksheet named name, given for these submissions: refused with a WorksheetError whose
// message names it when it cannot be read, when the submissions name no participant, or when
// none of their participants stands in it; each participant who handed in but is missing from
// it is named in the submissions' warnings.
Worksheet WorksheetFor(const std::string& name, std::string text, Submissions& submissions);

// The feedback for a grading, as plain German text.
std::string FeedbackText(const Grading& grading);

// The grade in hundredths: maximum × passed ÷ cases, rounded half away from zero.
std::int64_t GradeHundredths(std::int64_t maximumHundredths, int passed, int cases);

} // namespace zindel
