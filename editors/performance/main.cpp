#include "EditorMain.h"
#include "Scenara.h"

int qInitResources_Scenara();

int main(int argc, char** argv)
{
    EditorProgram program;
    program.product = QStringLiteral("Scenara");
    program.imagePrefix = QStringLiteral("Scenara");
    program.imageFolder = QStringLiteral(":/Scenara/images");
    program.splash = QStringLiteral("Scenara:splash_mo.png");
    program.initResources = [] { return qInitResources_Scenara(); };
    program.createWindow = [](MidiDevice* device) -> MidiEditorWindow* { return new Scenara(device); };
    return runEditor(argc, argv, program);
}
