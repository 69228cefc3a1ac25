// SPDX-License-Identifier: GPL-3.0-or-later
#include "Exceptions.h"
#include "Machine.h"
#include "PipeWatch.h"
#include "Privileges.h"
#include "ProgramFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zindel;

namespace {

using Cells = std::array<std::string, kCells + 1>; // index by cell number, 0 unused

Cells InitialCells() {
    Machine machine;
    Cells cells;
    for (int cell = 1; cell <= kCells; ++cell)
        cells[cell] = machine.Cell(cell);
    return cells;
}

std::string Encode(const Cells& cells) {
    return EncodeProgram([&](int cell) { return cells[cell]; });
}

// Reads over cells that all hold "old" through load; the lines in file order.
template <class Load> std::vector<std::string> ReadLines(Load&& load) {
    // A cell that load leaves out keeps "old" and so shows up: a program of fewer than kCells
    // lines must still set the remaining cells to empty.
    Cells cells;
    cells.fill("old");
    load([&](int cell, std::string text) { cells[cell] = std::move(text); });
    std::vector<std::string> lines;
    for (int line = 0; line < kCells; ++line)
        lines.push_back(cells[FileLineCell(line)]);
    return lines;
}

std::vector<std::string> LoadLines(const std::string& path) {
    return ReadLines([&](const auto& setCell) { LoadProgram(path, setCell); });
}

// The same for bytes in memory, such as a file out of an archive.
std::vector<std::string> DecodeLines(std::string_view bytes) {
    return ReadLines([&](const auto& setCell) { DecodeProgram(bytes, setCell); });
}

// The code of the EInOutError that f ends with, or 0.
template <class F> int FailureCode(F&& f, std::string* message = nullptr) {
    // Other exceptions go on to the test and fail it. If f ends without a failure, message keeps
    // what it held.
    try {
        f();
    } catch (const EInOutError& e) {
        if (message)
            *message = e.Message();
        return e.Code();
    }
    return 0;
}

std::vector<std::string> Padded(std::vector<std::string> lines) {
    // resize() fills up with empty strings, as a load has to do for lines the file lacks: {"a",
    // "b"} becomes a, b and 91 empty lines.
    lines.resize(kCells);
    return lines;
}

} // namespace

TEST(ProgramFormat, InitialProgramIs242BytesRowByRow) {
    const std::string bytes = Encode(InitialCells());
    // The 93 line ends take 186 bytes, stp takes 3, and the numbers 1 to 31 in the third column
    // take 9 + 22 * 2 = 53: together 242.
    EXPECT_EQ(bytes.size(), 242u);
    const std::string start = "stp\r\n\r\n1\r\n\r\n\r\n2\r\n";
    EXPECT_EQ(bytes.substr(0, start.size()), start);
    EXPECT_EQ(bytes.substr(bytes.size() - 8), "\r\n\r\n31\r\n");
}

TEST(ProgramFormat, FileOrderIsRowByRowTableOrderColumnByColumn) {
    EXPECT_EQ(FileLineCell(0), 1);
    EXPECT_EQ(FileLineCell(1), 32);
    EXPECT_EQ(FileLineCell(2), 63);
    EXPECT_EQ(FileLineCell(3), 2);
    EXPECT_EQ(FileLineCell(92), 93);
}

TEST(ProgramFormat, ReadingRules) {
    const std::string ten(10, 'a');
    // Longer than four pieces of 64 KiB (262144 bytes), so this line has to be put together from
    // five.
    const std::string longLine(300000, 'x');
    const struct {
        const char* name;
        // A text with a NUL needs its length given, or it would end at the NUL. Literals with \x1A
        // are split before a following letter because a hex escape takes in every hex digit after
        // it, and a, b and c are such digits.
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty file", "", {}},
        {"CR LF", "inc\r\n 1 \r\n3\r\n", {"inc", " 1 ", "3"}},
        {"CR alone", "inc\r 1 \r3\r", {"inc", " 1 ", "3"}},
        {"LF alone is text", "inc\n1\n2\n", {"inc\n1\n2\n"}},
        {"LF CR", "a\n\rb", {"a\n", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"last line without end", "a\r\nb", {"a", "b"}},
        {"Ctrl-Z ends the data",
         "a\r\nb\x1A"
         "c\r\nd\r\n",
         {"a", "b"}},
        {"Ctrl-Z after CR", "a\r\x1A\nb", {"a"}},
        {"Ctrl-Z at the start",
         "\x1A"
         "a\r\n",
         {}},
        {"blanks kept", "   \r\n  x  \r\n", {"   ", "  x  "}},
        {"long line", longLine + "\r\nb", {longLine, "b"}},
        {"NUL bytes", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
        // The reader takes the file in pieces of 64 KiB: line ends on and across their edges.
        {"CR LF across a piece's edge",
         std::string(65535, 'p') + "\r\nb\r\nc",
         {std::string(65535, 'p'), "b", "c"}},
        {"CR LF after a piece's edge",
         std::string(65536, 'p') + "\r\nb",
         {std::string(65536, 'p'), "b"}},
        {"CR at a piece's end, text after",
         std::string(65535, 'p') + "\rb\r\n",
         {std::string(65535, 'p'), "b"}},
        {"Ctrl-Z on a piece's edge",
         std::string(65536, 'p') + "\x1A" + "b",
         {std::string(65536, 'p')}},
        {"lines across many pieces",
         std::string(200000, 'q') + "\r\n" + std::string(70000, 'r'),
         {std::string(200000, 'q'), std::string(70000, 'r')}},
    };
    TempDir dir;
    // Each case goes through a file and through memory, which holds LoadProgram and DecodeProgram
    // to the same rules. After 65535 letters a CR is the last byte of the first piece, and its LF
    // opens the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir::Write(dir / "p.zdl", c.bytes);
        EXPECT_EQ(LoadLines(dir / "p.zdl"), Padded(c.lines));
        EXPECT_EQ(DecodeLines(c.bytes), Padded(c.lines));
    }
}

TEST(ProgramFormat, LinesAfterThe93rdAreIgnored) {
    TempDir dir;
    std::string bytes;
    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i) {
        bytes += std::to_string(i) + "\r\n";
        if (i < kCells)
            expected.push_back(std::to_string(i));
    }
    TempDir::Write(dir / "p.zdl", bytes);
    EXPECT_EQ(LoadLines(dir / "p.zdl"), expected);
}

TEST(ProgramFormat, EveryByteButCRAndCtrlZSurvivesAWriteAndARead) {
    Cells cells;
    std::string all;
    // These are 253 bytes. A CR would end the line and a Ctrl-Z the data, so a cell holding either
    // could not come back whole.
    for (int b = 1; b < 256; ++b)
        if (b != 13 && b != 26)
            all += static_cast<char>(b);
    // Each cell drops up to six bytes from the start and ends with a byte of its own, from 101 for
    // cell 1 to 193 for cell 93. No two are alike, so a text that came back in the wrong cell is
    // noticed.
    for (int cell = 1; cell <= kCells; ++cell)
        cells[cell] = all.substr(cell % 7) + std::string(1, static_cast<char>(cell + 100));
    TempDir dir;
    SaveProgram(dir / "p.zdl", [&](int cell) { return cells[cell]; });
    EXPECT_EQ(TempDir::Read(dir / "p.zdl"), Encode(cells));
    Cells back;
    LoadProgram(dir / "p.zdl", [&](int cell, std::string text) { back[cell] = std::move(text); });
    EXPECT_EQ(back, cells);
}

TEST(ProgramFile, SaveGivesTheExactBytesAndReplacesWithoutAsking) {
    TempDir dir;
    // Longer than the 242 bytes of the program: a save that only wrote over the start would leave
    // a tail of z.
    TempDir::Write(dir / "prog", std::string(1000, 'z'));
    const Cells cells = InitialCells();
    SaveProgram(dir / "prog", [&](int cell) { return cells[cell]; });
    EXPECT_EQ(TempDir::Read(dir / "prog"), Encode(cells));
    // The save may leave no helper file or backup beside the program.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(ProgramFile, SaveKeepsPermissionsAndWritesThroughALink) {
    TempDir dir;
    TempDir::Write(dir / "real.zdl", "old");
    ::chmod((dir / "real.zdl").c_str(), 0640);
    // The save gets the link, but content and mode are checked on the file behind it. Putting a
    // new file in place of the name would turn the link into a plain file and lose the mode 0640.
    std::filesystem::create_symlink(dir / "real.zdl", dir / "link.zdl");
    const Cells cells = InitialCells();
    SaveProgram(dir / "link.zdl", [&](int cell) { return cells[cell]; });
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.zdl"));
    EXPECT_EQ(TempDir::Read(dir / "real.zdl").size(), 242u);
    struct stat st {};
    ::stat((dir / "real.zdl").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ProgramFile, FailuresCarryTheirCodeAndMessage) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    const Cells cells = InitialCells();
    // Gives an action for FailureCode to run later. The path is copied because the argument may be
    // gone by then; cells lives as long as the test and is only referred to.
    const auto save = [&](const std::string& path) {
        return [&, path] { SaveProgram(path, [&](int cell) { return cells[cell]; }); };
    };
    const auto load = [&](const std::string& path) { return [path] { LoadLines(path); }; };
    // A name missing from an existing folder gives 2, while a missing folder or an empty name
    // gives 3. /dev/full can be opened but refuses every write, so that case fails only when the
    // data goes out.
    const struct {
        const char* name;
        std::function<void()> action;
        int code;
        const char* message;
    } cases[] = {
        {"load missing file", load(dir / "missing.zdl"), 2, "File not found"},
        {"load missing folder", load(dir / "nofolder/p.zdl"), 3, "Invalid filename"},
        {"load empty name", load(""), 3, "Invalid filename"},
        {"load a folder", load(dir / "folder"), 5, "File access denied"},
        // A device that ends at once: one that took it for a file fails here, not never.
        {"load a device", load("/dev/null"), 5, "File access denied"},
        {"save into missing folder", save(dir / "nofolder/p.zdl"), 3, "Invalid filename"},
        {"save onto a folder", save(dir / "folder"), 5, "File access denied"},
        {"save onto a full device", save("/dev/full"), 112, "I/O error 112"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        EXPECT_EQ(FailureCode(c.action, &message), c.code);
        EXPECT_EQ(message, c.message);
    }
}

TEST(ProgramFile, LoadingAPipeFailsWithoutWaiting) {
    TempDir dir;
    const std::string pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A plain open of a pipe for reading blocks until somebody opens it for writing, so the watch
    // has to stand before the load starts.
    PipeWatch watch(pipe);
    EXPECT_EQ(FailureCode([&] { LoadLines(pipe); }), 5);
    EXPECT_FALSE(watch.Stop()) << "the load waited for somebody to write into the pipe";
}

TEST(ProgramFile, ASaveToADeviceOrAPipeWritesIntoItWithoutWaiting) {
    TempDir dir;
    const Cells cells = InitialCells();
    const auto save = [&](const std::string& path) {
        return FailureCode([&] { SaveProgram(path, [&](int cell) { return cells[cell]; }); });
    };
    EXPECT_EQ(save("/dev/null"), 0);

    const std::string pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    {
        // Nobody reads: the save fails at once, as a device that is not ready.
        PipeWatch watch(pipe, O_RDONLY);
        std::string message;
        EXPECT_EQ(FailureCode([&] { SaveProgram(pipe, [&](int cell) { return cells[cell]; }); },
                              &message),
                  21);
        EXPECT_EQ(message, "I/O error 21");
        EXPECT_FALSE(watch.Stop()) << "the save waited for somebody to read the pipe";
    }
    // A reader gets the program, written into the pipe itself.
    std::string received;
    // Opening the pipe blocks until a writer comes, so the reader needs a thread beside the saves.
    // Its read ends when the save closes the pipe.
    std::thread reader([&] {
        std::ifstream in(pipe, std::ios::binary);
        received.assign(std::istreambuf_iterator<char>(in), {});
    });
    int code = -1;
    // At most 500 tries with 10 ms between them give the reader about five seconds. The loop ends
    // at the first success, so the pipe carries the program once.
    for (int attempt = 0; attempt < 500 && code != 0; ++attempt) {
        code = save(pipe); // the reader may not have opened it yet
        if (code != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(received, Encode(cells));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

TEST(ProgramFile, TooManyOpenFilesIsCodeFour) {
    TempDir dir;
    TempDir::Write(dir / "p.zdl", "stp\r\n");
    // The sanitizers' first look at a thrown failure needs a descriptor: let them look now.
    try {
        throw EInOutError(4);
    } catch (const EInOutError&) {
    }
    rlimit old{};
    ::getrlimit(RLIMIT_NOFILE, &old);
    std::vector<int> fds{::open("/dev/null", O_RDONLY)};
    rlimit low = old;
    // Only the soft limit falls. The hard one stays, so the process can raise the soft one again
    // without privileges.
    low.rlim_cur = 16;
    ::setrlimit(RLIMIT_NOFILE, &low);
    // Copies until dup() fails, which leaves no descriptor below the limit for the load to open
    // its file with.
    for (int fd; (fd = ::dup(fds.front())) >= 0;)
        fds.push_back(fd);
    // Only keep the failure while no descriptor is left.
    std::exception_ptr failure;
    try {
        LoadLines(dir / "p.zdl");
    } catch (...) {
        failure = std::current_exception();
    }
    for (int fd : fds)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old);
    // Thrown again only now, with descriptors free and the old limit back. A load that did not
    // fail leaves the pointer null and gives 0, not 4.
    EXPECT_EQ(FailureCode([&] {
                  if (failure)
                      std::rethrow_exception(failure);
              }),
              4);
}

TEST(ProgramFile, FailedSaveKeepsTheEarlierContent) {
    // A file size limit makes the write fail part-way, for root as for anyone.
    TempDir dir;
    TempDir::Write(dir / "p.zdl", "the earlier program");
    // Going over the size limit sends SIGXFSZ, which by default ends the process. While it is
    // ignored, the write fails with an error that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit low = old;
    low.rlim_cur = 100;
    ::setrlimit(RLIMIT_FSIZE, &low);
    const Cells cells = InitialCells();
    std::string message;
    const int code = FailureCode(
        [&] { SaveProgram(dir / "p.zdl", [&](int cell) { return cells[cell]; }); }, &message);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and handler hold for the whole process, so both are put back before the checks.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(code, 223);
    EXPECT_EQ(message, "I/O error 223");
    // Emptying the file first would leave at most 100 of the 242 new bytes here and the earlier
    // program lost.
    EXPECT_EQ(TempDir::Read(dir / "p.zdl"), "the earlier program");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(ProgramFile, MessagesOfTheCodeTable) {
    // Codes without a text of their own, here 112 and 0, get the general form with their number.
    const struct {
        int code;
        const char* message;
    } cases[] = {{2, "File not found"},
                 {3, "Invalid filename"},
                 {4, "Too many open files"},
                 {5, "File access denied"},
                 {100, "Read beyond end of file"},
                 {101, "Disk full"},
                 {106, "Invalid numeric input"},
                 {112, "I/O error 112"},
                 {0, "I/O error 0"}};
    for (const auto& c : cases)
        EXPECT_EQ(EInOutError(c.code).Message(), c.message);
}

TEST(ProgramFile, ReadOnlyFoldersAndFilesRefuseTheSaveAndKeepTheFile) {
    TempDir dir;
    TempDir::Write(dir / "locked.zdl", "locked");
    TempDir::Write(dir / "open.zdl", "open");
    ::chmod((dir / "locked.zdl").c_str(), 0444);
    ::chmod(dir.Path().c_str(), 0555);
    const Cells cells = InitialCells();
    const auto save = [&](const std::string& name) {
        // Root passes over the mode bits, so the save runs without that privilege; the checks
        // after it run as usual.
        return WithoutFilePrivileges([&] {
            return FailureCode([&] { SaveProgram(dir / name, [&](int c) { return cells[c]; }); });
        });
    };
    EXPECT_EQ(save("new.zdl"), 5);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.zdl"));
    EXPECT_EQ(save("locked.zdl"), 5);
    EXPECT_EQ(TempDir::Read(dir / "locked.zdl"), "locked");
    // A file that may be written is saved even where no new file may be made.
    EXPECT_EQ(save("open.zdl"), 0);
    EXPECT_EQ(TempDir::Read(dir / "open.zdl"), Encode(cells));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);

    // A read-only file keeps its content also where its folder may be written.
    ::chmod(dir.Path().c_str(), 0755);
    // With the folder at 0755, a new file could be renamed over this one in spite of its 0444,
    // since a rename asks only for the folder's permission. The save therefore has to heed the
    // file's own mode.
    EXPECT_EQ(save("locked.zdl"), 5);
    EXPECT_EQ(TempDir::Read(dir / "locked.zdl"), "locked");
}

// Bytes this process has read from files so far.
long long BytesRead() {
    // rchar counts what read calls hand over, also from the page cache, so it does not matter
    // whether the file is still in memory.
    std::ifstream io("/proc/self/io");
    for (std::string line; std::getline(io, line);)
        if (line.rfind("rchar:", 0) == 0)
            return std::stoll(line.substr(6));
    // Without the count both calls give -1, the difference is 0, and the check for more than 0
    // below fails.
    return -1;
}

TEST(ProgramFile, AMillionLinesAreReadOnlyAsFarAsTheProgramGoes) {
    TempDir dir;
    {
        std::ofstream out(dir / "big.zdl", std::ios::binary);
        // The digits take 5,888,890 bytes and the line ends 2,000,000.
        for (int i = 0; i < 1000000; ++i)
            out << i << "\r\n";
    }
    const long long before = BytesRead();
    std::vector<std::string> lines;
    LoadProgram(dir / "big.zdl", [&](int, std::string text) { lines.push_back(text); });
    const long long read = BytesRead() - before;
    // The setter is called once for each cell and no more. Those 93 lines take 10 * 3 + 83 * 4 =
    // 362 bytes; a second full piece would bring the count to 131072, over the 69632 allowed
    // below.
    EXPECT_EQ(lines.size(), std::size_t(kCells));
    EXPECT_GT(read, 0);
    // The program lies in the first 64 KiB piece of the 8.9 MB file; reading this count
    // itself adds a few bytes.
    EXPECT_LE(read, 64 * 1024 + 4096);
}
