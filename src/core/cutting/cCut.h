// The cut-job controller: one object per cut, preview, length estimate or contour-cut run.
//
// The class is built in three areas, each with its own source files:
//   job control and job generation   cCut.cpp, CutJob.cpp
//   job preparation                  CutPrepare.cpp
//   cutting one tile (geometry)      CutTile.cpp, CutPath.cpp, CutKnife.cpp, BezierFlattener.cpp
// Keep each area's members inside its own block below so the areas grow independently.
#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>
#include <wx/string.h>
#include <wx/thread.h>

#include "cutting/CutPoints.h"
#include "cutting/DrawingState.h"
#include "cutting/UnusedMedia.h"
#include "cutting/cPreviewSink.h"

class cDocument;
class cMainFrameLink;
class cPlotter;
class cPreviewSink;
class cWorkerFrameLink;
class wxWindow;
struct LeadInShapes;
struct PathObject;
struct PathNode;

// The roll as the cutter sees it: its width across the feed and its length along it. The
// stored size is width then length; with "Rotate90" the drawing's axes are turned on the roll.
struct RollOnCutter {
    double across, along;
};
inline RollOnCutter RollAxes(const float* roll, bool rotate90)
{
    return rotate90 ? RollOnCutter{roll[1], roll[0]} : RollOnCutter{roll[0], roll[1]};
}

class cCut : public wxThreadHelper {
public:
    explicit cCut(cDocument* doc);
    ~cCut() override;
    cCut(const cCut&) = delete;
    cCut& operator=(const cCut&) = delete;

    cDocument* GetDocument() const { return document; }
    cPlotter* GetDevice() const { return device.get(); }

    // ==== job control and job generation ================================================
    // Settings from "config.xml" ("default_config.xml" of "res.pkg" when it is missing).
    void LoadSettings();

    // Setters of the values the dialogs override; all are called before a run.
    void SetNumCopies(int n) { NumCopies = n; }
    void SetNumLaps(int n) { NumLaps = n; NumLapsPassMarken = n; }
    void SetTileDistance(double d) { TileDistance = d; }
    void SetTempWeedFrameDistance(double d) { tempWeedFrameDistans = d; }
    void SetStackTiles(bool b) { StackTiles = b; }
    void SetSimulateSlowfeeding(bool b) { SimulateSlowfeeding = b; }
    void SetUsePerfectCut(bool b) { UsePerfectCut = b; }
    void SetSortTiles(bool b) { SortTiles = b; }
    void SetSortPaths(bool b) { SortPaths = b; }
    void SetSortXY(bool b) { SortXY = b; }
    void SetSortInnerObjectsFirst(bool b) { SortInnerObjectsFirst = b; }
    void SetWeedFrame(bool b) { WeedFrame = b; }
    void SetSegmentJob() { segmentJob = true; }
    void SetRollBack(double x, double y)
    {
        mediaOffsetX = float(x);
        mediaOffsetY = float(y);
        startAlong = mediaOffsetX;
        startAcross = mediaOffsetY;
        atStoredOffset = false;
    }
    // Where the unused media begins, as every command that cuts or previews a job takes it: a job
    // of tiles starts at the edge of the roll across it. Called after SetSegmentJob.
    void SetStoredMediaOffset();
    void SetEndPosition(bool b) { EndPosition = b; }
    // Work that goes out ahead of the job once the user has said yes to it (the move past test
    // cuts): an answer No sends nothing. Where the unused media begins is read again after it.
    void SetBeforeJob(std::function<void()> work) { beforeJob = std::move(work); }
    void DisableCalibration() { calibrationOff = true; }
    void SetPreviewParent(wxWindow* parent) { previewParent = parent; }
    // A sink that receives the preview's moves and cuts instead of a new preview window (the
    // window is made by the frame; tests and tools hand their own sink).
    void SetPreviewSink(cPreviewSink* sink) { previewWindow = sink; }

    // Runs.
    // The interactive cut: dry run, then the pass on the worker behind a cancellable progress
    // dialog; returns false when the job did not run to its end (cancel, failure, no thread). A
    // job the cutter took counts as cut even when the feed after it failed.
    bool Cut();
    // A contour cut placed by its marks (a mark reading or the marks found with the laser), run as
    // Cut runs a job: the worker, its progress and Cancel; the job ends with the cutter's own end
    // moves, without the feed dialog. roll: the user's roll when the pass cuts on one of its own
    // (see ConfirmMedia).
    bool CutContour(const float* roll = nullptr);
    // One synchronous pass on the calling thread.
    void ProcessJob();
    wxThread::ExitCode Entry() override;
    void OpenPreview();
    double GetCutLength();
    uint64_t GetDataLength();
    void ResetNumCopies();

    // Pieces of a pass.
    void ComputeStartOffset();
    double GetTileLengthX(int i);
    double GetTileLengthY(int i);
    void FeedToNextTile(int i, int feedMode);
    int SortTileList(int64_t* list);
    // Strict weak order of tiles by x extent: wider first, equal widths keep table order.
    bool TileWiderThan(int64_t a, int64_t b) const;
    // Builds the order list of the pass; returns the number of entries (terminator not counted).
    int64_t BuildOrderList();
    // Set when a pass ended because of a length of 0 or less (the message was shown).
    bool lengthError = false;
    // The most tile entries (copies times tiles) one pass takes; more copies are cut down.
    static constexpr int64_t kMaxOrderEntries = int64_t(1) << 20;
    // The copies a pass was asked for when they had to be cut down to what fits (else 1).
    int32_t copiesAsked = 1;
    int32_t copiesCut = 1;                   // and what they were cut down to
    wxString CopiesLimitedText() const;
    // What the last pass measured of the job: the furthest its cuts reach across the media
    // (device millimetres from the cutter's origin) and the media it feeds.
    double jobAcross = 0, jobFeed = 0;
    // What the user hears before a job that does not fit the media, from what the last pass
    // measured (empty when it fits); `along` is the media offset along the feed the job starts at,
    // `roll` the roll's sizes in the document's order (null: the document's own).
    wxString MediaText(double along, const float* roll = nullptr) const;
    // A length in the messages: in the document's display unit, with its name.
    wxString ShownLength(double mm) const;
    // Measures the job in a count pass and, when it does not fit the media, asks the user;
    // false when the user stops it. Nothing is sent. Every command that sends a job asks this
    // first; a procedure that lends the pass a roll of its own hands in the user's. `more` is what
    // the caller found beyond the job itself (a set-up that reaches past the roll).
    bool ConfirmMedia(const float* roll = nullptr, const wxString& more = wxString());
    // The text shown when a pass refuses a media, step or tile length of 0 or less.
    static const char* const kBadLengthText;
    // Page feeds and the jobs on this roll have used all of it (a job cut past its end at the
    // user's word, or a shorter roll read from the cutter): nothing is left behind the media offset.
    bool RollUsedUp() const;
    // On a used-up roll, asks whether new media is loaded: Yes starts the roll afresh (stored) and
    // the next job at its start; No, or no frame to ask, false: a job is not cut. True when the
    // roll is not used up. forJob: a job waits on the answer (else the media size was just read).
    bool StartUsedUpRoll(bool forJob = true);
    // Why a pass refuses its lengths: the used-up roll, or a length of 0 or less.
    wxString LengthRefusalText() const;
    static const char* const kNothingShownText;
    // The drawing has colours and none of them is shown: there is nothing to cut.
    static bool NothingShown(const cDocument* doc);
    static const char* const kCancelText;
    static const char* const kDeviceFailureText;
    // A job the cutter took whose end after the feed dialog failed.
    static const char* const kFeedFailureText;
    static const char* const kThreadFailureText;
    // kDeviceFailureText, and how far the job got when the cutter took part of it.
    wxString DeviceFailureText() const;

    // Where the job starts on the media (the media offset its pass began with, along the feed and
    // across it) and what its last count pass measured: the media it feeds and the farthest its
    // cuts reach across.
    double startAlong = 0, startAcross = 0, plannedFeed = 0, plannedAcross = 0;
    // How far page feeds have moved the cutter's origin along the roll (UnusedMedia::fedAlong):
    // the roll left is that much shorter.
    double rollFed = 0;
    // The job starts where the unused media begins as stored (SetStoredMediaOffset), not at a place
    // of its own (marks, a contour cut).
    bool atStoredOffset = false;
    // The media the job uses: as planned, or as far as the cutter was sent when that lies further.
    MediaUse JobMediaUse() const;

private:
    std::function<void()> beforeJob;
    void SlowFeedPull(double pullEnd, double margin, double& pullPosition);
    void EndMoves();
    // Counts the media the job is to use before anything goes out (what was stored before is kept
    // in mediaBefore).
    void CountPlannedUse();
    std::optional<UnusedMedia> mediaBefore;
    // Counts the job's media as used where the unused media begins. pageFed: the job ended with
    // its page feed, which gave a cutter that takes one a new origin past it.
    void RecordMediaUse(bool pageFed);
    // The job reached no media: it cut nothing, or not a byte of it left the program.
    bool NothingCut() const;
    // The port says the cutter took the job's page feed: it has its new origin, however the job
    // ended (stopped, or its link failed, after the feed went out).
    bool FeedReachedCutter() const;
    // What a stopped or failed job adds to its message: where the next job starts.
    wxString NextStartText() const;
    // The roll Cut measures the job against (null: the document's own).
    const float* confirmRoll = nullptr;
    // False when the media length, the step length or a tile size is 0 or less.
    bool LengthsUsable() const;
    // The media left along the feed behind the media offset (media offset x lies along the feed,
    // y across it, with "Rotate90" set or clear).
    double MediaLength() const;
    // How far along the roll a job starts at media offset `along`: what page feeds and earlier
    // work have used of it, and the offset. A cutter with relative coordinates starts where its
    // head stands, which the program does not know: what was counted for it says nothing (0).
    double RollUsedBefore(double along) const;
    // The user answered that the job is cut although it feeds past the roll's end: it is cut as it
    // stands, not in pieces as long as the media the program counts as left (a preview shows it so).
    bool cutPastRoll = false;
    // The feed after a group adds the media offset along the feed (absolute coordinates only).
    bool FeedCarriesMediaOffset() const;
    void FinishWorker();
    // The watch loop of the interactive cut: true when the worker ended by itself.
    bool WatchWorker(cMainFrameLink* frame, cWorkerFrameLink* link, bool* cancelled, bool* failed);
    void ShowText(const wxString& text);

public:
    // When set, every tile entry a pass hands to the tile cutter is appended here (tools, tests).
    struct EntryRecord { int64_t tile; int stepMode; float rect[4]; };
    std::vector<EntryRecord>* entryLog = nullptr;
    // When set, every move and cut a pass sends to the device is also handed here (tools).
    cPreviewSink* outputTap = nullptr;
    // When set, the worker runs it once it has handed the end of the job to the port, before it
    // ends (tests stop the job there).
    std::function<void()> afterJobEnd;
    // When set, every lead-in of the perfect cut that a tile entry cuts is appended here: the
    // object's place in the pass's list (0 first), the lead-in's points in document units with the
    // path's start last, the end of the path's first piece, whether the lead-in runs along the
    // path's own outline, the rectangle the entry cuts within, and the points as the knife takes
    // them (the knife offset applied), the path's first point last.
    struct LeadInRecord {
        int64_t object;
        std::vector<std::array<double, 2>> points;
        std::array<double, 2> next;
        bool alongOutline;
        std::array<float, 4> rect{};
        std::vector<std::array<double, 2>> cut;
    };
    std::vector<LeadInRecord>* leadInLog = nullptr;

    // ==== job preparation ===============================================================
    // Scales the document for the cutter's length calibration for one pass; UndoCalibration
    // gives back the size, scale and tiles exactly as they were before.
    void CalibrateDocument();
    void UndoCalibration();
    // The tiles of a segment job: one per active colour, or one per outermost selected object.
    // Both return 1.
    int PrepareSegmentJob();
    void AssignWeedLines(float (*rects)[4], const int32_t* flags, int n);
    void TakeInMarks(float box[4]) const;
    int MarkNestedObjects();
    // A copy of the main list, weed lines appended, made the document's main list for the pass.
    void BuildWorkingCopy();
    bool IsColorAllSkipped(int colourIndex) const;
    int CountEnabledObjects(const PathObject* list) const;
    // Selected objects of the last selection segment job that found no tile of their own (the
    // tile table was full); they are cut together in the last tile.
    int64_t GetUntiledObjectCount() const { return untiledObjects; }
    int64_t untiledObjects = 0;
    bool untiledReported = false;            // the user was told once per controller
    // The document as it was before the calibrated size, given back by UndoCalibration.
    cDrawingState calibration;
    // The drawing as it was before a mark reading turned and fitted it for the pass; given back
    // when the pass ends.
    cDrawingState beforeMarks;
    bool calibrated = false;                 // the document carries the calibrated size




    // ==== cutting one tile ==============================================================
    // Cuts one tile entry: the objects in cut order with their laps, the registration marks that
    // reach the rectangle, the weed frame and the mounting frame. Returns 0.
    int CutTile(PathObject* list, int64_t enabledCount, float rect[4], int tileIndex, int stepMode);
    // Gives the enabled objects cut-order numbers 1..n by position when SortPaths is set.
    // Returns 1, or 0 when SortPaths is clear.
    int SortObjects(PathObject** listHead);
    // A tool-up move or tool-down line on the device, mirrored to the preview in preview mode.
    void PenUpMove(double x, double y);
    void PenDownLine(double x, double y);
    // Sort keys of the cut order: -1, 0 or 1 by one corner coordinate of the boxes.
    static int CompareObjectY1(const PathObject* a, const PathObject* b);
    static int CompareObjectY0(const PathObject* a, const PathObject* b);
    static int CompareObjectX1(const PathObject* a, const PathObject* b);
    static int CompareObjectX0(const PathObject* a, const PathObject* b);

    // One path: start node, point list, knife offset, overlap, clipping, pouncing.
    PathNode* ChooseStartNode(PathNode* first, const float rect[4], int* flagOut);
    void CutPath(PathNode* start, const float rect[4], int lap, int tileIndex);
    // The path's points from its start as the cut takes them: flattened, without repeats, a closed
    // path closed; no knife offset and no overlap. `object` decides the pounce flattening.
    void BuildPathPoints(PathNode* start, int tileIndex, const PathObject* object, CutPointList& points);
    // The perfect cut's way into an object, chosen once per pass: straight along the path's first
    // piece from outside, or, where that line would start inside artwork or cross an outline (a
    // hole, a node in a hollow), along the end of the path's own outline.
    struct LeadIn {
        enum Kind { kNone, kStraight, kAlongOutline };
        Kind kind = kNone;
        CutPointList path;              // document units, without knife offset, the start last
        double next[2] = {0, 0};        // the end of the path's first piece
    };
    const LeadIn& ChooseLeadIn(PathObject* o, int tileIndex);
    // The last `mm` millimetres of a closed point list, ending before its closing point.
    CutPointList OutlineTail(const CutPointList& closed, double mm) const;
    const LeadIn* pendingLeadIn = nullptr;                   // taken by the next CutPath
    std::vector<LeadIn> ringLeadIns;                         // of the pass, in the order chosen
    std::vector<uint32_t> ringLeadIn;                        // each ring's, UINT32_MAX: none yet
    std::unordered_map<const PathObject*, LeadIn> leadIns;   // of the pass, objects no ring holds
    // The shapes the pass cuts, made when the pass chooses its first lead-in.
    struct LeadInShapesDeleter { void operator()(LeadInShapes* s) const; };
    std::unique_ptr<LeadInShapes, LeadInShapesDeleter> shapes;
    LeadInShapes& JobShapes();
    // Whether the straight lead-in from q to p (u: its direction, a unit in millimetres) starts
    // and runs outside every shape the job cuts, keeps clear of every other outline and meets its
    // own path (ring `own` of the shapes) only where it runs along it or ends. The cutter cuts it
    // on to cutTo, where the knife offset puts the path's start; that stretch is judged too.
    bool StraightLeadInClear(uint32_t own, const CutPoint& q, const CutPoint& p, const CutPoint& cutTo, double ux,
                             double uy);
    // The rectangle a path is clipped to: the entry's, one device step larger on every side.
    void ClipRect(const float rect[4], float out[4]) const;
    void EmitClippedSegment(const float end[2], const float start[2], const float rect[4]);
    bool SegmentReachesTile(const float end[2], const float start[2], const float rect[4]) const;
    void MoveToSegmentStart(const float end[2], const float start[2], const float rect[4]);
    // Returns the new pen-up state.
    bool CutToSegmentEnd(const float end[2], const float start[2], const float rect[4]);
    // Replaces start by the point where the segment from start to end leaves the rectangle.
    static void ClipToExit(const float end[2], float start[2], const float rect[4]);
    void PushToWeedFrame(float p[2], int tileIndex) const;
    // The path's points as the segments are clipped by (floats) into ends; true when every one
    // lies in the rectangle.
    static bool EndsWithin(const CutPointList& points, const float rect[4], std::vector<std::array<float, 2>>& ends);
    // The segments between such ends, none of them clipped.
    void CutInsidePath(const std::vector<std::array<float, 2>>& ends, const float rect[4]);
    // For each segment of the path (points[k - 1] to points[k], from `outline` on the path's own
    // points), false where it runs along a border this tile shares with another without overlap and
    // belongs to the other tile: the side of the border its shape lies on cuts it, the other does
    // not (an open path goes to the tile above or right of the border). Empty when every segment is
    // this tile's.
    void BorderSegments(const CutPointList& points, size_t outline, bool open, std::vector<bool>& own) const;
    std::vector<bool> ownSegments;                         // kept from path to path
    std::vector<std::array<float, 2>> insideEnds;          // kept from path to path
    CutPointList pathPoints;                               // the same, for the flattened points
    CutPointList leadPoints;                               // and for a lead-in's
    void PounceLineTo(double X, double Y);
    // The object being cut is pounced: dashes of pounceDown and pounceUp millimetres.
    bool PounceActive() const;
    // Device millimetres of a document point, relative to the entry origin.
    void ToDevicePoint(double x, double y, double* X, double* Y) const;
    // The same for a point a path's clipping sends, first moved onto the entry it is cut in
    // (keepWithin, while a path is cut).
    void ToKeptDevicePoint(const float p[2], double* X, double* Y) const;
    std::array<float, 2> KeptPoint(const float p[2]) const;
    const float* keepWithin = nullptr;
    // The entry's origin and offsets of ToDevicePoint, worked out once for many points.
    struct DeviceShift {
        double originX, originY;   // document units
        double shiftX, shiftY;     // document units: start offset and weed frame margin, scaled
        double mmX, mmY;           // millimetres per document unit
        void Apply(double x, double y, double* X, double* Y) const
        {
            *X = mmX * ((x - originX) + shiftX);
            *Y = mmY * ((y - originY) + shiftY);
        }
    };
    DeviceShift ToDeviceShift() const;

    // Corner treatment for the knife offset, overlap at the end of closed paths, frames.
    void ApplyKnifeOffset(CutPointList& list, bool closed, double offset, double limit) const;
    void AddPathOverlap(CutPointList& list, double length) const;
    void CutFrame(float rect[4], int mode);

    // Parameter-step flattening of pounce objects: advances t and appends the point at t.
    void FlattenCurve(const PathNode* node, float* t, CutPointList& out) const;

    // Job state shared by the geometry steps of one job.
    bool penUp = true;                       // the next segment that reaches the tile starts with a move
    PathObject* currentObject = nullptr;     // the object or mark being cut
    struct PounceDash {
        double start[2] = {0, 0};            // start of the current cut segment, device mm
        bool down = true;                    // cutting phase (false: lifted)
        double travelled = 0;                // mm already covered in the current phase
    } dash;
    void ResetPounceDash() { dash = PounceDash(); }
    // The object of each cut-order number 1..n of the tile entry being cut (slot 0 unused).
    std::vector<PathObject*> cutOrder;
    void BuildCutOrder(PathObject* list, int64_t enabledCount);
    bool ObjectQualifies(const PathObject* o) const;
    // The lead-in and the laps of one object.
    void CutObject(PathObject* o, float rect[4], int tileIndex);
    // The object's place in the pass's list, 0 first.
    int64_t ListPlace(const PathObject* o);
    std::unordered_map<const PathObject*, int64_t> listPlaces;   // of the pass, made when first asked
    // True when no part of the object's cut can reach the entry: it is passed over unwalked.
    bool OutsideEntry(const PathObject* o, const float rect[4]) const;
    // True when a box lies beside the tile and reaches no farther into it than its border (a device
    // step): the shape is cut, whole, by the tiles it lies in. The entry grows by the knife offset,
    // which would otherwise cut a sliver of it here too.
    bool OnlyTouchesTile(const float box[4], int tileIndex) const;
    // The registration marks the drawing's tiles do not hold whole, taken at the pass start: the
    // pass leaves them out.
    std::vector<const PathObject*> marksLeftOut;

    // ==== fields shared by every area ====================================================
    // Fields in the order of the controller's table. Lengths are millimetres unless stated.
    cPreviewSink* previewWindow = nullptr;   // preview fed in preview mode; not owned
    bool ShowFeedDialog = false;
    cDocument* document = nullptr;           // not owned
    std::unique_ptr<cPlotter> device;        // owned
    PathObject* savedObjects = nullptr;      // the document's main list while a pass runs on the copy
    PathObject* workingObjects = nullptr;    // the pass's working copy
    double mmPerUnitX = 0, mmPerUnitY = 0;   // millimetres per document unit
    float entryOrigin[4] = {0, 0, 0, 0};     // document units: placed rectangle of the entry
    float (*tileRects)[4] = nullptr;         // the document's tile table; not owned
    int32_t* tileFlags = nullptr;            // the document's tile flags; not owned
    int32_t colourPosition = 0;              // tile being cut in a per-colour segment job
    int32_t colourList[256] = {};            // colour-table index per tile of a per-colour job
    // A per-colour job cuts each weed line once, whole, in one colour's tile: its tile, per weed
    // line of the document's list in order, and per working copy of one.
    std::vector<int32_t> weedLineTiles;
    std::unordered_map<const PathObject*, int32_t> weedCopyTiles;
    int64_t* orderList = nullptr;            // the pass's tile entries, ended by -1
    int64_t* stepCounters = nullptr;         // steps done per stack slot (-1 finished)
    double lastDirection = 0;                // last cutting direction, -123.0 for none
    // The last segment cut, in document units, with the scales of the time: its direction is
    // worked out only when a start node is chosen by it (LastDirection).
    double lastSegment[4] = {0, 0, 1, 1};
    bool lastSegmentPending = false;
    double LastDirection();
    void SetLastDirection(double degrees)
    {
        lastDirection = degrees;
        lastSegmentPending = false;
    }
    float OverlapX = 0, OverlapY = 0;
    bool previewMode = false;
    bool countMode = false;
    double rangeWidth = 0, rangeHeight = 0;  // document units
    float savedSize[2] = {0, 0};             // the document's size, restored after the pass
    bool stackedWithNext = false;
    double CalibrationSize = 300.0;
    double CalibrationXratio = 0.0, CalibrationYratio = 0.0;
    bool savedProportional = false;
    bool counting = false;                   // only during the dry run of Cut
    double pounceDown = 0, pounceUp = 0;
    float currentTile[4] = {0, 0, 0, 0};     // tile table rectangle of the entry, before margins
    int32_t selectionOnly = 0;
    uint64_t progressTotal = 0;
    std::atomic<uint64_t> progressValue{0};  // read by the GUI thread while the worker runs
    int32_t entryTile = 0;                   // index of the tile being cut
    int32_t activeTileCount = 0;
    double fedLength = 0;
    int32_t orderCapacity = 0;               // entries of the order list, terminator included
    double groupFeedLength = 0;
    float startOffsetX = 0, startOffsetY = 0;
    double widestGroupWidth = 0;
    double pulledLength = 0;
    double stackClearance = 0.1;
    int32_t NumCopies = 1;
    int32_t NumLaps = 1;
    int32_t NumLapsPassMarken = 1;
    int32_t CutPressure = 0;
    int32_t CutSpeed = 0;
    int32_t CutSpeedSim = 0;
    double MountingFrameSize = 0.0;
    double WeedFrameDistans = 2.0;
    double tempWeedFrameDistans = 0;
    double endPosition = 0;                  // feed length of the whole job
    double OverridePouncing_Down = 0, OverridePouncing_Up = 0;
    double PerfectCutLength = 0;
    bool bUseSafeLongCut = false;
    int32_t OverridePouncing = 0;
    bool UseSoftwareForceSpeed = false;
    wxString PlotterName;
    wxString Manufacturer;
    float RollBackX = 0, RollBackY = 0;
    float mediaOffsetX = 0, mediaOffsetY = 0;
    double KnifeCompValue = 0;
    double countResult = 0;
    double PathOverlap = 0.0;
    double StepByStepOverlap = 0.0;
    double StepByStepLength = 400.0;
    double TileDistance = 2.0;
    double ExtraTestFeed = 0;
    std::atomic<bool> abort{false};          // set by the GUI thread on a stop, read by the worker
    bool CutPage = false;
    bool threaded = false;
    bool Rotate90 = false;
    bool WeedFrame = false;
    bool StackTiles = false;
    bool SimulateSlowfeeding = false;
    bool StepbyStepCutting = false;
    bool segmentJob = false;
    bool UsePerfectCut = false;
    bool SortTiles = false;
    bool SortPaths = false;
    bool SortXY = false;
    bool SortInnerObjectsFirst = false;
    bool originMoved = false;
    bool calibrationOff = false;
    int32_t CurveResolution = 20;
    bool EndPosition = false;
    wxWindow* previewParent = nullptr;

    // Worker hand-over: the worker says it has ended; the watch loop waits on it.
    std::mutex workerMutex;
    std::condition_variable workerEnded;
    bool workerDone = false;
    // Where the job's page feed ends in what the port accepted of the job (JobPut just after it);
    // 0 while no feed was accepted.
    std::atomic<uint64_t> feedPutEnd{0};
};
