// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's floor: a Qt Widgets program that shows one empty window.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal"));
    window.setGeometry(0, 0, 1024, 768);
    window.show();
    return QApplication::exec();
}
