#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QPointer>
#include <QTreeView>

class Library;

// The folders and groups of a library as a model: one top item, the root.
class LibraryTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit LibraryTreeModel(Library* library, QObject* parent = nullptr);

    Library* library() const { return m_library; }
    Library* node(const QModelIndex& index) const;
    QModelIndex indexOf(const Library* node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Library* m_library;
    // The style's folder and file icons, asked once: the style reads the
    // pictures anew for every icon it gives, and a row asks at each paint.
    mutable QIcon m_folderIcon;
    mutable QIcon m_fileIcon;
};

// The tree of a library view. One node is always selected.
class TreeCtrl : public QTreeView
{
    Q_OBJECT

public:
    explicit TreeCtrl(Library* library, QWidget* parent = nullptr);

    Library* selectedLibrary() const;
    void selectLibrary(const Library* node);
    bool canGoUp() const;
    void navigateUp();
    LibraryTreeModel* treeModel() const { return m_model; }

Q_SIGNALS:
    void librarySelected(Library* node);

private:
    LibraryTreeModel* m_model;
};
