// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the window tests with a screen of a known size, whatever the caller's environment: on
// the offscreen platform at 1024 x 768 or at the size that --screen=WxH gives, or with --xcb
// on the X server that DISPLAY names. Each run has a home folder of its own.
#include "TApplication.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
zindel::TApplication* gApplication = nullptr;
} // namespace

zindel::TApplication& App() {
    return *gApplication;
}

int main(int argc, char** argv) {
    std::string screen = "1024x768";
    bool xcb = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--screen=", 9) == 0)
            screen = argv[i] + 9;
        xcb = xcb || std::strcmp(argv[i], "--xcb") == 0;
    }

    QTemporaryDir home(QDir::temp().filePath(QStringLiteral("zindel-home-XXXXXX")));
    if (!home.isValid())
        return 2;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        ::setenv(variable, QFile::encodeName(home.path()).constData(), 1);
    ::unsetenv("QT_STYLE_OVERRIDE");

    const QString config = home.filePath(QStringLiteral("screen.json"));
    if (xcb) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        const auto x = screen.find('x');
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        file.write(QStringLiteral(R"({"screens":[{"name":"s","x":0,"y":0,"width":%1,)"
                                  R"("height":%2,"logicalDpiX":96,"logicalDpiY":96}]})")
                       .arg(QString::fromStdString(screen.substr(0, x)),
                            QString::fromStdString(screen.substr(x + 1)))
                       .toUtf8());
        file.close();
        ::setenv("QT_QPA_PLATFORM", qPrintable("offscreen:configfile=" + config), 1);
    }
    QApplication toolkit(argc, argv);
    zindel::TApplication application;
    gApplication = &application;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
