// The side panel: size, measure and scale, tiles or media offset, roll size, the cutter picture
// and the units button. Its rules live in window/PanelModel; this file builds the controls and
// wires their events.
#include "frame/cGui.h"
#include "cutting/UnusedMedia.h"
#include "device/cPlotter.h"
#include "dialogs/DialogPattern.h"
#include "cutting/cSegments.h"
#include "window/LengthText.h"
#include "window/PanelModel.h"
#include "window/TypedNumber.h"
#include "dialogs/DialogPattern.h"
#include "settings/cXmlStore.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

using namespace orvane;

namespace {

// Writes the panel model's decisions into the controls through the by-id helpers.
class ControlSink : public PanelSink {
public:
    ControlSink(cGui* frame, cDocument* doc) : frame(frame), doc(doc) {}
    void Label(int id, long n) override { frame->SetLabelById(nullptr, id, doc->GetText(n)); }
    void Length(int id, double mm) override { frame->WriteLengthField(nullptr, id, mm); }
    void Text(int id, const wxString& text) override { frame->SetFieldText(nullptr, id, text); }
    void Enable(int id, bool on) override { frame->EnableById(nullptr, id, on); }
    void Check(int id, bool on) override { frame->SetCheckById(nullptr, id, on); }
    void Tip(int id, long n) override
    {
        if (wxWindow* w = wxWindow::FindWindowById(id, frame))
            w->SetToolTip(doc->GetText(n));
    }
    void Picture(int id, const wxString& name) override
    {
        if (auto* b = dynamic_cast<wxStaticBitmap*>(wxWindow::FindWindowById(id, frame)))
            b->SetBitmap(doc->LoadResourceBitmap(wxString(), name));
    }

private:
    cGui* frame;
    cDocument* doc;
};

PanelFrameState FrameState(const cGui& g)
{
    PanelFrameState s;
    s.folieOffsetX = g.folieOffsetX;
    s.folieOffsetY = g.folieOffsetY;
    s.rotate90 = g.rotate90;
    s.jogAllowed = g.cutterSupported;
    s.mediaSizeReadable = g.mediaSizeReadable;
    return s;
}

}  // namespace

void cGui::BuildSidePanel()
{
    sidePanel = new wxPanel(this, ID_SIDEPANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
                            "panel");
    wxPanel* p = sidePanel;
    wxBitmap axis = doc->LoadResourceBitmap(wxString(), "axis.png");
    auto field = [p](int id) {
        return new wxTextCtrl(p, id, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_RIGHT | wxTE_PROCESS_ENTER);
    };
    auto radio = [p](int id, bool group) {
        auto* r = new wxRadioButton(p, id, wxString(), wxDefaultPosition, wxDefaultSize, group ? wxRB_GROUP : 0);
        r->SetValue(false);
        return r;
    };

    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(row, 0, wxALL, 1);

    // One group: box, top button, picture and two fields and the choices, bottom button.
    auto group = [&](int boxId, wxButton* top, int axisId, int field1, int field2,
                     std::initializer_list<wxWindow*> choices, wxButton* bottom, bool stretch) {
        wxStaticBox* box = new wxStaticBox(p, boxId, wxString());
        wxStaticBoxSizer* bs = new wxStaticBoxSizer(box, wxVERTICAL);
        wxBoxSizer* col = new wxBoxSizer(wxVERTICAL);
        col->Add(top, 0, wxEXPAND);
        wxBoxSizer* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(new wxStaticBitmap(p, axisId, axis, wxDefaultPosition, wxSize(32, 48)), 0, wxALIGN_CENTER_VERTICAL);
        wxBoxSizer* fields = new wxBoxSizer(wxVERTICAL);
        for (int id : {field1, field2}) {
            wxTextCtrl* t = field(id);
            fields->Add(t, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
        }
        line->Add(fields, 0, wxALIGN_CENTER_VERTICAL);
        wxBoxSizer* opts = new wxBoxSizer(wxVERTICAL);
        for (wxWindow* c : choices) {
            opts->Add(c, 0, wxALL, 2);
        }
        line->Add(opts, 0, wxALIGN_CENTER_VERTICAL);
        col->Add(line);
        col->Add(bottom, 0, wxEXPAND);
        bs->Add(col);
        row->Add(bs, 0, stretch ? int(wxEXPAND) : int(wxALIGN_CENTER_VERTICAL));
    };
    auto button = [p](int id, const wxString& label) { return new wxButton(p, id, label); };

    group(10032, button(10033, doc->GetText(1)), wxID_STATIC, 10034, 10035,
          {radio(10036, true), radio(10037, false), radio(10038, false)}, button(10039, doc->GetText(4)), false);
    group(10040, button(10042, doc->GetText(5)), 10043, 10044, 10045,
          {radio(10046, true), radio(10047, false), new wxCheckBox(p, 10048, wxString())},
          button(10049, _("Jog Cutter")), false);
    group(10050, button(10051, doc->GetText(8)), 10052, 10053, 10054,
          {radio(10055, true), radio(10056, false), new wxCheckBox(p, 10057, wxString())},
          button(10058, _("Create tiles")), false);
    wxRadioButton* dead[3] = {radio(10062, true), radio(wxID_ANY, true), radio(wxID_ANY, true)};
    for (wxRadioButton* r : dead)
        r->Disable();
    group(wxID_ANY, button(10059, _("Cutter")), wxID_STATIC, 10060, 10061, {dead[0], dead[1], dead[2]},
          button(10063, _("Read cutter")), true);

    wxBoxSizer* end = new wxBoxSizer(wxVERTICAL);
    wxString cutter = rotate90 == 1 ? "cutter90.png" : "cutter0.png";
    end->Add(new wxStaticBitmap(p, 10064, doc->LoadResourceBitmap(wxString(), cutter)), 0, wxALL, 2);
    end->Add(new wxButton(p, ID_UNITS, doc->GetUnitName()), 0, wxALL, 1);
    row->Add(end, 0, wxALIGN_BOTTOM | wxALL, 5);

    for (int id : {10036, 10037, 10038})
        if (auto* r = dynamic_cast<wxRadioButton*>(FindWindowById(id, p)))
            r->SetValue(false);
    if (wxWindow* w = FindWindowById(10038, p))
        w->Disable();
    p->SetSizer(outer);
    outer->SetSizeHints(p);
}

void cGui::SetPanelTexts()
{
    ControlSink sink(this, doc);
    SetPanelTips(sink);
}

void cGui::RefreshSizeFields()
{
    ControlSink sink(this, doc);
    orvane::RefreshSizeFields(*doc, sink);
}

void cGui::RefreshPanelValues()
{
    ControlSink sink(this, doc);
    orvane::RefreshPanelValues(*doc, sink);
}

void cGui::EnablePanelControls(bool on)
{
    ControlSink sink(this, doc);
    EnableMeasureGroup(*doc, on, sink);
}

void cGui::RefreshTileFields()
{
    ControlSink sink(this, doc);
    orvane::RefreshTileFields(*doc, FrameState(*this), sink);
}

void cGui::ArrangeCutterBitmap()
{
    ControlSink sink(this, doc);
    orvane::ArrangeCutterBitmap(*doc, FrameState(*this), sink);
}

void cGui::RefreshPanel()
{
    RefreshSizeFields();
    RefreshPanelValues();
    RefreshTileFields();
    ArrangeCutterBitmap();
}

void cGui::OnFrameKeyDown(wxKeyEvent& event)
{
    const int id = event.GetId();
    if (!IsPanelLengthField(id)) {
        WorkAreaKeyDown(event.GetKeyCode(), event.ShiftDown(), event.ControlDown() || event.CmdDown());
        return;
    }
    if (event.GetKeyCode() != WXK_TAB) {
        // Typing in a field stays in the field.
        event.Skip();
        return;
    }
    // Tab goes on to the partner and then to the next pair (Shift+Tab back), past the last field
    // to the work area. What was typed is taken (or refused, and the field keeps the keyboard)
    // before the keyboard leaves its pair, so nothing typed next can mix into it.
    const int next = NextPanelField(id, event.ShiftDown(), [this](int field) {
        wxWindow* w = FindWindowById(field, sidePanel);
        return w && w->IsShownOnScreen() && w->IsEnabled();
    });
    if (next != PanelPartner(id) && !EnterTypedPanelFields())
        return;
    if (auto* field = dynamic_cast<wxTextCtrl*>(next ? FindWindowById(next, sidePanel) : nullptr)) {
        field->SetFocus();
        field->SelectAll();
    } else if (workArea) {
        workArea->SetFocus();
    }
}

void cGui::OnSizeModeRadio(wxCommandEvent& event)
{
    if (event.GetId() == 10037)
        doc->sizeIsColourSize = 1;
    else if (event.GetId() == 10036)
        doc->sizeIsColourSize = 0;
    RefreshSizeFields();
    RefreshWorkArea();
    event.Skip();
}

void cGui::OnSizeFieldChanged(wxCommandEvent& event)
{
    int id = event.GetId();
    if (!HasFocusById(nullptr, id))
        return;
    lastTypedField = id;
    if (!doc->GetProportional())
        return;
    bool height = id == 10034;
    double typed = ReadLengthField(nullptr, id);
    WriteLengthField(nullptr, height ? 10035 : 10034, SizePartner(*doc, height, typed));
}

bool cGui::TakePanelLength(int id, LengthRule rule, double current, double* value)
{
    auto* field = dynamic_cast<wxTextCtrl*>(FindWindowById(id, this));
    const wxString text = field ? field->GetValue() : wxString();
    // A field left as the panel wrote it keeps the value behind it, unrounded.
    const wxString shown = rule == LengthRule::Percent ? FormatFixed(current, doc->decimals)
                                                       : FormatLength(current, doc->GetUnit(), doc->decimals);
    if (!field || text == shown) {
        *value = current;
        return true;
    }
    const TypedResult r = CheckTypedLength(text, doc->GetUnit(), doc->decimals, rule, value);
    if (r == TypedResult::Ok)
        return true;
    RefusePanelField(id, LengthRefusal(r, text, rule));
    return false;
}

void cGui::RefusePanelField(int id, const wxString& message)
{
    wxMessageBox(message, "Orvane", wxOK | wxICON_WARNING, this);
    RefreshPanel();
    if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindowById(id, this))) {
        field->SetFocus();
        field->SelectAll();
    }
}

void cGui::OnSizeFieldEnter(wxCommandEvent& event)
{
    if (!EnterSizeFields(event.GetId()))
        return;
    event.Skip();
}

bool cGui::EnterSizeFields(int typedId)
{
    const std::array<float, 2> drawing = doc->DrawingSize();
    const float* shown = doc->sizeIsColourSize ? doc->colourSize : drawing.data();
    double h = 0, w = 0;
    // The field typed in first: with proportional typing the other one follows it.
    const bool heightFirst = typedId == 10034;
    auto take = [&](bool height) {
        return height ? TakePanelLength(10034, LengthRule::Size, shown[1], &h)
                      : TakePanelLength(10035, LengthRule::Size, shown[0], &w);
    };
    if (!take(heightFirst) || !take(!heightFirst))
        return false;
    if (!IsDrawingSize(SizeAfterSizeFields(*doc, w, h))) {
        RefusePanelField(typedId, SizeTooLarge());
        return false;
    }
    // Both fields as the panel wrote them: nothing was typed, and nothing is entered.
    if (w != double(shown[0]) || h != double(shown[1]))
        doc->SetSizeAndTiles(w, h);
    RefreshSizeFields();
    Refresh();
    RefreshWorkArea();
    return true;
}

void cGui::OnPanelRadioB(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case 10046: ScaleMode(*doc) = 0; break;
    case 10047: ScaleMode(*doc) = 1; break;
    case 10048:
        if (GetCheckById(nullptr, 10048)) {
            doc->SetLockedScale(1);
            std::array<float, 2> s = doc->GetScalePercent();
            doc->scaleFactorX = s[0];
            doc->scaleFactorY = s[1];
        } else {
            doc->SetLockedScale(0);
            RefreshSizeFields();
        }
        break;
    }
    RefreshSizeFields();
    RefreshPanelValues();
    RefreshWorkArea();
    event.Skip();
}

void cGui::OnPanelFieldChangedB(wxCommandEvent& event)
{
    int id = event.GetId();
    if (!HasFocusById(nullptr, id))
        return;
    lastTypedField = id;
    if (ScaleMode(*doc) != 0)
        return;
    bool height = id == 10044;
    double typed = ReadLengthField(nullptr, id);
    WriteLengthField(nullptr, height ? 10045 : 10044, MeasuredPartner(*doc, height, typed));
}

void cGui::OnPanelFieldEnterB(wxCommandEvent& event)
{
    if (!ApplyScaleFields(event.GetId()))
        return;
    Refresh();
    RefreshWorkArea();
    event.Skip();
}

bool cGui::ApplyScaleFields(int typedId)
{
    if (!doc->IsLoaded())
        return true;
    // What was typed, checked; applied below with every combination's tiles.
    std::function<void()> setScale;
    if (ScaleMode(*doc)) {
        const int focused = typedId == 10044 || typedId == 10045 ? typedId
                            : HasFocusById(nullptr, 10044)       ? 10044
                            : HasFocusById(nullptr, 10045)       ? 10045
                                                                 : 0;
        double p = 0;
        if (focused) {
            const std::array<float, 2> now = doc->GetScalePercent();
            if (!TakePanelLength(focused, LengthRule::Percent, now[focused == 10044 ? 1 : 0], &p))
                return false;
            if (!IsDrawingSize(SizeAfterPercent(*doc, p))) {
                RefusePanelField(focused, SizeTooLarge());
                return false;
            }
        }
        setScale = [this, focused, p] {
            if (focused)
                doc->scaleFactorX = doc->scaleFactorY = float(RoundDecimals(p, doc->decimals));
            doc->SetScalePercent();
        };
    } else {
        // A measured size the panel shows is scaled to what was typed, with or without the
        // selection frame around it (Control+A measures everything without one); with nothing
        // measured the fields take no typing.
        if (doc->measuredSize[0] == 0.0f && doc->measuredSize[1] == 0.0f)
            return true;
        double mh = 0, mw = 0;
        if (!TakePanelLength(10044, LengthRule::Size, doc->measuredSize[1], &mh) ||
            !TakePanelLength(10045, LengthRule::Size, doc->measuredSize[0], &mw))
            return false;
        if (!IsDrawingSize(SizeAfterMeasure(*doc, mw, mh))) {
            RefusePanelField(typedId == 10044 || HasFocusById(nullptr, 10044) ? 10044 : 10045, SizeTooLarge());
            return false;
        }
        // The scale is set from the typed size: the percentages must not overwrite it again.
        setScale = [this, mw, mh] {
            float ox = doc->measuredSize[0], oy = doc->measuredSize[1];
            doc->measuredSize[1] = float(mh);
            doc->measuredSize[0] = float(mw);
            doc->size[0] = float(doc->size[0] * doc->measuredSize[0] / (ox != 0.0f ? ox : 0.1f));
            doc->size[1] = float(doc->size[1] * doc->measuredSize[1] / (oy != 0.0f ? oy : 0.1f));
            const float* r = doc->GetRange();
            if (doc->size[0] != 0.0f)
                doc->SetScaleX((r[2] - r[0]) / doc->size[0]);
            if (doc->size[1] != 0.0f)
                doc->SetScaleY((r[3] - r[1]) / doc->size[1]);
        };
    }
    doc->ScaleDrawing(setScale);
    RefreshPanel();
    return true;
}

void cGui::OnPanelRadioA(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case 10055: FolieOffsetMode(*doc) = 0; break;
    case 10056: FolieOffsetMode(*doc) = 1; break;
    case 10057: {
        doc->lockedTilesize = doc->lockedTilesize ? 0 : 1;
        FolieOffsetMode(*doc) = 0;
        // Stored at once, as the tile dialog stores it: the two show the same lock.
        const bool locked = doc->lockedTilesize != 0;
        if (!SaveDialogSettings([locked](cXmlStore& st) { st.SetBool("LockedTilesize", locked); }))
            ShowSettingsNotStored(this);
        break;
    }
    }
    RefreshTileFields();
    RefreshWorkArea();
    event.Skip();
}

void cGui::OnPanelFieldEnterA(wxCommandEvent& event)
{
    if (!ApplyTileFields())
        return;
    // The tiles are drawn on the work area.
    if (workArea)
        workArea->Refresh();
    RefreshWorkArea();
    event.Skip();
}

// A tile size whose tiles the table cannot hold for this drawing is refused with the smallest
// size that fits; the tiles stay as they are. The sides that changed are the ones to grow.
bool cGui::TileSizeFits(float w, float h, int widthField, int heightField)
{
    cSegments* tiles = doc->GetSegments();
    bool heightAlone = false;
    const wxString refusal = tiles ? tiles->TileSizeRefusal(w, h, &heightAlone) : wxString();
    if (refusal.empty())
        return true;
    RefusePanelField(heightAlone ? heightField : widthField, refusal);
    return false;
}

bool cGui::ApplyTileFields()
{
    if (!doc->IsLoaded())
        return true;
    if (!FolieOffsetMode(*doc)) {
        double th = 0, tw = 0;
        if (!TakePanelLength(10053, LengthRule::Size, doc->segmSize[1], &th) ||
            !TakePanelLength(10054, LengthRule::Size, doc->segmSize[0], &tw))
            return false;
        if (!TileSizeFits(float(tw), float(th), 10054, 10053))
            return false;
        // Tiles laid out for colours without a key could not be kept for them.
        if ((float(tw) != doc->segmSize[0] || float(th) != doc->segmSize[1]) && !doc->ActiveCombinationHasKey()) {
            RefusePanelField(float(tw) != doc->segmSize[0] ? 10054 : 10053, cDocument::kNoCombinationKeyText);
            return false;
        }
        doc->EnterTileSize(float(tw), float(th));
    } else {
        // The fields hold the offset on the cutter's X and Y axes. A field left as the panel wrote it
        // keeps the offset behind it; nothing typed is cut down or changed without a word.
        const bool r = rotate90 != 0;
        const std::array<double, 2> shown = MediaOffsetAxes(folieOffsetX, folieOffsetY, r);
        double oy = 0, ox = 0;
        if (!TakePanelLength(10053, LengthRule::Offset, shown[1], &oy) ||
            !TakePanelLength(10054, LengthRule::Offset, shown[0], &ox))
            return false;
        // Along the feed (x) and across it (y).
        const std::array<double, 2> typed = MediaOffsetAxes(ox, oy, r);
        bool alongPast = false;
        UnusedMedia m = UnusedMedia::Stored();
        const wxString past = OffsetPastTheRoll(typed[0], typed[1], doc->rollSize, r, doc->GetUnit(), doc->decimals,
                                                &alongPast, m.fedAlong);
        if (!past.empty()) {
            // The along field is X with "Rotate90", Y without.
            RefusePanelField(alongPast == r ? 10054 : 10053, past);
            return false;
        }
        // A place over earlier work is asked about before the head goes anywhere.
        double x = typed[0], y = typed[1];
        PlaceByUser(m, &x, &y, this, doc->GetUnit(), doc->decimals);
        // The head goes to the offset once, when it changes; the offset is taken only once the
        // cutter has taken the move.
        if (x != folieOffsetX || y != folieOffsetY) {
            if (!MoveHeadTo(x, y)) {
                ShowDeviceFailure(this, "the move to the media offset",
                                  wxString::Format("The media offset stays at %s x %s mm.",
                                                   wxString::FromCDouble(folieOffsetX, 2),
                                                   wxString::FromCDouble(folieOffsetY, 2)));
                RefreshTileFields();
                return true;
            }
            folieOffsetX = x;
            folieOffsetY = y;
        }
        // Every job and procedure reads where the unused media begins from there. Entered again
        // as it stands, it is the user's word all the same.
        m.Keep(this);
        // The tile size of the media's unused part: a setting the drawing follows, with tiles laid
        // out for it.
        doc->FollowMediaTileSize([this] { doc->SetMediaOffset(folieOffsetX, folieOffsetY, rotate90 != 0); });
    }
    RefreshTileFields();
    return true;
}

bool cGui::MoveHeadTo(double x, double y)
{
    cPlotter plotter(doc);
    plotter.LoadDriverDefinition(manufacturer, plotterName);
    // The user waits for the head: a cutter that stalls fails soon, with the windows painted.
    plotter.UseUserWaits();
    plotter.BeginJob();
    plotter.SendInitialise();
    plotter.MoveTo(x, y);
    plotter.SendNow();
    bool failed = plotter.HasCommError();
    plotter.FinishJob();
    return !(failed || plotter.HasCommError());
}

void cGui::OnRollSizeEnter(wxCommandEvent& event)
{
    if (!doc->IsLoaded())
        return;
    if (!EnterRollSize())
        return;
    event.Skip();
}

bool cGui::EnterRollSize()
{
    double length = 0, width = 0;
    if (!TakePanelLength(10060, LengthRule::Size, doc->rollSize[1], &length) ||
        !TakePanelLength(10061, LengthRule::Size, doc->rollSize[0], &width))
        return false;
    // The roll is taken as loaded, wider than the cutter cuts or not: the tiles the program lays
    // out stay inside what it cuts. The media size becomes the tile size unless that is locked: its
    // tiles must fit the table.
    if (!doc->lockedTilesize && !TileSizeFits(float(width), float(length), 10061, 10060))
        return false;
    TakeRollSize(float(width), float(length));
    return true;
}

void cGui::TakeRollSize(float width, float length)
{
    // Unless it is locked, the tile size of every colour combination follows the media, and their
    // tiles are laid out anew for it (the user told where edited ones go): no edit of the drawing's,
    // whether the media size was typed or read from the cutter.
    doc->FollowMediaTileSize([&] {
        doc->rollSize[0] = width;
        doc->rollSize[1] = length;
    });
    doc->StoreMediaSizes();
    RefreshPanel();
    RefreshAll();
    RefreshWorkArea();
}

bool cGui::EnterTypedPanelFields()
{
    if (enteringTypedFields || !sidePanel)
        return true;
    enteringTypedFields = true;
    const std::map<int, wxString> shown = PanelFieldTexts(*doc, FrameState(*this));
    // Typed by the user (the panel's own writes leave a field unmodified) and not what the values
    // in use show. A field the panel has not written since a value changed is not typed.
    auto typedInto = [&](int id) {
        auto* field = dynamic_cast<wxTextCtrl*>(FindWindowById(id, sidePanel));
        auto it = shown.find(id);
        return field && field->IsModified() && it != shown.end() && field->GetValue() != it->second;
    };
    // Found before any is entered: entering one pair writes the others again. Of a pair whose
    // partner followed the typing, the field typed into is the one named.
    int typed[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const int a = kPanelFieldPairs[k][0], b = kPanelFieldPairs[k][1];
        if (typedInto(a) || typedInto(b))
            typed[k] = lastTypedField == b || !typedInto(a) ? b : a;
    }
    bool entered = true;
    for (int k = 0; k < 4 && entered; ++k) {
        if (!typed[k])
            continue;
        switch (k) {
        case 0: entered = EnterSizeFields(typed[k]); break;
        case 1: entered = ApplyScaleFields(typed[k]); break;
        case 2:
            entered = ApplyTileFields();
            if (entered && workArea)
                workArea->Refresh();
            break;
        default: entered = !doc->IsLoaded() || EnterRollSize(); break;
        }
        if (entered)
            RefreshWorkArea();
    }
    // What could not be taken (a measure without its selection frame, a field without a drawing)
    // shows the value in use again.
    if (entered && std::any_of(std::begin(typed), std::end(typed), [](int id) { return id != 0; }))
        RefreshPanel();
    enteringTypedFields = false;
    return entered;
}

void cGui::WatchPanelField(int id, int partner)
{
    wxWindow* field = FindWindowById(id, sidePanel);
    if (!field)
        return;
    // Once the keyboard has gone elsewhere in this window (not to the partner field, not to a
    // dialog or another program), what was typed is entered.
    field->Bind(wxEVT_KILL_FOCUS, [this, id, partner](wxFocusEvent& e) {
        e.Skip();
        CallAfter([this, id, partner] {
            wxWindow* now = wxWindow::FindFocus();
            if (!now || wxGetTopLevelParent(now) != this || now->GetId() == id || now->GetId() == partner)
                return;
            EnterTypedPanelFields();
        });
    });
}

bool cGui::TryBefore(wxEvent& event)
{
    // A command acts on the sizes the panel shows: typed ones are entered first, and a size the
    // panel refuses stops the command.
    const wxEventType type = event.GetEventType();
    const bool command = type == wxEVT_MENU || type == wxEVT_BUTTON || type == wxEVT_RADIOBUTTON ||
                         type == wxEVT_CHECKBOX;
    if (command && !closing && !EnterTypedPanelFields())
        return true;
    return wxFrame::TryBefore(event);
}
