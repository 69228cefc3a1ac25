// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator: start-up, the event loop and, through the application object, the failure
// report.
#include "TApplication.h"
#include "Unit1.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <memory>

int main(int, char* argv[]) {
    // The program reads no command line: the toolkit sees the program's name alone, so that no
    // word after it can change the window.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    QApplication toolkit(toolkitArgc, toolkitArgv);
    const QString module = QFileInfo(QFile::decodeName(argv[0])).fileName();

    std::unique_ptr<zindel::TApplication> application;
    std::unique_ptr<zindel::TForm1> form;
    try {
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
    return QApplication::exec();
}
