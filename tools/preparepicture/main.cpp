// Makes a prepared picture of an image file at build time: the pixels the
// program would hold after decoding the file itself.
//   prepare_picture INPUT OUTPUT
#include "PreparedPicture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: prepare_picture INPUT OUTPUT\n");
        return 2;
    }
    // Read as the program used to read it, into the pixmap it showed.
    const QString input = QString::fromLocal8Bit(argv[1]);
    const QPixmap pixmap(input);
    const QByteArray bytes = PreparedPicture::encode(pixmap.toImage());
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "prepare_picture: cannot prepare %s\n", argv[1]);
        return 1;
    }
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        std::fprintf(stderr, "prepare_picture: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
