#pragma once

#include "BankSet.h"
#include "Containers.h"
#include "Document.h"
#include "Patch.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class Archive;
class MidiDevice;
class PatchDump;
class PatchGroup;
class QUndoStack;
class TypePatchGroup;

// Finds dumps whose bytes another dump of the same type already holds.
class DuplicateFinder
{
public:
    // True when an equal dump was offered before; the first of equals is
    // never a duplicate. Empty dumps are never duplicates.
    bool isDuplicate(const PatchDump* dump);

private:
    QHash<QByteArray, int> m_seen;
};

// A node of a library tree, and the root document: a name, the device the
// patches belong to and an ordered list of child nodes that it owns.
// Folders group bank groups and type groups (PatchGroup, TypePatchGroup),
// which hold the patches.
//
// Only the root is stored as a file. Loading is all or nothing: the file
// is read into a separate tree first, and its content replaces the
// document's only when the whole file was read and fits the document's
// tree, so a damaged file leaves the document as it was.
class Library : public Document
{
    Q_OBJECT

public:
    // type() of the node kinds (the file format uses the same numbers).
    enum NodeType { FolderNode = 2, BankGroupNode = 3, TypeGroupNode = 4 };

    Library(MidiDevice* device, const QString& name);
    ~Library() override;

    MidiDevice* device() const { return m_device; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // The tree.
    Library* parentLibrary() const { return m_parent; }
    Library* root() const;
    int childCount() const { return int(m_children.size()); }
    Library* childAt(int i) const { return i >= 0 && i < childCount() ? m_children.at(i) : nullptr; }
    const Vector<Library*>& children() const { return m_children; }
    int indexOfChild(const Library* child) const;
    // Takes the child over, at the end.
    void appendChild(Library* child);
    // Depth-first, this node first.
    QList<Library*> allNodes() const;

    // Node operations.
    virtual int type() const { return FolderNode; }
    virtual int itemCount() const { return childCount(); }
    // Empties every patch and keeps the tree: bank slots stay, as empty.
    virtual void clear();
    virtual int totalPatchesCount() const;
    virtual int nonEmptyPatchesCount() const;
    // Removes the empty entries of type groups; gives how many.
    virtual int removeEmptyPatches();
    // The node's body in the file format (the kind byte and name are the caller's).
    virtual bool fromArchive(Archive& ar, int depth);
    virtual void toArchive(Archive& ar) const;
    // Empties (bank groups) or removes (type groups) dumps that equal an
    // earlier dump of the walk. Gives how many.
    virtual int calcDuplicates(DuplicateFinder& finder);

    // Lookups in the tree below (and including) this node.
    PatchGroup* getBankPatchGroup(unsigned short bank) const;
    TypePatchGroup* getTypePatchGroup(int type) const;
    // The dump of a bank slot, or null.
    PatchDump* getPatchDump(Patch patch) const;
    // Non-empty slots of the library among the banks of a bank set.
    int countNonEmptyPatches(const BankSet& banks) const;
    // The banks of the library's bank groups, in tree order.
    BankSet bankSet() const;
    // The patch groups, in tree order.
    QList<PatchGroup*> patchGroups() const;
    // Duplicate removal over the whole library; gives how many went.
    int removeDuplicates();

    // Renumbering: every dump of the library that uses a patch of the list
    // of moves (from, to) is made to use its new place. The moves are
    // applied at once, so a swap of two patches renumbers both.
    void renumberPatches(const QList<QPair<Patch, Patch>>& moves);

    // Document.
    void clearDocument() override;
    bool newDocument(int kind) override;
    bool loadDocument(Archive& ar) override;
    bool storeDocument(Archive& ar) override;
    int estimatedSizeMB() const override;

    // The tree's content as payload bytes, and back (undo snapshots, tests).
    QByteArray saveContent() const;
    bool restoreContent(const QByteArray& payload, QString* error = nullptr);
    // Whether a tree read from a file fits this one (same kinds, banks,
    // types); fills why not.
    bool fitsTree(const Library& other, QString* why) const;

    // Undo of the root's edits (snapshots of the content).
    QUndoStack* undoStack();
    // Records an edit: call before changing, then commitEdit() after.
    void beginEdit(const QString& text);
    void commitEdit();
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    // Tells views that the content changed and marks the document modified.
    void notifyChanged();

Q_SIGNALS:
    // Emitted by the root after any change of its tree's content.
    void contentChanged();

protected:
    // Takes a tree read from a file (it fits, see fitsTree): names, patches.
    virtual void adoptContent(Library& other);
    // A new node of a kind read from a file.
    virtual Library* createNode(int kind);

    MidiDevice* m_device;
    QString m_name;

private:
    bool readPayload(Archive& ar, QString& error);

    Library* m_parent = nullptr;
    Vector<Library*> m_children;
    QUndoStack* m_undo = nullptr;
    QByteArray m_editBefore;
    QString m_editText;
    int m_editDepth = 0;
};

// The patch groups of a library in tree order.
class PatchGroupList : public QList<PatchGroup*>
{
public:
    explicit PatchGroupList(const Library* library);
};
