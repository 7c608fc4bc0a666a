// Measuring how far the laser pointer lies from the knife: the cutter cuts a cross at (20, 30) mm
// from where the unused media begins, the user jogs the laser spot onto its centre, and the
// difference becomes the laser offset. The next job starts past the cross.
#pragma once

#include <wx/string.h>

#include <functional>
#include <optional>
#include <utility>

class cDocument;
class cPlotter;

struct LaserCalibrationSteps {
    // Shows a message with an OK button only (text, caption); false when the user left it another
    // way (Escape, its close box), which stops the procedure there.
    std::function<bool(const wxString&, const wxString&)> tell;
    // Waits before the user is asked to switch the laser on (the cutter finishes the cross).
    std::function<void(int milliseconds)> wait;
    // Lets the user jog the head onto the cross; returns the head's position in millimetres as the
    // jog dialog shows it (X and Y exchanged for the device when "Rotate90" is clear), nothing when
    // the user left the jog without OK.
    std::function<std::optional<std::pair<double, double>>(cPlotter&)> jog;
};

struct LaserCalibrationResult {
    bool measured = false;        // the offsets changed (false: the head was left on an axis)
    bool left = false;            // the user left the jog without OK: nothing was measured
    bool deviceFailed = false;    // the cutter reported a failure: nothing was changed or stored
    bool stopped = false;         // the cross would reach past the roll and the user stopped it
    bool cancelled = false;       // the user left the first message without OK: nothing was sent
    double offsetX = 0, offsetY = 0;
};

// Runs the calibration with the given cutter (its definition loaded, its job not yet begun).
// offsetX, offsetY: the offsets before; the result holds the offsets after.
LaserCalibrationResult RunLaserCalibration(cDocument* doc, cPlotter& device, double offsetX, double offsetY,
                                           const LaserCalibrationSteps& steps);
