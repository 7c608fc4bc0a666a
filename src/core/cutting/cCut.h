// The cut-job controller: one object per cut, preview, length estimate or contour-cut run.
//
// The class is built in three areas, each with its own source files:
//   job control and job generation   cCut.cpp, CutJob.cpp
//   job preparation                  CutPrepare.cpp
//   cutting one tile (geometry)      CutTile.cpp, CutPath.cpp, CutKnife.cpp, BezierFlattener.cpp
// Keep each area's members inside its own block below so the areas grow independently.
#pragma once
#include <cstdint>
#include <memory>
#include <wx/thread.h>

#include "cutting/CutPoints.h"
#include "cutting/cPreviewSink.h"

class cDocument;
class cPlotter;
struct PathObject;
struct PathNode;

class cCut : public wxThreadHelper {
public:
    explicit cCut(cDocument* doc);
    ~cCut() override;
    cCut(const cCut&) = delete;
    cCut& operator=(const cCut&) = delete;

    cDocument* GetDocument() const { return document; }
    cPlotter* GetDevice() const { return device.get(); }

    // ==== job control and job generation ================================================
    wxThread::ExitCode Entry() override;




    // ==== job preparation ===============================================================
    // Scales the document for the cutter's length calibration for one pass; UndoCalibration
    // gives back the size, scale and tiles exactly as they were before.
    void CalibrateDocument();
    void UndoCalibration();
    // The tiles of a segment job: one per active colour, or one per outermost selected object.
    // Both return 1.
    int PrepareSegmentJob();
    int MarkNestedObjects();
    // A copy of the main list, weed lines appended, made the document's main list for the pass.
    void BuildWorkingCopy();
    bool IsColorAllSkipped(int colourIndex) const;
    int CountEnabledObjects(const PathObject* list) const;
    // Selected objects of the last selection segment job that found no tile of their own (the
    // tile table was full); they are cut together in the last tile.
    int64_t GetUntiledObjectCount() const { return untiledObjects; }
    int64_t untiledObjects = 0;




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

    // One path: start node, point list, knife offset, overlap, clipping, pouncing.
    PathNode* ChooseStartNode(PathNode* first, const float rect[4], int* flagOut);
    void CutPath(PathNode* start, const float rect[4], int lap, int tileIndex);
    void EmitClippedSegment(const float end[2], const float start[2], const float rect[4]);
    bool SegmentReachesTile(const float end[2], const float start[2], const float rect[4]) const;
    void MoveToSegmentStart(const float end[2], const float start[2], const float rect[4]);
    // Returns the new pen-up state.
    bool CutToSegmentEnd(const float end[2], const float start[2], const float rect[4]);
    // Replaces start by the point where the segment from start to end leaves the rectangle.
    static void ClipToExit(const float end[2], float start[2], const float rect[4]);
    void PushToWeedFrame(float p[2], int tileIndex) const;
    void PounceLineTo(double X, double Y);
    // Device millimetres of a document point, relative to the entry origin.
    void ToDevicePoint(double x, double y, double* X, double* Y) const;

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

    // ==== fields shared by every area ====================================================
    cDocument* document = nullptr;
    std::unique_ptr<cPlotter> device;
};
