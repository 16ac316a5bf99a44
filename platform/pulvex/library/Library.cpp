/*
 * Builds, searches, edits and stores a tree of nodes in which folders pass work on to their
 * children and groups hold the dumps. Loading, undo and redo share one path: readPayload builds a
 * separate tree with fromArchive, tests it with fitsTree and moves its content over with
 * adoptContent. An edit runs between beginEdit and commitEdit, which compare the saveContent bytes
 * from before and after and push a SnapshotCommand if they differ. Edits and change notices work
 * on the root's state, whichever node is called.
 */
#include "Library.h"
#include "Archive.h"
#include "BulkDump.h"
#include "LibraryFolder.h"
#include "LibraryFormat.h"
#include "MidiDevice.h"
#include "PatchDump.h"
#include "PatchGroup.h"
#include "TypePatchGroup.h"

#include <QUndoCommand>
#include <QUndoStack>

namespace {

// An edit of a library, undone and redone by swapping content snapshots.
class SnapshotCommand : public QUndoCommand
{
public:
    SnapshotCommand(Library* library, const QString& text, QByteArray before, QByteArray after)
        : QUndoCommand(text), m_library(library), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void undo() override { m_library->restoreContent(m_before); }
    void redo() override
    {
        // The edit itself is already done when the command is pushed.
        if (m_first) {
            // QUndoStack::push calls redo at once, so the first call just drops the flag;
            // restoring here would rebuild content that is already in place.
            m_first = false;
            return;
        }
        m_library->restoreContent(m_after);
    }

private:
    Library* m_library;
    QByteArray m_before;
    QByteArray m_after;
    bool m_first = true;
};

// Snapshots of a library are kept within this much memory.
constexpr qint64 UndoMemory = 64 * 1024 * 1024;
constexpr int MaxUndoSteps = 30;

// Bank values not used by any instrument slot: renumbering passes through
// them so that swaps and rotations come out right.
Patch parkingPatch(int i)
{
    // Splits i into 7-bit digits so that each move gets its own place: i = 200 gives (0x5A, 1,
    // 72), and i = 16384 carries into the first value, giving (0x5B, 0, 0).
    return Patch(0x5A + (i >> 14), (i >> 7) & 0x7F, i & 0x7F);
}

} // namespace

bool DuplicateFinder::isDuplicate(const PatchDump* dump)
{
    if (!dump || dump->isEmpty())
        return false;
    QByteArray key = dump->toBytes();
    key.prepend(char(dump->type() & 0xFF));
    auto it = m_seen.find(key);
    if (it != m_seen.end())
        return true;
    m_seen.insert(key, 1);
    return false;
}

Library::Library(MidiDevice* device, const QString& name) : m_device(device), m_name(name)
{
    setUntitledName(name);
}

Library::~Library()
{
    delete m_undo;
}

Library* Library::root() const
{
    const Library* node = this;
    while (node->m_parent)
        node = node->m_parent;
    return const_cast<Library*>(node);
}

int Library::indexOfChild(const Library* child) const
{
    for (int i = 0; i < childCount(); ++i)
        if (m_children.at(i) == child)
            return i;
    return -1;
}

void Library::appendChild(Library* child)
{
    // A child that already has a parent is refused without notice and stays where it is, so moving
    // a node means clearing its m_parent first, as adoptContent does.
    if (!child || child == this || child->m_parent)
        return;
    child->m_parent = this;
    m_children.append(child);
}

QList<Library*> Library::allNodes() const
{
    QList<Library*> nodes;
    QList<const Library*> stack{this};
    while (!stack.isEmpty()) {
        const Library* node = stack.takeLast();
        nodes.append(const_cast<Library*>(node));
        // Children are pushed last to first so that the first is popped next: for A and B, B is
        // pushed, then A, and A's whole subtree comes out before B. Lookups that return the first
        // match depend on this order.
        for (int i = node->childCount() - 1; i >= 0; --i)
            stack.append(node->childAt(i));
    }
    return nodes;
}

void Library::clear()
{
    for (Library* child : m_children)
        child->clear();
}

int Library::totalPatchesCount() const
{
    int n = 0;
    for (const Library* child : m_children)
        n += child->totalPatchesCount();
    return n;
}

int Library::nonEmptyPatchesCount() const
{
    int n = 0;
    for (const Library* child : m_children)
        n += child->nonEmptyPatchesCount();
    return n;
}

int Library::removeEmptyPatches()
{
    int n = 0;
    for (Library* child : m_children)
        n += child->removeEmptyPatches();
    return n;
}

int Library::calcDuplicates(DuplicateFinder& finder)
{
    int n = 0;
    for (Library* child : m_children)
        n += child->calcDuplicates(finder);
    return n;
}

Library* Library::createNode(int kind)
{
    switch (kind) {
    case FolderNode: return new LibraryFolder(m_device, QString());
    case BankGroupNode: return new PatchGroup(m_device, QString(), 0, 0);
    case TypeGroupNode: return new TypePatchGroup(m_device, QString(), -1);
    default: return nullptr;
    }
}

bool Library::fromArchive(Archive& ar, int depth)
{
    if (depth > LibraryFormat::MaxDepth) {
        ar.setError(QStringLiteral("The folders are nested too deeply"));
        return false;
    }
    const quint32 n = ar.readUINT();
    if (!ar.ok())
        return false;
    // A child takes at least MinNodeSize, 7 bytes, so a count of 1000 with under 7000 bytes left
    // is refused before a node is made. The 64-bit product cannot overflow.
    if (n > quint32(LibraryFormat::MaxChildren) || qint64(n) * LibraryFormat::MinNodeSize > ar.remaining()) {
        ar.setError(QStringLiteral("Bad number of folders"));
        return false;
    }
    for (quint32 i = 0; i < n; ++i) {
        const int kind = ar.readBYTE();
        QString name;
        if (!ar.ok() || !LibraryFormat::readString(ar, name))
            return false;
        Library* child = createNode(kind);
        if (!child) {
            ar.setError(QStringLiteral("Unknown node kind %1").arg(kind));
            return false;
        }
        child->m_name = name;
        // Appended before its body is read, so if reading fails the half-filled child belongs to
        // the tree and is not lost.
        appendChild(child);
        if (!child->fromArchive(ar, depth + 1))
            return false;
    }
    return true;
}

void Library::toArchive(Archive& ar) const
{
    ar.writeUINT(quint32(childCount()));
    for (const Library* child : m_children) {
        ar.writeBYTE(quint8(child->type()));
        LibraryFormat::writeString(ar, child->m_name);
        child->toArchive(ar);
    }
}

PatchGroup* Library::getBankPatchGroup(unsigned short bank) const
{
    for (Library* node : allNodes())
        if (node->type() == BankGroupNode) {
            auto* group = static_cast<PatchGroup*>(node);
            if (group->bank() == bank)
                return group;
        }
    return nullptr;
}

TypePatchGroup* Library::getTypePatchGroup(int patchType) const
{
    for (Library* node : allNodes())
        if (node->type() == TypeGroupNode) {
            auto* group = static_cast<TypePatchGroup*>(node);
            if (group->patchType() == patchType)
                return group;
        }
    return nullptr;
}

PatchDump* Library::getPatchDump(Patch patch) const
{
    if (!patch.isValid())
        return nullptr;
    PatchGroup* group = getBankPatchGroup(patch.bank());
    return group ? group->patchDumpAt(patch.program()) : nullptr;
}

int Library::countNonEmptyPatches(const BankSet& banks) const
{
    int n = 0;
    // Rows stop at the shorter of group and entry: 128 slots against 64 programs means the first
    // 64 are looked at. A bank the library lacks adds nothing.
    for (const BankSet::Entry& e : banks.banks())
        if (PatchGroup* group = getBankPatchGroup(e.bank))
            for (int row = 0; row < group->count() && row < e.programs; ++row)
                if (!group->patchDumpAt(row)->isEmpty())
                    ++n;
    return n;
}

BankSet Library::bankSet() const
{
    BankSet set;
    for (PatchGroup* group : patchGroups())
        if (group->isBankGroup())
            set.addBank(group->bank(), group->name(), group->count());
    return set;
}

QList<PatchGroup*> Library::patchGroups() const
{
    QList<PatchGroup*> groups;
    for (Library* node : allNodes())
        if (node->type() == BankGroupNode || node->type() == TypeGroupNode)
            groups.append(static_cast<PatchGroup*>(node));
    return groups;
}

int Library::removeDuplicates()
{
    DuplicateFinder finder;
    const int n = calcDuplicates(finder);
    if (n > 0)
        notifyChanged();
    return n;
}

void Library::renumberPatches(const QList<QPair<Patch, Patch>>& moves)
{
    QList<QPair<Patch, Patch>> real;
    for (const auto& m : moves)
        if (m.first != m.second && m.first.isValid() && m.second.isValid())
            real.append(m);
    if (real.isEmpty())
        return;
    // Starts from the root because a dump in any group may refer to a moved patch, even when this
    // node is a small branch.
    for (PatchGroup* group : root()->patchGroups())
        for (int row = 0; row < group->count(); ++row) {
            PatchDump* dump = group->patchDumpAt(row);
            if (dump->isEmpty())
                continue;
            UserPatchList used;
            dump->getUserPatches(&used);
            if (used.count() == 0)
                continue;
            QList<int> hits;
            for (int i = 0; i < real.size(); ++i)
                if (used.contains(real.at(i).first))
                    hits.append(i);
            // For a swap of A and B, A becomes parking place 0 and B place 1, then 0 becomes B and
            // 1 becomes A. Replacing A by B directly would merge the two, and the second move
            // would turn both into A.
            for (int i : hits)
                dump->reindexPatch(real.at(i).first, parkingPatch(i));
            for (int i : hits)
                dump->reindexPatch(parkingPatch(i), real.at(i).second);
        }
}

void Library::clearDocument()
{
    clear();
}

bool Library::newDocument(int)
{
    // A new library keeps the tree it was built with.
    clear();
    setPath(QString());
    setModified(false);
    // The old snapshots hold the previous document's content, so undo must not reach back to them.
    if (m_undo)
        m_undo->clear();
    return true;
}

// Walks both trees in step and stops at the first mismatch, giving the reason in why unless that
// is null. Folder names are not compared, and type groups may differ in their number of entries,
// while bank groups may not.
bool Library::fitsTree(const Library& other, QString* why) const
{
    auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    if (type() != other.type())
        return fail(QStringLiteral("The file's tree does not match the library"));
    if (type() == BankGroupNode) {
        auto& a = static_cast<const PatchGroup&>(*this);
        auto& b = static_cast<const PatchGroup&>(other);
        if (a.bank() != b.bank() || a.count() != b.count())
            return fail(QStringLiteral("The file's bank \"%1\" does not match the library").arg(b.name()));
        return true;
    }
    if (type() == TypeGroupNode) {
        if (static_cast<const PatchGroup&>(*this).patchType() != static_cast<const PatchGroup&>(other).patchType())
            return fail(QStringLiteral("The file's group \"%1\" holds another patch type").arg(other.name()));
        return true;
    }
    // A bare document takes whatever tree the file holds.
    if (childCount() == 0 && !m_parent)
        return true;
    if (childCount() != other.childCount())
        return fail(QStringLiteral("The file's folder \"%1\" does not match the library").arg(other.name()));
    for (int i = 0; i < childCount(); ++i)
        if (!childAt(i)->fitsTree(*other.childAt(i), why))
            return false;
    return true;
}

// Relies on fitsTree having passed, since children are paired by index without another check. A
// bare document takes over the nodes themselves; otherwise this tree's nodes stay in place and
// take names and content from their partners.
void Library::adoptContent(Library& other)
{
    if (childCount() == 0 && !m_parent) {
        while (other.childCount() > 0) {
            Library* child = other.m_children.takeFirst();
            // appendChild refuses a node that has a parent; takeFirst has already removed it from
            // the other list, which also ends the loop.
            child->m_parent = nullptr;
            appendChild(child);
        }
        return;
    }
    if (m_parent)
        m_name = other.m_name;
    for (int i = 0; i < childCount(); ++i)
        childAt(i)->adoptContent(*other.childAt(i));
}

bool Library::readPayload(Archive& ar, QString& error)
{
    const int kind = ar.readBYTE();
    QString name;
    if (!ar.ok() || !LibraryFormat::readString(ar, name)) {
        error = QStringLiteral("The file is damaged: %1").arg(ar.errorString());
        return false;
    }
    if (kind != FolderNode) {
        error = QStringLiteral("The file does not hold a library");
        return false;
    }
    if (name != m_name) {
        error = QStringLiteral("The file holds a \"%1\", not a \"%2\"").arg(name, m_name);
        return false;
    }
    // Depth 1 is the level of the root's children. The steps from here may fail until
    // adoptContent, which checks nothing and so must come last.
    LibraryFolder staged(m_device, name);
    if (!staged.fromArchive(ar, 1) || !ar.ok()) {
        error = QStringLiteral("The file is damaged: %1").arg(ar.errorString());
        return false;
    }
    if (!ar.atEnd()) {
        error = QStringLiteral("The file is damaged: bytes after the end of the library");
        return false;
    }
    if (!fitsTree(staged, &error))
        return false;
    adoptContent(staged);
    return true;
}

bool Library::loadDocument(Archive& ar)
{
    using namespace LibraryFormat;
    const QByteArray magic = ar.readBytes(sizeof(Magic));
    if (magic != QByteArray(Magic, sizeof(Magic))) {
        setErrorText(QStringLiteral("\"%1\" is not a library file").arg(path().isEmpty() ? title() : path()));
        return false;
    }
    const quint16 version = ar.readWORD();
    ar.readWORD(); // flags, none defined yet
    const quint32 size = ar.readUINT();
    const quint32 crc = ar.readUINT();
    if (!ar.ok()) {
        setErrorText(QStringLiteral("The file is truncated"));
        return false;
    }
    if (version == 0 || version > Version) {
        setErrorText(QStringLiteral("The library file has version %1; this program reads version %2").arg(version).arg(Version));
        return false;
    }
    if (qint64(size) > MaxPayloadSize || qint64(size) != ar.remaining()) {
        setErrorText(qint64(size) > ar.remaining() ? QStringLiteral("The file is truncated") : QStringLiteral("The file is damaged: wrong size"));
        return false;
    }
    // Check the whole payload before reading any of it.
    const qint64 start = ar.pos();
    quint32 sum = 0;
    // Takes up to 1 MiB at a time and feeds each sum into the next crc32 call: 2.5 MiB goes in
    // three chunks with the same result as one pass. An empty chunk ends the loop, which would
    // otherwise never finish.
    for (qint64 left = size; left > 0;) {
        const QByteArray chunk = ar.readBytes(qMin<qint64>(left, 1 << 20));
        if (!ar.ok() || chunk.isEmpty()) {
            setErrorText(QStringLiteral("The file is truncated"));
            return false;
        }
        sum = crc32(chunk.constData(), chunk.size(), sum);
        left -= chunk.size();
    }
    if (sum != crc) {
        setErrorText(QStringLiteral("The file is damaged (checksum error)"));
        return false;
    }
    ar.seek(start);
    QString error;
    if (!readPayload(ar, error)) {
        setErrorText(error);
        return false;
    }
    // Old snapshots describe the replaced content. restoreContent must not clear the stack like
    // this, because it runs from inside one of its commands.
    if (m_undo)
        m_undo->clear();
    return true;
}

// Writes kind, name and body in the order readPayload takes them. Files and undo snapshots share
// this form, so a change here alters both.
QByteArray Library::saveContent() const
{
    Archive ar;
    ar.writeBYTE(quint8(type()));
    LibraryFormat::writeString(ar, m_name);
    toArchive(ar);
    return ar.bytes();
}

// If the bytes are refused, the tree stays as it was, no signal goes out and error tells why; on
// success error is set to an empty text.
bool Library::restoreContent(const QByteArray& payload, QString* error)
{
    Archive ar(payload);
    QString why;
    const bool ok = readPayload(ar, why);
    if (error)
        *error = why;
    if (ok)
        notifyChanged();
    return ok;
}

bool Library::storeDocument(Archive& ar)
{
    using namespace LibraryFormat;
    const QByteArray payload = saveContent();
    ar.writeBytes(QByteArray(Magic, sizeof(Magic)));
    ar.writeWORD(Version);
    ar.writeWORD(0);
    ar.writeUINT(quint32(payload.size()));
    ar.writeUINT(crc32(payload));
    ar.writeBytes(payload);
    return ar.ok();
}

int Library::estimatedSizeMB() const
{
    qint64 bytes = 0;
    for (PatchGroup* group : patchGroups())
        for (int row = 0; row < group->count(); ++row)
            bytes += group->patchDumpAt(row)->count() * 128;
    // The shift rounds down: a total count of 10000 makes 1280000 bytes and gives 1, and less than
    // 1 MiB gives 0.
    return int(bytes >> 20);
}

QUndoStack* Library::undoStack()
{
    Library* r = root();
    if (!r->m_undo)
        r->m_undo = new QUndoStack;
    return r->m_undo;
}

void Library::beginEdit(const QString& text)
{
    Library* r = root();
    // The outermost edit alone takes the snapshot and the text; nested calls just raise the depth.
    // A call without its commitEdit would make later edits count as nested and go unrecorded.
    if (r->m_editDepth++ > 0)
        return;
    r->m_editBefore = r->saveContent();
    r->m_editText = text;
}

void Library::commitEdit()
{
    Library* r = root();
    // A commit with no open edit is ignored. With two open, the first lowers the depth from 2 to 1
    // and returns; the second reaches 0 and records both as one step.
    if (r->m_editDepth == 0 || --r->m_editDepth > 0)
        return;
    QByteArray after = r->saveContent();
    QByteArray before = std::move(r->m_editBefore);
    r->m_editBefore.clear();
    if (after == before)
        return;
    QUndoStack* stack = undoStack();
    const qint64 step = qMax<qint64>(1, before.size() + after.size());
    // A step costs both snapshots: at 8 MiB the limit is 8, at 1 MiB the quotient 64 is cut to 30,
    // and above 64 MiB 0 is raised to 1, since QUndoStack takes 0 as no limit.
    const int limit = int(qBound(qint64(1), UndoMemory / step, qint64(MaxUndoSteps)));
    // Qt accepts a new limit only on an empty stack, so the size of the first step sets it for
    // those that follow.
    if (stack->undoLimit() != limit && stack->count() == 0)
        stack->setUndoLimit(limit);
    stack->push(new SnapshotCommand(r, r->m_editText, std::move(before), std::move(after)));
    r->notifyChanged();
}

bool Library::canUndo() const
{
    // Reads the pointer directly, because undoStack() would create a stack just to answer the
    // question.
    return root()->m_undo && root()->m_undo->canUndo();
}

bool Library::canRedo() const
{
    return root()->m_undo && root()->m_undo->canRedo();
}

void Library::undo()
{
    if (canUndo())
        undoStack()->undo();
}

void Library::redo()
{
    if (canRedo())
        undoStack()->redo();
}

void Library::notifyChanged()
{
    Library* r = root();
    r->setModified(true);
    Q_EMIT r->contentChanged();
}

PatchGroupList::PatchGroupList(const Library* library)
{
    // A null library gives an empty list. The list is taken once and does not follow later changes
    // to the tree.
    if (library)
        append(library->patchGroups());
}
