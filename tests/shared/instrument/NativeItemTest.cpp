// A native bank file's item laid over a patch dump, and the conversion of
// an ES model's patch to the MO.
#include "Motif.h"
#include "MotifDump.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

// Tests how raw item bytes are poured into the blocks of a patch dump, and how a dump built for an
// ES model turns into one with the MO's block layout. The static helpers build an initialised dump
// and join the data of its blocks into one array, so a result can be compared by byte position
// across block borders. One Motif serves the whole suite: it is created before the first test and
// deleted after the last, and the dumps of each test are created from it.
class NativeItems : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { motif = new Motif; }
    static void TearDownTestSuite() { delete motif; }

    static std::unique_ptr<PatchDump> esDump(int type, const char* model)
    {
        std::unique_ptr<PatchDump> d(motif->createPatchDump(type));
        d->buildInit(QString::fromLatin1(model));
        return d;
    }
    static int dataBytes(const PatchDump& d)
    {
        int n = 0;
        for (int i = 0; i < d.count(); ++i)
            n += d.at(i)->dataSize();
        return n;
    }
    static QByteArray allData(const PatchDump& d)
    {
        QByteArray out;
        for (int i = 0; i < d.count(); ++i)
            out += d.at(i)->dataBytes();
        return out;
    }
    // Starts at 0x81 and rises by 5, wrapping at 256, so many bytes have the top bit set: 0x81,
    // 0x86, 0x8B and so on. A copy that forgot to clear that bit would show at byte 0.
    static Buffer pattern(int size)
    {
        QByteArray bytes(size, '\0');
        for (int j = 0; j < size; ++j)
            bytes[j] = char((j * 5 + 0x81) & 0xFF);
        return Buffer(bytes);
    }
    // Gives the form item bytes must have once they are in a block, with the top bit cleared: 0x81
    // becomes 0x01. The argument is a copy, so the item itself stays as it was.
    static QByteArray masked(QByteArray bytes)
    {
        for (char& c : bytes)
            c = char(c & 0x7F);
        return bytes;
    }
    static Motif* motif;
};
Motif* NativeItems::motif = nullptr;

TEST_F(NativeItems, AnItemFillsTheBlocksInOrderAsFarAsItReaches)
{
    const int total = dataBytes(*esDump(0, "S90 ES"));
    struct Case {
        int size;
        int used;
    };
    // The last case offers 40 bytes more than the blocks hold, and the return value must count
    // only the bytes taken. Size 0 must leave the whole dump as initialised.
    const Case cases[] = {{0, 0}, {5, 5}, {82, 82}, {83, 83}, {total, total}, {total + 40, total}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        auto d = esDump(0, "S90 ES");
        const QByteArray before = allData(*d);
        const Buffer item = pattern(c.size);
        EXPECT_EQ(d->fromDataBuffer(&item), c.used);
        const QByteArray after = allData(*d);
        ASSERT_EQ(after.size(), before.size()) << "no block grows or shrinks";
        EXPECT_EQ(after.left(c.used), masked(item.bytes().left(c.used)));
        EXPECT_EQ(after.mid(c.used), before.mid(c.used)) << "the rest keeps the initial data";
        for (int i = 0; i < d->count(); ++i)
            EXPECT_TRUE(d->at(i)->isValid()) << std::hex << d->at(i)->address();
    }
    auto d = esDump(0, "S90 ES");
    EXPECT_EQ(d->fromDataBuffer(nullptr), 0);
}

TEST_F(NativeItems, AnEsPatchBecomesAnMoPatchOfTheSameType)
{
    struct Case {
        int type;
        const char* model;
    };
    const Case cases[] = {{0, "S90 ES"}, {0, "Motif ES"}, {1, "S90 ES"}, {3, "Motif ES"}, {3, "S90 ES"}, {5, "Motif ES"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.model);
        auto es = esDump(c.type, c.model);
        const Buffer item = pattern(dataBytes(*es));
        es->fromDataBuffer(&item);
        // Set before copyDump, so that the check at the end shows the stored name surviving both
        // the copy and the translation.
        es->setStoredName(QStringLiteral("stored"));
        auto d = esDump(c.type, c.model);
        // The translation changes d in place. The separate es dump stays as the reference for the
        // source bytes.
        d->copyDump(es.get(), motif);
        ASSERT_TRUE(d->translateDump(motif, nullptr));

        std::unique_ptr<PatchDump> mo(motif->createPatchDump(c.type));
        mo->init();
        // Fatal on a mismatch, because the loop below indexes d by the block count of the MO dump.
        ASSERT_EQ(d->count(), mo->count());
        for (int i = 0; i < mo->count(); ++i) {
            const Sysex* block = d->at(i);
            ASSERT_EQ(block->address(), mo->at(i)->address());
            ASSERT_EQ(block->dataSize(), mo->at(i)->dataSize());
            EXPECT_TRUE(block->isValid());
            // The MO block carries the data of the ES block at its address,
            // as far as the MO block reaches.
            const Sysex* source = es->getSysex(block->address());
            ASSERT_NE(source, nullptr);
            EXPECT_EQ(block->dataBytes(), source->dataBytes().left(block->dataSize()));
        }
        EXPECT_EQ(d->name(), es->name());
        EXPECT_EQ(d->storedName(), QStringLiteral("stored"));
    }
}

TEST_F(NativeItems, WithoutADeviceNothingIsConverted)
{
    auto d = esDump(3, "Motif ES");
    const int before = d->count();
    // A refused translation must also leave the block count as it was.
    EXPECT_FALSE(d->translateDump(nullptr, nullptr));
    EXPECT_EQ(d->count(), before);
}

TEST_F(NativeItems, AWholeItemHasTheDataBytesOfItsModelsInitialPatch)
{
    struct Case {
        int type;
        const char* model;
        int bytes;
    };
    // Only type 0 differs between the two models: 956 bytes against 948.
    const Case cases[] = {{0, "Motif ES", 948}, {0, "S90 ES", 956}, {1, "Motif ES", 3915}, {1, "S90 ES", 3915},
                          {3, "Motif ES", 811}, {3, "S90 ES", 811},  {5, "Motif ES", 83},   {5, "S90 ES", 83}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.model);
        EXPECT_EQ(dataBytes(*esDump(c.type, c.model)), c.bytes);
    }
}
