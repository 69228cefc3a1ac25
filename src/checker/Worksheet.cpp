// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worksheet.h"

#include "Utf8.h"

#include <algorithm>
#include <optional>

namespace zindel {

namespace {

// The headers as the platform writes them in English and in German.
const std::vector<std::string> kIdentifier = {"Identifier", "ID"};
// Missing prints entry 1 as the main name and entry 0 in brackets, so each of these lists needs
// the English header first and the German one second.
const std::vector<std::string> kGrade = {"Grade", "Bewertung"};
const std::vector<std::string> kFeedback = {"Feedback comments", "Feedback als Kommentar"};

// Appended directly to a message, hence the leading semicolon.
const std::string kAgain = "; laden Sie die Bewertungstabelle aus derselben Aufgabe erneut "
                           "herunter";

std::string At(int line) {
    return "Zeile " + std::to_string(line) + ": ";
}

// The participant's number at the end of an identifier such as "Teilnehmer/in12345".
std::optional<std::string> NumberOf(const std::string& identifier) {
    // Walks back from the end over ASCII digits. "Teilnehmer/in12345" stops after the "n" and
    // gives "12345"; a text that does not end in a digit gives nothing. The number stays text, so
    // leading zeros count and its length has no limit.
    std::size_t digits = identifier.size();
    while (digits > 0 && identifier[digits - 1] >= '0' && identifier[digits - 1] <= '9')
        --digits;
    if (digits == identifier.size())
        return std::nullopt;
    return identifier.substr(digits);
}

struct Maximum {
    std::int64_t hundredths = 0;
    // Stands when the maximum is a whole number such as "100" and so shows no separator of its
    // own.
    char separator = '.';
};

// A maximum grade such as "10,00" or "10.00": at most nine digits before the separator and two
// after it.
std::optional<Maximum> MaximumOf(const std::string& text) {
    Maximum maximum;
    const auto separator = text.find_first_of(",.");
    const std::string whole = text.substr(0, separator);
    const std::string part = separator == std::string::npos ? "" : text.substr(separator + 1);
    const auto digits = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Nine digits at most keep std::stoll and the multiplication by 100 well inside 64 bits.
    // all_of accepts an empty string, so an empty whole part and a separator with nothing after it
    // ("10,") need their own tests. "1.000,00" fails too: it is split at the first separator,
    // which leaves "000,00" as the part.
    if (whole.empty() || whole.size() > 9 || part.size() > 2 || !digits(whole) || !digits(part) ||
        (separator != std::string::npos && part.empty()))
        return std::nullopt;
    if (separator != std::string::npos)
        maximum.separator = text[separator];
    // The part is padded on the right to two digits: "7,5" gives 700 + 50 = 750, not 705.
    maximum.hundredths = std::stoll(whole) * 100 +
                         (part.empty() ? 0 : std::stoll(part + std::string(2 - part.size(), '0')));
    return maximum;
}

// A row without any content: a blank line, or a spreadsheet's row of empty cells (";;;;"),
// which the platform's own import keeps and matches to no one.
bool Empty(const CsvRow& row) {
    return std::all_of(row.fields.begin(), row.fields.end(),
                       [](const CsvField& field) { return field.value.empty(); });
}

// Escapes in one pass over the input, so the "&" of an entity just written is never escaped again.
// The bytes of multi-byte UTF-8 characters take the default branch unchanged.
std::string Html(const std::string& text) {
    std::string html;
    for (const char c : text) {
        switch (c) {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        case '\'':
            html += "&#39;";
            break;
        default:
            html += c;
        }
    }
    return html;
}

// A header as a spreadsheet may have left it: blanks around it and the case of its letters do
// not count.
std::string Plain(const std::string& header) {
    const auto first = header.find_first_not_of(" \t");
    const auto last = header.find_last_not_of(" \t");
    // A header of nothing but blanks has no first character to cut from and becomes empty.
    std::string plain = first == std::string::npos ? "" : header.substr(first, last - first + 1);
    // Only ASCII letters are folded, without regard to the locale; the bytes of umlauts stay as
    // they are and must match exactly.
    for (char& c : plain)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return plain;
}

// The header is the outer loop, so the leftmost matching column wins, whichever of the names it
// bears.
std::optional<std::size_t> FindColumn(const std::vector<std::string>& header,
                                      const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < header.size(); ++i)
        for (const std::string& name : names)
            if (Plain(header[i]) == Plain(name))
                return i;
    return std::nullopt;
}

[[noreturn]] void Missing(const std::vector<std::string>& names, const std::string& what) {
    throw WorksheetError("in der Bewertungstabelle fehlt die Spalte „" + names[1] + "“ („" +
                         names[0] + "“)" + what);
}

// Needs no return after Missing, which always throws. The caller's text, what, ends the message
// with the advice for that column.
std::size_t Column(const std::vector<std::string>& header, const std::vector<std::string>& names,
                   const std::string& what) {
    if (const auto column = FindColumn(header, names))
        return *column;
    Missing(names, what);
}

} // namespace

// Needs cases above 0, as it is the divisor.
std::int64_t GradeHundredths(std::int64_t maximumHundredths, int passed, int cases) {
    // The product can outgrow 64 bits: a maximum of 999999999,99 is about 10^11 hundredths, and
    // times a large int that passes 9.2 × 10^18.
    __extension__ using Wide = __int128;
    const Wide numerator = Wide(maximumHundredths) * passed;
    // Adding half the divisor before the integer division rounds to the nearest; doubling both
    // sides keeps that half whole for odd cases. Maximum 100, 1 of 8 passed: (200 + 8) / 16 = 13
    // for the exact 12.5.
    return static_cast<std::int64_t>((2 * numerator + cases) / (2 * Wide(cases)));
}

std::string FeedbackText(const Grading& g) {
    // An empty file name is the sign that no program counted; then noProgram, if set, gives the
    // reason.
    if (g.file.empty()) {
        std::string text = g.noProgram.empty() ? "kein Programm abgegeben" : g.noProgram;
        // The first byte is overwritten, not converted, so a text in noProgram has to begin with
        // "k".
        text.front() = 'K';
        return text + ".";
    }
    std::string text = std::to_string(g.passed) + " von " + std::to_string(g.cases) +
                       (g.cases == 1 ? " Fall" : " Fällen") + " bestanden mit " + g.file + ".";
    if (!g.failure.empty())
        text += " Erster Fehler: " + g.failure + ".";
    return text;
}

// Indices in a participant's programs are used for both submissions.programs and results, so
// results must hold one entry per program in the same order.
std::vector<Grading> Gradings(const Submissions& submissions,
                              const std::vector<ProgramResult>& results, int cases) {
    std::vector<Grading> gradings;
    for (const Participant& p : submissions.participants) {
        Grading g{p.number, 0, cases, "", "", ""};
        if (p.programs.empty()) {
            // Without a grading, Filled leaves this participant's row untouched; a readable folder
            // without a program goes on and is graded with 0 passed.
            if (p.unreadable)
                continue;
            g.noProgram = NoProgram(p);
        } else {
            std::size_t best = p.programs.front();
            // The strict comparison keeps the earlier program on a tie: with 3, 5 and 5 passed,
            // the second counts.
            for (const std::size_t program : p.programs)
                if (results[program].passed > results[best].passed)
                    best = program;
            g.passed = results[best].passed;
            g.file = submissions.programs[best].file;
            g.program = static_cast<int>(best);
            if (!results[best].failures.empty())
                g.failure = results[best].failures.front();
        }
        gradings.push_back(std::move(g));
    }
    return gradings;
}

// The order matters: the encoding is checked before parsing, FindColumns needs the parsed header,
// and CheckRows needs the column indices. text_ is kept whole because Filled copies from it by the
// positions stored in the fields.
Worksheet::Worksheet(std::string text) : text_(std::move(text)) {
    if (FirstBadUtf8(text_) != text_.size())
        throw WorksheetError("die Bewertungstabelle ist nicht in UTF-8 geschrieben; laden Sie sie "
                             "erneut herunter oder speichern Sie sie als „CSV UTF-8“");
    try {
        // Reading starts after a byte order mark, which would otherwise stick to the first header
        // and keep it from matching. The mark stays in text_, so Filled writes it out again.
        table_ = ReadCsv(text_, text_.starts_with("\xEF\xBB\xBF") ? 3 : 0);
    } catch (const CsvError& e) {
        throw WorksheetError(At(e.Line()) + e.what() + kAgain);
    }
    if (table_.rows.empty())
        throw WorksheetError("die Bewertungstabelle ist leer" + kAgain);
    FindColumns();
    CheckRows();
}

void Worksheet::FindColumns() {
    std::vector<std::string> header;
    for (const CsvField& field : table_.rows.front().fields)
        header.push_back(field.value);
    // The identifier's header differs from one language of the platform to the next; where it
    // is not known, the first column is the identifier when each of its cells is a word that
    // ends in a number, such as "Teilnehmer/in12345".
    if (const auto id = FindColumn(header, kIdentifier)) {
        id_ = *id;
    } else {
        // A sheet with only a header offers no cells to judge by, so the guess is refused.
        bool identifiers = table_.rows.size() > 1;
        for (std::size_t r = 1; r < table_.rows.size() && identifiers; ++r) {
            const CsvRow& row = table_.rows[r];
            const std::string& cell = row.fields.front().value;
            if (Empty(row))
                continue;
            const auto number = NumberOf(cell);
            // Something must stand before the number: a column of bare numbers such as "12345" is
            // not taken for identifiers.
            identifiers = number && number->size() < cell.size();
        }
        if (!identifiers)
            Missing(kIdentifier, kAgain);
        id_ = 0;
    }
    grade_ = Column(header, kGrade,
                    "; die Aufgabe braucht eine Bewertung mit Punkten, dann die Tabelle erneut "
                    "herunterladen");
    feedback_ = Column(header, kFeedback,
                       "; schalten Sie in den Einstellungen der Aufgabe „Feedback als Kommentar“ "
                       "ein und laden Sie die Tabelle erneut herunter");
    // The maximum is found by position alone, as the column right after the grade; its header is
    // not compared.
    if (grade_ + 1 >= header.size())
        throw WorksheetError("in der Bewertungstabelle fehlt nach der Spalte „Bewertung“ die "
                             "Bestwertung" +
                             kAgain);
}

// Every participant's row: long enough, with an identifier, a maximum grade, and a number of
// its own.
void Worksheet::CheckRows() {
    const std::size_t columns = table_.rows.front().fields.size();
    // The highest index that is read, so a row needs one field more than this. With the identifier
    // at 0, the grade at 4 and the feedback at 9, that is max(0, 5, 9) = 9, and ten fields are
    // needed. Longer rows pass.
    const std::size_t needed = std::max({id_, grade_ + 1, feedback_});
    for (std::size_t r = 1; r < table_.rows.size(); ++r) {
        const CsvRow& row = table_.rows[r];
        if (Empty(row))
            continue;
        if (row.fields.size() <= needed)
            throw WorksheetError(At(row.line) + "die Zeile hat nur " +
                                 std::to_string(row.fields.size()) + " Spalten statt " +
                                 std::to_string(columns) + kAgain);
        const std::string& identifier = row.fields[id_].value;
        const auto number = NumberOf(identifier);
        if (!number)
            throw WorksheetError(At(row.line) + "„" + identifier +
                                 "“ ist keine Kennung wie „Teilnehmer/in12345“" + kAgain);
        // Grade dereferences MaximumOf for this cell without asking again, so a row that fails
        // here must never get into rows_.
        if (!MaximumOf(row.fields[grade_ + 1].value))
            throw WorksheetError(At(row.line) + "die Bestwertung „" + row.fields[grade_ + 1].value +
                                 "“ ist keine Zahl wie 10,00; nur eine Bewertung mit Punkten "
                                 "lässt sich eintragen");
        // emplace leaves an existing entry alone and returns it, which gives the message the
        // earlier row. The map holds indices into table_.rows; messages use row.line instead.
        const auto [before, added] = rows_.emplace(*number, r);
        if (!added)
            throw WorksheetError(At(row.line) + "die Kennung „" + identifier +
                                 "“ steht schon in Zeile " +
                                 std::to_string(table_.rows[before->second].line) + kAgain);
    }
}

Worksheet WorksheetFor(const std::string& name, std::string text, Submissions& submissions) {
    // Optional so that it can be constructed inside the try block and still be used after it.
    std::optional<Worksheet> worksheet;
    try {
        worksheet.emplace(std::move(text));
    } catch (const WorksheetError& e) {
        throw WorksheetError(name + ": " + e.what());
    }
    if (submissions.participants.empty())
        throw WorksheetError("Die Abgaben nennen keine Teilnehmer; geben Sie den Download aller "
                             "Abgaben derselben Aufgabe an, als ZIP-Datei oder ausgepackt");
    // One match is enough to accept the sheet; participants missing from it only add warnings.
    bool any = false;
    for (const Participant& p : submissions.participants) {
        if (worksheet->Has(p.number))
            any = true;
        else
            submissions.warnings.push_back(p.label + " (Nummer " + p.number +
                                           ") hat abgegeben, steht aber nicht in der "
                                           "Bewertungstabelle; dort fehlt die Bewertung");
    }
    if (!any)
        throw WorksheetError(name +
                             ": keine Teilnehmernummer der Abgaben steht in der Bewertungstabelle; "
                             "laden Sie Abgaben und Tabelle aus derselben Aufgabe herunter");
    // Dereferencing the optional gives an lvalue, so without std::move the whole table would be
    // copied.
    return std::move(*worksheet);
}

std::optional<std::string> Worksheet::Grade(const Grading& g) const {
    const auto at = rows_.find(g.number);
    if (at == rows_.end())
        return std::nullopt;
    // A maximum of 0 marks an assignment graded by feedback alone: any number written there
    // would be imported as a grade.
    const Maximum maximum = *MaximumOf(table_.rows[at->second].fields[grade_ + 1].value);
    if (maximum.hundredths == 0)
        return std::nullopt;
    const std::int64_t grade = GradeHundredths(maximum.hundredths, g.passed, g.cases);
    // The remainder loses its leading zero: 408 splits into "4" and "8", and the "0" added below
    // makes it "4,08".
    const std::string hundredths = std::to_string(grade % 100);
    // A semicolon sheet comes from a spreadsheet with a decimal comma, where "4.08" would be
    // read as a date, even when a maximum such as "100" shows no separator.
    const char separator = table_.delimiter == ';' ? ',' : maximum.separator;
    return std::to_string(grade / 100) + separator + (hundredths.size() == 1 ? "0" : "") +
           hundredths;
}

std::string Worksheet::Filled(const std::vector<Grading>& gradings) const {
    // Only what the check writes is new here; every other byte is the platform's own.
    const auto cell = [&](const std::string& value) {
        return CsvText(value, table_.delimiter, false);
    };
    struct Change {
        std::size_t begin, end;
        std::string bytes;
    };
    std::vector<Change> changes;
    for (const Grading& g : gradings) {
        const auto at = rows_.find(g.number);
        if (at == rows_.end())
            continue;
        const CsvRow& row = table_.rows[at->second];
        const CsvField& feedback = row.fields[feedback_];
        // The feedback is written even when Grade gives nothing; the grade cell then keeps its old
        // bytes.
        changes.push_back({feedback.begin, feedback.end, cell(Html(FeedbackText(g)))});
        if (const auto grade = Grade(g)) {
            const CsvField& field = row.fields[grade_];
            changes.push_back({field.begin, field.end, cell(*grade)});
        }
    }
    // The gradings come in the order of the submissions and the feedback column may stand before
    // the grade, while the copying below only moves forward.
    std::sort(changes.begin(), changes.end(),
              [](const Change& a, const Change& b) { return a.begin < b.begin; });
    std::string filled;
    std::size_t copied = 0;
    // Copies the bytes between the last change and this one, then the new cell in place of the
    // old. The ranges must not overlap, so gradings may name a participant's number only once.
    for (const Change& change : changes) {
        filled.append(text_, copied, change.begin - copied);
        filled += change.bytes;
        copied = change.end;
    }
    // The rest after the last change, or the whole text when nothing changed.
    filled.append(text_, copied);
    return filled;
}

} // namespace zindel
