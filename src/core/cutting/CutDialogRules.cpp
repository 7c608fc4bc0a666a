/*
 * Moves the cut settings between the store, the dialog and the cutter, and works out copy counts,
 * spacings and test-cut places. Settings are read, trimmed to what the cutter model offers, shown,
 * taken back from the controls and written. The two searches know nothing of jobs: the caller
 * passes a function that measures one, and they call it as seldom as they can. Test cuts share one
 * TestCutPlace across calls: each run places its pattern, counts the media, cuts and advances, and
 * LeaveTestCuts must run before the next job so that the job starts past the patterns.
 */
#include "cutting/CutDialogRules.h"
#include "cutting/AfterCutFeed.h"
#include "cutting/UnusedMedia.h"
#include "device/cPlotter.h"
#include "settings/cXmlStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// PlotterName, Manufacturer and ShowFeedDialog are read here but not written by WriteCutSettings,
// so a change made to them in CutSettings is not stored by that call. The key spellings, such as
// "Distans", are the stored format: changing one here or in the writer alone loses the saved
// value.
void ReadCutSettings(const cXmlStore& st, CutSettings* s)
{
    st.GetString("PlotterName", &s->plotterName);
    st.GetString("Manufacturer", &s->manufacturer);
    st.GetInt("CutPressure", &s->cutPressure);
    st.GetInt("CutSpeed", &s->cutSpeed);
    st.GetDouble("WeedFrameDistans", &s->weedFrameDistans);
    st.GetInt("NumLapsPassMarken", &s->numLapsPassMarken);
    st.GetInt("NumLaps", &s->numLaps);
    st.GetDouble("TileDistance", &s->tileDistance);
    st.GetDouble("PerfectCutLength", &s->perfectCutLength);
    st.GetBool("UseSoftwareForceSpeed", &s->useSoftwareForceSpeed);
    st.GetDouble("tempWeedFrameDistans", &s->tempWeedFrameDistans);
    st.GetBool("OverridePouncing", &s->overridePouncing);
    st.GetDouble("OverridePouncing_Down", &s->overridePouncingDown);
    st.GetDouble("OverridePouncing_Up", &s->overridePouncingUp);
    st.GetBool("WeedFrame", &s->weedFrame);
    st.GetBool("CutPage", &s->cutPage);
    st.GetBool("StackTiles", &s->stackTiles);
    st.GetBool("SortTiles", &s->sortTiles);
    st.GetBool("SortXY", &s->sortXY);
    st.GetBool("SortPaths", &s->sortPaths);
    st.GetBool("SortInnerObjectsFirst", &s->sortInnerObjectsFirst);
    st.GetBool("StepbyStepCutting", &s->stepbyStepCutting);
    st.GetBool("SimulateSlowfeeding", &s->simulateSlowfeeding);
    st.GetDouble("PathOverlap", &s->pathOverlap);
    st.GetDouble("ExtraTestFeed", &s->extraTestFeed);
    st.GetBool("UsePerfectCut", &s->usePerfectCut);
    st.GetDouble("StepByStepLength", &s->stepByStepLength);
    st.GetDouble("StepByStepOverlap", &s->stepByStepOverlap);
    st.GetBool("ShowFeedDialog", &s->showFeedDialog);
    st.GetBool("EndPosition", &s->endPosition);
}

void WriteCutSettings(cXmlStore& st, const CutSettings& s)
{
    st.SetInt("CutPressure", s.cutPressure);
    st.SetInt("CutSpeed", s.cutSpeed);
    st.SetDouble("WeedFrameDistans", s.weedFrameDistans);
    st.SetInt("NumLapsPassMarken", s.numLapsPassMarken);
    st.SetInt("NumLaps", s.numLaps);
    st.SetDouble("TileDistance", s.tileDistance);
    st.SetDouble("PerfectCutLength", s.perfectCutLength);
    st.SetBool("UseSoftwareForceSpeed", s.useSoftwareForceSpeed);
    st.SetDouble("tempWeedFrameDistans", s.tempWeedFrameDistans);
    st.SetBool("OverridePouncing", s.overridePouncing);
    st.SetDouble("OverridePouncing_Down", s.overridePouncingDown);
    st.SetDouble("OverridePouncing_Up", s.overridePouncingUp);
    // Written although ReadCutSettings does not take it back, so the stored count does not reach
    // the next CutSettings through that function.
    st.SetInt("NumCopies", s.numCopies);
    st.SetBool("WeedFrame", s.weedFrame);
    st.SetBool("CutPage", s.cutPage);
    st.SetBool("StackTiles", s.stackTiles);
    st.SetBool("SortTiles", s.sortTiles);
    st.SetBool("SortXY", s.sortXY);
    st.SetBool("SortPaths", s.sortPaths);
    st.SetBool("SortInnerObjectsFirst", s.sortInnerObjectsFirst);
    st.SetBool("StepbyStepCutting", s.stepbyStepCutting);
    st.SetBool("SimulateSlowfeeding", s.simulateSlowfeeding);
    st.SetDouble("PathOverlap", s.pathOverlap);
    st.SetDouble("ExtraTestFeed", s.extraTestFeed);
    st.SetBool("UsePerfectCut", s.usePerfectCut);
    st.SetDouble("StepByStepLength", s.stepByStepLength);
    st.SetDouble("StepByStepOverlap", s.stepByStepOverlap);
    st.SetBool("EndPosition", s.endPosition);
}

CutterCaps ReadCutterCaps(const cPlotter& device)
{
    CutterCaps caps;
    caps.force = device.HasForceCmd();
    caps.velocity = device.HasVelocityCmd();
    caps.cutoff = !device.cutoffTool.empty();
    return caps;
}

// The software force and speed option survives when the cutter has just one of the two commands;
// ComputeCutEnables then enables the matching control alone.
void ApplyCutterCaps(CutSettings* s, CutterCaps caps)
{
    if (!caps.force && !caps.velocity)
        s->useSoftwareForceSpeed = false;
    if (!caps.cutoff)
        s->cutPage = false;
    if (s->tempWeedFrameDistans > s->weedFrameDistans)
        s->tempWeedFrameDistans = s->weedFrameDistans;
}

CutEnables ComputeCutEnables(const CutSettings& s, CutterCaps caps)
{
    CutEnables e;
    e.forceSpeedBox = caps.force || caps.velocity;
    e.force = e.forceSpeedBox && s.useSoftwareForceSpeed && caps.force;
    e.velocity = e.forceSpeedBox && s.useSoftwareForceSpeed && caps.velocity;
    e.cutPage = caps.cutoff;
    e.sortChoices = s.sortPaths;
    e.stepFields = s.stepbyStepCutting;
    e.pounceFields = s.overridePouncing;
    return e;
}

// Writes straight into the settings as it checks them, so a non-zero return leaves them partly
// updated and the caller must not store them. The weed-frame limit, the weed frame, page cutting
// and stacking switches and the perfect-cut switch are not among the inputs and keep the values
// already in s.
int TakeCutInputs(CutSettings* s, const CutDialogInputs& in, CutterCaps caps, bool hasPouncingGroup)
{
    s->numLapsPassMarken = in.numLapsPassMarken;
    s->numLaps = in.numLaps;
    s->tempWeedFrameDistans = std::min(in.tempWeedFrameDistans, s->weedFrameDistans);
    s->tileDistance = in.tileDistance;
    // Written as a negated comparison so that a spacing that is not a number is refused too; 100.0
    // itself passes.
    if (!(s->tileDistance <= kMaxTileDistance))
        return kFocusTileDistance;
    if (s->numLaps == 0)
        s->numLaps = 1;
    if (s->numLapsPassMarken == 0)
        s->numLapsPassMarken = 1;
    if (hasPouncingGroup) {
        s->overridePouncingDown = in.pounceDown;
        s->overridePouncingUp = in.pounceUp;
    }
    // A cutter with neither command keeps the stored pressure and speed instead of taking whatever
    // its disabled controls hold.
    if (caps.force || caps.velocity) {
        s->cutPressure = in.cutPressure;
        s->cutSpeed = in.cutSpeed;
    }
    s->numCopies = in.copies;
    if (s->numCopies <= 0)
        return kFocusCopies;
    s->sortPaths = in.sortPaths;
    s->sortInnerObjectsFirst = in.sortInnerObjectsFirst;
    // Any other selection, such as -1 for an empty choice, keeps the previous order.
    if (in.sortXYSelection == 1)
        s->sortXY = true;
    else if (in.sortXYSelection == 0)
        s->sortXY = false;
    // With the feed dialog on, the end position chosen here is ignored and the stored one stays.
    if (!s->showFeedDialog)
        s->endPosition = in.endPositionSelection != 0;
    s->stepbyStepCutting = in.stepbyStepCutting;
    s->stepByStepLength = in.stepByStepLength;
    s->stepByStepOverlap = in.stepByStepOverlap;
    s->simulateSlowfeeding = in.simulateSlowfeeding;
    s->pathOverlap = in.pathOverlap;
    s->extraTestFeed = in.extraTestFeed;
    s->perfectCutLength = in.perfectCutLength;
    return 0;
}

// With five copies fitting, counts 2 and 4 match the length of one copy and 8 does not; halving
// then tries 6 (longer) and 5 (same), and the result is 5. Lengths are compared exactly, so the
// function must return the identical value for jobs that need the same media.
int32_t FittedCount(const std::function<double(int32_t)>& length, int32_t limit)
{
    double l1 = length(1);
    if (std::isnan(l1))
        return -1;
    // Tested after the not-a-number case, which would also fail this comparison and be reported as
    // 0 instead of -1.
    if (!(l1 > 0.0))
        return 0;
    if (limit < 1)
        return 1;
    // lo copies are known to need l1; hi is the first count found to need more.
    int32_t lo = 1;
    int32_t hi = 0;
    // The probe is 64 bits wide so that doubling cannot overflow near the largest limit. It is
    // capped at limit, so the last probe is the limit itself and the loop ends once that fits.
    for (int64_t n = 2; lo < limit; n *= 2) {
        int32_t m = int32_t(std::min<int64_t>(n, limit));
        if (length(m) != l1) {
            hi = m;
            break;
        }
        lo = m;
    }
    // A probe is at least 2, so 0 can only mean that no longer job was found.
    if (hi == 0)
        return limit;
    // Throughout, lo copies fit and hi copies do not; the loop ends when they are neighbours.
    while (hi - lo > 1) {
        int32_t mid = lo + (hi - lo) / 2;
        if (length(mid) != l1)
            hi = mid;
        else
            lo = mid;
    }
    return hi - 1;
}

bool WidestSpacing(const std::function<int32_t(double, double)>& count, bool weedFrame, double weedMax,
                   double* tileDistance, double* tempWeed)
{
    // The states the 0.1 mm walk passes through, summed the way the walk sums them.
    struct State { double tile, temp; };
    std::vector<State> states;
    State st{1.0, 1.0};
    states.push_back(st);
    // The small tolerance keeps the last step to 100.0 when the repeated sums land a hair above
    // it.
    while (st.tile + 0.1 <= kMaxTileDistance + 1e-9) {
        // The weed distance is tested before it grows, and both values move in the same step, so
        // each state holds a pair that belongs together.
        if (weedFrame && weedMax > st.temp)
            st.temp += 0.1;
        st.tile += 0.1;
        states.push_back(st);
    }
    // Every count may mean measuring many jobs; the search makes about twenty calls at most where
    // a plain walk could need almost a thousand.
    const int32_t c0 = count(states[0].tile, states[0].temp);
    auto differs = [&](size_t k) { return count(states[k].tile, states[k].temp) != c0; };
    // Wider spacing never fits more copies: gallop, then halve, to the first state that changes it.
    size_t lo = 0, hi = 0;
    for (size_t k = 1; lo + 1 < states.size(); k *= 2) {
        size_t m = std::min(k, states.size() - 1);
        if (differs(m)) {
            hi = m;
            break;
        }
        lo = m;
    }
    // State 0 is the reference and is not probed, so 0 is free to mean that nothing changed.
    if (hi == 0)
        return false;
    while (hi - lo > 1) {
        size_t mid = lo + (hi - lo) / 2;
        if (differs(mid))
            hi = mid;
        else
            lo = mid;
    }
    // The answer is one step before the first state that changes the count: a change at 3.0 gives
    // 2.9. It is reached by subtracting, so its last digits may differ from the sum stored in the
    // state before.
    State back = states[hi];
    if (weedFrame && weedMax > back.temp)
        back.temp -= 0.1;
    back.tile -= 0.1;
    *tileDistance = back.tile;
    *tempWeed = back.temp;
    return true;
}

namespace {

// The number as "%0.0f" shows it, read back.
double Whole(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%0.0f", v);
    return std::strtod(text, nullptr);
}

}  // namespace

// Adding 0.49 before rounding lifts a started row to a whole one: 7 copies in rows of 3 give 2.82,
// so 3 rows and 9 copies. For 9 copies, 3.49 gives 3 rows and 9 again, so the sum is repeated with
// 10 copies: 3.82, 4 rows, 12 copies.
int32_t RoundCopiesUpToRows(int32_t copies, int32_t perRow)
{
    if (copies < 1 || perRow <= 0)
        return copies;
    double r = perRow;
    double rows = Whole(float(copies / r + 0.49));
    double result = Whole(rows * r);
    if (result == copies) {
        rows = Whole(float((copies + 1.0) / r + 0.49));
        result = Whole(rows * r);
    }
    // Converting a double outside the range of int32_t is undefined, so such a result leaves the
    // copies as they were.
    if (!(result >= 1.0) || result > 2147483647.0)
        return copies;
    return int32_t(result);
}

int32_t CopiesOneRowFewer(int32_t copies, int32_t perRow)
{
    if (perRow <= 0)
        return copies;
    // The wider type keeps the subtraction from overflowing. With rows of 3, 5 copies become 2,
    // and 3 copies become 1 rather than 0.
    int64_t c = int64_t(copies) - perRow;
    return c > 0 ? int32_t(c) : 1;
}

void PlaceTestCut(TestCutPlace* p, double columnLength, double tileDistance, int levels, double mediaAcross)
{
    const double pitch = 24.0 + tileDistance;
    const double reach = p->row + (std::max(levels, 1) - 1) * pitch + 16.0;
    // A pattern at row 0 stays put even when it is too wide, since a new column would give it no
    // more room. With spacing 1, three levels and row 75 the reach is 75 + 50 + 16 = 141; on media
    // 140 wide the pattern moves to row 0 and the column grows by 25.
    if (p->row > 0 && (p->row >= columnLength || (mediaAcross > 0 && reach > mediaAcross + 0.05))) {
        p->row = 0;
        p->column += pitch;
    }
}

// The row moves on after a failure too, by 75 for three levels at spacing 1. The made flag is only
// ever set here, so a failed cut does not hide an earlier one that went out.
void AdvanceTestCut(TestCutPlace* p, double tileDistance, bool hasForce, bool made)
{
    p->row += (24.0 + tileDistance) * (hasForce ? 3 : 1);
    if (made)
        p->made = true;
}

TestCutOutcome RunTestCut(cPlotter& device, TestCutPlace* p, const CutSettings& s, double rollBackX,
                          double columnLength)
{
    // Nothing could go out: no pattern is placed, no media used.
    if (device.HasNoPort())
        return TestCutOutcome::kFailed;
    const int levels = device.HasForceCmd() ? 3 : 1;
    // A new column starts before a pattern would reach past the media.
    PlaceTestCut(p, columnLength, s.tileDistance, levels, CuttableWidth(device));
    // Columns follow one another along the feed; in a column the patterns stack across the media.
    const double along = p->column + 16.0, across = p->row + (levels - 1) * (24.0 + s.tileDistance) + 16.0;
    const int feed = device.FeedAxis();
    // Ordered by the cutter's axes, not by along and across.
    const double far[2] = {feed == 0 ? along : across, feed == 0 ? across : along};
    // The patterns go where the unused media began at the first of them, never over finished work
    // (the patterns before them included); past the roll only when the user says so.
    const bool absolute = device.coordinateMode == 0;
    // Later patterns must reuse the first origin: the unused edge moves once a pattern is counted,
    // and adding the column to the new edge would count the earlier columns twice.
    const double origin = p->origin >= 0 ? p->origin : absolute ? UnusedMedia::Stored().EdgeAlong() : 0.0;
    if (!ConfirmProcedureMedia(device, "The test pattern", far, origin))
        return TestCutOutcome::kStopped;
    // Kept only after the user agreed, so a stopped first test leaves the origin to be looked up
    // afresh.
    p->origin = origin;
    if (absolute)
        device.SetOriginAlongFeed(origin);
    // Must be taken before the media is counted, as it is the state to go back to if nothing went
    // out.
    const UnusedMedia before = UnusedMedia::Stored();
    CountBeforeItGoesOut(device, far);
    device.CutTestPattern(s.numLaps, s.cutPressure, s.cutSpeed, s.tileDistance, rollBackX + s.tileDistance,
                          p->column, p->row);
    GiveMediaBackWhenNothingLeft(device, before);
    // A test cut that failed may have left part of a pattern: the next one goes beside it. Only
    // one that reached the cutter needs the move past it.
    const bool ok = !device.HasCommError();
    AdvanceTestCut(p, s.tileDistance, device.HasForceCmd(), ok);
    return ok ? TestCutOutcome::kCut : TestCutOutcome::kFailed;
}

double FeedStartAlong(const cPlotter& device, bool tiles)
{
    if (device.coordinateMode != 0)
        return 0.0;
    const UnusedMedia m = UnusedMedia::Stored();
    return tiles ? m.EdgeAlong() : m.along;
}

void FeedJobMedia(cPlotter& device, double length, double from)
{
    // The device's origin may be a test cut's, which is no place of the job's.
    device.FeedForwardAndBack(length, device.coordinateMode == 0 ? from - OriginAlongFeed(device) : 0.0);
}

// Returns true without touching the device when no test cut was made.
bool LeaveTestCuts(cPlotter& device, TestCutPlace* p, double tileDistance)
{
    if (!p->made)
        return true;
    // Cleared before the device is used, so a second call does not feed again, even after a failed
    // first one.
    p->made = false;
    device.BeginJob();
    // Past the last column along the feed, whichever of the cutter's axes that is.
    const double past = tileDistance + 24.0 + p->column;
    if (device.FeedAxis() == 0)
        device.MoveToRaw(past, 0.0);
    else
        device.MoveToRaw(0.0, past);
    // The next job starts past them: a new origin where the page feed takes it, else the media
    // offset past the farthest pattern.
    LeaveWorkBehind(device);
    device.FinishJob();
    // Read after FinishJob so that a failure while ending the job counts as well.
    return !device.HasCommError();
}
