// The simulator: start-up, the event loop and the failure report.
#include "Report.h"
#include "Unit1.h"

#include "zindel.xpm"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QStyleFactory>
#include <QTranslator>

#include <memory>

int main(int, char* argv[]) {
    // The program reads no command line: the toolkit sees the program's name alone, so that no
    // word after it can change the window.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    QApplication application(toolkitArgc, toolkitArgv);
    // The same look on every desktop, whatever style it prefers: the row pitch follows from it.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The toolkit's file dialog keeps a history in the user's settings. The program keeps
    // nothing between runs, so settings are read from and written to a place that cannot be.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, QStringLiteral("/dev/null"));
    // The interface is German, the toolkit's own dialogs and menus included.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitTexts);
    const QString module = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    std::unique_ptr<zindel::TForm1> form;
    try {
        zindel::ApplicationTitle() = QStringLiteral("Zindel -Computer");
        QApplication::setApplicationName(zindel::ApplicationTitle());
        QApplication::setDesktopFileName(QStringLiteral("zindel"));
        QApplication::setWindowIcon(QIcon(QPixmap(zindel_xpm)));
        form = std::make_unique<zindel::TForm1>();
    } catch (const std::exception& failure) {
        zindel::ShowApplicationError(failure, module);
        return 1;
    }
    form->show();
    return QApplication::exec();
}
