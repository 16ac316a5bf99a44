#pragma once

#include "Dialog.h"
#include "Patch.h"

#include <QList>

class MidiDevice;
class PatchGroup;
class QLineEdit;
class QListWidget;

// Finds patches of a library by name. The user types part of a name; the
// list shows every patch whose name holds it. Accepting gives the chosen
// patch: its slot (bank groups) or its name and 1-based position (type
// groups).
class ParamSearchDlg : public Dialog
{
    Q_OBJECT

public:
    ParamSearchDlg(MidiDevice* device, const QList<PatchGroup*>* groups, QWidget* parent = nullptr);

    QLineEdit* textEdit() const { return m_text; }
    QListWidget* resultList() const { return m_results; }
    // Fills the list with the patches whose name holds text; gives how many.
    int search(const QString& text);

    // The found patch chosen (after accept).
    Patch patch() const { return m_patch; }
    QString text() const { return m_name; }
    int number() const { return m_number; }

    void accept() override;

private:
    struct Found {
        PatchGroup* group;
        int row;
    };
    MidiDevice* m_device;
    QList<PatchGroup*> m_groups;
    QList<Found> m_found;
    QLineEdit* m_text;
    QListWidget* m_results;
    Patch m_patch;
    QString m_name;
    int m_number = 0;
};
