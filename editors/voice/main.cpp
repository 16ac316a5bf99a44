/*
 * Runs Sonavel's program through runEditor() and returns its result as the exit code.
 */
#include "EditorMain.h"
#include "Sonavel.h"

int main(int argc, char** argv)
{
    return runEditor(argc, argv, Sonavel::program());
}
