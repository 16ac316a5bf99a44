/*
 * Checks a message list that can hold an entry either as raw bytes in a buffer or as a Sysex
 * object. The helpers fill a store with three short messages of different lengths and read it back
 * as a list, so a slip in order or boundaries shows up. The tests then turn entries into objects,
 * insert, remove and take them, and copy whole stores, comparing the resulting bytes each time.
 */
#include "Sysex.h"
#include "SysexStore.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

const QByteArray a = hexBytes("F0 01 02 F7");
const QByteArray b = hexBytes("F0 03 04 05 F7");
const QByteArray c = hexBytes("F0 06 F7");

Sysex* message(const QByteArray& bytes)
{
    auto* m = new Sysex;
    m->setBytes(bytes);
    return m;
}

// ASSERT_TRUE needs a function returning void and leaves only this helper, so after a failed
// append the calling test still runs on.
void storeBytes(SysexStore& store, const QList<QByteArray>& messages)
{
    for (const QByteArray& m : messages)
        ASSERT_TRUE(store.appendBytes(m.constData(), m.size()));
}

QList<QByteArray> contents(const SysexStore& store)
{
    QList<QByteArray> out;
    for (int i = 0; i < store.count(); ++i)
        out.append(store.bytesAt(i).toByteArray());
    return out;
}

} // namespace

TEST(SysexStore, StoredMessagesBecomeObjectsOnceAndKeepTheirPlace)
{
    SysexStore store;
    storeBytes(store, {a, b, c});
    EXPECT_EQ(store.count(), 3);
    EXPECT_EQ(store.toBytes(), a + b + c);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(store.isStored(i));
        EXPECT_EQ(store.object(i), nullptr);
    }

    int made = 0;
    auto make = [&made] {
        ++made;
        return new Sysex;
    };
    // The factory supplies an empty message and the store fills it with the bytes of entry 1.
    // Asking again must return the same pointer without running the factory, so made stays at 1.
    Sysex* middle = store.materialize(1, make);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->bytes(), b);
    EXPECT_EQ(store.materialize(1, make), middle);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(store.isStored(1));

    // The object now holds the message: its changes are the store's.
    middle->setAt(1, 0x7F);
    EXPECT_EQ(store.toBytes(), a + hexBytes("F0 7F 04 05 F7") + c);
    // The edit swapped one byte for another, so the total is still 4 + 5 + 3 = 12.
    EXPECT_EQ(store.byteCount(), a.size() + b.size() + c.size());

    // The last stored messages leave the buffer; what they hold stays.
    store.materialize(0, make);
    store.materialize(2, make);
    EXPECT_EQ(contents(store), (QList<QByteArray>{a, hexBytes("F0 7F 04 05 F7"), c}));
}

TEST(SysexStore, OrderAfterInsertRemoveAndTake)
{
    struct Case {
        const char* name;
        std::function<void(SysexStore&)> change;
        QList<QByteArray> expected;
    };
    const QByteArray d = hexBytes("F0 09 F7");
    // Each change runs on a fresh store holding a, b and c, so the cases don't depend on one
    // another. Index 3 is the first position outside.
    const Case cases[] = {
        {"insert an object first", [&](SysexStore& s) { s.insert(0, message(d)); }, {d, a, b, c}},
        {"insert an object between", [&](SysexStore& s) { s.insert(2, message(d)); }, {a, b, d, c}},
        {"append an object", [&](SysexStore& s) { s.append(message(d)); }, {a, b, c, d}},
        {"remove a stored message", [](SysexStore& s) { s.removeAt(1); }, {a, c}},
        {"remove outside", [](SysexStore& s) { s.removeAt(3); }, {a, b, c}},
        {"take an object", [](SysexStore& s) {
             s.materialize(0, [] { return new Sysex; });
             // Taking an entry passes ownership to the caller, so the unique_ptr has to delete it.
             std::unique_ptr<Sysex> taken(s.takeObject(0));
             ASSERT_NE(taken, nullptr);
             EXPECT_EQ(taken->bytes(), a);
         },
            {b, c}},
        {"a stored message is not taken", [](SysexStore& s) { EXPECT_EQ(s.takeObject(2), nullptr); }, {a, b, c}},
        {"remove every message", [](SysexStore& s) {
             s.removeAt(0);
             s.removeAt(0);
             s.removeAt(0);
         },
            {}},
    };
    for (const Case& k : cases) {
        SysexStore store;
        storeBytes(store, {a, b, c});
        k.change(store);
        EXPECT_EQ(contents(store), k.expected) << k.name;
        QByteArray all;
        for (const QByteArray& m : k.expected)
            all += m;
        EXPECT_EQ(store.toBytes(), all) << k.name;
    }
}

TEST(SysexStore, CopiesAreIndependent)
{
    SysexStore source;
    storeBytes(source, {a, b});
    source.append(message(c));

    SysexStore copy;
    copy.assign(source);
    EXPECT_EQ(copy.toBytes(), a + b + c);
    // The third message was an object in the source, yet it arrives in the copy as stored bytes
    // like the others.
    for (int i = 0; i < copy.count(); ++i)
        EXPECT_TRUE(copy.isStored(i)) << i;

    // A copy of a copy shares its buffer until one of them changes.
    SysexStore second;
    second.assign(copy);
    second.materialize(0, [] { return new Sysex; })->setAt(1, 0x55);
    // Both sides of the shared buffer have now changed, one by an edit and one by an append, and
    // neither change may show in the other.
    copy.appendBytes(c.constData(), c.size());
    EXPECT_EQ(second.toBytes(), hexBytes("F0 55 02 F7") + b + c);
    EXPECT_EQ(copy.toBytes(), a + b + c + c);
    EXPECT_EQ(source.toBytes(), a + b + c);

    source.clear();
    EXPECT_TRUE(source.isEmpty());
    EXPECT_EQ(copy.count(), 4);
}
