/*
 * Checks how audio and instrument files become waveforms and keybanks of a document. A test writes
 * small WAV and SFZ files into a temporary folder, imports them, then looks at the slots, the
 * debug log and the questions put to the user. The log reaches one list shared by the tests here
 * through a message handler, which the fixture installs before a test and takes out after it. Low
 * memory is played by a document subclass that throws at a chosen keybank fill; its counter runs
 * on between imports until a test resets it.
 */
#include "Sample.h"
#include "TestSupport.h"
#include "X0V_Fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <new>

using namespace x0v;

namespace {

QStringList s_log;

void recordDebug(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Messages of other types are dropped here, neither recorded nor printed, while this handler
    // is installed.
    if (type == QtDebugMsg)
        s_log.append(text);
}

// Runs out of memory at the n-th keybank filled (1-based; 0 never).
class ImportDocument : public X0V_Document
{
public:
    int failAt = 0;
    int fills = 0;

protected:
    void fillKeybank(XS_Keybank& keybank, Sample& sample) override
    {
        // Counting comes before comparing, so the first fill is number 1 and a failAt of 0 never
        // matches. The throw comes before the base class has touched the keybank.
        if (++fills == failAt)
            throw std::bad_alloc();
        X0V_Document::fillKeybank(keybank, sample);
    }
};

class ImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_log.clear();
        m_previous = qInstallMessageHandler(&recordDebug);
        doc.initSlots(0);
        doc.newDocument(0);
    }
    // Without this the handler would stay installed for whatever runs later in the same process.
    void TearDown() override { qInstallMessageHandler(m_previous); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // A 16-bit WAV file of frames samples, stereo when asked, looped when asked.
    QString wav(const QString& name, int frames, bool stereo = false, bool loop = false, int root = 60)
    {
        Sample s;
        s.setSampleRate(44100);
        s.setChannels(stereo ? 2 : 1);
        QByteArray bytes;
        for (int i = 0; i < frames; ++i) {
            // The ramp wraps within 16 bits: frame 338 gives 32786, stored as -32750. Bytes go in
            // low first, so frame 3 (291, hex 0123) becomes 23 01.
            const qint16 v = qint16(i * 97);
            bytes.append(char(v & 0xFF)).append(char(v >> 8));
        }
        s.left.setBytes(bytes);
        if (stereo)
            s.right.setBytes(bytes);
        s.rootKey = root;
        if (loop) {
            s.loopMode = Sample::Loop;
            s.loopStart = 2;
            s.loopEnd = frames - 1;
        }
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns one.
        EXPECT_TRUE(s.toFile(path(name))) << s.errorString().toStdString();
        return path(name);
    }

    QString sfz(const QString& name, const QStringList& samples)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Sample names are written relative to the SFZ file and need not exist, which lets a test
        // list a missing sample on purpose.
        for (const QString& sample : samples)
            f.write(QStringLiteral("<region> sample=%1\n").arg(sample).toLatin1());
        return path(name);
    }

    QTemporaryDir dir;
    ImportDocument doc;
    ModalRecorder modal;
    QtMessageHandler m_previous = nullptr;
};

TEST_F(ImportTest, AudioFileBecomesOneWaveform)
{
    const QString file = wav(QStringLiteral("Soft Pad.wav"), 500, true, true, 48);
    // Positions count from 0 and waveform ids of bank 1 from 1, so position 9 is looked up as id
    // 10.
    EXPECT_EQ(doc.importWaveform(1, 9, file), 1);
    const XS_Waveform* w = doc.waves.lookupWave(10);
    ASSERT_TRUE(w && w->hasData());
    EXPECT_EQ(w->name(), QStringLiteral("Soft Pad"));
    ASSERT_EQ(w->keybanks().size(), 1);
    const XS_Keybank* k = w->keybanks().first();
    EXPECT_EQ(k->note_center, 48);
    EXPECT_EQ(k->channels(), 2);
    // 500 frames of 2 bytes each make 1000 bytes per channel; the stereo channels are held apart,
    // not interleaved.
    EXPECT_EQ(k->left.size(), 1000);
    EXPECT_EQ(k->right.size(), 1000);
    EXPECT_EQ(k->loop_start, 2u);
    EXPECT_EQ(doc.waves.count(), 1);
    EXPECT_TRUE(modal.asked.isEmpty());

    // It stores and loads back as it was imported.
    ASSERT_TRUE(doc.storeFile(path(QStringLiteral("pad.x0v"))));
    X0V_Document back;
    back.initSlots(0);
    ASSERT_TRUE(back.loadFile(path(QStringLiteral("pad.x0v")))) << back.errorText().toStdString();
    const XS_Waveform* b = back.waves.lookupWave(10);
    ASSERT_TRUE(b && b->keybanks().size() == 1);
    const XS_Keybank* kb = b->keybanks().first();
    EXPECT_EQ(kb->left, k->left);
    EXPECT_EQ(kb->right, k->right);
    EXPECT_EQ(kb->note_center, k->note_center);
    EXPECT_EQ(kb->play_mode, k->play_mode);
    EXPECT_EQ(kb->loop_end, k->loop_end);
    EXPECT_EQ(kb->sampleRate(), k->sampleRate());
}

TEST_F(ImportTest, InstrumentFileBecomesWaveformsInOrder)
{
    wav(QStringLiteral("low.wav"), 100, false, false, 40);
    wav(QStringLiteral("high.wav"), 200, false, false, 70);
    const QString file = sfz(QStringLiteral("Choir.sfz"),
                             {QStringLiteral("low.wav"), QStringLiteral("missing.wav"), QStringLiteral("high.wav")});
    // missing.wav was never written. Its region is passed over without a question, and the two
    // readable samples keep the order of their regions.
    EXPECT_EQ(doc.importWaveform(1, 4, file), 1);
    const XS_Waveform* w = doc.waves.lookupWave(5);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->name(), QStringLiteral("Choir"));
    ASSERT_EQ(w->keybanks().size(), 2);
    EXPECT_EQ(w->keybanks().at(0)->note_center, 40);
    EXPECT_EQ(w->keybanks().at(1)->note_center, 70);
    EXPECT_TRUE(modal.asked.isEmpty());

    // The last slot of the bank takes it; past it nothing is added, quietly.
    EXPECT_EQ(doc.importWaveform(1, 1023, file), 1);
    EXPECT_TRUE(doc.waves.lookupWave(1024)->hasData());
    EXPECT_EQ(doc.importWaveform(1, 1024, file), 0);
    EXPECT_EQ(doc.importWaveform(2, 0, file), 0) << "XS has no FL1";
    // Two of the four imports so far found a slot, at ids 5 and 1024; the refused ones left no
    // trace in the count.
    EXPECT_EQ(doc.waves.count(), 2);
    EXPECT_TRUE(modal.asked.isEmpty());

    // An instrument without a readable sample gives no waveform.
    EXPECT_EQ(doc.importWaveform(1, 50, sfz(QStringLiteral("Empty.sfz"), {QStringLiteral("none.wav")})), 0);
    EXPECT_FALSE(doc.waves.lookupWave(51)->hasData());
}

TEST_F(ImportTest, FilesThatAreNeitherAddNothing)
{
    QFile junk(path(QStringLiteral("junk.wav")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The length is given because the literal holds zero bytes: 19 characters plus the closing
    // zero make 20.
    junk.write("RIFF\x10\0\0\0WAVEnothing", 20);
    junk.close();
    for (const QString& file : {path(QStringLiteral("junk.wav")), path(QStringLiteral("nowhere.wav")),
                                wav(QStringLiteral("fine.wav"), 10)}) {
        // A good audio file outside the bank is tried as an instrument file, which it is not.
        EXPECT_EQ(doc.importWaveform(1, file.endsWith(QLatin1String("fine.wav")) ? 1024 : 0, file), 0) << file.toStdString();
    }
    EXPECT_EQ(doc.waves.count(), 0);
    EXPECT_TRUE(modal.asked.isEmpty());

    X0V_Document s90;
    s90.initSlots(3);
    // fine.wav was written for the loop above, so this 0 does not come from a missing file but
    // from the document's type.
    EXPECT_EQ(s90.importWaveform(1, 0, path(QStringLiteral("fine.wav"))), 0);
}

TEST_F(ImportTest, KeybanksJoinAWaveform)
{
    // Braces are needed: with parentheses the line would declare a function instead of a variable.
    XS_Waveform w{QString()};
    EXPECT_EQ(doc.importKeybank(w, path(QStringLiteral("none.wav"))), nullptr);
    EXPECT_TRUE(w.keybanks().isEmpty());
    XS_Keybank* k = doc.importKeybank(w, wav(QStringLiteral("a.wav"), 30));
    ASSERT_TRUE(k);
    XS_Keybank* second = doc.importKeybank(w, wav(QStringLiteral("b.wav"), 40));
    ASSERT_EQ(w.keybanks().size(), 2);
    // The returned pointer is the keybank the waveform now holds, added at the end, and the first
    // pointer is still good after the second import.
    EXPECT_EQ(w.keybanks().last(), second);
    EXPECT_EQ(w.keybanks().first(), k);
    EXPECT_EQ(w.name(), QStringLiteral("New Waveform"));
    EXPECT_TRUE(s_log.isEmpty());
}

TEST_F(ImportTest, RunningOutOfMemory)
{
    // importKeybank: logged, nothing added.
    XS_Waveform w(QStringLiteral("W"));
    doc.failAt = 1;
    EXPECT_EQ(doc.importKeybank(w, wav(QStringLiteral("a.wav"), 30)), nullptr);
    EXPECT_TRUE(w.keybanks().isEmpty());
    EXPECT_EQ(s_log, QStringList{QStringLiteral("Out of memory (importKeybank)")});

    // An audio file: logged, then read as an instrument file, which it is not.
    s_log.clear();
    // failAt is still 1, so setting the counter back makes the next fill fail again. Left at 1,
    // the counter would go on to 2 and miss it.
    doc.fills = 0;
    EXPECT_EQ(doc.importWaveform(1, 0, path(QStringLiteral("a.wav"))), 0);
    EXPECT_EQ(s_log, QStringList{QStringLiteral("Out of memory (importWaveform)")});
    EXPECT_TRUE(modal.asked.isEmpty());

    // An instrument file: what was finished stays, the user is told once.
    wav(QStringLiteral("b.wav"), 40);
    wav(QStringLiteral("c.wav"), 50);
    const QString file = sfz(QStringLiteral("Kit.sfz"), {QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")});
    s_log.clear();
    doc.fills = 0;
    doc.failAt = 2;
    // a.wav is fill 1 and passes, b.wav is fill 2 and throws. The waveform was still being built,
    // so it is not kept with one keybank: the result and the count are both 0.
    EXPECT_EQ(doc.importWaveform(1, 0, file), 0);
    EXPECT_EQ(s_log, QStringList{QStringLiteral("Out of memory (importWaveform)")});
    EXPECT_EQ(modal.texts(), QStringList{QStringLiteral("Out of memory/Not all waveforms could be loaded")});
    EXPECT_EQ(doc.waves.count(), 0);

    doc.fills = 0;
    doc.failAt = 0;
    modal.asked.clear();
    // The same file into the same slot now gives three keybanks, so nothing of the broken attempt
    // was left behind there.
    EXPECT_EQ(doc.importWaveform(1, 0, file), 1);
    EXPECT_EQ(doc.waves.lookupWave(1)->keybanks().size(), 3);
    EXPECT_TRUE(modal.asked.isEmpty());
}

} // namespace
