#pragma once

#include "Dialog.h"

class ColorButton;
class QCheckBox;
class QComboBox;
struct Quorvel_Properties;

// The "Preferences" dialog: what the librarian does at start and how the
// library views treat dependent patches. Accepting writes the choices into
// the settings record (not yet to the profile).
class PreferencesDlg : public Dialog
{
    Q_OBJECT

public:
    explicit PreferencesDlg(Quorvel_Properties& settings);

    QComboBox* startupBox() const { return m_startup; }
    QComboBox* pasteBox() const { return m_paste; }
    QCheckBox* colorizeBox() const { return m_colorize; }
    ColorButton* childButton() const { return m_child; }
    ColorButton* parentButton() const { return m_parent; }
    ColorButton* bothButton() const { return m_both; }

    void accept() override;

private:
    Quorvel_Properties& m_settings;
    QComboBox* m_startup;
    QComboBox* m_paste;
    QCheckBox* m_colorize;
    ColorButton* m_child;
    ColorButton* m_parent;
    ColorButton* m_both;
};
