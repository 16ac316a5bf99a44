// A patch the librarian's "Edit" hands to an editor comes as a temporary
// file: the editor loads it into the instrument but does not offer it
// among its recent files, where the user's own files are. Every editor,
// through the window's file opening, against the emulated MO in virtual
// time.
#include "Archive.h"
#include "EditorWindowTest.h"
#include "HandOffFile.h"
#include "PatchDump.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Editor : EditorKind {
    int patchType;
    Patch slot;            // where the handed-over patch comes from
    const char* extension; // of the editor's own files
};

class EditorRecentFiles : public EditorWindowTest<Editor>
{
protected:
    // The patch as the librarian and the editor's own files frame it.
    std::unique_ptr<PatchDump> patch()
    {
        std::unique_ptr<PatchDump> dump(motif.createPatchDump(GetParam().patchType));
        dump->copyDump(motif.initialPatchOfCode(code()), &motif);
        return dump;
    }
    unsigned int code() const { return unsigned(motif.getEditBuffer(GetParam().patchType)); }
    QByteArray transfer()
    {
        MotifSysex header, footer;
        header.prepareBulkHeader(code());
        footer.prepareBulkFooter(code());
        return header.bytes() + patch()->toBytes() + footer.bytes();
    }
    // A hand-off file written the way the librarian's "Edit" writes it: a
    // temporary file named after the slot, kept open.
    QString handOff(Archive& archive)
    {
        archive.close();
        const QString path = archive.openTempFile(HandOffFile::prefix(GetParam().slot));
        MotifSysex header, footer;
        header.prepareBulkHeader(code());
        footer.prepareBulkFooter(code());
        archive << header;
        const std::unique_ptr<PatchDump> dump = patch();
        for (int i = 0; i < dump->count(); ++i)
            archive << *dump->at(i);
        archive << footer;
        archive.seek(0);
        m_remove << path;
        return path;
    }
    void TearDown() override
    {
        for (const QString& p : m_remove)
            QFile::remove(p);
        EditorWindowTest::TearDown();
    }
    QStringList m_remove;
};

} // namespace

TEST_P(EditorRecentFiles, HandOffFilesAreNotRecentFilesTheUsersFilesAre)
{
    const QStringList before = window->recentFiles();
    // Three hand-overs in a row, each loaded into the edit buffer.
    Archive archive;
    for (int i = 0; i < 3; ++i) {
        const QString path = handOff(archive);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(HandOffFile::isHandOff(path)) << path.toStdString();
        window->openFile(path);
        MotifSysex header;
        header.prepareBulkHeader(code());
        EXPECT_EQ(wire().value(0), header.bytes()) << "the patch went to the edit buffer";
        EXPECT_FALSE(window->recentFiles().contains(QFileInfo(path).absoluteFilePath())) << path.toStdString();
    }
    EXPECT_EQ(window->recentFiles(), before);
    EXPECT_TRUE(questionTexts().isEmpty()) << questionTexts().join(u'\n').toStdString();

    // The user's own file, even one whose name begins as a hand-off's,
    // in the temporary folder, is a recent file.
    QTemporaryDir dir;
    for (const QString& path : {dir.filePath(QStringLiteral("pet sounds.") + QLatin1String(GetParam().extension)),
             QDir::temp().filePath(QStringLiteral("peace.") + QLatin1String(GetParam().extension))}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(transfer());
        f.close();
        m_remove << path;
        EXPECT_FALSE(HandOffFile::isHandOff(path));
        window->openFile(path);
        wire();
        EXPECT_EQ(window->recentFiles().value(0), QFileInfo(path).absoluteFilePath());
    }
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorRecentFiles,
    ::testing::Values(Editor{{"Sonavel"}, 0, Patch(0x3F08, 4), "voi"}, Editor{{"Tambrel"}, 1, Patch(0x3F28, 4), "drm"},
        Editor{{"Scenara"}, 3, Patch(0x3F40, 4), "prf"}, Editor{{"Regalt"}, 5, Patch(0x7F7F, 4), "mst"}),
    EditorName());
