// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program file: 93 cell texts as lines of bytes, and back.
#include "Instructions.h"
#include "PosixFile.h"

#include <functional>
#include <optional>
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

// Reads the lines of a program file: a line ends at CR, CR LF, Ctrl-Z or the end of the
// file; LF alone is an ordinary byte; after Ctrl-Z or the end every line is empty. Only as
// much of the file is read as the lines asked for need.
class ProgramReader {
public:
    explicit ProgramReader(const std::string& path); // throws EInOutError
    // The lines of bytes already in memory, such as a file taken out of an archive.
    explicit ProgramReader(std::string_view bytes);

    std::string ReadLine(); // throws EInOutError
    void Close();           // throws EInOutError
    // Whether the lines so far asked for bytes beyond the last: for bytes in memory, whether
    // more bytes after them could have changed the lines.
    bool ReachedEnd() const { return reachedEnd_; }

private:
    bool Fill();

    std::optional<InputFile> file_; // none when the bytes are in memory
    std::string_view unread_;       // the bytes in memory not yet handed to the lines
    std::vector<char> buffer_;
    const char* data_ = nullptr; // the piece being read: in buffer_, or the bytes in memory
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool reachedEnd_ = false;
};

// Loads a program file, replacing the cells in file order through setCell. A failure ends the
// load: the cells before the failing line are replaced, the others are not.
void LoadProgram(const std::string& path,
                 const std::function<void(int cell, std::string text)>& setCell);

// The same from the bytes of a program file in memory; this cannot fail.
void DecodeProgram(std::string_view bytes,
                   const std::function<void(int cell, std::string text)>& setCell);

// Saves the cells to a program file, which holds either its earlier content or the new one
// whatever happens meanwhile.
void SaveProgram(const std::string& path, const std::function<std::string(int cell)>& cellText);

} // namespace zindel
