/*
 * Exercises the container that keeps voices in banks: lookup by id, numbering of the voices that
 * have data, adding or merging a voice, and ownership. An id holds the bank number above an
 * eight-bit position, so 0x3F0903 means position 3 of bank 0x3F09. Two tests start from makeSlots,
 * which lays out banks of voices without data, and then fill some of them. TracedVoice writes its
 * tag into a set owned by the test when it is destroyed, so deletions can be seen from outside;
 * that set must outlive the voices and is therefore declared before the container.
 */
#include "XS_VoiceBank.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A voice that reports its deletion.
class TracedVoice : public XS_Voice
{
public:
    // The tag is a running number that can be copied out beforehand, so a test can still ask about
    // a voice whose pointer must no longer be read.
    TracedVoice(int id, std::set<int>* deleted, bool withData = false)
        : XS_Voice(QStringLiteral("Motif XS")), m_deleted(deleted), m_tag(s_next++)
    {
        setId(id);
        if (withData)
            data.setBytes(QByteArray(8, '\x01'));
    }
    // The container deletes through XS_Voice pointers; the virtual destructor of the base is what
    // brings those deletions here.
    ~TracedVoice() override { m_deleted->insert(m_tag); }
    int tag() const { return m_tag; }

private:
    std::set<int>* m_deleted;
    int m_tag;
    // The counter runs on across the tests of one process, so compare with tag() and not with
    // fixed numbers.
    static inline int s_next = 1;
};

// Banks as the document lays them out: user banks of 128 slots, then the
// drum kit bank of 32.
void makeSlots(XS_Voices& voices, int userBanks)
{
    for (int n = 0; n < userBanks; ++n) {
        XS_VoiceBank* bank = voices.createBank((unsigned short)(0x3F08 + n));
        for (int p = 0; p < 128; ++p) {
            auto* voice = new XS_Voice(QStringLiteral("Motif XS"));
            // This sets the id only and adds no data: n = 1 and p = 5 give 0x3F0905, a slot that
            // can be looked up but is not counted.
            voice->setPatch(Patch((unsigned short)(0x3F08 + n), p));
            bank->append(voice);
        }
    }
    // Created after the user banks because bank order decides the numbering that getByIndex uses.
    XS_VoiceBank* drums = voices.createBank(0x3F28);
    for (int p = 0; p < 32; ++p) {
        auto* voice = new XS_Voice(QStringLiteral("Motif XS"));
        voice->setPatch(Patch((unsigned short)0x3F28, p));
        drums->append(voice);
    }
}

} // namespace

TEST(XS_Voices, EmptyBanks)
{
    XS_Voices voices;
    EXPECT_EQ(voices.getBank(0x3F08), nullptr);
    EXPECT_EQ(voices.lookupVoice(0x3F0800), nullptr);
    EXPECT_EQ(voices.getByIndex(0), nullptr);
    EXPECT_EQ(voices.count(), 0);

    XS_VoiceBank* bank = voices.createBank(0x3F09);
    EXPECT_EQ(bank->id(), 0x3F09);
    // Asking for an existing bank returns that same bank and adds no second one, so the size stays
    // 1.
    EXPECT_EQ(voices.createBank(0x3F09), bank);
    EXPECT_EQ(voices.getBank(0x3F09), bank);
    EXPECT_EQ(voices.size(), 1);
    EXPECT_EQ(bank->count(), 0);
}

TEST(XS_Voices, FileNumberingWalksVoicesWithData)
{
    XS_Voices voices;
    makeSlots(voices, 3);
    ASSERT_EQ(voices.size(), 4);
    EXPECT_EQ(voices.at(3)->id(), 0x3F28);

    XS_VoiceBank* drums = voices.getBank(0x3F28);
    drums->at(0)->initDrumKit();
    drums->at(5)->initDrumKit();
    // The index skips slots without data: positions 1 to 4 are empty, so position 5 has index 1.
    EXPECT_EQ(voices.getByIndex(0), drums->at(0));
    EXPECT_EQ(voices.getByIndex(1), drums->at(5));
    EXPECT_EQ(voices.getByIndex(2), nullptr);
    EXPECT_EQ(voices.getByIndex(-1), nullptr);
    EXPECT_EQ(voices.count(), 2);
    EXPECT_EQ(drums->count(), 2);

    // Banks in order, then positions: a later bank's voice comes after.
    XS_VoiceBank* second = voices.getBank(0x3F09);
    XS_VoiceBank* first = voices.getBank(0x3F08);
    second->at(3)->initVoice();
    first->at(100)->initVoice();
    EXPECT_EQ(voices.getByIndex(0), first->at(100));
    EXPECT_EQ(voices.getByIndex(1), second->at(3));
    EXPECT_EQ(voices.getByIndex(2), drums->at(0));
    EXPECT_EQ(voices.count(), 4);

    EXPECT_EQ(voices.lookupVoice(0x3F0903), second->at(3));
    EXPECT_EQ(voices.lookupVoice(0x3F2805), drums->at(5));
    // Lookup by id also finds slots without data; 0x7F is position 127, the last of its bank.
    EXPECT_EQ(voices.lookupVoice(0x3F0A7F), voices.getBank(0x3F0A)->at(127));
    EXPECT_EQ(voices.lookupVoice(0x3F0B00), nullptr);

    // Null entries are passed over everywhere.
    first->insert(0, nullptr);
    EXPECT_EQ(first->count(), 1);
    // The inserted null moves the voice from list place 100 to 101. Its id does not change, and
    // lookupVoice goes by id, so 0x3F0800 is now found at place 1.
    EXPECT_EQ(voices.getByIndex(0), first->at(101));
    EXPECT_EQ(voices.lookupVoice(0x3F0800), first->at(1));

    voices.deleteData();
    // Only the data goes; the slots stay in their banks and keep their ids.
    EXPECT_EQ(voices.count(), 0);
    EXPECT_EQ(voices.getByIndex(0), nullptr);
    for (int id : {0x3F0800, 0x3F0903, 0x3F0A7F, 0x3F2800, 0x3F281F})
        EXPECT_NE(voices.lookupVoice(id), nullptr) << std::hex << id;
    EXPECT_EQ(voices.size(), 4);
}

TEST(XS_Voices, AddVoiceStoresOrMerges)
{
    std::set<int> deleted;
    XS_Voices voices;
    makeSlots(voices, 1);

    // Onto the empty slot of its id: the slot takes every field, keeps its
    // place, and the given voice is gone.
    XS_Voice* slot = voices.lookupVoice(0x3F0805);
    auto* incoming = new TracedVoice(0x3F0805, &deleted, true);
    incoming->model = QStringLiteral("Motif XF");
    incoming->owner = 7;
    incoming->data_size = 8;
    incoming->time = 9;
    incoming->data_offset = 12;
    incoming->filter = 1;
    incoming->favorite = 1;
    incoming->content_name = QStringLiteral("0:0:Lead");
    incoming->rel_filenames = QStringList{QStringLiteral("0001-Waveform.wfm")};
    incoming->itemIndex = 4;
    // Tag and text are taken before addVoice, because merging deletes the given voice.
    const int incomingTag = incoming->tag();
    const QString incomingText = incoming->toString();
    EXPECT_TRUE(voices.addVoice(incoming));
    EXPECT_EQ(deleted.count(incomingTag), 1u);
    EXPECT_EQ(voices.lookupVoice(0x3F0805), slot);
    EXPECT_EQ(voices.getBank(0x3F08)->indexOf(slot), 5);
    EXPECT_EQ(voices.getBank(0x3F08)->size(), 128);
    EXPECT_EQ(slot->toString(), incomingText);
    EXPECT_EQ(slot->itemIndex, 4);
    EXPECT_EQ(slot->model, QStringLiteral("Motif XF"));
    EXPECT_EQ(slot->data.bytes(), QByteArray(8, '\x01'));
    EXPECT_EQ(voices.count(), 1);

    // A bank not there yet is appended at the end, and owns the voice.
    auto* stray = new TracedVoice(0x3F0B02, &deleted, true);
    EXPECT_TRUE(voices.addVoice(stray));
    ASSERT_EQ(voices.size(), 3);
    // Bank 0x3F0B did not exist, so it comes third, behind the drum bank. The voice is simply
    // appended: it sits at list place 0 although its id says position 2.
    EXPECT_EQ(voices.at(2)->id(), 0x3F0B);
    EXPECT_EQ(voices.at(2)->at(0), stray);
    EXPECT_EQ(voices.lookupVoice(0x3F0B02), stray);
    EXPECT_EQ(deleted.count(stray->tag()), 0u);
    EXPECT_EQ(voices.getByIndex(1), stray) << "after the drum kit bank, which holds none";

    // Id 0 is not stored.
    auto* nobody = new TracedVoice(0, &deleted, true);
    const int nobodyTag = nobody->tag();
    // False does not say who owns the voice: here it was deleted, while the refusals of stray
    // further down leave it alive in its bank.
    EXPECT_FALSE(voices.addVoice(nobody));
    EXPECT_EQ(deleted.count(nobodyTag), 1u);
    EXPECT_EQ(voices.size(), 3);
    EXPECT_EQ(voices.count(), 2);

    // A voice the banks hold already stays, under its id or another.
    EXPECT_FALSE(voices.addVoice(stray));
    EXPECT_EQ(deleted.count(stray->tag()), 0u);
    EXPECT_EQ(voices.lookupVoice(0x3F0B02), stray);
    // The id now names a filled slot in another bank. Merging there would delete a voice that bank
    // 0x3F0B still holds, so addVoice has to recognise the pointer itself.
    stray->setId(0x3F0805);
    EXPECT_FALSE(voices.addVoice(stray));
    EXPECT_EQ(deleted.count(stray->tag()), 0u);
    EXPECT_EQ(voices.at(2)->size(), 1);
    EXPECT_EQ(slot->model, QStringLiteral("Motif XF"));
    EXPECT_FALSE(voices.addVoice(nullptr));
}

TEST(XS_Voices, BanksOwnTheirVoices)
{
    std::set<int> deleted;
    std::set<int> made;
    {
        // The inner scope ends the container's life before the two sets are compared.
        XS_Voices voices;
        for (int id : {0x3F0800, 0x3F0801, 0x3F2800, 0x3F0900}) {
            auto* voice = new TracedVoice(id, &deleted);
            made.insert(voice->tag());
            voices.addVoice(voice);
        }
        // Null entries, in a bank or among the banks, must not upset the destructors.
        voices.getBank(0x3F08)->append(nullptr);
        voices.append(nullptr);
        EXPECT_TRUE(deleted.empty());

        // A bank alone deletes its voices too.
        auto* bank = new XS_VoiceBank(0x3F0A);
        auto* loose = new TracedVoice(0x3F0A00, &deleted);
        const int looseTag = loose->tag(); // the voice goes with the bank
        made.insert(looseTag);
        bank->append(loose);
        delete bank;
        EXPECT_EQ(deleted.count(looseTag), 1u);
    }
    EXPECT_EQ(deleted, made);
}
