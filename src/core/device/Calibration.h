// The cutter's length calibration without a window: the instruction text with the driver's
// nominal sizes, the test rectangle, and the check of a measured value.
#pragma once

#include <wx/string.h>

class cPlotter;

namespace calibration {

// Language text 357 with "300", "500", "11.81" and "19.68" replaced, each at its first
// occurrence, by the nominal width and length in mm and in inch ("%0.2f").
wxString InstructionText(const wxString& text, double nominalWidth, double nominalLength);

// Cuts the nominal rectangle in one device job, in the device's own axis order: the side of
// length L along the first axis, then W along the second, back to the start, then a tool-up move
// L + feed past it along the first axis and the page feed. False when it would reach past the roll
// and the user stopped it: nothing was sent.
bool CutRectangle(cPlotter& plotter, double nominalLength, double nominalWidth, double feedAfter);

// A measured length typed by the user, in the display unit: true with the value when the text is
// a number above 0 (with "," or "." as separator, blanks around it allowed).
bool ParseMeasured(const wxString& text, double* value);

// A measured length more than 10 % away from the nominal one: most likely a mistyped digit, so the
// user is asked before it is stored (it would rescale every later cut by as much).
bool FarFromNominal(double measured, double nominal);

}  // namespace calibration
