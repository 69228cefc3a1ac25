// SPDX-License-Identifier: GPL-3.0-or-later
// The sandbox of the random tests holds wherever the project lies.
#include "Sandbox.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

TEST(Sandbox, TheChildEntersWhenTheCallersHomeLiesBehindAFolderOnlyTheCallerMayEnter) {
    // As in a clone under root's home or in a folder from mktemp: mode 0700.
    TempDir closed;
    std::filesystem::permissions(closed.Path(), std::filesystem::perms::owner_all);
    const std::string home = closed / "home";
    std::filesystem::create_directory(home);

    Sandbox sandbox;
    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answer[0]);
        ::setenv("HOME", home.c_str(), 1);
        const std::string refused = sandbox.Enter();
        [[maybe_unused]] const auto n = ::write(answer[1], refused.data(), refused.size());
        ::_exit(0);
    }
    ::close(answer[1]);
    std::string refused;
    char buffer[256];
    for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;)
        refused.append(buffer, static_cast<std::size_t>(n));
    ::close(answer[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child died: " << status;
    EXPECT_EQ(refused, "");
}
