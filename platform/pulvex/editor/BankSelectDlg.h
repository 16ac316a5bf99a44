#pragma once

#include "BankSet.h"
#include "Patch.h"

#include <QDialog>
#include <QList>
#include <functional>

class MidiDevice;
class QLabel;
class QListWidget;

// Choosing banks of a bank set (which banks to receive), or one patch of a
// bank set (a bank list beside its programs).
class BankSelectDlg : public QDialog
{
    Q_OBJECT

public:
    enum Mode { SelectBanks, SelectPatch };

    BankSelectDlg(const BankSet& set, Mode mode, const QString& title, const QString& prompt, QWidget* parent = nullptr,
                  MidiDevice* device = nullptr);

    Mode mode() const { return m_mode; }
    QListWidget* bankList() const { return m_banks; }
    QListWidget* programList() const { return m_programs; }
    // The banks checked (SelectBanks) in set order.
    QList<unsigned short> checkedBanks() const;
    void setBankChecked(int i, bool on);
    // The patch chosen (SelectPatch), invalid when none.
    Patch selectedPatch() const;
    void selectPatch(Patch patch);

    // The banks to receive; empty when cancelled.
    static QList<unsigned short> getBanks(const BankSet& set, const QString& title, const QString& prompt, QWidget* parent);
    // A patch of the set; invalid when cancelled.
    static Patch getPatch(QWidget* parent, const BankSet& set, Patch current, MidiDevice* device = nullptr,
                          const QString& title = QString());
    // Tests answer the dialog: the hook gets it in place of the user and
    // gives its result.
    using Answerer = std::function<int(BankSelectDlg*)>;
    static void setAnswerer(Answerer answerer);

private:
    void fillPrograms(int bank);

    BankSet m_set;
    Mode m_mode;
    MidiDevice* m_device;
    QListWidget* m_banks;
    QListWidget* m_programs = nullptr;
};
