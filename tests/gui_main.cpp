// Runs the window tests on the offscreen platform with a screen of a known size: 1024 x 768,
// or the size that --screen=WxH gives.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::string screen = "1024x768";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--screen=", 9) == 0)
            screen = argv[i] + 9;
    const auto x = screen.find('x');
    const std::string width = screen.substr(0, x);
    const std::string height = screen.substr(x + 1);

    QString config;
    if (!std::getenv("QT_QPA_PLATFORM")) {
        // One file per process: tests run in parallel.
        config = QDir::temp().filePath(
            QStringLiteral("zindel-screen-%1.json").arg(QCoreApplication::applicationPid()));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QStringLiteral(R"({"screens":[{"name":"s","x":0,"y":0,"width":%1,)"
                                      R"("height":%2,"logicalDpiX":96,"logicalDpiY":96}]})")
                           .arg(QString::fromStdString(width), QString::fromStdString(height))
                           .toUtf8());
        file.close();
        const std::string platform = "offscreen:configfile=" + config.toStdString();
        ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    }
    QApplication application(argc, argv);
    if (!config.isEmpty())
        QFile::remove(config); // read by now
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
