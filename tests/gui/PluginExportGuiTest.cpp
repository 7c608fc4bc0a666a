// End to end: the export plug-in, loaded by the fake drawing program in a process of its own,
// saves a real Illustrator drawing into Orvane's Import folder and starts the real program, which
// hands it to the running Orvane; the drawing is opened there.
#include "app/OrvaneApp.h"
#include "frame/cGui.h"
#include "platform/Paths.h"
#include "GuiTestUtil.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/utils.h>


#include <csignal>
#include <string>
#include <vector>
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

// Runs the fake drawing program's export in a process of its own, with ORVANE_BIN naming the
// real program; pumps this program's events meanwhile. True when the export ended without an alert.
bool ExportThroughPlugin(const char* drawing)
{
    wxSetEnv("ORVANE_BIN", ORVANE_BIN);
    pid_t child = fork();
    if (child == 0) {
        execl(ORVANE_FAKE_HOST, "orvane-fake-host", ORVANE_PLUGIN, drawing, "0", (char*)nullptr);
        _exit(127);
    }
    wxUnsetEnv("ORVANE_BIN");
    if (child < 0)
        return false;
    int status = -1;
    bool ended = false;
    guitest::Pump(20000, [&] { return ended = waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A home folder with a blank and a double quote: the path must reach the program whole.
wxString UseQuotedHome()
{
    std::string tmpl = (wxFileName::GetTempDir() + "/orvane-gui-XXXXXX").ToStdString();
    wxString home = wxString(mkdtemp(&tmpl[0])) + "/home \"quoted\" and blank";
    wxMkdir(home, 0700);
    wxSetEnv("HOME", home);
    wxUnsetEnv("XDG_DATA_HOME");
    return home;
}

TEST(PluginExport, SendsTheDrawingToTheRunningProgram)
{
    if (!wxFileExists(kIllustratorDrawing))
        GTEST_SKIP() << "tk is not installed";
    // Nothing may queue a log window for the end of the test program.
    wxLogNull quiet;
    ASSERT_TRUE(wxDirExists(UseQuotedHome()));
    wxString exported = orvane::ImportDir() + "/illustrator.ai";

    OrvaneApp& app = wxGetApp();
    // A fresh user folder has no cutter: start-up offers to choose one, which is declined here.
    bool started = false;
    wxTEST_DIALOG(started = app.CallOnInit(), wxExpectModal<wxMessageDialog>(wxNO));
    ASSERT_TRUE(started);
    cDocument* doc = app.GetDocument();
    ASSERT_NE(doc, nullptr);
    guitest::Pump(300);

    EXPECT_TRUE(ExportThroughPlugin(kIllustratorDrawing)) << "the export reported a failure";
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

#ifdef ORVANE_HAVE_X11
// No Orvane runs: the plug-in starts the real program, which opens the exported drawing.
TEST(PluginExport, StartsTheProgramWithTheDrawing)
{
    if (!wxFileExists(kIllustratorDrawing))
        GTEST_SKIP() << "tk is not installed";
    wxLogNull quiet;
    UseQuotedHome();
    std::string exported = (orvane::ImportDir() + "/illustrator.ai").ToStdString(wxConvUTF8);
    ASSERT_TRUE(ExportThroughPlugin(kIllustratorDrawing)) << "the export reported a failure";

    guitest::TopWindow found;
    guitest::Pump(30000, [&] {
        for (const guitest::TopWindow& w : guitest::TopWindows())
            if (w.pid != getpid() && w.title.size() > exported.size() &&
                w.title.compare(w.title.size() - exported.size(), exported.size(), exported) == 0)
                found = w;
        return found.pid != 0;
    });
    ASSERT_NE(found.pid, 0) << "no Orvane window shows " << exported;
    EXPECT_EQ(found.title.rfind(kEditionText, 0), 0u) << found.title;
    kill(pid_t(found.pid), SIGKILL);
}
#endif

}
