// Registration marks: size, placing with snapping, the shape at corners and edges of the range,
// hit testing, switching marks per colour combination, and the printed corner marks that the
// cutter's own mark readings use.
#pragma once
#include "cutting/cObjectList.h"

#include <wx/string.h>
#include <array>
#include <cstdint>
#include <vector>

class cDocument;

// Shape codes of a mark, kept in the low half of its cut-order field.
enum : uint16_t {
    MARK_DIAMOND = 0,
    MARK_CORNER_UR = 1000, MARK_CORNER_UL = 1001, MARK_CORNER_LR = 1002, MARK_CORNER_LL = 1003,
    MARK_EDGE_RIGHT = 1004, MARK_EDGE_LEFT = 1005, MARK_EDGE_TOP = 1006, MARK_EDGE_BOTTOM = 1007,
};

class cRegMarks {
public:
    explicit cRegMarks(cDocument* doc);
    ~cRegMarks();
    cRegMarks(const cRegMarks&) = delete;
    cRegMarks& operator=(const cRegMarks&) = delete;

    void FreeMarkList();
    void SetMarkSize(double s) { markSize = s; halfSize = s * 0.5; }
    double GetMarkSize() const { return markSize; }
    void SetSnapRange(int32_t pixels) { snapRange = pixels; }
    void ResetTracking();
    // The five points of the outline that follows the cursor while a mark is placed.
    const int64_t (*GetTrackPoint() const)[2] { return trackOutline; }

    // Points are work-area pixels with y counted upward from the bottom edge.
    void TrackMark(int64_t px, int64_t py);
    void AddMarkAt(int64_t px, int64_t py);
    PathObject* HitTestMark(int64_t px, int64_t py) const;
    int ToggleMarkAtPoint(int64_t px, int64_t py);
    int SyncMarkAtPoint(int64_t px, int64_t py);

    // Bit set = the mark is off for the active colour combination.
    void SetActiveColorBit(PathObject* mark, int32_t on);
    int32_t InActiveColor(const PathObject* mark) const;
    // The off flag (0x400) of a mark, or of every mark, set from its bit for the active colour
    // combination: the bit decides, the flag repeats it for the drawing file.
    void SetOffFlag(PathObject* mark) const;
    void SyncMarkFlags() const;
    // A mark that reaches outside the drawing's tiles: the tiles could cut no more than a piece of
    // it, so the cut leaves it out whole (a piece of a mark is a stray cut in the vinyl).
    bool LiesOutsideTiles(const PathObject* mark) const;
    // Marks on for the active colours that reach outside the tiles, which the cut leaves out.
    int CountMarksOutsideTiles() const;
    // The question before a cut when some are. Without the fit area Yes cuts without them; with
    // it, Yes lays the tiles out anew over them first (TakeMarksIntoTiles).
    static wxString MarksOutsideQuestion(int count, bool fitArea);
    // The drawing's area measured with the marks shown, and the tiles laid out over it.
    void TakeMarksIntoTiles();
    // Switches a mark off (on=false) or on for the colour combination of the given key.
    static void SetActiveForKey(PathObject* mark, uint64_t key, bool on);
    // True when the mark is off for the colour combination of the given key (a key without a bit
    // finds every mark on).
    static bool OffForKey(const PathObject* mark, uint64_t key);
    void ActivateAllMarks();
    void DeactivateAllMarks();
    int32_t SetAllMarks(int32_t state);
    int32_t SetAllMembershipBits(PathObject* mark, int32_t on);

    // Keeps the objects under the four printed corner marks from being cut. Returns how many
    // objects it took out of the cut; 0 means no printed mark was found at the corners.
    int PlaceCornerMarks(double distance);
    // Gives the objects that PlaceCornerMarks took out of the cut back to it.
    void ClearMarkFlags();
    bool CheckCornerMarks(double distance);
    void AddFrameMark(double distance);

    int32_t SnapToTileEdges(float box[4], int64_t px, int64_t py);
    std::array<int64_t, 2> SnapToSegmentGrid(int64_t x, int64_t y) const;
    std::array<float, 4> GetSegmentBoxAt(int64_t x, int64_t y) const;

    double gridInset = 10.0;
    double markSize = 10.0;
    double halfSize = 5.0;
    int64_t trackOutline[5][2] = {};
    cDocument* doc;
    cObjectList* listHelper = nullptr;
    int32_t snapRange = 24;
    int32_t snapHit = 0;
    int32_t snapped = 0;

private:
    // The active key when it has a bit in the membership map, else -1.
    int64_t KeyBit() const;
    bool SnapApplies() const;
    // True (and the user told) when the colours shown have no key of their own for marks.
    bool RefusedWithoutKey() const;
    // The mark box around a document point: x-min, x-max, y-min, y-max.
    void BoxAround(double x, double y, float box[4]) const;
    void GridBox(double x, double y, float box[4]) const;
    void Recompute(bool colourMatch);
    void Measure(bool colourMatch);
    void DropEmptyTail();
    // Objects taken out of the cut by PlaceCornerMarks, given back by ClearMarkFlags.
    std::vector<PathObject*> cornerObjects;
};
