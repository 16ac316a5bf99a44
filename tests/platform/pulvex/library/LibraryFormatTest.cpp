/*
 * Checks how libraries go to disk and come back. Good files are made by storeFile and loaded into
 * a fresh tree, with saveContent() as the measure of equality. Bad ones come from altering the
 * bytes of a stored file, from filing crafted patches, or from wrapping a hand-written payload in
 * a header with a right checksum. A refused load has to give an error text and must not bring in
 * part of the file.
 */
#include "Archive.h"
#include "LibraryFixture.h"
#include "LibraryFormat.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    // WriteOnly empties an existing file, so one path can serve many variants. A failed ASSERT
    // leaves this helper only; the calling test goes on.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file around a payload, with a right checksum.
QByteArray wrap(const QByteArray& payload, quint16 version = LibraryFormat::Version)
{
    // Header fields in file order: magic, version, a zero word, payload size, checksum. The
    // checksum covers the payload alone and is right for it, so the contents of the payload decide
    // whether the file opens.
    Archive ar;
    ar.writeBytes(QByteArray(LibraryFormat::Magic, sizeof(LibraryFormat::Magic)));
    ar.writeWORD(version);
    ar.writeWORD(0);
    ar.writeUINT(quint32(payload.size()));
    ar.writeUINT(LibraryFormat::crc32(payload));
    ar.writeBytes(payload);
    return ar.bytes();
}

// A group that renames itself after a load, as a program's group may.
class RenamingGroup : public TypePatchGroup
{
public:
    using TypePatchGroup::TypePatchGroup;
    // Lets a group saved as "Voices" fit a tree that calls it "Normal Voices": the name read from
    // the file is changed when the hook runs.
    void onLoadName() override
    {
        if (name() == QLatin1String("Voices"))
            setName(QStringLiteral("Normal Voices"));
    }
};

} // namespace

class LibraryFormatTest : public ::testing::Test, public LibraryFixture
{
protected:
    // Files five patches, two of them at the end of their banks: slot 127 of 128 and slot 31 of
    // 32. Part 0 of the performance refers to the voice in slot 0 of 0x3F08, so a reference is
    // saved too.
    std::unique_ptr<Library> filledVantorel()
    {
        auto lib = vantorel();
        lib->getBankPatchGroup(0x3F08)->setPatchDump(0, voice("Grand"), QStringLiteral("bright"));
        lib->getBankPatchGroup(0x3F09)->setPatchDump(127, voice("Last"));
        lib->getBankPatchGroup(0x3F28)->setPatchDump(31, patch(Motif::DrumKit, "Kit"));
        lib->getBankPatchGroup(0x3F40)->setPatchDump(5, performance("Split", Patch(0x3F08, 0)));
        lib->getBankPatchGroup(0x7F7F)->setPatchDump(9, patch(Motif::Master, "Gig"));
        return lib;
    }
    QString file(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(LibraryFormatTest, Crc32IsTheStandardOne)
{
    EXPECT_EQ(LibraryFormat::crc32(QByteArray("123456789")), 0xCBF43926u);
    EXPECT_EQ(LibraryFormat::crc32(QByteArray()), 0u);
    // Summed in two pieces below, 3 bytes and then 997, with the first result handed to the second
    // call.
    const QByteArray long_(1000, 'x');
    // Split sums continue.
    EXPECT_EQ(LibraryFormat::crc32(long_.constData() + 3, 997, LibraryFormat::crc32(long_.constData(), 3)), LibraryFormat::crc32(long_));
}

TEST_F(LibraryFormatTest, SaveCloseOpenGivesEqualContent)
{
    auto lib = filledVantorel();
    const QString path = file("a.all");
    ASSERT_TRUE(lib->storeFile(path)) << lib->errorText().toStdString();
    EXPECT_FALSE(lib->isModified());
    const QByteArray saved = lib->saveContent();
    // The first library goes before the file is opened, so what is read cannot come from it. saved
    // is a byte copy and stays.
    lib.reset();

    auto opened = vantorel();
    ASSERT_TRUE(opened->loadFile(path)) << opened->errorText().toStdString();
    EXPECT_EQ(opened->saveContent(), saved);
    EXPECT_EQ(opened->path(), path);
    EXPECT_EQ(opened->getBankPatchGroup(0x3F08)->commentAt(0), "bright");
    EXPECT_EQ(opened->getPatchDump(Patch(0x3F28, 31))->type(), int(Motif::DrumKit));
    EXPECT_EQ(opened->getPatchDump(Patch(0x3F40, 5))->type(), int(Motif::Performance));
    EXPECT_EQ(partVoice(opened->getPatchDump(Patch(0x3F40, 5))), Patch(0x3F08, 0));
    EXPECT_EQ(opened->nonEmptyPatchesCount(), 5);

    // A voice library, with the load hook of its group.
    auto vl = voiceLibrary();
    vl->getTypePatchGroup(0)->setName(QStringLiteral("Voices"));
    vl->getTypePatchGroup(0)->addPatchDump(voice("A"));
    vl->getTypePatchGroup(1)->addPatchDump(patch(Motif::DrumKit, "K"));
    ASSERT_TRUE(vl->storeFile(file("v.vlib")));
    auto root = std::make_unique<LibraryFolder>(&motif, QStringLiteral("Voice Library"));
    root->appendChild(new RenamingGroup(&motif, QStringLiteral("Normal Voices"), 0));
    root->appendChild(new TypePatchGroup(&motif, QStringLiteral("Drum Kits"), 1));
    ASSERT_TRUE(root->loadFile(file("v.vlib"))) << root->errorText().toStdString();
    EXPECT_EQ(root->childAt(0)->name(), "Normal Voices");
    EXPECT_EQ(static_cast<PatchGroup*>(root->childAt(0))->patchDumpAt(0)->name().trimmed(), "A");
    EXPECT_EQ(static_cast<PatchGroup*>(root->childAt(1))->count(), 1);

    // A bare library takes the tree of the file.
    Library bare(&motif, QStringLiteral("Vantorel Library"));
    ASSERT_TRUE(bare.loadFile(path)) << bare.errorText().toStdString();
    EXPECT_EQ(bare.saveContent(), saved);
}

TEST_F(LibraryFormatTest, AFileOfTheOtherKindOpensNothing)
{
    auto lib = filledVantorel();
    ASSERT_TRUE(lib->storeFile(file("a.all")));
    auto vl = voiceLibrary();
    vl->getTypePatchGroup(0)->addPatchDump(voice("Keep"));
    EXPECT_FALSE(vl->loadFile(file("a.all")));
    EXPECT_TRUE(vl->errorText().contains("Vantorel Library")) << vl->errorText().toStdString();
}

TEST_F(LibraryFormatTest, DamagedFilesNeverOpen)
{
    auto lib = filledVantorel();
    const QString good = file("good.all");
    ASSERT_TRUE(lib->storeFile(good));
    const QByteArray bytes = readAll(good);
    ASSERT_GT(bytes.size(), 1000);
    const QString bad = file("bad.all");

    // Each variant gets a fresh target, so patches left behind by one load cannot show up in the
    // next check. A refusal must leave no patches and no path.
    auto check = [&](const QByteArray& content, const std::string& what) {
        writeAll(bad, content);
        auto target = vantorel();
        EXPECT_FALSE(target->loadFile(bad)) << what;
        EXPECT_FALSE(target->errorText().isEmpty()) << what;
        EXPECT_EQ(target->nonEmptyPatchesCount(), 0) << what;
        EXPECT_TRUE(target->path().isEmpty()) << what;
    };
    // Cut at many points.
    for (qsizetype n = 0; n < bytes.size(); n += qMax<qsizetype>(1, bytes.size() / 97))
        check(bytes.left(n), "truncated at " + std::to_string(n));
    // The stride above can step past this case: with 5000 bytes it is 51, the last cut keeps 4998,
    // and a file short by one byte would go untried.
    check(bytes.left(bytes.size() - 1), "last byte missing");
    // Flipped bits anywhere.
    for (qsizetype i = 0; i < bytes.size(); i += qMax<qsizetype>(1, bytes.size() / 61)) {
        QByteArray b = bytes;
        b[i] = char(b[i] ^ 0x10);
        check(b, "flipped at " + std::to_string(i));
    }
    QByteArray magic = bytes;
    magic[0] = 'X';
    check(magic, "wrong magic");
    check(QByteArray("RIFF....WAVEfmt not a library at all"), "foreign file");
    check(bytes + QByteArray("tail"), "trailing bytes");
    QByteArray newer = bytes;
    // The checksum as wrap() computes it leaves out the header, so it does not catch this change;
    // the version itself has to be refused.
    newer[9] = char(LibraryFormat::Version + 1);
    check(newer, "newer version");

    // A damaged file leaves an open document as it was.
    auto keep = filledVantorel();
    writeAll(bad, bytes.left(bytes.size() / 2));
    // This library already has patches. Equal content before and after means the load did not
    // leave half of the damaged file in place of them.
    const QByteArray before = keep->saveContent();
    Archive ar(bad, Archive::Load);
    EXPECT_FALSE(keep->loadDocument(ar));
    EXPECT_EQ(keep->saveContent(), before);
}

TEST_F(LibraryFormatTest, APatchThatHoldsMoreThanItsBlocksNeverOpens)
{
    // Each library is written as the program writes any; what it holds
    // could only come from a crafted file.
    for (const CraftedPatch& c : craftedVoices()) {
        SCOPED_TRACE(c.what);
        for (bool typeGroup : {false, true}) {
            auto lib = typeGroup ? voiceLibrary() : filledVantorel();
            PatchDump* crafted = voice("Crafted");
            c.craft(crafted);
            if (typeGroup)
                lib->getTypePatchGroup(0)->addPatchDump(crafted);
            else
                lib->getBankPatchGroup(0x3F09)->setPatchDump(3, crafted);
            const QString path = file(typeGroup ? "crafted.vlib" : "crafted.all");
            // Saving has to succeed even with the crafted patch inside; the refusal is expected
            // from the load.
            ASSERT_TRUE(lib->storeFile(path)) << lib->errorText().toStdString();

            auto target = typeGroup ? voiceLibrary() : vantorel();
            EXPECT_FALSE(target->loadFile(path));
            EXPECT_TRUE(target->errorText().contains(QStringLiteral("\"Crafted\""))) << target->errorText().toStdString();
            // In the bank tree five good patches come with the crafted one, and they must not
            // arrive either: a file is taken whole or not at all.
            EXPECT_EQ(target->nonEmptyPatchesCount(), 0);
            EXPECT_TRUE(target->path().isEmpty());
        }
    }

    // A voice that lacks blocks holds nothing but its own: it opens.
    auto lib = vantorel();
    PatchDump* partial = voice("Partial");
    // Takes away the last block. The count at the end shows that the load neither refuses the gap
    // nor fills it.
    partial->removeAt(partial->count() - 1);
    lib->getBankPatchGroup(0x3F08)->setPatchDump(0, partial);
    ASSERT_TRUE(lib->storeFile(file("partial.all")));
    auto target = vantorel();
    EXPECT_TRUE(target->loadFile(file("partial.all"))) << target->errorText().toStdString();
    EXPECT_EQ(target->getPatchDump(Patch(0x3F08, 0))->count(), motif.voiceInit().count() - 1);
}

TEST_F(LibraryFormatTest, HugeCountsAreRefusedBeforeAllocating)
{
    auto payload = [](auto body) {
        Archive ar;
        ar.writeBYTE(LibraryFormat::FolderNode);
        LibraryFormat::writeString(ar, QStringLiteral("Voice Library"));
        body(ar);
        return ar.bytes();
    };
    // One child: a type group named "Normal Voices" of type 0.
    static const auto oneGroup = [](Archive& ar) {
        ar.writeUINT(1);
        ar.writeBYTE(LibraryFormat::TypeGroupNode);
        LibraryFormat::writeString(ar, QStringLiteral("Normal Voices"));
        ar.writeBYTE(0);
    };
    // Each body is well formed up to one number that promises more than the file holds. The depth
    // case is the exception: its counts are true, but its folders nest 20 deep below the root.
    const struct {
        const char* what;
        std::function<void(Archive&)> body;
    } cases[] = {
        {"children", [](Archive& ar) { ar.writeUINT(0xFFFFFFFF); }},
        {"entries",
         [](Archive& ar) {
             oneGroup(ar);
             ar.writeUINT(0x7FFFFFFF);
         }},
        {"messages",
         [](Archive& ar) {
             oneGroup(ar);
             ar.writeUINT(1);
             ar.writeBYTE(0);
             ar.writeWORD(0);
             ar.writeWORD(0);
             // Read as a signed 32-bit number this would be -16, so an upper limit checked after
             // such a conversion would let it through.
             ar.writeUINT(0xFFFFFFF0); // messages
         }},
        {"message size",
         [](Archive& ar) {
             oneGroup(ar);
             ar.writeUINT(1);
             ar.writeBYTE(0);
             ar.writeWORD(0);
             ar.writeWORD(0);
             ar.writeUINT(1);
             ar.writeUINT(0x7FFFFFFF); // bytes of the message
         }},
        {"text", [](Archive& ar) {
             ar.writeUINT(1);
             ar.writeBYTE(LibraryFormat::TypeGroupNode);
             ar.writeWORD(0xFFFF);
         }},
        {"depth", [](Archive& ar) {
             for (int i = 0; i < 20; ++i) {
                 ar.writeUINT(1);
                 ar.writeBYTE(LibraryFormat::FolderNode);
                 LibraryFormat::writeString(ar, QStringLiteral("f"));
             }
             ar.writeUINT(0);
         }},
    };
    const QString path = file("huge.vlib");
    for (const auto& c : cases) {
        writeAll(path, wrap(payload(c.body)));
        auto vl = voiceLibrary();
        EXPECT_FALSE(vl->loadFile(path)) << c.what;
        // Bodies that give the root one child do not fit the two groups of voiceLibrary(), so a
        // complaint about the tree counts as well as one about damage.
        EXPECT_TRUE(vl->errorText().startsWith("The file is damaged") || vl->errorText().contains("match")) << c.what << ": " << vl->errorText().toStdString();
    }
}

TEST_F(LibraryFormatTest, AFailedSaveKeepsTheOldFile)
{
    auto lib = filledVantorel();
    const QString path = file("keep.all");
    ASSERT_TRUE(lib->storeFile(path));
    const QByteArray before = readAll(path);
    // The folders do not exist, so the file cannot be created. The file stored earlier must keep
    // its bytes, and the failure must give a text.
    EXPECT_FALSE(lib->storeFile(dir.filePath("missing/folder/x.all")));
    EXPECT_FALSE(lib->errorText().isEmpty());
    EXPECT_EQ(readAll(path), before);
}
