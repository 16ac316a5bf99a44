/*
 * Pins down the exact bytes Archive writes and what it gives back when the input is short, damaged
 * or missing. The format tests write into an archive in memory, compare its bytes, and mostly read
 * them back through a second archive built from them. The file tests cover storing, loading and
 * temporary files. Errors are not thrown: a failed call yields a defined value and turns ok()
 * false, so a caller can read a whole record and check once at the end.
 */
#include "Archive.h"
#include "Buffer.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Archive, TheTwoByteOrderFamilies)
{
    Archive out;
    out.writeUINT(0x01020304);
    out.writeWORD(0x0506);
    // The plain writers put the high byte first, the R writers the low byte first in the width
    // given: 0x01020304 becomes 01 02 03 04 or 04 03 02 01. Reader and writer must come from the
    // same family.
    out.writeValueR(0x01020304, 4);
    out.writeValueR(0x0506, 2);
    out.writeInt(-2);
    EXPECT_EQ(out.bytes(), hexBytes("01 02 03 04 05 06 04 03 02 01 06 05 FF FF FF FE"));

    Archive in(out.bytes());
    EXPECT_EQ(in.readUINT(), 0x01020304u);
    EXPECT_EQ(in.readWORD(), 0x0506);
    EXPECT_EQ(in.readValueR(4), 0x01020304u);
    EXPECT_EQ(in.readValueR(2), 0x0506u);
    EXPECT_EQ(in.readInt(), -2);
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.atEnd());
}

TEST(Archive, FixedWidthTextKeepsLeadingBlanksAndStopsAtNul)
{
    // The lengths are explicit because the data contains NULs. A read consumes its full width even
    // when the text ends earlier: five characters and three NULs use up 8 bytes, so the next read
    // starts at "ABCD", which fills its slot without a NUL.
    Archive in(QByteArray(" 8E57\0\0\0", 8) + QByteArray("ABCD") + QByteArray(4, '\0'));
    EXPECT_EQ(in.readText(8), QStringLiteral(" 8E57"));
    EXPECT_EQ(in.readText(4), QStringLiteral("ABCD"));
    EXPECT_EQ(in.readText(4), QString()); // an empty slot
    EXPECT_TRUE(in.ok());

    Archive out;
    // Short text is filled up with NULs, here two; long text is cut to the width and gets no
    // terminator.
    out.writeText(QStringLiteral("Name"), 6);
    out.writeText(QStringLiteral("TooLongText"), 3);
    EXPECT_EQ(out.bytes(), QByteArray("Name\0\0Too", 9));
}

// Other tools pad fixed-width texts with 0xFF instead of NUL: the pad goes,
// a 0xFF inside the text stays.
TEST(Archive, FixedWidthTextDropsTrailingFFPadding)
{
    // Five characters and eleven pad bytes make the 16 read first. The literal is split after \xFF
    // because B is a hex digit and would join the escape. In the last slot the NUL ends the text,
    // so the 0xFF behind it does not matter.
    Archive in(QByteArray("1.0.2") + QByteArray(11, char(0xFF)) + QByteArray("A\xFF" "B\xFF", 4) + QByteArray("AB\0\xFF", 4));
    EXPECT_EQ(in.readText(16), QStringLiteral("1.0.2"));
    EXPECT_EQ(in.readText(4), QString::fromLatin1("A\xFF" "B"));
    EXPECT_EQ(in.readText(4), QStringLiteral("AB"));
    EXPECT_TRUE(in.ok());
}

TEST(Archive, ReadingPastTheEndIsReportedAndDefined)
{
    struct Case {
        const char* name;
        std::function<void(Archive&)> read;
    };
    // Each case asks for more than the two bytes 01 02. Missing bytes count as zero, so the
    // high-byte-first UINT is 0x01020000 and the low-byte-first value 0x0201. Text and bytes
    // return just what was there, even for a request of 1000000000. After the failed seek, bytes
    // are still unread, yet the next read must give 0.
    const Case cases[] = {
        {"UINT", [](Archive& a) { EXPECT_EQ(a.readUINT(), 0x01020000u); }},
        {"WORD then more", [](Archive& a) { a.readWORD(); EXPECT_EQ(a.readWORD(), 0u); }},
        {"text", [](Archive& a) { EXPECT_EQ(a.readText(10), QStringLiteral("\x01\x02")); }},
        {"bytes", [](Archive& a) { EXPECT_EQ(a.readBytes(1000000000).size(), 2); }},
        {"valueR", [](Archive& a) { EXPECT_EQ(a.readValueR(4), 0x0201u); }},
        {"seek", [](Archive& a) { EXPECT_FALSE(a.seek(3)); }},
    };
    for (const Case& c : cases) {
        Archive in(hexBytes("01 02"));
        c.read(in);
        EXPECT_FALSE(in.ok()) << c.name;
        // Once short, the archive stays short.
        EXPECT_EQ(in.readBYTE(), 0) << c.name;
        EXPECT_FALSE(in.ok()) << c.name;
    }
}

TEST(Archive, BufferFillsItsSize)
{
    Archive in(hexBytes("0A 0B 0C"));
    // The buffer's size decides how many bytes are read, so it has to be set beforehand. With one
    // byte left for a size of 4, the rest is zeroed and nothing of the earlier 0A 0B remains.
    Buffer b;
    b.resize(2);
    in >> b;
    EXPECT_EQ(b.bytes(), hexBytes("0A 0B"));
    EXPECT_TRUE(in.ok());
    b.resize(4);
    in >> b;
    EXPECT_EQ(b.bytes(), hexBytes("0C 00 00 00"));
    EXPECT_FALSE(in.ok());

    Archive out;
    // No length is written, so a reader must know each size from elsewhere.
    out << Buffer(hexBytes("F0 F7")) << Buffer(hexBytes("01"));
    EXPECT_EQ(out.bytes(), hexBytes("F0 F7 01"));
}

TEST(Archive, NestedSizes)
{
    Archive out;
    // Reserves four bytes that the matching putSize() fills in, innermost first. A size leaves out
    // its own four bytes: the inner one is 2 for the WORD, the outer one 4 + 4 + 2 = 10, which
    // includes the inner size field.
    out.willPutSize();
    out.writeUINT(1);
    out.willPutSize();
    out.writeWORD(2);
    out.putSize();
    out.putSize();
    EXPECT_EQ(out.bytes(), hexBytes("00 00 00 0A 00 00 00 01 00 00 00 02 00 02"));
}

TEST(Archive, StoreReplacesTheFileOnlyWhenClosed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.bin"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    {
        // Writing goes on without touching the file at the path; close() is what puts the new
        // content there.
        Archive a(path, Archive::Store);
        a.writeBytes("new content");
        // destroyed without close(): abandoned
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    f.close();
    {
        Archive a(path, Archive::Store);
        a.writeBytes("new");
        EXPECT_TRUE(a.close());
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new"));
}

TEST(Archive, MissingFileIsAnError)
{
    Archive a(QStringLiteral("/nonexistent/folder/file"), Archive::Load);
    EXPECT_FALSE(a.isOpen());
    EXPECT_FALSE(a.ok());
    EXPECT_FALSE(a.errorString().isEmpty());
    // Reading from an archive that never opened gives zero.
    EXPECT_EQ(a.readUINT(), 0u);
}

TEST(Archive, TempFileIsPrivateAndStaysOpen)
{
    Archive a;
    const QString path = a.openTempFile(QStringLiteral("velmora-test-"));
    ASSERT_FALSE(path.isEmpty());
    a.writeBytes("abc");
    EXPECT_TRUE(QFile::exists(path));
    // Neither group nor others may read or write the file.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
        QFileDevice::Permissions());
    EXPECT_TRUE(a.close());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("abc"));
    // The file outlives the archive, so removing it is up to the caller.
    QFile::remove(path);
}

TEST(Archive, SelfDelimitingTextsFollowEachOther)
{
    Archive out;
    // The NUL inside the third text is written as a blank, since it would otherwise end the text
    // early. The bytes add up to 5 + 1 + 4 = 10, the empty text being a lone NUL.
    out << QStringLiteral("Bass") << QString() << QStringLiteral("a\0b");
    EXPECT_EQ(out.bytes(), QByteArray("Bass\0\0a b\0", 10));

    Archive in(out.bytes());
    QString a, b, c;
    in >> a >> b >> c;
    EXPECT_EQ(a, QStringLiteral("Bass"));
    EXPECT_EQ(b, QString());
    EXPECT_EQ(c, QStringLiteral("a b"));
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.eof());

    // A text without its NUL ends the stream as an error.
    Archive cut(QByteArray("abc"));
    // The characters before the cut are still delivered; only ok() shows that the end was missing.
    QString t;
    cut >> t;
    EXPECT_EQ(t, QStringLiteral("abc"));
    EXPECT_FALSE(cut.ok());
}

TEST(Archive, VariableLengthQuantities)
{
    struct Case {
        qint32 value;
        const char* bytes;
    };
    // Seven bits go into each byte, highest group first, with the top bit set on all but the last:
    // 0x80 is 1 * 128 + 0, hence 81 00. The values sit on both sides of each point where another
    // byte is needed.
    const Case cases[] = {
        {0, "00"}, {0x40, "40"}, {0x7F, "7F"}, {0x80, "81 00"}, {0x2000, "C0 00"},
        {0x3FFF, "FF 7F"}, {0x4000, "81 80 00"}, {0x1FFFFF, "FF FF 7F"},
        {0x200000, "81 80 80 00"}, {0x0FFFFFFF, "FF FF FF 7F"},
    };
    for (const Case& c : cases) {
        Archive out;
        out.writeVarLength(c.value);
        EXPECT_EQ(out.bytes(), hexBytes(c.bytes)) << c.value;
        Archive in(out.bytes());
        EXPECT_EQ(in.readVarLength(), c.value);
        EXPECT_TRUE(in.ok() && in.eof()) << c.value;
    }

    // Four bytes hold 28 bits, so 0x0FFFFFFF is the largest value. One more writes nothing at all.
    Archive tooBig;
    tooBig.writeVarLength(0x10000000);
    EXPECT_FALSE(tooBig.ok());
    EXPECT_TRUE(tooBig.bytes().isEmpty());

    // Four bytes that each announce another exceed the limit. This and the cut quantity below give
    // 0, not a partial value.
    Archive fiveBytes(hexBytes("81 80 80 80 00"));
    EXPECT_EQ(fiveBytes.readVarLength(), 0);
    EXPECT_FALSE(fiveBytes.ok());

    Archive cut(hexBytes("81 80"));
    EXPECT_EQ(cut.readVarLength(), 0);
    EXPECT_FALSE(cut.ok());
}

// Loads read through a window of the stream: every read, seek and position
// must come out as if each went to the file itself, wherever the window's
// edges fall.
TEST(Archive, ReadsAcrossTheWindowAreExact)
{
    QByteArray data(200 * 1024 + 13, Qt::Uninitialized);
    // i * 7 alone repeats every 256 bytes, and a read from the wrong block would look right. The i
    // / 251 term shifts the pattern: 65536 bytes further on, values differ by 5 or 6.
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char((i * 7 + i / 251) & 0xFF);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();

    struct Step {
        qint64 seekTo; // -1: read on from where the last step ended
        qint64 length;
    };
    // Small reads over a window's edge, a read longer than a window, seeks
    // back into and past the window, a read up to the very end.
    const Step steps[] = {{-1, 4},       {65530, 4},  {-1, 4},  {-1, 70000}, {10, 3}, {131071, 2},
                          {-1, 1},       {0, 65536},  {-1, 1},  {150000, 2}, {-1, 0}, {data.size() - 5, 5}};
    // The same steps run on the file and on the bytes in memory, which must behave alike. For
    // example, the read at 65530 ends at 65534, and the next four bytes cross 65536. The step of
    // length 0 must leave the position alone.
    for (int source = 0; source < 2; ++source) {
        std::unique_ptr<Archive> ar = source == 0 ? std::make_unique<Archive>(path, Archive::Load) : std::make_unique<Archive>(data);
        qint64 at = 0;
        for (const Step& s : steps) {
            if (s.seekTo >= 0) {
                ASSERT_TRUE(ar->seek(s.seekTo)) << source << " " << s.seekTo;
                at = s.seekTo;
            }
            ASSERT_EQ(ar->pos(), at) << source;
            EXPECT_EQ(ar->readBytes(s.length), data.mid(at, s.length)) << source << " at " << at;
            at += s.length;
            EXPECT_EQ(ar->remaining(), data.size() - at) << source;
        }
        EXPECT_TRUE(ar->ok()) << source;
        EXPECT_TRUE(ar->atEnd()) << source;
        // Filled with ones so that the zeros a failed read must leave behind can be seen.
        char past[3] = {1, 1, 1};
        EXPECT_FALSE(ar->read(past, 3)) << source;
        EXPECT_EQ(QByteArray(past, 3), QByteArray(3, '\0')) << source;
        EXPECT_FALSE(ar->ok()) << source;
    }
}
