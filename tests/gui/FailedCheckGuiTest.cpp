// A failed check of the toolkit's in the program as it is shipped: written to the log, and the
// program goes on with the drawing, where the toolkit's own box would offer to stop it at once.
#include "app/OrvaneApp.h"
#include "frame/cGui.h"
#include "CutterFrameTest.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace failedcheck {

// The program started as the user starts it, with a drawing; a check of the toolkit's fails (a file
// name that holds a folder, as the open dialog once gave it), and the program carries on: the
// drawing is still there and the window closes as always.
int RunAsTheProgram()
{
    OrvaneApp& app = wxGetApp();
    if (!app.CallOnInit())
        return 2;
    cGui* frame = guitest::TopWindowOf<cGui>();
    if (!frame || frame->GetDocument()->OpenFile(guitest::Fixture("pdf/triangle.pdf")) != 1)
        return 3;
    guitest::Pump(300);
    wxFileName named;
    named.Assign("/folder", "/folder/drawing.ov");
    guitest::Pump(300);
    const bool kept = frame->GetDocument()->GetObjects() != nullptr;
    std::fprintf(stderr, "went on with the drawing: %s\n", kept ? "yes" : "no");
    std::fflush(stderr);
    frame->Close(true);
    guitest::Pump(3000, [] { return guitest::TopWindowOf<cGui>() == nullptr; });
    app.OnExit();
    return kept ? 0 : 4;
}

}  // namespace failedcheck

namespace {

TEST(FailedCheck, TheProgramWritesItToTheLogAndGoesOn)
{
    guitest::OtherDisplay screen;
    ASSERT_FALSE(screen.Name().empty()) << "no X server for the started program";
    const wxString data = guitest::WriteConfigKeys("<Manufacturer>Generic</Manufacturer>"
                                                   "<PlotterName>HP-GL cutter 600 mm</PlotterName>");
    char self[4096] = {0};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string log = (data + "/stderr.txt").ToStdString();
    const pid_t program = guitest::Spawn({self}, log, {screen.Env(), "ORVANE_TEST_FAILED_CHECK=1"});
    ASSERT_GT(program, 0);
    int status = -1;
    const bool ended = guitest::WaitForExit(program, 60000, &status);
    if (!ended)
        guitest::Kill(program);
    ASSERT_TRUE(ended) << "the program stopped at the failed check";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string said = guitest::ReadBytes(log);
    EXPECT_NE(said.find("Orvane: a check failed in "), std::string::npos) << said;
    EXPECT_NE(said.find("the file name shouldn't contain the path"), std::string::npos) << said;
    EXPECT_NE(said.find("went on with the drawing: yes"), std::string::npos) << said;
}

}  // namespace
