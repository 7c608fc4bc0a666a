#include "dialogs/procedures/Jog.h"
#include "cutting/UnusedMedia.h"
#include "cutting/MarkSetups.h"
#include "device/cPlotter.h"
#include "device/cPort.h"
#include "dialogs/DialogPattern.h"
#include "document/cDocument.h"
#include "document/cMainFrameLink.h"
#include "settings/cXmlStore.h"
#include "window/LengthText.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

Jog* currentJog = nullptr;

wxString Text(cDocument* doc, long n)
{
    return doc ? doc->GetText(n) : wxString();
}

wxBitmap Picture(cDocument* doc, const char* name)
{
    wxBitmap b = doc ? doc->LoadResourceBitmap("", name) : wxNullBitmap;
    return b.IsOk() ? b : wxBitmap(32, 32);
}

int64_t Now()
{
    return JogDialogBase::clock ? JogDialogBase::clock() : int64_t(wxGetLocalTimeMillis().GetValue());
}

// Without the driver's jog timer, waiting moves (held back by the link's limit) go out on this
// shorter tick.
constexpr int kFlushTickMs = 25;
constexpr int kJogTimerMs = 200;

wxString LengthText(cDocument* doc, double mm)
{
    return doc ? orvane::FormatLength(mm, doc->GetUnit(), doc->decimals) : orvane::FormatLength(mm, 0, 2);
}

}  // namespace

std::function<int64_t()> JogDialogBase::clock;

// ==== JogDialogBase =================================================================================

JogDialogBase::JogDialogBase(cDocument* doc, cPlotter* plotter, int xFieldId, int yFieldId, int timer)
    : document(doc), cutter(plotter), fieldIds{xFieldId, yFieldId}, timerId(timer)
{
}

JogDialogBase::~JogDialogBase()
{
    StopJogTimer();
}

void JogDialogBase::StartJogging(jog::Controller::Options options)
{
    Bind(wxEVT_ACTIVATE, &JogDialogBase::OnActivate, this);
    // The user watches every move: a stalled cutter must not hold the window long.
    cutter->UseUserWaits();
    cPort* port = cutter->GetPort();
    options.useJogTimer = cutter->UseJogTimer();
    int32_t baud = 9600;
    LoadDialogSettings([&baud](const cXmlStore& st) { st.GetInt("Baud", &baud); });
    options.minInterval = jog::MinMoveInterval(port ? port->GetDeviceType() : cPort::kNone, baud,
                                               options.closeCommunication);
    if (document) {
        // Along the feed the head goes no further than what page feeds have left of the roll: the
        // cutter's origin lies that much along it.
        float roll[2] = {document->rollSize[0], document->rollSize[1]};
        const int along = cutter->FeedAxis();
        const double fed = cutter->coordinateMode == 0 ? UnusedMedia::Stored().fedAlong : 0.0;
        if (roll[along] > 0 && fed > 0)
            roll[along] = float(std::max(jog::kLeastMediaLeft, double(roll[along]) - fed));
        jog::MediaLimits(roll, !options.cutJobAxes && !cutter->IsRotated90(), &options.maxX, &options.maxY);
    }
    controller = std::make_unique<jog::Controller>(jog::DeviceOf(cutter, options.cutJobAxes), options);
    Bind(wxEVT_TIMER, &JogDialogBase::OnJogTimer, this, timerId);
}

void JogDialogBase::StopJogTimer()
{
    if (jogTimer) {
        jogTimer->Stop();
        delete jogTimer;
        jogTimer = nullptr;
    }
}

void JogDialogBase::OnJogTimer(wxTimerEvent&)
{
    if (controller) {
        controller->Tick(Now());
        CheckCutter();
    }
}

double JogDialogBase::GetJogX() const
{
    return controller ? controller->X() : 0.0;
}

double JogDialogBase::GetJogY() const
{
    return controller ? controller->Y() : 0.0;
}

double JogDialogBase::PositionLimit(int axis) const
{
    return controller ? controller->Limit(axis) : jog::kMaxJogMm;
}

bool JogDialogBase::IsRotated90() const
{
    return cutter && cutter->IsRotated90();
}

bool JogDialogBase::CutterFailed() const
{
    return controller && controller->CutterFailed();
}

void JogDialogBase::ShowPosition()
{
    for (int axis = 0; axis < 2; ++axis)
        WriteLengthText(document, dynamic_cast<wxTextCtrl*>(FindWindow(fieldIds[axis])),
                        axis == 0 ? GetJogX() : GetJogY());
}

bool JogDialogBase::ApplyArrow(jog::Arrow arrow, double s)
{
    if (!controller)
        return false;
    const bool moved = controller->ApplyArrow(arrow, s, 0.0, 0.0);
    userMoved = userMoved || moved;
    ShowPosition();
    return moved;
}

void JogDialogBase::EndHolds()
{
    // The arrows sit on the dialog's page, below the dialog itself.
    std::function<void(wxWindow*)> visit = [&visit](wxWindow* w) {
        for (wxWindow* child : w->GetChildren()) {
            if (auto* arrow = dynamic_cast<JogArrowButton*>(child); arrow && arrow->IsHeld())
                arrow->EndHold();
            visit(child);
        }
    };
    visit(this);
}

void JogDialogBase::EndModal(int retCode)
{
    EndHolds();
    wxDialog::EndModal(retCode);
}

void JogDialogBase::OnActivate(wxActivateEvent& event)
{
    if (!event.GetActive())
        EndHolds();
    event.Skip();
}

void JogDialogBase::MoveHead()
{
    if (!controller)
        return;
    controller->RequestMove(Now());
    CheckCutter();
}

void JogDialogBase::SetPosition(double x, double y)
{
    if (!controller)
        return;
    const double oldX = GetJogX(), oldY = GetJogY();
    controller->SetPosition(x, y);
    userMoved = userMoved || GetJogX() != oldX || GetJogY() != oldY;
    ShowPosition();
    MoveHead();
}

void JogDialogBase::TypePosition(int axis, double mm)
{
    SetPosition(axis == 0 ? mm : GetJogX(), axis == 1 ? mm : GetJogY());
}

void JogDialogBase::CommitTypedPositions()
{
    for (int id : fieldIds)
        if (auto* field = dynamic_cast<JogPositionField*>(FindWindow(id)))
            if (field->IsTyping())
                field->CommitTyping();
}

void JogDialogBase::TellFailure()
{
    if (failureTold)
        return;
    failureTold = true;
    ReportCutterFailure();
}

void JogDialogBase::CheckCutter(bool tellNow)
{
    if (!CutterFailed())
        return;
    // A failure found while the dialog was busy is told at the latest when it ends: a message
    // queued for later would go with the dialog.
    if (failureSeen) {
        if (tellNow)
            TellFailure();
        return;
    }
    failureSeen = true;
    StopJogTimer();
    ShowPosition();
    if (tellNow) {
        TellFailure();
        return;
    }
    // The head cannot follow any more: the dialog ends once the event that found it is over (a
    // message must not open while a button holds the mouse). A dialog not yet shown tells it when
    // it is to be shown.
    if (IsModal())
        CallAfter([this] {
            TellFailure();
            if (IsModal())
                EndModal(0);
        });
}

int JogDialogBase::ShowModal()
{
    if (CutterFailed()) {
        TellFailure();
        return 0;
    }
    if (controller && !jogTimer) {
        jogTimer = new wxTimer(this, timerId);
        jogTimer->Start(cutter && cutter->UseJogTimer() ? kJogTimerMs : kFlushTickMs);
    }
    return wxDialog::ShowModal();
}

// ==== Jog ===========================================================================================

wxIMPLEMENT_DYNAMIC_CLASS(Jog, wxDialog);

wxBEGIN_EVENT_TABLE(Jog, wxDialog)
    EVT_BUTTON(ID_JOG_OK, Jog::OnButton)
    EVT_BUTTON(ID_JOG_LEFT, Jog::OnButton)
    EVT_BUTTON(ID_JOG_RIGHT, Jog::OnButton)
    EVT_BUTTON(ID_JOG_UP, Jog::OnButton)
    EVT_BUTTON(ID_JOG_DOWN, Jog::OnButton)
    EVT_BUTTON(ID_JOG_ORIGIN, Jog::OnButton)
wxEND_EVENT_TABLE()

Jog::Jog() = default;

Jog::Jog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
         long style, cDocument* doc, bool vinylOffset, cPlotter* plotter)
    : JogDialogBase(doc, plotter, ID_JOG_X, ID_JOG_Y, ID_JOG_TIMER), vinylOffsetMode(vinylOffset),
      externalCutter(plotter != nullptr)
{
    currentJog = this;
    Create(parent, id, caption, pos, size, style);
}

Jog::~Jog()
{
    FinishJogging(false);
    if (!externalCutter && cutter) {
        EndOwnJob();
        delete cutter;
    }
    cutter = nullptr;
    if (currentJog == this)
        currentJog = nullptr;
}

Jog* Jog::Current()
{
    return currentJog;
}

bool Jog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                 long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    LoadSettings();
    if (!cutter) {
        cutter = new cPlotter(document);
        cutter->LoadDriverDefinition(Manufacturer, PlotterName);
        cutter->UseUserWaits();
        cutter->BeginJob();
    }
    jog::Controller::Options options;
    options.forceMove = ForceMove != 0;
    options.closeCommunication = CloseCommunication != 0;
    StartJogging(options);
    CreateControls();
    Bind(wxEVT_CHAR_HOOK, &Jog::OnCharHook, this);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    ResetPosition();
    Centre(wxBOTH);
    return true;
}

void Jog::LoadSettings()
{
    ForceMove = 0;
    CloseCommunication = 0;
    LoadDialogSettings([this](const cXmlStore& st) {
        st.GetString("PlotterName", &PlotterName);
        st.GetString("Manufacturer", &Manufacturer);
        st.GetInt("ForceMove", &ForceMove);
        st.GetInt("CloseCommunication", &CloseCommunication);
    });
}

bool Jog::SaveSettings()
{
    // The head's place over earlier work is asked about; the answer may put the next job past it.
    cMainFrameLink* frame = document ? document->GetMainFrame() : nullptr;
    storedX = GetJogX();
    storedY = GetJogY();
    UnusedMedia m = UnusedMedia::Stored();
    PlaceByUser(m, &storedX, &storedY, frame, document ? document->GetUnit() : 0, document ? document->decimals : 2);
    return m.Keep(frame);
}

void Jog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* book = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBK_TOP);
    auto* page = new wxPanel(book, wxID_ANY);
    auto* column = new wxBoxSizer(wxVERTICAL);

    wxString info = Text(document, 46);
    if (document)
        info = jog::JogInfoText(info, document->GetUnitName(), document->FromUnit(1.0), document->decimals);
    auto* infoText = new wxStaticText(page, ID_JOG_INFO, info);
    infoText->Wrap(360);
    column->Add(infoText, 0, wxALIGN_CENTER | wxALL, 5);

    auto* cross = new wxFlexGridSizer(3, 3, -8, -8);
    auto blank = [&] { cross->Add(new wxStaticText(page, wxID_STATIC, wxEmptyString)); };
    auto arrow = [&](int id, const char* picture) {
        cross->Add(new MyBitmapButton(page, id, Picture(document, picture), wxDefaultPosition, wxDefaultSize,
                                      wxBU_AUTODRAW, wxDefaultValidator, "button", document));
    };
    blank();
    arrow(ID_JOG_UP, "jog_up.png");
    blank();
    arrow(ID_JOG_LEFT, "jog_left.png");
    auto* origin = new wxBitmapButton(page, ID_JOG_ORIGIN, Picture(document, "jog_origo.png"), wxDefaultPosition,
                                      wxDefaultSize, wxBU_AUTODRAW);
    origin->Enable(false);
    cross->Add(origin);
    arrow(ID_JOG_RIGHT, "jog_right.png");
    blank();
    arrow(ID_JOG_DOWN, "jog_down.png");
    blank();
    // Each arrow is named by the axis of the side panel's cutter picture it moves the head along,
    // and so are the two position fields.
    const bool rotate90 = IsRotated90();
    auto armLabel = [&](int button) {
        return new wxStaticText(page, wxID_STATIC, jog::ArrowLabel(jog::ArrowOfButton(button), rotate90));
    };
    column->Add(armLabel(ID_JOG_UP), 0, wxALIGN_CENTER | wxTOP, 5);
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(armLabel(ID_JOG_LEFT), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    middle->Add(cross, 0, wxALIGN_CENTER_VERTICAL);
    middle->Add(armLabel(ID_JOG_RIGHT), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    column->Add(middle, 0, wxALIGN_CENTER);
    column->Add(armLabel(ID_JOG_DOWN), 0, wxALIGN_CENTER | wxBOTTOM, 5);

    auto* fields = new wxFlexGridSizer(2, 2, 3, 3);
    MyJogTextCtrl* yField = nullptr;
    // The picture's X first.
    for (int pictureAxis = 0; pictureAxis < 2; ++pictureAxis) {
        // The exchange of the axes is its own inverse.
        const int jogAxis = jog::PictureAxis(pictureAxis, rotate90);
        fields->Add(new wxStaticText(page, wxID_STATIC, Text(document, pictureAxis == 0 ? 412 : 413)), 0,
                    wxALIGN_CENTER_VERTICAL);
        auto* field = new MyJogTextCtrl(page, jogAxis == 0 ? ID_JOG_X : ID_JOG_Y, wxEmptyString, wxDefaultPosition,
                                        wxDefaultSize, 0, wxDefaultValidator, wxTextCtrlNameStr, document);
        fields->Add(field);
        if (jogAxis == 1)
            yField = field;
    }
    column->Add(fields, 0, wxALIGN_CENTER | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(page, ID_JOG_OK, Text(document, 81));
    ok->SetDefault();
    row->Add(ok, 0, wxALL, 5);
    column->Add(row, 0, wxALIGN_CENTER | wxALL, 5);

    page->SetSizer(column);
    book->AddPage(page, "Jog");
    top->Add(book, 1, wxEXPAND | wxALL, 5);
    SetSizer(top);
    yField->SetFocus();
}

void Jog::ResetPosition()
{
    cutter->SendInitialise();
    controller->Reset(Now());
    ShowPosition();
    CheckCutter();
}

void Jog::SetJogTimer(bool stop)
{
    if (stop)
        StopJogTimer();
}

bool Jog::ApplyArrow(jog::Arrow arrow, double s)
{
    if (!controller)
        return false;
    double tileX = document ? document->segmSize[0] : 0.0;
    double tileY = document ? document->segmSize[1] : 0.0;
    const bool moved = controller->ApplyArrow(arrow, s, tileX, tileY);
    userMoved = userMoved || moved;
    ShowPosition();
    return moved;
}

void Jog::AcceptFromField()
{
    EndModal(1);
}

void Jog::SetJogInfoText(const wxString& text)
{
    if (wxWindow* w = wxWindow::FindWindowById(ID_JOG_INFO)) {
        w->SetLabel(text);
        static_cast<wxStaticText*>(w)->Wrap(360);
    }
    if (GetSizer()) {
        GetSizer()->SetSizeHints(this);
        Fit();
    }
}

void Jog::ReportCutterFailure()
{
    // The laser calibration reports a failure of its cutter itself.
    if (externalCutter)
        return;
    wxString outcome;
    if (vinylOffsetMode) {
        // Only a place the user confirmed and the cutter took is stored.
        const UnusedMedia m = UnusedMedia::Stored();
        outcome = wxString::Format("The media offset was not changed: it stays at %s x %s %s.",
                                   LengthText(document, m.along), LengthText(document, m.across),
                                   document ? document->GetUnitName() : wxString("mm"));
    }
    ShowDeviceFailure(IsShown() ? static_cast<wxWindow*>(this) : GetParent(), "jogging", outcome);
}

void Jog::FinishJogging(bool commitTyping)
{
    if (finished)
        return;
    if (commitTyping)
        CommitTypedPositions();
    finished = true;
    EndHolds();
    StopJogTimer();
    // The stored or handed-back position is where the head is.
    if (controller && !controller->CutterFailed()) {
        controller->Flush();
        if (!controller->CutterFailed() && !externalCutter && !EndOwnJob()) {
            // A network cutter shows a lost move only at the next write: the last one is not
            // known to have arrived, so nothing is stored.
            ShowDeviceFailure(IsShown() ? static_cast<wxWindow*>(this) : GetParent(), "jogging",
                              vinylOffsetMode ? "The cutter did not take the end of the jog: the media offset was "
                                                "not changed."
                                              : wxString());
            return;
        }
    }
    // A cutter that stopped taking moves is told now, whatever ended the dialog.
    CheckCutter(true);
    // Only a position the user moved the head to, confirmed, and the cutter took is stored: OK
    // without a move, Escape, the close box and a cutter that failed on the way store nothing.
    if (vinylOffsetMode && controller && controller->AnyTaken() && !controller->CutterFailed() && accepted &&
        userMoved) {
        // Kept for the session even when "config.xml" cannot be written (the user is told).
        SaveSettings();
        offsetStored = true;
    }
}

bool Jog::EndOwnJob()
{
    if (externalCutter || !cutter || ownJobEnded)
        return true;
    ownJobEnded = true;
    // After a failure nothing more is sent: a send outside the job would open the line again.
    if (!CutterFailed())
        cutter->SendAfterCut();
    cutter->FinishJob();
    return CutterFailed() || !cutter->HasCommError();
}

bool Jog::StoredOffset(double* x, double* y) const
{
    if (!offsetStored)
        return false;
    *x = storedX;
    *y = storedY;
    return true;
}

void Jog::EndModal(int retCode)
{
    if (!finished)
        accepted = retCode == 1;
    FinishJogging(true);
    if (IsModal())
        wxDialog::EndModal(retCode);
    else
        SetReturnCode(retCode);
}

void Jog::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    // In a field being typed into, Escape gives the field back its position (the field's own
    // key handling); otherwise it leaves the dialog: the head stays where it was sent, and nothing
    // is stored.
    if (auto* field = dynamic_cast<JogPositionField*>(wxWindow::FindFocus()); field && field->IsTyping()) {
        event.Skip();
        return;
    }
    EndModal(wxID_CANCEL);
}

void Jog::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == ID_JOG_OK)
        EndModal(1);
}

// ==== JogPositionField ==============================================================================

wxBEGIN_EVENT_TABLE(JogPositionField, wxTextCtrl)
    EVT_KEY_UP(JogPositionField::OnKeyUp)
    EVT_KEY_DOWN(JogPositionField::OnKeyDown)
    EVT_KILL_FOCUS(JogPositionField::OnKillFocus)
wxEND_EVENT_TABLE()

namespace {

// Keys that edit a typed position.
bool IsTypingKey(int code)
{
    return (code >= '0' && code <= '9') || code == '.' || code == ',' || code == '-' || code == WXK_BACK ||
           code == WXK_DELETE || code == WXK_HOME || code == WXK_END;
}

}  // namespace

JogPositionField::JogPositionField(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                                   const wxSize& size, long style, const wxValidator& validator,
                                   const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style, validator, name)
{
}

int JogPositionField::Axis() const
{
    JogDialogBase* d = Dialog();
    return d && d->FieldId(1) == GetId() ? 1 : 0;
}

bool JogPositionField::IsTyping() const
{
    JogDialogBase* d = Dialog();
    if (!d)
        return false;
    const double shown = Axis() == 0 ? d->GetJogX() : d->GetJogY();
    return GetValue() != LengthText(d->GetDocument(), shown);
}

bool JogPositionField::CommitTyping()
{
    JogDialogBase* d = Dialog();
    if (!d || !IsTyping())
        return false;
    double typed = 0;
    if (!marksetup::ParseNumber(std::string(GetValue().utf8_str()), &typed)) {
        d->ShowPosition();
        const wxString unit = d->GetDocument() ? d->GetDocument()->GetUnitName() : wxString("mm");
        wxMessageBox("Type the position as a number in " + unit + ", for example 22.5.", "Jog",
                     wxOK | wxICON_WARNING, d);
        return false;
    }
    double mm = ReadLengthText(d->GetDocument(), this);
    // The media's end typed as the field shows it (rounded in inch) is the end.
    const double limit = d->PositionLimit(Axis());
    if (mm > limit && LengthText(d->GetDocument(), mm) == LengthText(d->GetDocument(), limit))
        mm = limit;
    if (mm < 0 || mm > limit) {
        d->ShowPosition();
        cDocument* doc = d->GetDocument();
        wxMessageBox(wxString::Format("Type a position on the media: from 0 up to %s %s.", LengthText(doc, limit),
                                      doc ? doc->GetUnitName() : wxString("mm")),
                     "Jog", wxOK | wxICON_WARNING, d);
        return false;
    }
    d->TypePosition(Axis(), mm);
    return true;
}

void JogPositionField::OnKeyDown(wxKeyEvent& event)
{
    step = jog::ModeStep(Mode());
    JogDialogBase* d = Dialog();
    if (!d)
        return;
    const int code = event.GetKeyCode();
    if (IsTypingKey(code) && !event.AltDown()) {
        event.Skip();   // the field takes the character
        return;
    }
    if (code == WXK_TAB) {
        event.Skip();   // the focus moves on; leaving the field sends what was typed
        return;
    }
    if (code == WXK_ESCAPE) {
        if (IsTyping())
            d->ShowPosition();
        else
            event.Skip();   // the dialog decides
        return;
    }
    if (IsAcceptKey(code)) {
        // Enter after typing sends the typed position; Enter on a shown position closes.
        if (IsTyping())
            CommitTyping();
        else
            d->AcceptFromField();
        return;
    }
    const double s = jog::KeyStep(Mode(), event.ShiftDown(), event.ControlDown() || event.RawControlDown(),
                                  event.AltDown());
    const jog::Arrow arrow = jog::ArrowOfKey(code);
    if (arrow != jog::Arrow::None) {
        // An arrow moves on from what was typed.
        if (IsTyping() && !CommitTyping())
            return;
        d->ApplyArrow(arrow, s);
        d->MoveHead();
    } else if (HeadOnEveryKey()) {
        d->MoveHead();
    }
    // Consumed: other keys never edit the field.
}

void JogPositionField::OnKeyUp(wxKeyEvent& event)
{
    step = jog::ModeStep(Mode());
    if (jog::IsModeKey(event.GetKeyCode())) {
        CycleMode();
        step = jog::ModeStep(Mode());
    }
    if (IsTypingKey(event.GetKeyCode()))
        event.Skip();
}

void JogPositionField::OnKillFocus(wxFocusEvent& event)
{
    // A message box must not open inside the focus change.
    if (IsTyping())
        CallAfter([this] { CommitTyping(); });
    event.Skip();
}

bool JogPositionField::IsAcceptKey(int keyCode) const
{
    return keyCode == WXK_RETURN || keyCode == WXK_NUMPAD_ENTER;
}

MyJogTextCtrl::MyJogTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                             const wxSize& size, long style, const wxValidator& validator, const wxString& name,
                             cDocument* doc)
    : JogPositionField(parent, id, value, pos, size, style, validator, name), document(doc)
{
}

// ==== JogArrowButton ================================================================================

JogArrowButton::JogArrowButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                               const wxSize& size, long style, const wxValidator& validator, const wxString& name,
                               int timerId)
    : wxBitmapButton(parent, id, bitmap, pos, size, style, validator, name)
{
    repeatTimer = new wxTimer(this, timerId);
    Bind(wxEVT_LEFT_DOWN, &JogArrowButton::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &JogArrowButton::OnMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &JogArrowButton::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &JogArrowButton::OnCaptureLost, this);
    Bind(wxEVT_KILL_FOCUS, &JogArrowButton::OnKillFocus, this);
    Bind(wxEVT_TIMER, &JogArrowButton::OnRepeatTimer, this, timerId);
}

JogArrowButton::~JogArrowButton()
{
    repeatTimer->Stop();
    delete repeatTimer;
}

void JogArrowButton::StartHold()
{
    if (!Dialog())
        return;
    ramp.Press(Now());
    repeatTimer->Start(jog::Ramp::kTickMs);
}

void JogArrowButton::EndHold()
{
    bool wasHeld = ramp.IsPressed();
    repeatTimer->Stop();
    ramp.Release();
    if (!wasHeld)
        return;
    JogDialogBase* d = Dialog();
    if (!d)
        return;
    if (wxWindow* x = wxWindow::FindWindowById(d->FieldId(0)))
        x->SetFocus();
    // Even a short click puts the head where the fields show.
    d->MoveHead();
}

void JogArrowButton::OnMouse(wxMouseEvent& event)
{
    // The toolkit's own button keeps the pointer while it is pressed (its look and click stay as
    // they are): the release comes here. Nothing else takes the pointer, so nothing can keep it.
    if (Dialog()) {
        if (event.LeftDown())
            StartHold();
        else if ((event.LeftUp() || event.Leaving()) && ramp.IsPressed())
            EndHold();
    }
    event.Skip();
}

void JogArrowButton::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    EndHold();
}

void JogArrowButton::OnKillFocus(wxFocusEvent& event)
{
    EndHold();
    event.Skip();
}

void JogArrowButton::OnRepeatTimer(wxTimerEvent&)
{
    JogDialogBase* d = Dialog();
    if (!d || !IsEnabled() || d->CutterFailed()) {
        // Nothing to move: the ramp must not grow on its own.
        repeatTimer->Stop();
        ramp.Release();
        return;
    }
    // The pointer as it is now: a release or a leave whose event has not come (or went to
    // another window) ends the hold all the same.
    const bool down = wxGetMouseState().LeftIsDown();
    const bool onArrow = GetScreenRect().Contains(wxGetMousePosition());
    if (!jog::HoldGoesOn(down, onArrow, true)) {
        EndHold();
        return;
    }
    const int64_t now = Now();
    double s = ramp.Advance(now);
    if (s > 0 && !jog::HoldGoesOn(down, onArrow, d->ApplyArrow(ArrowOfButton(), s))) {
        // The head is at the media's end (or at 0): the hold ends there.
        EndHold();
        return;
    }
    if (HeadOnEveryTick() ? s > 0 : ramp.HeadDue(now))
        d->MoveHead();
}

MyBitmapButton::MyBitmapButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                               const wxSize& size, long style, const wxValidator& validator, const wxString& name,
                               cDocument* doc)
    : JogArrowButton(parent, id, bitmap, pos, size, style, validator, name, ID_JOG_REPEAT_TIMER), document(doc)
{
}

// ==== the command ===================================================================================

int RunJogDialog(cDocument* doc)
{
    // A jog that cannot reach the cutter moves nothing: the user hears why instead of a dialog.
    if (RefusedWithoutPort(DialogParent(doc), "The media offset was not changed."))
        return 0;
    cMainFrameLink* frame = doc ? doc->GetMainFrame() : nullptr;
    if (frame)
        frame->SaveFrameSettings();
    int result;
    double x = 0, y = 0;
    bool stored = false, rotate90 = false;
    {
        std::unique_ptr<Jog> dialog(new Jog(DialogParent(doc), -1, "Jog", wxDefaultPosition, wxDefaultSize,
                                            wxCAPTION, doc, true, nullptr));
        result = dialog->ShowModal();
        dialog->EndModal(result);
        stored = dialog->StoredOffset(&x, &y);
        rotate90 = dialog->IsRotated90();
    }
    if (doc && stored)
        doc->SetMediaOffset(x, y, rotate90);
    if (frame) {
        frame->LoadFrameSettings();
        frame->RefreshPanel();
    }
    if (wxWindow* area = wxWindow::FindWindowById(13040))
        area->SetFocus();
    return result;
}
