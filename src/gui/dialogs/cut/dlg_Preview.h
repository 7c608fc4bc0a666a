// The cut preview window: the job as the cutter would run it, animated. A cut job in preview mode
// fills it (AddMove/AddCut), then UpdateInfoTexts prepares it and the window is shown. At most one
// exists: whoever opens a new one closes window 19804 first.
#pragma once

#include "cutting/PreviewModel.h"
#include "dialogs/DialogIds.h"

#include <wx/frame.h>
#include <wx/timer.h>

class cDocument;
class PreviewCanvas;
class wxChoice;
class wxSizer;
class wxSlider;
class wxStaticText;
class wxToolBar;

enum {
    ID_PRV_IMAGEWIDTH = 15200,
    ID_PRV_IMAGELENGTH = 15201,
    ID_PRV_MEDIAWIDTH = 15202,
    ID_PRV_MEDIALENGTH = 15203,
    ID_PRV_FITJOBWIDTH = 15204,
    ID_PRV_FITJOBLENGTH = 15205,
    ID_PRV_TIMER = 15207,
    ID_PRV_ZOOMCHOICE = 15208,
    ID_PRV_ZOOMIN = 15209,
    ID_PRV_ZOOMOUT = 15210,
    ID_PRV_QUIT = 15211,
    ID_PRV_PLAY = 15212,
    ID_PRV_STOP = 15213,
    ID_PRV_DIRECTIONS = 15214,
    ID_PRV_SPEED = 15215,
    ID_PRV_SLIDER = 15216,
    ID_PRV_CANVAS = 16,
};

class dlg_Preview : public wxFrame, public cPreviewSink {
public:
    dlg_Preview(wxWindow* parent, const wxString& caption, const wxPoint& pos, const wxSize& size, long style,
                cDocument* doc);
    ~dlg_Preview() override;

    void AddMove(double x, double y) override { points.AddMove(x, y); }
    void AddCut(double x, double y) override { points.AddCut(x, y); }
    void SetJobFigures(double feed, double across) override
    {
        jobFeed = feed;
        jobAcross = across;
        haveJobFigures = true;
    }
    void SetMediaSize(double ySize, double xSize);
    void UpdateInfoTexts();
    void BuildFrames();
    void SetZoom(int64_t mode);
    void LoadSettings();
    void SaveSettings();

    // What the canvas draws.
    const PreviewModel& GetPoints() const { return points; }
    cDocument* GetDocument() const { return document; }
    double GetMediaSizeX() const { return mediaSizeX; }
    double GetMediaSizeY() const { return mediaSizeY; }
    bool GetShowDirections() const { return ShowDirections; }
    int64_t GetFrameIndex() const { return frameIndex; }
    int64_t GetLastFrameIndex() const { return lastFrameIndex; }
    int64_t GetZoomMode() const { return zoomMode; }
    bool IsPlaying() const { return playing != 0; }
    wxStaticText* GetPositionText() const { return positionText; }
    PreviewCanvas* GetCanvas() const { return canvas; }

private:
    void CreateControls();
    void KeepControlsWhole();
    void FitZoomMode(int mode);
    void SetFrame(int64_t index);
    void OnTimer(wxTimerEvent& event);
    void OnFitJobWidth(wxCommandEvent& event);
    void OnFitJobLength(wxCommandEvent& event);
    void OnChoice(wxCommandEvent& event);
    void OnTool(wxCommandEvent& event);
    void OnSlider(wxScrollEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);

    cDocument* document;
    PreviewCanvas* canvas = nullptr;
    PreviewModel points;
    bool Rotate90 = false;
    bool ShowDirections = false;
    int32_t AnimationSpeed = 0;
    int64_t zoomMode = 0;
    int64_t storedX = 0, storedY = 0, storedWidth = 0, storedHeight = 0;
    double mediaSizeY = 0, mediaSizeX = 0;
    double jobExtentX = 0, jobExtentY = 0;
    double jobFeed = 0, jobAcross = 0;       // the figures the cut tells, when the pass gave them
    bool haveJobFigures = false;
    wxToolBar* toolBar = nullptr;
    wxChoice* zoomChoice = nullptr;
    wxStaticText* mediaWidthText = nullptr;
    wxStaticText* mediaLengthText = nullptr;
    wxStaticText* jobWidthText = nullptr;
    wxStaticText* jobLengthText = nullptr;
    wxStaticText* positionText = nullptr;
    int32_t playing = 0;
    int64_t frameIndex = 0;
    double speedStep = 0.025;
    int64_t lastFrameIndex = 0;
    wxTimer timer;
    wxSlider* slider = nullptr;
    wxChoice* speedChoice = nullptr;
    wxSizer* infoGroup = nullptr;
    wxSizer* animateGroup = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// Closes and deletes an open preview window (window 19804).
void ClosePreviewWindow();
// A new preview window for a preview pass (an open one is closed first), not yet shown.
dlg_Preview* CreatePreviewWindow(cDocument* doc, wxWindow* parent, double mediaY, double mediaX);
// Prepares a preview window that a pass has filled and shows it.
void ShowPreviewWindow(cPreviewSink* preview);
