// SPDX-License-Identifier: GPL-3.0-or-later
// End to end: the real program on a real X display (started by with-x.sh), driven and read
// through the window system only.
#include <gtest/gtest.h>

#include "XSession.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace xsession;

const char* gProgram = nullptr;
const char* gSample = nullptr;

// Screen pixels at 1024 x 768: inside register box 1, and the pointer's ellipse at row 1.
constexpr int kBoxX = 755, kBoxY = 143, kPointerX = 236, kPointerY = 117;

// A folder with a name a US keyboard types without Shift, removed however the test ends.
struct TypableFolder {
    explicit TypableFolder(const std::string& name)
        : path("/tmp/" + name + "-" + std::to_string(::getpid())) {
        std::filesystem::create_directory(path);
    }
    ~TypableFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    const std::string path;
};

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.Open()) << "no X display";
        ASSERT_TRUE(WaitFor([&] { return (window = x.Find("Der Zindel-Computer")) != 0; }))
            << "no window";
        // The first frame is painted once the first register box shows its blue.
        ASSERT_TRUE(WaitFor([&] { return x.Pixel(kBoxX, kBoxY) == 0x0000FF; })) << "no frame";
    }

    Session x;
    Child program{{gProgram}};
    Window window = 0;
};

} // namespace

TEST_F(Program, ShowsTheMachineAndEndsWithZeroWhenClosed) {
    EXPECT_EQ(x.Pixel(kBoxX, kBoxY), 0x0000FFu);
    EXPECT_EQ(x.Pixel(kPointerX, kPointerY), 0x00FF00u);
    EXPECT_EQ(x.Pixel(kBoxX, kBoxY + 76), 0x0000FFu); // register box 2
    x.Close(window);
    EXPECT_EQ(program.ExitCode(), 0);
}

TEST_F(Program, ClosingDuringARunEndsWithZero) {
    const auto button = [&] { return x.Region(376, 16, 89, 33); }; // "Start"
    const auto start = button();
    x.Click(420, 32);
    // The run has begun once the button reads "Stopp".
    ASSERT_TRUE(WaitFor([&] { return button() != start; })) << "the run did not start";
    std::this_thread::sleep_for(300ms);
    x.Close(window);
    EXPECT_EQ(program.ExitCode(), 0);
}

TEST_F(Program, LoadsASampleThroughTheOpenDialogAndStepsIt) {
    const TypableFolder folder("zindel-e2e");
    const std::string file = folder.path + "/fuenf.zdl";
    ASSERT_TRUE(std::filesystem::copy_file(gSample, file));
    const int before = x.MappedWindows();
    x.Click(196, 32); // "Laden"
    ASSERT_TRUE(WaitFor([&] { return x.MappedWindows() > before; })) << "no dialog";
    std::this_thread::sleep_for(500ms);
    x.Type(file);
    // The first Return may go to the name field's completion list; the next one confirms.
    bool closed = false;
    for (int i = 0; i < 3 && !closed; ++i) {
        x.Key(XK_Return);
        closed = WaitFor([&] { return x.MappedWindows() == before; }, 2s);
    }
    ASSERT_TRUE(closed) << "dialog stayed open";
    x.Click(308, 32); // "Einzelschritt": row 1 puts a match into register 1
    EXPECT_TRUE(WaitFor([&] { return x.Pixel(626, 139) == 0xFFFF00; }, 10s));
    EXPECT_EQ(x.Pixel(626, kBoxY + 76), 0x0000FFu); // register 2 stays empty
    x.Close(window);
    EXPECT_EQ(program.ExitCode(), 0);
}

// The program as it starts plainly, and its screen once it has settled.
struct Shown {
    explicit Shown(Session& x, const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment = {})
        : program(argv, environment) {
        window = WaitFor([&] { return x.Find("Der Zindel-Computer") != 0; })
                     ? x.Find("Der Zindel-Computer")
                     : 0;
        if (window && WaitFor([&] { return x.Pixel(kBoxX, kBoxY) == 0x0000FF; })) {
            std::this_thread::sleep_for(500ms);
            screen = x.Screen();
        }
    }
    Child program;
    Window window = 0;
    std::vector<unsigned long> screen;
};

TEST(Start, WordsAfterTheProgramNameAndTheDesktopsStyleChangeNothing) {
    Session x;
    ASSERT_TRUE(x.Open());
    std::vector<unsigned long> plain;
    {
        Shown shown(x, {gProgram});
        ASSERT_NE(shown.window, 0u);
        plain = shown.screen;
        x.Close(shown.window);
        EXPECT_EQ(shown.program.ExitCode(), 0);
    }
    ASSERT_TRUE(WaitFor([&] { return x.Find("Der Zindel-Computer") == 0; }));
    const std::vector<std::string> words = {
        gProgram,    "-reverse",  "-style",           "windows", "-stylesheet", "/nonexistent.qss",
        "-platform", "offscreen", "-qwindowgeometry", "300x200", "-fn",         "fixed",
        "prog.zdl"};
    Shown shown(x, words, {"QT_STYLE_OVERRIDE=windows"});
    ASSERT_NE(shown.window, 0u) << "no window on the X display";
    EXPECT_TRUE(shown.screen == plain) << "the screen differs";
    x.Close(shown.window);
    EXPECT_EQ(shown.program.ExitCode(), 0);
}

TEST(Start, UsingBothDialogsLeavesNothingInTheHomeFolderButTheSavedFile) {
    Session x;
    ASSERT_TRUE(x.Open());
    const TypableFolder folder("zindel-home");
    const std::string& home = folder.path;
    {
        Shown shown(x, {gProgram},
                    {"HOME=" + home, "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"});
        ASSERT_NE(shown.window, 0u);
        const int before = x.MappedWindows();
        x.Click(196, 32); // "Laden"
        ASSERT_TRUE(WaitFor([&] { return x.MappedWindows() > before; })) << "no open dialog";
        // A key can come before the busy dialog takes the focus: it is pressed again then.
        std::this_thread::sleep_for(300ms);
        bool cancelled = false;
        for (int i = 0; i < 3 && !cancelled; ++i) {
            x.Key(XK_Escape);
            cancelled = WaitFor([&] { return x.MappedWindows() == before; }, 3s);
        }
        ASSERT_TRUE(cancelled) << "the open dialog stayed open";
        x.Click(84, 32); // "Speichern"
        ASSERT_TRUE(WaitFor([&] { return x.MappedWindows() > before; })) << "no save dialog";
        std::this_thread::sleep_for(300ms);
        x.Type(home + "/prog.zdl");
        bool closed = false;
        for (int i = 0; i < 3 && !closed; ++i) {
            x.Key(XK_Return);
            closed = WaitFor([&] { return x.MappedWindows() == before; }, 2s);
        }
        ASSERT_TRUE(closed) << "the save dialog stayed open";
        x.Close(shown.window);
        EXPECT_EQ(shown.program.ExitCode(), 0);
    }
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
        found.push_back(entry.path().string().substr(home.size()));
    EXPECT_EQ(found, std::vector<std::string>{"/prog.zdl"});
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
