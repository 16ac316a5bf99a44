#pragma once

// The five editor windows, one at a time, on the emulated MO in virtual
// time; every question a window asks is answered 0 (no, cancel, the first
// option: the mix's song mode), the manual is not started.
#include "Cortaly.h"
#include "EmulatorRig.h"
#include "Messages.h"
#include "Motif.h"
#include "Process.h"
#include "Regalt.h"
#include "Scenara.h"
#include "Sonavel.h"
#include "Tambrel.h"
#include "TestSupport.h"

#include <QApplication>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

int qInitResources_Sonavel();
int qInitResources_Tambrel();
int qInitResources_Scenara();
int qInitResources_Regalt();
int qInitResources_Cortaly();

struct EditorKind {
    const char* name;
    std::function<MidiEditorWindow*(Motif*)> make;
};

// Voice, drum kit, performance, master and mix, in this order.
inline const QList<EditorKind>& allEditors()
{
    static const QList<EditorKind> kinds = {
        {"voice", [](Motif* m) -> MidiEditorWindow* { return new Sonavel(m); }},
        {"drum kit", [](Motif* m) -> MidiEditorWindow* { return new Tambrel(m); }},
        {"performance", [](Motif* m) -> MidiEditorWindow* { return new Scenara(m); }},
        {"master", [](Motif* m) -> MidiEditorWindow* { return new Regalt(m); }},
        {"mix", [](Motif* m) -> MidiEditorWindow* { return new Cortaly(m); }},
    };
    return kinds;
}

class AllEditorsTest : public ::testing::Test
{
protected:
    AllEditorsTest()
    {
        qInitResources_Sonavel();
        qInitResources_Tambrel();
        qInitResources_Scenara();
        qInitResources_Regalt();
        qInitResources_Cortaly();
    }
    void TearDown() override { close(); }

    // Builds the editor's window, shows it and makes it the active window.
    void open(const EditorKind& kind)
    {
        close();
        window.reset(kind.make(&motif));
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        EmulatorRig::settle();
    }
    void close()
    {
        // A mix changed on screen would ask to be saved.
        if (window)
            window->setWindowModified(false);
        window.reset();
    }
    // What reached the instrument since the last look.
    QList<QByteArray> wire()
    {
        EmulatorRig::settle();
        QList<QByteArray> out = mo.received.mid(m_seen);
        m_seen = mo.received.size();
        return out;
    }

    VirtualTime time;
    Motif motif;
    EmulatorRig rig{motif, &time.clock};
    MoEmulator& mo = rig.emulator;
    std::unique_ptr<MidiEditorWindow> window;
    ModalHook::Scope modal{[](const ModalQuestion&) { return ModalAnswer(0); }};
    LaunchHook::Scope launch{[](const QString&, const QStringList&) { return true; }};

private:
    qsizetype m_seen = 0;
};
