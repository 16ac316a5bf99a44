/*
 * Builds a voice library from two lists, told apart by the type numbers 0 and 1, and renames a
 * normal-voice list called exactly "Voices"; other names are kept.
 */
#include "LibraryKinds.h"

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
