// SPDX-License-Identifier: GPL-3.0-or-later
#include "Task.h"

#include "TaskParser.h"
#include "Utf8.h"

#include <algorithm>

namespace zindel {

namespace {

// Throws TaskError at the line and column of the first byte that is not UTF-8, if any.
void CheckUtf8(std::string_view text) {
    const std::size_t bad = FirstBadUtf8(text);
    if (bad == text.size())
        return;
    const std::string_view before = text.substr(0, bad);
    const auto lineStart = before.rfind('\n');
    const std::string_view line =
        lineStart == std::string_view::npos ? before : before.substr(lineStart + 1);
    int column = 1;
    for (const char c : line)
        column += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    throw TaskError(static_cast<int>(std::count(before.begin(), before.end(), '\n')) + 1, column,
                    "die Datei ist nicht in UTF-8 geschrieben; speichern Sie sie im Editor als "
                    "UTF-8");
}

// Every combination of a line's ranges, the first start value changing slowest, with the
// expected values worked out for each.
void Expand(const task::CaseLine& line, std::vector<TaskCase>& cases) {
    std::vector<std::int32_t> values;
    for (const task::Start& s : line.starts)
        values.push_back(s.from);
    for (;;) {
        TaskCase c;
        c.line = line.line;
        c.stepLimit = line.stepLimit;
        for (std::size_t k = 0; k < line.starts.size(); ++k) {
            c.start[static_cast<std::size_t>(line.starts[k].reg)] = values[k];
            c.named.emplace_back(line.starts[k].reg, values[k]);
        }
        for (const auto& [reg, expression] : line.expectations)
            c.expected.emplace_back(reg, expression.Evaluate(c, line.line));
        cases.push_back(std::move(c));
        std::size_t k = line.starts.size();
        while (k > 0 && values[k - 1] == line.starts[k - 1].to) {
            values[k - 1] = line.starts[k - 1].from;
            --k;
        }
        if (k == 0)
            return;
        ++values[k - 1];
    }
}

} // namespace

std::vector<TaskCase> ReadTask(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    CheckUtf8(text);
    std::vector<TaskCase> cases;
    for (const task::CaseLine& line : task::ParseTask(text))
        Expand(line, cases);
    return cases;
}

} // namespace zindel
