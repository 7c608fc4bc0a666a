// Real mouse clicks and key presses on shown windows, through the X server as a user makes them,
// and a recorder of the message boxes they bring up.
#pragma once
#include "GuiTestUtil.h"

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <string>
#include <vector>

namespace guitest {

// Moves the pointer to a point of the window (its middle by default) and clicks there.
inline void ClickOn(wxWindow* w, wxPoint at = wxDefaultPosition, int button = wxMOUSE_BTN_LEFT)
{
    if (!w)
        return;
    if (at == wxDefaultPosition)
        at = wxPoint(w->GetClientSize().x / 2, w->GetClientSize().y / 2);
    wxUIActionSimulator sim;
    sim.MouseMove(w->ClientToScreen(at));
    Pump(30);
    sim.MouseClick(button);
    Pump(80);
}

// Moves the pointer over a window without clicking. Without a window manager the X server gives
// the keyboard to the window under the pointer, as a window manager gives it to the window shown.
inline void PointAt(wxWindow* w)
{
    if (!w)
        return;
    wxUIActionSimulator sim;
    sim.MouseMove(w->ClientToScreen(wxPoint(w->GetClientSize().x / 2, w->GetClientSize().y / 2)));
    Pump(50);
}

// Clicks into a text or spin field near its left end, selects its whole text with the keyboard and
// types text over it; Enter and Tab are pressed after it when asked.
inline void TypeInto(wxWindow* field, const char* text, int keyAfter = 0)
{
    ClickOn(field, wxPoint(12, field->GetClientSize().y / 2));
    wxUIActionSimulator sim;
    sim.Char('a', wxMOD_CONTROL);
    Pump(20);
    sim.Text(text);
    Pump(30);
    if (keyAfter)
        sim.Char(keyAfter);
    Pump(80);
}

// Presses a key (with modifiers) on whatever window has the keyboard focus.
inline void PressKey(int key, int modifiers = wxMOD_NONE)
{
    wxUIActionSimulator sim;
    sim.Char(key, modifiers);
    Pump(150);
}

// Answers every message box with OK without showing it, and keeps its text; other dialogs show.
class MessageRecorder : public wxModalDialogHook {
public:
    MessageRecorder() { Register(); }
    ~MessageRecorder() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        shown.push_back(box->GetMessage().ToStdString());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    std::vector<std::string> shown;
};

}  // namespace guitest
