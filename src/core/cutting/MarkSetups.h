// Texts and arithmetic of the contour cut on printed sheets: the set-up texts that tell a cutter
// with its own mark sensor where the printed marks are (Roland, Graphtec, GCC, Summa), the checks
// of the values a user types for them, and the measurement of the manual three-mark contour cut
// (mark checks, skew, fit). No window and no device: the dialogs call these and send the results.
#pragma once

#include <cstdint>
#include <array>
#include <string>
#include <vector>

namespace marksetup {

// Millimetres to device steps, rounded to the nearest step (half away from zero): a length that
// is a whole number of steps stays one, however it was stored or typed.
int64_t MmToSteps(double mm, double stepsPerMm);

// ---- typed values ----
// What a field must hold before anything is sent.
enum class Need { Any, NotNegative, Positive };
// Parses a decimal number that fills the whole text (blanks around it allowed, "," or "." as the
// decimal mark). False for an empty text, trailing letters, inf or nan.
bool ParseNumber(const std::string& text, double* value);
// Parses a whole number that fills the whole text.
bool ParseWholeNumber(const std::string& text, int64_t* value);
// True when value meets need.
bool Meets(double value, Need need);

// ---- Roland crop marks ----
struct PaperPreset {
    const char* name;
    double w, l;
};
inline constexpr int kPaperPresetCount = 7;   // the last one is "Custom size"
extern const PaperPreset kPaperPresets[kPaperPresetCount];
// The preset row whose W and L equal (w, l) exactly; 6 ("Custom size") when none does.
int FindPaperPreset(double w, double l);
// W and L offered when the dialog opens: the artwork height and width less 10 mm, to 2 decimals.
void RolandStartSize(double artworkWidth, double artworkHeight, double* w, double* l);
// The crop-mark set-up: PJL reset, the crop-mark line (in 0.025 mm units) and the switch to the
// plotter language.
std::string RolandSetup(double baseX, double baseY, double w, double l);
// The PJL job that gives the cutter back its own language.
std::string RolandReset();

// ---- Graphtec ----
struct GraphtecValues {
    int readingPoints = 1;       // 0 = 2 points, 1 = 3 points, 2 = 4 points
    double distX = 0, distY = 0; // mm along the cutter's X and Y
    int rotateFlag = 1;          // TB50 value: 1 without "Rotate90", 0 with it
    int arrayX = 0, arrayY = 0;
    double arrayDistance = 0;    // mm
    int markType = 1;
    double markLength = 10.0;    // mm
};
std::string GraphtecSetup(const GraphtecValues& v, double sx, double sy);

// ---- GCC ----
struct GccValues {
    double markLength = 0;                 // mm
    double distX = 0, distY = 0;           // mm along the cutter's X and Y
    bool segmental = false;
    double stepX = 0, stepY = 0;           // mm
    bool copies = false;
    int copiesX = 0, copiesY = 0;
    double spacing = 0;                    // mm
};
std::string GccSetup(const GccValues& v, double sx, double sy);

// ---- Summa ----
// The marker set-up; distances and sizes in mm, converted with the steps of their own axis.
std::string SummaSetup(double distX, double distY, double sizeX, double sizeY, int markersX, double sx,
                       double sy);
// The printed markers of a Summa sheet as the dialog finds them in the drawing.
struct SummaMarkers {
    double sizeX = 2.0, sizeY = 2.0;   // mm
    double extentX = 0, extentY = 0;   // mm: range's left edge to the second marker's right edge; height
    int markersX = 2;
    bool cornerFound = false;          // an object lies on the range's lower left corner
    bool secondFound = false;          // a second marker of its width lies along X
};
// Why the markers cannot be read for a cut; null when they can: a marker at the corner, a second
// one along X, and marker distances (dX, dY, mm) above 0.
const char* CheckSummaMarkers(const SummaMarkers& markers, double dX, double dY);
// boxes: the bounding boxes (x0, y0, x1, y1, document units) of the objects that have geometry, in
// list order; range: the document range; sx, sy: document units per mm; the artwork's size in mm.
// Searches are bounded: a marker size of 0 or a range of a million marker widths ends them.
SummaMarkers MeasureSummaMarkers(const std::vector<std::array<float, 4>>& boxes, const float range[4], double sx,
                                 double sy, double artworkWidth, double artworkHeight);
// The end command of a Summa marker job, in place of the driver's.
inline const char kSummaEndCmd[] = "e @ ";

// ---- manual three-mark contour cut ----
struct MarkPoint {
    float x = 0, y = 0;
};
// Why three measured head positions cannot give a contour cut; null when they can. mark1 is the
// corner mark, mark2 the mark along the artwork's y axis, mark3 along its x axis.
const char* CheckMarks(MarkPoint mark1, MarkPoint mark2, MarkPoint mark3, double markSize);
// The mark distances: distance 1-2 along y and 1-3 along x, each one mark size more than the
// distance between the measured marks.
void MarkDistances(MarkPoint mark1, MarkPoint mark2, MarkPoint mark3, double markSize, float* d12, float* d13);
struct Skew {
    double angle = 0;            // degrees the artwork is turned by
    float correctionX = 0, correctionY = 0;
    float deviation = 0;
};
// Skew from marks 1 and 2 (the artwork's y axis) and from marks 1 and 3 (its x axis).
Skew VerticalSkew(MarkPoint mark1, MarkPoint mark2, float d12, float d13);
Skew HorizontalSkew(MarkPoint mark1, MarkPoint mark3, float d12, float d13);
// The one used: the vertical skew when the fitted height is at least the fitted width.
Skew ChooseSkew(MarkPoint mark1, MarkPoint mark2, MarkPoint mark3, float d12, float d13);
// Where the next jog starts: mark 2 is looked for 2 mark sizes short of the artwork's height above
// mark 1, mark 3 as far short of its width beside mark 1.
MarkPoint Mark2Start(MarkPoint mark1, double height, double markSize);
MarkPoint Mark3Start(MarkPoint mark1, double width, double markSize);
// The caption of jog step n made from the text of step 1 (which names steps "1" and "2").
std::string StepCaption(const std::string& text, int n);

} // namespace marksetup
