// Where the file dialogs start from a stored path, and the file a typed name is saved under.
#include "fileio/DialogPaths.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace {

TEST(DialogPaths, AStoredPathGivesAFolderAndANameApart)
{
    const wxString dir = testenv::MakeTempDir("orvane-dialog-paths");
    wxFileName::Mkdir(dir + "/jobs", 0700, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(testenv::WriteFile((dir + "/jobs/van.ov").ToStdString(), "x"));
    const wxString home = wxGetHomeDir();
    struct Case {
        wxString stored, folder, name;
    } cases[] = {
        {"", "", ""},
        {dir + "/jobs", dir + "/jobs", ""},
        {dir + "/jobs/", dir + "/jobs", ""},
        {dir + "/jobs/van.ov", dir + "/jobs", "van.ov"},
        // A file gone since: its folder, no name.
        {dir + "/jobs/gone.ov", dir + "/jobs", ""},
        // Its folder gone too: what is left of the path.
        {dir + "/jobs/old/older/van.ov", dir + "/jobs", ""},
        {dir + "/jobs/./../jobs/van.ov", dir + "/jobs", "van.ov"},
        {"/", "/", ""},
        {"~", home, ""},
    };
    for (const Case& c : cases) {
        const orvane::DialogStart s = orvane::DialogStartFor(c.stored);
        EXPECT_EQ(s.folder, c.folder) << c.stored;
        EXPECT_EQ(s.name, c.name) << c.stored;
        EXPECT_FALSE(s.name.Contains("/")) << c.stored;
    }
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
