// The main frame.
#pragma once

#include "document/cDocument.h"
#include "document/cMainFrameLink.h"

#include <wx/aui/aui.h>
#include <wx/frame.h>
#include <wx/utils.h>

class wxHtmlHelpController;
class wxProgressDialog;

// Window ids of the frame.
enum {
    ID_MAINFRAME = 10000,
    ID_MAINTOOLBAR = 10001,
    ID_OPEN = 10002,
    ID_SAVEAS = 10003,
    ID_STATUSBAR = 10009,
    ID_QUIT = 10011,
    ID_TOOLSBAR = 10022,
    ID_TOOL_SELECT = 10023,
    ID_SIDEPANEL = 10031,
    ID_COLOURBAR = 10068,
    ID_CONTEXTBAR = 10065,
    ID_CONTEXT_FIRST = 12500,
    ID_WORKAREA = 13040,
};

extern const char* const kEditionText;

class cGui : public wxFrame, public cMainFrameLink {
public:
    cGui(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
         long style, cDocument* doc);
    ~cGui() override;

    // cMainFrameLink
    void RefreshAll() override;
    void RefreshPanel() override {}
    void RefreshPanelValues() override {}
    void RefreshWorkArea() override;
    void UpdateTitle() override;
    void BuildMenuBar() override;
    void BuildColorBar() override {}
    void ResetColorBarScroll() override { colorBarFirstRow = 0; }
    void EnablePanelControls(bool on) override;
    void StoreDragPoints(int64_t x0, int64_t y0, int64_t x1, int64_t y1) override;
    void ResetOverlayColours() override;
    void GetViewRect(int64_t r[4]) override;
    void ResetToolMode() override;
    void SetWireframe(bool on) override { showWireframe = on ? 1 : 0; }
    void ShowMessage(long textNumber) override;
    void ShowMessageText(const wxString& text, const wxString& caption) override;
    bool AskYesNo(const wxString& text, const wxString& caption) override;
    bool ChooseColour(uint32_t initial, const uint32_t* custom, int customCount, uint32_t* chosen) override;
    void ProgressStart(const wxString& title, const wxString& message, int maximum, bool canAbort) override;
    bool ProgressUpdate(int value, const wxString& message) override;
    void ProgressEnd() override;
    void ProgressPulse() override;
    bool ProgressWasCancelled() const override;
    void RunEventLoopOnce() override;
    void LoadHelp() override;
    void ShowHelp(const wxString& topic) override;
    wxString FileDialog(bool save, const wxString& folder, const wxString& file, const wxString& wildcard,
                        int* filterIndex) override;
    bool IsFrameShown() const override { return IsShown(); }
    void OpenUrl(const wxString& url) override { wxLaunchDefaultBrowser(url, 0); }
    void LoadFrameSettings() override;
    // The cut job's windows (defined with the cut dialogs).
    cPreviewSink* CreatePreview(wxWindow* parent, double lengthY, double lengthX) override;
    void ShowPreview(cPreviewSink* preview) override;
    void RunCutStatusDialog(cPlotter* device, double width, double length) override;
    void SaveFrameSettings() override;

    wxPoint GetSavedPosition() const { return wxPoint(int32_t(xPos), int32_t(yPos)); }
    wxSize GetSavedSize() const { return wxSize(int32_t(xSize), int32_t(ySize)); }
    void ReadPlotterLimits();
    wxHtmlHelpController* GetHelpController() const { return helpController; }
    // The book the help controller holds; empty when none could be added.
    wxString GetHelpBook() const { return helpBook; }
    void OnCutterSettings(wxCommandEvent& event);
    void RotateDocument() override;
    cDocument* GetDocument() const { return doc; }

    uint8_t cutterSupported = 0;
    uint8_t mediaSizeReadable = 0;
    double cutterMaxLength = 0;
    double cutterMaxWidth = 0;
    double folieOffsetX = 0, folieOffsetY = 0;
    double laserXOffset = 0, laserYOffset = 0;
    int32_t rotate90 = 0;
    uint8_t showWireframe = 0;
    int64_t xPos = 0, yPos = 0, xSize = 0, ySize = 0;
    wxString plotterName, manufacturer, portName, layoutPerspective;
    // Held while Shift and the command key (Ctrl here) are down; the import command passes them on.
    bool shiftDown = false;
    bool commandDown = false;
    int colorBarFirstRow = 0;
    int64_t dragPoints[4] = {0, 0, 0, 0};

private:
    void OnOpen(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnKey(wxKeyEvent& event);
    void StoreGeometry();

    cDocument* doc;
    wxAuiManager* auiManager = nullptr;
    wxWindow* workArea = nullptr;
    wxHtmlHelpController* helpController = nullptr;
    wxString helpBook;
    wxProgressDialog* progress = nullptr;
    int progressMax = 0;

    wxDECLARE_EVENT_TABLE();
};
