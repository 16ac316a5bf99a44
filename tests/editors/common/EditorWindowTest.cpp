/*
 * One table ties each editor's name to its program; the list of kinds and the lookup that builds a
 * window both read it, so a listed name is always found.
 */
#include "EditorWindowTest.h"
#include "Cortaly.h"
#include "EditorMain.h"
#include "Regalt.h"
#include "Scenara.h"
#include "Sonavel.h"
#include "Tambrel.h"

#include <cstring>

namespace {

struct Program {
    const char* name;
    EditorProgram (*program)();
};

// The order counts: tests pick editors by position, as allEditors().at(2) for Scenara.
const Program programs[] = {
    {"Sonavel", &Sonavel::program}, {"Tambrel", &Tambrel::program}, {"Scenara", &Scenara::program},
    {"Regalt", &Regalt::program},   {"Cortaly", &Cortaly::program},
};

} // namespace

const QList<EditorKind>& allEditors()
{
    static const QList<EditorKind> kinds = [] {
        QList<EditorKind> out;
        for (const Program& p : programs)
            out << EditorKind{p.name};
        return out;
    }();
    return kinds;
}

EditorWindow* EditorKind::create(MidiDevice* device) const
{
    for (const Program& p : programs) {
        if (std::strcmp(p.name, name))
            continue;
        const EditorProgram program = p.program();
        program.initResources();
        // The fixtures take ownership of this window; a window of another type gives null, as an
        // unknown name does.
        return dynamic_cast<EditorWindow*>(program.createWindow(device));
    }
    return nullptr;
}
