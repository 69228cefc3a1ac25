#include "ProgramFile.h"

#include "Exceptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zindel {

namespace {

constexpr char kCR = 13;
constexpr char kCtrlZ = 26;
constexpr std::size_t kBufferSize = 64 * 1024;

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void Fail(int error, const std::string& path) {
    throw EInOutError(FileErrorCode(error, path));
}

// Closes a descriptor exactly once, also when a failure leaves the scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    int Close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

void WriteAll(int fd, std::string_view content, const std::string& path) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno, path);
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
}

void WriteInPlace(const std::string& path, std::string_view content) {
    Descriptor fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666));
    if (fd.Get() < 0)
        Fail(errno, path);
    WriteAll(fd.Get(), content, path);
    if (fd.Close() != 0)
        Fail(errno, path);
}

// A new file beside the one it will replace; removed again unless kept.
class TempFile {
public:
    explicit TempFile(std::string pattern)
        : path_(std::move(pattern)), fd_(::mkstemp(path_.data())), created_(fd_.Get() >= 0) {}
    ~TempFile() {
        if (created_ && !kept_)
            ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    int Fd() const { return fd_.Get(); }
    int Close() { return fd_.Close(); }
    const std::string& Path() const { return path_; }
    void Keep() { kept_ = true; }

private:
    std::string path_;
    Descriptor fd_;
    bool created_;
    bool kept_ = false;
};

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::string EncodeProgram(const std::function<std::string(int cell)>& cellText) {
    std::string out;
    for (int line = 0; line < kCells; ++line) {
        out += cellText(FileLineCell(line));
        out += "\r\n";
    }
    return out;
}

int FileErrorCode(int error, const std::string& path) {
    switch (error) {
    case ENOENT: {
        struct stat st {};
        const bool folderExists = ::stat(FolderOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return folderExists && !path.empty() ? 2 : 3;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return 5;
    case ENOMEM:
        return 8; // not enough memory
    case EXDEV:
        return 17; // not the same device
    case ENXIO:
    case ENODEV:
        return 21; // device not ready
    case EBUSY:
    case ETXTBSY:
        return 32; // sharing violation
    case EEXIST:
        return 80; // file exists
    case EINVAL:
        return 87; // invalid parameter
    case ENOSPC:
    case EDQUOT:
        return 112; // disk full
    case EFBIG:
        return 223; // file too large
    case EIO:
        return 1117; // device I/O error
    case ELOOP:
        return 1921; // name cannot be resolved
    default:
        return 31; // general failure
    }
}

ProgramReader::ProgramReader(const std::string& path) : path_(path) {
    // Not blocking, so that opening a pipe cannot hang; only regular files are read, since a
    // device or a pipe may deliver bytes without end.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0)
        Fail(errno, path);
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        Fail(EACCES, path);
    }
    buffer_.resize(kBufferSize);
}

ProgramReader::~ProgramReader() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool ProgramReader::Fill() {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(errno, path_);
        pos_ = 0;
        end_ = static_cast<std::size_t>(n);
        return n > 0;
    }
}

std::string ProgramReader::ReadLine() {
    std::string line;
    while (!ended_) {
        if (pos_ == end_ && !Fill()) {
            ended_ = true;
            break;
        }
        const char* begin = buffer_.data() + pos_;
        const char* stop = begin;
        const char* last = buffer_.data() + end_;
        while (stop != last && *stop != kCR && *stop != kCtrlZ)
            ++stop;
        line.append(begin, stop);
        pos_ = static_cast<std::size_t>(stop - buffer_.data());
        if (stop == last)
            continue;
        if (*stop == kCtrlZ) {
            ended_ = true;
            break;
        }
        ++pos_; // the CR, and an LF right after it
        if (pos_ == end_ && !Fill())
            ended_ = true;
        else if (buffer_[pos_] == '\n')
            ++pos_;
        break;
    }
    return line;
}

void ProgramReader::Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0)
        Fail(errno, path_);
}

void LoadProgram(const std::string& path,
                 const std::function<void(int cell, std::string text)>& setCell) {
    ProgramReader reader(path);
    for (int line = 0; line < kCells; ++line)
        setCell(FileLineCell(line), reader.ReadLine());
    reader.Close();
}

void SaveProgram(const std::string& path, const std::function<std::string(int cell)>& cellText) {
    ReplaceFile(path, EncodeProgram(cellText));
}

void ReplaceFile(const std::string& path, std::string_view content) {
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        Fail(EISDIR, path);
    if (exists && !S_ISREG(old.st_mode)) {
        WriteInPlace(path, content);
        return;
    }

    // A file that may not be written stays as it is, though its folder would let it be
    // replaced: it must open for writing, as it would be written in place.
    if (exists) {
        const Descriptor writable(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
        if (writable.Get() < 0)
            Fail(errno, path);
    }

    // Through a link, replace the file it names, not the link.
    std::string target = path;
    if (exists) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }

    TempFile temp(FolderOf(target) + "/." + NameOf(target) + ".XXXXXX");
    if (temp.Fd() < 0) {
        const int error = errno;
        // A folder we may not write into can still hold a file we may write.
        if (exists && (error == EACCES || error == EPERM || error == EROFS)) {
            WriteInPlace(target, content);
            return;
        }
        Fail(error, path);
    }
    if (exists) {
        // Only root can hand a file to another owner; the mode is kept in any case.
        [[maybe_unused]] const int owned = ::fchown(temp.Fd(), old.st_uid, old.st_gid);
    }
    if (::fchmod(temp.Fd(), exists ? (old.st_mode & 07777) : NewFileMode()) != 0)
        Fail(errno, path);
    WriteAll(temp.Fd(), content, path);
    if (::fsync(temp.Fd()) != 0 || temp.Close() != 0)
        Fail(errno, path);
    if (::rename(temp.Path().c_str(), target.c_str()) != 0)
        Fail(errno, path);
    temp.Keep();
}

} // namespace zindel
