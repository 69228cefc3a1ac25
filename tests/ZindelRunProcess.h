// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// zindel-run started as a teacher starts it: a shell command line, its standard output, its
// standard error and its exit status.
#include "TempDir.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>

struct ZindelRunResult {
    std::string out;
    std::string err;
    int status;
};

// launcher: words before the program, such as a command that starts it with fewer rights.
inline ZindelRunResult RunZindelRun(const std::string& args, const std::string& launcher = "") {
    TempDir dir;
    const std::string command =
        launcher + ZINDEL_RUN + " " + args + " >" + (dir / "out") + " 2>" + (dir / "err");
    const int raw = std::system(command.c_str());
    return {TempDir::Read(dir / "out"), TempDir::Read(dir / "err"),
            WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}
