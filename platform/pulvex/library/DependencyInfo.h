#pragma once

#include "Patch.h"

#include <QColor>
#include <QHash>
#include <QSet>

class Library;
class PatchDump;

// How library views treat patches that use other patches.
struct DependencyOptions {
    enum PasteChildren { Always = 0, Prompt = 1, Never = 2 };
    int pasteChildren = Prompt;
    bool colorize = true;
    QColor color1 = QColor(255, 0, 0);   // a child: other patches use it
    QColor color2 = QColor(0, 0, 255);   // a parent: it uses other patches
    QColor color3 = QColor(255, 0, 255); // both
};

// Which patches of a library use which user patches: performances, mixes
// and masters (parents) use user voices (children).
class DependencyInfo
{
public:
    enum Role { None = 0, Child = 1, Parent = 2, Both = 3 };

    void rebuild(const Library* library);
    void clear();

    // The role of the patch in a slot with that dump.
    Role role(Patch slot, const PatchDump* dump) const;
    bool isUsed(Patch slot) const { return m_used.contains(slot.packed()); }
    bool isParent(const PatchDump* dump) const { return m_parents.contains(dump); }
    // The colour of a role under the options, or an invalid colour.
    static QColor color(Role role, const DependencyOptions* options);

private:
    QSet<quint32> m_used;
    QSet<const PatchDump*> m_parents;
};
