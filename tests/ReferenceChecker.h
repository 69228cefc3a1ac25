// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The checker's rules written out plainly, sharing no code with the program: how a task file's
// lines become cases, how a program runs, and what `zindel-run pruefen` says of it. The oracle
// that the checker is held against, as ReferenceLines is for the reader of program files.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

using Registers = std::array<std::int32_t, 8>;

// One run to check. Task() works out the expected values from the start values, before a program
// runs. They are wider than a register, so an expectation beyond 32 bits is kept as it is and
// fails to match.
struct Case {
    std::vector<std::pair<int, std::int32_t>> named;    // register 1 to 8 and start value
    std::vector<std::pair<int, std::int64_t>> expected; // register 1 to 8 and value
    // Register n sits at index n - 1; registers that the task line does not name stay 0.
    Registers start{};
    std::uint64_t limit = 1000000;
};

// Any text the reference does not take; the tests give it only well-formed tasks.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Lowers A to Z by hand, so the result does not depend on the locale and other bytes pass
// unchanged.
inline std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return out;
}

// An expression read and worked out at once, over the start values.
class Evaluator {
public:
    // Keeps a view of the text and a reference to the start values, so both must outlive the
    // evaluator.
    Evaluator(std::string_view text, const Registers& start) : s_(text), start_(start) {}

    // Lowest level of a recursive descent: Sum calls Product, Product calls Unary, and Unary comes
    // back to Sum inside parentheses. Working out the value in the loop groups to the left: 7-2-1
    // gives 5, then 4. It returns at the first thing that is neither + nor -, without demanding
    // the end of the text.
    std::int64_t Sum() {
        std::int64_t value = Product();
        for (;;) {
            if (Take('+'))
                Checked(__builtin_add_overflow(value, Product(), &value));
            else if (Take('-'))
                Checked(__builtin_sub_overflow(value, Product(), &value));
            else
                return value;
        }
    }
    // Skips blanks first, so that the caller resumes at the next name or at the very end of the
    // text.
    std::size_t Position() {
        Blanks();
        return i_;
    }

private:
    std::int64_t Product() {
        std::int64_t value = Unary();
        for (;;) {
            if (Take('*')) {
                Checked(__builtin_mul_overflow(value, Unary(), &value));
            } else if (Take('/') || Take('%')) {
                // Take has already moved past the sign, so the one it took is just behind i_.
                const bool quotient = s_[i_ - 1] == '/';
                const std::int64_t divisor = Unary();
                // Both divisions are undefined in C++: by 0, and INT64_MIN by -1, whose quotient
                // does not fit 64 bits. The same holds for %.
                if (divisor == 0 || (divisor == -1 && value == INT64_MIN))
                    throw Refused("division");
                value = quotient ? value / divisor : value % divisor;
            } else {
                return value;
            }
        }
    }
    std::int64_t Unary() {
        // A sign covers just the factor after it and may repeat: --3 is 3, and -2*3 is (-2)*3.
        if (Take('-')) {
            const std::int64_t value = Unary();
            if (value == INT64_MIN)
                throw Refused("overflow");
            return -value;
        }
        if (Take('+'))
            return Unary();
        if (Take('(')) {
            const std::int64_t value = Sum();
            Need(')');
            return value;
        }
        Blanks();
        // i_ does not pass the end of the text, so substr cannot throw; an empty rest falls
        // through to Digits, which refuses it.
        const std::string_view rest = s_.substr(i_);
        const std::string word = Lower(rest.substr(0, 3));
        if (word == "min" || word == "max") {
            const bool smaller = word == "min";
            i_ += 3;
            Need('(');
            const std::int64_t a = Sum();
            Need(',');
            const std::int64_t b = Sum();
            Need(')');
            return smaller ? (a < b ? a : b) : (a > b ? a : b);
        }
        if (!rest.empty() && (rest[0] == 'R' || rest[0] == 'r')) {
            ++i_;
            // Digits skips no blanks, so the number must follow the letter directly: "R 1" is
            // refused.
            const std::int64_t reg = Digits();
            if (reg < 1 || reg > 8)
                throw Refused("register");
            return start_[static_cast<std::size_t>(reg - 1)];
        }
        return Digits();
    }
    std::int64_t Digits() {
        if (i_ >= s_.size() || s_[i_] < '0' || s_[i_] > '9')
            throw Refused("no number at " + std::to_string(i_));
        std::int64_t value = 0;
        for (; i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9'; ++i_) {
            // Both steps are checked, so a number too long for 64 bits is refused instead of
            // wrapping.
            Checked(__builtin_mul_overflow(value, 10, &value));
            Checked(__builtin_add_overflow(value, s_[i_] - '0', &value));
        }
        return value;
    }
    static void Checked(bool overflowed) {
        if (overflowed)
            throw Refused("overflow");
    }
    void Blanks() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t'))
            ++i_;
    }
    // Takes c after optional blanks. On a mismatch just the blanks are gone, so the caller can try
    // the next alternative.
    bool Take(char c) {
        Blanks();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void Need(char c) {
        if (!Take(c))
            throw Refused(std::string("expected ") + c);
    }

    std::string_view s_;
    std::size_t i_ = 0;
    const Registers& start_;
};

// The cases of a task file: each line a case or a range of them, the first range changing
// slowest; "schritte N" sets the limit for the lines after it; '#' starts a comment.
inline std::vector<Case> Task(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<Case> cases;
    std::uint64_t limit = 1000000;
    while (!text.empty()) {
        std::string line(text.substr(0, text.find('\n')));
        // Must come before the comment is cut off, as it needs the full length of the line. The
        // last line may lack a newline, hence the cap at what is left.
        text.remove_prefix(std::min(text.size(), line.size() + 1));
        line = line.substr(0, line.find('#'));
        // Tabs and the carriage return of a CRLF line become blanks, so the code below looks for
        // one kind of blank.
        for (char& c : line)
            c = c == '\t' || c == '\r' ? ' ' : c;
        const auto first = line.find_first_not_of(' ');
        if (first == std::string::npos)
            continue;
        line = line.substr(first);
        if (Lower(line.substr(0, 8)) == "schritte") {
            limit = std::stoull(line.substr(8));
            continue;
        }
        const auto arrow = line.find("->");
        if (arrow == std::string::npos)
            throw Refused("no arrow");
        // Start values: "Rn = a" or "Rn = a .. b", blanks allowed around '=' and '..'.
        struct Range {
            int reg;
            std::int64_t from, to;
        };
        std::vector<Range> ranges;
        // Without blanks the start values are one run of text, such as R1=1..3R2=5. stoll tells
        // how many characters it used: for R1, eq is 2 and used is 1, so i becomes 4, where the
        // dots are; after the 3 it is 7, at the next R.
        std::string left;
        for (const char c : line.substr(0, arrow))
            if (c != ' ')
                left += c;
        for (std::size_t i = 0; i < left.size();) {
            if (left[i] != 'R' && left[i] != 'r')
                throw Refused("start value");
            const std::size_t eq = left.find('=', i);
            Range r{std::stoi(left.substr(i + 1, eq - i - 1)), 0, 0};
            std::size_t used = 0;
            r.from = std::stoll(left.substr(eq + 1), &used);
            i = eq + 1 + used;
            r.to = r.from;
            if (left.compare(i, 2, "..") == 0) {
                r.to = std::stoll(left.substr(i + 2), &used);
                i += 2 + used;
            }
            ranges.push_back(r);
        }
        // Expected values: "Rn =" and an expression, up to where the expression ends.
        const std::string right = line.substr(arrow + 2);
        // The current value of each range, turned like the digits of a counter.
        std::vector<std::int64_t> at;
        for (const Range& r : ranges)
            at.push_back(r.from);
        for (;;) {
            Case c;
            c.limit = limit;
            // The start values are complete before an expression is read, since it may name a
            // register from anywhere in the line. If a register is named twice, the later value
            // counts.
            for (std::size_t k = 0; k < ranges.size(); ++k) {
                c.named.emplace_back(ranges[k].reg, static_cast<std::int32_t>(at[k]));
                c.start[static_cast<std::size_t>(ranges[k].reg - 1)] =
                    static_cast<std::int32_t>(at[k]);
            }
            // Nothing separates the expressions. In "R1 = 2 + 3 R2 = 4" the evaluator reads 5 and
            // stops at the R, as no operator precedes it; Position() then gives the start of the
            // next name.
            for (std::string_view rest = right;;) {
                const std::size_t name = rest.find_first_not_of(' ');
                if (name == std::string_view::npos)
                    break;
                const std::size_t eq = rest.find('=');
                int reg = 0;
                for (const char ch : rest.substr(name + 1, eq - name - 1))
                    if (ch != ' ')
                        reg = reg * 10 + (ch - '0');
                rest.remove_prefix(eq + 1);
                Evaluator e(rest, c.start);
                c.expected.emplace_back(reg, e.Sum());
                rest.remove_prefix(e.Position());
            }
            cases.push_back(std::move(c));
            // Goes to the next combination from the last range backwards: a range at its end
            // returns to its start and carries to the one before. R1=1..2 R2=5..6 gives 1,5 then
            // 1,6 then 2,5 then 2,6. Without ranges k is 0 at once, so the line makes one case.
            // The end is found by equality, so a range must not end below its start.
            std::size_t k = ranges.size();
            while (k > 0 && at[k - 1] == ranges[k - 1].to) {
                at[k - 1] = ranges[k - 1].from;
                --k;
            }
            if (k == 0)
                break;
            ++at[k - 1];
        }
    }
    return cases;
}

// The number a text denotes, as a program cell or a register reads it, or nothing.
inline std::optional<std::int32_t> Number(std::string_view text) {
    // Leading blanks are skipped, but a trailing one makes the text no number, as it is not a
    // digit.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::string_view rest = text.substr(i);
    if (!rest.empty() && rest[0] == '$') {
        rest.remove_prefix(1);
        // Leading zeros count toward the 64 digits, so a longer text is refused even if its value
        // would fit.
        if (rest.empty() || rest.size() > 64)
            return std::nullopt;
        std::uint64_t value = 0;
        for (const char c : rest) {
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            // The bound is tested after each digit, so value stays within 32 bits and the next
            // multiplication cannot overflow 64.
            if (digit < 0 || (value = value * 16 + unsigned(digit)) > 0xFFFFFFFFu)
                return std::nullopt;
        }
        // Hexadecimal gives the bit pattern: $FFFFFFFF is -1 and $80000000 is -2147483648.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    bool negative = false;
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty())
        return std::nullopt;
    std::int64_t value = 0;
    // The bound applies to the digits without their sign, so -2147483648 is refused in decimal
    // although $80000000 yields it.
    for (const char c : rest)
        if (c < '0' || c > '9' || (value = value * 10 + (c - '0')) > 2147483647)
            return std::nullopt;
    return static_cast<std::int32_t>(negative ? -value : value);
}

// A program as its rows: instruction and operand texts, in Windows-1252 bytes.
struct Row {
    std::string instruction, operand;
};
using Program = std::array<Row, 31>;

struct Outcome {
    enum End { Halted, Limit, Failed } end = Halted;
    Registers registers{};
    // At the limit this is the row that would have run next; after a failed jump it can lie
    // outside 1 to 31.
    std::int32_t counter = 1; // where the run ended
    std::string message;      // of a failure, in Windows-1252 bytes
};

inline std::string Quoted(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

// Runs a program from row 1 until it executes stp, fails or has taken limit steps.
inline Outcome Run(const Program& program, Registers registers, std::uint64_t limit) {
    Outcome o;
    std::int64_t pc = 1;
    // stp takes a step too: inc followed by stp halts with a limit of 2, while a limit of 1 ends
    // the run at row 2. A limit of 0 executes nothing.
    for (std::uint64_t steps = 0; steps < limit; ++steps) {
        // A missing row is noticed by the step that would execute it, not by the jump to it, so a
        // limit reached in between wins.
        if (pc < 1 || pc > 31) {
            o.end = Outcome::Failed;
            o.message = "Zeile " + std::to_string(pc) +
                        " gibt es nicht; der Programmz\xE4hler muss auf eine Zeile von 1 bis 31 "
                        "zeigen";
            break;
        }
        const Row& row = program[static_cast<std::size_t>(pc - 1)];
        // Tested before the operand is read, so the operand of stp may hold anything.
        if (row.instruction == "stp") {
            o.counter = static_cast<std::int32_t>(pc);
            o.registers = registers;
            return o;
        }
        const std::optional<std::int32_t> n = Number(row.operand);
        if (!n) {
            o.end = Outcome::Failed;
            o.message = Quoted(row.operand);
            break;
        }
        const bool onRegister =
            row.instruction == "inc" || row.instruction == "dec" || row.instruction == "isz";
        // Whatever is not stp, inc, dec or isz acts as a jump to its operand, an empty instruction
        // included.
        if (!onRegister) {
            pc = *n;
            continue;
        }
        if (*n < 1 || *n > 8) {
            o.end = Outcome::Failed;
            o.message = "Register " + std::to_string(*n) +
                        " gibt es nicht; die Register "
                        "hei\xDF"
                        "en 1 bis 8";
            break;
        }
        std::int32_t& value = registers[static_cast<std::size_t>(*n - 1)];
        if (row.instruction == "inc" && value == 2147483647) {
            o.end = Outcome::Failed;
            o.message = "Register " + std::to_string(*n) +
                        " kann nicht \xFC"
                        "ber 2147483647 steigen";
            break;
        }
        if (row.instruction == "dec" && value == -2147483647) {
            o.end = Outcome::Failed;
            o.message = "Register " + std::to_string(*n) + " kann nicht unter -2147483647 fallen";
            break;
        }
        // isz leaves its register alone and skips a row when it is 0: from row 3 it goes to 5,
        // otherwise to 4.
        pc += row.instruction == "isz" && value == 0 ? 2 : 1;
        value += row.instruction == "inc" ? 1 : row.instruction == "dec" ? -1 : 0;
    }
    // stp has returned from inside the loop, so a run that gets here without a failure has used up
    // its steps.
    if (o.end != Outcome::Failed)
        o.end = Outcome::Limit;
    o.counter = static_cast<std::int32_t>(pc);
    o.registers = registers;
    return o;
}

// Windows-1252 bytes as UTF-8.
inline std::string Utf8(const std::string& bytes) {
    // Code points for the bytes 0x80 to 0x9F, where Windows-1252 departs from Latin-1; other bytes
    // are their own code point. The five bytes without a character stand for themselves.
    static const char16_t kHigh[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::string out;
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        const char16_t u = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b);
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            // Two bytes up to 0x7FF: 0xE4 becomes 0xC3 0xA4.
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else {
            // Three bytes suffice for the rest of the table: the byte 0x80 maps to 0x20AC and
            // becomes 0xE2 0x82 0xAC.
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

template <class Value> std::string Values(const std::vector<std::pair<int, Value>>& values) {
    std::string text;
    for (const auto& [reg, value] : values)
        text += (text.empty() ? "R" : " R") + std::to_string(reg) + "=" + std::to_string(value);
    return text;
}

// What the checker says of one case: "" when it passes.
inline std::string Verdict(const Program& program, const Case& c) {
    const std::string who = c.named.empty() ? std::string("ohne Startwerte") : Values(c.named);
    const Outcome o = Run(program, c.start, c.limit);
    if (o.end == Outcome::Limit)
        return who + ": h\xC3\xA4lt nicht nach " + std::to_string(c.limit) +
               (c.limit == 1 ? " Schritt" : " Schritten");
    // The row is added when it exists. After a jump to 40 it is left out, and the message itself
    // names the 40.
    if (o.end == Outcome::Failed)
        return who + ": " + Utf8(o.message) +
               (o.counter >= 1 && o.counter <= 31 ? " (Zeile " + std::to_string(o.counter) + ")"
                                                  : "");
    std::vector<std::pair<int, std::int64_t>> got;
    bool right = true;
    // Gathering goes on after a mismatch, as the message shows the expected registers in full,
    // including those that are right.
    for (const auto& [reg, value] : c.expected) {
        got.emplace_back(reg, o.registers[static_cast<std::size_t>(reg - 1)]);
        right = right && got.back().second == value;
    }
    return right ? "" : who + ": erwartet " + Values(c.expected) + ", erhalten " + Values(got);
}

// A program as the checker names it, or a file it could not read (nothing).
struct Entry {
    std::string name;
    std::optional<Program> program;
    std::string unread = "Datei nicht lesbar: File not found"; // why there is none
};

// Why a file's bytes are not run, if they are clearly no program: a ZIP file's signature at the
// start, or a NUL byte among the first 8000 bytes.
inline std::optional<std::string> NotAProgram(const std::string& bytes) {
    // Comes first, as a ZIP file may hold NUL bytes too and would then get the less exact message.
    if (bytes.rfind("PK\x03\x04", 0) == 0 || bytes.rfind("PK\x05\x06", 0) == 0)
        return "kein Programm, sondern eine ZIP-Datei";
    for (std::size_t i = 0; i < bytes.size() && i < 8000; ++i)
        if (bytes[i] == '\0')
            return "kein Programm, sondern Bin\xC3\xA4rdaten (etwa ein Bild oder ein Dokument)";
    return std::nullopt;
}

struct Check {
    std::string report; // what pruefen prints
    std::string table;  // what pruefen --csv prints
    int status = 0;
};

// A cell that a spreadsheet would take for a formula begins with a quote mark, inside quotes.
inline std::string Cell(const std::string& text) {
    // An empty text counts as harmless and comes out empty, without quotes.
    const char first = text.empty() ? 'x' : text[0];
    const bool formula = first == '=' || first == '+' || first == '-' || first == '@' ||
                         first == '\t' || first == '\r';
    bool plain = !formula;
    for (const char c : text)
        plain = plain && c != ';' && c != '"' && c != '\r' && c != '\n';
    if (plain)
        return text;
    // Quotes inside are doubled: =a"b becomes "'=a""b".
    std::string out = formula ? "\"'" : "\"";
    for (const char c : text)
        out += c == '"' ? "\"\"" : std::string(1, c);
    return out + "\"";
}

inline Check Checked(const std::vector<Entry>& entries, const std::vector<Case>& cases) {
    Check check;
    // The byte order mark tells a spreadsheet that the table is UTF-8. It is a literal of its own
    // because the D of Datei is a hex digit.
    check.table = "\xEF\xBB\xBF"
                  "Datei;Bestanden;F\xC3\xA4lle;Erster Fehler\r\n";
    std::size_t allPassed = 0;
    for (const Entry& e : entries) {
        std::vector<std::string> failures;
        std::size_t passed = 0;
        if (!e.program)
            failures.push_back(e.unread);
        else
            for (const Case& c : cases) {
                const std::string verdict = Verdict(*e.program, c);
                passed += verdict.empty();
                // The report shows three failures at most, but the remaining cases still run, so
                // that passed is the full count.
                if (!verdict.empty() && failures.size() < 3)
                    failures.push_back(verdict);
            }
        check.report += e.name + ": " + std::to_string(passed) + "/" +
                        std::to_string(cases.size()) + " bestanden\n";
        for (const std::string& f : failures)
            check.report += "  " + f + "\n";
        check.table += Cell(e.name) + ";" + std::to_string(passed) + ";" +
                       std::to_string(cases.size()) + ";" +
                       (failures.empty() ? std::string() : Cell(failures.front())) + "\r\n";
        // An unread program has its reason among the failures and so does not count; with no
        // cases, a program that was read does.
        allPassed += failures.empty();
    }
    check.report +=
        "Zusammen: " + std::to_string(allPassed) + " von " + std::to_string(entries.size()) +
        (entries.size() == 1 ? " Programm " : " Programmen ") +
        (allPassed == 1 ? "besteht" : "bestehen") + " alle " + std::to_string(cases.size()) +
        (cases.size() == 1 ? " Fall.\n" : " F\xC3\xA4lle.\n");
    // Without entries both numbers are 0, and so is the status.
    check.status = allPassed == entries.size() ? 0 : 1;
    return check;
}

// The bytes of a program file of these rows: each row's instruction, operand and number.
inline std::string File(const Program& program) {
    std::string bytes;
    // Each row takes three lines, so 31 rows make 93, and the last one ends in CRLF as well.
    for (std::size_t r = 0; r < program.size(); ++r)
        bytes += program[r].instruction + "\r\n" + program[r].operand + "\r\n" +
                 std::to_string(r + 1) + "\r\n";
    return bytes;
}

} // namespace reference
