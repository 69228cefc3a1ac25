// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Files through the operating system: descriptors, reading, replacing a file as a whole, and
// the Win32 numbering of failures that the file commands report.
#include <cstddef>
#include <string>
#include <string_view>

namespace zindel {

// The Win32 code of an errno value, as the file failures report it. path is the file the
// failed call named: a missing file is 2, a missing folder 3.
int FileErrorCode(int error, const std::string& path);

// Throws the EInOutError of an errno value.
[[noreturn]] void FailWith(int error, const std::string& path);

// A descriptor, closed exactly once: by Close, or when it leaves its scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    int Close(); // the result of close(2)

private:
    int fd_;
};

// A regular file opened for reading. Devices and pipes are refused, since they may deliver
// bytes without end or make the reader wait.
class InputFile {
public:
    explicit InputFile(const std::string& path); // throws EInOutError

    // Up to size bytes into buffer; 0 at the end of the file. Throws EInOutError.
    std::size_t Read(char* buffer, std::size_t size);
    void Close(); // throws EInOutError

private:
    std::string path_;
    Descriptor fd_;
};

// The whole content of a regular file. Throws EInOutError.
std::string ReadWholeFile(const std::string& path);

// Writes all of content to a descriptor. A reader that went away is a failure (109), not a
// signal that ends the program.
void WriteAll(int fd, std::string_view content, const std::string& path);

// Puts bytes into a file as a whole: a kill or a power cut at any moment leaves either the old
// or the new content. The new content is written beside the old, flushed to the disk and
// renamed over it, and the folder is flushed so that the rename survives too. The file keeps
// its permissions and owner; through a link, the file it names is replaced. A file that may be
// written in a folder that may not is written in place, as are devices and pipes.
void ReplaceFile(const std::string& path, std::string_view content);

} // namespace zindel
