// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Work that changes what a process is (its mounts, its user) done in a child of its own, which
// answers with a text.
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Runs f in a child process and gives the text it returned, or nothing when the child died.
inline std::optional<std::string> AnswerOfChild(const std::function<std::string()>& f) {
    int ends[2];
    if (::pipe(ends) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const std::string text = f();
        [[maybe_unused]] const auto n = ::write(ends[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return answer;
}
