#include "EditorWindowTest.h"
#include "Cortaly.h"
#include "Regalt.h"
#include "Scenara.h"
#include "Sonavel.h"
#include "Tambrel.h"

#include <cstring>

EditorWindow* EditorKind::create(MidiDevice* device) const
{
    if (!std::strcmp(name, "Sonavel"))
        return new Sonavel(device);
    if (!std::strcmp(name, "Tambrel"))
        return new Tambrel(device);
    if (!std::strcmp(name, "Scenara"))
        return new Scenara(device);
    if (!std::strcmp(name, "Regalt"))
        return new Regalt(device);
    if (!std::strcmp(name, "Cortaly"))
        return new Cortaly(device);
    return nullptr;
}
