#include "dialogs/procedures/Jog.h"
#include "device/cPlotter.h"
#include "device/cPort.h"
#include "dialogs/DialogPattern.h"
#include "document/cDocument.h"
#include "document/cMainFrameLink.h"
#include "settings/cXmlStore.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/time.h>
#include <wx/utils.h>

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
    return Jog::clock ? Jog::clock() : int64_t(wxGetLocalTimeMillis().GetValue());
}

// Without the driver's jog timer, waiting moves (held back by the link's limit) go out on this
// shorter tick.
constexpr int kFlushTickMs = 25;
constexpr int kJogTimerMs = 200;

}  // namespace

std::function<int64_t()> Jog::clock;

// ==== Jog ===========================================================================================

wxIMPLEMENT_DYNAMIC_CLASS(Jog, wxDialog);

wxBEGIN_EVENT_TABLE(Jog, wxDialog)
    EVT_BUTTON(ID_JOG_OK, Jog::OnButton)
    EVT_BUTTON(ID_JOG_LEFT, Jog::OnButton)
    EVT_BUTTON(ID_JOG_RIGHT, Jog::OnButton)
    EVT_BUTTON(ID_JOG_UP, Jog::OnButton)
    EVT_BUTTON(ID_JOG_DOWN, Jog::OnButton)
    EVT_BUTTON(ID_JOG_ORIGIN, Jog::OnButton)
    EVT_TIMER(ID_JOG_TIMER, Jog::OnJogTimer)
wxEND_EVENT_TABLE()

Jog::Jog() = default;

Jog::Jog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
         long style, cDocument* doc, bool vinylOffset, cPlotter* plotter)
    : document(doc), vinylOffsetMode(vinylOffset), externalCutter(plotter != nullptr), cutter(plotter)
{
    currentJog = this;
    Create(parent, id, caption, pos, size, style);
}

Jog::~Jog()
{
    FinishJogging();
    if (!externalCutter && cutter) {
        cutter->SendAfterCut();
        cutter->FinishJob();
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
        cutter->BeginJob();
    }
    jog::Controller::Options options;
    options.useJogTimer = cutter->UseJogTimer();
    options.forceMove = ForceMove != 0;
    options.closeCommunication = CloseCommunication != 0;
    cPort* port = cutter->GetPort();
    options.minInterval =
        jog::MinMoveInterval(port ? port->GetDeviceType() : cPort::kNone, Baud, options.closeCommunication);
    controller = std::make_unique<jog::Controller>(jog::DeviceOf(cutter), options);
    CreateControls();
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
        st.GetInt("Baud", &Baud);
    });
}

bool Jog::SaveSettings()
{
    const double x = GetJogX(), y = GetJogY();
    return SaveDialogSettings([x, y](cXmlStore& st) {
        st.SetDouble("FolieOffsetX", x);
        st.SetDouble("FolieOffsetY", y);
    });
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
    column->Add(cross, 0, wxALIGN_CENTER | wxALL, 5);

    auto* fields = new wxFlexGridSizer(2, 2, 3, 3);
    fields->Add(new wxStaticText(page, wxID_STATIC, Text(document, 412)), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(new MyJogTextCtrl(page, ID_JOG_X, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, wxTextCtrlNameStr, document));
    fields->Add(new wxStaticText(page, wxID_STATIC, Text(document, 413)), 0, wxALIGN_CENTER_VERTICAL);
    auto* yField = new MyJogTextCtrl(page, ID_JOG_Y, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, wxTextCtrlNameStr, document);
    fields->Add(yField);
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

void Jog::ShowPosition()
{
    WriteLengthText(document, static_cast<wxTextCtrl*>(FindWindow(ID_JOG_X)), GetJogX());
    WriteLengthText(document, static_cast<wxTextCtrl*>(FindWindow(ID_JOG_Y)), GetJogY());
}

void Jog::ResetPosition()
{
    cutter->SendInitialise();
    controller->Reset(Now());
    ShowPosition();
    SetJogTimer(false);
}

void Jog::SetPosition(double x, double y)
{
    if (!controller)
        return;
    controller->SetPosition(x, y);
    ShowPosition();
    MoveHead();
}

void Jog::MoveHead()
{
    if (controller)
        controller->RequestMove(Now());
}

void Jog::SetJogTimer(bool stop)
{
    if (stop) {
        if (jogTimer) {
            jogTimer->Stop();
            delete jogTimer;
            jogTimer = nullptr;
        }
        return;
    }
    if (jogTimer)
        return;
    jogTimer = new wxTimer(this, ID_JOG_TIMER);
    jogTimer->Start(cutter && cutter->UseJogTimer() ? kJogTimerMs : kFlushTickMs);
}

void Jog::OnJogTimer(wxTimerEvent&)
{
    if (controller && !finished)
        controller->Tick(Now());
}

double Jog::GetJogX() const
{
    return controller ? controller->X() : 0.0;
}

double Jog::GetJogY() const
{
    return controller ? controller->Y() : 0.0;
}

bool Jog::IsRotated90() const
{
    return cutter && cutter->IsRotated90();
}

void Jog::ApplyArrow(jog::Arrow arrow, double s)
{
    if (!controller)
        return;
    double tileX = document ? document->segmSize[0] : 0.0;
    double tileY = document ? document->segmSize[1] : 0.0;
    controller->ApplyArrow(arrow, s, tileX, tileY);
    ShowPosition();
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

void Jog::FinishJogging()
{
    if (finished)
        return;
    finished = true;
    SetJogTimer(true);
    // The stored or handed-back position is where the head is.
    if (controller)
        controller->Flush();
    if (vinylOffsetMode && !SaveSettings())
        ShowSettingsNotStored(this);
}

void Jog::EndModal(int retCode)
{
    FinishJogging();
    if (IsModal())
        wxDialog::EndModal(retCode);
    else
        SetReturnCode(retCode);
}

void Jog::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == ID_JOG_OK)
        EndModal(1);
}

// ==== MyJogTextCtrl =================================================================================

wxBEGIN_EVENT_TABLE(MyJogTextCtrl, wxTextCtrl)
    EVT_KEY_UP(MyJogTextCtrl::OnKeyUp)
    EVT_KEY_DOWN(MyJogTextCtrl::OnKeyDown)
wxEND_EVENT_TABLE()

MyJogTextCtrl::MyJogTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                             const wxSize& size, long style, const wxValidator& validator, const wxString& name,
                             cDocument* doc)
    : wxTextCtrl(parent, id, value, pos, size, style, validator, name), document(doc)
{
}

void MyJogTextCtrl::OnKeyDown(wxKeyEvent& event)
{
    step = jog::ModeStep(mode);
    Jog* jogDialog = Jog::Current();
    if (!jogDialog)
        return;
    const int code = event.GetKeyCode();
    if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
        jogDialog->EndModal(1);
        return;
    }
    double s = jog::KeyStep(mode, event.ShiftDown(), event.ControlDown() || event.RawControlDown(),
                            event.AltDown());
    jog::Arrow arrow = jog::ArrowOfKey(code);
    if (arrow != jog::Arrow::None)
        jogDialog->ApplyArrow(arrow, s);
    // The head follows the fields; an unchanged position sends nothing.
    jogDialog->MoveHead();
    // Consumed: the fields only show the position.
}

void MyJogTextCtrl::OnKeyUp(wxKeyEvent& event)
{
    step = jog::ModeStep(mode);
    if (jog::IsModeKey(event.GetKeyCode()))
        mode = jog::NextMode(mode);
}

// ==== MyBitmapButton ================================================================================

wxBEGIN_EVENT_TABLE(MyBitmapButton, wxBitmapButton)
    EVT_MOUSE_EVENTS(MyBitmapButton::OnMouse)
    EVT_MOUSE_CAPTURE_LOST(MyBitmapButton::OnCaptureLost)
    EVT_TIMER(ID_JOG_REPEAT_TIMER, MyBitmapButton::OnRepeatTimer)
wxEND_EVENT_TABLE()

MyBitmapButton::MyBitmapButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                               const wxSize& size, long style, const wxValidator& validator, const wxString& name,
                               cDocument* doc)
    : wxBitmapButton(parent, id, bitmap, pos, size, style, validator, name), document(doc)
{
    repeatTimer = new wxTimer(this, ID_JOG_REPEAT_TIMER);
}

MyBitmapButton::~MyBitmapButton()
{
    repeatTimer->Stop();
    delete repeatTimer;
    if (HasCapture())
        ReleaseMouse();
}

void MyBitmapButton::StartHold()
{
    if (!Jog::Current())
        return;
    ramp.Press(Now());
    repeatTimer->Start(1);
}

void MyBitmapButton::EndHold()
{
    bool wasHeld = ramp.IsPressed();
    repeatTimer->Stop();
    ramp.Release();
    if (HasCapture())
        ReleaseMouse();
    if (!wasHeld)
        return;
    if (wxWindow* x = wxWindow::FindWindowById(ID_JOG_X))
        x->SetFocus();
    // Even a short click puts the head where the fields show.
    if (Jog* jogDialog = Jog::Current())
        jogDialog->MoveHead();
}

void MyBitmapButton::OnMouse(wxMouseEvent& event)
{
    if (Jog::Current()) {
        if (event.LeftDown()) {
            StartHold();
            // The release comes here even when it happens outside the button.
            if (ramp.IsPressed() && !HasCapture())
                CaptureMouse();
        } else if (event.LeftUp() && ramp.IsPressed()) {
            EndHold();
        }
    }
    event.Skip();
}

void MyBitmapButton::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    EndHold();
}

void MyBitmapButton::OnRepeatTimer(wxTimerEvent&)
{
    Jog* jogDialog = Jog::Current();
    if (!jogDialog || !IsEnabled()) {
        // Nothing to move: the ramp must not grow on its own.
        repeatTimer->Stop();
        ramp.Release();
        if (HasCapture())
            ReleaseMouse();
        return;
    }
    const int64_t now = Now();
    double s = ramp.Advance(now);
    if (s > 0)
        jogDialog->ApplyArrow(jog::ArrowOfButton(GetId()), s);
    if (ramp.HeadDue(now))
        jogDialog->MoveHead();
}

// ==== the command ===================================================================================

int RunJogDialog(cDocument* doc)
{
    cMainFrameLink* frame = doc ? doc->GetMainFrame() : nullptr;
    if (frame)
        frame->SaveFrameSettings();
    int result;
    double x = 0, y = 0;
    {
        std::unique_ptr<Jog> dialog(new Jog(DialogParent(doc), -1, "Jog", wxDefaultPosition, wxDefaultSize,
                                            wxCAPTION, doc, true, nullptr));
        result = dialog->ShowModal();
        x = dialog->GetJogX();
        y = dialog->GetJogY();
    }
    if (doc) {
        doc->folieOffset[0] = float(x);
        doc->folieOffset[1] = float(y);
    }
    if (frame) {
        frame->LoadFrameSettings();
        frame->RefreshPanel();
    }
    if (wxWindow* area = wxWindow::FindWindowById(13040))
        area->SetFocus();
    return result;
}
