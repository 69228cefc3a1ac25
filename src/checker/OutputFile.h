// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the filled copy of the worksheet goes on the disk. The copy replaces what its name
// names, so that name must lead to none of the run's inputs.
#include <stdexcept>
#include <string>
#include <vector>

namespace zindel {

// An output that would replace an input, with the German message that says so.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws OutputError when output is the worksheet or one of the inputs (the task, the
// programs, ZIP files and the files in folders), by name or through a link or a second name;
// a file that does not exist yet is none of them.
void RefuseOutputAmongInputs(const std::string& output, const std::string& worksheet,
                             const std::vector<std::string>& inputs);

} // namespace zindel
