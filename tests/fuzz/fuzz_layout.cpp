// The panel layouts: any text as a layout file loaded beside the effect
// templates, every named section of it built as a panel (with and without
// a page index), and values from the instrument shown on its controls.
#include "FuzzSupport.h"

#include "MidiClient.h"
#include "MidiCtrl.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "Panel.h"
#include "PanelOwner.h"

#include <QDomDocument>
#include <QFile>

#include <memory>

namespace {

// The least a panel needs from its owner: the shared device, and a message handler that drops what
// the controls report.
class Owner : public MidiClient, public PanelOwner
{
public:
    MidiDevice* panelDevice() const override { return fuzz::device(); }
    void onPanelMessage(int, const QVariant&, const QVariant&) override {}
};

// A layout file of its own per section, so each seed stays small.
QList<QByteArray> sectionsOf(const QString& resource)
{
    QFile file(resource);
    QList<QByteArray> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    QByteArray text = file.readAll();
    // A bare ampersand before a letter, as in "&Number", is not well-formed XML and setContent
    // would refuse the whole file. Escaping turns it into "&amp;Number", which parses back to the
    // same title.
    text.replace("&N", "&amp;N").replace("&W", "&amp;W");
    QDomDocument doc;
    if (!doc.setContent(text))
        return out;
    const QDomElement root = doc.documentElement();
    // Walks direct children only; sections nested deeper travel along inside their parent.
    for (QDomElement e = root.firstChildElement(QStringLiteral("section")); !e.isNull(); e = e.nextSiblingElement(QStringLiteral("section"))) {
        QDomDocument one;
        QDomElement top = one.createElement(QStringLiteral("section"));
        top.setAttribute(QStringLiteral("title"), root.attribute(QStringLiteral("title")));
        one.appendChild(top);
        // A node belongs to its document, so it is imported before it is appended, and true copies
        // the whole subtree. The outer section repeats the root's title, which gives each seed the
        // shape of a full layout file.
        top.appendChild(one.importNode(e, true));
        out << one.toByteArray(0);
    }
    return out;
}

} // namespace

QList<QByteArray> fuzzSeeds()
{
    // Registers the resource explicitly, as a linker may drop it from a static library. It has to
    // come before sectionsOf opens the file, and the macro only works outside a namespace.
    Q_INIT_RESOURCE(Sonavel);
    QList<QByteArray> seeds = sectionsOf(QStringLiteral(":/Sonavel/data/VoiceEditor_MO.xml"));
    // A small hand-made layout with many kinds of control in one section. It is also the only seed
    // left when the resource can't be opened or parsed.
    seeds << QByteArray("<section title=\"T\"><section name=\"T:Main\" title=\"Main\">"
                        "<header title=\"Group\"/><edit title=\"Volume\" address=\"400010\" offset=\"-64\" metric=\"dB\"/>"
                        "<edit title=\"Wide\" address=\"400012\" size=\"2\" max=\"300\" divide=\"10\" multi=\"5\"/>"
                        "<combo title=\"Mode\" address=\"400016\" items=\"one|two|three\"/>"
                        "<combo title=\"Number\" address=\"400017\" min=\"1\" max=\"16\" numbers=\"1\"/>"
                        "<combo title=\"Reverb\" address=\"400100\" size=\"2\" items=\"REVERB_TYPES\" section=\"Effects Parameters\" subsection=\"hex\"/>"
                        "<col/><check title=\"Sw\" address=\"360060\" size=\"4\" bit=\"1x\"/><br height=\"2\"/><sep width=\"10\"/>"
                        "<string title=\"Name\" address=\"407000\" chars=\"10\"/><range title=\"Keys\" low=\"400020\" high=\"400021\" note=\"1\"/>"
                        "<patch title=\"&amp;Number\" banks=\"VOICES\"/><eg title=\"Env\" nodes=\"Init;INIT; ;address=41xx28 default=0|"
                        "Attack;ATK;address=41xx24 default=0;address=41xx29 default=127|\"/>"
                        "<tab title=\"General\"><edit title=\"Level\" address=\"37xx0D\"/></tab>"
                        "<edit title=\"Send\" address=\"400041\" enable=\"Mode\" enable_values=\"0|2\"/></section></section>");
    return seeds;
}

VELMORA_FUZZ_HARNESS()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Motif* device = fuzz::device();
    // The device keeps the effect templates (the first child) and this input's layout.
    QDomElement root = device->xml().documentElement();
    // QDomElement is a shared handle, so this changes the device's own document. Without it the
    // layouts of earlier inputs would pile up and a result would depend on what ran before.
    while (root.childNodes().count() > 1)
        root.removeChild(root.lastChild());
    if (!device->loadXml(fuzz::writeScratch(QStringLiteral("layout.xml"), fuzz::bytesOf(data, size))))
        return 0;

    QStringList names;
    // The layout just loaded is taken to be the last child. The search covers all depths, so
    // nested sections are found too.
    const QDomNodeList sections = root.lastChild().toElement().elementsByTagName(QStringLiteral("section"));
    // At most six names, each once: loadSection goes by name, so a repeat would only ask for the
    // same one again. With two page indexes that makes up to 12 panels an input.
    for (int i = 0; i < sections.count() && names.size() < 6; ++i) {
        const QString name = sections.at(i).toElement().attribute(QStringLiteral("name"));
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }

    // Declared outside the loops, so it outlives the panels that point to it.
    Owner owner;
    MotifSysex block;
    block.prepareBulkDump(0x400000, QString());
    for (const QString& name : names) {
        for (int index : {-1, 2}) {
            auto panel = std::make_unique<Panel>(&owner, device);
            // A section that fails with one index is still tried with the other.
            if (!panel->loadSection(name, index))
                continue;
            int shown = 0;
            for (MidiCtrl* c : panel->controls()) {
                // Counted before the test, so 64 controls are handled and the 65th ends the loop.
                if (++shown > 64)
                    break;
                // Zero, then the largest numbers that fit in one, two and four 7-bit bytes. Many
                // controls have a smaller range, such as 1 to 16, so values beyond it are shown
                // too.
                for (int value : {0, 127, 16383, 0x0FFFFFFF}) {
                    c->setValue(value);
                    c->text();
                    c->choice();
                }
            }
            // These steps work on the whole panel and come after the loop, when its controls have
            // just been given the largest value.
            panel->updateEnabling();
            panel->OnSysex(&block);
            panel->resetValues();
        }
    }
    return 0;
}
