// The main frame: tool bars, side panel, colour bar, work area, menus and status bar.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "document/cDocument.h"
#include "document/cMainFrameLink.h"
#include "window/KeyTable.h"
#include "window/TypedNumber.h"

#include <wx/aui/aui.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <string>
#include <vector>

class wxHtmlHelpController;
class wxTextCtrl;
class ovWorkArea;
class wxProgressDialog;
class wxPanel;
class wxAuiToolBar;
class wxSpinCtrlDouble;
class ColorToolBar;

// Window and command ids of the frame.
enum {
    ID_MAINFRAME = 10000,
    ID_MAINTOOLBAR = 10001,
    ID_OPEN = 10002,
    ID_SAVEAS = 10003,
    ID_PREVIEW = 10004,
    ID_JOBINFO = 10006,
    ID_PREFERENCES = 10007,
    ID_HELP = 10008,
    ID_STATUSBAR = 10009,
    ID_CUT = 10010,
    ID_QUIT = 10011,
    ID_RECENT1 = 10012,
    ID_TOOLSBAR = 10022,
    ID_TOOL_SELECT = 10023,
    ID_TOOL_SPECIAL = 10029,
    ID_SIDEPANEL = 10031,
    ID_CONTEXTBAR = 10065,
    ID_COLOURBAR = 10068,
    ID_FITAREA = 10069,
    ID_SHOWFILL = 10070,
    ID_ALLCOLOURS = 10071,
    ID_UNITS = 10072,
    ID_SEGMENT_SETTINGS = 10075,
    ID_CUTTER_SETTINGS = 10076,
    ID_COLOUR_UP = 1519,
    ID_COLOUR_DOWN = 1520,
    ID_CONTEXT_FIRST = 12500,
    ID_COLOUR_BUTTON = 13800,
    ID_COLOUR_BUTTON_LAST = 13831,
    ID_WORKAREA = 13040,
    ID_PREVIEWWINDOW = 19804,
};

extern const char* const kEditionText;

class cGui;

// Files dropped on the work area: the first one is opened.
class DnDFile : public wxFileDropTarget {
public:
    explicit DnDFile(cGui* frame) : frame(frame) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;
private:
    cGui* frame;
};

class cGui : public wxFrame, public cMainFrameLink {
public:
    cGui(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
         long style, cDocument* doc);
    ~cGui() override;

    // ---- construction and layout ----
    bool CreateFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style);
    void BuildLayout();
    void ApplyLayout();
    void ResetLayout();
    wxAuiManager* GetAuiManager() const { return auiManager; }

    // ---- cMainFrameLink: refreshes ----
    void RefreshAll() override;
    void RefreshPanel() override;
    void RefreshPanelValues() override;
    void RefreshWorkArea() override;
    void UpdateTitle() override;
    void BuildMenuBar() override;
    void BuildColorBar() override;
    // The height the colour bar may fill, in pixels.
    int ColourBarRoom() const;
    void ResetColorBarScroll() override { colorBarFirstRow = 0; }
    void EnablePanelControls(bool on) override;
    void StoreDragPoints(int64_t x0, int64_t y0, int64_t x1, int64_t y1) override;
    void ResetOverlayColours() override;
    void GetViewRect(int64_t r[4]) override;
    bool IsShiftHeld() const override;
    bool IsControlHeld() const override;
    int64_t FlipY(int64_t y) const override;
    void ResetToolMode() override;
    // The view the work area shows; the fill button follows it.
    void SetWireframe(bool on) override;
    void ShowMessage(long textNumber) override;
    void ShowMessageText(const wxString& text, const wxString& caption) override;
    bool AskYesNo(const wxString& text, const wxString& caption) override;
    EditsAnswer AskSaveEdits(const wxString& fileName) override;
    bool AskReplaceFile(const wxString& path, bool readOnly, bool changedElsewhere) override;
    bool ChooseColour(uint32_t initial, const uint32_t* custom, int customCount, uint32_t* chosen) override;
    void ProgressStart(const wxString& title, const wxString& message, int maximum, bool canAbort,
                       bool ownTimeLeft = false) override;
    bool ProgressUpdate(int value, const wxString& message) override;
    void ProgressEnd() override;
    void ProgressPulse(const wxString& message = wxString()) override;
    bool ProgressWasCancelled() const override;
    void RunEventLoopOnce() override;
    void LoadHelp() override;
    void ShowHelp(const wxString& topic) override;
    wxString FileDialog(bool save, const wxString& folder, const wxString& file, const wxString& wildcard,
                        int* filterIndex) override;
    bool IsFrameShown() const override { return IsShown(); }
    // Quit or the close box is under way: the window is going.
    bool IsClosing() const { return closing; }
    // Asked when Quit or the close box has dealt with the user's changes: true when the program must
    // stay because a file handed over meanwhile waits to be opened.
    void SetStayForWaitingFiles(std::function<bool()> stay) { stayForWaitingFiles = std::move(stay); }
    void OpenUrl(const wxString& url) override { wxLaunchDefaultBrowser(url, 0); }
    void LoadFrameSettings() override;
    // The document's tile-size lock and sign-module switch, stored with the frame's keys: read at
    // start only.
    void LoadDocumentLocks();
    // The cut job's windows (defined with the cut dialogs).
    cPreviewSink* CreatePreview(wxWindow* parent, double lengthY, double lengthX) override;
    void ShowPreview(cPreviewSink* preview) override;
    void DrawingReplaced() override;
    void RunCutStatusDialog(cPlotter* device, const MediaUse& job, double width) override;
    void SaveFrameSettings() override;
    void RotateDocument() override;

    // Screen position of the side panel's first group box, where dialogs open; (0, 0) without it.
    static wxPoint StoreDialogPosition();
    bool HasFocusById(wxWindow* caller, int id);

    // ---- by-id control helpers: every window of the program reads and writes controls by id ----
    double ReadLengthField(wxWindow* caller, int id);
    void WriteLengthField(wxWindow* caller, int id, double mm);
    double ReadLengthSpin(wxWindow* caller, int id);
    void WriteLengthSpin(wxWindow* caller, int id, double mm);
    int32_t GetFieldInt(wxWindow* caller, int id);
    void SetFieldInt(wxWindow* caller, int id, int32_t value);
    void SetFieldText(wxWindow* caller, int id, const wxString& text);
    void SetFieldCString(wxWindow* caller, int id, const char* text);
    // The text in the local 8-bit encoding, owned by the caller; empty for a missing id.
    std::string GetFieldCString(wxWindow* caller, int id);
    bool GetCheckById(wxWindow* caller, int id);
    void SetCheckById(wxWindow* caller, int id, bool on);
    int32_t GetSpinValueById(wxWindow* caller, int id);
    void SetSpinValueById(wxWindow* caller, int id, int32_t value);
    void EnableById(wxWindow* caller, int id, bool on);
    void ShowById(wxWindow* caller, int id, bool on);
    void SetFocusById(wxWindow* caller, int id);
    void SetLabelById(wxWindow* caller, int id, const wxString& label);
    wxSpinCtrlDouble* CreateSpinCtrlDouble(wxWindow* parent, int id, double min, double max, double inc);
    static void ShowMessageBoxHelper(const wxString& message, const wxString& caption);
    void CopyLengthByScale(int sourceId, int targetId, bool flag);
    void CopyLengthByAspect(int sourceId, int targetId, bool flag);
    void ApplySizeFields();

    // ---- side panel ----
    void SetPanelTexts();
    void RefreshSizeFields();
    void RefreshTileFields();
    void ArrangeCutterBitmap();
    // Each answers false when a field refused what was typed. typedId names the field typed into
    // (the focused one when 0).
    bool EnterSizeFields(int typedId);
    bool ApplyScaleFields(int typedId = 0);
    bool ApplyTileFields();
    // Sends the head to the media offset, x mm along the feed and y across; false when the cutter
    // did not take the move.
    bool MoveHeadTo(double x, double y);
    bool EnterRollSize();
    // The roll size (on the roll size's axes, width first) as the media in use: stored, and unless
    // it is locked the tile size of every colour combination follows it.
    void TakeRollSize(float width, float length);
    // Sizes typed into the side panel and not yet entered are entered, or refused and shown as in
    // use again: before every command, and when the keyboard leaves the field for another part of
    // the window. False when a field refused its text.
    bool EnterTypedPanelFields();
    bool TileSizeFits(float w, float h, int widthField, int heightField);
    // Reads a side-panel length field by a rule. A field left as the panel wrote it gives current;
    // typed text that breaks the rule is refused (RefusePanelField) and answers false.
    bool TakePanelLength(int id, orvane::LengthRule rule, double current, double* value);
    // Tells the user why a panel field cannot take its text, shows the panel's values again and
    // puts the focus on the field.
    void RefusePanelField(int id, const wxString& message);
    wxPanel* GetSidePanel() const { return sidePanel; }

    // ---- menu bar and tool bars ----
    wxAuiToolBar* BuildMainToolBar();
    wxAuiToolBar* BuildToolsToolBar();
    bool PlotterNameContains(const wxString& text) const;
    void DeleteRetiredMenuBars();
    wxAuiToolBar* GetMainToolBar() const { return mainToolBar; }
    wxAuiToolBar* GetToolsToolBar() const { return toolsToolBar; }
    wxAuiToolBar* GetContextToolBar() const { return contextToolBar; }

    // ---- colour bar ----
    ColorToolBar* GetColorToolBar() const { return colorToolBar; }
    uint8_t GetWireframe() const { return showWireframe; }
    void ToggleWireframe();
    void ResetPanelToggles();

    // ---- tool modes and keys ----
    // Makes tool mode m (0 to 6) current: its tool pressed, the work area focused.
    void SelectToolMode(int m);
    int GetToolMode() const { return toolMode; }
    // A key that reached the work area: the modifier flags, then the shortcut.
    void WorkAreaKeyDown(long keyCode, bool shift, bool control);
    void WorkAreaKeyUp(bool shift, bool control);
    // Looks the key up in the shortcut table and performs its action.
    void HandleKey(long keyCode);
    void RunShortcut(int64_t action);
    // The context tool bar of a tool mode and its tools (ids 12500 + k).
    void BuildContextToolBar(int mode);
    void DispatchContextTool(int k);
    void CheckContextTool(int k);
    void UncheckContextTool(int k);
    void OnContextTool(wxCommandEvent& event);
    void AutoRotate();
    wxTextCtrl* markSizeField = nullptr;
    // Alternation of the select-all-or-none tool: 0 selects all next.
    int32_t allOrNoneState = 0;

    // ---- frame settings and commands that exist so far ----
    wxPoint GetSavedPosition() const { return wxPoint(int32_t(xPos), int32_t(yPos)); }
    wxSize GetSavedSize() const { return wxSize(int32_t(xSize), int32_t(ySize)); }
    void ReadPlotterLimits();
    wxHtmlHelpController* GetHelpController() const { return helpController; }
    // The book the help controller holds; empty when none could be added.
    wxString GetHelpBook() const { return helpBook; }
    void OnCutterSettings(wxCommandEvent& event);
    void OnUnits(wxCommandEvent& event);

    // ---- frame commands ----
    void BindFrameCommands();
    void OnSave(wxCommandEvent& event);
    void OnPreview(wxCommandEvent& event);
    void OnDeleteWeedLines(wxCommandEvent& event);
    void OnDeleteMarks(wxCommandEvent& event);
    void OnTilesMenu(wxCommandEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnCutAtOffset(wxCommandEvent& event);
    void RunCutCommand(bool segmentJob);
    void OnLaserCalibration(wxCommandEvent& event);
    void LaserCalibration();
    void ArmsContourCut(wxCommandEvent& event);
    void OnHelpTopic(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnPreferences(wxCommandEvent& event);
    void OnResetLayout(wxCommandEvent& event);
    void OnJobInfo(wxCommandEvent& event);
    void OnSignSize(wxCommandEvent& event);
    void OnMetric(wxCommandEvent& event);
    void OnSegmentSettings(wxCommandEvent& event);
    void OnCreateTiles(wxCommandEvent& event);
    void OnReadCutter(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    void OnJog(wxCommandEvent& event);
    void OnSimpleContourCut(wxCommandEvent& event);
    void OnRolandContourCut(wxCommandEvent& event);
    void OnGraphtecContourCut(wxCommandEvent& event);
    void OnGccContourCut(wxCommandEvent& event);
    void OnSummaContourCut(wxCommandEvent& event);
    // Lets the user jog the head with the given cutter and returns where it stopped (mm); the jog
    // dialog sets it. Without it the laser calibration measures nothing.
    std::function<std::optional<std::pair<double, double>>(cPlotter&)> jogToPosition;
    // The waits of the laser calibration while the cutter finishes its cross; the windows keep
    // painting. Tests may shorten it.
    std::function<void(int milliseconds)> procedureWait;
    cDocument* GetDocument() const { return doc; }
    wxWindow* GetWorkArea() const { return workArea; }

    uint8_t cutterSupported = 0;
    uint8_t mediaSizeReadable = 0;
    double cutterMaxLength = 0;
    double cutterMaxWidth = 0;
    double folieOffsetX = 0, folieOffsetY = 0;
    double laserXOffset = 0, laserYOffset = 0;
    int32_t rotate90 = 0;
    int colorBarFirstRow = 0;
    uint8_t refreshSuppressed = 0;
    uint8_t showWireframe = 0;
    int64_t xPos = 0, yPos = 0, xSize = 0, ySize = 0;
    wxString plotterName, manufacturer, portName;
    bool noPort = false;   // the settings name no port for the cutter
    // The USB device the status line names, by the count of devices taken when it was read.
    uint64_t usbDeviceShown = 0;
    // Counts the windows of its own (the preview) the frame has shown: a tool bar command that
    // showed one leaves the keyboard there.
    uint64_t windowsBroughtForward = 0;
    wxString defaultLayout;
    int32_t activeDeactiveState = 0;
    // Sticky modifier state: set by a key-down with the modifier, refreshed by every key-up of
    // the work area, cleared by some shortcuts. The command key counts as control.
    uint8_t shiftHeld = 0;
    uint8_t controlHeld = 0;
    int32_t toolMode = 0;
    wxString layoutPerspective;
    int64_t dragPoints[4] = {0, 0, 0, 0};
    // The keyboard's colour cycle position and tool-mode cycles.
    int64_t colourCycleIndex = 0;
    // F2's one zoom rectangle: pending flag and the mode words to return to.
    int32_t zoomOnce = 0;
    uint64_t savedMode0 = 0, savedMode1 = 0;
    orvane::ShortcutCycles cycles;

private:
    // Construction and layout.
    void BuildSidePanel();
    void OnFrameSize(wxSizeEvent& event);
    void OnCutterBitmapClick(wxMouseEvent& event);
    void OnFrameKeyDown(wxKeyEvent& event);
    void WatchPanelField(int id, int partner);
    bool TryBefore(wxEvent& event) override;
    void OnFrameMaximize(wxMaximizeEvent& event);
    void OnWorkAreaCaptureLost(wxMouseCaptureLostEvent& event);
    wxAuiToolBar* FillToolBar(wxAuiToolBar* bar, const struct ToolSpec* tools, size_t count);

    // Side panel events.
    void OnSizeModeRadio(wxCommandEvent& event);
    void OnPanelRadioB(wxCommandEvent& event);
    void OnPanelRadioA(wxCommandEvent& event);
    void OnSizeFieldChanged(wxCommandEvent& event);
    void OnSizeFieldEnter(wxCommandEvent& event);
    void OnPanelFieldChangedB(wxCommandEvent& event);
    void OnPanelFieldEnterB(wxCommandEvent& event);
    void OnPanelFieldEnterA(wxCommandEvent& event);
    void OnRollSizeEnter(wxCommandEvent& event);

    // Colour bar events.
    void OnColorButton(wxCommandEvent& event);
    void OnColorBarScroll(wxCommandEvent& event);
    void OnColorButtonsReset(wxCommandEvent& event);
    void OnFitAreaToggle(wxCommandEvent& event);
    void OnWireframeToggle(wxCommandEvent& event);

    // Tools and commands.
    void OnToolMode(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnRecentFile(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnHelp(wxCommandEvent& event);
    void StoreGeometry();
    void Shutdown();

    cDocument* doc;
    wxAuiManager* auiManager = nullptr;
    wxMenuBar* menuBar = nullptr;
    std::vector<wxMenuBar*> retiredMenuBars;
    wxWindow* workArea = nullptr;
    wxPanel* sidePanel = nullptr;
    wxAuiToolBar* toolsToolBar = nullptr;
    ColorToolBar* colorToolBar = nullptr;
    wxAuiToolBar* mainToolBar = nullptr;
    wxAuiToolBar* contextToolBar = nullptr;
    wxHtmlHelpController* helpController = nullptr;
    wxString helpBook;
    wxString helpBookWanted;  // the language's book the controller was made for
    wxProgressDialog* progress = nullptr;
    int progressMax = 0;
    bool closing = false;
    std::function<bool()> stayForWaitingFiles;
    bool enteringTypedFields = false;
    int lastTypedField = 0;  // the side-panel field the user typed into last

    wxDECLARE_EVENT_TABLE();
};
