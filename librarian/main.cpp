/*
 * Starts the librarian with no replacements for the platform's parts.
 */
#include "QuorvelMain.h"

int main(int argc, char** argv)
{
    return runLibrarian(argc, argv);
}
