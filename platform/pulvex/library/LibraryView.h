#pragma once

#include "BankSet.h"
#include "LibraryTransfer.h"
#include "Patch.h"

#include <QPointer>
#include <QWidget>

class Library;
class PatchDump;
class PatchGroup;
class TreeCtrl;
class VoicesListView;
struct DependencyOptions;

// A library document on screen: its tree beside the patch list of the
// selected group. The view owns a library that has no other owner.
class LibraryView : public QWidget
{
    Q_OBJECT

public:
    // The options are the caller's and outlive the view; changes to them
    // show at the next repaint.
    LibraryView(Library* library, DependencyOptions* options, QWidget* parent = nullptr);
    ~LibraryView() override;

    Library* library() const { return m_library; }
    // The node selected in the tree (never null while the view exists).
    Library* selectedLibrary() const;
    // The selected node when it is a patch group, else null.
    PatchGroup* selectedGroup() const;
    TreeCtrl* tree() const { return m_tree; }
    VoicesListView* patchList() const { return m_list; }
    DependencyOptions* dependencyOptions() const { return m_options; }

    // Library-wide commands.
    int removeDuplicates();
    TransferResult transmitAll(const BankSet& banks);
    TransferResult receiveAll(const BankSet& banks);
    // The user patches the selected patches use.
    TransferResult transmitChildren();
    TransferResult receiveChildren();
    QList<Patch> selectedChildren() const;

    // Selects the group and row of a slot, or of a named patch in type groups
    // (number: the 1-based position).
    bool selectPatch(Patch patch);
    bool selectPatch(const QString& name, int number);
    // Shows the content again; with selectFirst the first group is selected.
    void refresh(bool selectFirst = false);

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

Q_SIGNALS:
    void selectionCountChanged(int count);
    void currentPatchChanged(PatchDump* dump);
    void transferFinished(const QString& message, bool ok);

private:
    void nodeSelected(Library* node);
    TransferProgress progressFor(const QString& title);

    Library* m_library;
    DependencyOptions* m_options;
    TreeCtrl* m_tree;
    VoicesListView* m_list;
};
