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
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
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
    Session() : display_(XOpenDisplay(nullptr)) {
        // A window can vanish between listing it and asking for it: such a request fails
        // without ending the test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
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

    // The mouse pointer moved to this place of the screen.
    void Move(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, 0);
        XFlush(display_);
    }

    // A click of a mouse button: 1 the left, 3 the right.
    void Click(int x, int y, unsigned button = 1) {
        XTestFakeMotionEvent(display_, -1, x, y, 0);
        XTestFakeButtonEvent(display_, button, True, 0);
        XTestFakeButtonEvent(display_, button, False, 0);
        XFlush(display_);
    }

    void Key(KeySym symbol) {
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        XFlush(display_);
    }

    // A key pressed while a modifier key, such as XK_Control_L, is held down.
    void Chord(KeySym modifier, KeySym symbol) {
        const KeyCode held = XKeysymToKeycode(display_, modifier);
        XTestFakeKeyEvent(display_, held, True, 0);
        Key(symbol);
        XTestFakeKeyEvent(display_, held, False, 0);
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

    // What a window manager and its desktop read: properties, the managed windows, places.

    Atom Intern(const char* name) { return XInternAtom(display_, name, False); }
    Window Root() { return DefaultRootWindow(display_); }

    // A property of 32-bit items (CARDINAL, WINDOW, ATOM); empty when unset.
    std::vector<unsigned long> Items(Window window, const char* property) {
        std::vector<unsigned long> items;
        ReadProperty(window, property, [&](int format, unsigned long count, unsigned char* data) {
            // Xlib hands 32-bit items over as longs.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            if (format == 32)
                items.assign(values, values + count);
        });
        return items;
    }

    // A text property as its bytes, NULs included: WM_CLASS holds two texts.
    std::string Text(Window window, const char* property) {
        std::string text;
        ReadProperty(window, property, [&](int format, unsigned long count, unsigned char* data) {
            if (format == 8)
                text.assign(reinterpret_cast<const char*>(data), count);
        });
        return text;
    }

    // The windows the window manager manages, oldest first.
    std::vector<Window> Clients() {
        const auto items = Items(Root(), "_NET_CLIENT_LIST");
        return {items.begin(), items.end()};
    }

    // The managed window whose title (_NET_WM_NAME) is title, or 0.
    Window Client(const std::string& title) {
        for (const Window w : Clients())
            if (Text(w, "_NET_WM_NAME") == title)
                return w;
        return 0;
    }

    struct Area {
        int left = 0, top = 0, width = 0, height = 0;
        bool operator==(const Area&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Area& a) {
            return out << a.width << " x " << a.height << " at " << a.left << ", " << a.top;
        }
    };

    // The inside of a window, without a window manager's frame, in screen coordinates.
    Area Inside(Window window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window, &attributes);
        Area area{0, 0, attributes.width, attributes.height};
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &area.left,
                              &area.top, &child);
        return area;
    }

    // The window that holds a selection such as CLIPBOARD, or 0.
    Window SelectionOwner(const char* selection) {
        return XGetSelectionOwner(display_, Intern(selection));
    }

private:
    void ReadProperty(Window window, const char* property,
                      const std::function<void(int, unsigned long, unsigned char*)>& take) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, Intern(property), 0, 1 << 16, False,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data)
            take(format, count, data);
        if (data)
            XFree(data);
    }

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

// A picture read with ImageMagick, a pixel as 0xRRGGBB. Under a window manager only this
// shows the screen as it is: reading the root window directly shows the program's other
// windows black (see DESIGN.md).
class Picture {
public:
    // The screen of the X display. The folder takes a scratch file.
    static Picture Screen(const std::string& folder) {
        return Read({"/usr/bin/import", "-silent", "-window", "root"}, folder);
    }

    // A picture file, such as a PNG.
    static Picture File(const std::string& path, const std::string& folder) {
        return Read({"/usr/bin/convert", path}, folder);
    }

    int Width() const { return width_; }
    int Height() const { return height_; }

    // The colour at a place, or 0xFFFFFFFF outside the picture.
    unsigned long Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return 0xFFFFFFFF;
        const auto* p = &rgb_[3 * (std::size_t(y) * std::size_t(width_) + std::size_t(x))];
        return (unsigned long)p[0] << 16 | (unsigned long)p[1] << 8 | p[2];
    }

private:
    // Runs the tool with a binary PPM as its output and reads that.
    static Picture Read(std::vector<std::string> argv, const std::string& folder) {
        const std::string file = folder + "/picture.ppm";
        argv.insert(argv.end(), {"-depth", "8", "ppm:" + file});
        Picture picture;
        if (Child(argv).ExitCode(std::chrono::seconds(30)) != 0)
            return picture;
        std::ifstream in(file, std::ios::binary);
        std::string magic;
        int depth = 0;
        in >> magic >> picture.width_ >> picture.height_ >> depth;
        in.get();
        if (magic != "P6" || depth != 255 || picture.width_ <= 0 || picture.height_ <= 0)
            return Picture();
        picture.rgb_.resize(3 * std::size_t(picture.width_) * std::size_t(picture.height_));
        in.read(reinterpret_cast<char*>(picture.rgb_.data()), std::streamsize(picture.rgb_.size()));
        const bool whole = bool(in);
        std::remove(file.c_str());
        return whole ? picture : Picture();
    }

    int width_ = 0, height_ = 0;
    std::vector<unsigned char> rgb_;
};

} // namespace xsession
