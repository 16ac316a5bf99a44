#pragma once

// The one fixture of the editor window tests: an editor's window on the
// emulated MO over in-process cables, in virtual time. A test of one editor
// derives from EditorTest<ItsWindow>; a test run on every editor derives
// from EditorWindowTest<Param> (one instance per editor) or loops over
// allEditors() with EditorsTest.
#include "BankMenu.h"
#include "BankSelectDlg.h"
#include "EditorWindow.h"
#include "EmulatorRig.h"
#include "Messages.h"
#include "Motif.h"
#include "MotifMessages.h"
#include "PanelDlg.h"
#include "TabPanel.h"
#include "Process.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

// The window of type Window (made by the test) on the emulated MO. Every
// modal question is kept and answered with the next answer given, 0 (no,
// cancel, the first choice) when none is left; the manual is not started.
template <class Window, class Base = ::testing::Test>
class EditorTest : public Base
{
protected:
    void TearDown() override
    {
        closeWindow();
        PanelDlg::setModalHook({});
        BankMenu::setChooser({});
        BankSelectDlg::setAnswerer({});
        EXPECT_TRUE(mo.errors.isEmpty()) << mo.errors.join(QStringLiteral("\n")).toStdString();
    }
    void closeWindow()
    {
        // A file changed on screen would ask to be saved.
        if (window)
            window->setWindowModified(false);
        window.reset();
    }

    // What reached the instrument since the last call, once everything
    // queued has happened.
    QList<QByteArray> wire() { return rig.wire(); }
    // What the instrument holds for a parameter, -1 when it has no value.
    int held(const MidiParam& p) const
    {
        QByteArray bytes;
        for (int i = 0; i < qMax(1, p.size()); ++i) {
            const int b = mo.parameter(p.address() + unsigned(i));
            if (b < 0)
                return -1;
            bytes.append(char(b));
        }
        return p.valueOfBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    }
    // Sets a parameter in the instrument's memory as its own front panel
    // would: the window sees no traffic of it.
    void setOnInstrument(unsigned int address, int size, int value)
    {
        mo.receive(parameterChange(address, size, value));
        rig.forget();
    }
    void trigger(int id)
    {
        QAction* action = window->command(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }
    bool enabled(int id) const { return window->command(id) && window->command(id)->isEnabled(); }
    // Clicks every tab of the window's pages once, as a user looks through
    // them, and then the first again: a tab's controls are built when it is
    // first shown.
    void showEveryTab()
    {
        for (TabPanel* tabs : window->template findChildren<TabPanel*>()) {
            QTabBar* bar = tabs->tabBar();
            if (!bar->isVisible())
                continue;
            for (int t = 1; t <= bar->count(); ++t) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(t % bar->count()).center());
                QCoreApplication::processEvents();
            }
        }
    }

    // Puts the instrument in the mode that an edit buffer belongs to, as a
    // user does before editing such a patch (the mix: song mode).
    void playModeOf(unsigned int editBuffer)
    {
        mo.setMode(qMax(0, MoEmulator::modeOfEditBuffer(editBuffer)));
    }

    // The answers to the next modal questions, in order.
    void answer(QList<ModalAnswer> answers) { m_answers = std::move(answers); }
    // The questions asked so far, each as "kind: text".
    QStringList questionTexts() const
    {
        QStringList out;
        for (const ModalQuestion& q : asked)
            out << q.kindName() + QStringLiteral(": ") + q.text;
        return out;
    }

    VirtualTime time;
    Motif motif;
    EmulatorRig rig{motif, &time.clock};
    MoEmulator& mo = rig.emulator;
    std::unique_ptr<Window> window;
    QList<ModalQuestion> asked;
    // Answers a dialog (not a message box) when set.
    std::function<ModalAnswer(const ModalQuestion&)> onDialog;

private:
    QList<ModalAnswer> m_answers;
    ModalHook::Scope m_hook{[this](const ModalQuestion& q) {
        asked.append(q);
        if (q.kind == ModalKind::Dialog && onDialog)
            return onDialog(q);
        return m_answers.isEmpty() ? ModalAnswer(0) : m_answers.takeFirst();
    }};
    LaunchHook::Scope m_launch{[](const QString&, const QStringList&) { return true; }};
};

// One of the five editors, by its program's name.
struct EditorKind {
    const char* name;
    // A new window of the editor on the device, its resources registered.
    EditorWindow* create(MidiDevice* device) const;
};

// Sonavel, Tambrel, Scenara, Regalt and Cortaly, in this order.
const QList<EditorKind>& allEditors();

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

// The parameter's editor window, shown, with the mode switch unasked. A
// test's parameter derives from EditorKind and adds what the test needs of
// that editor.
template <class Param>
class EditorWindowTest : public EditorTest<EditorWindow, ::testing::TestWithParam<Param>>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(this->motif.isConnected()) << this->motif.connectionError().toStdString();
        this->window.reset(this->GetParam().create(&this->motif));
        this->playModeOf(editBuffer());
        this->window->setConfirmModeSwitch(false);
        this->window->show();
        this->rig.wire();
    }
    unsigned int editBuffer() const { return this->window->traits().editBuffer; }
};

// The five editors one after another in one test: open() makes the
// active window.
class EditorsTest : public EditorTest<EditorWindow>
{
protected:
    // Builds the editor's window, shows it and makes it the active window.
    void open(const EditorKind& kind)
    {
        closeWindow();
        window.reset(kind.create(&motif));
        playModeOf(window->traits().editBuffer);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        EmulatorRig::settle();
    }
};
