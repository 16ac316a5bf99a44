#pragma once

#include "EditorMain.h"
#include "EditorWindow.h"

// The master editor: one master of the instrument's master mode in the
// master edit buffer, its common settings and four zones.
class Regalt : public EditorWindow
{
    Q_OBJECT

public:
    // The program this window is the main window of.
    static EditorProgram program();
    enum Command {
        CopyZone = 10,  // 10-13; paste 1010-1013, swap 1510-1513
        SystemSettings = 60,
        Keyboard = 61,
        CopySysex = 63,
        MidiSetup = 64,
        Autoconnect = 65,
        Appearance = 67,
        ReadUserBanks = 69,
        About = 70,
        Manual = 71,
    };
    static constexpr int Zones = 4;
    // The master's switch of its zones, in the common block: 1 switches them on.
    static constexpr unsigned int ZonesSwitch = 0x330011;

    explicit Regalt(MidiDevice* device, QWidget* parent = nullptr);
    ~Regalt() override;

    static EditorTraits masterTraits();
    // The block of zone z (0 to 3).
    static unsigned int zoneAddress(int z) { return 0x320000u + unsigned(z) * 0x100u; }

    void OnSysex(Sysex* message, MidiSource source) override;
    void OnPatchChange(Patch patch, MidiSource source) override;
    void onBanksReceived() override;

    // Enables the zone pages after the zones' switch when the message holds it.
    void enableZones(Sysex* message);

    void copyZone(int z);
    void pasteZone(int z);
    void swapZone(int z);

    QString masterName();
    QString patchName() override { return masterName(); }
    void storeMaster(Patch p) { storePatch(p); }

    TabPanel* zonesPanel() { return &m_tabs; }
    const BlockClipboard& zoneClipboard() const { return m_zoneClipboard; }
    const BlockClipboard& swapBuffer() const { return m_swapBuffer; }

protected:
    void createCommands() override;
    void createMenu() override;
    bool editorCommand(int id) override;
    // Only a transfer to the master edit buffer is a master file.

private:
    BlockClipboard m_zoneClipboard;
    BlockClipboard m_swapBuffer;
};
