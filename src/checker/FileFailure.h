// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Failed file operations in German, from one table, for the checker's own messages about ZIP
// files, folders, tasks, worksheets and their copies. A program's verdict keeps the system's
// fixed texts ("File not found"), as the window shows them.
#include "SubmissionRules.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace zindel {

enum class Access { Read, Write };

// Why an operation with the Win32 code of a file failure (EInOutError::Code, FileErrorCode)
// failed, as a German clause: "nicht gefunden".
std::string FileFailure(int code, Access access);

// A file of the check that cannot be read, with a German message that names it.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole of a regular file of at most input.most bytes. Throws InputError, the message
// beginning with path and what: "aufgabe.txt: Aufgabendatei nicht lesbar: nicht gefunden".
std::string ReadInput(const std::string& path, const WholeInput& input);

// Opens a regular file for reading; gives its descriptor. Throws InputError as ReadInput does.
int OpenInput(const std::string& path, const std::string& what);

} // namespace zindel
