#pragma once

#include "DependencyInfo.h"
#include "LibraryTransfer.h"
#include "ListView.h"
#include "Patch.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>

class Library;
class PatchClipboard;
class PatchDump;
class PatchGroup;
class QMimeData;

// The patches of one group as a table: name, number, category, comment, type.
class PatchListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn = 0, NumberColumn = 1, CategoryColumn = 2, CommentColumn = 3, TypeColumn = 4, ColumnCount = 5 };

    explicit PatchListModel(QObject* parent = nullptr);

    void setGroup(PatchGroup* group);
    PatchGroup* group() const { return m_group; }
    void setIconSource(const ListView* view) { m_icons = view; }
    void setDependencies(const DependencyInfo* info, const DependencyOptions* const* options)
    {
        m_info = info;
        m_options = options;
    }
    // The group changed; rows may have come or gone.
    void refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }

private:
    QPointer<PatchGroup> m_group;
    int m_rows = 0;
    const ListView* m_icons = nullptr;
    const DependencyInfo* m_info = nullptr;
    const DependencyOptions* const* m_options = nullptr;
};

// The patch list of a library view: the patches of the group selected in
// the tree, with the commands that work on the current and the selected
// patches. Changes go through the library's undo.
class VoicesListView : public ListView
{
    Q_OBJECT

public:
    static constexpr const char* MimeType = "application/x-velmora-patches";

    explicit VoicesListView(QWidget* parent = nullptr);
    ~VoicesListView() override;

    void setGroup(PatchGroup* group);
    PatchGroup* group() const { return m_model->group(); }
    Library* library() const;
    PatchListModel* patchModel() const { return m_model; }
    void setDependencyOptions(DependencyOptions* options) { m_options = options; }
    DependencyOptions* dependencyOptions() const { return m_options; }
    const DependencyInfo& dependencies() const { return m_dependencies; }

    // State for the commands.
    PatchDump* currentDump() const;
    Patch currentPatch() const;
    bool validPatchSelected() const;
    bool validPatchesSelected() const;

    // Commands.
    void sendProgramChange();
    void sendToEditBuffer();
    bool receiveFromEditBuffer();
    TransferResult transmitSelectedPatches();
    TransferResult receiveSelectedPatches();
    void newPatch();
    void initSelectedPatches();
    void deleteSelectedPatches();
    int removeDuplicatePatches();
    void sortSelected(int column);
    void selectedPatchesProperties();
    // Pastes the clipboard at the current row, or swaps with it. Patches
    // whose type the group does not take are left out. Gives how many were
    // filed.
    int pastePatches(PatchClipboard& clipboard, bool swap);

    // Drag and drop: the selected rows as mime data, and a drop at a row.
    // Within one library a drop moves (bank slots swap places), between
    // libraries it copies.
    QMimeData* mimeDataForRows(const QList<int>& rows) const;
    int dropPatches(const QMimeData* data, int row);

    // Asked before child patches are pasted (Prompt); default: a message box.
    std::function<bool(int count)> confirmChildPaste;
    // Makes the progress callback of a transfer; default: a progress dialog.
    std::function<TransferProgress(const QString& title)> progressFactory;
    // The progress of a transfer: progressFactory's, else a progress dialog
    // with Cancel that lives as long as the callback.
    TransferProgress makeProgress(const QString& title);

Q_SIGNALS:
    void currentPatchChanged(PatchDump* dump);
    void selectionCountChanged(int count);
    void transferFinished(const QString& message, bool ok);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void libraryChanged();
    // Widens the name column to the widest name shown (never narrows what
    // the user made wider).
    void fitNameColumn();
    int pasteChildren(const PatchClipboard& clipboard);
    // Files items at rows from start, by type; gives how many.
    int fileCopies(const QList<std::pair<PatchDump*, QString>>& items, int start);

    PatchListModel* m_model;
    DependencyOptions* m_options = nullptr;
    DependencyInfo m_dependencies;
    QPointer<Library> m_library;
    QMetaObject::Connection m_libraryConnection;
};
