// The librarian's settings: defaults, the preferences dialog, and what the
// next start reads back.
#include "LibrarianFixture.h"
#include "ColorButton.h"
#include "PreferencesDlg.h"
#include "ClippedText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QToolBar>

TEST_F(LibrarianTest, AFirstStartHasTheDefaults)
{
    start();
    // Asserted rather than expected, because the lines below dereference the document.
    ASSERT_NE(doc(), nullptr);
    EXPECT_EQ(doc()->documentType(), 0);
    EXPECT_TRUE(window->editorsBar()->isVisible());
    const DependencyOptions& o = window->settings().dependencyOptions;
    EXPECT_TRUE(o.colorize);
    EXPECT_EQ(o.pasteChildren, 1);
    EXPECT_EQ(o.color1, QColor(255, 0, 0));
    EXPECT_EQ(o.color2, QColor(0, 0, 255));
    EXPECT_EQ(o.color3, QColor(255, 0, 255));
    EXPECT_EQ(view()->dependencyOptions(), &window->settings().dependencyOptions) << "the views share the record";
}

// The library is saved first so that there is a path to remember. The dialog is then cancelled,
// accepted, and its values looked for after a restart.
TEST_F(LibrarianTest, PreferencesAreStoredAndReadBackAtTheNextStart)
{
    start();
    const QString path = profile.filePath(QStringLiteral("last.all"));
    {
        // The block ends the script's hold on modal questions before the next hook takes over.
        ModalScript script;
        script.then(ModalAnswer(path));
        run(Quorvel::CmdSaveAs);
    }
    ASSERT_TRUE(QFile::exists(path));

    // Cancelling changes nothing.
    {
        // Index 0 differs from the current 1, so the check after the block would notice a
        // cancelled dialog that still stored its choice.
        ModalHook::Scope hook([](const ModalQuestion& q) {
            auto* dlg = qobject_cast<PreferencesDlg*>(q.dialog);
            if (dlg)
                dlg->startupBox()->setCurrentIndex(0);
            return ModalAnswer(0);
        });
        run(Quorvel::CmdPreferences);
    }
    EXPECT_EQ(window->settings().onStart, 1);

    {
        ModalHook::Scope hook([](const ModalQuestion& q) {
            auto* dlg = qobject_cast<PreferencesDlg*>(q.dialog);
            // A gtest ASSERT returns void and cannot stand in a lambda that returns an answer,
            // hence the plain test. Answering 0 stores nothing, and the checks further down then
            // fail.
            if (!dlg)
                return ModalAnswer(0);
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Preferences"));
            EXPECT_EQ(dlg->startupBox()->count(), 4);
            EXPECT_EQ(dlg->startupBox()->itemText(3), QStringLiteral("Load last loaded library"));
            // The index itself is what gets stored: 3 here comes back as onStart 3, and 2 in the
            // paste box as pasteChildren 2.
            dlg->startupBox()->setCurrentIndex(3);
            dlg->pasteBox()->setCurrentIndex(2);
            dlg->colorizeBox()->setChecked(false);
            dlg->childButton()->setColor(QColor(0, 160, 0));
            return ModalAnswer(1);
        });
        run(Quorvel::CmdPreferences);
    }
    // At once in the open view, which points at the record.
    EXPECT_EQ(view()->dependencyOptions()->color1, QColor(0, 160, 0));
    EXPECT_FALSE(view()->dependencyOptions()->colorize);
    // The bar was visible by default, so this command hides it, and the hidden state must survive
    // the restart too.
    run(Quorvel::CmdEditorsToolbar);
    EXPECT_FALSE(window->editorsBar()->isVisible());

    quit();
    start();
    const Quorvel_Properties& p = window->settings();
    EXPECT_EQ(p.onStart, 3);
    EXPECT_EQ(p.dependencyOptions.pasteChildren, 2);
    EXPECT_FALSE(p.dependencyOptions.colorize);
    EXPECT_EQ(p.dependencyOptions.color1, QColor(0, 160, 0));
    // The dialog left this colour alone, so it must come back as its default blue.
    EXPECT_EQ(p.dependencyOptions.color2, QColor(0, 0, 255));
    EXPECT_FALSE(window->editorsBar()->isVisible());
    EXPECT_FALSE(window->command(Quorvel::CmdEditorsToolbar)->isChecked());
    // "Load last loaded library".
    ASSERT_NE(doc(), nullptr);
    EXPECT_EQ(doc()->filePath(), path);
}

TEST_F(LibrarianTest, StoredFlagsOtherThanZeroReadAsTrueAndAreWrittenAsOne)
{
    // The values must be in the profile before start(), which reads them.
    Application::writeProfileInt(QString(), QStringLiteral("EditorsBar"), 2);
    Application::writeProfileInt(QStringLiteral("Dependencies"), QStringLiteral("Colorize"), 7);
    // Outside the four choices 0 to 3, so no document opens. It is a number, not a flag, and is
    // therefore written back as 9 instead of being reduced to 1.
    Application::writeProfileInt(QString(), QStringLiteral("OnStart"), 9); // does nothing
    start();
    EXPECT_TRUE(window->editorsBar()->isVisible());
    EXPECT_TRUE(window->settings().dependencyOptions.colorize);
    EXPECT_EQ(doc(), nullptr);
    quit();
    // The default of -1 tells a missing key from a stored one.
    EXPECT_EQ(Application::readProfileInt(QString(), QStringLiteral("EditorsBar"), -1), 1);
    EXPECT_EQ(Application::readProfileInt(QStringLiteral("Dependencies"), QStringLiteral("Colorize"), -1), 1);
    EXPECT_EQ(Application::readProfileInt(QString(), QStringLiteral("OnStart"), -1), 9);
}

TEST_F(LibrarianTest, ThePreferencesShowEveryTextWhole)
{
    start();
    // Starts non-empty so that the test fails if the hook never meets the dialog; an empty list
    // would pass unnoticed.
    QStringList clipped{QStringLiteral("not shown")};
    ModalHook::Scope hook([&](const ModalQuestion& q) {
        if (auto* dlg = qobject_cast<PreferencesDlg*>(q.dialog)) {
            // The layout gives the widgets their final sizes only once the dialog is shown and its
            // events have run, so both come before the measuring.
            dlg->show();
            QCoreApplication::processEvents();
            clipped = clippedTexts(dlg);
            // The three colour buttons are of one size.
            EXPECT_EQ(dlg->childButton()->size(), dlg->bothButton()->size());
            EXPECT_EQ(dlg->parentButton()->size(), dlg->bothButton()->size());
        }
        return ModalAnswer(0);
    });
    run(Quorvel::CmdPreferences);
    EXPECT_EQ(clipped, QStringList{});
}
