/*
 * Checks that the rows of a parameter table take the names of the effect an instrument reports as
 * current. Each test builds a device from a small XML and a small INI file, sets which type bytes
 * the fake instrument answers with, calls changeTableTexts and reads the rows back. A call sends a
 * request for the type at an address; the reply's two bytes select the section whose value
 * matches, and its edits rename rows. Ports and clock are in-process, so a request nobody answers
 * costs only virtual time. The table keeps its texts between calls, so the order of calls within a
 * test matters.
 */
#include "DeviceTable.h"
#include "EffectParameterNames.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Section values are the two type bytes in hex, so a reply of 02 00 selects "0200". An edit with
// index n names row first + n - 1. The data holds the odd cases too: indexes 0 and 17 outside the
// 16 rows, an include of a template that does not exist, and a template that includes itself.
const char* const Templates = R"(<Device><section name="Effects Parameters">
  <template name="TemplateReverb">
    <edit index="1" title="Reverb Time"/><edit index="2" title="Diffusion"/><edit index="3" title="Initial Delay"/>
    <col/><edit index="16" title="Last"/>
  </template>
  <template name="Outer"><header title="Inner"/><include template="TemplateReverb"/><edit index="4" title="Four"/></template>
  <template name="Loop"><include template="Loop"/><edit index="5" title="Five"/></template>
  <section value="0100"><include template="TemplateReverb"/></section>
  <section value="0200"><header title="Delay"/><edit index="1" title="Time L"/><edit index="2" title="Time R"/>
    <edit index="0" title="Zero"/><edit index="17" title="Seventeen"/></section>
  <section value="0940"><header title="Distortion"/><include template="Outer"/><edit index="2" title="Own"/><include template="Missing"/></section>
  <section value="0A00"><include template="Loop"/></section>
</section></Device>)";

// A device that knows only the templates and table of the test.
class TemplateDevice : public MidiDevice
{
public:
    TemplateDevice() : MidiDevice(QStringLiteral("MO"), 10) {}
    Sysex* createSysex() override { return new MotifSysex; }
};

struct Fixture {
    QTemporaryDir dir;
    TemplateDevice motif;
    InjectInPort in;
    RecordingOutPort out;
    // An address absent from this map gets no reply, which is how a test makes a request time out.
    QMap<unsigned, QByteArray> types; // address -> type bytes the instrument reports
    Fixture()
    {
        const QString xml = dir.filePath(QStringLiteral("t.xml"));
        QFile f(xml);
        f.open(QIODevice::WriteOnly);
        f.write(Templates);
        // Closing writes the buffered data out; loadXml opens the file by its path and would
        // otherwise find it incomplete.
        f.close();
        motif.loadXml(xml);
        QByteArray ini = ";T\r\n[CTRL_DEST]\r\nTotal=36\r\n";
        // Rows 0 to 3 read "x", rows 4 to 19 "InsA-P1" to "InsA-P16", rows 20 to 35 "InsB-P1" to
        // "InsB-P16". Row 12, for example, is InsA-P9, since 12 - 3 = 9.
        for (int i = 0; i < 36; ++i)
            ini += QByteArray::number(i) + "=" + (i < 4 ? QByteArray("x") : i < 20 ? "InsA-P" + QByteArray::number(i - 3) : "InsB-P" + QByteArray::number(i - 19)) + "\r\n";
        const QString path = dir.filePath(QStringLiteral("t.ini"));
        QFile g(path);
        g.open(QIODevice::WriteOnly);
        g.write(ini);
        g.close();
        motif.loadIni(path);
        motif.setPorts(&in, &out);
        // Plays the instrument: it parses what was sent and, for a parameter request to a known
        // address, injects a parameter change with the same three address bytes, the type bytes
        // and the closing F7.
        out.responder = [this](const QByteArray& sent) {
            const MotifSysex m = MotifSysex::fromBytes(sent);
            if (m.kind() == Sysex::ParameterRequest && types.contains(m.address())) {
                MotifSysex reply;
                reply.setBytes(hexBytes("F0 43 10 7F 00") + QByteArray(1, char(m.address() >> 16)) + QByteArray(1, char(m.address() >> 8))
                    + QByteArray(1, char(m.address())) + types.value(m.address()) + QByteArray(1, char(0xF7)));
                in.inject(reply.bytes());
            }
        };
    }
    QString row(int i) { return motif.getTable(QStringLiteral("CTRL_DEST"))->text(i); }
};

} // namespace

TEST(EffectParameterNames, RenamesRowsAfterTheCurrentEffect)
{
    // Declared before the fixture so that it is destroyed after it.
    VirtualTime time;
    Fixture f;
    f.types[0x400300] = hexBytes("01 00");
    f.types[0x400400] = hexBytes("02 00");
    EffectParameterNames::changeTableTexts(&f.motif, QStringLiteral("CTRL_DEST"), 0x400300, QStringLiteral("InsA"), 4, 16);
    EffectParameterNames::changeTableTexts(&f.motif, QStringLiteral("CTRL_DEST"), 0x400400, QStringLiteral("InsB"), 20, 16);
    EXPECT_EQ(f.out.sent.first(), hexBytes("F0 43 30 7F 00 40 03 00 F7"));
    EXPECT_EQ(f.row(4), QStringLiteral("InsA-Reverb Time"));
    EXPECT_EQ(f.row(5), QStringLiteral("InsA-Diffusion"));
    EXPECT_EQ(f.row(6), QStringLiteral("InsA-Initial Delay"));
    // The reverb template has no index 9, so row 4 + 9 - 1 = 12 keeps the text from the INI file.
    EXPECT_EQ(f.row(12), QStringLiteral("InsA-P9"));
    // Index 16 reaches the last row of the range, 4 + 16 - 1 = 19. The InsB call has already run,
    // and its index 0 would have landed on this same row (20 + 0 - 1) had it not been ignored.
    EXPECT_EQ(f.row(19), QStringLiteral("InsA-Last"));
    EXPECT_EQ(f.row(20), QStringLiteral("InsB-Delay:Time L"));
    EXPECT_EQ(f.row(21), QStringLiteral("InsB-Delay:Time R"));
    EXPECT_EQ(f.row(22), QStringLiteral("InsB-P3")); // indexes 0 and 17 name nothing
    EXPECT_EQ(f.row(3), QStringLiteral("x"));
}

TEST(EffectParameterNames, HeadersStayInTheirElementAndLaterNamesWin)
{
    VirtualTime time;
    Fixture f;
    f.types[0x460300] = hexBytes("09 40");
    EffectParameterNames::changeTableTexts(&f.motif, QStringLiteral("CTRL_DEST"), 0x460300, QStringLiteral("InsA"), 4, 16);
    // This name comes through two includes, Outer and then TemplateReverb, and carries neither
    // "Inner:" nor "Distortion:".
    EXPECT_EQ(f.row(4), QStringLiteral("InsA-Reverb Time")); // no header reaches an included template
    EXPECT_EQ(f.row(5), QStringLiteral("InsA-Distortion:Own")); // named after the include: wins
    EXPECT_EQ(f.row(7), QStringLiteral("InsA-Inner:Four"));
}

TEST(EffectParameterNames, NothingChangesWithoutReplySectionOrTable)
{
    VirtualTime time;
    Fixture f;
    f.types[0x400300] = hexBytes("01 00");
    EffectParameterNames::changeTableTexts(&f.motif, QStringLiteral("CTRL_DEST"), 0x400300, QStringLiteral("InsA"), 4, 16);
    // The renamed text is the starting point of the steps below: each must leave it alone, not put
    // "InsA-P1" back.
    ASSERT_EQ(f.row(4), QStringLiteral("InsA-Reverb Time"));

    f.types[0x400300] = hexBytes("00 00"); // Thru: no section
    EffectParameterNames::changeTableTexts(&f.motif, QStringLiteral("CTRL_DEST"), 0x400300, QStringLiteral("InsA"), 4, 16);
    EXPECT_EQ(f.row(4), QStringLiteral("InsA-Reverb Time"));

    f.types.clear(); // no reply
    EffectParameterNames::changeTableTexts(&f.motif, QStringLiteral("CTRL_DEST"), 0x400300, QStringLiteral("InsA"), 4, 16);
    EXPECT_EQ(f.row(4), QStringLiteral("InsA-Reverb Time"));
    // The third request goes out once the two before it have crossed the
    // cable; then its time-out runs whole.
    EXPECT_EQ(time.clock.nowUs(), 2 * cableUs(9) + 500 * 1000);

    // This type has a section and gets a reply, so only the unknown table name can stop the
    // rename.
    f.types[0x400300] = hexBytes("02 00");
    EffectParameterNames::changeTableTexts(&f.motif, QStringLiteral("NO_TABLE"), 0x400300, QStringLiteral("InsA"), 4, 16);
    EXPECT_EQ(f.row(4), QStringLiteral("InsA-Reverb Time"));

    // A template that includes itself ends.
    f.types[0x400300] = hexBytes("0A 00");
    EffectParameterNames::changeTableTexts(&f.motif, QStringLiteral("CTRL_DEST"), 0x400300, QStringLiteral("InsA"), 4, 16);
    // The include stands before the edit in the template, so index 5 is reached only if the inner
    // include returns and reading goes on: row 4 + 5 - 1 = 8.
    EXPECT_EQ(f.row(8), QStringLiteral("InsA-Five"));
}
