/*
 * Shows a filled preview pass of a cut job as an animation the user can play, scrub and zoom. The
 * pass adds its moves and cuts to points; UpdateInfoTexts then measures the job, sets the texts,
 * builds the frames and applies the zoom, so it has to run after the filling and before the window
 * is shown. From there the timer, the slider and the play button move one shared frameIndex
 * through SetFrame, which has the canvas repaint the difference. Closing the window stores its
 * position, size, zoom mode and options.
 */
#include "dialogs/cut/dlg_Preview.h"
#include "frame/GtkCalls.h"
#include "dialogs/cut/PreviewCanvas.h"
#include "dialogs/DialogPattern.h"
#include "document/cDocument.h"
#include "settings/cXmlStore.h"

#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

wxBEGIN_EVENT_TABLE(dlg_Preview, wxFrame)
    EVT_TIMER(ID_PRV_TIMER, dlg_Preview::OnTimer)
    EVT_MENU(ID_PRV_FITJOBWIDTH, dlg_Preview::OnFitJobWidth)
    EVT_MENU(ID_PRV_FITJOBLENGTH, dlg_Preview::OnFitJobLength)
    EVT_CHOICE(ID_PRV_ZOOMCHOICE, dlg_Preview::OnChoice)
    EVT_MENU(ID_PRV_ZOOMIN, dlg_Preview::OnTool)
    EVT_MENU(ID_PRV_ZOOMOUT, dlg_Preview::OnTool)
    EVT_MENU(ID_PRV_QUIT, dlg_Preview::OnTool)
    EVT_BUTTON(ID_PRV_PLAY, dlg_Preview::OnTool)
    EVT_BUTTON(ID_PRV_STOP, dlg_Preview::OnTool)
    EVT_COMMAND_SCROLL(ID_PRV_SLIDER, dlg_Preview::OnSlider)
    EVT_CHECKBOX(ID_PRV_DIRECTIONS, dlg_Preview::OnTool)
    EVT_CHOICE(ID_PRV_SPEED, dlg_Preview::OnChoice)
    EVT_CLOSE(dlg_Preview::OnClose)
    EVT_SIZE(dlg_Preview::OnSize)
wxEND_EVENT_TABLE()

namespace {

// An image from "res.pkg", or an empty one of icon size so that tools and buttons still exist.
wxBitmap Icon(cDocument* doc, const char* name)
{
    wxBitmap b = doc ? doc->LoadResourceBitmap("", name) : wxNullBitmap;
    if (!b.IsOk())
        b = wxBitmap(16, 16);
    return b;
}

}  // namespace

// The settings are loaded first because CreateControls reads Rotate90, AnimationSpeed and
// ShowDirections. The window is placed last, once its controls and their minimum size exist.
dlg_Preview::dlg_Preview(wxWindow* parent, const wxString& caption, const wxPoint& pos, const wxSize& size,
                         long style, cDocument* doc)
    : wxFrame(parent, ID_PREVIEW_WINDOW, caption, pos, size, style, "frame"), document(doc), timer(this, ID_PRV_TIMER)
{
    // A window of its own beside the cut dialog: its close box and Alt+F4 close it while that
    // dialog runs modally, and its keys and commands never reach the dialog (Escape there would
    // close the dialog too). Escape closes the preview.
    SetExtraStyle(GetExtraStyle() | wxTOPLEVEL_EX_DIALOG | wxWS_EX_BLOCK_EVENTS);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE && !e.HasAnyModifiers())
            Close();
        else
            e.Skip();
    });
    LoadSettings();
    CreateControls();
    PreviewGeometry g = ComputePreviewGeometry(storedX, storedY, storedWidth, storedHeight,
                                               wxGetDisplaySize().x, wxGetDisplaySize().y);
    storedWidth = g.width;
    storedHeight = g.height;
    Move(g.x, g.y);
    SetSize(g.width, g.height);
    // Maximising comes after SetSize, so that restoring the window gives it the size from g.
    // Centring also needs the final size.
    if (g.maximise)
        Maximize();
    if (g.centre)
        CentreOnParent();
}

dlg_Preview::~dlg_Preview()
{
    timer.Stop();
}

void dlg_Preview::CreateControls()
{
    toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER | wxNO_BORDER, "toolbar");
    SetToolBar(toolBar);
    toolBar->AddTool(ID_PRV_ZOOMIN, "", Icon(document, "prv_zoomin.png"), "Zoom in");
    toolBar->AddTool(ID_PRV_ZOOMOUT, "", Icon(document, "prv_zoomout.png"), "Zoom out");
    toolBar->AddSeparator();
    toolBar->AddControl(new wxStaticBitmap(toolBar, wxID_STATIC, Icon(document, "prv_zoom.png")));
    // An entry's index is its zoom mode: SetZoom selects the entry by mode, and OnChoice hands the
    // selected index back. Indices 0 to 11 are fixed percentages, so "Zoom 100%" is mode 3, and
    // "Fit to media width" at 12 is the first that SetZoom passes to FitZoomMode. An entry
    // inserted in the middle would change the meaning of a stored preZoomMode.
    zoomChoice = new wxChoice(toolBar, ID_PRV_ZOOMCHOICE, wxDefaultPosition, wxSize(175, -1));
    for (const char* entry : {"Zoom 25%", "Zoom 50%", "Zoom 75%", "Zoom 100%", "Zoom 125%", "Zoom 150%",
                              "Zoom 200%", "Zoom 400%", "Zoom 800%", "Zoom 1600%", "Zoom 3200%", "Zoom 6400%",
                              "Fit to media width", "Fit to media length", "Fit to job width", "Fit to job length"})
        zoomChoice->Append(entry);
    toolBar->AddControl(zoomChoice);
    toolBar->AddSeparator();
    // Check tools: both fits can be released together, which a GTK radio group cannot.
    toolBar->AddCheckTool(ID_PRV_FITJOBWIDTH, "", Icon(document, "prv_fitwidth.png"), wxNullBitmap, "Fit to job width");
    toolBar->AddCheckTool(ID_PRV_FITJOBLENGTH, "", Icon(document, "prv_fitlength.png"), wxNullBitmap,
                          "Fit to job length");
    toolBar->AddSeparator();
    toolBar->AddTool(wxID_ANY, "", Icon(document, "arrow.png"));
    toolBar->AddRadioTool(wxID_ANY, "", Icon(document, "prv_hand.png"), wxNullBitmap, "Pan on media");
    toolBar->AddSeparator();
    toolBar->AddTool(ID_PRV_QUIT, "", Icon(document, "prv_exit.png"), "Quit Preview");
    toolBar->Realize();

    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxSUNKEN_BORDER,
                              "panel");
    auto* top = new wxBoxSizer(wxVERTICAL);
    canvas = new PreviewCanvas(panel, ID_PRV_CANVAS, wxDefaultPosition, wxDefaultSize, 0, this);
    // Only the canvas has a proportion above 0, so it takes all the height that the row of groups
    // does not need.
    top->Add(canvas, 100, wxEXPAND, 0);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* info = new wxStaticBoxSizer(wxHORIZONTAL, panel, _("Information"));
    info->Add(new wxStaticBitmap(info->GetStaticBox(), wxID_STATIC,
                                 Icon(document, Rotate90 ? "cutter90.png" : "cutter0.png")),
              0, wxALL, 5);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    wxWindow* box = info->GetStaticBox();
    jobWidthText = new wxStaticText(box, ID_PRV_IMAGEWIDTH, "Image Width (Y): 50.0");
    jobLengthText = new wxStaticText(box, ID_PRV_IMAGELENGTH, "Image Length (X): 50.0");
    mediaWidthText = new wxStaticText(box, ID_PRV_MEDIAWIDTH, "Media Width (Y): 100.0");
    mediaLengthText = new wxStaticText(box, ID_PRV_MEDIALENGTH, "Media Length (X): 100.0");
    positionText = new wxStaticText(box, wxID_ANY, "");
    for (wxStaticText* t : {jobWidthText, jobLengthText, mediaWidthText, mediaLengthText, positionText})
        texts->Add(t, 0, wxEXPAND | wxALL, 2);
    info->Add(texts, 1, wxEXPAND);
    row->Add(info, 1, wxEXPAND | wxLEFT | wxRIGHT, 2);

    auto* animate = new wxStaticBoxSizer(wxVERTICAL, panel, _("Animate"));
    wxWindow* abox = animate->GetStaticBox();
    auto* controls = new wxBoxSizer(wxHORIZONTAL);
    controls->Add(new wxBitmapButton(abox, ID_PRV_PLAY, Icon(document, "prv_play.png")), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 2);
    controls->Add(new wxBitmapButton(abox, ID_PRV_STOP, Icon(document, "prv_stop.png")), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 2);
    controls->Add(new wxStaticText(abox, wxID_STATIC, _("Speed:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    speedChoice = new wxChoice(abox, ID_PRV_SPEED);
    // The index is the AnimationSpeed value: 0 is normal, 1 slow and 2 fast.
    speedChoice->Append(_("Normal"));
    speedChoice->Append(_("Slow"));
    speedChoice->Append(_("Fast"));
    controls->Add(speedChoice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    animate->Add(controls);
    auto* directions = new wxCheckBox(abox, ID_PRV_DIRECTIONS, "Show direction and move command");
    animate->Add(directions, 0, wxALL, 2);
    slider = new wxSlider(abox, ID_PRV_SLIDER, 0, 0, 100, wxDefaultPosition, wxDefaultSize,
                          wxSL_HORIZONTAL | wxSL_AUTOTICKS);
    animate->Add(slider, 0, wxEXPAND | wxALL, 2);
    row->Add(animate, 1, wxEXPAND);
    top->Add(row, 0, wxEXPAND | wxALL, 2);
    panel->SetSizer(top);
    // The canvas keeps room for its scroll bars and a view of the media.
    canvas->SetMinSize(FromDIP(wxSize(240, 160)));
    infoGroup = info;
    animateGroup = animate;
    KeepControlsWhole();

    if (AnimationSpeed >= 0 && AnimationSpeed <= 2)
        speedChoice->SetSelection(AnimationSpeed);
    speedStep = PreviewModel::SpeedStep(AnimationSpeed, 0.025);
    directions->SetValue(ShowDirections);
}

// Rotate90 is read here but not written by SaveSettings: the preview follows that setting and does
// not change it.
void dlg_Preview::LoadSettings()
{
    LoadDialogSettings([this](const cXmlStore& st) {
        st.GetLong("preXpos", &storedX);
        st.GetLong("preYpos", &storedY);
        st.GetLong("preXsize", &storedWidth);
        st.GetLong("preYsize", &storedHeight);
        st.GetLong("preZoomMode", &zoomMode);
        st.GetBool("ShowDirections", &ShowDirections);
        st.GetInt("AnimationSpeed", &AnimationSpeed);
        st.GetBool("Rotate90", &Rotate90);
    });
}

void dlg_Preview::SaveSettings()
{
    wxPoint p = GetPosition();
    wxSize s = GetSize();
    SaveDialogSettings([&](cXmlStore& st) {
        st.SetInt("preXpos", p.x);
        st.SetInt("preYpos", p.y);
        st.SetInt("preXsize", s.x);
        st.SetInt("preYsize", s.y);
        st.SetLong("preZoomMode", zoomMode);
        st.SetBool("ShowDirections", ShowDirections);
        st.SetInt("AnimationSpeed", AnimationSpeed);
    });
}

// Y, the width, comes before X, the length, as in CreatePreviewWindow. Swapped arguments would
// compile unnoticed.
void dlg_Preview::SetMediaSize(double ySize, double xSize)
{
    mediaSizeY = ySize;
    mediaSizeX = xSize;
}

// Turns the filled points into a window ready to be shown, with the animation at frame 0. A job
// without points returns early and leaves texts, frames and zoom as they were.
void dlg_Preview::UpdateInfoTexts()
{
    if (points.PointCount() == 0)
        return;
    points.JobExtents(&jobExtentX, &jobExtentY);
    // The texts tell the job's size as the cut dialog and the cut's question do; the fits to the
    // job keep the extents, which reach from the origin to where the job lies.
    const PreviewJobSize job = PreviewJobSizes(jobExtentX, jobExtentY, haveJobFigures, jobFeed, jobAcross, Rotate90);
    PreviewInfoTexts t = FormatPreviewInfo(mediaSizeY, mediaSizeX, job.y, job.x, Rotate90,
                                           document ? document->UnitFactor() : 1.0,
                                           document ? document->GetUnitName() : wxString("mm"));
    mediaWidthText->SetLabel(t.mediaY);
    mediaLengthText->SetLabel(t.mediaX);
    jobWidthText->SetLabel(t.jobY);
    jobLengthText->SetLabel(t.jobX);
    playing = 0;
    frameIndex = 0;
    BuildFrames();
    KeepControlsWhole();
    Layout();
    if (wxWindow* panel = canvas->GetParent())
        panel->Layout();
    canvas->ResetView();
    Refresh();
    // This comes last because a fit mode works from the job extents set above and from the size
    // the canvas has after the layout.
    SetZoom(zoomMode);
}

void dlg_Preview::KeepControlsWhole()
{
    // Given less room than it asks for, the toolkit lays a control out with a negative size. The
    // information and animation groups share their row equally, so each is given the room the
    // wider one needs, and the window is never made smaller than all of its controls need.
    infoGroup->SetMinSize(wxDefaultSize);
    // With the minimum of an earlier call still set, CalcMin would report at least that, and the
    // groups could not become narrower again.
    animateGroup->SetMinSize(wxDefaultSize);
    const int width = std::max(infoGroup->CalcMin().x, animateGroup->CalcMin().x);
    infoGroup->SetMinSize(width, -1);
    animateGroup->SetMinSize(width, -1);
    wxWindow* panel = canvas->GetParent();
    const wxSize least = panel->GetSizer()->ComputeFittingWindowSize(panel);
    SetMinClientSize(least);
    const wxSize now = GetClientSize();
    // Only a side that falls short grows: a client area of 600 by 300 with a least size of 550 by
    // 400 becomes 600 by 400.
    if (now.x < least.x || now.y < least.y)
        SetClientSize(std::max(now.x, least.x), std::max(now.y, least.y));
}

// Divides the points into frames for the current speedStep. It goes back to frame 0 because an
// index into the old frames does not mark the same place in the new ones.
void dlg_Preview::BuildFrames()
{
    points.BuildFrames(speedStep);
    lastFrameIndex = points.LastFrame();
    frameIndex = 0;
    slider->SetValue(0);
    // The slider counts in int, so its range is capped at 2147483647 while frameIndex stays 64
    // bits wide.
    slider->SetRange(0, int(std::min<int64_t>(lastFrameIndex, 2147483647)));
}

// Both fit tools are released here and FitZoomMode presses the right one again, so a fixed zoom or
// a fit to the media leaves both up. Selecting a list entry from code raises no event, so this
// does not come back through OnChoice.
void dlg_Preview::SetZoom(int64_t mode)
{
    // Catches a stored mode that is out of range as well as the -1 of a list without a selection.
    if (mode < 0 || mode >= kZoomModes)
        mode = kZoomFitJobLength;
    zoomMode = mode;
    zoomChoice->SetSelection(int(mode));
    toolBar->ToggleTool(ID_PRV_FITJOBWIDTH, false);
    toolBar->ToggleTool(ID_PRV_FITJOBLENGTH, false);
    if (mode < 12) {
        canvas->SetZoom(FixedZoom(int(mode)));
        canvas->ResetView();
        Refresh();
        return;
    }
    FitZoomMode(int(mode));
}

// Fits to the client size the canvas has now. The fit tools call this directly, without SetZoom,
// so for the two job fits it updates zoomMode and the list itself.
void dlg_Preview::FitZoomMode(int mode)
{
    if (mode == kZoomFitJobWidth || mode == kZoomFitJobLength) {
        zoomMode = mode;
        zoomChoice->SetSelection(mode);
        // The click has already toggled the tool. Setting both from mode keeps the active one
        // pressed when it is clicked a second time.
        toolBar->ToggleTool(ID_PRV_FITJOBWIDTH, mode == kZoomFitJobWidth);
        toolBar->ToggleTool(ID_PRV_FITJOBLENGTH, mode == kZoomFitJobLength);
    }
    PreviewFitInput in;
    wxSize client = canvas->GetClientSize();
    in.clientWidth = client.x;
    in.clientHeight = client.y;
    in.currentZoom = canvas->GetZoom();
    in.mediaX = mediaSizeX;
    in.mediaY = mediaSizeY;
    in.jobX = jobExtentX;
    in.jobY = jobExtentY;
    in.rotate90 = Rotate90;
    canvas->SetZoom(FitZoom(mode, in));
    canvas->ResetView();
    Refresh();
}

// Limits index to 0 through lastFrameIndex, so 500 with a last frame of 120 shows frame 120. The
// canvas gets the old and the new frame to work out what to repaint.
void dlg_Preview::SetFrame(int64_t index)
{
    int64_t old = frameIndex;
    frameIndex = std::max<int64_t>(0, std::min(index, lastFrameIndex));
    canvas->RefreshFrames(old, frameIndex);
}

void dlg_Preview::OnTimer(wxTimerEvent&)
{
    // This is checked before stepping, so the tick after the last frame ends the playback. An
    // animation whose last frame is 0 stops at its first tick.
    if (frameIndex >= lastFrameIndex) {
        timer.Stop();
        playing = 0;
        return;
    }
    SetFrame(frameIndex + 1);
    slider->SetValue(int(std::min<int64_t>(frameIndex, 2147483647)));
}

void dlg_Preview::OnFitJobWidth(wxCommandEvent&)
{
    FitZoomMode(kZoomFitJobWidth);
}

void dlg_Preview::OnFitJobLength(wxCommandEvent&)
{
    FitZoomMode(kZoomFitJobLength);
}

void dlg_Preview::OnChoice(wxCommandEvent& event)
{
    if (event.GetId() == ID_PRV_ZOOMCHOICE) {
        SetZoom(event.GetSelection());
        return;
    }
    AnimationSpeed = event.GetSelection();
    // The timer interval is the same at each speed; the speed acts through the step the frames are
    // built with. A running playback goes on from frame 0 of the new frames.
    speedStep = PreviewModel::SpeedStep(AnimationSpeed, speedStep);
    BuildFrames();
    canvas->Refresh();
}

void dlg_Preview::OnTool(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_PRV_ZOOMIN:
        SetZoom(StepZoomMode(int(zoomMode), true));
        break;
    case ID_PRV_ZOOMOUT:
        SetZoom(StepZoomMode(int(zoomMode), false));
        break;
    case ID_PRV_QUIT:
        Close();
        break;
    case ID_PRV_PLAY:
        if (playing)
            break;
        // At the end, play starts over; stopped halfway, it goes on from the current frame.
        if (frameIndex >= lastFrameIndex)
            SetFrame(0);
        playing = 1;
        timer.Start(1);
        break;
    case ID_PRV_STOP:
        timer.Stop();
        playing = 0;
        break;
    case ID_PRV_DIRECTIONS:
        ShowDirections = !ShowDirections;
        canvas->Refresh();
        break;
    default:
        break;
    }
}

void dlg_Preview::OnSlider(wxScrollEvent& event)
{
    // Playback is not stopped: the next tick steps on from the frame chosen here.
    SetFrame(event.GetPosition());
}

void dlg_Preview::OnClose(wxCloseEvent&)
{
    timer.Stop();
    playing = 0;
    // wxWidgets expects a window to give up the mouse capture before it is destroyed, and the user
    // may close the preview in the middle of a drag.
    if (canvas && canvas->HasCapture())
        canvas->ReleaseMouse();
    // Destroy only queues the window for deletion, so a paint can still arrive. The emptied points
    // and the zeroed indices keep it from using frames of the old job.
    points.Clear();
    points.BuildFrames(speedStep);
    lastFrameIndex = 0;
    frameIndex = 0;
    // Position and size are read from the window itself, so the saving has to come before Destroy.
    SaveSettings();
    Destroy();
}

void dlg_Preview::OnSize(wxSizeEvent& event)
{
    event.Skip();
}

void ClosePreviewWindow()
{
    if (wxWindow* w = wxWindow::FindWindowById(ID_PREVIEW_WINDOW)) {
        // Close runs OnClose, which saves the settings and queues the window. The delete then
        // removes it at once, so that a search for the id cannot find the old window beside a new
        // one.
        w->Close();
        delete w;
    }
}

dlg_Preview* CreatePreviewWindow(cDocument* doc, wxWindow* parent, double mediaY, double mediaX)
{
    ClosePreviewWindow();
    auto* preview = new dlg_Preview(parent, "Cut preview", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
                                    doc);
    // Opened from the cut dialog, the preview must take clicks while that dialog's modal grab lasts.
    gtkcalls::OwnWindowGroup(preview);
    preview->SetMediaSize(mediaY, mediaX);
    return preview;
}

void ShowPreviewWindow(cPreviewSink* preview)
{
    // A null pointer or another kind of sink fails the cast, and nothing is shown.
    if (auto* window = dynamic_cast<dlg_Preview*>(preview)) {
        window->UpdateInfoTexts();
        window->Show();
    }
}
