// SPDX-License-Identifier: GPL-3.0-or-later
// The picture at the top of the README, made from the real program on an X display: the
// multiplication sample loaded through the open dialog, 3 and 4 put into registers 1 and 2 by
// clicks on their count buttons, and a few steps taken.
//
//   readme_screenshot PROGRAM SAMPLE OUTPUT.png      (under with-x.sh, 1024 x 768)
// Qt before the X headers, which define Status, None and Bool as macros.
#include <QImage>

#include "XSession.h"

#include <cstdio>
#include <filesystem>

using namespace xsession;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: readme_screenshot PROGRAM SAMPLE OUTPUT.png\n");
        return 2;
    }
    Session x;
    if (!x.Open()) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    // A path that a US keyboard types without Shift.
    const std::string folder = "/tmp/zindel-screenshot-" + std::to_string(getpid());
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(argv[2], folder + "/multiplizieren.zdl");
    Child program({argv[1]});
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        std::filesystem::remove_all(folder);
        return 1;
    };
    if (!WaitFor([&] { return x.Pixel(755, 143) == 0x0000FF; }))
        return fail("the window showed no frame");
    const int windows = x.MappedWindows();
    x.Click(196, 32); // "Laden"
    if (!WaitFor([&] { return x.MappedWindows() > windows; }))
        return fail("no open dialog");
    std::this_thread::sleep_for(500ms);
    x.Type(folder + "/multiplizieren.zdl");
    for (int i = 0; i < 3 && x.MappedWindows() > windows; ++i) {
        x.Key(XK_Return);
        WaitFor([&] { return x.MappedWindows() == windows; }, 2s);
    }
    if (x.MappedWindows() > windows)
        return fail("the open dialog stayed open");
    // 3 matches into register 1, 4 into register 2: their count buttons.
    for (int i = 0; i < 3; ++i)
        x.Click(926, 143);
    for (int i = 0; i < 4; ++i)
        x.Click(926, 219);
    for (int i = 0; i < 14; ++i) { // "Einzelschritt"
        x.Click(308, 32);
        std::this_thread::sleep_for(50ms);
    }
    x.Click(700, 50); // the focus off the buttons, onto nothing
    std::this_thread::sleep_for(1s);

    const std::vector<unsigned long> screen = x.Screen();
    QImage image(1024, 768, QImage::Format_RGB32);
    for (int y = 0; y < 768; ++y)
        for (int px = 0; px < 1024; ++px)
            image.setPixel(px, y, QRgb(0xFF000000 | screen[std::size_t(y * 1024 + px)]));
    std::filesystem::remove_all(folder);
    if (!image.save(QString::fromLocal8Bit(argv[3])))
        return fail("cannot write the picture");
    return 0;
}
