/*
 * Presents one PatchGroup as an editable table and runs the commands on its patches: transfers,
 * sorting, pasting, drag and drop. The model reads straight from the group and keeps no copy of
 * the patches, just the row count it last announced. Changes to patches are made between
 * beginEdit() and commitEdit(). The library's contentChanged signal leads to libraryChanged(),
 * which rebuilds the dependencies and refreshes the model. Dumps travel as raw pointers that carry
 * ownership: filing one gives it up, and one taken out has to be filed again.
 */
#include "VoicesListView.h"
#include "Archive.h"
#include "GenericPatchDump.h"
#include "Library.h"
#include "LibraryFormat.h"
#include "MidiDevice.h"
#include "PatchClipboard.h"
#include "PatchDump.h"
#include "PatchGroup.h"
#include "LibraryTasks.h"
#include "Messages.h"
#include "ProgressDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDrag>
#include <QDropEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QSet>

namespace {

// Views alive, so that a drop can trust the source named in its data.
QSet<const VoicesListView*>& liveViews()
{
    static QSet<const VoicesListView*> views;
    return views;
}

// The device's name for a patch type, or the bare number when there is no device or no name: type
// 3 then reads "3".
QString typeText(MidiDevice* device, int type)
{
    const QString name = device ? device->bankTypeName(type) : QString();
    return name.isEmpty() ? QString::number(type) : name;
}

} // namespace

// --- PatchListModel -----------------------------------------------------------

PatchListModel::PatchListModel(QObject* parent) : QAbstractTableModel(parent) {}

void PatchListModel::setGroup(PatchGroup* group)
{
    beginResetModel();
    m_group = group;
    // The row count the view has been told about; refresh() compares with it to see whether rows
    // came or went.
    m_rows = group ? group->count() : 0;
    endResetModel();
}

// A changed count needs a reset, which costs the view its selection and current row. With an equal
// count the cells are just announced as changed, so the selection survives edits that keep the
// length, such as a rename or any change in a bank group.
void PatchListModel::refresh()
{
    const int rows = m_group ? m_group->count() : 0;
    if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    if (rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, ColumnCount - 1));
}

int PatchListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_group ? 0 : m_group->count();
}

int PatchListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PatchListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    // Indexed by section, so the order must follow the column numbers.
    static const char* const titles[] = {"Name", "Number", "Category", "Comment", "Type"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}

QVariant PatchListModel::data(const QModelIndex& index, int role) const
{
    if (!m_group || !index.isValid() || index.row() >= m_group->count())
        return QVariant();
    const int row = index.row();
    // An empty slot also holds a dump, so the pointer is used without a null check.
    const PatchDump* dump = m_group->patchDumpAt(row);
    const bool empty = dump->isEmpty();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        // An empty slot is displayed as "--" but gives an empty text for editing.
        case NameColumn: return empty ? (role == Qt::EditRole ? QString() : QStringLiteral("--")) : dump->name(false).trimmed();
        case NumberColumn: return m_group->numberText(row);
        case CategoryColumn: return empty ? QString() : dump->printCategory(true);
        case CommentColumn: return m_group->commentAt(row);
        case TypeColumn: return empty ? QString() : typeText(m_group->device(), dump->type());
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == NameColumn && m_icons)
            return m_icons->icon(empty ? 2 : dump->iconIndex());
        break;
    case Qt::ForegroundRole:
        if (m_info && m_options && *m_options) {
            // An invalid colour means no highlighting; the view then uses its own text colour.
            const QColor c = DependencyInfo::color(m_info->role(m_group->patchAt(row), dump), *m_options);
            if (c.isValid())
                return c;
        }
        break;
    default: break;
    }
    return QVariant();
}

Qt::ItemFlags PatchListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The area outside the rows has an invalid index. Allowing drops there lets dropEvent() run
    // with no row under the pointer.
    if (!index.isValid())
        return f | Qt::ItemIsDropEnabled;
    f |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    const bool empty = m_group && m_group->patchDumpAt(index.row())->isEmpty();
    // An empty slot has no name to edit, but its comment can be changed.
    if ((index.column() == NameColumn && !empty) || index.column() == CommentColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool PatchListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_group || role != Qt::EditRole || !index.isValid())
        return false;
    const int row = index.row();
    PatchDump* dump = m_group->patchDumpAt(row);
    const QString text = value.toString();
    if (index.column() == NameColumn && !dump->isEmpty()) {
        // Compared with the trimmed name because that is what the editor was filled with.
        // Unchanged text returns before beginEdit(), so closing the editor without typing opens no
        // edit.
        if (text == dump->name(false).trimmed())
            return false;
        m_group->beginEdit(QStringLiteral("Rename"));
        dump->setName(text);
        m_group->commitEdit();
        return true;
    }
    if (index.column() == CommentColumn) {
        if (text == m_group->commentAt(row))
            return false;
        m_group->beginEdit(QStringLiteral("Comment"));
        m_group->setComment(row, text);
        m_group->commitEdit();
        return true;
    }
    return false;
}

// --- VoicesListView -----------------------------------------------------------

VoicesListView::VoicesListView(QWidget* parent) : ListView(parent), m_model(new PatchListModel(this))
{
    m_model->setIconSource(this);
    m_model->setDependencies(&m_dependencies, &m_options);
    setModel(m_model);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setSortingEnabled(false);
    // The header emits sectionClicked only while its sections are clickable.
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // A header click sorts the group itself (undoably), not just the view.
        if (!group() || column == PatchListModel::NumberColumn)
            return;
        QList<int> all;
        for (int r = 0; r < group()->count(); ++r)
            all.append(r);
        group()->beginEdit(QStringLiteral("Sort"));
        // The column number doubles as the sort key, so the columns and PatchGroup::SortKey must
        // keep the same numbering: Category is 2 in both.
        group()->sortRows(all, column);
        group()->commitEdit();
    });
    // Both connections need the selection model that setModel() installed above.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { Q_EMIT currentPatchChanged(currentDump()); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Q_EMIT selectionCountChanged(int(selectedItems(false).size())); });
    liveViews().insert(this);
}

VoicesListView::~VoicesListView()
{
    // Must happen before the view is gone, since dropPatches() dereferences the pointers it finds
    // in the set.
    liveViews().remove(this);
}

Library* VoicesListView::library() const
{
    return group() ? group()->root() : nullptr;
}

void VoicesListView::setGroup(PatchGroup* g)
{
    // Without this, each change of group would add a connection, and libraryChanged() would run
    // for libraries no longer shown or several times for the same one.
    if (m_libraryConnection)
        disconnect(m_libraryConnection);
    m_model->setGroup(g);
    m_library = g ? g->root() : nullptr;
    if (m_library)
        m_libraryConnection = connect(m_library, &Library::contentChanged, this, &VoicesListView::libraryChanged);
    m_dependencies.rebuild(m_library);
    fitNameColumn();
    // The model reset clears the selection without the selection model's change signals, so
    // listeners are told here by hand.
    Q_EMIT currentPatchChanged(currentDump());
    Q_EMIT selectionCountChanged(0);
}

void VoicesListView::libraryChanged()
{
    // Rebuilt before the refresh, because the repainted rows take their colours from the
    // dependencies.
    m_dependencies.rebuild(m_library);
    m_model->refresh();
    fitNameColumn();
    // The dump in the current row may have been replaced although the row stayed the same, so
    // listeners need the new pointer.
    Q_EMIT currentPatchChanged(currentDump());
}

void VoicesListView::fitNameColumn()
{
    // The column grows when a name needs more room but is not narrowed, so a wider setting by the
    // user stays.
    const int needed = sizeHintForColumn(PatchListModel::NameColumn);
    if (needed > columnWidth(PatchListModel::NameColumn))
        setColumnWidth(PatchListModel::NameColumn, needed);
}

PatchDump* VoicesListView::currentDump() const
{
    return group() ? group()->patchDumpAt(curSel()) : nullptr;
}

Patch VoicesListView::currentPatch() const
{
    return group() ? group()->patchAt(curSel()) : Patch();
}

// One selected patch with content is enough; a selection of empty slots alone gives false.
bool VoicesListView::validPatchSelected() const
{
    if (!group())
        return false;
    for (int r : selectedItems(false))
        if (PatchDump* d = group()->patchDumpAt(r); d && !d->isEmpty())
            return true;
    return false;
}

bool VoicesListView::validPatchesSelected() const
{
    // Counts rows, so empty slots are included here, unlike in validPatchSelected().
    return group() && selectedItems(false).size() >= 2;
}

void VoicesListView::sendProgramChange()
{
    // Rows of a type group have no instrument slot, so their patch is invalid and nothing is sent.
    // A valid patch also implies a group, which is why group() is not checked again.
    const Patch p = currentPatch();
    if (p.isValid() && group()->device())
        group()->device()->patchChange(p);
}

void VoicesListView::sendToEditBuffer()
{
    PatchDump* d = currentDump();
    if (d && !d->isEmpty() && group()->device())
        group()->device()->toEditBuffer(d);
}

bool VoicesListView::receiveFromEditBuffer()
{
    PatchGroup* g = group();
    MidiDevice* device = g ? g->device() : nullptr;
    if (!device || !device->isConnected())
        return false;
    const int type = g->patchType();
    BulkDump reply;
    if (!device->syncEditBufferRequest(type, reply, 3000) || reply.count() < 3) {
        // A reply that lost a block on the way is worth a word; silence of
        // the instrument shows in the status bar.
        const bool incomplete = device->lastRequestFailure() == MidiDevice::IncompleteReply;
        const QString text = incomplete ? QStringLiteral("The edit buffer came incomplete") : QStringLiteral("The edit buffer did not come from the instrument");
        Q_EMIT transferFinished(text, false);
        if (incomplete)
            warning(this, text, QStringLiteral("Receive from Edit Buffer"));
        return false;
    }
    device->strip(&reply);
    // Held by a unique_ptr so that the return for an incomplete dump frees it; release() later
    // hands it to the group.
    std::unique_ptr<PatchDump> dump(createPatchDumpFor(device, type));
    dump->copyDump(&reply, device);
    if (!LibraryTransfer::isComplete(device, dump.get())) {
        Q_EMIT transferFinished(QStringLiteral("The edit buffer came incomplete"), false);
        return false;
    }
    // The edit opens only once a complete dump is at hand, so a failed request leaves the group
    // untouched.
    g->beginEdit(QStringLiteral("Receive from Edit Buffer"));
    const int row = curSel();
    // A bank group overwrites the current slot, a type group inserts below the current row. With
    // row 4 current the dump lands in row 5; with no current row, -1 appends it.
    const bool ok = g->isBankGroup() ? g->setPatchDump(row, dump.release()) : g->addPatchDump(dump.release(), row < 0 ? -1 : row + 1);
    g->commitEdit();
    return ok;
}

TransferProgress VoicesListView::makeProgress(const QString& title)
{
    if (progressFactory)
        return progressFactory(title);
    // The dialog lives as long as the transfer holds its progress.
    auto dialog = std::make_shared<ProgressDlg>(title, 1, this);
    return [dialog](int done, int total) { return showTransferProgress(dialog.get(), done, total); };
}

TransferResult VoicesListView::transmitSelectedPatches()
{
    TransferResult r;
    // Only a bank group's rows stand for instrument slots, so a type group gives back an untouched
    // default result.
    if (!group() || !group()->isBankGroup())
        return r;
    QList<Patch> patches;
    for (int row : selectedItems(true))
        patches.append(group()->patchAt(row));
    r = LibraryTransfer::transmitPatches(library(), patches, makeProgress(QStringLiteral("Transmit")));
    Q_EMIT transferFinished(r.message, r.ok());
    // The closing report is left out when progressFactory stands in for the dialog. The signal
    // above goes out in both cases.
    if (!progressFactory)
        reportTransfer(this, QStringLiteral("Transmit"), r);
    return r;
}

TransferResult VoicesListView::receiveSelectedPatches()
{
    TransferResult r;
    if (!group() || !group()->isBankGroup())
        return r;
    QList<Patch> patches;
    QList<int> rows = selectedItems(true);
    // With nothing selected the current row is received, a fallback that transmitSelectedPatches()
    // does not have.
    if (rows.isEmpty() && curSel() >= 0)
        rows.append(curSel());
    for (int row : rows)
        patches.append(group()->patchAt(row));
    Library* lib = library();
    // Opened on the library and kept open during the whole transfer, so that the patches arriving
    // one by one belong to a single edit.
    lib->beginEdit(QStringLiteral("Receive"));
    r = LibraryTransfer::receivePatches(lib, patches, makeProgress(QStringLiteral("Receive")));
    lib->commitEdit();
    Q_EMIT transferFinished(r.message, r.ok());
    if (!progressFactory)
        reportTransfer(this, QStringLiteral("Receive"), r);
    return r;
}

void VoicesListView::newPatch()
{
    PatchGroup* g = group();
    // A bank group has a fixed number of slots, so no entry can be inserted there.
    if (!g || g->isBankGroup())
        return;
    PatchDump* d = createPatchDumpFor(g->device(), g->patchType());
    d->init();
    g->beginEdit(QStringLiteral("New Patch"));
    // Worked out before the insertion and used again to select the new patch. With row 3 current
    // it is 4; with none current in a list of 10 it is 10, the end.
    const int row = curSel() < 0 ? g->count() : curSel() + 1;
    g->addPatchDump(d, row);
    g->commitEdit();
    setCurSel(row);
}

void VoicesListView::initSelectedPatches()
{
    PatchGroup* g = group();
    if (!g)
        return;
    QList<int> rows = selectedItems(true);
    if (rows.isEmpty() && curSel() >= 0)
        rows.append(curSel());
    g->beginEdit(QStringLiteral("Initialize"));
    for (int row : rows) {
        // Each row needs a dump of its own, because the group takes over the one it is given.
        PatchDump* d = createPatchDumpFor(g->device(), g->patchType());
        d->init();
        // The existing comment is passed back in, since leaving the argument out would pass an
        // empty one.
        g->setPatchDump(row, d, g->commentAt(row));
    }
    g->commitEdit();
}

void VoicesListView::deleteSelectedPatches()
{
    PatchGroup* g = group();
    if (!g)
        return;
    const QList<int> rows = selectedItems(true);
    // There is no fallback on the current row here: without a selection nothing is deleted.
    if (rows.isEmpty())
        return;
    g->beginEdit(QStringLiteral("Delete"));
    g->deletePatches(rows);
    g->commitEdit();
}

int VoicesListView::removeDuplicatePatches()
{
    PatchGroup* g = group();
    if (!g)
        return 0;
    g->beginEdit(QStringLiteral("Remove Duplicates"));
    const int n = g->removeDuplicateRows(selectedItems(true));
    g->commitEdit();
    return n;
}

void VoicesListView::sortSelected(int column)
{
    PatchGroup* g = group();
    if (!g)
        return;
    const QList<int> rows = selectedItems(true);
    g->beginEdit(QStringLiteral("Sort"));
    g->sortRows(rows, column);
    g->commitEdit();
    // Sorting moves patches among these rows only, so the same row numbers still cover the same
    // set of patches.
    selectRows(rows);
}

void VoicesListView::selectedPatchesProperties()
{
    PatchGroup* g = group();
    // The current row comes first, then the first selected one.
    const int row = curSel() >= 0 ? curSel() : (selectedItems(true).isEmpty() ? -1 : selectedItems(true).first());
    PatchDump* d = g ? g->patchDumpAt(row) : nullptr;
    if (!d || d->isEmpty())
        return;
    // The dialog is on the stack and is the parent of its widgets, so they are freed on every way
    // out.
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Properties"));
    auto* form = new QFormLayout(&dialog);
    auto* name = new QLineEdit(d->name(false).trimmed(), &dialog);
    name->setMaxLength(d->maxNameSize());
    auto* comment = new QLineEdit(g->commentAt(row), &dialog);
    form->addRow(QStringLiteral("Name"), name);
    form->addRow(QStringLiteral("Comment"), comment);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Opened after the dialog was accepted, so Cancel leaves no edit behind; name and comment
    // change together in one edit.
    g->beginEdit(QStringLiteral("Properties"));
    d->setName(name->text());
    g->setComment(row, comment->text());
    g->commitEdit();
}

// Files dumps from row start on and gives how many found a place. It takes over all of them: a
// dump of the wrong type or beyond the last slot is deleted, so the caller must not use the
// pointers afterwards. It needs a group and expects the caller to have opened the edit.
int VoicesListView::fileCopies(const QList<std::pair<PatchDump*, QString>>& items, int start)
{
    PatchGroup* g = group();
    int filed = 0;
    if (g->isBankGroup()) {
        // Slots are overwritten, and the list does not grow. Three accepted dumps from row 126 of
        // a 128-slot bank fill 126 and 127, and the third is deleted. A refused dump does not
        // advance the row, so no gap appears.
        int row = qMax(0, start);
        for (const auto& [dump, comment] : items) {
            if (row >= g->count() || !g->accepts(dump)) {
                delete dump;
                continue;
            }
            g->setPatchDump(row++, dump, comment);
            ++filed;
        }
        return filed;
    }
    // A start below 0 or past the end means appending.
    int row = start < 0 || start > g->count() ? g->count() : start;
    for (const auto& [dump, comment] : items) {
        if (!g->accepts(dump)) {
            delete dump;
            continue;
        }
        // The row advances with each insertion; with a fixed row the patches would end up in
        // reverse order.
        g->addPatchDump(dump, row++, comment);
        ++filed;
    }
    return filed;
}

// Copies the patches used by the pasted ones into the same slots of this view's library,
// overwriting what is there, and gives how many were written. pastePatches() calls it inside its
// own edit.
int VoicesListView::pasteChildren(const PatchClipboard& clipboard)
{
    Library* target = library();
    if (!target || clipboard.children().isEmpty())
        return 0;
    if (clipboard.patchGroup() && clipboard.patchGroup()->root() == target)
        return 0; // the children are already here
    // Without options set, children are not pasted.
    const int policy = m_options ? m_options->pasteChildren : DependencyOptions::Never;
    if (policy == DependencyOptions::Never)
        return 0;
    if (policy != DependencyOptions::Always) {
        const int n = int(clipboard.children().size());
        // confirmChildPaste, when set, answers in place of the message box.
        const bool yes = confirmChildPaste ? confirmChildPaste(n)
            : QMessageBox::question(this, QStringLiteral("Paste"),
                                    QStringLiteral("The pasted patches use %1 user patches. Paste them too?").arg(n))
                == QMessageBox::Yes;
        if (!yes)
            return 0;
    }
    int n = 0;
    for (auto it = clipboard.children().cbegin(); it != clipboard.children().cend(); ++it) {
        PatchGroup* g = target->getBankPatchGroup(it.key().bank());
        // A child is skipped when the library lacks its bank or the bank lacks its slot. The clone
        // is made only after the row is found, as there would be nobody to take it over otherwise.
        const int row = g ? g->rowOf(it.key()) : -1;
        if (row >= 0 && g->setPatchDump(row, clonePatchDump(it.value().get(), target->device())))
            ++n;
    }
    return n;
}

int VoicesListView::pastePatches(PatchClipboard& clipboard, bool swap)
{
    PatchGroup* g = group();
    if (!g || clipboard.isEmpty())
        return 0;
    int start = curSel();
    // Without a current row the paste starts at the first selected row. With no selection either,
    // it starts at slot 0 of a bank group or, through -1, at the end of a type group.
    if (start < 0) {
        const QList<int> rows = selectedItems(true);
        start = rows.isEmpty() ? (g->isBankGroup() ? 0 : -1) : rows.first();
    }
    if (swap) {
        PatchGroup* source = clipboard.patchGroup();
        // A swap writes to both sides, so it needs two bank groups of the same patch type within
        // one library; otherwise nothing is changed.
        if (!source || source->root() != g->root() || !source->isBankGroup() || !g->isBankGroup()
            || source->patchType() != g->patchType())
            return 0;
        g->beginEdit(QStringLiteral("Swap"));
        QList<QPair<Patch, Patch>> moves;
        int row = qMax(0, start);
        int n = 0;
        for (const PatchClipboard::Item& item : clipboard.dumps()) {
            if (row >= g->count())
                break;
            // A patch already in its target slot stays put, but the row still advances so that the
            // following items keep their places.
            if (source == g && item.row == row) {
                ++row;
                continue;
            }
            QString comment;
            // Taken out first, because setPatchDump() deletes the dump it replaces and this one is
            // still needed for the source slot.
            PatchDump* displaced = g->takePatchDump(row, &comment);
            g->setPatchDump(row, clonePatchDump(item.dump.get(), g->device()), item.comment);
            source->setPatchDump(item.row, displaced, comment);
            // Both directions are noted as old slot and new slot: swapping slots 5 and 20 gives 5
            // to 20 and 20 to 5.
            moves.append({source->patchAt(item.row), g->patchAt(row)});
            moves.append({g->patchAt(row), source->patchAt(item.row)});
            ++row;
            ++n;
        }
        // Gets the complete list after the last swap, while the edit is still open.
        g->renumberPatches(moves);
        g->commitEdit();
        return n;
    }
    QList<std::pair<PatchDump*, QString>> items;
    // Clones are made for the target's device. The group takes them over, while the clipboard
    // keeps its own dumps for another paste.
    for (const PatchClipboard::Item& item : clipboard.dumps())
        items.append({clonePatchDump(item.dump.get(), g->device()), item.comment});
    g->beginEdit(QStringLiteral("Paste"));
    const int n = fileCopies(items, start);
    // Children are pasted only when at least one patch was filed.
    if (n > 0)
        pasteChildren(clipboard);
    g->commitEdit();
    return n;
}

// Packs the process id, the addresses of this view and its group, and a record per row into one
// block, in the order in which dropPatches() reads it. The addresses mean something only within
// this process; the records hold full patches, so a drop elsewhere can work from them alone.
QMimeData* VoicesListView::mimeDataForRows(const QList<int>& rows) const
{
    PatchGroup* g = group();
    if (!g || rows.isEmpty())
        return nullptr;
    Archive ar;
    // Padded to a fixed 12 characters so that the reader knows the length: process 4711 becomes
    // "4711" and eight spaces.
    ar.writeBytes(QByteArray::number(QCoreApplication::applicationPid()).leftJustified(12, ' '));
    // Addresses are written as two 32-bit halves, the high one first.
    ar.writeUINT(quint32(quintptr(this) >> 32));
    ar.writeUINT(quint32(quintptr(this)));
    ar.writeUINT(quint32(quintptr(g) >> 32));
    ar.writeUINT(quint32(quintptr(g)));
    ar.writeUINT(quint32(rows.size()));
    for (int row : rows) {
        const PatchDump* d = g->patchDumpAt(row);
        ar.writeUINT(quint32(row));
        ar.writeBYTE(d->type() < 0 ? 0xFF : quint8(d->type()));
        LibraryFormat::writeString(ar, d->name(false));
        LibraryFormat::writeString(ar, g->commentAt(row));
        d->toArchive(ar);
    }
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(MimeType), ar.bytes());
    return data;
}

// Carries out a drop of patches at row, or -1 for no row. Within one library the patches
// themselves are moved or swapped; from elsewhere the copies in the data are filed. Gives the
// number of patches handled, 0 when the drop is refused.
int VoicesListView::dropPatches(const QMimeData* data, int row)
{
    PatchGroup* g = group();
    if (!g || !data || !data->hasFormat(QString::fromLatin1(MimeType)))
        return 0;
    Archive ar(data->data(QString::fromLatin1(MimeType)));
    const QByteArray pid = ar.readBytes(12).trimmed();
    quint64 view = quint64(ar.readUINT()) << 32;
    // The low half is read in a statement of its own, because C++ does not fix the order of two
    // reads within one expression.
    view |= ar.readUINT();
    quint64 groupPtr = quint64(ar.readUINT()) << 32;
    groupPtr |= ar.readUINT();
    const quint32 n = ar.readUINT();
    // Bounds the count by the bytes left before any record is read.
    if (!ar.ok() || n > quint32(LibraryFormat::MaxTypeGroupEntries) || qint64(n) * LibraryFormat::MinEntrySize > ar.remaining())
        return 0;
    MidiDevice* device = g->device();
    QList<int> rows;
    QList<std::pair<PatchDump*, QString>> items;
    for (quint32 i = 0; i < n; ++i) {
        const int from = int(ar.readUINT());
        const int raw = ar.readBYTE();
        QString name, comment;
        if (!ar.ok() || !LibraryFormat::readString(ar, name) || !LibraryFormat::readString(ar, comment))
            break;
        PatchDump* d = createPatchDumpFor(device, raw == 0xFF ? -1 : raw);
        if (!d->fromArchive(ar, device, name)) {
            delete d;
            break;
        }
        rows.append(from);
        items.append({d, comment});
    }
    // Fewer items than announced means a record could not be read. The whole drop is then refused,
    // and the dumps built so far, still owned here, are deleted.
    if (items.size() != qsizetype(n)) {
        for (auto& item : items)
            delete item.first;
        return 0;
    }

    // The source, when it is a live view of this process showing that group.
    const VoicesListView* source = nullptr;
    // Addresses from the data are compared as numbers only; the pointer used afterwards comes from
    // liveViews(). A view that has switched to another group since the drag began does not match.
    if (pid == QByteArray::number(QCoreApplication::applicationPid()))
        for (const VoicesListView* v : liveViews())
            if (quintptr(v) == quintptr(view) && quintptr(v->group()) == quintptr(groupPtr))
                source = v;
    PatchGroup* from = source ? source->group() : nullptr;

    // Within one library: bank slots swap places, type group entries move.
    if (from && from->root() == g->root()) {
        // The move works on the originals by their row numbers, so the copies read from the data
        // are not needed.
        for (auto& item : items)
            delete item.first;
        items.clear();
        if (from == g && !g->isBankGroup()) {
            QList<int> sorted = rows;
            // Sorted so that the loop can take entries out from the bottom up, which keeps the
            // smaller row numbers valid.
            std::sort(sorted.begin(), sorted.end());
            int target = row < 0 ? g->count() : row;
            g->beginEdit(QStringLiteral("Move"));
            std::vector<std::pair<PatchDump*, QString>> taken;
            for (int i = int(sorted.size()) - 1; i >= 0; --i) {
                QString c;
                // Inserting at the front restores ascending order. The braces are evaluated left
                // to right, so c is filled before it is copied.
                taken.insert(taken.begin(), {g->takePatchDump(sorted.at(i), &c), c});
                // Each entry removed above the target shifts it up by one. Moving rows 1 and 3 to
                // row 5 lowers the target to 3, and they land in 3 and 4, just before the entry
                // that was in row 5.
                if (sorted.at(i) < target)
                    --target;
            }
            for (auto& [d, c] : taken)
                g->addPatchDump(d, target++, c);
            g->commitEdit();
            return int(taken.size());
        }
        // A move between a bank group and a type group, or between banks of different types, is
        // refused.
        if (!from->isBankGroup() || !g->isBankGroup() || from->patchType() != g->patchType())
            return 0;
        const int start = qMax(0, row);
        QSet<int> targets, sources(rows.begin(), rows.end());
        for (int i = 0; i < rows.size(); ++i)
            targets.insert(start + i);
        // Within one bank the targets must not overlap the dragged rows, or a slot would take part
        // in two swaps. Rows 2 and 3 dropped on row 3 would need 3 and 4, so nothing happens.
        if (from == g && targets.intersects(sources))
            return 0;
        // The drop must fit as a whole, unlike in fileCopies(): three patches on slot 126 of 128
        // are refused.
        if (start + rows.size() > g->count())
            return 0;
        g->beginEdit(QStringLiteral("Move"));
        QList<QPair<Patch, Patch>> moves;
        for (int i = 0; i < rows.size(); ++i) {
            const int a = rows.at(i), b = start + i;
            QString ca, cb;
            // Both dumps are taken out before either is filed, so each setPatchDump() meets an
            // emptied slot and neither patch is lost.
            PatchDump* da = from->takePatchDump(a, &ca);
            PatchDump* db = g->takePatchDump(b, &cb);
            g->setPatchDump(b, da, ca);
            from->setPatchDump(a, db, cb);
            moves.append({from->patchAt(a), g->patchAt(b)});
            moves.append({g->patchAt(b), from->patchAt(a)});
        }
        g->renumberPatches(moves);
        g->commitEdit();
        return int(rows.size());
    }
    // The patches come from another library or process, or the source view no longer matches, so
    // the originals stay and the copies are filed.
    g->beginEdit(QStringLiteral("Copy"));
    const int filed = fileCopies(items, row);
    g->commitEdit();
    return filed;
}

// Replaces Qt's default, which removes the dragged rows after a move; here dropPatches() has
// already moved them during the drop.
void VoicesListView::startDrag(Qt::DropActions)
{
    QMimeData* data = mimeDataForRows(selectedItems(true));
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

void VoicesListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (group() && event->mimeData()->hasFormat(QString::fromLatin1(MimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void VoicesListView::dragMoveEvent(QDragMoveEvent* event)
{
    // The row under the pointer is not judged while dragging; dropPatches() decides at the drop.
    if (group() && event->mimeData()->hasFormat(QString::fromLatin1(MimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void VoicesListView::dropEvent(QDropEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    // A drop outside the rows is passed on as -1, which means the end of a type group but slot 0
    // of a bank group.
    const int row = at.isValid() ? at.row() : -1;
    if (dropPatches(event->mimeData(), row) > 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void VoicesListView::contextMenuEvent(QContextMenuEvent* event)
{
    // The window supplies the patch menu (it owns the commands).
    event->ignore();
}
