// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line's way to the submissions: files, folders searched through on the disk, and
// ZIP files read in memory with libzip, such as a learning platform's download of all
// submissions. What the files make, programs and participants, the rules decide.
#include "SubmissionRules.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace zindel {

// Arguments that cannot be taken, with a German message; nothing is checked then.
class SubmissionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The programs that files, folders and ZIP files hold: a folder stands for the .zdl files in it
// and in all its subfolders (the extension in any case), each folder taken once however links
// lead to it; a ".zip" argument for the .zdl files in it. Every other argument is a program
// file. Within one argument the files come in the order of their paths. Throws SubmissionError
// for a ZIP file that cannot be taken.
Submissions FindSubmissions(const std::vector<std::string>& arguments);

} // namespace zindel
