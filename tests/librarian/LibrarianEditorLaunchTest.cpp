// "Edit" starts the editor of the patch's type with a hand-off file; the
// editors are stand-in programs that write down their arguments.
#include "HandOffFile.h"
#include "LibrarianFixture.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A file that cannot be opened reads as empty bytes, so a comparison with expected contents fails
// instead of the helper.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class EditorLaunch : public LibrarianTest
{
protected:
    EditorLaunch()
    {
        for (const char* name : {"Sonavel", "Regalt", "Scenara"}) {
            const QString target = editors.filePath(QString::fromLatin1(name));
            QFile::copy(siblingProgram(QStringLiteral("argv_writer")), target);
            QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        // Child processes inherit the environment, so this has to be set before a test starts an
        // editor. The destructor unsets it again for the tests that follow.
        qputenv("VELMORA_ARGV_OUT", QFile::encodeName(argvOut()));
    }
    ~EditorLaunch() override { qunsetenv("VELMORA_ARGV_OUT"); }

    QString argvOut() const { return editors.filePath(QStringLiteral("argv")); }
    // The arguments the started stand-in received.
    QStringList started()
    {
        // The marker keeps two outcomes apart: an empty list means a program started without
        // arguments, the marker that no output appeared within 10 seconds.
        if (!processUntil([&] { return QFile::exists(argvOut()); }, 10000))
            return {QStringLiteral("<nothing started>")};
        // Each argument ends in a NUL, so the split leaves one empty piece at the end, dropped
        // below. One path gives two pieces and a list of one; an empty file gives one piece and an
        // empty list.
        QList<QByteArray> parts = fileBytes(argvOut()).split('\0');
        // Without the removal the next call would find this output at once and report the previous
        // start.
        QFile::remove(argvOut());
        parts.removeLast();
        QStringList out;
        for (const QByteArray& p : parts)
            out << QString::fromUtf8(p);
        return out;
    }
    // Makes a patch of a type current in its slot and runs "Edit".
    QString edit(Patch slot, PatchDump* dump)
    {
        bank(slot.bank())->setPatchDump(slot.program(), dump);
        select(bank(slot.bank()), {slot.program()});
        run(Quorvel::CmdEdit);
        // With no hand-off file the index is -1, for which value() returns an empty string that
        // the caller can test.
        return window->handOffFiles().value(window->handOffFiles().size() - 1);
    }

    // As a member of the derived class it is destroyed, folder and all, before the base
    // destructors close the window.
    QTemporaryDir editors;
};

TEST_F(EditorLaunch, EditHandsThePatchFramedForItsEditBufferToItsEditor)
{
    start();
    window->setEditorFolder(editors.path());
    // Header and footer are spelled out rather than taken from the fixture's header() and
    // footer(), so a mistake in the code that builds them cannot appear on both sides of the
    // comparison.
    struct Case {
        Patch slot;
        int type;
        const char* header;
        const char* footer;
        const char* editor;
    } cases[] = {
        {Patch(0x3F08, 5), Motif::NormalVoice, "F0 43 00 7F 00 00 00 0E 0F 00 63 F7", "F0 43 00 7F 00 00 00 0F 0F 00 62 F7", "Sonavel"},
        {Patch(0x7F7F, 2), Motif::Master, "F0 43 00 7F 00 00 00 0E 7F 00 73 F7", "F0 43 00 7F 00 00 00 0F 7F 00 72 F7", "Regalt"},
        {Patch(0x3F41, 9), Motif::Performance, "F0 43 00 7F 00 00 00 0E 4F 00 23 F7", "F0 43 00 7F 00 00 00 0F 4F 00 22 F7", "Scenara"},
    };
    QStringList files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor);
        PatchDump* dump = motif.createPatchDump(c.type);
        dump->init();
        dump->setName(QStringLiteral("Handed"));
        // Built before "Edit" runs, from the header, the patch's blocks in order and the footer.
        QByteArray expected = hexBytes(c.header);
        for (const QByteArray& b : blocksOf(dump))
            expected += b;
        expected += hexBytes(c.footer);

        ModalScript script;
        const QString path = edit(c.slot, dump);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(started(), QStringList{path});
        EXPECT_EQ(fileBytes(path), expected);
        // Its name tells the editor the slot the patch came from.
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("pe")));
        EXPECT_EQ(HandOffFile::slotOf(path), c.slot);
        EXPECT_EQ(QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                  QFileDevice::Permissions());
        EXPECT_EQ(script.asked.size(), 0);
        // The program change selected the patch on the instrument first.
        EmulatorRig::settle();
        if (c.type == Motif::NormalVoice) {
            EXPECT_EQ(rig.emulator.selectedBank(), 0x3F08);
            EXPECT_EQ(rig.emulator.selectedProgram(), 5);
        }
        files << path;
    }
    // Every file stays, with its own unpredictable name, until the librarian ends.
    EXPECT_EQ(window->handOffFiles(), files);
    // A set drops duplicates, so equal sizes mean that no two paths are the same.
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()).size(), files.size());
    for (const QString& f : files)
        EXPECT_TRUE(QFile::exists(f));
    // This destroys the window; the loop below can go on because it uses the local list of paths.
    quit();
    for (const QString& f : files)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
}

TEST_F(EditorLaunch, AMissingEditorIsReportedAndTheMenusStartEditorsWithoutArgument)
{
    start();
    window->setEditorFolder(editors.path());
    {
        // The block ends this script before the second one is created further down.
        ModalScript script;
        PatchDump* kit = motif.createPatchDump(Motif::DrumKit);
        kit->init();
        const QString path = edit(Patch(0x3F28, 0), kit);
        EXPECT_TRUE(QFile::exists(path)) << "the file is written all the same";
        ASSERT_EQ(script.count(ModalKind::Information), 1);
        EXPECT_TRUE(script.last(ModalKind::Information)->text.contains(QStringLiteral("Tambrel")));
        EXPECT_FALSE(QFile::exists(argvOut()));
    }
    run(Quorvel::CmdVoiceEditor);
    EXPECT_EQ(started(), QStringList());
    // Without a library, too.
    ModalScript script;
    // The answer is queued first because a question would come up while the command is still
    // running.
    script.then(ModalAnswer(3));
    run(Quorvel::CmdCloseAll);
    ASSERT_EQ(doc(), nullptr);
    run(Quorvel::CmdMasterEditor);
    EXPECT_EQ(started(), QStringList());
    EXPECT_EQ(window->editorPath(2), QString()) << "plug-in voices have no editor";
}
