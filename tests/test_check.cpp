// SPDX-License-Identifier: GPL-3.0-or-later
// `zindel-run pruefen` grades children: its verdicts, counts, messages, table cells and exit
// status held against verdicts worked out by hand, and against a plain reference of the rules
// for random programs and tasks.
#include "RandomExpression.h"
#include "ReferenceChecker.h"
#include "ReferenceReader.h"
#include "ZindelRunProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <regex>
#include <unistd.h>

namespace {

using reference::Program;

// A program of the given rows from row 1 on; the others are empty.
Program Rows(std::initializer_list<std::pair<int, reference::Row>> rows) {
    // Value initialisation is not needed here: the function relies on a new Program holding empty
    // rows, and fills in just those it is given. If a row number is listed twice, the later entry
    // wins.
    Program program;
    // Row numbers count from 1 as in the messages and in the operands of jmp, while the array
    // counts from 0, so row 31 goes to index 30. A row number must therefore lie between 1 and the
    // size of the program; it is not checked here.
    for (const auto& [row, content] : rows)
        program[static_cast<std::size_t>(row - 1)] = content;
    return program;
}

// The rows of a program file, as the plain reading of its lines gives them.
Program FromFile(const std::string& bytes) {
    // A row takes three lines of the file, of which the first is the word and the second the
    // operand. The third is passed over, so row 2 comes from indices 3 and 4, and row 31 from 90
    // and 91. The lines are indexed without a check, so ReferenceLines has to give enough of them
    // for the last row even when the file is empty, as leer.zdl is.
    const std::vector<std::string> lines = ReferenceLines(bytes);
    Program program;
    for (std::size_t r = 0; r < program.size(); ++r)
        program[r] = {lines[3 * r], lines[3 * r + 1]};
    return program;
}

// Makes 51 cases: two single ones and 7 * 7 = 49 from the ranges, in which R2 runs faster than R1.
// Only the line with the ranges also asks for R1=0, so a program that leaves R1 filled can still
// pass the two single cases. The counts and the order of the failures in the expected texts below
// depend on these lines.
const std::string kMultiplication = "# Aufgabe: Multiplizieren\n"
                                    "schritte 100000\n"
                                    "R1=3 R2=4 -> R3=12\n"
                                    "R1=0 R2=5 -> R3=0\n"
                                    "R1=0..6 R2=0..6 -> R3=R1*R2 R1=0\n";

// Pupils' programs for the multiplication, each with a file's bytes.
struct Pupil {
    // Joined to the temporary folder to make the path, and so also the name that the report shows.
    const char* name;
    // Holds raw bytes, NUL included. Literals with a NUL inside are built with their length (16
    // and 10 below), since a plain literal would end at the first NUL.
    std::string bytes;
};

// The order is that of the lines in kHandReport and kHandTable, so a new pupil needs an entry at
// the same place in both, and new totals in the report. Two of the counts can be followed by hand:
// summe.zdl passes 2 cases, as sum and product agree in the ranges only for 0, 0 and 2, 2;
// r1-bleibt.zdl passes 9, the two single cases and the seven with R1=0, where there is nothing to
// give back.
std::vector<Pupil> Pupils() {
    const std::string data = ZINDEL_DATA;
    return {
        {"richtig.zdl", TempDir::Read(data + "/schueler/richtig.zdl")},
        // R3 = R1 + R2: the wrong formula, though R1 ends empty as asked.
        {"summe.zdl", reference::File(Rows({{1, {"isz", "1"}},
                                            {2, {"jmp", "4"}},
                                            {3, {"jmp", "7"}},
                                            {4, {"dec", "1"}},
                                            {5, {"inc", "3"}},
                                            {6, {"jmp", "1"}},
                                            {7, {"isz", "2"}},
                                            {8, {"jmp", "10"}},
                                            {9, {"stp", ""}},
                                            {10, {"dec", "2"}},
                                            {11, {"inc", "3"}},
                                            {12, {"jmp", "7"}}}))},
        // R3 = R1 * R2 is right, but R1 is given back instead of emptied.
        {"r1-bleibt.zdl",
         reference::File(Rows(
             {{1, {"isz", "1"}},  {2, {"jmp", "4"}},   {3, {"jmp", "19"}}, {4, {"dec", "1"}},
              {5, {"inc", "5"}},  {6, {"isz", "2"}},   {7, {"jmp", "9"}},  {8, {"jmp", "13"}},
              {9, {"dec", "2"}},  {10, {"inc", "3"}},  {11, {"inc", "4"}}, {12, {"jmp", "6"}},
              {13, {"isz", "4"}}, {14, {"jmp", "16"}}, {15, {"jmp", "1"}}, {16, {"dec", "4"}},
              {17, {"inc", "2"}}, {18, {"jmp", "13"}}, {19, {"isz", "5"}}, {20, {"jmp", "22"}},
              {21, {"stp", ""}},  {22, {"dec", "5"}},  {23, {"inc", "1"}}, {24, {"jmp", "19"}}}))},
        {"endlos.zdl", TempDir::Read(data + "/schueler/endlos.zdl")},
        // Fails in the last row, on an operand with double quotes.
        {"zeile31.zdl", reference::File(Rows({{1, {"jmp", "31"}}, {31, {"dec", "\"R1\""}}}))},
        // Runs off the end of the grid.
        {"ueber-das-ende.zdl",
         reference::File(Rows({{1, {"jmp", "30"}}, {30, {"inc", "3"}}, {31, {"inc", "3"}}}))},
        {"wort.zdl", reference::File(Rows({{1, {"inc", "drei"}}}))},
        {"leer.zdl", ""},
        // Not a program at all: a picture, and a letter in Windows-1252.
        {"bild.zdl", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
        {"brief.zdl", "Meine L\xF6sung\r\nf\xFCr Aufgabe 3\r\n"},
        // A ZIP file named as a program, and a right program with a NUL byte far below its
        // rows, beyond what is looked at.
        {"gepackt.zdl", std::string("PK\x03\x04\x14\0\0\0\0\0", 10)},
        {"null-spaet.zdl", TempDir::Read(std::string(ZINDEL_DATA) + "/schueler/richtig.zdl") +
                               std::string(8000, '\n') + '\0'},
    };
}

// The multiplication's verdicts, worked out by hand, for the pupils in their order and a file
// that is missing.
const std::string kHandReport = "/richtig.zdl: 51/51 bestanden\n"
                                "/summe.zdl: 2/51 bestanden\n"
                                "  R1=3 R2=4: erwartet R3=12, erhalten R3=7\n"
                                "  R1=0 R2=5: erwartet R3=0, erhalten R3=5\n"
                                "  R1=0 R2=1: erwartet R3=0 R1=0, erhalten R3=1 R1=0\n"
                                "/r1-bleibt.zdl: 9/51 bestanden\n"
                                "  R1=1 R2=0: erwartet R3=0 R1=0, erhalten R3=0 R1=1\n"
                                "  R1=1 R2=1: erwartet R3=1 R1=0, erhalten R3=1 R1=1\n"
                                "  R1=1 R2=2: erwartet R3=2 R1=0, erhalten R3=2 R1=1\n"
                                "/endlos.zdl: 0/51 bestanden\n"
                                "  R1=3 R2=4: hält nicht nach 100000 Schritten\n"
                                "  R1=0 R2=5: hält nicht nach 100000 Schritten\n"
                                "  R1=0 R2=0: hält nicht nach 100000 Schritten\n"
                                "/zeile31.zdl: 0/51 bestanden\n"
                                "  R1=3 R2=4: '\"R1\"' is not a valid integer value (Zeile 31)\n"
                                "  R1=0 R2=5: '\"R1\"' is not a valid integer value (Zeile 31)\n"
                                "  R1=0 R2=0: '\"R1\"' is not a valid integer value (Zeile 31)\n"
                                "/ueber-das-ende.zdl: 0/51 bestanden\n"
                                "  R1=3 R2=4: Zeile 32 gibt es nicht; der Programmzähler muss "
                                "auf eine Zeile von 1 bis 31 zeigen\n"
                                "  R1=0 R2=5: Zeile 32 gibt es nicht; der Programmzähler muss "
                                "auf eine Zeile von 1 bis 31 zeigen\n"
                                "  R1=0 R2=0: Zeile 32 gibt es nicht; der Programmzähler muss "
                                "auf eine Zeile von 1 bis 31 zeigen\n"
                                "/wort.zdl: 0/51 bestanden\n"
                                "  R1=3 R2=4: 'drei' is not a valid integer value (Zeile 1)\n"
                                "  R1=0 R2=5: 'drei' is not a valid integer value (Zeile 1)\n"
                                "  R1=0 R2=0: 'drei' is not a valid integer value (Zeile 1)\n"
                                "/leer.zdl: 0/51 bestanden\n"
                                "  R1=3 R2=4: '' is not a valid integer value (Zeile 1)\n"
                                "  R1=0 R2=5: '' is not a valid integer value (Zeile 1)\n"
                                "  R1=0 R2=0: '' is not a valid integer value (Zeile 1)\n"
                                "/bild.zdl: 0/51 bestanden\n"
                                "  kein Programm, sondern Binärdaten (etwa ein Bild oder ein "
                                "Dokument)\n"
                                "/brief.zdl: 0/51 bestanden\n"
                                "  R1=3 R2=4: 'für Aufgabe 3' is not a valid integer value "
                                "(Zeile 1)\n"
                                "  R1=0 R2=5: 'für Aufgabe 3' is not a valid integer value "
                                "(Zeile 1)\n"
                                "  R1=0 R2=0: 'für Aufgabe 3' is not a valid integer value "
                                "(Zeile 1)\n"
                                "/gepackt.zdl: 0/51 bestanden\n"
                                "  kein Programm, sondern eine ZIP-Datei\n"
                                "/null-spaet.zdl: 51/51 bestanden\n"
                                "/fehlt.zdl: 0/51 bestanden\n"
                                "  Datei nicht lesbar: File not found\n"
                                "Zusammen: 2 von 13 Programmen bestehen alle 51 Fälle.\n";

// The table opens with the UTF-8 byte order mark, ends its lines in CR LF and has no line of
// totals. It keeps just the first failure of a program, where the report shows up to three, and
// leaves that cell empty if all cases pass. A cell is put in quotes when it contains a semicolon,
// as for ueber-das-ende.zdl, or a double quote, which is then doubled, as for zeile31.zdl; commas
// and single quotes need none.
const std::string kHandTable =
    "\xEF\xBB\xBF"
    "Datei;Bestanden;Fälle;Erster Fehler\r\n"
    "/richtig.zdl;51;51;\r\n"
    "/summe.zdl;2;51;R1=3 R2=4: erwartet R3=12, erhalten R3=7\r\n"
    "/r1-bleibt.zdl;9;51;R1=1 R2=0: erwartet R3=0 R1=0, erhalten R3=0 R1=1\r\n"
    "/endlos.zdl;0;51;R1=3 R2=4: hält nicht nach 100000 Schritten\r\n"
    "/zeile31.zdl;0;51;\"R1=3 R2=4: '\"\"R1\"\"' is not a valid integer value (Zeile 31)\"\r\n"
    "/ueber-das-ende.zdl;0;51;\"R1=3 R2=4: Zeile 32 gibt es nicht; der Programmzähler muss auf "
    "eine Zeile von 1 bis 31 zeigen\"\r\n"
    "/wort.zdl;0;51;R1=3 R2=4: 'drei' is not a valid integer value (Zeile 1)\r\n"
    "/leer.zdl;0;51;R1=3 R2=4: '' is not a valid integer value (Zeile 1)\r\n"
    "/bild.zdl;0;51;kein Programm, sondern Binärdaten (etwa ein Bild oder ein Dokument)\r\n"
    "/brief.zdl;0;51;R1=3 R2=4: 'für Aufgabe 3' is not a valid integer value (Zeile 1)\r\n"
    "/gepackt.zdl;0;51;kein Programm, sondern eine ZIP-Datei\r\n"
    "/null-spaet.zdl;51;51;\r\n"
    "/fehlt.zdl;0;51;Datei nicht lesbar: File not found\r\n";

// Each line of a report or table that names a file, with the folder in front of the name.
std::string InFolder(const std::string& text, const std::string& folder) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        // The text has to end with a line feed. The search then always finds one, and the position
        // after it is where the next line starts; without it, npos + 1 would be 0 and the loop
        // would begin again.
        const std::size_t end = text.find('\n', at) + 1;
        const std::string line = text.substr(at, end - at);
        // A leading slash marks a line that names a file. The indented failures, the totals and
        // the heading of the table start differently and stay as they are. The folder comes
        // without a slash at its end, since the line brings its own.
        out += (line[0] == '/' ? folder : "") + line;
        at = end;
    }
    return out;
}

} // namespace

TEST(Check, PupilsProgramsGiveTheVerdictsWorkedOutByHand) {
    TempDir dir;
    TempDir::Write(dir / "aufgabe.txt", kMultiplication);
    std::string files;
    // Filled in step with the file arguments, because the verdicts come in the order of the
    // arguments and the reference has to list them in the same order.
    std::vector<reference::Entry> entries;
    for (const Pupil& p : Pupils()) {
        TempDir::Write(dir / p.name, p.bytes);
        files += " " + (dir / p.name);
        // A file recognised as something else, such as the picture or the ZIP file, goes in
        // without a program but with the reason, which becomes its single message in place of one
        // for each failed case.
        if (const auto none = reference::NotAProgram(p.bytes))
            entries.push_back({dir / p.name, std::nullopt, *none});
        else
            entries.push_back({dir / p.name, FromFile(p.bytes)});
    }
    files += " " + (dir / "fehlt.zdl");
    // This file is never written, so its entry has neither a program nor a reason of its own. It
    // still counts in the totals, which makes 13 programs out of 12 pupils.
    entries.push_back({dir / "fehlt.zdl", std::nullopt});

    const std::string folder = dir.Path().string();
    const ZindelRunResult report = RunZindelRun("pruefen " + (dir / "aufgabe.txt") + files);
    EXPECT_EQ(report.out, InFolder(kHandReport, folder));
    EXPECT_EQ(report.err, "");
    // One program that fails a case is enough for status 1; the programs that pass do not change
    // that. Failed cases are results and not errors, so the standard error stays empty.
    EXPECT_EQ(report.status, 1);
    // The same files are run again with the other form of output, and the status must not depend
    // on the form.
    const ZindelRunResult table = RunZindelRun("pruefen --csv " + (dir / "aufgabe.txt") + files);
    EXPECT_EQ(table.out, InFolder(kHandTable, folder));
    EXPECT_EQ(table.status, 1);

    // The reference, which the random checks below rely on, agrees with the hand.
    const reference::Check expected = reference::Checked(entries, reference::Task(kMultiplication));
    // Without this, a mistake made in both the checker and the reference could go unnoticed in the
    // random test, which has no verdicts worked out by hand.
    EXPECT_EQ(expected.report, InFolder(kHandReport, folder));
    EXPECT_EQ(expected.table, InFolder(kHandTable, folder));
}

TEST(Check, StepLimitsOneCaseAndOneProgramAsWorkedOutByHand) {
    TempDir dir;
    // Halts at the stp of row 3 after two steps when R1 is empty, after three when not.
    TempDir::Write(dir / "p.zdl",
                   reference::File(Rows({{1, {"isz", "1"}}, {2, {"jmp", "3"}}, {3, {"stp", ""}}})));
    // The first task shows that a step limit holds for the lines after it until the next one, and
    // that the stp itself counts as a step: two steps pass under a limit of 2, but the same run
    // fails under a limit of 1. The tasks without a limit rely on the default. Between them the
    // expected texts also cover singular and plural: Schritt, Fall and Fälle, besteht and
    // bestehen.
    const struct {
        const char* task;
        std::string out;
        int status;
    } cases[] = {
        {"schritte 2\nR1=0 -> R1=0\nschritte 1\n-> R1=0\n",
         "/p.zdl: 1/2 bestanden\n"
         "  ohne Startwerte: hält nicht nach 1 Schritt\n"
         "Zusammen: 0 von 1 Programm bestehen alle 2 Fälle.\n",
         1},
        {"R8=7 -> R1=0 R8=7",
         "/p.zdl: 1/1 bestanden\nZusammen: 1 von 1 Programm besteht alle 1 Fall.\n", 0},
        // The one register that comes out wrong is named, the right one beside it too.
        {"R1=1 R2=5 -> R2=5 R1=0",
         "/p.zdl: 0/1 bestanden\n"
         "  R1=1 R2=5: erwartet R2=5 R1=0, erhalten R2=5 R1=1\n"
         "Zusammen: 0 von 1 Programm bestehen alle 1 Fall.\n",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.task);
        // Only the task changes from round to round; the program p.zdl was written once before the
        // loop.
        TempDir::Write(dir / "aufgabe.txt", c.task);
        const ZindelRunResult r =
            RunZindelRun("pruefen " + (dir / "aufgabe.txt") + " " + (dir / "p.zdl"));
        EXPECT_EQ(r.out, InFolder(c.out, dir.Path().string()));
        EXPECT_EQ(r.status, c.status);
    }
}

namespace {

// A task of a few lines with small ranges over random registers, and random expectations.
std::string RandomTask(std::mt19937& random) {
    // Gives 0 to n - 1, so n must not be 0.
    const auto pick = [&](unsigned n) { return static_cast<int>(random() % n); };
    // A limit between 1 and 300 is low enough that some programs which would halt are cut off
    // before they do.
    std::string task = "# Zufall\nschritte " + std::to_string(1 + pick(300)) + "\n";
    for (int line = 1 + pick(3); line > 0; --line) {
        // Shuffling a list and taking entries from it, instead of drawing numbers, keeps a
        // register from being given two start values on one line.
        std::vector<int> registers = {1, 2, 3};
        std::shuffle(registers.begin(), registers.end(), random);
        // Up to three start values. With none, the line begins at the arrow and stands for a
        // single case without start values.
        for (int k = pick(4); k > 0; --k) {
            // The lower end is -1 to 3, so negative start values occur too. Two times in three a
            // range follows whose upper end is 0 to 4 higher: -1 and 4 give -1..3, five values.
            // Three such ranges make 125 cases a line, which bounds the work of a round.
            const int from = pick(5) - 1;
            task += "R" + std::to_string(registers[std::size_t(k - 1)]) + "=" +
                    std::to_string(from) +
                    (pick(3) ? ".." + std::to_string(from + pick(5)) : std::string()) + " ";
        }
        task += "->";
        // Expectations may name any of the eight registers, also ones that neither the start
        // values nor most of the programs touch. Taking them from a shuffled list again avoids
        // naming one twice.
        std::vector<int> targets = {1, 2, 3, 4, 5, 6, 7, 8};
        std::shuffle(targets.begin(), targets.end(), random);
        // k runs from at most 3 down to 1 and serves directly as the index, so the first entry of
        // the shuffled list is never used.
        for (int k = 1 + pick(3); k > 0; --k)
            task += " R" + std::to_string(targets[std::size_t(k)]) + "=" +
                    random_expression::Node::Make(random, pick(3))->Text();
        // One line in four ends in a comment, which the checker has to ignore after an
        // expectation.
        task += pick(4) ? "\n" : "   # Kommentar\n";
    }
    return task;
}

// Mostly small programs over registers 1 to 4 that halt, loop or fail.
Program RandomPupil(std::mt19937& random) {
    const auto pick = [&](unsigned n) { return static_cast<int>(random() % n); };
    // The capitalised Jmp is there to see that the checker and the reference treat case alike. It
    // does not match the comparison with jmp below, so its operand is drawn from 1 to 4 like that
    // of a register.
    static const char* const kWords[] = {"inc", "dec", "isz", "jmp", "stp", "Jmp"};
    Program program;
    // 2 to 13 rows; the rest of the grid stays empty.
    const int length = 2 + pick(12);
    for (int r = 0; r < length; ++r) {
        const std::string word = kWords[pick(6)];
        // A jump goes to row 1 up to length + 1, so with 5 rows it may also reach row 6, which is
        // empty, and the run has to cope with a row that holds no instruction.
        std::string operand = word == "stp"   ? ""
                              : word == "jmp" ? std::to_string(1 + pick(unsigned(length) + 1))
                                              : std::to_string(1 + pick(4));
        // About one operand in 25 is replaced by a word that is no number or by 9, which lies
        // outside the registers 1 to 4 used otherwise. For a jmp, 9 is simply another row. An stp
        // can get an operand this way too.
        if (pick(25) == 0)
            operand = pick(2) ? "x" : "9";
        program[std::size_t(r)] = {word, operand};
    }
    // Two times in three the last row drawn is overwritten with stp, so that enough programs halt;
    // the others may run on into the empty rows.
    if (pick(3))
        program[std::size_t(length - 1)] = {"stp", ""};
    return program;
}

} // namespace

TEST(Check, RandomProgramsAgainstRandomTasksGiveTheReferencesVerdicts) {
    // A fixed seed draws the same tasks and programs at every run, so a difference found once can
    // be found again. Any added or removed draw changes all that follow.
    std::mt19937 random(1215);
    for (int round = 0; round < 30; ++round) {
        TempDir dir;
        std::string task = RandomTask(random);
        std::vector<reference::Case> cases;
        // Draws tasks until the reference accepts one. The new task is drawn in the loop's own
        // step after a refusal, while the break skips that step, so that task and cases still
        // belong together afterwards.
        for (;; task = RandomTask(random)) {
            try {
                cases = reference::Task(task);
                break;
            } catch (const reference::Refused&) {
                // A division by 0 for one of the start values: the checker refuses the task.
            }
        }
        TempDir::Write(dir / "aufgabe.txt", task);
        std::string files;
        // The reference gets the programs as they were drawn, not read back from their files, so a
        // mistake in how the checker reads a file shows up as a different verdict.
        std::vector<reference::Entry> entries;
        for (int p = 0; p < 6; ++p) {
            const std::string name = dir / ("p" + std::to_string(p) + ".zdl");
            const Program program = RandomPupil(random);
            TempDir::Write(name, reference::File(program));
            files += " " + name;
            entries.push_back({name, program});
        }
        // Set before the runs so that a failed check prints the task that led to it.
        SCOPED_TRACE(task);
        const reference::Check expected = reference::Checked(entries, cases);
        const ZindelRunResult report = RunZindelRun("pruefen " + (dir / "aufgabe.txt") + files);
        // The assertions end the test at the first round that differs, since one task and its six
        // programs are enough to look into.
        ASSERT_EQ(report.out, expected.report);
        ASSERT_EQ(report.status, expected.status);
        const ZindelRunResult table =
            RunZindelRun("pruefen --csv " + (dir / "aufgabe.txt") + files);
        ASSERT_EQ(table.out, expected.table);
    }
}

TEST(Check, ProgressCountsTheCasesOfAllProgramsOnTheTerminalOfTheStandardError) {
    TempDir dir;
    // Long enough to take more than a second: endless loops run to their limit.
    TempDir::Write(dir / "aufgabe.txt", "schritte 250000000\nR1=1..3 -> R1=0\n");
    const std::string endless = std::string(ZINDEL_DATA) + "/schueler/endlos.zdl";
    // The same program is named twice and counts as two, which makes 2 * 3 = 6 cases.
    const std::string call = std::string(ZINDEL_RUN) + " pruefen " + (dir / "aufgabe.txt") + " " +
                             endless + " " + endless;
    // The terminal is the standard error's; the standard output goes to a file.
    const std::string toFile =
        "script -qec \"" + call + " >" + (dir / "out") + "\" /dev/null >" + (dir / "terminal");
    // The -e of script passes on the status of the command, and system returns it shifted left by
    // eight bits. It is 1 here because the endless programs fail their cases, so the check also
    // shows that the command really ran.
    ASSERT_EQ(std::system(toFile.c_str()) >> 8, 1);
    const std::string terminal = TempDir::Read(dir / "terminal");
    const std::regex line("Geprüft: ([0-9]+) von ([0-9]+) Fällen");
    int shown = 0, last = 0;
    // Counts may repeat but must not go back or pass the total. How many lines appear depends on
    // the speed of the machine, so neither their number nor a last count of 6 is asked for.
    for (std::sregex_iterator at(terminal.begin(), terminal.end(), line), end; at != end; ++at) {
        const int done = std::stoi((*at)[1]);
        EXPECT_EQ((*at)[2], "6") << "three cases of each of two programs";
        EXPECT_GE(done, last);
        EXPECT_LE(done, 6);
        last = done;
        ++shown;
    }
    // Without a single match, the loop above would have checked nothing and the test would pass.
    EXPECT_GT(shown, 0) << terminal;
    EXPECT_EQ(TempDir::Read(dir / "out").find("Geprüft"), std::string::npos);
    // With the standard error in a file, nothing is shown, though the output is a terminal.
    const std::string errorToFile =
        "script -qec \"" + call + " 2>" + (dir / "err") + "\" /dev/null >" + (dir / "terminal");
    // Now the redirection inside the quotes takes the standard error away from the terminal, while
    // the report still goes there.
    ASSERT_EQ(std::system(errorToFile.c_str()) >> 8, 1);
    EXPECT_EQ(TempDir::Read(dir / "err"), "");
    EXPECT_EQ(TempDir::Read(dir / "terminal").find("Geprüft"), std::string::npos);
}

TEST(Check, AFolderLeftOutUnreadMakesTheStatusOneThoughEveryProgramPasses) {
    TempDir dir;
    std::filesystem::create_directories(dir / "klasse/fertig");
    std::filesystem::create_directories(dir / "klasse/geheim");
    std::filesystem::copy_file(std::string(ZINDEL_DATA) + "/schueler/richtig.zdl",
                               dir / "klasse/fertig/richtig.zdl");
    // Taken away only after all folders and files are in place. The folder is empty, so no program
    // is lost from the count, and its being unreadable is the one thing that can change the
    // status.
    std::filesystem::permissions(dir / "klasse/geheim", std::filesystem::perms::none);
    TempDir::Write(dir / "aufgabe.txt", kMultiplication);
    // Root reads any folder; without those privileges it reads as a pupil's account does.
    const std::string asPupil =
        ::geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search " : "";
    // The prefix goes in front of the command. Dropping the two capabilities from the bounding set
    // keeps the started program from getting them back as root, so the missing permissions apply
    // to it.
    const ZindelRunResult run =
        RunZindelRun("pruefen " + (dir / "aufgabe.txt") + " " + (dir / "klasse"), asPupil);
    // Restored straight after the run and before any check, so that the folder can be opened and
    // removed again whatever the checks give.
    std::filesystem::permissions(dir / "klasse/geheim", std::filesystem::perms::owner_all);
    EXPECT_EQ(run.status, 1);
    // The totals speak only of the program that was found, and all its cases pass; the folder is
    // reported on the standard error alone, which leaves the status as the sign that something was
    // left out.
    EXPECT_EQ(run.out,
              (dir / "klasse/fertig/richtig.zdl") +
                  ": 51/51 bestanden\nZusammen: 1 von 1 Programm besteht alle 51 Fälle.\n");
    // Only parts of the message are looked for, so that further wording around them does not
    // matter.
    EXPECT_NE(run.err.find((dir / "klasse/geheim") + ": Ordner nicht lesbar"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("übersprungen"), std::string::npos) << run.err;
}
