#include "frame/cGui.h"
#include "frame/GtkCalls.h"
#include "fileio/SavedFile.h"
#include "cutting/UnusedMedia.h"
#include "device/cPort.h"
#include "dialogs/DialogPattern.h"
#include "frame/ColorToolBar.h"
#include "frame/FrameAuiManager.h"
#include "workarea/ovWorkArea.h"
#include "device/cPlotter.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "fileio/cOpenRequests.h"
#include "fileio/cProgress.h"
#include "settings/cXmlStore.h"
#include "window/ColourBarModel.h"
#include "window/MenuModel.h"
#include "window/PanelModel.h"
#include "dialogs/settings/dlgplotter.h"

#include <wx/app.h>
#include <wx/thread.h>
#include <wx/config.h>

#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdlg.h>
#include <wx/html/helpfrm.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/progdlg.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/menu.h>

#include <functional>
#include <future>

const char* const kEditionText = "Orvane Tessaline 1";

wxBEGIN_EVENT_TABLE(cGui, wxFrame)
    EVT_MENU(ID_OPEN, cGui::OnOpen)
    EVT_MENU(ID_QUIT, cGui::OnQuit)
    EVT_MENU(wxID_EXIT, cGui::OnQuit)
    EVT_MENU(ID_HELP, cGui::OnHelp)
    EVT_MENU(ID_CUTTER_SETTINGS, cGui::OnCutterSettings)
    EVT_MENU(ID_RECENT1, cGui::OnRecentFile)
    EVT_MENU_RANGE(1402, 1405, cGui::OnRecentFile)
    EVT_MENU_RANGE(ID_TOOL_SELECT, ID_TOOL_SPECIAL, cGui::OnToolMode)
    EVT_MENU_RANGE(ID_COLOUR_BUTTON, ID_COLOUR_BUTTON_LAST, cGui::OnColorButton)
    EVT_MENU(ID_COLOUR_UP, cGui::OnColorBarScroll)
    EVT_MENU(ID_COLOUR_DOWN, cGui::OnColorBarScroll)
    EVT_MENU(ID_ALLCOLOURS, cGui::OnColorButtonsReset)
    EVT_MENU(ID_FITAREA, cGui::OnFitAreaToggle)
    EVT_MENU(ID_SHOWFILL, cGui::OnWireframeToggle)
    EVT_BUTTON(ID_UNITS, cGui::OnUnits)
    EVT_BUTTON(10059, cGui::OnCutterSettings)
    EVT_RADIOBUTTON(10036, cGui::OnSizeModeRadio)
    EVT_RADIOBUTTON(10037, cGui::OnSizeModeRadio)
    EVT_RADIOBUTTON(10038, cGui::OnSizeModeRadio)
    EVT_RADIOBUTTON(10046, cGui::OnPanelRadioB)
    EVT_RADIOBUTTON(10047, cGui::OnPanelRadioB)
    EVT_CHECKBOX(10048, cGui::OnPanelRadioB)
    EVT_RADIOBUTTON(10055, cGui::OnPanelRadioA)
    EVT_RADIOBUTTON(10056, cGui::OnPanelRadioA)
    EVT_CHECKBOX(10057, cGui::OnPanelRadioA)
    EVT_TEXT(10034, cGui::OnSizeFieldChanged)
    EVT_TEXT(10035, cGui::OnSizeFieldChanged)
    EVT_TEXT_ENTER(10034, cGui::OnSizeFieldEnter)
    EVT_TEXT_ENTER(10035, cGui::OnSizeFieldEnter)
    EVT_TEXT(10044, cGui::OnPanelFieldChangedB)
    EVT_TEXT(10045, cGui::OnPanelFieldChangedB)
    EVT_TEXT_ENTER(10044, cGui::OnPanelFieldEnterB)
    EVT_TEXT_ENTER(10045, cGui::OnPanelFieldEnterB)
    EVT_TEXT_ENTER(10053, cGui::OnPanelFieldEnterA)
    EVT_TEXT_ENTER(10054, cGui::OnPanelFieldEnterA)
    EVT_TEXT_ENTER(10060, cGui::OnRollSizeEnter)
    EVT_TEXT_ENTER(10061, cGui::OnRollSizeEnter)
    EVT_MAXIMIZE(cGui::OnFrameMaximize)
    EVT_CLOSE(cGui::OnClose)
wxEND_EVENT_TABLE()

bool DnDFile::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names)
{
    if (!names.empty() && frame && frame->GetDocument())
        frame->GetDocument()->OpenFile(names[0]);
    return true;
}

cGui::cGui(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
           long style, cDocument* d)
    : doc(d)
{
    doc->SetMainFrame(this);
    LoadFrameSettings();
    LoadDocumentLocks();
    ReadPlotterLimits();
    auiManager = new cFrameAuiManager(nullptr, wxAUI_MGR_DEFAULT);
    CreateFrame(parent, id, title, pos, size, style);
    BindFrameCommands();
    ApplyLayout();
}

bool cGui::CreateFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
{
    Create(parent, id, title, pos, size, style, "frame");
    BuildLayout();
    wxBitmap knife = doc->LoadResourceBitmap(wxString(), "knife.png");
    if (knife.IsOk()) {
        wxIcon icon;
        icon.CopyFromBitmap(knife);
        SetIcon(icon);
    }
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void cGui::BuildLayout()
{
    auiManager->SetManagedWindow(this);
    menuBar = nullptr;
    BuildMenuBar();

    wxStatusBar* status = new wxStatusBar(this, ID_STATUSBAR, wxSTB_SIZEGRIP, "statusBar");
    status->SetFieldsCount(2);
    SetStatusBar(status);

    workArea = new ovWorkArea(this, ID_WORKAREA, wxDefaultPosition, wxSize(-1, -1),
                              wxVSCROLL | wxHSCROLL | wxBORDER_STATIC | wxWANTS_CHARS, doc);
    // Keys typed on the work area go to the shortcut table; the modifier flags follow every key.
    workArea->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        WorkAreaKeyDown(e.GetKeyCode(), e.ShiftDown(), e.ControlDown() || e.CmdDown());
        e.Skip();  // the work area's own gesture state follows the modifiers too
    });
    workArea->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
        WorkAreaKeyUp(e.ShiftDown(), e.ControlDown() || e.CmdDown());
        e.Skip();
    });
    BuildSidePanel();
    contextToolBar = new wxAuiToolBar(this, ID_CONTEXTBAR, wxDefaultPosition, wxDefaultSize, wxAUI_TB_NO_AUTORESIZE);
    colorToolBar = new ColorToolBar(this, ID_COLOURBAR, wxDefaultPosition, wxDefaultSize, wxAUI_TB_VERTICAL,
                                    orvane::kColourButtonSize);

    if (wxWindow* picture = FindWindowById(10064, this))
        picture->Bind(wxEVT_LEFT_UP, &cGui::OnCutterBitmapClick, this);
    for (int field : {10034, 10035, 10053, 10054, 10061, 10060, 10044, 10045})
        if (wxWindow* w = FindWindowById(field, this))
            w->Bind(wxEVT_KEY_DOWN, &cGui::OnFrameKeyDown, this);
    for (const auto& pair : orvane::kPanelFieldPairs) {
        WatchPanelField(pair[0], pair[1]);
        WatchPanelField(pair[1], pair[0]);
    }
    Bind(wxEVT_SIZE, &cGui::OnFrameSize, this);

    mainToolBar = BuildMainToolBar();
    toolsToolBar = BuildToolsToolBar();

    if (sidePanel->GetSizer())
        sidePanel->GetSizer()->SetSizeHints(sidePanel);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);

    auto toolbarPane = [] { return wxAuiPaneInfo().ToolbarPane().Caption(wxString()); };
    auiManager->AddPane(mainToolBar, toolbarPane().Name("top").Top().Position(0).PaneBorder(false)
                        .BestSize(320, 43).MinSize(320, 43).MaxSize(320, 43).Fixed().CloseButton(false)
                        .TopDockable(false).BottomDockable(false).LeftDockable(false).RightDockable(false));
    auiManager->AddPane(contextToolBar, toolbarPane().Name("float").Bottom().Position(40).PaneBorder(false)
                        .BestSize(460, 43).Fixed().CloseButton(false).TopDockable(false).BottomDockable(false)
                        .LeftDockable(false).RightDockable(false).Gripper(false));
    auiManager->AddPane(toolsToolBar, toolbarPane().Name("main").Left().Fixed().CloseButton(false)
                        .TopDockable(false).BottomDockable(false).LeftDockable(true).RightDockable(true)
                        .Gripper(false));
    auiManager->AddPane(colorToolBar, toolbarPane().Name("color").Right().PaneBorder(false).Fixed()
                        .CloseButton(false).TopDockable(false).BottomDockable(false).LeftDockable(true)
                        .RightDockable(true).Gripper(false));
    auiManager->AddPane(sidePanel, wxAuiPaneInfo().Name("panel").Top().Layer(0).Caption(wxString())
                        .PaneBorder(false).CaptionVisible(false).Resizable().CloseButton(false));
    auiManager->AddPane(workArea, wxAuiPaneInfo().Name("workarea").Centre().Caption(wxString())
                        .CaptionVisible(false).PaneBorder(false).CloseButton(false).MaximizeButton(false));

    workArea->SetDropTarget(new DnDFile(this));
    // A tool bar used with the mouse gives the keyboard back to the work area once its command is
    // done, so the shortcut keys reach the drawing and not a side-panel field.
    for (wxWindow* bar : {static_cast<wxWindow*>(mainToolBar), static_cast<wxWindow*>(toolsToolBar),
                          static_cast<wxWindow*>(contextToolBar), static_cast<wxWindow*>(colorToolBar)})
        bar->Bind(wxEVT_TOOL, [this](wxCommandEvent& e) {
            e.Skip();
            // A command that brought a window forward (the preview) leaves the keyboard with it:
            // taking it back would put the main window over the window the user asked for.
            const uint64_t shownBefore = windowsBroughtForward;
            CallAfter([this, shownBefore] {
                if (workArea && windowsBroughtForward == shownBefore)
                    workArea->SetFocus();
            });
        });
    SetPanelTexts();
}

void cGui::ApplyLayout()
{
    wxLogNull quiet;
    // Only a layout string the manager itself wrote is loaded; anything else changes nothing.
    if (defaultLayout.StartsWith("layout2|"))
        auiManager->LoadPerspective(defaultLayout, true);
    if (sidePanel->GetSizer())
        sidePanel->GetSizer()->SetSizeHints(sidePanel);
    wxAuiPaneInfo& panel = auiManager->GetPane("panel");
    panel.MinSize(sidePanel->GetSize()).BestSize(sidePanel->GetSize());
    int h = toolsToolBar->GetSize().y;
    toolsToolBar->SetSize(wxSize(43, h));
    auiManager->GetPane("main").BestSize(toolsToolBar->GetSize()).MinSize(toolsToolBar->GetSize());
    colorToolBar->SetSize(wxSize(43, h));
    auiManager->GetPane("color").BestSize(colorToolBar->GetSize()).MinSize(colorToolBar->GetSize());
    auiManager->SetFlags(auiManager->GetFlags() | wxAUI_MGR_TRANSPARENT_DRAG | wxAUI_MGR_TRANSPARENT_HINT);
    auiManager->Update();
    RefreshAll();
}

void cGui::ResetLayout()
{
    defaultLayout = auiManager->SavePerspective();
    if (sidePanel->GetSizer())
        sidePanel->GetSizer()->SetSizeHints(sidePanel);
    auiManager->GetPane("panel").MinSize(sidePanel->GetSize()).BestSize(sidePanel->GetSize());
    wxLogNull quiet;
    if (layoutPerspective.StartsWith("layout2|"))
        auiManager->LoadPerspective(layoutPerspective, true);
}

cGui::~cGui()
{
    if (wxWindow* preview = FindWindowById(ID_PREVIEWWINDOW)) {
        preview->Close(false);
        delete preview;
    }
    // The document outlives the frame; it must not call into a destroyed window.
    if (doc && doc->GetMainFrame() == this)
        doc->SetMainFrame(nullptr);
    DeleteRetiredMenuBars();
    // The help window is our child and dies with us; close it first so that it lets go of the
    // controller's book data before that data goes.
    if (helpController && helpController->GetFrame())
        helpController->GetFrame()->Close(true);
    delete helpController;
    if (progress)
        progress->Destroy();
    if (auiManager) {
        auiManager->UnInit();
        delete auiManager;
    }
}

void cGui::RefreshAll()
{
    if (refreshSuppressed)
        return;
    RefreshPanel();
    if (sidePanel)
        sidePanel->Refresh(true);
    if (IsShown()) {
        wxSizeEvent size(GetSize(), GetId());
        size.SetEventObject(this);
        GetEventHandler()->ProcessEvent(size);
    }
    if (workArea) {
        workArea->Refresh();
        workArea->SetFocus();
    }
}

void cGui::RefreshWorkArea()
{
    if (workArea)
        workArea->SetFocus();
}

wxPoint cGui::StoreDialogPosition()
{
    return ::StoreDialogPosition();
}

bool cGui::HasFocusById(wxWindow*, int id)
{
    wxWindow* w = wxWindow::FindWindowById(id);
    return w && wxWindow::FindFocus() == w;
}

void cGui::UpdateTitle()
{
    wxString title = kEditionText;
    wxString file = doc->GetFileName();
    if (!file.Contains("ov.ai"))
        title += " - " + file;
    SetTitle(title);
    // With the USB device a job took, which the port name alone does not tell.
    wxString usb = cPort::UsbDeviceInUse(portName, &usbDeviceShown);
    if (wxStatusBar* status = dynamic_cast<wxStatusBar*>(FindWindowById(ID_STATUSBAR, this)))
        status->SetStatusText(manufacturer + " - " + plotterName + " @ " + (noPort ? wxString("no port") : portName) +
                                  (usb.empty() ? "" : " - " + usb),
                              0);
}

void cGui::OnFrameSize(wxSizeEvent& event)
{
    if (!FindWindowById(ID_WORKAREA, this))
        return;
    if (ovWorkArea* area = dynamic_cast<ovWorkArea*>(workArea))
        area->ResetOverlay();
    doc->ComputeScale(2);
    int old = doc->colourRows;
    int rows = orvane::ColourBarRows(ColourBarRoom());
    doc->colourRows = rows;
    // Rebuilt when the colours do not all fit now, and also when they did not before: a bar that
    // was too short while a file was read then shows its colours once it has its height.
    int count = doc->GetColourCount();
    if (rows != old && (count + 2 > rows || count >= old)) {
        colorBarFirstRow = 0;
        BuildColorBar();
    }
    workArea->Refresh(true);
    workArea->SetFocus();
    (void)event;
}

void cGui::OnFrameMaximize(wxMaximizeEvent& event)
{
    doc->colourRows = orvane::ColourBarRows(ColourBarRoom());
    BuildColorBar();
    if (workArea)
        workArea->SetFocus();
    event.Skip();
}

void cGui::OnCutterBitmapClick(wxMouseEvent& event)
{
    if (event.GetId() == 10064)
        ProcessCommand(ID_CUTTER_SETTINGS);
    event.Skip();
}

void cGui::ResetToolMode()
{
    SelectToolMode(0);
}

void cGui::RotateDocument()
{
    if (doc->GetColourCount() <= 0)
        return;
    doc->RotateQuarterCommand();
    RefreshAll();
}

void cGui::StoreDragPoints(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    dragPoints[0] = x0;
    dragPoints[1] = y0;
    dragPoints[2] = x1;
    dragPoints[3] = y1;
    if (ovWorkArea* area = dynamic_cast<ovWorkArea*>(workArea))
        area->SetDragCoords(x0, y0, x1, y1);
}

void cGui::ResetOverlayColours()
{
    if (ovWorkArea* area = dynamic_cast<ovWorkArea*>(workArea))
        area->ResetOverlayColours();
    if (workArea)
        workArea->Refresh();
}

bool cGui::IsShiftHeld() const
{
    return shiftHeld != 0;
}

bool cGui::IsControlHeld() const
{
    return controlHeld != 0;
}

int64_t cGui::FlipY(int64_t y) const
{
    ovWorkArea* area = dynamic_cast<ovWorkArea*>(workArea);
    return area ? area->FlipY(double(y)) : y;
}

void cGui::GetViewRect(int64_t r[4])
{
    wxSize s = workArea ? workArea->GetClientSize() : wxSize(0, 0);
    r[0] = 0;
    r[1] = 0;
    r[2] = s.x;
    r[3] = s.y;
}

void cGui::OnRecentFile(wxCommandEvent& event)
{
    int i = event.GetId() == ID_RECENT1 ? 0 : event.GetId() - 1401;
    if (i < 0 || i > 4)
        return;
    wxString path = doc->recFile[i];
    // The menu is rebuilt by the opening; let this handler end first.
    doc->QueueOpen(true);
    CallAfter([this, path] {
        doc->QueueOpen(false);
        OpenRecentFile(*doc, path);
    });
}

void cGui::OnHelp(wxCommandEvent&)
{
    ShowHelp(wxString());
}

void cGui::OnUnits(wxCommandEvent&)
{
    static const int decimals[3] = {2, 3, 4};
    int u = doc->GetUnit();
    u = (u >= 0 && u < 2) ? u + 1 : 0;
    doc->SetUnit(u);
    doc->decimals = decimals[u];
    // The unit is a preference: the preferences show it, and a later start opens in it.
    if (!SaveDialogSettings([u](cXmlStore& st) { st.SetInt("MetricsType", u); }))
        ShowSettingsNotStored(this);
    SetLabelById(this, ID_UNITS, doc->GetUnitName());
    RefreshPanel();
    // The context bar shows the mark size in the unit too.
    BuildContextToolBar(toolMode);
    RefreshAll();
}
void cGui::ShowMessage(long n)
{
    ShowMessageText(doc->GetText(n), "Orvane");
}

namespace {

// Windows belong to the GUI thread. A cut job's worker that needs an answer hands the box over
// and waits; the GUI thread keeps running its event loop while a worker runs.
void OnGuiThread(const std::function<void()>& show)
{
    if (wxThread::IsMain() || !wxTheApp) {
        show();
        return;
    }
    std::promise<void> done;
    std::future<void> shown = done.get_future();
    wxTheApp->CallAfter([&show, &done] {
        show();
        done.set_value();
    });
    shown.wait();
}

}  // namespace

void cGui::ShowMessageText(const wxString& text, const wxString& caption)
{
    OnGuiThread([&] { wxMessageBox(text, caption, wxOK, this); });
}

bool cGui::AskYesNo(const wxString& text, const wxString& caption)
{
    bool yes = false;
    OnGuiThread([&] { yes = wxMessageBox(text, caption, wxYES_NO | wxICON_QUESTION, this) == wxYES; });
    return yes;
}

cMainFrameLink::EditsAnswer cGui::AskSaveEdits(const wxString& fileName)
{
    EditsAnswer answer = EditsAnswer::kCancel;
    OnGuiThread([&] {
        const wxString drawing = fileName.empty() ? wxString("the drawing") : "\"" + fileName + "\"";
        wxMessageDialog ask(this, "Save the changes to " + drawing + "?\n\nWhat you changed is lost if you do not save it.",
                            "Orvane", wxYES_NO | wxCANCEL | wxYES_DEFAULT | wxICON_WARNING);
        ask.SetYesNoCancelLabels("&Save", "Do&n't save", "&Cancel");
        switch (ask.ShowModal()) {
        case wxID_YES: answer = EditsAnswer::kSave; break;
        case wxID_NO: answer = EditsAnswer::kDontSave; break;
        default: answer = EditsAnswer::kCancel; break;
        }
    });
    return answer;
}

bool cGui::AskReplaceFile(const wxString& path, bool readOnly, bool changedElsewhere)
{
    bool replace = false;
    OnGuiThread([&] {
        const wxFileName file(path);
        const wxString folder = wxFileName(file.GetPath()).GetFullName();
        const wxString state = readOnly && changedElsewhere ? ", is read-only and was changed by another program since "
                                                              "it was opened or saved here"
                               : readOnly                   ? " and is read-only"
                               : changedElsewhere ? " and was changed by another program since it was opened or saved here"
                                                  : "";
        wxMessageDialog ask(this,
                            "A file named \"" + file.GetFullName() + "\" already exists" + state +
                                ". Do you want to replace it?",
                            "Orvane", wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING);
        wxString more = changedElsewhere ? "The file in \"" + folder +
                                               "\" now holds what another program wrote there. Replacing it will "
                                               "overwrite that with this drawing."
                        : readOnly ? "The file in \"" + folder + "\" is protected against changes. Replacing it will "
                                                                   "overwrite its contents; it stays read-only."
                                   : "The file already exists in \"" + folder +
                                         "\". Replacing it will overwrite its contents.";
        if (readOnly && changedElsewhere)
            more += " It stays read-only.";
        ask.SetExtendedMessage(more);
        ask.SetOKCancelLabels("&Replace", "&Cancel");
        replace = ask.ShowModal() == wxID_OK;
    });
    return replace;
}

bool cGui::ChooseColour(uint32_t initial, const uint32_t* custom, int customCount, uint32_t* chosen)
{
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(wxColour(initial & 0xff, (initial >> 8) & 0xff, (initial >> 16) & 0xff));
    for (int i = 0; i < customCount && i < 16; ++i)
        data.SetCustomColour(i, wxColour(custom[i] & 0xff, (custom[i] >> 8) & 0xff, (custom[i] >> 16) & 0xff));
    wxColourDialog dlg(this, &data);
    if (dlg.ShowModal() != wxID_OK)
        return false;
    wxColour c = dlg.GetColourData().GetColour();
    *chosen = uint32_t(c.Red()) | (uint32_t(c.Green()) << 8) | (uint32_t(c.Blue()) << 16);
    return true;
}

void cGui::ProgressStart(const wxString& title, const wxString& message, int maximum, bool canAbort,
                         bool ownTimeLeft)
{
    ProgressEnd();
    progressMax = maximum > 0 ? maximum : 1;
    long style = canAbort ? cProgress::kStyleCancellable : cProgress::kStylePlain;
    if (ownTimeLeft)
        style &= ~(wxPD_ESTIMATED_TIME | wxPD_REMAINING_TIME);
    progress = new wxProgressDialog(title, message, progressMax, this, style);
}

bool cGui::ProgressUpdate(int value, const wxString& message)
{
    if (!progress)
        return true;
    if (value < 0) value = 0;
    if (value > progressMax) value = progressMax;
    return progress->Update(value, message);
}

void cGui::ProgressPulse(const wxString& message)
{
    if (progress)
        progress->Pulse(message);
}

bool cGui::ProgressWasCancelled() const
{
    return progress && progress->WasCancelled();
}

void cGui::ProgressEnd()
{
    if (progress) {
        progress->Destroy();
        progress = nullptr;
    }
}

void cGui::RunEventLoopOnce()
{
    if (wxTheApp)
        wxTheApp->Yield(true);
}

namespace {

// A help controller whose window is open cannot simply be deleted: the window only goes at the
// next idle time and still draws from the controller's book data until then. Close the window and
// delete the controller once the window is really gone.
void RetireHelpController(wxHtmlHelpController* controller)
{
    if (!controller)
        return;
    wxWindow* window = controller->GetFrame();
    if (!window) {
        delete controller;
        return;
    }
    window->Bind(wxEVT_DESTROY, [controller, window](wxWindowDestroyEvent& e) {
        e.Skip();
        if (e.GetEventObject() == window && wxTheApp)
            wxTheApp->CallAfter([controller] { delete controller; });
    });
    window->Close(true);
}

} // namespace

void cGui::LoadHelp()
{
    wxString bundle = doc->GetBundlePath();
    wxString pkg = (bundle.empty() ? cXmlStore::GetResourcesDir() : bundle + "/Resources") + "/res.pkg";
    wxString wanted = pkg + "#zip:help/" + doc->GetLanguageFileName() + "_mac.htb";
    // The book in use stays open (with its window) until the language or the resources change.
    if (helpController && wanted == helpBookWanted)
        return;
    RetireHelpController(helpController);
    helpBookWanted = wanted;
    helpController = new wxHtmlHelpController(wxHF_DEFAULT_STYLE, this);
    helpController->UseConfig(wxConfigBase::Get(), wxString());
    helpController->SetTempDir(wxString());
    wxLogNull quiet;
    helpBook = wanted;
    if (helpController->AddBook(helpBook, false))
        return;
    helpBook = pkg + "#zip:help/English_mac.htb";
    if (!helpController->AddBook(helpBook, false))
        helpBook.clear();
}

void cGui::ShowHelp(const wxString& topic)
{
    LoadHelp();
    if (topic.empty())
        helpController->DisplayContents();
    else
        helpController->Display(topic);
    if (wxWindow* w = helpController->GetFrame())
        w->SetFocus();
    else if (wxWindow* d = helpController->GetDialog())
        d->SetFocus();
}

void cGui::LoadFrameSettings()
{
    wxLogNull quiet;
    cXmlStore st;
    bool defaults = st.OpenConfig();
    st.GetInt("Rotate90", &rotate90);
    st.GetString("LayoutPerspective", &layoutPerspective);
    st.GetDouble("LaserXOffset", &laserXOffset);
    st.GetDouble("LaserYOffset", &laserYOffset);
    st.GetString("PlotterName", &plotterName);
    st.GetString("Manufacturer", &manufacturer);
    // An empty port is a port too: the status line must not keep naming the one before it.
    portName = st.GetValue("PortName");
    {
        int32_t type = cPort::kNone;
        st.GetInt("DeviceType", &type);
        noPort = cPort::NoPort(type, portName, st.GetValue("TcpIp"));
    }
    st.GetBool("showWireframe", &showWireframe);
    st.GetLong("XPos", &xPos);
    st.GetLong("YPos", &yPos);
    st.GetLong("XSize", &xSize);
    st.GetLong("YSize", &ySize);
    wxString markSize = st.GetValue("PassMarkSize");
    if (!markSize.empty() && doc->GetRegMarks()) {
        double m = doc->GetRegMarks()->GetMarkSize();
        st.GetDouble("PassMarkSize", &m);
        doc->GetRegMarks()->SetMarkSize(m);
    }
    st.CloseConfig(defaults, true);
    // Where the unused media begins, as this session knows it (kept when it could not be stored).
    const UnusedMedia media = UnusedMedia::Stored();
    folieOffsetX = media.along;
    folieOffsetY = media.across;
    doc->SetCuttingWidth(cutterMaxWidth, rotate90 != 0);
    // The constructor reads before the window exists; start-up reports once it does.
    if (GetHandle())
        doc->ReportSettingsRepair();
}

void cGui::LoadDocumentLocks()
{
    // Read once: from then on the side panel and the tile dialog keep them in the document, and a
    // reload of the frame's keys after a dialog or a cut must not undo what the user set.
    wxLogNull quiet;
    cXmlStore st;
    bool defaults = st.OpenConfig();
    st.GetBool("LockedTilesize", &doc->lockedTilesize);
    st.GetBool("UseSignModules", &doc->useSignModules);
    st.CloseConfig(defaults, false);
}

void cGui::SaveFrameSettings()
{
    wxLogNull quiet;
    cXmlStore st;
    if (!st.OpenConfigForUpdate())
        return;
    st.SetString("LayoutPerspective", layoutPerspective);
    st.SetBool("showWireframe", showWireframe != 0);
    // The media offset is not the frame's to write: jobs and procedures move it while the frame
    // shows it (UnusedMedia).
    st.SetLong("XPos", xPos);
    st.SetLong("YPos", yPos);
    st.SetLong("XSize", xSize);
    st.SetLong("YSize", ySize);
    if (doc->GetRegMarks())
        st.SetDouble("PassMarkSize", doc->GetRegMarks()->GetMarkSize());
    st.SaveConfig();
}

void cGui::ReadPlotterLimits()
{
    cPlotter plotter(doc);
    plotter.LoadDriverDefinition(manufacturer, plotterName);
    cutterSupported = plotter.IsSupported() ? 1 : 0;
    mediaSizeReadable = plotter.CanPollMediaSize() ? 1 : 0;
    cutterMaxLength = plotter.GetMaxLength();
    cutterMaxWidth = plotter.GetMaxWidth();
    doc->SetCuttingWidth(cutterMaxWidth, rotate90 != 0);
}

void cGui::OnCutterSettings(wxCommandEvent&)
{
    SaveFrameSettings();
    const int32_t rotateBefore = rotate90;
    // The first cutter chosen (at the first start) is a new model as much as one picked later: the
    // media out of the box is what it cuts.
    const bool noModelBefore = manufacturer.empty() || plotterName.empty();
    const int r = RunCutterDialog(doc);
    // Another cutter may have taken the roll on, with the page feeds of the last one counted in the
    // offset along.
    LoadFrameSettings();
    ReadPlotterLimits();
    const bool newModel = r == 2 || (r != 0 && noModelBefore && !manufacturer.empty() && !plotterName.empty());
    // The media follows the cutter as the dialog stored it; the tiles of every colour combination
    // follow the media.
    if (newModel || (rotate90 != 0) != (rotateBefore != 0)) {
        doc->FollowSettings([&] {
            doc->FollowCutter(newModel, cutterMaxLength, cutterMaxWidth, rotateBefore != 0, rotate90 != 0);
        });
        RefreshPanel();
    }
    UpdateTitle();
    // Rebuilt once this menu handler has returned.
    CallAfter([this] {
        BuildMenuBar();
        RefreshAll();
    });
}

void cGui::OnOpen(wxCommandEvent&)
{
    wxString path = doc->OpenFileDialog(orvane::OpenFileWildcard());
    if (path.empty())
        return;
    // Opened once this handler has ended; a file handed over meanwhile opens after it.
    doc->QueueOpen(true);
    CallAfter([this, path] {
        doc->QueueOpen(false);
        doc->OpenFile(path);
    });
}

void cGui::OnQuit(wxCommandEvent&)
{
    Close(false);
}

void cGui::StoreGeometry()
{
    wxRect r = GetRect();
    xPos = r.x;
    yPos = r.y;
    xSize = r.width;
    ySize = r.height;
    if (auiManager)
        layoutPerspective = auiManager->SavePerspective();
}

void cGui::OnClose(wxCloseEvent& event)
{
    if (closing)
        return;
    // Quit and the close box end the program only once the user's changes are saved or given up.
    if (event.CanVeto() && !doc->ConfirmDropEdits()) {
        event.Veto();
        return;
    }
    // A file handed over while the question stood was taken: it is opened instead of ending the
    // program, over the drawing whose changes the user has just saved or given up. Given up, they
    // are not asked about again for it; but when it does not open, the drawing is still the changed
    // one, and the next Quit asks.
    // (The files are opened after this handler has returned.)
    if (event.CanVeto() && stayForWaitingFiles && stayForWaitingFiles()) {
        doc->GiveUpEdits();
        event.Veto();
        return;
    }
    closing = true;
    StoreGeometry();
    SaveFrameSettings();
    if (auiManager) {
        auiManager->UnInit();
        delete auiManager;
        auiManager = nullptr;
    }
    Destroy();
}

wxString cGui::FileDialog(bool save, const wxString& folder, const wxString& file, const wxString& wildcard,
                          int* filterIndex)
{
    long style = save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : wxFD_OPEN;
    // The toolkit takes the folder and the name apart and refuses a name that holds a folder.
    wxString startFolder = folder, startName = file;
    if (startName.Contains(wxFileName::GetPathSeparator())) {
        const wxFileName named(startName);
        if (startFolder.empty())
            startFolder = named.GetPath();
        startName = named.GetFullName();
    }
    wxFileDialog dlg(this, wxString(), startFolder, startName, wildcard, style, wxDefaultPosition, wxDefaultSize,
                     "filedlg");
    // A read-only file: the program's own question says so, and is the only one asked.
    if (save)
        gtkcalls::LeaveReplaceQuestionTo(&dlg, [](const char* path) { return orvane::ReadOnlyFile(wxString(path, wxConvFile)); });
    // The kind picked in another dialog may be one this dialog does not list.
    wxArrayString descriptions, patterns;
    const int kinds = int(wxParseCommonDialogsFilter(wildcard, descriptions, patterns));
    if (filterIndex && *filterIndex >= 0 && *filterIndex < kinds)
        dlg.SetFilterIndex(*filterIndex);
    if (dlg.ShowModal() != wxID_OK)
        return wxString();
    if (filterIndex && gtkcalls::ShowsFileKind(&dlg))
        *filterIndex = dlg.GetFilterIndex();
    return dlg.GetPath();
}
