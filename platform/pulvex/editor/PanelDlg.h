#pragma once

#include <QDialog>
#include <QList>
#include <functional>

class MidiClient;
class MidiDevice;
class Panel;
class QPushButton;

// A layout section shown as a dialog or tool window: the modal system
// settings, the dialogs and tool windows that buttons open, and the effect
// parameter dialogs of the effect templates.
class PanelDlg : public QDialog
{
    Q_OBJECT

public:
    PanelDlg(QWidget* parent, MidiClient* client, MidiDevice* device = nullptr, bool toolWindow = false);
    ~PanelDlg() override;

    Panel* panel() const { return m_panel; }
    bool loadSection(const QString& section, int index);
    bool loadEffect(const QString& key, unsigned int typeAddress, bool insertion, int index);

    // A section as a modal dialog; gives the dialog's result (0 when the
    // section does not exist). The flags are kept for callers; they change
    // nothing here.
    static int DoPanel(QWidget* parent, MidiClient* client, const QString& section, int flags, MidiDevice* device = nullptr);
    // A section as a modeless dialog (or tool window) that deletes itself
    // when closed; null when the section does not exist.
    static PanelDlg* openPanel(QWidget* parent, MidiClient* client, const QString& section, int index, bool toolWindow,
                               MidiDevice* device = nullptr);
    // The effect dialog of an effect type; null for a type without a
    // template section ("Off", "Thru").
    static PanelDlg* openEffect(QWidget* parent, MidiClient* client, const QString& key, unsigned int typeAddress, bool insertion,
                                int index, MidiDevice* device = nullptr);
    // Tests answer modal dialogs: the hook gets the dialog in place of the
    // user and gives its result.
    using ModalHook = std::function<int(PanelDlg*)>;
    static void setModalHook(ModalHook hook);

    // Copy and paste of the dialog's values ("copypaste" sections).
    bool hasCopyPaste() const { return m_copy != nullptr; }
    void copyValues();
    // Sends the copied values into this dialog's parameters; false when
    // nothing of this section was copied.
    bool pasteValues();
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* pasteButton() const { return m_paste; }

private:
    void finish();

    Panel* m_panel;
    QPushButton* m_copy = nullptr;
    QPushButton* m_paste = nullptr;
};
