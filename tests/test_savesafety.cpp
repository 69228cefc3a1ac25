// SPDX-License-Identifier: GPL-3.0-or-later
// A save survives a kill, a power cut, a full disk and a reader that goes away.
#include "ChildProcess.h"
#include "Exceptions.h"
#include "Machine.h"
#include "PosixFile.h"
#include "Privileges.h"
#include "ProgramFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <random>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zindel;

namespace {

// The calls that make a save durable, in the order the save made them: the flushes of files
// and folders, and the renames. Recorded by standing in for the C library's functions.
struct SyncEvent {
    // The kinds are told apart so that a test can check the order as well as the presence of each
    // call; a flush of the folder is worth nothing to a rename that comes after it.
    enum Kind { FileFlushed, FolderFlushed, Renamed } kind;
    ino_t inode; // of the flushed file or folder, or of the renamed file's new folder
    bool operator==(const SyncEvent&) const = default;
};
std::vector<SyncEvent>* gRecording = nullptr;

template <class F> F Real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

ino_t InodeOf(const std::string& path) {
    // Zeroed first, so that a path that cannot be looked up yields inode 0 rather than leftover
    // memory.
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

std::string FolderOfPath(const std::string& path) {
    // The slash itself is dropped: "/tmp/d/p.zdl" gives "/tmp/d".
    return path.substr(0, path.find_last_of('/'));
}

std::string ProgramOfLength(std::size_t length) {
    Machine machine;
    // The length is that of one operand text, not of the encoded file, which is longer. Different
    // lengths give different contents, so the tests can tell one program from another.
    machine.SetCell(OperandCell(5), std::string(length, 'x'));
    return EncodeProgram([&](int cell) { return machine.Cell(cell); });
}

void Save(const std::string& path, const std::string& bytes) {
    // The bytes are a whole program: one text a line.
    std::vector<std::string> lines;
    // Traced on "ab\r\ncd": the first end is 2, giving "ab" and moving on to 4; the next search
    // finds nothing, so the size, 6, is the end and "cd" is the last line.
    for (std::size_t at = 0; at < bytes.size();) {
        // A last line without its line end ends the bytes.
        const auto end = std::min(bytes.find("\r\n", at), bytes.size());
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    // SaveProgram asks by cell while the lines lie in file order, so each request searches for the
    // line that belongs to the cell. The index is not checked: the bytes must hold a line for each
    // cell that is asked for. A cell with no line in the file reads as empty.
    SaveProgram(path, [&](int cell) {
        for (int line = 0; line < kCells; ++line)
            if (FileLineCell(line) == cell)
                return lines[static_cast<std::size_t>(line)];
        return std::string();
    });
}

int Entries(const TempDir& dir) {
    // Hidden files count too, while "." and ".." are not listed, so a leftover of a save shows up
    // as one entry more.
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(dir.Path()), {}));
}

} // namespace

// A definition in the program itself is found before the C library's, which is how the flushes of
// the code under test arrive here.
extern "C" int fsync(int fd) {
    if (gRecording) {
        struct stat st {};
        ::fstat(fd, &st);
        // The inode comes from the descriptor, so it can be noted even while the file has no name
        // or a temporary one, and it stays the same through the rename. The event is noted before
        // the real flush runs, whatever that returns.
        gRecording->push_back(
            {S_ISDIR(st.st_mode) ? SyncEvent::FolderFlushed : SyncEvent::FileFlushed, st.st_ino});
    }
    return Real<int (*)(int)>("fsync")(fd);
}

// While set, the file systems cannot make files without a name: opening a folder for one
// fails with this error, as on file systems that lack them.
int gUnnamedFilesFailWith = 0;
// Shows that a save really tried the unnamed file first and was refused, rather than going
// straight to the fallback.
int gUnnamedFilesAskedFor = 0;

extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    // The third argument exists only when a file is to be made; reading it otherwise is undefined.
    // O_TMPFILE consists of several bits, one of them shared with O_DIRECTORY, so all of them are
    // compared: a simple test for any bit would also match a plain opening of a folder.
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, unsigned));
        va_end(args);
    }
    if (gUnnamedFilesFailWith && (flags & O_TMPFILE) == O_TMPFILE) {
        ++gUnnamedFilesAskedFor;
        errno = gUnnamedFilesFailWith;
        return -1;
    }
    // The mode is passed in every case; without a creating flag it is 0 and has no effect.
    return Real<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    const int rc = Real<int (*)(const char*, const char*)>("rename")(from, to);
    // Noted only after the real rename has succeeded, with the inode of the folder that now holds
    // the name.
    if (gRecording && rc == 0)
        gRecording->push_back({SyncEvent::Renamed, InodeOf(FolderOfPath(to))});
    return rc;
}

TEST(SaveSafety, TheContentIsFlushedBeforeTheRenameAndTheFolderAfterIt) {
    TempDir dir;
    // A new file has to go through the same three steps as a replacement, so both rounds expect
    // the same events.
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "replacing a file" : "a new file");
        if (exists)
            TempDir::Write(dir / "p.zdl", "old");
        std::vector<SyncEvent> events;
        // Recording spans the save alone, so that no other flush or rename of the test gets into
        // the list.
        gRecording = &events;
        Save(dir / "p.zdl", ProgramOfLength(3));
        gRecording = nullptr;
        const ino_t folder = InodeOf(dir.Path());
        // Must stop the test on failure, as the lines below index the three events.
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0].kind, SyncEvent::FileFlushed);
        EXPECT_EQ(events[0].inode, InodeOf(dir / "p.zdl")); // the file that took the place
        EXPECT_EQ(events[1], (SyncEvent{SyncEvent::Renamed, folder}));
        EXPECT_EQ(events[2], (SyncEvent{SyncEvent::FolderFlushed, folder}));
        std::filesystem::remove(dir / "p.zdl");
    }
}

TEST(SaveSafety, AKillAtAnyMomentLeavesTheOldOrTheNewProgramWhole) {
    TempDir dir;
    const std::string target = dir / "p.zdl";
    const std::string before = "the earlier program";
    // A short and a long program, so that kills also fall into long writes.
    const std::string programs[] = {ProgramOfLength(0), ProgramOfLength(300000)};
    TempDir::Write(target, before);

    // The fixed seed repeats the same series of waits, from 0 to 2999 microseconds; where in a
    // save a kill falls still depends on scheduling.
    std::mt19937 random(4242);
    constexpr int kKills = 300;
    int earlier = 0, saved = 0, leftovers = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                // The child saves the two programs in turn without end, so only the kill or a
                // failed save can stop it.
                for (int n = 0;; ++n)
                    Save(target, programs[n % 2]);
            } catch (...) {
                ::_exit(1);
            }
        }
        ::usleep(random() % 3000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that ended by itself came through the catch block with _exit(1), which means
        // that a save threw.
        ASSERT_TRUE(WIFSIGNALED(status)) << "a save failed in the child";

        const std::string content = TempDir::Read(target);
        const bool whole = content == before || content == programs[0] || content == programs[1];
        ASSERT_TRUE(whole) << "after kill " << kill << " the file holds " << content.size()
                           << " bytes of neither program";
        // The target is not reset between kills. Once one save has gone through, the earlier
        // content cannot come back, so this counts only the rounds before the first finished save.
        earlier += content == before;
        saved += content != before;
        // What a kill left beside the file: hidden, and never read by a load.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            // rfind with position 0 tries the start of the name alone, so the check is that the
            // name begins with ".p.zdl.".
            if (entry.path() != target) {
                EXPECT_EQ(entry.path().filename().string().rfind(".p.zdl.", 0), 0u);
            }
        }
    }
    // The files left by all the kills together, as none is removed between rounds; the one taken
    // off is the target.
    leftovers = Entries(dir) - 1;
    std::printf("%d kills: the file held the earlier content %d times and a new program %d "
                "times; %d kills left a file beside it\n",
                kKills, earlier, saved, leftovers);

    // A later save and load go by the file itself, whatever lies beside it.
    Save(target, programs[1]);
    EXPECT_EQ(TempDir::Read(target), programs[1]);
    std::string operand;
    LoadProgram(target, [&](int cell, std::string text) {
        if (cell == OperandCell(5))
            operand = text;
    });
    EXPECT_EQ(operand.size(), 300000u);
}

TEST(SaveSafety, TheFileKeepsItsOwnerAndPermissions) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another owner";
    TempDir dir;
    TempDir::Write(dir / "p.zdl", "old");
    ASSERT_EQ(::chown((dir / "p.zdl").c_str(), 4321, 4322), 0);
    // An unusual mode that no common umask would give a new file, so finding it again means it was
    // carried over.
    ASSERT_EQ(::chmod((dir / "p.zdl").c_str(), 0604), 0);
    Save(dir / "p.zdl", ProgramOfLength(1));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "p.zdl").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST(SaveSafety, AFullDiskKeepsTheEarlierContentAndSaysWhy) {
    TempDir dir;
    // The mounts belong to the process that makes them, so they are made in a child. It reports by
    // text, and the parent turns "skip" into a skipped test.
    const std::optional<std::string> answer = AnswerOfChild([&]() -> std::string {
        // A small file system of its own, seen by this process alone.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=256k") != 0)
            return "skip";
        // Written only after the mount, which covers whatever the folder held before.
        TempDir::Write(dir / "p.zdl", "the earlier program");
        // Filled up to 16 KiB, so that the save fails in the middle of its write.
        {
            std::FILE* filler = std::fopen((dir / "filler").c_str(), "wb");
            const std::string block(4096, 'f');
            // Each block is flushed at once, so that the full disk is noticed here and not held
            // back in the buffer.
            while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
                   std::fflush(filler) == 0) {
            }
            std::fclose(filler);
        }
        // Gives back 16384 bytes. The program needs more than 100000, so its write can start but
        // not finish.
        std::filesystem::resize_file(dir / "filler",
                                     std::filesystem::file_size(dir / "filler") - 16384);
        std::string message;
        try {
            Save(dir / "p.zdl", ProgramOfLength(100000));
            message = "saved";
        } catch (const EInOutError& e) {
            message = std::to_string(e.Code()) + " " + e.Message();
        }
        // The two entries expected below are the program and the filler: a failed save leaves
        // nothing else behind.
        return message + "|" + TempDir::Read(dir / "p.zdl") + "|" + std::to_string(Entries(dir));
    });
    if (answer == "skip")
        GTEST_SKIP() << "no file system of its own can be made here";
    EXPECT_EQ(answer, "112 I/O error 112|the earlier program|2");
}

TEST(SaveSafety, AReaderThatWentAwayIsAFailureNotTheEnd) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    std::string message;
    try {
        // Writing to a pipe without a reader raises SIGPIPE, whose default action would end the
        // whole test program; it has to come back as an exception instead.
        WriteAll(ends[1], "stp\r\n", "pipe");
    } catch (const EInOutError& e) {
        message = e.Message();
    }
    ::close(ends[1]);
    EXPECT_EQ(message, "I/O error 109");
    // A signal held back during the write but left pending would strike as soon as it was
    // unblocked.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    sigset_t blocked;
    // With no new set given, this only reads the thread's mask, to show that SIGPIPE is not left
    // blocked.
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    EXPECT_FALSE(sigismember(&blocked, SIGPIPE));
}

TEST(SaveSafety, FailuresInTheMiddleOfAWriteCarryTheirWin32Codes) {
    const struct {
        int error;
        int code;
    } cases[] = {{ENOSPC, 112}, {EDQUOT, 112}, {EFBIG, 223}, {EIO, 1117},
                 {EPIPE, 109},  {ENXIO, 21},   {ENODEV, 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(FileErrorCode(c.error, "/tmp/p.zdl"), c.code);
        // These codes have no wording of their own and show their number, unlike code 5, which
        // reads "File access denied" in the read-only test.
        EXPECT_EQ(EInOutError(c.code).Message(), "I/O error " + std::to_string(c.code));
    }
}

TEST(SaveSafety, WhereNoFileWithoutANameCanBeMadeAHiddenFileBesideTakesThePlace) {
    for (const int error : {EOPNOTSUPP, EISDIR, EINVAL}) {
        SCOPED_TRACE(error);
        TempDir dir;
        TempDir::Write(dir / "old.zdl", "the earlier program");
        ::chmod((dir / "old.zdl").c_str(), 0640);
        gUnnamedFilesFailWith = error;
        gUnnamedFilesAskedFor = 0;
        // Fixed so that the mode of the new file is known: 0666 without 022 is 0644.
        const mode_t mask = ::umask(022);
        std::string failure;
        try {
            Save(dir / "old.zdl", ProgramOfLength(7));
            Save(dir / "new.zdl", ProgramOfLength(8));
        } catch (const EInOutError& e) {
            failure = e.Message();
        }
        ::umask(mask);
        gUnnamedFilesFailWith = 0;
        EXPECT_EQ(failure, "");
        // One request for each of the two saves: a refusal is not remembered from one to the next.
        EXPECT_EQ(gUnnamedFilesAskedFor, 2);
        EXPECT_EQ(TempDir::Read(dir / "old.zdl"), ProgramOfLength(7));
        EXPECT_EQ(TempDir::Read(dir / "new.zdl"), ProgramOfLength(8));
        EXPECT_EQ(Entries(dir), 2) << "a hidden file was left beside";
        struct stat st {};
        ::stat((dir / "old.zdl").c_str(), &st);
        // The replaced file keeps the mode it was given, untouched by the umask, while the new one
        // below follows it.
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        ::stat((dir / "new.zdl").c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    }
}

TEST(SaveSafety, ANewFileFollowsTheUmaskWhichStaysAsItWas) {
    for (const mode_t mask : {022, 077, 002, 0}) {
        SCOPED_TRACE(mask);
        TempDir dir;
        const mode_t before = ::umask(mask);
        Save(dir / "p.zdl", ProgramOfLength(1));
        // The umask can only be read by setting it, so one call both puts the old one back and
        // tells what the save left.
        const mode_t after = ::umask(before);
        EXPECT_EQ(after, mask);
        struct stat st {};
        ::stat((dir / "p.zdl").c_str(), &st);
        // For example, 077 gives 0600 and 002 gives 0664.
        EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
    }
}

TEST(SaveSafety, AReadOnlyFileSystemRefusesTheSaveWithCodeFiveAndKeepsTheFile) {
    TempDir dir;
    TempDir::Write(dir / "p.zdl", "the earlier program");
    // The folder is first bound onto itself and then remounted read-only, as the call that makes a
    // bind mount ignores the read-only flag.
    const std::optional<std::string> answer = AnswerOfChild([&]() -> std::string {
        // The folder read-only, seen so by this process alone.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(dir.Path().c_str(), dir.Path().c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, dir.Path().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                    nullptr) != 0)
            return "skip";
        std::string seen;
        for (const char* name : {"p.zdl", "new.zdl"}) {
            try {
                Save(dir / name, ProgramOfLength(2));
                seen += "saved ";
            } catch (const EInOutError& e) {
                seen += std::to_string(e.Code()) + " " + e.Message() + " ";
            }
        }
        std::string loaded;
        LoadProgram(dir / "p.zdl", [&](int cell, std::string text) {
            // The earlier content is a single line, which loads into this cell; it shows that
            // reading still works where saving is refused.
            if (cell == InstructionCell(1))
                loaded = text;
        });
        return seen + "| " + loaded;
    });
    if (answer == "skip")
        GTEST_SKIP() << "no mount namespace can be made here";
    EXPECT_EQ(answer, "5 File access denied 5 File access denied | the earlier program");
    EXPECT_EQ(TempDir::Read(dir / "p.zdl"), "the earlier program");
    EXPECT_EQ(Entries(dir), 1);
}

TEST(SaveSafety, AFileWrittenInPlaceHoldsTheNewProgramAndNothingOfTheOld) {
    // A folder its user may not write into, holding a file the user may write: the save
    // writes into the file itself, and none of the old content may outlast the new.
    const struct {
        const char* name;
        std::string before, after;
    } cases[] = {
        {"a short program over a long one", ProgramOfLength(5000), ProgramOfLength(1)},
        {"one byte shorter", ProgramOfLength(2), ProgramOfLength(1)},
        {"the same length", std::string(ProgramOfLength(3).size(), 'o'), ProgramOfLength(3)},
        {"a large file that is no program", std::string(1 << 20, 'o'), ProgramOfLength(0)},
        {"over an empty file", "", ProgramOfLength(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "p.zdl";
        TempDir::Write(path, c.before);
        // Writing in place keeps the inode and a rename would change it, so this tells the two
        // ways of saving apart.
        const ino_t inode = InodeOf(path);
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
        // Root passes over permission bits, so the save has to run without that privilege for the
        // folder's 0555 to hold it back.
        const int failed = WithoutFilePrivileges([&] {
            try {
                Save(path, c.after);
                return 0;
            } catch (const EInOutError& e) {
                return e.Code();
            }
        });
        ::chmod(dir.Path().c_str(), 0755);
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(InodeOf(path), inode) << "the file was replaced, not written in place";
        EXPECT_EQ(TempDir::Read(path), c.after);
        EXPECT_EQ(Entries(dir), 1);
    }
}
