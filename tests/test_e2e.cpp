// End to end: the real program on a real X display (started by xvfb-run), driven and read
// through the window system only.
#include <gtest/gtest.h>

#include "XSession.h"

#include <cstdio>
#include <cstdlib>

namespace {

using namespace xsession;

const char* gProgram = nullptr;
const char* gSample = nullptr;

// Screen pixels at 1024 x 768: inside register box 1, and the pointer's ellipse at row 1.
constexpr int kBoxX = 755, kBoxY = 143, kPointerX = 236, kPointerY = 117;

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
    x.Click(420, 32); // "Start"
    std::this_thread::sleep_for(300ms);
    x.Close(window);
    EXPECT_EQ(program.ExitCode(), 0);
}

TEST_F(Program, LoadsASampleThroughTheOpenDialogAndStepsIt) {
    // A path a US keyboard types without Shift.
    const std::string folder = "/tmp/zindel-e2e-" + std::to_string(getpid());
    const std::string file = folder + "/fuenf.zdl";
    ASSERT_EQ(std::system(("mkdir -p " + folder + " && cp " + gSample + " " + file).c_str()), 0);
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
    std::system(("rm -rf " + folder).c_str());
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
