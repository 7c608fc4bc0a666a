// Job generation: one pass over the document's tiles and copies, in every mode of the
// controller (direct, threaded, dry run, count, preview).
//
// Axes: without Rotate90 the media feeds along document y and tiles are stacked along document
// x; with Rotate90 the roles swap. The feed length of a tile is its length along the feed axis,
// its cross length the length along the other axis (millimetres).
#include "cutting/cCut.h"
#include "cutting/AfterCutFeed.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "device/cPlotter.h"
#include "device/cPort.h"
#include "document/cDocument.h"
#include "window/LengthText.h"
#include "geometry/Geometry.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// Tile flags that keep a tile from being cut: switched off or locked.
constexpr int32_t kSkipFlags = 0x1 | 0x8;

} // namespace

bool cCut::TileWiderThan(int64_t a, int64_t b) const
{
    return (tileRects[a][2] - tileRects[a][0]) > (tileRects[b][2] - tileRects[b][0]);
}

int cCut::SortTileList(int64_t* list)
{
    int64_t n = 0;
    while (list[n] != -1)
        ++n;
    std::stable_sort(list, list + n, [this](int64_t a, int64_t b) { return TileWiderThan(a, b); });
    return 1;
}

int64_t cCut::BuildOrderList()
{
    cSegments* seg = document->GetSegments();
    int64_t tiles = seg && tileFlags ? seg->GetTileCount() : 0;
    std::vector<int64_t> active;
    for (int64_t i = 0; i < tiles; ++i)
        if (!(tileFlags[i] & kSkipFlags))
            active.push_back(i);
    int64_t n = 0;
    if (SortTiles) {
        std::stable_sort(active.begin(), active.end(), [this](int64_t a, int64_t b) { return TileWiderThan(a, b); });
        for (int64_t t : active)
            for (int32_t c = 0; c < NumCopies; ++c)
                orderList[n++] = t;
    } else {
        for (int32_t c = 0; c < NumCopies; ++c)
            for (int64_t t : active)
                orderList[n++] = t;
    }
    orderList[n] = -1;
    return n;
}

double cCut::GetTileLengthX(int i)
{
    cSegments* seg = document->GetSegments();
    const float* range = document->GetRange();
    double w = double(tileRects[i][2] - tileRects[i][0]) + seg->GetOverlapX(i) + seg->GetOverlapXMin(i);
    if (w != 0 && document->GetScaleX() != 0)
        w /= document->GetScaleX();
    if (WeedFrame) {
        if (tileRects[i][0] == range[0])
            w += tempWeedFrameDistans;
        if (tileRects[i][2] == range[2])
            w += tempWeedFrameDistans;
    }
    if (document->useMountingFrame)
        w += 2 * MountingFrameSize;
    return w;
}

double cCut::GetTileLengthY(int i)
{
    cSegments* seg = document->GetSegments();
    const float* range = document->GetRange();
    double h = double(tileRects[i][3] - tileRects[i][1]) + seg->GetOverlapY(i) + seg->GetOverlapYMin(i);
    if (h != 0 && document->GetScaleY() != 0)
        h /= document->GetScaleY();
    if (WeedFrame) {
        if (tileRects[i][1] == range[1])
            h += tempWeedFrameDistans;
        if (tileRects[i][3] == range[3])
            h += tempWeedFrameDistans;
    }
    if (document->useMountingFrame)
        h += 2 * MountingFrameSize;
    return h;
}

void cCut::ComputeStartOffset()
{
    startOffsetX = startOffsetY = 0;
    if (device->coordinateMode == 0) {
        if (Rotate90) {
            startOffsetX = mediaOffsetX;
            startOffsetY = mediaOffsetY;
        } else {
            startOffsetX = mediaOffsetY;
            startOffsetY = mediaOffsetX;
        }
        if (SimulateSlowfeeding) {
            if (Rotate90)
                startOffsetY += 0.1f;
            else
                startOffsetX += 0.1f;
        }
        if (document->useMountingFrame) {
            startOffsetX += float(MountingFrameSize);
            startOffsetY += float(MountingFrameSize);
        }
    }
    if (KnifeCompValue > 0) {
        startOffsetX += float(KnifeCompValue);
        startOffsetY += float(KnifeCompValue);
    }
}

void cCut::FeedToNextTile(int i, int feedMode)
{
    cSegments* seg = document->GetSegments();
    bool printer = device->actAsPrinterDriver != 0;
    if (printer && seg->GetTileCount() == 1 && NumCopies == 1 && !StepbyStepCutting && !ShowFeedDialog)
        return;
    double feed = Rotate90 ? GetTileLengthX(i) * document->GetScaleX() * mmPerUnitX + TileDistance
                           : GetTileLengthY(i) * document->GetScaleY() * mmPerUnitY + TileDistance;
    if (countMode)
        return;
    if (FeedCarriesMediaOffset())
        feed += mediaOffsetX;
    if (feedMode == 0 || feedMode == 2) {
        if (device->IsRotated90())
            PenUpMove(feed, 0);
        else
            PenUpMove(0, feed);
        device->AdvanceOrigin(CutPage, 0);
        originMoved = true;
        pulledLength = 0;
    }
    if (feedMode != 0 && !printer && SimulateSlowfeeding && ShowFeedDialog) {
        // The return cut of the slow-feed pull.
        if (CutSpeedSim != 0)
            device->SendVelocity(CutSpeedSim);
        PenUpMove(0, 0);
        PenDownLine(RollBackX, 0);
        if (CutPressure > 0)
            device->SendForce(CutPressure);
        if (CutSpeed != 0)
            device->SendVelocity(CutSpeed);
    }
}

void cCut::SlowFeedPull(double pullEnd, double margin, double& pullPosition)
{
    // The first coordinate of a device point is the feed axis with Rotate90, the second without.
    auto point = [this](double feed, double across, double* a, double* b) {
        if (Rotate90) { *a = feed; *b = across; } else { *a = across; *b = feed; }
    };
    if (CutPage && !(pullEnd > pulledLength))
        return;
    double a, b;
    if (CutSpeedSim != 0)
        device->SendVelocity(CutSpeedSim);
    point(pullPosition, 1.0, &a, &b);
    PenUpMove(a, b);
    point(pullPosition, 0.0, &a, &b);
    PenUpMove(a, b);
    if (CutPage) {
        double extent = Rotate90 ? (entryOrigin[2] - entryOrigin[0]) / document->GetScaleX()
                                 : (entryOrigin[3] - entryOrigin[1]) / document->GetScaleY();
        pullPosition = extent + (WeedFrame ? margin : 0) + (document->useMountingFrame ? MountingFrameSize : 0) +
                       TileDistance;
        point(ExtraTestFeed + pullPosition, 0.0, &a, &b);
        PenDownLine(a, b);
    } else {
        point(std::min(ExtraTestFeed, StepByStepLength) + pullEnd, 0.0, &a, &b);
        PenDownLine(a, b);
    }
    if (CutPressure > 0)
        device->SendForce(CutPressure);
    if (CutSpeed != 0)
        device->SendVelocity(CutSpeed);
    if (CutPage)
        pulledLength += pullPosition;
}

void cCut::EndMoves()
{
    if (!EndPosition) {
        device->ResetOriginX();
        device->ResetOriginY();
        PenUpMove(0, 0);
    } else if (originMoved) {
        endPosition = 0;
        PenUpMove(0, 0);
    } else {
        PenUpMove(endPosition, 0);
    }
    // The feed goes out as a text of its own: where it ends in what the port accepted tells, once
    // the job is over, whether the cutter took it (FeedReachedCutter).
    feedPutEnd = 0;
    device->FlushTerminator();
    cPort* port = device->GetPort();
    const uint64_t before = port ? port->JobPut() : 0;
    if (device->HasFeedLength()) {
        device->SendPageFeedLength(endPosition);
    } else {
        // The cutter's new origin lies where the next job is counted to start (RecordMediaUse):
        // past the job's farthest cut, a knife's overshoot included, and the gap jobs keep.
        UnusedMedia m = mediaBefore ? *mediaBefore : UnusedMedia();
        m.Used(JobMediaUse());
        FeedPageFrom(*device, m.FeedEnd(std::max(JobMediaUse().alongEnd, device->FarthestHeadAlongFeed())));
    }
    const uint64_t after = port ? port->JobPut() : 0;
    if (after > before)
        feedPutEnd = after;
    device->SendAfterCut();
}

double cCut::MediaLength() const
{
    return RollAxes(document->rollSize, Rotate90).along - RollUsedBefore(mediaOffsetX) + 0.5;
}

double cCut::RollUsedBefore(double along) const
{
    return device->coordinateMode != 0 ? 0.0 : rollFed + along;
}

bool cCut::FeedCarriesMediaOffset() const
{
    // A job cut in steps too: its origin would otherwise lag behind it by the offset, and the head
    // would end the job (or cut the page off) back over finished work.
    return device->coordinateMode == 0 && device->language != 7;
}

wxString cCut::CopiesLimitedText() const
{
    return wxString::Format("%d copies were asked for; one job holds no more than %d copies of its %d tiles, "
                            "so %d are cut.",
                            copiesAsked, copiesCut, activeTileCount, copiesCut);
}

wxString cCut::ShownLength(double mm) const
{
    return document ? orvane::FormatLengthWithUnit(mm, document->GetUnit(), document->decimals)
                    : orvane::FormatLengthWithUnit(mm, 0, 2);
}

wxString cCut::MediaText(double along, const float* roll) const
{
    if (!roll)
        roll = document->rollSize;
    // Lengths in the unit the user works in.
    auto mm = [this](double v) { return ShownLength(v); };
    wxString text;
    auto add = [&text](const wxString& line) { text += (text.empty() ? "" : "\n\n") + line; };
    // Across the feed: the roll's width, or the model's when it cuts less; the knife's overshoot
    // at both edges is no fault.
    const RollOnCutter axes = RollAxes(roll, Rotate90);
    const double rollWidth = axes.across;
    const double model = device->GetMaxWidth();
    const bool byModel = model > 0 && model < rollWidth;
    const double width = byModel ? model : rollWidth;
    if (jobAcross > width + 2 * std::max(0.0, KnifeCompValue) + 0.05) {
        add(wxString::Format("The job reaches %s across the media, and %s.", mm(jobAcross),
                             byModel ? wxString::Format("the cutter cuts no more than %s across", mm(width))
                                     : wxString::Format("the roll is %s wide", mm(width))));
        // An offset across stored for an earlier job is easily forgotten.
        if (mediaOffsetY > 0 && device->coordinateMode == 0)
            add(wxString::Format("It starts %s across the media, at the media offset stored in the side panel "
                                 "(\"Media offset\"): type 0 there as the offset across to cut from the roll's "
                                 "edge.",
                                 mm(mediaOffsetY)));
    }
    // The user may have placed the job beside earlier work, nearer the roll's edge than that work
    // begins: a job wider than the strip left there reaches it.
    if (device->coordinateMode == 0 && atStoredOffset) {
        const UnusedMedia m = UnusedMedia::Stored();
        const double reach = m.WorkInTheWay(along, mediaOffsetY, jobAcross);
        if (reach > 0)
            add(wxString::Format("Work cut earlier on this roll lies from %s across the media and reaches %s "
                                 "along it from the cutter's origin: the job at %s along and %s across reaches "
                                 "%s across and would be cut over it.",
                                 mm(m.workAcrossFrom), mm(reach), mm(along), mm(mediaOffsetY), mm(jobAcross)));
    }
    const double length = axes.along;
    // From the roll's start: page feeds have moved the cutter's origin along it.
    const double from = RollUsedBefore(along);
    if (from + jobFeed > length + 0.5)
        add(wxString::Format("The job feeds %s of media%s, and the roll is %s long.", mm(jobFeed),
                             from != 0 ? wxString::Format(" from %s on", mm(from)) : wxString(), mm(length)));
    if (copiesCut < copiesAsked)
        add(CopiesLimitedText());
    // A cutter in relative coordinates cuts from where its head stands, which is no reason to ask;
    // a question asked for another reason says the offset is not applied.
    if (!text.empty() && device->coordinateMode != 0 && (mediaOffsetX != 0 || mediaOffsetY != 0))
        add(wxString::Format("This cutter works in relative coordinates and cuts from where its head stands: the "
                             "media offset of %s along the feed and %s across is not applied.",
                             mm(mediaOffsetX), mm(mediaOffsetY)));
    return text;
}

bool cCut::ConfirmMedia(const float* roll, const wxString& more)
{
    cutPastRoll = false;
    const double along = mediaOffsetX;
    GetCutLength();
    wxString text = MediaText(along, roll);
    if (!more.empty())
        text += (text.empty() ? "" : "\n\n") + more;
    if (text.empty())
        return true;
    cMainFrameLink* frame = document ? document->GetMainFrame() : nullptr;
    if (!frame) {
        ShowText(text);
        return true;
    }
    if (!frame->AskYesNo(text + "\n\nCut anyway?", "Orvane"))
        return false;
    cutPastRoll = true;
    return true;
}

bool cCut::RollUsedUp() const
{
    return RollAxes(document->rollSize, Rotate90).along > 0 && !(MediaLength() > 0) &&
           (!StepbyStepCutting || StepByStepLength > 0) && document->segmSize[0] > 0 && document->segmSize[1] > 0;
}

namespace {

wxString UsedUpRollText(const wxString& used, const wxString& length)
{
    return wxString::Format("Nothing is left of this roll: page feeds and the work cut on it have used %s of it, "
                            "and it is %s long.",
                            used, length);
}

wxString LongerRollText(const wxString& length)
{
    return wxString::Format("If this roll is longer than %s, type its length as the media length in the side "
                            "panel's Cutter box.",
                            length);
}

} // namespace

wxString cCut::LengthRefusalText() const
{
    if (!RollUsedUp())
        return kBadLengthText;
    const double length = RollAxes(document->rollSize, Rotate90).along;
    return UsedUpRollText(ShownLength(RollUsedBefore(mediaOffsetX)), ShownLength(length)) +
           "\n\nWhen new media is loaded, type 0 as the media offset in the side panel (\"Media offset\") and "
           "answer that new media is loaded. " +
           LongerRollText(ShownLength(length));
}

bool cCut::StartUsedUpRoll(bool forJob)
{
    if (!RollUsedUp())
        return true;
    cMainFrameLink* frame = document->GetMainFrame();
    if (!frame) {
        if (forJob)
            ShowText(LengthRefusalText());
        return false;
    }
    const double length = RollAxes(document->rollSize, Rotate90).along;
    const wxString question =
        UsedUpRollText(ShownLength(RollUsedBefore(mediaOffsetX)), ShownLength(length)) +
        "\n\nIs new media loaded?\n\nYes: the roll starts afresh, and the next job starts at " + ShownLength(0) +
        " along, " + ShownLength(0) + " across.\nNo: " +
        (forJob ? "nothing is cut. " + LongerRollText(ShownLength(length))
                : wxString("the roll stays counted as it is, and the next job asks again."));
    if (!frame->AskYesNo(question, "Orvane"))
        return false;
    UnusedMedia m = UnusedMedia::Stored();
    m.NewMedia(0, 0);
    m.Keep(frame);
    SetStoredMediaOffset();
    return true;
}

bool cCut::LengthsUsable() const
{
    if (!(MediaLength() > 0))
        return false;
    if (StepbyStepCutting && !(StepByStepLength > 0))
        return false;
    return document->segmSize[0] > 0 && document->segmSize[1] > 0;
}

void cCut::ProcessJob()
{
    abort = false;
    lengthError = false;
    // A length of 0 or less would make the steps of a tile endless: nothing is sent, the user
    // is told (a threaded cut tells from the GUI thread, an estimate leaves it to its caller).
    if (!LengthsUsable()) {
        lengthError = true;
        if (!countMode && !threaded)
            ShowText(LengthRefusalText());
        if (!countMode && !threaded && !previewMode)
            ResetNumCopies();
        return;
    }

    // ---- pass start ----
    // A mark reading turns and fits the drawing for this pass only: the drawing is given back as
    // the pass found it.
    const bool readsMarks = !previewMode && !countMode && document->contourCutRequest && device->ReadsBrandMarks();
    beforeMarks.Forget();
    if (readsMarks)
        beforeMarks.Take(document, true);
    // The marks the drawing's tiles do not hold, as the Cut command named them to the user.
    marksLeftOut.clear();
    if (const cRegMarks* marks = document->GetRegMarks())
        for (const PathObject* m = document->GetMarks(); m; m = m->nextObject)
            if (marks->LiesOutsideTiles(m))
                marksLeftOut.push_back(m);
    CalibrateDocument();
    savedObjects = document->GetObjects();
    workingObjects = nullptr;
    const uint64_t savedMode0 = document->GetModeWord1(), savedMode1 = document->GetModeWord2();
    device->SetKnifeOffset(KnifeCompValue);
    if (!countMode) {
        if (!threaded && !previewMode)
            CountPlannedUse();
        if (!threaded)
            device->BeginJob();
        device->SetLongReadTimeout();
    }
    cSegments* seg = document->GetSegments();
    if (document->CountSelected() > 0)
        segmentJob = true;
    if (segmentJob) {
        seg->SnapshotTiles();
        PrepareSegmentJob();
    }
    tileRects = seg->GetTileRects();
    tileFlags = seg->GetTileFlags();

    const float* r = document->GetRange();
    const float range[4] = {r[0], r[1], r[2], r[3]};
    rangeWidth = double(range[2]) - range[0];
    rangeHeight = double(range[3]) - range[1];
    std::copy(range, range + 4, entryOrigin);
    std::copy(range, range + 4, document->viewRect);

    const double scaleX = document->GetScaleX(), scaleY = document->GetScaleY();
    auto mmPerUnit = [](double extent, double scale) {
        if (scale == 0)
            return 0.0;
        if (extent == 0)
            return 1.0 / scale;
        return double(float(extent / scale)) / extent;
    };
    mmPerUnitX = mmPerUnit(rangeWidth, scaleX);
    mmPerUnitY = mmPerUnit(rangeHeight, scaleY);
    if (document->GetProportional())
        mmPerUnitX = mmPerUnitY = std::min(mmPerUnitX, mmPerUnitY);

    const int64_t tileCount = seg->GetTileCount();
    activeTileCount = 0;
    for (int64_t i = 0; i < tileCount; ++i)
        if (!(tileFlags[i] & kSkipFlags))
            ++activeTileCount;
    if (NumCopies < 1)
        NumCopies = 1;
    // The order list holds every copy of every tile: a count of copies that would not fit is cut
    // down to what does, and the user is told.
    const int64_t fitting = std::max<int64_t>(1, kMaxOrderEntries / std::max<int64_t>(1, activeTileCount));
    if (NumCopies > fitting) {
        copiesAsked = NumCopies;
        NumCopies = int32_t(fitting);
        copiesCut = NumCopies;
    }
    orderCapacity = int32_t(int64_t(NumCopies) * activeTileCount + 1);
    std::vector<int64_t> orderStore(size_t(orderCapacity), 0), stepStore(size_t(orderCapacity), 0);
    orderList = orderStore.data();
    stepCounters = stepStore.data();

    // The pass turns paths to one direction and, for the perfect cut, moves their start points
    // along the rings; the drawing gets its own nodes back at the end, linked as they were. (Which
    // way a ring turns cannot always be read back from a sliver, so the direction is not undone by
    // reading it again.)
    std::vector<std::pair<PathNode*, PathNode>> startNodes;
    // The working marks the pass sets on the drawing's objects (the direction it recorded, the
    // weed-line test of the start rule) are given back as they were.
    constexpr uint64_t kPassMarks = OBJ_WINDING_RECORD | OBJ_WEEDLINE_PLACED;
    std::vector<std::pair<PathObject*, uint64_t>> marksBefore;
    if (!countMode) {
        std::size_t objects = 0, nodes = 0;
        for (PathObject* o = savedObjects; o; o = o->nextObject, ++objects)
            nodes += std::size_t(CountRingNodes(o->firstNode));
        marksBefore.reserve(objects);
        startNodes.reserve(nodes);
    }
    if (!countMode)
        for (PathObject* o = savedObjects; o; o = o->nextObject) {
            marksBefore.emplace_back(o, o->flags & kPassMarks);
            PathNode* n = o->firstNode;
            if (!n)
                continue;
            do {
                startNodes.emplace_back(n, *n);
                n = n->next;
            } while (n && n != o->firstNode);
        }
    if (!countMode) {
        document->ApplyObjectOps(document->GetObjects(), 0x8a);
        if (UsePerfectCut) {
            document->BuildObjectWeedLines(document->GetObjects());
            document->RotateStartNodes(document->GetObjects());
        }
    }
    tempWeedFrameDistans = std::min(tempWeedFrameDistans, WeedFrameDistans);

    // Restores what the pass changed in the document; the failure path and the pass end share it.
    auto restoreDocument = [&]() {
        // Objects a mark reading took out of the cut as printed corner marks are cut again next time.
        if (cRegMarks* marks = document->GetRegMarks())
            marks->ClearMarkFlags();
        if (!countMode)
            document->ApplyObjectOps(savedObjects, 0x18a);
        for (const auto& s : startNodes)
            *s.first = s.second;
        for (const auto& m : marksBefore)
            m.first->flags = (m.first->flags & ~kPassMarks) | m.second;
        shapes.reset();
        orderList = nullptr;
        stepCounters = nullptr;
        UndoCalibration();
        if (segmentJob)
            seg->RestoreTiles();
        document->SetObjects(savedObjects);
        if (workingObjects && workingObjects != savedObjects)
            document->DeleteObjectList(workingObjects);
        document->SetObjects(savedObjects);
        workingObjects = nullptr;
        document->SetModeWord1(savedMode0);
        document->SetModeWord2(savedMode1);
        beforeMarks.GiveBack(document);
        beforeMarks.Forget();
    };

    if (!previewMode && !countMode) {
        // The user waits on the mark search: a line or a connection that stalls fails as soon as
        // for a move the user watches. The job itself keeps its longer wait.
        const int jobStall = device->GetPort() ? device->GetPort()->GetStallTimeout() : 0;
        if (readsMarks)
            device->UseUserWaits();
        device->ContourCutSaga();
        // The cutter reports the marks in its own axes; the media offset is kept in the jog's axes,
        // which ComputeStartOffset exchanges for the cutter without "Rotate90".
        float offset[2] = {Rotate90 ? mediaOffsetX : mediaOffsetY, Rotate90 ? mediaOffsetY : mediaOffsetX};
        device->ContourCutTeneth(offset);
        mediaOffsetX = Rotate90 ? offset[0] : offset[1];
        mediaOffsetY = Rotate90 ? offset[1] : offset[0];
        startAlong = mediaOffsetX;
        startAcross = mediaOffsetY;
        device->ContourCutHelitin();
        device->ContourCutKaxing();
        device->ContourCutCotek();
        device->ContourCutHaiwojia();
        device->ContourCutFoison();
        if (readsMarks && device->GetPort())
            device->GetPort()->SetStallTimeout(jobStall);
        if (device->HasCommError()) {
            restoreDocument();
            if (!threaded) {
                device->FinishJob();
                RecordMediaUse(false);
                ResetNumCopies();
            }
            return;
        }
        if (device->MarksRead())
            WeedFrame = false;
        device->SendInitialise();
        if (UseSoftwareForceSpeed) {
            device->SendVelocity(CutSpeed);
            device->SendForce(CutPressure);
        }
        // Nothing in the cut itself waits for the user or the cutter: its stream goes out when
        // the pass ends, whole, so that the transfer can show how much of it the cutter has.
        device->HoldOutput(true, true);
    }

    BuildWorkingCopy();
    workingObjects = document->GetObjects() != savedObjects ? document->GetObjects() : nullptr;
    PathObject* list = workingObjects ? workingObjects : savedObjects;

    pulledLength = 0;
    stackedWithNext = false;
    progressValue = 0;
    widestGroupWidth = 0;
    endPosition = 0;
    groupFeedLength = 0;
    fedLength = 0;
    colourPosition = 0;
    SetLastDirection(-123.0);
    currentObject = nullptr;
    leadIns.clear();
    ringLeadIns.clear();
    ringLeadIn.clear();
    pendingLeadIn = nullptr;
    shapes.reset();
    listPlaces.clear();
    jobAcross = jobFeed = 0;
    if (!countMode)
        ResetPounceDash();
    // Also when only counting: the offsets place the job across the media, which is measured.
    ComputeStartOffset();

    int64_t enabledCount = 0;
    for (PathObject* o = list; o && o->firstNode; o = o->nextObject)
        if (o->flags & OBJ_ENABLED)
            ++enabledCount;

    auto feedExtent = [this](int64_t t) {
        return Rotate90 ? tileRects[t][2] - tileRects[t][0] : tileRects[t][3] - tileRects[t][1];
    };
    auto feedLength = [this](int64_t t) { return Rotate90 ? GetTileLengthX(int(t)) : GetTileLengthY(int(t)); };
    auto crossLength = [this](int64_t t) { return Rotate90 ? GetTileLengthY(int(t)) : GetTileLengthX(int(t)); };

    int64_t smallest = 0;
    for (int64_t i = 0; i < tileCount; ++i)
        if (!(tileFlags[i] & kSkipFlags) && feedExtent(i) < feedExtent(smallest))
            smallest = i;

    SortObjects(&list);
    if (document->GetObjects() != list && workingObjects)
        workingObjects = list;

    const int64_t entries = BuildOrderList();
    const bool mounting = document->useMountingFrame != 0;
    const double feedScale = Rotate90 ? scaleX : scaleY;

    // ---- the entry loop ----
    int64_t k = 0, groupStart = 0, slot = 0, highestSlot = 0, stackedCut = 0;
    double stackOffset = 0, groupCrossWidth = 0, pullPosition = 0;
    int repeat = 0;
    bool sweepAdvanced = false;       // a step counter moved in this sweep
    bool reachedGroup = false;        // an entry reached the group bookkeeping
    int64_t groupWidest = smallest, lastGroupWidest = smallest;
    bool listEnded = entries == 0;

    while (!listEnded && !abort.load()) {
        if (threaded && GetThread() && GetThread()->TestDestroy()) {
            abort = true;
            break;
        }
        const int64_t t = orderList[k];
        entryTile = int32_t(t);
        colourPosition = int32_t(t);
        bool groupEnded = false;
        bool toNext = false;
        if (tileFlags[t] & kSkipFlags)
            toNext = true;

        float R[4];
        int edge = 0;
        double E = 0, m = 0;
        int stepMode = -1;
        if (!toNext) {
            tileFlags[t] &= ~TILE_IN_STEPS;
            std::copy(tileRects[t], tileRects[t] + 4, entryOrigin);
            if (stackedWithNext) {
                if (Rotate90) {
                    entryOrigin[1] -= float(stackOffset * scaleY);
                    entryOrigin[3] -= float(stackOffset * scaleY);
                } else {
                    entryOrigin[0] -= float(stackOffset * scaleX);
                    entryOrigin[2] -= float(stackOffset * scaleX);
                }
            } else {
                if (repeat == 0) {
                    groupStart = k;
                    highestSlot = 0;
                }
                slot = 0;
                stackOffset = 0;
                sweepAdvanced = false;
            }
            reachedGroup = true;
            groupFeedLength = std::max(groupFeedLength, feedLength(t));
            // Each tile of the group once: a group cut again for its next steps is no wider.
            if (repeat == 0)
                groupCrossWidth += crossLength(t) + TileDistance;
            if (feedExtent(t) > feedExtent(groupWidest)) {
                groupWidest = t;
                lastGroupWidest = t;
            }
            std::copy(tileRects[t], tileRects[t] + 4, R);
            std::copy(tileRects[t], tileRects[t] + 4, currentTile);
            m = WeedFrame ? tempWeedFrameDistans : 0;
            if (KnifeCompValue > 0 && !WeedFrame) {
                R[0] -= float(KnifeCompValue * scaleX);
                R[2] += float(KnifeCompValue * scaleX);
                R[1] -= float(KnifeCompValue * scaleY);
                R[3] += float(KnifeCompValue * scaleY);
            }
            if (segmentJob) {
                R[0] -= float(m * scaleX);
                R[2] += float(m * scaleX);
                R[1] -= float(m * scaleY);
                R[3] += float(m * scaleY);
            } else {
                edge = (range[1] >= R[1] ? 1 : 0) | (R[3] >= range[3] ? 2 : 0) | (range[0] >= R[0] ? 4 : 0) |
                       (R[2] >= range[2] ? 8 : 0);
                if (edge & 1) R[1] -= float(m * scaleY);
                if (edge & 2) R[3] += float(m * scaleY);
                if (edge & 4) R[0] -= float(m * scaleX);
                if (edge & 8) R[2] += float(m * scaleX);
                R[2] += seg->GetOverlapX(int32_t(t));
                R[3] += seg->GetOverlapY(int32_t(t));
                R[0] -= seg->GetOverlapXMin(int32_t(t));
                R[1] -= seg->GetOverlapYMin(int32_t(t));
                entryOrigin[0] -= seg->GetOverlapXMin(int32_t(t));
                entryOrigin[1] -= seg->GetOverlapYMin(int32_t(t));
            }
            E = Rotate90 ? (R[2] - R[0]) / scaleX : (R[3] - R[1]) / scaleY;
            // Past the roll's end at the user's word, a tile is no longer than the media left.
            const double M = cutPastRoll ? std::numeric_limits<double>::infinity() : MediaLength();
            double L = M;
            if (!countMode && StepbyStepCutting && StepByStepLength > 0 && StepByStepLength <= M)
                L = StepByStepLength;
            if (!(L > 0)) {
                // Only a media offset read from the cutter can bring this about after the start check.
                lengthError = true;
                break;
            }

            if (orderList[k + 1] != -1) {
                const int64_t next = orderList[k + 1];
                double needed = crossLength(t) + stackOffset + crossLength(next) + TileDistance;
                // Beside the media offset across the roll (media offset y with "Rotate90" set or
                // clear).
                double available = Rotate90 ? document->segmSize[1] - (mediaOffsetY + stackClearance)
                                            : document->segmSize[0] - mediaOffsetY;
                if (mounting) {
                    available -= 2 * MountingFrameSize;
                    needed += 2 * MountingFrameSize;
                }
                stackedWithNext = StackTiles && available >= needed;
            } else {
                stackedWithNext = false;
            }

            bool cutIt = true;
            // A drawing with no length along the feed (a lone line across it) is cut all the same,
            // and so is a tile of "Cut tiles...": it is one colour's (or selected object's) whole
            // area, which a lone line may be, not a sliver of a grid whose neighbour cuts the rest.
            const double drawingAlong = Rotate90 ? rangeWidth / scaleX : rangeHeight / scaleY;
            if (E < 0.05 && drawingAlong >= 0.05 && !segmentJob) {
                // Too short to cut: the slot counts as finished so that its stack group still ends.
                stepCounters[slot] = -1;
                cutIt = false;
            } else {
                double m2 = 0;
                if (!segmentJob && WeedFrame) {
                    int ends = ((edge & 1) ? 1 : 0) + ((edge & 2) ? 1 : 0);
                    m2 = ends == 1 ? m : ends == 0 ? 2 * m : 0;
                }
                if (stepCounters[slot] == -1 && stackedWithNext) {
                    stackOffset += crossLength(t) + TileDistance - m2;
                    ++slot;
                    toNext = true;
                }
            }

            if (!toNext && cutIt) {
                if (E > L) {
                    tileFlags[t] |= TILE_IN_STEPS;
                    const int64_t n = stepCounters[slot];
                    if (n != -1) {
                        float& lowEdge = Rotate90 ? R[0] : R[1];
                        float& highEdge = Rotate90 ? R[2] : R[3];
                        const double lo = lowEdge;
                        const double rem = E - double(n) * L;
                        if (rem > L) {
                            stepMode = n == 0 ? 13 : 5;
                            lowEdge = float(lo + double(n) * L * feedScale);
                            highEdge = float(lo + double(n + 1) * L * feedScale);
                        } else {
                            stepMode = 7;
                            lowEdge = float(lo + double(n) * L * feedScale);
                            highEdge = float(lo + E * feedScale);
                        }
                        // An overlap below 0 (only a hand-edited file holds one) would leave a
                        // band between two steps uncut.
                        if (stepMode == 5 || stepMode == 7)
                            lowEdge -= float(std::max(0.0, StepByStepOverlap) * feedScale);
                    }
                }
                const double originLow = Rotate90 ? entryOrigin[0] : entryOrigin[1];
                double far = ((Rotate90 ? R[2] : R[3]) - originLow) / feedScale;
                if (WeedFrame)
                    far += m;
                if (mounting)
                    far += MountingFrameSize;
                if (!countMode && stackedCut == 0 && SimulateSlowfeeding)
                    SlowFeedPull(far + TileDistance, m, pullPosition);
                if (abort.load())
                    break;
                if (stepCounters[slot] != -1) {
                    // Every cut of the entry lies in its rectangle (the mounting frame around it).
                    double X, Y;
                    ToDeviceShift().Apply(R[2], R[3], &X, &Y);
                    jobAcross = std::max(jobAcross, (Rotate90 ? Y : X) + (mounting ? MountingFrameSize : 0.0));
                    if (entryLog)
                        entryLog->push_back({t, stepMode, {R[0], R[1], R[2], R[3]}});
                    if (!countMode || counting)
                        CutTile(list, enabledCount, R, int(t), stepMode);
                    ++stepCounters[slot];
                    sweepAdvanced = true;
                }
                if (stepMode == 7 || stepMode == -1)
                    stepCounters[slot] = -1;
                tileFlags[t] &= ~TILE_IN_STEPS;
            }

            if (!toNext) {
                if (stackedWithNext) {
                    ++slot;
                    highestSlot = std::max(highestSlot, slot);
                }
                bool finished = true;
                for (int64_t s = 0; s <= highestSlot; ++s)
                    if (stepCounters[s] != -1)
                        finished = false;
                // A sweep that moved no step counter would repeat for ever: end the group instead.
                if (!finished && !stackedWithNext && !sweepAdvanced)
                    finished = true;
                if (finished) {
                    groupEnded = true;
                } else {
                    stackOffset += crossLength(t) + TileDistance;
                    if (stackedWithNext) {
                        ++stackedCut;
                    } else {
                        if (!countMode && StepbyStepCutting && device->ModelNameContains("Wild")) {
                            device->ShiftOriginX(StepByStepLength);
                            char feed[64];
                            std::snprintf(feed, sizeof feed, "FL %ld;FF;",
                                          long(RoundDecimals(StepByStepLength * device->stepsPerMm[0], 2)));
                            device->SendRaw(feed);
                        }
                        stackedCut = 0;
                        repeat = 1;
                        slot = 0;
                        k = groupStart;
                        continue;
                    }
                }
            }
        }

        if (groupEnded) {
            stackedWithNext = false;
            for (int64_t s = 0; s <= highestSlot; ++s)
                stepCounters[s] = 0;
            if (abort.load())
                break;
            fedLength += groupFeedLength + TileDistance;
            widestGroupWidth = std::max(widestGroupWidth, groupCrossWidth);
            groupFeedLength = 0;
            if (Rotate90) {
                entryOrigin[1] += float(stackOffset * scaleY);
                entryOrigin[3] += float(stackOffset * scaleY);
            } else {
                entryOrigin[0] += float(stackOffset * scaleX);
                entryOrigin[2] += float(stackOffset * scaleX);
            }
            if (device->ModelNameContains("Wild"))
                device->ResetOriginX();
            else if (!countMode)
                FeedToNextTile(int(groupWidest), (tileFlags[groupWidest] & TILE_IN_STEPS) ? 2 : 0);
            // The media offset along the feed places the pass's first group behind the media
            // already used; when its feed carried the offset, every later group just follows it.
            if (!countMode && mediaOffsetX != 0 && FeedCarriesMediaOffset() && !device->ModelNameContains("Wild")) {
                mediaOffsetX = 0;
                ComputeStartOffset();
            }
            k = groupStart + highestSlot;
            tileFlags[t] |= TILE_DONE;
            stackedCut = 0;
            stackOffset = 0;
            pullPosition = 0;
            groupCrossWidth = 0;
            repeat = 0;
            lastGroupWidest = groupWidest;
            groupWidest = smallest;
        }
        if (++k >= entries)
            listEnded = true;
    }

    if (listEnded && reachedGroup && !abort.load() && !lengthError) {
        if (!countMode) {
            if (tileFlags[lastGroupWidest] & TILE_IN_STEPS)
                FeedToNextTile(0, 0x10);
            else
                FeedToNextTile(0, stackedWithNext ? 2 : 3);
        }
        if (stackedWithNext)
            fedLength += TileDistance;
        endPosition = fedLength + groupFeedLength + endPosition;
        jobFeed = endPosition - TileDistance;
        if (countMode) {
            countResult = jobFeed;
            plannedFeed = jobFeed;
            plannedAcross = jobAcross;
        }
    }

    // ---- pass end ----
    // The feed dialog may follow: the cutter has the whole cut before the user sees it. Without
    // it the worker's end of the job follows at once and goes out with the cut, as one transfer.
    // (The counting pass sends nothing either: the start of the job waits for the cut, or for a
    // mark search, which the user waits on and which must not wait a job's long wait for it.)
    if (!(threaded && !ShowFeedDialog))
        device->HoldOutput(false);
    counting = false;
    restoreDocument();
    if (lengthError && !countMode && !threaded)
        ShowText(LengthRefusalText());
    // A preview tells it with the rest of what a cut would be told first.
    if (!countMode && !threaded && !previewMode && copiesCut < copiesAsked)
        ShowText(CopiesLimitedText());
    if (countMode || threaded)
        return;
    EndMoves();
    device->FinishJob();
    RecordMediaUse(FeedReachedCutter());
    ResetNumCopies();
}
