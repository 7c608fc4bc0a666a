// The manual contour cut on a cutter with a laser pointer: the user brings the laser onto three
// printed marks, the drawing is fitted to the measured mark distances, turned by the measured
// skew and cut from the first mark; afterwards it gets back its size, turn and not-cut flags.
#pragma once

#include "cutting/MarkSetups.h"
#include "dialogs/procedures/Jog.h"

#include <functional>
#include <memory>
#include <vector>

class cDocument;
class cPlotter;
struct PathObject;

class cSimpleContourCut;

// One step of the procedure: the jog dialog for mark 1, 2 or 3, accepted with its button or Enter.
class dlg_simplecontourcut : public Jog {
public:
    dlg_simplecontourcut(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style, cDocument* doc, cPlotter* plotter, cSimpleContourCut* owner,
                         int markStep);

private:
    cSimpleContourCut* owner;
};

class cSimpleContourCut {
public:
    explicit cSimpleContourCut(cDocument* doc);
    ~cSimpleContourCut();

    void LoadPlotterSettings();
    // The whole procedure.
    void Run();
    wxString GetStepText(int step) const;

    void ExcludeBorderObjects(bool restore);
    void FitDocumentToMarks();
    void RotateDocument(double degrees);

    // Jogs to mark n starting at start; false when the user cancelled. The default shows the
    // jog-to-mark dialog; tests hand their own.
    std::function<bool(int n, marksetup::MarkPoint start, marksetup::MarkPoint* mark)> jogToMark;
    // Waits ms milliseconds while the windows stay painted; tests may shorten it.
    std::function<void(int ms)> wait;
    // The message of a refused measurement; tests may catch it.
    std::function<void(const wxString& text)> tell;

    cPlotter* GetPlotter() const { return plotter.get(); }
    double laserXOffset = 0, laserYOffset = 0, laserRegmarkSize = 10.0;
    wxString PlotterName, Manufacturer;
    marksetup::MarkPoint mark[3];
    float distance12 = 0, distance13 = 0;
    marksetup::Skew skew;
    double targetX = 0, targetY = 0;
    double appliedAngle = 0;

private:
    bool ShowStep(int n, marksetup::MarkPoint start, marksetup::MarkPoint* result);
    void Cancel();

    cDocument* document;
    std::unique_ptr<cPlotter> plotter;
};

// The frame's command: keeps the tile and roll sizes, runs the procedure, puts them back.
void RunSimpleContourCut(cDocument* doc);
