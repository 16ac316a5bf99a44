/*
 * Checks how INI-like device table text becomes named sections of rows. Most tests build the text
 * with a small line-joining helper, parse it from memory, then read the resulting tables and the
 * count of malformed lines; the last one also goes through a file on disk. Between them they pin
 * down what a row's value, group and text are, and how far damage spreads: a bad row costs only
 * itself, while a bad section line also takes the lines below it out of use until the next good
 * one.
 */
#include "DataTableFile.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Lines joined with the given line end.
QByteArray lines(std::initializer_list<const char*> list, const char* eol = "\r\n")
{
    QByteArray out;
    // The last line gets a line end too, so input that stops without one has to be written out by
    // hand.
    for (const char* l : list)
        out += QByteArray(l) + eol;
    return out;
}

} // namespace

TEST(DataTableFile, SkipsCommentsAndBlankLinesAnywhere)
{
    DataTableFile file;
    // Blanks before a semicolon still leave a comment, and a line of blanks alone counts as empty.
    // Were the indented "1=" line read, it would disturb the count of malformed lines or the three
    // texts checked below.
    ASSERT_TRUE(file.parse(lines({";XX", "", "[A]", "; a comment before the keys", "Total=3", "",
                                  "0=one", "  ;1=commented out", ";", "1=two", "   ", "2=three",
                                  "; trailing", "[B]", "Total=0", ";0=63,08,USER1", ";1=63,09,USER2"})));
    EXPECT_EQ(file.malformedLines(), 0);
    EXPECT_EQ(file.sectionNames(), QStringList({"A", "B"}));
    const DeviceTable* a = file.section("A");
    // ASSERT stops the test here, since the lines below dereference the pointer.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->texts(), QStringList({"one", "two", "three"}));
    EXPECT_EQ(a->value(2), 2);
    EXPECT_EQ(file.section("B")->count(), 0);
    // A written Total=0 reads as 0, which differs from the -1 a section without that key gives.
    EXPECT_EQ(file.section("B")->total(), 0);
    EXPECT_EQ(file.section("C"), nullptr);
}

TEST(DataTableFile, KeyLinesInAnyOrder)
{
    // The three orders start with different keys, so the first key is enough to tell them apart in
    // a failure trace.
    const char* orders[][3] = {
        {"Total=2", "Size=2", "Hex=1"},
        {"Hex=1", "Total=2", "Size=2"},
        {"Size=2", "Hex=1", "Total=2"},
    };
    for (const auto& keys : orders) {
        DataTableFile file;
        ASSERT_TRUE(file.parse(lines({"[T]", keys[0], keys[1], keys[2], "0=00,FF,a", "1=7F,7F,b"})));
        const DeviceTable* t = file.section("T");
        SCOPED_TRACE(keys[0]);
        EXPECT_EQ(t->total(), 2);
        EXPECT_EQ(t->valueSize(), 2);
        EXPECT_TRUE(t->isHex());
        // Two fields under Hex=1: 00,FF gives 0 * 128 + 255 = 255, so the second field is not cut
        // to seven bits. The next row, 7F,7F, gives 16383.
        EXPECT_EQ(t->value(0), 255);
        EXPECT_EQ(t->value(1), 127 * 128 + 127);
        EXPECT_EQ(file.malformedLines(), 0);
    }
}

TEST(DataTableFile, SectionWithoutKeysHasNoTotalNoSizeAndIsDecimal)
{
    DataTableFile file;
    ASSERT_TRUE(file.parse(lines({"[T]", "0=10,x"})));
    const DeviceTable* t = file.section("T");
    EXPECT_EQ(t->total(), -1);
    EXPECT_EQ(t->valueSize(), 0);
    EXPECT_FALSE(t->isHex());
    EXPECT_EQ(t->value(0), 10);
}

// The value rule: no field gives the position, one field the number, two
// fields first * 128 + second; Hex=1 reads the fields as hexadecimal.
TEST(DataTableFile, RowValueRule)
{
    struct Case {
        const char* keys;   // extra key line
        const char* row;    // the second row of the section
        int value;
        QList<int> fields;
        const char* text;
    };
    // Text begins after the last comma, and what stands before it must be numbers: "52,10" is
    // field 52 with text "10", while "0.000" has no comma and is all text. Size does not force a
    // number of fields, as "1=Parallel" under Size=1 has none. With Hex=1, 01,43 gives 1 * 128 +
    // 67 = 195; blanks around a field are dropped.
    const Case cases[] = {
        {"Size=1", "1=Parallel", 1, {}, "Parallel"},
        {"Size=1", "1=08,asnL&R", 8, {8}, "asnL&R"},
        {"Size=1", "1=0743,x", 743, {743}, "x"},
        {"Hex=1", "1=0743,x", 0x743, {0x743}, "x"},
        {"Hex=1", "1=3FFF,none", 0x3FFF, {0x3FFF}, "none"},
        {"Size=1", "1=127,Drums", 127, {127}, "Drums"},
        {"Size=2", "1=63,08,USER1", 63 * 128 + 8, {63, 8}, "USER1"},
        {"Size=2", "1=01,43,Canyon", 1 * 128 + 43, {1, 43}, "Canyon"},
        {"Hex=1", "1=01,43,Canyon", 195, {1, 0x43}, "Canyon"},
        {"Hex=1", "1=00,FF,12.7", 255, {0, 255}, "12.7"},
        {"Hex=1", "1=0A,50,MultBandCompr", 10 * 128 + 0x50, {10, 0x50}, "MultBandCompr"},
        // Texts may look like numbers or hold "=", blanks and punctuation.
        {"Size=1", "1=0.000", 1, {}, "0.000"},
        {"Size=1", "1=52,10", 52, {52}, "10"},
        {"Size=1", "1=D=W", 1, {}, "D=W"},
        {"Size=1", "1=-oo", 1, {}, "-oo"},
        {"Size=1", "1=01 ModWheel", 1, {}, "01 ModWheel"},
        {"Size=1", "1=12,FC2", 12, {12}, "FC2"},
        {"Size=1", "1= 4 ,L turn", 4, {4}, "L turn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        DataTableFile file;
        // The row under test comes second, so a value taken from its position is 1 and cannot be
        // mistaken for a default of 0.
        ASSERT_TRUE(file.parse(lines({"[T]", "Total=2", c.keys, "0=first", c.row})));
        EXPECT_EQ(file.malformedLines(), 0);
        const DeviceTable* t = file.section("T");
        ASSERT_EQ(t->count(), 2);
        EXPECT_EQ(t->value(1), c.value);
        EXPECT_EQ(t->row(1).fields, c.fields);
        EXPECT_EQ(t->text(1), QString::fromLatin1(c.text));
        EXPECT_TRUE(t->group(1).isEmpty());
        // The first row has value 0 and no case expects 0, so this lookup by number has just one
        // possible match.
        EXPECT_EQ(t->indexOf(c.value), 1);
    }
}

TEST(DataTableFile, GroupsOfOneAndTwoLevels)
{
    DataTableFile file;
    // The comma is split off first, then the bars. A four-digit field is one number even with
    // Size=2: 03CC is 972, not a pair of bytes.
    ASSERT_TRUE(file.parse(lines({"[W]", "Hex=1", "Size=2", "Total=4", "0=0000,--|-- SinTest",
                                  "1=0001,Voices|Ap|Ap GrndStSw1", "2=03CC,Dr|Bass Drums|Dr BdSnap1-2",
                                  "3=0743,Se Eb FX 23"})));
    const DeviceTable* w = file.section("W");
    struct Expect {
        const char* group;
        const char* text;
        const char* full;
    };
    const Expect rows[] = {
        {"--", "-- SinTest", "--|-- SinTest"},
        {"Voices|Ap", "Ap GrndStSw1", "Voices|Ap|Ap GrndStSw1"},
        {"Dr|Bass Drums", "Dr BdSnap1-2", "Dr|Bass Drums|Dr BdSnap1-2"},
        {"", "Se Eb FX 23", "Se Eb FX 23"},
    };
    ASSERT_EQ(w->count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The last bar divides group from text, so a group may itself hold a bar, as in
        // "Voices|Ap". A row without a bar has an empty group, and its full text equals its text.
        EXPECT_EQ(w->group(i), QString::fromLatin1(rows[i].group));
        EXPECT_EQ(w->text(i), QString::fromLatin1(rows[i].text));
        EXPECT_EQ(w->fullText(i), QString::fromLatin1(rows[i].full));
        // Lookups find a row by its own text or by the text as written.
        EXPECT_EQ(w->indexOf(QString::fromLatin1(rows[i].text)), i);
        EXPECT_EQ(w->indexOf(QString::fromLatin1(rows[i].full)), i);
    }
    // "Ap" occurs only as part of a group, and groups are not searched; -1 means no match.
    EXPECT_EQ(w->indexOf(QStringLiteral("Ap")), -1);
    EXPECT_EQ(w->value(2), 0x3CC);
}

TEST(DataTableFile, RepeatedSectionKeepsTheFirst)
{
    DataTableFile file;
    ASSERT_TRUE(file.parse(lines({"[A]", "Total=1", "0=first A", "[B]", "Total=1", "0=only B",
                                  "[A]", "Total=3", "Hex=1", "0=second A", "1=more", "[C]", "Total=1",
                                  "0=after"})));
    EXPECT_EQ(file.sectionNames(), QStringList({"A", "B", "C"}));
    // Only the repeated section line is counted. The four lines under it are skipped without being
    // counted, and they change neither the total nor the number base of the first A.
    EXPECT_EQ(file.malformedLines(), 1);
    const DeviceTable* a = file.section("A");
    EXPECT_EQ(a->texts(), QStringList({"first A"}));
    EXPECT_EQ(a->total(), 1);
    EXPECT_FALSE(a->isHex());
    EXPECT_EQ(file.section("B")->texts(), QStringList({"only B"}));
    EXPECT_EQ(file.section("C")->texts(), QStringList({"after"}));
}

// Each bad line is counted once and leaves the section around it as it was.
TEST(DataTableFile, MalformedLinesAreIgnoredAndCounted)
{
    // The two overflow rows have fields that each fit an int; it is first * 128 + second that does
    // not. The row with FF has three fields as well as a hexadecimal one in a decimal section.
    const char* bad[] = {
        "garbage without equals",
        "=no key",
        "Total=abc",
        "Colour=3",
        "1=1,2,3,too many fields",
        "1=zz,not a decimal field",
        "1=,empty field",
        "1=08,09,FF,x",
        "1=2147483647,2147483647,a value past the largest int",
        "1=-2147483648,-1,a value past the smallest int",
        "[]",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        DataTableFile file;
        ASSERT_TRUE(file.parse(lines({"[T]", "Total=2", "Size=1", "0=10,a", line, "1=11,b"})));
        // For "[]" the count also stays at 1, although the row after it is dropped.
        EXPECT_EQ(file.malformedLines(), 1);
        const DeviceTable* t = file.section("T");
        EXPECT_EQ(t->total(), 2);
        // A bad row takes no position: the rows after it keep theirs.
        ASSERT_EQ(t->count(), QByteArray(line) == "[]" ? 1 : 2);
        EXPECT_EQ(t->value(0), 10);
        EXPECT_EQ(t->text(0), QStringLiteral("a"));
    }
}

TEST(DataTableFile, LinesOutsideAnySectionAreMalformed)
{
    DataTableFile file;
    ASSERT_TRUE(file.parse(lines({";MO", "Total=4", "0=orphan", "[A]", "Total=1", "0=x"})));
    // Total=4 and 0=orphan are counted one by one, the comment is not. This differs from lines
    // after a bad section line, where the section line alone counts.
    EXPECT_EQ(file.malformedLines(), 2);
    EXPECT_EQ(file.sectionNames(), QStringList({"A"}));
    EXPECT_EQ(file.section("A")->count(), 1);
}

TEST(DataTableFile, BrokenSectionLineDoesNotFeedThePreviousSection)
{
    DataTableFile file;
    // If the lines after the broken name reached A, it would end up with a total of 9, hexadecimal
    // fields and a second row "zz".
    ASSERT_TRUE(file.parse(lines({"[A]", "Total=1", "0=a", "[BROKEN", "Total=9", "Hex=1", "1=FF,zz",
                                  "[C]", "Total=1", "0=c"})));
    EXPECT_EQ(file.malformedLines(), 1);
    EXPECT_EQ(file.sectionNames(), QStringList({"A", "C"}));
    const DeviceTable* a = file.section("A");
    EXPECT_EQ(a->total(), 1);
    EXPECT_FALSE(a->isHex());
    EXPECT_EQ(a->texts(), QStringList({"a"}));
    EXPECT_EQ(file.section("C")->texts(), QStringList({"c"}));
}

TEST(DataTableFile, TotalWithoutRowsDeclaresAnEmptyBank)
{
    DataTableFile file;
    // Total and the number of rows are independent: a bank can declare 32 entries and name none,
    // and the mismatch is not an error. The section still exists, so it is found rather than null.
    ASSERT_TRUE(file.parse(lines({"[DR:USR]", "Total=32", "[MIX]", "Total=1", "[NEXT]", "Total=1", "0=x"})));
    struct Expect {
        const char* name;
        int total;
        int rows;
    };
    for (const Expect& e : {Expect{"DR:USR", 32, 0}, Expect{"MIX", 1, 0}, Expect{"NEXT", 1, 1}}) {
        SCOPED_TRACE(e.name);
        const DeviceTable* t = file.section(e.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->total(), e.total);
        EXPECT_EQ(t->count(), e.rows);
    }
}

TEST(DataTableFile, CrLfAndLfReadAlike)
{
    // The named list keeps its array alive for the whole test, so both passes of the loop can read
    // it.
    const std::initializer_list<const char*> text = {";MO", "[MODES]", "Total=2", "0=Voice", "1=Song",
                                                     "[OUTPUT]", "Size=1", "Total=1", "0=00,L&R"};
    for (const char* eol : {"\r\n", "\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        DataTableFile file;
        ASSERT_TRUE(file.parse(lines(text, eol)));
        EXPECT_EQ(file.malformedLines(), 0);
        EXPECT_EQ(file.sectionNames(), QStringList({"MODES", "OUTPUT"}));
        // A carriage return left at the end of a line would show up here as part of the text.
        EXPECT_EQ(file.section("MODES")->texts(), QStringList({"Voice", "Song"}));
        EXPECT_EQ(file.section("MODES")->total(), 2);
        EXPECT_EQ(file.section("OUTPUT")->text(0), QStringLiteral("L&R"));
    }
    // No line end after the last line.
    DataTableFile file;
    ASSERT_TRUE(file.parse("[A]\r\nTotal=1\r\n0=last"));
    EXPECT_EQ(file.section("A")->text(0), QStringLiteral("last"));
}

TEST(DataTableFile, LoadReportsMissingFileAndReadsAFile)
{
    DataTableFile file;
    EXPECT_FALSE(file.load(QStringLiteral("/nonexistent/data.ini")));
    EXPECT_FALSE(file.errorString().isEmpty());
    // Text without any section makes parse fail, even though a comment is no malformed line.
    EXPECT_FALSE(file.parse(lines({";only a comment"})));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(lines({";T", "[A]", "Total=1", "0=x"}));
    // Closing writes out the buffered bytes; load opens the path on its own and could otherwise
    // find the file empty.
    out.close();
    ASSERT_TRUE(file.load(path));
    // The same object failed to load earlier, so a successful load has to clear the old error.
    EXPECT_TRUE(file.errorString().isEmpty());
    EXPECT_EQ(file.sectionCount(), 1);
    EXPECT_EQ(file.section("A")->text(0), QStringLiteral("x"));
}
