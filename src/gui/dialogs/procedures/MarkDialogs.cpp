/*
 * Builds four modal dialogs for contour cutting round printed registration marks: Roland,
 * Graphtec, GCC and Summa. Each dialog fills its fields from the document, and the Graphtec one
 * from stored settings too. On Cut it reads the fields back through the checked readers, lets
 * marksetup turn them into a command string and hands that to SendMarkCut as MarkCutSteps.
 * SendMarkCut is the shared path to the cutter: it asks about the media, sends the set-up, runs
 * the cut and, where one is given, sends a reset. The Summa dialog also changes the document while
 * it is open, by flagging the marker rows as not to be cut, and its destructor takes that back.
 */
#include "dialogs/procedures/MarkDialogs.h"

#include <algorithm>

#include "cutting/cCut.h"
#include "device/cPlotter.h"
#include "dialogs/DialogPattern.h"
#include "document/Records.h"
#include "document/cDocument.h"
#include "frame/cGui.h"
#include "geometry/Geometry.h"
#include "settings/cXmlStore.h"
#include "window/LengthText.h"
#include "window/TypedNumber.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <array>
#include <cmath>
#include <vector>

using marksetup::Need;

namespace {

// Finds a control by id, at whatever depth below w, so fields whose parent is a static box are
// found from the dialog. The result is null when the id is missing or belongs to another class of
// control; callers that use it without a test rely on CreateControls having made that control.
template <class T>
T* Get(wxWindow* w, int id)
{
    return dynamic_cast<T*>(w->FindWindow(id));
}

void SetInt(wxWindow* w, int id, int32_t v)
{
    if (auto* t = Get<wxTextCtrl>(w, id))
        t->SetValue(wxString::Format("%d", v));
}

void EnableId(wxWindow* w, int id, bool on)
{
    if (wxWindow* c = w->FindWindow(id))
        c->Enable(on);
}

void SetCheck(wxWindow* w, int id, bool on)
{
    if (auto* c = Get<wxCheckBox>(w, id))
        c->SetValue(on);
}

bool IsChecked(wxWindow* w, int id)
{
    auto* c = Get<wxCheckBox>(w, id);
    // A box that does not exist reads as unticked.
    return c && c->GetValue();
}

wxStaticBitmap* Picture(wxWindow* parent, cDocument* doc, const wxString& name, const wxSize& size)
{
    wxBitmap bmp = doc ? doc->LoadResourceBitmap("", name) : wxNullBitmap;
    // When the picture cannot be loaded, or there is no document to load it from, a bitmap of the
    // same size stands in, so the layout keeps its proportions and the dialog still opens.
    if (!bmp.IsOk())
        bmp = wxBitmap(size.x, size.y);
    return new wxStaticBitmap(parent, wxID_STATIC, bmp, wxDefaultPosition, size);
}

wxString UnitName(cDocument* doc) { return doc ? doc->GetUnitName() : wxString("mm"); }

// Shows why an input is refused, then takes the user back to the field. The focus moves after the
// message box has closed, and the whole text is selected so that the next key typed replaces it.
// With field null the refusal concerns the dialog as a whole and the focus is left alone.
void Refuse(wxWindow* dialog, wxWindow* field, const wxString& text)
{
    wxMessageBox(text, dialog->GetLabel(), wxOK | wxICON_WARNING, dialog);
    if (field) {
        field->SetFocus();
        if (auto* t = dynamic_cast<wxTextCtrl*>(field))
            t->SelectAll();
    }
}

// Need::Any has no case of its own and gets the default text, since such a field can fail only by
// not being a number or by being too long.
wxString NeedText(Need need)
{
    switch (need) {
    case Need::Positive: return _("Please enter a number greater than 0.");
    case Need::NotNegative: return _("Please enter a number of 0 or more.");
    default: return _("Please enter a number.");
    }
}

// The counter row shared by the Roland, Graphtec and Summa dialogs: label, read-only field, "0".
wxSizer* CounterRow(wxWindow* parent, cDocument* doc, int fieldId, int resetId)
{
    // The second column takes the spare width, so the field and its button stay at the right edge
    // when the row is expanded. The field is read-only: the count is kept in the calling dialog,
    // which writes it here with SetInt and handles resetId itself.
    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(parent, wxID_STATIC, doc ? doc->GetText(286) : wxString()), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxTextCtrl(parent, fieldId, "0", wxDefaultPosition, wxSize(60, -1), wxTE_READONLY | wxTE_RIGHT), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(parent, resetId, _("0"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(row, 0, wxALIGN_RIGHT);
    return grid;
}

// Cut, a stretching space, Cancel.
wxSizer* CutCancelRow(wxWindow* parent, int cutId, int cancelId)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* cut = new wxButton(parent, cutId, _("Cut"));
    // As the default button, Cut also answers Enter pressed in one of the text fields.
    cut->SetDefault();
    row->Add(cut, 0, wxALL, 5);
    row->AddStretchSpacer();
    row->Add(new wxButton(parent, cancelId, _("Cancel")), 0, wxALL, 5);
    return row;
}

// A label, a length field and its unit in a grid.
void LengthRow(wxFlexGridSizer* grid, wxWindow* parent, const wxString& label, int fieldId, int unitId,
               long align = wxTE_RIGHT, int labelId = wxID_STATIC)
{
    // Adds three cells, so the grid must have three columns or the rows drift. The unit starts as
    // "mm" and is replaced through unitId when the dialog fills its controls; labelId matters only
    // where a caller needs to find the label again. An align of 0 leaves the text at the left.
    grid->Add(new wxStaticText(parent, labelId, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    grid->Add(new wxTextCtrl(parent, fieldId, "", wxDefaultPosition, wxSize(80, -1), align), 0, wxALL, 3);
    grid->Add(new wxStaticText(parent, unitId, "mm"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
}

} // namespace

// ---- shared steps ----

bool ReadCheckedLength(wxWindow* dialog, cDocument* doc, int id, Need need, double* mm)
{
    // Reads a length field as millimetres after three checks: the text is a number, the value
    // meets the need, and its size stays within the limit. The target is written only when all
    // three pass, so a refused field leaves the caller's old value standing. A missing field gives
    // false without a message.
    auto* field = Get<wxTextCtrl>(dialog, id);
    if (!field)
        return false;
    double typed = 0;
    // The raw text is tested first because ReadLengthText hands back a plain double, which cannot
    // say that the text was no number. The value typed here is dropped: it is still in the user's
    // unit, while the checks below need millimetres.
    if (!marksetup::ParseNumber(std::string(field->GetValue().utf8_str()), &typed)) {
        Refuse(dialog, field, NeedText(need));
        return false;
    }
    const double value = ReadLengthText(doc, field);
    if (!marksetup::Meets(value, need)) {
        Refuse(dialog, field, NeedText(need));
        return false;
    }
    // No length reaches past 100 m, on either side of the origin: the cutter would take it as a
    // number its coordinates cannot hold. A sheet wider than the roll is asked about with the job.
    const double most = orvane::kMaxLengthMm;
    if (std::fabs(value) > most) {
        // The limit is held in millimetres but shown in the unit the user types in; without a
        // document, unit 0 and two decimals are used.
        const int unit = doc ? doc->GetUnit() : 0;
        const int decimals = doc ? doc->decimals : 2;
        Refuse(dialog, field,
               wxString::Format(_("Please enter a number of at most %s %s: no media is longer."),
                                orvane::FormatLength(most, unit, decimals), UnitName(doc)));
        return false;
    }
    *mm = value;
    return true;
}

bool ReadCheckedInt(wxWindow* dialog, int id, Need need, int32_t* value)
{
    auto* field = Get<wxTextCtrl>(dialog, id);
    if (!field)
        return false;
    // Parsing goes into 64 bits so that the range can be tested before the value is narrowed:
    // 3000000000 is above INT32_MAX (2147483647) and is refused, where a plain cast would have
    // turned it into some other number. The need is tested last, once the text is known to be a
    // number in range.
    int64_t v = 0;
    if (!marksetup::ParseWholeNumber(std::string(field->GetValue().utf8_str()), &v) || v > INT32_MAX ||
        v < INT32_MIN || !marksetup::Meets(double(v), need)) {
        Refuse(dialog, field, need == Need::Any ? _("Please enter a whole number.") : NeedText(need));
        return false;
    }
    *value = int32_t(v);
    return true;
}

// The main frame's current state wins over the stored setting. Without a frame the setting
// decides, and the answer is on unless the settings callback runs and ends with a value of 0.
bool FrameRotate90(cDocument* doc)
{
    if (auto* frame = doc ? dynamic_cast<cGui*>(doc->GetMainFrame()) : nullptr)
        return frame->rotate90 != 0;
    bool on = true;
    LoadDialogSettings([&on](const cXmlStore& st) {
        int32_t v = 1;
        st.GetInt("Rotate90", &v);
        on = v != 0;
    });
    return on;
}

void ArtworkMarkDistances(cDocument* doc, double* x, double* y)
{
    // If the number of active colours differs from the number of colours, the size comes from
    // colourSize instead of the whole drawing's size. The document must not be null here.
    const bool partial = doc->CountActiveColours() != doc->GetColourCount();
    const float* s = partial ? doc->colourSize : doc->size;
    // The cut job sends the drawing's width along the cutter's first axis and its height along
    // the second, with "Rotate90" set or clear; the marks frame what it cuts.
    *x = double(s[0]);
    *y = double(s[1]);
}

// Runs a contour cut in up to three stages: set-up, cut and reset. The result is true only when
// every stage that ran went through without a communication or length error; no device or a
// declined media question also gives false. Callers that count cuts add one only on true.
bool SendMarkCut(cDocument* doc, wxWindow* parent, const MarkCutSteps& steps)
{
    cCut cut(doc);
    cPlotter* dev = cut.GetDevice();
    if (!dev)
        return false;
    // The mark distances describe a single artwork, so the job is held to one copy and one lap,
    // without weed frame or roll-back. This comes before ConfirmMedia so that the question and the
    // cut concern the same job.
    cut.SetWeedFrame(false);
    cut.SetNumCopies(1);
    cut.SetNumLaps(1);
    cut.SetRollBack(0, 0);
    // A job that does not fit the media is told before the set-up, which makes the cutter wait
    // for the job.
    if (!cut.ConfirmMedia(nullptr, steps.mediaNote))
        return false;
    // The set-up text is made only now because some set-ups need the device's steps per
    // millimetre. steps.setup must hold a function: calling an empty one throws.
    const std::string setup = steps.setup(*dev);
    dev->BeginJob();
    // The bytes go out one to one: From8BitData applies no character set, and the explicit length
    // keeps a zero byte from ending the text early. The reset further down is sent the same way.
    dev->SendRaw(wxString::From8BitData(setup.data(), setup.size()));
    bool failed = dev->HasCommError();
    // A set-up that is a job of its own is closed here. With setupInCutJob the job stays open and
    // ProcessJob goes on in it, but a failed set-up closes it in either case, because the cut that
    // would have continued it does not run.
    if (!steps.setupInCutJob || failed) {
        dev->FinishJob();
        // Closing the job can itself fail, so the error is asked for again; an earlier failure is
        // kept.
        failed = failed || dev->HasCommError();
    }
    // Remembers how the set-up ended before the cut can change failed. The reset depends on this
    // value: after a good set-up and a failed cut it is still sent.
    const bool setupFailed = failed;
    if (!failed) {
        // The replacement goes in after the set-up and before ProcessJob; an empty endCmd leaves
        // the device with the command it already has.
        if (!steps.endCmd.empty())
            dev->endCmd = wxString::FromAscii(steps.endCmd.c_str());
        cut.ProcessJob();
        failed = dev->HasCommError() || cut.lengthError;
    }
    // The cutter was told to read marks in another language: give it its own back even after a
    // failed cut. A set-up that never reached it needs no reset (and a cutter that could not be
    // reached is not waited for twice).
    if (!steps.reset.empty() && !setupFailed) {
        // The reset travels in a job of its own, after the cut. If it fails the whole run counts
        // as failed, even though the cut went through, since the cutter may still be in the other
        // language.
        dev->BeginJob();
        dev->SendRaw(wxString::From8BitData(steps.reset.data(), steps.reset.size()));
        dev->FinishJob();
        failed = failed || dev->HasCommError();
    }
    // A length error still makes the result false, but it is not reported as a device failure.
    if (failed && !cut.lengthError)
        ShowDeviceFailure(parent, _("the contour cut"));
    return !failed;
}

// ---- Roland ----

wxBEGIN_EVENT_TABLE(MysizeChoice, wxChoice)
    EVT_CHOICE(ID_ROLAND_PAPER, MysizeChoice::OnChoice)
wxEND_EVENT_TABLE()

MysizeChoice::MysizeChoice(wxWindow* parent, int id, cDocument* doc, dlg_rolandgx24* dlg)
    : document(doc), dialog(dlg)
{
    // The items are added in table order, so an item's index is also its index in kPaperPresets.
    // OnChoice and FillControls both depend on that.
    wxArrayString items;
    for (const auto& p : marksetup::kPaperPresets)
        items.Add(_(p.name));
    Create(parent, id, wxDefaultPosition, wxDefaultSize, items);
}

void MysizeChoice::OnChoice(wxCommandEvent& event)
{
    const int sel = event.GetSelection();
    // The last preset is the custom size, and no selection is treated the same way. In a table of
    // six, indexes 0 to 4 would fill and lock the two fields, while 5 would unlock them.
    const bool custom = sel < 0 || sel >= marksetup::kPaperPresetCount - 1;
    EnableId(dialog, ID_ROLAND_W, custom);
    EnableId(dialog, ID_ROLAND_L, custom);
    // Choosing the custom size writes nothing, so the lengths of the previous preset stay as a
    // starting point. The locked fields still hold the preset's size, and Cut reads the size from
    // them, not from the choice.
    if (!custom) {
        WriteLengthText(document, Get<wxTextCtrl>(dialog, ID_ROLAND_W), marksetup::kPaperPresets[sel].w);
        WriteLengthText(document, Get<wxTextCtrl>(dialog, ID_ROLAND_L), marksetup::kPaperPresets[sel].l);
    }
}

wxIMPLEMENT_CLASS(dlg_rolandgx24, wxDialog);

wxBEGIN_EVENT_TABLE(dlg_rolandgx24, wxDialog)
    EVT_BUTTON(ID_ROLAND_CUT, dlg_rolandgx24::OnButton)
    EVT_BUTTON(ID_ROLAND_CANCEL, dlg_rolandgx24::OnButton)
    EVT_BUTTON(ID_ROLAND_RESET, dlg_rolandgx24::OnButton)
wxEND_EVENT_TABLE()

dlg_rolandgx24::dlg_rolandgx24(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style, cDocument* doc)
    : document(doc)
{
    // The document is set before this call because building and filling the controls both read it.
    Create(parent, id, caption, pos, size, style);
}

bool dlg_rolandgx24::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                            const wxSize& size, long style)
{
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    // Filling comes before the sizer is fitted, as it changes the unit labels and with them the
    // width the dialog needs. The escape id sends the Esc key through the same handler as the
    // Cancel button.
    FillControls();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    SetEscapeId(ID_ROLAND_CANCEL);
    CentreOnParent(wxBOTH);
    return true;
}

void dlg_rolandgx24::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Paper size:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    grid->Add(new MysizeChoice(this, ID_ROLAND_PAPER, document, this), 0, wxALL, 3);
    // Empty third cell: without it the W row would start in the last column of this one.
    grid->AddSpacer(0);
    LengthRow(grid, this, _("W:"), ID_ROLAND_W, ID_ROLAND_WUNIT, 0);
    LengthRow(grid, this, _("L:"), ID_ROLAND_L, ID_ROLAND_LUNIT, 0);
    // Three spacers fill one whole grid row and make the gap between the paper size and the base.
    for (int i = 0; i < 3; ++i)
        grid->AddSpacer(8);
    LengthRow(grid, this, _("Base X:"), ID_ROLAND_BASEX, ID_ROLAND_BASEXUNIT, 0);
    LengthRow(grid, this, _("Base Y:"), ID_ROLAND_BASEY, ID_ROLAND_BASEYUNIT, 0);
    upper->Add(grid, 0, wxALL, 5);
    upper->Add(Picture(this, document, "rolandgx24cropmarks.png", wxSize(200, 200)), 0, wxALL, 5);
    top->Add(upper, 0, wxALL, 5);
    top->Add(CounterRow(this, document, ID_ROLAND_COUNTER, ID_ROLAND_RESET), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    top->Add(CutCancelRow(this, ID_ROLAND_CUT, ID_ROLAND_CANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
}

void dlg_rolandgx24::FillControls()
{
    // Nothing is loaded from settings here: each opening starts with a count of 0, a base at 0, 0
    // and a sheet size worked out from the drawing.
    counter = 0;
    baseX = baseY = 0;
    marksetup::RolandStartSize(document->size[0], document->size[1], &w, &l);
    for (int id : {ID_ROLAND_WUNIT, ID_ROLAND_LUNIT, ID_ROLAND_BASEXUNIT, ID_ROLAND_BASEYUNIT})
        if (auto* t = Get<wxStaticText>(this, id))
            t->SetLabel(UnitName(document));
    WriteLengthText(document, Get<wxTextCtrl>(this, ID_ROLAND_W), w);
    WriteLengthText(document, Get<wxTextCtrl>(this, ID_ROLAND_L), l);
    WriteLengthText(document, Get<wxTextCtrl>(this, ID_ROLAND_BASEX), baseX);
    WriteLengthText(document, Get<wxTextCtrl>(this, ID_ROLAND_BASEY), baseY);
    const int preset = marksetup::FindPaperPreset(w, l);
    // SetSelection sends no choice event, so OnChoice does not run and the two fields have to be
    // locked or unlocked here by the same rule.
    Get<wxChoice>(this, ID_ROLAND_PAPER)->SetSelection(preset);
    const bool custom = preset == marksetup::kPaperPresetCount - 1;
    EnableId(this, ID_ROLAND_W, custom);
    EnableId(this, ID_ROLAND_L, custom);
    SetInt(this, ID_ROLAND_COUNTER, counter);
}

// The crop-mark area is as wide as the sheet across the media and as long as it along, and lies
// from its base on (base X across, base Y along); an area the roll cannot hold, or a base before
// the cutter's origin, is said before the cutter is sent looking for marks that cannot be there.
static wxString RolandAreaText(cDocument* doc, double baseX, double baseY, double w, double l)
{
    // The returned text is empty when the area fits. Otherwise it becomes the media note that
    // SendMarkCut passes to ConfirmMedia, so it is put to the user together with the job's own
    // fit.
    const RollOnCutter roll = RollAxes(doc->rollSize, FrameRotate90(doc));
    const double across = roll.across, along = roll.along;
    auto mm = [](double v) { return wxString::FromCDouble(v, 2); };
    wxString text;
    // Judged by what the cutter is sent: a base that rounds to 0 is the origin itself.
    if (marksetup::MmToSteps(baseX, 40.0) < 0 || marksetup::MmToSteps(baseY, 40.0) < 0)
        text = wxString::Format("The crop-mark base at %s mm across and %s mm along lies before the cutter's "
                                "origin, off the media.",
                                mm(baseX), mm(baseY));
    // A roll size of 0 or less means that the axis is not checked. The 0.05 mm of slack absorbs
    // rounding: on a roll 300 mm wide, a base of 10 with a width of 290.04 reaches 300.04 and
    // passes, while 290.1 reaches 300.1 and is told.
    if ((across > 0 && baseX + w > across + 0.05) || (along > 0 && baseY + l > along + 0.05)) {
        wxString area = wxString::Format("The crop-mark area is %s mm wide and %s mm long", mm(w), mm(l));
        if (baseX != 0 || baseY != 0)
            area += wxString::Format(" from its base at %s mm across and %s mm along", mm(baseX), mm(baseY));
        area += wxString::Format(", and the roll is %s mm wide and %s mm long.", mm(across), mm(along));
        // Both findings can apply at once; a blank line then parts them.
        text += (text.empty() ? "" : "\n\n") + area;
    }
    return text;
}

void dlg_rolandgx24::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_ROLAND_CUT: {
        // The fields are read in order and the first refusal ends the cut. Width and length must
        // be above 0, while the base may be negative: RolandAreaText then tells the user that it
        // lies before the origin.
        if (!ReadCheckedLength(this, document, ID_ROLAND_W, Need::Positive, &w) ||
            !ReadCheckedLength(this, document, ID_ROLAND_L, Need::Positive, &l) ||
            !ReadCheckedLength(this, document, ID_ROLAND_BASEX, Need::Any, &baseX) ||
            !ReadCheckedLength(this, document, ID_ROLAND_BASEY, Need::Any, &baseY))
            return;
        MarkCutSteps steps;
        const std::string setup = marksetup::RolandSetup(baseX, baseY, w, l);
        // This set-up does not depend on the device's resolution, so it is built beforehand and
        // the function just returns its own copy.
        steps.setup = [setup](const cPlotter&) { return setup; };
        steps.reset = marksetup::RolandReset();
        steps.mediaNote = RolandAreaText(document, baseX, baseY, w, l);
        if (SendMarkCut(document, this, steps))
            ++counter;
        SetInt(this, ID_ROLAND_COUNTER, counter);
        break;
    }
    case ID_ROLAND_CANCEL:
        EndModal(0);
        break;
    case ID_ROLAND_RESET:
        counter = 0;
        SetInt(this, ID_ROLAND_COUNTER, 0);
        break;
    default:
        break;
    }
}

// ---- Graphtec ----

wxIMPLEMENT_CLASS(dlg_graphtec, wxDialog);

wxBEGIN_EVENT_TABLE(dlg_graphtec, wxDialog)
    EVT_BUTTON(ID_GRAPHTEC_CUT, dlg_graphtec::OnButton)
    EVT_BUTTON(ID_GRAPHTEC_CANCEL, dlg_graphtec::OnButton)
    EVT_CHECKBOX(ID_GRAPHTEC_USEARRAY, dlg_graphtec::OnButton)
    EVT_BUTTON(ID_GRAPHTEC_RESET, dlg_graphtec::OnButton)
wxEND_EVENT_TABLE()

dlg_graphtec::dlg_graphtec(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style, cDocument* doc)
    : document(doc)
{
    // These defaults must stand before Create, which loads the settings over them and then shows
    // the result. readingPoints is the index of the radio button, not a number of marks: 1 selects
    // "3 Points".
    values.readingPoints = 1;
    values.markType = 1;
    values.markLength = 10.0;
    Create(parent, id, caption, pos, size, style);
}

bool dlg_graphtec::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                          const wxSize& size, long style)
{
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    // Settings come in between building and filling: the controls must exist before they are
    // filled, and what they show is the loaded values.
    LoadSettings();
    FillControls();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    SetEscapeId(ID_GRAPHTEC_CANCEL);
    CentreOnParent(wxBOTH);
    return true;
}

void dlg_graphtec::CreateControls()
{
    const bool rotate = FrameRotate90(document);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxFlexGridSizer(2, 0, 0);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);

    auto* distance = new wxStaticBoxSizer(wxVERTICAL, this, _("Distance"));
    // Controls inside a static box take the box as their parent; the dialog still finds them by id
    // because the search goes down through the children.
    wxWindow* dp = distance->GetStaticBox();
    distance->Add(Picture(dp, document, rotate ? "graphtec_rotate90.png" : "graphtec_rotate0.png", wxSize(117, 117)),
                  0, wxALIGN_CENTER | wxALL, 3);
    auto* dgrid = new wxFlexGridSizer(3, 0, 0);
    LengthRow(dgrid, dp, _("X:"), ID_GRAPHTEC_DISTX, ID_GRAPHTEC_DISTXUNIT);
    LengthRow(dgrid, dp, _("Y:"), ID_GRAPHTEC_DISTY, ID_GRAPHTEC_DISTYUNIT);
    distance->Add(dgrid, 0, wxALL, 3);
    left->Add(distance, 0, wxEXPAND | wxALL, 5);
    left->Add(new wxCheckBox(this, ID_GRAPHTEC_USEARRAY, _("Use Array Blocks Alignment")), 0, wxALL, 5);
    auto* array = new wxStaticBoxSizer(wxVERTICAL, this, "");
    wxWindow* ap = array->GetStaticBox();
    auto* agrid = new wxFlexGridSizer(3, 0, 0);
    agrid->Add(new wxStaticText(ap, ID_GRAPHTEC_XLABEL, _("X:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    agrid->Add(new wxTextCtrl(ap, ID_GRAPHTEC_ARRAYX, "", wxDefaultPosition, wxSize(80, -1), wxTE_RIGHT), 0, wxALL, 3);
    agrid->Add(new wxStaticText(ap, ID_GRAPHTEC_COLUMNS, _("Column(s)")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    agrid->Add(new wxStaticText(ap, ID_GRAPHTEC_YLABEL, _("Y:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    agrid->Add(new wxTextCtrl(ap, ID_GRAPHTEC_ARRAYY, "", wxDefaultPosition, wxSize(80, -1), wxTE_RIGHT), 0, wxALL, 3);
    agrid->Add(new wxStaticText(ap, ID_GRAPHTEC_ROWS, _("Row(s)")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    array->Add(agrid, 0, wxALL, 3);
    array->Add(new wxCheckBox(ap, ID_GRAPHTEC_USEDIST, _("Distance between blocks")), 0, wxALL, 3);
    auto* dist = new wxBoxSizer(wxHORIZONTAL);
    dist->Add(new wxTextCtrl(ap, ID_GRAPHTEC_ARRAYDIST, "", wxDefaultPosition, wxSize(80, -1), wxTE_RIGHT), 0, wxALL, 3);
    dist->Add(new wxStaticText(ap, ID_GRAPHTEC_ARRAYDISTUNIT, "mm"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    array->Add(dist, 0, wxALL, 0);
    left->Add(array, 0, wxEXPAND | wxALL, 5);
    left->Add(CounterRow(this, document, ID_GRAPHTEC_COUNTER, ID_GRAPHTEC_RESET), 0, wxEXPAND | wxALL, 0);

    const wxString points[] = {_("&2 Points"), _("&3 Points"), _("&4 Points")};
    // The order of these labels defines readingPoints: 0 is two points, 1 is three and 2 is four.
    right->Add(new wxRadioBox(this, ID_GRAPHTEC_POINTS, _("Registration Mark Reading Points"), wxDefaultPosition,
                              wxDefaultSize, 3, points, 3, wxRA_SPECIFY_COLS),
               0, wxEXPAND | wxALL, 5);
    auto* type = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Registration Mark Type"));
    wxWindow* tp = type->GetStaticBox();
    // wxRB_GROUP opens a new group here and the second button, made without the flag, joins it, so
    // the two exclude each other.
    type->Add(new wxRadioButton(tp, ID_GRAPHTEC_TYPE1, "", wxDefaultPosition, wxDefaultSize, wxRB_GROUP), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 3);
    type->Add(Picture(tp, document, "graphtec_regmark1.png", wxSize(67, 67)), 0, wxALL, 3);
    type->Add(new wxRadioButton(tp, ID_GRAPHTEC_TYPE2, ""), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    type->Add(Picture(tp, document, "graphtec_regmark2.png", wxSize(67, 67)), 0, wxALL, 3);
    right->Add(type, 0, wxEXPAND | wxALL, 5);
    auto* size = new wxStaticBoxSizer(wxVERTICAL, this, _("Registration Mark Size"));
    wxWindow* sp = size->GetStaticBox();
    size->Add(Picture(sp, document, "graphtec_regmarksize.png", wxSize(165, 82)), 0, wxALIGN_CENTER | wxALL, 3);
    auto* sgrid = new wxFlexGridSizer(3, 0, 0);
    LengthRow(sgrid, sp, _("Length:"), ID_GRAPHTEC_LENGTH, ID_GRAPHTEC_LENGTHUNIT);
    size->Add(sgrid, 0, wxALL, 3);
    right->Add(size, 0, wxEXPAND | wxALL, 5);

    columns->Add(left, 0, wxEXPAND);
    columns->Add(right, 0, wxEXPAND);
    auto* cut = new wxButton(this, ID_GRAPHTEC_CUT, _("Cut"));
    cut->SetDefault();
    columns->Add(cut, 0, wxALL, 5);
    columns->Add(new wxButton(this, ID_GRAPHTEC_CANCEL, _("Cancel")), 0, wxALIGN_RIGHT | wxALL, 5);
    top->Add(columns, 0, wxALL, 5);
    SetSizer(top);
}

void dlg_graphtec::LoadSettings()
{
    // The values are taken over as stored, with no range check. FillControls copes with a
    // reading-point index or mark type outside the offered choices. The X and Y distances are not
    // among the keys because they come from the artwork at each opening.
    LoadDialogSettings([this](const cXmlStore& st) {
        int32_t v = 0;
        v = values.readingPoints; st.GetInt("GR_NrOfPoints", &v); values.readingPoints = v;
        v = values.markType; st.GetInt("GR_Pattern", &v); values.markType = v;
        st.GetDouble("GR_RegLength", &values.markLength);
        st.GetInt("GR_NumCuts", &numCuts);
        st.GetBool("GR_UseArray", &useArray);
        v = values.arrayX; st.GetInt("GR_ArrayX", &v); values.arrayX = v;
        v = values.arrayY; st.GetInt("GR_ArrayY", &v); values.arrayY = v;
        st.GetBool("GR_UseArrayDistance", &useArrayDistance);
        st.GetDouble("GR_ArrayDistance", &values.arrayDistance);
    });
}

// The keys must match those in LoadSettings. The count is stored as well, so unlike the Roland and
// Summa counters it carries on in the next dialog. False means that the settings were not stored,
// which the caller reports.
bool dlg_graphtec::SaveSettings()
{
    return SaveDialogSettings([this](cXmlStore& st) {
        st.SetInt("GR_NrOfPoints", values.readingPoints);
        st.SetInt("GR_Pattern", values.markType);
        st.SetDouble("GR_RegLength", values.markLength);
        st.SetInt("GR_NumCuts", numCuts);
        st.SetBool("GR_UseArray", useArray);
        st.SetInt("GR_ArrayX", values.arrayX);
        st.SetInt("GR_ArrayY", values.arrayY);
        st.SetBool("GR_UseArrayDistance", useArrayDistance);
        st.SetDouble("GR_ArrayDistance", values.arrayDistance);
    });
}

void dlg_graphtec::FillControls()
{
    SetInt(this, ID_GRAPHTEC_COUNTER, numCuts);
    // The flag is the inverse of the frame's state: 0 when the frame is rotated by 90 degrees, 1
    // when it is not.
    values.rotateFlag = FrameRotate90(document) ? 0 : 1;
    ArtworkMarkDistances(document, &values.distX, &values.distY);
    WriteLengthText(document, Get<wxTextCtrl>(this, ID_GRAPHTEC_DISTX), values.distX);
    WriteLengthText(document, Get<wxTextCtrl>(this, ID_GRAPHTEC_DISTY), values.distY);
    SetCheck(this, ID_GRAPHTEC_USEARRAY, useArray);
    SetInt(this, ID_GRAPHTEC_ARRAYX, values.arrayX);
    SetInt(this, ID_GRAPHTEC_ARRAYY, values.arrayY);
    SetCheck(this, ID_GRAPHTEC_USEDIST, useArrayDistance);
    WriteLengthText(document, Get<wxTextCtrl>(this, ID_GRAPHTEC_ARRAYDIST), values.arrayDistance);
    // A stored index outside 0 to 2 selects the middle button. With 7 in the settings, "3 Points"
    // is shown, and the next successful ReadControls puts 1 in its place.
    if (auto* r = Get<wxRadioBox>(this, ID_GRAPHTEC_POINTS))
        r->SetSelection(values.readingPoints >= 0 && values.readingPoints <= 2 ? values.readingPoints : 1);
    // Types 0 and 1 both select the first button and other numbers the second. ReadControls writes
    // back 1 or 2, so a stored 0 becomes 1 after the next Cut.
    const bool first = values.markType == 0 || values.markType == 1;
    Get<wxRadioButton>(this, first ? ID_GRAPHTEC_TYPE1 : ID_GRAPHTEC_TYPE2)->SetValue(true);
    WriteLengthText(document, Get<wxTextCtrl>(this, ID_GRAPHTEC_LENGTH), values.markLength);
    EnableArray();
    for (int id : {ID_GRAPHTEC_DISTXUNIT, ID_GRAPHTEC_DISTYUNIT, ID_GRAPHTEC_ARRAYDISTUNIT, ID_GRAPHTEC_LENGTHUNIT})
        if (auto* t = Get<wxStaticText>(this, id))
            t->SetLabel(UnitName(document));
}

void dlg_graphtec::EnableArray()
{
    // The list leaves out the check box that controls the group, since a disabled box could not be
    // ticked again. The state comes from useArray, so that member has to be up to date before the
    // call.
    for (int id : {ID_GRAPHTEC_XLABEL, ID_GRAPHTEC_COLUMNS, ID_GRAPHTEC_YLABEL, ID_GRAPHTEC_ROWS, ID_GRAPHTEC_ARRAYX,
                   ID_GRAPHTEC_ARRAYY, ID_GRAPHTEC_USEDIST, ID_GRAPHTEC_ARRAYDIST, ID_GRAPHTEC_ARRAYDISTUNIT})
        EnableId(this, id, useArray);
}

bool dlg_graphtec::ReadControls()
{
    // Everything is checked before anything changes.
    marksetup::GraphtecValues v = values;
    // The reading points are needed first because they decide what the Y distance may be: with
    // index 0 (two points) Y may be 0, with three or four points it must be greater.
    const int points = Get<wxRadioBox>(this, ID_GRAPHTEC_POINTS)->GetSelection();
    if (!ReadCheckedLength(this, document, ID_GRAPHTEC_DISTX, Need::Positive, &v.distX) ||
        !ReadCheckedLength(this, document, ID_GRAPHTEC_DISTY, points == 0 ? Need::NotNegative : Need::Positive,
                           &v.distY) ||
        !ReadCheckedLength(this, document, ID_GRAPHTEC_LENGTH, Need::Positive, &v.markLength))
        return false;
    // The array fields are read while the user can edit them; otherwise their values stay.
    const bool array = IsChecked(this, ID_GRAPHTEC_USEARRAY);
    if (array && (!ReadCheckedInt(this, ID_GRAPHTEC_ARRAYX, Need::NotNegative, &v.arrayX) ||
                  !ReadCheckedInt(this, ID_GRAPHTEC_ARRAYY, Need::NotNegative, &v.arrayY) ||
                  !ReadCheckedLength(this, document, ID_GRAPHTEC_ARRAYDIST, Need::NotNegative, &v.arrayDistance)))
        return false;
    v.readingPoints = points;
    const bool t1 = Get<wxRadioButton>(this, ID_GRAPHTEC_TYPE1)->GetValue();
    const bool t2 = Get<wxRadioButton>(this, ID_GRAPHTEC_TYPE2)->GetValue();
    // The type changes only when exactly one of the two buttons is on; otherwise the earlier type
    // stays.
    if (t1 && !t2)
        v.markType = 1;
    else if (t2 && !t1)
        v.markType = 2;
    // From here on nothing can be refused, so the checked copy replaces the members in one go.
    values = v;
    useArray = IsChecked(this, ID_GRAPHTEC_USEARRAY);
    useArrayDistance = IsChecked(this, ID_GRAPHTEC_USEDIST);
    return true;
}

void dlg_graphtec::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_GRAPHTEC_CUT: {
        if (!ReadControls())
            return;
        MarkCutSteps steps;
        const marksetup::GraphtecValues v = values;
        // The function keeps its own copy of the values and takes the steps per millimetre of each
        // axis from the device that SendMarkCut passes in.
        steps.setup = [v](const cPlotter& dev) { return marksetup::GraphtecSetup(v, dev.stepsPerMm[0], dev.stepsPerMm[1]); };
        if (SendMarkCut(document, this, steps))
            ++numCuts;
        // The settings are stored after a failed or declined cut too, so the values typed are
        // kept; doing it after SendMarkCut lets the new count go with them.
        if (!SaveSettings())
            ShowSettingsNotStored(this);
        SetInt(this, ID_GRAPHTEC_COUNTER, numCuts);
        break;
    }
    case ID_GRAPHTEC_CANCEL:
        EndModal(0);
        break;
    case ID_GRAPHTEC_USEARRAY:
        // The member is flipped and then written back to the box, which works because FillControls
        // started both in the same state. SetValue sends no check-box event, so this does not call
        // itself again.
        useArray = !useArray;
        SetCheck(this, ID_GRAPHTEC_USEARRAY, useArray);
        EnableArray();
        break;
    case ID_GRAPHTEC_RESET:
        numCuts = 0;
        SetInt(this, ID_GRAPHTEC_COUNTER, 0);
        break;
    default:
        break;
    }
}

// ---- GCC ----

wxIMPLEMENT_DYNAMIC_CLASS(dlg_gcc, wxDialog);

wxBEGIN_EVENT_TABLE(dlg_gcc, wxDialog)
    EVT_BUTTON(ID_GCC_CUT, dlg_gcc::OnButton)
    EVT_BUTTON(ID_GCC_CANCEL, dlg_gcc::OnButton)
    EVT_CHECKBOX(ID_GCC_SEGMENTAL, dlg_gcc::OnButton)
    EVT_CHECKBOX(ID_GCC_COPIES, dlg_gcc::OnButton)
wxEND_EVENT_TABLE()

dlg_gcc::dlg_gcc() = default;

dlg_gcc::dlg_gcc(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                 long style, cDocument* doc)
    : document(doc)
{
    Create(parent, id, caption, pos, size, style);
}

bool dlg_gcc::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style)
{
    // Keeps command events of the controls from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    FillControls();
    // SetSizeHints also fits the window to its sizer, so no separate Fit is needed.
    GetSizer()->SetSizeHints(this);
    SetEscapeId(ID_GCC_CANCEL);
    CentreOnParent(wxBOTH);
    return true;
}

void dlg_gcc::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxFlexGridSizer(2, 0, 0);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxCheckBox(this, ID_GCC_SEGMENTAL, _("Use Segmental Positioning")), 0, wxALL, 5);
    auto* seg = new wxStaticBoxSizer(wxHORIZONTAL, this, "");
    auto* sgrid = new wxFlexGridSizer(3, 0, 0);
    LengthRow(sgrid, seg->GetStaticBox(), _("X-step:"), ID_GCC_XSTEP, ID_GCC_XSTEPUNIT, 0, ID_GCC_XSTEPLABEL);
    LengthRow(sgrid, seg->GetStaticBox(), _("Y-step:"), ID_GCC_YSTEP, ID_GCC_YSTEPUNIT, 0, ID_GCC_YSTEPLABEL);
    seg->Add(sgrid, 0, wxALL, 3);
    left->Add(seg, 0, wxEXPAND | wxALL, 5);
    left->Add(new wxCheckBox(this, ID_GCC_COPIES, _("Use Multiple Copies")), 0, wxALL, 5);
    auto* copies = new wxStaticBoxSizer(wxHORIZONTAL, this, "");
    wxWindow* cp = copies->GetStaticBox();
    auto* cgrid = new wxFlexGridSizer(3, 0, 0);
    // The two copy rows differ only in id and label; their third cell holds a word instead of a
    // length unit.
    for (int id : {ID_GCC_COPIESX, ID_GCC_COPIESY}) {
        cgrid->Add(new wxStaticText(cp, wxID_ANY, id == ID_GCC_COPIESX ? _("X:") : _("Y:")), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, 3);
        cgrid->Add(new wxTextCtrl(cp, id, "", wxDefaultPosition, wxSize(80, -1)), 0, wxALL, 3);
        cgrid->Add(new wxStaticText(cp, wxID_ANY, _("Copies")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    }
    LengthRow(cgrid, cp, _("Spacing:"), ID_GCC_SPACING, ID_GCC_SPACINGUNIT, 0, ID_GCC_SPACINGLABEL);
    copies->Add(cgrid, 0, wxALL, 3);
    left->Add(copies, 0, wxEXPAND | wxALL, 5);

    auto* size = new wxStaticBoxSizer(wxVERTICAL, this, _("Registration Mark Size"));
    wxWindow* sp = size->GetStaticBox();
    size->Add(Picture(sp, document, "graphtec_regmarksize.png", wxSize(165, 82)), 0, wxALIGN_CENTER | wxALL, 3);
    auto* mgrid = new wxFlexGridSizer(3, 0, 0);
    LengthRow(mgrid, sp, _("Length:"), ID_GCC_LENGTH, ID_GCC_LENGTHUNIT, 0);
    LengthRow(mgrid, sp, _("Thickness:"), ID_GCC_THICKNESS, ID_GCC_THICKNESSUNIT, 0);
    size->Add(mgrid, 0, wxALL, 3);

    columns->Add(left, 0, wxEXPAND);
    columns->Add(size, 0, wxEXPAND | wxALL, 5);
    auto* cut = new wxButton(this, ID_GCC_CUT, _("Cut"));
    cut->SetDefault();
    columns->Add(cut, 0, wxALL, 5);
    columns->Add(new wxButton(this, ID_GCC_CANCEL, _("Cancel")), 0, wxALIGN_RIGHT | wxALL, 5);
    top->Add(columns, 0, wxALL, 5);
    SetSizer(top);
}

void dlg_gcc::FillControls()
{
    SetCheck(this, ID_GCC_SEGMENTAL, values.segmental);
    WriteLengthText(document, Get<wxTextCtrl>(this, ID_GCC_XSTEP), values.stepX);
    WriteLengthText(document, Get<wxTextCtrl>(this, ID_GCC_YSTEP), values.stepY);
    SetCheck(this, ID_GCC_COPIES, values.copies);
    WriteLengthText(document, Get<wxTextCtrl>(this, ID_GCC_SPACING), values.spacing);
    SetInt(this, ID_GCC_COPIESX, values.copiesX);
    SetInt(this, ID_GCC_COPIESY, values.copiesY);
    WriteLengthText(document, Get<wxTextCtrl>(this, ID_GCC_LENGTH), values.markLength);
    WriteLengthText(document, Get<wxTextCtrl>(this, ID_GCC_THICKNESS), thickness);
    // The edit fields follow their check boxes from the start. OnButton repeats these id lists
    // when a box is clicked, so a field added to one place belongs in the other as well.
    for (int id : {ID_GCC_XSTEP, ID_GCC_YSTEP})
        EnableId(this, id, values.segmental);
    for (int id : {ID_GCC_SPACING, ID_GCC_COPIESX, ID_GCC_COPIESY})
        EnableId(this, id, values.copies);
    for (int id : {ID_GCC_XSTEPUNIT, ID_GCC_YSTEPUNIT, ID_GCC_SPACINGUNIT, ID_GCC_LENGTHUNIT, ID_GCC_THICKNESSUNIT})
        if (auto* t = Get<wxStaticText>(this, id))
            t->SetLabel(UnitName(document));
}

bool dlg_gcc::ReadControls()
{
    // Works on a copy, so a refusal halfway leaves the members as they were. The fields of an
    // unticked group are neither read nor checked: their old values stay, and text left in a
    // disabled field cannot block the cut.
    marksetup::GccValues v = values;
    v.segmental = IsChecked(this, ID_GCC_SEGMENTAL);
    v.copies = IsChecked(this, ID_GCC_COPIES);
    double t = 0;
    if (v.segmental && (!ReadCheckedLength(this, document, ID_GCC_XSTEP, Need::Positive, &v.stepX) ||
                        !ReadCheckedLength(this, document, ID_GCC_YSTEP, Need::Positive, &v.stepY)))
        return false;
    if (v.copies && (!ReadCheckedInt(this, ID_GCC_COPIESX, Need::Positive, &v.copiesX) ||
                     !ReadCheckedInt(this, ID_GCC_COPIESY, Need::Positive, &v.copiesY) ||
                     !ReadCheckedLength(this, document, ID_GCC_SPACING, Need::NotNegative, &v.spacing)))
        return false;
    if (!ReadCheckedLength(this, document, ID_GCC_LENGTH, Need::Positive, &v.markLength) ||
        !ReadCheckedLength(this, document, ID_GCC_THICKNESS, Need::NotNegative, &t))
        return false;
    values = v;
    thickness = t;
    return true;
}

void dlg_gcc::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_GCC_CUT: {
        if (!ReadControls())
            return;
        // The marks frame the artwork: their distances are its size along the cutter's axes.
        ArtworkMarkDistances(document, &values.distX, &values.distY);
        // The distances are set after ReadControls, which replaces values as a whole. Written as
        // "not greater than 0", the test catches a size of 0, a negative one and one that is no
        // number.
        if (!(values.distX > 0) || !(values.distY > 0)) {
            Refuse(this, nullptr, _("The drawing has no size: there are no marks to read."));
            return;
        }
        MarkCutSteps steps;
        const marksetup::GccValues v = values;
        steps.setup = [v](const cPlotter& dev) { return marksetup::GccSetup(v, dev.stepsPerMm[0], dev.stepsPerMm[1]); };
        // The result is not used because this dialog has no counter; a device failure has already
        // been shown by then.
        SendMarkCut(document, this, steps);
        break;
    }
    case ID_GCC_CANCEL:
        EndModal(0);
        break;
    case ID_GCC_SEGMENTAL:
        // The flag and the box change together, as with the Graphtec array box, and the step
        // fields follow the flag.
        values.segmental = !values.segmental;
        SetCheck(this, ID_GCC_SEGMENTAL, values.segmental);
        for (int id : {ID_GCC_XSTEP, ID_GCC_YSTEP})
            EnableId(this, id, values.segmental);
        break;
    case ID_GCC_COPIES:
        values.copies = !values.copies;
        SetCheck(this, ID_GCC_COPIES, values.copies);
        for (int id : {ID_GCC_SPACING, ID_GCC_COPIESX, ID_GCC_COPIESY})
            EnableId(this, id, values.copies);
        break;
    default:
        break;
    }
}

// ---- Summa ----

wxIMPLEMENT_CLASS(dlg_summa, wxDialog);

wxBEGIN_EVENT_TABLE(dlg_summa, wxDialog)
    EVT_BUTTON(ID_SUMMA_CUT, dlg_summa::OnButton)
    EVT_BUTTON(ID_SUMMA_CANCEL, dlg_summa::OnButton)
    EVT_BUTTON(ID_SUMMA_RESET, dlg_summa::OnButton)
wxEND_EVENT_TABLE()

dlg_summa::dlg_summa(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style, cDocument* doc)
    : document(doc)
{
    Create(parent, id, caption, pos, size, style);
}

bool dlg_summa::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size, long style)
{
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    // Measures the markers, takes their rows out of the cut and fills the fields, so the controls
    // must exist by now.
    InitFromDocument();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    SetEscapeId(ID_SUMMA_CANCEL);
    CentreOnParent(wxBOTH);
    return true;
}

void dlg_summa::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    LengthRow(grid, this, _("Regmark X-size:"), ID_SUMMA_SIZEX, ID_SUMMA_SIZEXUNIT);
    LengthRow(grid, this, _("Regmark Y-Size:"), ID_SUMMA_SIZEY, ID_SUMMA_SIZEYUNIT);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Number of X-Regmarks:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    grid->Add(new wxTextCtrl(this, ID_SUMMA_MARKERS, _("2"), wxDefaultPosition, wxSize(80, -1), wxTE_RIGHT), 0,
              wxALL, 3);
    grid->Add(new wxStaticText(this, ID_SUMMA_MARKERSUNIT, ""), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    upper->Add(grid, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    upper->Add(Picture(this, document, "summacropmarks.png", wxSize(228, 252)), 0, wxALL, 5);
    top->Add(upper, 0, wxALIGN_CENTER | wxALL, 5);
    top->Add(CounterRow(this, document, ID_SUMMA_COUNTER, ID_SUMMA_RESET), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    top->Add(CutCancelRow(this, ID_SUMMA_CUT, ID_SUMMA_CANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
}

// Gives back the objects that InitFromDocument took out of the cut.
dlg_summa::~dlg_summa()
{
    // The marker rows are printed, not cut, only while the dialog cuts them away. On a drawing
    // that is no marker sheet the "markers" can be the whole artwork: closing, after a cut or
    // without one, must not leave it out of every later cut.
    if (excluded.empty())
        return;
    // Walks the document's list and compares pointers instead of following the stored ones, so an
    // object that has left the list since then is not touched.
    for (PathObject* o = document->GetObjects(); o; o = o->nextObject)
        if (std::find(excluded.begin(), excluded.end(), o) != excluded.end())
            o->flags &= ~uint64_t(OBJ_NOT_CUT);
    // The extents and colours were worked out with the marker rows left out, so they are brought
    // up to date again as after the flagging.
    document->UpdateExtents(0);
    document->MatchColours();
}

void dlg_summa::InitFromDocument()
{
    counter = 0;
    // These factors turn millimetres into the document's own coordinates.
    const double sx = document->GetScaleX(), sy = document->GetScaleY();
    // Objects without geometry (the list's end record among them) are no markers.
    std::vector<std::array<float, 4>> boxes;
    for (PathObject* o = document->GetObjects(); o; o = o->nextObject)
        if (o->firstNode)
            boxes.push_back({o->bbox[0], o->bbox[1], o->bbox[2], o->bbox[3]});
    const float* r = document->GetRange();
    markers = marksetup::MeasureSummaMarkers(boxes, r, sx, sy, document->size[0], document->size[1]);
    // The marker rows at the bottom and the top of the sheet are printed, not cut.
    const float band = float((markers.sizeY + 0.5) * sy);
    // Each band is one marker height plus 0.5 mm of slack, scaled to document coordinates. With a
    // height of 3 mm and a scale of 40 it would be 3.5 * 40 = 140 units, counted up from the
    // bottom of the range and down from its top. The limits are copied out of r before
    // UpdateExtents runs.
    const float bottom[4] = {r[0], r[1], r[2], r[1] + band};
    const float topBand[4] = {r[0], r[3] - band, r[2], r[3]};
    excluded.clear();
    // Objects that were already flagged are skipped and not remembered. Otherwise the destructor
    // would clear a flag this dialog did not set, and an object the user had left out would be cut
    // later.
    for (PathObject* o = document->GetObjects(); o; o = o->nextObject)
        if (o->firstNode && !(o->flags & OBJ_NOT_CUT) &&
            (RectContains(bottom, o->bbox) || RectContains(topBand, o->bbox))) {
            o->flags |= OBJ_NOT_CUT;
            excluded.push_back(o);
        }
    document->SetFitArea(0);
    document->UpdateExtents(0);
    document->MatchColours();
    WriteLengthText(document, Get<wxTextCtrl>(this, ID_SUMMA_SIZEX), markers.sizeX);
    WriteLengthText(document, Get<wxTextCtrl>(this, ID_SUMMA_SIZEY), markers.sizeY);
    SetInt(this, ID_SUMMA_MARKERS, markers.markersX);
    SetInt(this, ID_SUMMA_COUNTER, counter);
    for (int id : {ID_SUMMA_SIZEXUNIT, ID_SUMMA_SIZEYUNIT})
        if (auto* t = Get<wxStaticText>(this, id))
            t->SetLabel(UnitName(document));
}

void dlg_summa::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_SUMMA_CUT: {
        double mX = 0, mY = 0;
        int32_t n = 0;
        // The values go into locals first, so markers changes only once all three fields have
        // passed.
        if (!ReadCheckedLength(this, document, ID_SUMMA_SIZEX, Need::Positive, &mX) ||
            !ReadCheckedLength(this, document, ID_SUMMA_SIZEY, Need::Positive, &mY) ||
            !ReadCheckedInt(this, ID_SUMMA_MARKERS, Need::Positive, &n))
            return;
        markers.sizeX = mX;
        markers.sizeY = mY;
        markers.markersX = n;
        // With practically no measured extent across, the drawing's width is used instead; it
        // stays in markers for further cuts.
        if (markers.extentX <= 0.1)
            markers.extentX = document->size[0];
        // The distance sent is the extent less one mark: an extent of 300 mm with marks 3 mm wide
        // gives 297.
        const double dX = markers.extentX - mX, dY = markers.extentY - mY;
        // A null result means that the markers can be used; otherwise it is the reason to show.
        // The check comes before SendMarkCut, so a refusal reaches no device.
        if (const char* refusal = marksetup::CheckSummaMarkers(markers, dX, dY)) {
            Refuse(this, nullptr, wxString::FromUTF8(refusal) + _(" Nothing was sent to the cutter."));
            return;
        }
        MarkCutSteps steps;
        steps.setup = [=](const cPlotter& dev) {
            return marksetup::SummaSetup(dX, dY, mX, mY, n, dev.stepsPerMm[0], dev.stepsPerMm[1]);
        };
        // Set-up and cut share one job here, which ends with the Summa command in place of the
        // device's own. No reset is given, so SendMarkCut leaves that stage out.
        steps.setupInCutJob = true;
        steps.endCmd = marksetup::kSummaEndCmd;
        if (SendMarkCut(document, this, steps))
            ++counter;
        SetInt(this, ID_SUMMA_COUNTER, counter);
        break;
    }
    case ID_SUMMA_CANCEL:
        EndModal(0);
        break;
    case ID_SUMMA_RESET:
        counter = 0;
        SetInt(this, ID_SUMMA_COUNTER, 0);
        break;
    default:
        break;
    }
}

// ---- the frame's commands ----

void RunRolandDialog(cDocument* doc)
{
    // The style is a caption without a close box, so the dialog ends through Cancel or Esc.
    dlg_rolandgx24 dialog(DialogParent(doc), ID_BLOCK_ROLAND, "Crop-mark Locations", StoreDialogPosition(),
                          wxDefaultSize, wxCAPTION, doc);
    dialog.ShowModal();
}

void RunGraphtecDialog(cDocument* doc)
{
    RunModalDialog<dlg_graphtec>(doc, "Graphtec Contour-Cut", wxCAPTION, doc);
}

void RunGccDialog(cDocument* doc)
{
    RunModalDialog<dlg_gcc>(doc, "GCC Contour-Cut", wxCAPTION, doc);
}

void RunSummaDialog(cDocument* doc)
{
    // The dialog lives on the stack, so its destructor runs as this function returns, and the
    // marker rows are back in the cut before the caller goes on.
    dlg_summa dialog(DialogParent(doc), ID_BLOCK_SUMMA, "Summa Contour cut", StoreDialogPosition(), wxDefaultSize,
                     wxCAPTION, doc);
    dialog.ShowModal();
}
