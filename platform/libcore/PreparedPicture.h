#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

// A picture kept as the very pixels the program draws: a short header and
// the rows of the image a QPixmap holds once the file is decoded. Showing
// one costs a copy where a PNG costs a decode (the editors' 480x300 splash
// took about 18 M instructions to decode at every start). The build makes
// them from PNG files with the prepare_picture tool.
namespace PreparedPicture {

// The picture at path: a prepared one, else any file Qt reads; a null
// pixmap when there is none.
QPixmap load(const QString& path);

// The prepared form of an image of 32 bits a pixel, and back: a null image
// for bytes that are no prepared picture or are cut short.
QByteArray encode(const QImage& image);
QImage decode(const QByteArray& bytes);

} // namespace PreparedPicture
