#pragma once

#include "BulkDump.h"
#include "Patch.h"

#include <QList>
#include <QPoint>
#include <QString>

class QWidget;
class MidiDevice;
class AddressMap;

// Patches a dump refers to (the voices of a performance's parts), as far as
// they lie in the device's user memory.
class UserPatchList
{
public:
    virtual ~UserPatchList() = default;
    // Keeps the patch when it lies in one of the device's user banks (any
    // valid patch when there is no device) and is not listed yet.
    virtual void add(Patch patch, MidiDevice* device);
    bool contains(Patch patch) const { return m_patches.contains(patch); }
    int count() const { return int(m_patches.size()); }
    Patch at(int i) const { return m_patches.at(i); }
    const QList<Patch>& patches() const { return m_patches; }
    void clear() { m_patches.clear(); }

private:
    QList<Patch> m_patches;
};

// One patch of an instrument: its parameter blocks, with a name.
class PatchDump : public BulkDump
{
public:
    PatchDump() = default;
    ~PatchDump() override;

    // Becomes a copy of the type's initial patch.
    virtual bool init() = 0;
    // Appends the blocks of the initial patch of a model.
    virtual void buildInit(const QString& model) = 0;
    // The patch type (instrument-defined numbers).
    virtual int type() const = 0;
    virtual int iconIndex() const { return 0; }

    // The patch name: the name block's text when there is one (with the
    // category in front when full is true), else the name set on the dump.
    virtual QString name(bool full = false) const;
    // Names the patch: stored, and written into the name block padded with
    // blanks to maxNameSize() (the block's checksum kept right).
    virtual void setName(const QString& name);
    virtual int maxNameSize() const { return 16; }

    // The data-table section that lists the categories, by value main × 128 + sub.
    virtual QString categorySection() const { return QStringLiteral("CATEGORIES_FULL"); }
    virtual bool hasCategory() const { return false; }
    virtual int getCategoryData() const { return -1; }
    virtual QString printCategory(bool full) const { (void)full; return QString(); }
    virtual bool setCategory(const QString& name) { (void)name; return false; }
    virtual bool selectCategory(QWidget* parent, QPoint pos) { (void)parent; (void)pos; return false; }

    using BulkDump::fromArchive;
    // Reads the dump and names it.
    virtual bool fromArchive(Archive& ar, MidiDevice* device, const QString& name);
    // Rewrites the dump for another device's model: rebuilt on that
    // device's initial patch of the dump's type, each block taking the data
    // of the block at the same address here (as much as both hold); blocks
    // the device lacks are dropped, blocks only the device has keep their
    // initial data. The map is not used yet. Gives false, the dump
    // unchanged, when the device has no initial patch of the type.
    virtual bool translateDump(MidiDevice* device, AddressMap* map);
    virtual void getUserPatches(UserPatchList* list) { (void)list; }
    virtual void reindexPatch(Patch from, Patch to) { (void)from; (void)to; }

    bool copyDump(const BulkDump* source, MidiDevice* device) override;
    bool copyPatchDump(const PatchDump* source, MidiDevice* device) { return copyDump(source, device); }

    // Lays the parameter data of a native bank file's item over the dump:
    // the item's bytes go into the data of the bulk-dump blocks one block
    // after another in the dump's order, each block taking as many bytes as
    // it holds, 7 bits of each byte. Blocks beyond the item's end keep their
    // data; bytes beyond the last block are ignored. The checksums are
    // brought up to date. Gives the number of item bytes used.
    int fromDataBuffer(const Buffer* data);

    QString storedName() const { return m_name; }
    void setStoredName(const QString& name) { m_name = name; }

protected:
    // The message that holds the patch name (made an object), or null.
    Sysex* nameBlock() const;
    // Its index, or -1.
    int nameIndex() const;
    QString m_name;
};
