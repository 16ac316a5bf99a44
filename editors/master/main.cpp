#include "EditorMain.h"
#include "Regalt.h"

int qInitResources_Regalt();

int main(int argc, char** argv)
{
    return runEditor(argc, argv,
        EditorProgram::named(QStringLiteral("Regalt"), &qInitResources_Regalt, [](MidiDevice* device) -> MidiEditorWindow* { return new Regalt(device); }));
}
