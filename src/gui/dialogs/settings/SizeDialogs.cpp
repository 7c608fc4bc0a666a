// The tiling, size-and-scale and sign-size dialogs.
#include "dialogs/settings/SetupDialogs.h"
#include "dialogs/DialogPattern.h"
#include "frame/TypedSpin.h"
#include "cutting/cSegments.h"
#include "document/cDocument.h"
#include "settings/cXmlStore.h"
#include "window/PanelModel.h"
#include "window/TypedNumber.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

namespace {

// Gives an empty string when there is no document, so labels can be built without a null check at
// the call.
wxString Text(cDocument* doc, long n) { return doc ? doc->GetText(n) : wxString(); }

// Finds a control by id anywhere below the dialog, including those parented to a static box. The
// result is null when no window has the id or when the window is of another class than T, so one
// check covers both.
template <class T>
T* Get(wxWindow* dialog, int id)
{
    return dynamic_cast<T*>(dialog->FindWindow(id));
}

// Refuses a field: says why and puts the focus on it; the dialog stays open.
void Refuse(wxWindow* dialog, int id, const wxString& why)
{
    wxMessageBox(why, dialog->GetLabel(), wxOK | wxICON_WARNING, dialog);
    // The message comes first and the focus second, so the cursor is in the refused field when the
    // user returns. A text field also has its content selected, so typing replaces the refused
    // value.
    if (wxWindow* w = dialog->FindWindow(id)) {
        w->SetFocus();
        if (auto* t = dynamic_cast<wxTextCtrl*>(w))
            t->SelectAll();
    }
}

// Writes a length without raising the field's text event, so coupled fields never echo.
void ShowLength(cDocument* doc, wxTextCtrl* field, double mm)
{
    if (!field)
        return;
    const int unit = doc ? doc->GetUnit() : 0;
    // Lengths are held in millimetres and divided by the size of the display unit only for
    // showing. With a unit of 25.4 mm and two decimals, 100 mm is written as 3.94.
    field->ChangeValue(wxString::Format("%.*f", setup::DisplayDecimals(unit), mm / setup::UnitMillimetres(unit)));
}

// Takes a typed length (or percentage) field by a rule, or refuses it. A field that still shows
// current as the dialog wrote it gives current unrounded.
bool TakeLength(cDocument* doc, wxWindow* dialog, int id, orvane::LengthRule rule, double current, double* value)
{
    auto* t = Get<wxTextCtrl>(dialog, id);
    // A missing field counts as accepted and hands back current, so the caller's value stays as it
    // was.
    if (!t) {
        *value = current;
        return true;
    }
    const int unit = doc ? doc->GetUnit() : 0;
    const int decimals = setup::DisplayDecimals(unit);
    const wxString text = t->GetValue();
    // Builds the text exactly as ShowLength or FormatPercent wrote it. The two must keep the same
    // format, or an untouched field would be parsed and pick up rounding: 100 mm shown as 3.94 at
    // 25.4 mm a unit would come back as 100.076.
    const wxString shown = rule == orvane::LengthRule::Percent
                               ? setup::MetricModel::FormatPercent(current)
                               : wxString::Format("%.*f", decimals, current / setup::UnitMillimetres(unit));
    if (text == shown) {
        *value = current;
        return true;
    }
    // Only text that differs from the shown form is checked against the rule. The outcome code,
    // with the text and the rule, also makes the message of a refusal.
    const orvane::TypedResult r = orvane::CheckTypedLength(text, unit, decimals, rule, value);
    if (r == orvane::TypedResult::Ok)
        return true;
    Refuse(dialog, id, orvane::LengthRefusal(r, text, rule));
    return false;
}

// Reads a length while the user is still typing, so it shows no message; TakeLength does the
// refusing on OK. The number is turned into millimetres and rounded to what the display unit can
// show. A missing field reads as 0.
double ReadLength(cDocument* doc, wxWindow* dialog, int id)
{
    auto* t = Get<wxTextCtrl>(dialog, id);
    if (!t)
        return 0;
    const int unit = doc ? doc->GetUnit() : 0;
    return setup::RoundToDisplay(ParseNumber(t->GetValue().utf8_str()) * setup::UnitMillimetres(unit), unit);
}

} // namespace

// ==== tiling ========================================================================================

wxIMPLEMENT_CLASS(dlgsegment, wxDialog);

// Among the text fields only the X overlap has a handler, so Y follows X but X never follows Y.
// The other fields are read when OK is pressed.
wxBEGIN_EVENT_TABLE(dlgsegment, wxDialog)
    EVT_BUTTON(ID_SEGMENT_OK, dlgsegment::OnButton)
    EVT_BUTTON(ID_SEGMENT_CANCEL, dlgsegment::OnButton)
    EVT_BUTTON(ID_SEGMENT_HELP, dlgsegment::OnButton)
    EVT_TEXT(ID_SEGMENT_OVERLAPX, dlgsegment::OnOverlapText)
wxEND_EVENT_TABLE()

dlgsegment::dlgsegment(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size, long style, cDocument* doc)
    : document(doc)
{
    // The document pointer is set in the initialiser list because Create already uses it, for the
    // settings, the labels and the tile sizes.
    Create(parent, id, caption, pos, size, style);
}

bool dlgsegment::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                        const wxSize& size, long style)
{
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    // The settings come before the controls because rotate90 picks the column headings, and the
    // controls must exist before FillControls writes to them. FitDialog comes last, on the
    // finished content.
    LoadSettings();
    CreateControls();
    FillControls();
    FitDialog(this, ID_SEGMENT_CANCEL);
    return true;
}

void dlgsegment::LoadSettings()
{
    // The tile-size lock and the sign modules are the ones in use, which the side panel shows and
    // switches; the mounting frame is the stored one, which the cut reads.
    values.useMountingFrame = document->useMountingFrame != 0;
    values.useSignModules = document->useSignModules != 0;
    values.lockedTilesize = document->lockedTilesize != 0;
    LoadDialogSettings([this](const cXmlStore& st) {
        // The stored mounting frame switch is read over the one just taken from the document. The
        // sign modules and the tile-size lock have no read here although SaveSettings writes them,
        // so the document's state wins for those two. Rotate90 is the reverse: it is read for the
        // headings and never written back.
        st.GetInt("Rotate90", &rotate90);
        st.GetBool("UseMountingFrame", &values.useMountingFrame);
        st.GetFloat("OverlapX", &values.overlap[0]);
        st.GetFloat("OverlapY", &values.overlap[1]);
        st.GetDouble("MountingFrameSize", &values.mountingFrame);
        st.GetDouble("WeedFrameDistans", &values.weedFrame);
        st.GetDouble("tempWeedFrameDistans", &values.tempWeedFrame);
    });
}

// Writes the members in values, so ApplyTiles must copy the accepted entries there first. The tile
// size is not among these keys; ApplyTiles calls StoreMediaSizes on the document separately. The
// result tells the caller whether the settings were stored.
bool dlgsegment::SaveSettings()
{
    return SaveDialogSettings([this](cXmlStore& st) {
        st.SetBool("UseMountingFrame", values.useMountingFrame);
        st.SetBool("UseSignModules", values.useSignModules);
        st.SetFloat("OverlapX", values.overlap[0]);
        st.SetFloat("OverlapY", values.overlap[1]);
        st.SetDouble("MountingFrameSize", values.mountingFrame);
        st.SetDouble("WeedFrameDistans", values.weedFrame);
        st.SetDouble("tempWeedFrameDistans", values.tempWeedFrame);
        st.SetBool("LockedTilesize", values.lockedTilesize);
    });
}

void dlgsegment::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "");
    wxWindow* p = box->GetStaticBox();
    // Four columns: row label, X, Y and a switch. The empty texts fill the unused cells of the
    // heading row, since the sizer places its items strictly in the order they are added.
    auto* grid = new wxFlexGridSizer(4, 3, 3);
    grid->Add(new wxStaticText(p, wxID_STATIC, ""));
    // The numbers of the two heading texts depend on the stored rotation, while the (X) and (Y)
    // marks stay with their columns.
    const auto [xText, yText] = setup::TileColumnTexts(rotate90 != 0);
    grid->Add(new wxStaticText(p, wxID_STATIC, Text(document, xText) + " (X)"));
    grid->Add(new wxStaticText(p, wxID_STATIC, Text(document, yText) + " (Y)"));
    grid->Add(new wxStaticText(p, wxID_STATIC, ""));
    grid->Add(new wxStaticText(p, wxID_STATIC, Text(document, 132)), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(p, ID_SEGMENT_WIDTH, ""));
    grid->Add(new wxTextCtrl(p, ID_SEGMENT_HEIGHT, ""));
    grid->Add(new wxCheckBox(p, ID_SEGMENT_LOCKED, Text(document, 133)), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(p, wxID_STATIC, Text(document, 134)), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(p, ID_SEGMENT_OVERLAPX, ""));
    grid->Add(new wxTextCtrl(p, ID_SEGMENT_OVERLAPY, ""));
    grid->Add(new wxCheckBox(p, ID_SEGMENT_SIGNMODULES, Text(document, 135)), 0, wxALIGN_CENTER_VERTICAL);
    box->Add(grid, 0, wxALL, 5);
    top->Add(box, 0, wxEXPAND | wxALL, 5);

    auto* frames = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxStaticBoxSizer(wxVERTICAL, this, "");
    left->Add(new wxStaticText(left->GetStaticBox(), ID_SEGMENT_WEEDLABEL, Text(document, 138)), 0, wxALL, 3);
    left->Add(CreateLengthSpin(left->GetStaticBox(), ID_SEGMENT_WEED, document, 0, 100, 0.1), 0, wxALL, 3);
    frames->Add(left, 1, wxEXPAND | wxRIGHT, 5);
    auto* right = new wxStaticBoxSizer(wxVERTICAL, this, "");
    right->Add(new wxCheckBox(right->GetStaticBox(), ID_SEGMENT_MOUNTING, Text(document, 139)), 0, wxALL, 3);
    right->Add(new wxStaticText(right->GetStaticBox(), ID_SEGMENT_MOUNTLABEL, Text(document, 141)), 0, wxALL, 3);
    right->Add(CreateLengthSpin(right->GetStaticBox(), ID_SEGMENT_MOUNTSIZE, document, -100, 100, 0.1), 0, wxALL, 3);
    frames->Add(right, 1, wxEXPAND);
    top->Add(frames, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    AddOkHelpCancel(this, top, document, ID_SEGMENT_OK, ID_SEGMENT_HELP, ID_SEGMENT_CANCEL);
    SetSizer(top);
}

void dlgsegment::FillControls()
{
    // Keeps the tiles as they are when the dialog opens. OK and Cancel both go back to this
    // snapshot, so it has to be taken before anything here can lay tiles out.
    if (cSegments* seg = document->GetSegments())
        seg->SnapshotTiles();
    ShowLength(document, Get<wxTextCtrl>(this, ID_SEGMENT_WIDTH), document->segmSize[0]);
    ShowLength(document, Get<wxTextCtrl>(this, ID_SEGMENT_HEIGHT), document->segmSize[1]);
    ShowLength(document, Get<wxTextCtrl>(this, ID_SEGMENT_OVERLAPX), values.overlap[0]);
    ShowLength(document, Get<wxTextCtrl>(this, ID_SEGMENT_OVERLAPY), values.overlap[1]);
    WriteLengthSpinValue(document, Get<wxSpinCtrlDouble>(this, ID_SEGMENT_MOUNTSIZE), values.mountingFrame);
    WriteLengthSpinValue(document, Get<wxSpinCtrlDouble>(this, ID_SEGMENT_WEED), values.weedFrame);
    // The check boxes are used without a null test, so CreateControls must have made them under
    // these ids.
    Get<wxCheckBox>(this, ID_SEGMENT_MOUNTING)->SetValue(values.useMountingFrame);
    Get<wxCheckBox>(this, ID_SEGMENT_LOCKED)->SetValue(values.lockedTilesize);
    Get<wxCheckBox>(this, ID_SEGMENT_SIGNMODULES)->SetValue(values.useSignModules);
    // The state at opening is what ApplyTiles later compares with to decide whether the tiles must
    // be rebuilt. The tile size is copied from the document separately because values gets none
    // from LoadSettings.
    opened = values;
    opened.segmSize[0] = document->segmSize[0];
    opened.segmSize[1] = document->segmSize[1];
}

// Copies the X overlap to Y at each change of X. A different Y can be typed afterwards and stays
// until X changes again: X 5 makes Y 5, Y may then be set to 3, and a new X of 6 makes Y 6. Stored
// overlaps that differ are kept on opening, because ShowLength raises no text event.
void dlgsegment::OnOverlapText(wxCommandEvent& event)
{
    if (event.GetId() != ID_SEGMENT_OVERLAPX) {
        event.Skip();
        return;
    }
    ShowLength(document, Get<wxTextCtrl>(this, ID_SEGMENT_OVERLAPY), ReadLength(document, this, ID_SEGMENT_OVERLAPX));
}

// Takes the entries in two stages. The fields are first read and checked into a local copy, and
// each refusal returns false with the document's tile settings and values untouched. After the
// last check the document is changed, the tiles are rebuilt or restored, and the settings are
// stored. True lets OnButton close the dialog.
bool dlgsegment::ApplyTiles()
{
    if (!AcceptTypedFields(this))
        return false;
    // Starts from the loaded values so that what has no control here, such as tempWeedFrame, is
    // carried through to SaveSettings.
    setup::TilingValues v = values;
    using orvane::LengthRule;
    double tile[2] = {0, 0}, overlap[2] = {0, 0};
    // The chain stops at the first refused field, so the user gets one message and the focus lands
    // on that field. The current tile size comes from the document, the current overlap from the
    // loaded values.
    if (!TakeLength(document, this, ID_SEGMENT_WIDTH, LengthRule::Size, document->segmSize[0], &tile[0]) ||
        !TakeLength(document, this, ID_SEGMENT_HEIGHT, LengthRule::Size, document->segmSize[1], &tile[1]) ||
        !TakeLength(document, this, ID_SEGMENT_OVERLAPX, LengthRule::Offset, values.overlap[0], &overlap[0]) ||
        !TakeLength(document, this, ID_SEGMENT_OVERLAPY, LengthRule::Offset, values.overlap[1], &overlap[1]))
        return false;
    // An unedited field comes back as the same float it started from, since going to double and
    // back loses nothing. Rounding therefore cannot make an untouched dialog look changed in the
    // comparison with opened.
    v.segmSize[0] = float(tile[0]);
    v.segmSize[1] = float(tile[1]);
    v.overlap[0] = float(overlap[0]);
    v.overlap[1] = float(overlap[1]);
    v.weedFrame = ReadLengthSpinValue(document, Get<wxSpinCtrlDouble>(this, ID_SEGMENT_WEED));
    v.mountingFrame = ReadLengthSpinValue(document, Get<wxSpinCtrlDouble>(this, ID_SEGMENT_MOUNTSIZE));
    v.useMountingFrame = Get<wxCheckBox>(this, ID_SEGMENT_MOUNTING)->GetValue();
    v.lockedTilesize = Get<wxCheckBox>(this, ID_SEGMENT_LOCKED)->GetValue();
    v.useSignModules = Get<wxCheckBox>(this, ID_SEGMENT_SIGNMODULES)->GetValue();
    // These checks look at the values together, for instance an overlap against its tile size,
    // which TakeLength cannot do for a single field. The code returned picks the field that gets
    // the focus; a code other than 1 to 4 passes.
    switch (setup::CheckTiling(v)) {
    case 1: Refuse(this, ID_SEGMENT_WIDTH, "The tile width must be more than 0."); return false;
    case 2: Refuse(this, ID_SEGMENT_HEIGHT, "The tile height must be more than 0."); return false;
    case 3: Refuse(this, ID_SEGMENT_OVERLAPX, "The overlap must be 0 or more and less than the tile width."); return false;
    case 4: Refuse(this, ID_SEGMENT_OVERLAPY, "The overlap must be 0 or more and less than the tile height."); return false;
    default: break;
    }
    // A tile size whose tiles the table cannot hold for this drawing keeps the tiles there are.
    if (cSegments* seg = document->GetSegments()) {
        // Set by the call below when the height by itself is the cause, so the focus goes to the
        // height field; otherwise it goes to the width. An empty refusal text means the size is
        // accepted.
        bool heightAlone = false;
        const wxString refusal = seg->TileSizeRefusal(v.segmSize[0], v.segmSize[1], &heightAlone);
        if (!refusal.empty()) {
            Refuse(this, heightAlone ? ID_SEGMENT_HEIGHT : ID_SEGMENT_WIDTH, refusal);
            return false;
        }
    }
    // Runs after the checks, so they judge what the user entered. The normalised values then go to
    // values for SaveSettings and, through the lambda below, to the document, which keeps the two
    // in agreement.
    setup::NormaliseTiling(v);
    values = v;

    cSegments* seg = document->GetSegments();
    // Kept as a lambda because the two branches need it at different moments:
    // RetileEveryCombination receives it as a callback, while the other branch runs it directly.
    // It refers to the local v and seg, so it must not outlive this method.
    auto apply = [&] {
        document->segmSize[0] = v.segmSize[0];
        document->segmSize[1] = v.segmSize[1];
        document->typedTileSize[0] = v.segmSize[0];
        document->typedTileSize[1] = v.segmSize[1];
        document->overlapX = v.overlap[0];
        document->overlapY = v.overlap[1];
        document->useMountingFrame = v.useMountingFrame ? 1 : 0;
        document->useSignModules = v.useSignModules ? 1 : 0;
        document->lockedTilesize = v.lockedTilesize ? 1 : 0;
        if (seg)
            seg->SetOverlap(v.overlap[0], v.overlap[1]);
    };
    // Compares the state at opening with the accepted one, so that changes which leave the layout
    // alone, such as storing another setting, do not cost the user edited tiles.
    if (setup::TilesNeedRebuild(document->size[0], document->size[1], opened, v)) {
        // The tiles as the user left them (the dialog laid them out anew when it opened): every
        // colour combination's are laid out for the new tile size and overlap, and the user is
        // told where edited ones go.
        if (seg)
            seg->RestoreTiles();
        document->ResetColourSelection();
        const float tile[2] = {v.segmSize[0], v.segmSize[1]};
        // The first callback puts the new settings into the document; the second supplies the new
        // tile size by writing it into the array it is given. That size is captured by value,
        // apart from the document's own fields.
        document->RetileEveryCombination(apply, [tile](float t[2]) { std::copy(tile, tile + 2, t); }, true);
        // The new layout replaces the snapshot taken at opening, so a later RestoreTiles brings
        // back these tiles and not the old ones.
        if (seg)
            seg->SnapshotTiles();
        document->ComputeScale(1);
        document->MatchColours();
    } else {
        // Without a rebuild the settings go in first, including the overlap handed to the
        // segments, and the tiles from the snapshot are put back last. The layout therefore ends
        // as it was before the dialog opened.
        apply();
        if (seg)
            seg->RestoreTiles();
    }
    document->StoreMediaSizes();
    // A failed store is reported but does not refuse OK: the document has already taken the new
    // values, so the dialog still closes with success.
    if (!SaveSettings())
        ShowSettingsNotStored(this);
    return true;
}

// The modal result is 1 for OK and 0 for Cancel. When ApplyTiles refuses an entry, EndModal is not
// called and the dialog stays open for a correction.
void dlgsegment::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_SEGMENT_OK:
        if (ApplyTiles())
            EndModal(1);
        break;
    case ID_SEGMENT_HELP:
        document->ShowHelp(Text(document, 380), this);
        break;
    case ID_SEGMENT_CANCEL:
        // Cancel gives everything back: the tiles, and the switches, which are only taken on OK.
        if (cSegments* seg = document->GetSegments())
            seg->RestoreTiles();
        EndModal(0);
        break;
    default:
        break;
    }
}

// ==== size and scale ================================================================================

wxIMPLEMENT_CLASS(dlgmetric, wxDialog);

// The four editable fields share one handler, because a change in one of them recomputes the other
// three.
wxBEGIN_EVENT_TABLE(dlgmetric, wxDialog)
    EVT_BUTTON(ID_METRIC_OK, dlgmetric::OnButton)
    EVT_BUTTON(ID_METRIC_CANCEL, dlgmetric::OnButton)
    EVT_BUTTON(ID_METRIC_HELP, dlgmetric::OnButton)
    EVT_TEXT(ID_METRIC_NEWHEIGHT, dlgmetric::OnText)
    EVT_TEXT(ID_METRIC_NEWWIDTH, dlgmetric::OnText)
    EVT_TEXT(ID_METRIC_SELPERCENT, dlgmetric::OnText)
    EVT_TEXT(ID_METRIC_NATPERCENT, dlgmetric::OnText)
wxEND_EVENT_TABLE()

dlgmetric::dlgmetric(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style, cDocument* doc)
    : document(doc)
{
    Create(parent, id, caption, pos, size, style);
}

bool dlgmetric::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size, long style)
{
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    FillControls();
    FitDialog(this, ID_METRIC_CANCEL);
    return true;
}

// Lays out two grids with the same row helper: the present height and width as read-only fields,
// then the two percentages and the new height and width for typing.
void dlgmetric::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* now = new wxFlexGridSizer(3, 3, 3);
    auto row = [](wxWindow* parent, wxFlexGridSizer* grid, const wxString& label, int id, const wxString& tail,
                  long style) {
        grid->Add(new wxStaticText(parent, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(parent, id, "", wxDefaultPosition, wxDefaultSize, style));
        grid->Add(new wxStaticText(parent, wxID_STATIC, tail), 0, wxALIGN_CENTER_VERTICAL);
    };
    row(this, now, Text(document, 122), ID_METRIC_HEIGHT, "", wxTE_READONLY);
    row(this, now, Text(document, 123), ID_METRIC_WIDTH, "", wxTE_READONLY);
    top->Add(now, 0, wxALL, 5);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, Text(document, 124));
    auto* grid = new wxFlexGridSizer(3, 3, 3);
    wxWindow* p = box->GetStaticBox();
    row(p, grid, Text(document, 125), ID_METRIC_SELPERCENT, "%", 0);
    row(p, grid, Text(document, 126), ID_METRIC_NATPERCENT, "%", 0);
    row(p, grid, Text(document, 127), ID_METRIC_NEWHEIGHT, "", 0);
    row(p, grid, Text(document, 128), ID_METRIC_NEWWIDTH, "", 0);
    box->Add(grid, 0, wxALL, 5);
    top->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    AddOkHelpCancel(this, top, document, ID_METRIC_OK, ID_METRIC_HELP, ID_METRIC_CANCEL);
    SetSizer(top);
}

void dlgmetric::FillControls()
{
    if (cSegments* seg = document->GetSegments())
        seg->SnapshotTiles();
    const float* fr = document->fileRange;
    // The file's range counts 72 units to the inch, so this gives the natural width in
    // millimetres: a range 720 units wide is 10 inches, or 254 mm.
    const double natural = (fr[2] - fr[0]) * 25.4 / 72.0;
    const bool selectionMode = (document->GetModeWord1() & 0x800) != 0;
    // The model holds the coupled sizes and percentages while the dialog is open. Typing changes
    // only the model; the document keeps its sizes until ApplyScale.
    model = std::make_unique<setup::MetricModel>(document->measuredSize[0], document->measuredSize[1], natural,
                                                 document->DrawingSize()[0], selectionMode, document->GetUnit());
    ShowLength(document, Get<wxTextCtrl>(this, ID_METRIC_WIDTH), document->measuredSize[0]);
    ShowLength(document, Get<wxTextCtrl>(this, ID_METRIC_HEIGHT), document->measuredSize[1]);
    // Passing 0 names no field as the typed one, so all four are filled from the model.
    ShowModel(0);
    FindWindow(ID_METRIC_NEWHEIGHT)->SetFocus();
}

// Writes the model's results to the fields except the one being typed in. Rewriting that one would
// reformat a half-typed number and move the cursor under the user's hands.
void dlgmetric::ShowModel(int typedId)
{
    if (typedId != ID_METRIC_NEWWIDTH)
        ShowLength(document, Get<wxTextCtrl>(this, ID_METRIC_NEWWIDTH), model->width());
    if (typedId != ID_METRIC_NEWHEIGHT)
        ShowLength(document, Get<wxTextCtrl>(this, ID_METRIC_NEWHEIGHT), model->height());
    if (typedId != ID_METRIC_SELPERCENT)
        Get<wxTextCtrl>(this, ID_METRIC_SELPERCENT)->ChangeValue(setup::MetricModel::FormatPercent(model->selectionPercent()));
    if (typedId != ID_METRIC_NATPERCENT)
        Get<wxTextCtrl>(this, ID_METRIC_NATPERCENT)->ChangeValue(setup::MetricModel::FormatPercent(model->naturalPercent()));
}

void dlgmetric::OnText(wxCommandEvent& event)
{
    // The event table is in force from construction, while the model is only made in FillControls.
    // A text event arriving before that has nothing to work on and is dropped.
    if (!model)
        return;
    const int id = event.GetId();
    auto* field = Get<wxTextCtrl>(this, id);
    if (!field)
        return;
    const int unit = document->GetUnit();
    // Lengths are converted to millimetres below, percentages go in as they are. With a unit of
    // 25.4 mm, 10 typed as a width reaches the model as 254. Nothing is refused here, since the
    // entry may be unfinished; ApplyScale does that.
    const double number = ParseNumber(field->GetValue().utf8_str());
    switch (id) {
    case ID_METRIC_NEWWIDTH: model->TypeWidth(number * setup::UnitMillimetres(unit)); break;
    case ID_METRIC_NEWHEIGHT: model->TypeHeight(number * setup::UnitMillimetres(unit)); break;
    case ID_METRIC_SELPERCENT: model->TypeSelectionPercent(number); break;
    case ID_METRIC_NATPERCENT: model->TypeNaturalPercent(number); break;
    default: event.Skip(); return;
    }
    ShowModel(id);
}

// Scales the whole drawing by the new width over the measured one. The entries and the resulting
// size are checked before the document is touched, so a false return leaves it as it was and the
// dialog open.
bool dlgmetric::ApplyScale()
{
    using orvane::LengthRule;
    // The percentages are read into p only to have them checked. Their value is not used further,
    // because typing them has already changed the width and height in the model.
    double p = 0, nw = 0, nh = 0;
    // The percentages first: what is typed there makes the sizes.
    if (!TakeLength(document, this, ID_METRIC_SELPERCENT, LengthRule::Percent, model->selectionPercent(), &p) ||
        !TakeLength(document, this, ID_METRIC_NATPERCENT, LengthRule::Percent, model->naturalPercent(), &p) ||
        !TakeLength(document, this, ID_METRIC_NEWWIDTH, LengthRule::Size, model->width(), &nw) ||
        !TakeLength(document, this, ID_METRIC_NEWHEIGHT, LengthRule::Size, model->height(), &nh))
        return false;
    // Must be worked out before measuredSize is overwritten below. The width alone gives the
    // factor for both directions; the new height is only recorded as the measured height.
    const double factor = setup::ScaleFactor(nw, document->measuredSize[0]);
    // The limit is tested on the full drawing, which need not be the same as the measured size.
    // With a factor of 1.5, a drawing of 400 by 200 is tested as 600 by 300.
    if (!orvane::IsDrawingSize({document->size[0] * factor, document->size[1] * factor})) {
        Refuse(this, ID_METRIC_NEWWIDTH, orvane::SizeTooLarge());
        return false;
    }
    document->measuredSize[0] = float(nw);
    document->measuredSize[1] = float(nh);
    // The tiles from before the dialog are put back first, so that retiling starts from them.
    cSegments* seg = document->GetSegments();
    if (seg)
        seg->RestoreTiles();
    document->RetileEveryCombination([&] {
        // The size is multiplied in place, so this callback must take effect only once: a second
        // run at 1.5 would make the total 2.25.
        document->size[0] = float(document->size[0] * factor);
        document->size[1] = float(document->size[1] * factor);
        // The scales are range units per unit of size, so they are set after the size has changed:
        // a range 7200 wide on a size of 600 gives 12. ComputeTiles comes last, when size and
        // scales agree again.
        const float* r = document->GetRange();
        // A size of 0 has no scale to give; the drawing keeps the one it had.
        if (document->size[0] > 0)
            document->SetScaleX(double(r[2] - r[0]) / document->size[0]);
        if (document->size[1] > 0)
            document->SetScaleY(double(r[3] - r[1]) / document->size[1]);
        if (seg)
            seg->ComputeTiles();
    });
    // Follows the retiling because the colour size is taken from the tiles, which are only now
    // laid out for the new size.
    document->ColourSizeFromTiles();
    if (document->GetMainFrame())
        document->GetMainFrame()->RefreshPanel();
    return true;
}

void dlgmetric::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_METRIC_OK:
        if (ApplyScale())
            EndModal(1);
        break;
    case ID_METRIC_HELP:
        document->ShowHelp(Text(document, 378), this);
        break;
    // Only the tiles need giving back here; until ApplyScale the typed values live in the fields
    // and the model.
    case ID_METRIC_CANCEL:
        if (cSegments* seg = document->GetSegments())
            seg->RestoreTiles();
        EndModal(0);
        break;
    default:
        break;
    }
}

// ==== sign size =====================================================================================

wxIMPLEMENT_CLASS(dlgsignsize, wxDialog);

// The proportional check box shares OnButton with the buttons, and all four size fields share
// OnSizeText, which finds the partner field from the id.
wxBEGIN_EVENT_TABLE(dlgsignsize, wxDialog)
    EVT_BUTTON(ID_SIGN_OK, dlgsignsize::OnButton)
    EVT_BUTTON(ID_SIGN_CANCEL, dlgsignsize::OnButton)
    EVT_BUTTON(ID_SIGN_HELP, dlgsignsize::OnButton)
    EVT_BUTTON(ID_SIGN_NATURAL, dlgsignsize::OnButton)
    EVT_CHECKBOX(ID_SIGN_PROPORTIONAL, dlgsignsize::OnButton)
    EVT_TEXT(ID_SIGN_WIDTH, dlgsignsize::OnSizeText)
    EVT_TEXT(ID_SIGN_HEIGHT, dlgsignsize::OnSizeText)
    EVT_TEXT(ID_SIGN_COLOURWIDTH, dlgsignsize::OnSizeText)
    EVT_TEXT(ID_SIGN_COLOURHEIGHT, dlgsignsize::OnSizeText)
wxEND_EVENT_TABLE()

dlgsignsize::dlgsignsize(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& sz, long style, cDocument* doc)
    : document(doc)
{
    Create(parent, id, caption, pos, sz, style);
}

bool dlgsignsize::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& sz, long style)
{
    wxDialog::Create(parent, id, caption, pos, sz, style, "dialog");
    CreateControls();
    FillControls();
    // Comes after FillControls, which decides which of the two size rows is hidden.
    FitDialog(this, ID_SIGN_CANCEL);
    return true;
}

// Makes both the row for the drawing size and the row for the colour size. FillControls then shows
// the one that applies to the document.
void dlgsignsize::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "");
    wxWindow* p = box->GetStaticBox();
    auto* grid = new wxFlexGridSizer(4, 3, 3);
    grid->Add(new wxStaticText(p, wxID_STATIC, ""));
    grid->Add(new wxStaticText(p, wxID_STATIC, Text(document, 86)));
    grid->Add(new wxStaticText(p, wxID_STATIC, Text(document, 112)));
    grid->Add(new wxStaticText(p, wxID_STATIC, ""));
    grid->Add(new wxStaticText(p, ID_SIGN_SIZELABEL, Text(document, 113)), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(p, ID_SIGN_WIDTH, ""));
    grid->Add(new wxTextCtrl(p, ID_SIGN_HEIGHT, ""));
    grid->Add(new wxButton(p, ID_SIGN_NATURAL, Text(document, 114)));
    grid->Add(new wxStaticText(p, ID_SIGN_COLOURLABEL, Text(document, 115)), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(p, ID_SIGN_COLOURWIDTH, ""));
    grid->Add(new wxTextCtrl(p, ID_SIGN_COLOURHEIGHT, ""));
    grid->Add(new wxStaticText(p, wxID_STATIC, ""));
    box->Add(grid, 0, wxALL, 5);
    top->Add(box, 0, wxEXPAND | wxALL, 5);
    top->Add(new wxCheckBox(this, ID_SIGN_PROPORTIONAL, Text(document, 119)), 0, wxLEFT | wxRIGHT, 10);
    AddOkHelpCancel(this, top, document, ID_SIGN_OK, ID_SIGN_HELP, ID_SIGN_CANCEL);
    SetSizer(top);
}

void dlgsignsize::FillControls()
{
    // The members size and colourSize keep the unrounded lengths behind the shown texts. ApplySize
    // hands them to TakeLength, so an untouched field returns its full precision.
    const std::array<float, 2> drawing = document->DrawingSize();
    size[0] = drawing[0];
    size[1] = drawing[1];
    colourSize[0] = document->colourSize[0];
    colourSize[1] = document->colourSize[1];
    proportional = document->GetProportional() != 0;
    for (int id : {ID_SIGN_COLOURLABEL, ID_SIGN_COLOURWIDTH, ID_SIGN_COLOURHEIGHT})
        FindWindow(id)->Hide();
    ShowLength(document, Get<wxTextCtrl>(this, ID_SIGN_WIDTH), size[0]);
    ShowLength(document, Get<wxTextCtrl>(this, ID_SIGN_HEIGHT), size[1]);
    // In colour-size mode the rows change places, and the proportional check box and the
    // natural-size button go too. The proportional setting still holds there as the document has
    // it, so the colour fields stay coupled if it was on.
    if (document->sizeIsColourSize) {
        for (int id : {ID_SIGN_COLOURLABEL, ID_SIGN_COLOURWIDTH, ID_SIGN_COLOURHEIGHT})
            FindWindow(id)->Show();
        for (int id : {ID_SIGN_SIZELABEL, ID_SIGN_WIDTH, ID_SIGN_HEIGHT, ID_SIGN_PROPORTIONAL, ID_SIGN_NATURAL})
            FindWindow(id)->Hide();
        ShowLength(document, Get<wxTextCtrl>(this, ID_SIGN_COLOURWIDTH), colourSize[0]);
        ShowLength(document, Get<wxTextCtrl>(this, ID_SIGN_COLOURHEIGHT), colourSize[1]);
    }
    // Setting the box from code raises no check box event, so opening the dialog does not replace
    // the shown size by the natural one as ticking the box does.
    Get<wxCheckBox>(this, ID_SIGN_PROPORTIONAL)->SetValue(proportional);
}

// Passes on the typed field, its partner and the direction of the sum: a width is divided by the
// ratio to give the height, a height is multiplied by it to give the width.
void dlgsignsize::OnSizeText(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_SIGN_WIDTH: UpdatePartnerField(ID_SIGN_WIDTH, ID_SIGN_HEIGHT, true); break;
    case ID_SIGN_HEIGHT: UpdatePartnerField(ID_SIGN_HEIGHT, ID_SIGN_WIDTH, false); break;
    case ID_SIGN_COLOURWIDTH: UpdatePartnerField(ID_SIGN_COLOURWIDTH, ID_SIGN_COLOURHEIGHT, true); break;
    case ID_SIGN_COLOURHEIGHT: UpdatePartnerField(ID_SIGN_COLOURHEIGHT, ID_SIGN_COLOURWIDTH, false); break;
    default: event.Skip(); break;
    }
}

// Does nothing unless the sizes are held in proportion. With a ratio of 2, a typed width of 300
// gives a height of 150, and a typed height of 150 gives a width of 300. ShowLength writes the
// partner silently; an event from it would recompute the field being typed in from a rounded
// value.
void dlgsignsize::UpdatePartnerField(int source, int partner, bool divide)
{
    if (!proportional)
        return;
    const double ratio = document->sizeIsColourSize ? document->GetTileRatio() : document->GetAspectRatio();
    ShowLength(document, Get<wxTextCtrl>(this, partner),
               setup::PartnerSize(ReadLength(document, this, source), ratio, divide));
}

void dlgsignsize::ShowNaturalSize()
{
    // Replaces the size member as well as the two texts. TakeLength then recognises the shown
    // natural size and returns it unrounded.
    setup::NaturalSize(document->fileRange, size);
    ShowLength(document, Get<wxTextCtrl>(this, ID_SIGN_WIDTH), size[0]);
    ShowLength(document, Get<wxTextCtrl>(this, ID_SIGN_HEIGHT), size[1]);
}

// Works on whichever pair of fields is visible. Both lengths and the resulting drawing size are
// checked before the document is changed; a refusal puts the focus on a field and keeps the dialog
// open.
bool dlgsignsize::ApplySize()
{
    const bool colour = document->sizeIsColourSize != 0;
    const int wid = colour ? ID_SIGN_COLOURWIDTH : ID_SIGN_WIDTH, hid = colour ? ID_SIGN_COLOURHEIGHT : ID_SIGN_HEIGHT;
    using orvane::LengthRule;
    const float* shown = colour ? colourSize : size;
    double w = 0, h = 0;
    // A size of 0 would leave the drawing without a scale.
    if (!TakeLength(document, this, wid, LengthRule::Size, shown[0], &w) ||
        !TakeLength(document, this, hid, LengthRule::Size, shown[1], &h))
        return false;
    if (!orvane::IsDrawingSize(orvane::SizeAfterSizeFields(*document, w, h))) {
        Refuse(this, wid, orvane::SizeTooLarge());
        return false;
    }
    // The proportional setting is taken even when the sizes are the same, since it can be the only
    // thing the user changed.
    document->SetProportional(proportional ? 1 : 0);
    // OK with the drawing's sizes as they are changes nothing.
    const std::array<float, 2> drawing = document->DrawingSize();
    // Compared with the document's own sizes and not with the size member, because ShowNaturalSize
    // may have overwritten that. A natural size put in by the button therefore still counts as a
    // change. The exact comparison works because TakeLength returns an untouched value unrounded.
    const float* now = colour ? document->colourSize : drawing.data();
    if (w != double(now[0]) || h != double(now[1]))
        document->SetSizeAndTiles(float(w), float(h));
    return true;
}

void dlgsignsize::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_SIGN_NATURAL:
        ShowNaturalSize();
        break;
    case ID_SIGN_PROPORTIONAL:
        // The member is updated before the natural size is shown, and UpdatePartnerField reads it
        // at the next keystroke. Ticking the box starts from the natural size, so the pair is in
        // the file's proportions; clearing it leaves the fields as they are.
        proportional = Get<wxCheckBox>(this, ID_SIGN_PROPORTIONAL)->GetValue();
        if (proportional)
            ShowNaturalSize();
        break;
    case ID_SIGN_OK:
        if (ApplySize())
            EndModal(1);
        break;
    case ID_SIGN_HELP:
        document->ShowHelp(Text(document, 383), this);
        break;
    // No tiles are restored because this dialog takes no snapshot; the document is first changed
    // in ApplySize.
    case ID_SIGN_CANCEL:
        EndModal(0);
        break;
    default:
        break;
    }
}

// ==== the commands that open them ===================================================================

int RunTilingDialog(cDocument* doc)
{
    // Returns the dialog's result. The frame is updated whatever that result is, and its settings
    // are loaded before the panel is refreshed, so the panel can show what SaveSettings has just
    // stored. A document without a main frame skips this.
    int r = RunModalDialog<dlgsegment>(doc, doc->GetText(254), wxCAPTION | wxSYSTEM_MENU, doc);
    if (cMainFrameLink* f = doc->GetMainFrame()) {
        f->LoadFrameSettings();
        f->RefreshPanel();
        f->RefreshWorkArea();
    }
    return r;
}

int RunSizeScaleDialog(cDocument* doc)
{
    // The result -1 means the dialog was not opened, as distinct from 0 for Cancel and 1 for OK. A
    // measured size of 0 in either direction gives nothing to scale from, so it is turned away
    // here, before ApplyScale could need it for the factor.
    if (doc->segmentLineMode == 1 || doc->measuredSize[0] == 0 || doc->measuredSize[1] == 0)
        return -1;
    int r = RunModalDialog<dlgmetric>(doc, doc->GetText(253), wxCAPTION, doc);
    if (cMainFrameLink* f = doc->GetMainFrame())
        f->RefreshAll();
    return r;
}

int RunSignSizeDialog(cDocument* doc)
{
    // The same -1 for a dialog that was not opened. No measured size is asked for, because this
    // dialog sets sizes outright and does not scale from a measurement.
    if (doc->segmentLineMode == 1)
        return -1;
    int r = RunModalDialog<dlgsignsize>(doc, doc->GetText(252), wxCAPTION, doc);
    if (cMainFrameLink* f = doc->GetMainFrame())
        f->RefreshAll();
    return r;
}
