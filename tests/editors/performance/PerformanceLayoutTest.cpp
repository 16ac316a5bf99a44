// The performance editor's panel layout as the window and its dialogs build
// it: sections, the controls the window looks up, and addresses bound only
// where the instrument's parameter list vouches for them.
#include "ItemList.h"
#include "MidiCheckBox.h"
#include "MidiClient.h"
#include "MidiEdit.h"
#include "MidiPatchEdit.h"
#include "MidiStringEdit.h"
#include "Motif.h"
#include "Panel.h"
#include "PanelLayout.h"
#include "TestSupport.h"

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>
#include <iostream>

// Declared at global scope because Qt's resource compiler generates the function there. Declared
// inside the namespace below, it would name another function and fail to link.
int qInitResources_Scenara();

namespace {

// The fixture is itself the MidiClient the panels are built for, so a section can be loaded and
// searched without any editor window. googletest makes a new fixture for each test, so each one
// parses the layout again into its own Motif.
class PerformanceLayout : public ::testing::Test, public MidiClient
{
protected:
    void SetUp() override
    {
        // Has to run before loadXml, because a path starting with ":/" is only found once its
        // resource is registered.
        qInitResources_Scenara();
        ASSERT_TRUE(motif.loadXml(QStringLiteral(":/Scenara/data/PerformanceEditor_MO.xml")));
    }
    // The index selects the part for the section that is repeated per part (0 to 3); other
    // sections take -1. A failed load is recorded with EXPECT_TRUE, since the ASSERT macros cannot
    // be used in a function that returns a value, and the panel is returned all the same.
    std::unique_ptr<Panel> load(const QString& section, int index = -1)
    {
        auto p = std::make_unique<Panel>(this, &motif);
        EXPECT_TRUE(p->loadSection(section, index)) << qPrintable(section);
        return p;
    }
    Motif motif;
};

struct Section {
    const char* name;
    const char* title;
    // Size of the loaded panel's controls() list; for Perf:Part this is the count of one page, not
    // of all four.
    int controls;
    // How many of those controls are unvouched and therefore disabled; they are included in the
    // count above.
    int disabled;
};

// The order matters: the first test compares row i with the i-th child of the layout's root. The
// title "xx" is what the XML holds for a part; a loaded page shows the part's number instead.
const Section kSections[] = {
    {"Perf:Selection", "Performance Selection", 3, 0}, {"Perf:System", "System Settings", 9, 7},
    {"Perf:Common", "Performance Common", 16, 0}, {"Perf:Part", "xx", 60, 0}, {"Perf:General", "General Settings", 25, 0},
    {"Perf:Effects", "Effects Settings", 14, 0}, {"Perf:MEQ", "Master EQ", 17, 0}, {"Perf:Controllers", "Controllers Setup", 6, 0},
    {"Perf:Arpeggiator", "Arpeggiator Settings", 23, 0},
};

TEST_F(PerformanceLayout, HoldsEverySectionInOrder)
{
    const QDomElement root =
        PanelLayout::findElement(motif.xml(), QStringLiteral("section"), QStringLiteral("title"), QStringLiteral("PerformanceEditor"));
    ASSERT_FALSE(root.isNull());
    int i = 0;
    for (QDomElement s = root.firstChildElement(); !s.isNull(); s = s.nextSiblingElement(), ++i) {
        // Stops the test before a tenth child would read past the end of the nine rows. The check
        // after the loop catches a layout with too few.
        ASSERT_LT(i, 9);
        EXPECT_EQ(s.attribute(QStringLiteral("name")), QString::fromLatin1(kSections[i].name));
        EXPECT_EQ(s.attribute(QStringLiteral("title")), QString::fromLatin1(kSections[i].title));
        // The flag must be set on Perf:Effects and Perf:Arpeggiator and clear on the other seven
        // sections.
        EXPECT_EQ(PanelLayout::flag(s, QStringLiteral("copypaste")),
            s.attribute(QStringLiteral("name")) == QLatin1String("Perf:Effects") || s.attribute(QStringLiteral("name")) == QLatin1String("Perf:Arpeggiator"));
    }
    EXPECT_EQ(i, 9);
}

TEST_F(PerformanceLayout, HoldsTheControlsTheWindowLooksUp)
{
    auto selection = load(QStringLiteral("Perf:Selection"));
    ASSERT_NE(selection->getPatchEdit(QStringLiteral("&Number")), nullptr);
    EXPECT_EQ(selection->getPatchEdit(QStringLiteral("&Number"))->bankSetName(), QStringLiteral("PERFORMANCES"));
    ASSERT_NE(selection->getEdit(QStringLiteral("Cat")), nullptr);
    EXPECT_EQ(selection->getEdit(QStringLiteral("Cat"))->param().address(), 0x30000Cu);
    ASSERT_NE(selection->getStringEdit(QStringLiteral("Name")), nullptr);
    // One binding per character of the name, the first at 0x300000, so ten characters reach up to
    // 0x300009.
    EXPECT_EQ(selection->getStringEdit(QStringLiteral("Name"))->bindingCount(), 10);
    EXPECT_EQ(selection->getStringEdit(QStringLiteral("Name"))->binding(0).param.address(), 0x300000u);

    for (int p = 0; p < 4; ++p) {
        auto page = load(QStringLiteral("Perf:Part"), p);
        EXPECT_EQ(page->title(), QString::number(p + 1));
        EXPECT_EQ(page->tabTitles(), (QStringList{"General", "Equalizer", "Pitch", "Filter", "Amp", "Ranges", "Modes", "Controllers"}));
        MidiPatchEdit* voice = page->getPatchEdit(QStringLiteral("Voice"));
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->bankSetName(), QStringLiteral("VOICES"));
        // Part blocks lie 0x100 apart: for p = 2 the block is 0x310200, and the part's volume is
        // at 0x31020D.
        const unsigned int block = 0x310000u + 0x100u * unsigned(p);
        EXPECT_EQ(page->getCheckBox(QStringLiteral("Use"))->param().address(), block + 0x1F);
        EXPECT_EQ(page->getCheckBox(QStringLiteral("Use"))->bit(), 0);
        // The insertion switch is the part's bit of the common block's switch.
        MidiCheckBox* ins = page->getCheckBox(QStringLiteral("Ins"));
        ASSERT_NE(ins, nullptr);
        EXPECT_EQ(ins->param().address(), 0x300060u);
        EXPECT_EQ(ins->param().size(), 4);
        EXPECT_EQ(ins->bit(), p);
        // A control on two tabs edits one parameter.
        EXPECT_EQ(page->getEdit(QStringLiteral("Volume"), 0)->param().address(), block + 0x0D);
        // The second argument picks one of several controls that share a title, counted from 0.
        EXPECT_EQ(page->getEdit(QStringLiteral("Volume"), 2)->param().address(), block + 0x0D);
        EXPECT_EQ(page->getEdit(QStringLiteral("Detune"))->param().size(), 2);
        EXPECT_EQ(page->getCheckBox(QStringLiteral("RB"))->param().address(), block + 0x21);
        EXPECT_EQ(page->getCheckBox(QStringLiteral("RB"))->bit(), 6);
    }

    auto common = load(QStringLiteral("Perf:Common"));
    // An edit and a check box may share a title, since each lookup searches its own kind: here
    // "Master Effect" leads to 0x301100 for the edit and 0x301122 for the box.
    EXPECT_EQ(common->getEdit(QStringLiteral("Master Effect"))->param().address(), 0x301100u);
    EXPECT_EQ(common->getEdit(QStringLiteral("Master Effect"))->param().size(), 2);
    EXPECT_EQ(common->getCheckBox(QStringLiteral("Master Effect"))->param().address(), 0x301122u);
    EXPECT_EQ(common->getEdit(QStringLiteral("Reverb"), 1)->param().address(), 0x300100u);
    EXPECT_EQ(common->getEdit(QStringLiteral("Chorus"), 1)->param().address(), 0x300200u);
    for (const char* b : {"&General...", "E&ffects...", "Master E&Q...", "&Arpeggiator...", "&Controllers..."})
        EXPECT_NE(common->getButton(QString::fromLatin1(b)), nullptr) << b;
}

// The addresses the instrument's parameter list gives for the MO's
// performance, the system block's volume and local control.
bool vouched(unsigned int a)
{
    // Built once, on the first call, and shared by later ones. The loops below add whole ranges
    // and leave out the offsets that are not vouched for.
    static const QSet<unsigned int> fixed = [] {
        QSet<unsigned int> s{0x000000, 0x000009, 0x30000C, 0x300011, 0x300012, 0x300034, 0x300035, 0x300060, 0x300100, 0x300122, 0x300123,
                             0x300200, 0x300222, 0x300223, 0x300224, 0x301100, 0x301122};
        for (unsigned int o = 0; o < 10; ++o)
            s.insert(0x300000 + o);
        for (unsigned int o = 0x14; o <= 0x33; ++o)
            s.insert(0x300000 + o);
        // Leaves gaps at 0x3C, 0x40 and 0x4B to 0x51: 0x30004A is accepted, 0x30004B is not, and
        // 0x300052 is accepted again.
        for (unsigned int o = 0x37; o <= 0x56; ++o)
            if (o != 0x3C && o != 0x40 && (o < 0x4B || o > 0x51))
                s.insert(0x300000 + o);
        for (unsigned int o = 0x58; o <= 0x5E; ++o)
            if (o != 0x5D)
                s.insert(0x300000 + o);
        // Four bytes for each of five bands, less 0x07, 0x0B and 0x0F. That leaves 17 addresses,
        // as many as Perf:MEQ has controls.
        for (unsigned int o = 0; o <= 0x13; ++o)
            if (o != 0x07 && o != 0x0B && o != 0x0F)
                s.insert(0x301000 + o);
        return s;
    }();
    if (fixed.contains(a))
        return true;
    // Splits an address into block, part and offset: 0x310307 gives 0x31, part 3 and offset 0x07.
    // A part above 3 is refused before the offset is looked at.
    const unsigned int part = (a >> 8) & 0xFF, low = a & 0xFF;
    if ((a >> 16) != 0x31 || part > 3)
        return false;
    static const QSet<unsigned int> partOffsets{0x00, 0x01, 0x02, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x10,
        0x12, 0x13, 0x15, 0x16, 0x17, 0x18, 0x1A, 0x1B, 0x1C, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2A, 0x2B, 0x2C,
        0x2E, 0x30, 0x32, 0x34, 0x35, 0x36, 0x38};
    return partOffsets.contains(low);
}

TEST_F(PerformanceLayout, BindsOnlyVouchedAddressesAndKnownLists)
{
    for (const Section& s : kSections) {
        const QString name = QString::fromLatin1(s.name);
        // One part page stands for all four here; index 1 is part 2.
        auto p = load(name, name == QLatin1String("Perf:Part") ? 1 : -1);
        int disabled = 0;
        for (MidiCtrl* c : p->controls()) {
            const QString items = c->element().attribute(QStringLiteral("items"));
            // An items value with a '|' in it is not looked up. One without must name a table of
            // the Motif or a built-in list.
            if (!items.isEmpty() && !items.contains(QLatin1Char('|'))) {
                EXPECT_TRUE(motif.getTable(items) || ItemList::isBuiltIn(items)) << qPrintable(items);
            }
            const QString banks = c->element().attribute(QStringLiteral("banks"));
            if (!banks.isEmpty()) {
                EXPECT_FALSE(BankSet(&motif, banks).banks().isEmpty()) << qPrintable(banks);
            }
            // An unvouched control must be disabled and is counted, then skips the address checks,
            // which would fail for it.
            if (c->isUnvouched()) {
                ++disabled;
                EXPECT_FALSE(c->isEnabled());
                continue;
            }
            for (int i = 0; i < c->bindingCount(); ++i)
                EXPECT_TRUE(vouched(c->binding(i).param.address()))
                    << qPrintable(name) << " " << qPrintable(c->title()) << " " << std::hex << c->binding(i).param.address();
            // Without bindings the loop above checks nothing, so such a control passes only as a
            // button, a label or the performance number.
            if (c->bindingCount() == 0) {
                EXPECT_TRUE(c->kind() == MidiCtrl::ButtonKind || c->kind() == MidiCtrl::LabelKind || c->title() == QLatin1String("&Number"))
                    << qPrintable(name) << " " << qPrintable(c->title());
            }
        }
        EXPECT_EQ(int(p->controls().size()), s.controls) << s.name;
        EXPECT_EQ(disabled, s.disabled) << s.name;
        std::cout << s.name << ": " << p->controls().size() << " controls, " << disabled << " disabled\n";
    }
}

// The defaults the layout gives agree with the initial performance.
TEST_F(PerformanceLayout, DefaultsMatchTheInitialPerformance)
{
    auto controllers = load(QStringLiteral("Perf:Controllers"));
    for (MidiCtrl* c : controllers->controls()) {
        // The distance from the block's start is the index of the data byte: a control at 0x300011
        // is compared with byte 17 of the common block.
        const unsigned int a = c->binding(0).param.address();
        const Sysex* common = motif.performanceInit().getSysex(0x300000);
        ASSERT_NE(common, nullptr);
        EXPECT_EQ(PanelLayout::intAttribute(c->element(), QStringLiteral("default"), -1), common->dataAt(int(a - 0x300000)))
            << qPrintable(c->title());
    }
    auto meq = load(QStringLiteral("Perf:MEQ"));
    const Sysex* eq = motif.performanceInit().getSysex(0x301000);
    ASSERT_NE(eq, nullptr);
    // Each band's Q is the third of its four bytes, at 2, 6, 10, 14 and 18. A band whose edit is
    // missing gives -1, which no data byte equals, so the check fails instead of crashing.
    for (int band = 0; band < 5; ++band)
        EXPECT_EQ(eq->dataAt(4 * band + 2), meq->getEdit(QStringLiteral("Q"), band) ? 7 : -1) << band;
}

} // namespace
