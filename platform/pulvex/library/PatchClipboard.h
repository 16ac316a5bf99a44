#pragma once

#include "Patch.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class Library;
class MidiDevice;
class PatchDump;
class PatchGroup;

// Copied patches. The clipboard holds copies, never pointers into a
// library, so it stays valid when the source changes or closes; its source
// view and group are guarded pointers that turn null when they go.
class PatchClipboard
{
public:
    struct Item {
        std::shared_ptr<PatchDump> dump;
        int row = -1;
        Patch patch;      // the source slot (invalid for a type group)
        QString comment;
    };

    PatchClipboard();
    ~PatchClipboard();

    // Empties the clipboard and records the source.
    void init(QObject* view, PatchGroup* group);
    // Adds a copy of a dump of the source group, with the row it came from.
    // The user patches it refers to that the source library holds are
    // copied along (for pasting child patches).
    void add(const PatchDump* dump, int row);
    void clear();

    QObject* view() const { return m_view; }
    PatchGroup* patchGroup() const { return m_group; }
    const std::vector<Item>& dumps() const { return m_items; }
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    // Copies of the slots the copied patches use, by slot.
    const QMap<Patch, std::shared_ptr<PatchDump>>& children() const { return m_children; }
    MidiDevice* device() const { return m_device; }

    // The source view closed: forget it and its group; the copies stay.
    void viewClosed(QObject* view);

private:
    QPointer<QObject> m_view;
    QPointer<PatchGroup> m_group;
    MidiDevice* m_device = nullptr;
    std::vector<Item> m_items;
    QMap<Patch, std::shared_ptr<PatchDump>> m_children;
};
