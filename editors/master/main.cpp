#include "EditorMain.h"
#include "Regalt.h"

int qInitResources_Regalt();

int main(int argc, char** argv)
{
    EditorProgram program;
    program.product = QStringLiteral("Regalt");
    program.imagePrefix = QStringLiteral("Regalt");
    program.imageFolder = QStringLiteral(":/Regalt/images");
    program.splash = QStringLiteral("Regalt:splash_mo.png");
    program.initResources = [] { return qInitResources_Regalt(); };
    program.createWindow = [](MidiDevice* device) -> MidiEditorWindow* { return new Regalt(device); };
    return runEditor(argc, argv, program);
}
