// SPDX-License-Identifier: GPL-3.0-or-later
// Checking programs in the library: what the progress line is fed, and what a terminal is shown
// of the pupils' names.
#include "Check.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace zindel;

TEST(CheckPrograms, TheProgressCountsEveryCaseOfEveryProgramOnceTheCheckIsDone) {
    // 41 cases, more than one piece of work a program; one program cannot be read.
    const std::vector<TaskCase> cases = ReadTask("schritte 1000\nR1=0..40 -> R1=R1\n");
    const std::string data = ZINDEL_DATA;
    CheckProgress progress;
    const auto results = CheckPrograms(cases,
                                       std::vector<std::string>{data + "/schueler/richtig.zdl",
                                                                data + "/schueler/endlos.zdl",
                                                                data + "/schueler/fehlt.zdl"},
                                       progress);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(progress.casesInAll, 3u * 41u);
    EXPECT_EQ(progress.casesDone, 3u * 41u);
}

TEST(Terminal, ControlCharactersAndBrokenBytesShowAsQuestionMarks) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"Anna (prog.zdl)", "Anna (prog.zdl)"},
        // Carriage return, escape, line feed, backspace, NUL and DEL; a tab stays, as it
        // moves no line.
        {"a\r\x1b[2Kb", "a??[2Kb"},
        {"zwei\nZeilen\tund\b", "zwei?Zeilen\tund?"},
        {"\v\f\t", "??\t"},
        {std::string("x\0y\x7f", 4), "x?y?"},
        // C1 controls written as UTF-8 (U+0080, U+009B, U+009F); U+00A0 and on are kept.
        {"\xC2\x80\xC2\x9B\xC2\x9F\xC2\xA0\xC2\xA9", "???\xC2\xA0\xC2\xA9"},
        // Umlauts, a letter whose second byte is 9B, the euro sign and an emoji stay.
        {"M\xC3\xBCller \xC4\x9B \xE2\x82\xAC \xF0\x9F\x98\x80",
         "M\xC3\xBCller \xC4\x9B \xE2\x82\xAC \xF0\x9F\x98\x80"},
        // Bytes of another code page, a cut-off character and a lone continuation byte: one
        // mark a byte.
        {"M\xFCller", "M?ller"},
        {"ab\xE2\x82", "ab??"},
        {"\x9B[31m", "?[31m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownOnTerminal(c.text), c.shown) << c.text;
}

TEST(Terminal, TheLinesOfACheckShowThePupilsNamesAndProgramsMarked) {
    ProgramResult forged;
    forged.name = "k.zip/x\r\x1b[1AAnna (a.zdl): 9/9 bestanden\n.zdl";
    forged.cases = 9;
    forged.failures = {"Zeile 1: \"\x1b]0;t\x07\" ist keine Zahl"};
    Submissions submissions;
    Participant without;
    without.label = "Ben\x1b[8m";
    without.others = {"bild\r.png"};
    submissions.participants = {without};
    EXPECT_EQ(CheckReport({forged}, 9, submissions),
              "Ben?[8m: kein Programm abgegeben, nur bild?.png\n"
              "k.zip/x??[1AAnna (a.zdl): 9/9 bestanden?.zdl: 0/9 bestanden\n"
              "  Zeile 1: \"?]0;t?\" ist keine Zahl\n"
              "Zusammen: 0 von 1 Programm bestehen alle 9 Fälle.\n");
}

namespace {

// A program file of the given rows, CR LF after every line, the other rows empty.
std::string ProgramFile(std::initializer_list<std::pair<const char*, const char*>> rows) {
    std::string file;
    int row = 0;
    for (const auto& [word, operand] : rows)
        file += std::string(word) + "\r\n" + operand + "\r\n" + std::to_string(++row) + "\r\n";
    for (++row; row <= 31; ++row)
        file += "\r\n\r\n" + std::to_string(row) + "\r\n";
    return file;
}

} // namespace

TEST(CheckPrograms, AHostMayStopReadingWhereTheCheckStops) {
    const std::string halt = ProgramFile({{"stp", ""}});
    const std::string padding(8000, 'x');
    // Worked out by hand: the first 8000 bytes are looked at, and the 93 lines read, each
    // ending at CR, CR LF or Ctrl-Z; an LF may follow the last CR. The lines of what is clearly
    // no program are not read.
    const struct {
        const char* what;
        std::string start;
        bool within;
    } cases[] = {
        {"fewer than 8000 bytes", halt, false},
        {"the lines, then more", halt + padding, true},
        {"8000 bytes with the lines in them", halt + std::string(8000 - halt.size(), 'x'), true},
        {"7999 bytes with the lines in them", halt + std::string(7999 - halt.size(), 'x'), false},
        {"the last line's CR, and nothing after it", padding + halt.substr(0, halt.size() - 1),
         false},
        {"the last line's CR LF", padding + halt, true},
        {"the last line without its end", padding + halt.substr(0, halt.size() - 2), false},
        {"one line more than the program has", padding + "\r\n" + halt.substr(0, halt.size() - 2),
         true},
        {"Ctrl-Z ends the lines", "stp\x1a" + padding, true},
        {"no line ends at all", padding + padding, false},
        // Clearly no program: its lines are never read.
        {"a NUL among the first 8000 bytes", padding.substr(1) + '\0' + padding, true},
        {"a NUL after them", padding + '\0' + padding, false},
        {"a ZIP file", "PK\x05\x06" + padding, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckReadsWithin(c.start), c.within) << c.what;

    // Wherever a start is enough, checking it gives what checking the whole file gives.
    const std::vector<TaskCase> task = ReadTask("schritte 50\nR1=0..3 -> R1=0\n");
    const std::vector<std::string> files = {
        ProgramFile({{"isz", "1"}, {"jmp", "4"}, {"stp", ""}, {"dec", "1"}, {"jmp", "1"}}) +
            std::string(7990, '\n') + '\0',
        std::string(7995, '\r') + "x\0" + ProgramFile({{"inc", "1"}}),
        "inc\r2\rstp\r" + std::string(8000, 'y') + std::string(100, '\r') + "PK\x03\x04",
        std::string("PK\x03\x04", 4) + std::string(8000, '\r'),
        std::string(7000, 'z') + '\0' + std::string(1000, 'z'),
    };
    const auto result = [&](const std::string& bytes) {
        CheckProgress progress;
        const ProgramResult r =
            CheckPrograms(task, {ProgramSource{"p", "p", bytes, -1, "", false}}, progress)[0];
        return std::make_tuple(r.passed, r.unreadable, r.failures);
    };
    for (std::size_t f = 0; f < files.size(); ++f) {
        const std::string& whole = files[f];
        const auto expected = result(whole);
        int within = 0;
        for (std::size_t length = 7990; length <= whole.size(); ++length) {
            const std::string start = whole.substr(0, length);
            if (CheckReadsWithin(start)) {
                ++within;
                ASSERT_EQ(result(start), expected) << "file " << f << ", " << length << " bytes";
            }
        }
        EXPECT_GT(within, 0) << "file " << f;
    }
}

TEST(CheckPrograms, ResultsOfPartsOfTheCasesAddUpToTheWholeCheck) {
    // 41 cases; a program that passes some, one that fails all in different ways, one that never
    // halts, one that cannot be read.
    const std::vector<TaskCase> cases = ReadTask("schritte 60\nR1=0..40 -> R1=0 R2=R1\n");
    const std::vector<std::string> programs = {
        ProgramFile({{"isz", "1"}, {"jmp", "4"}, {"stp", ""}, {"dec", "1"}, {"inc", "2"}, {"jmp", "1"}}),
        ProgramFile({{"dec", "1"}, {"isz", "1"}, {"jmp", "1"}, {"inc", "x"}}),
        ProgramFile({{"jmp", "1"}}),
        std::string("\x89PNG\r\n\x1a\n\0", 9),
    };
    std::mt19937 random(34);
    for (const std::string& bytes : programs) {
        const std::vector<ProgramSource> source = {{"p", "p", bytes, -1, "", false}};
        CheckProgress progress;
        const ProgramResult expected = CheckPrograms(cases, source, progress)[0];
        for (int round = 0; round < 20; ++round) {
            // Cut the cases at random places, and add the parts in a random order.
            std::vector<std::size_t> cuts = {0, cases.size()};
            for (int k = static_cast<int>(random() % 5); k > 0; --k)
                cuts.push_back(random() % cases.size());
            std::sort(cuts.begin(), cuts.end());
            std::vector<std::pair<std::size_t, std::size_t>> parts;
            for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
                if (cuts[i] < cuts[i + 1])
                    parts.emplace_back(cuts[i], cuts[i + 1]);
            std::shuffle(parts.begin(), parts.end(), random);
            ProgramResult whole{"p", 0, static_cast<int>(cases.size()), false, {}, {}};
            for (const auto& [first, last] : parts) {
                const std::vector<TaskCase> some(cases.begin() + first, cases.begin() + last);
                AddPart(whole, CheckPrograms(some, source, progress)[0], static_cast<int>(first));
            }
            EXPECT_EQ(whole.passed, expected.passed);
            EXPECT_EQ(whole.unreadable, expected.unreadable);
            EXPECT_EQ(whole.failures, expected.failures);
            EXPECT_EQ(whole.failedCases, expected.failedCases);
        }
    }
}
