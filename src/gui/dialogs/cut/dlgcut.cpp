/*
 * Lets the user set up a cut job and start its preview, a feed, a test cut or the cut itself.
 * Stored settings are loaded into one settings object and shown in the controls; some controls
 * write back to it at once, the others when ValidateAndStore reads, checks and stores them.
 * Changes to the layout restart a timer, after which dry runs of a private job give the length and
 * the fitted count. Text and spin events are ignored until ready is set. The dialog owns its
 * cutter, and RunCutDialog can pass it on together with test cuts that are still to be left.
 */
#include "dialogs/cut/dlgcut.h"
#include "dialogs/DialogPattern.h"
#include "dialogs/cut/dlg_Preview.h"
#include "frame/TypedSpin.h"
#include "cutting/AfterCutFeed.h"
#include "cutting/cCut.h"
#include "device/cPlotter.h"
#include "document/cDocument.h"
#include "settings/cXmlStore.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(dlgcut, wxDialog);

// Controls without an entry, such as the pressure, the laps and the end position, change no
// setting while they are edited; ReadInputs picks up their values later. The weed distance has two
// entries, so typed text and arrow steps both count.
wxBEGIN_EVENT_TABLE(dlgcut, wxDialog)
    EVT_BUTTON(ID_CUT_WIDEST, dlgcut::OnCommand)
    EVT_BUTTON(ID_CUT_ROWUP, dlgcut::OnCommand)
    EVT_BUTTON(ID_CUT_ROWDOWN, dlgcut::OnCommand)
    EVT_BUTTON(ID_CUT_PREVIEW, dlgcut::OnCommand)
    EVT_BUTTON(ID_CUT_FEED, dlgcut::OnCommand)
    EVT_BUTTON(ID_CUT_TESTCUT, dlgcut::OnCommand)
    EVT_BUTTON(ID_CUT_CUT, dlgcut::OnCommand)
    EVT_BUTTON(ID_CUT_HELP, dlgcut::OnCommand)
    EVT_BUTTON(ID_CUT_CLOSE, dlgcut::OnCommand)
    EVT_CHECKBOX(ID_CUT_WEEDFRAME, dlgcut::OnCommand)
    EVT_CHECKBOX(ID_CUT_STACK, dlgcut::OnCommand)
    EVT_CHECKBOX(ID_CUT_SORTTILES, dlgcut::OnCommand)
    EVT_CHECKBOX(ID_CUT_CUTPAGE, dlgcut::OnCommand)
    EVT_CHECKBOX(ID_CUT_SOFTWARE, dlgcut::OnCommand)
    EVT_TEXT(ID_CUT_COPIES, dlgcut::OnTextChanged)
    EVT_TEXT(ID_CUT_WEEDDISTANCE, dlgcut::OnTextChanged)
    EVT_SPINCTRLDOUBLE(ID_CUT_WEEDDISTANCE, dlgcut::OnSpinChanged)
    EVT_SPINCTRLDOUBLE(ID_CUT_TILEDISTANCE, dlgcut::OnSpinChanged)
    EVT_CHECKBOX(ID_CUT_STEPBYSTEP, dlgcut::OnCommand)
    EVT_CHECKBOX(ID_CUT_SORTPATHS, dlgcut::OnCommand)
    EVT_CHECKBOX(ID_CUT_POUNCE, dlgcut::OnCommand)
    EVT_CHECKBOX(ID_CUT_PERFECTCUT, dlgcut::OnCommand)
    EVT_TIMER(ID_CUT_ESTIMATETIMER, dlgcut::OnEstimateTimer)
wxEND_EVENT_TABLE()

namespace {

// Typing pauses this long before the estimates run.
constexpr int kEstimateDelayMs = 300;

// An id without a window is passed over, as happens to the pouncing fields when their group was
// not built.
void EnableChild(wxWindow* parent, int id, bool on)
{
    if (wxWindow* w = parent->FindWindow(id))
        w->Enable(on);
}

}  // namespace

// Needed for creation by class name. It makes neither a job nor a cutter, so Create has to run
// before the dialog is used.
dlgcut::dlgcut() : estimateTimer(this, ID_CUT_ESTIMATETIMER)
{
}

dlgcut::dlgcut(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
               long style, cDocument* doc)
    : document(doc), estimateTimer(this, ID_CUT_ESTIMATETIMER)
{
    Create(parent, id, caption, pos, size, style);
}

// The timer stops first, so that no estimate can run on a released job. The device may be gone
// already, moved out by TakeTestCutsLeft. PreviewCommand names this dialog as the preview's
// parent, so the preview is closed along with it.
dlgcut::~dlgcut()
{
    estimateTimer.Stop();
    job.reset();
    device.reset();
    ClosePreviewWindow();
}

// The steps build on each other: the stored manufacturer and plotter name select the driver, the
// caps are read from the cutter with that driver, and FillControls needs both settings and caps.
bool dlgcut::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                    const wxSize& size, long style)
{
    LoadSettings();
    job = std::make_unique<cCut>(document);
    device = std::make_unique<cPlotter>(document);
    device->LoadDriverDefinition(settings.manufacturer, settings.plotterName);
    // The dialog's own cutter does only what the user waits on: the test cut, the feed and the
    // move past the test cuts. A cutter that stalls fails soon.
    device->UseUserWaits();
    caps = ReadCutterCaps(*device);
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    FillControls();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    // Set earlier, this would let the values written by FillControls come back as user edits and
    // schedule estimates.
    ready = true;
    return true;
}

void dlgcut::LoadSettings()
{
    LoadDialogSettings([this](const cXmlStore& st) { ReadCutSettings(st, &settings); });
}

// The document takes over the weed frame distance even if storing then fails and this returns
// false.
bool dlgcut::SaveSettings()
{
    // Tiles laid out from now on leave room on the roll for the frame as it is set now.
    if (document)
        document->weedFrameDistans = settings.weedFrameDistans;
    return SaveDialogSettings([this](cXmlStore& st) { WriteCutSettings(st, settings); });
}

void dlgcut::CreateControls()
{
    auto T = [this](long n) { return document ? document->GetText(n) : wxString(); };
    // Returns the window, so a control can get its tooltip inside the Add call.
    auto tip = [&](wxWindow* w, long n) { w->SetToolTip(T(n)); return w; };
    auto label = [&](wxWindow* parent, long n, int id = wxID_STATIC) { return new wxStaticText(parent, id, T(n)); };
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* book = new wxNotebook(this, ID_CUT_NOTEBOOK);
    top->Add(book, 1, wxEXPAND | wxALL, 5);

    // ---- page 1 ----
    auto* page1 = new wxPanel(book, ID_CUT_PAGE1);
    book->AddPage(page1, T(403));
    auto* p1 = new wxBoxSizer(wxVERTICAL);
    auto* first = new wxStaticBoxSizer(wxVERTICAL, page1, T(390));
    wxWindow* fb = first->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, 4, 4);
    grid->AddGrowableCol(1);
    grid->Add(label(fb, 62), 0, wxALIGN_CENTER_VERTICAL);
    // The field is read-only but also serves as input: FeedCommand reads the length back from its
    // text.
    lengthField = new wxTextCtrl(fb, ID_CUT_LENGTH, _("0.00"), wxDefaultPosition, wxDefaultSize,
                                 wxTE_READONLY | wxTE_RIGHT);
    grid->Add(tip(lengthField, 391), 0, wxEXPAND);
    grid->Add(label(fb, 63), 0, wxALIGN_CENTER_VERTICAL);
    auto* rows = new wxBoxSizer(wxHORIZONTAL);
    rows->Add(tip(new wxButton(fb, ID_CUT_WIDEST, _("O"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 392));
    rows->Add(tip(new wxButton(fb, ID_CUT_ROWUP, _("U"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 393));
    rows->Add(tip(new wxButton(fb, ID_CUT_ROWDOWN, _("D"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 394));
    // UpdateLength and the row buttons read the count back from this text, so it has to hold a
    // plain number.
    fittedField = new wxTextCtrl(fb, ID_CUT_FITTED, "", wxDefaultPosition, wxSize(60, -1), wxTE_READONLY | wxTE_RIGHT);
    rows->Add(tip(fittedField, 395), 0, wxLEFT, 4);
    copiesSpin = CreateWholeSpin(fb, ID_CUT_COPIES, 1, 100000, 1);
    rows->Add(tip(copiesSpin, 396), 0, wxLEFT, 4);
    grid->Add(rows);
    grid->Add(label(fb, 66), 0, wxALIGN_CENTER_VERTICAL);
    tileDistanceSpin = CreateLengthSpin(fb, ID_CUT_TILEDISTANCE, document, 0, 100, 0.1);
    grid->Add(tip(tileDistanceSpin, 397));
    grid->Add(label(fb, 67), 0, wxALIGN_CENTER_VERTICAL);
    stackBox = new wxCheckBox(fb, ID_CUT_STACK, "");
    grid->Add(tip(stackBox, 398));
    grid->Add(label(fb, 68), 0, wxALIGN_CENTER_VERTICAL);
    sortTilesBox = new wxCheckBox(fb, ID_CUT_SORTTILES, "");
    grid->Add(tip(sortTilesBox, 399));
    grid->Add(label(fb, 64), 0, wxALIGN_CENTER_VERTICAL);
    weedFrameBox = new wxCheckBox(fb, ID_CUT_WEEDFRAME, "");
    grid->Add(tip(weedFrameBox, 400));
    first->Add(grid, 0, wxEXPAND | wxALL, 4);
    p1->Add(first, 0, wxEXPAND | wxALL, 4);

    auto* force = new wxStaticBoxSizer(wxVERTICAL, page1, "");
    wxWindow* fo = force->GetStaticBox();
    softwareBox = new wxCheckBox(fo, ID_CUT_SOFTWARE, T(303));
    force->Add(softwareBox, 0, wxALL, 2);
    auto* fgrid = new wxFlexGridSizer(2, 4, 4);
    fgrid->Add(label(fo, 73, ID_CUT_PRESSURELABEL), 0, wxALIGN_CENTER_VERTICAL);
    pressureSpin = CreateWholeSpin(fo, ID_CUT_PRESSURE, 1, 1000, 1);
    fgrid->Add(tip(pressureSpin, 401));
    fgrid->Add(label(fo, 74, ID_CUT_SPEEDLABEL), 0, wxALIGN_CENTER_VERTICAL);
    speedSpin = CreateWholeSpin(fo, ID_CUT_SPEED, 1, 1000, 1);
    fgrid->Add(tip(speedSpin, 402));
    force->Add(fgrid, 0, wxALL, 2);
    p1->Add(force, 0, wxEXPAND | wxALL, 4);

    // The flag is kept because FillControls and TakeCutInputs also need to know whether the
    // pouncing controls were built.
    hasPouncingGroup = document && document->HasPerObjectValues();
    if (hasPouncingGroup) {
        auto* pounce = new wxStaticBoxSizer(wxVERTICAL, page1, "");
        wxWindow* po = pounce->GetStaticBox();
        pounceBox = new wxCheckBox(po, ID_CUT_POUNCE, "Override default pouncing values");
        pounce->Add(pounceBox, 0, wxALL, 2);
        auto* pgrid = new wxFlexGridSizer(2, 4, 4);
        pgrid->Add(new wxStaticText(po, ID_CUT_POUNCEDOWNLABEL, "Pounce down length:"), 0, wxALIGN_CENTER_VERTICAL);
        pounceDownSpin = CreateLengthSpin(po, ID_CUT_POUNCEDOWN, document, 0, 100, 0.1);
        pgrid->Add(pounceDownSpin);
        pgrid->Add(new wxStaticText(po, ID_CUT_POUNCEUPLABEL, "Pounce up length:"), 0, wxALIGN_CENTER_VERTICAL);
        pounceUpSpin = CreateLengthSpin(po, ID_CUT_POUNCEUP, document, 0, 100, 0.1);
        pgrid->Add(pounceUpSpin);
        pounce->Add(pgrid, 0, wxALL, 2);
        p1->Add(pounce, 0, wxEXPAND | wxALL, 4);
    }
    auto* endRow = new wxBoxSizer(wxHORIZONTAL);
    endRow->Add(new wxStaticText(page1, wxID_STATIC, _("Position after cutting:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    endPositionChoice = new wxChoice(page1, ID_CUT_ENDPOSITION);
    // Index 0 stands for endPosition false and index 1 for true, so the order of the entries must
    // stay.
    endPositionChoice->Append(_("Go back to beginning"));
    endPositionChoice->Append(_("End after job"));
    endRow->Add(endPositionChoice);
    p1->Add(endRow, 0, wxALL, 6);
    page1->SetSizer(p1);

    // ---- page 2 ----
    auto* page2 = new wxPanel(book, ID_CUT_PAGE2);
    book->AddPage(page2, T(339));
    auto* p2 = new wxBoxSizer(wxVERTICAL);
    sortPathsBox = new wxCheckBox(page2, ID_CUT_SORTPATHS, T(84));
    p2->Add(tip(sortPathsBox, 404), 0, wxALL, 3);
    sortXYChoice = new wxChoice(page2, ID_CUT_SORTXY);
    sortXYChoice->Append(T(85));
    sortXYChoice->Append(T(86));
    p2->Add(sortXYChoice, 0, wxALL, 3);
    innerFirstBox = new wxCheckBox(page2, ID_CUT_INNERFIRST, _("Cut innerobjects first"));
    p2->Add(innerFirstBox, 0, wxALL, 3);
    auto* steps = new wxStaticBoxSizer(new wxStaticBox(page2, ID_CUT_STEPBOX, ""), wxHORIZONTAL);
    wxWindow* sb = steps->GetStaticBox();
    stepBox = new wxCheckBox(sb, ID_CUT_STEPBYSTEP, T(95));
    steps->Add(tip(stepBox, 316), 0, wxALL, 2);
    slowFeedBox = new wxCheckBox(sb, ID_CUT_SLOWFEED, T(96));
    steps->Add(tip(slowFeedBox, 317), 0, wxALL, 2);
    p2->Add(steps, 0, wxEXPAND | wxALL, 3);
    auto* perfect = new wxStaticBoxSizer(wxVERTICAL, page2, "");
    wxWindow* pb = perfect->GetStaticBox();
    perfectCutBox = new wxCheckBox(pb, ID_CUT_PERFECTCUT, T(293));
    perfect->Add(perfectCutBox, 0, wxALL, 2);
    auto* prow = new wxBoxSizer(wxHORIZONTAL);
    prow->Add(label(pb, 294), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    perfectLengthSpin = CreateLengthSpin(pb, ID_CUT_PERFECTLENGTH, document, 0.1, 2, 0.1);
    prow->Add(perfectLengthSpin);
    perfect->Add(prow, 0, wxALL, 2);
    p2->Add(perfect, 0, wxEXPAND | wxALL, 3);

    auto* g2 = new wxFlexGridSizer(2, 4, 4);
    g2->Add(label(page2, 97, ID_CUT_STEPLENGTHLABEL), 0, wxALIGN_CENTER_VERTICAL);
    stepLengthSpin = CreateLengthSpin(page2, ID_CUT_STEPLENGTH, document, 0, 500, 0.1);
    g2->Add(tip(stepLengthSpin, 318));
    g2->Add(label(page2, 98, ID_CUT_STEPOVERLAPLABEL), 0, wxALIGN_CENTER_VERTICAL);
    stepOverlapSpin = CreateLengthSpin(page2, ID_CUT_STEPOVERLAP, document, 0, 10, 0.1);
    g2->Add(tip(stepOverlapSpin, 319));
    g2->Add(label(page2, 102, ID_CUT_TESTFEEDLABEL), 0, wxALIGN_CENTER_VERTICAL);
    testFeedSpin = CreateLengthSpin(page2, ID_CUT_TESTFEED, document, 0, 1000, 0.1);
    g2->Add(tip(testFeedSpin, 324));
    g2->Add(label(page2, 101), 0, wxALIGN_CENTER_VERTICAL);
    pathOverlapSpin = CreateLengthSpin(page2, ID_CUT_PATHOVERLAP, document, 0, 10, 0.1);
    g2->Add(tip(pathOverlapSpin, 330));
    g2->Add(label(page2, 137), 0, wxALIGN_CENTER_VERTICAL);
    // The grid is filled cell by cell in two columns. A label without a field needs this empty
    // cell, or the controls after it would move into the wrong column.
    g2->AddSpacer(1);
    g2->Add(label(page2, 65), 0, wxALIGN_CENTER_VERTICAL);
    weedMaxField = new wxTextCtrl(page2, ID_CUT_WEEDMAX, "", wxDefaultPosition, wxSize(95, -1), wxTE_READONLY | wxTE_RIGHT);
    g2->Add(tip(weedMaxField, 331));
    g2->AddSpacer(1);
    weedDistanceSpin = CreateLengthSpin(page2, ID_CUT_WEEDDISTANCE, document, 0, 100, 0.1);
    g2->Add(tip(weedDistanceSpin, 332));
    g2->Add(label(page2, 69, ID_CUT_CUTPAGELABEL), 0, wxALIGN_CENTER_VERTICAL);
    cutPageBox = new wxCheckBox(page2, ID_CUT_CUTPAGE, "");
    g2->Add(tip(cutPageBox, 333));
    g2->Add(label(page2, 71), 0, wxALIGN_CENTER_VERTICAL);
    lapsSpin = CreateWholeSpin(page2, ID_CUT_LAPS, 1, 100, 1);
    g2->Add(tip(lapsSpin, 335));
    g2->Add(label(page2, 72), 0, wxALIGN_CENTER_VERTICAL);
    markLapsSpin = CreateWholeSpin(page2, ID_CUT_MARKLAPS, 1, 100, 1);
    g2->Add(tip(markLapsSpin, 336));
    p2->Add(g2, 0, wxALL, 3);
    page2->SetSizer(p2);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_CUT_PREVIEW, T(75)), 0, wxALL, 3);
    buttons->Add(new wxButton(this, ID_CUT_FEED, T(76)), 0, wxALL, 3);
    buttons->Add(new wxButton(this, ID_CUT_TESTCUT, T(77)), 0, wxALL, 3);
    auto* cut = new wxButton(this, ID_CUT_CUT, T(78));
    cut->SetDefault();
    buttons->Add(cut, 0, wxALL, 3);
    buttons->Add(new wxButton(this, ID_CUT_HELP, T(80)), 0, wxALL, 3);
    buttons->Add(new wxButton(this, ID_CUT_CLOSE, T(79)), 0, wxALL, 3);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
    SetSizer(top);
}

// Derives what can be used from the settings and the cutter's caps together. It has to run again
// when a setting it depends on changes, as OnCommand does for the software and the pouncing box.
void dlgcut::ApplyEnables()
{
    CutEnables e = ComputeCutEnables(settings, caps);
    softwareBox->Enable(e.forceSpeedBox);
    EnableChild(this, ID_CUT_PRESSURE, e.force);
    EnableChild(this, ID_CUT_PRESSURELABEL, e.force);
    EnableChild(this, ID_CUT_SPEED, e.velocity);
    EnableChild(this, ID_CUT_SPEEDLABEL, e.velocity);
    cutPageBox->Enable(e.cutPage);
    EnableChild(this, ID_CUT_CUTPAGELABEL, e.cutPage);
    for (int id : {ID_CUT_POUNCEDOWN, ID_CUT_POUNCEUP, ID_CUT_POUNCEDOWNLABEL, ID_CUT_POUNCEUPLABEL})
        EnableChild(this, id, e.pounceFields);
}

// Runs while ready is still false, so the text and spin events raised by these writes are ignored
// and the first estimates are called directly.
void dlgcut::FillControls()
{
    // The number of copies is not taken from the stored settings: the dialog starts with one.
    numCopies = 1;
    copiesSpin->SetValue(1);
    // This may change the settings, so it comes before the controls are set from them.
    ApplyCutterCaps(&settings, caps);
    if (caps.force || caps.velocity) {
        pressureSpin->SetValue(settings.cutPressure);
        speedSpin->SetValue(settings.cutSpeed);
    }
    softwareBox->SetValue(settings.useSoftwareForceSpeed);
    lapsSpin->SetValue(settings.numLaps);
    markLapsSpin->SetValue(settings.numLapsPassMarken);
    WriteLengthSpinValue(document, tileDistanceSpin, settings.tileDistance);
    WriteLengthText(document, weedMaxField, settings.weedFrameDistans);
    // The range is set before the value because a spin control forces a value into the range it
    // has at that moment. The limit is converted to the user's unit; without a document the figure
    // is used as it stands.
    weedDistanceSpin->SetRange(0.0, document ? document->ToUnit(settings.weedFrameDistans) : settings.weedFrameDistans);
    WriteLengthSpinValue(document, weedDistanceSpin, settings.tempWeedFrameDistans);
    sortTilesBox->SetValue(settings.sortTiles);
    weedFrameBox->SetValue(settings.weedFrame);
    stackBox->SetValue(settings.stackTiles);
    cutPageBox->SetValue(settings.cutPage);
    sortPathsBox->SetValue(settings.sortPaths);
    sortXYChoice->Enable(settings.sortPaths);
    innerFirstBox->Enable(settings.sortPaths);
    innerFirstBox->SetValue(settings.sortInnerObjectsFirst);
    sortXYChoice->SetSelection(settings.sortXY ? 1 : 0);
    // With showFeedDialog on, no entry is selected, and ReadInputs passes on -1 unless the user
    // picks one.
    if (!settings.showFeedDialog)
        endPositionChoice->SetSelection(settings.endPosition ? 1 : 0);
    stepBox->SetValue(settings.stepbyStepCutting);
    WriteLengthSpinValue(document, stepLengthSpin, settings.stepByStepLength);
    WriteLengthSpinValue(document, stepOverlapSpin, settings.stepByStepOverlap);
    stepLengthSpin->Enable(settings.stepbyStepCutting);
    stepOverlapSpin->Enable(settings.stepbyStepCutting);
    slowFeedBox->SetValue(settings.simulateSlowfeeding);
    WriteLengthSpinValue(document, pathOverlapSpin, settings.pathOverlap);
    WriteLengthSpinValue(document, testFeedSpin, settings.extraTestFeed);
    copiesSpin->SetFocus();
    // The count has to be in its field first, because UpdateLength compares it with a second count
    // to decide about the ID_CUT_WIDEST button.
    ShowFittedCountNow();
    UpdateLength();
    if (hasPouncingGroup) {
        WriteLengthSpinValue(document, pounceDownSpin, settings.overridePouncingDown);
        WriteLengthSpinValue(document, pounceUpSpin, settings.overridePouncingUp);
        pounceBox->SetValue(settings.overridePouncing);
    }
    perfectCutBox->SetValue(settings.usePerfectCut);
    WriteLengthSpinValue(document, perfectLengthSpin, settings.perfectCutLength);
    ApplyEnables();
    SetAffirmativeId(ID_CUT_CUT);
    // Escape then acts as a click on the close button and goes through the same steps in
    // OnCommand.
    SetEscapeId(ID_CUT_CLOSE);
}

// Gathers what the controls hold without changing settings; TakeCutInputs takes the values over.
// Boxes that OnCommand writes straight to settings, such as the weed frame and the perfect cut,
// are not among them.
CutDialogInputs dlgcut::ReadInputs() const
{
    CutDialogInputs in;
    in.numLaps = lapsSpin->GetValue();
    in.numLapsPassMarken = markLapsSpin->GetValue();
    in.tempWeedFrameDistans = ReadLengthSpinValue(document, weedDistanceSpin);
    in.tileDistance = ReadLengthSpinValue(document, tileDistanceSpin);
    in.pounceDown = ReadLengthSpinValue(document, pounceDownSpin);
    in.pounceUp = ReadLengthSpinValue(document, pounceUpSpin);
    in.cutPressure = pressureSpin->GetValue();
    in.cutSpeed = speedSpin->GetValue();
    in.copies = copiesSpin->GetValue();
    in.sortPaths = sortPathsBox->GetValue();
    in.sortInnerObjectsFirst = innerFirstBox->GetValue();
    in.sortXYSelection = sortXYChoice->GetSelection();
    in.endPositionSelection = endPositionChoice->GetSelection();
    in.stepbyStepCutting = stepBox->GetValue();
    in.stepByStepLength = ReadLengthSpinValue(document, stepLengthSpin);
    in.stepByStepOverlap = ReadLengthSpinValue(document, stepOverlapSpin);
    in.simulateSlowfeeding = slowFeedBox->GetValue();
    in.pathOverlap = ReadLengthSpinValue(document, pathOverlapSpin);
    in.extraTestFeed = ReadLengthSpinValue(document, testFeedSpin);
    in.perfectCutLength = ReadLengthSpinValue(document, perfectLengthSpin);
    return in;
}

// Defined here, where cPlotter is a complete type, because deleting the device through its owning
// pointer needs that.
TestCutsLeft::TestCutsLeft() = default;
TestCutsLeft::TestCutsLeft(TestCutsLeft&&) noexcept = default;
TestCutsLeft& TestCutsLeft::operator=(TestCutsLeft&&) noexcept = default;
TestCutsLeft::~TestCutsLeft() = default;

// Makes the move past the test cuts at most once. Without a device there is nothing to leave and
// the result is true. The device is released after the move even if that failed, so a second call
// does nothing.
bool TestCutsLeft::Leave()
{
    if (!device)
        return true;
    const bool ok = LeaveTestCuts(*device, &place, tileDistance);
    device.reset();
    return ok;
}

// Hands over the cutter, the place of the test cuts and the tile distance, so that the move can be
// made after the dialog is gone. The dialog has no device afterwards, so this may only be called
// once its modal loop has ended. Without test cuts the result is empty and the device stays here.
TestCutsLeft dlgcut::TakeTestCutsLeft()
{
    TestCutsLeft left;
    if (!testCut.made)
        return left;
    left.place = testCut;
    left.tileDistance = settings.tileDistance;
    left.device = std::move(device);
    testCut.made = false;
    return left;
}

// Checks the typed text, then the values, then stores them; a refusal at any of these steps gives
// false. The quiet flag changes only the check of the typed text: a failed move or failed storing
// is reported either way.
bool dlgcut::ValidateAndStore(bool quiet, bool leaveTestCuts)
{
    if (quiet ? !TypedFieldsTakeTheirText(this) : !AcceptTypedFields(this))
        return false;
    // Zero means the values were accepted; otherwise this is the id of the control that gets the
    // focus.
    int focus = TakeCutInputs(&settings, ReadInputs(), caps, hasPouncingGroup);
    if (focus) {
        if (wxWindow* w = FindWindow(focus))
            w->SetFocus();
        return false;
    }
    numCopies = settings.numCopies;
    // The result is held until after the move, so the head can leave the test cuts even when
    // storing failed. A failed move is reported but does not make the return value false.
    bool stored = SaveSettings();
    if (leaveTestCuts && !LeaveTestCuts(*device, &testCut, settings.tileDistance))
        ShowDeviceFailure(this, "the move past the test cuts");
    if (!stored) {
        ShowSettingsNotStored(this);
        return false;
    }
    return true;
}

// This can only be switched on. RunCutDialog calls it after the constructor has filled the dialog,
// so the estimates shown by then are made again with the new setting.
void dlgcut::SetSegmentJob()
{
    if (segmentJob)
        return;
    segmentJob = true;
    if (ready) {
        ShowFittedCountNow();
        UpdateLength();
    }
}

// Asks the private job for its length with this many copies. The settings are passed on at each
// call because callers change them for a trial and put them back; values left over from the last
// trial would give the length of another layout.
double dlgcut::DryRunLength(int32_t copies)
{
    ++dryRuns;
    job->SetNumCopies(copies);
    job->SetTileDistance(settings.tileDistance);
    job->SetTempWeedFrameDistance(settings.tempWeedFrameDistans);
    job->SetStackTiles(settings.stackTiles);
    job->SetWeedFrame(settings.weedFrame);
    job->SetSortTiles(settings.sortTiles);
    job->SetSortPaths(settings.sortPaths);
    job->SetSortXY(settings.sortXY);
    job->SetSortInnerObjectsFirst(settings.sortInnerObjectsFirst);
    if (segmentJob)
        job->SetSegmentJob();
    return job->GetCutLength();
}

// Each length that FittedCount asks for costs a dry run, which is one reason the estimates wait
// for a pause in the input.
int32_t dlgcut::GetFittedCount()
{
    return FittedCount([this](int32_t n) { return DryRunLength(n); });
}

void dlgcut::ShowFittedCountNow()
{
    fittedField->SetValue(wxString::Format("%d", GetFittedCount()));
}

// Shows the length for the copies in the field, then decides about the ID_CUT_WIDEST button by
// counting again with both distances at 1.0. If 5 copies fit that way and the field shows 4, the
// button is enabled; if the second count is 4 as well, it stays disabled.
bool dlgcut::UpdateLength()
{
    // A direct call also settles a scheduled one. pendingFitted is left alone, so a count that was
    // asked for is still made.
    pendingLength = false;
    numCopies = copiesSpin->GetValue();
    currentLength = DryRunLength(numCopies);
    WriteLengthText(document, lengthField, currentLength);
    FindWindow(ID_CUT_WIDEST)->Enable(false);
    double keepWeed = settings.tempWeedFrameDistans, keepTile = settings.tileDistance;
    // The trial distances go through settings because DryRunLength reads them there, so they must
    // be put back before anything else uses them.
    settings.tempWeedFrameDistans = 1.0;
    settings.tileDistance = 1.0;
    int32_t best = std::max(GetFittedCount(), 0);
    settings.tempWeedFrameDistans = keepWeed;
    settings.tileDistance = keepTile;
    long shown = 0;
    fittedField->GetValue().ToLong(&shown);
    FindWindow(ID_CUT_WIDEST)->Enable(best > shown);
    return true;
}

// Each change restarts the one-shot timer: with keys at 0, 100 and 200 ms, the estimates run once,
// at about 500 ms.
void dlgcut::ScheduleEstimates(bool withFittedCount)
{
    if (!ready)
        return;
    pendingLength = true;
    // Once asked for, the count stays due until it is made. Typing a number of copies right after
    // a change of spacing must not cancel it.
    pendingFitted = pendingFitted || withFittedCount;
    estimateTimer.StartOnce(kEstimateDelayMs);
}

// Runs at once what is due, for the timer and for commands that need current figures. The count
// goes before the length because UpdateLength reads it from the field.
bool dlgcut::RunPendingEstimates()
{
    if (!pendingLength && !pendingFitted)
        return false;
    estimateTimer.Stop();
    if (pendingFitted)
        ShowFittedCountNow();
    pendingFitted = false;
    UpdateLength();
    return true;
}

void dlgcut::OnEstimateTimer(wxTimerEvent&)
{
    RunPendingEstimates();
}

// WidestSpacing works on copies of the two distances and tries pairs through count. The settings
// take the result only when it returns true, so otherwise they stay as they were.
void dlgcut::WidestSpacingCommand()
{
    double tile = settings.tileDistance, temp = settings.tempWeedFrameDistans;
    auto count = [this](double t, double w) {
        double keepTile = settings.tileDistance, keepWeed = settings.tempWeedFrameDistans;
        settings.tileDistance = t;
        settings.tempWeedFrameDistans = w;
        int32_t c = GetFittedCount();
        settings.tileDistance = keepTile;
        settings.tempWeedFrameDistans = keepWeed;
        return c;
    };
    if (!WidestSpacing(count, settings.weedFrame, settings.weedFrameDistans, &tile, &temp))
        return;
    settings.tileDistance = tile;
    settings.tempWeedFrameDistans = temp;
    bool wasReady = ready;
    // The spin controls may show the distances rounded. If their events were let through, the
    // rounded values would be read back over the exact ones just set, and estimates would be
    // scheduled that are run below anyway.
    ready = false;
    WriteLengthSpinValue(document, weedDistanceSpin, temp);
    WriteLengthSpinValue(document, tileDistanceSpin, tile);
    ready = wasReady;
    ShowFittedCountNow();
    UpdateLength();
}

void dlgcut::TestCutCommand()
{
    // The cutter's rotation decides which size of the segment counts: the second entry for a
    // rotated cutter, otherwise the first. Without a document both figures are 0.
    double column = document ? (device->IsRotated90() ? document->segmSize[1] : document->segmSize[0]) : 0.0;
    double rollBackX = document ? document->rollBack[0] : 0.0;
    if (RunTestCut(*device, &testCut, settings, rollBackX, column) == TestCutOutcome::kFailed)
        ShowDeviceFailure(this, "the test cut");
}

// Feeds by the length shown plus the extra feed: 350 and 20 make 370. The extra is read from its
// control here because an edit of it reaches settings otherwise only when the dialog stores.
void dlgcut::FeedCommand()
{
    settings.extraTestFeed = ReadLengthSpinValue(document, testFeedSpin);
    double length = ReadLengthText(document, lengthField) + settings.extraTestFeed;
    // The media the next job is cut on, asked about first when it reaches past the roll's end, as
    // a job past it is.
    const double from = FeedStartAlong(*device, segmentJob);
    // Only the entry for the feed axis is filled; the other stays 0, so the question concerns the
    // length alone.
    double far[2] = {0, 0};
    far[device->FeedAxis()] = length;
    if (!ConfirmProcedureMedia(*device, "The feed", far, from, "Feed anyway?"))
        return;
    wxBusyCursor busy;
    FeedJobMedia(*device, length, from);
    if (device->HasCommError())
        ShowDeviceFailure(this, "the feed");
}

void dlgcut::PreviewCommand()
{
    // The preview reads what is stored: values the dialog refused are not previewed.
    if (!ValidateAndStore())
        return;
    // The preview gets a job of its own, because the dialog's job still holds the trial values of
    // the last dry run.
    cCut preview(document);
    if (segmentJob)
        preview.SetSegmentJob();
    // Where the cut would put the job, as it stands now: test cuts move where the unused media
    // begins.
    preview.SetStoredMediaOffset();
    preview.SetWeedFrame(settings.weedFrame);
    preview.SetPreviewParent(this);
    preview.OpenPreview();
}

void dlgcut::OnCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    // A new control handled here needs an id between these two, or its events are dropped.
    if (id < ID_CUT_WIDEST || id > ID_CUT_PERFECTCUT)
        return;
    switch (id) {
    case ID_CUT_WIDEST:
        WidestSpacingCommand();
        break;
    case ID_CUT_ROWUP:
    case ID_CUT_ROWDOWN: {
        settings.stackTiles = true;
        // Estimates that are still due run first, because the number per row is read from
        // fittedField below.
        RunPendingEstimates();
        if (id == ID_CUT_ROWDOWN)
            UpdateLength();
        long perRow = 0;
        fittedField->GetValue().ToLong(&perRow);
        int32_t copies = copiesSpin->GetValue();
        copies = id == ID_CUT_ROWUP ? RoundCopiesUpToRows(copies, int32_t(perRow))
                                    : CopiesOneRowFewer(copies, int32_t(perRow));
        copiesSpin->SetValue(copies);
        // Called directly instead of through the timer. It also clears pendingLength, in case
        // writing the copies has just scheduled an estimate.
        UpdateLength();
        copiesSpin->SetFocus();
        break;
    }
    case ID_CUT_STACK:
    case ID_CUT_SORTTILES:
    case ID_CUT_WEEDFRAME:
        // ReadInputs does not cover these three boxes, so they go to settings here. They also
        // enter the dry runs, so the fitted count is asked for along with the length.
        if (id == ID_CUT_STACK)
            settings.stackTiles = stackBox->GetValue();
        else if (id == ID_CUT_SORTTILES)
            settings.sortTiles = sortTilesBox->GetValue();
        else
            settings.weedFrame = weedFrameBox->GetValue();
        ScheduleEstimates(true);
        break;
    case ID_CUT_SOFTWARE:
        settings.useSoftwareForceSpeed = softwareBox->GetValue();
        ApplyEnables();
        break;
    case ID_CUT_SORTPATHS:
        // Only the dependent controls follow at once; the box itself reaches settings through
        // ReadInputs. The step-by-step box works the same way.
        sortXYChoice->Enable(sortPathsBox->GetValue());
        innerFirstBox->Enable(sortPathsBox->GetValue());
        break;
    case ID_CUT_STEPBYSTEP:
        stepLengthSpin->Enable(stepBox->GetValue());
        stepOverlapSpin->Enable(stepBox->GetValue());
        break;
    case ID_CUT_CUTPAGE:
        // ReadInputs leaves this box out, so without this line the user's change would be lost.
        // The same holds for the software, pouncing and perfect cut boxes.
        settings.cutPage = cutPageBox->GetValue();
        break;
    case ID_CUT_POUNCE:
        settings.overridePouncing = pounceBox && pounceBox->GetValue();
        ApplyEnables();
        break;
    case ID_CUT_PERFECTCUT:
        settings.usePerfectCut = perfectCutBox->GetValue();
        break;
    case ID_CUT_TESTCUT:
        TestCutCommand();
        break;
    case ID_CUT_FEED:
        FeedCommand();
        break;
    case ID_CUT_PREVIEW:
        PreviewCommand();
        break;
    case ID_CUT_CUT:
        // No estimate should start while a message is open or the dialog is ending.
        estimateTimer.Stop();
        // The job leaves the test cuts behind once the user has said yes to it.
        if (ValidateAndStore(false, false))
            EndModal(ID_CUT_CUT);
        break;
    case ID_CUT_HELP:
        if (document)
            document->ShowHelp(document->GetText(377), this);
        break;
    case ID_CUT_CLOSE:
        // Close always closes: values the checks refuse are dropped without a word, and the head
        // still leaves the test cuts.
        estimateTimer.Stop();
        // Replaces whatever was typed as the number of copies, so that a bad entry there cannot
        // fail the check and the count for a job that is not cut is not kept.
        copiesSpin->SetValue(1);
        if (!ValidateAndStore(true) && !LeaveTestCuts(*device, &testCut, settings.tileDistance))
            ShowDeviceFailure(this, "the move past the test cuts");
        EndModal(ID_CUT_CLOSE);
        break;
    default:
        break;
    }
}

void dlgcut::OnTextChanged(wxCommandEvent& event)
{
    if (!ready)
        return;
    if (event.GetId() == ID_CUT_COPIES) {
        // The value is read when typing pauses, so a long number runs one estimate, not one per key.
        ScheduleEstimates(false);
        return;
    }
    if (event.GetId() == ID_CUT_WEEDDISTANCE) {
        // Text being typed may lie above the control's range, so the value is limited here as
        // well: 30 typed with a weedFrameDistans of 20 counts as 20.
        settings.tempWeedFrameDistans = std::min(ReadLengthSpinValue(document, weedDistanceSpin), settings.weedFrameDistans);
        ScheduleEstimates(true);
        return;
    }
    event.Skip();
}

// A change of the weed distance can arrive both here and in OnTextChanged. Both handlers store the
// value in the same way and restart the same timer, so the estimates still run once.
void dlgcut::OnSpinChanged(wxSpinDoubleEvent& event)
{
    if (!ready)
        return;
    if (event.GetId() == ID_CUT_TILEDISTANCE) {
        settings.tileDistance = ReadLengthSpinValue(document, tileDistanceSpin);
        ScheduleEstimates(true);
        return;
    }
    if (event.GetId() == ID_CUT_WEEDDISTANCE) {
        settings.tempWeedFrameDistans = std::min(ReadLengthSpinValue(document, weedDistanceSpin), settings.weedFrameDistans);
        ScheduleEstimates(true);
        return;
    }
    event.Skip();
}

int RunCutDialog(cDocument* doc, const wxString& caption, bool segmentJob, TestCutsLeft* testCuts)
{
    // With wxCAPTION alone there is no close box, so the dialog ends through its buttons or
    // Escape.
    std::unique_ptr<dlgcut> d(
        new dlgcut(DialogParent(doc), -1, caption, StoreDialogPosition(), wxDefaultSize, wxCAPTION, doc));
    if (segmentJob)
        d->SetSegmentJob();
    const int r = d->ShowModal();
    // The cutter may have to outlive the dialog, so it is taken out before d is destroyed. When
    // the user chose to cut and the caller passed testCuts, the move past the test cuts becomes
    // the caller's task. Otherwise it is made here, which does nothing if no test cuts are left.
    TestCutsLeft left = d->TakeTestCutsLeft();
    if (testCuts && (r == ID_CUT_CUT || r == wxID_OK))
        *testCuts = std::move(left);
    else if (!left.Leave())
        ShowDeviceFailure(DialogParent(doc), "the move past the test cuts");
    return r;
}
