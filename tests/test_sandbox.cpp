// SPDX-License-Identifier: GPL-3.0-or-later
// The sandbox of the random tests holds wherever the project lies.
#include "ChildProcess.h"
#include "Sandbox.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

TEST(Sandbox, TheChildEntersWhenTheCallersHomeLiesBehindAFolderOnlyTheCallerMayEnter) {
    // As in a clone under root's home or in a folder from mktemp: mode 0700.
    TempDir closed;
    std::filesystem::permissions(closed.Path(), std::filesystem::perms::owner_all);
    const std::string home = closed / "home";
    std::filesystem::create_directory(home);

    Sandbox sandbox;
    const std::optional<std::string> refused = AnswerOfChild([&] {
        ::setenv("HOME", home.c_str(), 1);
        return sandbox.Enter();
    });
    EXPECT_EQ(refused, std::optional<std::string>("")) << "the child died or was refused";
}
