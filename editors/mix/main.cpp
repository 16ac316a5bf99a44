/*
 * Runs Cortaly's program through runEditor() and returns its result as the exit code.
 */
#include "Cortaly.h"
#include "EditorMain.h"

int main(int argc, char** argv)
{
    return runEditor(argc, argv, Cortaly::program());
}
