#pragma once

#include "Patch.h"

#include <QString>

// The librarian's "Edit" hands a patch to its editor as a temporary file
// that holds the patch framed for the edit buffer, which does not say
// where the patch came from. The file's name does: it begins with "pe",
// then the slot's bank and program ("pe-3F08-005-..."), so that the editor
// shows that slot and stores there.
namespace HandOffFile {

// The start of a hand-off file's name for a patch of a slot (only "pe"
// for an invalid one).
QString prefix(Patch slot);
// The slot a hand-off file's name tells of, or an invalid patch.
Patch slotOf(const QString& path);
// Whether a path is one of the librarian's hand-off files: a temporary
// file, no file of the user's to open again later.
bool isHandOff(const QString& path);

} // namespace HandOffFile
