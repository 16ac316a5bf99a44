/*
 * Checks the instrument's data table, an INI-like resource of named sections, from its raw bytes
 * up to the lookups built on it. The first tests read the bytes and parse the file afresh, to pin
 * its encoding, section order, row counts and numbering. The later ones ask one Motif, shared by
 * the whole suite, for tables and compare texts, values and groups with literals, with rules such
 * as value = high * 128 + low, or with another table. BankSet and printCategory are checked
 * against the same data. The last test renames a row in the shared Motif and puts it back.
 */
#include "BankSet.h"
#include "DataTableFile.h"
#include "Motif.h"
#include "TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace {

// The :/ prefix makes this a Qt resource, so it must be linked into the test program.
const QString TablePath = QStringLiteral(":/motif/data/data_MO.ini");

// Opened without text mode, so the CR LF pairs stay as they are in the file for the tests that
// check them. A file that cannot be opened gives an empty array, which the first test below
// rejects.
QByteArray tableBytes()
{
    QFile file(TablePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The index is the main category number: 1 is Ap, 13 is Dr, 16 is Co. Tests rely on the position,
// so an entry must not be moved; index 0 has no subcategories.
const QStringList Categories = {"--", "Ap", "Kb", "Or", "Gt", "Ba", "St", "Br", "Rp",
                                "Ld", "Pd", "Sc", "Cp", "Dr", "Se", "Me", "Co"};

// Every section in file order: rows, Total, Size (0: none), Hex, and the
// number of value fields each row carries.
struct ExpectedSection {
    const char* name;
    int rows;
    // May exceed rows: DR:USR has a Total of 32 and MIX of 1, yet neither lists a row.
    int total;
    int size;
    bool hex;
    // Fields and size are separate: a two-byte value is two fields in VOICES but one in ARPType,
    // and PAN_DIR has size 1 with no field at all.
    int fields;
};

// The order is part of the check, since it is compared with sectionNames(), so a new section goes
// in at its place in the file. The section count of 73 in the test below changes with it, and so
// does the 32 if the section has a Size.
const ExpectedSection Sections[] = {
    {"MODES", 4, 4, 0, false, 0},
    {"CATEGORIES", 17, 17, 0, false, 0},
    {"CATEGORIES_FULL", 49, 49, 2, false, 2},
    {"VOICES", 10, 10, 2, false, 2},
    {"MIX_VOICES", 10, 10, 2, false, 2},
    {"MIXING_VOICES", 0, 0, 2, false, 2},
    {"VOICES_NODRUM", 7, 7, 2, false, 2},
    {"VOICES_USER", 2, 2, 2, false, 2},
    {"VOICES_USER_ALL", 3, 3, 2, false, 2},
    {"DRUMS", 3, 3, 2, false, 2},
    {"DRUMS_USER", 1, 1, 2, false, 2},
    {"DR:USR", 0, 32, 0, false, 0},
    {"PERFORMANCES", 2, 2, 2, false, 2},
    {"MULTIS", 1, 1, 2, false, 2},
    {"MIX", 0, 1, 0, false, 0},
    {"MASTERS", 1, 1, 2, false, 2},
    {"USER_BANKS", 6, 6, 2, false, 2},
    {"GM", 128, 128, 0, false, 0},
    {"PRE1", 128, 128, 0, false, 0},
    {"PRE2", 128, 128, 0, false, 0},
    {"PRE3", 128, 128, 0, false, 0},
    {"PRE4", 128, 128, 0, false, 0},
    {"DR:PRE", 64, 64, 0, false, 0},
    {"DR:GM", 1, 1, 0, false, 0},
    {"REVERB_TYPES", 21, 21, 2, true, 2},
    {"CHORUS_TYPES", 50, 50, 2, true, 2},
    {"MASTER_FX_TYPES", 8, 8, 2, true, 2},
    {"INSFX_TYPES", 117, 117, 2, true, 2},
    {"FILTERS", 19, 19, 1, false, 1},
    {"DRY_WET", 128, 128, 0, false, 0},
    {"ER", 128, 128, 0, false, 0},
    {"LowHigh", 128, 128, 0, false, 0},
    {"PAN_DIR", 6, 6, 1, false, 0},
    {"Detune", 256, 256, 2, true, 2},
    {"OUTPUT", 26, 26, 1, false, 1},
    {"CHANNELS", 17, 17, 1, false, 1},
    {"EQFrequency", 256, 256, 2, true, 2},
    {"ARPType", 2044, 2044, 2, true, 1},
    {"INSERT_CONNECT1", 3, 3, 1, false, 0},
    {"INSERT_CONNECT2", 2, 2, 1, false, 1},
    {"CONTROLLERS", 96, 96, 1, false, 0},
    {"FOOT_SWITCH", 102, 102, 1, false, 0},
    {"AB_DEST", 86, 86, 0, false, 0},
    {"CTRL_SRC", 10, 10, 1, false, 1},
    {"CTRL_DEST", 69, 69, 0, false, 0},
    {"WaveList", 1860, 1860, 2, true, 1},
    {"DrumWaveList", 1860, 1860, 2, true, 1},
    {"TABLE_1", 128, 128, 0, false, 0},
    {"TABLE_2", 128, 128, 0, false, 0},
    {"TABLE_3", 61, 61, 0, false, 0},
    {"TABLE_4", 71, 71, 0, false, 0},
    {"TABLE_5", 128, 128, 0, false, 0},
    {"TABLE_6", 128, 128, 0, false, 0},
    {"TABLE_7", 128, 128, 0, false, 0},
    {"TABLE_8", 30, 30, 0, false, 0},
    {"TABLE_9", 24, 24, 0, false, 0},
    {"TABLE_10", 8, 8, 0, false, 0},
    {"TABLE_11", 105, 105, 0, false, 0},
    {"TABLE_12", 16, 16, 1, false, 1},
    {"TABLE_13", 128, 128, 0, false, 0},
    {"TABLE_14", 22, 22, 0, false, 0},
    {"TABLE_15", 56, 56, 0, false, 0},
    {"TABLE_17", 128, 128, 0, false, 0},
    {"TABLE_18", 128, 128, 0, false, 0},
    {"TABLE_19", 128, 128, 0, false, 0},
    {"TABLE_20", 140, 140, 0, false, 0},
    {"TABLE_21", 17, 17, 0, false, 0},
    {"TABLE_22", 236, 236, 0, false, 0},
    {"TABLE_23", 253, 253, 0, false, 0},
    {"TABLE_24", 255, 255, 0, false, 0},
    {"TABLE_25", 70, 70, 0, false, 0},
    {"TABLE_26", 70, 70, 0, false, 0},
    {"TABLE_27", 70, 70, 0, false, 0},
};

class DataTable : public ::testing::Test
{
protected:
    // One Motif serves every test of the suite, so a change made to its tables reaches the tests
    // that follow unless it is undone.
    static void SetUpTestSuite() { s_motif = new Motif; }
    static void TearDownTestSuite()
    {
        delete s_motif;
        s_motif = nullptr;
    }

    // A missing section is recorded as a failure, and the caller gets an empty table instead of a
    // null dereference. That table is static because a reference to it is returned.
    static const DeviceTable& table(const char* name)
    {
        static DeviceTable empty;
        const DeviceTable* t = s_motif->getTable(QString::fromLatin1(name));
        EXPECT_NE(t, nullptr) << name;
        return t ? *t : empty;
    }

    static inline Motif* s_motif = nullptr;
};

// The texts of a number table as numbers ("20.0k" is 20000, "-oo" below all).
double number(const QString& text)
{
    // Minus infinity keeps the rising order of TABLE_15, which starts at -oo and ends at 18.
    if (text == QLatin1String("-oo"))
        return -INFINITY;
    bool ok = false;
    // The k is cut off and the number scaled: 5.00k is 5.00 * 1000 = 5000. Text that is no number
    // becomes NAN, and as comparisons with NAN are false, the order check fails on it.
    const double v = text.endsWith(u'k') ? text.chopped(1).toDouble(&ok) * 1000 : text.toDouble(&ok);
    return ok ? v : NAN;
}

} // namespace

TEST_F(DataTable, FileIsAsciiWithCrLfAndStartsWithTheModelComment)
{
    const QByteArray bytes = tableBytes();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.startsWith(";MO\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // char may be signed; as unsigned, byte F0 reads 240 in the message and not -16.
        const unsigned char c = (unsigned char)bytes.at(i);
        // Every LF needs a CR before it and every CR an LF after it, with bounds checks for the
        // first and last byte. All other bytes must be printable ASCII, so a tab or a DEL is
        // refused too.
        if (c == '\n')
            ASSERT_TRUE(i > 0 && bytes.at(i - 1) == '\r') << "bare LF at byte " << i;
        else if (c == '\r')
            ASSERT_TRUE(i + 1 < bytes.size() && bytes.at(i + 1) == '\n') << "bare CR at byte " << i;
        else
            ASSERT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(c) << " at " << i;
    }
}

TEST_F(DataTable, HoldsEverySectionOnceInOrderWithItsKeysAndRows)
{
    // A separate parse, so the sections are seen as the file has them and not through the shared
    // Motif.
    DataTableFile file;
    ASSERT_TRUE(file.load(TablePath));
    EXPECT_EQ(file.malformedLines(), 0);

    QStringList expectedOrder;
    for (const ExpectedSection& s : Sections)
        expectedOrder << QString::fromLatin1(s.name);
    ASSERT_EQ(expectedOrder.size(), 73);
    EXPECT_EQ(file.sectionNames(), expectedOrder);

    // A repeated section would be dropped by the parser; count the lines.
    const QString text = QString::fromLatin1(tableBytes());
    // The line breaks and brackets keep VOICES from matching VOICES_USER. Even the first section
    // has a break before it, as the file opens with a comment line.
    for (const QString& name : expectedOrder)
        EXPECT_EQ(text.count(QLatin1String("\r\n[") + name + QLatin1String("]\r\n")), 1) << qPrintable(name);

    int withSize = 0;
    for (const ExpectedSection& s : Sections) {
        SCOPED_TRACE(s.name);
        const DeviceTable* t = file.section(QString::fromLatin1(s.name));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->count(), s.rows);
        EXPECT_EQ(t->total(), s.total);
        EXPECT_EQ(t->valueSize(), s.size);
        EXPECT_EQ(t->isHex(), s.hex);
        withSize += s.size != 0;
        for (int i = 0; i < t->count(); ++i) {
            ASSERT_EQ(t->row(i).fields.size(), s.fields) << "row " << i;
            ASSERT_FALSE(t->text(i).isEmpty()) << "row " << i;
        }
    }
    EXPECT_EQ(withSize, 32);
}

// Row numbers are the positions, contiguous from 0, and key lines come
// before the rows.
TEST_F(DataTable, RowNumbersAreContiguousPositions)
{
    const QStringList lines = QString::fromLatin1(tableBytes()).split(QStringLiteral("\r\n"));
    static const QRegularExpression rowLine(QStringLiteral("^(\\d+)="));
    QString section;
    int next = 0;
    for (const QString& line : lines) {
        if (line.startsWith(u'[')) {
            section = line;
            next = 0;
            continue;
        }
        const QRegularExpressionMatch m = rowLine.match(line);
        if (m.hasMatch()) {
            // A gap, a repeat or a swap of two numbers fails at the first row that differs from
            // next.
            ASSERT_EQ(m.captured(1).toInt(), next) << qPrintable(section);
            ++next;
        } else if (!line.isEmpty() && !line.startsWith(u';')) {
            // next is 0 until the first row of a section, so a key line is accepted there and
            // refused later. The empty text after the last CR LF is passed over by the condition
            // above.
            ASSERT_EQ(next, 0) << "key line after rows in " << qPrintable(section) << ": " << qPrintable(line);
        }
    }
}

TEST_F(DataTable, CategoryTexts)
{
    EXPECT_EQ(table("CATEGORIES").texts(), Categories);
    EXPECT_EQ(table("MODES").texts(), QStringList({"Voice", "Performance", "Pattern", "Song"}));

    // Indexed by main - 1 and sub - 1, as main category 0 has no subcategories and holds row 0
    // alone.
    static const char* subs[16][3] = {
        {"A.PIANO", "E.GRAND", "OTHER"}, {"E.PIANO", "CLAVI", "OTHER"}, {"ELEC.", "PIPE", "OTHER"},
        {"A.GTR", "E.GTR", "PLUCK"},     {"A.BASS", "E.BASS", "SYNTH"}, {"SOLO", "ENSEM.", "SYNTH"},
        {"SOLO", "SECTION", "SYNTH"},    {"SAX", "PIPE", "OTHER"},      {"HARD", "SOFT", "OTHER"},
        {"BRIGHT", "SOFT", "CHOIR"},     {"HARD", "SOFT", "OTHER"},     {"MALLET", "BELL", "PERC."},
        {"DRUMS", "PERC", "OTHER"},      {"SYNTH", "NATUR.", "OTHER"},  {"MOTION", "HIT", "OTHER"},
        {"SPLIT", "SEQ", "OTHER"},
    };
    const DeviceTable& full = table("CATEGORIES_FULL");
    EXPECT_EQ(full.value(0), 0);
    EXPECT_EQ(full.fullText(0), QStringLiteral("--"));
    EXPECT_EQ(full.value(1), 129); // "01,01"
    for (int main = 1; main <= 16; ++main) {
        for (int sub = 1; sub <= 3; ++sub) {
            // Row 0 is taken, then three rows follow per main category. For main 2 and sub 3 this
            // is 1 * 3 + 3 = 6, with value 2 * 128 + 3 = 259 and text Kb:OTHER; the last pair, 16
            // and 3, is row 48 of 49.
            const int row = (main - 1) * 3 + sub;
            const QString c = Categories.at(main);
            SCOPED_TRACE(row);
            EXPECT_EQ(full.value(row), main * 128 + sub);
            EXPECT_EQ(full.group(row), c);
            EXPECT_EQ(full.text(row), c + u':' + QString::fromLatin1(subs[main - 1][sub - 1]));
            EXPECT_EQ(full.row(row).fields, QList<int>({main, sub}));
        }
    }
}

TEST_F(DataTable, PrintCategory)
{
    struct Case {
        int main, sub; // sub -1: the short form
        const char* text;
    };
    const Case cases[] = {
        {1, -1, "Ap"},      {0, -1, "--"},         {16, -1, "Co"},         {17, -1, "??"},
        {-1, -1, "??"},     {1, 2, "Ap:E.GRAND"},  {16, 3, "Co:OTHER"},    {13, 1, "Dr:DRUMS"},
        {0, 0, "--"},       {16, 4, "Co"},         {1, 0, "Ap"},           {17, 1, "??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.main << "," << c.sub);
        // sub -1 picks the one-argument overload; it is not passed on as a subcategory.
        const QString got = c.sub < 0 ? s_motif->printCategory(c.main) : s_motif->printCategory(c.main, c.sub);
        EXPECT_EQ(got, QString::fromLatin1(c.text));
    }
}

TEST_F(DataTable, BankSets)
{
    struct ExpectedBank {
        unsigned short bank;
        const char* name;
        int programs;
    };
    // Program counts differ by bank, and totals and walking depend on them: DR:GM and MIX have 1,
    // DR:PRE 64, DR:USR 32, the rest 128.
    const ExpectedBank PRE1{0x3F00, "PRE1", 128}, PRE2{0x3F01, "PRE2", 128}, PRE3{0x3F02, "PRE3", 128},
        PRE4{0x3F03, "PRE4", 128}, GM{0x0000, "GM", 128}, USER1{0x3F08, "USER1", 128},
        USER2{0x3F09, "USER2", 128}, DRGM{0x7F00, "DR:GM", 1}, DRPRE{0x3F20, "DR:PRE", 64},
        DRUSR{0x3F28, "DR:USR", 32}, PERF1{0x3F40, "PERF1", 128}, PERF2{0x3F41, "PERF2", 128},
        MIX{0x7F7E, "MIX", 1}, MASTER{0x7F7F, "MASTER", 128};
    struct ExpectedSet {
        const char* section;
        QList<ExpectedBank> banks;
    };
    const QList<ExpectedBank> allVoices = {PRE1, PRE2, PRE3, PRE4, GM, USER1, USER2, DRGM, DRPRE, DRUSR};
    // Banks are compared by position, so their order counts too. MIXING_VOICES is the empty case:
    // no banks, a total of 0 and an invalid first patch.
    const ExpectedSet sets[] = {
        {"VOICES", allVoices},
        {"MIX_VOICES", allVoices},
        {"MIXING_VOICES", {}},
        {"VOICES_NODRUM", {PRE1, PRE2, PRE3, PRE4, GM, USER1, USER2}},
        {"VOICES_USER", {USER1, USER2}},
        {"VOICES_USER_ALL", {USER1, USER2, DRUSR}},
        {"DRUMS", {DRGM, DRPRE, DRUSR}},
        {"DRUMS_USER", {DRUSR}},
        {"PERFORMANCES", {PERF1, PERF2}},
        {"MULTIS", {MIX}},
        {"MASTERS", {MASTER}},
        {"USER_BANKS", {USER1, USER2, DRUSR, PERF1, PERF2, MASTER}},
    };
    for (const ExpectedSet& s : sets) {
        SCOPED_TRACE(s.section);
        const BankSet set(s_motif, QString::fromLatin1(s.section));
        ASSERT_EQ(set.count(), s.banks.size());
        int total = 0;
        for (int i = 0; i < set.count(); ++i) {
            EXPECT_EQ(set.at(i).bank, s.banks.at(i).bank) << i;
            EXPECT_EQ(set.at(i).name, QString::fromLatin1(s.banks.at(i).name)) << i;
            EXPECT_EQ(set.at(i).programs, s.banks.at(i).programs) << i;
            total += s.banks.at(i).programs;
        }
        EXPECT_EQ(set.totalPatchesCount(), total);
        EXPECT_EQ(set.firstPatch().isValid(), !s.banks.isEmpty());
    }

    // Walking all voices crosses the one-program GM kit bank.
    const BankSet voices(s_motif, QStringLiteral("VOICES"));
    EXPECT_EQ(voices.totalPatchesCount(), 7 * 128 + 1 + 64 + 32);
    EXPECT_EQ(voices.firstPatch(), Patch(0x3F00, 0));
    // Program 0 is both first and last in DR:GM, so the walk goes on to the next bank. The order
    // of the set decides, not the bank number: 0x3F20 follows 0x7F00.
    EXPECT_EQ(voices.nextPatch(Patch(0x7F00, 0)), Patch(0x3F20, 0));
    // After the last program of the last bank comes a default Patch.
    EXPECT_EQ(voices.nextPatch(Patch(0x3F28, 31)), Patch());
    const BankSet drums(s_motif, QStringLiteral("DRUMS_USER"));
    // Programs run from 0 to 31 here, so 32 is the first one outside.
    EXPECT_FALSE(drums.contains(Patch(0x3F28, 32)));

    // The bank map's banks carry the data table's names.
    const ExpectedBank named[] = {PRE1, PRE2, PRE3, PRE4, GM, USER1, USER2, DRGM, DRPRE, DRUSR, PERF1, PERF2, MIX, MASTER};
    for (const ExpectedBank& b : named)
        EXPECT_EQ(s_motif->bankName(b.bank), QString::fromLatin1(b.name));
    EXPECT_TRUE(s_motif->bankName(0x3F04).isEmpty());
}

TEST_F(DataTable, PresetProgramNamesCarryACategoryPrefix)
{
    struct Case {
        const char* section;
        // Null means the name at this end is not checked; the other rules still apply to the
        // section.
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"GM", "Ap:ConcertGnd", "Se:Gunshot"}, {"PRE1", "Ap:Full Grand", nullptr}, {"PRE2", nullptr, nullptr},
        {"PRE3", nullptr, nullptr},            {"PRE4", nullptr, "Dr:Khol"},       {"DR:PRE", "Dr:HyperSTD", "Dr:SFXKit"},
        {"DR:GM", "Dr:StereoGM", "Dr:StereoGM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        const DeviceTable& t = table(c.section);
        ASSERT_GT(t.count(), 0);
        if (c.first) {
            EXPECT_EQ(t.text(0), QString::fromLatin1(c.first));
        }
        if (c.last) {
            EXPECT_EQ(t.text(t.count() - 1), QString::fromLatin1(c.last));
        }
        QSet<QString> seen;
        for (int i = 0; i < t.count(); ++i) {
            const QString name = t.text(i);
            const qsizetype colon = name.indexOf(u':');
            // Asserted before the cut: without a colon the index is -1, and left(-1) would give
            // the whole name.
            ASSERT_GT(colon, 0) << qPrintable(name);
            // Greater than 0 rules out both an unknown prefix, -1, and --, which is index 0.
            EXPECT_GT(Categories.indexOf(name.left(colon)), 0) << qPrintable(name);
            EXPECT_GT(name.size(), colon + 1) << qPrintable(name);
            EXPECT_EQ(t.value(i), i);
            EXPECT_FALSE(seen.contains(name)) << qPrintable(name);
            seen.insert(name);
        }
        if (QByteArray(c.section).startsWith("DR:")) {
            for (int i = 0; i < t.count(); ++i)
                EXPECT_TRUE(t.text(i).startsWith(QLatin1String("Dr:"))) << i;
        }
    }
}

// Every effect type has a four-hex-digit key (MSB and LSB) that names its
// template; the chorus list is drawn from the insertion list.
TEST_F(DataTable, EffectTypes)
{
    // Writes the two fields as two hex digits each, so fields 1 and 2 give 0102, as for reverb row
    // 6.
    auto key = [](const DeviceTable& t, int i) {
        const QList<int>& f = t.row(i).fields;
        return QStringLiteral("%1%2").arg(f.at(0), 2, 16, QLatin1Char('0')).arg(f.at(1), 2, 16, QLatin1Char('0')).toUpper();
    };
    for (const char* name : {"REVERB_TYPES", "CHORUS_TYPES", "MASTER_FX_TYPES", "INSFX_TYPES"}) {
        SCOPED_TRACE(name);
        const DeviceTable& t = table(name);
        QSet<QString> keys;
        for (int i = 0; i < t.count(); ++i) {
            const QList<int>& f = t.row(i).fields;
            ASSERT_EQ(f.size(), 2);
            // With the low field below 128, no two field pairs share a value: high * 128 + low can
            // be taken apart again. 01,43 is 1 * 128 + 67 = 195, the reverb value looked up below.
            EXPECT_TRUE(f.at(0) >= 0 && f.at(0) < 0x10 && f.at(1) >= 0 && f.at(1) < 0x80) << i;
            EXPECT_EQ(t.value(i), f.at(0) * 128 + f.at(1));
            EXPECT_FALSE(keys.contains(key(t, i))) << qPrintable(key(t, i));
            keys.insert(key(t, i));
        }
    }

    const DeviceTable& reverb = table("REVERB_TYPES");
    EXPECT_EQ(reverb.indexOf(195), 20);
    EXPECT_EQ(reverb.text(20), QStringLiteral("Canyon"));
    EXPECT_EQ(reverb.fullText(1), QStringLiteral("Large Hall"));
    EXPECT_EQ(key(reverb, 6), QStringLiteral("0102"));

    const DeviceTable& master = table("MASTER_FX_TYPES");
    const QStringList masterKeys = {"0248", "0910", "0A50", "0D00", "0E40", "0E50", "0F70", "0F78"};
    const QStringList masterTexts = {"Control Delay", "V-Distortion", "MultBandCompr", "Lo-Fi",
                                     "Isolator", "Slice", "Ring Modulator", "Dynamic Filter"};
    for (int i = 0; i < master.count(); ++i) {
        EXPECT_EQ(key(master, i), masterKeys.at(i));
        EXPECT_EQ(master.text(i), masterTexts.at(i));
    }
    EXPECT_EQ(master.indexOf(328), 0); // "02,48,Control Delay"

    const DeviceTable& ins = table("INSFX_TYPES");
    EXPECT_EQ(ins.fullText(0), QStringLiteral("Thru"));
    QStringList groups;
    // Adds a group when it differs from the last one, so a group split into two runs would appear
    // twice and fail the comparison. Row 0, Thru, is skipped.
    for (int i = 1; i < ins.count(); ++i)
        if (groups.isEmpty() || groups.last() != ins.group(i))
            groups << ins.group(i);
    EXPECT_EQ(groups, QStringList({"Reverb", "Delay", "Early Reflection", "Karaoke", "Chorus", "Flanger",
                                   "Phaser", "Modulation", "Distortion", "Dynamic", "Pitch Change", "Wah",
                                   "Lo-Fi", "Tech", "Misc"}));
    // "0F70" is MSB 0x0F, LSB 0x70: value 0x0F * 128 + 0x70.
    auto valueOf = [](const QString& k) { return k.left(2).toInt(nullptr, 16) * 128 + k.mid(2).toInt(nullptr, 16); };
    for (const QString& k : masterKeys)
        EXPECT_GE(ins.indexOf(valueOf(k)), 0) << qPrintable(k);
    struct Named {
        const char* key;
        const char* text;
    };
    // Some effects are named differently in the two tables: 0F78 is Dynamic Filter as a master
    // effect and DynamFilter here, so the key is what links them, not the text.
    for (const Named& n : {Named{"0E20", "Tech|Tech Modulation"}, Named{"0F40", "Misc|Talking Modulator"},
                           Named{"0F70", "Misc|Ring Modulator"}, Named{"0C20", "Wah|Vntg A.Wah1"},
                           Named{"0F78", "Misc|DynamFilter"}}) {
        const int row = ins.indexOf(valueOf(QString::fromLatin1(n.key)));
        ASSERT_GE(row, 0) << n.key;
        EXPECT_EQ(ins.fullText(row), QString::fromLatin1(n.text));
    }

    // Chorus: "Off", then the insertion types of the first seven groups
    // without the control delays, the dynamic flanger and phaser.
    const DeviceTable& chorus = table("CHORUS_TYPES");
    EXPECT_EQ(chorus.fullText(0), QStringLiteral("Off"));
    EXPECT_EQ(chorus.value(0), 0);
    const QSet<QString> excluded = {"0240", "0248", "0660", "0760"};
    // c is the next chorus row to match. It moves on just for insertion types that are not
    // excluded, so both tables must list the shared types in the same order.
    int c = 1;
    for (int i = 1; i < ins.count() && ins.group(i) != QLatin1String("Modulation"); ++i) {
        if (excluded.contains(key(ins, i)))
            continue;
        ASSERT_LT(c, chorus.count());
        EXPECT_EQ(key(chorus, c), key(ins, i));
        EXPECT_EQ(chorus.fullText(c), ins.fullText(i));
        ++c;
    }
    // All chorus rows are used up, so the table holds none beyond Off and the insertion types.
    EXPECT_EQ(c, chorus.count());
    EXPECT_EQ(chorus.fullText(49), QStringLiteral("Phaser|Tempo Phaser"));
}

TEST_F(DataTable, LookupsOfMissingValuesGiveMinusOne)
{
    struct Case {
        const char* section;
        int value;
        int row;
    };
    // Values with gaps put rows and values out of step. FILTERS lacks 9, 18 and 20, so value 10 is
    // row 9 and value 21 is row 21 - 3 = 18.
    const Case cases[] = {
        {"FILTERS", 9, -1},   {"FILTERS", 18, -1},     {"FILTERS", 20, -1},  {"FILTERS", 10, 9},
        {"FILTERS", 21, 18},  {"CTRL_SRC", 2, -1},     {"CTRL_SRC", 12, 9},  {"CTRL_SRC", 3, 2},
        {"CHANNELS", 127, 16}, {"CHANNELS", 16, -1},   {"OUTPUT", 127, 25},  {"OUTPUT", 1, -1},
        {"OUTPUT", 66, 11},   {"INSERT_CONNECT2", 0, -1}, {"INSERT_CONNECT2", 2, 1},
        {"TABLE_12", 52, 0},  {"TABLE_12", 67, 15},    {"TABLE_12", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << " " << c.value);
        EXPECT_EQ(table(c.section).indexOf(c.value), c.row);
    }
    EXPECT_EQ(table("FILTERS").text(18), QStringLiteral("thru"));
    EXPECT_EQ(table("OUTPUT").text(25), QStringLiteral("Drums"));
    EXPECT_EQ(table("CHANNELS").text(0), QStringLiteral("1"));
    EXPECT_EQ(table("CHANNELS").text(16), QStringLiteral("off"));
}

TEST_F(DataTable, TwoByteValuesOverTheLowFieldRange)
{
    for (const char* name : {"Detune", "EQFrequency"}) {
        SCOPED_TRACE(name);
        const DeviceTable& t = table(name);
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(t.value(i), i);
            // The low field goes up to 255 here, past the 127 of the effect keys, with the high
            // field at 0: 0 * 128 + 255 = 255.
            ASSERT_EQ(t.row(i).fields, QList<int>({0, i}));
        }
        EXPECT_EQ(t.indexOf(255), 255);
    }
    const DeviceTable& detune = table("Detune");
    // Tenths around 128: 0 reads -12.8, 128 reads 0.0 and 255 reads 12.7.
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(detune.text(v), QString::number((v - 128) / 10.0, 'f', 1)) << v;
    const DeviceTable& eq = table("EQFrequency");
    EXPECT_EQ(eq.text(0), QStringLiteral("0.014"));
    EXPECT_EQ(eq.text(255), QStringLiteral("14.0k"));
}

TEST_F(DataTable, ArpeggioTypes)
{
    const DeviceTable& arp = table("ARPType");
    ASSERT_EQ(arp.count(), 2044);
    EXPECT_EQ(arp.fullText(0), QStringLiteral("Seq|Seq:UpOct1"));
    QStringList groups;
    // Rows come in three runs: 1787 grouped types, 256 user types and none, 2044 in all. In the
    // first, value and row agree up to 0x06FA, which is 1786.
    for (int i = 0; i <= 1786; ++i) {
        ASSERT_EQ(arp.value(i), i);
        if (groups.isEmpty() || groups.last() != arp.group(i))
            groups << arp.group(i);
        ASSERT_TRUE(arp.text(i).startsWith(arp.group(i) + u':')) << i;
    }
    EXPECT_EQ(arp.value(1786), 0x06FA);
    EXPECT_EQ(groups, QStringList({"Seq", "ChSq", "HySq", "ApKb", "Orgn", "GtPl", "GtKM", "Bass", "BaKM",
                                   "Strn", "Bras", "RdPp", "Lead", "PdMe", "CPrc", "DrPc", "Comb", "Cntr"}));
    for (int u = 0; u < 256; ++u) {
        // The user types jump to 0x2000 while the rows run on: row 1787 is 0x2000, User 1, and row
        // 2042 is 0x20FF, User 256.
        ASSERT_EQ(arp.value(1787 + u), 0x2000 + u);
        ASSERT_EQ(arp.fullText(1787 + u), QStringLiteral("User|User %1").arg(u + 1));
    }
    EXPECT_EQ(arp.value(2043), 0x3FFF);
    EXPECT_EQ(arp.fullText(2043), QStringLiteral("none"));
    EXPECT_EQ(arp.indexOf(0x3FFF), 2043);
    EXPECT_EQ(arp.indexOf(0x06FB), -1);
}

TEST_F(DataTable, ControlSetDestinationsAndSources)
{
    const DeviceTable& dest = table("CTRL_DEST");
    const QStringList head = {"off", "Volume", "Reverb Send", "Chorus Send"};
    const QStringList common = {"Cmn LFO Speed", "Cmn LFO Depth1", "Cmn LFO Depth2", "Cmn LFO Depth3", "Porta Time"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dest.text(i), head.at(i));
    // Two blocks of 16 follow the four head rows: InsA takes rows 4 to 19 and InsB rows 20 to 35.
    // Rows 36 to 40 are the common ones and 41 to 68 the elm ones, which fills all 69.
    for (int p = 1; p <= 16; ++p) {
        EXPECT_EQ(dest.text(3 + p), QStringLiteral("InsA-P%1").arg(p));
        EXPECT_EQ(dest.text(19 + p), QStringLiteral("InsB-P%1").arg(p));
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dest.text(36 + i), common.at(i));
    EXPECT_EQ(dest.text(41), QStringLiteral("elm Level"));
    EXPECT_EQ(dest.text(68), QStringLiteral("elm HPF Cutoff"));
    for (int i = 41; i <= 68; ++i)
        EXPECT_TRUE(dest.text(i).startsWith(QLatin1String("elm "))) << i;
    for (int i = 0; i < dest.count(); ++i)
        EXPECT_EQ(dest.value(i), i);

    EXPECT_EQ(table("CTRL_SRC").texts(), QStringList({"PB", "MW", "AT", "FC", "FS", "RB", "BC", "AS1", "AS2", "FC2"}));
}

TEST_F(DataTable, RuleBuiltLists)
{
    struct Balance {
        const char* section;
        const char* l;
        const char* r;
    };
    for (const Balance& b : {Balance{"DRY_WET", "D", "W"}, Balance{"ER", "E", "R"}, Balance{"LowHigh", "L", "H"}}) {
        SCOPED_TRACE(b.section);
        const DeviceTable& t = table(b.section);
        const QString l = QString::fromLatin1(b.l), r = QString::fromLatin1(b.r);
        for (int p = 0; p < 128; ++p) {
            // The number is the distance from the middle: 63 reads D1>W, 64 reads D=W and 65 reads
            // D<W1.
            const QString expected = p < 64    ? QStringLiteral("%1%2>%3").arg(l).arg(64 - p).arg(r)
                                     : p == 64 ? l + u'=' + r
                                               : QStringLiteral("%1<%2%3").arg(l, r).arg(p - 64);
            ASSERT_EQ(t.text(p), expected) << p;
        }
    }
    EXPECT_EQ(table("DRY_WET").text(0), QStringLiteral("D64>W"));
    EXPECT_EQ(table("ER").text(127), QStringLiteral("E<R63"));

    const DeviceTable& cc = table("CONTROLLERS");
    const DeviceTable& fs = table("FOOT_SWITCH");
    struct Named {
        int cc;
        const char* text;
    };
    // Rows are controller numbers. 3 and 90 have no name and show the number alone, while 0 and
    // 32, the MIDI bank select pair, read off.
    const Named named[] = {{0, "off"},         {32, "off"},         {1, "01 ModWheel"}, {3, "03"},
                           {7, "07 Volume"},   {16, "16 General1"}, {19, "19 General4"}, {38, "38 DataLSB"},
                           {64, "64 Sustain"}, {84, "84 PortaCtrl"}, {90, "90"},        {95, "95 Effect5"}};
    for (const Named& n : named)
        EXPECT_EQ(cc.text(n.cc), QString::fromLatin1(n.text)) << n.cc;
    for (int p = 0; p < 96; ++p) {
        // The foot switch table repeats all 96 controller rows, then adds six functions of its own
        // at rows 96 to 101.
        ASSERT_EQ(fs.text(p), cc.text(p)) << p;
        ASSERT_TRUE(cc.text(p) == QLatin1String("off") || cc.text(p).startsWith(QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'))))
            << p;
    }
    EXPECT_EQ(fs.texts().mid(96), QStringList({"Arp Sw", "Arp Hold", "Play/Stop", "PC Inc", "PC Dec", "OctaveRst"}));

    const DeviceTable& ab = table("AB_DEST");
    EXPECT_EQ(ab.text(0), QStringLiteral("off"));
    EXPECT_EQ(ab.text(1), QStringLiteral("MEQ Low Gain"));
    EXPECT_EQ(ab.text(15), QStringLiteral("MEQ High Q"));
    EXPECT_EQ(ab.text(31), QStringLiteral("MEFF P16"));
    EXPECT_EQ(ab.text(68), QStringLiteral("Send Chorus To Reverb"));
    EXPECT_EQ(ab.text(75), QStringLiteral("Arp/Seq Tempo"));
    EXPECT_EQ(ab.text(85), QStringLiteral("Resonance"));

    EXPECT_EQ(table("PAN_DIR").texts(), QStringList({"L<>R", "L>>R", "L<<R", "L turn", "R turn", "L/R"}));
    EXPECT_EQ(table("INSERT_CONNECT1").texts(), QStringList({"Parallel", "InsA to InsB", "InsB to InsA"}));

    const DeviceTable& out = table("OUTPUT");
    for (int n = 1; n <= 14; ++n) {
        EXPECT_EQ(out.value(10 + n), 65 + n);
        EXPECT_EQ(out.text(10 + n), QStringLiteral("asn%1").arg(n));
    }
    EXPECT_EQ(out.value(1), 8);
    EXPECT_EQ(out.text(8), QStringLiteral("asn13&14"));
}

TEST_F(DataTable, WaveLists)
{
    const DeviceTable& wave = table("WaveList");
    const DeviceTable& drum = table("DrumWaveList");
    ASSERT_EQ(wave.count(), 1860);
    ASSERT_EQ(drum.count(), 1860);
    EXPECT_EQ(wave.fullText(0), QStringLiteral("--|-- SinTest"));
    EXPECT_EQ(wave.fullText(1), QStringLiteral("Ap|Ap GrndStSw1"));
    // A group may hold a bar itself, so the full text can have three parts; here the group is
    // Dr|Bass Drums.
    EXPECT_EQ(wave.fullText(0x3CC), QStringLiteral("Dr|Bass Drums|Dr BdSnap1-2"));
    EXPECT_EQ(drum.fullText(0x743), QStringLiteral("SFX|Se Eb FX 23"));

    const QSet<QString> waveGroups = {"--", "Ap", "Ep", "Kb", "Cp", "Or", "Gt", "Ba", "St", "Br", "Rd", "Pi",
                                      "Pc", "Vo", "Wv", "Me", "Se", "Dr|Bass Drums", "Dr|Snare Drums",
                                      "Dr|Hi-Hats", "Dr|Toms", "Dr|Cymbals"};
    QSet<QString> seenWave, seenDrum;
    for (int i = 0; i < 1860; ++i) {
        ASSERT_EQ(wave.value(i), i);
        ASSERT_EQ(drum.value(i), i);
        ASSERT_EQ(drum.text(i), wave.text(i)) << i;
        const QString group = wave.group(i);
        seenWave.insert(group);
        seenDrum.insert(drum.group(i));
        // The text starts with the waveform's category and a blank.
        const QString category = group.section(u'|', 0, 0);
        ASSERT_TRUE(wave.text(i).startsWith(category + u' ')) << i;
        // The drum-key list regroups the same waveform.
        QString drumGroup;
        // Dr|Toms becomes Drums|Toms and Ap becomes Voices|Ap. Row 0 keeps its group --, which is
        // why it is tested ahead of the Voices branch.
        if (category == QLatin1String("Se"))
            drumGroup = QStringLiteral("SFX");
        else if (category == QLatin1String("Pc"))
            drumGroup = QStringLiteral("Percussion");
        else if (category == QLatin1String("Dr"))
            drumGroup = QStringLiteral("Drums|") + group.section(u'|', 1);
        else if (i == 0)
            drumGroup = group;
        else
            drumGroup = QStringLiteral("Voices|") + group;
        ASSERT_EQ(drum.group(i), drumGroup) << i;
    }
    // Compared as a whole set, so a group that no row uses fails as well as an unknown one. The
    // drum groups were already derived row by row, so two samples do.
    EXPECT_EQ(seenWave, waveGroups);
    EXPECT_TRUE(seenDrum.contains(QStringLiteral("Voices|Me")));
    EXPECT_TRUE(seenDrum.contains(QStringLiteral("Drums|Cymbals")));
}

TEST_F(DataTable, NumberTables)
{
    struct Case {
        const char* name;
        const char* first;
        const char* last;
        int direction; // +1 rising, -1 falling, 0 not numeric
    };
    // There is no TABLE_16, which the last line of the test confirms with a null table.
    const Case cases[] = {
        {"TABLE_1", "0.000", "39.70", 1},  {"TABLE_2", "0.0", "50.0", 1},     {"TABLE_3", "20", "20.0k", 1},
        {"TABLE_4", "0.3", "99.0", 1},     {"TABLE_5", "0.1", "200.0", 1},    {"TABLE_6", "0.1", "20.0", 1},
        {"TABLE_7", "0.1", "400.0", 1},    {"TABLE_8", "1", "200", 1},        {"TABLE_9", "10", "3000", 1},
        {"TABLE_10", "1.0", "20.0", 1},    {"TABLE_11", "0.5", "30.2", 1},    {"TABLE_12", "10", "680", 1},
        {"TABLE_13", "44.1k", "344.5", -1}, {"TABLE_14", "32nd/3", "4thx8", 0}, {"TABLE_15", "-oo", "18", 1},
        {"TABLE_17", "0.3", "227", 1},     {"TABLE_18", "2.6", "2171", 1},    {"TABLE_19", "0.5", "5.00k", 1},
        {"TABLE_20", "0.09", "36.21", 1},  {"TABLE_21", "-180", "180", 1},    {"TABLE_22", "0.040", "10.00", 1},
        {"TABLE_23", "0.100", "10.00", 1}, {"TABLE_24", "0.100", "20.00", 1}, {"TABLE_25", "0.3", "18.0", 1},
        {"TABLE_26", "0.3", "10.0", 1},    {"TABLE_27", "0.3", "26.0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceTable& t = table(c.name);
        ASSERT_GT(t.count(), 1);
        EXPECT_EQ(t.text(0), QString::fromLatin1(c.first));
        EXPECT_EQ(t.text(t.count() - 1), QString::fromLatin1(c.last));
        const QStringList all = t.texts();
        const QSet<QString> texts(all.begin(), all.end());
        // A set drops duplicates, so an equal size proves that no two rows read alike.
        EXPECT_EQ(texts.size(), t.count());
        // TABLE_14 holds note lengths such as 32nd/3, which number() cannot read.
        if (c.direction == 0)
            continue;
        for (int i = 1; i < t.count(); ++i) {
            const double a = number(t.text(i - 1)), b = number(t.text(i));
            ASSERT_FALSE(std::isnan(b)) << qPrintable(t.text(i));
            ASSERT_TRUE(c.direction > 0 ? b > a : b < a) << i << " " << qPrintable(t.text(i));
        }
    }
    // TABLE_12 is the one table of this test with stored values, 52 to 67, in place of row
    // numbers.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(table("TABLE_12").value(i), 52 + i);
    EXPECT_EQ(table("TABLE_14").text(4), QStringLiteral("16th"));
    EXPECT_EQ(s_motif->getTable(QStringLiteral("TABLE_16")), nullptr);
}

TEST_F(DataTable, RenamedRowsLastForTheDevice)
{
    DeviceTable* dest = s_motif->getTable(QStringLiteral("CTRL_DEST"));
    ASSERT_NE(dest, nullptr);
    const QString before = dest->text(4);
    // Changes the table inside the shared Motif, which createTable must then reflect.
    dest->setText(4, QStringLiteral("Depth"));
    // EXPECT and not ASSERT: the test has to go on after a failure, or the renamed row would stay
    // for later tests.
    EXPECT_EQ(s_motif->createTable(QStringLiteral("CTRL_DEST"))->text(4), QStringLiteral("Depth"));
    dest->setText(4, before);
    EXPECT_EQ(before, QStringLiteral("InsA-P1"));
}
