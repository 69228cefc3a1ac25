// SPDX-License-Identifier: GPL-3.0-or-later
// Golden tests of the command-line host: exact standard output, standard error and status.
#include "ClassFixture.h"
#include "TempDir.h"
#include "WorksheetFixture.h"
#include "ZindelRunProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Result = ZindelRunResult;

// The text goes to a shell as it stands, so a caller quotes what the shell would change: '8=$FF'
// stands in single quotes because an unquoted $FF would be expanded as a shell variable before the
// program saw it.
Result RunZindel(const std::string& args) {
    return RunZindelRun(args);
}

// The path is joined without quotes. Put into a call, it stays one argument only as long as
// neither the data folder nor the name holds a space or another character the shell acts on. The
// name may also lead to a folder, as Data(".") and Data("schueler") do below.
std::string Data(const std::string& name) {
    return std::string(ZINDEL_DATA) + "/" + name;
}

// A call that is refused before anything runs: nothing on the standard output, the complaint
// on the standard error, status 2.
void ExpectRefused(const std::string& args, const std::string& err) {
    // Many callers run this in a loop over a table, where a failure would otherwise point at the
    // same line for each case; the trace adds the arguments of the call that failed.
    SCOPED_TRACE(args);
    const Result r = RunZindel(args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.status, 2);
}

} // namespace

// The step counts can be worked out from the trace case below. One round of the addition is isz,
// jmp, dec, inc, jmp: five steps that move 1 from register 2 to register 1. When register 2 is 0,
// isz leads to stp in two steps. So 3+4 takes 4*5+2=22 steps, 0+0 takes 2, and the traced run with
// r2=1 takes 5+2=7. A change in how steps are counted breaks these numbers first.
TEST(ZindelRun, GoldenRuns) {
    const struct {
        const char* name;
        std::string args;
        // The state line is expected after a failure too, with the registers as they stood and pc
        // on the row that failed; the failing step is not counted. With r2=-2147483646, one round
        // of five steps plus isz and jmp gives steps=7, then dec on row 4 is refused. With
        // r1=2147483646 and r2=2, the second round gets as far as dec, so r2 is already 0 when inc
        // on row 5 is refused at steps=8. In a trace, a line shows the registers after its step.
        std::string out;
        std::string err;
        // 0 means the program reached its stop, 1 that a row failed, 3 that the step limit ended
        // the run. Reaching the limit is no error message: standard error stays empty. The two-row
        // loop shows where it ends: 1001 steps are 501 inc and 500 jmp, so pc=2; the even default
        // of 1000000 gives 500000 of each and pc=1.
        int status;
    } cases[] = {
        {"addition", "--set 1=3 --set 2=4 " + Data("addition.zdl"),
         "steps=22 pc=3 r1=7 r2=0 r3=0 r4=0 r5=0 r6=0 r7=0 r8=0\n", "", 0},
        {"addition of nothing", Data("addition.zdl"),
         "steps=2 pc=3 r1=0 r2=0 r3=0 r4=0 r5=0 r6=0 r7=0 r8=0\n", "", 0},
        {"multiplication", "--set 1=3 --set 2=4 " + Data("multiplication.zdl"),
         "steps=155 pc=3 r1=0 r2=4 r3=12 r4=0 r5=0 r6=0 r7=0 r8=0\n", "", 0},
        {"failing row", Data("failing.zdl"),
         "steps=1 pc=2 r1=1 r2=0 r3=0 r4=0 r5=0 r6=0 r7=0 r8=0\n",
         "'x' is not a valid integer value.\n", 1},
        // The terminal shows a tab in a pupil's row as typed; it rewrites no line.
        {"a tab in an operand", Data("tab.zdl"),
         "steps=0 pc=1 r1=0 r2=0 r3=0 r4=0 r5=0 r6=0 r7=0 r8=0\n",
         "'\t3' is not a valid integer value.\n", 1},
        {"counter off the grid", Data("offgrid.zdl"),
         "steps=2 pc=40 r1=0 r2=1 r3=0 r4=0 r5=0 r6=0 r7=0 r8=0\n",
         "Zeile 40 gibt es nicht; der Programmzähler muss auf eine Zeile von 1 bis 31 zeigen.\n",
         1},
        {"runaway loop", "--max-steps 1001 " + Data("runaway.zdl"),
         "steps=1001 pc=2 r1=501 r2=0 r3=0 r4=0 r5=0 r6=0 r7=0 r8=0\n", "", 3},
        {"runaway loop, default limit", Data("runaway.zdl"),
         "steps=1000000 pc=1 r1=500000 r2=0 r3=0 r4=0 r5=0 r6=0 r7=0 r8=0\n", "", 3},
        {"no steps allowed", "--max-steps 0 " + Data("runaway.zdl"),
         "steps=0 pc=1 r1=0 r2=0 r3=0 r4=0 r5=0 r6=0 r7=0 r8=0\n", "", 3},
        {"hexadecimal and negative start values",
         "--set '8=$FF' --set 7=-3 " + Data("addition.zdl"),
         "steps=2 pc=3 r1=0 r2=0 r3=0 r4=0 r5=0 r6=0 r7=-3 r8=255\n", "", 0},
        // A register may reach either end of its range, and not go past it.
        {"down to the bottom and not below", "--set 2=-2147483646 " + Data("addition.zdl"),
         "steps=7 pc=4 r1=1 r2=-2147483647 r3=0 r4=0 r5=0 r6=0 r7=0 r8=0\n",
         "Register 2 kann nicht unter -2147483647 fallen.\n", 1},
        {"up to the top and not above", "--set 1=2147483646 --set 2=2 " + Data("addition.zdl"),
         "steps=8 pc=5 r1=2147483647 r2=0 r3=0 r4=0 r5=0 r6=0 r7=0 r8=0\n",
         "Register 1 kann nicht über 2147483647 steigen.\n", 1},
        {"the lowest value a register holds", "--set 3=-2147483647 " + Data("addition.zdl"),
         "steps=2 pc=3 r1=0 r2=0 r3=-2147483647 r4=0 r5=0 r6=0 r7=0 r8=0\n", "", 0},
        {"trace up to the step limit", "--max-steps 2 --trace --set 2=1 " + Data("addition.zdl"),
         "step=1 row=1 \"isz\" \"2\" 0 1 0 0 0 0 0 0\n"
         "step=2 row=2 \"jmp\" \"4\" 0 1 0 0 0 0 0 0\n"
         "steps=2 pc=4 r1=0 r2=1 r3=0 r4=0 r5=0 r6=0 r7=0 r8=0\n",
         "", 3},
        {"trace", "--trace --set 2=1 " + Data("addition.zdl"),
         "step=1 row=1 \"isz\" \"2\" 0 1 0 0 0 0 0 0\n"
         "step=2 row=2 \"jmp\" \"4\" 0 1 0 0 0 0 0 0\n"
         "step=3 row=4 \"dec\" \"2\" 0 0 0 0 0 0 0 0\n"
         "step=4 row=5 \"inc\" \"1\" 1 0 0 0 0 0 0 0\n"
         "step=5 row=6 \"jmp\" \"1\" 1 0 0 0 0 0 0 0\n"
         "step=6 row=1 \"isz\" \"2\" 1 0 0 0 0 0 0 0\n"
         "step=7 row=3 \"stp\" \"\" 1 0 0 0 0 0 0 0\n"
         "steps=7 pc=3 r1=1 r2=0 r3=0 r4=0 r5=0 r6=0 r7=0 r8=0\n",
         "", 0},
    };
    for (const auto& c : cases) {
        // The readable name, not the arguments, identifies the case here, since several cases run
        // the same program file.
        SCOPED_TRACE(c.name);
        const Result r = RunZindel(c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        // The three results are compared with EXPECT, not ASSERT, so a wrong output still shows
        // whether the message and the status were wrong as well.
        EXPECT_EQ(r.status, c.status);
    }
}

// The two ways to write 2147483648 are refused with different words. In decimal it is outside the
// range a value may have. As $80000000 it is taken as a 32-bit pattern, which is -2147483648, one
// below the lowest register value, and so the message speaks of falling below -2147483647.
TEST(ZindelRun, BadArgumentsAndUnreadableFilesExitWithTwo) {
    const struct {
        std::string args;
        // The message is compared whole, with its line end, and quotes the argument as it was
        // typed: '1=x' and not just 'x', --vers and not --version. An empty value shows as ''.
        std::string err;
    } cases[] = {
        {"", "Keine Programmdatei angegeben; --help zeigt die Hilfe.\n"},
        {"--bogus x.zdl", "Unbekannte Option --bogus; --help zeigt die Hilfe.\n"},
        {"a.zdl b.zdl", "Nur eine Programmdatei, bitte.\n"},
        {"--set 9=1 a.zdl", "--set braucht N=W mit einem Register N von 1 bis 8, nicht '9=1'.\n"},
        {"--set 1 a.zdl", "--set braucht N=W mit einem Register N von 1 bis 8, nicht '1'.\n"},
        {"--set 1=x a.zdl", "--set braucht N=W mit einem Wert W von -2147483647 bis "
                            "2147483647, auch hexadezimal mit $, nicht '1=x'.\n"},
        {"--set 1=2147483648 a.zdl", "--set braucht N=W mit einem Wert W von -2147483647 bis "
                                     "2147483647, auch hexadezimal mit $, nicht "
                                     "'1=2147483648'.\n"},
        {"--set", "--set braucht einen Wert.\n"},
        {"-x a.zdl", "Unbekannte Option -x; --help zeigt die Hilfe.\n"},
        {"--bogus=1 a.zdl", "Unbekannte Option --bogus; --help zeigt die Hilfe.\n"},
        {"--set '1=$80000000' a.zdl", "Ein Register kann nicht unter -2147483647 liegen.\n"},
        // A value for an option that takes none, and an abbreviation: named as typed.
        {"--trace=1 a.zdl", "--trace nimmt keinen Wert; --help zeigt die Hilfe.\n"},
        {"--help=1", "--help nimmt keinen Wert; --help zeigt die Hilfe.\n"},
        {"--vers=x", "--vers nimmt keinen Wert; --help zeigt die Hilfe.\n"},
        {"pruefen --csv=1 a b", "--csv nimmt keinen Wert; --help zeigt die Hilfe.\n"},
        {"pruefen --help=ja", "--help nimmt keinen Wert; --help zeigt die Hilfe.\n"},
        {"pruefen -x a b", "Unbekannte Option -x; --help zeigt die Hilfe.\n"},
        {"pruefen --csvx=1 a b", "Unbekannte Option --csvx; --help zeigt die Hilfe.\n"},
        {"--max-steps -1 a.zdl", "--max-steps braucht eine Zahl ab 0, nicht '-1'.\n"},
        {"--max-steps 10k a.zdl", "--max-steps braucht eine Zahl ab 0, nicht '10k'.\n"},
        {"--max-steps '' a.zdl", "--max-steps braucht eine Zahl ab 0, nicht ''.\n"},
        {"--max-steps", "--max-steps braucht einen Wert.\n"},
        {Data("missing.zdl"), "File not found.\n"},
        // Named without a folder: looked for in the working folder, which exists.
        {"fehlt.zdl", "File not found.\n"},
        {Data("."), "File access denied.\n"},
    };
    for (const auto& c : cases)
        ExpectRefused(c.args, c.err);
}

// Two fragments are searched for instead of comparing the whole text, so the help can be reworded
// freely. The second holds an umlaut and so also checks that the UTF-8 bytes reach the output
// unchanged.
TEST(ZindelRun, HelpIsGerman) {
    const Result r = RunZindel("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Aufruf: zindel-run"), std::string::npos);
    EXPECT_NE(r.out.find("Programmzähler"), std::string::npos);
}

// The expected states live beside the samples in expected.txt, one per line as
// file|arguments|state line; empty lines and lines that begin with # are skipped. A new sample
// needs a line there and no change here.
TEST(ZindelRun, EverySampleProgramGivesItsExpectedState) {
    std::ifstream list(std::string(ZINDEL_EXAMPLES) + "/expected.txt");
    int samples = 0;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto first = line.find('|');
        // The search stops at the second bar, so the state may hold further bars, while the file
        // name and the arguments may not. A line needs both bars to be split correctly.
        const auto second = line.find('|', first + 1);
        const std::string file = line.substr(0, first);
        const std::string args = line.substr(first + 1, second - first - 1);
        SCOPED_TRACE(file + " " + args);
        // The options come before the file, and the arguments part may be empty: the call then
        // begins with a blank, which the shell drops.
        const Result r = RunZindel(args + " " + std::string(ZINDEL_EXAMPLES) + "/" + file);
        // getline has removed the line end that the program prints, so it is put back for the
        // exact comparison.
        EXPECT_EQ(r.out, line.substr(second + 1) + "\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
        ++samples;
    }
    // If expected.txt could not be opened, getline would fail at once, the loop would never run
    // and the test would pass without checking anything. The lower bound catches that and still
    // lets samples be added.
    EXPECT_GE(samples, 9);
}

namespace {

// Like Data, this joins without quoting; it also takes paths with folders in them, such as
// aufgaben/addieren.txt.
std::string Examples(const std::string& name) {
    return std::string(ZINDEL_EXAMPLES) + "/" + name;
}

} // namespace

// Task and program are paired by name: aufgaben/addieren.txt is checked against addieren.zdl. A
// task file without a sample of the same name therefore fails here, as does a sample that no
// longer solves its task.
TEST(Check, EverySampleProgramPassesItsTask) {
    int tasks = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Examples("aufgaben"))) {
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const Result r =
            RunZindel("pruefen " + entry.path().string() + " " + Examples(name + ".zdl"));
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(".zdl: "), std::string::npos);
        // The text ends before the number of cases, because that number differs from task to task.
        EXPECT_NE(r.out.find("Zusammen: 1 von 1 Programm besteht alle "), std::string::npos);
        EXPECT_EQ(r.err, "");
        ++tasks;
    }
    // The exact count guards against an empty folder, for which the loop would pass without a
    // single check. It has to be raised when a task file is added.
    EXPECT_EQ(tasks, 9);
}

// A folder and a single missing file are given together. The folder's programs are expected in the
// order of their names, then the file named after it. A program that cannot be read is reported
// and counted as one of the five, unlike an unreadable task, which refuses the call. At most three
// failing cases are listed: null-falsch.zdl fails 51-43=8 of them and shows three.
TEST(Check, PupilsProgramsAgainstTheMultiplication) {
    const std::string pupils = Data("schueler");
    const Result r = RunZindel("pruefen " + Examples("aufgaben/multiplizieren.txt") + " " + pupils +
                               " " + Data("schueler/fehlt.zdl"));
    EXPECT_EQ(r.out, pupils +
                         "/endlos.zdl: 0/51 bestanden\n"
                         "  R1=3 R2=4: hält nicht nach 100000 Schritten\n"
                         "  R1=0 R2=5: hält nicht nach 100000 Schritten\n"
                         "  R1=0 R2=0: hält nicht nach 100000 Schritten\n" +
                         pupils +
                         "/kein-programm.zdl: 0/51 bestanden\n"
                         "  R1=3 R2=4: 'ich habe das Programm leider vergessen.' is not a valid "
                         "integer value (Zeile 1)\n"
                         "  R1=0 R2=5: 'ich habe das Programm leider vergessen.' is not a valid "
                         "integer value (Zeile 1)\n"
                         "  R1=0 R2=0: 'ich habe das Programm leider vergessen.' is not a valid "
                         "integer value (Zeile 1)\n" +
                         pupils +
                         "/null-falsch.zdl: 43/51 bestanden\n"
                         "  R1=0 R2=5: hält nicht nach 100000 Schritten\n"
                         "  R1=0 R2=0: hält nicht nach 100000 Schritten\n"
                         "  R1=0 R2=1: hält nicht nach 100000 Schritten\n" +
                         pupils + "/richtig.zdl: 51/51 bestanden\n" + pupils +
                         "/fehlt.zdl: 0/51 bestanden\n"
                         "  Datei nicht lesbar: File not found\n"
                         "Zusammen: 1 von 5 Programmen besteht alle 51 Fälle.\n");
    EXPECT_EQ(r.err, "");
    // Status 1 means that the check ran and that some program did not pass. Status 2 is kept for
    // calls that check nothing.
    EXPECT_EQ(r.status, 1);
}

TEST(Check, AWrongResultNamesWhatWasExpectedAndWhatCameOut) {
    TempDir dir;
    // The second line is a range and stands for two cases, R1=0 and R1=1, which makes three in
    // all. Adding leaves R1 as it is when R2 is 0, so R1=0 meets R1*2=0, while R1=1 gives 1 where
    // 2 is expected. Hence 2/3 and one failure line, which names R1 alone because the task line
    // says nothing about R2.
    TempDir::Write(dir / "task.txt", "R1=3 R2=4 -> R1=7 R2=0\nR1=0..1 -> R1=R1*2\n");
    const Result r = RunZindel("pruefen " + (dir / "task.txt") + " " + Examples("addieren.zdl"));
    EXPECT_EQ(r.out, Examples("addieren.zdl") + ": 2/3 bestanden\n"
                                                "  R1=1: erwartet R1=2, erhalten R1=1\n"
                                                "Zusammen: 0 von 1 Programm bestehen alle 3 "
                                                "Fälle.\n");
    EXPECT_EQ(r.status, 1);
}

// The status follows the summary: 0 for a class folder whose one program passes, 1 as soon as one
// program loops forever or cannot be found. The passing program comes first in both mixed cases,
// so a later failure must not be hidden by an earlier pass.
TEST(Check, TheStatusIsZeroOnlyWhenEveryProgramPassesEveryCase) {
    TempDir dir;
    // A class's folder: only its .zdl files are programs.
    std::filesystem::create_directories(dir / "klasse/alt.zdl");
    std::filesystem::copy_file(Data("schueler/richtig.zdl"), dir / "klasse/richtig.zdl");
    // Were this text file taken for a program, the summary would count two programs and the status
    // would be 1.
    TempDir::Write(dir / "klasse/notizen.txt", "R2 vergessen\n");
    const struct {
        std::string programs;
        std::string summary;
        int status;
    } cases[] = {
        {dir / "klasse", "Zusammen: 1 von 1 Programm besteht alle 51 Fälle.\n", 0},
        {Data("schueler/richtig.zdl") + " " + Data("schueler/endlos.zdl"),
         "Zusammen: 1 von 2 Programmen besteht alle 51 Fälle.\n", 1},
        {Data("schueler/richtig.zdl") + " " + (dir / "fehlt.zdl"),
         "Zusammen: 1 von 2 Programmen besteht alle 51 Fälle.\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.programs);
        const Result r =
            RunZindel("pruefen " + Examples("aufgaben/multiplizieren.txt") + " " + c.programs);
        // Only the end of the output is compared, since the lines before it are covered by the
        // tests above; the whole output is printed if the end does not match.
        EXPECT_TRUE(r.out.ends_with(c.summary)) << r.out;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, "");
    }
}

// The table differs from the report in more than its separators: a program gets one row with its
// first failing case only, the cell stays empty when all cases pass, and no summary line follows.
// The status is the same as for the report, here 1 because of endlos.zdl.
TEST(Check, ATableForASpreadsheet) {
    const Result r = RunZindel("pruefen --csv " + Examples("aufgaben/multiplizieren.txt") + " " +
                               Data("schueler/richtig.zdl") + " " + Data("schueler/endlos.zdl"));
    // The three bytes are the UTF-8 byte order mark, by which a spreadsheet can tell the encoding
    // of the umlauts. They stand in a literal of their own because a hexadecimal escape takes in
    // all hex digits that follow: joined to "Datei", \xBF would swallow the D and the a.
    EXPECT_EQ(r.out, "\xEF\xBB\xBF"
                     "Datei;Bestanden;Fälle;Erster Fehler\r\n" +
                         Data("schueler/richtig.zdl") + ";51;51;\r\n" +
                         Data("schueler/endlos.zdl") +
                         ";0;51;R1=3 R2=4: hält nicht nach 100000 Schritten\r\n");
    EXPECT_EQ(r.status, 1);
}

TEST(Check, TableCellsWithSemicolonsOrQuotesAreQuoted) {
    TempDir dir;
    TempDir::Write(dir / "task.txt", "R1=3 -> R1=4\n");
    // The operand 1;"2" is no number, so the error message quotes it and brings both the separator
    // and quotation marks into the last cell. The file name brings a separator into the first one.
    TempDir::Write(dir / "a;b.zdl", "inc\r\n1;\"2\"\r\n");
    // The single quotes are for the shell, which would otherwise end the command at the semicolon
    // in the file name.
    const Result r =
        RunZindel("pruefen --csv " + (dir / "task.txt") + " '" + (dir / "a;b.zdl") + "'");
    // A cell that holds a semicolon or a quotation mark is wrapped in quotation marks, and those
    // inside it are doubled: 1;"2" becomes 1;""2"". The two counts between them need none and stay
    // bare.
    EXPECT_EQ(r.out,
              "\xEF\xBB\xBF"
              "Datei;Bestanden;Fälle;Erster Fehler\r\n"
              "\"" +
                  (dir / "a;b.zdl") +
                  "\";0;1;\"R1=3: '1;\"\"2\"\"' is not a valid integer value (Zeile 1)\"\r\n");
}

// Each call is refused as a whole, even where the program named in it is a good one: the task is
// read and judged before any program runs. A folder without a .zdl file is refused in the same
// way, since there is nothing to check.
TEST(Check, BadCallsAndBadTasksExitWithTwoAndRunNothing) {
    TempDir dir;
    // The fault is placed by line and column, both counted from 1, and the comment line counts as
    // a line. In "R1=3 -> R9=1" the R of R9 is the ninth character, hence :2:9 in the message.
    TempDir::Write(dir / "bad.txt", "# Aufgabe\nR1=3 -> R9=1\n");
    // An empty file has no character to point at; the message still gives a position, 1:1.
    TempDir::Write(dir / "empty", "");
    // This empty folder serves two cases: given as the task it is a folder instead of a file,
    // given as the program it is a folder that holds no program.
    std::filesystem::create_directory(dir / "nothing");
    // Nobody writes to this pipe, so an ordinary open for reading would wait forever and the test
    // would hang instead of failing. The assertion stops the test if the pipe cannot be made, as
    // its case would then check something else.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // A task of comment lines, one byte beyond the bound.
    TempDir::Write(dir / "gross.txt", std::string((16u << 20) + 1, '#'));
    const struct {
        std::string args;
        std::string err;
    } cases[] = {
        {"pruefen", "pruefen braucht eine Aufgabendatei und mindestens ein Programm; --help "
                    "zeigt die Hilfe.\n"},
        {"pruefen " + (dir / "bad.txt"),
         "pruefen braucht eine Aufgabendatei und mindestens ein Programm; --help zeigt die "
         "Hilfe.\n"},
        {"pruefen " + (dir / "bad.txt") + " " + Examples("addieren.zdl"),
         dir / "bad.txt" + ":2:9: 'R9' gibt es nicht; die Register heißen R1 bis R8\n"},
        {"pruefen " + (dir / "empty") + " " + Examples("addieren.zdl"),
         dir / "empty" + ":1:1: die Aufgabe hat keinen Fall; ein Fall sieht so aus: R1=3 "
                         "R2=4 -> R3=12\n"},
        {"pruefen " + (dir / "missing.txt") + " " + Examples("addieren.zdl"),
         dir / "missing.txt" + ": Aufgabendatei nicht lesbar: nicht gefunden.\n"},
        {"pruefen " + (dir / "pipe") + " " + Examples("addieren.zdl"),
         dir / "pipe" + ": Aufgabendatei nicht lesbar: keine gewöhnliche Datei (ein Gerät oder "
                        "eine Pipe).\n"},
        {"pruefen " + (dir / "nothing") + " " + Examples("addieren.zdl"),
         dir / "nothing" + ": Aufgabendatei nicht lesbar: ein Ordner, keine Datei.\n"},
        {"pruefen " + (dir / "gross.txt") + " " + Examples("addieren.zdl"),
         dir / "gross.txt" + ": Aufgabendatei nicht lesbar: größer als 16 MiB.\n"},
        {"pruefen --tabelle a b", "Unbekannte Option --tabelle; --help zeigt die Hilfe.\n"},
        {"pruefen " + Examples("aufgaben/addieren.txt") + " " + (dir / "nothing"),
         "Keine .zdl-Datei in den genannten Ordnern.\n"},
    };
    for (const auto& c : cases)
        ExpectRefused(c.args, c.err);
}

// The same call is made twice, first with standard error captured and then on a terminal. The task
// raises the step limit to 250000000 and its range gives four cases, so the endless program has to
// run up to 1000000000 steps. A much smaller limit could end the run before any progress is shown.
TEST(Check, ProgressIsShownOnATerminalOnly) {
    TempDir dir;
    // Long enough to take more than a second: an endless loop runs to its limit.
    TempDir::Write(dir / "task.txt", "schritte 250000000\nR1=1..4 -> R1=0\n");
    const std::string call = "pruefen " + (dir / "task.txt") + " " + Data("schueler/endlos.zdl");
    EXPECT_EQ(RunZindel(call).err, "");
    // On a terminal that the script command provides.
    const std::string onTerminal = "script -qec \"" + std::string(ZINDEL_RUN) + " " + call +
                                   "\" /dev/null >" + (dir / "terminal");
    // system returns a wait status with the exit code in its second byte, hence the shift by 8.
    // The -e option makes script pass on the status of the command it ran, and that is 1 because
    // the endless program fails its cases. The assertion comes first, as without a working script
    // command the file read next would prove nothing.
    ASSERT_EQ(std::system(onTerminal.c_str()) >> 8, 1);
    // A terminal receives standard output and standard error as one stream, so the progress text
    // is searched for among the report's lines.
    EXPECT_NE(TempDir::Read(dir / "terminal").find("Geprüft: "), std::string::npos);
}

// The version is joined to the text by the compiler, so ZINDEL_VERSION has to be defined as a
// string literal.
TEST(ZindelRun, VersionIsPrinted) {
    const Result r = RunZindel("--version");
    EXPECT_EQ(r.out, "zindel-run " ZINDEL_VERSION "\n");
    EXPECT_EQ(r.status, 0);
}

namespace {

// The report of the class in ClassFixture.h against the multiplication task, in folders.
const std::string kClassReport =
    "Anna Schmidt (richtig.zdl): 51/51 bestanden\n"
    "Anna Schmidt (zweit.zdl): 51/51 bestanden\n"
    "Ben Ölmez: kein Programm abgegeben, nur bildschirm.png\n"
    "Chris Bauer (Programm&Text.zdl): 0/51 bestanden\n"
    "  R1=3 R2=4: 'ich habe das Programm leider vergessen.' is not a valid integer value (Zeile "
    "1)\n"
    "  R1=0 R2=5: 'ich habe das Programm leider vergessen.' is not a valid integer value (Zeile "
    "1)\n"
    "  R1=0 R2=0: 'ich habe das Programm leider vergessen.' is not a valid integer value (Zeile "
    "1)\n"
    "Emil Weber: kein Programm abgegeben, nur onlinetext.html\n"
    "Jörg Müller (loesung.zdl): 43/51 bestanden\n"
    "  R1=0 R2=5: hält nicht nach 100000 Schritten\n"
    "  R1=0 R2=0: hält nicht nach 100000 Schritten\n"
    "  R1=0 R2=1: hält nicht nach 100000 Schritten\n"
    "Jörg Müller (versuch/alt.ZDL): 0/51 bestanden\n"
    "  R1=3 R2=4: hält nicht nach 100000 Schritten\n"
    "  R1=0 R2=5: hält nicht nach 100000 Schritten\n"
    "  R1=0 R2=0: hält nicht nach 100000 Schritten\n"
    "Zusammen: 2 von 5 Programmen bestehen alle 51 Fälle.\n";

// A class's download as a ZIP file in folders, unpacked, and flat, beside its worksheet.
struct ClassDownload {
    // The members go into the ZIP file in reverse order while the folder holds the same ones
    // unpacked. Both are later held against the same report, so the order of the report cannot
    // come from the order inside the archive.
    ClassDownload() {
        TempDir::Write(dir / "abgaben.zip", StoredZip(Reversed(ClassInFolders())));
        Unpack(ClassInFolders(), dir / "abgaben");
        TempDir::Write(dir / "flach.zip", StoredZip(ClassFlat()));
        TempDir::Write(dir / "Bewertungen.csv", kGermanWorksheet);
    }
    // Builds the arguments without running them, so that a test can choose the form of the
    // submissions and the name of the copy. Both names are taken inside dir and are not quoted:
    // they must not hold blanks.
    std::string Fill(const std::string& submissions, const std::string& output) const {
        return "pruefen --bewertungstabelle " + (dir / "Bewertungen.csv") + " --ausgabe " +
               (dir / output) + " " + Examples("aufgaben/multiplizieren.txt") + " " +
               (dir / submissions);
    }
    // The tests reach in here to add files of their own and to read the copy. As a member it
    // exists before the constructor's body writes into it.
    TempDir dir;
};

} // namespace

// The download is given as a ZIP file, as a folder and as a folder with a slash at its end, and
// must give the same report and the same copy, byte for byte. Status 1 comes from the pupils'
// failing programs and does not keep the worksheet from being filled.
TEST(Check, AClassDownloadFillsItsWorksheet) {
    const ClassDownload download;
    const std::string& dir = download.dir.Path();
    for (const std::string submissions : {"abgaben.zip", "abgaben", "abgaben/"}) {
        SCOPED_TRACE(submissions);
        const Result r = RunZindel(download.Fill(submissions, "neu.csv"));
        // The closing line counts programs and not pupils: Anna and Jörg have two each and Chris
        // one, which makes five, while Ben and Emil are listed without a program and are not
        // counted.
        EXPECT_EQ(r.out, kClassReport);
        EXPECT_EQ(r.err, dir + "/neu.csv: 5 Bewertungen eingetragen.\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(TempDir::Read(dir + "/neu.csv"), kGermanWorksheetFilled);
        // Without this, a later round that wrote nothing would find the copy of the round before
        // and pass.
        std::filesystem::remove(dir + "/neu.csv");
    }
    // Flat, the files of one pupil come in the order of their own names; the grades are the same.
    const Result flat = RunZindel(download.Fill("flach.zip", "neu.csv"));
    // In folders the same file is named versuch/alt.ZDL; the flat download has no such subfolder
    // in its name. The capital letters show that the ending is recognised in either case.
    EXPECT_NE(flat.out.find("Jörg Müller (alt.ZDL): 0/51 bestanden\n"), std::string::npos);
    EXPECT_EQ(flat.status, 1);
    EXPECT_EQ(TempDir::Read(dir + "/neu.csv"), kGermanWorksheetFilled);
    // After four runs the downloaded worksheet must still be as it was: the grades go into the
    // copy only.
    EXPECT_EQ(TempDir::Read(dir + "/Bewertungen.csv"), kGermanWorksheet);
}

TEST(Check, AClassDownloadAsATable) {
    const ClassDownload download;
    const Result r = RunZindel("pruefen --csv " + Examples("aufgaben/multiplizieren.txt") + " " +
                               (download.dir / "abgaben.zip"));
    // Only the beginning is compared, up to the first participant without a program. Ben gets a
    // row of his own with 0 of 51 and the reason in the error cell, so that nobody is missing from
    // the table.
    EXPECT_TRUE(r.out.starts_with("\xEF\xBB\xBF"
                                  "Datei;Bestanden;Fälle;Erster Fehler\r\n"
                                  "Anna Schmidt (richtig.zdl);51;51;\r\n"
                                  "Anna Schmidt (zweit.zdl);51;51;\r\n"
                                  "Ben Ölmez;0;51;kein Programm abgegeben, nur bildschirm.png\r\n"))
        << r.out;
    EXPECT_EQ(r.status, 1);
}

// One of the two participants has a number that the worksheet does not know. That is a notice on
// standard error and no refusal: the other grade is still entered, and the status is 0 because
// both programs pass.
TEST(Check, AParticipantMissingFromTheWorksheetIsNamed) {
    const ClassDownload download;
    TempDir::Write(
        download.dir / "zwei.zip",
        StoredZip({{"Anna Schmidt_1002_assignsubmission_file/a.zdl", Pupil("richtig.zdl")},
                   {"Fritz Neu_1099_assignsubmission_file/f.zdl", Pupil("richtig.zdl")}}));
    const Result r = RunZindel(download.Fill("zwei.zip", "neu.csv"));
    EXPECT_EQ(r.err, "Fritz Neu (Nummer 1099) hat abgegeben, steht aber nicht in der "
                     "Bewertungstabelle; dort fehlt die Bewertung.\n" +
                         (download.dir / "neu.csv") + ": 1 Bewertung eingetragen.\n");
    EXPECT_EQ(r.status, 0);
    // All 51 cases passed give the full 10,00 of 10,00. The worksheet is separated by commas, so
    // the grades with their decimal comma are quoted, while this feedback holds no comma and
    // stands bare.
    EXPECT_NE(TempDir::Read(download.dir / "neu.csv")
                  .find("\"10,00\",\"10,00\",Ja,\"Montag, 6. Mai 2024, 09:02\",-,51 von 51 "
                        "Fällen bestanden mit a.zdl.\n"),
              std::string::npos);
}

// The cases run from missing options to damaged files. In all of them the complaint has to come
// before the copy is begun, which is why its absence is checked after each call and not only once
// at the end.
TEST(Check, WorksheetsAndDownloadsThatCannotBeTakenWriteNothing) {
    const ClassDownload download;
    const TempDir& dir = download.dir;
    // This link is another name for the worksheet. Comparing the two paths as text would find them
    // different, and writing to the copy would then destroy the original.
    std::filesystem::create_symlink(dir / "Bewertungen.csv", dir / "verweis.csv");
    std::string latin1 = kGermanWorksheet;
    // In UTF-8 the name Jörg takes five bytes, as the ö takes two; it is replaced by four bytes
    // with a single F6 for the ö. That byte cannot occur in valid UTF-8, so the file can be told
    // from a correct one.
    latin1.replace(latin1.find("Jörg"), 5, "J\xF6rg");
    TempDir::Write(dir / "latin1.csv", latin1);
    // The columns are those of a worksheet, but its one participant, number 7, is not in the
    // download. It stands for a table taken from another task.
    TempDir::Write(dir / "andere.csv", "ID,Bewertung,Bestwertung,Feedback als Kommentar\n"
                                       "Teilnehmer/in7,,\"10,00\",\n");
    const std::string whole = TempDir::Read(dir / "abgaben.zip");
    // A ZIP file keeps its directory at its end, so the first half of one has lost it, just as a
    // broken-off download has.
    TempDir::Write(dir / "halb.zip", whole.substr(0, whole.size() / 2));
    const std::string task = Examples("aufgaben/multiplizieren.txt");
    const std::string sheet = dir / "Bewertungen.csv";
    const std::string with = " --bewertungstabelle " + sheet + " --ausgabe " + (dir / "neu.csv");
    const std::string again = "laden Sie Abgaben und Tabelle aus derselben Aufgabe herunter";
    const struct {
        std::string args;
        std::string err;
    } cases[] = {
        {"pruefen --bewertungstabelle " + sheet + " " + task + " " + (dir / "abgaben.zip"),
         "--bewertungstabelle braucht --ausgabe AUS.csv: die Datei, in die die gefüllte Kopie "
         "kommt.\n"},
        {"pruefen --ausgabe " + (dir / "neu.csv") + " " + task + " " + (dir / "abgaben.zip"),
         "--ausgabe gehört zu --bewertungstabelle EIN.csv, der Tabelle aus der Lernplattform.\n"},
        {"pruefen --bewertungstabelle " + sheet + " --ausgabe " + sheet + " " + task + " " +
             (dir / "abgaben.zip"),
         "--ausgabe " + sheet +
             " ist die Bewertungstabelle selbst; sie bleibt, wie sie ist: geben Sie eine neue "
             "Datei an.\n"},
        {"pruefen --bewertungstabelle " + sheet + " --ausgabe " + (dir / "verweis.csv") + " " +
             task + " " + (dir / "abgaben.zip"),
         "--ausgabe " + (dir / "verweis.csv") +
             " ist die Bewertungstabelle selbst; sie bleibt, wie sie ist: geben Sie eine neue "
             "Datei an.\n"},
        {"pruefen --bewertungstabelle " + (dir / "latin1.csv") + " --ausgabe " + (dir / "neu.csv") +
             " " + task + " " + (dir / "abgaben.zip"),
         dir / "latin1.csv" +
             ": die Bewertungstabelle ist nicht in UTF-8 geschrieben; laden Sie sie erneut "
             "herunter oder speichern Sie sie als „CSV UTF-8“.\n"},
        {"pruefen --bewertungstabelle " + (dir / "andere.csv") + " --ausgabe " + (dir / "neu.csv") +
             " " + task + " " + (dir / "abgaben.zip"),
         dir / "andere.csv" +
             ": keine Teilnehmernummer der Abgaben steht in der Bewertungstabelle; " + again +
             ".\n"},
        {"pruefen --bewertungstabelle " + (dir / "fehlt.csv") + " --ausgabe " + (dir / "neu.csv") +
             " " + task + " " + (dir / "abgaben.zip"),
         dir / "fehlt.csv" + ": Bewertungstabelle nicht lesbar: nicht gefunden.\n"},
        {"pruefen --bewertungstabelle " + (dir / "abgaben") + " --ausgabe " + (dir / "neu.csv") +
             " " + task + " " + (dir / "abgaben.zip"),
         dir / "abgaben" + ": Bewertungstabelle nicht lesbar: ein Ordner, keine Datei.\n"},
        {"pruefen" + with + " " + task + " " + Data("schueler"),
         "Die Abgaben nennen keine Teilnehmer; geben Sie den Download aller Abgaben derselben "
         "Aufgabe an, als ZIP-Datei oder ausgepackt.\n"},
        {"pruefen" + with + " " + task + " " + (dir / "halb.zip"),
         dir / "halb.zip" + ": die Datei ist unvollständig; der Download ist wohl abgebrochen; "
                            "laden Sie die ZIP-Datei erneut herunter.\n"},
    };
    for (const auto& c : cases) {
        ExpectRefused(c.args, c.err);
        // An earlier case cannot leave the copy behind for a later one unnoticed, since the check
        // stands inside the loop.
        EXPECT_FALSE(std::filesystem::exists(dir / "neu.csv"));
    }
    EXPECT_EQ(TempDir::Read(sheet), kGermanWorksheet);
}

// Both notices leave the check itself alone: the two readable programs are counted and pass, so
// the status is 0. The notices go to standard error and keep the report free of them.
TEST(Check, LinksBackUpAndZipFilesInsideAreNamedOnTheStandardError) {
    TempDir dir;
    Unpack({{"a.zdl", Pupil("richtig.zdl")}}, dir / "klasse");
    std::filesystem::create_directory(dir / "klasse/unter");
    // The target is relative to the folder unter and so leads back to klasse. Followed without a
    // check, the search would go through klasse/unter/zurueck/unter/zurueck and so on, and would
    // find a.zdl again and again.
    std::filesystem::create_directory_symlink("..", dir / "klasse/unter/zurueck");
    // The inner file holds two bytes and is no complete archive. The notice still calls it a ZIP
    // file to be unpacked, as it is not opened.
    TempDir::Write(dir / "k.zip", StoredZip({{"b.zdl", Pupil("richtig.zdl")}, {"c.zip", "PK"}}));
    const Result r = RunZindel("pruefen " + Examples("aufgaben/multiplizieren.txt") + " " +
                               (dir / "klasse") + " " + (dir / "k.zip"));
    EXPECT_EQ(r.out, dir / "klasse/a.zdl" + ": 51/51 bestanden\n" + (dir / "k.zip") +
                         "/b.zdl: 51/51 bestanden\nZusammen: 2 von 2 Programmen bestehen alle 51 "
                         "Fälle.\n");
    EXPECT_EQ(r.err, dir / "klasse/unter/zurueck" +
                         ": führt zu einem Ordner, der schon durchsucht wird, übersprungen.\n" +
                         (dir / "k.zip") +
                         ": c.zip ist selbst eine ZIP-Datei und wird nicht geöffnet; packen Sie "
                         "sie aus und geben Sie den Ordner an.\n");
    EXPECT_EQ(r.status, 0);
}

TEST(Check, NamesFromTheDownloadCannotSteerTheTerminal) {
    // A pupil's file and folder names carry a carriage return, escape sequences and a line
    // break: shown raw, the forged name would overwrite its own line with a pass.
    TempDir dir;
    // The sequence in the folder's name would switch a terminal to hidden text. This name appears
    // in the notice about the link, so standard error is checked as well as standard output.
    std::filesystem::create_directories(dir / "klasse/u\x1b[8m");
    // Shown raw, the carriage return would go back to the start of the line, the sequence after it
    // would clear that line, and "Anna: alle bestanden" would stand there alone.
    TempDir::Write(dir / "klasse/x\r\x1b[2KAnna: alle bestanden\n.zdl", Pupil("richtig.zdl"));
    std::filesystem::create_directory_symlink("..", dir / "klasse/u\x1b[8m/zurueck");
    const Result r =
        RunZindel("pruefen " + Examples("aufgaben/multiplizieren.txt") + " " + (dir / "klasse"));
    EXPECT_EQ(r.out, dir / "klasse/x??[2KAnna: alle bestanden?.zdl: 51/51 bestanden\n" +
                         "Zusammen: 1 von 1 Programm besteht alle 51 Fälle.\n");
    EXPECT_EQ(r.err, dir / "klasse/u?[8m/zurueck" +
                         ": führt zu einem Ordner, der schon durchsucht wird, übersprungen.\n");
    EXPECT_EQ(r.status, 0);
}

// A folder without programs is refused with status 2, but here the download names participants, so
// the check counts as done: they are listed with what they handed in, the summary says 0 of 0 and
// the status is 1.
TEST(Check, ADownloadWithoutAnyProgramNamesEachParticipant) {
    TempDir dir;
    TempDir::Write(
        dir / "bilder.zip",
        StoredZip({{"Ben Ölmez_1003_assignsubmission_file/bild.png", "png"},
                   {"Emil Weber_1006_assignsubmission_onlinetext/onlinetext.html", "<p>"}}));
    // The option carries its own blank, so that the empty string gives a well-formed call without
    // it.
    for (const std::string csv : {"", "--csv "}) {
        const Result r = RunZindel("pruefen " + csv + Examples("aufgaben/multiplizieren.txt") +
                                   " " + (dir / "bilder.zip"));
        EXPECT_EQ(r.out, csv.empty() ? "Ben Ölmez: kein Programm abgegeben, nur bild.png\n"
                                       "Emil Weber: kein Programm abgegeben, nur onlinetext.html\n"
                                       "Zusammen: 0 von 0 Programmen bestehen alle 51 Fälle.\n"
                                     : "\xEF\xBB\xBF"
                                       "Datei;Bestanden;Fälle;Erster Fehler\r\n"
                                       "Ben Ölmez;0;51;kein Programm abgegeben, nur bild.png\r\n"
                                       "Emil Weber;0;51;kein Programm abgegeben, nur "
                                       "onlinetext.html\r\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 1);
    }
}

// The first part tries to write the copy over inputs of each kind the call takes, and finds them
// refused and unchanged. The second part shows that the guard does not go too far: a file from an
// earlier run is overwritten.
TEST(Check, AnOutputThatIsAnInputIsRefusedAndAnEarlierCopyIsReplaced) {
    const ClassDownload download;
    const TempDir& dir = download.dir;
    TempDir::Write(dir / "aufgabe.txt", TempDir::Read(Examples("aufgaben/multiplizieren.txt")));
    TempDir::Write(dir / "einzeln.zdl", Pupil("richtig.zdl"));
    // A hard link has no target that could be followed: both names are equal, and only the
    // identity of the file itself shows that they are one. The symbolic link made next covers the
    // other way to a second name.
    std::filesystem::create_hard_link(dir / "abgaben.zip", dir / "zweiter-name.zip");
    std::filesystem::create_symlink(dir / "aufgabe.txt", dir / "verweis.txt");
    const std::string joerg = "abgaben/Jörg Müller_1001_assignsubmission_file/";
    const std::string ben = "abgaben/Ben Ölmez_1003_assignsubmission_file/bildschirm.png";
    // The picture is listed although it is no program: it lies in a folder that the call names and
    // would be lost just the same.
    const std::vector<std::string> inputs = {
        "aufgabe.txt", "abgaben.zip", "einzeln.zdl", joerg + "loesung.zdl", ben, "Bewertungen.csv"};
    std::vector<std::string> before;
    // The contents are kept before the first call, in the order of inputs, so that the same index
    // finds them again afterwards.
    for (const std::string& input : inputs)
        before.push_back(TempDir::Read(dir / input));
    const std::string head =
        "pruefen --bewertungstabelle " + (dir / "Bewertungen.csv") + " --ausgabe ";
    // The task, a ZIP file, a folder and a single program stand in one call, so that each refusal
    // below has to find the right one among them.
    const std::string tail = " " + (dir / "aufgabe.txt") + " " + (dir / "abgaben.zip") + " " +
                             (dir / "abgaben") + " " + (dir / "einzeln.zdl");
    const struct {
        std::string output; // in dir
        std::string input;  // what it is, as the call names it
    } cases[] = {
        {"aufgabe.txt", dir / "aufgabe.txt"},
        {"abgaben.zip", dir / "abgaben.zip"},
        {"einzeln.zdl", dir / "einzeln.zdl"},
        // A file that a folder holds, a program or not, and the same file by another name.
        {joerg + "loesung.zdl", dir / (joerg + "loesung.zdl")},
        {ben, dir / ben},
        {"zweiter-name.zip", dir / "abgaben.zip"},
        {"verweis.txt", dir / "aufgabe.txt"},
    };
    // The output is quoted because the folders of the participants have a blank in their names.
    // The message gives both names: the output as typed, and the input it turned out to be. For
    // zweiter-name.zip that is abgaben.zip.
    for (const auto& c : cases)
        ExpectRefused(head + "'" + (dir / c.output) + "'" + tail,
                      "--ausgabe " + (dir / c.output) + " ist zugleich eine Eingabe (" + c.input +
                          "); sie bleibt, wie sie ist: geben Sie eine neue Datei an.\n");
    // The comparison follows after all the refused calls. It covers inputs that were never named
    // as an output as well, such as the worksheet.
    for (std::size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(TempDir::Read(dir / inputs[i]), before[i]) << inputs[i];

    // The copy of an earlier run is no input: it is replaced, and its name is kept.
    TempDir::Write(dir / "neu.csv", "die Kopie von gestern");
    // The old content differs from any worksheet, so the comparison below can only succeed if the
    // file was really written anew and not merely added to.
    const Result again = RunZindel(download.Fill("abgaben.zip", "neu.csv"));
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.out, kClassReport);
    EXPECT_EQ(TempDir::Read(dir / "neu.csv"), kGermanWorksheetFilled);
}

// Repacking adds members that no pupil handed in. The report must still count one program, and
// standard error must stay empty: what was added is passed over without a notice and cannot cost
// the class its pass.
TEST(Check, AClassThatPassesStillPassesWhenAMacHasPackedItsDownloadAgain) {
    TempDir dir;
    const std::vector<ZipMember> anna = {
        {"Anna Schmidt_1002_assignsubmission_file/richtig.zdl", Pupil("richtig.zdl")}};
    TempDir::Write(dir / "abgaben.zip", StoredZip(MacPacked(anna, false)));
    const Result r = RunZindel("pruefen " + Examples("aufgaben/multiplizieren.txt") + " " +
                               (dir / "abgaben.zip"));
    EXPECT_EQ(r.out, "Anna Schmidt (richtig.zdl): 51/51 bestanden\n"
                     "Zusammen: 1 von 1 Programm besteht alle 51 Fälle.\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(Check, WhatIsClearlyNoProgramIsNamedSoAndNotRun) {
    TempDir dir;
    const std::string folder = "_assignsubmission_file/";
    // Four files carry the ending .zdl, and one of them is a program. The others are a picture's
    // first bytes, a link and a ZIP file. The picture is given with its length of 9 because it
    // ends in a zero byte, which a plain C string would cut off.
    TempDir::Write(
        dir / "abgaben.zip",
        StoredZip({{"Anna Schmidt_1002" + folder + "richtig.zdl", Pupil("richtig.zdl")},
                   {"Ben Ölmez_1003" + folder + "bild.zdl", std::string("\x89PNG\r\n\x1A\n\0", 9)},
                   {"Chris Bauer_1004" + folder + "verweis.zdl", "../../richtig.zdl", false, true},
                   {"Jörg Müller_1001" + folder + "loesung.zdl",
                    StoredZip({{"loesung.zdl", Pupil("richtig.zdl")}})}}));
    TempDir::Write(dir / "Bewertungen.csv", kGermanWorksheet);
    const Result r =
        RunZindel("pruefen --bewertungstabelle " + (dir / "Bewertungen.csv") + " --ausgabe " +
                  (dir / "neu.csv") + " " + Examples("aufgaben/multiplizieren.txt") + " " +
                  (dir / "abgaben.zip"));
    // The three that were not run are counted as programs that failed: 0 of 51, one line with the
    // reason instead of failing cases, and 1 of 4 in the summary.
    EXPECT_EQ(r.out, "Anna Schmidt (richtig.zdl): 51/51 bestanden\n"
                     "Ben Ölmez (bild.zdl): 0/51 bestanden\n"
                     "  kein Programm, sondern Binärdaten (etwa ein Bild oder ein Dokument)\n"
                     "Chris Bauer (verweis.zdl): 0/51 bestanden\n"
                     "  kein Programm, sondern ein Verweis auf eine andere Datei\n"
                     "Jörg Müller (loesung.zdl): 0/51 bestanden\n"
                     "  kein Programm, sondern eine ZIP-Datei\n"
                     "Zusammen: 1 von 4 Programmen besteht alle 51 Fälle.\n");
    EXPECT_EQ(r.status, 1);
    // Such a file also gets a grade of 0,00 and a feedback with the reason, so that the pupil
    // learns what was wrong with it. This feedback holds a comma and is therefore quoted in the
    // worksheet.
    const std::string filled = TempDir::Read(dir / "neu.csv");
    for (const std::string row :
         {"Teilnehmer/in1001,\"Jörg Müller\",joerg@example.org,\"Zur Bewertung abgegeben\","
          "\"0,00\",\"10,00\",Ja,\"Montag, 6. Mai 2024, 10:15\",-,\"0 von 51 Fällen bestanden "
          "mit loesung.zdl. Erster Fehler: kein Programm, sondern eine ZIP-Datei.\"\n",
          "Teilnehmer/in1004,\"Chris Bauer\",chris@example.org,\"Zur Bewertung abgegeben\","
          "\"0,00\",\"10,00\",Ja,\"Montag, 6. Mai 2024, 07:55\",-,\"0 von 51 Fällen bestanden "
          "mit verweis.zdl. Erster Fehler: kein Programm, sondern ein Verweis auf eine andere "
          "Datei.\"\n"})
        EXPECT_NE(filled.find(row), std::string::npos) << row << filled;

    // A download without any file names the ZIP file, not folders.
    TempDir::Write(dir / "leer.zip", StoredZip({}));
    // Unlike a ZIP file with participants but no programs, an empty one has nobody to list, so the
    // call is refused.
    ExpectRefused("pruefen " + Examples("aufgaben/multiplizieren.txt") + " " + (dir / "leer.zip"),
                  "Keine .zdl-Datei in der ZIP-Datei " + (dir / "leer.zip") + ".\n");
}

// A spreadsheet may take a cell that begins with =, +, - or @ for a formula, and a tab in front
// may not prevent it. The names of five participants begin with one of these.
TEST(Check, TableCellsThatBeginLikeAFormulaStayText) {
    TempDir dir;
    const std::string folder = "_assignsubmission_file/";
    TempDir::Write(dir / "abgaben.zip",
                   StoredZip({{"=1+2_1001" + folder + "a.zdl", Pupil("richtig.zdl")},
                              {"+Max_1002" + folder + "-b.zdl", Pupil("richtig.zdl")},
                              {"-Ida_1003" + folder + "c;d.zdl", Pupil("richtig.zdl")},
                              {"@Lea_1004" + folder + "bild.png", "png"},
                              {"\tTom_1005" + folder + "e.zdl", Pupil("richtig.zdl")},
                              {"Uwe_1006" + folder + "=f.zdl", Pupil("richtig.zdl")}}));
    const Result r = RunZindel("pruefen --csv " + Examples("aufgaben/multiplizieren.txt") + " " +
                               (dir / "abgaben.zip"));
    // Such a cell is given a leading apostrophe and is quoted, also in the row of a participant
    // without a program. What counts is the first character of the cell: "Uwe (=f.zdl)" begins
    // with a letter and stays as it is, although its file name begins with an equals sign. The
    // name with the semicolon is quoted once and not twice.
    EXPECT_EQ(r.out, "\xEF\xBB\xBF"
                     "Datei;Bestanden;Fälle;Erster Fehler\r\n"
                     "\"'\tTom (e.zdl)\";51;51;\r\n"
                     "\"'+Max (-b.zdl)\";51;51;\r\n"
                     "\"'-Ida (c;d.zdl)\";51;51;\r\n"
                     "\"'=1+2 (a.zdl)\";51;51;\r\n"
                     "\"'@Lea\";0;51;kein Programm abgegeben, nur bild.png\r\n"
                     "Uwe (=f.zdl);51;51;\r\n");
    EXPECT_EQ(r.status, 1);
}

// The report is complete in both cases, as the copy is written after the check. Status 3 takes the
// place of the 1 that this class would otherwise give, so a caller can tell a missing copy from
// failing programs.
TEST(Check, ACopyThatCannotBeWrittenAfterTheCheckHasAStatusOfItsOwn) {
    const ClassDownload download;
    // Checked and printed; only the copy fails, as its folder is not there.
    const Result r = RunZindel(download.Fill("abgaben.zip", "fehlt/neu.csv"));
    EXPECT_EQ(r.out, kClassReport);
    EXPECT_EQ(r.err, download.dir / "fehlt/neu.csv" +
                         ": nicht geschrieben: der Ordner fehlt oder der Name ist ungültig.\n");
    EXPECT_EQ(r.status, 3);
    // In a folder that may not be written, as a pupil's account meets it.
    std::filesystem::create_directory(download.dir / "fest");
    // The folder can be read and entered but not written to, so creating the copy in it must fail
    // while the folder itself is found.
    std::filesystem::permissions(download.dir / "fest", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_exec);
    // The permission bits do not hold root back, so a test run as root would write the file and
    // fail here. Taking the two capabilities out of the bounding set keeps the started program
    // from gaining them. For an ordinary user no prefix is needed.
    const std::string asPupil =
        ::geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search " : "";
    const Result locked = RunZindelRun(download.Fill("abgaben.zip", "fest/neu.csv"), asPupil);
    EXPECT_EQ(locked.err, download.dir / "fest/neu.csv" + ": nicht geschrieben: keine "
                                                          "Schreibrechte.\n");
    EXPECT_EQ(locked.status, 3);
    // The help names the status.
    EXPECT_NE(RunZindel("--help").out.find("3 geprüft, aber die Kopie der\nBewertungstabelle "
                                           "(--ausgabe) ließ sich nicht schreiben."),
              std::string::npos);
}

namespace {

// A download with a film of size bytes stored beside a program, the film a hole in the file that
// takes no room on the disk. Its checksum is wrong, as nothing may read it.
void WriteWithFilm(const std::string& path, const std::string& program, std::uint32_t size) {
    // Starts from a correct archive with an empty film and then changes the sizes and moves the
    // rest. The fields are found by searching for signatures, so the program's own text must not
    // contain one.
    std::string zip = StoredZip({{"a.zdl", program}, {"film.mp4", ""}});
    // Writes four bytes with the lowest first, as ZIP files store their numbers: 1 << 30 becomes
    // 00 00 00 40.
    const auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            zip[at + std::size_t(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    // The search starts at 1 because the header of a.zdl stands at 0 and would be found again.
    const std::size_t film = zip.find(std::string("PK\x03\x04", 4), 1); // its local header
    // A local header has 30 fixed bytes, and film.mp4 has 8. As the stored film is empty, its data
    // descriptor begins right here, and this is where the hole is opened.
    const std::size_t hole = film + 30 + 8;                             // after its name
    const std::size_t central = zip.find(std::string("PK\x01\x02", 4));
    // The first directory entry belongs to a.zdl, the second to the film, in the order in which
    // the members were given.
    const std::size_t filmEntry = zip.find(std::string("PK\x01\x02", 4), central + 1);
    const std::size_t end = zip.find(std::string("PK\x05\x06", 4));
    // The descriptor holds its signature and the checksum in its first 8 bytes, then the packed
    // and the unpacked size. Both are the same for a stored member, as they are in the directory
    // entry below.
    put(hole + 8, size); // the sizes in its data descriptor
    put(hole + 12, size);
    put(filmEntry + 20, size); // and in the directory
    put(filmEntry + 24, size);
    // The end record says where the directory starts, and the hole pushes it back by size. The
    // film's own header lies before the hole, so its recorded offset stays right.
    put(end + 16, static_cast<std::uint32_t>(central + size));
    std::ofstream out(path, std::ios::binary);
    out.write(zip.data(), static_cast<std::streamsize>(hole));
    // Moving past the end and writing there leaves a gap that reads as zeros; a file system that
    // supports sparse files stores no blocks for it. The second write is needed to give the file
    // its full length.
    out.seekp(static_cast<std::streamoff>(size), std::ios::cur);
    out.write(zip.data() + hole, static_cast<std::streamsize>(zip.size() - hole));
}

} // namespace

TEST(Check, OnlyTheProgramsOfADownloadAreReadAndMemoryRunningOutIsSaidInGerman) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer reserves terabytes of address space for itself: no bound can be set on it.
    GTEST_SKIP() << "needs a bound on the address space";
#endif
    TempDir dir;
    // 1 << 30 is one gibibyte, while the run below may use 400000 KiB, about 390 MiB, of address
    // space.
    WriteWithFilm(dir / "film.zip", Pupil("richtig.zdl"), 1u << 30);
    // 240 MiB of programs unpacked, within the bounds on unpacking but not within the memory.
    std::vector<ZipMember> large;
    // Sixteen programs of 15 MiB make 240 MiB, more than the 200000 KiB, about 195 MiB, allowed
    // below. They consist of line ends alone and pack very small, so it is the unpacking and not
    // the ZIP file itself that exceeds the limit.
    for (int i = 0; i < 16; ++i)
        large.push_back({"p" + std::to_string(i) + ".zdl", std::string(15u << 20, '\n')});
    ASSERT_TRUE(DeflatedZip(dir / "gross.zip", large));
    const std::string task = Examples("aufgaben/multiplizieren.txt");
    // Address space in KiB: a gigabyte of film read into memory would not fit.
    const Result film =
        RunZindelRun("pruefen " + task + " " + (dir / "film.zip"), "ulimit -v 400000; ");
    EXPECT_EQ(film.out, (dir / "film.zip") +
                            "/a.zdl: 51/51 bestanden\nZusammen: 1 von 1 Programm besteht alle 51 "
                            "Fälle.\n");
    EXPECT_EQ(film.status, 0);
    // The limit is set in the shell that starts the program, so it holds for this one call and not
    // for the test itself.
    const Result full =
        RunZindelRun("pruefen " + task + " " + (dir / "gross.zip"), "ulimit -v 200000; ");
    // Nothing is printed before the memory runs out, so no half report can be taken for a whole
    // one; like other calls that check nothing, this one ends with status 2.
    EXPECT_EQ(full.out, "");
    EXPECT_EQ(full.err, "Nicht genug Speicher; schließen Sie andere Programme oder prüfen Sie die "
                        "Abgaben in kleineren Teilen.\n");
    EXPECT_EQ(full.status, 2);
}
