// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the programs to check come from: files, folders searched through, and ZIP files read in
// memory, such as a learning platform's download of all submissions. A file or folder that the
// platform names after a participant ("NAME_NUMBER_assignsubmission_file", flat as
// "NAME_NUMBER_assignsubmission_file_FILE") belongs to that participant.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zindel {

// Arguments that cannot be taken, with a German message; nothing is checked then.
class SubmissionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ProgramSource {
    std::string label;                  // how results name it: its path, or "NAME (FILE)"
    std::string path;                   // the file, or the ZIP file it lies in
    std::optional<std::string> content; // its bytes, when it came out of a ZIP file
    int participant = -1;               // in Submissions::participants, or -1
    std::string file;                   // its name in the participant's submission
    bool link = false;                  // a symbolic link in a ZIP file, not a program
};

struct Participant {
    std::string name;
    std::string number;                // the platform's participant number
    std::string label;                 // the name, with the number when another has the name too
    std::vector<std::size_t> programs; // in Submissions::programs
    std::vector<std::string> others;   // what else was handed in
    std::size_t before = 0;            // how many programs come before the participant's first
    bool unreadable = false;           // a folder of theirs could not be read
};

struct Submissions {
    std::vector<ProgramSource> programs;
    std::vector<Participant> participants;
    std::vector<std::string> warnings; // German, one a line, for the standard error
    bool complete = true;              // no folder was left out for being unreadable
    std::vector<std::string> inputs;   // every file an argument names or a folder holds
};

// The programs that files, folders and ZIP files hold: a folder stands for the .zdl files in it
// and in all its subfolders (the extension in any case), each folder taken once however links
// lead to it; a ".zip" argument for the .zdl files in it. Every other argument is a program
// file. Within one argument the files come in the order of their paths. Throws SubmissionError
// for a ZIP file that cannot be taken.
Submissions FindSubmissions(const std::vector<std::string>& arguments);

// The participant that the platform names in a folder or a file name: the name, the number, and
// for a flat file the file's own name.
struct PlatformName {
    std::string name, number, file;
};
std::optional<PlatformName> ParticipantFolder(const std::string& folder);
std::optional<PlatformName> ParticipantFile(const std::string& file);

} // namespace zindel
