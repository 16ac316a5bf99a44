/*
 * Exercises the dump classes for the five Motif patch types: creation, names, categories, the
 * voices they refer to, and storage in an archive. Tests of the fixture take dumps filled from one
 * shared Motif, edit these copies and look at the resulting data bytes. RecordingList shows which
 * voices a dump reports before the list filters them. The stored-dump test uses a device whose
 * messages count themselves, to show that a dump read from an archive answers from its bytes and
 * makes a message object when asked for one.
 */
#include "Archive.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "ParamMenu.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Records each patch offered, duplicates included, and then lets the base class decide what to
// keep. Comparing added with count() separates what a dump reports from what counts as user
// memory.
struct RecordingList : UserPatchList {
    QList<Patch> added;
    void add(Patch patch, MidiDevice* device) override
    {
        added << patch;
        UserPatchList::add(patch, device);
    }
};

// Counts the message objects alive, so a test can tell reading a stored
// dump from turning its messages into objects.
int liveMessages = 0;

class CountedSysex : public MotifSysex
{
public:
    CountedSysex() { ++liveMessages; }
    // A copy must count as well, because its destructor will subtract one. Without this the total
    // would drift below the real number.
    CountedSysex(const CountedSysex& other) : MotifSysex(other) { ++liveMessages; }
    ~CountedSysex() override { --liveMessages; }
    // Keeps copies in the counting class. A clone of the base class would be an object the counter
    // never sees.
    Sysex* clone() const override { return new CountedSysex(*this); }
};

class CountingMotif : public Motif
{
public:
    // The device's factory for messages. Overriding it is what brings the counted class into the
    // dumps of this device.
    Sysex* createSysex() override { return new CountedSysex; }
};

} // namespace

class MotifDumps : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { motif = new Motif; }
    static void TearDownTestSuite() { delete motif; }
    static Motif* motif;
};
Motif* MotifDumps::motif = nullptr;

TEST_F(MotifDumps, TypesIconsAndCreation)
{
    struct Case {
        int type;
        int icon;
        bool category;
        unsigned first;
    };
    const Case cases[] = {{0, 3, true, 0x407000}, {1, 4, true, 0x467000}, {3, 6, true, 0x300000}, {4, 7, false, 0x360000}, {5, 8, false, 0x330000}};
    for (const Case& c : cases) {
        std::unique_ptr<PatchDump> dump(motif->createPatchDump(c.type));
        ASSERT_NE(dump, nullptr) << c.type;
        // A created dump holds no blocks until init() fills it, and the caller owns it.
        EXPECT_TRUE(dump->isEmpty());
        EXPECT_EQ(dump->type(), c.type);
        EXPECT_EQ(dump->iconIndex(), c.icon);
        EXPECT_EQ(dump->hasCategory(), c.category);
        EXPECT_EQ(dump->maxNameSize(), 10);
        ASSERT_TRUE(dump->init());
        EXPECT_EQ(dump->first()->address(), c.first);
    }
    // Types outside the five known ones give a null pointer, so callers have to test the result.
    EXPECT_EQ(motif->createPatchDump(2), nullptr);
    EXPECT_EQ(motif->createPatchDump(6), nullptr);
}

TEST_F(MotifDumps, InitCopiesWithoutSharing)
{
    VoiceDump dump(motif);
    ASSERT_TRUE(dump.init());
    EXPECT_EQ(dump.toBytes(), motif->voiceInit().toBytes());
    // Turns the leading "I" (0x49) of the copy into "A" (0x41). Shared blocks would pass this edit
    // on to the device's own initial patch.
    dump.at(0)->setDataAt(0, 0x41);
    EXPECT_EQ(motif->voiceInit().at(0)->dataAt(0), 0x49);
    ASSERT_TRUE(dump.init()); // again: replaces, does not append
    EXPECT_EQ(dump.count(), 37);
}

TEST_F(MotifDumps, CategoryBytes)
{
    VoiceDump voice(motif);
    voice.init();
    // 5 * 128 + 2 is 642. It is split into two 7-bit values, 5 in data byte 12 and 2 in byte 13.
    voice.setCategoryData(5 * 128 + 2);
    EXPECT_EQ(voice.first()->dataAt(12), 0x05);
    EXPECT_EQ(voice.first()->dataAt(13), 0x02);
    EXPECT_TRUE(voice.first()->isValid()); // the checksum follows the change
    EXPECT_EQ(voice.getCategoryData(), 5 * 128 + 2);
    // The value -1 is written as 7F in both bytes.
    voice.setCategoryData(-1);
    EXPECT_EQ(voice.first()->dataAt(12), 0x7F);
    EXPECT_EQ(voice.first()->dataAt(13), 0x7F);

    // Multi and master have no category: reading gives -1, printing gives an empty text, and
    // setting leaves every byte as it was.
    for (int type : {4, 5}) {
        std::unique_ptr<MotifDump> dump(static_cast<MotifDump*>(motif->createPatchDump(type)));
        dump->init();
        const QByteArray before = dump->toBytes();
        EXPECT_EQ(dump->getCategoryData(), -1);
        EXPECT_EQ(dump->printCategory(true), QString());
        EXPECT_EQ(dump->printCategory(false), QString());
        dump->setCategoryData(300);
        EXPECT_EQ(dump->toBytes(), before);
    }

    // The category needs data bytes 12 and 13.
    VoiceDump shortName(motif);
    // Thirteen data bytes, so byte 12 exists and byte 13 does not. Setting 129 must not write half
    // of the pair, and byte 12 stays 3.
    shortName.addBulkDump(0x407000, "41 41 41 41 41 41 41 41 41 41 00 00 03");
    EXPECT_EQ(shortName.getCategoryData(), -1);
    shortName.setCategoryData(129);
    EXPECT_EQ(shortName.first()->dataAt(12), 0x03);
    VoiceDump exact(motif);
    exact.addBulkDump(0x407000, "41 41 41 41 41 41 41 41 41 41 00 00 03 02");
    EXPECT_EQ(exact.getCategoryData(), 3 * 128 + 2);
    EXPECT_EQ(VoiceDump(motif).getCategoryData(), -1);
}

TEST_F(MotifDumps, CategoryByTableRow)
{
    const DeviceTable* full = motif->createTable(QStringLiteral("CATEGORIES_FULL"));
    // Asserted first, since rows 1 and 2 are read below.
    ASSERT_EQ(full->count(), 49);
    VoiceDump voice(motif);
    voice.init();
    EXPECT_TRUE(voice.setCategory(full->text(2)));
    EXPECT_EQ(voice.getCategoryData(), full->value(2));
    // An unknown text returns false and leaves the earlier category in place.
    EXPECT_FALSE(voice.setCategory(QStringLiteral("No such category")));
    EXPECT_EQ(voice.getCategoryData(), full->value(2));

    // The chooser stands in for the pop-up menu and returns the chosen row. Row -1 means nothing
    // was chosen, and then selectCategory() returns false and changes nothing.
    ParamMenu::setChooser([](DeviceTable*, int) { return 1; });
    EXPECT_TRUE(voice.selectCategory(nullptr, QPoint()));
    EXPECT_EQ(voice.getCategoryData(), full->value(1));
    ParamMenu::setChooser([](DeviceTable*, int) { return -1; });
    EXPECT_FALSE(voice.selectCategory(nullptr, QPoint()));
    EXPECT_EQ(voice.getCategoryData(), full->value(1));
    // The chooser is static and would otherwise stay in force for tests that run later.
    ParamMenu::setChooser(nullptr);
}

TEST_F(MotifDumps, VoicesUsedByPerformanceMixAndMaster)
{
    PerformanceDump perf(motif);
    perf.init();
    RecordingList list;
    perf.getUserPatches(&list);
    // Of the four parts only the first is reported. The patch is made of its data bytes 0 to 2,
    // which are 3F 00 00.
    EXPECT_EQ(list.added, QList<Patch>{Patch(0x3F, 0x00, 0)});
    EXPECT_EQ(list.count(), 0); // a preset voice is not user memory

    MixDump mix(motif);
    mix.init();
    RecordingList mixList;
    mix.getUserPatches(&mixList);
    // All sixteen parts of a multi are reported, although each refers to the same voice.
    EXPECT_EQ(mixList.added.size(), 16);

    MasterDump master(motif);
    master.init();
    RecordingList masterList;
    master.getUserPatches(&masterList);
    EXPECT_EQ(masterList.added, QList<Patch>{Patch(0, 0, 0)});

    // User voices are kept.
    perf.getSysex(0x310000)->setDataAt(1, 0x08);
    perf.getSysex(0x310000)->setDataAt(2, 0x05);
    UserPatchList users;
    perf.getUserPatches(&users);
    // The bank joins bytes 0 and 1 as whole bytes, so 3F 08 becomes 0x3F08. This is unlike the
    // category, which uses steps of 128.
    EXPECT_EQ(users.patches(), QList<Patch>{Patch(0x3F08, 5)});
}

TEST_F(MotifDumps, RenumberingVoiceReferences)
{
    const Patch from(0x3F08, 5), to(0x3F09, 7);
    PerformanceDump perf(motif);
    perf.init();
    // Parts 0 and 2 get the same voice, so that the result depends on whether a part is in use and
    // not on what it refers to.
    for (unsigned p : {0u, 2u}) {
        Sysex* part = perf.getSysex(0x310000 + p * 0x100);
        part->setDataAt(1, 0x08);
        part->setDataAt(2, 5);
    }
    perf.reindexPatch(from, to);
    EXPECT_EQ(perf.getSysex(0x310000)->dataBytes().left(3), hexBytes("3F 09 07"));
    EXPECT_EQ(perf.getSysex(0x310200)->dataBytes().left(3), hexBytes("3F 08 05")); // part not in use
    EXPECT_TRUE(perf.getSysex(0x310000)->isValid());

    MixDump mix(motif);
    mix.init();
    mix.reindexPatch(Patch(0x3F00, 0), to);
    for (unsigned p = 0; p < 16; ++p)
        EXPECT_EQ(mix.getSysex(0x370000 + p * 0x100)->dataBytes().left(3), hexBytes("3F 09 07")) << p;

    MasterDump master(motif);
    master.init();
    // Does not match the master's reference of 0, 0, 0, so nothing may change. The next call names
    // that very patch and replaces data bytes 14 to 16.
    master.reindexPatch(from, to);
    EXPECT_EQ(master.first()->dataBytes().mid(14, 3), hexBytes("00 00 00"));
    master.reindexPatch(Patch(0, 0, 0), to);
    EXPECT_EQ(master.first()->dataBytes().mid(14, 3), hexBytes("3F 09 07"));

    // A performance without part 1's block still handles the others.
    PerformanceDump partial(motif);
    partial.init();
    // Of the 9 blocks the last four are the parts, so index 9 - 3 = 6 is part 1. The assertion
    // below confirms that the right block went.
    partial.removeAt(partial.count() - 3);
    ASSERT_EQ(partial.getSysex(0x310100), nullptr);
    partial.reindexPatch(Patch(0x3F00, 0), to);
    EXPECT_EQ(partial.getSysex(0x310000)->dataBytes().left(3), hexBytes("3F 09 07"));
}

TEST_F(MotifDumps, NameEditsTheNameBlock)
{
    VoiceDump voice(motif);
    voice.init();
    voice.setName(QStringLiteral("Bright"));
    // Short names are filled with spaces to ten characters, and longer ones are cut at ten.
    EXPECT_EQ(voice.name(), QStringLiteral("Bright    "));
    EXPECT_TRUE(voice.first()->isValid());
    voice.setName(QStringLiteral("A much longer name"));
    EXPECT_EQ(voice.name(), QStringLiteral("A much lon"));
    EXPECT_EQ(voice.first()->dataAt(10), 0x00); // the byte after the name is untouched
}

TEST(StoredMotifDumps, ReadingMakesNoMessageObjectsAndAskingMakesOne)
{
    CountingMotif motif;
    for (int type : {0, 1, 3, 4, 5}) {
        std::unique_ptr<PatchDump> source(motif.createPatchDump(type));
        ASSERT_TRUE(source->init()) << type;
        Archive out;
        source->toArchive(out);
        std::unique_ptr<PatchDump> dump(motif.createPatchDump(type));
        Archive in(out.bytes());
        ASSERT_TRUE(dump->fromArchive(in, &motif, QStringLiteral("Stored"))) << type;

        // The same patch with every message an object.
        std::unique_ptr<PatchDump> objects(motif.createPatchDump(type));
        ASSERT_TRUE(objects->init()) << type;
        // Going through messages() turns every block into an object now, so that these do not
        // disturb the count taken below.
        for (Sysex* m : objects->messages())
            ASSERT_NE(m, nullptr);
        objects->setStoredName(QStringLiteral("Stored"));
        const PatchDump& initial = *objects;
        // Taken after the comparison dump is complete. From here on, any rise comes from the dump
        // that was read from the archive.
        const int before = liveMessages;
        EXPECT_EQ(dump->name(true), initial.name(true)) << type;
        EXPECT_EQ(dump->getCategoryData(), initial.getCategoryData()) << type;
        EXPECT_EQ(dump->printCategory(true), initial.printCategory(true)) << type;
        RecordingList used, usedInitial;
        dump->getUserPatches(&used);
        objects->getUserPatches(&usedInitial);
        EXPECT_EQ(used.added, usedInitial.added) << type;
        // Even a search through all references that finds no match has to work on the stored bytes
        // alone.
        dump->reindexPatch(Patch(0x3F09, 127), Patch(0x3F08, 0)); // no part uses it
        EXPECT_EQ(dump->toBytes(), initial.toBytes()) << type;
        EXPECT_EQ(dump->indexOf(initial.at(1)->address()), 1) << type;
        Archive again;
        dump->toArchive(again);
        // Writing the dump again gives the same archive, still without making a message.
        EXPECT_EQ(again.bytes(), out.bytes()) << type;
        EXPECT_EQ(liveMessages, before) << type;

        // Asking for a message makes it, once, of the device's class; its
        // edits are the dump's.
        Sysex* block = dump->at(1);
        ASSERT_NE(dynamic_cast<CountedSysex*>(block), nullptr) << type;
        EXPECT_EQ(dump->at(1), block) << type;
        EXPECT_EQ(dump->getSysex(block->address()), block) << type;
        EXPECT_EQ(liveMessages, before + 1) << type;
        ASSERT_TRUE(block->setDataAt(0, 0x11)) << type;
        EXPECT_TRUE(block->isValid()) << type;
        EXPECT_EQ(dump->bytesAt(1), block->bytes()) << type;
        // Expected is the untouched first block, then the edited one, then the rest of the initial
        // bytes. The cut position holds because setDataAt() does not change the block's size.
        EXPECT_EQ(dump->toBytes(), initial.bytesAt(0) + block->bytes() + initial.toBytes().mid(initial.bytesAt(0).size() + block->size())) << type;
        EXPECT_NE(dump->toBytes(), initial.toBytes()) << type;
    }
}
