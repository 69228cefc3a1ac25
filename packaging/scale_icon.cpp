// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's icon for menus and software centres: the 32 x 32 picture that the
// window shows, and the same enlarged by whole factors, each pixel a square, so it stays crisp.
//
//   scale_icon FOLDER      writes FOLDER/32.png, 64.png, 128.png and 256.png
#include "zindel.xpm"

#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: scale_icon FOLDER\n");
        return 2;
    }
    const QImage icon(zindel_xpm);
    for (const int size : {32, 64, 128, 256}) {
        const QString file = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/%1.png").arg(size);
        if (!icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
