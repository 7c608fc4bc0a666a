#include "dialogs/cut/dlgcutstatus.h"
#include "dialogs/DialogPattern.h"
#include "cutting/AfterCutFeed.h"
#include "cutting/cCut.h"
#include "device/cPlotter.h"
#include "document/cDocument.h"
#include "document/cMainFrameLink.h"
#include "settings/cXmlStore.h"
#include "window/TypedNumber.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

wxIMPLEMENT_CLASS(dlgcutstatus, wxDialog);

wxBEGIN_EVENT_TABLE(dlgcutstatus, wxDialog)
    EVT_BUTTON(ID_CUTSTATUS_CLOSE, dlgcutstatus::OnButton)
    EVT_BUTTON(ID_CUTSTATUS_TAKEOFFERED, dlgcutstatus::OnButton)
    EVT_BUTTON(ID_CUTSTATUS_TAKECURRENT, dlgcutstatus::OnButton)
    EVT_BUTTON(ID_CUTSTATUS_ORIGINFEED, dlgcutstatus::OnButton)
    EVT_BUTTON(ID_CUTSTATUS_CUTOFF, dlgcutstatus::OnButton)
    EVT_BUTTON(ID_CUTSTATUS_BACKFEED, dlgcutstatus::OnButton)
    EVT_BUTTON(ID_CUTSTATUS_ICON, dlgcutstatus::OnButton)
    EVT_TEXT_ENTER(ID_CUTSTATUS_OFFSET, dlgcutstatus::OnEnter)
wxEND_EVENT_TABLE()

dlgcutstatus::dlgcutstatus(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style, cPlotter* device, cDocument* doc, const MediaUse& job,
                           double usedWidth)
    : document(doc), device(device), job(job)
{
    LoadSettings();
    // The next job starts at the offset across the user works from (not beside an earlier job,
    // where the finished one may have gone); the offered offset lies beside the finished job when
    // one as wide fits there, else behind it, where it started.
    takenOffset = UnusedMedia::Stored().EdgeAcross();
    offeredOffset = job.acrossStart + usedWidth;
    if (device && doc) {
        double width = RollAxes(doc->rollSize, device->IsRotated90()).across;
        if (device->GetMaxWidth() > 0)
            width = width > 0 ? std::min(width, device->GetMaxWidth()) : device->GetMaxWidth();
        if (width > 0 && offeredOffset + (job.acrossEnd - job.acrossStart) > width + 0.5)
            offeredOffset = job.acrossStart;
    }
    Create(parent, id, caption, pos, size, style);
}

dlgcutstatus::~dlgcutstatus()
{
    SaveSettings();
}

bool dlgcutstatus::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                          const wxSize& size, long style)
{
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    FillControls();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    return true;
}

void dlgcutstatus::LoadSettings()
{
    LoadDialogSettings([this](const cXmlStore& st) {
        st.GetFloat("RollBackX", &RollBackX);
        st.GetFloat("RollBackY", &RollBackY);
    });
}

bool dlgcutstatus::SaveSettings()
{
    // The offset on show when it is one; text that is none leaves the offset taken last.
    double typed = 0;
    const double chosen = ReadTypedLength(document, offsetField, orvane::LengthRule::Offset, takenOffset, &typed) ==
                                  orvane::TypedResult::Ok
                              ? typed
                              : takenOffset;
    // The cut has counted the finished job in already; counting it again changes nothing.
    UnusedMedia m = UnusedMedia::Stored();
    m.Used(job);
    const bool beside = chosen >= job.acrossEnd && job.acrossEnd > job.acrossStart;
    if (device && device->coordinateMode != 0) {
        // A cutter in relative coordinates starts every job where its head stands, and the dialog
        // has left it at the chosen offset: the next job has no offset of its own to take.
        m = UnusedMedia();
    } else if (device && !device->HasCommError() && CutterTakesNewOrigin(*device) && !leftBeside) {
        m.NewOrigin(fedFrom);
        m.ChooseAcross(chosen, beside);
    } else if (cutOffAt >= 0) {
        m.CutOff(cutOffAt);
        m.ChooseAcross(chosen, beside);
    } else {
        // A cutter without a page feed, or one that took the job but not the feed after it: its
        // origin is where the job began.
        m.NextAt(chosen, job);
    }
    return m.Keep(document ? document->GetMainFrame() : nullptr);
}

void dlgcutstatus::CreateControls()
{
    auto T = [this](long n) { return document ? document->GetText(n) : wxString(); };
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* framed = new wxStaticBoxSizer(wxHORIZONTAL, this, "");
    wxWindow* box = framed->GetStaticBox();
    auto* values = new wxGridSizer(2, 2, 3, 3);
    values->Add(new wxStaticText(box, wxID_STATIC, T(263)), 0, wxALIGN_CENTER_VERTICAL);
    offeredField = new wxTextCtrl(box, ID_CUTSTATUS_OFFERED, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    values->Add(offeredField);
    values->Add(new wxStaticText(box, wxID_STATIC, T(264)), 0, wxALIGN_CENTER_VERTICAL);
    currentField = new wxTextCtrl(box, ID_CUTSTATUS_CURRENT, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    values->Add(currentField);
    framed->Add(values, 0, wxALL, 3);
    auto* copy = new wxGridSizer(2, 1, 3, 3);
    copy->Add(new wxButton(box, ID_CUTSTATUS_TAKEOFFERED, ">", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
    copy->Add(new wxButton(box, ID_CUTSTATUS_TAKECURRENT, ">", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
    framed->Add(copy, 0, wxALL, 3);
    auto* target = new wxGridSizer(2, 1, 3, 3);
    // The head moves when the user confirms a value (Enter or a button), not at every keystroke.
    offsetField = new wxTextCtrl(box, ID_CUTSTATUS_OFFSET, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    target->Add(offsetField);
    framed->Add(target, 0, wxALL, 3);
    top->Add(framed, 0, wxEXPAND | wxALL, 3);
    top->Add(new wxStaticText(this, wxID_STATIC, T(265)), 0, wxEXPAND | wxALL, 3);
    auto* buttons = new wxGridSizer(2, 3, 3, 3);
    buttons->Add(new wxButton(this, ID_CUTSTATUS_ORIGINFEED, T(266)), 0, wxEXPAND);
    auto* hidden1 = new wxButton(this, ID_CUTSTATUS_HIDDEN1, "");
    hidden1->Hide();
    buttons->Add(hidden1, 0, wxEXPAND);
    buttons->Add(new wxButton(this, ID_CUTSTATUS_CUTOFF, T(267)), 0, wxEXPAND);
    buttons->Add(new wxButton(this, ID_CUTSTATUS_BACKFEED, T(268)), 0, wxEXPAND);
    auto* icon = new wxButton(this, ID_CUTSTATUS_ICON, _("ikon"));
    icon->Hide();
    buttons->Add(icon, 0, wxEXPAND);
    buttons->Add(new wxButton(this, ID_CUTSTATUS_CLOSE, T(79)), 0, wxEXPAND);
    top->Add(buttons, 0, wxEXPAND | wxALL, 3);
    SetSizer(top);
    // Escape and the close box release the media like the close button, so the origin is always set.
    SetEscapeId(ID_CUTSTATUS_CLOSE);
}

void dlgcutstatus::FillControls()
{
    wxWindow* cutoff = FindWindow(ID_CUTSTATUS_CUTOFF);
    cutoff->Show(device && !device->cutoffTool.empty());
    WriteLengthText(document, currentField, job.acrossStart);
    WriteLengthText(document, offeredField, offeredOffset);
    WriteLengthText(document, offsetField, takenOffset);
    bool locked = document && document->lockedTilesize;
    for (int id : {ID_CUTSTATUS_TAKEOFFERED, ID_CUTSTATUS_TAKECURRENT, ID_CUTSTATUS_OFFSET})
        FindWindow(id)->Enable(!locked);
    // The offset is what the user comes to type: the keyboard starts there, the number selected.
    if (!locked) {
        offsetField->SetFocus();
        offsetField->SelectAll();
    }
    ConfirmOffset();
}

bool dlgcutstatus::TakeOffset(double* mm)
{
    if (!TakeLengthText(document, offsetField, orvane::LengthRule::Offset, takenOffset, mm))
        return false;
    takenOffset = *mm;
    return true;
}

void dlgcutstatus::ConfirmOffset()
{
    double offset = 0;
    if (!device || !TakeOffset(&offset))
        return;
    MoveToFeedOffset(*device, RollBackX, offset);
    // The user watches the head go there.
    device->SendNow();
    CheckDevice();
}

void dlgcutstatus::CheckDevice()
{
    if (device && device->HasCommError() && !failureShown) {
        failureShown = true;
        ShowDeviceFailure(this, "the feed after the cut",
                          "The job itself reached the cutter. The next job starts behind it along the media.");
    }
}

void dlgcutstatus::OnEnter(wxCommandEvent&)
{
    ConfirmOffset();
}

void dlgcutstatus::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == ID_CUTSTATUS_TAKEOFFERED || id == ID_CUTSTATUS_TAKECURRENT) {
        // The copied offset is taken as it is, not as its field shows it rounded.
        takenOffset = id == ID_CUTSTATUS_TAKEOFFERED ? offeredOffset : job.acrossStart;
        WriteLengthText(document, offsetField, takenOffset);
        ConfirmOffset();
        return;
    }
    if (!device)
        return;
    // Releasing the media without a new offset needs none; the other releases move the head there.
    double offset = takenOffset;
    if (id != ID_CUTSTATUS_CLOSE && !TakeOffset(&offset))
        return;
    bool ok = true;
    // A page feed goes from past the finished job, or from where the head went beyond it.
    fedFrom = std::max({fedFrom, job.alongEnd, HeadAlongFeed(*device), device->FarthestHeadAlongFeed()});
    AfterCutPlace place;
    place.jobEnd = job.alongEnd;
    {
        // The cutter's new origin lies where the next job is counted to start.
        UnusedMedia m = UnusedMedia::Stored();
        m.Used(job);
        place.feedTo = m.FeedEnd(fedFrom);
    }
    // The offset chosen clears the finished job across: the next job goes beside it.
    place.beside = offset >= job.acrossEnd && job.acrossEnd > job.acrossStart;
    // Closed so, the media stays where it is, with no page feed (RunAfterCutButton).
    if (id == ID_CUTSTATUS_CLOSE && place.beside && device->coordinateMode == 0)
        leftBeside = true;
    int result = RunAfterCutButton(*device, id, offset, RollBackX, RollBackY, &ok, place);
    // Nothing before the cut is left of the media: the head stands where it was cut.
    if (id == ID_CUTSTATUS_CUTOFF && !CutterTakesNewOrigin(*device))
        cutOffAt = HeadAlongFeed(*device);
    device->SendNow();
    CheckDevice();
    if (result >= 0)
        EndModal(result);
}

void RunCutStatusDialog(cDocument* doc, cPlotter* device, const MediaUse& job, double usedWidth)
{
    RunModalDialog<dlgcutstatus>(doc, doc ? doc->GetText(259) : wxString(), wxCAPTION | wxSYSTEM_MENU, device,
                                 doc, job, usedWidth);
}
