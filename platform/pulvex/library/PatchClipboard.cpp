/*
 * Keeps its own copies of patches together with where they came from. init() goes before add(),
 * because it sets the group and device from which a copy gets its slot, comment and child patches.
 * viewClosed() drops only the source, clear() the copies as well.
 */
#include "PatchClipboard.h"
#include "GenericPatchDump.h"
#include "PatchGroup.h"

PatchClipboard::PatchClipboard() = default;

PatchClipboard::~PatchClipboard() = default;

void PatchClipboard::init(QObject* view, PatchGroup* group)
{
    clear();
    m_view = view;
    m_group = group;
    m_device = group ? group->device() : nullptr;
}

void PatchClipboard::add(const PatchDump* dump, int row)
{
    if (!dump)
        return;
    Item item;
    item.dump.reset(clonePatchDump(dump, m_device));
    item.row = row;
    if (m_group) {
        item.patch = m_group->patchAt(row);
        item.comment = m_group->commentAt(row);
        UserPatchList used;
        const_cast<PatchDump*>(dump)->getUserPatches(&used);
        // Looked up from the root, since a child patch can live in another group than the one
        // copied from.
        const Library* library = m_group->root();
        for (const Patch& p : used.patches()) {
            // A child that several copied patches share is cloned once.
            if (m_children.contains(p))
                continue;
            if (const PatchDump* child = library->getPatchDump(p); child && !child->isEmpty())
                m_children.insert(p, std::shared_ptr<PatchDump>(clonePatchDump(child, m_device)));
        }
    }
    m_items.push_back(std::move(item));
}

void PatchClipboard::clear()
{
    m_items.clear();
    m_children.clear();
    m_view = nullptr;
    m_group = nullptr;
}

void PatchClipboard::viewClosed(QObject* view)
{
    if (view && m_view == view) {
        m_view = nullptr;
        m_group = nullptr;
    }
}
