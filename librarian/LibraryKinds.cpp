#include "LibraryKinds.h"

MoAll_Library::MoAll_Library(MidiDevice* device) : LibraryFolder(device, QStringLiteral("Vantorel Library"))
{
    auto* voices = new SonavelLibrary(device, QStringLiteral("Voices"));
    voices->addBankSet(QStringLiteral("VOICES_USER"));
    voices->addBankSet(QStringLiteral("DRUMS_USER"));
    appendChild(voices);
    auto* performances = new ScenaraLibrary(device, QStringLiteral("Performances"));
    performances->addBankSet(QStringLiteral("PERFORMANCES"));
    appendChild(performances);
    auto* masters = new RegaltLibrary(device, QStringLiteral("Masters"));
    masters->addBankSet(QStringLiteral("MASTERS"));
    appendChild(masters);
}

ZiDLib_Library::ZiDLib_Library(MidiDevice* device) : LibraryFolder(device, QStringLiteral("Voice Library"))
{
    appendChild(new NormalVoiceGroup(device, QStringLiteral("Normal Voices")));
    appendChild(new TypePatchGroup(device, QStringLiteral("Drum Kits"), 1));
}

NormalVoiceGroup::NormalVoiceGroup(MidiDevice* device, const QString& name) : TypePatchGroup(device, name, 0) {}

void NormalVoiceGroup::onLoadName()
{
    if (name() == QLatin1String("Voices"))
        setName(QStringLiteral("Normal Voices"));
}
