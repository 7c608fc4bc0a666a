// Entry of the plug-in tests. The plug-in starts wxWidgets' base library inside its host and,
// like the real drawing program's plug-ins, never stops it; the host cleans up when it ends.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    if (wxAppConsole::GetInstance())
        wxEntryCleanup();
    return rc;
}
