#include "EditorMain.h"
#include "Scenara.h"

int qInitResources_Scenara();

int main(int argc, char** argv)
{
    return runEditor(argc, argv,
        EditorProgram::named(QStringLiteral("Scenara"), &qInitResources_Scenara, [](MidiDevice* device) -> MidiEditorWindow* { return new Scenara(device); }));
}
