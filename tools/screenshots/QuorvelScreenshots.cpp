// Builds the librarian's windows with a few patches in them and saves
// pictures of the main window, a library view and the preferences dialog
// into the folder named by the first argument.
#include "Application.h"
#include "Library.h"
#include "LibraryDocView.h"
#include "LibraryView.h"
#include "Motif.h"
#include "PatchGroup.h"
#include "PreferencesDlg.h"
#include "Profile.h"
#include "Quorvel.h"
#include "TreeCtrl.h"
#include "TypePatchGroup.h"
#include "VoicesListView.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int qInitResources_Quorvel();

namespace {

void settle()
{
    // Handling one event can post others, such as a layout followed by a repaint, so a single pass
    // may leave the window half drawn.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

bool save(QWidget* w, const QString& folder, const char* name)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    // grab() renders the widget itself, so windows lying over it do not show; the file name's
    // suffix chooses the image format.
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quorvel_screenshots FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // The librarian opens its first argument: it gets none.
    int appArgc = 1;
    // Qt keeps a reference to the argument count, so appArgc has to live as long as app.
    Application app(appArgc, argv);
    QDir().mkpath(folder);
    QTemporaryDir profile;
    // An empty temporary profile, set before the window is made, keeps the pictures independent of
    // the user's own settings. The folder is deleted when main returns.
    Profile::setProfileFolder(profile.path());
    Application::readVersion(QStringLiteral("Quorvel"), QStringLiteral("Velmora"), QStringLiteral("2.8.0"));
    Motif motif;
    qInitResources_core();
    qInitResources_Motif();
    qInitResources_Quorvel();
    QDir::setSearchPaths(QStringLiteral("quorvel"), {QStringLiteral(":/Quorvel/images")});

    Quorvel window(&motif);
    window.show();
    settle();

    auto named = [&](int type, const QString& name) {
        PatchDump* d = motif.createPatchDump(type);
        d->init();
        d->setName(name);
        return d;
    };
    // The voice library takes the first six names and the bank below takes all twelve, so the list
    // must not get shorter than those loops.
    const char* voices[] = {"Grand Piano", "Warm Pad", "Solo Synth", "Tine EP", "Strings Sect", "Brass Hits",
                            "Organ Drawbar", "Nylon Gtr", "Fretless", "Choir Aahs", "Sweep Lead", "Bell Keys"};
    // A Vantorel Library with user voices, and a Voice Library beside it.
    window.runCommand(Quorvel::CmdNewVoiceLibrary);
    // Fetched before the next command opens another library, which then becomes the current one.
    LibraryView* vlib = window.currentLibraryView();
    for (int i = 0; i < 6; ++i)
        vlib->library()->getTypePatchGroup(0)->addPatchDump(named(0, QString::fromLatin1(voices[i])));
    vlib->library()->getTypePatchGroup(1)->addPatchDump(named(1, QStringLiteral("Std Kit")));
    // The patches went straight into the library, so the view has to be told to show them.
    vlib->refresh(true);

    window.runCommand(Quorvel::CmdNewVantorel);
    LibraryView* view = window.currentLibraryView();
    PatchGroup* user1 = view->library()->getBankPatchGroup(0x3F08);
    for (int i = 0; i < 12; ++i)
        user1->setPatchDump(i, named(0, QString::fromLatin1(voices[i])));
    // Slots count from 0, so the comment lands on "Warm Pad".
    user1->setComment(1, QStringLiteral("for the ballad"));
    view->library()->getBankPatchGroup(0x3F40)->setPatchDump(0, named(3, QStringLiteral("Split Layer")));
    view->library()->notifyChanged();
    view->tree()->expandAll();
    // The patch list is set up only after its group is selected in the tree, since the rows chosen
    // next belong to that group.
    view->tree()->selectLibrary(user1);
    view->patchList()->setCurSel(2);
    view->patchList()->selectRows({2, 3});
    window.currentDocView()->subWindow()->resize(820, 520);
    window.mdiArea()->tileSubWindows();
    window.mdiArea()->setActiveSubWindow(window.currentDocView()->subWindow());
    // Maximizing comes last, so the library view fills the main window's picture whatever the
    // resizing and tiling did before.
    window.currentDocView()->subWindow()->showMaximized();
    window.autoUpdateUi();
    window.updateUi();
    settle();

    bool ok = save(&window, folder, "quorvel-main-window.png");
    // save() stands before && so that it still runs after an earlier failure; the other order
    // would skip the remaining pictures.
    ok = save(window.currentDocView(), folder, "quorvel-library-view.png") && ok;

    PreferencesDlg prefs(window.settings());
    // show() returns at once, where exec() would wait here for someone to close the dialog.
    prefs.show();
    settle();
    ok = save(&prefs, folder, "quorvel-preferences.png") && ok;
    prefs.close();
    return ok ? 0 : 1;
}
