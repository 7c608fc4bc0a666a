/*
 * Cuts a test rectangle and stores the side lengths the user measured on it. The constructor loads
 * the stored lengths and the chosen cutter, whose nominal side lengths then feed the instruction
 * text, the Reset button and the plausibility check. The measured lengths live in two members that
 * the text fields only display. OK runs a fixed chain: read both fields, ask about lengths far
 * from nominal, then save. A step that refuses leaves the dialog open and nothing stored.
 */
#include "dialogs/procedures/calibcutter.h"
#include "device/Calibration.h"
#include "device/cPlotter.h"
#include "dialogs/DialogPattern.h"
#include "document/cDocument.h"
#include "settings/cXmlStore.h"
#include "window/LengthText.h"
#include "window/TypedNumber.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
// Without a document the labels come out empty.
wxString Text(cDocument* doc, long n)
{
    return doc ? doc->GetText(n) : wxString();
}
}  // namespace

// wxWidgets creates the class by name through the default constructor, which loads no settings and
// builds no controls.
wxIMPLEMENT_DYNAMIC_CLASS(calibcutter, wxDialog);

wxBEGIN_EVENT_TABLE(calibcutter, wxDialog)
    EVT_BUTTON(ID_CALIB_OK, calibcutter::OnButton)
    EVT_BUTTON(ID_CALIB_CANCEL, calibcutter::OnButton)
    EVT_BUTTON(ID_CALIB_CUT, calibcutter::OnButton)
    EVT_BUTTON(ID_CALIB_RESET, calibcutter::OnButton)
wxEND_EVENT_TABLE()

calibcutter::calibcutter() = default;

// The order matters: LoadSettings supplies the manufacturer and plotter name that
// LoadDriverDefinition needs, and Create comes last because CreateControls asks the cutter for its
// nominal lengths and rotation.
calibcutter::calibcutter(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style, cDocument* doc)
    : document(doc)
{
    LoadSettings();
    cutter = new cPlotter(document);
    cutter->LoadDriverDefinition(Manufacturer, PlotterName);
    Create(parent, id, caption, pos, size, style);
}

calibcutter::~calibcutter()
{
    // The dialog owns the cutter it made in the constructor; the document belongs to the caller.
    delete cutter;
}

// Despite their "ratio" keys, the two calibration values are side lengths in millimetres, not
// factors: X is the side along the cutter's first axis, Y the one along the second.
void calibcutter::LoadSettings()
{
    LoadDialogSettings([this](const cXmlStore& st) {
        st.GetString("PlotterName", &PlotterName);
        st.GetString("Manufacturer", &Manufacturer);
        st.GetDouble("CalibrationXratio", &measuredLength);
        st.GetDouble("CalibrationYratio", &measuredWidth);
    });
}

// The side along the first axis; 500 by 300 is the fallback size when there is no cutter.
double calibcutter::GetNominalLength() const
{
    return cutter ? cutter->GetCalibrationLength() : 500.0;
}

double calibcutter::GetNominalWidth() const
{
    return cutter ? cutter->GetCalibrationWidth() : 300.0;
}

bool calibcutter::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    // With neither length stored as a positive number the fields start at the nominal size, so
    // pressing OK unchanged stores measured equal to nominal. One positive length is enough to
    // keep the stored pair.
    if (measuredLength <= 0 && measuredWidth <= 0) {
        measuredLength = GetNominalLength();
        measuredWidth = GetNominalWidth();
    }
    // Must follow CreateControls, since ShowValues looks the fields up by their ids.
    ShowValues();
    // The Cancel button has its own id, so wxWidgets must be told which button Escape stands for.
    SetEscapeId(ID_CALIB_CANCEL);
    return true;
}

bool calibcutter::FirstAxisAcross() const
{
    // The rectangle's first side runs along the cutter's first axis: along the feed with "Rotate90"
    // set, across the media without. What the dialog calls width and length follows the media.
    return cutter && !cutter->IsRotated90();
}

void calibcutter::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    const bool across = FirstAxisAcross();
    // The extent across the media is passed first. For a nominal 500 by 300, that is 500 then 300
    // when the first axis runs across, and 300 then 500 when it runs along the feed.
    auto* info = new wxStaticText(
        this, wxID_STATIC,
        calibration::InstructionText(Text(document, 357), across ? GetNominalLength() : GetNominalWidth(),
                                     across ? GetNominalWidth() : GetNominalLength()));
    info->Wrap(420);
    top->Add(info, 0, wxALL, 5);
    top->AddSpacer(5);
    top->Add(new wxButton(this, ID_CALIB_CUT, Text(document, 358)), 0, wxEXPAND | wxALL, 5);

    // 2102 holds the side along the second axis, 2104 the one along the first.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Only the captions swap with the rotation; each field id keeps its axis, so loading, reading
    // and saving need no case for it.
    row->Add(new wxStaticText(this, ID_CALIB_WIDTH_LABEL, Text(document, across ? 85 : 86)), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // Wide enough for a length of several metres with four decimals (inch).
    auto field = [this](int id) {
        auto* f = new wxTextCtrl(this, id, "");
        FitTextField(f, "00000.0000");
        return f;
    };
    row->Add(field(ID_CALIB_WIDTH), 0, wxALL, 3);
    row->AddStretchSpacer();
    row->Add(new wxStaticText(this, ID_CALIB_LENGTH_LABEL, Text(document, across ? 86 : 85)), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 3);
    row->Add(field(ID_CALIB_LENGTH), 0, wxALL, 3);
    row->Add(new wxButton(this, ID_CALIB_RESET, _("Reset")), 0, wxALL, 3);
    top->Add(row, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, ID_CALIB_OK, Text(document, 81));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 3);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, ID_CALIB_CANCEL, Text(document, 79)), 0, wxALL, 3);
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
}

void calibcutter::ShowValues()
{
    WriteLengthText(document, static_cast<wxTextCtrl*>(FindWindow(ID_CALIB_WIDTH)), measuredWidth);
    WriteLengthText(document, static_cast<wxTextCtrl*>(FindWindow(ID_CALIB_LENGTH)), measuredLength);
}

bool calibcutter::SaveCalibration()
{
    const double length = measuredLength, width = measuredWidth;
    // Both lengths go out in a single save, and the result tells OnButton whether it may close.
    return SaveDialogSettings([length, width](cXmlStore& st) {
        st.SetDouble("CalibrationXratio", length);
        st.SetDouble("CalibrationYratio", width);
    });
}

bool calibcutter::CutCalibrationRect()
{
    // The feed after the rectangle is the one stored now: the cutter dialog may just have
    // changed it.
    double feed = document ? document->rollBack[0] : 0.0;
    LoadDialogSettings([&feed](const cXmlStore& st) { st.GetDouble("RollBackX", &feed); });
    // The user waits for the rectangle: a cutter that stalls fails soon.
    cutter->UseUserWaits();
    return calibration::CutRectangle(*cutter, GetNominalLength(), GetNominalWidth(), feed);
}

namespace {

// Tells the user why a measured length is refused and puts the focus on its field.
void RefuseMeasure(wxDialog* dialog, cDocument* doc, wxTextCtrl* field)
{
    double mm = 0;
    const wxString text = field->GetValue();
    // The text is checked again only to learn the reason for the message; the value read here is
    // dropped.
    orvane::TypedResult r = orvane::CheckTypedLength(text, doc ? doc->GetUnit() : 0, doc ? doc->decimals : 2,
                                                     orvane::LengthRule::Size, &mm);
    // ReadFields also refuses lengths that are not above zero, so a text that passes this check
    // still needs a reason to show.
    if (r == orvane::TypedResult::Ok)
        r = orvane::TypedResult::OutOfRange;
    wxMessageBox(orvane::LengthRefusal(r, text, orvane::LengthRule::Size), dialog->GetTitle(),
                 wxOK | wxICON_WARNING, dialog);
    field->SetFocus();
    field->SelectAll();
}

}  // namespace

// The members change only after both fields pass, so a bad second field does not leave a
// half-updated pair.
bool calibcutter::ReadFields()
{
    double values[2] = {0, 0};
    const int ids[2] = {ID_CALIB_WIDTH, ID_CALIB_LENGTH};
    // A field left as shown keeps the stored length exactly: the text is rounded to the display
    // decimals, the length behind it is not.
    const double current[2] = {measuredWidth, measuredLength};
    for (int i = 0; i < 2; ++i) {
        auto* field = static_cast<wxTextCtrl*>(FindWindow(ids[i]));
        if (!field)
            return false;
        // Written as a negated comparison so that a NaN is refused along with zero and negative
        // lengths.
        if (ReadTypedLength(document, field, orvane::LengthRule::Size, current[i], &values[i]) !=
                orvane::TypedResult::Ok ||
            !(values[i] > 0)) {
            RefuseMeasure(this, document, field);
            return false;
        }
    }
    measuredWidth = values[0];
    measuredLength = values[1];
    return true;
}

// Runs after ReadFields has filled the members. Each far side gets its own question, so two far
// sides need two times Yes; 340 measured against 300 nominal is about 13 % off. No is the default
// answer and returns the user to the field concerned.
bool calibcutter::ConfirmFarValues()
{
    const bool across = FirstAxisAcross();
    // The wording swaps with the rotation, like the captions, so the question names the side as
    // the dialog labels it.
    const struct { int id; const char* what; double measured, nominal; } values[] = {
        {ID_CALIB_WIDTH, across ? "length" : "width", measuredWidth, GetNominalWidth()},
        {ID_CALIB_LENGTH, across ? "width" : "length", measuredLength, GetNominalLength()},
    };
    const wxString unit = document ? document->GetUnitName() : wxString("mm");
    auto shown = [this](double mm) {
        return orvane::FormatLength(mm, document ? document->GetUnit() : 0, document ? document->decimals : 2);
    };
    for (const auto& v : values) {
        if (!calibration::FarFromNominal(v.measured, v.nominal))
            continue;
        wxMessageDialog ask(this,
                            wxString::Format("The measured %s of %s %s differs from the test rectangle's %s %s by "
                                             "more than 10 %%: every later cut would be scaled by as much.\n\n"
                                             "Store it all the same?",
                                             v.what, shown(v.measured), unit, shown(v.nominal), unit),
                            "Calibration", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
        if (ask.ShowModal() != wxID_YES) {
            if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(v.id))) {
                field->SetFocus();
                field->SelectAll();
            }
            return false;
        }
    }
    return true;
}

void calibcutter::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_CALIB_CUT:
        // One rectangle per opening; one that did not reach the cutter, or that the user stopped
        // at the roll's end, may be tried again.
        if (!CutCalibrationRect())
            break;
        // A true result does not yet mean the cut succeeded: the communication error is checked
        // separately, and after one the button stays enabled for another try.
        if (cutter->HasCommError())
            ShowDeviceFailure(this, "the test cut");
        else
            FindWindow(ID_CALIB_CUT)->Enable(false);
        break;
    case ID_CALIB_RESET:
        // Reset changes only the members and the fields; the stored calibration stays as it was
        // until OK.
        measuredLength = GetNominalLength();
        measuredWidth = GetNominalWidth();
        ShowValues();
        break;
    case ID_CALIB_OK:
        // The order counts: ConfirmFarValues judges the members that ReadFields has just set, and
        // is skipped when reading failed.
        if (!ReadFields() || !ConfirmFarValues())
            return;
        if (!SaveCalibration()) {
            // The dialog stays open with the typed lengths, so OK can be pressed again.
            ShowSettingsNotStored(this);
            return;
        }
        EndModal(1);
        break;
    case ID_CALIB_CANCEL:
        EndModal(0);
        break;
    default:
        break;
    }
}

int RunCalibrationDialog(cDocument* doc)
{
    // The style has a caption but no close box, so the user leaves through OK, Cancel or Escape.
    return RunModalDialog<calibcutter>(doc, doc ? doc->GetText(356) : wxString("Calibrate"), wxCAPTION, doc);
}
