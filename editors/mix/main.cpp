#include "Cortaly.h"
#include "EditorMain.h"

int qInitResources_Cortaly();

int main(int argc, char** argv)
{
    EditorProgram program;
    program.product = QStringLiteral("Cortaly");
    program.imagePrefix = QStringLiteral("Cortaly");
    program.imageFolder = QStringLiteral(":/Cortaly/images");
    program.splash = QStringLiteral("Cortaly:splash_mo.png");
    program.initResources = [] { return qInitResources_Cortaly(); };
    program.createWindow = [](MidiDevice* device) -> MidiEditorWindow* { return new Cortaly(device); };
    return runEditor(argc, argv, program);
}
