/*
 * Builds the fixed folder tree of a library document in its constructor, filling each folder with
 * its bank sets before appending it.
 */
#include "VantorelLibrary.h"

MoAll_Library::MoAll_Library(MidiDevice* device) : LibraryFolder(device, QString::fromLatin1(DocumentName))
{
    // The folder pointers are local, so appendChild is what ties each folder to the tree.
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

MoAll_Library::~MoAll_Library() = default;
