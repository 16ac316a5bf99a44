// The librarian's splash shows the very pixels of its picture in the source
// tree, read the way a pixmap reads the PNG file.
#include "PreparedPicture.h"
#include "QuorvelMain.h"
#include "SplashPixels.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

int qInitResources_Quorvel();

using SplashPixels::painted;
using SplashPixels::pixels;

TEST(LibrarianSplash, ShowsThePixelsOfTheLibrariansPicture)
{
    qInitResources_Quorvel();
    QDir::setSearchPaths(QStringLiteral("quorvel"), {QStringLiteral(":/Quorvel/images")});
    const QPixmap shown = PreparedPicture::load(librarianSplash());
    const QPixmap source(QStringLiteral(LIBRARIAN_SOURCE_DIR "/images/splash_mo.png"));
    ASSERT_FALSE(source.isNull());
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(480, 300));
    EXPECT_EQ(shown.hasAlpha(), source.hasAlpha());
    EXPECT_EQ(shown.toImage().format(), source.toImage().format());
    EXPECT_EQ(pixels(shown), pixels(source));
    EXPECT_EQ(painted(shown), painted(source));
    // The prepared pixels, not a file Qt reads itself.
    QFile file(librarianSplash());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(PreparedPicture::decode(file.readAll()).isNull());
}
