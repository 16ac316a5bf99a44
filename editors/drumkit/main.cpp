#include "EditorMain.h"
#include "Tambrel.h"

int qInitResources_Tambrel();

int main(int argc, char** argv)
{
    return runEditor(argc, argv,
        EditorProgram::named(QStringLiteral("Tambrel"), &qInitResources_Tambrel, [](MidiDevice* device) -> MidiEditorWindow* { return new Tambrel(device); }));
}
