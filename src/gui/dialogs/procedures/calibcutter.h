// The calibration dialog: cuts a test rectangle of the driver's nominal size and stores the
// lengths the user measured on it ("CalibrationXratio" the length along the device's first axis,
// "CalibrationYratio" the width along its second, both in millimetres).
#pragma once

#include "dialogs/DialogIds.h"

#include <wx/dialog.h>

class cDocument;
class cPlotter;

enum {
    ID_CALIB_CUT = 2101, ID_CALIB_WIDTH = 2102, ID_CALIB_LENGTH = 2104, ID_CALIB_RESET = 2105, ID_CALIB_OK = 2106,
    ID_CALIB_CANCEL = 2107, ID_CALIB_WIDTH_LABEL = 2108, ID_CALIB_LENGTH_LABEL = 2109,
};

class calibcutter : public wxDialog {
public:
    calibcutter();
    calibcutter(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style, cDocument* doc);
    ~calibcutter() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void LoadSettings();
    // False when "config.xml" was not written.
    bool SaveCalibration();
    // False when the user stopped a rectangle that would reach past the roll.
    bool CutCalibrationRect();
    // Takes the two fields; false (and the focus on the field) when one is not a number above 0.
    bool ReadFields();
    // A measured value more than 10 % from the nominal size is stored only when the user says so;
    // false leaves the dialog open with the focus on that field.
    bool ConfirmFarValues();

    double GetMeasuredLength() const { return measuredLength; }
    double GetMeasuredWidth() const { return measuredWidth; }
    double GetNominalLength() const;
    double GetNominalWidth() const;

private:
    // Whether the rectangle's first side (the nominal length, "CalibrationXratio") runs across the
    // media: without "Rotate90" the dialog calls it the width.
    bool FirstAxisAcross() const;
    void CreateControls();
    void ShowValues();
    void OnButton(wxCommandEvent& event);

    cDocument* document = nullptr;
    cPlotter* cutter = nullptr;
    double measuredLength = 0.0;
    double measuredWidth = 0.0;
    wxString PlotterName, Manufacturer;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(calibcutter);
    wxDECLARE_EVENT_TABLE();
};

// Opens the calibration dialog (caption text 356) for the cutter stored in "config.xml".
int RunCalibrationDialog(cDocument* doc);
