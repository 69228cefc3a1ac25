// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFile.h"

namespace zindel {

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr char kCtrlZ = 26;
constexpr std::size_t kBufferSize = 64 * 1024;

} // namespace

std::string EncodeProgram(const std::function<std::string(int cell)>& cellText) {
    std::string out;
    for (int line = 0; line < kCells; ++line) {
        out += cellText(FileLineCell(line));
        out += "\r\n";
    }
    return out;
}

ProgramReader::ProgramReader(const std::string& path)
    : file_(std::in_place, path), buffer_(kBufferSize) {}

ProgramReader::ProgramReader(std::string_view bytes) : unread_(bytes) {}

// Called only once the current piece is used up, since it resets pos_ and replaces data_. Bytes in
// memory come as a single piece: the next call finds unread_ empty and reports the end.
bool ProgramReader::Fill() {
    pos_ = 0;
    if (file_) {
        data_ = buffer_.data();
        end_ = file_->Read(buffer_.data(), buffer_.size());
    } else {
        data_ = unread_.data();
        end_ = unread_.size();
        unread_ = {};
    }
    reachedEnd_ = end_ == 0;
    return end_ > 0;
}

std::string ProgramReader::ReadLine() {
    std::string line;
    // A line may span several pieces: each pass appends what stands before a CR or Ctrl-Z and goes
    // round again if the piece ran out first.
    while (!ended_) {
        if (pos_ == end_ && !Fill()) {
            ended_ = true;
            break;
        }
        const char* begin = data_ + pos_;
        const char* stop = begin;
        const char* last = data_ + end_;
        while (stop != last && *stop != kCR && *stop != kCtrlZ)
            ++stop;
        line.append(begin, stop);
        pos_ = static_cast<std::size_t>(stop - data_);
        if (stop == last)
            continue;
        if (*stop == kCtrlZ) {
            ended_ = true;
            break;
        }
        ++pos_; // the CR, and an LF right after it, also in the next piece of the file
        // When the CR was the last byte of a piece, the next piece must be fetched to see whether
        // an LF follows. Any other byte there is left for the next line.
        if (pos_ == end_ && !Fill())
            ended_ = true;
        else if (data_[pos_] == kLF)
            ++pos_;
        break;
    }
    return line;
}

void ProgramReader::Close() {
    if (file_)
        file_->Close();
}

void LoadProgram(const std::string& path,
                 const std::function<void(int cell, std::string text)>& setCell) {
    ProgramReader reader(path);
    for (int line = 0; line < kCells; ++line)
        setCell(FileLineCell(line), reader.ReadLine());
    reader.Close();
}

void DecodeProgram(std::string_view bytes,
                   const std::function<void(int cell, std::string text)>& setCell) {
    ProgramReader reader(bytes);
    for (int line = 0; line < kCells; ++line)
        setCell(FileLineCell(line), reader.ReadLine());
}

void SaveProgram(const std::string& path, const std::function<std::string(int cell)>& cellText) {
    ReplaceFile(path, EncodeProgram(cellText));
}

} // namespace zindel
