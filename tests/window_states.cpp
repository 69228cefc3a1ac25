// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's window in four states, each the whole screen as a PNG: just started, a
// failure report over a run, the opcode menu of a cell, the help panel; to show that a change
// of the window code leaves every pixel as it was.
//
//   window_states PROGRAM OUTDIR      (under with-x.sh, at any screen size)
//
// Writes initial.png, report.png, menu.png and help.png into OUTDIR. Two runs on the same
// program give the same files: the pointer rests where it lights up nothing, the same clicks
// put the focus in the same place, and a picture is taken only once the screen stands still.
// Qt before the X headers, which define Status, None and Bool as macros.
#include <QImage>

#include "XSession.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace xsession;

namespace {

using Pixels = std::vector<unsigned long>;

// Left of the first button and above them all: the window's bare background on every screen.
constexpr int kRestX = 5, kRestY = 5;

// The command buttons stand at the same pixels on every screen.
constexpr int kButtonY = 32;
constexpr int kStartX = 420;
constexpr int kHelpX = 615; // "Hilfe!" reaches past a 640-pixel screen; its left part shows

constexpr unsigned long kBoxBlue = 0x0000FF;

class Harness {
public:
    Harness(Session& x, Display* pointer, std::string program, std::string outdir,
            std::string scratch)
        : x_(x), pointer_(pointer), width_(DisplayWidth(pointer, DefaultScreen(pointer))),
          height_(DisplayHeight(pointer, DefaultScreen(pointer))), program_(std::move(program)),
          outdir_(std::move(outdir)), scratch_(std::move(scratch)) {}

    // A fresh program, its window painted and still, the pointer at rest; nullptr on failure.
    std::unique_ptr<Child> Start() {
        // The last program's window gone, so that its blue cannot pass for the new one's.
        if (!WaitFor([&] { return x_.MappedWindows() == 0; })) {
            Fail("an earlier window stayed");
            return nullptr;
        }
        Rest();
        // Home, settings and runtime files in the scratch folder, and no session bus of the
        // caller's: the run leaves nothing behind and reads nothing that differs between runs.
        auto program = std::make_unique<Child>(
            std::vector<std::string>{program_},
            std::vector<std::string>{"HOME=" + scratch_, "XDG_CONFIG_HOME=" + scratch_ + "/config",
                                     "XDG_CACHE_HOME=" + scratch_ + "/cache",
                                     "XDG_DATA_HOME=" + scratch_ + "/data",
                                     "XDG_RUNTIME_DIR=" + scratch_ + "/runtime",
                                     "DBUS_SESSION_BUS_ADDRESS=disabled:", "QT_QPA_PLATFORM=xcb"});
        if (!WaitFor([&] { return Contains(x_.Screen(), kBoxBlue); })) {
            Fail("the window showed no register box");
            return nullptr;
        }
        if (!Still()) {
            Fail("the window did not settle after start-up");
            return nullptr;
        }
        return program;
    }

    // The pointer where it hovers over no control.
    void Rest() {
        XTestFakeMotionEvent(pointer_, -1, kRestX, kRestY, 0);
        XFlush(pointer_);
    }

    // The screen once it has stood still for longer than a text cursor's blink phase (half a
    // second), so that a blinking cursor shows up as never settling rather than in one phase
    // or the other.
    std::optional<Pixels> Still() {
        Pixels last = x_.Screen();
        auto since = Clock::now();
        const auto end = since + 60s;
        while (Clock::now() < end) {
            std::this_thread::sleep_for(100ms);
            Pixels now = x_.Screen();
            if (now != last) {
                last = std::move(now);
                since = Clock::now();
            } else if (Clock::now() - since >= 1200ms) {
                return last;
            }
        }
        return std::nullopt;
    }

    // The still screen, the pointer at rest, into OUTDIR/name.png. The program first finishes
    // what the last click set off, with the pointer still where it clicked: moved away at once,
    // "Hilfe!" kept its hover light in one run of six.
    bool Shoot(const char* name) {
        if (!Still())
            return Fail(std::string("the program did not settle before ") + name);
        Rest();
        const std::optional<Pixels> screen = Still();
        if (!screen)
            return Fail(std::string("the screen did not settle for ") + name);
        QImage image(width_, height_, QImage::Format_RGB32);
        for (int y = 0; y < height_; ++y)
            for (int px = 0; px < width_; ++px)
                image.setPixel(px, y, QRgb(0xFF000000 | (*screen)[std::size_t(y * width_ + px)]));
        const std::string file = outdir_ + "/" + name + ".png";
        if (!image.save(QString::fromLocal8Bit(file)))
            return Fail("cannot write " + file);
        return true;
    }

    // The middle of row's instruction cell: the grid's scrolling area starts at W/30, W/10
    // inside a border of 2 pixels; its cells are W/20 wide and 24 high.
    int CellX() const { return width_ / 30 + 2 + width_ / 40; }
    int CellY(int row) const { return width_ / 10 + 2 + 24 * (row - 1) + 12; }

    bool Fail(const std::string& what) {
        std::fprintf(stderr, "window_states: %s\n", what.c_str());
        return false;
    }

    Session& x() { return x_; }

private:
    static bool Contains(const Pixels& screen, unsigned long colour) {
        return std::find(screen.begin(), screen.end(), colour) != screen.end();
    }

    Session& x_;
    Display* const pointer_; // a connection of its own for moves without a click
    const int width_, height_;
    const std::string program_, outdir_, scratch_;
};

// Just started, then a run that fails at its first step: row 1 reads "inc" without an operand.
bool InitialAndReport(Harness& h) {
    Session& x = h.x();
    const auto program = h.Start();
    if (!program || !h.Shoot("initial"))
        return false;
    x.Click(h.CellX(), h.CellY(1));
    x.Key(XK_Home);
    x.Chord(XK_Shift_L, XK_End);
    x.Type("inc");
    const int windows = x.MappedWindows();
    x.Click(kStartX, kButtonY); // "Start"; the focus goes to the button, off the cell
    if (!WaitFor([&] { return x.MappedWindows() > windows; }))
        return h.Fail("no failure report");
    if (!h.Shoot("report"))
        return false;
    for (int i = 0; i < 3 && x.MappedWindows() > windows; ++i) {
        x.Key(XK_Return);
        WaitFor([&] { return x.MappedWindows() == windows; }, 3s);
    }
    if (x.MappedWindows() > windows)
        return h.Fail("the failure report stayed open");
    x.Click(kStartX, kButtonY); // "Stopp"
    h.Rest();
    return bool(h.Still()) || h.Fail("the window did not settle after the run");
}

// The opcode menu of row 2, opened by the right mouse button.
bool Menu(Harness& h) {
    Session& x = h.x();
    const auto program = h.Start();
    if (!program)
        return false;
    const int windows = x.MappedWindows();
    x.Click(h.CellX(), h.CellY(2), 3);
    if (!WaitFor([&] { return x.MappedWindows() > windows; }))
        return h.Fail("no opcode menu");
    if (!h.Shoot("menu"))
        return false;
    x.Key(XK_Escape);
    return WaitFor([&] { return x.MappedWindows() == windows; }) ||
           h.Fail("the opcode menu stayed open");
}

bool Help(Harness& h) {
    const auto program = h.Start();
    if (!program)
        return false;
    h.x().Click(kHelpX, kButtonY); // "Hilfe!"
    return h.Shoot("help");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_states PROGRAM OUTDIR\n");
        return 2;
    }
    Session x;
    if (!x.Open()) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    Display* pointer = XOpenDisplay(nullptr);
    const std::string scratch = "/tmp/zindel-states-" + std::to_string(getpid());
    std::filesystem::create_directory(scratch);
    std::filesystem::create_directory(scratch + "/runtime");
    std::filesystem::permissions(scratch + "/runtime", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(argv[2]);

    bool done = false;
    {
        Harness h(x, pointer, argv[1], argv[2], scratch);
        done = InitialAndReport(h) && Menu(h) && Help(h);
    }
    XCloseDisplay(pointer);
    std::filesystem::remove_all(scratch);
    return done ? 0 : 1;
}
