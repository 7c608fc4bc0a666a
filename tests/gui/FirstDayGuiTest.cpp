// A new user's first day with the program, in the real window from a fresh home: the first start's
// question answered either way, the port left blank, chosen, or dropped by a change of model, then
// cuts, test cuts, jogs, Read cutter and weed lines drawn with the tool (never into the vinyl of a
// shape, filled or outlined, as the drawing's own geometry tells). Whatever the user does reaches the cutter (a serial line, a
// network cutter, the file port) or the user is told why, and the stored media offset moves only
// when bytes went out. The drawing the user changed is not dropped without a question: Quit, the
// close box, Open, a hand-over and the hot folder ask, and only when the drawing differs from what
// was opened or last saved; "Save as" names the drawing after its new file.
//
// The walk draws a new seed at every run and prints it; ORVANE_FIRST_DAY_SEED gives one back, and
// ORVANE_FIRST_DAY_WALKS sets how many walks one run makes (2 by default).
#include "CutterFrameTest.h"
#include "LoopbackCutter.h"
#include "PtyCutter.h"
#include "ProgramSession.h"
#include "RealInput.h"
#include "app/OrvaneApp.h"
#include "cutting/cSegments.h"
#include "device/cPort.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/cut/dlgcutstatus.h"
#include "dialogs/procedures/Jog.h"
#include "dialogs/settings/SetupDialogs.h"
#include "dialogs/settings/dlgplotter.h"
#include "fileio/cOpenRequests.h"
#include "settings/cXmlStore.h"
#include "VinylCheck.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <set>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <typeindex>
#include <vector>

namespace {

wxChoice* ChoiceIn(wxWindow* d, int id) { return dynamic_cast<wxChoice*>(d->FindWindow(id)); }

// Picks an entry of a choice as the user does: the choice's own event follows.
void Choose(wxWindow* d, int id, const wxString& text)
{
    wxChoice* c = ChoiceIn(d, id);
    ASSERT_NE(c, nullptr) << id;
    ASSERT_TRUE(c->SetStringSelection(text)) << text.ToStdString();
    wxCommandEvent e(wxEVT_CHOICE, id);
    e.SetEventObject(c);
    e.SetInt(c->GetSelection());
    e.SetString(text);
    c->GetEventHandler()->ProcessEvent(e);
}

wxString StatusLine()
{
    auto* status = dynamic_cast<wxStatusBar*>(wxWindow::FindWindowById(ID_STATUSBAR));
    return status ? status->GetStatusText(0) : wxString();
}

// A fresh home whose "config.xml" is the packaged defaults with these keys: the program's first start.
wxString FirstStartHome(const guitest::Keys& keys)
{
    const wxString home = guitest::FreshHome();
    wxFileName::Mkdir(home, 0700, wxPATH_MKDIR_FULL);
    std::string config = guitest::ReadBytes(wxString(ORVANE_TEST_FIXTURES) + "/../../resources/res/default_config.xml");
    for (const auto& k : keys) {
        size_t a = config.find("<" + k.first + ">"), b = config.find("</" + k.first + ">");
        if (a != std::string::npos && b != std::string::npos)
            config.replace(a + k.first.size() + 2, b - a - k.first.size() - 2, k.second);
        else
            config.insert(config.rfind("</"), "<" + k.first + ">" + k.second + "</" + k.first + ">\n");
    }
    std::ofstream(std::string((home + "/config.xml").utf8_str())) << config;
    wxFileName::Mkdir(home + "/jobs", 0700, wxPATH_MKDIR_FULL);
    wxSetEnv("TMPDIR", home + "/jobs");
    return home;
}

// Every modal dialog of the program, handled as the user of a test does: message boxes are kept
// and answered (the first start's question and the question about unsaved changes as the test
// says; a job past the media is cut anyway; other questions No), and the dialogs a test gives steps
// for run them inside their own modal loop, clicking and typing there.
class User : public wxModalDialogHook {
public:
    User() { Register(); }
    ~User() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            const std::string text = box->GetMessage().ToStdString();
            said.push_back(text);
            if (text.find("No cutter has been chosen yet") != std::string::npos)
                return chooseCutter ? wxID_YES : wxID_NO;
            if (text.find("Save the changes to") != std::string::npos) {
                editQuestions.push_back(text);
                return editsAnswer;
            }
            if (text.find("Cut anyway?") != std::string::npos)
                return wxID_YES;
            return (box->GetMessageDialogStyle() & wxYES_NO) ? wxID_NO : wxID_OK;
        }
        if (auto* file = dynamic_cast<wxFileDialog*>(dialog)) {
            if (filePath.empty())
                return wxID_CANCEL;
            // The toolkit's file dialog passes the hook twice; it is answered once, in its own loop,
            // as its OK button answers, once it has taken the path.
            if (file != answeredFile) {
                answeredFile = file;
                const wxString path = filePath;
                file->CallAfter([file, path] {
                    file->SetPath(path);
                    guitest::Pump(10000, [&] { return file->GetPath() == path; });
                    if (auto respond = reinterpret_cast<void (*)(void*, int)>(dlsym(RTLD_DEFAULT, "gtk_dialog_response")))
                        respond(file->GetHandle(), -3);
                });
            }
            return wxID_NONE;
        }
        for (auto& s : steps)
            if (s.second.first(dialog)) {
                ++entered[s.first];
                auto act = s.second.second;
                dialog->CallAfter([dialog, act] {
                    guitest::Pump(100);
                    act(dialog);
                    if (dialog->IsModal())
                        dialog->EndModal(0);
                });
                return wxID_NONE;
            }
        said.push_back(std::string("an unexpected dialog: ") + dialog->GetTitle().ToStdString());
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
    // Steps for every dialog of kind D shown from now on (replacing earlier ones for D).
    template <class D>
    void On(std::function<void(D&)> act)
    {
        steps[std::type_index(typeid(D))] = {[](wxDialog* d) { return dynamic_cast<D*>(d) != nullptr; },
                                             [act](wxDialog* d) { act(*static_cast<D*>(d)); }};
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> t;
        t.swap(said);
        return t;
    }

    bool chooseCutter = true;
    int editsAnswer = wxID_CANCEL;
    wxString filePath;
    std::vector<std::string> said, editQuestions;
    // How often a dialog of each kind with steps was shown.
    std::map<std::type_index, int> entered;
    template <class D>
    int Entered()
    {
        return entered[std::type_index(typeid(D))];
    }

private:
    wxFileDialog* answeredFile = nullptr;
    std::map<std::type_index, std::pair<std::function<bool(wxDialog*)>, std::function<void(wxDialog*)>>> steps;
};

void End(wxDialog& d, int id)
{
    guitest::ClickButton(&d, id);
    if (d.IsModal())
        d.EndModal(0);
}

bool Contains(const std::vector<std::string>& said, const std::string& words)
{
    for (const std::string& s : said)
        if (s.find(words) != std::string::npos)
            return true;
    return false;
}

std::string Joined(const std::vector<std::string>& said)
{
    std::string all;
    for (const std::string& s : said)
        all += "[" + s + "] ";
    return all;
}

// ---- a model change that drops the port ----

// The cutter was on a serial line the port list does not offer (a pseudo-terminal): a change of
// model keeps no port the list lacks, and the dialog says which one it dropped. The program then
// names no port, and a cut says so instead of passing as done.
class DroppedPort : public guitest::CutterFrameTest {
protected:
    Keys ExtraKeys() const override
    {
        return {{"DeviceType", "1"}, {"PortName", line.Slave()}, {"FolieOffsetX", "300"}, {"FolieOffsetY", "0"},
                {"ShowFeedDialog", "1"}};
    }
    ptycutter::AnsweringPty line{ptycutter::AnsweringPty::Replies{}};
};

TEST_F(DroppedPort, TheDialogSaysWhichPortAModelPickDroppedAndTheCutSaysThereIsNone)
{
    Open(guitest::Fixture("pdf/triangle.pdf"));
    EXPECT_TRUE(StatusLine().EndsWith("@ " + line.Slave())) << StatusLine();
    User user;
    wxString shown, note, noteAfterPick;
    user.On<dlgplotter>([&](dlgplotter& d) {
        shown = ChoiceIn(&d, ID_PLOTTER_PORT)->GetStringSelection();
        EXPECT_EQ(d.GetPortNote(), "");
        Choose(&d, ID_PLOTTER_MANUFACTURER, "Roland");
        Choose(&d, ID_PLOTTER_MODEL, "Roland GX-24");
        note = d.GetPortNote();
        EXPECT_EQ(ChoiceIn(&d, ID_PLOTTER_PORT)->GetSelection(), wxNOT_FOUND);
        EXPECT_TRUE(d.FindWindow(ID_PLOTTER_PORT_NOTE)->IsShown());
        End(d, ID_PLOTTER_OK);
    });
    Menu(ID_CUTTER_SETTINGS);
    guitest::Pump(300);
    EXPECT_EQ(shown, line.Slave()) << "the stored line is shown";
    // The pick of the manufacturer dropped it, for the model the new list selected first.
    EXPECT_TRUE(note.StartsWith("The port \"" + line.Slave() + "\" is not in the port list of Roland")) << note;
    EXPECT_TRUE(note.EndsWith(", so no port is chosen now: nothing can be sent to the cutter. Choose the port it is "
                              "connected to."))
        << note;
    EXPECT_EQ(guitest::ConfigKey("PortName"), "");
    EXPECT_EQ(guitest::ConfigKey("DeviceType"), "4");
    EXPECT_TRUE(StatusLine().EndsWith("@ no port")) << StatusLine();

    // A cut, a jog and Read cutter say there is no port; nothing reaches the line and the offset
    // stays.
    user.Take();
    user.On<dlgcut>([](dlgcut& d) { End(d, ID_CUT_CUT); });
    user.On<dlgcutstatus>([](dlgcutstatus& d) { End(d, ID_CUTSTATUS_CLOSE); });
    Menu(ID_CUT);
    guitest::Pump(300);
    for (int id : {10049, 10063}) {
        guitest::ClickButton(frame, id);
        guitest::Pump(200);
    }
    const std::vector<std::string> said = user.Take();
    ASSERT_EQ(said.size(), 3u) << Joined(said);
    for (const std::string& s : said)
        EXPECT_EQ(s.rfind("No port is chosen for the cutter", 0), 0u) << s;
    EXPECT_EQ(user.Entered<dlgcutstatus>(), 0) << "no feed dialog says the cut is finished";
    EXPECT_EQ(line.Settle(), "");
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetX"), "300");
}

// The note about the dropped port names the model chosen now, through every later pick of a model
// or a manufacturer whose list does not offer the line either.
TEST_F(DroppedPort, TheNoteNamesTheModelChosenNow)
{
    User user;
    std::vector<std::pair<wxString, wxString>> seen;   // the model shown, the note
    user.On<dlgplotter>([&](dlgplotter& d) {
        auto note = [&] { seen.push_back({ChoiceIn(&d, ID_PLOTTER_MODEL)->GetStringSelection(), d.GetPortNote()}); };
        Choose(&d, ID_PLOTTER_MANUFACTURER, "Roland");
        note();
        Choose(&d, ID_PLOTTER_MODEL, "Roland GX-24");
        note();
        Choose(&d, ID_PLOTTER_MODEL, "Roland CX-300");
        note();
        Choose(&d, ID_PLOTTER_MANUFACTURER, "Graphtec");
        note();
        Choose(&d, ID_PLOTTER_MODEL, "CE6000-60 (CE5000 compatible)");
        note();
        End(d, ID_PLOTTER_CANCEL);
    });
    Menu(ID_CUTTER_SETTINGS);
    guitest::Pump(300);
    ASSERT_EQ(seen.size(), 5u);
    const wxString titles[5] = {"Roland " + seen[0].first.AfterFirst(' '), "Roland GX-24", "Roland CX-300",
                                "Graphtec " + seen[3].first, "Graphtec CE6000-60 (CE5000 compatible)"};
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_TRUE(seen[i].second.StartsWith("The port \"" + line.Slave() + "\" is not in the port list of " + titles[i] + ","))
            << i << ": " << seen[i].second;
    EXPECT_EQ(guitest::ConfigKey("PortName"), line.Slave()) << "Cancel keeps the port stored";
}

// ---- changes not saved ----

class Edits : public testing::Test {
protected:
    void SetUp() override
    {
        wxGetEnv("TMPDIR", &oldTmp);
        home = guitest::CutterHome({});
        // A drawing the user keeps as our own file.
        ovPath = home + "/van.ov";
        {
            cDocument d;
            d.InitDocument();
            ASSERT_EQ(d.OpenFile(guitest::Fixture("gui/colours.svg")), 1);
            ASSERT_TRUE(d.WriteDocument(ovPath));
            d.ExitDocument();
        }
        Start();
    }
    void TearDown() override
    {
        if (cGui* f = guitest::TopWindowOf<cGui>())
            f->Destroy();
        guitest::Pump(100);
        if (doc) {
            doc->SetMainFrame(nullptr);
            doc->ExitDocument();
        }
        wxSetEnv("TMPDIR", oldTmp);
    }
    void Start()
    {
        doc = std::make_unique<cDocument>();
        doc->InitDocument();
        frame = new cGui(nullptr, ID_MAINFRAME, wxString(), wxDefaultPosition, wxSize(900, 600), wxDEFAULT_FRAME_STYLE,
                         doc.get());
        frame->Show();
        guitest::Pump(200);
        ASSERT_EQ(doc->OpenFile(ovPath), 1);
        frame->RefreshAll();
        guitest::Pump(200);
    }
    void Menu(int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(e);
        guitest::Pump(200);
    }
    bool FrameGone() const { return guitest::TopWindowOf<cGui>() == nullptr; }
    // Quit, the question about unsaved changes (if it comes) answered so; true once the window is gone.
    bool Quit(int answer)
    {
        user.editsAnswer = answer;
        Menu(ID_QUIT);
        guitest::Pump(2000, [&] { return FrameGone(); });
        return FrameGone();
    }
    // Tab (a quarter turn) or Ctrl+Tab (a mirror) on the work area.
    void TurnOrMirror(int modifiers) { EXPECT_TRUE(guitest::TurnOrMirror(frame, modifiers)) << "the key did nothing"; }
    // A width entered in the side panel's width field.
    void TypeWidth(const char* width)
    {
        wxTextCtrl* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(10035, frame));
        ASSERT_NE(field, nullptr);
        field->SetValue(width);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, 10035);
        enter.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(enter);
        guitest::Pump(200);
    }
    std::unique_ptr<cDocument> doc;
    cGui* frame = nullptr;
    wxString home, oldTmp, ovPath;
    User user;
};

// What is no change asks nothing: the selection, zoom, a preview, a cut, a width typed and typed
// back. Quit then ends the program at once.
TEST_F(Edits, QuitAsksNothingWhenNothingChanged)
{
    // The sign is 280 mm wide: typed back, the width gives the same drawing.
    ASSERT_FLOAT_EQ(doc->size[0], 280);
    EXPECT_FALSE(doc->HasUnsavedEdits()) << "opened";
    frame->GetWorkArea()->SetFocus();
    doc->SelectAll();
    frame->RefreshAll();
    guitest::Pump(100);
    EXPECT_FALSE(doc->HasUnsavedEdits()) << "the selection";
    const int64_t view[4] = {20, 20, 300, 200};
    doc->ZoomToRect(view);
    frame->RefreshAll();
    EXPECT_FALSE(doc->HasUnsavedEdits()) << "zoom";
    Menu(10004);
    if (wxWindow* preview = wxWindow::FindWindowByName("preview"))
        preview->Close();
    EXPECT_FALSE(doc->HasUnsavedEdits()) << "the preview";
    user.On<dlgcut>([](dlgcut& d) { End(d, ID_CUT_CUT); });
    user.On<dlgcutstatus>([](dlgcutstatus& d) { End(d, ID_CUTSTATUS_CLOSE); });
    Menu(ID_CUT);
    EXPECT_FALSE(doc->HasUnsavedEdits()) << "the cut";
    TypeWidth("1000");
    ASSERT_TRUE(doc->HasUnsavedEdits());
    TypeWidth("280");
    EXPECT_FALSE(doc->HasUnsavedEdits()) << "the width typed back";
    EXPECT_TRUE(Quit(wxID_CANCEL));
    EXPECT_TRUE(user.editQuestions.empty()) << user.editQuestions.front();
}

// A width typed: Quit asks. Cancel keeps the window and the change, Don't save ends the program and
// leaves the file as it was.
TEST_F(Edits, QuitAsksAndCancelKeepsTheWindow)
{
    const std::string before = guitest::ReadBytes(ovPath);
    TypeWidth("1000");
    user.editsAnswer = wxID_CANCEL;
    Menu(ID_QUIT);
    ASSERT_EQ(user.editQuestions.size(), 1u);
    EXPECT_NE(user.editQuestions[0].find("van.ov"), std::string::npos) << user.editQuestions[0];
    EXPECT_FALSE(FrameGone());
    EXPECT_NEAR(doc->size[0], 1000, 0.01);
    // The close box asks the same.
    ASSERT_TRUE(guitest::AskToClose(frame));
    guitest::Pump(5000, [&] { return user.editQuestions.size() == 2; });
    EXPECT_EQ(user.editQuestions.size(), 2u);
    EXPECT_FALSE(FrameGone());
    EXPECT_TRUE(Quit(wxID_NO));
    EXPECT_EQ(guitest::ReadBytes(ovPath), before);
}

// Save writes the drawing where the title says, then the program ends; the next start opens it
// with the change.
TEST_F(Edits, SaveWritesWhereTheTitleSays)
{
    EXPECT_NE(frame->GetTitle().Find("van.ov"), wxNOT_FOUND) << frame->GetTitle();
    TypeWidth("1000");
    ASSERT_TRUE(Quit(wxID_YES));
    doc->SetMainFrame(nullptr);
    doc->ExitDocument();
    doc.reset();
    Start();
    EXPECT_NEAR(doc->size[0], 1000, 0.01);
    EXPECT_FALSE(doc->HasUnsavedEdits());
}

// Open, a hand-over and the hot folder ask before they replace a changed drawing; Cancel keeps it.
TEST_F(Edits, OpenHandOverAndHotFolderAsk)
{
    const wxString other = guitest::Fixture("pdf/triangle.pdf");
    wxFileName::Mkdir(home + "/Import", 0700, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(wxCopyFile(other, home + "/Import/handed.pdf"));
    TypeWidth("1000");
    user.editsAnswer = wxID_CANCEL;
    user.filePath = other;
    Menu(ID_OPEN);
    guitest::Pump(1000, [&] { return !user.editQuestions.empty(); });
    EXPECT_EQ(user.editQuestions.size(), 1u) << "Open";
    // What a second start or the export plug-in hands over is opened as the program's requests are.
    {
        cOpenRequests requests(doc.get());
        requests.Add(other);
        requests.Run();
    }
    EXPECT_EQ(user.editQuestions.size(), 2u) << "a hand-over";
    guitest::ClickButton(frame, 10039);
    guitest::Pump(300);
    EXPECT_EQ(user.editQuestions.size(), 3u) << "the hot folder";
    EXPECT_EQ(doc->GetFileName(), ovPath);
    EXPECT_NEAR(doc->size[0], 1000, 0.01);
    EXPECT_TRUE(wxFileExists(home + "/Import/handed.pdf"));
    // Don't save: the hot folder's file opens.
    user.editsAnswer = wxID_NO;
    guitest::ClickButton(frame, 10039);
    guitest::Pump(300);
    EXPECT_EQ(doc->GetFileName(), home + "/Import/handed.pdf");
}

// "Save as" names the drawing after the file: the title and the recent files show it, and a change
// made then is saved there.
TEST_F(Edits, SaveAsNamesTheTitleAndTheRecentFiles)
{
    user.filePath = home + "/renamed.ov";
    Menu(ID_SAVEAS);
    EXPECT_TRUE(wxFileExists(home + "/renamed.ov"));
    EXPECT_NE(frame->GetTitle().Find("renamed.ov"), wxNOT_FOUND) << frame->GetTitle();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    wxMenuItem* recent = bar->FindItem(10012);
    ASSERT_NE(recent, nullptr);
    EXPECT_NE(recent->GetItemLabelText().Find("renamed.ov"), wxNOT_FOUND) << recent->GetItemLabelText();
    TypeWidth("1000");
    ASSERT_TRUE(Quit(wxID_YES));
    cDocument check;
    check.InitDocument();
    ASSERT_EQ(check.OpenFile(home + "/renamed.ov"), 1);
    EXPECT_NEAR(check.size[0], 1000, 0.01);
    check.ExitDocument();
}

// Four quarter turns (Tab) and two mirrors (Ctrl+Tab) on the work area bring the drawing back to
// the one saved: Quit asks nothing. One turn more is a change, and Quit asks.
TEST_F(Edits, TurnsAndMirrorsUndoneAskNothing)
{
    for (int i = 0; i < 4; ++i)
        TurnOrMirror(wxMOD_NONE);
    EXPECT_FALSE(doc->HasUnsavedEdits()) << "turned round";
    for (int i = 0; i < 2; ++i)
        TurnOrMirror(wxMOD_CONTROL);
    EXPECT_FALSE(doc->HasUnsavedEdits()) << "mirrored back";
    EXPECT_TRUE(Quit(wxID_CANCEL));
    EXPECT_TRUE(user.editQuestions.empty()) << user.editQuestions.front();
}

// One turn is a change: Quit asks.
TEST_F(Edits, OneTurnAsks)
{
    TurnOrMirror(wxMOD_NONE);
    EXPECT_FALSE(Quit(wxID_CANCEL));
    EXPECT_EQ(user.editQuestions.size(), 1u);
    EXPECT_TRUE(Quit(wxID_NO));
}

// The media size entered in the side panel lays the tiles out anew for it: the program's layout,
// no edit of the drawing, so Quit asks nothing.
TEST_F(Edits, TheMediaSizeEnteredIsNoEdit)
{
    const auto tilesNow = [this] {
        cSegments* s = doc->GetSegments();
        return std::vector<float>(&s->GetTileRects()[0][0], &s->GetTileRects()[0][0] + 4 * s->GetTileCount());
    };
    const std::vector<float> before = tilesNow();
    for (int id : {10061, 10060}) {
        wxTextCtrl* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(id, frame));
        ASSERT_NE(field, nullptr);
        field->SetValue("150");
        wxCommandEvent enter(wxEVT_TEXT_ENTER, id);
        enter.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(enter);
        guitest::Pump(200);
        EXPECT_FALSE(doc->HasUnsavedEdits()) << id;
    }
    EXPECT_NE(tilesNow(), before) << "the tiles follow the media";
    EXPECT_TRUE(Quit(wxID_CANCEL));
    EXPECT_TRUE(user.editQuestions.empty()) << user.editQuestions.front();
}

// The document the program opens when it starts without a file is its own: it never becomes a
// recent file of the user's.
TEST_F(Edits, TheStartDocumentIsNoRecentFile)
{
    const wxString start = doc->GetBundlePath() + "/Resources/ov.ai";
    ASSERT_TRUE(wxFileExists(start)) << start;
    ASSERT_EQ(doc->OpenFile(start), 1);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    for (int id : {10012, 1402, 1403, 1404, 1405})
        if (wxMenuItem* item = bar->FindItem(id))
            EXPECT_EQ(item->GetItemLabelText().Find("ov.ai"), wxNOT_FOUND) << item->GetItemLabelText();
    ASSERT_TRUE(Quit(wxID_NO));
    doc->SetMainFrame(nullptr);
    doc->ExitDocument();
    doc.reset();
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(guitest::ConfigKey(wxString::Format("RecFile%d", i)).Find("ov.ai"), wxNOT_FOUND);
}

// A recent file that was moved or deleted since: choosing it says that it cannot be found, as a
// hand-over of a missing file does, and takes it off the recent files; the drawing stays as it is.
TEST_F(Edits, ARecentFileThatIsGoneIsNamedAndTakenOffTheList)
{
    // The recent-file entries of the File menu, in their order.
    auto recentEntries = [this] { return guitest::RecentFileEntries(frame); };
    const wxString gone = home + "/gone/kept.ov";
    wxFileName::Mkdir(home + "/gone", 0700, wxPATH_MKDIR_FULL);
    user.filePath = gone;
    Menu(ID_SAVEAS);
    ASSERT_TRUE(wxFileExists(gone));
    ASSERT_EQ(doc->OpenFile(ovPath), 1);
    // The drawing opened again is first once more, the file saved second.
    std::vector<wxString> before = recentEntries();
    ASSERT_GE(before.size(), 2u);
    ASSERT_EQ(before[0], ovPath);
    ASSERT_EQ(before[1], gone);
    ASSERT_TRUE(wxFileName::Rmdir(home + "/gone", wxPATH_RMDIR_RECURSIVE));
    user.Take();

    Menu(1402);
    guitest::Pump(2000, [&] { return !user.said.empty(); });
    const std::vector<std::string> said = user.Take();
    ASSERT_EQ(said.size(), 1u) << Joined(said);
    EXPECT_EQ(said[0], CannotOpenMessage(gone, "No such file or directory.") + "\n\nIt is taken off the recent files.");
    EXPECT_TRUE(user.editQuestions.empty());
    EXPECT_EQ(doc->GetFileName(), ovPath);
    // The entry is gone from the menu; the ones below it moved up.
    before.erase(before.begin() + 1);
    EXPECT_EQ(recentEntries(), before);
    // Kept so for the next start.
    ASSERT_TRUE(Quit(wxID_CANCEL));
    doc->SetMainFrame(nullptr);
    doc->ExitDocument();
    doc.reset();
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(guitest::ConfigKey(wxString::Format("RecFile%d", int(i + 1))), i < before.size() ? before[i] : "");
}

// ---- the first day ----

enum class Port { kBlank, kNetwork, kSerialKept, kSerialDropped, kFileKept, kNoCutter };
const char* const kPortNames[] = {"the port left blank",         "TCP/IP chosen",
                                  "a serial line kept",          "a serial line dropped by a model change",
                                  "the file port kept",          "no cutter chosen"};

struct Model {
    const char* manufacturer;
    const char* model;
};
const Model kModels[] = {{"Generic", "HP-GL cutter 600 mm"}, {"Roland", "Roland GX-300"}, {"Roland", "Roland GX-24"},
                         {"Foison", "Foison C24"}};

uint32_t EnvNumber(const char* name, uint32_t fallback)
{
    const char* v = std::getenv(name);
    return v ? uint32_t(std::strtoul(v, nullptr, 10)) : fallback;
}

void Command(cGui* frame, int id)
{
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(e);
}

class FirstDay : public testing::Test {
protected:
    // One day: the first start, then steps; false once something failed.
    void Walk(uint32_t seed)
    {
        std::mt19937 rng(seed);
        auto pick = [&rng](int n) { return int(rng() % uint32_t(n)); };
        const Port port = Port(pick(6));
        const Model model = kModels[pick(4)];
        const Model other = kModels[pick(4)];
        std::string story = "seed " + std::to_string(seed) + ": " + kPortNames[int(port)] + ", " + model.model;
        SCOPED_TRACE(story);
        // The cutters answer the media query with a roll 5 m along the feed and 600 mm across it.
        ptycutter::AnsweringPty line(ptycutter::AnsweringPty::Replies{{"OH;", "0,0,200000,24000\r"}});
        loopback::Listener network(loopback::Listener::kReadAll, 300, {{"OH;", "0,0,200000,24000\r"}});
        guitest::Keys keys = {{"Manufacturer", ""}, {"PlotterName", ""}, {"FolieOffsetX", "300"},
                              {"FolieOffsetY", "0"}, {"ShowFeedDialog", pick(2) ? "1" : "0"}};
        if (port == Port::kSerialKept || port == Port::kSerialDropped)
            keys.insert(keys.end(), {{"DeviceType", "1"}, {"PortName", line.Slave()}});
        else if (port == Port::kFileKept)
            keys.insert(keys.end(), {{"DeviceType", "6"}, {"PortName", "jobs file"}});
        else
            keys.insert(keys.end(), {{"DeviceType", "0"}, {"PortName", ""}});
        keys.insert(keys.end(), {{"TcpIp", ""}, {"TcpPort", std::to_string(network.port)}});
        const wxString home = FirstStartHome(keys);

        User user;
        user.chooseCutter = port != Port::kNoCutter;
        user.On<dlgtcp>([&](dlgtcp& d) {
            guitest::TypeInto(d.FindWindow(ID_TCP_ADDRESS), "127.0.0.1");
            guitest::TypeInto(d.FindWindow(ID_TCP_PORT), std::to_string(network.port).c_str());
            End(d, ID_TCP_OK);
        });
        user.On<dlgplotter>([&](dlgplotter& d) {
            Choose(&d, ID_PLOTTER_MANUFACTURER, model.manufacturer);
            Choose(&d, ID_PLOTTER_MODEL, model.model);
            if (port == Port::kSerialKept || port == Port::kFileKept) {
                // Back to the stored port the pick kept or dropped: the file kind stays, the line
                // is chosen again as the user would.
                if (port == Port::kSerialKept && ChoiceIn(&d, ID_PLOTTER_PORT)->GetSelection() == wxNOT_FOUND) {
                    ChoiceIn(&d, ID_PLOTTER_PORT)->Append(line.Slave());
                    Choose(&d, ID_PLOTTER_PORT, line.Slave());
                }
            } else if (port == Port::kNetwork) {
                Choose(&d, ID_PLOTTER_PORT, "TCP/IP");
            } else if (port == Port::kSerialDropped) {
                Choose(&d, ID_PLOTTER_MANUFACTURER, other.manufacturer);
                Choose(&d, ID_PLOTTER_MODEL, other.model);
                EXPECT_NE(d.GetPortNote().Find(line.Slave()), wxNOT_FOUND) << d.GetPortNote();
            } else if (port == Port::kBlank) {
                wxChoice* c = ChoiceIn(&d, ID_PLOTTER_PORT);
                c->SetSelection(wxNOT_FOUND);
            }
            End(d, ID_PLOTTER_OK);
        });
        OrvaneApp& app = wxGetApp();
        ASSERT_TRUE(app.CallOnInit());
        guitest::Pump(300);
        cGui* frame = dynamic_cast<cGui*>(wxWindow::FindWindowById(ID_MAINFRAME));
        ASSERT_NE(frame, nullptr);
        cDocument* doc = frame->GetDocument();
        EXPECT_TRUE(Contains(user.Take(), "No cutter has been chosen yet")) << "the first start asks";
        bool noPort = cPort::NoPortStored();
        if (port == Port::kBlank || port == Port::kSerialDropped || port == Port::kNoCutter) {
            EXPECT_TRUE(noPort);
        }
        if (noPort) {
            EXPECT_TRUE(StatusLine().EndsWith("@ no port")) << StatusLine();
        }
        // A drawing of filled shapes, a filled triangle in a PDF, or outlined lettering in an
        // outlined frame, as cut files are drawn.
        const int drawing = pick(3);
        std::string drawingText;
        wxString drawingPath;
        if (drawing == 0) {
            drawingPath = guitest::Fixture("pdf/triangle.pdf");
            drawingText = "<polygon/>";   // one painted path
        } else if (drawing == 1) {
            drawingPath = guitest::Fixture("gui/colours.svg");
            drawingText = guitest::ReadBytes(drawingPath);
        } else {
            drawingPath = home + "/framed.svg";
            drawingText = "<svg xmlns='http://www.w3.org/2000/svg' width='300mm' height='100mm' viewBox='0 0 300 100'>"
                          "<rect fill='none' stroke='#000000' x='5' y='5' width='290' height='90'/>"
                          "<path fill='none' stroke='#000000' d='M30 25 H70 V75 H30 Z M40 35 V65 H60 V35 Z'/>"
                          "<path fill='none' stroke='#000000' d='M90 25 H100 V65 H130 V75 H90 Z'/>"
                          "<path fill='none' stroke='#000000' d='M150 25 H190 V75 H150 Z M160 35 V50 H180 V35 Z'/>"
                          "<rect fill='none' stroke='#000000' x='210' y='25' width='60' height='50' rx='8'/></svg>";
            std::ofstream(drawingPath.ToStdString()) << drawingText;
        }
        ASSERT_EQ(doc->OpenFile(drawingPath), 1);
        frame->RefreshAll();
        guitest::Pump(200);
        const std::vector<vinyl::Shape> shapes = vinyl::ShapesOfSvg(drawingText, *doc);
        ASSERT_FALSE(shapes.empty()) << "the drawing's shapes match the objects it opened into";
        bool drewLines = false;

        // What the cutter got so far, whatever its link.
        auto reached = [&]() -> std::string {
            std::string all = line.Settle() + network.Settled();
            wxArrayString files;
            wxDir::GetAllFiles(home + "/jobs", &files);
            files.Sort();
            for (const wxString& f : files)
                all += guitest::ReadBytes(f);
            return all;
        };
        std::string before = reached();
        // A cut, a test cut, a jog and Read cutter in some order, one of them perhaps again; a
        // second round follows another model.
        std::vector<int> plan;
        for (int round = 0, rounds = 1 + pick(2); round < rounds; ++round) {
            if (round)
                plan.push_back(4);
            std::vector<int> four = {0, 1, 2, 3, 5};
            std::shuffle(four.begin(), four.end(), rng);
            plan.insert(plan.end(), four.begin(), four.end());
            if (pick(2))
                plan.push_back(pick(4));
        }
        for (std::size_t step = 0; step < plan.size() && !HasFailure(); ++step) {
            const int what = plan[step];
            const char* names[] = {"a cut", "a test cut", "a jog", "Read cutter", "another model", "a weed line"};
            const std::string offsetBefore = guitest::ConfigKey("FolieOffsetX").ToStdString();
            const int feedDialogs = user.Entered<dlgcutstatus>();
            user.Take();
            switch (what) {
            case 0:
                user.On<dlgcut>([](dlgcut& d) { End(d, ID_CUT_CUT); });
                user.On<dlgcutstatus>([](dlgcutstatus& d) { End(d, ID_CUTSTATUS_CLOSE); });
                Command(frame, ID_CUT);
                break;
            case 1:
                user.On<dlgcut>([](dlgcut& d) {
                    guitest::ClickButton(&d, ID_CUT_TESTCUT);
                    End(d, ID_CUT_CLOSE);
                });
                Command(frame, ID_CUT);
                break;
            case 2: {
                const double x = 350 + pick(100), y = pick(50);
                user.On<Jog>([x, y](Jog& d) {
                    d.SetPosition(x, y);
                    End(d, ID_JOG_OK);
                });
                guitest::ClickButton(frame, 10049);
                break;
            }
            case 3:
                guitest::ClickButton(frame, 10063);
                break;
            case 5: {
                // The weed-line tools, the horizontal or the vertical one, and a click on the
                // drawing somewhere.
                wxAuiToolBar* tools = frame->GetToolsToolBar();
                const wxRect t = tools->GetToolRect(ID_TOOL_SELECT + 4);
                guitest::ClickOn(tools, t.GetPosition() + wxPoint(t.width / 2, t.height / 2));
                wxAuiToolBar* context = frame->GetContextToolBar();
                const int tool = ID_CONTEXT_FIRST + pick(2);
                const wxRect c = context->GetToolRect(tool);
                guitest::ClickOn(context, c.GetPosition() + wxPoint(c.width / 2, c.height / 2));
                std::set<const PathObject*> old;
                for (const PathObject* o = doc->GetWeedLineList(); o; o = o->nextObject)
                    old.insert(o);
                const float* r = doc->GetRange();
                const double x = r[0] + (r[2] - r[0]) * (0.02 + 0.96 * pick(1000) / 1000.0);
                const double y = r[1] + (r[3] - r[1]) * (0.02 + 0.96 * pick(1000) / 1000.0);
                wxWindow* area = frame->GetWorkArea();
                const int h = area->GetClientSize().y;
                guitest::ClickOn(area, wxPoint(int(doc->DocToDeviceX(x)), h - 1 - int(doc->DocToDeviceY(y))));
                guitest::Pump(300);
                vinyl::Shown shown;
                for (const PathObject* o = doc->GetObjects(); o && o->firstNode; o = o->nextObject)
                    shown.push_back((o->flags & OBJ_ENABLED) != 0);
                const double mm = 72.0 / 25.4;
                for (const PathObject* o = doc->GetWeedLineList(); o; o = o->nextObject) {
                    if (old.count(o) || !o->firstNode || !o->firstNode->prev)
                        continue;
                    drewLines = true;
                    const vinyl::Pt a = {o->firstNode->prev->end[0], o->firstNode->prev->end[1]};
                    const vinyl::Pt b = {o->firstNode->end[0], o->firstNode->end[1]};
                    if (std::getenv("ORVANE_FIRST_DAY_DEBUG"))
                        std::cout << story << ", step " << step << ": weed line " << a[0] << "," << a[1] << " - " << b[0]
                                  << "," << b[1] << std::endl;
                    const std::string where = vinyl::EntersVinyl(shapes, shown, a, b, 0.25 * mm, 0.02 * mm);
                    EXPECT_TRUE(where.empty()) << where;
                }
                guitest::ClickOn(tools, tools->GetToolRect(ID_TOOL_SELECT).GetPosition() + wxPoint(t.width / 2, t.height / 2));
                break;
            }
            default: {
                // Another cutter in the settings: a port the new list lacks is dropped, and said.
                const Model next = kModels[pick(4)];
                const wxString portBefore = guitest::ConfigKey("PortName");
                wxString note;
                user.On<dlgplotter>([&](dlgplotter& d) {
                    Choose(&d, ID_PLOTTER_MANUFACTURER, next.manufacturer);
                    Choose(&d, ID_PLOTTER_MODEL, next.model);
                    note = d.GetPortNote();
                    End(d, ID_PLOTTER_OK);
                });
                Command(frame, ID_CUTTER_SETTINGS);
                guitest::Pump(300);
                const bool dropped = !noPort && cPort::NoPortStored();
                EXPECT_EQ(note.empty(), !dropped) << note;
                if (dropped) {
                    EXPECT_NE(note.Find(portBefore), wxNOT_FOUND) << note;
                }
                noPort = cPort::NoPortStored();
                EXPECT_EQ(StatusLine().EndsWith("@ no port"), noPort) << StatusLine();
                story += std::string(", then ") + next.model;
                break;
            }
            }
            guitest::Pump(300);
            const std::vector<std::string> said = user.Take();
            const std::string now = reached();
            const bool sent = now.size() > before.size();
            SCOPED_TRACE(std::string("step ") + std::to_string(step) + ": " + names[what] + "; said " + Joined(said));
            if (std::getenv("ORVANE_FIRST_DAY_DEBUG"))
                std::cout << story << ", step " << step << ": " << names[what] << ": " << now.size() - before.size()
                          << " bytes sent, offset " << offsetBefore << " -> " << guitest::ConfigKey("FolieOffsetX")
                          << "; said " << Joined(said) << "; roll " << guitest::ConfigKey("RollSizeX") << " x "
                          << guitest::ConfigKey("RollSizeY") << ", tiles " << guitest::ConfigKey("SegmSizeX") << " x "
                          << guitest::ConfigKey("SegmSizeY") << ", drawing " << doc->rollSize[0] << " x "
                          << doc->rollSize[1] << " / " << doc->segmSize[0] << " x " << doc->segmSize[1] << std::endl;
            if (what == 4 || what == 5) {
                EXPECT_FALSE(sent);
                before = now;
                continue;
            }
            // Reaches the cutter, or says why.
            EXPECT_TRUE(sent || !said.empty()) << "nothing reached the cutter and nothing was said";
            if (noPort) {
                EXPECT_FALSE(sent);
                EXPECT_TRUE(Contains(said, "No port is chosen") || Contains(said, "not supported on this device"));
            }
            // The offset moves only when bytes went out.
            if (!sent) {
                EXPECT_EQ(user.Entered<dlgcutstatus>(), feedDialogs) << "a feed dialog says a cut that went nowhere is finished";
                EXPECT_EQ(guitest::ConfigKey("FolieOffsetX").ToStdString(), offsetBefore);
            }
            EXPECT_TRUE(user.editQuestions.empty());
            before = now;
        }
        // Nothing of this changed the drawing but the weed lines: Quit asks only when they were
        // drawn, and goes on without saving them.
        user.editsAnswer = wxID_NO;
        QuitTheProgram(frame, app);
        EXPECT_EQ(user.editQuestions.size(), drewLines ? 1u : 0u) << Joined(user.editQuestions);
    }
    // Quit from the menu; the program ends.
    static void QuitTheProgram(cGui* frame, OrvaneApp& app)
    {
        wxCommandEvent quit(wxEVT_MENU, ID_QUIT);
        quit.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(quit);
        guitest::Pump(3000, [] { return wxWindow::FindWindowById(ID_MAINFRAME) == nullptr; });
        if (cGui* left = guitest::TopWindowOf<cGui>())
            left->Destroy();
        guitest::Pump(100);
        app.OnExit();
    }
    guitest::AssertsFailTheTest assertsFail;
};

// Out of the box: the first start's cutter dialog left with OK as it opens (the model it offers
// first), the weed frame on, a sign wider than the roll cut as tiles: the media is the model's, its
// tiles fit it with their frame, and no job asks whether to cut past the media.
TEST_F(FirstDay, OutOfTheBoxTiledJobsFitTheModelOffered)
{
    wxString oldTmp;
    wxGetEnv("TMPDIR", &oldTmp);
    const wxString home = FirstStartHome({{"Manufacturer", ""}, {"PlotterName", ""}, {"DeviceType", "6"},
                                          {"PortName", "jobs file"}, {"WeedFrame", "1"}, {"ShowFeedDialog", "0"}});
    const wxString sheet = home + "/banner.svg";
    std::ofstream(std::string(sheet.utf8_str()))
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"700mm\" height=\"1500mm\" viewBox=\"0 0 700 1500\">"
           "<rect x=\"0\" y=\"0\" width=\"700\" height=\"1500\" fill=\"#000000\"/></svg>\n";
    User user;
    user.On<dlgplotter>([](dlgplotter& d) { End(d, ID_PLOTTER_OK); });
    OrvaneApp& app = wxGetApp();
    ASSERT_TRUE(app.CallOnInit());
    guitest::Pump(300);
    cGui* frame = dynamic_cast<cGui*>(wxWindow::FindWindowById(ID_MAINFRAME));
    ASSERT_NE(frame, nullptr);
    cDocument* doc = frame->GetDocument();
    EXPECT_TRUE(Contains(user.Take(), "No cutter has been chosen yet")) << "the first start asks";
    ASSERT_FALSE(frame->plotterName.empty()) << "a model was chosen";
    const int across = frame->rotate90 ? 1 : 0;
    EXPECT_FLOAT_EQ(doc->rollSize[across], float(frame->cutterMaxWidth)) << "the media is what the model cuts";
    ASSERT_EQ(doc->OpenFile(sheet), 1);
    frame->RefreshAll();
    guitest::Pump(200);
    user.On<dlgcut>([](dlgcut& d) { End(d, ID_CUT_CUT); });
    Command(frame, ID_CUT);
    guitest::Pump(300);
    const std::vector<std::string> said = user.Take();
    EXPECT_FALSE(Contains(said, "Cut anyway?")) << Joined(said);
    wxArrayString files;
    wxDir::GetAllFiles(home + "/jobs", &files);
    EXPECT_FALSE(files.empty()) << "the tiles were cut";
    QuitTheProgram(frame, app);
    wxSetEnv("TMPDIR", oldTmp);
}

TEST_F(FirstDay, EverythingReachesTheCutterOrSaysWhy)
{
    wxString oldTmp;
    wxGetEnv("TMPDIR", &oldTmp);
    const uint32_t given = EnvNumber("ORVANE_FIRST_DAY_SEED", 0);
    const uint32_t walks = given ? 1 : EnvNumber("ORVANE_FIRST_DAY_WALKS", 2);
    std::random_device fresh;
    for (uint32_t i = 0; i < walks && !HasFailure(); ++i) {
        const uint32_t seed = given ? given : fresh();
        std::cout << "first day: seed " << seed << " (ORVANE_FIRST_DAY_SEED=" << seed << " walks it again)" << std::endl;
        Walk(seed);
    }
    wxSetEnv("TMPDIR", oldTmp);
}

} // namespace
