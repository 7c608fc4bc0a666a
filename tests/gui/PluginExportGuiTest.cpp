// End to end: the export plug-in, loaded by the fake drawing program in a process of its own,
// saves a real Illustrator drawing into Orvane's Import folder and starts the real program, which
// hands it to the running Orvane; the drawing is opened there.
#include "app/OrvaneApp.h"
#include "frame/cGui.h"
#include "platform/Paths.h"
#include "GuiTestUtil.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kIllustratorDrawing[] = "/usr/share/tcltk/tk8.6/images/logo.eps";

wxString ReadAll(const wxString& path)
{
    wxFFile f(path, "rb");
    wxString s;
    if (f.IsOpened())
        f.ReadAll(&s, wxConvISO8859_1);
    return s;
}

TEST(PluginExport, SendsTheDrawingToTheRunningProgram)
{
    if (!wxFileExists(kIllustratorDrawing))
        GTEST_SKIP() << "tk is not installed";
    // Nothing may queue a log window for the end of the test program.
    wxLogNull quiet;
    // A home folder with a blank and a double quote: the path must reach the program whole.
    char tmpl[] = "/tmp/orvane-gui-XXXXXX";
    wxString home = wxString(mkdtemp(tmpl)) + "/home \"quoted\" and blank";
    ASSERT_TRUE(wxMkdir(home, 0700));
    wxSetEnv("HOME", home);
    wxUnsetEnv("XDG_DATA_HOME");
    wxString exported = orvane::ImportDir() + "/illustrator.ai";

    OrvaneApp& app = wxGetApp();
    ASSERT_TRUE(app.CallOnInit());
    cDocument* doc = app.GetDocument();
    ASSERT_NE(doc, nullptr);
    guitest::Pump(300);

    wxSetEnv("ORVANE_BIN", ORVANE_BIN);
    pid_t child = fork();
    if (child == 0) {
        execl(ORVANE_FAKE_HOST, "orvane-fake-host", ORVANE_PLUGIN, kIllustratorDrawing, "0", (char*)nullptr);
        _exit(127);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    bool ended = false;
    guitest::Pump(20000, [&] { return ended = waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    wxUnsetEnv("ORVANE_BIN");
    ASSERT_TRUE(ended) << "the export did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the export reported a failure";

    EXPECT_EQ(ReadAll(exported), ReadAll(kIllustratorDrawing));
    guitest::Pump(20000, [&] { return doc->GetFileName() == exported; });
    EXPECT_EQ(doc->GetFileName(), exported);
    EXPECT_NE(doc->GetObjects(), nullptr) << "the drawing's paths are in the document";
    cGui* frame = dynamic_cast<cGui*>(wxWindow::FindWindowById(ID_MAINFRAME));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->GetTitle().EndsWith(exported)) << frame->GetTitle();

    frame->Close(true);
    guitest::Pump(500, [] { return wxWindow::FindWindowById(ID_MAINFRAME) == nullptr; });
    app.OnExit();
    // The home folder stays: the toolkit's own settings file may be written there at exit.
}

}
