// SPDX-License-Identifier: GPL-3.0-or-later
// Checking programs in the library: what the progress line is fed, and what a terminal is shown
// of the pupils' names.
#include "Check.h"
#include "Utf8.h"

#include <gtest/gtest.h>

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
