#include "app/OrvaneApp.h"
#include "frame/cGui.h"
#include "settings/cXmlStore.h"
#include "GuiTestUtil.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/filefn.h>
#include <wx/file.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

wxString ReadKey(const wxString& config, const wxString& key)
{
    cXmlStore st;
    if (!st.LoadFile(config))
        return "<no file>";
    return st.GetValue(key);
}

// The whole life of the program in one test: start-up, a second start handing over a file,
// and shut-down storing the frame's geometry.
TEST(StartUp, RunsHandsOverASecondStartAndStoresTheFrameOnClose)
{
    wxString data = guitest::FreshHome();
    OrvaneApp& app = wxGetApp();
    // A fresh user folder has no cutter: start-up offers to choose one, which is declined here.
    bool started = false;
    wxTEST_DIALOG(started = app.CallOnInit(), wxExpectModal<wxMessageDialog>(wxNO));
    ASSERT_TRUE(started);
    cDocument* doc = app.GetDocument();
    ASSERT_NE(doc, nullptr);

    wxWindow* w = wxWindow::FindWindowById(ID_MAINFRAME);
    ASSERT_NE(w, nullptr);
    cGui* frame = dynamic_cast<cGui*>(w);
    ASSERT_NE(frame, nullptr);
    guitest::Pump(300);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(frame->GetTitle().StartsWith(kEditionText));
    EXPECT_FALSE(doc->IsBusy());
    for (const char* sub : {"/Import", "/Spool", "/Ready"})
        EXPECT_TRUE(wxDirExists(data + sub)) << sub;
    EXPECT_TRUE(wxFileExists(data + "/config.xml"));

    // A second start with a file hands it to this program and ends at once.
    wxString file = data + "/Import/handed over.eps";
    {
        wxFile f(file, wxFile::write);
        f.Write("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n0 0 0 1 k\n0 0 m\n10 0 l\n10 10 l\n0 0 l\nf\n");
    }
    pid_t child = fork();
    if (child == 0) {
        wxString exe = ORVANE_BIN;
        execl(exe.fn_str(), "orvane", (data + "/Import/handed").fn_str().data(), "over.eps", (char*)nullptr);
        _exit(127);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    bool ended = false;
    guitest::Pump(15000, [&] { return ended = waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the second start did not end";
    // Scripts judge the launch by the status: a successful hand-over is a success.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    guitest::Pump(5000, [&] { return doc->GetFileName() == file; });
    EXPECT_EQ(doc->GetFileName(), file);

    // A request that arrives while an import or a cut holds the document waits for it.
    wxString second = data + "/Import/second.eps";
    {
        wxFile f(second, wxFile::write);
        f.Write("%!PS-Adobe-3.0 EPSF-3.0\n0 0 0 1 k\n0 0 m\n20 0 l\n20 20 l\n0 0 l\nf\n");
    }
    doc->SetBusy(true);
    app.HandleRequest(second);
    guitest::Pump(500);
    EXPECT_EQ(doc->GetFileName(), file);
    doc->SetBusy(false);
    guitest::Pump(5000, [&] { return doc->GetFileName() == second; });
    EXPECT_EQ(doc->GetFileName(), second);

    // Closing stores the geometry in config.xml.
    frame->SetSize(37, 41, 700, 500);
    guitest::Pump(300);
    wxRect r = frame->GetRect();
    frame->Close(true);
    guitest::Pump(500, [] { return wxWindow::FindWindowById(ID_MAINFRAME) == nullptr; });
    wxString config = data + "/config.xml";
    EXPECT_EQ(ReadKey(config, "XPos"), wxString::Format("%d", r.x));
    EXPECT_EQ(ReadKey(config, "YPos"), wxString::Format("%d", r.y));
    EXPECT_EQ(ReadKey(config, "XSize"), wxString::Format("%d", r.width));
    EXPECT_EQ(ReadKey(config, "YSize"), wxString::Format("%d", r.height));
    EXPECT_NE(ReadKey(config, "LayoutPerspective"), "");
    EXPECT_NE(ReadKey(config, "PassMarkSize"), "");
    app.OnExit();
    EXPECT_NE(access(OrvaneApp::RequestService(data).fn_str(), F_OK), 0);
}

}
