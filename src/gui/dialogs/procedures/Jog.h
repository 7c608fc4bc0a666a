// The jog dialog: drives the cutter head by hand with press-and-hold arrow buttons and the arrow
// keys of its two position fields, and keeps the position in millimetres. In vinyl-offset mode
// it stores the position as the media offset when it closes. The rules (directions, steps, ramp,
// move sequence, how often a move goes out) live in device/JogControl.h.
#pragma once

#include "device/JogControl.h"
#include "dialogs/DialogIds.h"

#include <wx/bmpbuttn.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

class cDocument;
class cPlotter;

enum {
    ID_JOG_INFO = 3001, ID_JOG_UP = 3002, ID_JOG_LEFT = 3003, ID_JOG_ORIGIN = 3004, ID_JOG_RIGHT = 3005,
    ID_JOG_DOWN = 3006, ID_JOG_X = 3007, ID_JOG_Y = 3008, ID_JOG_OK = 3009, ID_JOG_REPEAT_TIMER = 3010,
    ID_JOG_TIMER = 3011,
};

class Jog : public wxDialog {
public:
    Jog();
    // With plotter null the dialog makes its own cutter and opens a job on it; a given cutter
    // (with its job open) stays the caller's.
    Jog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size, long style,
        cDocument* doc, bool vinylOffsetMode, cPlotter* plotter);
    ~Jog() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void LoadSettings();
    // Stores the position as "FolieOffsetX"/"FolieOffsetY"; false when "config.xml" was not written.
    bool SaveSettings();

    // The head should go where the fields say (sent now or by the jog timer, see jog::Controller).
    void MoveHead();
    void ResetPosition();
    // Puts the position at (x, y) and sends the head there.
    void SetPosition(double x, double y);
    void SetJogTimer(bool stop);
    double GetJogX() const;
    double GetJogY() const;
    void SetJogInfoText(const wxString& text);
    // Applies an arrow by s millimetres and shows the position.
    void ApplyArrow(jog::Arrow arrow, double s);
    void ShowPosition();
    cDocument* GetDocument() const { return document; }
    bool IsRotated90() const;
    // Ends the run: the last move goes out, and in vinyl-offset mode the position is stored.
    void EndModal(int retCode) override;

    // The newest jog dialog; the jog controls act on it. Null while none exists.
    static Jog* Current();
    // Milliseconds of the clock the jog rules run on; tests may replace it.
    static std::function<int64_t()> clock;

private:
    void CreateControls();
    void OnButton(wxCommandEvent& event);
    void OnJogTimer(wxTimerEvent& event);
    void FinishJogging();

    cDocument* document = nullptr;
    wxString PlotterName, Manufacturer;
    bool vinylOffsetMode = false;
    bool externalCutter = false;
    wxTimer* jogTimer = nullptr;
    int32_t ForceMove = 0, CloseCommunication = 0, Baud = 9600;
    cPlotter* cutter = nullptr;
    std::unique_ptr<jog::Controller> controller;
    bool finished = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(Jog);
    wxDECLARE_EVENT_TABLE();
};

// A position field: shows X or Y; the arrow keys move the head, keypad 5 cycles its step.
class MyJogTextCtrl : public wxTextCtrl {
public:
    MyJogTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos, const wxSize& size,
                  long style, const wxValidator& validator, const wxString& name, cDocument* doc);
    int GetMode() const { return mode; }

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);

    int mode = 0;
    double step = 10.0;
    cDocument* document = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// An arrow button that moves the head for as long as the left button is held, faster the longer.
class MyBitmapButton : public wxBitmapButton {
public:
    MyBitmapButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos, const wxSize& size,
                   long style, const wxValidator& validator, const wxString& name, cDocument* doc);
    ~MyBitmapButton() override;
    bool IsHeld() const { return ramp.IsPressed(); }
    // Starts and ends a hold as the mouse would.
    void StartHold();
    void EndHold();

private:
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnRepeatTimer(wxTimerEvent& event);

    cDocument* document = nullptr;
    wxTimer* repeatTimer = nullptr;
    jog::Ramp ramp;

    wxDECLARE_EVENT_TABLE();
};

// The side panel's jog command: the dialog in vinyl-offset mode; returns the modal result.
int RunJogDialog(cDocument* doc);
