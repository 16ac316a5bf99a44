#pragma once

// What a splash screen shows of its picture, to compare a prepared picture
// with the PNG file it was made from.
#include <QColorSpace>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace SplashPixels {

// The picture's pixels. The PNG files name a colour profile, which the
// prepared pixels do not carry: nothing of Qt's painting reads it.
inline QImage pixels(const QPixmap& pixmap)
{
    QImage image = pixmap.toImage();
    image.setColorSpace(QColorSpace());
    return image;
}

// What the splash screen paints of it.
inline QImage painted(const QPixmap& pixmap)
{
    QImage screen(pixmap.size(), QImage::Format_RGB32);
    screen.fill(Qt::black);
    QPainter painter(&screen);
    painter.drawPixmap(0, 0, pixmap);
    return screen;
}

} // namespace SplashPixels
