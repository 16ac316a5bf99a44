/*
 * Checks waveforms and their banks in memory, against expected ids, names, bytes and list states.
 * The helpers build keybanks with known fill characters, so an assertion can tell from the sample
 * bytes which keybank or channel it sees. The XS_WaveformTest cases start with id and name rules,
 * go on to the byte layout of the two payloads and reading them back, and then edit, slice and
 * play keybanks. The XS_WavesTest cases put waveforms into banks and rely on a slot without data
 * staying findable by id while counts and indexes pass over it.
 */
#include "Archive.h"
#include "AudioDevice.h"
#include "TestSupport.h"
#include "XS_WaveBank.h"
#include "XS_Waveform.h"

#include <gtest/gtest.h>

namespace {

const QString XS = QStringLiteral("Motif XS");
const QString XF = QStringLiteral("Motif XF");

// The right channel is filled with the character after the left one: keybank(2, 4, 'c') holds "cc"
// on the left and "dddd" on the right. With no right bytes the channel count keeps its default.
XS_Keybank* keybank(int leftBytes, int rightBytes = 0, char fill = 'L')
{
    auto* k = new XS_Keybank;
    k->left.setBytes(QByteArray(leftBytes, fill));
    if (rightBytes > 0) {
        k->setChannels(2);
        k->right.setBytes(QByteArray(rightBytes, char(fill + 1)));
    }
    return k;
}

// Covers a single key, with a fill letter taken from the note: 60 % 20 is 0 and gives 'a', while
// 62 gives 'c'.
XS_Keybank* keyed(int note)
{
    XS_Keybank* k = keybank(2, 0, char('a' + note % 20));
    k->note_lo = k->note_hi = k->note_center = quint8(note);
    return k;
}

// Starting from an empty QByteArray makes each + append a byte; adding the chars alone would sum
// them as integers. Each cast keeps the low eight bits of the shifted value.
QByteArray be32(quint32 v)
{
    return QByteArray() + char(v >> 24) + char(v >> 16) + char(v >> 8) + char(v);
}

XS_Waveform* waveWithData(const QString& name, int id, int bytes)
{
    auto* w = new XS_Waveform(name);
    w->setId(id);
    w->addKeybank(keybank(bytes));
    return w;
}

// Stands in for the audio output and keeps the arguments of the latest play() call. The counter
// shows whether a further call was made, which the kept arguments alone could not.
class RecordingPort : public AudioOutPort
{
public:
    bool isPlaying() const override { return false; }
    void play(const AudioWave& wave, int s, int ls, int le) override
    {
        played = wave;
        start = s;
        loopStart = ls;
        loopEnd = le;
        ++plays;
    }
    void stop() override {}
    AudioWave played;
    int start = 0, loopStart = 0, loopEnd = 0, plays = 0;
};

} // namespace

TEST(XS_WaveformTest, IdConversions)
{
    struct Make {
        int bank;
        int number;
        const QString& model;
        int id;
    };
    const QString s90 = QStringLiteral("S90 XS");
    // On the XF, bank 1 holds numbers 1 to 128 and banks 2 and 3 hold 2048 each, so bank 3 number
    // 2048 is 128 + 2048 + 2048 = 4224. The XS has bank 1 only, up to 1024. A number outside its
    // bank, an unknown bank or another model gives id 0.
    const Make makes[] = {
        {2, 1, XF, 129}, {3, 2048, XF, 4224}, {1, 129, XF, 0},  {1, 128, XF, 128}, {2, 2049, XF, 0}, {2, 1, XS, 0},
        {1, 1024, XS, 1024}, {1, 1025, XS, 0}, {1, 0, XS, 0}, {1, 1, s90, 0}, {0, 1, XF, 0},
    };
    for (const Make& m : makes)
        EXPECT_EQ(XS_Waveform::MakeId(m.bank, m.number, m.model), m.id) << m.bank << " " << m.number;

    struct Of {
        int id;
        const QString& model;
        int bank;
        int number;
        const char* name;
    };
    // The reverse mapping, tested on both sides of each bank border: 2176 is the last of bank 2
    // and 2177 the first of bank 3. Id 200 is number 200 - 128 = 72 of bank 2. Ids that belong to
    // no bank give bank 0, number 0 and the name "0".
    const Of ofs[] = {
        {2177, XF, 3, 1, "FL2"}, {2176, XF, 2, 2048, "FL1"}, {128, XF, 1, 128, "USR"}, {129, XF, 2, 1, "FL1"},
        {4224, XF, 3, 2048, "FL2"}, {4225, XF, 0, 0, "0"}, {1025, XS, 0, 0, "0"}, {1, XS, 1, 1, "USR"},
        {0, XF, 0, 0, "0"}, {200, XF, 2, 72, "FL1"}, {5, s90, 0, 0, "0"},
    };
    for (const Of& o : ofs) {
        EXPECT_EQ(XS_Waveform::BankOf(o.id, o.model), o.bank) << o.id;
        EXPECT_EQ(XS_Waveform::NumberOf(o.id, o.model), o.number) << o.id;
        EXPECT_EQ(XS_Waveform::BankNameOf(o.id, o.model), QString::fromLatin1(o.name)) << o.id;
    }
    // Bank 2 exists on the XF only, so for the XS its name falls back to the plain number.
    EXPECT_EQ(XS_Waveform::BankName(2, XS), QStringLiteral("2"));
    EXPECT_EQ(XS_Waveform::BankName(3, XF), QStringLiteral("FL2"));

    XS_Waveform w(QStringLiteral("W"), 2, 5, XF);
    EXPECT_EQ(w.id(), 133);
    EXPECT_EQ(w.bank(XF), 2);
    EXPECT_EQ(w.number(XF), 5);
    EXPECT_EQ(w.bankName(XF), QStringLiteral("FL1"));
}

TEST(XS_WaveformTest, NamesAndFileNames)
{
    XS_Waveform w(QStringLiteral("Bass"));
    EXPECT_EQ(w.id(), 0);
    EXPECT_FALSE(w.hasData());
    // Setting the id also renames both file entries, with the id padded to four digits, and
    // updates the content number, so these must not be set apart from it.
    w.setId(7);
    EXPECT_EQ(w.ewfm.filename, QStringLiteral("0007-Waveform.wfm"));
    EXPECT_EQ(w.ewim.filename, QStringLiteral("0007-Waveform.wim"));
    EXPECT_EQ(w.ewim.content_number, 7u);
    w.setId(4224);
    EXPECT_EQ(w.ewfm.filename, QStringLiteral("4224-Waveform.wfm"));

    // A prefix of one to three digits and a colon is left out of name(), but stays in the stored
    // content name. Four digits, no digit or a letter before the colon make it part of the name,
    // and just one prefix is dropped: "1:2:x" gives "2:x".
    const struct {
        const char* stored;
        const char* name;
    } names[] = {{"12:Bass", "Bass"}, {"1234:Bass", "1234:Bass"}, {":Bass", ":Bass"}, {"1a:Bass", "1a:Bass"}, {"007:", ""}, {"1:2:x", "2:x"}};
    for (const auto& n : names) {
        w.setName(QString::fromLatin1(n.stored));
        EXPECT_EQ(w.ewim.content_name, QString::fromLatin1(n.stored));
        EXPECT_EQ(w.name(), QString::fromLatin1(n.name)) << n.stored;
    }

    // Braces are needed here: with parentheses, XS_Waveform made(QString()) would declare a
    // function instead of a variable.
    XS_Waveform made{QString()};
    made.create();
    EXPECT_EQ(made.name(), QStringLiteral("New Waveform"));
    EXPECT_TRUE(made.hasData());
    // Four bytes are the size of a wave payload that has a sample count and no samples, yet a
    // created waveform counts as having data.
    EXPECT_EQ(made.ewim.data_size, 4u);
}

TEST(XS_WaveformTest, PayloadsByteForByte)
{
    XS_DWFIM empty;
    empty.pitch_offset = 0x0102;
    Archive e;
    empty.writeWFM(e);
    empty.writeWIM(e);
    // Each payload starts with a big-endian size that does not count itself. In the first one the
    // keybank count and the pitch offset follow as two little-endian bytes each, so 0x0102 appears
    // as 02 01; the second has a four-byte big-endian sample count.
    EXPECT_EQ(e.bytes(), hexBytes("00 00 00 04 00 00 02 01 00 00 00 04 00 00 00 00"));
    int wfm = 0, wim = 0;
    empty.calcSizes(wfm, wim);
    EXPECT_EQ(wfm, 4);
    EXPECT_EQ(wim, 4);

    XS_DWFIM one;
    one.keybanks.append(keybank(1000));
    one.calcSizes(wfm, wim);
    // 4 bytes of count and pitch plus one record of 68 make 72. The wave payload takes 4 for the
    // sample count, 4 for the sample's length and 1000 for its bytes.
    EXPECT_EQ(wfm, 72);
    EXPECT_EQ(wim, 1008);
    EXPECT_EQ(one.sampleCount(), 1);
    XS_DWFIM stereo;
    stereo.keybanks.append(keybank(1000, 1000));
    stereo.calcSizes(wfm, wim);
    // Each channel is a sample with its own length field: 4 + 2 * (4 + 1000) = 2012.
    EXPECT_EQ(wim, 2012);
    EXPECT_EQ(stereo.sampleCount(), 2);

    // Two keybanks: the head, then the records, count and pitch in R order.
    XS_DWFIM two;
    two.pitch_offset = 3;
    two.keybanks.append(keybank(2, 0, 'a'));
    two.keybanks.append(keybank(2, 4, 'c'));
    Archive wfmOut;
    two.writeWFM(wfmOut);
    const QByteArray w = wfmOut.bytes();
    ASSERT_EQ(w.size(), 8 + 2 * 68);
    // 0x8C is 140, that is 4 + 2 * 68; the whole output is 4 bytes longer because of the size
    // field.
    EXPECT_EQ(w.left(8), hexBytes("00 00 00 8C 02 00 03 00"));
    // Byte 11 of the second record holds the channel count. It has to survive, since the wave
    // payload itself does not say which samples form a stereo pair.
    EXPECT_EQ(quint8(w.at(8 + 68 + 11)), 2);
    Archive wimOut;
    two.writeWIM(wimOut);
    EXPECT_EQ(wimOut.bytes(), be32(4 + 6 + 6 + 8) + be32(3) + be32(2) + "aa" + be32(2) + "cc" + be32(4) + "dddd");
    EXPECT_TRUE(two.toString().startsWith(QStringLiteral("pitch_offset: 3\nkeybank_count: 2\nsample_count: 3\nDWFM size: 140\nDWIM size: 24\n")));

    // Read back: the DWFM first, then the DWIM against its keybanks.
    Archive in(w + wimOut.bytes());
    XS_DWFIM back;
    back.readWFM(in);
    EXPECT_EQ(back.pitch_offset, 3);
    ASSERT_EQ(back.keybankCount(), 2);
    EXPECT_EQ(back.readWIM(in), 3);
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(back.keybanks.at(1)->right.bytes(), QByteArray("dddd"));
}

TEST(XS_WaveformTest, DamagedPayloadsAreBounded)
{
    // A count of 65535 records in a payload of a few bytes.
    Archive in(hexBytes("00 00 00 04 FF FF 00 00 01 02 03"));
    XS_DWFIM d;
    d.keybanks.append(keybank(4));
    d.readWFM(in);
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(d.keybankCount(), 0);

    XS_DWFIM sized;
    sized.keybanks.append(keybank(4));
    // The sample claims 0x10000000 bytes and none follow. readWIM() still returns the declared
    // count of 1, so a caller has to look at the archive's ok() to learn of the failure.
    Archive wim(be32(8) + be32(1) + be32(0x10000000));
    EXPECT_EQ(sized.readWIM(wim), 1);
    EXPECT_FALSE(wim.ok());
}

TEST(XS_WaveformTest, StandAloneStreamRoundTrips)
{
    XS_Waveform w(QStringLiteral("Pad"), 1, 9, XF);
    w.addKeybank(keybank(6, 6));
    w.addKeybank(keybank(4));
    w.dwfim.pitch_offset = 12;
    w.ewfm.filter = 1;
    Archive out;
    w.toArchive(out);

    Archive in(out.bytes());
    XS_Waveform back{QString()};
    back.fromArchive(in);
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(back.id(), 9);
    EXPECT_EQ(back.name(), QStringLiteral("Pad"));
    EXPECT_EQ(back.ewfm.filter, 1);
    EXPECT_EQ(back.dwfim.pitch_offset, 12);
    // 6 + 6 + 4 bytes over both keybanks; the first one alone has 12, since its two channels are
    // added.
    EXPECT_EQ(back.totalSize(), 16);
    EXPECT_EQ(back.sampleSizeOf(0), 12);
    EXPECT_TRUE(back.info().startsWith(QStringLiteral("EWFM\nowner: ")));
    EXPECT_TRUE(back.info().contains(QStringLiteral("\nDWFM - DWIM\npitch_offset: 12\n")));
}

TEST(XS_WaveformTest, CopiesAreDeepAndSelfAssignmentKeepsKeybanks)
{
    XS_Waveform w(QStringLiteral("A"));
    w.addKeybank(keybank(4));
    XS_Waveform copy = w;
    ASSERT_EQ(copy.keybanks().size(), 1);
    EXPECT_NE(copy.keybanks().at(0), w.keybanks().at(0));
    copy.keybanks().at(0)->left.setAt(0, 'Z');
    EXPECT_EQ(w.keybanks().at(0)->left.at(0), 'L');

    XS_DWFIM& d = w.dwfim;
    // Assigns the object to itself. An assignment that cleared its keybanks before copying would
    // leave none here.
    d = *&d;
    EXPECT_EQ(d.keybankCount(), 1);
}

TEST(XS_WaveformTest, PasteDeleteAndReorganizeKeybanks)
{
    XS_Waveform w{QString()};
    Vector<XS_Keybank*> none;
    // Pasting nothing succeeds and leaves the name empty; the first real paste into the unnamed
    // waveform gives it the default name.
    EXPECT_TRUE(w.pasteKeybanks(0, none, nullptr));
    EXPECT_TRUE(w.name().isEmpty());

    Vector<XS_Keybank*> given{keyed(1), keyed(2)};
    EXPECT_TRUE(w.pasteKeybanks(0, given, nullptr));
    EXPECT_EQ(w.name(), QStringLiteral("New Waveform"));
    Vector<XS_Keybank*> more{keyed(9)};
    // Position 1 puts the new keybank between the two others, so the notes run 1, 9, 2. The
    // waveform holds a copy, not the pointer passed in.
    EXPECT_TRUE(w.pasteKeybanks(1, more, nullptr));
    ASSERT_EQ(w.keybanks().size(), 3);
    EXPECT_EQ(w.keybanks().at(1)->note_lo, 9);
    EXPECT_NE(w.keybanks().at(1), more.at(0));

    int pos = 0;
    ints selected{2};
    // Moves the keybank at index 2 to the front, which turns 1, 9, 2 into 2, 1, 9.
    EXPECT_TRUE(w.reorganizeKeybanks(pos, selected));
    EXPECT_EQ(w.keybanks().at(0)->note_lo, 2);

    // Index 0 appears twice and 7 is out of range. Only the keybanks at 0 and 2 may go, which
    // leaves note 1, and the caller's list must stay as it was.
    ints positions{0, 2, 0, 7};
    w.deleteKeybanks(positions, nullptr);
    ASSERT_EQ(w.keybanks().size(), 1);
    EXPECT_EQ(w.keybanks().at(0)->note_lo, 1);
    EXPECT_EQ(positions.size(), 4);
}

TEST(XS_WaveformTest, Slices)
{
    XS_Waveform w(QStringLiteral("S"));
    for (int i = 0; i < 3; ++i)
        w.addKeybank(keyed(i == 0 ? 60 : 10));
    // A start of -1 takes the first keybank's key, here 60, and gives the following ones 61 and 62
    // whatever they had before.
    w.createSlices(-1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.keybanks().at(i)->note_lo, 60 + i);
        EXPECT_EQ(w.keybanks().at(i)->note_hi, 60 + i);
        EXPECT_EQ(w.keybanks().at(i)->note_center, 60 + i);
    }
    w.addKeybank(keyed(0));
    // Keys wrap after 127: the four keybanks get 126, 127, 0 and 1.
    w.createSlices(126);
    EXPECT_EQ(w.keybanks().at(2)->note_lo, 0);
    EXPECT_EQ(w.keybanks().at(3)->note_hi, 1);
    XS_Waveform::CreateSlices(Vector<XS_Keybank*>(), 5);

    // Slices need at least two keybanks, each one key away from its neighbour in either direction.
    // Returning to a used key, as in 60, 61, 60, is allowed; a gap or the same key twice in a row
    // is not.
    const struct {
        std::vector<int> keys;
        bool slices;
    } cases[] = {{{60}, false}, {{62, 61, 60}, true}, {{60, 61, 60}, true}, {{60, 62}, false}, {{60, 61, 61}, false}};
    for (const auto& c : cases) {
        XS_Waveform s(QStringLiteral("S"));
        for (int key : c.keys)
            s.addKeybank(keyed(key));
        EXPECT_EQ(s.hasSlices(), c.slices) << c.keys.size();
    }
    XS_Waveform range(QStringLiteral("R"));
    range.addKeybank(keyed(60));
    range.addKeybank(keyed(61));
    // The second keybank now spans two keys, 61 and 62, so the waveform no longer counts as slices
    // although the low keys still follow each other.
    range.keybanks().at(1)->note_hi = 62;
    EXPECT_FALSE(range.hasSlices());
}

TEST(XS_WaveformTest, PlaySlicesInRisingKeyOrder)
{
    auto owned = std::make_unique<RecordingPort>();
    // The device takes ownership of the port, so this pointer is good only as long as the device
    // lives.
    RecordingPort* port = owned.get();
    AudioDevice device(std::move(owned));

    XS_Waveform w(QStringLiteral("S"));
    for (int key : {62, 61, 60})
        w.addKeybank(keyed(key));
    // The last keybank has the lowest key, 60, so its "cc" must come first in the joined wave and
    // the "aa" of key 62 last.
    w.keybanks().at(2)->left.setBytes("cc");
    w.keybanks().at(0)->left.setBytes("aa");
    w.playSlices(&device);
    ASSERT_EQ(port->plays, 1);
    EXPECT_EQ(port->played.left.bytes().left(2), QByteArray("cc"));
    EXPECT_EQ(port->played.left.bytes().right(2), QByteArray("aa"));
    EXPECT_EQ(port->start, 0);
    EXPECT_EQ(port->loopStart, -1);
    EXPECT_EQ(port->loopEnd, -1);

    XS_Waveform single(QStringLiteral("1"));
    single.addKeybank(keyed(60));
    single.playSlices(&device);
    // A single keybank forms no slices, so nothing is played and the count stays at 1.
    EXPECT_EQ(port->plays, 1);
}

TEST(XS_WaveformTest, DeleteDataKeepsTheSlot)
{
    XS_Waveform w(QStringLiteral("Bass"));
    w.setId(12);
    w.addKeybank(keybank(4));
    w.dwfim.pitch_offset = 5;
    w.ewfm.data_offset = 100;
    // Clears the name, the data offset and the keybanks, but keeps what identifies the slot, its
    // id and file name, and also the pitch offset.
    w.deleteData();
    EXPECT_EQ(w.id(), 12);
    EXPECT_EQ(w.ewfm.filename, QStringLiteral("0012-Waveform.wfm"));
    EXPECT_TRUE(w.name().isEmpty());
    EXPECT_EQ(w.ewfm.data_offset, 0u);
    EXPECT_EQ(w.keybanks().size(), 0);
    EXPECT_EQ(w.dwfim.pitch_offset, 5);
    EXPECT_FALSE(w.hasData());
}

TEST(XS_WavesTest, AddMergeAndRefuse)
{
    XS_Waves waves;
    XS_Waveform* w = waveWithData(QStringLiteral("A"), 129, 4);
    EXPECT_TRUE(waves.addWave(XF, w));
    ASSERT_EQ(waves.banks().size(), 1);
    EXPECT_EQ(waves.banks().at(0)->id(), 2);
    // The banks hold the very object passed in, not a copy.
    EXPECT_EQ(waves.lookupWave(129), w);

    // Merging into the waveform of the same id.
    XS_Waveform* slot = new XS_Waveform(QString());
    slot->setId(5);
    EXPECT_TRUE(waves.addWave(XF, slot));
    // Banks stand in the order in which they were first needed, not by id: bank 2 came first with
    // waveform 129.
    EXPECT_EQ(waves.banks().at(1)->id(), 1);
    XS_Waveform* incoming = waveWithData(QStringLiteral("B"), 5, 8);
    EXPECT_TRUE(waves.addWave(XF, incoming));
    // The waveform already held stays in place and takes over name and keybanks, so pointers to it
    // remain usable. Only the held object is looked at from here on.
    EXPECT_EQ(waves.lookupWave(5), slot);
    EXPECT_EQ(slot->name(), QStringLiteral("B"));
    EXPECT_EQ(slot->totalSize(), 8);

    // Adding what the banks already hold changes nothing.
    EXPECT_TRUE(waves.addWave(XF, slot));
    EXPECT_EQ(slot->totalSize(), 8);
    EXPECT_EQ(waves.banks().at(1)->waves.size(), 1);

    EXPECT_FALSE(waves.addWave(XF, waveWithData(QStringLiteral("none"), 0, 2)));
    EXPECT_EQ(waves.count(), 2);

    // Id 2000 is beyond the 1024 of the XS, so the waveform is kept in bank 0 rather than refused;
    // id 0 above is refused.
    EXPECT_TRUE(waves.addWave(XS, waveWithData(QStringLiteral("far"), 2000, 2)));
    EXPECT_NE(waves.getBank(0), nullptr);
    EXPECT_EQ(waves.getBank(0)->waves.size(), 1);
    EXPECT_FALSE(waves.addWave(XS, nullptr));
}

TEST(XS_WavesTest, CountingAndIndexSkipEmptySlots)
{
    XS_Waves waves;
    for (int id = 1; id <= 6; ++id) {
        auto* w = new XS_Waveform(QString());
        w->setId(id);
        waves.addWave(XS, w);
    }
    EXPECT_EQ(waves.count(), 0);
    EXPECT_EQ(waves.getByIndex(0), nullptr);
    EXPECT_NE(waves.lookupWave(1), nullptr);
    EXPECT_EQ(waves.getBank(1)->lastIndex(), -1);

    waves.lookupWave(3)->addKeybank(keybank(2));
    waves.lookupWave(6)->create();
    EXPECT_EQ(waves.count(), 2);
    // lastIndex() is the zero-based position in the bank of the last waveform with data, so id 6
    // gives 5, while getByIndex() counts only waveforms with data: its index 0 is id 3.
    EXPECT_EQ(waves.getBank(1)->lastIndex(), 5);
    EXPECT_EQ(waves.getByIndex(0)->id(), 3);
    EXPECT_EQ(waves.getByIndex(1)->id(), 6);
    EXPECT_EQ(waves.getByIndex(2), nullptr);
    EXPECT_EQ(waves.getByIndex(-1), nullptr);

    waves.deleteData();
    EXPECT_EQ(waves.count(), 0);
    for (int id = 1; id <= 6; ++id)
        EXPECT_NE(waves.lookupWave(id), nullptr);
    // Asking for a bank that exists returns it instead of adding a second one.
    EXPECT_EQ(waves.createBank(1), waves.getBank(1));
}

TEST(XS_WavesTest, FindSimilar)
{
    XS_Waves waves;
    waves.addWave(XS, waveWithData(QStringLiteral("Other"), 1, 4));
    waves.addWave(XS, waveWithData(QStringLiteral("12:Bass"), 3, 4));
    waves.addWave(XS, waveWithData(QStringLiteral("Bass"), 8, 4));
    waves.addWave(XS, waveWithData(QStringLiteral("Bass"), 9, 6));
    XS_Waveform probe(QStringLiteral("Bass"));
    probe.addKeybank(keybank(4));

    // Id 3 matches because its "12:" prefix is not part of the name. Id 9 has the right name but 6
    // bytes instead of 4, so with 3 and 8 excluded the result is 0, meaning none. Case matters
    // too: "bass" finds nothing.
    EXPECT_EQ(waves.findSimilar(&probe, nullptr), 3);
    ints excluded{3};
    EXPECT_EQ(waves.findSimilar(&probe, &excluded), 8);
    excluded.append(8);
    EXPECT_EQ(waves.findSimilar(&probe, &excluded), 0);
    XS_Waveform lower(QStringLiteral("bass"));
    lower.addKeybank(keybank(4));
    EXPECT_EQ(waves.findSimilar(&lower, nullptr), 0);
}
