#include "dialogs/cut/dlgcutstatus.h"
#include "dialogs/DialogPattern.h"
#include "cutting/AfterCutFeed.h"
#include "device/cPlotter.h"
#include "document/cDocument.h"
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
                           const wxSize& size, long style, cPlotter* device, cDocument* doc, double usedWidth,
                           double endPosition)
    : device(device)
{
    LoadSettings();
    offeredOffset = FolieOffsetY + usedWidth;
    takenOffset = FolieOffsetY;
    // Where the finished job ends along the feed, from the cutter's own origin: its last feed
    // moved the origin there, and it began at the stored offset and fed the end position.
    if (device)
        jobEnd = std::max(OriginAlongFeed(*device), FolieOffsetX + endPosition);
    document = doc;
    Create(parent, id, caption, pos, size, style);
}

dlgcutstatus::~dlgcutstatus()
{
    // The offset on show when it is one; text that is none leaves the offset taken last.
    double typed = 0;
    const double chosen = ReadTypedLength(document, offsetField, orvane::LengthRule::Offset, takenOffset, &typed) ==
                                  orvane::TypedResult::Ok
                              ? typed
                              : takenOffset;
    if (device && device->coordinateMode != 0) {
        // A cutter in relative coordinates starts every job where its head stands, and the dialog
        // has left it at the chosen offset (or, had the cutter failed, past the finished job): the
        // next job has no offset of its own to take.
        FolieOffsetX = FolieOffsetY = 0;
    } else if (device && device->HasCommError()) {
        // The cutter took the job but not the feed after it, so its origin is where the job began:
        // the next job starts behind the finished one, at the offset chosen across.
        FolieOffsetX = jobEnd;
        FolieOffsetY = chosen;
    } else {
        FolieOffsetX = nextAlong;
        FolieOffsetY = chosen;
    }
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
        st.GetDouble("FolieOffsetX", &FolieOffsetX);
        st.GetDouble("FolieOffsetY", &FolieOffsetY);
        st.GetFloat("RollBackX", &RollBackX);
        st.GetFloat("RollBackY", &RollBackY);
    });
}

bool dlgcutstatus::SaveSettings()
{
    return SaveDialogSettings([this](cXmlStore& st) {
        st.SetDouble("FolieOffsetX", FolieOffsetX);
        st.SetDouble("FolieOffsetY", FolieOffsetY);
    });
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
    bool rotated = device && device->IsRotated90();
    WriteLengthText(document, currentField, rotated ? FolieOffsetY : FolieOffsetX);
    WriteLengthText(document, offeredField, offeredOffset);
    WriteLengthText(document, offsetField, FolieOffsetY);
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
    if (!CutterTakesNewOrigin(*device))
        nextAlong = std::max(HeadAlongFeed(*device), jobEnd);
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
        takenOffset = id == ID_CUTSTATUS_TAKEOFFERED ? offeredOffset
                      : device && device->IsRotated90() ? FolieOffsetY
                                                        : FolieOffsetX;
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
    int result = RunAfterCutButton(*device, id, offset, RollBackX, RollBackY, &ok, &nextAlong, jobEnd);
    device->SendNow();
    CheckDevice();
    if (result >= 0)
        EndModal(result);
}

void RunCutStatusDialog(cDocument* doc, cPlotter* device, double usedWidth, double endPosition)
{
    RunModalDialog<dlgcutstatus>(doc, doc ? doc->GetText(259) : wxString(), wxCAPTION | wxSYSTEM_MENU, device,
                                 doc, usedWidth, endPosition);
}
