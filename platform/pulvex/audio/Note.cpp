#include "Note.h"

#include "ItemList.h"

QString Note::name(int note)
{
    // One naming for every key shown anywhere in the programs.
    return ItemList::noteName(note);
}
