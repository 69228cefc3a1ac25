// SPDX-License-Identifier: GPL-3.0-or-later
// Checking programs in the library: what the progress line is fed.
#include "Check.h"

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
