// Autoconnect from an editor's menu: it finds the emulated MO's two ports,
// each the way it goes (the port list holds every cable both ways, as some
// MIDI systems do), and when it finds nothing it says why. Every editor, in
// virtual time.
#include "EditorWindowTest.h"
#include "LoopbackBackend.h"
#include "MidiPortManager.h"

namespace {

class EditorAutoconnect : public EditorWindowTest<EditorKind>
{
protected:
    void autoconnect()
    {
        trigger(window->traits().sharedCommands.autoconnect);
        EmulatorRig::settle();
    }
};

} // namespace

TEST_P(EditorAutoconnect, FindsTheInstrumentsPortsEachTheWayItGoes)
{
    rig.ports.close();
    ASSERT_FALSE(motif.isConnected());
    autoconnect();
    EXPECT_TRUE(questionTexts().isEmpty()) << questionTexts().join(u'\n').toStdString();
    ASSERT_TRUE(motif.isConnected()) << motif.connectionError().toStdString();
    EXPECT_EQ(motif.inPort()->name(), EmulatorRig::FromInstrument);
    EXPECT_EQ(motif.outPort()->name(), EmulatorRig::ToInstrument);
    // The instrument answers the first request of a receive; the window
    // does not hear itself.
    wire();
    window->onCommand(window->traits().fileCommands.receive);
    EmulatorRig::settle(window->traits().timeout);
    const QList<QByteArray> sent = wire();
    EXPECT_EQ(sent.value(0), request(editBuffer()));
    EXPECT_EQ(sent.count(request(editBuffer())), 1);
    EXPECT_FALSE(motif.hearsOwnOutput());
    EXPECT_TRUE(mo.errors.isEmpty());
}

TEST_P(EditorAutoconnect, SaysWhyWhenItFindsNoPort)
{
    // Another MIDI system with no port of the instrument on it: first while
    // the window is connected elsewhere, then with nothing connected, then
    // for a program that has no port list at all.
    LoopbackBackend other;
    other.addCable(QStringLiteral("Midi Through"));
    MidiPortManager otherPorts(&motif, &other);
    motif.setPortManager(&otherPorts);
    ASSERT_TRUE(otherPorts.open(QStringLiteral("Midi Through"), QStringLiteral("Midi Through")));
    struct Case {
        const char* what;
        bool connected;
        MidiPortManager* manager;
        QString message;
    };
    const Case cases[] = {
        {"connected elsewhere", true, &otherPorts,
            QStringLiteral("warning: No MIDI port of the MO was found. The ports in use stay connected.")},
        {"not connected", false, &otherPorts, QStringLiteral("warning: No MIDI port of the MO was found.")},
        {"no port list", false, nullptr, QStringLiteral("warning: This program has no MIDI ports to connect.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.connected)
            otherPorts.close();
        motif.setPortManager(c.manager);
        asked.clear();
        autoconnect();
        EXPECT_EQ(questionTexts(), QStringList{c.message});
        EXPECT_EQ(motif.isConnected(), c.connected);
    }
    motif.setPortManager(&rig.ports);
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorAutoconnect,
    ::testing::Values(EditorKind{"Sonavel"}, EditorKind{"Tambrel"}, EditorKind{"Scenara"}, EditorKind{"Regalt"}, EditorKind{"Cortaly"}),
    EditorName());
