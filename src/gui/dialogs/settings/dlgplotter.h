// The cutter and connection dialog: manufacturer and model from "drivers.pkg", the port and its
// serial settings, knife offset, roll back and the job options. The lists, port rules, mappings
// and driver defaults are the rules of device/CutterSetup.h.
#pragma once

#include "device/CutterSetup.h"
#include "dialogs/DialogIds.h"
#include "document/cDocument.h"

#include <wx/dialog.h>

enum {
    ID_PLOTTER_LINK = 3202, ID_PLOTTER_BOOK = 3203, ID_PLOTTER_PAGE = 3204, ID_PLOTTER_MANUFACTURER = 3205,
    ID_PLOTTER_MODEL = 3206, ID_PLOTTER_PORT = 3207, ID_PLOTTER_BAUD = 3208, ID_PLOTTER_PARITY = 3209,
    ID_PLOTTER_DATABITS = 3210, ID_PLOTTER_STOPBITS = 3211, ID_PLOTTER_HANDSHAKE = 3212, ID_PLOTTER_KNIFE = 3213,
    ID_PLOTTER_RTS = 3214, ID_PLOTTER_CTS = 3216, ID_PLOTTER_DTR = 3218, ID_PLOTTER_DSR = 3219,
    ID_PLOTTER_SPOOLING = 3221, ID_PLOTTER_ROTATION = 3222, ID_PLOTTER_ROLLBACKX = 3223,
    ID_PLOTTER_ROLLBACKY = 3224, ID_PLOTTER_OK = 3238, ID_PLOTTER_CALIBRATE = 3239, ID_PLOTTER_HELP = 3240,
    ID_PLOTTER_CANCEL = 3241, ID_PLOTTER_UNUSED_BUTTON = 3242, ID_PLOTTER_WINDOWS_SETTING = 3243,
    ID_PLOTTER_FEEDDIALOG = 3244, ID_PLOTTER_OPTIMIZE = 3245, ID_PLOTTER_FORCEMOVE = 3246,
    ID_PLOTTER_RESOLUTION = 3247, ID_PLOTTER_PORT_NOTE = 3248,
};

class dlgplotter : public wxDialog {
public:
    dlgplotter();
    dlgplotter(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
               long style, cDocument* doc);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void LoadSettings();
    // False when "config.xml" was not written.
    bool SaveSettings();
    // Every control into its field, then SaveSettings.
    bool ReadControls();
    // Whether a chosen port text is the stored file or silent serial line, a kind the port list
    // never offers.
    bool KeepsStoredKind(const wxString& port) const;
    void FillControls();
    void FillModels(const wxString& manufacturer, bool applyDefaults = true);
    void FillPorts();
    void ApplyModelDefaults();
    static void UpdateSerialControls(int mode);
    static void OnSerialPortFound(const wxString& path);

    wxString GetManufacturer() const { return Manufacturer; }
    wxString GetPlotterName() const { return PlotterName; }
    void SetSelectionChanged(bool changed) { selectionChanged = changed; }
    static bool IsAvailable() { return true; }
    // What the note below the port says: empty unless a manufacturer or model pick dropped a port.
    wxString GetPortNote() const;

    // The fields, one per key.
    wxString PortName;
    int32_t DeviceType = 0, VendorID = 0, ProductID = 0, Baud = 0, Parity = 0, Databit = 0, Stopbit = 0;
    int32_t Hardware = 0, UseWindowsSetting = 0;
    wxString PlotterName, Manufacturer;
    int32_t DTR = 0, DSR = 0, RTS = 0, CTS = 0;
    double RollBackX = 0, RollBackY = 0, KnifeCompValue = 0;
    int32_t Rotate90 = 0;
    bool UseSpooling = false;
    double LaserXOffset = 0, LaserYOffset = 0, LaserRegmarkSize = 0;
    double CalibrationXratio = 0.0, CalibrationYratio = 0.0;
    bool ShowFeedDialog = false, OptimizeData = false;
    int32_t CurveResolution = 20;
    bool ForceMove = false;

private:
    void CreateControls();
    void OnButton(wxCommandEvent& event);
    void OnChoice(wxCommandEvent& event);
    // The note below the port choice; an empty text hides it.
    void ShowPortNote(const wxString& text);
    cutter::UserValues CurrentUserValues() const;
    void SetUserValues(const cutter::UserValues& v);

    cDocument* document = nullptr;
    bool ready = false;
    bool selectionChanged = false;
    // The port entry chosen before the last pick.
    int shownPort = wxNOT_FOUND;
    // What the note below the port choice says (its label holds it wrapped).
    wxString portNote;
    // The port a model pick dropped, until the user picks one: the note names it with the model
    // chosen now, and a later model whose list offers it takes it back.
    wxString droppedPort;
    // The cutter the dialog opened with, its user values then and the defaults now in force.
    wxString openedManufacturer, openedModel;
    cutter::UserValues openedValues, lastDefaults;
    // "Rotate90" as stored when the dialog opened; the roll and tile sizes stored with the new one.
    int32_t openedRotate90 = 0;
    cDocument::MediaSizes media{};

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(dlgplotter);
    wxDECLARE_EVENT_TABLE();
};

// The cutter-settings command: the dialog with caption text 255; returns its result (0 Cancel,
// 1 OK, 2 OK after a manufacturer or model pick).
int RunCutterDialog(cDocument* doc);
