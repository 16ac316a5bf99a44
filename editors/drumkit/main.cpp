/*
 * Runs the drum kit editor and returns runEditor's result as the exit code.
 */
#include "EditorMain.h"
#include "Tambrel.h"

int main(int argc, char** argv)
{
    return runEditor(argc, argv, Tambrel::program());
}
