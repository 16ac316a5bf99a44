/*
 * Scans a library and keeps the dumps that use user patches and the packed slots they use, from
 * which roles and colours are answered. The dumps are held by pointer, so rebuild() must run again
 * after the library changes.
 */
#include "DependencyInfo.h"
#include "PatchDump.h"
#include "PatchGroup.h"

void DependencyInfo::clear()
{
    m_used.clear();
    m_parents.clear();
}

void DependencyInfo::rebuild(const Library* library)
{
    clear();
    if (!library)
        return;
    for (PatchGroup* group : library->patchGroups())
        for (int row = 0; row < group->count(); ++row) {
            PatchDump* dump = group->patchDumpAt(row);
            if (dump->isEmpty())
                continue;
            UserPatchList used;
            dump->getUserPatches(&used);
            if (used.count() == 0)
                continue;
            m_parents.insert(dump);
            for (const Patch& p : used.patches())
                m_used.insert(p.packed());
        }
}

DependencyInfo::Role DependencyInfo::role(Patch slot, const PatchDump* dump) const
{
    // The bits add up: a used slot whose dump uses others gives 1 | 2 = 3, Both. An empty dump is
    // no Child even when its slot is used.
    int r = None;
    if (slot.isValid() && dump && !dump->isEmpty() && isUsed(slot))
        r |= Child;
    if (dump && isParent(dump))
        r |= Parent;
    return Role(r);
}

QColor DependencyInfo::color(Role role, const DependencyOptions* options)
{
    if (!options || !options->colorize)
        return QColor();
    switch (role) {
    case Child: return options->color1;
    case Parent: return options->color2;
    case Both: return options->color3;
    default: return QColor();
    }
}
