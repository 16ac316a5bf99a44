#include "EditorMain.h"
#include "Sonavel.h"

int qInitResources_Sonavel();

int main(int argc, char** argv)
{
    return runEditor(argc, argv,
        EditorProgram::named(QStringLiteral("Sonavel"), &qInitResources_Sonavel, [](MidiDevice* device) -> MidiEditorWindow* { return new Sonavel(device); }));
}
