// The after-cut feed dialog: after a finished cut, with the device job still open, it moves the
// media forward, lets the user choose where across the media the next job starts and how the media
// is released, and stores that offset for the next job.
#pragma once

#include "dialogs/DialogIds.h"

#include <wx/dialog.h>

class cDocument;
class cPlotter;
class wxTextCtrl;

enum {
    ID_CUTSTATUS_OFFERED = 2401, ID_CUTSTATUS_CURRENT = 2402, ID_CUTSTATUS_TAKEOFFERED = 2403,
    ID_CUTSTATUS_TAKECURRENT = 2404, ID_CUTSTATUS_OFFSET = 2405, ID_CUTSTATUS_ORIGINFEED = 2406,
    ID_CUTSTATUS_HIDDEN1 = 2407, ID_CUTSTATUS_CUTOFF = 2408, ID_CUTSTATUS_BACKFEED = 2409,
    ID_CUTSTATUS_ICON = 2411, ID_CUTSTATUS_CLOSE = 2412,
};

class dlgcutstatus : public wxDialog {
public:
    dlgcutstatus(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                 long style, cPlotter* device, cDocument* doc, double usedWidth, double endPosition);
    ~dlgcutstatus() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void LoadSettings();
    bool SaveSettings();
    // Moves the head to the offset in field 2405, as confirmed by the user; text that is no offset
    // is refused and moves nothing.
    void ConfirmOffset();

private:
    void CreateControls();
    void FillControls();
    void OnButton(wxCommandEvent& event);
    void OnEnter(wxCommandEvent& event);
    void CheckDevice();
    // The offset in field 2405, taken; text that is no offset is refused with a message.
    bool TakeOffset(double* mm);

    cDocument* document = nullptr;
    cPlotter* device = nullptr;
    float RollBackX = 0, RollBackY = 0;
    double offeredOffset = 0;
    double FolieOffsetX = 0, FolieOffsetY = 0;
    // The offset across the media taken last, in millimetres: the stored one at first.
    double takenOffset = 0;
    // The next job's media offset along the feed: 0 when the cutter takes the new origin.
    double nextAlong = 0;
    // Where the finished job ends along the feed, mm from the cutter's own origin.
    double jobEnd = 0;
    wxTextCtrl* offeredField = nullptr;
    wxTextCtrl* currentField = nullptr;
    wxTextCtrl* offsetField = nullptr;
    bool failureShown = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(dlgcutstatus);
    wxDECLARE_EVENT_TABLE();
};

// The dialog as the cut job runs it after a finished cut (caption text 259), modally; the result
// is not used.
void RunCutStatusDialog(cDocument* doc, cPlotter* device, double usedWidth, double endPosition);
