/*
 * Shows a library as a tree beside a patch list and runs library-wide commands on it. A selection
 * in the tree reaches nodeSelected(), which hands a bank or type group to the list and empties the
 * list for other nodes. Removing duplicates and receiving run between beginEdit() and
 * commitEdit(), so their changes form one named edit. Transfers are done by LibraryTransfer, and
 * their result goes out through transferFinished.
 */
#include "LibraryView.h"
#include "Library.h"
#include "LibraryTasks.h"
#include "PatchDump.h"
#include "PatchGroup.h"
#include "TreeCtrl.h"
#include "VoicesListView.h"

#include <QHBoxLayout>
#include <QSplitter>

LibraryView::LibraryView(Library* library, DependencyOptions* options, QWidget* parent)
    : QWidget(parent), m_library(library), m_options(options)
{
    // A library without a parent becomes a child of the view and is deleted with it. One that has
    // a parent stays with its owner, who must keep it alive as long as the view, since m_library
    // is a plain pointer.
    if (!m_library->parent())
        m_library->setParent(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(this);
    layout->addWidget(splitter);
    m_tree = new TreeCtrl(library, splitter);
    m_list = new VoicesListView(splitter);
    m_list->setDependencyOptions(options);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_list);
    splitter->setStretchFactor(1, 3);
    connect(m_tree, &TreeCtrl::librarySelected, this, &LibraryView::nodeSelected);
    connect(m_list, &VoicesListView::selectionCountChanged, this, &LibraryView::selectionCountChanged);
    connect(m_list, &VoicesListView::currentPatchChanged, this, &LibraryView::currentPatchChanged);
    connect(m_list, &VoicesListView::transferFinished, this, &LibraryView::transferFinished);
    // The signal was connected only after the tree was built, so the node selected at the start is
    // passed on by hand.
    nodeSelected(m_tree->selectedLibrary());
}

LibraryView::~LibraryView() = default;

Library* LibraryView::selectedLibrary() const
{
    // With nothing selected in the tree the whole library stands in, which is why callers use the
    // result without a null test.
    Library* n = m_tree->selectedLibrary();
    return n ? n : m_library;
}

PatchGroup* LibraryView::selectedGroup() const
{
    Library* n = selectedLibrary();
    // The type test is what makes the static_cast valid: only these two node types are treated as
    // a PatchGroup.
    return n->type() == Library::BankGroupNode || n->type() == Library::TypeGroupNode ? static_cast<PatchGroup*>(n) : nullptr;
}

void LibraryView::nodeSelected(Library* node)
{
    // Other nodes, and no node, clear the list, so that it does not go on showing a group that is
    // no longer selected.
    if (node && (node->type() == Library::BankGroupNode || node->type() == Library::TypeGroupNode))
        m_list->setGroup(static_cast<PatchGroup*>(node));
    else
        m_list->setGroup(nullptr);
}

TransferProgress LibraryView::progressFor(const QString& title)
{
    return m_list->makeProgress(title);
}

int LibraryView::removeDuplicates()
{
    m_library->beginEdit(QStringLiteral("Remove Duplicates"));
    const int n = m_library->removeDuplicates();
    m_library->commitEdit();
    return n;
}

TransferResult LibraryView::transmitAll(const BankSet& banks)
{
    const TransferResult r = LibraryTransfer::transmitBanks(m_library, banks, progressFor(QStringLiteral("Transmit All")));
    Q_EMIT transferFinished(r.message, r.ok());
    return r;
}

TransferResult LibraryView::receiveAll(const BankSet& banks)
{
    m_library->beginEdit(QStringLiteral("Receive All"));
    const TransferResult r = LibraryTransfer::receiveBanks(m_library, banks, progressFor(QStringLiteral("Receive All")));
    // Committed after a cancel or failure too, because the patches received before it stay in the
    // library.
    m_library->commitEdit();
    Q_EMIT transferFinished(r.message, r.ok());
    return r;
}

QList<Patch> LibraryView::selectedChildren() const
{
    QList<Patch> children;
    PatchGroup* g = m_list->group();
    if (!g)
        return children;
    for (int row : m_list->selectedItems(true)) {
        UserPatchList used;
        g->patchDumpAt(row)->getUserPatches(&used);
        // A patch used by several selected rows is listed once, and slots the library does not
        // hold are left out. Empty slots are kept: receiveChildren() can fill them, while
        // transmitPatches() skips them.
        for (const Patch& p : used.patches())
            if (!children.contains(p) && m_library->getPatchDump(p))
                children.append(p);
    }
    return children;
}

TransferResult LibraryView::transmitChildren()
{
    const TransferResult r = LibraryTransfer::transmitPatches(m_library, selectedChildren(), progressFor(QStringLiteral("Transmit Child Patches")));
    Q_EMIT transferFinished(r.message, r.ok());
    // Without a progressFactory the result is also shown through reportTransfer(); with one, the
    // signal and the return value alone carry it.
    if (!m_list->progressFactory)
        reportTransfer(this, QStringLiteral("Transmit Child Patches"), r);
    return r;
}

TransferResult LibraryView::receiveChildren()
{
    m_library->beginEdit(QStringLiteral("Receive Child Patches"));
    const TransferResult r = LibraryTransfer::receivePatches(m_library, selectedChildren(), progressFor(QStringLiteral("Receive Child Patches")));
    m_library->commitEdit();
    Q_EMIT transferFinished(r.message, r.ok());
    if (!m_list->progressFactory)
        reportTransfer(this, QStringLiteral("Receive Child Patches"), r);
    return r;
}

bool LibraryView::selectPatch(Patch patch)
{
    PatchGroup* g = m_library->getBankPatchGroup(patch.bank());
    // Only a bank group knows slots, so a patch whose bank has no group, or whose program lies
    // beyond its rows, gives -1 and leaves the selection as it is.
    const int row = g ? g->rowOf(patch) : -1;
    if (row < 0)
        return false;
    // The group goes first, since the row numbers given to the list refer to the group it shows.
    m_tree->selectLibrary(g);
    m_list->setCurSel(row);
    m_list->selectRows({row});
    return true;
}

bool LibraryView::selectPatch(const QString& name, int number)
{
    for (PatchGroup* g : m_library->patchGroups()) {
        // Position 1 is row 0. patchDumpAt() gives null outside the group, so number 0 or one past
        // the end matches nothing. The first group with the right name at that position wins.
        const int row = number - 1;
        PatchDump* d = g->patchDumpAt(row);
        if (d && d->name(false).trimmed() == name.trimmed()) {
            m_tree->selectLibrary(g);
            m_list->setCurSel(row);
            m_list->selectRows({row});
            return true;
        }
    }
    return false;
}

void LibraryView::refresh(bool selectFirst)
{
    if (selectFirst) {
        // A library without groups has nothing to select, and the tree keeps its current node.
        const QList<PatchGroup*> groups = m_library->patchGroups();
        if (!groups.isEmpty())
            m_tree->selectLibrary(groups.first());
    }
    m_list->patchModel()->refresh();
    m_tree->viewport()->update();
}

bool LibraryView::canUndo() const
{
    return m_library->canUndo();
}

bool LibraryView::canRedo() const
{
    return m_library->canRedo();
}

void LibraryView::undo()
{
    m_library->undo();
}

void LibraryView::redo()
{
    m_library->redo();
}
