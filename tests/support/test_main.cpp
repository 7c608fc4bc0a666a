// Entry of the headless test programs: wxWidgets' base library, the zip handler of the virtual
// file system, the bundled resources of the build tree and a private HOME.
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    wxLog::EnableLogging(false);
    wxFileSystem::AddHandler(new wxArchiveFSHandler());
    wxString res = testenv::ResourcesDir();
    wxSetEnv("ORVANE_BUNDLE_DIR", res.BeforeLast('/'));
    testenv::UseFreshHome();
    return RUN_ALL_TESTS();
}
