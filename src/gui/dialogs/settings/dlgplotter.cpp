/*
 * Shows the cutter and connection settings as a modal dialog, fills it from the stored settings
 * and writes them back when the user accepts. Data runs from the settings into the fields, from
 * the fields into the controls, and back the same way through ReadControls and SaveSettings, so
 * Cancel drops whatever was changed. A manufacturer or model pick puts that model's driver
 * defaults into the controls and refills the port list, which depends on the model. The
 * calibration and laser values have no controls and are carried in the fields alone. Two flags
 * steer this: ready holds back choice events while the controls are filled, and selectionChanged
 * lets defaults overwrite stored values and decides the dialog's result.
 */
#include "dialogs/settings/dlgplotter.h"
#include "cutting/UnusedMedia.h"
#include "device/cPort.h"
#include "dialogs/DialogPattern.h"
#include "frame/TypedSpin.h"
#include "dialogs/procedures/calibcutter.h"
#include "dialogs/settings/SetupDialogs.h"
#include "document/cDocument.h"
#include "document/cMainFrameLink.h"
#include "settings/cXmlStore.h"

#include <wx/busyinfo.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/hyperlink.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

// The link starts with this page; a manufacturer or model pick replaces it with the information
// address of the driver defaults.
constexpr const char* kProductPage = "https://orvane.example/";

// Gives an empty text without a document, so the controls can be built either way.
wxString Text(cDocument* doc, long n)
{
    return doc ? doc->GetText(n) : wxString();
}

// The controls UpdateSerialControls enables or greys as one group. The port choice is left out
// because its selection decides their state.
const int kSerialControls[] = {ID_PLOTTER_BAUD,      ID_PLOTTER_PARITY, ID_PLOTTER_DATABITS,
                               ID_PLOTTER_STOPBITS,  ID_PLOTTER_HANDSHAKE, ID_PLOTTER_RTS,
                               ID_PLOTTER_CTS,       ID_PLOTTER_DTR,    ID_PLOTTER_DSR};

// The table arrives as a bare pointer, so count must not exceed its real length. FillControls
// passes the same 9 and 2 to NumberEntry for the baud, data bit and stop bit tables, so an index
// found there fits the choice filled here.
wxArrayString Entries(const char* const* entries, int count)
{
    wxArrayString a;
    for (int i = 0; i < count; ++i)
        a.Add(entries[i]);
    return a;
}

wxArrayString Entries(const cutter::Names& names)
{
    wxArrayString a;
    for (const wxString& n : names)
        a.Add(n);
    return a;
}

// A null choice gives an empty list, because the loop condition tests c before asking for its
// count.
cutter::Names NamesOf(const wxChoice* c)
{
    cutter::Names names;
    for (unsigned i = 0; c && i < c->GetCount(); ++i)
        names.push_back(c->GetString(i));
    return names;
}

// Selects the entry equal to text without case; false (and nothing selected) when none is.
bool SelectText(wxChoice* c, const wxString& text)
{
    // A negative index means no match. It is handed to SetSelection all the same, which clears an
    // earlier selection instead of leaving a wrong entry chosen.
    int at = cutter::FindEntry(NamesOf(c), text);
    c->SetSelection(at);
    return at >= 0;
}

// Selects a port; one the list does not offer (a file, a device unplugged) is added and stays
// chosen, so OK keeps it.
void SelectOrKeepPort(wxChoice* ports, const wxString& port)
{
    // With an empty port nothing is added, and SelectText has already cleared the selection.
    if (!SelectText(ports, port) && !port.empty()) {
        ports->Append(port);
        // Append puts the text at the end of the unsorted list: with three entries before, the new
        // one is entry 3 of a count of 4.
        ports->SetSelection(int(ports->GetCount()) - 1);
    }
}

// A null choice and one with nothing selected (wxNOT_FOUND, -1) both read as an empty text.
wxString Selected(const wxChoice* c)
{
    return c && c->GetSelection() >= 0 ? c->GetString(c->GetSelection()) : wxString();
}

// ToLong succeeds only when the whole text is a number, so an entry "9600" gives 9600, while no
// selection or an entry with other characters in it gives 0.
int32_t SelectedNumber(const wxChoice* c)
{
    wxString s = Selected(c);
    long v = 0;
    return s.ToLong(&v) ? int32_t(v) : 0;
}

}  // namespace

// Run-time creation by class name goes through the default constructor, which neither loads
// settings nor builds a window. Such an object needs LoadSettings and then Create, the order the
// other constructor keeps.
wxIMPLEMENT_DYNAMIC_CLASS(dlgplotter, wxDialog);

// Buttons and check boxes share OnButton and the choices share OnChoice; each handler tells them
// apart by id. Controls such as parity or rotation have no entry because nothing else depends on
// them until ReadControls reads them.
wxBEGIN_EVENT_TABLE(dlgplotter, wxDialog)
    EVT_BUTTON(ID_PLOTTER_OK, dlgplotter::OnButton)
    EVT_BUTTON(ID_PLOTTER_CANCEL, dlgplotter::OnButton)
    EVT_BUTTON(ID_PLOTTER_HELP, dlgplotter::OnButton)
    EVT_BUTTON(ID_PLOTTER_CALIBRATE, dlgplotter::OnButton)
    EVT_BUTTON(ID_PLOTTER_UNUSED_BUTTON, dlgplotter::OnButton)
    EVT_CHECKBOX(ID_PLOTTER_WINDOWS_SETTING, dlgplotter::OnButton)
    EVT_CHECKBOX(ID_PLOTTER_FEEDDIALOG, dlgplotter::OnButton)
    EVT_CHOICE(ID_PLOTTER_HANDSHAKE, dlgplotter::OnChoice)
    EVT_CHOICE(ID_PLOTTER_MANUFACTURER, dlgplotter::OnChoice)
    EVT_CHOICE(ID_PLOTTER_MODEL, dlgplotter::OnChoice)
    EVT_CHOICE(ID_PLOTTER_PORT, dlgplotter::OnChoice)
wxEND_EVENT_TABLE()

dlgplotter::dlgplotter() = default;

dlgplotter::dlgplotter(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size, long style, cDocument* doc)
    : document(doc)
{
    // Must come before Create, which ends by copying the fields into the controls; the other way
    // round the dialog would show the field defaults.
    LoadSettings();
    Create(parent, id, caption, pos, size, style);
}

void dlgplotter::LoadSettings()
{
    // SaveSettings writes the same keys under the same names. A new setting needs a line in both,
    // and one each in FillControls and ReadControls if it has a control.
    LoadDialogSettings([this](const cXmlStore& st) {
        st.GetString("PortName", &PortName);
        st.GetInt("DeviceType", &DeviceType);
        st.GetInt("VendorID", &VendorID);
        st.GetInt("ProductID", &ProductID);
        st.GetInt("Baud", &Baud);
        st.GetInt("Parity", &Parity);
        st.GetInt("Databit", &Databit);
        st.GetInt("Stopbit", &Stopbit);
        st.GetInt("Hardware", &Hardware);
        st.GetInt("UseWindowsSetting", &UseWindowsSetting);
        st.GetString("PlotterName", &PlotterName);
        st.GetString("Manufacturer", &Manufacturer);
        st.GetInt("DTR", &DTR);
        st.GetInt("DSR", &DSR);
        st.GetInt("RTS", &RTS);
        st.GetInt("CTS", &CTS);
        st.GetDouble("RollBackX", &RollBackX);
        st.GetDouble("RollBackY", &RollBackY);
        st.GetDouble("KnifeCompValue", &KnifeCompValue);
        st.GetInt("Rotate90", &Rotate90);
        // Kept apart because ReadControls overwrites Rotate90, while MediaForCutter needs the old
        // and the new orientation. Stored 0 and a pick of "90 deg" reach it as false and true.
        openedRotate90 = Rotate90;
        st.GetBool("UseSpooling", &UseSpooling);
        st.GetDouble("LaserXOffset", &LaserXOffset);
        st.GetDouble("LaserYOffset", &LaserYOffset);
        st.GetDouble("LaserRegmarkSize", &LaserRegmarkSize);
        st.GetDouble("CalibrationXratio", &CalibrationXratio);
        st.GetDouble("CalibrationYratio", &CalibrationYratio);
        st.GetBool("ShowFeedDialog", &ShowFeedDialog);
        st.GetBool("OptimizeData", &OptimizeData);
        st.GetInt("CurveResolution", &CurveResolution);
        st.GetBool("ForceMove", &ForceMove);
    });
}

bool dlgplotter::SaveSettings()
{
    // Writes the fields, not the controls, so ReadControls has to refresh them and media first.
    // Called on its own, it would hand WriteMediaSizes whatever media was initialised with.
    return SaveDialogSettings([this](cXmlStore& st) {
        st.SetString("PortName", PortName);
        st.SetInt("DeviceType", DeviceType);
        st.SetInt("VendorID", VendorID);
        st.SetInt("ProductID", ProductID);
        st.SetInt("Baud", Baud);
        st.SetInt("Parity", Parity);
        st.SetInt("Databit", Databit);
        st.SetInt("Stopbit", Stopbit);
        st.SetInt("Hardware", Hardware);
        st.SetInt("UseWindowsSetting", UseWindowsSetting);
        st.SetString("PlotterName", PlotterName);
        st.SetString("Manufacturer", Manufacturer);
        st.SetInt("DTR", DTR);
        st.SetInt("DSR", DSR);
        st.SetInt("RTS", RTS);
        st.SetInt("CTS", CTS);
        st.SetDouble("RollBackX", RollBackX);
        st.SetDouble("RollBackY", RollBackY);
        st.SetDouble("KnifeCompValue", KnifeCompValue);
        st.SetInt("Rotate90", Rotate90);
        // The roll and tile sizes lie in the axes "Rotate90" gives them: stored with it.
        if (document)
            document->WriteMediaSizes(st, media);
        st.SetBool("UseSpooling", UseSpooling);
        st.SetDouble("LaserXOffset", LaserXOffset);
        st.SetDouble("LaserYOffset", LaserYOffset);
        st.SetDouble("LaserRegmarkSize", LaserRegmarkSize);
        st.SetDouble("CalibrationXratio", CalibrationXratio);
        st.SetDouble("CalibrationYratio", CalibrationYratio);
        st.SetBool("ShowFeedDialog", ShowFeedDialog);
        st.SetBool("OptimizeData", OptimizeData);
        st.SetInt("CurveResolution", CurveResolution);
        st.SetBool("ForceMove", ForceMove);
    });
}

bool dlgplotter::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                        const wxSize& size, long style)
{
    // Keeps command events from the dialog's controls from travelling on to the parent window's
    // handlers.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    // Has to follow CreateControls: it finds the controls by id and uses the pointers without a
    // null check.
    FillControls();
    // Escape then acts as a click on Cancel, which ends with 0 and saves nothing. The id must be
    // named because the button does not use the standard wxID_CANCEL that wxWidgets looks for by
    // itself.
    SetEscapeId(ID_PLOTTER_CANCEL);
    return true;
}

void dlgplotter::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* book = new wxNotebook(this, ID_PLOTTER_BOOK, wxDefaultPosition, wxDefaultSize, wxBK_TOP);
    auto* page = new wxPanel(book, ID_PLOTTER_PAGE);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Cells are filled from left to right, so each row must add exactly two items, a label or
    // filler and then a control. One item too few or too many moves everything after it into the
    // wrong column.
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->AddGrowableCol(1);

    auto label = [&](const wxString& text) {
        grid->Add(new wxStaticText(page, wxID_STATIC, text), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    };
    auto wide = [&](wxWindow* w) { grid->Add(w, 1, wxEXPAND); };
    // Two labelled controls side by side, labels above.
    auto pair = [&](const wxString& l1, wxWindow* c1, const wxString& l2, wxWindow* c2) {
        // This inner grid also fills row by row, hence both labels first and then both controls.
        auto* two = new wxFlexGridSizer(2, 2, 2, 12);
        two->Add(new wxStaticText(page, wxID_STATIC, l1));
        two->Add(new wxStaticText(page, wxID_STATIC, l2));
        two->Add(c1, 0, wxEXPAND);
        two->Add(c2, 0, wxEXPAND);
        // Fills the label cell of the row, so the pair lands in the second column, the one that
        // grows.
        grid->AddSpacer(1);
        grid->Add(two, 0, wxEXPAND);
    };

    label(Text(document, 372));
    wide(new wxChoice(page, ID_PLOTTER_MANUFACTURER, wxDefaultPosition, wxSize(260, -1)));
    label(Text(document, 240));
    wide(new wxChoice(page, ID_PLOTTER_MODEL));
    label(Text(document, 241));
    wide(new wxChoice(page, ID_PLOTTER_PORT));
    // Shown when a model pick dropped the chosen port.
    grid->AddSpacer(1);
    auto* note = new wxStaticText(page, ID_PLOTTER_PORT_NOTE, wxEmptyString);
    note->SetForegroundColour(*wxRED);
    note->Hide();
    grid->Add(note, 0, wxEXPAND);
    pair(Text(document, 242), new wxChoice(page, ID_PLOTTER_BAUD, wxDefaultPosition, wxDefaultSize,
                                           Entries(cutter::kBaudEntries, 9)),
         Text(document, 243), new wxChoice(page, ID_PLOTTER_PARITY, wxDefaultPosition, wxDefaultSize,
                                           Entries(cutter::kParityEntries, 3)));
    pair(Text(document, 244), new wxChoice(page, ID_PLOTTER_DATABITS, wxDefaultPosition, wxDefaultSize,
                                           Entries(cutter::kDataBitEntries, 2)),
         Text(document, 245), new wxChoice(page, ID_PLOTTER_STOPBITS, wxDefaultPosition, wxDefaultSize,
                                           Entries(cutter::kStopBitEntries, 2)));
    wxSpinCtrlDouble* knife = CreateLengthSpin(page, ID_PLOTTER_KNIFE, document, 0.0, 5.0, 0.01);
    knife->SetToolTip(Text(document, 340));
    pair(Text(document, 373), new wxChoice(page, ID_PLOTTER_HANDSHAKE, wxDefaultPosition, wxDefaultSize,
                                           Entries(cutter::kHandshakeEntries, 3)),
         Text(document, 374), knife);

    // An empty label serves as the filler for the first column, so the link lines up with the
    // controls.
    grid->Add(new wxStaticText(page, wxID_STATIC, wxEmptyString));
    auto* link = new wxHyperlinkCtrl(page, ID_PLOTTER_LINK, Text(document, 248), kProductPage, wxDefaultPosition,
                                     wxDefaultSize, wxHL_ALIGN_LEFT | wxNO_BORDER);
    link->SetToolTip(Text(document, 341));
    grid->Add(link, 0, wxALIGN_LEFT);

    // The check box has no caption of its own, since its text stands in the label column. A tip of
    // 0 means no tooltip.
    auto check = [&](const wxString& text, int id, long tip) {
        label(text);
        auto* box = new wxCheckBox(page, id, wxEmptyString);
        if (tip)
            box->SetToolTip(Text(document, tip));
        grid->Add(box);
    };
    check(Text(document, 405), ID_PLOTTER_SPOOLING, 342);
    check(_("Enable feed dialog after cutting:"), ID_PLOTTER_FEEDDIALOG, 0);
    check(_("Optimize datastream:"), ID_PLOTTER_OPTIMIZE, 0);
    check(_("Force movement:"), ID_PLOTTER_FORCEMOVE, 0);
    label(_("Curve resolution:"));
    // The slider runs from 0 to 100, while the CurveResolution field holds a resolution.
    // SliderOfResolution and ResolutionOfSlider convert between them, and the starting 100 is
    // replaced in FillControls.
    wide(new wxSlider(page, ID_PLOTTER_RESOLUTION, 100, 0, 100, wxDefaultPosition, wxDefaultSize,
                      wxSL_HORIZONTAL | wxSL_MIN_MAX_LABELS));
    label(Text(document, 376));
    // The order matters: entry 1 is what FillControls and ApplyModelDefaults select for a rotated
    // cutter and what ReadControls stores as Rotate90 = 1.
    wxArrayString rotation;
    rotation.Add("0 deg");
    rotation.Add("90 deg");
    auto* rotate = new wxChoice(page, ID_PLOTTER_ROTATION, wxDefaultPosition, wxDefaultSize, rotation);
    rotate->SetToolTip(Text(document, 344));
    grid->Add(rotate);
    label(Text(document, 246));
    wxSpinCtrlDouble* backX = CreateLengthSpin(page, ID_PLOTTER_ROLLBACKX, document, 0.0, 5000.0, 1.0);
    backX->SetToolTip(Text(document, 368));
    grid->Add(backX);
    label(Text(document, 247));
    wxSpinCtrlDouble* backY = CreateLengthSpin(page, ID_PLOTTER_ROLLBACKY, document, 0.0, 5000.0, 1.0);
    backY->SetToolTip(Text(document, 369));
    grid->Add(backY);
    label(Text(document, 256));
    auto* calibrate = new wxButton(page, ID_PLOTTER_CALIBRATE, Text(document, 356));
    calibrate->SetToolTip(Text(document, 346));
    grid->Add(calibrate);
    column->Add(grid, 0, wxEXPAND | wxALL, 8);

    auto* lines = new wxStaticBoxSizer(wxHORIZONTAL, page, wxEmptyString);
    const struct { int id; const char* text; } boxes[] = {
        {ID_PLOTTER_RTS, "RTS"}, {ID_PLOTTER_CTS, "CTS"}, {ID_PLOTTER_DTR, "DTR"}, {ID_PLOTTER_DSR, "DSR"}};
    // A stretch spacer before each box and one after the last share the free width evenly.
    for (const auto& b : boxes) {
        lines->AddStretchSpacer();
        // The boxes are children of the static box, as wxStaticBoxSizer expects. FindWindow
        // searches nested children too, so the dialog still finds them by id.
        lines->Add(new wxCheckBox(lines->GetStaticBox(), b.id, wxGetTranslation(b.text)), 0, wxALL, 3);
    }
    lines->AddStretchSpacer();
    column->Add(lines, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    page->SetSizer(column);
    book->AddPage(page, Text(document, 255));
    top->Add(book, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, ID_PLOTTER_OK, Text(document, 81));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 3);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, ID_PLOTTER_HELP, Text(document, 80)), 0, wxALL, 3);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, ID_PLOTTER_CANCEL, Text(document, 79)), 0, wxALL, 3);
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
}

void dlgplotter::FillControls()
{
    // Must be false before FillModels runs below: that call ends in ApplyModelDefaults, which
    // returns at once without a pick. Otherwise opening the dialog would replace the stored values
    // with the driver defaults.
    selectionChanged = false;
    // OnChoice ignores events until this is set again at the end, when the lists and selections
    // agree with each other.
    ready = false;
    // The message stays up for the life of this object, that is until the function returns.
    wxBusyInfo busy(Text(document, 191), GetParent());
    auto choice = [this](int id) { return static_cast<wxChoice*>(FindWindow(id)); };
    auto box = [this](int id) { return static_cast<wxCheckBox*>(FindWindow(id)); };
    auto spin = [this](int id) { return static_cast<wxSpinCtrlDouble*>(FindWindow(id)); };

    // Taken before anything can change the fields. ReadControls compares these names with the
    // final ones to see whether another cutter was chosen, and openedValues is what a Keep
    // decision goes back to.
    openedManufacturer = Manufacturer;
    openedModel = PlotterName;
    openedValues = CurrentUserValues();
    // The stored model's defaults are the first basis for DecideUserValues. Each applied pick
    // moves lastDefaults on, while openedValues stays the same for the life of the dialog.
    lastDefaults = cutter::DefaultsAsUserValues(cutter::ReadModelDefaults(document, Manufacturer, PlotterName));

    wxChoice* makers = choice(ID_PLOTTER_MANUFACTURER);
    makers->Set(Entries(cutter::ListManufacturers(cXmlStore::GetResourcesDir() + "/drivers.pkg")));
    // With nothing stored the first manufacturer is shown, but the field stays empty until a pick
    // or ReadControls. The opened name stays empty too, so a first setup does not count as a
    // change of cutter.
    if (Manufacturer.empty()) {
        if (makers->GetCount() > 0)
            makers->SetSelection(0);
    } else {
        SelectText(makers, Manufacturer);
    }
    // Passes the list's own spelling, which may differ in case from the stored name.
    FillModels(Selected(makers));

    // NumberEntry turns a rate into its place in the table, the reverse of SelectedNumber. A
    // negative result leaves the choice untouched, and the data and stop bits below work alike.
    int at = cutter::NumberEntry(cutter::kBaudEntries, 9, Baud);
    if (at >= 0)
        choice(ID_PLOTTER_BAUD)->SetSelection(at);
    // Parity is stored as the entry's index, not as its text. A stored value outside 0 to 2, such
    // as 7, shows the first entry.
    choice(ID_PLOTTER_PARITY)->SetSelection(Parity >= 0 && Parity <= 2 ? Parity : 0);
    if ((at = cutter::NumberEntry(cutter::kDataBitEntries, 2, Databit)) >= 0)
        choice(ID_PLOTTER_DATABITS)->SetSelection(at);
    if ((at = cutter::NumberEntry(cutter::kStopBitEntries, 2, Stopbit)) >= 0)
        choice(ID_PLOTTER_STOPBITS)->SetSelection(at);
    WriteLengthSpinValue(document, spin(ID_PLOTTER_ROLLBACKX), RollBackX);
    WriteLengthSpinValue(document, spin(ID_PLOTTER_ROLLBACKY), RollBackY);
    if ((at = cutter::HandshakeEntry(Hardware)) >= 0)
        choice(ID_PLOTTER_HANDSHAKE)->SetSelection(at);
    box(ID_PLOTTER_RTS)->SetValue(RTS != 0);
    box(ID_PLOTTER_CTS)->SetValue(CTS != 0);
    box(ID_PLOTTER_DTR)->SetValue(DTR != 0);
    box(ID_PLOTTER_DSR)->SetValue(DSR != 0);

    FillPorts();
    wxChoice* ports = choice(ID_PLOTTER_PORT);
    // A stored port that is not offered now (a device unplugged, a name of an older list) stays
    // what the dialog shows.
    SelectOrKeepPort(ports, cutter::StoredPortText(PortName, DeviceType));
    // An index, not a text, so it must be taken again whenever the list has been refilled.
    // OnChoice returns to it when the TCP/IP dialog is not accepted.
    shownPort = ports->GetSelection();

    WriteLengthSpinValue(document, spin(ID_PLOTTER_KNIFE), KnifeCompValue);
    choice(ID_PLOTTER_ROTATION)->SetSelection(Rotate90 != 0 ? 1 : 0);
    box(ID_PLOTTER_SPOOLING)->SetValue(UseSpooling);
    box(ID_PLOTTER_FEEDDIALOG)->SetValue(ShowFeedDialog);
    box(ID_PLOTTER_OPTIMIZE)->SetValue(OptimizeData);
    box(ID_PLOTTER_FORCEMOVE)->SetValue(ForceMove);
    // The clamp keeps a converted resolution on the slider: a result of 130 becomes 100 and one of
    // -5 becomes 0.
    static_cast<wxSlider*>(FindWindow(ID_PLOTTER_RESOLUTION))
        ->SetValue(std::max(0, std::min(100, cutter::SliderOfResolution(CurveResolution))));
    // The roll back distances can be edited only with the feed dialog on; their values stay in the
    // controls and are saved either way.
    spin(ID_PLOTTER_ROLLBACKX)->Enable(ShowFeedDialog);
    spin(ID_PLOTTER_ROLLBACKY)->Enable(ShowFeedDialog);
    // Comes after the port selection, because the state of the serial controls is worked out from
    // the selected text.
    UpdateSerialControls(2);
    ready = true;
}

// Keeps the model named in PlotterName if the new list has it, case aside, and takes the first
// otherwise. Passing false for applyDefaults lets the caller update PlotterName first, since
// ApplyModelDefaults goes by the fields and not by the choice.
void dlgplotter::FillModels(const wxString& manufacturer, bool applyDefaults)
{
    auto* models = static_cast<wxChoice*>(FindWindow(ID_PLOTTER_MODEL));
    models->Clear();
    cutter::Names names = cutter::ListModels(cXmlStore::GetResourcesDir() + "/drivers.pkg", manufacturer);
    // A manufacturer without models leaves an emptied list and applies no defaults from here.
    if (names.empty())
        return;
    models->Set(Entries(names));
    if (!SelectText(models, PlotterName))
        models->SetSelection(0);
    if (applyDefaults)
        ApplyModelDefaults();
}

// Being static, it has no dialog to ask and searches the open windows for the port choice by id;
// with no such window nothing happens. A port already listed is not added twice. New ones go to
// the end, so the current selection and the index in shownPort stay valid.
void dlgplotter::OnSerialPortFound(const wxString& path)
{
    auto* ports = dynamic_cast<wxChoice*>(wxWindow::FindWindowById(ID_PLOTTER_PORT));
    if (ports && cutter::FindEntry(NamesOf(ports), path) < 0)
        ports->Append(path);
}

// Goes by the Manufacturer and PlotterName fields, so these must be current. Refilling loses the
// selection, which the caller has to save before and restore after. The vendor and product ids are
// set here even without a pick, so OK stores those of the driver defaults.
void dlgplotter::FillPorts()
{
    auto* ports = static_cast<wxChoice*>(FindWindow(ID_PLOTTER_PORT));
    ports->Clear();
    cutter::ModelDefaults d = cutter::ReadModelDefaults(document, Manufacturer, PlotterName);
    VendorID = int32_t(d.vendorId);
    ProductID = int32_t(d.productId);
    ports->Set(Entries(cutter::BuildPortList(cutter::ListSerialPorts("/"), Manufacturer, d.vendorId)));
}

// Only mode 2 together with a selected serial port enables the group; any other mode, no selection
// or another kind of port greys it. The lookup by global id lets this static method work without a
// dialog pointer, and ids not found are skipped.
void dlgplotter::UpdateSerialControls(int mode)
{
    auto* ports = dynamic_cast<wxChoice*>(wxWindow::FindWindowById(ID_PLOTTER_PORT));
    bool enable = mode == 2 && ports && cutter::IsSerialPortText(Selected(ports));
    for (int id : kSerialControls)
        if (wxWindow* w = wxWindow::FindWindowById(id))
            w->Enable(enable);
}

// None of these five has a control in this dialog. The values are positional and must keep the
// order in which SetUserValues takes them apart.
cutter::UserValues dlgplotter::CurrentUserValues() const
{
    return cutter::UserValues{CalibrationXratio, CalibrationYratio, LaserXOffset, LaserYOffset, LaserRegmarkSize};
}

void dlgplotter::SetUserValues(const cutter::UserValues& v)
{
    CalibrationXratio = v.calibrationX;
    CalibrationYratio = v.calibrationY;
    LaserXOffset = v.laserX;
    LaserYOffset = v.laserY;
    LaserRegmarkSize = v.laserMark;
}

// Puts the driver defaults for Manufacturer and PlotterName into the controls, so callers set both
// fields first. Most of them reach the fields only through ReadControls, which is why Cancel still
// discards them. Parity, data bits, stop bits, handshake, spooling and forced movement are not
// touched by a pick.
void dlgplotter::ApplyModelDefaults()
{
    if (!selectionChanged)
        return;
    auto choice = [this](int id) { return static_cast<wxChoice*>(FindWindow(id)); };
    auto box = [this](int id) { return static_cast<wxCheckBox*>(FindWindow(id)); };
    auto spin = [this](int id) { return static_cast<wxSpinCtrlDouble*>(FindWindow(id)); };

    cutter::ModelDefaults d = cutter::ReadModelDefaults(document, Manufacturer, PlotterName);
    WriteLengthSpinValue(document, spin(ID_PLOTTER_KNIFE), d.bladeOffset);
    WriteLengthSpinValue(document, spin(ID_PLOTTER_ROLLBACKX), d.forwardAfterCut);
    WriteLengthSpinValue(document, spin(ID_PLOTTER_ROLLBACKY), d.rewindAfterForward);
    choice(ID_PLOTTER_ROTATION)->SetSelection(d.rotate90 ? 1 : 0);
    int at = cutter::NumberEntry(cutter::kBaudEntries, 9, d.baud);
    if (at >= 0)
        choice(ID_PLOTTER_BAUD)->SetSelection(at);
    box(ID_PLOTTER_RTS)->SetValue(d.lines.rts);
    box(ID_PLOTTER_CTS)->SetValue(d.lines.cts);
    box(ID_PLOTTER_DTR)->SetValue(d.lines.dtr);
    box(ID_PLOTTER_DSR)->SetValue(d.lines.dsr);

    // The user's calibration and laser offsets are not dropped without a word.
    cutter::UserValues offered = cutter::DefaultsAsUserValues(d);
    switch (cutter::DecideUserValues(openedManufacturer, openedModel, Manufacturer, PlotterName,
                                     CurrentUserValues(), lastDefaults)) {
    case cutter::KeepRule::Keep:
        // Goes back to the values the dialog opened with, not the present ones, which an earlier
        // pick may have replaced. If a ratio of 1.02 became 1.00 with one model and the next pick
        // decides Keep, 1.02 returns.
        SetUserValues(openedValues);
        break;
    case cutter::KeepRule::Replace:
        SetUserValues(offered);
        break;
    case cutter::KeepRule::Ask:
        // Answering No changes nothing, so the values now in the fields stay, whichever pick they
        // came from.
        if (wxMessageBox("Replace your length calibration and laser pointer offsets with the values of " +
                             cutter::ModelTitle(Manufacturer, PlotterName) + "?\n\nChoose No to keep your own values.",
                         "Confirm", wxYES_NO | wxICON_QUESTION, this) == wxYES)
            SetUserValues(offered);
        break;
    }
    // Moved on whatever was decided above, so the next pick is judged against the model now
    // chosen.
    lastDefaults = offered;
    VendorID = int32_t(d.vendorId);
    ProductID = int32_t(d.productId);

    auto* link = static_cast<wxHyperlinkCtrl*>(FindWindow(ID_PLOTTER_LINK));
    link->SetURL(d.information);
    // Hidden for a model without an address, so a link from the model before does not stay
    // visible.
    link->Show(!d.information.empty());
    wxCheckBox* feed = box(ID_PLOTTER_FEEDDIALOG);
    // Enabled first, because a model picked earlier may have greyed it.
    feed->Enable(true);
    if (!d.feedDialogAllowed) {
        feed->Enable(false);
        feed->SetValue(false);
        ShowFeedDialog = false;
    }
    static_cast<wxSlider*>(FindWindow(ID_PLOTTER_RESOLUTION))
        ->SetValue(std::max(0, std::min(100, cutter::SliderOfResolution(d.curveResolution))));
    box(ID_PLOTTER_OPTIMIZE)->SetValue(d.optimizeData);

    wxChoice* ports = choice(ID_PLOTTER_PORT);
    // Read before FillPorts clears the list. After an earlier drop nothing is selected and the
    // text is empty; droppedPort then stands in, so a port dropped by one model is chosen again
    // once a later model's list offers it.
    wxString port = Selected(ports);
    FillPorts();
    // The stored file or silent line is never in the list; it stays chosen through a model pick.
    // Any other port the new list does not offer is dropped, and the dialog says which.
    if (port.empty())
        port = droppedPort;
    if (KeepsStoredKind(port)) {
        SelectOrKeepPort(ports, port);
    } else if (SelectText(ports, port)) {
        droppedPort.clear();
        ShowPortNote(wxString());
    } else if (!port.empty()) {
        // SelectText has left nothing selected at this point. Remembering the text gives the next
        // pick another try, and the note is written anew with the name of the model chosen now.
        droppedPort = port;
        ShowPortNote(cutter::DroppedPortText(port, Manufacturer, PlotterName));
    }
    // The list was refilled, so the old index may point to another entry. After a drop this is
    // wxNOT_FOUND.
    shownPort = ports->GetSelection();
    UpdateSerialControls(2);
    Layout();
}

void dlgplotter::ShowPortNote(const wxString& text)
{
    auto* note = static_cast<wxStaticText*>(FindWindow(ID_PLOTTER_PORT_NOTE));
    // Does nothing when the text is the same and its visibility already fits, which spares a new
    // layout of the dialog.
    if (!note || (portNote == text && note->IsShown() == !text.empty()))
        return;
    portNote = text;
    // The label must be set before Wrap, which breaks the current label into lines. Wrapping at
    // the width of the port choice makes a long note grow downwards and not widen the dialog.
    note->SetLabel(text);
    if (!text.empty())
        note->Wrap(FindWindow(ID_PLOTTER_PORT)->GetSize().GetWidth());
    note->Show(!text.empty());
    // The note changes the height needed, so the dialog is fitted to its contents again.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Layout();
}

wxString dlgplotter::GetPortNote() const
{
    const wxWindow* note = FindWindow(ID_PLOTTER_PORT_NOTE);
    return note && note->IsShown() ? portNote : wxString();
}

// PortName and DeviceType still hold the stored pair while the dialog is open, since after loading
// only ReadControls assigns them, and it does so after asking here.
bool dlgplotter::KeepsStoredKind(const wxString& port) const
{
    // A stored kind the list cannot offer (a file, a silent serial line) stays while its port
    // stays chosen.
    return (DeviceType == cPort::kFile || DeviceType == cPort::kSerialSilent) && !port.empty() &&
           port == cutter::StoredPortText(PortName, DeviceType);
}

// The order counts: the controls go into the fields, the media sizes are worked out from these,
// and only then is everything saved. The roll offset is adjusted last. A false result means the
// settings were not stored.
bool dlgplotter::ReadControls()
{
    auto choice = [this](int id) { return static_cast<wxChoice*>(FindWindow(id)); };
    auto box = [this](int id) { return static_cast<wxCheckBox*>(FindWindow(id))->GetValue(); };
    auto spin = [this](int id) { return static_cast<wxSpinCtrlDouble*>(FindWindow(id)); };
    Manufacturer = Selected(choice(ID_PLOTTER_MANUFACTURER));
    Baud = SelectedNumber(choice(ID_PLOTTER_BAUD));
    Parity = choice(ID_PLOTTER_PARITY)->GetSelection();
    Databit = SelectedNumber(choice(ID_PLOTTER_DATABITS));
    Stopbit = SelectedNumber(choice(ID_PLOTTER_STOPBITS));
    RollBackX = ReadLengthSpinValue(document, spin(ID_PLOTTER_ROLLBACKX));
    RollBackY = ReadLengthSpinValue(document, spin(ID_PLOTTER_ROLLBACKY));
    Hardware = cutter::HandshakeOfEntry(choice(ID_PLOTTER_HANDSHAKE)->GetSelection(), Hardware);
    RTS = box(ID_PLOTTER_RTS) ? 1 : 0;
    CTS = box(ID_PLOTTER_CTS) ? 1 : 0;
    DTR = box(ID_PLOTTER_DTR) ? 1 : 0;
    DSR = box(ID_PLOTTER_DSR) ? 1 : 0;
    PlotterName = Selected(choice(ID_PLOTTER_MODEL));
    wxString port = Selected(choice(ID_PLOTTER_PORT));
    // PortRules derives the port name and device type from the entry's text. A stored file or
    // silent line skips this and keeps its name and type as they are.
    if (!KeepsStoredKind(port)) {
        cutter::PortKind kind = cutter::PortRules(port);
        PortName = kind.portName;
        DeviceType = kind.deviceType;
    }
    KnifeCompValue = ReadLengthSpinValue(document, spin(ID_PLOTTER_KNIFE));
    // Anything but entry 1, including no selection, is stored as 0.
    Rotate90 = choice(ID_PLOTTER_ROTATION)->GetSelection() == 1 ? 1 : 0;
    UseSpooling = box(ID_PLOTTER_SPOOLING);
    ShowFeedDialog = box(ID_PLOTTER_FEEDDIALOG);
    OptimizeData = box(ID_PLOTTER_OPTIMIZE);
    ForceMove = box(ID_PLOTTER_FORCEMOVE);
    CurveResolution = cutter::ResolutionOfSlider(static_cast<wxSlider*>(FindWindow(ID_PLOTTER_RESOLUTION))->GetValue());
    if (document) {
        cutter::ModelDefaults model;
        // The driver's largest sizes are looked up only after a pick. Without one, the
        // default-made model goes along with selectionChanged false.
        if (selectionChanged)
            model = cutter::ReadModelDefaults(document, Manufacturer, PlotterName);
        media = document->MediaForCutter(selectionChanged, model.maxLength, model.maxWidth, openedRotate90 != 0,
                                         Rotate90 != 0);
    }
    // Not the same as selectionChanged: picking another model and then the first one again sets
    // that flag, yet leaves the cutter the same here. Both opened names must be present, so a
    // first setup is no change either.
    const bool otherCutter = !openedManufacturer.empty() && !openedModel.empty() &&
                             (Manufacturer != openedManufacturer || PlotterName != openedModel);
    // Returns before the roll offset is touched, so a failed save does not count as a change of
    // cutter.
    if (!SaveSettings())
        return false;
    if (otherCutter) {
        // Another cutter takes the roll on (before a calibration started from here cuts on it): what
        // the last one's page feeds used of the roll counts in the offset along, one number for the
        // roll, as the side panel shows it and a job past its end is asked about.
        UnusedMedia m = UnusedMedia::Stored();
        if (m.fedAlong > 0) {
            m.OtherCutter();
            m.Keep(document ? document->GetMainFrame() : nullptr);
        }
    }
    return true;
}

void dlgplotter::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_PLOTTER_OK:
        // Entries typed into the fields have to be accepted before they are read; if they are not,
        // the dialog stays open.
        if (!AcceptTypedFields(this))
            return;
        if (!ReadControls()) {
            ShowSettingsNotStored(this);
            // After the message a failed save ends with the same result as Cancel, so the caller
            // does not act on settings that were not stored.
            EndModal(0);
            return;
        }
        EndModal(selectionChanged ? 2 : 1);
        break;
    case ID_PLOTTER_CALIBRATE:
        if (!AcceptTypedFields(this))
            return;
        // The settings are saved before the calibration starts, and it does not start if that
        // fails.
        if (!ReadControls()) {
            ShowSettingsNotStored(this);
            EndModal(0);
            return;
        }
        // A model picked before calibrating is a new model, as with OK: the frame takes its media.
        EndModal(selectionChanged ? 2 : 1);
        // EndModal only tells the modal loop to finish, and this handler runs on. The calibration
        // dialog is therefore opened and closed before the caller gets this dialog's result.
        RunCalibrationDialog(document);
        break;
    case ID_PLOTTER_HELP:
        if (document)
            document->ShowHelp(Text(document, 379), this);
        break;
    case ID_PLOTTER_CANCEL:
        EndModal(0);
        break;
    case ID_PLOTTER_WINDOWS_SETTING:
        UseWindowsSetting = event.IsChecked() ? 1 : 0;
        UpdateSerialControls(2);
        break;
    case ID_PLOTTER_FEEDDIALOG: {
        bool on = static_cast<wxCheckBox*>(FindWindow(ID_PLOTTER_FEEDDIALOG))->GetValue();
        FindWindow(ID_PLOTTER_ROLLBACKX)->Enable(on);
        FindWindow(ID_PLOTTER_ROLLBACKY)->Enable(on);
        break;
    }
    default:
        break;
    }
}

void dlgplotter::OnChoice(wxCommandEvent& event)
{
    if (!ready)
        return;
    auto choice = [this](int id) { return static_cast<wxChoice*>(FindWindow(id)); };
    switch (event.GetId()) {
    case ID_PLOTTER_MANUFACTURER:
        Manufacturer = Selected(choice(ID_PLOTTER_MANUFACTURER));
        // The defaults are applied once, for the model the new list selects.
        FillModels(Manufacturer, false);
        // Set before ApplyModelDefaults, which does nothing without it. PlotterName is likewise
        // read from the refilled list first, so the defaults belong to the new manufacturer's
        // model and not to the one before.
        selectionChanged = true;
        PlotterName = Selected(choice(ID_PLOTTER_MODEL));
        ApplyModelDefaults();
        break;
    case ID_PLOTTER_MODEL:
        selectionChanged = true;
        PlotterName = Selected(choice(ID_PLOTTER_MODEL));
        ApplyModelDefaults();
        break;
    case ID_PLOTTER_PORT:
        // The user's own pick settles the matter, so a port dropped earlier is forgotten and will
        // not come back with a later model.
        droppedPort.clear();
        ShowPortNote(wxString());
        UpdateSerialControls(2);
        // A TCP/IP port without an address stored is no port: leaving the address dialog any other
        // way than OK keeps the port chosen before.
        if (Selected(choice(ID_PLOTTER_PORT)).Contains("TCP") && RunTcpDialog(document) != 1) {
            // With entry 0 shown before and a TCP/IP entry at 3 picked, leaving the address dialog
            // without OK selects 0 again. If nothing was chosen before, nothing is selected now.
            choice(ID_PLOTTER_PORT)->SetSelection(shownPort);
            UpdateSerialControls(2);
        }
        shownPort = choice(ID_PLOTTER_PORT)->GetSelection();
        break;
    case ID_PLOTTER_HANDSHAKE: {
        cutter::Lines lines{RTS != 0, CTS != 0, DTR != 0, DSR != 0};
        // The lines that follow from the handshake picked go into both the fields and the boxes.
        // The next pick starts from the fields, and ReadControls later reads the boxes.
        lines = cutter::HandshakeLines(choice(ID_PLOTTER_HANDSHAKE)->GetSelection(), lines);
        RTS = lines.rts;
        CTS = lines.cts;
        DTR = lines.dtr;
        DSR = lines.dsr;
        static_cast<wxCheckBox*>(FindWindow(ID_PLOTTER_RTS))->SetValue(lines.rts);
        static_cast<wxCheckBox*>(FindWindow(ID_PLOTTER_CTS))->SetValue(lines.cts);
        static_cast<wxCheckBox*>(FindWindow(ID_PLOTTER_DTR))->SetValue(lines.dtr);
        static_cast<wxCheckBox*>(FindWindow(ID_PLOTTER_DSR))->SetValue(lines.dsr);
        break;
    }
    default:
        break;
    }
}

// Without a document the caption falls back to a fixed word. The wxCAPTION style alone gives a
// title bar without a close box, so the user leaves through the buttons or Escape.
int RunCutterDialog(cDocument* doc)
{
    // Not centred: it opens where the frame's dialogs open.
    return RunModalDialog<dlgplotter>(doc, doc ? doc->GetText(255) : wxString("Cutter"), wxCAPTION, doc);
}
