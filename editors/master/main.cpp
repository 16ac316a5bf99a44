/*
 * Hands the command line to runEditor together with the Regalt program.
 */
#include "EditorMain.h"
#include "Regalt.h"

int main(int argc, char** argv)
{
    return runEditor(argc, argv, Regalt::program());
}
