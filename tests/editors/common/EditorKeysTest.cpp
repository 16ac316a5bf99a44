// Every key of the five editors, pressed through the real window with the
// focus on each kind of control a user leaves it on: the command runs, the
// layout's function keys toggle their switch, the mix editor's part keys act
// on the current part, and Ctrl+Tab moves between the panels.
#include "Cortaly.h"
#include "EditorWindowTest.h"
#include "MidiCheckBox.h"
#include "MidiStringEdit.h"
#include "MotifMessages.h"
#include "MotifSysex.h"
#include "Regalt.h"
#include "Scenara.h"
#include "Sonavel.h"
#include "Tambrel.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers None = Qt::NoModifier;

// A command's key: a standard key of the platform (each of its bindings) or
// one key combination.
struct Key {
    int id;
    QKeySequence::StandardKey standard;
    int key = 0;
    Qt::KeyboardModifiers modifiers = None;
};

Key standard(int id, QKeySequence::StandardKey k)
{
    return {id, k};
}

Key plain(int id, int key, Qt::KeyboardModifiers modifiers = None)
{
    return {id, QKeySequence::UnknownKey, key, modifiers};
}

QList<QKeyCombination> combinationsOf(const Key& k)
{
    if (k.standard == QKeySequence::UnknownKey)
        return {QKeyCombination(k.modifiers, Qt::Key(k.key))};
    QList<QKeyCombination> out;
    for (const QKeySequence& s : QKeySequence::keyBindings(k.standard))
        out << s[0];
    return out;
}

// The keys the editors' command tables give, editor by editor; the order is
// the order of pressing (a paste needs its copy first).
struct Editor {
    EditorKind kind;
    QList<Key> keys;
};

QList<Key> patternKeys(int initialize, int midiSetup, int manual)
{
    QList<Key> keys = {standard(EditorWindow::OpenFromFile, QKeySequence::Open), standard(EditorWindow::SaveToFile, QKeySequence::Save),
                       plain(EditorWindow::Receive, Qt::Key_F5), plain(EditorWindow::Store, Qt::Key_F6),
                       plain(midiSetup, Qt::Key_M, Ctrl), standard(manual, QKeySequence::HelpContents)};
    if (initialize >= 0)
        keys << plain(initialize, Qt::Key_I, Ctrl);
    return keys;
}

QList<Editor> editors()
{
    const QList<EditorKind>& kinds = allEditors();
    QList<Editor> out;
    out << Editor{kinds.at(0), patternKeys(EditorWindow::Initialize, Sonavel::MidiSetup, Sonavel::Manual)};
    Editor drum{kinds.at(1), patternKeys(-1, Tambrel::MidiSetup, Tambrel::Manual)};
    drum.keys << standard(Tambrel::CopyKey, QKeySequence::Copy) << standard(Tambrel::PasteKey, QKeySequence::Paste)
              << plain(Tambrel::SwapKey, Qt::Key_B, Ctrl);
    out << drum;
    out << Editor{kinds.at(2), patternKeys(EditorWindow::Initialize, Scenara::MidiSetup, Scenara::Manual)};
    out << Editor{kinds.at(3), patternKeys(EditorWindow::Initialize, Regalt::MidiSetup, Regalt::Manual)};
    out << Editor{kinds.at(4),
                  {standard(Cortaly::New, QKeySequence::New), standard(Cortaly::Open, QKeySequence::Open),
                   standard(Cortaly::Save, QKeySequence::Save), standard(Cortaly::SaveAs, QKeySequence::SaveAs),
                   plain(Cortaly::Refresh, Qt::Key_F5), plain(Cortaly::ResetMix, Qt::Key_I, Ctrl),
                   plain(Cortaly::GmResetMix, Qt::Key_G, Ctrl), plain(Cortaly::MidiSetup, Qt::Key_M, Ctrl),
                   standard(Cortaly::Manual, QKeySequence::HelpContents)}};
    return out;
}

// Where a user leaves the focus: a number field, a list, a switch, and the
// patch name (a text field), each the first usable one of the window.
template <class W>
QWidget* first(QWidget* window, const std::function<bool(W*)>& fits = {})
{
    for (W* w : window->findChildren<W*>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && (!fits || fits(w)))
            return w;
    return nullptr;
}

QList<QPair<const char*, QWidget*>> focusPlaces(QWidget* window)
{
    QList<QPair<const char*, QWidget*>> out;
    out << qMakePair("number field", first<QAbstractSpinBox>(window));
    out << qMakePair("list", first<QComboBox>(window));
    out << qMakePair("switch", first<QCheckBox>(window));
    out << qMakePair("name field", first<QLineEdit>(window, [](QLineEdit* e) { return !qobject_cast<QAbstractSpinBox*>(e->parentWidget()); }));
    return out;
}

class EditorKeys : public EditorsTest
{
protected:
    void open(const Editor& e)
    {
        EditorsTest::open(e.kind);
        for (QAction* a : window->actions())
            QObject::connect(a, &QAction::triggered, a, [this, a] { triggered << a; });
    }
    void press(QWidget* where, QKeyCombination k)
    {
        // A menu or dialog a command opened took the activation away.
        QApplication::setActiveWindow(where->window());
        where->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), where);
        triggered.clear();
        // A menu a command pops up (the slot menu of Store) is closed.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        closer.start(0);
        QTest::keyClick(where, k.key(), k.keyboardModifiers());
        EmulatorRig::settle();
    }

    QList<QAction*> triggered;
};

} // namespace

TEST_F(EditorKeys, EveryCommandKeyWorksWhereverTheFocusIs)
{
    for (const Editor& e : editors()) {
        open(e);
        const auto places = focusPlaces(window.get());
        for (const Key& key : e.keys) {
            for (QKeyCombination k : combinationsOf(key)) {
                for (const auto& place : places) {
                    if (!place.second)
                        continue;
                    SCOPED_TRACE(QStringLiteral("%1 editor, command %2, key %3, focus on the %4")
                                     .arg(QLatin1String(e.kind.name))
                                     .arg(key.id)
                                     .arg(QKeySequence(k).toString(), QLatin1String(place.first))
                                     .toStdString());
                    ASSERT_TRUE(window->command(key.id)->isEnabled());
                    press(place.second, k);
                    // In a text field the keys it edits with stay its own.
                    const bool typing = place.first == std::string("name field") &&
                                        (QKeySequence(k) == QKeySequence(QKeySequence::Copy) ||
                                         QKeySequence::keyBindings(QKeySequence::Copy).contains(QKeySequence(k)) ||
                                         QKeySequence::keyBindings(QKeySequence::Paste).contains(QKeySequence(k)));
                    EXPECT_EQ(triggered, typing ? QList<QAction*>{} : QList<QAction*>{window->command(key.id)})
                        << (triggered.isEmpty() ? "" : qPrintable(triggered.first()->text()));
                }
            }
        }
    }
}

TEST_F(EditorKeys, CtrlTabMovesThroughThePanelsWithTheFocus)
{
    for (const Editor& e : editors()) {
        SCOPED_TRACE(e.kind.name);
        open(e);
        QWidget* start = first<QAbstractSpinBox>(window.get());
        ASSERT_NE(start, nullptr);
        const int n = int(window->panels().size());
        ASSERT_GE(n, 3);
        const int at = window->currentPanel();
        press(start, QKeyCombination(Ctrl, Qt::Key_Tab));
        EXPECT_EQ(window->currentPanel(), (at + 1) % n);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(window->panels().at(window->currentPanel())->isAncestorOf(focus)) << focus->metaObject()->className();
        press(focus, QKeyCombination(Ctrl | Qt::ShiftModifier, Qt::Key_Tab));
        EXPECT_EQ(window->currentPanel(), at);
        press(QApplication::focusWidget(), QKeyCombination(Ctrl | Qt::ShiftModifier, Qt::Key_Backtab));
        EXPECT_EQ(window->currentPanel(), (at + n - 1) % n);
    }
}

TEST_F(EditorKeys, TheMixFunctionKeysToggleTheirSwitchesAndThePartKeysActOnTheCurrentPart)
{
    open(editors().last());
    auto* mix = static_cast<Cortaly*>(window.get());
    // A refused request asks for song or pattern mode: the hook's 0 is song.
    mix->MidiReceive();
    MidiCheckBox* local = mix->systemPanel()->getCheckBox(QStringLiteral("Local Control"));
    MidiCheckBox* arp = mix->commonPanel()->getCheckBox(QStringLiteral("ARP Switch"));
    ASSERT_NE(local, nullptr);
    ASSERT_NE(arp, nullptr);
    const int localWas = local->value();
    const int arpWas = arp->value();
    ASSERT_GE(localWas, 0);
    ASSERT_GE(arpWas, 0);
    wire();
    for (const auto& place : focusPlaces(window.get())) {
        if (!place.second)
            continue;
        SCOPED_TRACE(place.first);
        const int l = local->value();
        press(place.second, QKeyCombination(None, Qt::Key_F7));
        EXPECT_EQ(local->value(), 1 - l);
        EXPECT_EQ(wire(), QList<QByteArray>{parameterChange(0x000009, 1, 1 - l)});
        const int a = arp->value();
        press(place.second, QKeyCombination(None, Qt::Key_F6));
        EXPECT_EQ(arp->value(), 1 - a);
        EXPECT_EQ(wire(), QList<QByteArray>{parameterChange(0x360016, 1, 1 - a)});
        // Ctrl+C copies the current part: the mix is asked for.
        press(place.second, QKeyCombination(Ctrl, Qt::Key_C));
        EXPECT_EQ(wire(), QList<QByteArray>{request(0x5F00)});
    }
}
