#pragma once

#include "Machine.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zindel {

// A program file holds the 93 cell texts row by row: instruction, operand and row-number text
// of row 1, then of row 2, and so on; every line ends with CR LF.
constexpr int FileLineCell(int line) {
    return line / 3 + 1 + (line % 3) * kRows;
}

// The bytes of a program file, cell texts as the callback gives them.
std::string EncodeProgram(const std::function<std::string(int cell)>& cellText);

// The Win32 code of an errno value, as the file failures report it. path is the file the
// failed call named: a missing file is 2, a missing folder 3.
int FileErrorCode(int error, const std::string& path);

// Reads the lines of a program file: a line ends at CR, CR LF, Ctrl-Z or the end of the
// file; LF alone is an ordinary byte; after Ctrl-Z or the end every line is empty.
class ProgramReader {
public:
    explicit ProgramReader(const std::string& path); // throws EInOutError
    ~ProgramReader();
    ProgramReader(const ProgramReader&) = delete;
    ProgramReader& operator=(const ProgramReader&) = delete;

    std::string ReadLine(); // throws EInOutError
    void Close();           // throws EInOutError

private:
    bool Fill();

    std::string path_;
    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
};

// Loads a program file, replacing the cells in file order through setCell. A failure ends the
// load: the cells before the failing line are replaced, the others are not.
void LoadProgram(const std::string& path,
                 const std::function<void(int cell, std::string text)>& setCell);

// Saves the cells to a program file. The file is replaced only once the new content is
// complete on disk, so a failed save keeps its earlier content.
void SaveProgram(const std::string& path, const std::function<std::string(int cell)>& cellText);

// Puts bytes into a file as a whole: written beside it and renamed over it, keeping its
// permissions. A device or another file that is not a regular one is written directly.
void ReplaceFile(const std::string& path, std::string_view content);

} // namespace zindel
