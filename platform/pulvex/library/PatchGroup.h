#pragma once

#include "Library.h"
#include "PatchDump.h"

#include <memory>
#include <vector>

// A list of patches. A bank group (type() 3) mirrors one bank of the
// instrument: a fixed number of slots, one per program, each always holding
// a dump (an empty slot holds a dump without messages). A type group
// (TypePatchGroup, type() 4) is a free-length list of patches of one type.
class PatchGroup : public Library
{
    Q_OBJECT

public:
    // Sort keys, the columns of the patch list.
    enum SortKey { SortByName = 0, SortByNumber = 1, SortByCategory = 2, SortByComment = 3, SortByType = 4 };

    // A bank group of programs slots, empty.
    PatchGroup(MidiDevice* device, const QString& name, unsigned short bank, int programs);
    ~PatchGroup() override;

    int type() const override { return BankGroupNode; }
    bool isBankGroup() const { return type() == BankGroupNode; }
    unsigned short bank() const { return m_bank; }
    // The patch type a dump must have to be filed here.
    virtual int patchType() const;
    // Whether a dump may be filed here: its type is the group's.
    bool accepts(const PatchDump* dump) const;

    int count() const { return int(m_entries.size()); }
    int itemCount() const override { return count(); }
    PatchDump* patchDumpAt(int row) const;
    // The instrument slot of a row (invalid in a type group).
    Patch patchAt(int row) const;
    // Row of a slot, or -1.
    int rowOf(Patch patch) const;
    int rowOf(const PatchDump* dump) const;
    QString commentAt(int row) const;
    void setComment(int row, const QString& comment);
    // "USER1:001" in a bank group, the position ("001") in a type group.
    QString numberText(int row) const;

    // Files a dump (taken over). In a bank group it replaces the slot at
    // row (row -1: the first empty slot; false when none); in a type group
    // it is inserted at row (-1: appended). A dump of another type is
    // refused (false) and deleted.
    virtual bool addPatchDump(PatchDump* dump, int row = -1, const QString& comment = QString());
    // Replaces the dump at row (taken over; the old one is deleted).
    bool setPatchDump(int row, PatchDump* dump, const QString& comment = QString());
    // Takes the dump at row out: a bank slot is left empty, a type group
    // entry is removed. The caller owns the dump.
    PatchDump* takePatchDump(int row, QString* comment = nullptr);
    // Deletes the patches of rows (bank slots become empty).
    void deletePatches(const QList<int>& rows);
    // Swaps two rows (dumps and comments).
    void swapRows(int a, int b);
    // Reorders the patches of rows among those rows by a key, stable.
    // Gives the moves (old slot, new slot) of a bank group.
    QList<QPair<Patch, Patch>> sortRows(const QList<int>& rows, int key);
    // Moves the entry at from to position to (type groups).
    bool moveRow(int from, int to);

    void clear() override;
    int totalPatchesCount() const override { return count(); }
    int nonEmptyPatchesCount() const override;
    int removeEmptyPatches() override;
    bool fromArchive(Archive& ar, int depth) override;
    void toArchive(Archive& ar) const override;
    int calcDuplicates(DuplicateFinder& finder) override;
    // Duplicate removal among some rows only; gives how many went.
    int removeDuplicateRows(const QList<int>& rows);

    // The names of the group's patches as text: the group name on a line,
    // then a line per non-empty patch, number, tab, name (category first),
    // and a tab and the comment when there is one; an empty line ends the
    // group. A group without patches gives an empty text.
    virtual QString printNames() const;
    // Called after the group's name was read from a file.
    virtual void onLoadName() {}
    // Takes the patches of a group read from a file.
    virtual bool loadGroup(PatchGroup& other);

    // The sort key text of a row.
    QString sortText(int row, int key) const;

protected:
    struct Entry {
        std::unique_ptr<PatchDump> dump;
        QString comment;
    };

    // For type groups.
    PatchGroup(MidiDevice* device, const QString& name);
    void adoptContent(Library& other) override;
    PatchDump* newEmptyDump() const;
    bool validRow(int row) const { return row >= 0 && row < count(); }

    unsigned short m_bank = 0;
    std::vector<Entry> m_entries;
};
