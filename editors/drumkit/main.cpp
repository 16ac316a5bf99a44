#include "EditorMain.h"
#include "Tambrel.h"

int qInitResources_Tambrel();

int main(int argc, char** argv)
{
    EditorProgram program;
    program.product = QStringLiteral("Tambrel");
    program.imagePrefix = QStringLiteral("Tambrel");
    program.imageFolder = QStringLiteral(":/Tambrel/images");
    program.splash = QStringLiteral("Tambrel:splash_mo.png");
    program.initResources = [] { return qInitResources_Tambrel(); };
    program.createWindow = [](MidiDevice* device) -> MidiEditorWindow* { return new Tambrel(device); };
    return runEditor(argc, argv, program);
}
