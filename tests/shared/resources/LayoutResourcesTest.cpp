/*
 * Checks the XML layout data that panels are built from: effect parameter sections, the voice
 * editor's sections and the pictured choice lists of five editors. The effect tests read a newly
 * constructed Motif, which already holds the effect sections, while the editor tests first load a
 * layout file into theirs. Some tests walk the XML directly; others build a Panel from the same
 * document and inspect its controls. The helpers supply list names, effect keys in order,
 * parameter names by slot and accepted addresses to compare with.
 */
#include "MidiCheckBox.h"
#include "MidiClient.h"
#include "MidiEdit.h"
#include "MidiGraph.h"
#include "MidiPatchEdit.h"
#include "MidiStringEdit.h"
#include "Motif.h"
#include "Panel.h"
#include "PanelLayout.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QMap>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// The sections of the MO's instrument data table, and the built-in lists.
QSet<QString> knownItemSections()
{
    QSet<QString> names;
    for (const char* n : {"MODES", "CATEGORIES", "CATEGORIES_FULL", "VOICES", "MIX_VOICES", "MIXING_VOICES", "VOICES_NODRUM", "VOICES_USER",
                          "VOICES_USER_ALL", "DRUMS", "DRUMS_USER", "DR:USR", "PERFORMANCES", "MULTIS", "MIX", "MASTERS", "USER_BANKS", "GM",
                          "PRE1", "PRE2", "PRE3", "PRE4", "DR:PRE", "DR:GM", "REVERB_TYPES", "CHORUS_TYPES", "MASTER_FX_TYPES", "INSFX_TYPES",
                          "FILTERS", "DRY_WET", "ER", "LowHigh", "PAN_DIR", "Detune", "OUTPUT", "CHANNELS", "EQFrequency", "ARPType",
                          "INSERT_CONNECT1", "INSERT_CONNECT2", "CONTROLLERS", "FOOT_SWITCH", "AB_DEST", "CTRL_SRC", "CTRL_DEST", "WaveList",
                          "DrumWaveList"})
        names.insert(QString::fromLatin1(n));
    // The numbered tables run from TABLE_1 to TABLE_27 without TABLE_16, so a layout that refers
    // to TABLE_16 fails the lookup.
    for (int t = 1; t <= 27; ++t)
        if (t != 16)
            names.insert(QStringLiteral("TABLE_%1").arg(t));
    return names;
}

// Effect types: the reverb types, then the insertion types (which hold the
// chorus and master effect types), and the one type the MO table lacks.
QStringList effectKeys()
{
    // The order is that of the sections in the document, not numeric: 0130 stands before 0102, and
    // 0C21 before 0C10. The template test compares the list in sequence, so sorting it would break
    // that test.
    return QStringLiteral(
               "0100 0101 0110 0111 0112 0120 0121 0130 0102 0113 0131 0140 0141 0142 0143 0108 0109 0118 0119 0138 "
               "0200 0210 0218 0220 0230 0240 0248 0250 0258 0260 0300 0301 0310 0320 0400 0401 0402 "
               "0500 0501 0502 0508 0509 0510 0511 0512 0518 0520 0530 0600 0601 0608 0610 0620 0621 0622 0650 0660 "
               "0700 0708 0720 0721 0730 0731 0750 0760 0800 0810 0811 0850 0851 0852 0853 0860 0861 0862 0863 0870 0871 0872 "
               "0900 0901 0910 0920 0930 0931 0940 0941 0A00 0A20 0A40 0A41 0A50 0A51 0B00 0B01 "
               "0C00 0C01 0C02 0C20 0C21 0C10 0C11 0C12 0C30 0C31 0C40 0C41 0D00 0D10 0D20 0D30 0D50 "
               "0E00 0E10 0E20 0E30 0E40 0E50 0F00 0F01 0F10 0F20 0F30 0F40 0F50 0F60 0F70 0F71 0F78")
        .split(QLatin1Char(' '));
}

// Parameter names of an effect section as the control-set renaming reads
// them: includes expanded, a header prefixing the names after it.
void collectNames(const QDomDocument& doc, const QDomElement& e, QStringList& names)
{
    // The prefix lasts until the next header at this level. Being local, it neither reaches into
    // an included template nor leaks back out of one.
    QString header;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == QLatin1String("include")) {
            collectNames(doc, PanelLayout::findTemplate(doc, c.attribute(QStringLiteral("template"))), names);
        } else if (c.tagName() == QLatin1String("header")) {
            header = c.attribute(QStringLiteral("title"));
        } else {
            // Indexes count from 1 and slots from 0, so index 13 fills slot 12. A missing index
            // falls back to 0, becomes -1 and is skipped, as is one beyond the list. When two
            // controls share an index, the later one replaces the name.
            const int n = PanelLayout::intAttribute(c, QStringLiteral("index"), 0) - 1;
            if (n >= 0 && n < names.size())
                names[n] = header.isEmpty() ? c.attribute(QStringLiteral("title")) : header + QLatin1Char(':') + c.attribute(QStringLiteral("title"));
        }
    }
}

QStringList namesOf(Motif& motif, const QString& key)
{
    // One slot for each of 16 parameters, left empty when no control names it. A key without a
    // section gives a null element with no children, so the result is 16 empty names.
    QStringList names(16, QString());
    collectNames(motif.xml(), PanelLayout::findEffectSection(motif.xml(), key), names);
    return names;
}

TEST(EffectTemplates, HoldEveryTypeInOrderWithItsTemplates)
{
    Motif motif;
    const QDomElement root = PanelLayout::findSection(motif.xml(), PanelLayout::effectsSectionName());
    ASSERT_FALSE(root.isNull());
    QStringList keys;
    QStringList templates;
    for (QDomElement c = root.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == QLatin1String("template")) {
            // Names are gathered as the walk meets them, so the include check below knows just the
            // templates met so far. Collecting them beforehand would hide an include that runs
            // ahead of its template.
            templates.append(c.attribute(QStringLiteral("name")));
        } else {
            ASSERT_EQ(c.tagName(), QStringLiteral("section"));
            keys.append(c.attribute(QStringLiteral("value")));
            EXPECT_FALSE(c.attribute(QStringLiteral("title")).isEmpty());
        }
        // Every include names a template that stands before it.
        const QDomNodeList includes = c.elementsByTagName(QStringLiteral("include"));
        for (int i = 0; i < includes.size(); ++i) {
            const QString t = includes.at(i).toElement().attribute(QStringLiteral("template"));
            EXPECT_TRUE(templates.contains(t)) << qPrintable(t);
        }
        // Template controls name a parameter 1-16 of two bytes, and data-table lists.
        const QDomNodeList all = c.elementsByTagName(QStringLiteral("*"));
        for (int i = 0; i < all.size(); ++i) {
            const QDomElement e = all.at(i).toElement();
            if (e.hasAttribute(QStringLiteral("index"))) {
                const int n = PanelLayout::intAttribute(e, QStringLiteral("index"));
                EXPECT_TRUE(n >= 1 && n <= 16) << n;
            }
            if (e.tagName() == QLatin1String("edit") || e.tagName() == QLatin1String("combo") || e.tagName() == QLatin1String("check")) {
                EXPECT_EQ(e.attribute(QStringLiteral("size")), QStringLiteral("2"));
            }
            const QString items = e.attribute(QStringLiteral("items"));
            if (!items.isEmpty() && !items.contains(QLatin1Char('|'))) {
                EXPECT_TRUE(knownItemSections().contains(items)) << qPrintable(items);
            }
            EXPECT_FALSE(e.hasAttribute(QStringLiteral("address")));
        }
    }
    EXPECT_EQ(templates.size(), 30);
    // List equality covers order and repeats as well as presence. The count below also catches a
    // key dropped from both the document and effectKeys, which this comparison alone would accept.
    EXPECT_EQ(keys, effectKeys());
    EXPECT_EQ(keys.size(), 129);
}

TEST(EffectTemplates, NameTheParametersTheControlSetsShow)
{
    Motif motif;
    // Positions are the parameter number minus one: mid(0, 3) covers parameters 1 to 3, and at(8)
    // is parameter 9, which has no name in this type.
    const QStringList hall = namesOf(motif, QStringLiteral("0100"));
    EXPECT_EQ(hall.mid(0, 3), (QStringList{"Reverb Time", "Diffusion", "Initial Delay"}));
    EXPECT_TRUE(hall.at(8).isEmpty());
    const QStringList delay = namesOf(motif, QStringLiteral("0200"));
    EXPECT_EQ(delay.mid(0, 2), (QStringList{"Delay:Time L", "Delay:Time R"}));
    EXPECT_EQ(delay.mid(12, 4), (QStringList{"Equalizer:Low Freq", "Equalizer:Low Gain", "Equalizer:High Freq", "Equalizer:High Gain"}));
    // Comparing the full list pins the gaps too: ten names, then empty slots for parameters 11 to
    // 16. The Delay prefix must not carry over to Drive.
    EXPECT_EQ(namesOf(motif, QStringLiteral("0940")),
              (QStringList{"Delay:Time L", "Delay:Time R", "Delay:Feedback Time", "Delay:Feedback Level", "Delay:Delay Mix", "Drive",
                           "Output Level", "EQ Low Gain", "EQ Mid Gain", "Dry/Wet Balance", "", "", "", "", "", ""}));
    // The large hall's own reverb time stands before the template's controls.
    const QDomElement large = PanelLayout::findEffectSection(motif.xml(), QStringLiteral("0108"));
    EXPECT_EQ(large.firstChildElement().attribute(QStringLiteral("items")), QStringLiteral("TABLE_25"));
    EXPECT_EQ(large.firstChildElement().nextSiblingElement().tagName(), QStringLiteral("include"));
    // The lookup must report a key without a section as a null element, not fall back to another
    // type.
    EXPECT_TRUE(PanelLayout::findEffectSection(motif.xml(), QStringLiteral("0000")).isNull());
}

// Every effect type binds each of its parameters once and names it: a
// parameter shown twice would be sent under two meanings, and a control-set
// destination without a name ("InsA-Equalizer:") cannot be told from the
// others of its effect.
TEST(EffectTemplates, BindEachParameterOnceUnderItsOwnName)
{
    Motif motif;
    for (const QString& key : effectKeys()) {
        const QDomElement section = PanelLayout::findEffectSection(motif.xml(), key);
        // Counts the controls bound to each parameter number. The result of namesOf cannot show a
        // repeat, since a second control with the same index overwrites the first one's slot.
        QMap<int, int> uses;
        for (const QDomElement& c : PanelLayout::expandedChildren(motif.xml(), section)) {
            if (!c.hasAttribute(QStringLiteral("index")))
                continue;
            ++uses[PanelLayout::intAttribute(c, QStringLiteral("index"))];
            EXPECT_FALSE(c.attribute(QStringLiteral("title")).isEmpty())
                << qPrintable(key) << " parameter " << qPrintable(c.attribute(QStringLiteral("index")));
        }
        for (auto it = uses.cbegin(); it != uses.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << qPrintable(key) << " binds parameter " << it.key() << " " << it.value() << " times";
        QStringList named = namesOf(motif, key);
        // Unnamed slots must go first: a set folds repeated empty strings into one, which would
        // make the sizes differ. After that, equal sizes mean that no two parameters share a full
        // name, prefix included.
        named.removeAll(QString());
        EXPECT_EQ(QSet<QString>(named.cbegin(), named.cend()).size(), named.size()) << qPrintable(key) << " " << qPrintable(named.join(u','));
    }
    // The wah with distortion and delay keeps the distortion and delay's
    // parameters 6 to 9, as the distortion and delay type has them.
    const QStringList wah = namesOf(motif, QStringLiteral("0C40"));
    // Slots 5 to 8 are parameters 6 to 9; for 0940 these are Drive, Output Level, EQ Low Gain and
    // EQ Mid Gain.
    EXPECT_EQ(wah.mid(5, 4), namesOf(motif, QStringLiteral("0940")).mid(5, 4));
    EXPECT_EQ(namesOf(motif, QStringLiteral("0500")).mid(5, 4),
              (QStringList{"Equalizer:Low Freq", "Equalizer:Low Gain", "Equalizer:High Freq", "Equalizer:High Gain"}));
}

// The fixture is itself the client handed to its panels, and it owns the Motif they are built
// from. Tests keep the panels in local pointers, so these are destroyed before the Motif.
class VoiceLayout : public ::testing::Test, public MidiClient
{
protected:
    // A fatal failure in SetUp keeps the test body from running on a document that did not load.
    void SetUp() override { ASSERT_TRUE(motif.loadXml(QStringLiteral(VOICE_LAYOUT_PATH))); }
    // Returns the panel even when loading fails, since the expectation just records the failure.
    // Element pages take an index from 0 to 3, which moves their addresses to that element; other
    // sections keep -1.
    std::unique_ptr<Panel> load(const QString& section, int index = -1)
    {
        auto p = std::make_unique<Panel>(this, &motif);
        EXPECT_TRUE(p->loadSection(section, index)) << qPrintable(section);
        return p;
    }
    Motif motif;
};

// Each row pairs a section's name with its title as written in the XML, in document order. The
// order test compares row by row, and the address test loads each section by name. The title xx
// gives way on loading to the element number, so index 0 shows 1.
const char* kSections[][2] = {
    {"Voice:System", "System Settings"}, {"Voice:Selection", "Voice Selection"}, {"Voice:Common", "Voice Common"},
    {"Voice:General", "General Settings"}, {"Voice:Effects", "Effects"}, {"Voice:Controllers", "Control Sets"},
    {"Voice:LFO", "Common LFO"}, {"Voice:LFO:User", "User Wave"}, {"Voice:Arpeggiator", "Arpeggiator Settings"},
    {"Voice:Elem", "xx"}, {"Voice:Elem:PEG", "Pitch Envelope"}, {"Voice:Elem:FEG", "Filter Envelope"},
    {"Voice:Elem:AEG", "Amp Envelope"}, {"Voice:Elem:Pitch:Sens", "Sensitivity"}, {"Voice:Elem:Filter:Sens", "Sensitivity"},
    {"Voice:Elem:Amp:Sens", "Sensitivity"}, {"Voice:Elem:Filter:Scaling", "Level Scaling"}, {"Voice:Elem:Amp:Scaling", "Level Scaling"},
};

TEST_F(VoiceLayout, HoldsEverySectionInOrder)
{
    const QDomElement root = PanelLayout::findElement(motif.xml(), QStringLiteral("section"), QStringLiteral("title"), QStringLiteral("VoiceEditor"));
    ASSERT_FALSE(root.isNull());
    int i = 0;
    for (QDomElement s = root.firstChildElement(); !s.isNull(); s = s.nextSiblingElement(), ++i) {
        // Stops before the index runs past the 18 rows of kSections when the document holds more
        // sections. The check after the loop catches a document with fewer.
        ASSERT_LT(i, 18);
        EXPECT_EQ(s.attribute(QStringLiteral("name")), QString::fromLatin1(kSections[i][0]));
        EXPECT_EQ(s.attribute(QStringLiteral("title")), QString::fromLatin1(kSections[i][1]));
    }
    EXPECT_EQ(i, 18);
}

TEST_F(VoiceLayout, HoldsTheControlsTheEditorLooksUp)
{
    auto selection = load(QStringLiteral("Voice:Selection"));
    ASSERT_NE(selection->getPatchEdit(QStringLiteral("&Number")), nullptr);
    EXPECT_EQ(selection->getPatchEdit(QStringLiteral("&Number"))->bankSetName(), QStringLiteral("VOICES_NODRUM"));
    ASSERT_NE(selection->getEdit(QStringLiteral("Cat")), nullptr);
    EXPECT_EQ(selection->getEdit(QStringLiteral("Cat"))->param().address(), 0x40700Cu);
    ASSERT_NE(selection->getStringEdit(QStringLiteral("Name")), nullptr);
    EXPECT_EQ(selection->getStringEdit(QStringLiteral("Name"))->bindingCount(), 10);
    for (int e = 0; e < 4; ++e) {
        auto page = load(QStringLiteral("Voice:Elem"), e);
        MidiEdit* wave = page->getEdit(QStringLiteral("Wave"));
        ASSERT_NE(wave, nullptr);
        // Elements lie 0x100 apart, so the wave of element 4 (e = 3) is at 0x410303.
        EXPECT_EQ(wave->param().address(), 0x410003u + 0x100u * unsigned(e));
        EXPECT_EQ(wave->param().size(), 2);
        EXPECT_EQ(page->title(), QString::number(e + 1));
        EXPECT_EQ(page->tabTitles(), (QStringList{"General", "Pitch", "Filter", "Amp", "Equalizer", "Ranges", "LFO", "Output"}));
    }
    auto sets = load(QStringLiteral("Voice:Controllers"));
    EXPECT_EQ(sets->internalName(), QStringLiteral("Voice:Controllers|-1"));
    // Set 3, element 2: bit 2 of the element's control box switches.
    MidiCheckBox* check = sets->getCheckBox(QStringLiteral("Element 2"), 2);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->param().address(), 0x410118u);
    EXPECT_EQ(check->bit(), 2);
    // Sets lie five addresses apart with the destination at offset 1, so the sixth set gives
    // 0x400500 + 5 * 5 + 1 = 0x40051A.
    EXPECT_EQ(sets->getEdit(QStringLiteral("Destination"), 5)->param().address(), 0x40051Au);
    auto common = load(QStringLiteral("Voice:Common"));
    EXPECT_NE(common->getEdit(QStringLiteral("")), nullptr);
    EXPECT_TRUE(common->getEdit(QStringLiteral("InsA"))->isInsertionOpener());
    EXPECT_EQ(common->getEdit(QStringLiteral("Reverb"), 1)->param().address(), 0x400100u);
}

// Addresses given for the MO, by block; "n" is the element.
bool vouched(unsigned int a)
{
    // Built on the first call and kept for later ones. These addresses are matched whole, before
    // the split into block, element and offset.
    static const QSet<unsigned int> fixed = [] {
        QSet<unsigned int> s{0x000000, 0x000009, 0x002100, 0x002122, 0x400003, 0x400005, 0x400006, 0x400007, 0x400008, 0x400009, 0x40000B,
                             0x40000C, 0x400100, 0x400122, 0x400123, 0x400200, 0x400222, 0x400223, 0x400224, 0x400300, 0x400400,
                             0x400600, 0x400601, 0x400602, 0x40700C, 0x407034, 0x407035};
        for (unsigned int o = 0; o < 10; ++o)
            s.insert(0x407000 + o);
        for (unsigned int o = 0x14; o <= 0x33; ++o)
            s.insert(0x407000 + o);
        for (unsigned int o : {0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3D, 0x3E, 0x3F, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A})
            s.insert(0x407000 + o);
        // Six sets of five addresses each, of which offsets 0, 1 and 3 are accepted. For the last
        // set, k = 5, these are 0x400519, 0x40051A and 0x40051C.
        for (unsigned int k = 0; k < 6; ++k)
            for (unsigned int o : {0u, 1u, 3u})
                s.insert(0x400500 + 5 * k + o);
        return s;
    }();
    if (fixed.contains(a))
        return true;
    // 0x410118 splits into block 0x41, element 1 and offset 0x18, which is accepted. 0x410418
    // would be element 4 and is refused, since elements run from 0 to 3.
    const unsigned int high = a >> 16, element = (a >> 8) & 0xFF, low = a & 0xFF;
    if (element > 3)
        return false;
    if (high == 0x41)
        return low == 0x00 || low == 0x01 || low == 0x03 || low == 0x04 || (low >= 0x08 && low <= 0x12) || low == 0x16 || low == 0x18 ||
               low == 0x19 || low == 0x1A || low == 0x1B || low == 0x1C || (low >= 0x20 && low <= 0x22) || (low >= 0x24 && low <= 0x2B) ||
               (low >= 0x2D && low <= 0x3D);
    if (high == 0x42)
        return low <= 0x02 || (low >= 0x04 && low <= 0x09);
    return false;
}

TEST_F(VoiceLayout, BindsOnlyVouchedAddressesAndKnownLists)
{
    QMap<QString, int> disabled;
    for (const auto& s : kSections) {
        const QString name = QString::fromLatin1(s[0]);
        // Element pages are loaded for element 0 alone; the offsets that vouched accepts are the
        // same for all four elements.
        auto p = load(name, name.startsWith(QLatin1String("Voice:Elem")) ? 0 : -1);
        int count = 0;
        for (MidiCtrl* c : p->controls()) {
            const QString items = c->element().attribute(QStringLiteral("items"));
            // A bar marks choices written straight into the attribute; anything else must be the
            // name of a list.
            if (!items.isEmpty() && !items.contains(QLatin1Char('|'))) {
                EXPECT_TRUE(knownItemSections().contains(items) || ItemList::isBuiltIn(items)) << qPrintable(items);
            }
            const QString banks = c->element().attribute(QStringLiteral("banks"));
            if (!banks.isEmpty()) {
                EXPECT_TRUE(knownItemSections().contains(banks)) << qPrintable(banks);
            }
            // An unvouched control must be disabled. It adds to the section's count, and its
            // addresses are not compared with the accepted ones.
            if (c->isUnvouched()) {
                ++count;
                EXPECT_FALSE(c->isEnabled());
                continue;
            }
            for (int i = 0; i < c->bindingCount(); ++i)
                EXPECT_TRUE(vouched(c->binding(i).param.address()))
                    << qPrintable(name) << " " << qPrintable(c->title()) << " " << std::hex << c->binding(i).param.address();
            // Only the selection's patch selector, buttons and texts go without a parameter.
            if (c->bindingCount() == 0) {
                EXPECT_TRUE(c->kind() == MidiCtrl::ButtonKind || c->kind() == MidiCtrl::LabelKind || c->title() == QLatin1String("&Number"))
                    << qPrintable(name) << " " << qPrintable(c->title());
            }
        }
        disabled.insert(name, count);
        std::cout << qPrintable(name) << ": " << p->controls().size() << " controls, " << count << " disabled\n";
    }
    // Pins how many controls of each section are unvouched. Vouching for one in the layout lowers
    // its section's count, so this table has to change with it, and vouched must accept the
    // control's addresses.
    const QMap<QString, int> expected{
        {"Voice:System", 7}, {"Voice:Selection", 0}, {"Voice:Common", 1}, {"Voice:General", 10}, {"Voice:Effects", 1},
        {"Voice:Controllers", 0}, {"Voice:LFO", 30}, {"Voice:LFO:User", 18}, {"Voice:Arpeggiator", 0}, {"Voice:Elem", 26},
        {"Voice:Elem:PEG", 7}, {"Voice:Elem:FEG", 12}, {"Voice:Elem:AEG", 0}, {"Voice:Elem:Pitch:Sens", 6},
        {"Voice:Elem:Filter:Sens", 8}, {"Voice:Elem:Amp:Sens", 0}, {"Voice:Elem:Filter:Scaling", 8}, {"Voice:Elem:Amp:Scaling", 0},
    };
    EXPECT_EQ(disabled, expected);
}

} // namespace

// Every list the layouts show with a picture has one: a picture of libVelmora
// with a cell for each of its choices, shown beside each choice.
TEST(EditorLayouts, ChoicesWithAPictureShowOneCellEach)
{
    int seen = 0;
    for (const char* file : {"voice/data/VoiceEditor_MO.xml", "drumkit/data/DrumEditor_MO.xml", "performance/data/PerformanceEditor_MO.xml",
                             "master/data/MasterEditor_MO.xml", "mix/data/MixEditor_MO.xml"}) {
        SCOPED_TRACE(file);
        Motif motif;
        ASSERT_TRUE(motif.loadXml(QStringLiteral(EDITORS_DIR "/") + QString::fromLatin1(file)));
        const QDomNodeList combos = motif.xml().elementsByTagName(QStringLiteral("combo"));
        for (int i = 0; i < combos.size(); ++i) {
            const QDomElement e = combos.at(i).toElement();
            const QString image = e.attribute(QStringLiteral("image"));
            if (image.isEmpty())
                continue;
            const QPixmap picture(image);
            // A picture that cannot be loaded has width 0, which would pass the division check
            // below, so it has to be caught here.
            ASSERT_FALSE(picture.isNull()) << qPrintable(image);
            const QStringList items = e.attribute(QStringLiteral("items")).split(QLatin1Char('|'));
            // Cells are equally wide, so the width must divide by the number of choices: five
            // choices fit 100 pixels at 20 each, while 102 would leave 2 over.
            EXPECT_EQ(picture.width() % items.size(), 0) << qPrintable(image);
            // The control the panel builds shows a picture with every choice.
            QDomElement section = e.parentNode().toElement();
            // A panel is loaded by section name, but a combo may sit deeper, inside elements that
            // have none. The climb ends at the nearest ancestor with a name attribute.
            while (!section.isNull() && !section.hasAttribute(QStringLiteral("name")))
                section = section.parentNode().toElement();
            MidiClient client;
            Panel panel(&client, &motif);
            ASSERT_TRUE(panel.loadSection(section.attribute(QStringLiteral("name")), 0));
            MidiEdit* combo = nullptr;
            // Equality of QDomElement means the same node, not the same content, so the match is
            // exact even between combos that look alike. This works because the panel is built
            // from the document being walked.
            for (MidiCtrl* c : panel.controls())
                if (c->element() == e)
                    combo = qobject_cast<MidiEdit*>(c);
            ASSERT_NE(combo, nullptr);
            EXPECT_TRUE(combo->hasPicture());
            ASSERT_EQ(combo->comboBox()->count(), items.size());
            for (int row = 0; row < items.size(); ++row)
                EXPECT_FALSE(combo->comboBox()->itemIcon(row).isNull()) << qPrintable(items.at(row));
            // Combos without an image are skipped silently, so this count is what proves that the
            // pictured ones were found.
            ++seen;
        }
    }
    // The velocity curve of each system dialog, the voice's LFO waves and
    // sensitivity curves.
    EXPECT_EQ(seen, 10);
}
