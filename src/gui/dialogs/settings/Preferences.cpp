// The preferences dialog: laser pointer offsets, language and units, default folders and the
// options for opening drawings.
#include "dialogs/settings/SetupDialogs.h"
#include "dialogs/DialogPattern.h"
#include "document/cDocument.h"
#include "frame/TypedSpin.h"
#include "settings/cXmlStore.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/imaglist.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

namespace {

// An empty label stands in when there is no document, so the pages can be built either way.
wxString Text(cDocument* doc, long n) { return doc ? doc->GetText(n) : wxString(); }

// The languages "res.pkg" holds, by their "LanguageName", in the package's order.
wxArrayString PackagedLanguages()
{
    wxArrayString names;
    cXmlStore st;
    st.ZipOpen(cXmlStore::GetResourcesDir() + "/res.pkg", "languages/*.xml");
    // An empty name marks the end of the members. Each one is opened, read and closed before the
    // next is asked for.
    for (wxString m = st.ZipNextMember(); !m.empty(); m = st.ZipNextMember()) {
        wxInputStream* in = st.ZipOpenMember(m);
        wxXmlDocument xml;
        // A member that does not open, does not parse or has no root element adds no name, and the
        // loop still goes on to close it.
        if (in && xml.Load(*in) && xml.GetRoot())
            for (wxXmlNode* n = xml.GetRoot()->GetChildren(); n; n = n->GetNext())
                if (n->GetType() == wxXML_ELEMENT_NODE && n->GetName() == "LanguageName") {
                    // The first LanguageName element counts; the break leaves the search through
                    // this file's nodes, not the loop over the members.
                    names.Add(n->GetNodeContent());
                    break;
                }
        st.ZipCloseMember();
    }
    st.ZipClose();
    return names;
}

} // namespace

wxIMPLEMENT_CLASS(dlgsettings, wxDialog);

// Settings travel from the store into the public fields, from there into the controls, and back
// the same way when OK or the laser calibration button is pressed. The lengths are kept in
// millimetres in the fields and converted only for display. The dialog ends with 1 for OK, 2 for
// laser calibration and 0 for Cancel.
wxBEGIN_EVENT_TABLE(dlgsettings, wxDialog)
    EVT_BUTTON(ID_SETTINGS_OK, dlgsettings::OnButton)
    EVT_BUTTON(ID_SETTINGS_CANCEL, dlgsettings::OnButton)
    EVT_BUTTON(ID_SETTINGS_HELP, dlgsettings::OnButton)
    EVT_BUTTON(ID_SETTINGS_OPENBROWSE, dlgsettings::OnButton)
    EVT_BUTTON(ID_SETTINGS_SAVEBROWSE, dlgsettings::OnButton)
    EVT_BUTTON(ID_SETTINGS_LASERCAL, dlgsettings::OnButton)
    EVT_CHOICE(ID_SETTINGS_UNITS, dlgsettings::OnUnitsChoice)
wxEND_EVENT_TABLE()

dlgsettings::dlgsettings(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style, cDocument* doc)
    : document(doc)
{
    Create(parent, id, caption, pos, size, style);
}

// LoadSettings has to come first: CreateControls already uses shownUnit for the spin limits and
// ImportFlag for the ticks, and FillControls copies the other fields into their controls.
bool dlgsettings::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    LoadSettings();
    // One unit everywhere: the one the window shows, which its units button has stored.
    if (document)
        MetricsType = document->GetUnit();
    // shownUnit has to be a valid unit for the conversions, but MetricsType keeps what was read.
    // With a MetricsType of 7 the lengths show in unit 0, FillControls selects no entry, and
    // ReadControls stores 0 unless the user picks one.
    shownUnit = MetricsType >= 0 && MetricsType <= 2 ? MetricsType : 0;
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    FillControls();
    FitDialog(this, ID_SETTINGS_CANCEL);
    return true;
}

void dlgsettings::LoadSettings()
{
    LoadDialogSettings([this](const cXmlStore& st) {
        st.GetString("Language", &Language);
        st.GetString("ConstantOpenFilePath", &ConstantOpenFilePath);
        st.GetString("ConstantSaveFilePath", &ConstantSaveFilePath);
        st.GetInt("MetricsType", &MetricsType);
        st.GetInt("SquareMetricsType", &SquareMetricsType);
        st.GetDouble("LaserXOffset", &LaserXOffset);
        st.GetDouble("LaserYOffset", &LaserYOffset);
        st.GetDouble("LaserRegmarkSize", &LaserRegmarkSize);
        st.GetULong("ImportFlag", &ImportFlag);
        // No control of this dialog edits showWireframe, so SaveSettings writes back what was
        // loaded. The wireframe tick box changes a bit of ImportFlag instead.
        st.GetBool("showWireframe", &showWireframe);
    });
}

// Writes the same ten keys that LoadSettings reads; a new setting has to be added to both. The
// result tells ReadControls whether the write succeeded.
bool dlgsettings::SaveSettings()
{
    return SaveDialogSettings([this](cXmlStore& st) {
        st.SetString("Language", Language);
        st.SetString("ConstantOpenFilePath", ConstantOpenFilePath);
        st.SetString("ConstantSaveFilePath", ConstantSaveFilePath);
        st.SetInt("MetricsType", MetricsType);
        st.SetInt("SquareMetricsType", SquareMetricsType);
        st.SetDouble("LaserXOffset", LaserXOffset);
        st.SetDouble("LaserYOffset", LaserYOffset);
        st.SetDouble("LaserRegmarkSize", LaserRegmarkSize);
        st.SetULong("ImportFlag", ImportFlag);
        st.SetBool("showWireframe", showWireframe);
    });
}

// Knows the three page pictures; another name, or no document, gives wxNullBitmap, which the
// caller has to test with IsOk.
wxBitmap dlgsettings::GetBitmapResource(const wxString& name)
{
    if (document && (name == "cutting.png" || name == "locale.png" || name == "defaultfolders.png"))
        return document->LoadResourceBitmap("", name);
    return wxNullBitmap;
}

void dlgsettings::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* book = new wxListbook(this, ID_SETTINGS_BOOK, wxDefaultPosition, wxDefaultSize, wxLB_TOP);
    auto* images = new wxImageList(48, 48, true);
    // The order here fixes the picture numbers 0, 1 and 2 that the AddPage calls below pass.
    for (const char* name : {"cutting.png", "locale.png", "defaultfolders.png"}) {
        wxBitmap b = GetBitmapResource(name);
        // Pictures in an image list share one size. A missing or odd-sized one is replaced and not
        // skipped, because skipping "locale.png" would move the folder picture from 2 to 1 and
        // leave 2 empty.
        if (b.IsOk() && b.GetWidth() == 48 && b.GetHeight() == 48)
            images->Add(b);
        else
            images->Add(wxBitmap(48, 48));
    }
    // AssignImageList hands the list over to the book, which deletes it; SetImageList would leave
    // that to the dialog.
    book->AssignImageList(images);
    // Takes limits in millimetres and turns them into the shown unit, with a step of 0.1 mm. For a
    // unit of 10 mm, -50000 to 50000 becomes -5000 to 5000 and the step 0.01.
    auto spin = [this](wxWindow* parent, int id, double lo, double hi) {
        const double f = setup::UnitMillimetres(shownUnit);
        return CreateDecimalSpin(parent, id, lo / f, hi / f, 0.1 / f, unsigned(setup::DisplayDecimals(shownUnit)));
    };

    // Laser pointer.
    auto* laser = new wxPanel(book, ID_SETTINGS_LASERPAGE);
    auto* laserSizer = new wxBoxSizer(wxVERTICAL);
    auto* laserBox = new wxStaticBoxSizer(wxVERTICAL, laser, Text(document, 50));
    auto* grid = new wxFlexGridSizer(2, 3, 3);
    // Controls within a static box sizer get the box itself as their parent, as wxWidgets advises;
    // the other boxes below do the same.
    wxWindow* lb = laserBox->GetStaticBox();
    // Each row holds the label text, the control id and the tooltip text.
    const int lengthRows[3][3] = {{51, ID_SETTINGS_LASERX, 103}, {52, ID_SETTINGS_LASERY, 104}, {370, ID_SETTINGS_LASERMARK, 105}};
    for (const auto& r : lengthRows) {
        grid->Add(new wxStaticText(lb, wxID_STATIC, Text(document, r[0])), 0, wxALIGN_CENTER_VERTICAL);
        // The mark size runs from 0 to 500 mm and the two offsets from -50000 to 50000 mm.
        // WriteLengths sets the same ranges again and must be changed along with these.
        auto* s = spin(lb, r[1], r[1] == ID_SETTINGS_LASERMARK ? 0 : -50000, r[1] == ID_SETTINGS_LASERMARK ? 500 : 50000);
        s->SetToolTip(Text(document, r[2]));
        grid->Add(s);
    }
    laserBox->Add(grid, 0, wxALL, 5);
    laserSizer->Add(laserBox, 0, wxEXPAND | wxALL, 5);
    laserSizer->Add(new wxButton(laser, ID_SETTINGS_LASERCAL, Text(document, 59)), 0, wxALL, 5);
    laser->SetSizer(laserSizer);
    book->AddPage(laser, Text(document, 164), true, 0);

    // Language and units.
    auto* locale = new wxPanel(book, ID_SETTINGS_LOCALEPAGE);
    auto* localeSizer = new wxBoxSizer(wxVERTICAL);
    auto* localeBox = new wxStaticBoxSizer(wxHORIZONTAL, locale, Text(document, 99));
    wxWindow* lc = localeBox->GetStaticBox();
    // Puts a label above its choice. Each column has proportion 1, so they share the width of the
    // box equally.
    auto column = [&](long label, wxChoice* choice) {
        auto* c = new wxBoxSizer(wxVERTICAL);
        c->Add(new wxStaticText(lc, wxID_STATIC, Text(document, label)), 0, wxBOTTOM, 3);
        c->Add(choice, 0, wxEXPAND);
        localeBox->Add(c, 1, wxALL, 5);
    };
    // Starts empty; FillControls adds the languages found in the package.
    column(100, new wxChoice(lc, ID_SETTINGS_LANGUAGE));
    // The position of an entry is the number stored as MetricsType or SquareMetricsType, so
    // reordering the texts would change the meaning of saved settings.
    wxArrayString units, squares;
    for (long n : {88, 89, 90})
        units.Add(Text(document, n));
    for (long n : {92, 93, 94})
        squares.Add(Text(document, n));
    column(87, new wxChoice(lc, ID_SETTINGS_UNITS, wxDefaultPosition, wxDefaultSize, units));
    column(91, new wxChoice(lc, ID_SETTINGS_SQUAREUNITS, wxDefaultPosition, wxDefaultSize, squares));
    localeSizer->Add(localeBox, 0, wxEXPAND | wxALL, 5);
    locale->SetSizer(localeSizer);
    book->AddPage(locale, Text(document, 165), false, 1);

    // Folders and opening options.
    auto* folders = new wxPanel(book, ID_SETTINGS_FOLDERPAGE);
    auto* folderSizer = new wxBoxSizer(wxVERTICAL);
    auto* options = new wxStaticBoxSizer(wxVERTICAL, folders, _("Open / Import options"));
    wxWindow* ob = options->GetStaticBox();
    // Adds a label and a tick box pushed to the right edge by the stretch spacer. The tick is set
    // here from its bit in ImportFlag; FillControls does not touch these boxes.
    auto option = [&](wxStaticBoxSizer* box, wxWindow* parent, const wxString& label, int id, uint64_t bit) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(parent, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL);
        row->AddStretchSpacer();
        auto* check = new wxCheckBox(parent, id, "");
        check->SetValue((ImportFlag & bit) != 0);
        row->Add(check, 0, wxLEFT, 10);
        box->Add(row, 0, wxEXPAND | wxALL, 3);
    };
    option(options, ob, _("Show image in wireframe:"), ID_SETTINGS_WIREFRAME, setup::IMPORT_WIREFRAME);
    option(options, ob, _("Rotate image 90 degrees:"), ID_SETTINGS_ROTATE, setup::IMPORT_ROTATE90);
    option(options, ob, _("Mirror image:"), ID_SETTINGS_MIRROR, setup::IMPORT_MIRROR);
    folderSizer->Add(options, 0, wxEXPAND | wxALL, 5);
    auto* paths = new wxStaticBoxSizer(wxVERTICAL, folders, Text(document, 109));
    wxWindow* pb = paths->GetStaticBox();
    // The text field takes the spare width, and the browse button beside it is kept as small as
    // its label allows.
    auto pathRow = [&](long label, int textId, int buttonId) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(pb, wxID_STATIC, Text(document, label)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
        row->Add(new wxTextCtrl(pb, textId, "", wxDefaultPosition, wxSize(260, -1)), 1, wxEXPAND);
        row->Add(new wxButton(pb, buttonId, _(".."), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0, wxLEFT, 3);
        paths->Add(row, 0, wxEXPAND | wxALL, 3);
    };
    pathRow(110, ID_SETTINGS_OPENPATH, ID_SETTINGS_OPENBROWSE);
    pathRow(111, ID_SETTINGS_SAVEPATH, ID_SETTINGS_SAVEBROWSE);
    // This tick stands with the folders, but its value is a bit of ImportFlag like the three
    // options above.
    option(paths, pb, _("Use default open folder as import folder:"), ID_SETTINGS_OPENASIMPORT,
           setup::IMPORT_OPEN_FOLDER_AS_IMPORT);
    folderSizer->Add(paths, 0, wxEXPAND | wxALL, 5);
    folders->SetSizer(folderSizer);
    book->AddPage(folders, Text(document, 167), false, 2);

    // An entry whose name is wider than its picture leaves room beside the picture that the list
    // does not answer: a click anywhere on an entry opens its page.
    wxListView* list = book->GetListView();
    // A mouse event stays with the window it hits and does not reach the parent, so the handler
    // goes on the windows inside the list. The captured pointers stay good because those windows
    // are children of list and go with it.
    for (wxWindow* area : list->GetChildren())
        area->Bind(wxEVT_LEFT_DOWN, [book, list](wxMouseEvent& e) {
            // Skip passes the click on, so the list still does its own selecting.
            e.Skip();
            int flags = 0;
            // The click hit an entry as the list sees it, and the list changes the page itself.
            if (list->HitTest(e.GetPosition(), flags) != wxNOT_FOUND)
                return;
            for (int i = 0; i < list->GetItemCount(); ++i) {
                wxRect entry;
                // Here the list reported no hit, so the click is compared with the full rectangle
                // of each entry. A click outside them all changes nothing.
                if (list->GetItemRect(i, entry) && entry.Contains(e.GetPosition())) {
                    book->SetSelection(size_t(i));
                    return;
                }
            }
        });

    top->Add(book, 1, wxEXPAND | wxALL, 5);
    AddOkHelpCancel(this, top, document, ID_SETTINGS_OK, ID_SETTINGS_HELP, ID_SETTINGS_CANCEL);
    SetSizer(top);
}

void dlgsettings::FillControls()
{
    auto* language = static_cast<wxChoice*>(FindWindow(ID_SETTINGS_LANGUAGE));
    language->Clear();
    int selected = wxNOT_FOUND;
    // The index comes from Append and is kept when the name equals the stored language. If none
    // matches, the choice stays unselected, and ReadControls then stores an empty language.
    for (const wxString& name : PackagedLanguages()) {
        int i = language->Append(name);
        if (name == Language)
            selected = i;
    }
    language->SetSelection(selected);
    // A stored number outside 0 to 2 has no entry, so that choice is left without a selection.
    for (auto [id, value] : {std::pair{ID_SETTINGS_UNITS, MetricsType}, std::pair{ID_SETTINGS_SQUAREUNITS, SquareMetricsType}})
        if (value >= 0 && value <= 2)
            static_cast<wxChoice*>(FindWindow(id))->SetSelection(value);
    static_cast<wxTextCtrl*>(FindWindow(ID_SETTINGS_OPENPATH))->ChangeValue(ConstantOpenFilePath);
    static_cast<wxTextCtrl*>(FindWindow(ID_SETTINGS_SAVEPATH))->ChangeValue(ConstantSaveFilePath);
    WriteLengths();
}

// Shows the three millimetre fields in shownUnit. It runs when the dialog opens and after each
// valid change of unit, so it sets digits, range and step again along with the value.
void dlgsettings::WriteLengths()
{
    const double f = setup::UnitMillimetres(shownUnit);
    const int decimals = setup::DisplayDecimals(shownUnit);
    const double values[3] = {LaserXOffset, LaserYOffset, LaserRegmarkSize};
    const double ranges[3][2] = {{-50000, 50000}, {-50000, 50000}, {0, 500}};
    const int ids[3] = {ID_SETTINGS_LASERX, ID_SETTINGS_LASERY, ID_SETTINGS_LASERMARK};
    for (int i = 0; i < 3; ++i) {
        auto* s = static_cast<cTypedSpinDouble*>(FindWindow(ids[i]));
        s->SetDigits(unsigned(decimals));
        // The range must be set before the value: a spin control limits a value to its range, and
        // the old unit's range could cut off a valid one.
        s->SetRange(ranges[i][0] / f, ranges[i][1] / f);
        s->SetIncrement(0.1 / f);
        // With a unit of 10 mm and one decimal, 12.34 mm appears as 1.2. Read back from the
        // display alone that would be 12 mm, which is why the full value is kept beside it.
        s->SetValue(RoundDecimals(values[i] / f, decimals));
        // A length shown rounded in another unit is stored back as it was unless the user types.
        s->KeepExact(values[i]);
        FitSpinField(s);
    }
    if (GetSizer())
        GetSizer()->Layout();
}

// Returns millimetres. shownUnit must still be the unit the field was written in, since the field
// itself does not say.
double dlgsettings::ReadLength(int id) const
{
    auto* s = static_cast<cTypedSpinDouble*>(FindWindow(id));
    const double shown = s->GetValue();
    double exact = 0;
    // When the field still stands for the length WriteLengths gave it, that length is returned
    // without passing through the rounded display.
    if (s->TakeExact(shown, &exact))
        return exact;
    // Typed values are converted: 2.5 in a unit of 10 mm gives 25 mm, which is then rounded by the
    // rule for the shown unit.
    return setup::RoundToDisplay(shown * setup::UnitMillimetres(shownUnit), shownUnit);
}

bool dlgsettings::ReadControls()
{
    auto* language = static_cast<wxChoice*>(FindWindow(ID_SETTINGS_LANGUAGE));
    Language = language->GetSelection() == wxNOT_FOUND ? wxString() : language->GetStringSelection();
    MetricsType = static_cast<wxChoice*>(FindWindow(ID_SETTINGS_UNITS))->GetSelection();
    SquareMetricsType = static_cast<wxChoice*>(FindWindow(ID_SETTINGS_SQUAREUNITS))->GetSelection();
    // An unselected choice reports -1, which must not be stored as a unit.
    if (MetricsType < 0)
        MetricsType = 0;
    if (SquareMetricsType < 0)
        SquareMetricsType = 0;
    ConstantOpenFilePath = static_cast<wxTextCtrl*>(FindWindow(ID_SETTINGS_OPENPATH))->GetValue();
    ConstantSaveFilePath = static_cast<wxTextCtrl*>(FindWindow(ID_SETTINGS_SAVEPATH))->GetValue();
    LaserXOffset = ReadLength(ID_SETTINGS_LASERX);
    LaserYOffset = ReadLength(ID_SETTINGS_LASERY);
    LaserRegmarkSize = ReadLength(ID_SETTINGS_LASERMARK);
    auto ticked = [this](int id) { return static_cast<wxCheckBox*>(FindWindow(id))->GetValue(); };
    // Each call starts from the result of the one before, so the four ticks add up in one
    // ImportFlag.
    ImportFlag = setup::WithImportBit(ImportFlag, setup::IMPORT_WIREFRAME, ticked(ID_SETTINGS_WIREFRAME));
    ImportFlag = setup::WithImportBit(ImportFlag, setup::IMPORT_ROTATE90, ticked(ID_SETTINGS_ROTATE));
    ImportFlag = setup::WithImportBit(ImportFlag, setup::IMPORT_MIRROR, ticked(ID_SETTINGS_MIRROR));
    ImportFlag = setup::WithImportBit(ImportFlag, setup::IMPORT_OPEN_FOLDER_AS_IMPORT, ticked(ID_SETTINGS_OPENASIMPORT));
    // Saving comes last, when the fields hold the new values. On failure they keep those values,
    // and OnButton leaves the dialog open.
    return SaveSettings();
}

void dlgsettings::OnUnitsChoice(wxCommandEvent& event)
{
    // The lengths follow the unit inside the dialog; the document takes the unit when the
    // preferences are stored, the same way as every other stored setting.
    const int unit = event.GetSelection();
    if (unit < 0 || unit > 2)
        return;
    // The lengths must be read before shownUnit changes. A field showing 5 in a unit of 10 mm
    // means 50 mm; read after a switch to a unit of 1 mm it would come back as 5 mm.
    LaserXOffset = ReadLength(ID_SETTINGS_LASERX);
    LaserYOffset = ReadLength(ID_SETTINGS_LASERY);
    LaserRegmarkSize = ReadLength(ID_SETTINGS_LASERMARK);
    MetricsType = unit;
    shownUnit = unit;
    WriteLengths();
}

void dlgsettings::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_SETTINGS_OPENBROWSE:
    case ID_SETTINGS_SAVEBROWSE: {
        wxDirDialog chooser(this, "Select a directory", "");
        // If the chooser is cancelled, the path in the field stays as it was.
        if (chooser.ShowModal() == wxID_OK)
            static_cast<wxTextCtrl*>(FindWindow(event.GetId() == ID_SETTINGS_OPENBROWSE ? ID_SETTINGS_OPENPATH
                                                                                        : ID_SETTINGS_SAVEPATH))
                ->SetValue(chooser.GetPath());
        break;
    }
    case ID_SETTINGS_OK:
    case ID_SETTINGS_LASERCAL:
        // Typed text has to be accepted by the fields before ReadControls takes their values; a
        // refusal keeps the dialog open with nothing stored.
        if (!AcceptTypedFields(this))
            return;
        if (!ReadControls()) {
            ShowSettingsNotStored(this);
            return;
        }
        // Laser calibration stores the preferences just as OK does; the 2 lets the caller tell
        // which button was used.
        EndModal(event.GetId() == ID_SETTINGS_OK ? 1 : 2);
        break;
    case ID_SETTINGS_HELP:
        if (document)
            document->ShowHelp(Text(document, 381), this);
        break;
    case ID_SETTINGS_CANCEL:
        // Nothing has been written by now, and a unit tried out in the dialog has not reached the
        // document.
        EndModal(0);
        break;
    default:
        break;
    }
}

int RunPreferencesDialog(cDocument* doc)
{
    // The frame's settings are saved first because LoadFrameSettings reads them again after an
    // accepted dialog; otherwise it could bring back an older state of the frame. doc must not be
    // null.
    if (cMainFrameLink* f = doc->GetMainFrame())
        f->SaveFrameSettings();
    int r = RunModalDialog<dlgsettings>(doc, doc->GetText(251), wxCAPTION, doc);
    // Covers both 1 and 2, since both stored the preferences; after Cancel the window is left
    // alone.
    if (r > 0) {
        // Only what the dialog stored is read again: the sizes, scale and tiles in use stay.
        doc->LoadPreferenceSettings();
        // The language is loaded before the menu and colour bars are rebuilt, so that they can
        // take up the new texts.
        doc->LoadLanguage();
        // The frame is asked for again and tested, as the document may have none.
        if (cMainFrameLink* f = doc->GetMainFrame()) {
            f->LoadFrameSettings();
            f->BuildMenuBar();
            f->BuildColorBar();
            f->ResetToolMode();
            f->RefreshAll();
        }
    }
    // The result goes on unchanged, so the caller can act on the 2 for laser calibration.
    return r;
}
