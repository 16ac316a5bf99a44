/*
 * Runs Scenara's program through runEditor() and returns its result as the exit code.
 */
#include "EditorMain.h"
#include "Scenara.h"

int main(int argc, char** argv)
{
    return runEditor(argc, argv, Scenara::program());
}
