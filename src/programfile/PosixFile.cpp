// SPDX-License-Identifier: GPL-3.0-or-later
#include "PosixFile.h"

#include "FileErrors.h"

#include "Exceptions.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace zindel {

namespace {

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

// While it lives, a write to a pipe that nobody reads any more fails with EPIPE instead of
// raising the signal that would end the program.
class BrokenPipeAsError {
public:
    BrokenPipeAsError() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~BrokenPipeAsError() {
        if (!pendingBefore_) {
            const timespec none{};
            while (sigtimedwait(&pipe_, nullptr, &none) > 0) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    BrokenPipeAsError(const BrokenPipeAsError&) = delete;
    BrokenPipeAsError& operator=(const BrokenPipeAsError&) = delete;

private:
    sigset_t pipe_{}, old_{};
    bool pendingBefore_ = false;
};

void WriteInPlace(const std::string& path, std::string_view content) {
    // Not blocking, so that a pipe without a reader or a full device cannot hang the window.
    Descriptor fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666));
    if (!fd.IsOpen())
        FailWith(errno, path);
    WriteAll(fd.Get(), content, path);
    struct stat st {};
    if (::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd.Get()) != 0)
        FailWith(errno, path);
    if (fd.Close() != 0)
        FailWith(errno, path);
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// ".NAME." and six random letters: the name of a new file beside the file NAME.
std::string SideName(const std::string& folder, const std::string& name) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::array<unsigned char, 6> noise{};
    if (::getrandom(noise.data(), noise.size(), 0) != static_cast<ssize_t>(noise.size()))
        for (unsigned char& n : noise)
            n = static_cast<unsigned char>(std::rand());
    std::string side = folder + "/." + name + ".";
    for (const unsigned char n : noise)
        side += kLetters[n % (sizeof kLetters - 1)];
    return side;
}

// The new content of a file, made in the file's folder. Where the file system allows, it has
// no name until it is complete, so that a kill while it is written leaves nothing behind;
// elsewhere it is a hidden file beside the target, removed again unless it took its place.
class NewFile {
public:
    NewFile(const std::string& folder, const std::string& name) : folder_(folder), name_(name) {
        // Giving an unnamed file a name goes through /proc.
        if (::access("/proc/self/fd", F_OK) == 0) {
            fd_ = Descriptor(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
            error_ = errno;
            // Other failures, a missing or read-only folder among them, are the folder's.
            if (fd_.IsOpen() || (error_ != EOPNOTSUPP && error_ != EISDIR && error_ != EINVAL))
                return;
        }
        for (int attempt = 0; attempt < 100 && !fd_.IsOpen(); ++attempt) {
            path_ = SideName(folder, name);
            fd_ = Descriptor(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            error_ = errno;
            if (!fd_.IsOpen() && error_ != EEXIST)
                break;
        }
        if (!fd_.IsOpen())
            path_.clear();
    }
    ~NewFile() {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool IsOpen() const { return fd_.IsOpen(); }
    int Error() const { return error_; } // why it could not be made
    int Fd() const { return fd_.Get(); }

    // Puts the complete file in place of target. Throws EInOutError, reporting path.
    void Replace(const std::string& target, const std::string& path) {
        if (path_.empty()) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
            for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
                const std::string side = SideName(folder_, name_);
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, side.c_str(), AT_SYMLINK_FOLLOW) ==
                    0)
                    path_ = side;
                else if (errno != EEXIST)
                    FailWith(errno, path);
            }
            if (path_.empty())
                FailWith(EEXIST, path);
        }
        if (fd_.Close() != 0 || ::rename(path_.c_str(), target.c_str()) != 0)
            FailWith(errno, path);
        path_.clear();
    }

private:
    std::string folder_, name_;
    Descriptor fd_;
    int error_ = 0;
    std::string path_; // empty while the file has no name
};

// The folder's entries on the disk: the rename itself survives a power cut.
void SyncFolder(const std::string& folder, const std::string& path) {
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot flush a folder; the rename has happened all the same.
    if (fd.IsOpen() && ::fsync(fd.Get()) != 0 && errno != EINVAL && errno != EROFS)
        FailWith(errno, path);
}

} // namespace

int FileErrorCode(int error, const std::string& path) {
    // A missing file is 2, unless the folder it would be in is missing too.
    if (error == ENOENT) {
        struct stat st {};
        const bool folderExists = ::stat(FolderOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return folderExists && !path.empty() ? 2 : 3;
    }
    return Win32FileCode(error);
}

void FailWith(int error, const std::string& path) {
    throw EInOutError(FileErrorCode(error, path));
}

Descriptor::~Descriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

int Descriptor::Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
}

InputFile::InputFile(const std::string& path)
    // Not blocking, so that opening a pipe cannot hang.
    : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    if (!fd_.IsOpen())
        FailWith(errno, path);
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        FailWith(EACCES, path);
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_.Get(), buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            FailWith(errno, path_);
    }
}

void InputFile::Close() {
    if (fd_.Close() != 0)
        FailWith(errno, path_);
}

std::string ReadWholeFile(const std::string& path) {
    InputFile file(path);
    std::string bytes;
    std::size_t got = 0;
    for (;;) {
        bytes.resize(std::max<std::size_t>(got + 64 * 1024, bytes.size()));
        const std::size_t n = file.Read(bytes.data() + got, bytes.size() - got);
        if (n == 0)
            break;
        got += n;
        if (got == bytes.size())
            bytes.resize(bytes.size() * 2);
    }
    bytes.resize(got);
    file.Close();
    return bytes;
}

void WriteAll(int fd, std::string_view content, const std::string& path) {
    const BrokenPipeAsError guard;
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            FailWith(errno, path);
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
}

void ReplaceFile(const std::string& path, std::string_view content) {
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        FailWith(EISDIR, path);
    if (exists && !S_ISREG(old.st_mode)) {
        WriteInPlace(path, content);
        return;
    }

    // A file that may not be written stays as it is, though its folder would let it be
    // replaced: it must open for writing, as it would be written in place.
    if (exists) {
        const Descriptor writable(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
        if (!writable.IsOpen())
            FailWith(errno, path);
    }

    // Through a link, replace the file it names, not the link.
    std::string target = path;
    if (exists) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }

    const std::string folder = FolderOf(target);
    NewFile file(folder, NameOf(target));
    if (!file.IsOpen()) {
        const int error = file.Error();
        // A folder we may not write into can still hold a file we may write.
        if (exists && (error == EACCES || error == EPERM || error == EROFS)) {
            WriteInPlace(target, content);
            return;
        }
        FailWith(error, path);
    }
    // Only root can hand a file to another owner, and some file systems keep no modes: both
    // are kept where they can be, and a refusal leaves what any new file would get.
    if (exists)
        std::ignore = ::fchown(file.Fd(), old.st_uid, old.st_gid);
    std::ignore = ::fchmod(file.Fd(), exists ? (old.st_mode & 07777) : NewFileMode());
    WriteAll(file.Fd(), content, path);
    if (::fsync(file.Fd()) != 0)
        FailWith(errno, path);
    file.Replace(target, path);
    SyncFolder(folder, path);
}

} // namespace zindel
