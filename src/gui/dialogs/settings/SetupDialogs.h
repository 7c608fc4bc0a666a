// The set-up dialogs the frame's commands open: tiling, size and scale, sign size, job
// information, preferences, the TCP/IP address and the about box. Each follows the dialog
// pattern (DialogPattern.h); the rules that need no window live in settings/SetupDialogRules.h.
#pragma once

#include "dialogs/DialogIds.h"
#include "settings/SetupDialogRules.h"

#include <wx/dialog.h>
#include <memory>

class cDocument;
class wxTextCtrl;
class wxSpinCtrlDouble;
class wxCheckBox;
class wxChoice;

// ---- tiling ----
enum {
    ID_SEGMENT_WIDTH = 3507, ID_SEGMENT_HEIGHT = 3508, ID_SEGMENT_LOCKED = 3509, ID_SEGMENT_OVERLAPX = 3510,
    ID_SEGMENT_OVERLAPY = 3511, ID_SEGMENT_SIGNMODULES = 3512, ID_SEGMENT_WEEDLABEL = 3520, ID_SEGMENT_WEED = 3521,
    ID_SEGMENT_MOUNTING = 3522, ID_SEGMENT_MOUNTLABEL = 3526, ID_SEGMENT_MOUNTSIZE = 3527, ID_SEGMENT_OK = 3532,
    ID_SEGMENT_HELP = 3534, ID_SEGMENT_CANCEL = 3536,
};

class dlgsegment : public wxDialog {
public:
    dlgsegment(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
               long style, cDocument* doc);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void LoadSettings();
    bool SaveSettings();
    // Takes the fields into the document and the tile table; false (dialog stays open) when a
    // field is refused.
    bool ApplyTiles();

private:
    void CreateControls();
    void FillControls();
    void OnButton(wxCommandEvent& event);
    void OnOverlapText(wxCommandEvent& event);

    cDocument* document;
    setup::TilingValues values;
    // What the tiles held since the dialog opened were made of.
    setup::TilingValues opened;
    int32_t rotate90 = 1;

    wxDECLARE_CLASS(dlgsegment);
    wxDECLARE_EVENT_TABLE();
};

// ---- size and scale ----
enum {
    ID_METRIC_HEIGHT = 3101, ID_METRIC_WIDTH = 3102, ID_METRIC_SELPERCENT = 3103, ID_METRIC_NATPERCENT = 3104,
    ID_METRIC_NEWHEIGHT = 3105, ID_METRIC_NEWWIDTH = 3106, ID_METRIC_OK = 3107, ID_METRIC_HELP = 3108,
    ID_METRIC_CANCEL = 3109,
};

class dlgmetric : public wxDialog {
public:
    dlgmetric(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
              long style, cDocument* doc);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    // False when a field refused what was typed.
    bool ApplyScale();

private:
    void CreateControls();
    void FillControls();
    void OnButton(wxCommandEvent& event);
    // Typing into one of the four entries; the others follow without raising events of their own.
    void OnText(wxCommandEvent& event);
    void ShowModel(int typedId);

    cDocument* document;
    std::unique_ptr<setup::MetricModel> model;

    wxDECLARE_CLASS(dlgmetric);
    wxDECLARE_EVENT_TABLE();
};

// ---- sign size ----
enum {
    ID_SIGN_SIZELABEL = 3803, ID_SIGN_WIDTH = 3804, ID_SIGN_HEIGHT = 3805, ID_SIGN_NATURAL = 3806,
    ID_SIGN_COLOURLABEL = 3807, ID_SIGN_COLOURWIDTH = 3808, ID_SIGN_COLOURHEIGHT = 3809,
    ID_SIGN_PROPORTIONAL = 3812, ID_SIGN_OK = 3815, ID_SIGN_HELP = 3817, ID_SIGN_CANCEL = 3819,
};

class dlgsignsize : public wxDialog {
public:
    dlgsignsize(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style, cDocument* doc);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    bool ApplySize();

private:
    void CreateControls();
    void FillControls();
    void OnButton(wxCommandEvent& event);
    void OnSizeText(wxCommandEvent& event);
    void UpdatePartnerField(int source, int partner, bool divide);
    void ShowNaturalSize();

    cDocument* document;
    bool proportional = false;
    float size[2] = {0, 0};
    float colourSize[2] = {0, 0};

    wxDECLARE_CLASS(dlgsignsize);
    wxDECLARE_EVENT_TABLE();
};

// ---- job information ----
enum {
    ID_JOB_NUMBER = 2901, ID_JOB_TEXT2 = 2902, ID_JOB_TEXT1 = 2903, ID_JOB_TEXT3 = 2904, ID_JOB_TEXT7 = 2908,
    ID_JOB_OK = 2909, ID_JOB_PRINT = 2910, ID_JOB_CANCEL = 2911,
};

class jobinfo : public wxDialog {
public:
    jobinfo(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
            long style, cDocument* doc);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void StoreFields();

private:
    void CreateControls();
    void FillControls();
    void OnButton(wxCommandEvent& event);

    cDocument* document;

    wxDECLARE_CLASS(jobinfo);
    wxDECLARE_EVENT_TABLE();
};

// ---- preferences ----
enum {
    ID_SETTINGS_BOOK = 3601, ID_SETTINGS_LASERPAGE = 3602, ID_SETTINGS_LASERX = 3611, ID_SETTINGS_LASERY = 3612,
    ID_SETTINGS_LASERMARK = 3613, ID_SETTINGS_LOCALEPAGE = 3615, ID_SETTINGS_LANGUAGE = 3616,
    ID_SETTINGS_UNITS = 3617, ID_SETTINGS_SQUAREUNITS = 3618, ID_SETTINGS_FOLDERPAGE = 3626,
    ID_SETTINGS_OPENPATH = 3628, ID_SETTINGS_OPENBROWSE = 3629, ID_SETTINGS_SAVEPATH = 3631,
    ID_SETTINGS_SAVEBROWSE = 3632, ID_SETTINGS_OK = 3634, ID_SETTINGS_HELP = 3636, ID_SETTINGS_CANCEL = 3638,
    ID_SETTINGS_LASERCAL = 3641, ID_SETTINGS_WIREFRAME = 3643, ID_SETTINGS_ROTATE = 3644, ID_SETTINGS_MIRROR = 3645,
    ID_SETTINGS_OPENASIMPORT = 3646,
};

class dlgsettings : public wxDialog {
public:
    dlgsettings(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style, cDocument* doc);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void LoadSettings();
    bool SaveSettings();
    // Reads every control into its field and saves; false when "config.xml" could not be written.
    bool ReadControls();
    wxBitmap GetBitmapResource(const wxString& name);

    wxString Language, ConstantOpenFilePath, ConstantSaveFilePath;
    int32_t MetricsType = 0, SquareMetricsType = 0;
    double LaserXOffset = 0, LaserYOffset = 0, LaserRegmarkSize = 0;
    uint64_t ImportFlag = 0;
    bool showWireframe = false;

private:
    void CreateControls();
    void FillControls();
    void OnButton(wxCommandEvent& event);
    void OnUnitsChoice(wxCommandEvent& event);
    void WriteLengths();
    double ReadLength(int id) const;

    cDocument* document;
    // The unit the three lengths are shown in while the dialog is open; the document's own unit
    // changes only when the preferences are stored.
    int shownUnit = 0;

    wxDECLARE_CLASS(dlgsettings);
    wxDECLARE_EVENT_TABLE();
};

// ---- TCP/IP address ----
enum { ID_TCP_ADDRESS = 4100, ID_TCP_PORT = 4101, ID_TCP_OK = 4102, ID_TCP_CANCEL = 4103 };

class dlgtcp : public wxDialog {
public:
    dlgtcp(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
           long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    // OK stores the address and ends with 1; Cancel (also Escape and the close box) stores nothing
    // and ends with 0.
    void OnOk(wxCommandEvent& event);

    wxString address, port;

private:
    void CreateControls();

    wxDECLARE_CLASS(dlgtcp);
    wxDECLARE_EVENT_TABLE();
};

// ---- about box ----
enum { ID_ABOUT_BUILD = 2002, ID_ABOUT_LOGO = 2006, ID_ABOUT_OK = 2007 };

class dlgabout : public wxDialog {
public:
    dlgabout(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
             long style, cDocument* doc);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void OnLeftUp(wxMouseEvent& event);
    static wxString BuildMessage();

private:
    void CreateControls();
    void OnOk(wxCommandEvent& event);

    cDocument* document;

    wxDECLARE_CLASS(dlgabout);
    wxDECLARE_EVENT_TABLE();
};

// The frame's commands that open them. Each returns the modal result.
int RunTilingDialog(cDocument* doc);
// Opens only outside segment-line mode and with a selection of some width and height; -1 when
// it did not open.
int RunSizeScaleDialog(cDocument* doc);
// Opens only outside segment-line mode; -1 when it did not open.
int RunSignSizeDialog(cDocument* doc);
int RunJobInfoDialog(cDocument* doc);
// After a result above 0 the document's settings, the language texts and the frame's settings are
// read again and the window is rebuilt.
int RunPreferencesDialog(cDocument* doc);
int RunTcpDialog(cDocument* doc);
int RunAboutDialog(cDocument* doc);
