// The rules of the cut dialog that need no window: its settings and their order in "config.xml",
// what the cutter model allows, the checks before storing, the length estimates (fitted count,
// widest spacing), the copies-by-rows buttons and the placing of test cuts.
#pragma once

#include <wx/string.h>
#include <cstdint>
#include <functional>

class cXmlStore;
class cPlotter;

// One field per key of the cut dialog.
struct CutSettings {
    wxString plotterName, manufacturer;
    int32_t cutPressure = 0, cutSpeed = 0;
    double weedFrameDistans = 0;
    int32_t numLapsPassMarken = 1, numLaps = 1;
    double tileDistance = 0, perfectCutLength = 0;
    bool useSoftwareForceSpeed = false;
    double tempWeedFrameDistans = 0;
    bool overridePouncing = false;
    double overridePouncingDown = 0, overridePouncingUp = 0;
    int32_t numCopies = 1;
    bool weedFrame = false, cutPage = false, stackTiles = false, sortTiles = false, sortXY = false;
    bool sortPaths = false, sortInnerObjectsFirst = false, stepbyStepCutting = false, simulateSlowfeeding = false;
    double pathOverlap = 0, extraTestFeed = 0;
    bool usePerfectCut = false;
    double stepByStepLength = 0, stepByStepOverlap = 0;
    bool showFeedDialog = false, endPosition = false;
};

// Every key but "NumCopies" (the dialog always opens with one copy), in the dialog's table order.
void ReadCutSettings(const cXmlStore& store, CutSettings* s);
// The 28 stored keys, in their fixed order.
void WriteCutSettings(cXmlStore& store, const CutSettings& s);

// What the cutter model's driver definition offers.
struct CutterCaps {
    bool force = false;
    bool velocity = false;
    bool cutoff = false;
};
CutterCaps ReadCutterCaps(const cPlotter& device);

// Values the cutter model cannot honour are dropped, and the job's weed-frame distance is never
// above the largest one. Runs when the dialog fills its controls.
void ApplyCutterCaps(CutSettings* s, CutterCaps caps);

// Which controls of the dialog are enabled for these settings and this cutter model.
struct CutEnables {
    bool forceSpeedBox;   // 2314
    bool force;           // 2315, 2316
    bool velocity;        // 2317, 2318
    bool cutPage;         // 2335, 2336
    bool sortChoices;     // 2321, 2352
    bool stepFields;      // 2326, 2328
    bool pounceFields;    // 2346-2349
};
CutEnables ComputeCutEnables(const CutSettings& s, CutterCaps caps);

// The values the dialog's controls hold when it stores (lengths in millimetres).
struct CutDialogInputs {
    int32_t numLaps = 1, numLapsPassMarken = 1;
    double tempWeedFrameDistans = 0, tileDistance = 0;
    double pounceDown = 0, pounceUp = 0;
    int32_t cutPressure = 0, cutSpeed = 0;
    int32_t copies = 1;
    bool sortPaths = false, sortInnerObjectsFirst = false;
    int sortXYSelection = 0;       // -1 when the choice shows nothing
    int endPositionSelection = 0;
    bool stepbyStepCutting = false;
    double stepByStepLength = 0, stepByStepOverlap = 0;
    bool simulateSlowfeeding = false;
    double pathOverlap = 0, extraTestFeed = 0, perfectCutLength = 0;
};

constexpr double kMaxTileDistance = 100.0;
constexpr int kFocusTileDistance = 2310;
constexpr int kFocusCopies = 2309;

// Takes the inputs into the settings in the dialog's order. Returns 0 when they may be stored,
// else the id of the control that gets the focus (spacing above 100 mm, fewer than one copy).
int TakeCutInputs(CutSettings* s, const CutDialogInputs& in, CutterCaps caps, bool hasPouncingGroup);

// ---- estimates ----
// The most copies searched for; a job whose length does not grow with the copies ends here.
constexpr int32_t kFittedCountLimit = 1000;

// The largest number of copies whose job needs no more media than one copy: -1 when the length is
// not a number, 0 for a job that needs no media (nothing fits). length(n) is the job length with
// n copies; it is assumed not to shrink with more copies, so the search gallops and then halves
// instead of trying every count.
int32_t FittedCount(const std::function<double(int32_t copies)>& length, int32_t limit = kFittedCountLimit);

// The widest spacing, in 0.1 mm steps from 1.0 mm and at most kMaxTileDistance, that keeps the
// fitted count of 1.0 mm. count(tileDistance, tempWeedFrameDistans) is the fitted count with these
// values. The weed-frame distance grows with the spacing while the weed frame is on and it is below
// weedMax. Returns false, leaving the outputs alone, when no spacing up to the limit changes the
// count.
bool WidestSpacing(const std::function<int32_t(double tileDistance, double tempWeed)>& count, bool weedFrame,
                   double weedMax, double* tileDistance, double* tempWeed);

// Copies rounded up to whole rows of perRow ("U"); a count that is already whole rows gets one row
// more. Unchanged for fewer than one copy or a row count of 0 or less.
int32_t RoundCopiesUpToRows(int32_t copies, int32_t perRow);
// One row of copies fewer ("D"), at least one copy. Unchanged for a row count of 0 or less.
int32_t CopiesOneRowFewer(int32_t copies, int32_t perRow);

// ---- test cuts ----
// Where the next test cut goes on the media: the column along the feed, the row across it. Both
// start at 0 when the dialog opens. The patterns of one dialog share one origin along the feed:
// where the unused media began at the first of them (below 0 until then).
struct TestCutPlace {
    double column = 0;
    double row = 0;
    bool made = false;
    double origin = -1;
};
// Before a test cut: a column that has reached columnLength starts a new one, and so does one where
// the next pattern (levels patterns stacked across) would reach past mediaAcross, the width the
// cutter may cut (0 when not known). After it: the row advances by one pattern, or three when the
// model sends force levels; made when the cutter took it.
void PlaceTestCut(TestCutPlace* p, double columnLength, double tileDistance, int levels = 1, double mediaAcross = 0);
void AdvanceTestCut(TestCutPlace* p, double tileDistance, bool hasForce, bool made = true);
// Runs the test cut on the device at the place, once the user said yes to one that reaches past
// the roll. Its media counts as used before its first byte goes out.
enum class TestCutOutcome { kCut, kStopped, kFailed };
TestCutOutcome RunTestCut(cPlotter& device, TestCutPlace* p, const CutSettings& s, double rollBackX,
                          double columnLength);
// The Feed button pulls out the media the next job is cut on: from where the unused media begins
// as the job is placed (a job of tiles at the roll's edge across), mm along the feed from the
// cutter's origin; a cutter in relative coordinates from where its head stands (0).
double FeedStartAlong(const cPlotter& device, bool tiles);
// The media forward by length from there and back to it.
void FeedJobMedia(cPlotter& device, double length, double from);
// After test cuts, once: the head leaves the patterns behind along the feed and the page is fed. Returns false when the device reported a failure.
bool LeaveTestCuts(cPlotter& device, TestCutPlace* p, double tileDistance);
