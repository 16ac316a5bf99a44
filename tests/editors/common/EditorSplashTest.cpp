// Each editor's splash shows the very pixels of its picture in the source
// tree, read the way a pixmap reads the PNG file.
#include "Cortaly.h"
#include "EditorMain.h"
#include "PreparedPicture.h"
#include "Regalt.h"
#include "Scenara.h"
#include "Sonavel.h"
#include "SplashPixels.h"
#include "Tambrel.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using SplashPixels::painted;
using SplashPixels::pixels;

// Each picture is loaded twice, once through PreparedPicture from the program's own splash path
// and once by QPixmap from the source tree, and the two results are then compared property by
// property.
TEST(EditorSplash, ShowsThePixelsOfTheEditorsPicture)
{
    const struct {
        EditorProgram program;
        const char* folder;
    } editors[] = {
        {Sonavel::program(), "voice"},
        {Tambrel::program(), "drumkit"},
        {Scenara::program(), "performance"},
        {Regalt::program(), "master"},
        {Cortaly::program(), "mix"},
    };
    for (const auto& e : editors) {
        const QString name = e.program.product;
        // The resources and the search path are set up before the load below; setSearchPaths
        // replaces any list the prefix had, so folders don't pile up from one editor to the next.
        e.program.initResources();
        QDir::setSearchPaths(e.program.imagePrefix, {e.program.imageFolder});
        const QPixmap shown = PreparedPicture::load(e.program.splash);
        // For the folder "voice" this reads voice/images/splash_mo.png below EDITORS_SOURCE_DIR.
        const QPixmap source(QStringLiteral(EDITORS_SOURCE_DIR "/%1/images/splash_mo.png").arg(QLatin1String(e.folder)));
        // Two null pixmaps could compare as equal, so a failed load ends the whole test here,
        // leaving later editors unchecked.
        ASSERT_FALSE(source.isNull()) << name.toStdString();
        ASSERT_FALSE(shown.isNull()) << name.toStdString();
        // A fixed size also catches both pictures changing together.
        EXPECT_EQ(shown.size(), QSize(480, 300)) << name.toStdString();
        EXPECT_EQ(shown.hasAlpha(), source.hasAlpha()) << name.toStdString();
        EXPECT_EQ(shown.toImage().format(), source.toImage().format()) << name.toStdString();
        EXPECT_EQ(pixels(shown), pixels(source)) << name.toStdString();
        EXPECT_EQ(painted(shown), painted(source)) << name.toStdString();
        // Not the file Qt would read itself: the prepared pixels.
        EXPECT_FALSE(PreparedPicture::decode([&] {
                         // If the file can't be opened, decode gets an empty array.
                         QFile f(e.program.splash);
                         return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                     }()).isNull())
            << name.toStdString();
    }
}

} // namespace
