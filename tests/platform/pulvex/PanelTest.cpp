/*
 * Builds panels from XML layouts, moves their controls as a user or an instrument would, and
 * checks the bytes sent, the values shown and the geometry. The PanelTest fixture writes a table,
 * an effects file and a layout to a temporary directory, loads them into one Motif and joins that
 * to an injecting input and a recording output. Tests load a section, pass messages made by bulk()
 * or change() to the panel, act on a control and compare sentHex() with the expected bytes. The
 * shape and display fixtures add layouts of their own after the base set-up, and the last test
 * expands layout templates without a panel.
 */
#include "BankMenu.h"
#include "BankSelectDlg.h"
#include "ColorManager.h"
#include "DeviceTable.h"
#include "ItemList.h"
#include "MidiButton.h"
#include "MidiCheckBox.h"
#include "MidiClient.h"
#include "MidiEdit.h"
#include "MidiGraph.h"
#include "MidiPatchEdit.h"
#include "MidiRangeEdit.h"
#include "MidiStringEdit.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "Panel.h"
#include "PanelDlg.h"
#include "PanelLayout.h"
#include "PianoKeyboard.h"
#include "TabPanel.h"
#include "TestSupport.h"
#include "ToolButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStringList>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>

namespace {

// The owner window side of the panels, as an editor window would be.
class TestOwner : public MidiClient, public PanelOwner
{
public:
    explicit TestOwner(MidiDevice* d) : device(d) {}
    MidiDevice* panelDevice() const override { return device; }
    void onPanelMessage(int message, const QVariant& first, const QVariant& second) override
    {
        // The first argument carries the panel inside a QVariant; it is unpacked here so that
        // tests can compare plain pointers.
        messages.append({message, AbstractPanel::fromVariant(first), second});
    }
    void OnLoadPanel(Panel* panel) override
    {
        // The rename is done from inside the load call, with the panel's combos still to be
        // judged: a test can then check that they show the new text of row 1 and not the one from
        // the file.
        loaded.append(panel->internalName());
        if (renameOnLoad)
            if (DeviceTable* t = device->getTable(QStringLiteral("DEST")))
                t->setText(1, QStringLiteral("Renamed"));
    }
    struct Message {
        int id;
        AbstractPanel* panel;
        QVariant second;
    };
    MidiDevice* device;
    QList<Message> messages;
    QStringList loaded;
    // Off by default, because the rename changes the table in the Motif that the whole test
    // shares.
    bool renameOnLoad = false;
};

// In FILT the values leave gaps (BPF is value 4 at position 2, thru is value 21 at position 3), so
// a control that mixed up value and position would fail. FXTYPES is written in hex, SET in
// decimal: 63,08 is the bank 0x3F08 that the patch tests use.
const char* kTable =
    "[DEST]\r\nTotal=3\r\n0=off\r\n1=Volume\r\n2=Pan\r\n"
    "[FILT]\r\nTotal=4\r\nSize=1\r\n0=0,LPF\r\n1=1,HPF\r\n2=4,BPF\r\n3=21,thru\r\n"
    "[FXTYPES]\r\nTotal=3\r\nSize=2\r\nHex=1\r\n0=00,00,Off\r\n1=7E,00,Reverb|Hall 1\r\n2=7E,43,Reverb|Canyon\r\n"
    "[SET]\r\nTotal=2\r\nSize=2\r\n0=63,08,USER1\r\n1=63,09,USER2\r\n";

// Every kind of control and marker, with placeholders and enabling rules.
const char* kLayout =
    "<section title=\"TestEditor\">\r\n"
    "<section name=\"T:Main\" title=\"Main\">\r\n"
    "  <header title=\"Group\"/>\r\n"
    "  <edit title=\"Volume\" address=\"400010\" offset=\"-64\" metric=\"dB\"/>\r\n"
    "  <edit title=\"Wide\" address=\"400012\" size=\"2\" max=\"300\"/>\r\n"
    "  <edit title=\"Detune\" address=\"400014\" size=\"2\" nibbles=\"1\" max=\"255\"/>\r\n"
    "  <combo title=\"Mode\" address=\"400016\" items=\"one|two|three\"/>\r\n"
    "  <combo title=\"Filter\" address=\"400017\" items=\"FILT\"/>\r\n"
    "  <edit title=\"Cutoff\" address=\"400018\" enable=\"Filter\" enable_values=\"0|1|2\"/>\r\n"
    "  <edit title=\"Gain\" address=\"400019\" enable=\"Mode\"/>\r\n"
    "  <col/>\r\n"
    "  <check title=\"Part Sw\" address=\"360060\" size=\"4\" bit=\"3\"/>\r\n"
    "  <check title=\"Hold\" address=\"400011\"/>\r\n"
    "  <combo title=\"Channel\" address=\"320000\" items=\"1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16\" bits=\"4\" bit=\"0\"/>\r\n"
    "  <check title=\"MIDI\" address=\"320000\" bit=\"4\"/>\r\n"
    "  <string title=\"Name\" address=\"407000\" chars=\"4\"/>\r\n"
    "  <range title=\"Key Range\" low=\"400020\" high=\"400021\" note=\"1\"/>\r\n"
    "  <patch title=\"&Number\" banks=\"SET\" no_names=\"1\"/>\r\n"
    "  <patch title=\"Voice\" address=\"400030\" banks=\"SET\"/>\r\n"
    "  <eg title=\"Env\" nodes=\"Init;INIT; ;address=40002A default=0|Attack;ATK;address=40002B default=0;address=40002C default=127|\"/>\r\n"
    "  <br height=\"2\"/><sep width=\"10\"/><p/><label title=\"Text\"/>\r\n"
    "  <button title=\"E&amp;ffects...\" section=\"T:Dialog\"/>\r\n"
    "  <edit title=\"Unknown\" address=\"------\"/>\r\n"
    "  <check title=\"Mute\" mute=\"1\" part=\"1x\"/>\r\n"
    "  <combo title=\"Reverb\" address=\"400100\" size=\"2\" items=\"FXTYPES\" section=\"Effects Parameters\" subsection=\"hex\"/>\r\n"
    "  <button title=\"Edit...\" section=\"Effects Parameters\" subsection=\"hex\" flag=\"insfx\"/>\r\n"
    "  <combo title=\"Dest\" address=\"400050\" items=\"DEST\"/>\r\n"
    "  <unknown title=\"Skipped\"/>\r\n"
    "</section>\r\n"
    "<section name=\"T:Page\" title=\"xx\" center=\"1\" selectable=\"1\" width=\"45\">\r\n"
    "  <combo title=\"Wave\" address=\"41xx03\" size=\"2\" items=\"FILT\" min=\"1\"/>\r\n"
    "  <check title=\"Sw\" address=\"360060\" size=\"4\" bit=\"1x\"/>\r\n"
    "  <tab title=\"General\"><edit title=\"Level\" address=\"37xx0D\"/><sep width=\"2\"/></tab>\r\n"
    "  <tab title=\"Pitch\"><edit title=\"Coarse\" address=\"376x0E\"/></tab>\r\n"
    "  <button title=\"Open\" section=\"T:Dialog\" toolwindow=\"1\"/>\r\n"
    "</section>\r\n"
    "<section name=\"T:Tabs\" title=\"xx\">\r\n"
    "  <edit title=\"Level\" address=\"37xx0D\"/>\r\n"
    "  <tab title=\"One\"><edit title=\"Level\" address=\"37xx0E\"/><edit title=\"Tall\" address=\"37xx0F\"/></tab>\r\n"
    "  <tab title=\"Two\"><edit title=\"Level\" address=\"37xx10\"/><br/><br/><br/><edit title=\"Pan\" address=\"37xx11\"/></tab>\r\n"
    "  <check title=\"After\" address=\"37xx12\"/>\r\n"
    "  <tab title=\"Three\"><edit title=\"Level\" address=\"37xx13\"/><combo title=\"Wide\" address=\"37xx14\" items=\"a very long choice|b\"/></tab>\r\n"
    "</section>\r\n"
    "<section name=\"T:Dialog\" title=\"Dialog\" copypaste=\"1\">\r\n"
    "  <edit title=\"Volume\" address=\"400010\" offset=\"-64\"/>\r\n"
    "  <edit title=\"Level\" address=\"37xx0D\"/>\r\n"
    "</section>\r\n"
    "</section>\r\n";

// The value of a section is the effect type as four hex digits, the key that
// PanelLayout::effectKey() makes. An index is a parameter number, turned into an address relative
// to the type's own: number 14 is 28 bytes on. Density has no index, and the Dry/Wet control is
// bound to the insfx condition, so both are cases of their own in the effect dialog test.
const char* kEffects =
    "<section name=\"Effects Parameters\">\r\n"
    "<template name=\"EQ\"><header title=\"Equalizer\"/><edit title=\"Low Gain\" index=\"14\" size=\"2\"/></template>\r\n"
    "<template name=\"Rev\"><edit title=\"Reverb Time\" index=\"1\" size=\"2\"/><edit title=\"Diffusion\" index=\"2\" size=\"2\"/>"
    "<include template=\"EQ\"/><combo title=\"Dry/Wet Balance\" index=\"10\" size=\"2\" items=\"one|two\" condition=\"insfx\"/>"
    "<edit title=\"Density\" size=\"2\"/></template>\r\n"
    "<section value=\"7E00\" title=\"Hall 1\"><include template=\"Rev\"/></section>\r\n"
    "<section value=\"7E43\" title=\"Canyon\"><edit title=\"Own Time\" index=\"1\" size=\"2\"/><include template=\"Rev\"/>"
    "<edit title=\"Index17\" index=\"17\" size=\"2\"/></section>\r\n"
    "</section>\r\n";

class PanelTest : public ::testing::Test
{
protected:
    // A failed ASSERT leaves SetUp at once, and the test body is then not run, so no test meets a
    // Motif with half its files.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(motif.loadIni(write("table.ini", kTable)));
        ASSERT_TRUE(motif.loadXml(write("effects.xml", kEffects)));
        ASSERT_TRUE(motif.loadXml(write("layout.xml", kLayout)));
        motif.setPorts(&in, &out);
    }

    // The file is closed when f goes out of scope on return, so the loader that gets the path
    // finds the whole text. The text ends at its first zero byte.
    QString write(const char* name, const char* text)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }

    // An index of -1 stands for a section opened without a page number. The load is checked with
    // EXPECT because ASSERT needs a function that returns void; on failure the caller still gets
    // the panel object.
    std::unique_ptr<Panel> load(const QString& section, int index = -1)
    {
        auto p = std::make_unique<Panel>(&owner);
        EXPECT_TRUE(p->loadSection(section, index));
        return p;
    }

    // The instrument answers parameter requests of these parameters.
    struct Held {
        unsigned int address;
        int size;
        int value;
    };
    // The answer has the form of a parameter change, and requests for addresses not in the list
    // stay unanswered. The list is captured by value, so callers may pass a temporary. A later
    // call replaces the earlier responder.
    void answerRequests(const QList<Held>& held)
    {
        out.responder = [this, held](const QByteArray& bytes) {
            const MotifSysex m = MotifSysex::fromBytes(bytes);
            for (const Held& h : held)
                if (m.kind() == Sysex::ParameterRequest && m.address() == h.address)
                    in.inject(change(h.address, h.size, h.value).bytes());
        };
    }

    QStringList sentHex() const
    {
        QStringList out;
        // The local out hides the recording port of the same name, hence this->out.
        for (const QByteArray& b : this->out.sent)
            out.append(hexText(b));
        return out;
    }

    static MotifSysex bulk(unsigned int address, const char* data)
    {
        MotifSysex m;
        m.prepareBulkDump(address, QString::fromLatin1(data));
        return m;
    }
    // The size is the number of data bytes, seven bits in each: size 2 with value 200 gives 01 48.
    static MotifSysex change(unsigned int address, int size, int value)
    {
        MotifSysex m;
        m.prepareParameterChange(MidiParam(address, size), value);
        return m;
    }

    // Members are destroyed in reverse order, so the owner goes before the ports and the Motif it
    // points to. Panels held in a test's local variables go before all of these.
    VirtualTime time;
    QTemporaryDir dir;
    Motif motif;
    InjectInPort in;
    RecordingOutPort out;
    TestOwner owner{&motif};
};

TEST_F(PanelTest, BuildsEveryControlKindWithTitlesAsWritten)
{
    auto p = load(QStringLiteral("T:Main"));
    struct Case {
        const char* title;
        MidiCtrl::Kind kind;
    } cases[] = {
        {"Volume", MidiCtrl::EditKind}, {"Mode", MidiCtrl::ComboKind}, {"Part Sw", MidiCtrl::CheckKind},
        {"Name", MidiCtrl::StringKind}, {"Key Range", MidiCtrl::RangeKind}, {"&Number", MidiCtrl::PatchKind},
        {"Env", MidiCtrl::GraphKind}, {"E&ffects...", MidiCtrl::ButtonKind}, {"Text", MidiCtrl::LabelKind},
    };
    for (const Case& c : cases) {
        // Look-ups take the title with its ampersand. The layout has a bare one in &Number and an
        // escaped one in the effects button, and both arrive as a plain ampersand.
        MidiCtrl* ctrl = p->findControl(QString::fromLatin1(c.title));
        ASSERT_NE(ctrl, nullptr) << c.title;
        EXPECT_EQ(ctrl->kind(), c.kind) << c.title;
    }
    EXPECT_EQ(p->findControl(QStringLiteral("Skipped")), nullptr);
    EXPECT_NE(p->getEdit(QStringLiteral("Mode")), nullptr); // combos are edits
    EXPECT_EQ(p->getEdit(QStringLiteral("Part Sw")), nullptr);
    EXPECT_NE(p->getPatchEdit(QStringLiteral("&Number")), nullptr);
    EXPECT_NE(p->getCheckBox(QStringLiteral("Part Sw")), nullptr);
    EXPECT_NE(p->getStringEdit(QStringLiteral("Name")), nullptr);
    EXPECT_EQ(p->getStringEdit(QStringLiteral("Missing")), nullptr);
    // The number counts further controls of the same title from 0, so 1 asks for a second Volume,
    // which this section does not have.
    EXPECT_EQ(p->getEdit(QStringLiteral("Volume"), 1), nullptr);
    // The name a panel reports is its section and index joined by a bar, here with -1 for no
    // index.
    EXPECT_EQ(p->internalName(), QStringLiteral("T:Main|-1"));
    EXPECT_EQ(p->title(), QStringLiteral("Main"));
    EXPECT_EQ(owner.loaded, QStringList{QStringLiteral("T:Main|-1")});
    EXPECT_FALSE(Panel(&owner).loadSection(QStringLiteral("T:None"), -1));
}

TEST_F(PanelTest, MovingAControlSendsItsExactParameterChange)
{
    auto p = load(QStringLiteral("T:Main"));
    // Values the controls know (a control that knows none sends nothing).
    MotifSysex block = bulk(0x400000, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 50 00 02 10 08 05 01 04 10 00 00 00 00 00 00 00 "
                                      "00 00 00 00 00 00 00 00 00 00 00 01 7F 00 00 00 3F 08 07 00 00 00 00 00 00 00 00 00 00 00 00 00");
    // The block starts at 0x400000, so byte n belongs to address 0x400000 + n: 50 at offset 0x10
    // is Volume, 02 10 at 0x12 is Wide, 3F 08 07 at 0x30 is Voice.
    p->OnSysex(&block);
    MotifSysex name = bulk(0x407000, "5A 7A 7A 7A");
    p->OnSysex(&name);
    // The bit switches share parameters whose other bits must be kept.
    p->OnSysex(std::make_unique<MotifSysex>(change(0x360060, 4, 0x80001)).get());
    // 0x23 is bit 5 plus 3 in the low four bits. Setting the channel to 9 must replace only the
    // low four: 0x20 + 9 = 0x29. The MIDI case then sends 0x29 again, since bit 4 is already
    // clear.
    p->OnSysex(std::make_unique<MotifSysex>(change(0x320000, 1, 0x23)).get());
    // Whatever reading the values may have sent does not count as the result of a move.
    out.sent.clear();
    struct Case {
        const char* what;
        std::function<bool()> act;
        const char* expected;
    } cases[] = {
        {"edit", [&] { return p->getEdit(QStringLiteral("Volume"))->changeValue(70); }, "F0 43 10 7F 00 40 00 10 46 F7"},
        {"two bytes", [&] { return p->getEdit(QStringLiteral("Wide"))->changeValue(200); }, "F0 43 10 7F 00 40 00 12 01 48 F7"},
        {"nibbles", [&] { return p->getEdit(QStringLiteral("Detune"))->changeValue(0x85); }, "F0 43 10 7F 00 40 00 14 08 05 F7"},
        {"combo row", [&] {
             // A pick by the user is signalled by activated with the row number, which a change of
             // index from code does not emit. Row 2 of the filter table holds value 4, and 04 is
             // what must go out.
             emit p->getEdit(QStringLiteral("Filter"))->comboBox()->activated(2);
             return true;
         }, "F0 43 10 7F 00 40 00 17 04 F7"},
        {"bit of four bytes", [&] { return p->getCheckBox(QStringLiteral("Part Sw"))->changeValue(1); }, "F0 43 10 7F 00 36 00 60 00 20 00 09 F7"},
        {"bit field", [&] { return p->getEdit(QStringLiteral("Channel"))->changeValue(9); }, "F0 43 10 7F 00 32 00 00 29 F7"},
        {"bit", [&] { return p->getCheckBox(QStringLiteral("MIDI"))->changeValue(0); }, "F0 43 10 7F 00 32 00 00 29 F7"},
        {"range", [&] { return static_cast<MidiRangeEdit*>(p->findControl(QStringLiteral("Key Range")))->changeHigh(96); }, "F0 43 10 7F 00 40 00 21 60 F7"},
    };
    // The cases run in order on one panel and build on each other: the MIDI switch starts from the
    // parameter value that the Channel case left. In the four-byte case 0x80001 is 00 20 00 01 in
    // seven-bit bytes, and setting bit 3 makes the last byte 09 while the 20 stays.
    for (const Case& c : cases) {
        out.sent.clear();
        c.act();
        EXPECT_EQ(sentHex(), QStringList{QString::fromLatin1(c.expected)}) << c.what;
    }
    // The combo row's value, not its position, is sent; the bit field kept
    // bits 4 and 5 beside the channel until the MIDI switch cleared bit 4.
    out.sent.clear();
    // Each character is a parameter of its own, so four messages go out. The text is filled up
    // with blanks to the field's four characters: 41 62 20 20. The name read before was 5A 7A 7A
    // 7A, so each of them changes.
    p->getStringEdit(QStringLiteral("Name"))->changeText(QStringLiteral("Ab"));
    EXPECT_EQ(sentHex(), (QStringList{"F0 43 10 7F 00 40 70 00 41 F7", "F0 43 10 7F 00 40 70 01 62 F7", "F0 43 10 7F 00 40 70 02 20 F7",
                                      "F0 43 10 7F 00 40 70 03 20 F7"}));
    out.sent.clear();
    // A patch takes three addresses in a row from the control's own: the two halves of the bank
    // number, 3F and 09, then the program 05. The first half is sent although it was 3F before.
    p->getPatchEdit(QStringLiteral("Voice"))->changePatch(Patch(0x3F09, 5), true);
    EXPECT_EQ(sentHex(), (QStringList{"F0 43 10 7F 00 40 00 30 3F F7", "F0 43 10 7F 00 40 00 31 09 F7", "F0 43 10 7F 00 40 00 32 05 F7"}));
}

TEST_F(PanelTest, BulkBlocksAndParameterChangesUpdateControlsWithoutSending)
{
    auto p = load(QStringLiteral("T:Main"));
    MotifSysex block = bulk(0x400000, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 50 00 02 10 08 05 01 04 10 00 00 00 00 00 00 00 "
                                      "00 00 00 00 00 00 00 00 00 00 00 01 7F 00 00 00 3F 08 07 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_TRUE(p->OnSysex(&block));
    EXPECT_TRUE(out.sent.isEmpty());
    EXPECT_EQ(p->getEdit(QStringLiteral("Volume"))->value(), 0x50);
    // The shown number is the value plus the layout's offset: 0x50 is 80, and 80 - 64 = 16.
    EXPECT_EQ(p->getEdit(QStringLiteral("Volume"))->text(), QStringLiteral("16 dB"));
    // Two seven-bit bytes 02 10 give 2 * 128 + 16 = 272, whereas the nibble pair 08 05 in the next
    // check gives 8 * 16 + 5 = 133.
    EXPECT_EQ(p->getEdit(QStringLiteral("Wide"))->value(), 2 * 128 + 0x10);
    EXPECT_EQ(p->getEdit(QStringLiteral("Detune"))->value(), 0x85);
    EXPECT_EQ(p->getEdit(QStringLiteral("Mode"))->text(), QStringLiteral("two"));
    // The byte is 04, which is the value of BPF and not the fourth row.
    EXPECT_EQ(p->getEdit(QStringLiteral("Filter"))->text(), QStringLiteral("BPF"));
    auto* range = static_cast<MidiRangeEdit*>(p->findControl(QStringLiteral("Key Range")));
    // Both ends are 0 in the block, and note 0 is named C-2.
    EXPECT_EQ(range->text(), QStringLiteral("C-2 - C-2"));
    EXPECT_EQ(p->getPatchEdit(QStringLiteral("Voice"))->patch(), Patch(0x3F08, 7));
    auto* env = static_cast<MidiGraph*>(p->findControl(QStringLiteral("Env")));
    // The first point's level is at 0x40002A; the second point's time is at 0x40002B and its level
    // at 0x40002C. The block holds 00 01 7F there.
    EXPECT_EQ(env->levelOf(0), 0);
    EXPECT_EQ(env->timeOf(1), 1);
    EXPECT_EQ(env->levelOf(1), 0x7F);

    MotifSysex one = change(0x400016, 1, 2);
    // OnSysex tells whether a control of the panel took the message, so the change to 0x500000
    // below, which no control is bound to, returns false.
    EXPECT_TRUE(p->OnSysex(&one));
    EXPECT_EQ(p->getEdit(QStringLiteral("Mode"))->text(), QStringLiteral("three"));
    EXPECT_EQ(p->getEdit(QStringLiteral("Volume"))->value(), 0x50);
    MotifSysex other = change(0x500000, 1, 2);
    EXPECT_FALSE(p->OnSysex(&other));
    // The dump is longer than the field: only the first four of the ten characters are shown.
    MotifSysex name = bulk(0x407000, "41 62 63 64 20 20 20 20 20 20");
    p->OnSysex(&name);
    EXPECT_EQ(p->getStringEdit(QStringLiteral("Name"))->text(), QStringLiteral("Abcd"));
    EXPECT_TRUE(out.sent.isEmpty());
}

TEST_F(PanelTest, PagesReplaceTheIterationPlaceholders)
{
    TabPanel tabs(&owner);
    tabs.init(nullptr, QStringLiteral("Pages"), QPoint(0, 0), 300);
    for (int i = 0; i < 4; ++i) {
        tabs.addPanel(QStringLiteral("T:Page"), i, 60, 19, 23, QString(), 0);
        tabs.addSep(1);
    }
    tabs.fit();
    // The panel starts on its first tab; the pages share one tab choice, so selecting a tab later
    // moves page 2 as well.
    tabs.selectTab(0);
    ASSERT_EQ(tabs.panelCount(), 4);
    Panel* page = tabs.panel(2);
    // The placeholder in a title becomes the index plus one, for people who count from 1; in an
    // address it is the index itself.
    EXPECT_EQ(page->title(), QStringLiteral("3"));
    EXPECT_EQ(tabs.panel(0)->title(), QStringLiteral("1"));
    EXPECT_EQ(page->internalName(), QStringLiteral("T:Page|2"));
    // Two x take the index as two hex digits, so 41xx03 on page 2 is 0x410203; a single x takes
    // one digit, so 376x0E is 0x37620E.
    EXPECT_EQ(page->getEdit(QStringLiteral("Wave"))->param().address(), 0x410203u);
    EXPECT_EQ(page->getEdit(QStringLiteral("Level"))->param().address(), 0x37020Du);
    EXPECT_EQ(page->getEdit(QStringLiteral("Coarse"))->param().address(), 0x37620Eu);
    // The bit number is filled in the same way and read as hex: 1x becomes 12, which is 18.
    EXPECT_EQ(page->getCheckBox(QStringLiteral("Sw"))->bit(), 18);
    EXPECT_EQ(tabs.panel(3)->getEdit(QStringLiteral("Level"))->param().address(), 0x37030Du);
    EXPECT_EQ(page->tabTitles(), (QStringList{"General", "Pitch"}));
    tabs.selectTab(1);
    EXPECT_EQ(page->currentTab(), 1);

    // The wave list leaves out its first row; a block of page 2 reaches page 2 only.
    EXPECT_EQ(page->getEdit(QStringLiteral("Wave"))->itemTexts(), (QStringList{"HPF", "BPF", "thru"}));
    // Wave lies at offset 3 and is two bytes long: 00 15 is 21, the value of thru. Page 1 has its
    // Wave at 0x410103 and must stay unknown, which shows as -1.
    MotifSysex wave = bulk(0x410200, "01 00 00 00 15");
    EXPECT_TRUE(tabs.OnSysex(&wave));
    EXPECT_EQ(page->getEdit(QStringLiteral("Wave"))->text(), QStringLiteral("thru"));
    EXPECT_EQ(tabs.panel(1)->getEdit(QStringLiteral("Wave"))->value(), -1);

    // Head clicks select a page; a context menu asks the owner.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tabs.panel(1)->head(), &press);
    // No page was selected before, so the first click gives a single message.
    ASSERT_EQ(owner.messages.size(), 1);
    EXPECT_EQ(owner.messages.at(0).id, PanelSelectedMessage);
    EXPECT_EQ(owner.messages.at(0).panel, tabs.panel(1));
    EXPECT_TRUE(owner.messages.at(0).second.toBool());
    QCoreApplication::sendEvent(tabs.panel(2)->head(), &press);
    // A click on another page gives two messages: first the old page is told off with false, then
    // the new one is selected with true.
    ASSERT_EQ(owner.messages.size(), 3);
    EXPECT_FALSE(owner.messages.at(1).second.toBool());
    EXPECT_EQ(owner.messages.at(2).panel, tabs.panel(2));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
    QCoreApplication::sendEvent(tabs.panel(2), &menu);
    ASSERT_EQ(owner.messages.size(), 4);
    EXPECT_EQ(owner.messages.at(3).id, PanelContextMenuMessage);
    EXPECT_EQ(owner.messages.at(3).panel, tabs.panel(2));
}

TEST_F(PanelTest, APageAfterTheFirstBuildsATabWhenShownOrLookedUpInItsPlace)
{
    TabPanel tabs(&owner);
    tabs.init(nullptr, QStringLiteral("Pages"), QPoint(0, 0), 300);
    for (int i = 0; i < 3; ++i)
        tabs.addPanel(QStringLiteral("T:Tabs"), i, 60, 19, 23, QString(), 0);
    tabs.fit();
    tabs.selectTab(0);
    // Shown for real and the events run, so that layouts are worked out before sizes and positions
    // are compared.
    tabs.show();
    QCoreApplication::processEvents();
    Panel* first = tabs.panel(0);
    Panel* page = tabs.panel(2);
    // The outer geometry and that of the pages, taken now and compared again once the late tabs
    // are built: building them must not move or resize anything.
    const auto sizes = [&] {
        QList<QRect> out{tabs.geometry()};
        for (int i = 0; i < tabs.panelCount(); ++i)
            out << tabs.panel(i)->geometry();
        return out;
    };
    const QList<QRect> before = sizes();
    // The first page has every tab; a later one the tab shown, in the
    // room the first's tabs take.
    for (int t = 0; t < 3; ++t)
        EXPECT_TRUE(first->isTabBuilt(t)) << t;
    EXPECT_TRUE(page->isTabBuilt(0));
    EXPECT_FALSE(page->isTabBuilt(1));
    EXPECT_FALSE(page->isTabBuilt(2));
    EXPECT_EQ(page->height(), first->height());

    // Look-ups count in the layout's order and build only the tab they
    // reach.
    ASSERT_NE(page->getEdit(QStringLiteral("Level"), 2), nullptr);
    EXPECT_EQ(page->getEdit(QStringLiteral("Level"), 2)->param().address(), 0x370210u);
    EXPECT_TRUE(page->isTabBuilt(1));
    EXPECT_FALSE(page->isTabBuilt(2));
    // After stands in the layout between Two and Three, so it is found without building Three.
    ASSERT_NE(page->getCheckBox(QStringLiteral("After")), nullptr);
    EXPECT_FALSE(page->isTabBuilt(2));
    // A title that is nowhere must give null without building the tab that is still missing.
    EXPECT_EQ(page->getEdit(QStringLiteral("Nothing")), nullptr);
    EXPECT_FALSE(page->isTabBuilt(2));
    ASSERT_NE(page->getEdit(QStringLiteral("Wide")), nullptr);
    EXPECT_EQ(page->getEdit(QStringLiteral("Wide"))->param().address(), 0x370214u);
    EXPECT_TRUE(page->isTabBuilt(2));

    // Shown, a tab stands where the first page's does, its controls in the
    // order of the layout.
    tabs.selectTab(2);
    QCoreApplication::processEvents();
    tabs.selectTab(1);
    QCoreApplication::processEvents();
    // The two later pages come to their tabs by different roads: the middle one by having them
    // shown, Three before Two, and the last one by look-ups. Both must end up the same as the
    // first page.
    Panel* middle = tabs.panel(1);
    for (int t = 0; t < 3; ++t)
        EXPECT_TRUE(middle->isTabBuilt(t)) << t;
    for (Panel* p : {middle, page}) {
        ASSERT_EQ(p->controls().size(), first->controls().size());
        for (int i = 0; i < first->controls().size(); ++i) {
            // All pages are made from the same layout elements, so equal elements at equal
            // positions in the list prove the order.
            EXPECT_EQ(p->controls().at(i)->element(), first->controls().at(i)->element()) << i;
            // (The pages share out the panel's width to a pixel.)
            EXPECT_EQ(p->controls().at(i)->pos(), first->controls().at(i)->pos()) << i;
            EXPECT_EQ(p->controls().at(i)->height(), first->controls().at(i)->height()) << i;
        }
    }
    EXPECT_EQ(sizes(), before);
    // The keyboard reaches a tab built late where the layout has it: each
    // page's fields in the first page's order, page after page.
    const auto focusOrder = [&](Panel* p) {
        // Walks the focus ring once round, from the tab panel back to itself, and notes the index
        // of the control that holds each field the Tab key stops at. A control with several fields
        // appears once for each. The continue goes on to the loop's condition, so the walk still
        // ends at the tab panel.
        QList<int> out;
        QWidget* w = &tabs;
        do {
            w = w->nextInFocusChain();
            if (!(w->focusPolicy() & Qt::TabFocus) || !p->isAncestorOf(w))
                continue;
            for (int i = 0; i < p->controls().size(); ++i)
                if (p->controls().at(i)->isAncestorOf(w))
                    out << i;
        } while (w != &tabs);
        return out;
    };
    // Two empty lists would be equal, so the first page's must have entries for the comparisons to
    // mean anything.
    EXPECT_FALSE(focusOrder(first).isEmpty());
    EXPECT_EQ(focusOrder(middle), focusOrder(first));
    EXPECT_EQ(focusOrder(page), focusOrder(first));
    QList<Panel*> pagesInFocusOrder;
    for (QWidget* w = tabs.nextInFocusChain(); w != &tabs; w = w->nextInFocusChain())
        for (int i = 0; i < tabs.panelCount(); ++i)
            if ((w->focusPolicy() & Qt::TabFocus) && tabs.panel(i)->isAncestorOf(w) && !pagesInFocusOrder.contains(tabs.panel(i)))
                pagesInFocusOrder << tabs.panel(i);
    EXPECT_EQ(pagesInFocusOrder, (QList<Panel*>{first, middle, page}));
    // Number 3 is the last of the four Level controls; number 4 finds nothing even with every tab
    // built.
    ASSERT_NE(middle->getEdit(QStringLiteral("Level"), 3), nullptr);
    EXPECT_EQ(middle->getEdit(QStringLiteral("Level"), 3)->param().address(), 0x370113u);
    EXPECT_EQ(middle->getEdit(QStringLiteral("Level"), 4), nullptr);
}

// Counts the style changes each widget gets while it lives.
class StyleChangeCounter : public QObject
{
public:
    // A filter on the application sees the events of widgets before they reach them, including
    // widgets made later, so none needs to be registered one by one.
    StyleChangeCounter() { qApp->installEventFilter(this); }
    ~StyleChangeCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++counts[watched];
        // False lets the event go on to its widget; true would keep the style from being taken.
        return false;
    }
    // The keys are used as addresses and not followed, so entries of widgets already gone do no
    // harm. A widget made at a freed address would add to the old count.
    QHash<QObject*, int> counts;
};

TEST_F(PanelTest, ScrollingPagesAreMadeInTheirScrolledViewAndStyledOnce)
{
    // A window with the editors' style sheet, as the pages meet it.
    QWidget window;
    ColorManager colors;
    colors.apply(&window);
    // Made after the style sheet is applied, so the window's own change is not counted. It is also
    // destroyed before the window.
    StyleChangeCounter styled;
    TabPanel tabs(&owner);
    // Set before init and addPanel, because the pages are to be made inside the scrolled view
    // rather than moved there later.
    tabs.setScrollsPages(true);
    tabs.init(&window, QStringLiteral("Pages"), QPoint(0, 0), 120);
    for (int i = 0; i < 4; ++i) {
        tabs.addPanel(QStringLiteral("T:Page"), i, 60, 19, 23, QString(), 0);
        tabs.addSep(1);
    }
    tabs.fit();
    QScrollArea* area = tabs.pageArea();
    ASSERT_NE(area, nullptr);
    QWidget* pages = area->widget();
    ASSERT_NE(pages, nullptr);
    for (int i = 0; i < tabs.panelCount(); ++i)
        EXPECT_EQ(tabs.panel(i)->parentWidget(), pages) << i;
    // Each widget of the pages took the window's style once: none was
    // moved into the window after it was built.
    const QList<QWidget*> widgets = pages->findChildren<QWidget*>();
    // Guards against a loop that checks nothing because no widgets were found.
    ASSERT_GT(widgets.size(), 20);
    for (QWidget* w : widgets)
        EXPECT_LE(styled.counts.value(w), 1) << w->metaObject()->className();
    // The view keeps the panel's width; the pages are wider and scroll.
    EXPECT_EQ(tabs.width(), 120);
    EXPECT_GT(pages->width(), area->width());
    EXPECT_GE(pages->height(), pages->sizeHint().height());
    // The area is taller than the pages by the height of the scroll bar, so the bar does not cover
    // the bottom of a page.
    EXPECT_EQ(area->height(), pages->height() + area->horizontalScrollBar()->sizeHint().height());
}

TEST_F(PanelTest, PagesThatFitTheirWidthDoNotScroll)
{
    QWidget window;
    ColorManager colors;
    colors.apply(&window);
    TabPanel scrolling(&owner);
    TabPanel plain(&owner);
    scrolling.setScrollsPages(true);
    for (TabPanel* tabs : {&scrolling, &plain}) {
        // At 2000 pixels two pages have room to spare, so the panel that may scroll must lay
        // itself out like the one that may not, with no scroll area in between.
        tabs->init(&window, QStringLiteral("Pages"), QPoint(0, 0), 2000);
        for (int i = 0; i < 2; ++i) {
            tabs->addPanel(QStringLiteral("T:Page"), i, 60, 19, 23, QString(), 0);
            tabs->addSep(3);
        }
        tabs->fit();
    }
    EXPECT_EQ(scrolling.pageArea(), nullptr);
    EXPECT_EQ(scrolling.size(), plain.size());
    for (int i = 0; i < 2; ++i) {
        // Without a scroll area the pages are children of the tab panel itself.
        EXPECT_EQ(scrolling.panel(i)->parentWidget(), &scrolling) << i;
        EXPECT_EQ(scrolling.panel(i)->geometry(), plain.panel(i)->geometry()) << i;
    }
}

// How a page lays out what the layout gives it: no empty box, no empty
// strip, a long tab in columns.
class PanelShapeTest : public PanelTest
{
protected:
    void SetUp() override
    {
        // The base fixture makes the directory and the Motif's files that this one adds to. A
        // failed ASSERT in there returns only from the base SetUp, so the lines below still run,
        // but the test body does not.
        PanelTest::SetUp();
        ASSERT_TRUE(motif.loadXml(write("shape.xml",
            "<section title=\"Shape\">\r\n"
            "<section name=\"S:Family\" title=\"Family\">\r\n"
            "  <header title=\"Chorus\"/>\r\n"
            "  <header title=\"Equalizer\"/>\r\n"
            "  <edit title=\"Low Gain\" address=\"400010\"/>\r\n"
            "  <col/>\r\n"
            "  <header title=\"Alone\"/>\r\n"
            "</section>\r\n"
            "<section name=\"S:Page\" title=\"xx\" center=\"1\" selectable=\"1\">\r\n"
            "  <edit title=\"Level\" address=\"37xx0D\"/>\r\n"
            "  <tab title=\"Switches\"><check title=\"One\" address=\"37xx10\" bit=\"0\"/><check title=\"Two\" address=\"37xx10\" bit=\"1\"/>"
            "<sep width=\"8\"/><check title=\"Three\" address=\"37xx10\" bit=\"2\"/></tab>\r\n"
            "  <tab title=\"Other\"><edit title=\"Pan\" address=\"37xx0E\"/></tab>\r\n"
            "</section>\r\n"
            "</section>\r\n")));
    }
    static QStringList emptyBoxes(QWidget* root)
    {
        QStringList out;
        // The search goes through all levels below the box, so one that holds only a layout or
        // spacing counts as empty.
        for (QGroupBox* box : root->findChildren<QGroupBox*>())
            if (box->findChildren<QWidget*>().isEmpty())
                out << box->title();
        return out;
    }
};

TEST_F(PanelShapeTest, AHeadingWithoutControlsOfItsOwnIsATitleNotAnEmptyBox)
{
    std::unique_ptr<Panel> panel = load(QStringLiteral("S:Family"));
    // isVisible and the positions checked below need a panel that is shown and laid out.
    panel->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(emptyBoxes(panel.get()), QStringList{});
    QStringList boxes;
    for (QGroupBox* box : panel->findChildren<QGroupBox*>())
        boxes << box->title();
    // Chorus is followed at once by another header, and Alone by nothing, so neither has a control
    // to frame. Only Equalizer has one, Low Gain, and gets a box.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Equalizer")});
    // The family's name and the lone heading still show, as headings.
    QLabel* family = nullptr;
    QStringList headings;
    for (QLabel* l : panel->findChildren<QLabel*>(QStringLiteral("heading"))) {
        headings << l->text();
        if (l->text() == QLatin1String("Chorus"))
            family = l;
    }
    EXPECT_EQ(headings, (QStringList{"Chorus", "Alone"}));
    ASSERT_NE(family, nullptr);
    EXPECT_TRUE(family->isVisible());
    const QGroupBox* eq = panel->findChild<QGroupBox*>();
    // The label and the box may have different parents, so both positions are mapped to the panel
    // before they are compared.
    EXPECT_LT(family->mapTo(panel.get(), QPoint(0, 0)).y(), eq->mapTo(panel.get(), QPoint(0, 0)).y());
    EXPECT_NE(panel->getEdit(QStringLiteral("Low Gain")), nullptr);
}

TEST_F(PanelShapeTest, ASeparatorInATabStartsTheNextColumn)
{
    std::unique_ptr<Panel> page = load(QStringLiteral("S:Page"), 0);
    page->show();
    QCoreApplication::processEvents();
    // Gives a control's rectangle in the page's coordinates, whatever its parent is. A title that
    // is not found gives an empty rectangle, which the isValid check below catches.
    const auto at = [&](const char* title) {
        MidiCtrl* c = page->findControl(QString::fromLatin1(title));
        return c ? QRect(c->mapTo(page.get(), QPoint(0, 0)), c->size()) : QRect();
    };
    const QRect one = at("One"), two = at("Two"), three = at("Three");
    ASSERT_TRUE(one.isValid() && two.isValid() && three.isValid());
    EXPECT_GT(two.top(), one.top());
    EXPECT_EQ(two.left(), one.left());
    // Three stands beside One, at least the separator's width right of the
    // first column.
    EXPECT_EQ(three.top(), one.top());
    EXPECT_GE(three.left(), qMax(one.right(), two.right()) + 8);
}

TEST_F(PanelShapeTest, PagesShareOutTheTabPanelsWidth)
{
    TabPanel tabs(&owner);
    tabs.init(nullptr, QStringLiteral("Pages"), QPoint(0, 0), 900);
    for (int i = 0; i < 3; ++i)
        tabs.addPanel(QStringLiteral("S:Page"), i);
    tabs.fit();
    tabs.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(tabs.panelCount(), 3);
    ASSERT_GE(tabs.width(), 900);
    // The last page ends where the tab bar's row does: no empty strip after it.
    const QRect first = tabs.panel(0)->geometry();
    const QRect last = tabs.panel(2)->geometry();
    // The right edge that the pages can reach: the panel's inner rectangle less the margin of its
    // layout.
    const int inner = tabs.contentsRect().right() - tabs.layout()->contentsMargins().right();
    EXPECT_GE(last.right(), inner - 2);
    // Dividing the width among three pages leaves odd pixels, so widths may differ by up to two.
    EXPECT_LE(qAbs(first.width() - last.width()), 2);
}

TEST_F(PanelTest, EnablingRulesFollowTheWatchedChoice)
{
    auto p = load(QStringLiteral("T:Main"));
    MidiEdit* cutoff = p->getEdit(QStringLiteral("Cutoff"));
    MidiEdit* gain = p->getEdit(QStringLiteral("Gain"));
    struct Case {
        unsigned int address;
        int value;
        bool cutoffOn;
        bool gainOn;
    } cases[] = {
        {0x400017, 4, true, true},   // value 4 is position 2 of the filter table; Mode not known yet
        {0x400017, 21, false, true}, // "thru" is position 3
        {0x400016, 1, false, true},   // without values: any choice but 0
        {0x400017, 0, true, true},
        {0x400016, 0, true, false},
    };
    // The cases share one panel, and each changes only one of the two choices. In the third row
    // the filter is still thru from the second, so Cutoff stays off while Mode moves to 1; the
    // fourth row brings it back.
    for (const Case& c : cases) {
        MotifSysex m = change(c.address, 1, c.value);
        p->OnSysex(&m);
        // Asks for the state up to the panel only, so the answer does not depend on any window
        // above it.
        EXPECT_EQ(cutoff->isEnabledTo(p.get()), c.cutoffOn) << c.value;
        EXPECT_EQ(gain->isEnabledTo(p.get()), c.gainOn) << c.value;
    }
    // The user's choice counts the same way.
    p->getEdit(QStringLiteral("Filter"))->changeValue(21);
    EXPECT_FALSE(cutoff->isEnabledTo(p.get()));
}

TEST_F(PanelTest, ControlsWithoutAVouchedAddressNeverSend)
{
    auto p = load(QStringLiteral("T:Main"));
    // Its address in the layout is six dashes. The control is still built and can be found, but it
    // has nowhere to send to.
    MidiEdit* unknown = p->getEdit(QStringLiteral("Unknown"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->isUnvouched());
    EXPECT_FALSE(unknown->isEnabledTo(p.get()));
    EXPECT_FALSE(unknown->changeValue(5));
    // Setting the spin box from code signals a change just as stepping it does, so this tries the
    // way round changeValue as well.
    unknown->spinBox()->setValue(9);
    EXPECT_TRUE(out.sent.isEmpty());
    // A local control changes without sending a parameter.
    MidiCheckBox* mute = p->getCheckBox(QStringLiteral("Mute"));
    EXPECT_TRUE(mute->isLocal());
    EXPECT_TRUE(mute->isMute());
    // The change itself succeeds, unlike that of the control without an address: local means that
    // the value stays in the program.
    EXPECT_TRUE(mute->changeValue(1));
    EXPECT_TRUE(out.sent.isEmpty());
}

TEST_F(PanelTest, AControlThatDoesNotKnowItsValueShowsNoneAndSendsNothing)
{
    // Nothing read yet, and an instrument that answers nothing.
    auto p = load(QStringLiteral("T:Main"));
    auto* range = static_cast<MidiRangeEdit*>(p->findControl(QStringLiteral("Key Range")));
    MidiPatchEdit* voice = p->getPatchEdit(QStringLiteral("Voice"));
    struct Case {
        const char* what;
        MidiCtrl* control;
        // What the user would see, read from the widget itself where there is one, so a stray 0 in
        // a spin box is caught even if the control says it knows no value.
        std::function<QString()> shown;
        // Bit switches are not in this table: without a value they send a request, which would
        // break the check that nothing at all is sent.
        std::function<void()> act; // as the user would
    } cases[] = {
        {"edit", p->getEdit(QStringLiteral("Volume")), [&] { return p->getEdit(QStringLiteral("Volume"))->spinBox()->text(); },
         [&] { p->getEdit(QStringLiteral("Volume"))->spinBox()->stepUp(); }},
        {"two bytes", p->getEdit(QStringLiteral("Wide")), [&] { return p->getEdit(QStringLiteral("Wide"))->spinBox()->text(); },
         [&] { p->getEdit(QStringLiteral("Wide"))->spinBox()->stepDown(); }},
        {"combo", p->getEdit(QStringLiteral("Mode")), [&] { return p->getEdit(QStringLiteral("Mode"))->comboBox()->currentText(); },
         [&] { emit p->getEdit(QStringLiteral("Mode"))->comboBox()->activated(1); }},
        {"check", p->getCheckBox(QStringLiteral("Hold")),
         [&] { return p->getCheckBox(QStringLiteral("Hold"))->checkBox()->checkState() == Qt::PartiallyChecked ? QString() : QStringLiteral("a state"); },
         [&] { p->getCheckBox(QStringLiteral("Hold"))->checkBox()->click(); }},
        {"text", p->getStringEdit(QStringLiteral("Name")), [&] { return p->getStringEdit(QStringLiteral("Name"))->text(); },
         [&] { p->getStringEdit(QStringLiteral("Name"))->changeText(QStringLiteral("Abcd")); }},
        {"range", range, [&] { return range->lowBox()->text() + range->highBox()->text(); }, [&] {
             range->lowBox()->stepUp();
             range->changeHigh(90);
         }},
        {"patch", voice, [&] { return voice->bankBox()->currentText() + voice->programBox()->text(); },
         [&] { voice->changePatch(Patch(0x3F09, 5), true); }},
        {"effect type", p->getEdit(QStringLiteral("Reverb")), [&] { return p->getEdit(QStringLiteral("Reverb"))->comboBox()->currentText(); },
         [&] { emit p->getEdit(QStringLiteral("Reverb"))->comboBox()->activated(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.control, nullptr);
        // Bound but not known: the control has an address, so it is the missing value alone that
        // holds the sending back.
        EXPECT_TRUE(c.control->isBound());
        EXPECT_FALSE(c.control->isKnown());
        EXPECT_EQ(c.shown(), QString()) << "no value, not the start of its range";
        c.act();
        EXPECT_TRUE(out.sent.isEmpty()) << sentHex().join(u' ').toStdString();
        // The widget has taken the click by now, so the control must put it back to showing
        // nothing.
        EXPECT_EQ(c.shown(), QString());
    }
    // The envelope draws no curve of made-up points; once its points are
    // read it is known.
    auto* env = static_cast<MidiGraph*>(p->findControl(QStringLiteral("Env")));
    EXPECT_FALSE(env->isKnown());
    MotifSysex block = bulk(0x400000, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 50 00 02 10 08 05 01 04 10 00 00 00 00 00 00 00 "
                                      "00 00 00 00 00 00 00 00 00 00 00 01 7F 00 00 00 3F 08 07 00 00 00 00 00 00 00 00 00 00 00 00 00");
    p->OnSysex(&block);
    EXPECT_TRUE(env->isKnown());
    // Known now: the same click sends.
    p->getEdit(QStringLiteral("Volume"))->spinBox()->stepUp();
    EXPECT_EQ(sentHex(), QStringList{QStringLiteral("F0 43 10 7F 00 40 00 10 51 F7")});
    EXPECT_EQ(p->getEdit(QStringLiteral("Volume"))->spinBox()->text(), QStringLiteral("17 dB"));
}

TEST_F(PanelTest, ABitSwitchWithoutTheParameterValueAsksFirstAndSendsNothingWithoutAnswer)
{
    auto p = load(QStringLiteral("T:Main"));
    MidiCheckBox* sw = p->getCheckBox(QStringLiteral("Part Sw"));
    // The switch owns one bit of a four-byte parameter. Sent without knowing the rest, it would
    // set the other bits to made-up values, so it asks for the parameter; with no answer the
    // change fails and the box stays clear.
    EXPECT_FALSE(sw->changeValue(1));
    EXPECT_EQ(sentHex(), QStringList{QStringLiteral("F0 43 30 7F 00 36 00 60 F7")});
    EXPECT_FALSE(sw->isChecked());
}

TEST_F(PanelTest, ControlsOfOneParameterShowTheSameValue)
{
    // Must be in place before the dialog opens, because the dialog asks for its values while it is
    // being opened.
    answerRequests({{0x37010D, 1, 40}, {0x400010, 1, 64}});
    auto p = load(QStringLiteral("T:Page"), 1);
    p->findControl(QStringLiteral("Open"))->setFocus();
    auto* button = static_cast<MidiButton*>(p->findControl(QStringLiteral("Open")));
    button->button()->click();
    PanelDlg* dlg = p->lastDialog();
    ASSERT_NE(dlg, nullptr);
    // The dialog takes over the index of the page its button is on, so 37xx0D in it means the same
    // parameter as on that page.
    EXPECT_EQ(dlg->panel()->internalName(), QStringLiteral("T:Dialog|1"));
    EXPECT_TRUE(dlg->hasCopyPaste());
    EXPECT_EQ(dlg->panel()->getEdit(QStringLiteral("Level"))->param().address(), 0x37010Du);
    // The owner holds none of its values: the dialog asked for them.
    EXPECT_EQ(sentHex(), (QStringList{"F0 43 30 7F 00 40 00 10 F7", "F0 43 30 7F 00 37 01 0D F7"}));
    EXPECT_EQ(dlg->panel()->getEdit(QStringLiteral("Level"))->value(), 40);
    EXPECT_EQ(p->getEdit(QStringLiteral("Level"))->value(), 40) << "an answer reaches every control of the parameter";
    out.sent.clear();
    dlg->panel()->getEdit(QStringLiteral("Level"))->changeValue(99);
    EXPECT_EQ(sentHex(), QStringList{QStringLiteral("F0 43 10 7F 00 37 01 0D 63 F7")});
    EXPECT_EQ(p->getEdit(QStringLiteral("Level"))->value(), 99);
    // The window hands incoming messages to every panel of its client.
    MotifSysex m = change(0x37010D, 1, 12);
    // Goes by the owner and not by a single panel, so one message reaches both the dialog and the
    // page behind it.
    EXPECT_TRUE(Panel::dispatchSysex(&owner, &m));
    EXPECT_EQ(dlg->panel()->getEdit(QStringLiteral("Level"))->value(), 12);
    EXPECT_EQ(p->getEdit(QStringLiteral("Level"))->value(), 12);
    // Copy and paste send the copied values back.
    dlg->copyButton()->click();
    // Level is 12 when copied. Moving it to 50 gives the paste something to undo: 0C goes out
    // again, and nothing for Volume, which has not changed since the copy.
    dlg->panel()->getEdit(QStringLiteral("Level"))->changeValue(50);
    out.sent.clear();
    dlg->pasteButton()->click();
    EXPECT_EQ(sentHex(), QStringList{QStringLiteral("F0 43 10 7F 00 37 01 0D 0C F7")});
    dlg->close();
}

TEST_F(PanelTest, EffectDialogsAreChosenByType)
{
    auto p = load(QStringLiteral("T:Main"));
    MidiEdit* reverb = p->getEdit(QStringLiteral("Reverb"));
    // The type is a pair of seven-bit bytes, 7E and 00, held as the number 126 * 128 = 16128;
    // effectKey() splits it again into the section's value 7E00.
    MotifSysex type = change(0x400100, 2, 0x7E * 128 + 0x00);
    p->OnSysex(&type);
    EXPECT_EQ(reverb->text(), QStringLiteral("Hall 1"));
    EXPECT_EQ(PanelLayout::effectKey(reverb->value()), QStringLiteral("7E00"));
    // Parameter n lies at the type's address plus 2n: number 1 at 0x400102, number 2 at 0x400104,
    // number 14 at 0x40011C.
    answerRequests({{0x400102, 2, 10}, {0x400104, 2, 20}, {0x40011C, 2, 30}});
    ASSERT_TRUE(reverb->openSection());
    Panel* fx = p->lastDialog()->panel();
    EXPECT_EQ(fx->title(), QStringLiteral("Hall 1"));
    EXPECT_EQ(fx->getEdit(QStringLiteral("Diffusion"))->value(), 20) << "the dialog asked for its values";
    out.sent.clear();
    // Bound to the type's address plus two per parameter; the insertion-only
    // control is left out; a control without a number is shown disabled.
    EXPECT_EQ(fx->getEdit(QStringLiteral("Reverb Time"))->param().address(), 0x400102u);
    ASSERT_NE(fx->getEdit(QStringLiteral("Low Gain")), nullptr);
    EXPECT_EQ(fx->getEdit(QStringLiteral("Low Gain"))->param().address(), 0x40011Cu);
    // The combo opens the section without the insfx flag, so the control with that condition is
    // not built at all.
    EXPECT_EQ(fx->getEdit(QStringLiteral("Dry/Wet Balance")), nullptr);
    EXPECT_TRUE(fx->getEdit(QStringLiteral("Density"))->isUnvouched());
    fx->getEdit(QStringLiteral("Diffusion"))->changeValue(200);
    EXPECT_EQ(sentHex(), QStringList{QStringLiteral("F0 43 10 7F 00 40 01 04 01 48 F7")});
    p->lastDialog()->close();

    // The insertion button after the combo shows the insertion-only controls.
    MotifSysex canyon = change(0x400100, 2, 0x7E * 128 + 0x43);
    p->OnSysex(&canyon);
    // This button carries the insfx flag and has no type of its own in the layout; it takes the
    // section from the combo before it, which now stands at 7E43.
    ASSERT_TRUE(static_cast<MidiButton*>(p->findControl(QStringLiteral("Edit...")))->open());
    // A new dialog has a new panel, so the pointer is fetched again after each opening.
    fx = p->lastDialog()->panel();
    EXPECT_EQ(fx->sectionName(), QStringLiteral("7E43"));
    EXPECT_NE(fx->getEdit(QStringLiteral("Dry/Wet Balance")), nullptr);
    EXPECT_EQ(fx->getEdit(QStringLiteral("Own Time"))->param().address(), 0x400102u);
    // Having an index is not enough for an address: number 17 leaves the control shown but
    // unbound, like one with no index.
    EXPECT_TRUE(fx->getEdit(QStringLiteral("Index17"))->isUnvouched());
    // The section's own control comes before the included ones.
    EXPECT_EQ(fx->controls().first()->title(), QStringLiteral("Own Time"));
    p->lastDialog()->close();

    // "Off" has no section and opens nothing.
    MotifSysex off = change(0x400100, 2, 0);
    // Type 0 gives the key 0000, and the effects file has no section for that.
    p->OnSysex(&off);
    EXPECT_FALSE(reverb->openSection());
}

TEST_F(PanelTest, TableRowsRenamedOnLoadReachTheCombos)
{
    owner.renameOnLoad = true;
    auto p = load(QStringLiteral("T:Main"));
    EXPECT_EQ(p->getEdit(QStringLiteral("Dest"))->itemTexts(), (QStringList{"off", "Renamed", "Pan"}));
    MidiEdit* filter = p->getEdit(QStringLiteral("Filter"));
    // A list that does not exist is refused, and the choices the combo had are kept.
    EXPECT_FALSE(filter->setItems(QStringLiteral("UserWaveList"), 0, -1));
    EXPECT_EQ(filter->itemTexts(), (QStringList{"LPF", "HPF", "BPF", "thru"}));
    // The first number leaves out rows below value 1, so off goes; -1 sets no upper end.
    EXPECT_TRUE(filter->setItems(QStringLiteral("DEST"), 1, -1));
    EXPECT_EQ(filter->itemTexts(), (QStringList{"Renamed", "Pan"}));
}

// A layout's numbers are bounded where they size what the panel builds:
// a combo's list of numbers and the height of a break.
TEST_F(PanelTest, HugeLayoutNumbersAreBounded)
{
    // Both ends belong to the list, so 0 to 127 gives 128 numbers, and an end below the start
    // gives none.
    EXPECT_EQ(ItemList::numbers(0, 127).count(), 128);
    EXPECT_EQ(ItemList::numbers(5, 4).count(), 0);
    // At the top of the int range a loop that counts up past its last number would overflow, so
    // the list must stop exactly at INT_MAX.
    const ItemList top = ItemList::numbers(INT_MAX - 1, INT_MAX);
    ASSERT_EQ(top.count(), 2);
    EXPECT_EQ(top.at(1).value, INT_MAX);
    EXPECT_EQ(ItemList::numbers(0, INT_MAX).count(), ItemList::MaxNumbers);
    // The span from INT_MIN to INT_MAX does not fit in an int, so the number of entries cannot be
    // worked out in one. The list is still cut at its end, not its start.
    EXPECT_EQ(ItemList::numbers(INT_MIN, INT_MAX).at(0).value, INT_MIN);

    ASSERT_TRUE(motif.loadXml(write("bounds.xml",
        "<section title=\"Bounds\">"
        "<section name=\"B:Combo\" title=\"Combo\"><combo title=\"Huge\" address=\"400010\" size=\"4\" max=\"2147483647\"/></section>"
        "<section name=\"B:Tall\" title=\"Tall\"><label title=\"a\"/><br height=\"50\"/><label title=\"b\"/></section>"
        "<section name=\"B:Taller\" title=\"Taller\"><label title=\"a\"/><br height=\"2147483647\"/><label title=\"b\"/></section>"
        "</section>")));
    auto combo = load(QStringLiteral("B:Combo"));
    MidiEdit* huge = combo->getEdit(QStringLiteral("Huge"));
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->items().count(), ItemList::MaxNumbers);
    // A break of any height past the largest is as high as the largest.
    auto tall = load(QStringLiteral("B:Tall"));
    auto taller = load(QStringLiteral("B:Taller"));
    // More than 300 pixels shows that the break of 50 really takes room. The same height for
    // 2147483647 shows that 50 has already reached the largest break.
    EXPECT_GT(tall->sizeHint().height(), 300);
    EXPECT_EQ(taller->sizeHint().height(), tall->sizeHint().height());
}

TEST_F(PanelTest, ModalSystemDialogAndHelpers)
{
    int shown = 0;
    // The hook takes the place of running the dialog modally, which would wait for a user. What it
    // returns is what DoPanel gives back.
    PanelDlg::setModalHook([&](PanelDlg* dlg) {
        ++shown;
        EXPECT_EQ(dlg->panel()->internalName(), QStringLiteral("T:Dialog|-1"));
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Dialog"));
        return 1;
    });
    EXPECT_EQ(PanelDlg::DoPanel(nullptr, &owner, QStringLiteral("T:Dialog"), 114), 1);
    // A section that does not exist gives 0 before any dialog is shown, so the hook's count stays
    // at 1.
    EXPECT_EQ(PanelDlg::DoPanel(nullptr, &owner, QStringLiteral("T:Nothing"), 114), 0);
    // The hook is static and refers to the local count, so it has to go before this test ends.
    PanelDlg::setModalHook(nullptr);
    EXPECT_EQ(shown, 1);

    struct Case {
        const char* text;
        int index;
        unsigned int address;
    } addresses[] = {{"37xx0D", 3, 0x37030D}, {"41xx20", 2, 0x410220}, {"376x0D", 3, 0x37630D}, {"400100", -1, 0x400100},
                     {"------", 0, MidiParam::NoAddress}, {"37xx0D", -1, MidiParam::NoAddress}, {"4001", 0, MidiParam::NoAddress}};
    // A placeholder needs an index, so 37xx0D with -1 has no address, while 400100 has no
    // placeholder and takes -1. Text of fewer than six digits has none either.
    for (const auto& c : addresses)
        EXPECT_EQ(PanelLayout::address(QString::fromLatin1(c.text), c.index), c.address) << c.text;
    EXPECT_EQ(PanelLayout::hexField(QStringLiteral("xx"), 10), 10);
    EXPECT_EQ(PanelLayout::number(QStringLiteral("0xB6")), 0xB6);
    EXPECT_EQ(PanelLayout::number(QStringLiteral("-64")), -64);
    // Seven bits go into each pair of hex digits: 128 + 0x43 = 195 becomes 0143, not the plain hex
    // 00C3.
    EXPECT_EQ(PanelLayout::effectKey(1 * 128 + 0x43), QStringLiteral("0143"));
    EXPECT_EQ(PanelLayout::effectKey((0x01 << 7) | 0x00), QStringLiteral("0100"));
    EXPECT_EQ(PanelLayout::effectKey((0x0A << 7) | 0x50), QStringLiteral("0A50"));
    EXPECT_EQ(PanelLayout::effectKey(0), QStringLiteral("0000"));
}

TEST_F(PanelTest, ToolButtonsBankChoosersAndColours)
{
    // Stands in for a window that takes commands and only notes the ids it is called with. The
    // button is declared after it and so goes first.
    struct Target : QObject, CommandTarget {
        void onCommand(int id) override { ids.append(id); }
        QList<int> ids;
    } target;
    ToolButton button;
    button.setCommand(&target, 9);
    button.click();
    EXPECT_EQ(target.ids, QList<int>{9});

    BankSet set(&motif, QStringLiteral("SET"));
    // Takes the place of the pop-up menu. Patches count through the banks in steps of 128, so 130
    // is program 2 of the second bank, 0x3F09. The second argument is the patch chosen so far.
    BankMenu::setChooser([](const BankSet& s, Patch) { return s.patchAt(130); });
    EXPECT_EQ(BankMenu::getPatch(nullptr, set, Patch(), false, &motif), Patch(0x3F09, 2));
    BankMenu::setChooser(nullptr);

    BankSelectDlg::setAnswerer([](BankSelectDlg* dlg) {
        // Like the modal hook, this works the dialog's widgets and returns the result a user would
        // have closed it with. Bank 1 is the second row of SET, 0x3F09.
        dlg->setBankChecked(1, true);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(BankSelectDlg::getBanks(set, QStringLiteral("Receive"), QStringLiteral("Banks:"), nullptr), QList<unsigned short>{0x3F09});
    BankSelectDlg::setAnswerer([](BankSelectDlg* dlg) {
        // The bank row comes first, and then a program of that bank. Rows count from 0, so row 4
        // is program 4.
        dlg->bankList()->setCurrentRow(1);
        dlg->programList()->setCurrentRow(4);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(BankSelectDlg::getPatch(nullptr, set, Patch(), &motif), Patch(0x3F09, 4));
    BankSelectDlg::setAnswerer([](BankSelectDlg*) { return int(QDialog::Rejected); });
    // Cancelling gives an invalid patch and not the one passed in, so callers must check the
    // answer before using it.
    EXPECT_FALSE(BankSelectDlg::getPatch(nullptr, set, Patch(0x3F08, 1), &motif).isValid());
    BankSelectDlg::setAnswerer(nullptr);

    // A local patch selector selects the patch with bank select and program change.
    auto p = load(QStringLiteral("T:Main"));
    p->getPatchEdit(QStringLiteral("&Number"))->changePatch(Patch(0x3F08, 3), true);
    EXPECT_FALSE(out.sent.isEmpty());
    EXPECT_EQ(p->getPatchEdit(QStringLiteral("&Number"))->patch(), Patch(0x3F08, 3));

    ColorManager colors;
    colors.fromRegistry(3);
    colors.setColor(ColorManager::Heading, QColor(1, 2, 3));
    colors.toRegistry();
    // A second manager has only the stored settings to go by, so the colour it shows has been
    // written and read back under the same number.
    ColorManager again;
    again.fromRegistry(3);
    EXPECT_EQ(again.color(ColorManager::Heading), QColor(1, 2, 3));
    EXPECT_NE(ColorManager::defaultColor(0, ColorManager::Heading), ColorManager::defaultColor(6, ColorManager::Heading));
}

// What the layout shows beside the values: keyboard pictures, pictures of
// the choices, category headings, the unit a dialog shows.
class PanelDisplayTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // Three cells of three colours: one picture per choice.
        QImage strip(30, 10, QImage::Format_RGB32);
        for (int i = 0; i < 3; ++i)
            for (int x = 0; x < 10; ++x)
                for (int y = 0; y < 10; ++y)
                    strip.setPixel(i * 10 + x, y, qRgb(i == 0 ? 255 : 0, i == 1 ? 255 : 0, i == 2 ? 255 : 0));
        const QString picture = dir.filePath(QStringLiteral("curves.png"));
        // The picture is a strip with its choices side by side, each cell ten pixels wide here, so
        // a wrong cut shows as a wrong colour.
        ASSERT_TRUE(strip.save(picture));
        ASSERT_TRUE(motif.loadIni(write("waves.ini",
            "[WAVES]\r\nHex=1\r\nSize=2\r\nTotal=5\r\n0=0000,--|-- Off\r\n1=0001,Ap|Ap Grand\r\n2=0002,Ap|Ap Bright\r\n"
            "3=0003,Dr|Bass Drums|Dr Kick\r\n4=0004,Dr|Bass Drums|Dr Kick 2\r\n")));
        const QString layout = QStringLiteral(
            "<section title=\"Display\">\r\n"
            "<section name=\"D:Keys\" title=\"Keys\">\r\n"
            "  <edit title=\"\" items=\"NOTENAME\" width=\"260\" height=\"20\" default=\"36\" min=\"24\" max=\"96\" note=\"1\" piano=\"1\"/>\r\n"
            "  <range title=\"Key Range\" low=\"400020\" high=\"400021\" note=\"1\" piano=\"1\"/>\r\n"
            "  <combo title=\"Curve\" address=\"400040\" items=\"norm|soft|hard\" image=\"%1\"/>\r\n"
            "  <combo title=\"Lost\" address=\"400041\" items=\"norm|soft|hard\" image=\":/no/such.png\"/>\r\n"
            "  <combo title=\"Wave\" address=\"400042\" size=\"2\" items=\"WAVES\" numbers=\"4\" min=\"1\" cat_sep=\" \"/>\r\n"
            "</section>\r\n"
            "<section name=\"D:Env\" title=\"Pitch Envelope\" type=\"Element\"><edit title=\"Depth\" address=\"42xx00\"/></section>\r\n"
            "<section name=\"D:KeyEnv\" title=\"AEG\" type=\"Key\" offset=\"24\"><edit title=\"Level\" address=\"47xx20\"/></section>\r\n"
            "</section>\r\n").arg(picture);
        // The Latin-1 bytes are a temporary that lives to the end of this statement, long enough
        // for write() to store them.
        ASSERT_TRUE(motif.loadXml(write("display.xml", layout.toLatin1().constData())));
        keys = load(QStringLiteral("D:Keys"));
        // The panel gets its full size before it is shown, so the key rectangles that the mouse
        // helpers aim at are real ones.
        keys->resize(keys->sizeHint());
        keys->show();
        QCoreApplication::processEvents();
    }
    static void click(PianoKeyboard* k, int note)
    {
        QTest::mouseClick(k, Qt::LeftButton, Qt::NoModifier, k->keyRect(note).center());
    }
    // Presses on one key, moves over the keys to another and lets go.
    static void drag(PianoKeyboard* k, int from, int to)
    {
        QTest::mousePress(k, Qt::LeftButton, Qt::NoModifier, k->keyRect(from).center());
        // A move event has no button of its own; the one held down goes in the buttons argument,
        // and that makes it a drag. The single event jumps straight to the last key, so the keys
        // between are not touched.
        QMouseEvent move(QEvent::MouseMove, k->keyRect(to).center(), k->mapToGlobal(k->keyRect(to).center()), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(k, &move);
        QTest::mouseRelease(k, Qt::LeftButton, Qt::NoModifier, k->keyRect(to).center());
    }
    // Declared in the derived fixture and so destroyed before the owner and the Motif it works
    // with.
    std::unique_ptr<Panel> keys;
};

TEST_F(PanelDisplayTest, TheKeySelectorChoosesOnAKeyboardPicture)
{
    // The selector's title is empty in the layout, so it is taken by its place as the first
    // control.
    MidiEdit* key = qobject_cast<MidiEdit*>(keys->controls().at(0));
    ASSERT_NE(key, nullptr);
    PianoKeyboard* k = key->keyboard();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->firstNote(), 24);
    EXPECT_EQ(k->lastNote(), 96);
    EXPECT_EQ(k->height(), 20);
    QList<int> chosen;
    QObject::connect(key, &MidiCtrl::valueChanged, key, [&](MidiCtrl*, int v, int) { chosen << v; });
    // A click chooses the key under the mouse; a black key lies over the
    // white ones.
    click(k, 38);
    click(k, 37);
    // A drag chooses each key it reaches; the last one stays.
    drag(k, 40, 47);
    // The drag adds two entries: 40 on the press and 47 on the move. Letting go on the same key
    // adds none.
    EXPECT_EQ(chosen, (QList<int>{38, 37, 40, 47}));
    EXPECT_EQ(key->value(), 47);
    EXPECT_EQ(k->low(), 47);
    EXPECT_EQ(k->high(), 47);
    // The note is named beside the picture.
    EXPECT_EQ(key->spinBox()->text(), QStringLiteral("B1"));
    // A key set from outside (a note played on the instrument) shows.
    key->setValue(60);
    EXPECT_EQ(k->low(), 60);
    EXPECT_EQ(key->spinBox()->text(), QStringLiteral("C3"));
    // The selector is a local control: it sends nothing.
    EXPECT_TRUE(out.sent.isEmpty());
    // A point beside the keys gives -1, not the nearest note.
    EXPECT_EQ(k->noteAt(QPoint(-1, 5)), -1);
}

TEST_F(PanelDisplayTest, AKeyRangeIsDraggedAcrossTheKeyboard)
{
    auto* range = qobject_cast<MidiRangeEdit*>(keys->findControl(QStringLiteral("Key Range")));
    ASSERT_NE(range, nullptr);
    PianoKeyboard* k = range->keyboard();
    ASSERT_NE(k, nullptr);
    // The layout gives this keyboard no min or max, so it shows the whole range of notes.
    EXPECT_EQ(k->firstNote(), 0);
    EXPECT_EQ(k->lastNote(), 127);
    keys->OnSysex(std::make_unique<MotifSysex>(change(0x400020, 1, 30)).get());
    keys->OnSysex(std::make_unique<MotifSysex>(change(0x400021, 1, 90)).get());
    EXPECT_EQ(k->low(), 30);
    EXPECT_EQ(k->high(), 90);
    out.sent.clear();
    // Dragged from the high key down: the range runs from the lower one.
    drag(k, 52, 40);
    // Only the finished range goes out, low end first; the press on 52 by itself sends nothing.
    EXPECT_EQ(sentHex(), (QStringList{hexText(change(0x400020, 1, 40).bytes()), hexText(change(0x400021, 1, 52).bytes())}));
    EXPECT_EQ(range->low(), 40);
    EXPECT_EQ(range->high(), 52);
    EXPECT_EQ(range->text(), QStringLiteral("E1 - E2"));
    // One click makes a range of one key; an end that stays is not sent.
    out.sent.clear();
    click(k, 40);
    // The low end is 40 already, so only the high end goes out, moving from 52 to 40.
    EXPECT_EQ(sentHex(), QStringList{hexText(change(0x400021, 1, 40).bytes())});
    EXPECT_EQ(k->low(), 40);
    EXPECT_EQ(k->high(), 40);
}

TEST_F(PanelDisplayTest, ChoicesShowTheirPictureAndWaveListsTheirCategories)
{
    MidiEdit* curve = keys->getEdit(QStringLiteral("Curve"));
    ASSERT_TRUE(curve->hasPicture());
    const QRgb colours[3] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        const QImage cell = curve->comboBox()->itemIcon(i).pixmap(10, 10).toImage();
        // The middle of the cell keeps clear of blended edges, and the mask drops the alpha byte,
        // which may differ between the formats.
        EXPECT_EQ(cell.pixel(5, 5) & 0xFFFFFF, colours[i] & 0xFFFFFF) << i;
    }
    // A picture that is not there shows nothing and loses no choice.
    MidiEdit* lost = keys->getEdit(QStringLiteral("Lost"));
    EXPECT_FALSE(lost->hasPicture());
    EXPECT_TRUE(lost->comboBox()->itemIcon(0).isNull());
    EXPECT_EQ(lost->itemTexts(), (QStringList{"norm", "soft", "hard"}));

    // The wave list: a heading before each category (the rows' groups),
    // which cannot be chosen; the items keep their values.
    MidiEdit* wave = keys->getEdit(QStringLiteral("Wave"));
    QStringList rows;
    for (int r = 0; r < wave->comboBox()->count(); ++r)
        rows << wave->comboBox()->itemText(r);
    // Off has value 0 and is left out by min=1, and its category goes with it. Headings and the
    // line take rows of their own, so the value 3 stands in row 5: the combo's row is not an index
    // into the items.
    EXPECT_EQ(rows, (QStringList{"Ap", "0001 Ap Grand", "0002 Ap Bright", "", "Dr / Bass Drums", "0003 Dr Kick", "0004 Dr Kick 2"}));
    EXPECT_EQ(wave->itemTexts(), (QStringList{"0001 Ap Grand", "0002 Ap Bright", "0003 Dr Kick", "0004 Dr Kick 2"}));
    const QAbstractItemModel* model = wave->comboBox()->model();
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEnabled);
    EXPECT_FALSE(model->flags(model->index(3, 0)) & Qt::ItemIsEnabled);
    EXPECT_FALSE(model->flags(model->index(4, 0)) & Qt::ItemIsEnabled);
    EXPECT_TRUE(model->flags(model->index(5, 0)) & Qt::ItemIsEnabled);
    // The headings show in bold, the line between categories as one.
    EXPECT_TRUE(model->data(model->index(4, 0), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model->data(model->index(5, 0), Qt::FontRole).isValid());
    // This is the mark by which Qt's combo box knows a row as a separator and draws a line for it.
    EXPECT_EQ(model->data(model->index(3, 0), Qt::AccessibleDescriptionRole).toString(), QStringLiteral("separator"));
    keys->OnSysex(std::make_unique<MotifSysex>(change(0x400042, 2, 3)).get());
    EXPECT_EQ(wave->comboBox()->currentText(), QStringLiteral("0003 Dr Kick"));
    out.sent.clear();
    // Set first and signalled after, as when a user picks a row: the combo has already changed
    // when activated comes. Row 2 holds 0002 Ap Bright.
    wave->comboBox()->setCurrentIndex(2);
    emit wave->comboBox()->activated(2);
    EXPECT_EQ(sentHex(), QStringList{hexText(change(0x400042, 2, 2).bytes())});
    EXPECT_EQ(wave->value(), 2);
}

TEST_F(PanelDisplayTest, ADialogOfOneUnitSaysWhichOne)
{
    // Elements are counted from 1 in the title, so index 1 reads Element 2.
    EXPECT_EQ(load(QStringLiteral("D:Env"), 1)->title(), QStringLiteral("Pitch Envelope - Element 2"));
    // For a key the layout's offset is added to the index to find the note: 24 + 12 = 36, which is
    // C1.
    EXPECT_EQ(load(QStringLiteral("D:KeyEnv"), 12)->title(), QStringLiteral("AEG - Key C1"));
    // Without an index the section's own title.
    EXPECT_EQ(load(QStringLiteral("D:Env"))->title(), QStringLiteral("Pitch Envelope"));
    // The address placeholder still takes the index.
    EXPECT_EQ(load(QStringLiteral("D:KeyEnv"), 12)->controls().at(0)->param().address(), 0x470C20u);
}

} // namespace

TEST(PanelLayoutTest, IncludesExpandInPlaceEachInItsOwnScope)
{
    QDomDocument doc;
    // The cast lets the check take the result whether setContent returns a plain bool or a result
    // object that converts only when asked.
    ASSERT_TRUE(bool(doc.setContent(QStringLiteral(R"(<Device>
      <template name="A"><edit title="a1"/><include template="B"/><edit title="a2"/></template>
      <template name="B"><edit title="b"/></template>
      <template name="Loop"><edit title="l"/><include template="Loop"/></template>
      <section name="S"><edit title="s1"/><include template="A"/><include template="B"/><include template="Missing"/><edit title="s2"/></section>
      <section name="L"><include template="Loop"/></section>
    </Device>)"))));
    // Each entry is the control's title and the number of the scope it was expanded in. The
    // section itself is scope 0, and each include that is found takes the next number. The
    // template that does not exist adds no item and does not stop the ones after it.
    QStringList seen;
    for (const PanelLayout::Item& item : PanelLayout::expandedItems(doc, PanelLayout::findSection(doc, QStringLiteral("S"))))
        seen << item.element.attribute(QStringLiteral("title")) + u'@' + QString::number(item.scope);
    // B stands twice, in two scopes of its own; A goes on in its scope after B.
    EXPECT_EQ(seen, (QStringList{"s1@0", "a1@1", "b@2", "a2@1", "b@3", "s2@0"}));
    EXPECT_EQ(PanelLayout::expandedChildren(doc, PanelLayout::findSection(doc, QStringLiteral("S"))).size(), 6);
    // A template that includes itself ends.
    const QList<PanelLayout::Item> loop = PanelLayout::expandedItems(doc, PanelLayout::findSection(doc, QStringLiteral("L")));
    // The exact depth is left open: it is enough that the template was expanded more than once and
    // that the list stays short.
    EXPECT_GT(loop.size(), 1);
    EXPECT_LT(loop.size(), 20);
}
