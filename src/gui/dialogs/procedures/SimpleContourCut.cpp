/*
 * Finds three printed marks with the cutter's head, stretches the drawing to the distances
 * measured between them, turns it to the measured angle and cuts it there. Run drives the
 * sequence: it readies the cutter, has ShowStep open one modal jog dialog per mark, and seeks
 * marks 2 and 3 from where mark 1 was found. The dialogs and Run share one plotter object, so a
 * device error during jogging also shows up in Run. The mark job must be finished before cCut
 * sends its own. Run overwrites the document's segment and roll sizes, so callers go through
 * RunSimpleContourCut, which puts them back.
 */
#include "dialogs/procedures/SimpleContourCut.h"

#include "cutting/cCut.h"
#include "cutting/DrawingState.h"
#include "device/Calibration.h"
#include "device/cPlotter.h"
#include "dialogs/DialogPattern.h"
#include "document/Records.h"
#include "document/cDocument.h"
#include "geometry/Geometry.h"
#include "settings/cXmlStore.h"
#include "window/LengthText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/time.h>

#include <cmath>

using marksetup::MarkPoint;

namespace {

// Instruction and accept-button texts of the three steps.
constexpr long kStepInstruction[3] = {410, 411, 417};
constexpr long kStepAccept[3] = {414, 414, 16};
// The picture of the mark to find in each step.
const char* const kStepPicture[3] = {"simplecut_right.png", "simplecut_left.png", "simplecut_bottom.png"};

// The jog dialog now alive, or null. The constructor registers it, and the destructor clears the
// entry only if it still names that dialog, so the entry of a later one survives.
dlg_simplecontourcut* currentStep = nullptr;

const char* const kSwitchLaserOnText =
    "Switch the cutter's laser pointer on at the cutter now: the definition of this cutter has no command "
    "that switches it.";

// Without a document or a readable picture, an empty bitmap of side x side pixels takes its place,
// so buttons and layout keep their room.
wxBitmap Picture(cDocument* doc, const char* name, int side = 32)
{
    wxBitmap b = doc ? doc->LoadResourceBitmap("", name) : wxNullBitmap;
    return b.IsOk() ? b : wxBitmap(side, side);
}

} // namespace

// ==== the jog-to-mark step ==========================================================================

int dlg_simplecontourcut::jogStepMode = 0;

wxIMPLEMENT_DYNAMIC_CLASS(dlg_simplecontourcut, wxDialog);

// EVT_CHAR_HOOK sees keys before the focused control does, which is how Escape is caught while a
// position field has the focus.
wxBEGIN_EVENT_TABLE(dlg_simplecontourcut, wxDialog)
    EVT_CLOSE(dlg_simplecontourcut::OnCloseWindow)
    EVT_BUTTON(ID_SIMPLECUT_ACCEPT, dlg_simplecontourcut::OnButton)
    EVT_CHECKBOX(ID_SIMPLECUT_FORCEMOVE, dlg_simplecontourcut::OnCheckBox)
    EVT_CHECKBOX(ID_SIMPLECUT_CLOSECOMM, dlg_simplecontourcut::OnCheckBox)
    EVT_CHAR_HOOK(dlg_simplecontourcut::OnCharHook)
wxEND_EVENT_TABLE()

dlg_simplecontourcut::dlg_simplecontourcut() = default;

// The order matters: Create makes the fields that ShowPosition fills, and StartJogging precedes
// the first use of the controller, which is not checked for null here.
dlg_simplecontourcut::dlg_simplecontourcut(wxWindow* parent, wxWindowID id, const wxString& caption,
                                           const wxPoint& pos, const wxSize& size, long style, cDocument* doc,
                                           cPlotter* plotter, cSimpleContourCut* ownerProcedure, int markStep)
    : JogDialogBase(doc, plotter, ID_SIMPLECUT_X, ID_SIMPLECUT_Y, ID_SIMPLECUT_TIMER), owner(ownerProcedure)
{
    currentStep = this;
    Create(parent, id, caption, pos, size, style, markStep);
    // The head goes to the start at once; the options, read afterwards, act from the next move.
    jog::Controller::Options options;
    // Positions then count in the axes of the cut job, so Run can use the marks as the job's start
    // point without converting them.
    options.cutJobAxes = true;
    StartJogging(options);
    ShowPosition();
    // A clock that has been set replaces the system time; both count in milliseconds.
    controller->Reset(clock ? clock() : int64_t(wxGetLocalTimeMillis().GetValue()));
    CheckCutter();
    if (wxWindow* x = FindWindow(ID_SIMPLECUT_X))
        x->SetFocus();
    // Only the user's own "config.xml": without it both options stay off.
    wxLogNull quiet;
    // The log silencer above lives to the end of the constructor, so a missing file brings up no
    // message.
    cXmlStore st;
    if (st.LoadFile(cXmlStore::GetConfigPath())) {
        st.GetInt("ForceMove", &ForceMove);
        st.GetInt("CloseCommunication", &CloseCommunication);
        if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(ID_SIMPLECUT_FORCEMOVE)))
            box->SetValue(ForceMove != 0);
        if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(ID_SIMPLECUT_CLOSECOMM)))
            box->SetValue(CloseCommunication != 0);
    }
    // SetValue on a wxCheckBox sends no event, so OnCheckBox does not run for the loaded values
    // and the controller has to be told here.
    controller->SetForceMove(ForceMove == 1);
    controller->SetCloseCommunication(CloseCommunication == 1);
}

dlg_simplecontourcut::~dlg_simplecontourcut()
{
    // The timer goes first, so that no tick starts another move while the last one is flushed and
    // the dialog is taken down.
    StopJogTimer();
    // The head ends where the fields show.
    if (controller && !controller->CutterFailed())
        controller->Flush();
    if (currentStep == this)
        currentStep = nullptr;
}

dlg_simplecontourcut* dlg_simplecontourcut::Current()
{
    return currentStep;
}

bool dlg_simplecontourcut::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                  const wxSize& size, long style, int markStep)
{
    // Keeps command events of the buttons and fields from climbing past the dialog to its parent
    // window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls(markStep);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    // Centring needs the final size, which SetSizeHints has just fitted to the controls.
    CentreOnParent(wxBOTH);
    return true;
}

void dlg_simplecontourcut::CreateControls(int markStep)
{
    // Steps count from 1 and the tables from 0: step 3 reads entry 2. A step outside 1 to 3, such
    // as 0 or 4, falls back to entry 0.
    const int i = markStep >= 1 && markStep <= 3 ? markStep - 1 : 0;
    cDocument* doc = document;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* book = new wxNotebook(this, wxID_ANY);

    // The controls are children of the notebook pages, not of the dialog; FindWindow on the dialog
    // still reaches them because it searches all descendants.
    auto* jogPage = new wxPanel(book, wxID_ANY);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticBitmap(jogPage, ID_SIMPLECUT_PICTURE, Picture(doc, kStepPicture[i], 120)), 0,
                wxALIGN_CENTER | wxALL, 5);
    wxString instruction = doc ? doc->GetText(kStepInstruction[i]) : wxString();
    if (doc)
        instruction = jog::JogInfoText(instruction, doc->GetUnitName(), doc->UnitFactor(), doc->decimals, false);
    // The program switches the laser pointer on only where the cutter's definition says how.
    if (i == 0 && cutter && !cutter->HasLaser())
        instruction = wxString(kSwitchLaserOnText) + "\n\n" + instruction;
    auto* text = new wxStaticText(jogPage, wxID_STATIC, instruction, wxDefaultPosition, wxDefaultSize,
                                  wxBORDER_STATIC);
    // Wrapping comes after the laser hint has been put in front, so the whole text grows downwards
    // instead of widening the dialog.
    text->Wrap(360);
    column->Add(text, 0, wxEXPAND | wxALL, 5);

    // The grid fills row by row, so the blanks must stay in the corner cells for the arrows to
    // form a cross. The negative gaps pull the buttons together.
    auto* cross = new wxFlexGridSizer(3, 3, -8, -8);
    auto blank = [&] { cross->Add(new wxStaticText(jogPage, wxID_STATIC, wxEmptyString)); };
    auto arrow = [&](int id, const char* picture) {
        cross->Add(new MyCCBitmapButton(jogPage, id, Picture(doc, picture)));
    };
    blank();
    arrow(ID_SIMPLECUT_UP, "jog_up.png");
    blank();
    arrow(ID_SIMPLECUT_LEFT, "jog_left.png");
    arrow(ID_SIMPLECUT_ORIGIN, "jog_origo.png");
    arrow(ID_SIMPLECUT_RIGHT, "jog_right.png");
    blank();
    arrow(ID_SIMPLECUT_DOWN, "jog_down.png");
    blank();
    column->Add(cross, 0, wxALIGN_CENTER | wxALL, 5);

    auto* fields = new wxFlexGridSizer(2, 3, -5, 0);
    for (int axis = 0; axis < 2; ++axis) {
        fields->Add(new wxStaticText(jogPage, wxID_STATIC, doc ? doc->GetText(axis == 0 ? 412 : 413) : wxString()),
                    0, wxALIGN_CENTER_VERTICAL);
        fields->AddSpacer(5);
        // With wxTE_PROCESS_ENTER the field gets the Enter key itself; otherwise Enter would press
        // the default button set below.
        fields->Add(new MyCCTextCtrl(jogPage, axis == 0 ? ID_SIMPLECUT_X : ID_SIMPLECUT_Y, wxEmptyString,
                                     wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER),
                    0, wxALL, 3);
    }
    column->Add(fields, 0, wxALIGN_CENTER | wxALL, 5);
    auto* accept = new wxButton(jogPage, ID_SIMPLECUT_ACCEPT, doc ? doc->GetText(kStepAccept[i]) : wxString("OK"));
    accept->SetDefault();
    column->Add(accept, 0, wxALIGN_CENTER | wxALL, 5);
    jogPage->SetSizer(column);
    book->AddPage(jogPage, "Jog");

    auto* settingsPage = new wxPanel(book, wxID_ANY);
    auto* options = new wxBoxSizer(wxVERTICAL);
    options->Add(new wxCheckBox(settingsPage, ID_SIMPLECUT_FORCEMOVE, _("Force movement by tool down.")), 0,
                 wxALL, 5);
    options->Add(new wxCheckBox(settingsPage, ID_SIMPLECUT_CLOSECOMM, _("Close communication between every move.")),
                 0, wxALL, 5);
    settingsPage->SetSizer(options);
    book->AddPage(settingsPage, "Settings");

    top->Add(book, 1, wxEXPAND | wxALL, 5);
    SetSizer(top);
}

// Turns a relative step into an absolute target: at x = 10 a dx of -0.5 asks for 9.5.
void dlg_simplecontourcut::MoveBy(double dx, double dy)
{
    SetPosition(GetJogX() + dx, GetJogY() + dy);
}

// Ends the step with the same result 1 as the accept button. ShowStep still rejects that result if
// the cutter has failed.
void dlg_simplecontourcut::AcceptFromField()
{
    if (IsModal())
        EndModal(1);
}

// The lambda holds copies of both values, so it does not depend on the dialog's members when it
// runs.
bool dlg_simplecontourcut::SaveSettings()
{
    const int32_t force = ForceMove, close = CloseCommunication;
    return SaveDialogSettings([force, close](cXmlStore& st) {
        st.SetInt("ForceMove", force);
        st.SetInt("CloseCommunication", close);
    });
}

void dlg_simplecontourcut::OnButton(wxCommandEvent&)
{
    // Typed text is committed first because it can move the head, and that move can fail. After a
    // failure the step is not ended as accepted.
    CommitTypedPositions();
    if (IsModal() && !CutterFailed())
        EndModal(1);
}

void dlg_simplecontourcut::OnCheckBox(wxCommandEvent& event)
{
    const int32_t on = event.IsChecked() ? 1 : 0;
    if (event.GetId() == ID_SIMPLECUT_FORCEMOVE)
        ForceMove = on;
    else
        CloseCommunication = on;
    // From the next move on, in this step already.
    if (controller) {
        controller->SetForceMove(ForceMove == 1);
        controller->SetCloseCommunication(CloseCommunication == 1);
    }
    // The controller already has the new values, so the option holds for this step even when
    // storing it fails.
    if (!SaveSettings())
        ShowSettingsNotStored(this);
}

void dlg_simplecontourcut::OnCloseWindow(wxCloseEvent&)
{
    // Result 0 makes ShowStep report the mark as not accepted, and Run then cancels. The dialog
    // lives on ShowStep's stack, so it is ended here and not destroyed.
    if (IsModal())
        EndModal(0);
}

void dlg_simplecontourcut::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE) {
        // Passes other keys on; without Skip, nothing could be typed into the fields.
        event.Skip();
        return;
    }
    // Escape first gives a field being typed into its position back, then cancels like the close box.
    for (int id : {ID_SIMPLECUT_X, ID_SIMPLECUT_Y})
        if (auto* field = dynamic_cast<JogPositionField*>(FindWindow(id)))
            if (field->IsTyping()) {
                ShowPosition();
                return;
            }
    if (IsModal())
        EndModal(0);
}

MyCCTextCtrl::MyCCTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                           const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : JogPositionField(parent, id, value, pos, size, style, validator, name)
{
}

// The keypad's 1 key counts as an accept key under both of its codes: WXK_NUMPAD1 with Num Lock on
// and WXK_NUMPAD_END with it off.
bool MyCCTextCtrl::IsAcceptKey(int keyCode) const
{
    return keyCode == WXK_RETURN || keyCode == WXK_NUMPAD1 || keyCode == WXK_NUMPAD_ENTER ||
           keyCode == WXK_NUMPAD_END;
}

MyCCBitmapButton::MyCCBitmapButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                                   const wxSize& size, long style, const wxValidator& validator,
                                   const wxString& name)
    : JogArrowButton(parent, id, bitmap, pos, size, style, validator, name, ID_SIMPLECUT_REPEAT_TIMER)
{
}

// The origin button has no direction and so falls to the default, None.
jog::Arrow MyCCBitmapButton::ArrowOfButton() const
{
    switch (GetId()) {
    case ID_SIMPLECUT_UP: return jog::Arrow::Up;
    case ID_SIMPLECUT_LEFT: return jog::Arrow::Left;
    case ID_SIMPLECUT_RIGHT: return jog::Arrow::Right;
    case ID_SIMPLECUT_DOWN: return jog::Arrow::Down;
    default: return jog::Arrow::None;
    }
}

// ==== the procedure =================================================================================

cSimpleContourCut::cSimpleContourCut(cDocument* doc) : document(doc)
{
    // Loaded before the plotter is made, because Manufacturer and PlotterName choose its driver
    // definition. With no manufacturer stored, no definition is loaded here.
    LoadPlotterSettings();
    plotter = std::make_unique<cPlotter>(doc);
    if (!Manufacturer.empty())
        plotter->LoadDriverDefinition(Manufacturer, PlotterName);
    // The windows keep painting while the cutter gets ready; no input reaches them.
    wait = [](int ms) { WaitKeepingWindowsPainted(ms); };
    // These callbacks hold doc as a bare pointer, and jogToMark holds this: the document must
    // outlive the procedure, and the procedure must stay where it was built.
    tell = [doc](const wxString& text) {
        wxMessageBox(text, "Contour cut", wxOK | wxICON_WARNING, DialogParent(doc));
    };
    tellFailure = [doc] { ShowDeviceFailure(DialogParent(doc), "the contour cut", "Nothing was cut."); };
    // No is the default answer, so a hasty Enter does not start a questionable cut.
    ask = [doc](const wxString& text) {
        wxMessageDialog box(DialogParent(doc), text, "Contour cut", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
        return box.ShowModal() == wxID_YES;
    };
    jogToMark = [this](int n, MarkPoint start, MarkPoint* result) { return ShowStep(n, start, result); };
}

cSimpleContourCut::~cSimpleContourCut() = default;

void cSimpleContourCut::LoadPlotterSettings()
{
    LoadDialogSettings([this](const cXmlStore& st) {
        st.GetString("PlotterName", &PlotterName);
        st.GetString("Manufacturer", &Manufacturer);
        st.GetDouble("LaserXOffset", &laserXOffset);
        st.GetDouble("LaserYOffset", &laserYOffset);
        st.GetDouble("LaserRegmarkSize", &laserRegmarkSize);
    });
}

// StepCaption works on std::string, so the text goes through UTF-8 both ways to keep non-ASCII
// letters intact.
wxString cSimpleContourCut::GetStepText(int step) const
{
    const wxString text = document ? document->GetText(408) : wxString();
    return wxString::FromUTF8(marksetup::StepCaption(std::string(text.utf8_str()), step).c_str());
}

// Fills result on a cancel too, so callers must look at the return value first. The dialog is
// destroyed on return and flushes its last move then, which lets Run's error check cover that move
// as well.
bool cSimpleContourCut::ShowStep(int n, MarkPoint start, MarkPoint* result)
{
    // The mode is static and would otherwise carry over from the previous mark.
    dlg_simplecontourcut::jogStepMode = 0;
    dlg_simplecontourcut dialog(DialogParent(document), -1, GetStepText(n), StoreDialogPosition(), wxDefaultSize,
                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxTAB_TRAVERSAL, document,
                                plotter.get(), this, n);
    // Sends the head on to where the mark is expected; this needs the controller that the
    // constructor has started.
    dialog.SetPosition(start.x, start.y);
    const int r = dialog.ShowModal();
    result->x = float(dialog.GetJogX());
    result->y = float(dialog.GetJogY());
    return r == 1 && !dialog.CutterFailed();
}

// The way out while the cutter still answers: head back to the origin, laser off, then the job is
// closed. FinishJob comes last because the other two belong to the open job.
void cSimpleContourCut::Cancel()
{
    plotter->MoveTo(0, 0);
    plotter->SendLaserEnable(0);
    plotter->FinishJob();
}

void cSimpleContourCut::Run()
{
    cDocument* doc = document;
    // The procedure fits, turns and re-tiles the drawing for its pass; whatever happens, the drawing
    // is given back exactly as it was (a turn back would not be).
    struct GiveBack {
        cDocument* doc;
        cDrawingState state;
        explicit GiveBack(cDocument* d) : doc(d) { state.Take(d, true); }
        // Runs on every return from Run, so the early exits need no clean-up of the drawing.
        ~GiveBack()
        {
            state.GiveBack(doc);
            if (cMainFrameLink* frame = doc->GetMainFrame())
                frame->RefreshAll();
        }
    } giveBack(doc);

    // The pass cuts the sheet as one piece, on a roll of its own; the marks are sought on the
    // user's roll, and the job is measured against it before it is sent.
    const float roll[2] = {doc->rollSize[0], doc->rollSize[1]};
    // RunSimpleContourCut puts the segment size back after Run, whichever return ends it.
    doc->segmSize[0] = doc->segmSize[1] = 50000.0f;
    // The user watches every move of the procedure: each goes out when it is made, and a cutter
    // that stalls fails soon.
    plotter->UseUserWaits();
    plotter->BeginJob();
    plotter->SendInitialise();
    plotter->MoveTo(0, 0);
    plotter->SendPageFeed();
    plotter->SendAfterCut();
    plotter->SendNow();
    // Asked after SendNow, once the commands have gone out. The laser is not on yet, so closing
    // the job is enough.
    if (plotter->HasCommError()) {
        plotter->FinishJob();
        tellFailure();
        return;
    }
    // Gives the page feed time to end before the cutter is initialised again. The job stays open
    // through the wait and through all three marks.
    wait(3000);
    plotter->SendInitialise();
    plotter->SendLaserEnable(1);
    plotter->SendNow();

    const double m = laserRegmarkSize;
    const double W = doc->size[0], H = doc->size[1];
    MarkPoint start{0, 0};
    // Marks 2 and 3 both start from mark 1, one the artwork's height away and the other its width,
    // so a shift found at mark 1 carries over to both.
    for (int n = 1; n <= 3; ++n) {
        MarkPoint got;
        const bool accepted = jogToMark(n, start, &got);
        // Only marks the head really went to count.
        if (plotter->HasCommError()) {
            // Cancel is not used here: its move and laser command would go to a cutter that has
            // just failed.
            plotter->FinishJob();
            tellFailure();
            return;
        }
        // Must follow the device check: ShowStep returns false for a failed cutter too, and that
        // has to be told as a failure, not taken for the user's cancel.
        if (!accepted) {
            Cancel();
            return;
        }
        mark[n - 1] = got;
        if (n == 1)
            start = marksetup::Mark2Start(mark[0], H, m);
        else if (n == 2)
            start = marksetup::Mark3Start(mark[0], W, m);
    }
    // A null result means the marks are usable; otherwise it is the text for the user. Cancel
    // comes before the message so that the laser is not left on while the box is open.
    if (const char* refusal = marksetup::CheckMarks(mark[0], mark[1], mark[2], m)) {
        Cancel();
        tell(wxString::FromUTF8(refusal));
        return;
    }
    // The distance from mark 1 to mark 2 stands for the height and that from mark 1 to mark 3 for
    // the width. A width of 200 measured as 225 is 12.5 % off and brings up the question below.
    marksetup::MarkDistances(mark[0], mark[1], mark[2], m, &distance12, &distance13);
    // A mistyped or misplaced mark would stretch the artwork far beyond its print: the user says
    // whether the marks are right before anything is cut.
    if (calibration::FarFromNominal(distance13, W) || calibration::FarFromNominal(distance12, H)) {
        const int unit = doc->GetUnit();
        auto shown = [doc, unit](double mm) { return orvane::FormatLength(mm, unit, doc->decimals); };
        const wxString text = wxString::Format(
            "The marks measure the artwork %s x %s %s, but it is %s x %s %s: more than 10 %% apart. A mark "
            "may have been typed wrong or set on another mark.\n\nCut it at the measured size all the same?",
            shown(distance13), shown(distance12), doc->GetUnitName(), shown(W), shown(H), doc->GetUnitName());
        if (!ask(text)) {
            Cancel();
            return;
        }
    }

    // Comes before the fit because the border is worked out from the drawing's scale, which
    // FitDocumentToMarks changes.
    ExcludeBorderObjects();
    FitDocumentToMarks();
    skew = marksetup::ChooseSkew(mark[0], mark[1], mark[2], distance12, distance13);
    // Start point of the cut: the laser's offset plus mark 1, moved back by half a mark and
    // corrected for the turn. With offset 20, mark 1 at 100, mark size 10 and no correction, it is
    // 20 + 100 - 5 = 115.
    targetX = laserXOffset + mark[0].x - m * 0.5 + skew.correctionX;
    targetY = laserYOffset + mark[0].y - m * 0.5 + skew.correctionY;
    // The turn follows the fit, since the measured width and height apply to the unturned drawing.
    TurnDrawingForJob(doc, skew.angle);

    plotter->MoveTo(0, 0);
    plotter->SendAfterCut();
    // The laser is not needed for the cut.
    plotter->SendLaserEnable(0);
    // cCut runs a device job of its own, so this one has to be closed first.
    plotter->FinishJob();
    wait(500);
    // The marks are in the cut job's axes; its start point is handed over in the order the job
    // reads it (exchanged without "Rotate90").
    const bool rotate90 = plotter->IsRotated90();

    doc->rollSize[0] = doc->rollSize[1] = 50000.0f;
    {
        // The inner block ends cut before the user's roll size is put back, so the job sees the
        // large roll throughout.
        cCut cut(doc);
        // The drawing already has the size this cutter measured; a calibration on top would scale
        // it a second time.
        cut.DisableCalibration();
        cut.SetWeedFrame(false);
        cut.SetNumCopies(1);
        // With targetX 115 and targetY 40, the call gets (115, 40) when rotated and (40, 115) when
        // not.
        cut.SetRollBack(rotate90 ? targetX : targetY, rotate90 ? targetY : targetX);
        // The job goes out on the cut's worker, with its progress and Cancel; a failure is told
        // there.
        cut.CutContour(roll);
    }
    doc->rollSize[0] = roll[0];
    doc->rollSize[1] = roll[1];
}

void cSimpleContourCut::ExcludeBorderObjects()
{
    // A mark size below 1 excludes nothing, so all objects keep their flags.
    if (laserRegmarkSize < 1.0)
        return;
    const float* r = document->GetRange();
    // The border is one mark plus 1 wide. With mark size 10, scale 1 and a range of 0 to 200, the
    // inner area is 11 to 189: an object from 2 to 8 is left out of the cut, while one from 8 to
    // 60 reaches inside and stays.
    const double bx = (laserRegmarkSize + 1.0) * document->GetScaleX();
    const double by = (laserRegmarkSize + 1.0) * document->GetScaleY();
    const float inner[4] = {float(r[0] + bx), float(r[1] + by), float(r[2] - bx), float(r[3] - by)};
    // The walk stops at the end of the list or at the first object without a node. Setting the
    // flag leaves an object's other flags alone.
    for (PathObject* o = document->GetObjects(); o && o->firstNode; o = o->nextObject)
        if (!RectsOverlap(inner, o->bbox))
            o->flags |= OBJ_NOT_CUT;
}

void cSimpleContourCut::FitDocumentToMarks()
{
    // Must be off first, because width and height may stretch differently: 200 x 100 measured as
    // 201 x 99.5 grows in one direction and shrinks in the other.
    document->SetProportional(0);
    document->SetSize(distance13, distance12);
    document->SyncSizeAndScale();
    document->UpdateExtents(0);
    if (cMainFrameLink* frame = document->GetMainFrame())
        frame->RefreshAll();
}

// Saves the sizes outside the procedure because Run's early returns leave the large segment size
// in the document. The inner block destroys the procedure and its plotter before the sizes are put
// back.
void RunSimpleContourCut(cDocument* doc)
{
    const float segm[2] = {doc->segmSize[0], doc->segmSize[1]};
    const float roll[2] = {doc->rollSize[0], doc->rollSize[1]};
    {
        cSimpleContourCut procedure(doc);
        procedure.Run();
    }
    doc->segmSize[0] = segm[0];
    doc->segmSize[1] = segm[1];
    doc->rollSize[0] = roll[0];
    doc->rollSize[1] = roll[1];
}
