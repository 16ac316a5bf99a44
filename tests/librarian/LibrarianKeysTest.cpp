// Every key the librarian's commands have, pressed through the real window
// wherever the focus is, also right after the click that made the command
// possible.
#include "LibrarianFixture.h"

#include "Process.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

// A key either as a standard key of the platform (every binding of it must
// work) or as one key combination.
struct KeyRow {
    int id;
    QKeySequence::StandardKey standard;
    int key;
    Qt::KeyboardModifiers modifiers;
};

constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers None = Qt::NoModifier;

const KeyRow Keys[] = {
    {Quorvel::CmdNew, QKeySequence::New, 0, None},
    {Quorvel::CmdOpen, QKeySequence::Open, 0, None},
    {Quorvel::CmdSave, QKeySequence::Save, 0, None},
    {Quorvel::CmdUndo, QKeySequence::Undo, 0, None},
    {Quorvel::CmdRedo, QKeySequence::Redo, 0, None},
    {Quorvel::CmdSelectAll, QKeySequence::SelectAll, 0, None},
    {Quorvel::CmdSearch, QKeySequence::UnknownKey, Qt::Key_F3, None},
    // "Enter" is the keypad's and the main keyboard's key alike.
    {Quorvel::CmdSendToEditBuffer, QKeySequence::UnknownKey, Qt::Key_Enter, Qt::KeypadModifier},
    {Quorvel::CmdSendToEditBuffer, QKeySequence::UnknownKey, Qt::Key_Return, None},
    {Quorvel::CmdTransmit, QKeySequence::UnknownKey, Qt::Key_Right, Ctrl},
    {Quorvel::CmdReceive, QKeySequence::UnknownKey, Qt::Key_Left, Ctrl},
    {Quorvel::CmdCopy, QKeySequence::Copy, 0, None},
    {Quorvel::CmdPaste, QKeySequence::Paste, 0, None},
    {Quorvel::CmdSwap, QKeySequence::UnknownKey, Qt::Key_B, Ctrl},
    {Quorvel::CmdInitialize, QKeySequence::UnknownKey, Qt::Key_I, Ctrl},
    {Quorvel::CmdDelete, QKeySequence::Delete, 0, None},
    {Quorvel::CmdProgramChange, QKeySequence::UnknownKey, Qt::Key_F8, None},
    {Quorvel::CmdMidiSetup, QKeySequence::UnknownKey, Qt::Key_M, Ctrl},
    {Quorvel::CmdManual, QKeySequence::HelpContents, 0, None},
};

QList<QKeyCombination> combinationsOf(const KeyRow& row)
{
    QList<QKeyCombination> out;
    if (row.standard == QKeySequence::UnknownKey) {
        out << QKeyCombination(row.modifiers, Qt::Key(row.key));
        return out;
    }
    for (const QKeySequence& s : QKeySequence::keyBindings(row.standard))
        out << s[0];
    return out;
}

class LibrarianKeys : public LibrarianTest
{
protected:
    // A library whose every keyed command is possible: two voices selected,
    // the clipboard full, a change to undo and one to redo.
    void prepare()
    {
        start();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        select(bank(USER1));
        bank(USER1)->setPatchDump(0, voice(QStringLiteral("Voice A")));
        bank(USER1)->setPatchDump(1, voice(QStringLiteral("Voice B")));
        select(bank(USER1), {5});
        run(Quorvel::CmdInitialize);
        select(bank(USER1), {6});
        run(Quorvel::CmdInitialize);
        run(Quorvel::CmdUndo);
        select(bank(USER1), {0, 1});
        run(Quorvel::CmdCopy);
        window->updateUi();
        for (QAction* a : window->actions())
            QObject::connect(a, &QAction::triggered, a, [this, a] { triggered << a->data().toInt(); });
    }

    // Presses a key where the focus is, as the keyboard would.
    void press(QKeyCombination k)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, k.key(), k.keyboardModifiers());
    }

    static constexpr unsigned short USER1 = 0x3F08;
    QList<int> triggered;
};

} // namespace

TEST_F(LibrarianKeys, EveryKeyRunsItsCommandWhereverTheFocusIs)
{
    // What the commands open is answered at once: prompts and dialogs are
    // cancelled, the "New" menu is closed, the manual is not started.
    ModalHook::Scope modal([](const ModalQuestion&) { return ModalAnswer(0); });
    LaunchHook::Scope launch([](const QString&, const QStringList&) { return true; });
    for (const KeyRow& row : Keys) {
        for (QKeyCombination k : combinationsOf(row)) {
            for (const char* where : {"patch list", "tree"}) {
                SCOPED_TRACE(QString(QStringLiteral("command %1, key %2, focus on the %3"))
                                 .arg(row.id)
                                 .arg(QKeySequence(k).toString(), QLatin1String(where))
                                 .toStdString());
                prepare();
                ASSERT_TRUE(enabled(row.id));
                ASSERT_TRUE(visible(row.id));
                if (QLatin1String(where) == QLatin1String("tree"))
                    view()->tree()->setFocus();
                else
                    list()->setFocus();
                QTimer::singleShot(0, [] {
                    if (QWidget* popup = QApplication::activePopupWidget())
                        popup->close();
                });
                press(k);
                EXPECT_EQ(triggered, QList<int>{row.id});
                triggered.clear();
                quit();
            }
        }
    }
}

TEST_F(LibrarianKeys, AKeyRightAfterAClickActsOnTheRowJustChosen)
{
    prepare();
    instrumentVoice(Patch(USER1, 7), QStringLiteral("From MO"));
    list()->setFocus();
    // Nothing chosen: receive and transmit are off.
    list()->clearSelection();
    list()->setCurrentIndex(QModelIndex());
    window->updateUi();
    ASSERT_FALSE(enabled(Quorvel::CmdReceive));
    // A click on row 8 and at once Ctrl+Left, before any refresh of the
    // command states: the voice comes in.
    const QRect cell = list()->visualRect(list()->model()->index(7, 0));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    press(QKeyCombination(Ctrl, Qt::Key_Left));
    EXPECT_EQ(triggered, QList<int>{Quorvel::CmdReceive});
    ASSERT_NE(bank(USER1)->patchDumpAt(7), nullptr);
    EXPECT_EQ(bank(USER1)->patchDumpAt(7)->name().trimmed(), QStringLiteral("From MO"));
    // Return on the same row sends it to the edit buffer; Ctrl+Right
    // transmits it back to its slot.
    triggered.clear();
    press(QKeyCombination(None, Qt::Key_Return));
    press(QKeyCombination(Ctrl, Qt::Key_Right));
    EXPECT_EQ(triggered, (QList<int>{Quorvel::CmdSendToEditBuffer, Quorvel::CmdTransmit}));
}

TEST_F(LibrarianKeys, ARenameInPlaceKeepsTheKeysItTypesWith)
{
    prepare();
    select(bank(USER1), {0});
    run(Quorvel::CmdRename);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Renamed"));
    // Ctrl+Left moves by words, Delete deletes a character, Return ends the
    // rename: none of them runs a command.
    press(QKeyCombination(Ctrl, Qt::Key_Left));
    press(QKeyCombination(None, Qt::Key_Delete));
    press(QKeyCombination(None, Qt::Key_Return));
    QCoreApplication::processEvents(); // the delegate commits queued
    EXPECT_EQ(triggered, QList<int>{});
    EXPECT_EQ(bank(USER1)->patchDumpAt(0)->name().trimmed(), QStringLiteral("enamed"));
}
