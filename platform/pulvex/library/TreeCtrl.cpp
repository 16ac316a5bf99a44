/*
 * Shows the nodes of a Library as a tree and reports which one is current. Each model index
 * carries the raw Library pointer, so node() and indexOf() convert between the two without a
 * lookup table, and index() and parent() build on them. In the view a change of the current index
 * becomes a node and goes out as librarySelected, while selectLibrary() takes the opposite way
 * from node to index.
 */
#include "TreeCtrl.h"
#include "Icons.h"
#include "Library.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>

LibraryTreeModel::LibraryTreeModel(Library* library, QObject* parent) : QAbstractItemModel(parent), m_library(library)
{
    connect(library, &Library::contentChanged, this, [this] {
        // Names may change (a group read from a file); the tree's shape does not.
        Q_EMIT layoutAboutToBeChanged();
        // A layout change, unlike a reset, lets the view keep its expanded branches and current
        // item while it reads the names again.
        Q_EMIT layoutChanged();
    });
}

Library* LibraryTreeModel::node(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Library*>(index.internalPointer()) : nullptr;
}

QModelIndex LibraryTreeModel::indexOf(const Library* n) const
{
    if (!n)
        return QModelIndex();
    // The root's row is fixed at 0; its parent, if it has one, is not asked.
    if (n == m_library)
        return createIndex(0, 0, const_cast<Library*>(n));
    const Library* p = n->parentLibrary();
    if (!p)
        return QModelIndex();
    return createIndex(p->indexOfChild(n), 0, const_cast<Library*>(n));
}

QModelIndex LibraryTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    // The invalid parent holds one row: row 0 gives the root, row 1 an invalid index.
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, m_library) : QModelIndex();
    Library* p = node(parent);
    Library* child = p ? p->childAt(row) : nullptr;
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex LibraryTreeModel::parent(const QModelIndex& child) const
{
    Library* n = node(child);
    // Ends at the model's root, so the tree does not climb above the library it was given.
    if (!n || n == m_library)
        return QModelIndex();
    return indexOf(n->parentLibrary());
}

int LibraryTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return 1;
    Library* n = node(parent);
    return n ? n->childCount() : 0;
}

int LibraryTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant LibraryTreeModel::data(const QModelIndex& index, int role) const
{
    Library* n = node(index);
    if (!n)
        return QVariant();
    if (role == Qt::DisplayRole)
        return n->name();
    if (role == Qt::DecorationRole) {
        // A folder without children still gets the folder icon.
        const bool folder = n->childCount() > 0 || n->type() == Library::FolderNode;
        QIcon& icon = folder ? m_folderIcon : m_fileIcon;
        if (icon.isNull())
            icon = Icons::standard(QApplication::style(), folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
        return icon;
    }
    return QVariant();
}

TreeCtrl::TreeCtrl(Library* library, QWidget* parent) : QTreeView(parent), m_model(new LibraryTreeModel(library, this))
{
    setModel(m_model);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Connected after setModel(), which installs a new selection model; an earlier connection
    // would watch the old one.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { Q_EMIT librarySelected(m_model->node(current)); });
    expandAll();
    selectLibrary(library);
}

Library* TreeCtrl::selectedLibrary() const
{
    return m_model->node(currentIndex());
}

void TreeCtrl::selectLibrary(const Library* node)
{
    const QModelIndex i = m_model->indexOf(node);
    // A node outside the tree leaves the current item as it is.
    if (i.isValid())
        setCurrentIndex(i);
}

bool TreeCtrl::canGoUp() const
{
    const Library* n = selectedLibrary();
    return n && n->parentLibrary();
}

void TreeCtrl::navigateUp()
{
    if (canGoUp())
        selectLibrary(selectedLibrary()->parentLibrary());
}
