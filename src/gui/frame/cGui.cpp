#include "frame/cGui.h"
#include "workarea/ovWorkArea.h"
#include "device/cPlotter.h"
#include "cutting/cRegMarks.h"
#include "fileio/cProgress.h"
#include "settings/cXmlStore.h"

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
#include <wx/panel.h>
#include <wx/progdlg.h>
#include <wx/statusbr.h>
#include <wx/menu.h>

#include <functional>
#include <future>

const char* const kEditionText = "Orvane Pro";

wxBEGIN_EVENT_TABLE(cGui, wxFrame)
    EVT_MENU(ID_OPEN, cGui::OnOpen)
    EVT_MENU(ID_QUIT, cGui::OnQuit)
    EVT_CLOSE(cGui::OnClose)
    EVT_CHAR_HOOK(cGui::OnKey)
wxEND_EVENT_TABLE()

cGui::cGui(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
           long style, cDocument* d)
    : doc(d)
{
    doc->SetMainFrame(this);
    LoadFrameSettings();
    ReadPlotterLimits();
    Create(parent, id, title, pos, size, style);
    SetName("cGui");

    auiManager = new wxAuiManager(this);
    CreateStatusBar(3, wxSTB_DEFAULT_STYLE, ID_STATUSBAR);
    workArea = new ovWorkArea(this, ID_WORKAREA, wxDefaultPosition, wxDefaultSize,
                              wxVSCROLL | wxHSCROLL | wxBORDER_STATIC | wxWANTS_CHARS, doc);
    auiManager->AddPane(workArea, wxAuiPaneInfo().Name("workarea").CenterPane());
    BuildMenuBar();
    // A damaged layout string would trip the toolkit's own checks: only a well-formed one is used.
    if (layoutPerspective.StartsWith("layout2|") && layoutPerspective.Find("name=") != wxNOT_FOUND) {
        wxLogNull quiet;
        auiManager->LoadPerspective(layoutPerspective);
    }
    auiManager->Update();
    UpdateTitle();
}

cGui::~cGui()
{
    // The document outlives the frame; it must not call into a destroyed window.
    if (doc && doc->GetMainFrame() == this)
        doc->SetMainFrame(nullptr);
    delete helpController;
    if (progress)
        progress->Destroy();
    if (auiManager) {
        auiManager->UnInit();
        delete auiManager;
    }
}

void cGui::BuildMenuBar()
{
    wxMenuBar* bar = new wxMenuBar();
    wxMenu* file = new wxMenu();
    wxString open = doc->GetText(14), quit = doc->GetText(17);
    file->Append(ID_OPEN, (open.empty() ? wxString("Open...") : open) + "\tCtrl+O");
    file->AppendSeparator();
    file->Append(ID_QUIT, (quit.empty() ? wxString("Quit") : quit) + "\tCtrl+Q");
    bar->Append(file, "&File");
    wxMenuBar* old = GetMenuBar();
    SetMenuBar(bar);
    delete old;
}

void cGui::RefreshAll()
{
    RefreshWorkArea();
}

void cGui::RefreshWorkArea()
{
    if (workArea)
        workArea->Refresh();
}

void cGui::UpdateTitle()
{
    wxString title = kEditionText;
    wxString start = doc->GetBundlePath() + "/Resources/ov.ai";
    wxString file = doc->GetFileName();
    if (!file.empty() && file != start)
        title += " - " + file;
    SetTitle(title);
    if (GetStatusBar())
        SetStatusText(plotterName, 0);
}

void cGui::ResetToolMode()
{
    doc->SetModeWord1(0x1);
    doc->SetModeWord2(0);
}

void cGui::RotateDocument()
{
    if (doc->GetColourCount() <= 0)
        return;
    doc->RotateQuarterCommand();
    RefreshAll();
}

void cGui::EnablePanelControls(bool on)
{
    for (int id = 10040; id <= 10048; ++id)
        if (wxWindow* w = FindWindowById(id, this))
            w->Enable(on);
}

void cGui::StoreDragPoints(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    dragPoints[0] = x0;
    dragPoints[1] = y0;
    dragPoints[2] = x1;
    dragPoints[3] = y1;
}

void cGui::ResetOverlayColours()
{
    for (auto& v : doc->rubberBand)
        v = 0;
    RefreshWorkArea();
}

void cGui::GetViewRect(int64_t r[4])
{
    wxSize s = workArea ? workArea->GetClientSize() : wxSize(0, 0);
    r[0] = 0;
    r[1] = 0;
    r[2] = s.x;
    r[3] = s.y;
}

void cGui::OnKey(wxKeyEvent& event)
{
    shiftDown = event.ShiftDown();
    commandDown = event.CmdDown();
    event.Skip();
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

void cGui::ProgressStart(const wxString& title, const wxString& message, int maximum, bool canAbort)
{
    ProgressEnd();
    progressMax = maximum > 0 ? maximum : 1;
    progress = new wxProgressDialog(title, message, progressMax, this,
                                    canAbort ? cProgress::kStyleCancellable : cProgress::kStylePlain);
}

bool cGui::ProgressUpdate(int value, const wxString& message)
{
    if (!progress)
        return true;
    if (value < 0) value = 0;
    if (value > progressMax) value = progressMax;
    return progress->Update(value, message);
}

void cGui::ProgressPulse()
{
    if (progress)
        progress->Pulse();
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

void cGui::LoadHelp()
{
    delete helpController;
    helpController = new wxHtmlHelpController(wxHF_DEFAULT_STYLE, this);
    helpController->UseConfig(wxConfigBase::Get(), wxString());
    helpController->SetTempDir(wxString());
    wxLogNull quiet;
    wxString bundle = doc->GetBundlePath();
    wxString pkg = (bundle.empty() ? cXmlStore::GetResourcesDir() : bundle + "/Resources") + "/res.pkg";
    helpBook = pkg + "#zip:help/" + doc->GetLanguageFileName() + "_mac.htb";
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
    st.GetBool("LockedTilesize", &doc->lockedTilesize);
    st.GetBool("UseSignModules", &doc->useSignModules);
    st.GetDouble("FolieOffsetX", &folieOffsetX);
    st.GetDouble("FolieOffsetY", &folieOffsetY);
    st.GetDouble("LaserXOffset", &laserXOffset);
    st.GetDouble("LaserYOffset", &laserYOffset);
    st.GetString("PlotterName", &plotterName);
    st.GetString("Manufacturer", &manufacturer);
    st.GetString("PortName", &portName);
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
    // The constructor reads before the window exists; start-up reports once it does.
    if (GetHandle())
        doc->ReportSettingsRepair();
}

void cGui::SaveFrameSettings()
{
    wxLogNull quiet;
    cXmlStore st;
    if (!st.OpenConfigForUpdate())
        return;
    st.SetString("LayoutPerspective", layoutPerspective);
    st.SetBool("showWireframe", showWireframe != 0);
    st.SetDouble("FolieOffsetX", folieOffsetX);
    st.SetDouble("FolieOffsetY", folieOffsetY);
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
}

void cGui::OnCutterSettings(wxCommandEvent&)
{
    SaveFrameSettings();
    LoadFrameSettings();
    UpdateTitle();
}

void cGui::OnOpen(wxCommandEvent&)
{
    wxString path = doc->OpenFileDialog(
        "All supported formats | *.ov;*.OV;*.ov;*.eps;*.ps;*.epsf;*.epi;*.epsi;*.ai;*.plt;*.hpgl;*.dmpl;*.dxf;*.pdf;*.svg");
    if (!path.empty())
        doc->OpenFile(path);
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

void cGui::OnClose(wxCloseEvent&)
{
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
    wxFileDialog dlg(this, wxString(), folder, file, wildcard, style, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (filterIndex)
        dlg.SetFilterIndex(*filterIndex);
    if (dlg.ShowModal() != wxID_OK)
        return wxString();
    if (filterIndex)
        *filterIndex = dlg.GetFilterIndex();
    return dlg.GetPath();
}
