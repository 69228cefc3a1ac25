// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Driving and reading programs through the X window system only, as a user would: shared by
// the end-to-end test and the start-up benchmark. Include it after GoogleTest or Google
// Benchmark: the X headers define None and Bool as macros.
#include "ProcessStatus.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace xsession {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

inline bool WaitFor(const std::function<bool()>& condition,
                    Clock::duration limit = std::chrono::seconds(20),
                    Clock::duration poll = std::chrono::milliseconds(50)) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(poll);
    }
    return false;
}

// A program started from its path, killed when still running at the end. Each of environment
// is NAME=VALUE, set for the program, or NAME alone, removed from its environment.
class Child {
public:
    explicit Child(const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment = {}) {
        pid_ = fork();
        if (pid_ == 0) {
            for (const std::string& e : environment) {
                const auto eq = e.find('=');
                if (eq == std::string::npos)
                    unsetenv(e.c_str());
                else
                    setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
            }
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
    }
    ~Child() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The exit code once the program ended by itself, or -1.
    int ExitCode(Clock::duration limit = std::chrono::seconds(20)) {
        int status = -1;
        ended_ = WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
        return ended_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A line of /proc/PID/status in kilobytes, such as VmHWM, the peak resident memory.
    long StatusKilobytes(const std::string& key) const { return ::StatusKilobytes(key, pid_); }

    // Processor time used so far, user and system, in seconds.
    double CpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        std::istringstream rest(text.substr(text.rfind(')') + 2));
        std::string field;
        long ticks = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i)
            if (i == 14 || i == 15)
                ticks += std::stol(field);
        return double(ticks) / double(sysconf(_SC_CLK_TCK));
    }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

class Session {
public:
    Session() : display_(XOpenDisplay(nullptr)) {}
    ~Session() {
        if (display_)
            XCloseDisplay(display_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool Open() const { return display_ != nullptr; }

    // The mapped top-level window whose title begins with prefix, or 0.
    Window Find(const std::string& prefix) {
        Window found = 0;
        ForEachMapped([&](Window w) {
            XTextProperty name{};
            if (!found && XGetWMName(display_, w, &name) && name.value &&
                std::strncmp(reinterpret_cast<char*>(name.value), prefix.c_str(), prefix.size()) ==
                    0)
                found = w;
            if (name.value)
                XFree(name.value);
        });
        return found;
    }

    int MappedWindows() {
        int count = 0;
        ForEachMapped([&](Window) { ++count; });
        return count;
    }

    // A rectangle of the screen, a pixel a value, row by row.
    std::vector<unsigned long> Region(int left, int top, int width, int height) {
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), left, top, unsigned(width),
                                  unsigned(height), AllPlanes, ZPixmap);
        std::vector<unsigned long> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return pixels;
    }

    std::vector<unsigned long> Screen() {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, DefaultRootWindow(display_), &attributes);
        return Region(0, 0, attributes.width, attributes.height);
    }

    unsigned long Pixel(int x, int y) {
        XImage* image =
            XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
        const unsigned long value = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return value;
    }

    void Click(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, 0);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
    }

    void Key(KeySym symbol) {
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        XFlush(display_);
    }

    // Types lower-case letters, digits and the characters of a path.
    void Type(const std::string& text) {
        for (const char c : text) {
            const char* name = c == '/'   ? "slash"
                               : c == '.' ? "period"
                               : c == '-' ? "minus"
                               : c == '_' ? "underscore"
                                          : nullptr;
            const std::string single(1, c);
            Key(XStringToKeysym(name ? name : single.c_str()));
        }
    }

    // Asks a window to close, as a window manager's close box does.
    void Close(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XFlush(display_);
    }

private:
    void ForEachMapped(const std::function<void(Window)>& visit) {
        Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, root, &root, &parent, &children, &count))
            return;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display_, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                visit(children[i]);
        }
        XFree(children);
    }

    Display* display_;
};

} // namespace xsession
