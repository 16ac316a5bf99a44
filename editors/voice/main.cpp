#include "EditorMain.h"
#include "Sonavel.h"

int qInitResources_Sonavel();

int main(int argc, char** argv)
{
    EditorProgram program;
    program.product = QStringLiteral("Sonavel");
    program.imagePrefix = QStringLiteral("Sonavel");
    program.imageFolder = QStringLiteral(":/Sonavel/images");
    program.splash = QStringLiteral("Sonavel:splash_mo.png");
    program.initResources = [] { return qInitResources_Sonavel(); };
    program.createWindow = [](MidiDevice* device) -> MidiEditorWindow* { return new Sonavel(device); };
    return runEditor(argc, argv, program);
}
