// End to end: the real program on a real X display (started by xvfb-run), driven and read
// through the window system only.
// GoogleTest first: the X headers define None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const char* gProgram = nullptr;
const char* gSample = nullptr;

bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr) << "no X display";
        pid_ = fork();
        if (pid_ == 0) {
            execl(gProgram, gProgram, nullptr);
            _exit(127);
        }
        ASSERT_TRUE(WaitFor([&] { return (window_ = FindWindow()) != 0; })) << "no window";
        // The first frame is painted once the first register box shows its blue.
        ASSERT_TRUE(WaitFor([&] { return Pixel(755, 143) == 0x0000FF; })) << "no frame";
    }

    void TearDown() override {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (display_)
            XCloseDisplay(display_);
    }

    Window FindWindow() {
        Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display_, root, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                XTextProperty name{};
                XWindowAttributes attributes{};
                if (XGetWMName(display_, children[i], &name) && name.value &&
                    std::strncmp(reinterpret_cast<char*>(name.value), "Der Zindel-Computer", 19) ==
                        0 &&
                    XGetWindowAttributes(display_, children[i], &attributes) &&
                    attributes.map_state == IsViewable)
                    found = children[i];
                if (name.value)
                    XFree(name.value);
            }
            XFree(children);
        }
        return found;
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

    // The number of mapped top-level windows.
    int Windows() {
        Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
        unsigned count = 0;
        int mapped = 0;
        if (XQueryTree(display_, root, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display_, children[i], &attributes) &&
                    attributes.map_state == IsViewable)
                    ++mapped;
            }
            XFree(children);
        }
        return mapped;
    }

    // Asks the window to close, as a window manager's close box does.
    void Close() {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window_, False, NoEventMask, &event);
        XFlush(display_);
    }

    int ExitCode() {
        int status = -1;
        const bool ended = WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
        exited_ = ended;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    Display* display_ = nullptr;
    Window window_ = 0;
    pid_t pid_ = -1;
    bool exited_ = false;
};

} // namespace

TEST_F(Program, ShowsTheMachineAndEndsWithZeroWhenClosed) {
    EXPECT_EQ(Pixel(755, 143), 0x0000FFu); // inside register box 1
    EXPECT_EQ(Pixel(236, 117), 0x00FF00u); // the pointer's ellipse beside row 1
    EXPECT_EQ(Pixel(755, 143 + 76), 0x0000FFu);
    Close();
    EXPECT_EQ(ExitCode(), 0);
}

TEST_F(Program, ClosingDuringARunEndsWithZero) {
    Click(420, 32); // "Start"
    std::this_thread::sleep_for(300ms);
    Close();
    EXPECT_EQ(ExitCode(), 0);
}

TEST_F(Program, LoadsASampleThroughTheOpenDialogAndStepsIt) {
    // A path a US keyboard types without Shift.
    const std::string folder = "/tmp/zindel-e2e-" + std::to_string(getpid());
    const std::string file = folder + "/fuenf.zdl";
    ASSERT_EQ(system(("mkdir -p " + folder + " && cp " + gSample + " " + file).c_str()), 0);
    const int before = Windows();
    Click(196, 32); // "Laden"
    ASSERT_TRUE(WaitFor([&] { return Windows() > before; })) << "no dialog";
    std::this_thread::sleep_for(500ms);
    Type(file);
    // The first Return may go to the name field's completion list; the next one confirms.
    bool closed = false;
    for (int i = 0; i < 3 && !closed; ++i) {
        Key(XK_Return);
        closed = WaitFor([&] { return Windows() == before; }, 2s);
    }
    ASSERT_TRUE(closed) << "dialog stayed open";
    Click(308, 32); // "Einzelschritt": row 1 puts a match into register 1
    EXPECT_TRUE(WaitFor([&] { return Pixel(626, 139) == 0xFFFF00; }, 10s));
    EXPECT_EQ(Pixel(626, 143 + 76), 0x0000FFu); // register 2 stays empty
    Close();
    EXPECT_EQ(ExitCode(), 0);
    system(("rm -rf " + folder).c_str());
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: test_e2e PROGRAM SAMPLE\n");
        return 2;
    }
    gProgram = argv[1];
    gSample = argv[2];
    return RUN_ALL_TESTS();
}
