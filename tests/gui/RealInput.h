// Real mouse clicks and key presses on shown windows, through the X server as a user makes them,
// and a recorder of the message boxes they bring up.
#pragma once
#include "GuiTestUtil.h"

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textentry.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <functional>
#include <string>
#include <utility>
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
// types text over it; Enter and Tab are pressed after it when asked. On a busy machine the keys
// reach the field late: the field is waited for until it shows the text (a field that refuses some
// of it is given a few seconds), so nothing done after this acts on a field still being typed in.
inline void TypeInto(wxWindow* field, const char* text, int keyAfter = 0)
{
    ClickOn(field, wxPoint(12, field->GetClientSize().y / 2));
    wxUIActionSimulator sim;
    sim.Char('a', wxMOD_CONTROL);
    Pump(20);
    sim.Text(text);
    const wxString typed = wxString::FromUTF8(text);
    if (auto* entry = dynamic_cast<wxTextEntry*>(field))
        Pump(3000, [entry, &typed] { return entry->GetValue() == typed; });
    else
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

// Clicks a button that should end the modal dialog; ends it with 0 when the click did not, so a
// test never hangs in a dialog that stayed open. A click reaches a busy program late: the dialog
// is given a few seconds to end by it.
inline void ClickToEnd(wxDialog& dialog, int button)
{
    ClickOn(dialog.FindWindow(button));
    Pump(5000, [&dialog] { return !dialog.IsModal(); });
    if (dialog.IsModal())
        dialog.EndModal(0);
}

// Answers every modal dialog of kind D with answer without showing it, and keeps what note takes
// from each; other dialogs show.
template <class D>
class ModalRecorder : public wxModalDialogHook {
public:
    ModalRecorder(int answer, std::function<std::string(D*)> note) : answer(answer), note(std::move(note))
    {
        Register();
    }
    ~ModalRecorder() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* d = dynamic_cast<D*>(dialog);
        if (!d)
            return wxID_NONE;
        shown.push_back(note(d));
        return answer;
    }
    void Exit(wxDialog*) override {}
    std::vector<std::string> shown;

private:
    int answer;
    std::function<std::string(D*)> note;
};

// Runs act on every modal dialog of kind D once it is shown and its modal loop runs, so act can click
// and type in it as a user does; act must end the dialog. Other dialogs are left alone.
template <class D>
class InModal : public wxModalDialogHook {
public:
    explicit InModal(std::function<void(D&)> act) : act(std::move(act)) { Register(); }
    ~InModal() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        if (auto* d = dynamic_cast<D*>(dialog)) {
            ++entered;
            d->CallAfter([this, d] {
                Pump(300);
                this->act(*d);
            });
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
    int entered = 0;

private:
    std::function<void(D&)> act;
};

// Answers every message box with OK without showing it, and keeps its text.
class MessageRecorder : public ModalRecorder<wxMessageDialog> {
public:
    MessageRecorder()
        : ModalRecorder(wxID_OK, [](wxMessageDialog* box) { return box->GetMessage().ToStdString(); })
    {
    }
};

}  // namespace guitest
