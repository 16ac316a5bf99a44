/*
 * Stores a group of patches of one type as a type byte, a count and a record per patch: type byte,
 * name, comment, dump data. fromArchive() and toArchive() must keep the same field order. Type -1
 * is written as 0xFF, and a record whose type differs from the group's makes the reading fail.
 */
#include "TypePatchGroup.h"
#include "Archive.h"
#include "LibraryFormat.h"

TypePatchGroup::TypePatchGroup(MidiDevice* device, const QString& name, int patchType)
    : PatchGroup(device, name), m_patchType(patchType)
{
}

TypePatchGroup::~TypePatchGroup() = default;

bool TypePatchGroup::fromArchive(Archive& ar, int)
{
    const int raw = ar.readBYTE();
    m_patchType = raw == 0xFF ? -1 : raw;
    const quint32 n = ar.readUINT();
    if (!ar.ok())
        return false;
    // Checked before any memory is reserved, so a damaged count cannot ask for a huge list. The
    // product is formed in 64 bits, where it cannot overflow.
    if (n > quint32(LibraryFormat::MaxTypeGroupEntries) || qint64(n) * LibraryFormat::MinEntrySize > ar.remaining()) {
        ar.setError(QStringLiteral("Bad number of patches"));
        return false;
    }
    // The old entries go here, so a later failure leaves the group with just the records read so
    // far.
    m_entries.clear();
    m_entries.reserve(qMin<quint32>(n, 65536));
    for (quint32 i = 0; i < n; ++i) {
        Entry e;
        const int raw2 = ar.readBYTE();
        const int type = raw2 == 0xFF ? -1 : raw2;
        QString name;
        if (!ar.ok() || !LibraryFormat::readString(ar, name) || !LibraryFormat::readString(ar, e.comment))
            return false;
        if (type != m_patchType) {
            ar.setError(QStringLiteral("A patch of type %1 in a group of type %2").arg(type).arg(m_patchType));
            return false;
        }
        e.dump.reset(newEmptyDump());
        if (!e.dump->fromArchive(ar, m_device, name)) {
            ar.setError(e.dump->errorString().isEmpty() ? QStringLiteral("A patch is damaged") : e.dump->errorString());
            return false;
        }
        m_entries.push_back(std::move(e));
    }
    return true;
}

void TypePatchGroup::toArchive(Archive& ar) const
{
    ar.writeBYTE(m_patchType < 0 || m_patchType > 0xFE ? 0xFF : quint8(m_patchType));
    ar.writeUINT(quint32(count()));
    for (const Entry& e : m_entries) {
        const PatchDump* d = e.dump.get();
        ar.writeBYTE(m_patchType < 0 || m_patchType > 0xFE ? 0xFF : quint8(m_patchType));
        // An empty patch is written under its stored name.
        LibraryFormat::writeString(ar, d->isEmpty() ? d->storedName() : d->name(false));
        LibraryFormat::writeString(ar, e.comment);
        d->toArchive(ar);
    }
}
