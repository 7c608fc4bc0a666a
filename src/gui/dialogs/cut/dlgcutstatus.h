// The after-cut feed dialog: after a finished cut, with the device job still open, it moves the
// media forward, lets the user choose where across the media the next job starts and how the media
// is released, and stores where the next job starts: beside the finished job when the chosen
// offset clears it, else behind it.
#pragma once

#include "cutting/UnusedMedia.h"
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
                 long style, cPlotter* device, cDocument* doc, const MediaUse& job, double usedWidth);
    ~dlgcutstatus() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void LoadSettings();
    // Stores where the next job starts, for the offset chosen across; false when "config.xml"
    // could not be written.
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
    // Where the finished job lies on the media, mm from the cutter's own origin.
    MediaUse job;
    // The offset across the media taken last, in millimetres: the finished job's at first.
    double takenOffset = 0;
    // Where the media was cut off along the feed, mm from the cutter's own origin; -1: it was not.
    double cutOffAt = -1;
    // Where a page feed the dialog sent went from along the feed, mm from the cutter's own origin.
    double fedFrom = 0;
    // Closed with the next job beside the finished one: no page feed went out, the cutter's origin
    // stays where the job began.
    bool leftBeside = false;
    wxTextCtrl* offeredField = nullptr;
    wxTextCtrl* currentField = nullptr;
    wxTextCtrl* offsetField = nullptr;
    bool failureShown = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(dlgcutstatus);
    wxDECLARE_EVENT_TABLE();
};

// The dialog as the cut job runs it after a finished cut (caption text 259), modally; the result
// is not used.
void RunCutStatusDialog(cDocument* doc, cPlotter* device, const MediaUse& job, double usedWidth);
