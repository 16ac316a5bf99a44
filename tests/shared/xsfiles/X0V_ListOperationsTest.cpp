/*
 * Checks the operations on a document's lists: deleting, reordering, pasting and moving voices and
 * waveforms. The common thread is that ids follow positions while voices refer to waveforms by id,
 * so an operation that moves a waveform must also rewrite the voices that play it. The fixture
 * holds one document of type 0 and one of type 6, whose waveform banks differ in number and size,
 * and a recorder for the questions asked. Two helpers catch the debug log and make a chosen
 * waveform copy fail.
 */
#include "TestSupport.h"
#include "WaitCursor.h"
#include "X0V_Fixtures.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <new>

using namespace x0v;

namespace {

// The debug log while it lives.
class DebugLog
{
public:
    // The list is static and emptied here, so one log at a time can be alive; a second one would
    // wipe the lines of the first.
    DebugLog() { s_lines.clear(), m_previous = qInstallMessageHandler(&DebugLog::handle); }
    ~DebugLog() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    // Static because qInstallMessageHandler takes a plain function pointer, which cannot carry an
    // object; that is also why the lines are static.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtDebugMsg)
            s_lines.append(text);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Runs out of memory at the n-th waveform copy (1-based; 0 never).
class ShortOfMemory : public X0V_Document
{
public:
    int failAt = 0;
    int copies = 0;

protected:
    void copyWaveform(XS_Waveform& copy, const XS_Waveform& source) override
    {
        // The counter keeps running over several pastes, so a test that arms failAt again has to
        // set copies back to 0.
        if (++copies == failAt) {
            // Leaving a keybank in the target before throwing makes a half-made copy visible,
            // should it ever end up in a slot.
            copy.keybanks().append(keybankOf(3));  // half done
            throw std::bad_alloc();
        }
        X0V_Document::copyWaveform(copy, source);
    }
};

class ListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        xs.initSlots(0);
        xs.newDocument(0);
        xf.initSlots(6);
        xf.newDocument(6);
    }
    static XS_WaveBank* bank(X0V_Document& doc, int id) { return doc.waves.getBank(id); }
    // The bank must exist and pos must lie inside it, as neither is checked. Positions count from
    // 0.
    static int idAt(X0V_Document& doc, int bankId, int pos) { return bank(doc, bankId)->waves.at(pos)->id(); }

    X0V_Document xs;
    X0V_Document xf;
    ModalRecorder modal;
};

TEST_F(ListTest, DeleteAndReorganizeVoices)
{
    xs.addVoice(voiceOf(XS, 0x3F08, 0, QStringLiteral("Zero"), {}));
    xs.addVoice(voiceOf(XS, 0x3F08, 1, QStringLiteral("One"), {}));
    xs.addVoice(voiceOf(XS, 0x3F08, 2, QStringLiteral("Two"), {}));
    xs.addVoice(voiceOf(XS, 0x3F08, 3, QStringLiteral("Three"), {}));

    // Moving 0 behind 2: names follow their voices, ids their positions.
    int pos = 3;
    ints selected{0};
    // pos is an insertion point counted before the move: 3 means in front of Three. Taking Zero
    // out from ahead of it shifts that point to 2, which comes back through the reference, so a
    // variable has to be passed.
    EXPECT_TRUE(xs.reorganizeVoices(0x3F08, pos, selected));
    EXPECT_EQ(pos, 2);
    const XS_VoiceBank* b = xs.voices.getBank(0x3F08);
    const char* names[] = {"One", "Two", "Zero", "Three"};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(b->at(p)->name(), QLatin1String(names[p]));
        // An id is the bank number followed by the position in the low byte: position 2 of bank
        // 3F08 is 3F0802, and its file name is 3F0802-Voice.vce.
        EXPECT_EQ(b->at(p)->id(), 0x3F0800 + p);
        EXPECT_EQ(b->at(p)->filename, QStringLiteral("3F08%1-Voice.vce").arg(p, 2, 10, QLatin1Char('0')));
    }
    // Nothing moved, still renumbered.
    pos = 0;
    ints none;
    EXPECT_TRUE(xs.reorganizeVoices(0x3F08, pos, none));
    // A bank the document lacks is reported as false, whereas an empty selection in a bank it has
    // is a success.
    EXPECT_FALSE(xs.reorganizeVoices(0x3F30, pos, none));

    ints gone{1, 3};
    // Deleting empties the slots at positions 1 and 3 but does not close the gaps: slot 1 keeps
    // its id and the bank its 128 slots. The call for the unknown bank after it changes nothing.
    xs.deleteVoices(0x3F08, gone);
    xs.deleteVoices(0x3F30, gone);
    EXPECT_EQ(xs.voices.count(), 2);
    EXPECT_FALSE(b->at(1)->hasData());
    EXPECT_EQ(b->at(1)->id(), 0x3F0801);
    EXPECT_EQ(b->size(), 128);
    EXPECT_TRUE(xs.hasVoiceChunk());
    X0V_Document noVoices;
    noVoices.newDocument(2);
    EXPECT_FALSE(noVoices.hasVoiceChunk());
    EXPECT_TRUE(noVoices.hasWaveChunk());
}

TEST_F(ListTest, PasteVoicesIntoTheirBankType)
{
    // pos is where the paste starts, with -1 standing for the first slot; pasted is the number of
    // voices expected to arrive; a null message means that no question may appear.
    struct Case {
        const char* what;
        QString sourceModel;
        int sourceBank;
        int count;
        int targetBank;
        int pos;
        int pasted;
        const char* message;
    };
    // In the first case three voices are pasted from position 126 of 128, so two land in 126 and
    // 127 and the third is dropped without a message. Mismatches of type or model are told to the
    // user, an unknown bank is not.
    const Case cases[] = {
        {"end of bank", XS, 0x3F0A, 3, 0x3F08, 126, 2, nullptr},
        {"position -1", XS, 0x3F08, 2, 0x3F09, -1, 2, nullptr},
        {"drum kits into voices", XS, 0x3F28, 1, 0x3F08, 0, 0, "Paste Voices/Type mismatch"},
        {"voices into drum kits", XS, 0x3F08, 1, 0x3F28, 0, 0, "Paste Voices/Type mismatch"},
        {"another model", XF, 0x3F08, 1, 0x3F08, 0, 0, "Paste Voices/Model mismatch"},
        {"no such bank", XS, 0x3F08, 1, 0x3F0E, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        // A document and a recorder made anew for each case keep counts and messages from adding
        // up over the table.
        X0V_Document doc;
        doc.initSlots(0);
        ModalRecorder asked;
        Vector<XS_Voice*> source;
        // The source ids start at position 40, away from the target positions, so a voice that
        // kept its old id would be noticed.
        for (int i = 0; i < c.count; ++i)
            source.append(voiceOf(c.sourceModel, c.sourceBank, 40 + i, QStringLiteral("P%1").arg(i), {}));
        EXPECT_EQ(doc.pasteVoices(c.targetBank, c.pos, source, {}), c.pasted) << c.what;
        EXPECT_EQ(asked.texts(), c.message ? QStringList{QLatin1String(c.message)} : QStringList()) << c.what;
        EXPECT_EQ(doc.voices.count(), c.pasted) << c.what;
        const int start = c.pos < 0 ? 0 : c.pos;
        for (int i = 0; i < c.pasted; ++i) {
            const XS_Voice* v = slot(doc, c.targetBank, start + i);
            EXPECT_EQ(v->name(), QStringLiteral("P%1").arg(i)) << c.what;
            // For the first case this gives 3F087E and 3F087F, the ids of positions 126 and 127.
            EXPECT_EQ(v->id(), (c.targetBank << 8) | (start + i)) << "renumbered into its slot";
        }
        EXPECT_EQ(source.size(), c.count) << "the caller keeps its voices";
    }
}

TEST_F(ListTest, PastedVoicesBringTheirWaveforms)
{
    // The other document's voices play its waveforms 1 (also here, equal)
    // and 2 (new here).
    Vector<XS_Voice*> voices;
    voices.append(voiceOf(XS, 0x3F08, 0, QStringLiteral("A"), {1, 2}));
    voices.append(voiceOf(XS, 0x3F08, 1, QStringLiteral("B"), {2}));
    Vector<XS_Waveform*> theirs;
    theirs.append(waveOf(QStringLiteral("Same"), 1, {100}, 's'));
    theirs.append(waveOf(QStringLiteral("New"), 2, {50}, 'n'));
    theirs.append(waveOf(QStringLiteral("Empty"), 3, {}));

    // The fill byte differs from the other document's waveform ('x' against 's'), yet voice A ends
    // up on 5. Equality here does not look at the sample bytes, and both the name and the keybank
    // length agree.
    xs.addWave(waveOf(QStringLiteral("Same"), 5, {100}, 'x'));
    xs.addWave(waveOf(QStringLiteral("Last"), 1021, {1}));
    // Last used position 1020: room for the two left (3 is copied too, as an empty slot).
    EXPECT_EQ(xs.pasteVoices(0x3F08, 10, voices, theirs), 2);
    EXPECT_TRUE(modal.asked.isEmpty());
    // Waveform 1 is mapped to the equal one already here, 5, and waveform 2 to its new copy, 1022.
    // Voice B shares that copy instead of getting a second one.
    EXPECT_EQ(slot(xs, 0x3F08, 10)->waveforms(XS), (ints{5, 1022}));
    EXPECT_EQ(slot(xs, 0x3F08, 11)->waveforms(XS), ints{1022});
    EXPECT_EQ(xs.waves.lookupWave(1022)->name(), QStringLiteral("New"));
    EXPECT_EQ(xs.waves.lookupWave(1022)->keybanks().first()->left.bytes(), QByteArray(50, 'n'));
    EXPECT_EQ(xs.waves.lookupWave(1022)->ewfm.filename, QStringLiteral("1022-Waveform.wfm"));
    EXPECT_EQ(theirs.at(1)->id(), 2) << "the caller's waveforms stay as they were";
    EXPECT_EQ(slot(xs, 0x3F08, 10)->rel_filenames, (QStringList{QStringLiteral("0005-Waveform.wfm"), QStringLiteral("1022-Waveform.wfm")}));

    // Four left do not fit behind 1020; three do.
    X0V_Document full;
    full.initSlots(0);
    full.addWave(waveOf(QStringLiteral("Last"), 1021, {1}));
    Vector<XS_Waveform*> four;
    for (int i = 0; i < 4; ++i)
        four.append(waveOf(QStringLiteral("F%1").arg(i), i + 1, {8}));
    // Slots 1022, 1023 and 1024 are left for four waveforms. A lack of room stops the whole paste
    // before anything is added, so the voices stay out as well.
    EXPECT_EQ(full.pasteVoices(0x3F08, 0, voices, four), 0);
    EXPECT_EQ(modal.texts(), QStringList{QStringLiteral("Paste Waveforms/Not available space to paste waveforms")});
    EXPECT_EQ(full.voices.count(), 0);
    EXPECT_EQ(full.waves.count(), 1);
    four.removeAndDelete(3);
    EXPECT_EQ(full.pasteVoices(0x3F08, 0, voices, four), 2);
    // With F3 gone the three others take 1022 to 1024, so F2 fills the last slot.
    EXPECT_EQ(full.waves.lookupWave(1024)->name(), QStringLiteral("F2"));

    // A model without waveform banks takes no voices, even without waveforms.
    X0V_Document s90;
    s90.initSlots(3);
    modal.asked.clear();
    Vector<XS_Voice*> kits;
    kits.append(voiceOf(QStringLiteral("S90 XS"), 0x3F28, 0, QStringLiteral("Kit"), {}));
    EXPECT_EQ(s90.pasteVoices(0x3F28, 0, kits, {}), 0);
    EXPECT_EQ(modal.texts(), QStringList{QStringLiteral("Paste Waveforms/Not available space to paste waveforms")});
}

TEST_F(ListTest, PastedVoicesGoToTheFirstBankWithRoom)
{
    // Fills the first bank to its last slot, which pushes the paste below into the second bank,
    // starting at id 129.
    for (int id = 1; id <= 128; ++id)
        xf.addWave(waveOf(QStringLiteral("U%1").arg(id), id, {4}));
    Vector<XS_Voice*> voices;
    // The second bank has 2048 slots and covers ids 129 to 2176, so 2000 and 2177 come from two
    // different banks. Their copies still land side by side.
    voices.append(voiceOf(XF, 0x3F08, 0, QStringLiteral("A"), {2000, 2177}));
    Vector<XS_Waveform*> theirs;
    theirs.append(waveOf(QStringLiteral("X"), 2000, {6}));
    theirs.append(waveOf(QStringLiteral("Y"), 2177, {7}));
    EXPECT_EQ(xf.pasteVoices(0x3F0B, 127, voices, theirs), 1);
    EXPECT_EQ(xf.waves.lookupWave(129)->name(), QStringLiteral("X"));
    EXPECT_EQ(xf.waves.lookupWave(130)->name(), QStringLiteral("Y"));
    const XS_Voice* v = slot(xf, 0x3F0B, 127);
    EXPECT_EQ(v->waveforms(XF), (ints{129, 130}));
    // An element stores the bank and a number counted from 1 within it: id 129 is 128 + 1, so bank
    // 2, number 1.
    EXPECT_EQ(v->elementMem(0), 2);
    EXPECT_EQ(v->elementWave(0), 1);
}

TEST_F(ListTest, PasteWaves)
{
    Vector<XS_Waveform*> three;
    for (int i = 0; i < 3; ++i)
        three.append(waveOf(QStringLiteral("P%1").arg(i), 50 + i, {10 + i}));
    three.at(0)->ewfm.favorite = 1;

    // Unlike a voice paste, a waveform paste takes what fits: P0 and P1 go to positions 1022 and
    // 1023, and P2 is left out.
    EXPECT_EQ(xs.pasteWaves(1, 1022, three), 2);
    EXPECT_EQ(xs.waves.lookupWave(1023)->name(), QStringLiteral("P0"));
    EXPECT_EQ(xs.waves.lookupWave(1023)->ewfm.favorite, 1);
    EXPECT_EQ(xs.waves.lookupWave(1024)->name(), QStringLiteral("P1"));
    EXPECT_EQ(xs.waves.lookupWave(1024)->ewim.filename, QStringLiteral("1024-Waveform.wim"));
    EXPECT_EQ(bank(xs, 1)->waves.size(), 1024);
    EXPECT_EQ(three.at(0)->id(), 50);

    EXPECT_EQ(xs.pasteWaves(1, -1, three), 3);
    EXPECT_EQ(xs.waves.lookupWave(1)->name(), QStringLiteral("P0"));
    EXPECT_EQ(xs.pasteWaves(1, 0, {}), 0);
    EXPECT_EQ(xs.pasteWaves(2, 0, three), 0) << "XS has no FL1";

    EXPECT_EQ(xf.pasteWaves(2, 0, {three.at(2)}), 1);
    EXPECT_EQ(idAt(xf, 2, 0), 129);
    EXPECT_EQ(xf.waves.lookupWave(129)->name(), QStringLiteral("P2"));
    // Whatever raised the wait cursor has lowered it again, on the calls that returned early with
    // 0 too.
    EXPECT_EQ(WaitCursor::depth(), 0);
}

TEST_F(ListTest, PasteWavesOutOfMemoryKeepsTheSlot)
{
    ShortOfMemory doc;
    doc.initSlots(0);
    doc.addWave(waveOf(QStringLiteral("Old"), 2, {5}, 'o'));
    doc.failAt = 2;
    Vector<XS_Waveform*> two;
    two.append(waveOf(QStringLiteral("A"), 80, {10}));
    two.append(waveOf(QStringLiteral("B"), 81, {10}));
    DebugLog log;
    // A goes to position 0. The copy of B for position 1 fails, and the result counts just the
    // finished one.
    EXPECT_EQ(doc.pasteWaves(1, 0, two), 1);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Out of memory (pasteWaveforms)")});
    // The failing copy had already been given a keybank, so finding Old with its single keybank
    // shows that the slot is not touched before a copy is complete.
    const XS_Waveform* kept = doc.waves.lookupWave(2);
    EXPECT_EQ(kept->name(), QStringLiteral("Old"));
    ASSERT_EQ(kept->keybanks().size(), 1);
    EXPECT_EQ(kept->keybanks().first()->left.bytes(), QByteArray(5, 'o'));

    // A voice paste that ran short plays nothing where the copy failed.
    doc.copies = 0;
    // C is the first copy and fails. The voice is still pasted, but its element that played 90 is
    // switched off rather than left pointing at an id of the other document.
    doc.failAt = 1;
    Vector<XS_Voice*> voices;
    voices.append(voiceOf(XS, 0x3F08, 0, QStringLiteral("V"), {90}));
    Vector<XS_Waveform*> others;
    others.append(waveOf(QStringLiteral("C"), 90, {10}));
    others.append(waveOf(QStringLiteral("D"), 91, {10}));
    EXPECT_EQ(doc.pasteVoices(0x3F08, 0, voices, others), 1);
    EXPECT_EQ(slot(doc, 0x3F08, 0)->waveforms(XS), ints{});
    EXPECT_FALSE(slot(doc, 0x3F08, 0)->isElementUsed(0));
}

TEST_F(ListTest, DeleteWavesPointsVoicesAtEqualOnes)
{
    xs.addWave(waveOf(QStringLiteral("Piano"), 1, {100}));
    xs.addWave(waveOf(QStringLiteral("Piano"), 2, {100}));
    xs.addWave(waveOf(QStringLiteral("Piano"), 3, {100}));
    xs.addWave(waveOf(QStringLiteral("Bass"), 4, {100}));
    xs.addVoice(voiceOf(XS, 0x3F08, 0, QStringLiteral("A"), {1, 4}));
    xs.addVoice(voiceOf(XS, 0x3F08, 1, QStringLiteral("B"), {2}));

    ints first{0, 3};
    // Positions 0 and 3 are ids 1 and 4. Voice A goes from 1 to the equal Piano in 2, while 4
    // stays in the voice as it was, there being no other Bass.
    xs.deleteWaves(1, first);
    EXPECT_FALSE(xs.waves.lookupWave(1)->hasData());
    EXPECT_EQ(xs.waves.lookupWave(1)->id(), 1);
    EXPECT_EQ(slot(xs, 0x3F08, 0)->waveforms(XS), (ints{2, 4})) << "1 has an equal in 2, 4 none";

    // Deleted together, 2 and 3 stand in for neither.
    ints both{1, 2};
    xs.deleteWaves(1, both);
    // Voice B plays 2, whose one remaining equal is 3. As 3 goes in the same call it cannot take
    // over, and the reference stays at 2.
    EXPECT_EQ(slot(xs, 0x3F08, 1)->waveforms(XS), ints{2});
    EXPECT_EQ(xs.waves.count(), 0);
    xs.deleteWaves(7, both);
}

TEST_F(ListTest, MoveWavesBetweenBanks)
{
    xf.addWave(waveOf(QStringLiteral("Four"), 4, {9}, 'f'));
    xf.addWave(waveOf(QStringLiteral("Six"), 6, {9}, 's'));
    xf.addVoice(voiceOf(XF, 0x3F08, 0, QStringLiteral("A"), {4, 6}));

    ints positions{3};
    EXPECT_TRUE(xf.moveWaves(positions, 1, 2));
    EXPECT_EQ(idAt(xf, 2, 0), 129);
    EXPECT_EQ(bank(xf, 2)->waves.at(0)->name(), QStringLiteral("Four"));
    EXPECT_EQ(bank(xf, 2)->waves.at(0)->ewfm.filename, QStringLiteral("0129-Waveform.wfm"));
    const XS_Waveform* left = bank(xf, 1)->waves.at(3);
    EXPECT_FALSE(left->hasData());
    EXPECT_EQ(left->id(), 4);
    // The voice was built from {4, 6} and 4 became 129. The ids come out in ascending order, so
    // 129 now stands last.
    EXPECT_EQ(slot(xf, 0x3F08, 0)->waveforms(XF), (ints{6, 129}));
    EXPECT_EQ(bank(xf, 1)->waves.size(), 128);
    EXPECT_EQ(bank(xf, 2)->waves.size(), 2048);

    // No room: three listed behind 2045 of FL1.
    xf.addWave(waveOf(QStringLiteral("Full"), 128 + 2046, {1}));
    ints three{0, 1, 5};
    EXPECT_FALSE(xf.moveWaves(three, 1, 2));
    EXPECT_EQ(modal.texts(), QStringList{QStringLiteral("Move Waveforms/Not available space in destination bank")});
    EXPECT_EQ(xf.waves.lookupWave(6)->name(), QStringLiteral("Six"));

    modal.asked.clear();
    // Moving within one bank or to an unknown bank is refused without a question; the message is
    // kept for a lack of room.
    EXPECT_FALSE(xf.moveWaves(three, 2, 2));
    EXPECT_FALSE(xf.moveWaves(three, 1, 9));
    EXPECT_TRUE(modal.asked.isEmpty());
}

TEST_F(ListTest, ReorganizeAndRenumberWaves)
{
    xs.addWave(waveOf(QStringLiteral("First"), 1, {2}));
    xs.addWave(waveOf(QStringLiteral("Second"), 2, {2}));
    xs.addVoice(voiceOf(XS, 0x3F08, 0, QStringLiteral("A"), {1}));
    xs.addVoice(voiceOf(XS, 0x3F08, 1, QStringLiteral("B"), {2}));

    int pos = 3;
    ints selected{0};
    // Moving position 0 behind the empty position 2 gives Second, an empty slot, First. Ids are
    // then renumbered, so the voices change from 1 to 3 and from 2 to 1. The two changes must not
    // run into each other.
    EXPECT_TRUE(xs.reorganizeWaves(1, pos, selected));
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(bank(xs, 1)->waves.at(2)->name(), QStringLiteral("First"));
    EXPECT_EQ(idAt(xs, 1, 2), 3);
    EXPECT_EQ(idAt(xs, 1, 0), 1);
    EXPECT_EQ(slot(xs, 0x3F08, 0)->waveforms(XS), ints{3});
    EXPECT_EQ(slot(xs, 0x3F08, 1)->waveforms(XS), ints{1});
    EXPECT_FALSE(xs.reorganizeWaves(4, pos, selected));

    // Renumbering follows positions whatever the ids were.
    bank(xs, 1)->waves.at(5)->setId(77);
    // Position 5 gets id 6 back in place of 77.
    xs.fixWaveIndexes(bank(xs, 1));
    for (int p = 0; p < 1024; ++p)
        ASSERT_EQ(idAt(xs, 1, p), p + 1);
}

TEST_F(ListTest, ChooseAWaveBank)
{
    struct Case {
        int answer;
        int bank;
    };
    for (const Case& c : {Case{-1, 0}, Case{0, 1}, Case{1, 2}, Case{2, 3}}) {
        ModalRecorder asked(c.answer);
        // The answer is the index of the chosen option and a bank id is one more, so 1 gives bank
        // 2. An answer of -1 gives 0, which is no bank.
        EXPECT_EQ(xs.choseWaveBank(QStringLiteral("Where to?")), c.bank);
        ASSERT_EQ(asked.asked.size(), 1);
        EXPECT_EQ(asked.asked.first().title, QStringLiteral("Chose destination bank"));
        EXPECT_EQ(asked.asked.first().text, QStringLiteral("Where to?"));
        EXPECT_EQ(asked.asked.first().options, (QStringList{QStringLiteral("USR"), QStringLiteral("FL1"), QStringLiteral("FL2")}));
    }
}

} // namespace
