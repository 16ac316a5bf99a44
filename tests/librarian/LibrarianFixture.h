#pragma once

// The librarian window on its instrument object, with a private profile;
// every question the window asks is answered by a script. LibrarianTest
// joins it to the emulated MO in virtual time.
#include "../platform/libcore/AppTestSupport.h"
#include "Application.h"
#include "BankSelectDlg.h"
#include "EmulatorRig.h"
#include "Library.h"
#include "LibraryDocView.h"
#include "LibraryView.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "PatchGroup.h"
#include "Profile.h"
#include "Quorvel.h"
#include "TestSupport.h"
#include "TreeCtrl.h"
#include "VoicesListView.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

int qInitResources_Quorvel();

class LibrarianWindowTest : public ::testing::Test
{
protected:
    LibrarianWindowTest()
    {
        qInitResources_Quorvel();
        QDir::setSearchPaths(QStringLiteral("quorvel"), {QStringLiteral(":/Quorvel/images")});
        Profile::setProfileFolder(profile.path());
        Application::setProductName(QStringLiteral("Quorvel"));
    }
    ~LibrarianWindowTest() override
    {
        window.reset();
        BankSelectDlg::setAnswerer({});
    }

    // Builds the window, shows it and lets its start-up run.
    Quorvel* start()
    {
        window = std::make_unique<Quorvel>(&motif);
        window->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return window.get();
    }
    // Closes the window as the program's end does (settings are stored).
    void quit() { window.reset(); }

    void run(int id) { window->runCommand(id); }
    bool enabled(int id) const { return window->command(id)->isEnabled(); }
    bool visible(int id) const { return window->command(id)->isVisible(); }

    LibraryDocView* doc() const { return window->currentDocView(); }
    LibraryView* view() const { return window->currentLibraryView(); }
    VoicesListView* list() const { return view()->patchList(); }
    Library* library() const { return view()->library(); }
    PatchGroup* bank(unsigned short b) const { return library()->getBankPatchGroup(b); }

    // Selects a group in the tree and rows of its list (the first is current).
    void select(Library* node, const QList<int>& rows = {})
    {
        view()->tree()->selectLibrary(node);
        if (!rows.isEmpty()) {
            list()->setCurSel(rows.first());
            list()->selectRows(rows);
        }
        window->updateUi();
    }

    // The bank selection dialog answers with these banks checked.
    void chooseBanks(const QList<int>& indexes)
    {
        BankSelectDlg::setAnswerer([indexes](BankSelectDlg* dlg) {
            for (int i : indexes)
                dlg->setBankChecked(i, true);
            return int(QDialog::Accepted);
        });
    }

    // A voice of the instrument's kind with a name.
    PatchDump* voice(const QString& name)
    {
        PatchDump* d = motif.createPatchDump(Motif::NormalVoice);
        d->init();
        d->setName(name);
        return d;
    }
    PatchDump* copyOf(const PatchDump* d)
    {
        PatchDump* c = motif.createPatchDump(d->type());
        c->copyDump(d, &motif);
        return c;
    }
    static QList<QByteArray> blocksOf(const PatchDump* d)
    {
        QList<QByteArray> out;
        for (int i = 0; i < d->count(); ++i)
            out << d->at(i)->bytes();
        return out;
    }
    static QByteArray header(unsigned code)
    {
        MotifSysex m;
        m.prepareBulkHeader(code);
        return m.bytes();
    }
    static QByteArray footer(unsigned code)
    {
        MotifSysex m;
        m.prepareBulkFooter(code);
        return m.bytes();
    }
    unsigned code(Patch p) { return unsigned(motif.bankCode(p.bank()) + p.program()); }

    QTemporaryDir profile;
    Motif motif;
    std::unique_ptr<Quorvel> window;
};

class LibrarianTest : public LibrarianWindowTest
{
protected:
    ~LibrarianTest() override { window.reset(); }
    // The instrument found nothing wrong in what it received (an unpaced
    // send overruns its input, for one).
    void TearDown() override { EXPECT_TRUE(rig.emulator.errors.isEmpty()) << rig.emulator.errors.join(u'\n').toStdString(); }

    // Puts a named voice into the emulated instrument's slot.
    void instrumentVoice(Patch p, const QString& name)
    {
        std::unique_ptr<PatchDump> d(voice(name));
        rig.emulator.setSlot(code(p), blocksOf(d.get()));
    }

    VirtualTime time;
    EmulatorRig rig{motif, &time.clock};
};
