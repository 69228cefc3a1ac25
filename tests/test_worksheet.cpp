// SPDX-License-Identifier: GPL-3.0-or-later
// The grading worksheet: filled cells worked out by hand, every other byte kept, and the tables
// that are refused.
#include "Worksheet.h"
#include "WorksheetFixture.h"

#include <gtest/gtest.h>

using namespace zindel;

namespace {

// What the check of the class in ClassFixture.h earns, written out.
const std::vector<Grading> kClassGradings = {
    {"1001", 43, 51, "loesung.zdl", "R1=0 R2=5: hält nicht nach 100000 Schritten", ""},
    {"1002", 51, 51, "richtig.zdl", "", ""},
    {"1003", 0, 51, "", "", "kein Programm abgegeben, nur bildschirm.png"},
    {"1004", 0, 51, "Programm&Text.zdl",
     "R1=3 R2=4: 'ich habe das Programm leider vergessen.' is not a valid integer value "
     "(Zeile 1)",
     ""},
    {"1006", 0, 51, "", "", "kein Programm abgegeben, nur onlinetext.html"},
};

// Constructs a temporary Worksheet only for its effect and hands back the text of the
// WorksheetError it throws. An accepted table gives "(angenommen)" instead, so a comparison with
// an expected message fails with a readable difference. Other kinds of exception pass through to
// the test.
std::string Refusal(const std::string& text) {
    try {
        Worksheet{text};
    } catch (const WorksheetError& e) {
        return e.what();
    }
    return "(angenommen)";
}

} // namespace

TEST(Worksheet, AGermanWorksheetGetsGradesAndFeedbackAndKeepsEveryOtherByte) {
    const Worksheet sheet(kGermanWorksheet);
    for (const char* number : {"1001", "1002", "1003", "1004", "1005", "1006"})
        EXPECT_TRUE(sheet.Has(number)) << number;
    EXPECT_FALSE(sheet.Has("1007"));
    EXPECT_EQ(sheet.Filled(kClassGradings), kGermanWorksheetFilled);
    // With no gradings the text must come back byte for byte. Asking the same sheet again after a
    // fill also shows that Filled leaves no trace of the earlier gradings in it.
    EXPECT_EQ(sheet.Filled({}), kGermanWorksheet);
}

TEST(Worksheet, HeadersInAnotherCaseOrWithBlanksAndAnUnknownIdentifierHeaderStillServe) {
    // As a spreadsheet or another language pack may leave the header: the identifier's column is
    // then the first, whose cells end in the participants' numbers.
    const auto reheaded = [](std::string text) {
        // Each pair replaces the first match alone, which has to be the one in the header. A
        // pattern that is absent gives npos, and replace then throws std::out_of_range, so a
        // changed fixture header stops the test instead of passing unnoticed.
        for (const auto& [from, to] :
             {std::pair{"ID,", "Kennung,"}, std::pair{",Bewertung,", ", BEWERTUNG ,"},
              std::pair{"\"Feedback als Kommentar\"", "feedback als kommentar"}}) {
            const auto at = text.find(from);
            text.replace(at, std::string(from).size(), to);
        }
        return text;
    };
    const Worksheet sheet(reheaded(kGermanWorksheet));
    EXPECT_TRUE(sheet.Has("1006"));
    EXPECT_EQ(sheet.Filled(kClassGradings), reheaded(kGermanWorksheetFilled));
    // Without the known header, a first column of other words is no identifier.
    EXPECT_EQ(Refusal("Name,Bewertung,Bestwertung,Feedback als Kommentar\nMax,,10,\n"),
              "in der Bewertungstabelle fehlt die Spalte „ID“ („Identifier“); laden Sie die "
              "Bewertungstabelle aus derselben Aufgabe erneut herunter");
    // A bare number does not make an unnamed column the identifier: 1001 is refused here, while a
    // cell with a word before its number, such as Teilnehmer/in7 further down, is accepted.
    EXPECT_EQ(Refusal("Name,Bewertung,Bestwertung,Feedback als Kommentar\n1001,,10,\n"),
              "in der Bewertungstabelle fehlt die Spalte „ID“ („Identifier“); laden Sie die "
              "Bewertungstabelle aus derselben Aufgabe erneut herunter");
}

TEST(Worksheet, AnEnglishWorksheetKeepsItsDecimalPoint) {
    const std::string head = "\xEF\xBB\xBF"
                             "Identifier,\"Full name\",Status,Grade,\"Maximum Grade\",\"Last "
                             "modified (grade)\",\"Feedback comments\"\n";
    const Worksheet sheet(head +
                          "\"Participant 1001\",\"Jörg Müller\",\"Submitted for grading\",,10.00,"
                          "-,\n"
                          "\"Participant 1002\",\"Anna Schmidt\",\"Submitted for grading\",7.00,"
                          "10.00,\"Friday, 3 May 2024, 9:00 AM\",<p>Old</p>\n");
    // Ten points times 43 of 51 is 8.431, written 8.43 with the point that 10.00 shows. Neither
    // the grade nor this feedback holds a comma, so both stay unquoted. Participant 1002 has no
    // grading here and keeps the old grade and feedback.
    EXPECT_EQ(sheet.Filled({kClassGradings.front()}),
              head +
                  "\"Participant 1001\",\"Jörg Müller\",\"Submitted for grading\",8.43,10.00,-,43 "
                  "von 51 Fällen bestanden mit loesung.zdl. Erster Fehler: R1=0 R2=5: hält nicht "
                  "nach 100000 Schritten.\n"
                  "\"Participant 1002\",\"Anna Schmidt\",\"Submitted for grading\",7.00,10.00,"
                  "\"Friday, 3 May 2024, 9:00 AM\",<p>Old</p>\n");
}

TEST(Worksheet, ASemicolonWorksheetAsASpreadsheetSavesItKeepsItsForm) {
    const std::string head = "\xEF\xBB\xBF"
                             "ID;Vollständiger Name;Status;Bewertung;Bestwertung;Zuletzt geändert "
                             "(Bewertung);Feedback als Kommentar\r\n";
    const Worksheet sheet(head + "Teilnehmer/in1003;Ben Ölmez;Abgegeben;;10,00;Montag, 6. Mai "
                                 "2024, 10:15;\r\n"
                                 "Teilnehmer/in1004;\"Chris \"\"CB\"\" Bauer\";Abgegeben;;10,00;-;"
                                 "\r\n");
    // A pupil's operand may hold a semicolon or a line feed: such a feedback is quoted.
    const std::vector<Grading> gradings = {
        {"1003", 0, 51, "", "", "kein Programm abgegeben, nur bildschirm.png"},
        {"1004", 1, 3, "a.zdl", "R1=3: '1;\n2' is not a valid integer value (Zeile 1)", ""}};
    // One of three cases at a maximum of 10,00 is 3,33. The feedback for 1004 is quoted for its
    // line feed and its semicolons, some of which come from the escaped apostrophes. That for 1003
    // holds just a comma, which separates nothing here, and stays bare.
    EXPECT_EQ(sheet.Filled(gradings),
              head + "Teilnehmer/in1003;Ben Ölmez;Abgegeben;0,00;10,00;Montag, 6. Mai 2024, "
                     "10:15;Kein Programm abgegeben, nur bildschirm.png.\r\n"
                     "Teilnehmer/in1004;\"Chris \"\"CB\"\" Bauer\";Abgegeben;3,33;10,00;-;\"1 von "
                     "3 Fällen bestanden mit a.zdl. Erster Fehler: R1=3: &#39;1;\n2&#39; is not "
                     "a valid integer value (Zeile 1).\"\r\n");
}

TEST(Worksheet, FeedbackIsEscapedForHtml) {
    const std::string head = "ID,Bewertung,Bestwertung,Feedback als Kommentar\n";
    const Worksheet sheet(head + "Teilnehmer/in1,,\"1,00\",\n");
    // The quotation mark in the file name has become an entity, so the feedback cell needs no
    // quotes around it. The grade 1,00 does need them, since its comma is also the separator. A
    // single case reads Fall, not Fällen.
    EXPECT_EQ(sheet.Filled({{"1", 1, 1, "<a&b>\"'.zdl", "", ""}}),
              head + "Teilnehmer/in1,\"1,00\",\"1,00\",1 von 1 Fall bestanden mit "
                     "&lt;a&amp;b&gt;&quot;&#39;.zdl.\n");
}

TEST(Worksheet, AMaximumAsASpreadsheetShortenedItCountsAsWritten) {
    // 10,5 is ten and a half: half of it is 5,25, not half of 10,05.
    const std::string head = "ID,Bewertung,Bestwertung,Feedback als Kommentar\n";
    const Worksheet sheet(head + "Teilnehmer/in1001,,\"10,5\",\nTeilnehmer/in1002,,20,\n");
    // 10,5 counts as 1050 hundredths, and half of that is 525, written 5,25. The decimal sign is
    // chosen row by row: 20 shows none, so in this comma-separated sheet its three quarters become
    // 15.00 with a point, right below a row with a comma.
    EXPECT_EQ(sheet.Filled({{"1001", 1, 2, "a.zdl", "R1=1: erwartet R2=1, erhalten R2=0", ""},
                            {"1002", 3, 4, "b.zdl", "R1=2: erwartet R2=2, erhalten R2=0", ""}}),
              head +
                  // The feedback holds a comma, so it is quoted.
                  "Teilnehmer/in1001,\"5,25\",\"10,5\",\"1 von 2 Fällen bestanden mit a.zdl. "
                  "Erster Fehler: R1=1: erwartet R2=1, erhalten R2=0.\"\n"
                  "Teilnehmer/in1002,15.00,20,\"3 von 4 Fällen bestanden mit b.zdl. Erster "
                  "Fehler: R1=2: erwartet R2=2, erhalten R2=0.\"\n");
}

// Calls GradeHundredths directly with whole hundredths, so 843 stands for 8.43. A half goes up:
// 100 × 1 ÷ 8 is 12.5 and gives 13, while 1000 × 1 ÷ 3 is 333.3 and gives 333.
TEST(Worksheet, GradesAreRoundedHalfAwayFromZeroToHundredths) {
    const struct {
        // The largest maximum times 999999 is about 10^17: too much for 32 bits and past 2^53, up
        // to which a double holds every whole number exactly, yet well inside 64 bits.
        std::int64_t maximum; // in hundredths
        int passed, cases;
        std::int64_t grade;
    } cases[] = {
        {1000, 43, 51, 843}, // 8.431…
        {1000, 51, 51, 1000},
        {1000, 0, 51, 0},
        {100, 1, 8, 13}, // 0.125
        {1, 1, 2, 1},    // 0.005
        {1000, 2, 3, 667},
        {1000, 1, 3, 333},
        {1000, 1, 16, 63},                           // 0.625
        {99999999999, 999999, 1000000, 99999899999}, // 999999999.99 × 0.999999 = 999998999.9900…
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.maximum) + " " + std::to_string(c.passed) + "/" +
                     std::to_string(c.cases));
        EXPECT_EQ(GradeHundredths(c.maximum, c.passed, c.cases), c.grade);
    }
}

TEST(Worksheet, TablesThatCannotBeFilledAreRefused) {
    const std::string again = "; laden Sie die Bewertungstabelle aus derselben Aufgabe erneut "
                              "herunter";
    const std::string head = "ID,Bewertung,Bestwertung,Feedback als Kommentar\n";
    // Messages count lines with the header as 1, so the first participant stands in Zeile 2. The
    // maximum has to follow the grade column, a row with fewer cells than the header is refused,
    // and so is 10,001 for its third decimal.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "die Bewertungstabelle ist leer" + again},
        {"\xEF\xBB\xBF", "die Bewertungstabelle ist leer" + again},
        {head + "Teilnehmer/in1,,10,J\xFCrg\n",
         "die Bewertungstabelle ist nicht in UTF-8 geschrieben; laden Sie sie erneut herunter "
         "oder speichern Sie sie als „CSV UTF-8“"},
        {"Name,Bewertung,Bestwertung,Feedback als Kommentar\n",
         "in der Bewertungstabelle fehlt die Spalte „ID“ („Identifier“)" + again},
        {"ID,Status,Bestwertung,Feedback als Kommentar\n",
         "in der Bewertungstabelle fehlt die Spalte „Bewertung“ („Grade“); die Aufgabe braucht "
         "eine Bewertung mit Punkten, dann die Tabelle erneut herunterladen"},
        {"ID,Bewertung,Bestwertung\n",
         "in der Bewertungstabelle fehlt die Spalte „Feedback als Kommentar“ („Feedback "
         "comments“); schalten Sie in den Einstellungen der Aufgabe „Feedback als Kommentar“ ein "
         "und laden Sie die Tabelle erneut herunter"},
        {"ID,Feedback als Kommentar,Bewertung\n",
         "in der Bewertungstabelle fehlt nach der Spalte „Bewertung“ die Bestwertung" + again},
        {head + "Teilnehmer/in1,,10,\nTeilnehmer/in1,,10,\n",
         "Zeile 3: die Kennung „Teilnehmer/in1“ steht schon in Zeile 2" + again},
        {head + "Teilnehmer/in,,10,\n",
         "Zeile 2: „Teilnehmer/in“ ist keine Kennung wie „Teilnehmer/in12345“" + again},
        {head + "Teilnehmer/in1,,Sehr gut,\n",
         "Zeile 2: die Bestwertung „Sehr gut“ ist keine Zahl wie 10,00; nur eine Bewertung mit "
         "Punkten lässt sich eintragen"},
        {head + "Teilnehmer/in1,,\"10,001\",\n",
         "Zeile 2: die Bestwertung „10,001“ ist keine Zahl wie 10,00; nur eine Bewertung mit "
         "Punkten lässt sich eintragen"},
        {head + "Teilnehmer/in1,\"offen,10,\n",
         "Zeile 2: ein Anführungszeichen wird nicht geschlossen" + again},
        {head + "Teilnehmer/in1,\"a\"b,10,\n",
         "Zeile 2: nach einem Anführungszeichen geht das Feld weiter" + again},
        {head + "Teilnehmer/in1,,10\n", "Zeile 2: die Zeile hat nur 3 Spalten statt 4" + again},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The whole message is compared, so rewording one in Worksheet means changing it here too.
        EXPECT_EQ(Refusal(c.text), c.message);
    }
}

TEST(Worksheet, BlankLinesAndQuotedLineEndsKeepTheirPlaceAndCount) {
    const std::string text = "ID,Bewertung,Bestwertung,Feedback als Kommentar\n"
                             "\n"
                             "Teilnehmer/in1,,10,\"zwei\nZeilen\"\n"
                             "Teilnehmer/in1,,10,\n";
    EXPECT_EQ(Refusal(text), "Zeile 5: die Kennung „Teilnehmer/in1“ steht schon in Zeile 3; "
                             "laden Sie die Bewertungstabelle aus derselben Aufgabe erneut "
                             "herunter");
}

TEST(Worksheet, RowsOfEmptyCellsAsASpreadsheetLeavesThemAreKeptAndIgnored) {
    const std::string head = "ID;Bewertung;Bestwertung;Feedback als Kommentar\r\n";
    // Four forms of an empty row: as many cells as the header, ten cells instead of four, quoted
    // empty cells, and a line with nothing at all. Neither the number of cells nor the missing
    // identifier may cause a refusal.
    const std::string empty = ";;;\r\n;;;;;;;;;\r\n\"\";;\"\";\r\n\r\n";
    const Worksheet sheet(head + empty + "Teilnehmer/in1;;10,00;\r\n" + empty);
    // The empty rows must come back unchanged on both sides of the filled one, quotes included.
    // With an empty failure text the feedback ends after the program's name, although 1 of 2 cases
    // failed.
    EXPECT_EQ(sheet.Filled({{"1", 1, 2, "a.zdl", "", ""}}),
              head + empty + "Teilnehmer/in1;5,00;10,00;1 von 2 Fällen bestanden mit a.zdl.\r\n" +
                  empty);
    // A row with anything in it still needs its identifier.
    EXPECT_EQ(Refusal(head + ";;;\r\n;;;alt\r\n"),
              "Zeile 3: „“ ist keine Kennung wie „Teilnehmer/in12345“; laden Sie die "
              "Bewertungstabelle aus derselben Aufgabe erneut herunter");
    // Where the identifier's header is unknown, empty rows do not hide that it is missing, nor
    // keep the first column from serving.
    EXPECT_TRUE(Worksheet("Kennung,Bewertung,Bestwertung,Feedback als Kommentar\n,,,\n"
                          "Teilnehmer/in7,,10,\n")
                    .Has("7"));
}

TEST(Worksheet, AMaximumOfZeroLeavesTheGradeAndWritesTheFeedback) {
    // An assignment graded by feedback alone: a grade written there would be imported.
    const std::string head = "ID,Bewertung,Bestwertung,Feedback als Kommentar\n";
    const Worksheet sheet(head + "Teilnehmer/in1,,0,\nTeilnehmer/in2,-,\"0,00\",alt\n"
                                 "Teilnehmer/in3,,0.00,\nTeilnehmer/in4,,\"0,01\",\n");
    // Zero is recognised in the spellings 0, 0,00 and 0.00. The grade cell then stays as found,
    // empty or with its dash, while the old feedback alt is replaced.
    EXPECT_EQ(sheet.Filled({{"1", 1, 2, "a.zdl", "", ""},
                            {"2", 2, 2, "b.zdl", "", ""},
                            {"3", 0, 2, "", "", "kein Programm abgegeben"},
                            {"4", 1, 2, "d.zdl", "", ""}}),
              head + "Teilnehmer/in1,,0,1 von 2 Fällen bestanden mit a.zdl.\n"
                     "Teilnehmer/in2,-,\"0,00\",2 von 2 Fällen bestanden mit b.zdl.\n"
                     "Teilnehmer/in3,,0.00,Kein Programm abgegeben.\n"
                     // A hundredth is a grade: half of it rounds up to one.
                     "Teilnehmer/in4,\"0,01\",\"0,01\",1 von 2 Fällen bestanden mit d.zdl.\n");
}

TEST(Worksheet, ASemicolonSheetGetsADecimalCommaWhateverItsMaximumShows) {
    const struct {
        // The maximum is the cell as it stands in the file, so the last entry brings its own
        // quotes. A semicolon sheet takes a decimal comma even against 10.00; in a comma-separated
        // sheet the maximum's own sign decides, and 100, which has none, gets a point.
        std::string separator, maximum, grade;
    } cases[] = {
        // 43 of 51 cases, worked out by hand: 100 × 43 ÷ 51 = 84,313…; 10 × 43 ÷ 51 = 8,431…
        {";", "100", "84,31"}, {";", "10.00", "8,43"}, {";", "10,00", "8,43"},
        {",", "100", "84.31"}, {",", "10.00", "8.43"}, {",", "\"10,00\"", "\"8,43\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.separator + c.maximum);
        const std::string head = "ID" + c.separator + "Bewertung" + c.separator + "Bestwertung" +
                                 c.separator + "Feedback als Kommentar\n";
        const Worksheet sheet(head + "Teilnehmer/in1" + c.separator + c.separator + c.maximum +
                              c.separator + "\n");
        EXPECT_EQ(sheet.Filled({{"1", 43, 51, "a.zdl", "", ""}}),
                  head + "Teilnehmer/in1" + c.separator + c.grade + c.separator + c.maximum +
                      c.separator + "43 von 51 Fällen bestanden mit a.zdl.\n");
    }
}

TEST(Worksheet, EachParticipantsBestProgramCountsTheFirstOfEquals) {
    Submissions s;
    s.programs = {{"", "", std::nullopt, 0, "a.zdl"},
                  {"", "", std::nullopt, 0, "b.zdl"},
                  {"", "", std::nullopt, 0, "c.zdl"},
                  {"", "", std::nullopt, 3, "d.zdl"}};
    // The lists 0, 1, 2 and 3 are positions in programs, and results below must keep the same
    // order. Chris and Dora end with the same flag, but Dora has a program, so she still gets a
    // grading while Chris gets none.
    s.participants = {{"Anna", "1", "Anna", {0, 1, 2}, {}, 0, false},
                      {"Ben", "2", "Ben", {}, {"bild.png"}, 3, false},
                      {"Chris", "3", "Chris", {}, {}, 3, true},
                      {"Dora", "4", "Dora", {3}, {}, 3, true}};
    std::vector<ProgramResult> results(4);
    results[0] = {"", 3, 5, false, {"erster"}};
    results[1] = {"", 4, 5, false, {"zweiter"}};
    results[2] = {"", 4, 5, false, {"dritter"}};
    results[3] = {"", 0, 5, true, {"Datei nicht lesbar: File not found"}};
    // b.zdl and c.zdl both pass 4 cases and the earlier one wins, as its failure zweiter shows;
    // a.zdl comes first but passes 3 and loses. Ben has no result at all, so the 5 in his 0/5
    // comes from the last argument.
    const auto gradings = Gradings(s, results, 5);
    // ASSERT rather than EXPECT: a shorter list must end the test here, before the checks below
    // index up to gradings[2].
    ASSERT_EQ(gradings.size(), 3u); // Chris's folder could not be read: no grade for him
    const auto line = [](const Grading& g) {
        return g.number + " " + std::to_string(g.passed) + "/" + std::to_string(g.cases) + " " +
               g.file + " | " + g.failure + " | " + g.noProgram;
    };
    EXPECT_EQ(line(gradings[0]), "1 4/5 b.zdl | zweiter | ");
    EXPECT_EQ(line(gradings[1]), "2 0/5  |  | kein Programm abgegeben, nur bild.png");
    EXPECT_EQ(line(gradings[2]), "4 0/5 d.zdl | Datei nicht lesbar: File not found | ");
    // FeedbackText turns the noProgram reason into a sentence, with a capital at the start and a
    // full stop at the end.
    EXPECT_EQ(FeedbackText(gradings[1]), "Kein Programm abgegeben, nur bild.png.");
}
