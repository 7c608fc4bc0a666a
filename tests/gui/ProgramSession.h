// The program as the user starts it (the application object's own start-up), its file commands
// worked through the toolkit's file dialog (FileChooser.h), its message boxes answered as a test
// says, and File > Quit, in one session after another on the same home.
#pragma once
#include "CutterFrameTest.h"
#include "FileChooser.h"
#include "app/OrvaneApp.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <dlfcn.h>
#include <functional>
#include <string>
#include <vector>

namespace guitest {

// Message boxes answered as the test says: the first start's question with No, the question about
// unsaved changes and the one about replacing a file with the answers set; every text is kept.
class Boxes : public wxModalDialogHook {
public:
    Boxes() { Register(); }
    ~Boxes() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        const std::string text = box->GetMessage().utf8_string();
        said.push_back(text);
        if (text.find("No cutter has been chosen yet") != std::string::npos)
            return wxID_NO;
        const bool question = text.find("Save the changes to") != std::string::npos;
        const bool replace = text.find("already exists") != std::string::npos;
        if (question)
            editQuestions.push_back(text);
        if (replace)
            replaceQuestions.push_back(text);
        if ((question || replace) && whileShown) {
            // Shown, and answered with its own button once what happens meanwhile is over.
            std::function<void()> act = whileShown;
            whileShown = nullptr;
            const int answer = question ? editsAnswer : replaceAnswer;
            box->CallAfter([box, act, answer] {
                act();
                static auto respond =
                    reinterpret_cast<void (*)(void*, int)>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
                // Save (yes), Don't save (no), Replace (ok), Cancel.
                if (respond)
                    respond(box->GetHandle(), answer == wxID_YES ? -8 : answer == wxID_NO ? -9 : answer == wxID_OK ? -5 : -6);
            });
            return wxID_NONE;
        }
        if (question)
            return editsAnswer;
        if (replace)
            return replaceAnswer;
        return (box->GetMessageDialogStyle() & wxYES_NO) ? wxID_NO : wxID_OK;
    }
    void Exit(wxDialog*) override {}
    int editsAnswer = wxID_CANCEL;
    int replaceAnswer = wxID_CANCEL;
    // When set, the next question about unsaved changes or box that asks before a file is replaced
    // is shown, this runs while it stands (a file handed over by a second start), and then it is
    // answered with its own button, as editsAnswer or replaceAnswer say.
    std::function<void()> whileShown;
    std::vector<std::string> said, editQuestions, replaceQuestions;
};

// Tab (a quarter turn) or Ctrl+Tab (a mirror) on a frame's work area; true once the artwork moved.
// A key pressed before the keyboard reached the window is lost: the user presses it again.
inline bool TurnOrMirror(cGui* frame, int modifiers = wxMOD_NONE)
{
    wxWindow* area = frame->GetWorkArea();
    cDocument* doc = frame->GetDocument();
    PointAt(area);
    area->SetFocus();
    Pump(3000, [&] { return wxWindow::FindFocus() == area; });
    const PathNode* n = doc->GetObjects() ? doc->GetObjects()->firstNode : nullptr;
    if (!n)
        return false;
    const float at[2] = {n->end[0], n->end[1]};
    auto moved = [&] { return n->end[0] != at[0] || n->end[1] != at[1]; };
    wxUIActionSimulator sim;
    for (int i = 0; i < 3 && !moved(); ++i) {
        sim.Char(WXK_TAB, modifiers);
        Pump(5000, moved);
    }
    Pump(100);
    return moved();
}

// The paths of the recent-file entries of a frame's File menu, in their order.
inline std::vector<wxString> RecentFileEntries(cGui* frame)
{
    std::vector<wxString> paths;
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    for (int id : {10012, 1402, 1403, 1404, 1405})
        if (wxMenuItem* item = bar ? bar->FindItem(id) : nullptr)
            paths.push_back(item->GetItemLabelText().AfterFirst(' '));
    return paths;
}

class ProgramSession {
public:
    ~ProgramSession() { End(); }
    // The program started as the user starts it, without a file.
    void Start()
    {
        ASSERT_TRUE(wxGetApp().CallOnInit());
        started = true;
        Pump(300);
        frame = TopWindowOf<cGui>();
        ASSERT_NE(frame, nullptr);
        doc = frame->GetDocument();
    }
    // File > Quit, the question about unsaved changes (if it comes) answered so; true once the
    // program has ended.
    bool Quit(int answer = wxID_NO)
    {
        boxes.editsAnswer = answer;
        Menu(ID_QUIT);
        Pump(10000, [] { return TopWindowOf<cGui>() == nullptr; });
        if (TopWindowOf<cGui>())
            return false;
        Pump(100);
        wxGetApp().OnExit();
        started = false;
        frame = nullptr;
        doc = nullptr;
        return true;
    }
    // Whatever is left of the program goes (the end of a test).
    void End()
    {
        if (cGui* f = TopWindowOf<cGui>())
            f->Destroy();
        Pump(100);
        if (started)
            wxGetApp().OnExit();
        started = false;
        frame = nullptr;
        doc = nullptr;
    }
    void Menu(int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(e);
    }
    // File > Open, the dialog worked through this step; waits until no file is opening.
    void Open(const ChooserStep& step)
    {
        chooser.Add(step);
        Menu(ID_OPEN);
        Pump(300);
        Pump(20000, [&] { return !doc->IsOpening(); });
        Pump(100);
    }
    // File > Open with the path typed; true once the drawing is open under that name.
    bool OpenTyped(const wxString& path)
    {
        Open({path});
        Pump(20000, [&] { return doc->GetFileName() == path && !doc->IsOpening(); });
        return doc->GetFileName() == path && frame->GetTitle().EndsWith(path);
    }
    // File > Save as, the dialog worked through these steps.
    void SaveAs(const std::vector<ChooserStep>& steps)
    {
        for (const auto& s : steps)
            chooser.Add(s);
        Menu(ID_SAVEAS);
        Pump(300);
    }
    bool TurnOrMirror(int modifiers = wxMOD_NONE) { return guitest::TurnOrMirror(frame, modifiers); }

    AssertsFailTheTest asserts;
    Boxes boxes;
    FileChooserUser chooser;
    bool started = false;
    cGui* frame = nullptr;
    cDocument* doc = nullptr;
};

}  // namespace guitest
