// Where the file dialogs start from a stored path, and the file a typed name is saved under.
#include "fileio/DialogPaths.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace {

TEST(DialogPaths, AStoredPathGivesTheFolderThatIsThere)
{
    const wxString dir = testenv::MakeTempDir("orvane-dialog-paths");
    wxFileName::Mkdir(dir + "/jobs", 0700, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(testenv::WriteFile((dir + "/jobs/van.ov").ToStdString(), "x"));
    struct Case {
        wxString stored, folder;
    } cases[] = {
        {"", ""},
        {dir + "/jobs", dir + "/jobs"},
        {dir + "/jobs/", dir + "/jobs"},
        {dir + "/jobs/van.ov", dir + "/jobs"},
        // A file gone since: its folder.
        {dir + "/jobs/gone.ov", dir + "/jobs"},
        // Its folder gone too: what is left of the path.
        {dir + "/jobs/old/older/van.ov", dir + "/jobs"},
        {dir + "/jobs/./../jobs/van.ov", dir + "/jobs"},
        {"/", "/"},
        {"/van.ov", "/"},
        {"~", wxGetHomeDir()},
        {"~/", wxGetHomeDir()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orvane::DialogFolderFor(c.stored), c.folder) << c.stored;
}

TEST(DialogPaths, ASavedDrawingAlwaysHasOurEnding)
{
    EXPECT_EQ(orvane::DrawingFilePath("/jobs/other"), "/jobs/other.ov");
    EXPECT_EQ(orvane::DrawingFilePath("/jobs/other.ov"), "/jobs/other.ov");
    EXPECT_EQ(orvane::DrawingFilePath("/jobs/OTHER.OV"), "/jobs/OTHER.OV");
    EXPECT_EQ(orvane::DrawingFilePath("/jobs/other.svg"), "/jobs/other.svg.ov");
    EXPECT_EQ(orvane::DrawingFilePath("/jobs/other.o"), "/jobs/other.o.ov");
}

}  // namespace
