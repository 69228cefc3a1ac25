// SPDX-License-Identifier: GPL-3.0-or-later
// The real program when start-up fails before the toolkit runs: it shows the start-up failure
// box and ends with 1, as for any other failure of the start-up, instead of aborting.
#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The toolkit's VNC screen listens on every address: where it may, the test gives itself a
// network of its own, with only its loopback up, so that no one else sees the port.
bool OwnNetwork() {
    if (::unshare(CLONE_NEWNET) != 0)
        return false;
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq loopback{};
    std::strcpy(loopback.ifr_name, "lo");
    const bool up = ::ioctl(s, SIOCGIFFLAGS, &loopback) == 0 &&
                    (loopback.ifr_flags |= IFF_UP, ::ioctl(s, SIOCSIFFLAGS, &loopback) == 0);
    ::close(s);
    return up;
}

// A port no one listens on now.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(s);
    return ntohs(address.sin_port);
}

bool ReadAll(int fd, void* buffer, std::size_t size) {
    auto* at = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size) == static_cast<ssize_t>(size);
}

// Presses and releases Return on the toolkit's VNC screen, as a viewer without a password
// does (protocol 3.3); false when the handshake fails.
bool PressReturn(int fd) {
    char version[12];
    std::uint32_t security = 0;
    if (!ReadAll(fd, version, sizeof version) || !WriteAll(fd, "RFB 003.003\n", 12) ||
        !ReadAll(fd, &security, sizeof security) || ntohl(security) != 1)
        return false;
    const char shared = 1;
    unsigned char init[24];
    if (!WriteAll(fd, &shared, 1) || !ReadAll(fd, init, sizeof init))
        return false;
    std::uint32_t nameSize = 0;
    std::memcpy(&nameSize, init + 20, sizeof nameSize);
    std::string name(ntohl(nameSize), '\0');
    if (!ReadAll(fd, name.data(), name.size()))
        return false;
    for (const unsigned char down : {1, 0}) {
        const unsigned char key[8] = {4, down, 0, 0, 0, 0, 0xFF, 0x0D}; // XK_Return
        if (!WriteAll(fd, key, sizeof key))
            return false;
    }
    return true;
}

} // namespace

// A folder of the test's own that the user the program runs as can reach: right in /tmp, as
// the folder a caller's TMPDIR names may be closed to others, and so may the build's.
struct ReachableFolder {
    ReachableFolder() {
        std::string pattern = "/tmp/zindel-startup-XXXXXX";
        path = ::mkdtemp(pattern.data());
    }
    ~ReachableFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

TEST(StartUp, AThreadThatCannotStartIsReportedInTheStartUpFailureBox) {
    ReachableFolder dir;
    // Not root, whom no process limit binds; nobody, which any system maps.
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    const gid_t group = ::geteuid() == 0 ? 65534 : ::getegid();
    const std::string program = dir / "zindel";
    std::filesystem::copy_file(ZINDEL, program);
    for (const std::string& path : {dir.path.string(), program})
        ASSERT_EQ(::chown(path.c_str(), user, group), 0);
    ::chmod(dir.path.c_str(), 0700);
    const std::optional<std::string> answer = AnswerOfChild([&]() -> std::string {
        OwnNetwork();
        const int port = FreePort();
        const std::string log = dir / "stderr";

        const pid_t child = ::fork();
        if (child == 0) {
            for (const char* variable :
                 {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
                ::setenv(variable, dir.path.c_str(), 1);
            ::unsetenv("DESKTOP_STARTUP_ID");
            ::unsetenv("XDG_ACTIVATION_TOKEN");
            ::setenv("QT_QPA_PLATFORM", ("vnc:port=" + std::to_string(port)).c_str(), 1);
            const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, STDERR_FILENO);
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0))
                ::_exit(90);
            // The process itself is as many as the user may have: no thread can start.
            const rlimit one{1, 1};
            if (::setrlimit(RLIMIT_NPROC, &one) != 0)
                ::_exit(91);
            ::execl(program.c_str(), "zindel", static_cast<char*>(nullptr));
            ::_exit(92);
        }
        if (child < 0)
            return "no process";

        // The box's screen answers once the box waits for its answer; a program that ended
        // never will.
        int status = 0;
        bool ended = false, pressed = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ended && !pressed && std::chrono::steady_clock::now() < deadline) {
            ended = ::waitpid(child, &status, WNOHANG) == child;
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (!ended && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                pressed = PressReturn(fd);
            ::close(fd);
            if (!ended && !pressed)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Return closes the box, and with it the program.
        const auto closed = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ended && pressed && std::chrono::steady_clock::now() < closed) {
            ended = ::waitpid(child, &status, WNOHANG) == child;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        std::ostringstream seen;
        seen << "box " << (pressed ? "answered" : "not shown") << ", "
             << (!ended              ? std::string("no end")
                 : WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                     : "signal " + std::to_string(WTERMSIG(status)))
             << "\n"
             << TempDir::Read(log);
        return seen.str();
    });
    ASSERT_TRUE(answer);
    const std::string summary = answer->substr(0, answer->find('\n'));
    EXPECT_EQ(summary, "box answered, exit 1") << *answer;
    EXPECT_EQ(answer->find("terminate called"), std::string::npos) << *answer;
}
