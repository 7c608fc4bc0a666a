// A file handed over by a second start of the program while the drawing is being saved: while the
// question about unsaved changes stands (File > Quit), while the save dialog stands (File > Save as,
// or the question's Save for a drawing of another format) and while the box that asks before a job
// is replaced stands, each answered every way. The save writes the drawing it was asked to write,
// whatever arrives meanwhile; the file handed over waits until the save and its questions are over,
// and opens then (the second start was told it was taken). The drawing is large, so that its save
// takes long enough for anything waiting to come in the middle of it, in the real window with the
// real file dialog.
#include "ProgramSession.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr int kSquares = 100000;

// Where the file is handed over, and how the user answers there.
enum class Where { kQuitQuestion, kQuestionsSaveDialog, kSaveAsDialog, kReplaceBox };

struct Case {
    const char* name;
    Where where;
    // The answer where the file is handed over: the question's Save, Don't save or Cancel; the save
    // dialog's Enter on a name (wxID_OK) or Escape (wxID_CANCEL); the box's Replace (wxID_OK) or
    // Cancel.
    int answer;
    // The drawing is our own file (saved in place by the question's Save), or an imported one.
    bool own;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// What a file holds, as a program started afresh opens it: its objects and its width.
struct Held {
    bool opened = false;
    int objects = 0;
    float width = 0;
};

Held HeldIn(const wxString& path)
{
    Held h;
    cDocument d;
    d.InitDocument();
    h.opened = d.OpenFile(path) == 1;
    for (const PathObject* o = d.GetObjects(); o; o = o->nextObject)
        ++h.objects;
    h.width = d.size[0];
    d.ExitDocument();
    return h;
}

// Message boxes that stand while something happens elsewhere: the first question about unsaved
// changes (or the first box asking before a job is replaced) is shown, `meanwhile` runs while it
// stands, and then it is answered with its own button. Later questions are answered at once with
// `laterAnswer`; every question is counted.
class StandingBox : public wxModalDialogHook {
public:
    StandingBox() { Register(); }
    ~StandingBox() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        const std::string text = box->GetMessage().utf8_string();
        const bool question = text.find("Save the changes to") != std::string::npos;
        const bool replace = text.find("already exists") != std::string::npos;
        if (question)
            ++questions;
        if (replace)
            ++replaceBoxes;
        if ((question && standOnQuestion) || (replace && standOnReplace)) {
            standOnQuestion = standOnReplace = false;
            box->CallAfter([this, box] {
                Pump(200);
                if (meanwhile)
                    meanwhile();
                // The box's own buttons: Save (yes), Don't save (no), Replace (ok), Cancel.
                static auto respond = reinterpret_cast<void (*)(void*, int)>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
                const int response = answer == wxID_YES ? -8 : answer == wxID_NO ? -9 : answer == wxID_OK ? -5 : -6;
                if (respond)
                    respond(box->GetHandle(), response);
            });
            return wxID_NONE;
        }
        if (question)
            return laterAnswer;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
    bool standOnQuestion = false, standOnReplace = false;
    int answer = wxID_CANCEL;
    int laterAnswer = wxID_NO;
    std::function<void()> meanwhile;
    int questions = 0, replaceBoxes = 0;

private:
    static void Pump(int ms) { guitest::Pump(ms); }
};

class HandOverDuringSave : public testing::TestWithParam<Case>, public guitest::ProgramSession {
protected:
    void SetUp() override
    {
        data = guitest::WriteConfigKeys("<Manufacturer>Generic</Manufacturer>"
                                        "<PlotterName>HP-GL cutter 600 mm</PlotterName>");
        folder = wxFileName(data).GetPath() + "/drawings";
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
        big = folder + "/big.eps";
        logo = folder + "/logo.pdf";
        ASSERT_TRUE(wxCopyFile(guitest::Fixture("pdf/triangle.pdf"), logo));
        FILE* f = std::fopen(big.fn_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 3000 3500\n%%EndComments\n0 0 0 1 k\n", f);
        for (int i = 0; i < kSquares; ++i) {
            const int x = (i % 300) * 10, y = (i / 300) * 10;
            std::fprintf(f, "%d %d m\n%d %d l\n%d %d l\n%d %d l\n%d %d l\nf\n", x, y, x + 8, y, x + 8, y + 8, x,
                         y + 8, x, y);
        }
        std::fputs("%%EOF\n", f);
        std::fclose(f);
    }
    void TearDown() override { End(); }

    // A second start of the program with the logo, while something stands: true when it was told
    // the file was taken (its exit status 0).
    void HandOver()
    {
        ++handOvers;
        taken = guitest::HandOverBySecondStart(logo);
    }
    // The width typed into the side panel, as the user edits the drawing.
    void TypeWidth(double width)
    {
        wxTextCtrl* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(10035, frame));
        ASSERT_NE(field, nullptr);
        const std::string text = wxString::FromCDouble(width, 2).ToStdString();
        guitest::TypeInto(field, text.c_str(), WXK_RETURN);
        guitest::Pump(5000, [&] { return std::fabs(doc->size[0] - width) < 0.01; });
        ASSERT_NEAR(doc->size[0], width, 0.01);
        ASSERT_TRUE(doc->HasUnsavedEdits());
    }

    wxString data, folder, big, logo;
    int handOvers = 0;
    bool taken = false;
};

TEST_P(HandOverDuringSave, TheSaveWritesTheDrawingItNamesAndTheFileHandedOverOpensAfterIt)
{
    const Case c = GetParam();
    Start();
    ASSERT_TRUE(OpenTyped(big));
    const wxString own = folder + "/big.ov", job = folder + "/job.ov";
    if (c.own) {
        SaveAs({{own}});
        ASSERT_EQ(doc->GetFileName(), own);
    }
    if (c.where == Where::kReplaceBox) {
        // A job of that name stands in the folder already: a copy of the logo.
        ASSERT_TRUE(wxCopyFile(logo, folder + "/other.pdf"));
        {
            cDocument other;
            other.InitDocument();
            ASSERT_EQ(other.OpenFile(folder + "/other.pdf"), 1);
            ASSERT_TRUE(other.WriteDocument(job));
            other.ExitDocument();
        }
    }
    const Held jobBefore = HeldIn(job);
    const std::string ownBefore = c.own ? guitest::ReadBytes(own) : std::string();
    TypeWidth(1000);

    // The session's own answers step aside: these boxes show, and are answered by hand.
    boxes.editsAnswer = boxes.replaceAnswer = wxID_NONE;
    StandingBox standing;
    standing.answer = c.answer;
    standing.meanwhile = [this] { HandOver(); };
    wxString written;
    switch (c.where) {
    case Where::kQuitQuestion:
        standing.standOnQuestion = true;
        // Save in the question of an imported drawing brings the save dialog, offering its name.
        if (c.answer == wxID_YES && !c.own)
            chooser.Add({"", 0, true});
        written = c.answer == wxID_YES ? (c.own ? own : folder + "/big.ov") : wxString();
        Menu(ID_QUIT);
        break;
    case Where::kQuestionsSaveDialog: {
        standing.standOnQuestion = true;
        standing.answer = wxID_YES;
        standing.meanwhile = nullptr;
        guitest::ChooserStep step{"", 0, c.answer == wxID_OK};
        step.meanwhile = [this] { HandOver(); };
        chooser.Add(step);
        written = c.answer == wxID_OK ? folder + "/big.ov" : wxString();
        Menu(ID_QUIT);
        break;
    }
    case Where::kSaveAsDialog: {
        guitest::ChooserStep step{c.answer == wxID_OK ? job : wxString()};
        step.meanwhile = [this] { HandOver(); };
        chooser.Add(step);
        written = c.answer == wxID_OK ? job : wxString();
        Menu(ID_SAVEAS);
        break;
    }
    case Where::kReplaceBox:
        standing.standOnReplace = true;
        // "job" typed without our ending: the program asks before it replaces job.ov. Cancel brings
        // the dialog back, which the user leaves.
        chooser.Add({folder + "/job"});
        if (c.answer != wxID_OK)
            chooser.Add({""});
        written = c.answer == wxID_OK ? job : wxString();
        Menu(ID_SAVEAS);
        break;
    }
    ASSERT_EQ(handOvers, 1);
    EXPECT_TRUE(taken) << "the second start was told the file was taken";
    // The file handed over opens once the save and its questions are over; a drawing still changed
    // (nothing saved) asks once more, answered "Don't save".
    guitest::Pump(30000, [&] {
        cGui* f = guitest::TopWindowOf<cGui>();
        return !f || (f->GetDocument()->GetFileName() == logo && !f->GetDocument()->IsOpening());
    });
    ASSERT_NE(guitest::TopWindowOf<cGui>(), nullptr) << "the program ended with a file handed over";
    EXPECT_EQ(doc->GetFileName(), logo);
    EXPECT_TRUE(frame->GetTitle().EndsWith(logo)) << frame->GetTitle();
    EXPECT_FALSE(doc->HasUnsavedEdits());
    const bool savedSomething = !written.empty();
    const bool quit = c.where == Where::kQuitQuestion || c.where == Where::kQuestionsSaveDialog;
    const bool givenUp = c.where == Where::kQuitQuestion && c.answer == wxID_NO;
    EXPECT_EQ(standing.questions, (quit ? 1 : 0) + (savedSomething || givenUp ? 0 : 1))
        << "the question comes once for Quit, and once more for the file handed over only while the drawing "
           "still holds changes nobody saved or gave up";
    if (savedSomething) {
        // The file holds the drawing the user saved, 1000 mm wide, and nothing of the logo.
        const Held held = HeldIn(written);
        EXPECT_TRUE(held.opened) << written;
        EXPECT_EQ(held.objects, kSquares) << written;
        EXPECT_NEAR(held.width, 1000, 0.01) << written;
    }
    if (c.own && written != own)
        EXPECT_EQ(guitest::ReadBytes(own), ownBefore) << "the drawing's own file was not written";
    if (c.where == Where::kReplaceBox && c.answer != wxID_OK) {
        const Held held = HeldIn(job);
        EXPECT_EQ(held.objects, jobBefore.objects) << "the job that stood there is kept";
    }
    EXPECT_FALSE(wxFileExists(folder + "/logo.ov")) << "nothing was saved under the logo's name";
}

INSTANTIATE_TEST_SUITE_P(
    HandOver, HandOverDuringSave,
    testing::Values(Case{"QuitQuestionSave", Where::kQuitQuestion, wxID_YES, true},
                    Case{"QuitQuestionDontSave", Where::kQuitQuestion, wxID_NO, true},
                    Case{"QuitQuestionCancel", Where::kQuitQuestion, wxID_CANCEL, true},
                    Case{"QuitQuestionSaveImported", Where::kQuitQuestion, wxID_YES, false},
                    Case{"QuestionsSaveDialogEnter", Where::kQuestionsSaveDialog, wxID_OK, false},
                    Case{"QuestionsSaveDialogEscape", Where::kQuestionsSaveDialog, wxID_CANCEL, false},
                    Case{"SaveAsDialogEnter", Where::kSaveAsDialog, wxID_OK, true},
                    Case{"SaveAsDialogEscape", Where::kSaveAsDialog, wxID_CANCEL, false},
                    Case{"ReplaceBoxReplace", Where::kReplaceBox, wxID_OK, false},
                    Case{"ReplaceBoxCancel", Where::kReplaceBox, wxID_CANCEL, true}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// The changes of a drawing given up when Quit asked ("Don't save") while a file was handed over,
// which then cannot be read ("No objects could be found"): the program stays with the changed
// drawing under its name, and the changes are still changes: the next Quit asks about them.
TEST(HandOverDuringQuit, AFileThatDoesNotOpenLeavesTheChangesToBeAskedAboutAgain)
{
    guitest::ProgramSession session;
    const wxString data = guitest::WriteConfigKeys("<Manufacturer>Generic</Manufacturer>"
                                                   "<PlotterName>HP-GL cutter 600 mm</PlotterName>");
    const wxString van = data + "/van.svg", empty = data + "/empty.plt";
    ASSERT_TRUE(wxCopyFile(guitest::Fixture("svg/letters-colours.svg"), van));
    ASSERT_TRUE(wxFFile(empty, "wb").Write(wxString("IN;SP1;PU0,0;")));
    session.Start();
    ASSERT_TRUE(session.OpenTyped(van));
    ASSERT_TRUE(session.TurnOrMirror());
    ASSERT_TRUE(session.doc->HasUnsavedEdits());

    session.boxes.editsAnswer = wxID_NONE;
    StandingBox standing;
    standing.standOnQuestion = true;
    standing.answer = wxID_NO;
    bool taken = false;
    standing.meanwhile = [&] {
        const pid_t second = guitest::Spawn({ORVANE_BIN, std::string(empty.utf8_str())});
        int status = -1;
        taken = guitest::WaitForExit(second, 20000, &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    session.Menu(ID_QUIT);
    EXPECT_TRUE(taken);
    auto told = [&] {
        for (const std::string& t : session.boxes.said)
            if (t.find("No objects could be found") != std::string::npos)
                return true;
        return false;
    };
    guitest::Pump(20000, told);
    EXPECT_TRUE(told()) << "the user hears that the file held nothing to cut";
    ASSERT_NE(guitest::TopWindowOf<cGui>(), nullptr) << "the program stays: a file was handed over";
    EXPECT_EQ(session.doc->GetFileName(), van);
    EXPECT_TRUE(session.frame->GetTitle().EndsWith(van)) << session.frame->GetTitle();
    EXPECT_TRUE(session.doc->HasUnsavedEdits()) << "the drawing on screen still holds the changes";

    // The next Quit asks; Cancel keeps the program.
    EXPECT_EQ(standing.questions, 1);
    standing.laterAnswer = wxID_CANCEL;
    EXPECT_FALSE(session.Quit(wxID_NONE)) << "the program ended without asking about the changes";
    EXPECT_EQ(standing.questions, 2);
    standing.laterAnswer = wxID_NO;
    EXPECT_TRUE(session.Quit(wxID_NONE));
}

// A file handed over while the open dialog stands: the drawing the user chose there opens first,
// then the file handed over; both stand in the recent files in that order.
TEST(HandOverDuringOpen, TheFileChosenOpensFirstThenTheFileHandedOver)
{
    guitest::ProgramSession session;
    const wxString data = guitest::WriteConfigKeys("<Manufacturer>Generic</Manufacturer>"
                                                   "<PlotterName>HP-GL cutter 600 mm</PlotterName>");
    session.Start();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the first Open" : "the second Open");
        const wxString van = data + wxString::Format("/van%d.svg", round), logo = data + wxString::Format("/logo%d.pdf", round);
        ASSERT_TRUE(wxCopyFile(guitest::Fixture("svg/letters-colours.svg"), van));
        ASSERT_TRUE(wxCopyFile(guitest::Fixture("pdf/triangle.pdf"), logo));
        bool taken = false;
        guitest::ChooserStep step{van};
        step.meanwhile = [&] {
            const pid_t second = guitest::Spawn({ORVANE_BIN, std::string(logo.utf8_str())});
            int status = -1;
            taken = guitest::WaitForExit(second, 20000, &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        };
        session.chooser.Add(step);
        session.Menu(ID_OPEN);
        EXPECT_TRUE(taken);
        guitest::Pump(20000, [&] { return session.doc->GetFileName() == logo && !session.doc->IsOpening(); });
        EXPECT_EQ(session.doc->GetFileName().utf8_string(), logo.utf8_string()) << "the file handed over opens last";
        EXPECT_EQ(session.doc->recFile[0].utf8_string(), logo.utf8_string());
        EXPECT_EQ(session.doc->recFile[1].utf8_string(), van.utf8_string())
            << "the file chosen opened before it; the recent files begin " << session.doc->recFile[0].utf8_string();
        EXPECT_TRUE(session.boxes.editQuestions.empty());
    }
    EXPECT_TRUE(session.Quit());
}

}  // namespace
