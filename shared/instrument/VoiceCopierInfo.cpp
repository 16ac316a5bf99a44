/*
 * Stores the copier's choices as integers in one profile section and reads them back. Both methods
 * spell out the same key names, so a renamed key must change in both. Values are not range-checked
 * here; VoiceCopierDlg::loadChoices does that for voice and part.
 */
#include "VoiceCopierInfo.h"
#include "Profile.h"

namespace {

const QString section()
{
    return QString::fromLatin1(VoiceCopierInfo::Section);
}

} // namespace

VoiceCopierInfo::VoiceCopierInfo() = default;

void VoiceCopierInfo::toRegistry() const
{
    const QString s = section();
    writeProfileInt(s, QStringLiteral("voice"), int(unsigned(voice)));
    writeProfileInt(s, QStringLiteral("copyvoice"), copyVoice ? 1 : 0);
    writeProfileInt(s, QStringLiteral("part"), part);
    writeProfileInt(s, QStringLiteral("copyname"), copyName ? 1 : 0);
    writeProfileInt(s, QStringLiteral("copyarp"), copyArp ? 1 : 0);
    writeProfileInt(s, QStringLiteral("copyfx"), copyFx ? 1 : 0);
    writeProfileInt(s, QStringLiteral("copyinsfx"), copyInsFx ? 1 : 0);
}

void VoiceCopierInfo::fromRegistry(Patch defaultVoice)
{
    const QString s = section();
    const int packed = readProfileInt(s, QStringLiteral("voice"), int(unsigned(defaultVoice)));
    // A value equal to the packed default takes defaultVoice itself; only a different one is
    // rebuilt from its packed form.
    voice = packed == int(unsigned(defaultVoice)) ? defaultVoice : Patch::fromPacked(unsigned(packed));
    // Switches default to on, and any stored value but 0 counts as on.
    copyVoice = readProfileInt(s, QStringLiteral("copyvoice"), 1) != 0;
    part = readProfileInt(s, QStringLiteral("part"), 0);
    copyName = readProfileInt(s, QStringLiteral("copyname"), 1) != 0;
    copyArp = readProfileInt(s, QStringLiteral("copyarp"), 1) != 0;
    copyFx = readProfileInt(s, QStringLiteral("copyfx"), 1) != 0;
    copyInsFx = readProfileInt(s, QStringLiteral("copyinsfx"), 1) != 0;
}
