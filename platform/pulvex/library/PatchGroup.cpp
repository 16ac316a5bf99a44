/*
 * Keeps rows of patch dumps with comments, sorts and edits them and moves them to and from an
 * archive. isBankGroup() divides the behaviour: in a bank group the row is the program number, so
 * taking a patch out leaves an empty dump behind, while other groups close the gap. Dumps enter
 * through addPatchDump() and setPatchDump(), which take ownership, and leave through
 * takePatchDump(), which gives it to the caller. Rows hold a dump even when they are empty, and
 * the loops here rely on that when they call isEmpty() without a null test.
 */
#include "PatchGroup.h"
#include "Archive.h"
#include "GenericPatchDump.h"
#include "LibraryFormat.h"
#include "MidiDevice.h"
#include "PatchDump.h"

#include <QCollator>
#include <algorithm>

namespace {

// Entry: patch type (0xFF none), name, comment, messages.
bool readEntry(Archive& ar, MidiDevice* device, int groupType, std::unique_ptr<PatchDump>& dump, QString& comment)
{
    const int raw = ar.readBYTE();
    const int type = raw == 0xFF ? -1 : raw;
    QString name;
    if (!ar.ok() || !LibraryFormat::readString(ar, name) || !LibraryFormat::readString(ar, comment))
        return false;
    // A group without a type (-1) takes entries of any type. A typed group refuses all others,
    // including entries without a type.
    if (groupType >= 0 && type != groupType) {
        ar.setError(QStringLiteral("A patch of type %1 in a group of type %2").arg(type).arg(groupType));
        return false;
    }
    dump.reset(createPatchDumpFor(device, type));
    if (!dump->fromArchive(ar, device, name)) {
        ar.setError(dump->errorString().isEmpty() ? QStringLiteral("A patch is damaged") : dump->errorString());
        return false;
    }
    return ar.ok();
}

// The fields must keep the order in which readEntry() takes them, as nothing in the entry marks
// where one begins.
void writeEntry(Archive& ar, const PatchDump* dump, const QString& comment)
{
    const int type = dump->type();
    // Types that do not fit are written as 0xFF and read back as -1; a plain cast would turn type
    // 300 into 44.
    ar.writeBYTE(type < 0 || type > 0xFE ? 0xFF : quint8(type));
    LibraryFormat::writeString(ar, dump->isEmpty() ? dump->storedName() : dump->name(false));
    LibraryFormat::writeString(ar, comment);
    dump->toArchive(ar);
}

} // namespace

PatchGroup::PatchGroup(MidiDevice* device, const QString& name, unsigned short bank, int programs)
    : Library(device, name), m_bank(bank)
{
    // A negative count gives no rows, and one above MaxSlots is cut, so that the group can be read
    // back by fromArchive().
    const int n = qBound(0, programs, LibraryFormat::MaxSlots);
    m_entries.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        m_entries.push_back(Entry{std::unique_ptr<PatchDump>(newEmptyDump()), QString()});
}

PatchGroup::PatchGroup(MidiDevice* device, const QString& name) : Library(device, name) {}

PatchGroup::~PatchGroup() = default;

// -1 means that no type is prescribed, and accepts() then lets any dump in.
int PatchGroup::patchType() const
{
    return m_device ? m_device->bankType(m_bank) : -1;
}

bool PatchGroup::accepts(const PatchDump* dump) const
{
    if (!dump)
        return false;
    const int t = patchType();
    return t < 0 || dump->type() == t;
}

PatchDump* PatchGroup::newEmptyDump() const
{
    return createPatchDumpFor(m_device, patchType());
}

PatchDump* PatchGroup::patchDumpAt(int row) const
{
    return validRow(row) ? m_entries[size_t(row)].dump.get() : nullptr;
}

Patch PatchGroup::patchAt(int row) const
{
    if (!isBankGroup() || !validRow(row))
        return Patch();
    return Patch(m_bank, row);
}

int PatchGroup::rowOf(Patch patch) const
{
    if (!isBankGroup() || !patch.isValid() || patch.bank() != m_bank || !validRow(patch.program()))
        return -1;
    return patch.program();
}

int PatchGroup::rowOf(const PatchDump* dump) const
{
    // Compares addresses, not contents, so a copy of a dump in the group is not found.
    for (int i = 0; i < count(); ++i)
        if (m_entries[size_t(i)].dump.get() == dump)
            return i;
    return -1;
}

QString PatchGroup::commentAt(int row) const
{
    return validRow(row) ? m_entries[size_t(row)].comment : QString();
}

void PatchGroup::setComment(int row, const QString& comment)
{
    if (validRow(row))
        m_entries[size_t(row)].comment = comment;
}

QString PatchGroup::numberText(int row) const
{
    // Row 4 gives "005", and in a bank group with bank number "A" it gives "A:005".
    const QString number = QStringLiteral("%1").arg(row + 1, 3, 10, QLatin1Char('0'));
    if (!isBankGroup())
        return number;
    QString bank = m_device ? m_device->bankNumber(m_bank) : QString();
    if (bank.isEmpty())
        bank = m_name;
    return bank + u':' + number;
}

bool PatchGroup::addPatchDump(PatchDump* dump, int row, const QString& comment)
{
    // Ownership is taken before any test, so a refused dump is deleted on return. After a false
    // result the caller must not touch the pointer.
    std::unique_ptr<PatchDump> owned(dump);
    if (!dump || !accepts(dump))
        return false;
    if (isBankGroup()) {
        // Without a row the first empty slot is used. When none is empty, row stays -1 and the
        // dump is refused. A given row is overwritten, whether it is empty or not.
        if (row < 0) {
            for (int i = 0; i < count() && row < 0; ++i)
                if (m_entries[size_t(i)].dump->isEmpty())
                    row = i;
        }
        if (!validRow(row))
            return false;
        m_entries[size_t(row)] = Entry{std::move(owned), comment};
        return true;
    }
    // Any row outside the range means the end: in a group of 3 both -1 and 7 become 3.
    if (row < 0 || row > count())
        row = count();
    m_entries.insert(m_entries.begin() + row, Entry{std::move(owned), comment});
    return true;
}

bool PatchGroup::setPatchDump(int row, PatchDump* dump, const QString& comment)
{
    std::unique_ptr<PatchDump> owned(dump);
    if (!dump || !validRow(row) || !accepts(dump))
        return false;
    // Replaces the whole entry: the old dump is deleted, and the old comment gives way to the one
    // passed in, even an empty one.
    m_entries[size_t(row)] = Entry{std::move(owned), comment};
    return true;
}

PatchDump* PatchGroup::takePatchDump(int row, QString* comment)
{
    if (!validRow(row))
        return nullptr;
    Entry& e = m_entries[size_t(row)];
    // Copied out before the entry is cleared or erased, because e refers into m_entries and is
    // invalid after the erase.
    if (comment)
        *comment = e.comment;
    PatchDump* dump = e.dump.release();
    if (isBankGroup()) {
        e.dump.reset(newEmptyDump());
        e.comment.clear();
    } else {
        m_entries.erase(m_entries.begin() + row);
    }
    return dump;
}

void PatchGroup::deletePatches(const QList<int>& rows)
{
    QList<int> sorted = rows;
    // Works from the highest row down, since outside a bank group each removal shifts the rows
    // behind it: with rows 1 and 3, taking 1 first would make the old row 3 row 2. Repeated rows
    // are dropped, or a second patch would go in their place.
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int row : sorted)
        delete takePatchDump(row);
}

void PatchGroup::swapRows(int a, int b)
{
    if (validRow(a) && validRow(b) && a != b)
        std::swap(m_entries[size_t(a)], m_entries[size_t(b)]);
}

bool PatchGroup::moveRow(int from, int to)
{
    if (!validRow(from) || !validRow(to))
        return false;
    if (from == to)
        return true;
    Entry e = std::move(m_entries[size_t(from)]);
    m_entries.erase(m_entries.begin() + from);
    // Here to is the final position, counted after the row was taken out: moving row 1 to 3 in A B
    // C D gives A C D B.
    m_entries.insert(m_entries.begin() + to, std::move(e));
    return true;
}

QString PatchGroup::sortText(int row, int key) const
{
    const PatchDump* dump = patchDumpAt(row);
    if (!dump)
        return QString();
    switch (key) {
    case SortByName: return dump->name(false).trimmed();
    // Padding to six digits makes the text sort like the number. Category value 4 becomes
    // "000005", and -1 becomes "000000" and sorts first.
    case SortByCategory: return QStringLiteral("%1").arg(dump->getCategoryData() + 1, 6, 10, QLatin1Char('0'));
    case SortByComment: return commentAt(row);
    case SortByType: return QString::number(dump->type());
    default: return numberText(row);
    }
}

QList<QPair<Patch, Patch>> PatchGroup::sortRows(const QList<int>& rows, int key)
{
    // Only the given rows trade places among themselves. With rows 2, 5 and 7 the first in order
    // lands in 2, the next in 5 and the last in 7, and all other rows stay put.
    QList<int> positions;
    for (int r : rows)
        if (validRow(r) && !positions.contains(r))
            positions.append(r);
    std::sort(positions.begin(), positions.end());
    QList<QPair<Patch, Patch>> moves;
    if (positions.size() < 2)
        return moves;

    struct Item {
        int from;
        QString text;
        QString name;
        bool empty;
    };
    // The texts are gathered before any entry moves, since sortText() reads them from the rows.
    QList<Item> items;
    for (int r : positions) {
        const PatchDump* d = patchDumpAt(r);
        items.append(Item{r, sortText(r, key), sortText(r, SortByName), d->isEmpty()});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Numeric mode puts "Pad 2" before "Pad 10".
    collator.setNumericMode(true);
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        // Empty slots go last.
        if (a.empty != b.empty)
            return b.empty;
        const int c = collator.compare(a.text, b.text);
        if (c != 0)
            return c < 0;
        // Equal keys fall back to the name, and if that is equal too, the stable sort keeps the
        // former order.
        return collator.compare(a.name, b.name) < 0;
    });

    // Every entry is lifted out before the first is put back, because a target row may be the
    // source of a later one.
    std::vector<Entry> taken;
    taken.reserve(size_t(items.size()));
    for (const Item& it : items)
        taken.push_back(std::move(m_entries[size_t(it.from)]));
    for (int i = 0; i < positions.size(); ++i) {
        m_entries[size_t(positions.at(i))] = std::move(taken[size_t(i)]);
        // Moves of empty slots are not reported. The moves are collected for one call, as slots
        // can swap: with B in 0 and A in 1 they are 1 to 0 and 0 to 1, and applying them one by
        // one would send both references to slot 1.
        if (isBankGroup() && items.at(i).from != positions.at(i) && !items.at(i).empty)
            moves.append({Patch(m_bank, items.at(i).from), Patch(m_bank, positions.at(i))});
    }
    if (!moves.isEmpty())
        renumberPatches(moves);
    return moves;
}

void PatchGroup::clear()
{
    if (isBankGroup()) {
        for (Entry& e : m_entries) {
            e.dump.reset(newEmptyDump());
            e.comment.clear();
        }
    } else {
        m_entries.clear();
    }
}

int PatchGroup::nonEmptyPatchesCount() const
{
    int n = 0;
    for (const Entry& e : m_entries)
        if (!e.dump->isEmpty())
            ++n;
    return n;
}

int PatchGroup::removeEmptyPatches()
{
    // Taking rows out of a bank group would shift the program numbers of those behind them.
    if (isBankGroup())
        return 0;
    const size_t before = m_entries.size();
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.dump->isEmpty(); }),
                    m_entries.end());
    return int(before - m_entries.size());
}

int PatchGroup::calcDuplicates(DuplicateFinder& finder)
{
    // Rows are collected first and deleted afterwards, so that the numbers hold during the scan.
    // The finder belongs to the caller and can serve several groups in turn.
    QList<int> rows;
    for (int i = 0; i < count(); ++i)
        if (finder.isDuplicate(patchDumpAt(i)))
            rows.append(i);
    deletePatches(rows);
    return int(rows.size());
}

int PatchGroup::removeDuplicateRows(const QList<int>& rows)
{
    QList<int> sorted = rows;
    // Ascending order shows the finder the lowest row first. The finder is new for each call, so
    // rows outside the list play no part.
    std::sort(sorted.begin(), sorted.end());
    DuplicateFinder finder;
    QList<int> gone;
    for (int r : sorted)
        if (validRow(r) && !gone.contains(r) && finder.isDuplicate(patchDumpAt(r)))
            gone.append(r);
    deletePatches(gone);
    return int(gone.size());
}

bool PatchGroup::fromArchive(Archive& ar, int)
{
    m_bank = ar.readWORD();
    const int n = ar.readWORD();
    if (!ar.ok())
        return false;
    // Checked against the bytes left before memory is reserved, so a damaged count fails here
    // instead of asking for rows the archive cannot fill. The product is computed in 64 bits so
    // that it does not overflow.
    if (n > LibraryFormat::MaxSlots || qint64(n) * LibraryFormat::MinEntrySize > ar.remaining()) {
        ar.setError(QStringLiteral("Bad number of slots"));
        return false;
    }
    m_entries.clear();
    m_entries.reserve(size_t(n));
    // Depends on m_bank, so the bank must have been read by now.
    const int groupType = patchType();
    for (int i = 0; i < n; ++i) {
        Entry e;
        // After a failure the group holds the entries read up to then, not its former content.
        if (!readEntry(ar, m_device, groupType, e.dump, e.comment))
            return false;
        m_entries.push_back(std::move(e));
    }
    return true;
}

void PatchGroup::toArchive(Archive& ar) const
{
    // Bank, count and entries must come in the order fromArchive() reads them.
    ar.writeWORD(m_bank);
    ar.writeWORD(quint16(count()));
    for (const Entry& e : m_entries)
        writeEntry(ar, e.dump.get(), e.comment);
}

QString PatchGroup::printNames() const
{
    QString text;
    for (int row = 0; row < count(); ++row) {
        const PatchDump* d = patchDumpAt(row);
        if (d->isEmpty())
            continue;
        // Gives tab-separated lines such as "005", name and comment; the last tab is left out when
        // there is no comment.
        QString line = QStringLiteral("%1\t%2").arg(row + 1, 3, 10, QLatin1Char('0')).arg(d->name(true).trimmed());
        const QString comment = commentAt(row);
        if (!comment.isEmpty())
            line += u'\t' + comment;
        text += line + u'\n';
    }
    // A group with only empty slots gives no text at all, not a heading with nothing below it.
    if (text.isEmpty())
        return text;
    return m_name + u'\n' + text + u'\n';
}

bool PatchGroup::loadGroup(PatchGroup& other)
{
    // The dumps change owner without being copied and the former rows are deleted. The other group
    // is cleared explicitly, as a moved-from vector has no guaranteed content.
    m_entries = std::move(other.m_entries);
    other.m_entries.clear();
    return true;
}

void PatchGroup::adoptContent(Library& other)
{
    // The cast is unchecked, so the caller must pass a PatchGroup. Its rows are gone afterwards,
    // because loadGroup() takes them over.
    auto& group = static_cast<PatchGroup&>(other);
    // Bank groups are known by their bank; their names stay the library's.
    if (!isBankGroup()) {
        m_name = group.name();
        onLoadName();
    }
    loadGroup(group);
}
