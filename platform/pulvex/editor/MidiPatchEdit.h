#pragma once

#include "BankSet.h"
#include "MidiCtrl.h"
#include "MidiEdit.h"
#include "Patch.h"

class QComboBox;
class QLabel;


// A patch selector over a bank set: a bank list, a program number and the
// program's name. Bound to three parameters (bank MSB, LSB, program) it
// sends parameter changes; bound to none it selects the patch on the
// instrument with bank select and program change.
class MidiPatchEdit : public MidiCtrl
{
    Q_OBJECT

public:
    MidiPatchEdit(QWidget* parent, MidiDevice* device, const QString& bankSet);
    MidiPatchEdit(Panel* panel, const QString& bankSet, QWidget* parent = nullptr);

    QString bankSetName() const { return m_bankSetName; }
    const BankSet& bankSet() const { return m_banks; }
    // The patch shown, invalid when none.
    Patch patch() const { return m_patch; }
    // Shows a patch without sending anything.
    void setPatch(Patch patch);
    // Shows a patch; with send set, selects it on the instrument (or sends
    // its parameters) as the user would.
    void changePatch(Patch patch, bool send);
    // Draws the names again (after banks were read).
    void updateDisplay();
    void setShowNames(bool show);
    // A picker only takes the user's choice: it sends nothing, neither
    // parameters nor a program change.
    void setPicker(bool picker) { m_picker = picker; }
    bool isPicker() const { return m_picker; }
    QString text() const override;
    QComboBox* bankBox() const { return m_bank; }
    ValueSpinBox* programBox() const { return m_program; }
    QLabel* label() const { return m_label; }
    MidiDevice* patchDevice() const;

signals:
    void patchChanged(Patch patch);

protected:
    void refresh() override;
    void bindingUpdated(int i) override;

private:
    void build();
    void onUserPick();
    QString programName(Patch p) const;
    // A bank's name in the set, else "MSB/LSB".
    QString bankText(unsigned short bank) const;

    MidiDevice* m_device = nullptr;
    QString m_bankSetName;
    BankSet m_banks;
    Patch m_patch;
    bool m_names = true;
    bool m_picker = false;
    QLabel* m_label = nullptr;
    QComboBox* m_bank = nullptr;
    ValueSpinBox* m_program = nullptr;
    QLabel* m_name = nullptr;
};
