// A running editor takes the librarian's hand-overs one after another: each
// "Edit" starts the editor program again, that start hands its file to the
// running instance and ends, and the running instance loads the patch into
// the instrument's edit buffer and shows it. The running instance is the
// editor's real start-up on the emulated MO (the start probe); the second
// starts are the real programs.
#include "HandOffFile.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "PatchDump.h"

#include "ProgramHome.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Editor {
    const char* name;
    const char* program;
    int patchType;
    Patch slot;           // where the librarian's patches come from
    const char* shown;    // the slot as the selector shows it; null: no selector
};

void PrintTo(const Editor& e, std::ostream* os)
{
    *os << e.name;
}

class EditorStart : public ::testing::TestWithParam<Editor>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        env = home.environment();
        // The ports the user chose last time: the emulated MO's.
        ASSERT_TRUE(home.writeProfile(QString::fromLatin1(GetParam().name), "[MIDI]\nInPort=MO Emulator Out\nOutPort=MO Emulator In\n"));
    }
    void TearDown() override { stopPrograms({&running, &second}); }
    // A hand-off file as the librarian writes it: the patch's blocks
    // between the bulk header and footer of its edit buffer.
    QString handOffFile(const QString& patchName, Patch slot)
    {
        Motif motif;
        const int type = GetParam().patchType;
        std::unique_ptr<PatchDump> dump(motif.createPatchDump(type));
        dump->copyDump(motif.initialPatchOfCode(unsigned(motif.getEditBuffer(type))), &motif);
        dump->setName(patchName);
        MotifSysex header, footer;
        header.prepareBulkHeader(unsigned(motif.getEditBuffer(type)));
        footer.prepareBulkFooter(unsigned(motif.getEditBuffer(type)));
        const QString file = home.filePath(HandOffFile::prefix(slot) + patchName.simplified().remove(u' '));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(header.bytes() + dump->toBytes() + footer.bytes());
        return file;
    }
    // The running instance's report so far.
    QStringList report()
    {
        if (running.state() == QProcess::Running)
            running.waitForReadyRead(20);
        m_output += QString::fromUtf8(running.readAllStandardOutput());
        return m_output.split(u'\n', Qt::SkipEmptyParts);
    }

    ProgramHome home;
    QProcessEnvironment env;
    QProcess running;
    QProcess second;
    QString m_output;
};

} // namespace

TEST_P(EditorStart, TakesThreeHandOversInARow)
{
    QProcessEnvironment probeEnv = env;
    probeEnv.insert(QStringLiteral("VELMORA_PROBE_EDITOR"), QString::fromLatin1(GetParam().name));
    probeEnv.insert(QStringLiteral("VELMORA_PROBE_LOADS"), QStringLiteral("3"));
    running.setProcessEnvironment(probeEnv);
    running.setStandardErrorFile(QProcess::nullDevice());
    running.start(QStringLiteral(EDITOR_START_PROBE), {});
    ASSERT_TRUE(running.waitForStarted(5000));
    ASSERT_TRUE(pollFor([&] { return home.listening(); }, 20000));

    const QStringList names{QStringLiteral("Hand One"), QStringLiteral("Hand Two"), QStringLiteral("Hand Three")};
    QStringList expected;
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        Patch slot = GetParam().slot;
        slot.setProgram(slot.program() + i);
        const QString file = handOffFile(name, slot);
        ASSERT_FALSE(file.isEmpty());
        second.setProcessEnvironment(env);
        second.setStandardOutputFile(QProcess::nullDevice());
        second.setStandardErrorFile(QProcess::nullDevice());
        second.start(QString::fromLatin1(GetParam().program), {file});
        ASSERT_TRUE(second.waitForFinished(10000)) << qPrintable(name);
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << "the second start hands over and ends";
        // The window shows the patch's name; the mix has none, its window
        // the file's path (a hand-off file is no mix file by its name).
        QString shown = QStringLiteral("loaded ") + (GetParam().patchType == 4 ? file : name);
        if (GetParam().shown)
            shown += QStringLiteral(" in %1%2").arg(QString::fromLatin1(GetParam().shown)).arg(slot.program() + 1, 3, 10, QLatin1Char('0'));
        expected << shown;
        ASSERT_TRUE(pollFor([&] { return report().mid(0, expected.size()) == expected || running.state() == QProcess::NotRunning; }, 20000))
            << qPrintable(report().join(u'\n'));
        ASSERT_EQ(running.state(), QProcess::Running) << qPrintable(name) << " crashed the running instance: "
                                                      << qPrintable(report().join(u'\n'));
    }
    ASSERT_TRUE(running.waitForFinished(20000));
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.exitCode(), 0);
    // No splash picture was left over the window.
    EXPECT_EQ(report(), expected + QStringList{QStringLiteral("exit 0 errors 0 splash 0")});
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorStart,
    ::testing::Values(Editor{"Sonavel", SONAVEL_PROGRAM, 0, Patch(0x3F09, 20), "USER2:"},
        Editor{"Tambrel", TAMBREL_PROGRAM, 1, Patch(0x3F28, 3), "DR:USR:"}, Editor{"Scenara", SCENARA_PROGRAM, 3, Patch(0x3F40, 100), "PERF1:"},
        Editor{"Regalt", REGALT_PROGRAM, 5, Patch(0x7F7F, 9), "MASTER:"}, Editor{"Cortaly", CORTALY_PROGRAM, 4, Patch(), nullptr}),
    [](const ::testing::TestParamInfo<Editor>& param) { return std::string(param.param.name); });
