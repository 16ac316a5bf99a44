// A prepared picture shows the very pixels of the file it was made from,
// read the way a pixmap reads it, and bytes that are no prepared picture,
// or are cut short, give nothing.
#include "PreparedPicture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A picture of many colours; opaque, or with see-through parts.
QImage picture(bool opaque)
{
    QImage image(37, 23, QImage::Format_ARGB32);
    // With 37 columns and 23 rows, red reaches at most 36 * 7 = 252 and green 22 * 11 = 242, so
    // neither leaves its byte; the blue product can, hence the remainder. When not opaque, the
    // pixels with x up to y get an alpha from 40 to 62.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 7, y * 11, (x * y) % 256, opaque || x > y ? 255 : 40 + x));
    return image;
}

// EXPECT is used because ASSERT needs a function that returns nothing. The file is closed when f
// goes, before the caller reads it.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

TEST(PreparedPicture, ShowsThePixelsOfTheFileItWasMadeFrom)
{
    QTemporaryDir dir;
    for (bool opaque : {true, false}) {
        const QString png = dir.filePath(QStringLiteral("picture-%1.png").arg(opaque));
        ASSERT_TRUE(picture(opaque).save(png));
        // The comparison is with the file as a pixmap reads it, not with the drawn image, because
        // a pixmap may hold its pixels in another format.
        const QPixmap read(png);
        const QByteArray prepared = PreparedPicture::encode(read.toImage());
        ASSERT_FALSE(prepared.isEmpty());
        const QPixmap shown = PreparedPicture::load(write(dir, QStringLiteral("picture-%1.pixels").arg(opaque), prepared));
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.hasAlpha(), read.hasAlpha()) << opaque;
        EXPECT_EQ(shown.toImage(), read.toImage()) << opaque;
        EXPECT_EQ(shown.toImage().format(), read.toImage().format()) << opaque;
        // A file Qt reads itself still shows.
        EXPECT_EQ(PreparedPicture::load(png).toImage(), read.toImage());
    }
}

TEST(PreparedPicture, BytesThatAreNoPreparedPictureGiveNothing)
{
    const QByteArray good = PreparedPicture::encode(picture(true).convertToFormat(QImage::Format_RGB32));
    // A header of 16 bytes and 4 bytes a pixel without padding: 16 + 3404 = 3420.
    ASSERT_EQ(good.size(), 16 + 37 * 23 * 4);
    ASSERT_FALSE(PreparedPicture::decode(good).isNull());
    // Each copy differs from the good bytes in a single byte and keeps the length: byte 12 is in
    // the mark, 8 in the format, 2 in the width.
    QByteArray wrongMagic = good;
    wrongMagic[12] = 'X';
    QByteArray wrongFormat = good;
    wrongFormat[8] = char(QImage::Format_Indexed8);
    QByteArray tooWide = good;
    tooWide[2] = 0x7f;
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"nothing", QByteArray()},
        {"a header alone", good.left(16)},
        {"a row short", good.left(good.size() - 37 * 4)},
        {"a byte short", good.chopped(1)},
        {"a byte over", good + 'x'},
        {"another file", QByteArray("\x89PNG\r\n\x1a\n0123456789abcdef")},
        {"wrong mark", wrongMagic},
        {"a format of 8 bits", wrongFormat},
        {"a width past any picture", tooWide},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        EXPECT_TRUE(PreparedPicture::decode(c.bytes).isNull()) << c.what;
        // The same bytes go through a file too. Opening for writing empties it, so nothing of the
        // previous case remains.
        EXPECT_TRUE(PreparedPicture::load(write(dir, QStringLiteral("bad.pixels"), c.bytes)).isNull()) << c.what;
    }
    EXPECT_TRUE(PreparedPicture::load(dir.filePath(QStringLiteral("missing.pixels"))).isNull());
    EXPECT_TRUE(PreparedPicture::encode(QImage()).isEmpty());
    // An indexed format is refused when encoding, just as decode() refuses it.
    EXPECT_TRUE(PreparedPicture::encode(QImage(4, 4, QImage::Format_Indexed8)).isEmpty());
}

} // namespace
