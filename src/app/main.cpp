// The simulator: start-up, the event loop and the failure report.
#include "Report.h"
#include "Unit1.h"

#include "zindel.xpm"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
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
