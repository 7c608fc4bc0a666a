// Entry of the headless test programs: wxWidgets' base library, the zip handler of the virtual
// file system, the bundled resources of the build tree, a private HOME and a private temporary
// folder.
#include "TestEnv.h"
#include "device/cPort.h"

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
    // What the tests leave in the temporary folder (the file port's jobs among it) goes into one
    // folder of this run, removed at its end.
    wxSetEnv("TMPDIR", testenv::MakeTempDir("orvane-run"));
    testenv::UseFreshHome();
    // The file port's jobs are read from its temporary files.
    cPort::UseTemporaryFiles(true);
    return RUN_ALL_TESTS();
}
