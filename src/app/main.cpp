// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator: start-up, the event loop and, through the application object, the failure
// report.
#include "ExitDeadline.h"
#include "SessionBus.h"
#include "TApplication.h"
#include "Unit1.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <fontconfig/fontconfig.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <exception>
#include <memory>
#include <thread>

namespace {

// Reading the font configuration takes a good part of the start-up and needs no display, so it
// is read while the toolkit connects to the display, on a second core where there is one. Not
// when the environment holds a launcher's startup id: the toolkit takes that out of the
// environment meanwhile, and the configuration is found through the environment.
std::jthread ReadFontConfiguration() {
    if (std::getenv("DESKTOP_STARTUP_ID") || std::getenv("XDG_ACTIVATION_TOKEN"))
        return {};
    return std::jthread([] {
        // A locale of its own: the toolkit sets the process's locale meanwhile.
        const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t{});
        if (!classic)
            return;
        uselocale(classic);
        FcInit();
        uselocale(LC_GLOBAL_LOCALE);
        freelocale(classic);
    });
}

} // namespace

int main(int, char* argv[]) {
    // Made first, so that it is undone last: after the toolkit's tear-down.
    zindel::ExitDeadline tearDown;
    // The program reads no command line: the toolkit sees the program's name alone, so that no
    // word after it can change the window.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    // A failure before the toolkit runs (a thread that cannot start, say) is reported once the
    // toolkit can show the report, like every other failure of the start-up.
    std::exception_ptr early;
    std::jthread fontConfiguration;
    try {
        zindel::SkipFutileBusLaunch();
        fontConfiguration = ReadFontConfiguration();
    } catch (...) {
        early = std::current_exception();
    }
    QApplication toolkit(toolkitArgc, toolkitArgv);
    // Before the first font: the toolkit then finds the configuration read.
    if (fontConfiguration.joinable())
        fontConfiguration.join();
    const QString module = QFileInfo(QFile::decodeName(argv[0])).fileName();

    std::unique_ptr<zindel::TApplication> application;
    std::unique_ptr<zindel::TForm1> form;
    try {
        if (early)
            std::rethrow_exception(early);
        application = std::make_unique<zindel::TApplication>();
        application->SetTitle(QStringLiteral("Zindel -Computer"));
        form = std::make_unique<zindel::TForm1>(*application);
        application->SetMainForm(form.get());
    } catch (const std::exception& failure) {
        zindel::TApplication::ShowApplicationError(&failure, module);
        return 1;
    } catch (...) {
        zindel::TApplication::ShowApplicationError(nullptr, module);
        return 1;
    }
    // Task bars that list windows by their icon name show the application's title there,
    // while the caption stays as designed.
    form->setWindowIconText(application->Title());
    form->show();
    const int exitCode = QApplication::exec();
    tearDown.Arm(exitCode, std::chrono::seconds(3));
    return exitCode;
}
