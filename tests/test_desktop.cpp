// SPDX-License-Identifier: GPL-3.0-or-later
// The real program under a window manager (openbox, started by with-x.sh --wm), driven and
// read through the window system only, as a desktop and its user see it.
#include <gtest/gtest.h>

#include "TempDir.h"
#include "XSession.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace xsession;

const char* gProgram = nullptr;
const char* gDesktopEntry = nullptr;

const std::string kCaption = "Der Zindel-Computer (Simulator des Zindel-Teams)";
const std::string kTitle = "Zindel -Computer";

// Places inside the window at 1024 x 768, worked from the layout: register boxes 1 and 2, the
// pointer's ellipse at row 1, the instruction cells of rows 1 and 2 (and the top edge of the
// first), the commands, and a place of register box 4 that the help panel covers.
struct Place {
    int x, y;
};
constexpr Place kBox1{755, 143}, kBox2{755, 219}, kPointer{236, 117};
constexpr Place kInstruction1{59, 114}, kInstruction1Border{59, 104}, kInstruction2{59, 138};
constexpr Place kLoad{196, 32}, kStep{308, 32}, kHelp{637, 32};
constexpr Place kUnderHelp{785, 378};
constexpr unsigned long kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

// A key of the desktop entry, or "" when it has none.
std::string EntryValue(const std::string& key) {
    std::ifstream in(gDesktopEntry);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "";
}

class Managed : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.Open()) << "no X display";
        ASSERT_EQ(x.Items(x.Root(), "_NET_SUPPORTING_WM_CHECK").size(), 1u) << "no window manager";
        ASSERT_TRUE(WaitFor([&] { return (window = x.Client(kCaption)) != 0; })) << "no window";
        // The program fits its frame to the screen once the window manager has framed it.
        ASSERT_TRUE(WaitFor([&] {
            return Outer() == (Session::Area{0, 0, 1024, 768});
        })) << "the frame is "
            << Outer();
        inside = x.Inside(window);
        ASSERT_TRUE(WaitFor([&] { return At(kBox1) == kBlue; })) << "nothing painted";
        // Keys go to the active window.
        ASSERT_TRUE(WaitFor([&] {
            return x.Items(x.Root(), "_NET_ACTIVE_WINDOW") == std::vector<unsigned long>{window};
        })) << "the window is not active";
    }

    // The window with the window manager's frame (_NET_FRAME_EXTENTS: left, right, top,
    // bottom) around it.
    Session::Area Outer() {
        const Session::Area in = x.Inside(window);
        const auto frame = x.Items(window, "_NET_FRAME_EXTENTS");
        if (frame.size() != 4)
            return {};
        const int left = int(frame[0]), right = int(frame[1]), top = int(frame[2]),
                  bottom = int(frame[3]);
        return {in.left - left, in.top - top, in.width + left + right, in.height + top + bottom};
    }

    // The colour at a place of the window, on the screen as it is shown.
    unsigned long At(Place p, const Picture& screen) const {
        return screen.Pixel(inside.left + p.x, inside.top + p.y);
    }
    unsigned long At(Place p) const { return At(p, Picture::Screen(scratch.Path())); }

    void Click(Place p, unsigned button = 1) {
        x.Click(inside.left + p.x, inside.top + p.y, button);
    }

    // The managed windows other than the main window.
    std::vector<Window> Others() {
        std::vector<Window> others = x.Clients();
        std::erase(others, window);
        return others;
    }

    void CloseAndExpectZero() {
        x.Close(window);
        EXPECT_EQ(program.ExitCode(), 0);
    }

    TempDir scratch;
    Session x;
    Child program{{gProgram}};
    Window window = 0;
    Session::Area inside;
};

} // namespace

TEST_F(Managed, TheFrameCoversTheScreenAndTheDesktopFindsTheApplication) {
    EXPECT_EQ(Outer(), (Session::Area{0, 0, 1024, 768}));
    EXPECT_GT(inside.top, 0) << "no title bar";

    // The caption stays as designed; the application's title names the class and the icon,
    // which task bars show, and the desktop entry claims that class.
    EXPECT_EQ(x.Text(window, "_NET_WM_NAME"), kCaption);
    EXPECT_EQ(x.Text(window, "WM_NAME"), kCaption);
    EXPECT_EQ(x.Text(window, "_NET_WM_ICON_NAME"), kTitle);
    const std::string wmClass = x.Text(window, "WM_CLASS");
    EXPECT_EQ(wmClass, std::string("zindel\0Zindel -Computer\0", 24));
    EXPECT_EQ(EntryValue("StartupWMClass"), wmClass.substr(wmClass.find('\0') + 1, kTitle.size()));

    const Picture screen = Picture::Screen(scratch.Path());
    EXPECT_EQ(At(kBox1, screen), kBlue);
    EXPECT_EQ(At(kBox2, screen), kBlue);
    EXPECT_EQ(At(kPointer, screen), kGreen);
    CloseAndExpectZero();
}

TEST_F(Managed, AFailingStepShowsAModalReportCentredOverTheWindow) {
    // Row 1 emptied ("stp" deleted) fails: an empty operand is no number. The window manager
    // passes a click on, after the keys that follow it: they wait for the cell's focus frame.
    const unsigned long border = At(kInstruction1Border);
    Click(kInstruction1);
    ASSERT_TRUE(WaitFor([&] { return At(kInstruction1Border) != border; })) << "no focus";
    x.Key(XK_End);
    for (int i = 0; i < 3; ++i)
        x.Key(XK_BackSpace);
    Click(kStep);
    Window box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = x.Client(kTitle)) != 0; })) << "no report box";

    const auto state = x.Items(box, "_NET_WM_STATE");
    EXPECT_NE(std::find(state.begin(), state.end(), x.Intern("_NET_WM_STATE_MODAL")), state.end());
    EXPECT_EQ(x.Items(box, "WM_TRANSIENT_FOR"), std::vector<unsigned long>{window});
    // Centred: the middles of the two insides lie at most a pixel or two apart.
    Session::Area at;
    const auto off = [&] {
        at = x.Inside(box);
        return Place{at.left + at.width / 2 - (inside.left + inside.width / 2),
                     at.top + at.height / 2 - (inside.top + inside.height / 2)};
    };
    EXPECT_TRUE(WaitFor([&] { return std::abs(off().x) <= 2 && std::abs(off().y) <= 2; }, 5s))
        << "the box's middle lies " << off().x << ", " << off().y << " from the window's";

    // The box shows on the screen in its own colours, not black.
    const Picture screen = Picture::Screen(scratch.Path());
    EXPECT_EQ(screen.Pixel(at.left + 3, at.top + at.height - 3), 0xEFEFEFu);

    x.Key(XK_Return); // "OK"
    EXPECT_TRUE(WaitFor([&] { return x.Client(kTitle) == 0; })) << "the box stayed";
    CloseAndExpectZero();
}

TEST_F(Managed, TheOpenDialogOpensOverTheWindowAndCancels) {
    Click(kLoad);
    ASSERT_TRUE(WaitFor([&] { return Others().size() == 1; })) << "no open dialog";
    // It has no parent window: it is modal and stays above every window of the program.
    const Window dialog = Others()[0];
    const auto state = x.Items(dialog, "_NET_WM_STATE");
    EXPECT_NE(std::find(state.begin(), state.end(), x.Intern("_NET_WM_STATE_MODAL")), state.end());
    EXPECT_EQ(x.Items(dialog, "WM_TRANSIENT_FOR"), x.Items(window, "WM_CLIENT_LEADER"));
    std::this_thread::sleep_for(300ms);
    x.Key(XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return Others().empty(); })) << "the dialog stayed";
    CloseAndExpectZero();
}

TEST_F(Managed, TheOpcodeMenuOpensOnAnInstructionCellAndIsDismissed) {
    const int before = x.MappedWindows();
    Click(kInstruction2, 3);
    ASSERT_TRUE(WaitFor([&] { return x.MappedWindows() > before; })) << "no menu";
    // The menu opens at the pointer and shows in its own light colours.
    std::this_thread::sleep_for(200ms);
    const Picture screen = Picture::Screen(scratch.Path());
    EXPECT_NE(At({kInstruction2.x + 30, kInstruction2.y + 30}, screen), 0x000000u);
    x.Key(XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return x.MappedWindows() == before; })) << "the menu stayed";
    CloseAndExpectZero();
}

TEST_F(Managed, PastingAnEmptyClipboardIntoTheHelpPanelKeepsTheProgramRunning) {
    ASSERT_EQ(x.SelectionOwner("CLIPBOARD"), 0u);
    EXPECT_EQ(At(kUnderHelp), kBlue);
    Click(kHelp);
    ASSERT_TRUE(WaitFor([&] { return At(kUnderHelp) == kWhite; })) << "no help panel";
    Click(kUnderHelp);
    x.Chord(XK_Control_L, XK_v);
    // Still alive and taking input: the next click hides the panel again.
    std::this_thread::sleep_for(300ms);
    Click(kHelp);
    EXPECT_TRUE(WaitFor([&] { return At(kUnderHelp) == kBlue; })) << "the panel stayed";
    CloseAndExpectZero();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: test_desktop PROGRAM DESKTOP-ENTRY   (under with-x.sh --wm)\n");
        return 2;
    }
    gProgram = argv[1];
    gDesktopEntry = argv[2];
    return RUN_ALL_TESTS();
}
