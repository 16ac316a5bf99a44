// The import of native ES bank files into both library kinds, against bank
// files built here: where the patches land, what they hold after the
// conversion to the MO, and that a foreign or damaged file imports nothing.
#include "LibrarianFixture.h"
#include "TypePatchGroup.h"

#include "ES_Document.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

const unsigned short USER1 = 0x3F08, USER2 = 0x3F09, DRUSR = 0x3F28, PERF1 = 0x3F40, PERF2 = 0x3F41, MASTER = 0x7F7F;

const QByteArray MotifES = " 8E57 MOTIF ES";
const QByteArray S90ES = " 8E24 S90 ES";

QByteArray fixed(const QByteArray& s, int n)
{
    QByteArray out = s.left(n);
    return out + QByteArray(n - out.size(), '\0');
}

void put32(QByteArray& bytes, qsizetype at, quint32 v)
{
    for (int b = 0; b < 4; ++b)
        bytes[at + b] = char((v >> (24 - 8 * b)) & 0xFF);
}

// Item i of a chunk: a ten-letter name, then bytes that run through all
// 256 values (the high bit must be dropped on the way into the dump).
QByteArray nativeItem(const char* tag, int i, int size)
{
    QByteArray item(size, '\0');
    for (int j = 0; j < size; ++j)
        item[j] = char((i * 11 + j * 3 + 0x85) & 0xFF);
    item.replace(0, 10, QStringLiteral("%1 %2").arg(QLatin1String(tag)).arg(i, 4, 10, QLatin1Char('0')).leftJustified(10, u' ', true).toLatin1());
    return item;
}

// A bank file of the ES layout: header texts, the 48-slot catalog, then per
// data chunk its entry chunk ("E...") and the data chunk with its items.
struct NativeFile {
    QByteArray header = MotifES;
    QList<QPair<QByteArray, QList<QByteArray>>> chunks;

    void add(const char* id, const QList<QByteArray>& items) { chunks.append({QByteArray(id), items}); }

    QByteArray bytes() const
    {
        QByteArray out = fixed(header, 16) + fixed("Ver 1.00", 16) + QByteArray(96, '\0') + QByteArray(384, '\0');
        int slot = 0;
        auto addChunk = [&](const QByteArray& id, const QByteArray& body) {
            const qsizetype at = out.size();
            QByteArray head = fixed(id, 4) + QByteArray(4, '\0');
            put32(head, 4, quint32(8 + body.size()));
            out += head + body;
            out.replace(128 + 8 * slot, 4, fixed(id, 4));
            put32(out, 128 + 8 * slot + 4, quint32(at));
            ++slot;
        };
        for (const auto& [id, items] : chunks) {
            QByteArray entryId = id;
            entryId[0] = 'E';
            addChunk(entryId, QByteArray(24, 'h') + QByteArray(32 * items.size(), 'e'));
            QByteArray body(36, '\0');
            put32(body, 32, 44);
            for (const QByteArray& item : items)
                body += item;
            addChunk(id, body);
        }
        return out;
    }
};

QList<QByteArray> items(const char* tag, int n, int size)
{
    QList<QByteArray> out;
    for (int i = 0; i < n; ++i)
        out << nativeItem(tag, i, size);
    return out;
}

} // namespace

class LibrarianImport : public LibrarianTest
{
protected:
    QString write(const QString& name, const NativeFile& file) { return write(name, file.bytes()); }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The initial patch of a type for an ES model, as the file's items are
    // laid over it.
    std::unique_ptr<PatchDump> nativeTemplate(int type, const QString& model)
    {
        std::unique_ptr<PatchDump> d(motif.createPatchDump(type));
        d->buildInit(model);
        return d;
    }
    int itemSize(int type, const QString& model)
    {
        int n = 0;
        auto d = nativeTemplate(type, model);
        for (int i = 0; i < d->count(); ++i)
            n += d->at(i)->dataSize();
        return n;
    }
    // Where the block at address starts in an item of that model.
    int itemOffset(int type, const QString& model, unsigned address)
    {
        int n = 0;
        auto d = nativeTemplate(type, model);
        for (int i = 0; i < d->count(); ++i) {
            if (d->at(i)->address() == address)
                return n;
            n += d->at(i)->dataSize();
        }
        ADD_FAILURE() << "no block " << std::hex << address;
        return 0;
    }
    static QByteArray masked(const QByteArray& bytes)
    {
        QByteArray out = bytes;
        for (char& c : out)
            c = char(c & 0x7F);
        return out;
    }

    // An imported patch is a whole MO patch of its type: the MO's blocks in
    // the MO's order, each valid, each carrying the item's bytes at the
    // place the block had in the file's model.
    void expectConverted(const PatchDump* d, int type, const QString& model, const QByteArray& item)
    {
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->type(), type);
        std::unique_ptr<PatchDump> mo(motif.createPatchDump(type));
        mo->init();
        ASSERT_EQ(d->count(), mo->count());
        for (int i = 0; i < mo->count(); ++i) {
            const Sysex* block = d->at(i);
            SCOPED_TRACE(QString::number(block->address(), 16).toStdString());
            EXPECT_EQ(block->address(), mo->at(i)->address());
            EXPECT_EQ(block->dataSize(), mo->at(i)->dataSize());
            EXPECT_TRUE(block->isValid());
            const int at = itemOffset(type, model, block->address());
            EXPECT_EQ(block->dataBytes(), masked(item.mid(at, block->dataSize())));
        }
        EXPECT_EQ(d->name(), QString::fromLatin1(item.left(10)));
    }

    QTemporaryDir files;
};

TEST_F(LibrarianImport, TheCommandIsOfferedWithALibraryAndAsksForTheFileOfItsKind)
{
    Application::writeProfileInt(QString(), QStringLiteral("OnStart"), 0);
    start();
    window->updateUi();
    EXPECT_FALSE(visible(Quorvel::CmdImportNative));
    {
        ModalScript script;
        run(Quorvel::CmdImportNative);
        EXPECT_TRUE(script.asked.isEmpty()) << "nothing to import into";
    }
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        run(kind == 0 ? Quorvel::CmdNewVantorel : Quorvel::CmdNewVoiceLibrary);
        window->updateUi();
        EXPECT_TRUE(visible(Quorvel::CmdImportNative));
        EXPECT_TRUE(enabled(Quorvel::CmdImportNative));
        const QString pathBefore = doc()->filePath();
        const QByteArray before = library()->saveContent();

        ModalScript script; // the prompt is cancelled
        window->command(Quorvel::CmdImportNative)->trigger();
        ASSERT_EQ(script.asked.size(), 1);
        const ModalQuestion& q = script.asked.first();
        EXPECT_EQ(q.kind, kind == 0 ? ModalKind::FileOpen : ModalKind::FilesOpen);
        EXPECT_EQ(q.title, kind == 0 ? QStringLiteral("Import Native File") : QStringLiteral("Import Native Files"));
        EXPECT_EQ(q.folderKey, QStringLiteral("NativeFolder"));
        EXPECT_EQ(q.filter, QStringLiteral("Native Files (*.w7a *.w7v *.w7e *.s7a *.s7v *.s7e *.m7a)"));
        EXPECT_EQ(library()->saveContent(), before);
        EXPECT_EQ(doc()->filePath(), pathBefore);
        EXPECT_FALSE(doc()->isModified());
        EXPECT_FALSE(doc()->canUndo());
    }
}

TEST_F(LibrarianImport, AVantorelLibraryTakesTheFileSlotBySlot)
{
    start();
    run(Quorvel::CmdNewVantorel);
    // Slots past the file's last item keep what they hold.
    bank(DRUSR)->setPatchDump(5, copyOf(&motif.drumInit()));
    bank(DRUSR)->patchDumpAt(5)->setName(QStringLiteral("Kept Kit"));
    bank(PERF2)->setPatchDump(0, copyOf(&motif.performanceInit()));

    const QString model = QStringLiteral("Motif ES");
    NativeFile file;
    const QList<QByteArray> voices = items("Voice", 256 + 3, itemSize(0, model) + 7);
    const QList<QByteArray> kits = items("Kit", 2, itemSize(1, model));
    const QList<QByteArray> perfs = items("Perf", 129, itemSize(3, model) + 1);
    const QList<QByteArray> masters = items("Mst", 1, itemSize(5, model));
    file.add("DNVC", voices);
    file.add("DDVC", kits);
    file.add("DPFM", perfs);
    file.add("DMST", masters);
    file.add("DWFM", {}); // waveforms are not patches
    const QString path = write(QStringLiteral("My Bank.2006.w7a"), file);

    ModalScript script;
    script.then(ModalAnswer(path));
    run(Quorvel::CmdImportNative);
    EXPECT_EQ(script.count(ModalKind::Error), 0);

    // 256 voice slots, filled in order; the three items beyond are dropped.
    for (int i : {0, 1, 127}) {
        SCOPED_TRACE(i);
        expectConverted(bank(USER1)->patchDumpAt(i), 0, model, voices[i]);
    }
    for (int i : {0, 127}) {
        SCOPED_TRACE(i);
        expectConverted(bank(USER2)->patchDumpAt(i), 0, model, voices[128 + i]);
    }
    expectConverted(bank(DRUSR)->patchDumpAt(0), 1, model, kits[0]);
    expectConverted(bank(DRUSR)->patchDumpAt(1), 1, model, kits[1]);
    EXPECT_TRUE(bank(DRUSR)->patchDumpAt(2)->isEmpty());
    EXPECT_EQ(bank(DRUSR)->patchDumpAt(5)->name(), QStringLiteral("Kept Kit  "));
    // The performances lose the blocks the MO has not.
    expectConverted(bank(PERF1)->patchDumpAt(0), 3, model, perfs[0]);
    expectConverted(bank(PERF2)->patchDumpAt(0), 3, model, perfs[128]);
    EXPECT_EQ(bank(PERF2)->patchDumpAt(0)->getSysex(0x302000), nullptr);
    EXPECT_TRUE(bank(PERF2)->patchDumpAt(1)->isEmpty());
    expectConverted(bank(MASTER)->patchDumpAt(0), 5, model, masters[0]);
    EXPECT_EQ(bank(MASTER)->nonEmptyPatchesCount(), 1);

    // An untitled library of the file's name, to be saved where the user says.
    EXPECT_EQ(doc()->filePath(), QStringLiteral("My Bank"));
    EXPECT_TRUE(doc()->isModified());
    ASSERT_TRUE(doc()->canUndo());
    ModalScript saving; // Save As is cancelled
    run(Quorvel::CmdSave);
    const ModalQuestion* asked = saving.last(ModalKind::FileSave);
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(asked->start.endsWith(QStringLiteral("My Bank.all"))) << asked->start.toStdString();

    // One step undoes the whole import.
    run(Quorvel::CmdUndo);
    EXPECT_TRUE(bank(USER1)->patchDumpAt(0)->isEmpty());
    EXPECT_EQ(bank(DRUSR)->nonEmptyPatchesCount(), 1);
}

TEST_F(LibrarianImport, AVoiceLibraryAppendsTheVoicesAndKitsOfEachFileInTurn)
{
    start();
    run(Quorvel::CmdNewVoiceLibrary);
    const QString es = QStringLiteral("Motif ES"), s90 = QStringLiteral("S90 ES");

    NativeFile first;
    const QList<QByteArray> voices1 = items("EsV", 2, itemSize(0, es));
    const QList<QByteArray> kits1 = items("EsK", 1, itemSize(1, es));
    first.add("DNVC", voices1);
    first.add("DDVC", kits1);
    first.add("DPFM", items("EsP", 2, itemSize(3, es)));
    first.add("DMST", items("EsM", 2, itemSize(5, es)));
    NativeFile second;
    second.header = S90ES;
    // The S90 ES voice is longer: its element blocks carry a byte more.
    const QList<QByteArray> voices2 = items("S9V", 1, itemSize(0, s90));
    const QList<QByteArray> kits2 = items("S9K", 2, itemSize(1, s90) - 40);
    second.add("DDVC", kits2);
    second.add("DNVC", voices2);

    ModalScript script;
    script.then(ModalAnswer(QStringList{write(QStringLiteral("first.w7v"), first), write(QStringLiteral("second.bank.s7a"), second)}));
    run(Quorvel::CmdImportNative);
    EXPECT_EQ(script.count(ModalKind::Error), 0);

    TypePatchGroup* normal = library()->getTypePatchGroup(0);
    TypePatchGroup* drums = library()->getTypePatchGroup(1);
    ASSERT_EQ(normal->count(), 3);
    ASSERT_EQ(drums->count(), 3);
    expectConverted(normal->patchDumpAt(0), 0, es, voices1[0]);
    expectConverted(normal->patchDumpAt(1), 0, es, voices1[1]);
    expectConverted(normal->patchDumpAt(2), 0, s90, voices2[0]);
    expectConverted(drums->patchDumpAt(0), 1, es, kits1[0]);
    // A short item fills the first blocks; the rest keep the initial data.
    const PatchDump* shortKit = drums->patchDumpAt(1);
    EXPECT_EQ(shortKit->name(), QStringLiteral("S9K 0000  "));
    const Sysex* lastKey = shortKit->last();
    EXPECT_EQ(lastKey->dataBytes(), motif.drumInit().last()->dataBytes());
    EXPECT_TRUE(lastKey->isValid());
    EXPECT_EQ(drums->patchDumpAt(2)->name(), QStringLiteral("S9K 0001  "));
    // Performances and masters have no place in a voice library.
    EXPECT_EQ(library()->getTypePatchGroup(3), nullptr);
    EXPECT_EQ(library()->totalPatchesCount(), 6);
    EXPECT_EQ(doc()->filePath(), QStringLiteral("second"));
    EXPECT_TRUE(doc()->isModified());
}

TEST_F(LibrarianImport, AForeignOrDamagedFileIsRefusedAndImportsNothing)
{
    NativeFile good;
    good.add("DNVC", items("Voice", 3, itemSize(0, QStringLiteral("Motif ES"))));
    const QByteArray bytes = good.bytes();

    NativeFile foreign = good;
    foreign.header = " 8e57 lower case";
    QByteArray cut = bytes.left(bytes.size() - 100);
    QByteArray outside = bytes;
    put32(outside, 128 + 8 + 4, quint32(bytes.size() + 10)); // the data chunk lies past the end
    // The entry chunk (slot 0) claims an entry for each byte of the voices.
    QByteArray counts = bytes;
    const quint32 entryAt = quint32(qFromBigEndian<quint32>(counts.constData() + 128 + 4));
    put32(counts, entryAt + 4, quint32(32 + 32 * 3 * itemSize(0, QStringLiteral("Motif ES"))));
    // Every free catalog slot names the voices once more.
    QByteArray repeated = bytes;
    for (int slot = 2; slot < 48; ++slot)
        repeated.replace(128 + 8 * slot, 8, bytes.mid(128 + 8, 8));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"foreign.w7a", foreign.bytes(), "Unknown format"},
        {"empty.w7a", QByteArray(), "Unknown format"},
        {"cut.w7a", cut, "damaged"},
        {"outside.w7a", outside, "damaged"},
        {"counts.w7a", counts, "more than the file holds"},
        {"repeated.w7a", repeated, "shares its items"},
    };

    start();
    run(Quorvel::CmdNewVantorel);
    bank(USER1)->setPatchDump(0, voice(QStringLiteral("Mine")));
    const QByteArray before = library()->saveContent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.name), c.bytes);
        ModalScript script;
        script.then(ModalAnswer(path));
        run(Quorvel::CmdImportNative);
        const ModalQuestion* told = script.last(ModalKind::Error);
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->title, QStringLiteral("Import Native File"));
        EXPECT_TRUE(told->text.contains(QString::fromLatin1(c.name))) << told->text.toStdString();
        EXPECT_TRUE(told->text.contains(QString::fromLatin1(c.says))) << told->text.toStdString();
        EXPECT_EQ(library()->saveContent(), before);
        EXPECT_TRUE(doc()->filePath().isEmpty());
        EXPECT_FALSE(doc()->isModified());
        EXPECT_FALSE(doc()->canUndo());
    }
    // A missing file says so, and does not blame the file's format.
    ModalScript script;
    script.then(ModalAnswer(files.filePath(QStringLiteral("gone.w7a"))));
    run(Quorvel::CmdImportNative);
    const ModalQuestion* told = script.last(ModalKind::Error);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->title, QStringLiteral("Import Native File"));
    EXPECT_TRUE(told->text.contains(QStringLiteral("\"gone.w7a\" cannot be imported: the file does not exist."))) << told->text.toStdString();
    EXPECT_FALSE(told->text.contains(QStringLiteral("not a bank file"))) << told->text.toStdString();
    EXPECT_EQ(library()->saveContent(), before);
    EXPECT_FALSE(doc()->isModified());
}

TEST_F(LibrarianImport, AVoiceLibraryTakesNoMorePatchesThanABankFileHolds)
{
    start();
    run(Quorvel::CmdNewVoiceLibrary);
    const int size = itemSize(0, QStringLiteral("Motif ES"));
    // A bank file's worth of voices comes in whole; one voice more and
    // the file is refused, with nothing of it imported.
    NativeFile full;
    full.add("DNVC", items("Voice", ES_Document::MaxItems, size));
    NativeFile over;
    over.add("DDVC", items("Kit", 2, 20));
    over.add("DNVC", items("Voice", ES_Document::MaxItems + 1, size));

    ModalScript script;
    script.then(ModalAnswer(QStringList{write(QStringLiteral("full.w7v"), full)}));
    run(Quorvel::CmdImportNative);
    EXPECT_EQ(script.count(ModalKind::Error), 0);
    ASSERT_EQ(library()->getTypePatchGroup(0)->count(), ES_Document::MaxItems);
    const QByteArray before = library()->saveContent();

    script.then(ModalAnswer(QStringList{write(QStringLiteral("over.w7v"), over)}));
    run(Quorvel::CmdImportNative);
    const ModalQuestion* told = script.last(ModalKind::Error);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->title, QStringLiteral("Import Native File"));
    EXPECT_TRUE(told->text.contains(QStringLiteral("over.w7v"))) << told->text.toStdString();
    EXPECT_TRUE(told->text.contains(QStringLiteral("at most %1").arg(ES_Document::MaxItems))) << told->text.toStdString();
    EXPECT_EQ(library()->getTypePatchGroup(0)->count(), ES_Document::MaxItems);
    EXPECT_EQ(library()->getTypePatchGroup(1)->count(), 0);
    EXPECT_EQ(library()->saveContent(), before);
    EXPECT_EQ(doc()->filePath(), QStringLiteral("full"));
}

TEST_F(LibrarianImport, AChunkTheFileLacksImportsNothingAndTheOthersStillCome)
{
    start();
    run(Quorvel::CmdNewVantorel);
    bank(USER1)->setPatchDump(0, voice(QStringLiteral("Mine")));
    NativeFile file;
    file.add("DMST", items("Mst", 2, itemSize(5, QStringLiteral("Motif ES"))));
    ModalScript script;
    script.then(ModalAnswer(write(QStringLiteral("masters.m7a"), file)));
    run(Quorvel::CmdImportNative);
    EXPECT_EQ(script.count(ModalKind::Error), 0);
    EXPECT_EQ(bank(USER1)->patchDumpAt(0)->name(), QStringLiteral("Mine      "));
    EXPECT_EQ(bank(USER1)->nonEmptyPatchesCount(), 1);
    EXPECT_EQ(bank(MASTER)->nonEmptyPatchesCount(), 2);
    EXPECT_EQ(bank(MASTER)->patchDumpAt(1)->name(), QStringLiteral("Mst 0001  "));
}
