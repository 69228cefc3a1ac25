// Golden tests of the command-line host: exact standard output, standard error and status.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace {

struct Result {
    std::string out;
    std::string err;
    int status;
};

Result RunZindel(const std::string& args) {
    TempDir dir;
    const std::string command =
        std::string(ZINDEL_RUN) + " " + args + " >" + (dir / "out") + " 2>" + (dir / "err");
    const int raw = std::system(command.c_str());
    return {TempDir::Read(dir / "out"), TempDir::Read(dir / "err"),
            WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}

std::string Data(const std::string& name) {
    return std::string(ZINDEL_DATA) + "/" + name;
}

} // namespace

TEST(ZindelRun, GoldenRuns) {
    const struct {
        const char* name;
        std::string args;
        std::string out;
        std::string err;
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
        SCOPED_TRACE(c.name);
        const Result r = RunZindel(c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

TEST(ZindelRun, BadArgumentsAndUnreadableFilesExitWithTwo) {
    const struct {
        std::string args;
        std::string err;
    } cases[] = {
        {"", "Keine Programmdatei angegeben; --help zeigt die Hilfe.\n"},
        {"--bogus x.zdl", "Unbekannte Option --bogus; --help zeigt die Hilfe.\n"},
        {"a.zdl b.zdl", "Nur eine Programmdatei, bitte.\n"},
        {"--set 9=1 a.zdl", "--set braucht N=W mit einem Register N von 1 bis 8, nicht '9=1'.\n"},
        {"--set 1 a.zdl", "--set braucht N=W mit einem Register N von 1 bis 8, nicht '1'.\n"},
        {"--set 1=x a.zdl", "'x' is not a valid integer value.\n"},
        {"--set '1=$80000000' a.zdl", "Ein Register kann nicht unter -2147483647 liegen.\n"},
        {"--max-steps -1 a.zdl", "--max-steps braucht eine Zahl ab 0, nicht '-1'.\n"},
        {"--max-steps", "--max-steps braucht einen Wert.\n"},
        {Data("missing.zdl"), "File not found.\n"},
        {Data("."), "File access denied.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = RunZindel(c.args);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 2);
    }
}

TEST(ZindelRun, HelpIsGerman) {
    const Result r = RunZindel("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Aufruf: zindel-run"), std::string::npos);
    EXPECT_NE(r.out.find("Programmzähler"), std::string::npos);
}

TEST(ZindelRun, EverySampleProgramGivesItsExpectedState) {
    std::ifstream list(std::string(ZINDEL_EXAMPLES) + "/expected.txt");
    int samples = 0;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto first = line.find('|');
        const auto second = line.find('|', first + 1);
        const std::string file = line.substr(0, first);
        const std::string args = line.substr(first + 1, second - first - 1);
        SCOPED_TRACE(file + " " + args);
        const Result r = RunZindel(args + " " + std::string(ZINDEL_EXAMPLES) + "/" + file);
        EXPECT_EQ(r.out, line.substr(second + 1) + "\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
        ++samples;
    }
    EXPECT_GE(samples, 9);
}
