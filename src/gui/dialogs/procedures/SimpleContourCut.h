// The manual contour cut on a cutter with a laser pointer: the user brings the laser onto three
// printed marks, the drawing is fitted to the measured mark distances, turned by the measured
// skew and cut from the first mark; afterwards it gets back its size, turn and not-cut flags.
// Head positions are in the cut job's axes (X along the device's first axis) whatever
// "Rotate90" says, so the marks found are where the cut job cuts.
#pragma once

#include "cutting/MarkSetups.h"
#include "dialogs/procedures/Jog.h"

#include <functional>
#include <memory>
#include <vector>

class cDocument;
class cPlotter;
struct PathObject;

class cSimpleContourCut;

enum {
    ID_SIMPLECUT_PICTURE = 3901, ID_SIMPLECUT_UP = 3902, ID_SIMPLECUT_LEFT = 3903, ID_SIMPLECUT_RIGHT = 3904,
    ID_SIMPLECUT_DOWN = 3905, ID_SIMPLECUT_ORIGIN = 3906, ID_SIMPLECUT_X = 3907, ID_SIMPLECUT_Y = 3908,
    ID_SIMPLECUT_FORCEMOVE = 3911, ID_SIMPLECUT_CLOSECOMM = 3912, ID_SIMPLECUT_ACCEPT = 3913,
    ID_SIMPLECUT_TIMER = 3915, ID_SIMPLECUT_REPEAT_TIMER = 10001,
};

// One step of the procedure: the laser spot is jogged onto mark 1, 2 or 3 and the step is accepted
// with its button or an Enter key (result 1); the close box or Escape cancels (result 0).
class dlg_simplecontourcut : public JogDialogBase {
public:
    dlg_simplecontourcut();
    dlg_simplecontourcut(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style, cDocument* doc, cPlotter* plotter, cSimpleContourCut* owner,
                         int markStep);
    ~dlg_simplecontourcut() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style, int markStep);
    // Moves the position by (dx, dy) millimetres and sends the head there.
    void MoveBy(double dx, double dy);
    void AcceptFromField() override;
    // Stores "ForceMove" and "CloseCommunication"; false when "config.xml" was not written.
    bool SaveSettings();
    cSimpleContourCut* GetOwner() const { return owner; }

    // The step being shown; the jog-to-mark controls act on it. Null while none is.
    static dlg_simplecontourcut* Current();
    // The one step mode of both position fields (0 10 mm, 1 1 mm, 2 0.1 mm); every step starts
    // at 0.
    static int jogStepMode;

private:
    void CreateControls(int markStep);
    void OnButton(wxCommandEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);

    cSimpleContourCut* owner = nullptr;
    int32_t ForceMove = 0, CloseCommunication = 0;

    wxDECLARE_DYNAMIC_CLASS(dlg_simplecontourcut);
    wxDECLARE_EVENT_TABLE();
};

// A position field of the jog-to-mark step. Enter, keypad Enter, keypad 1 and keypad End accept
// the mark; a key that moves nothing sends nothing.
class MyCCTextCtrl : public JogPositionField {
public:
    MyCCTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                 const wxValidator& validator = wxDefaultValidator, const wxString& name = wxTextCtrlNameStr);

protected:
    JogDialogBase* Dialog() const override { return dlg_simplecontourcut::Current(); }
    int Mode() const override { return dlg_simplecontourcut::jogStepMode; }
    void CycleMode() override { dlg_simplecontourcut::jogStepMode = jog::NextMode(dlg_simplecontourcut::jogStepMode); }
    bool IsAcceptKey(int keyCode) const override;
    bool HeadOnEveryKey() const override { return false; }
};

// An arrow button of the jog-to-mark step: the head follows every tick of the hold.
class MyCCBitmapButton : public JogArrowButton {
public:
    MyCCBitmapButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxBU_AUTODRAW,
                     const wxValidator& validator = wxDefaultValidator, const wxString& name = wxButtonNameStr);

protected:
    JogDialogBase* Dialog() const override { return dlg_simplecontourcut::Current(); }
    jog::Arrow ArrowOfButton() const override;
    bool HeadOnEveryTick() const override { return true; }
};

class cSimpleContourCut {
public:
    explicit cSimpleContourCut(cDocument* doc);
    ~cSimpleContourCut();

    void LoadPlotterSettings();
    // The whole procedure.
    void Run();
    wxString GetStepText(int step) const;

    // The printed marks and whatever lies on the border with them are not cut.
    void ExcludeBorderObjects();
    void FitDocumentToMarks();

    // Jogs to mark n starting at start; false when the user cancelled or the cutter failed. The
    // default shows the jog-to-mark step; tests hand their own.
    std::function<bool(int n, marksetup::MarkPoint start, marksetup::MarkPoint* mark)> jogToMark;
    // Waits ms milliseconds while the windows stay painted; tests may shorten it.
    std::function<void(int ms)> wait;
    // The message of a refused measurement; tests may catch it.
    std::function<void(const wxString& text)> tell;
    // The message of a cutter that failed; tests may catch it.
    std::function<void()> tellFailure;
    // A Yes/No question before the cut; true for Yes.
    std::function<bool(const wxString& text)> ask;

    cPlotter* GetPlotter() const { return plotter.get(); }
    double laserXOffset = 0, laserYOffset = 0, laserRegmarkSize = 10.0;
    wxString PlotterName, Manufacturer;
    marksetup::MarkPoint mark[3];
    float distance12 = 0, distance13 = 0;
    marksetup::Skew skew;
    double targetX = 0, targetY = 0;

private:
    bool ShowStep(int n, marksetup::MarkPoint start, marksetup::MarkPoint* result);
    void Cancel();

    cDocument* document;
    std::unique_ptr<cPlotter> plotter;
};

// The frame's command: keeps the tile and roll sizes, runs the procedure, puts them back.
void RunSimpleContourCut(cDocument* doc);
