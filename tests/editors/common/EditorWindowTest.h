#pragma once

#include "BankMenu.h"
#include "EditorWindow.h"
#include "EmulatorRig.h"
#include "Messages.h"
#include "Motif.h"
#include "PanelDlg.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

// One of the five editors, by its program's name; a test's parameter
// derives from it and adds what the test needs of that editor.
struct EditorKind {
    const char* name;
    // A new window of the editor on the device.
    EditorWindow* create(MidiDevice* device) const;
};

inline void PrintTo(const EditorKind& editor, std::ostream* os)
{
    *os << editor.name;
}

// Names the instances of a test after their editor.
struct EditorName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const
    {
        return info.param.name;
    }
};

// The parameter's editor window on the emulated MO, in virtual time, with
// the mode switch unasked and every modal question given its first answer
// (the mix editor's choice of mode: song).
template <class Param>
class EditorWindowTest : public ::testing::TestWithParam<Param>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(motif.isConnected()) << motif.connectionError().toStdString();
        window.reset(this->GetParam().create(&motif));
        window->setConfirmModeSwitch(false);
        window->show();
        rig.wire();
    }
    void TearDown() override
    {
        PanelDlg::setModalHook({});
        BankMenu::setChooser(nullptr);
        window.reset();
        EXPECT_TRUE(mo.errors.isEmpty()) << mo.errors.join(QStringLiteral("\n")).toStdString();
    }
    // What the window sent the instrument since the last call.
    QList<QByteArray> wire() { return rig.wire(); }
    unsigned int editBuffer() const { return window->traits().editBuffer; }

    VirtualTime time;
    Motif motif;
    EmulatorRig rig{motif, &time.clock};
    MoEmulator& mo = rig.emulator;
    std::unique_ptr<EditorWindow> window;
    ModalHook::Scope defaultAnswers{[](const ModalQuestion&) { return ModalAnswer(); }};
};
