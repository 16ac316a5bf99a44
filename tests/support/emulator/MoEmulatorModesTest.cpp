// The emulated MO keeps to the instrument's modes as strictly as the
// instrument: it answers for an edit buffer only in that edit buffer's mode,
// a program change selects only what the current mode plays, and a preset
// selected becomes the edit buffer. Messages go in as they come off the
// wire; the replies go out at once.
#include "MoEmulator.h"
#include "Motif.h"
#include "MotifMessages.h"
#include "MotifSysex.h"
#include "TestSupport.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

QByteArray modeChange(int mode)
{
    return parameterChange(0x0A0001, 1, mode);
}

QList<QByteArray> programChange(int bank, int program)
{
    return {QByteArray::fromHex("B000") + char((bank >> 8) & 0x7F), QByteArray::fromHex("B020") + char(bank & 0x7F),
            QByteArray::fromHex("C0") + char(program & 0x7F)};
}

// The name a patch's first block carries.
QString nameOf(const QList<QByteArray>& blocks)
{
    return blocks.isEmpty() ? QString() : MotifSysex::fromBytes(blocks.first()).readDataText(0, 10);
}

class MoEmulatorModes : public ::testing::Test
{
protected:
    void TearDown() override { EXPECT_TRUE(mo.errors.isEmpty()) << mo.errors.join(QStringLiteral("\n")).toStdString(); }
    // What the instrument sends back for a message from the wire.
    QList<QByteArray> answer(const QByteArray& message)
    {
        mo.sent.clear();
        mo.receive(message);
        return mo.sent;
    }
    void send(const QList<QByteArray>& messages)
    {
        for (const QByteArray& m : messages)
            mo.receive(m);
    }
    // Every edit buffer as the instrument holds it.
    QMap<unsigned int, QList<QByteArray>> editBuffers() const
    {
        QMap<unsigned int, QList<QByteArray>> out;
        for (unsigned int code : {0x0F00u, 0x2F00u, 0x4F00u, 0x5F00u, 0x7F00u})
            out.insert(code, mo.slot(code));
        return out;
    }

    MoEmulator mo;
};

} // namespace

TEST_F(MoEmulatorModes, PowersUpInVoiceMode)
{
    EXPECT_EQ(mo.mode(), 0);
    EXPECT_EQ(answer(parameterRequest(0x0A0001)), QList<QByteArray>{modeChange(0)});
}

TEST_F(MoEmulatorModes, AnswersForAnEditBufferOnlyInItsMode)
{
    // Each edit buffer, and the modes (0 voice ... 4 master) that answer for it.
    struct Case {
        unsigned int code;
        QSet<int> modes;
    } cases[] = {
        {0x0F00, {0}}, {0x2F00, {0}}, {0x4F00, {1}}, {0x5F00, {2, 3}}, {0x7F00, {4}},
        // User memory answers in every mode.
        {0x0805, {0, 1, 2, 3, 4}}, {0x097F, {0, 1, 2, 3, 4}}, {0x2803, {0, 1, 2, 3, 4}},
        {0x4105, {0, 1, 2, 3, 4}}, {0x7003, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        for (int mode = 0; mode <= 4; ++mode) {
            SCOPED_TRACE(QStringLiteral("bank code %1, mode %2").arg(c.code, 4, 16, QLatin1Char('0')).arg(mode).toStdString());
            // The mode set as the editors set it.
            EXPECT_TRUE(answer(modeChange(mode)).isEmpty());
            ASSERT_EQ(mo.mode(), mode);
            const QList<QByteArray> reply = answer(request(c.code));
            if (c.modes.contains(mode)) {
                EXPECT_EQ(reply, framed(c.code, mo.slot(c.code)));
            } else {
                // Refused: no reply at all, and nothing wrong with the request.
                EXPECT_TRUE(reply.isEmpty());
            }
            EXPECT_EQ(mo.answersInCurrentMode(c.code), c.modes.contains(mode));
        }
    }
    // As the instrument's front panel sets it.
    mo.setMode(1);
    EXPECT_EQ(answer(request(0x4F00)), framed(0x4F00, mo.slot(0x4F00)));
    EXPECT_TRUE(answer(request(0x0F00)).isEmpty());
}

TEST_F(MoEmulatorModes, AProgramChangeSelectsOnlyWhatTheModePlays)
{
    // Every user slot a patch of its own.
    mo.fillUserMemoryDistinct();
    for (unsigned int code : {0x4002u, 0x4107u, 0x7006u})
        mo.setSlot(code, MoEmulator::distinctPatch(mo.slot(code), code, 0, QStringLiteral("MO")));
    struct Case {
        const char* what;
        int mode;
        int bank;
        int program;
        unsigned int editBuffer; // 0: no edit buffer changes
        unsigned int slot;
    } cases[] = {
        {"user voice in voice mode", 0, 0x3F08, 5, 0x0F00, 0x0805},
        {"user voice of the second bank", 0, 0x3F09, 127, 0x0F00, 0x097F},
        {"user drum kit in voice mode", 0, 0x3F28, 3, 0x2F00, 0x2803},
        {"no such user drum kit", 0, 0x3F28, 40, 0, 0},
        {"performance in voice mode", 0, 0x3F40, 2, 0, 0},
        {"performance in performance mode", 1, 0x3F40, 2, 0x4F00, 0x4002},
        {"second performance bank", 1, 0x3F41, 7, 0x4F00, 0x4107},
        {"voice in performance mode", 1, 0x3F08, 5, 0, 0},
        {"drum kit in performance mode", 1, 0x3F28, 3, 0, 0},
        {"voice in song mode", 3, 0x3F08, 5, 0, 0},
        {"performance in pattern mode", 2, 0x3F40, 2, 0, 0},
        {"voice in master mode", 4, 0x3F08, 5, 0, 0},
        {"performance in master mode", 4, 0x3F41, 7, 0, 0},
        {"a bank the instrument lacks", 0, 0x3F04, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mo.setMode(c.mode);
        QMap<unsigned int, QList<QByteArray>> expected = editBuffers();
        if (c.editBuffer)
            expected[c.editBuffer] = mo.slot(c.slot);
        send(programChange(c.bank, c.program));
        EXPECT_EQ(editBuffers(), expected);
        // What arrived is kept all the same.
        EXPECT_EQ(mo.selectedBank(), c.bank);
        EXPECT_EQ(mo.selectedProgram(), c.program);
    }

    // The master number selects a master in master mode; elsewhere it only
    // waits for master mode.
    mo.setMode(0);
    QMap<unsigned int, QList<QByteArray>> expected = editBuffers();
    mo.receive(parameterChange(0x0A0000, 1, 6));
    EXPECT_EQ(editBuffers(), expected);
    EXPECT_EQ(mo.parameter(0x0A0000), 6);
    mo.setMode(4);
    mo.receive(parameterChange(0x0A0000, 1, 6));
    expected[0x7F00] = mo.slot(0x7006);
    EXPECT_EQ(editBuffers(), expected);
    // Changing the mode leaves every edit buffer as it was.
    for (int mode : {0, 1, 2, 3, 4}) {
        mo.receive(modeChange(mode));
        EXPECT_EQ(editBuffers(), expected);
    }
}

TEST_F(MoEmulatorModes, APresetSelectedBecomesTheEditBuffer)
{
    Motif motif;
    QList<QByteArray> initialVoice, initialDrum;
    for (int i = 0; i < motif.voiceInit().count(); ++i)
        initialVoice << motif.voiceInit().at(i)->bytes();
    for (int i = 0; i < motif.drumInit().count(); ++i)
        initialDrum << motif.drumInit().at(i)->bytes();
    struct Case {
        int bank;
        int program;
        unsigned int editBuffer;
        const char* name;
    } cases[] = {
        {0x3F00, 0, 0x0F00, "PRE1 001  "}, {0x3F01, 9, 0x0F00, "PRE2 010  "},  {0x3F03, 127, 0x0F00, "PRE4 128  "},
        {0x0000, 0, 0x0F00, "GM 001    "}, {0x3F20, 63, 0x2F00, "DR:PRE 064"}, {0x7F00, 0, 0x2F00, "DR:GM 001 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        send(programChange(c.bank, c.program));
        const QList<QByteArray> buffer = mo.slot(c.editBuffer);
        EXPECT_EQ(nameOf(buffer), QString::fromLatin1(c.name));
        // Everything but the name is the initial patch's, so every value
        // lies in the instrument's ranges; every block is whole.
        const QList<QByteArray>& initial = c.editBuffer == 0x2F00 ? initialDrum : initialVoice;
        ASSERT_EQ(buffer.size(), initial.size());
        EXPECT_EQ(buffer.mid(1), initial.mid(1));
        const MotifSysex name = MotifSysex::fromBytes(buffer.first());
        EXPECT_TRUE(name.isValid());
        const qsizetype size = initial.first().size();
        EXPECT_EQ(name.bytes().mid(20, size - 22), initial.first().mid(20, size - 22)) << "only the ten name bytes differ";
        // The editors read it as they read any edit buffer.
        EXPECT_EQ(answer(request(c.editBuffer)), framed(c.editBuffer, buffer));
    }
    // Beyond the bank's last program nothing is selected.
    const QList<QByteArray> drum = mo.slot(0x2F00);
    send(programChange(0x3F20, 64));
    send(programChange(0x7F00, 1));
    EXPECT_EQ(mo.slot(0x2F00), drum);

    // Every preset its own name; none can be asked for by a bulk request.
    QSet<QString> names;
    int presets = 0;
    for (unsigned int code = 0; code < 0x2200; ++code) {
        if (!MoEmulator::isPresetCode(code))
            continue;
        ++presets;
        names.insert(nameOf(mo.presetPatch(code)));
        if (code % 37 == 0) {
            SCOPED_TRACE(code);
            EXPECT_TRUE(answer(request(code)).isEmpty());
        }
    }
    EXPECT_EQ(presets, 5 * 128 + 64 + 1);
    EXPECT_EQ(names.size(), presets);
    EXPECT_TRUE(answer(request(0x2000)).isEmpty());
    EXPECT_TRUE(mo.presetPatch(0x0805).isEmpty());
}
