// An icon whose sizes are read when first shown shows, at every size,
// mode and state, the very pixels of a plain icon holding every size from
// the start, and reads only the sizes shown.
#include "SizedIconEngine.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Pictures that differ at each size and are not plain squares, so that a
// picture of the wrong size, or scaled another way, shows.
QString writePicture(const QDir& dir, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // Red grows with x and green with y, while blue depends on the size alone: 112 at 16, 154 at
    // 22, 168 at 24 and 224 at 32. Alpha drops from 255 to 96 at the diagonal, so blending is
    // compared too.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, qRgba((x * 255) / size, (y * 255) / size, (size * 7) % 256, x + y < size ? 255 : 96));
    const QString path = dir.filePath(QStringLiteral("picture-%1.png").arg(size));
    EXPECT_TRUE(image.save(path));
    return path;
}

QImage pixels(const QPixmap& pixmap)
{
    // Images of different formats never compare equal, so both sides are brought to one format
    // first.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage painted(const QIcon& icon, const QRect& rect, QIcon::Mode mode)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    // On a white ground the half-transparent pixels blend to definite colours, and a picture drawn
    // at the wrong place shows.
    image.fill(Qt::white);
    QPainter painter(&image);
    icon.paint(&painter, rect, Qt::AlignCenter, mode);
    painter.end();
    return image;
}

struct SizedCase {
    const char* name;
    QList<int> sizes;
};

// Builds two icons over the same picture files: plain is given every file at once, lazy gets them
// through the engine's loader. The tests compare the two, with plain as the reference.
class SizedIcon : public ::testing::TestWithParam<SizedCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QDir dir(folder.path());
        for (int size : GetParam().sizes) {
            const QString path = writePicture(dir, size);
            plain.addFile(path, QSize(size, size));
            sizes.append(QSize(size, size));
            files.insert(size, path);
        }
        // The loader looks its file up by width alone, which is enough because the pictures are
        // square. It captures the fixture and reads the files only when called, so a test can
        // change a file before its size is first shown.
        engine = new SizedIconEngine(sizes, [this](QIcon& icon, const QSize& size, QIcon::State) { icon.addFile(files.value(size.width()), size); });
        lazy = QIcon(engine);
    }

    QTemporaryDir folder;
    QMap<int, QString> files;
    QList<QSize> sizes;
    QIcon plain;
    SizedIconEngine* engine = nullptr; // owned by lazy
    // Declared last and so destroyed first: the engine goes before the map and the folder that its
    // loader uses.
    QIcon lazy;
};

const SizedCase sizedCases[] = {
    {"FourSizes", {16, 22, 24, 32}},
    {"SizesOutOfOrder", {32, 16, 24}},
    {"OneSize", {22}},
};

void PrintTo(const SizedCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string sizedName(const ::testing::TestParamInfo<SizedCase>& info)
{
    // The name becomes part of the test's name, so the case names hold letters only, without
    // blanks.
    return info.param.name;
}

} // namespace

TEST_P(SizedIcon, ShowsThePixelsOfAnIconHoldingEverySize)
{
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
    // For the sizes 16, 22, 24 and 32 this covers exact hits, sides next to them (15, 23), sides
    // between (18, 20, 28), one below the smallest (8) and two above the largest (40, 64).
    for (int side : {8, 15, 16, 18, 20, 22, 23, 24, 28, 32, 40, 64}) {
        const QSize size(side, side);
        for (QIcon::Mode mode : modes) {
            for (QIcon::State state : {QIcon::Off, QIcon::On}) {
                EXPECT_EQ(lazy.actualSize(size, mode, state), plain.actualSize(size, mode, state)) << side << " " << mode;
                EXPECT_EQ(pixels(lazy.pixmap(size, mode, state)), pixels(plain.pixmap(size, mode, state))) << side << " " << mode << " " << state;
            }
        }
    }
    // Not square either.
    EXPECT_EQ(pixels(lazy.pixmap(QSize(30, 18))), pixels(plain.pixmap(QSize(30, 18))));
    // The rectangles cover an offset origin, a wide shape and one larger than the largest picture;
    // all fit the 64 by 64 image.
    for (const QRect& rect : {QRect(0, 0, 16, 16), QRect(3, 5, 24, 24), QRect(0, 0, 40, 20), QRect(1, 1, 60, 60)})
        for (QIcon::Mode mode : modes)
            EXPECT_EQ(painted(lazy, rect, mode), painted(plain, rect, mode)) << rect.width() << "x" << rect.height() << " " << mode;
    EXPECT_EQ(lazy.availableSizes(), plain.availableSizes());
    EXPECT_EQ(lazy.availableSizes(QIcon::Disabled), plain.availableSizes(QIcon::Disabled));
    EXPECT_FALSE(lazy.isNull());
}

TEST_P(SizedIcon, ReadsOnlyTheSizesShown)
{
    EXPECT_TRUE(engine->madeSizes().isEmpty());
    // The sizes are listed in the order they were given, {32, 16, 24} included, and asking for
    // them reads no picture.
    EXPECT_EQ(lazy.availableSizes(), sizes);
    EXPECT_FALSE(lazy.actualSize(QSize(24, 24)).isEmpty());
    EXPECT_TRUE(engine->madeSizes().isEmpty());

    // The plain icon tells which picture must be picked: 24 where that size exists, 22 in the case
    // with one size.
    const QSize first = plain.actualSize(QSize(24, 24));
    lazy.pixmap(24, 24);
    // The disabled look is made from the picture already read, so the list of made sizes keeps one
    // entry.
    lazy.pixmap(24, 24, QIcon::Disabled);
    EXPECT_EQ(engine->madeSizes(), QList<QSize>{first});
    // The picture of a size is read when it is first shown, not before.
    if (files.contains(16) && first.width() != 16) {
        // Only the cases holding 16 get here. The file is overwritten with red after the engine
        // was built and after 24 was shown; a red result proves that 16 is read just now, and it
        // becomes the second made size.
        QImage other(16, 16, QImage::Format_ARGB32);
        other.fill(Qt::red);
        ASSERT_TRUE(other.save(files.value(16)));
        EXPECT_EQ(pixels(lazy.pixmap(16, 16)), other);
        EXPECT_EQ(engine->madeSizes().size(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizedIcon, ::testing::ValuesIn(sizedCases), sizedName);

TEST(SizedIconEngine, PicturesAddedLaterJoinTheOthers)
{
    QImage red(20, 20, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(40, 40, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    // The loader ignores the size because 20 by 20 is the only one. It refers to red, which is
    // declared earlier and outlives the icon.
    QIcon lazy(new SizedIconEngine({QSize(20, 20)}, [&](QIcon& icon, const QSize&, QIcon::State) { icon.addPixmap(QPixmap::fromImage(red)); }));
    QIcon plain;
    plain.addPixmap(QPixmap::fromImage(red));
    for (QIcon* icon : {&lazy, &plain}) {
        icon->addPixmap(QPixmap::fromImage(blue));
        icon->addPixmap(QPixmap::fromImage(red.scaled(10, 10)), QIcon::Disabled);
    }
    EXPECT_EQ(lazy.availableSizes(), plain.availableSizes());
    EXPECT_EQ(lazy.availableSizes(QIcon::Disabled), plain.availableSizes(QIcon::Disabled));
    // With pictures of 10, 20 and 40 present, these sides meet exact sizes, one between and one
    // above the largest. Disabled has only the 10 by 10 picture of its own.
    for (int side : {10, 20, 30, 40, 50})
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            EXPECT_EQ(pixels(lazy.pixmap(side, mode)), pixels(plain.pixmap(side, mode))) << side << " " << mode;
    // An engine with no sizes and no added picture makes a null icon.
    EXPECT_TRUE(QIcon(new SizedIconEngine({}, [](QIcon&, const QSize&, QIcon::State) {})).isNull());
}
