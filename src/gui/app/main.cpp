/*
 * Hands the program's arguments to wxEntry, which creates OrvaneApp and runs it.
 */
#include "app/OrvaneApp.h"

wxIMPLEMENT_APP_NO_MAIN(OrvaneApp);

int main(int argc, char** argv)
{
    return wxEntry(argc, argv);
}
