// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on Wayland: Weston shows its screen in a window of an X server (started by
// with-x.sh), whose mouse and keys reach Weston and so the program. What the program asks of
// the compositor is read from Weston's protocol log, and the screen from Weston's own
// screenshots.
#include <gtest/gtest.h>

#include "TempDir.h"
#include "XSession.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace xsession;

const char* gProgram = nullptr;
const char* gDesktopEntry = nullptr;

const std::string kCaption = "Der Zindel-Computer (Simulator des Zindel-Teams)";
const std::string kTitle = "Zindel -Computer";
constexpr int kWidth = 1024, kHeight = 768;
constexpr unsigned long kBlack = 0x000000, kBlue = 0x0000FF, kGreen = 0x00FF00;

// Places inside the window, worked from the layout at 1024 x 768: register box 1 at 617, 109
// (the box panel at 602, 102, the box 15, 7 into it) with its outline on the left and at the top,
// boxes 2 and 8, the pointer's ellipse at row 1, the instruction cell of row 1, a command.
struct Place {
    int x, y;
};
constexpr Place kBox1Left{617, 143}, kBox1Top{755, 109};
constexpr Place kBox2{755, 219}, kBox8{755, 675}, kPointer{236, 117};
constexpr Place kInstruction1{59, 114}, kStep{308, 32};
// Where the window shows nothing but its face: the mouse pointer rests there, as the
// compositor's screenshots show its cursor too.
constexpr Place kRest{500, 400};

class OnWeston : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.Open()) << "no X display for Weston";
        // Weston and its clients meet in a runtime folder that only its owner may enter.
        struct stat info {};
        ASSERT_EQ(::stat(runtime.Path().c_str(), &info), 0);
        ASSERT_EQ(info.st_mode & 0777, 0700u);
        // A desktop without an on-screen keyboard, which would cover the window's lower part
        // whenever a cell takes the focus, and without a panel, under which Weston may put a
        // window as large as the screen, title bar and close box and all.
        TempDir::Write(runtime / "weston.ini",
                       "[input-method]\npath=\n[shell]\npanel-position=none\n");
        weston.emplace(
            std::vector<std::string>{
                "/usr/bin/weston", "--backend=x11-backend.so", "--use-pixman",
                "--width=" + std::to_string(kWidth), "--height=" + std::to_string(kHeight),
                "--socket=zindel", "--config=" + (runtime / "weston.ini"), "--idle-time=0",
                "--debug", "--log=" + (runtime / "weston.log"), "--logger-scopes=log,proto"},
            std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime.Path().string()});
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(runtime / "zindel"); }))
            << "Weston did not start";
        program.emplace(std::vector<std::string>{gProgram},
                        Environment({"QT_QPA_PLATFORM=wayland", "DISPLAY"}));
        ASSERT_TRUE(WaitFor([&] { return Requested("set_title(\"" + kCaption + "\")"); }))
            << "no window";
        ASSERT_TRUE(WaitFor([&] { return FindInside(Shot()); })) << "the layout is not shown";
    }

    // The environment of a Wayland client of this Weston.
    std::vector<std::string> Environment(std::vector<std::string> more) const {
        more.push_back("WAYLAND_DISPLAY=zindel");
        more.push_back("XDG_RUNTIME_DIR=" + runtime.Path().string());
        return more;
    }

    // Whether a client asked the compositor for this, by Weston's protocol log.
    bool Requested(const std::string& request) const {
        return TempDir::Read(runtime / "weston.log").find(request) != std::string::npos;
    }
    int Count(const std::string& request) const {
        const std::string log = TempDir::Read(runtime / "weston.log");
        int n = 0;
        for (auto at = log.find(request); at != std::string::npos; at = log.find(request, at + 1))
            ++n;
        return n;
    }

    // The compositor's screen, by its screenshooter.
    Picture Shot() {
        const std::string folder = (shots.Path() / std::to_string(++shotCount)).string();
        std::filesystem::create_directory(folder);
        Child shooter({"/bin/sh", "-c", "cd \"$1\" && exec weston-screenshooter", "sh", folder},
                      Environment({}));
        if (shooter.ExitCode() != 0)
            return Picture();
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            return Picture::File(entry.path().string(), shots.Path().string());
        return Picture();
    }

    // Finds where the window's inside lies on the screen: the place from which the outline
    // of register box 1 lies at its worked columns and rows, and the pointer and box 2 show.
    bool FindInside(const Picture& screen) {
        for (int top = 0; top < 200; ++top)
            for (int left = 0; left < 100; ++left) {
                const auto at = [&](Place p) { return screen.Pixel(left + p.x, top + p.y); };
                if (at(kBox1Left) == kBlack && at({kBox1Left.x + 1, kBox1Left.y}) == kBlue &&
                    at(kBox1Top) == kBlack && at({kBox1Top.x, kBox1Top.y + 1}) == kBlue &&
                    at(kBox2) == kBlue && at(kPointer) == kGreen) {
                    inside = {left, top};
                    return true;
                }
            }
        return false;
    }

    // The pixels of a clear red: no match shows before a register holds one.
    static int Reds(const Picture& screen) {
        int count = 0;
        for (int y = 0; y < screen.Height(); ++y)
            for (int x = 0; x < screen.Width(); ++x) {
                const unsigned long p = screen.Pixel(x, y);
                count += (p >> 16) >= 200 && (p >> 8 & 0xFF) <= 80 && (p & 0xFF) <= 80;
            }
        return count;
    }

    // Weston's X11 backend moves its pointer by the X pointer's steps rather than to its
    // place, so the two part for good once a step is cut short at the screen's edge. A move to
    // one corner and then to the other brings them together, at the far corner, before each
    // move of the test.
    void PointAt(int left, int top) {
        x.Move(0, 0);
        x.Move(kWidth - 1, kHeight - 1);
        x.Move(left, top);
    }
    void Click(Place p) { ClickAt(inside.x + p.x, inside.y + p.y); }
    void ClickAt(int left, int top) {
        PointAt(left, top);
        x.Click(left, top);
    }
    // Whether a cell shows text around this place: more dark pixels than a caret has.
    bool TextIn(const Picture& screen, Place p) const {
        int dark = 0;
        for (int y = p.y - 9; y <= p.y + 9; ++y)
            for (int x = p.x - 22; x <= p.x + 22; ++x)
                dark += (screen.Pixel(inside.x + x, inside.y + y) & 0xFF) < 0x80;
        return dark > 30;
    }

    TempDir runtime; // XDG_RUNTIME_DIR of Weston and the program
    TempDir shots;
    int shotCount = 0;
    Session x;
    std::optional<Child> weston;
    std::optional<Child> program;
    Place inside{};
};

} // namespace

TEST_F(OnWeston, StartsPaintsAndNamesItselfAfterItsDesktopEntry) {
    EXPECT_TRUE(
        Requested("set_app_id(\"" + std::filesystem::path(gDesktopEntry).stem().string() + "\")"));
    // Qt draws the title bar above the inside, within the screen.
    EXPECT_GT(inside.y, 0);
    const Picture screen = Shot();
    const auto at = [&](Place p) { return screen.Pixel(inside.x + p.x, inside.y + p.y); };
    EXPECT_EQ(at(kBox8), kBlue);
    EXPECT_EQ(screen.Width(), kWidth);
    EXPECT_EQ(screen.Height(), kHeight);
}

TEST_F(OnWeston, AFailingStepShowsTheReportBoxAndClosingEndsWithZero) {
    const int titles = Count("set_title(\"" + kTitle + "\")");
    // Row 1 emptied ("stp" deleted) fails: an empty operand is no number. Keys sent before
    // the click has given the cell the focus go elsewhere, so the cell is emptied until the
    // screen shows it empty. The pointer rests away from the cell, whose text cursor the
    // screenshots would show as text.
    for (int attempt = 0; attempt < 5 && TextIn(Shot(), kInstruction1); ++attempt) {
        Click(kInstruction1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        x.Key(XK_End);
        for (int i = 0; i < 3; ++i)
            x.Key(XK_BackSpace);
        PointAt(inside.x + kRest.x, inside.y + kRest.y);
        WaitFor([&] { return !TextIn(Shot(), kInstruction1); }, std::chrono::seconds(3));
    }
    const Picture before = Shot();
    ASSERT_FALSE(TextIn(before, kInstruction1)) << "row 1 was not emptied";
    Click(kStep);
    ASSERT_TRUE(WaitFor([&] { return Count("set_title(\"" + kTitle + "\")") > titles; }))
        << "no report box";
    EXPECT_TRUE(Requested(".set_parent(xdg_toplevel@")) << "the box has no parent window";
    // The box is on the screen: its stop sign brings some 600 red pixels.
    EXPECT_TRUE(WaitFor([&] { return Reds(Shot()) > Reds(before) + 300; }))
        << Reds(Shot()) - Reds(before) << " red pixels more";
    x.Key(XK_Return); // "OK"
    ASSERT_TRUE(WaitFor([&] { return FindInside(Shot()); }));

    // The close box of Qt's title bar, at the window's top right.
    ClickAt(kWidth - 17, inside.y - 15);
    EXPECT_EQ(program->ExitCode(), 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: test_wayland PROGRAM DESKTOP-ENTRY   (under with-x.sh)\n");
        return 2;
    }
    gProgram = argv[1];
    gDesktopEntry = argv[2];
    return RUN_ALL_TESTS();
}
