// Files handed to Orvane by second starts of the real program and by the export plug-in: while
// the first start's question is open they wait, a program that does not answer ends the second
// start within its limit, and a file that cannot be opened is named with the reason.
#include "app/OrvaneApp.h"
#include "frame/ColorToolBar.h"
#include "frame/cGui.h"
#include "GuiTestUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <wx/aui/aui.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/testing.h>

#include <csignal>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bool EndsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string ReadText(const std::string& path)
{
    wxFFile f(path, "rb");
    wxString s;
    if (f.IsOpened())
        f.ReadAll(&s);
    return s.ToStdString();
}

// A small drawing in the user's data folder.
std::string WriteDrawing(const wxString& data, const std::string& name, int size)
{
    std::string path = (data + "/").ToStdString() + name;
    wxFFile f(path, "wb");
    EXPECT_TRUE(f.IsOpened()) << path;
    if (f.IsOpened())
        f.Write(wxString::Format("%%!PS-Adobe-3.0 EPSF-3.0\n0 0 0 1 k\n0 0 m\n%d 0 l\n%d %d l\n0 0 l\nf\n", size, size,
                             size));
    return path;
}

// The real program, started in the user folder of this test, on a display of its own.
class RealProgram : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(screen.Name().empty()) << "no X server for the started programs"; }
    void TearDown() override { guitest::Kill(first); }

    pid_t Start(const std::vector<std::string>& argv, const std::string& errors = std::string())
    {
        return guitest::Spawn(argv, errors, {screen.Env(), std::string("ORVANE_BIN=") + ORVANE_BIN});
    }
    // Starts the first program and waits for its main window.
    void StartFirst()
    {
        first = Start({ORVANE_BIN});
        ASSERT_GT(first, 0);
        frame = guitest::WaitForTopWindow(screen.Name(), first,
                                          [](const std::string& t) { return t.rfind(kEditionText, 0) == 0; }, 30000);
        ASSERT_NE(frame.pid, 0) << "the first program shows no window";
    }
    guitest::TopWindow Question()
    {
        return guitest::WaitForTopWindow(screen.Name(), first, [](const std::string& t) { return t == "Orvane"; },
                                         20000);
    }
    // The first program's main window title now.
    std::string Title() const
    {
        for (const guitest::TopWindow& w : guitest::TopWindows(screen.Name()))
            if (w.window == frame.window)
                return w.title;
        return std::string();
    }
    bool Alive() const
    {
        int status;
        return waitpid(first, &status, WNOHANG) == 0;
    }

    guitest::OtherDisplay screen;
    pid_t first = -1;
    guitest::TopWindow frame;
};

// The first start asks for a cutter before its main loop runs. Files handed over meanwhile, by
// second starts 0.4 s apart or by exports from the drawing program 0.3 s apart, wait until the
// question is answered and are opened then, one after the other.
class QuestionOpen : public RealProgram, public testing::WithParamInterface<int> {};

TEST_P(QuestionOpen, SecondStartsWaitUntilTheQuestionIsAnswered)
{
#ifndef ORVANE_HAVE_X11
    GTEST_SKIP() << "no X11 to find the program's windows";
#endif
    const int count = GetParam();
    wxString data = guitest::FreshHome();
    StartFirst();
    guitest::TopWindow question = Question();
    ASSERT_NE(question.pid, 0) << "no first-start question";

    std::vector<std::string> files;
    std::vector<pid_t> starts;
    for (int i = 0; i < count; ++i) {
        files.push_back(WriteDrawing(data, "handed " + std::to_string(i) + ".eps", 10 + i));
        starts.push_back(Start({ORVANE_BIN, files.back()}));
        guitest::Pump(400);
    }
    for (int i = 0; i < count; ++i) {
        int status = -1;
        ASSERT_TRUE(guitest::WaitForExit(starts[size_t(i)], 15000, &status)) << "second start " << i << " hangs";
        ASSERT_TRUE(WIFEXITED(status)) << "second start " << i;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "second start " << i << ": the running program took the file";
    }
    guitest::Pump(1500);
    ASSERT_TRUE(Alive()) << "the first program died while its question was open";
    EXPECT_EQ(Title(), kEditionText) << "nothing is opened under the question";

    ASSERT_TRUE(guitest::PressKeyIn(screen.Name(), question, "Escape"));
    guitest::Pump(20000, [&] { return EndsWith(Title(), files.back()); });
    EXPECT_TRUE(EndsWith(Title(), files.back())) << Title();
    EXPECT_TRUE(Alive());
}

INSTANTIATE_TEST_SUITE_P(HandOver, QuestionOpen, testing::Values(2, 3),
                         [](const auto& info) { return std::to_string(info.param) + "SecondStarts"; });

// Three exports from the drawing program while the question is open: each export learns that
// the running program took the drawing, which opens once the question is answered.
TEST_F(RealProgram, ThreeExportsDuringTheFirstStartQuestion)
{
#ifndef ORVANE_HAVE_X11
    GTEST_SKIP() << "no X11 to find the program's windows";
#endif
    wxString data = guitest::FreshHome();
    StartFirst();
    guitest::TopWindow question = Question();
    ASSERT_NE(question.pid, 0) << "no first-start question";
    std::string drawing = WriteDrawing(data, "drawing.eps", 20);

    std::vector<pid_t> exports;
    for (int i = 0; i < 3; ++i) {
        exports.push_back(Start({ORVANE_FAKE_HOST, ORVANE_PLUGIN, drawing, "0"}));
        guitest::Pump(300);
    }
    for (int i = 0; i < 3; ++i) {
        int status = -1;
        ASSERT_TRUE(guitest::WaitForExit(exports[size_t(i)], 40000, &status)) << "export " << i << " hangs";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "export " << i << " alerted";
    }
    guitest::Pump(1000);
    ASSERT_TRUE(Alive()) << "the first program died while its question was open";
    EXPECT_EQ(Title(), kEditionText);

    ASSERT_TRUE(guitest::PressKeyIn(screen.Name(), question, "Escape"));
    const std::string exported = (data + "/Import/illustrator.ai").ToStdString();
    guitest::Pump(20000, [&] { return EndsWith(Title(), exported); });
    EXPECT_TRUE(EndsWith(Title(), exported)) << Title();
    EXPECT_TRUE(Alive());
}

// A running program that is stopped never answers: a second start gives up within its 10 s with
// a non-zero status and says why, and an export through the plug-in alerts instead of reporting
// success.
TEST_F(RealProgram, ASecondStartAgainstAStoppedProgramEndsWithinItsLimit)
{
#ifndef ORVANE_HAVE_X11
    GTEST_SKIP() << "no X11 to find the program's windows";
#endif
    wxString data = guitest::WriteConfigKeys("<Manufacturer>Generic</Manufacturer>"
                                             "<PlotterName>HP-GL cutter 600 mm</PlotterName>");
    StartFirst();
    std::string file = WriteDrawing(data, "late.eps", 10);
    ASSERT_EQ(kill(first, SIGSTOP), 0);

    std::string errors = (data + "/second-start.txt").ToStdString();
    pid_t second = Start({ORVANE_BIN, file}, errors);
    int status = -1;
    // Well beyond the limit, so that only a start that waits for ever fails here.
    ASSERT_TRUE(guitest::WaitForExit(second, 25000, &status)) << "the second start waits for ever";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadText(errors).find("did not answer within 10 seconds"), std::string::npos) << ReadText(errors);

    std::string alerts = (data + "/export.txt").ToStdString();
    pid_t exporter = Start({ORVANE_FAKE_HOST, ORVANE_PLUGIN, file, "0"}, alerts);
    ASSERT_TRUE(guitest::WaitForExit(exporter, 40000, &status)) << "the export waits for ever";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "the export reported success";
    EXPECT_NE(ReadText(alerts).find("did not take it"), std::string::npos) << ReadText(alerts);

    ASSERT_EQ(kill(first, SIGCONT), 0);
    EXPECT_TRUE(Alive());
}

// A file name that is no UTF-8 (an old Latin-1 name) opens when the program starts with it, and
// when a second start hands one over.
TEST_F(RealProgram, FileNamesThatAreNoUtf8OpenAtStartAndWhenHandedOver)
{
#ifndef ORVANE_HAVE_X11
    GTEST_SKIP() << "no X11 to find the program's windows";
#endif
    wxString data = guitest::WriteConfigKeys("<Manufacturer>Generic</Manufacturer>"
                                             "<PlotterName>HP-GL cutter 600 mm</PlotterName>");
    const std::string folder = data.ToStdString();
    const std::string cafe = folder + "/caf\xe9.plt", gruen = folder + "/gr\xfcn.plt";
    for (const std::string& f : {cafe, gruen}) {
        std::ofstream out(f, std::ios::binary);
        out << "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU;";
    }
    first = Start({ORVANE_BIN, cafe});
    ASSERT_GT(first, 0);
    frame = guitest::WaitForTopWindow(screen.Name(), first,
                                      [](const std::string& t) { return t.rfind(kEditionText, 0) == 0; }, 30000);
    ASSERT_NE(frame.pid, 0) << "the program shows no window";
    guitest::Pump(20000, [&] { return Title().find("caf") != std::string::npos; });
    EXPECT_NE(Title().find("caf"), std::string::npos) << Title();
    EXPECT_TRUE(EndsWith(Title(), ".plt")) << Title();

    pid_t second = Start({ORVANE_BIN, gruen});
    int status = -1;
    ASSERT_TRUE(guitest::WaitForExit(second, 20000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    guitest::Pump(20000, [&] { return Title().find("gr") != std::string::npos; });
    EXPECT_NE(Title().find("gr"), std::string::npos) << Title();
    EXPECT_TRUE(Alive());
}

// "orvane missing.svg": the window is built as for a start without a file, and says which file
// could not be opened and why; a hand-over of such a file says the same and keeps the drawing.
TEST(StartUp, AFileThatCannotBeOpenedIsNamedAndTheWindowIsBuilt)
{
    wxString data = guitest::WriteConfigKeys("<Manufacturer>Generic</Manufacturer>"
                                             "<PlotterName>HP-GL cutter 600 mm</PlotterName>");
    const std::string missing = (data + "/no such drawing.svg").ToStdString();
    OrvaneApp& app = wxGetApp();
    char name[] = "orvane";
    std::vector<char> path(missing.begin(), missing.end());
    path.push_back(0);
    char* args[] = {name, path.data(), nullptr};
    app.argc = 2;
    app.argv.Init(2, args);
    bool started = false;
    wxTEST_DIALOG(started = app.CallOnInit(), guitest::ExpectMessage("cannot be opened:\n" + missing));
    app.argc = 1;
    app.argv.Init(1, args);
    ASSERT_TRUE(started);

    cGui* frame = dynamic_cast<cGui*>(wxWindow::FindWindowById(ID_MAINFRAME));
    ASSERT_NE(frame, nullptr);
    guitest::Pump(300);
    EXPECT_EQ(frame->GetTitle(), kEditionText);
    wxStatusBar* status = dynamic_cast<wxStatusBar*>(wxWindow::FindWindowById(ID_STATUSBAR, frame));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->GetStatusText(0).StartsWith("Generic - HP-GL cutter 600 mm")) << status->GetStatusText(0);
    EXPECT_GT(frame->GetContextToolBar()->GetToolCount(), 0u);
    EXPECT_GT(app.GetDocument()->GetColourCount(), 0) << "the start document is open";
    EXPECT_GT(frame->GetColorToolBar()->GetToolCount(), 0u);

    // Handed over by a second start: named with the reason, the drawing stays.
    wxString before = app.GetDocument()->GetFileName();
    const std::string folder = data.ToStdString();
    wxTEST_DIALOG(app.HandleRequest(missing); guitest::Pump(1000),
                  guitest::ExpectMessage("cannot be opened:\n" + missing + "\n\nNo such file or directory"));
    wxTEST_DIALOG(app.HandleRequest(folder); guitest::Pump(1000), guitest::ExpectMessage("It is a folder"));
    EXPECT_EQ(app.GetDocument()->GetFileName(), before);
    EXPECT_EQ(frame->GetTitle(), kEditionText);

    frame->Close(true);
    guitest::Pump(500, [] { return wxWindow::FindWindowById(ID_MAINFRAME) == nullptr; });
    app.OnExit();
}

}

namespace {

// A drawing changed, then File > Quit: while its question about the changes stands, a second start
// of the program hands a file over. The second start is told the file was taken only when it is
// opened: the program answers "Don't save" by opening the file handed over, and stays.
TEST(HandOverDuringQuit, TheFileHandedOverOpensOnceTheQuestionIsAnswered)
{
    guitest::AssertsFailTheTest asserts;
    const wxString data = guitest::WriteConfigKeys("<Manufacturer>Generic</Manufacturer>"
                                                   "<PlotterName>HP-GL cutter 600 mm</PlotterName>");
    const std::string van = (data + "/van.svg").ToStdString(), logo = (data + "/logo.pdf").ToStdString();
    ASSERT_TRUE(wxCopyFile(wxString(ORVANE_TEST_FIXTURES) + "/svg/letters-colours.svg", van));
    ASSERT_TRUE(wxCopyFile(wxString(ORVANE_TEST_FIXTURES) + "/pdf/triangle.pdf", logo));
    OrvaneApp& app = wxGetApp();
    ASSERT_TRUE(app.CallOnInit());
    cGui* frame = dynamic_cast<cGui*>(wxWindow::FindWindowById(ID_MAINFRAME));
    ASSERT_NE(frame, nullptr);
    cDocument* doc = frame->GetDocument();
    ASSERT_EQ(doc->OpenFile(van), 1);
    doc->RotateQuarterCommand();
    frame->RefreshAll();
    ASSERT_TRUE(doc->HasUnsavedEdits());

    // The question is shown as the user sees it; the second start comes while it stands, and the
    // user answers "Don't save" after that.
    int questions = 0, status = -1;
    bool secondEnded = false;
    struct Question : wxModalDialogHook {
        std::function<void(wxMessageDialog*)> act;
        int Enter(wxDialog* d) override
        {
            if (auto* box = dynamic_cast<wxMessageDialog*>(d))
                if (box->GetMessage().StartsWith("Save the changes"))
                    box->CallAfter([this, box] { act(box); });
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } question;
    question.act = [&](wxMessageDialog* box) {
        ++questions;
        const pid_t second = guitest::Spawn({ORVANE_BIN, logo});
        secondEnded = guitest::WaitForExit(second, 20000, &status);
        if (!secondEnded)
            guitest::Kill(second);
        // "Don't save", as its button answers.
        if (auto respond = reinterpret_cast<void (*)(void*, int)>(dlsym(RTLD_DEFAULT, "gtk_dialog_response")))
            respond(box->GetHandle(), -9);
    };
    question.Register();
    wxCommandEvent quit(wxEVT_MENU, ID_QUIT);
    quit.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(quit);
    question.Unregister();
    ASSERT_EQ(questions, 1);
    ASSERT_TRUE(secondEnded) << "the second start hangs";
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) {
        // Taken: the program stays and opens it.
        guitest::Pump(20000, [&] {
            cGui* f = dynamic_cast<cGui*>(wxWindow::FindWindowById(ID_MAINFRAME));
            return !f || f->GetDocument()->GetFileName() == wxString(logo);
        });
        frame = dynamic_cast<cGui*>(wxWindow::FindWindowById(ID_MAINFRAME));
        ASSERT_NE(frame, nullptr) << "the second start was told the file was taken, and the program ended";
        EXPECT_EQ(frame->GetDocument()->GetFileName(), wxString(logo));
        EXPECT_TRUE(frame->GetTitle().EndsWith(logo)) << frame->GetTitle();
        EXPECT_FALSE(frame->GetDocument()->HasUnsavedEdits());
    }
    // Quit again: nothing to ask, the window goes. A file handed over while the program ends is not
    // taken, and the second start says so.
    frame->GetEventHandler()->ProcessEvent(quit);
    guitest::Pump(5000, [] { return wxWindow::FindWindowById(ID_MAINFRAME) == nullptr; });
    ASSERT_EQ(wxWindow::FindWindowById(ID_MAINFRAME), nullptr) << "the program stays";
    const std::string said = (data + "/second.txt").ToStdString();
    const pid_t late = guitest::Spawn({ORVANE_BIN, van}, said);
    ASSERT_TRUE(guitest::WaitForExit(late, 20000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "told the file was taken by a program that ends";
    EXPECT_NE(ReadText(said).find("did not take " + van), std::string::npos) << ReadText(said);
    app.OnExit();
}

}  // namespace
