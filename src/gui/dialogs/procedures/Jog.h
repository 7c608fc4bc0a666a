// The jog dialog: drives the cutter head by hand with press-and-hold arrow buttons and the arrow
// keys of its two position fields, and keeps the position in millimetres. In vinyl-offset mode
// it stores the position as the media offset when it closes. The rules (directions, steps, ramp,
// move sequence, how often a move goes out) live in device/JogControl.h.
//
// JogDialogBase, JogPositionField and JogArrowButton are what the jog dialog shares with the
// jog-to-mark step of the manual contour cut (SimpleContourCut.h).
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

// The head position of a jog dialog and how it reaches the cutter: every change is sent through
// jog::Controller, each move goes out when it is made, and a cutter that stops taking moves ends
// the dialog at the last position the cutter took.
class JogDialogBase : public wxDialog {
public:
    ~JogDialogBase() override;

    double GetJogX() const;
    double GetJogY() const;
    // The farthest position on the media on an axis (0 X, 1 Y), in millimetres.
    double PositionLimit(int axis) const;
    cDocument* GetDocument() const { return document; }
    cPlotter* GetPlotter() const { return cutter; }
    bool IsRotated90() const;

    // Applies an arrow by s millimetres and shows the position; the head follows with MoveHead.
    // False when the head cannot move that way any more.
    virtual bool ApplyArrow(jog::Arrow arrow, double s);
    // The head should go where the fields say (sent now, or by the jog timer).
    void MoveHead();
    // Puts the position at (x, y) and sends the head there.
    void SetPosition(double x, double y);
    // A position typed into the field of X (axis 0) or Y (axis 1), in millimetres.
    void TypePosition(int axis, double mm);
    void ShowPosition();
    // Enter in a position field.
    virtual void AcceptFromField() = 0;
    // The cutter stopped taking moves: nothing more is sent and the position is the last one the
    // cutter took.
    bool CutterFailed() const;
    // A dialog whose cutter failed before it was shown is not shown.
    int ShowModal() override;
    // Ends every hold of the dialog's arrow buttons (the dialog ends, or loses the focus).
    void EndHolds();
    // No arrow goes on holding once the dialog has ended.
    void EndModal(int retCode) override;

    // The ids of the two position fields.
    int FieldId(int axis) const { return fieldIds[axis]; }
    // The user moved the head since the dialog opened (an arrow, a typed position).
    bool UserMoved() const { return userMoved; }

    // Milliseconds of the clock the jog rules run on; tests may replace it.
    static std::function<int64_t()> clock;

protected:
    JogDialogBase() = default;
    JogDialogBase(cDocument* doc, cPlotter* plotter, int xFieldId, int yFieldId, int timerId);
    // After the cutter is set: the controller, then the jog timer runs while the dialog lives.
    void StartJogging(jog::Controller::Options options);
    void StopJogTimer();
    // Every typed position that is still waiting in a field goes out (before the dialog ends).
    void CommitTypedPositions();
    // Tells the user that the cutter failed, once; the dialog then ends with 0. A dialog whose
    // caller reports the failure tells nothing.
    virtual void ReportCutterFailure() {}
    // After a send: a failure stops the timers and ends the dialog; with tellNow (the dialog is
    // ending anyway) the user is told at once.
    void CheckCutter(bool tellNow = false);

    cDocument* document = nullptr;
    cPlotter* cutter = nullptr;
    std::unique_ptr<jog::Controller> controller;
    bool userMoved = false;

private:
    void OnJogTimer(wxTimerEvent& event);
    void OnActivate(wxActivateEvent& event);

    wxTimer* jogTimer = nullptr;
    int fieldIds[2] = {0, 0};
    int timerId = 0;
    bool failureSeen = false;
    bool failureTold = false;
    void TellFailure();
};

class Jog : public JogDialogBase {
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
    // Stores the position as where the unused media begins ("FolieOffsetX"/"FolieOffsetY"), past
    // earlier work when the user says so; false when "config.xml" was not written (the session
    // keeps it).
    bool SaveSettings();

    void ResetPosition();
    void SetJogTimer(bool stop);
    void SetJogInfoText(const wxString& text);
    // Tile sizes limit an increase.
    bool ApplyArrow(jog::Arrow arrow, double s) override;
    void AcceptFromField() override;
    // Ends the run: the last move goes out, and in vinyl-offset mode the position is stored when
    // the run ends with 1 (OK).
    void EndModal(int retCode) override;
    // In vinyl-offset mode: the offset the dialog stored when it closed (the head's place, or past
    // earlier work when the user said so); false when it stored none (no move, Escape, the cutter
    // failed).
    bool StoredOffset(double* x, double* y) const;

    // The newest jog dialog; the jog controls act on it. Null while none exists.
    static Jog* Current();

private:
    void CreateControls();
    void OnButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void ReportCutterFailure() override;
    // The last move goes out and in vinyl-offset mode the position is stored; typed positions
    // still waiting in a field go out first when commitTyping.
    void FinishJogging(bool commitTyping);
    // The dialog's own cutter sends its after-cut command and ends its job, once; false when the
    // cutter failed to take it.
    bool EndOwnJob();

    wxString PlotterName, Manufacturer;
    bool vinylOffsetMode = false;
    bool externalCutter = false;
    int32_t ForceMove = 0, CloseCommunication = 0;
    bool finished = false;
    // Ended with OK (or Enter in a position field): the position is the user's.
    bool accepted = false;
    bool offsetStored = false;
    double storedX = 0, storedY = 0;
    bool ownJobEnded = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(Jog);
    wxDECLARE_EVENT_TABLE();
};

// A position field of a jog dialog: shows X or Y. The arrow keys move the head by a step, keypad 5
// cycles the step; a number typed into it moves the head there when Enter, Tab or a click
// elsewhere ends the typing (Escape gives the field back its position).
class JogPositionField : public wxTextCtrl {
public:
    JogPositionField(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos, const wxSize& size,
                     long style, const wxValidator& validator, const wxString& name);
    // The field holds something else than the position it shows.
    bool IsTyping() const;
    // Sends a typed position; a text that is no number is refused with a message and the field
    // shows the position again. False when nothing was typed or it was refused.
    bool CommitTyping();

protected:
    virtual JogDialogBase* Dialog() const = 0;
    virtual int Mode() const = 0;
    virtual void CycleMode() = 0;
    // The keys that end the dialog with its accepting result.
    virtual bool IsAcceptKey(int keyCode) const;
    // A key that moves nothing still sends the head where the fields say.
    virtual bool HeadOnEveryKey() const { return true; }

    double step = 10.0;

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    int Axis() const;

    wxDECLARE_EVENT_TABLE();
};

// A position field of the jog dialog, with a step mode of its own.
class MyJogTextCtrl : public JogPositionField {
public:
    MyJogTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos, const wxSize& size,
                  long style, const wxValidator& validator, const wxString& name, cDocument* doc);
    int GetMode() const { return mode; }

protected:
    JogDialogBase* Dialog() const override { return Jog::Current(); }
    int Mode() const override { return mode; }
    void CycleMode() override { mode = jog::NextMode(mode); }

private:
    int mode = 0;
    cDocument* document = nullptr;
};

// An arrow button that moves the head for as long as the left button is held on it, faster the
// longer. The hold ends when the button is released, the pointer leaves it, the button or its
// dialog loses the pointer or the focus, or the head cannot go further; each tick also looks at the
// pointer itself, so a release that reaches the window late, or elsewhere, still ends it.
class JogArrowButton : public wxBitmapButton {
public:
    JogArrowButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos, const wxSize& size,
                   long style, const wxValidator& validator, const wxString& name, int timerId);
    ~JogArrowButton() override;
    bool IsHeld() const { return ramp.IsPressed(); }
    // Starts and ends a hold as the mouse would.
    void StartHold();
    void EndHold();

protected:
    virtual JogDialogBase* Dialog() const = 0;
    virtual jog::Arrow ArrowOfButton() const = 0;
    // The head follows every tick of the hold (otherwise every kHeadInterval ms).
    virtual bool HeadOnEveryTick() const { return false; }

private:
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnRepeatTimer(wxTimerEvent& event);

    wxTimer* repeatTimer = nullptr;
    jog::Ramp ramp;
};

class MyBitmapButton : public JogArrowButton {
public:
    MyBitmapButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos, const wxSize& size,
                   long style, const wxValidator& validator, const wxString& name, cDocument* doc);

protected:
    JogDialogBase* Dialog() const override { return Jog::Current(); }
    jog::Arrow ArrowOfButton() const override { return jog::ArrowOfButton(GetId()); }

private:
    cDocument* document = nullptr;
};

// The side panel's jog command: the dialog in vinyl-offset mode; returns the modal result.
int RunJogDialog(cDocument* doc);
