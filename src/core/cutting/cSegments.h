// The tile table: the panels (tiles) a job larger than the media is split into, cut one after
// another. The document owns exactly one; everything else reaches it through
// cDocument::GetSegments.
//
// Tiles are rectangles x0, y0, x1, y1 in document units with a flag word each, stored row after
// row (a row is a run of tiles whose y0 lie within 1e-5 of each other; rows from the bottom up,
// x growing within a row). Neighbours share their edge values exactly and the outer edges are
// copies of the range's edges, so that exact comparisons with the range hold. Sizes, overlaps and
// gaps are millimetres.
//
// The painting members draw on a wxDC and are defined in the GUI library
// (gui/workarea/TilePainting.cpp); the core library never calls them.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class cDocument;
class wxDC;
class wxString;
struct PathObject;

// Tile flag bits.
enum : int32_t {
    TILE_NOT_CUT = 0x1,     // switched off
    TILE_DONE = 0x2,        // the job has cut the tile
    TILE_IN_STEPS = 0x4,    // the job is cutting the tile in steps
    TILE_LOCKED = 0x8,      // comes only with stored tile data; never cut, never switched
    TILE_SKIP = TILE_NOT_CUT | TILE_LOCKED,   // a tile is cut when (flags & TILE_SKIP) == 0
};

class cSegments {
public:
    static constexpr int kCapacity = 1024;     // room in every tile array
    static constexpr int kInsertLimit = 1023;  // insertions stop here, one short of a full grid
    static constexpr float kMinExtent = 0.001f;  // the least width or height of a tile (document units)

    explicit cSegments(cDocument* doc);
    ~cSegments();
    cSegments(const cSegments&) = delete;
    cSegments& operator=(const cSegments&) = delete;

    // ---- buffers and plain accessors ----
    // 0 when the four arrays are there; -1 (and a message to the user) when memory ran out, in
    // which case the table has no arrays and every operation leaves it alone.
    int AllocBuffers();
    int FreeBuffers();
    bool HasBuffers() const { return rects && flags && backupRects && backupFlags; }
    // 0 without arrays, so that no loop over the tiles reaches for them.
    int64_t GetTileCount() const { return HasBuffers() ? tileCount : 0; }
    // Refuses a count outside 0..1024 (or without arrays): false, and the count stays.
    bool SetTileCount(int64_t n);
    float (*GetTileRects())[4] { return rects; }
    int32_t* GetTileFlags() { return flags; }
    const float (*GetTileRects() const)[4] { return rects; }
    const int32_t* GetTileFlags() const { return flags; }
    std::array<float, 2> GetRangeEnd() const { return {rangeEnd[0], rangeEnd[1]}; }
    void SetRangeEnd(float x, float y) { rangeEnd[0] = x; rangeEnd[1] = y; }
    // An overlap below 0 (the tile dialog refuses one, a hand-edited file may hold it) would leave
    // a band between two tiles uncut: it counts as none.
    void SetOverlap(float x, float y)
    {
        overlap[0] = x > 0 ? x : 0.0f;
        overlap[1] = y > 0 ? y : 0.0f;
    }
    std::array<float, 2> GetOverlap() const { return {overlap[0], overlap[1]}; }
    void SetTileGap(bool on, float mm);
    // 1 when the tile is cut: neither switched off nor locked.
    int IsTileOn(int32_t i) const;

    // ---- tiling ----
    void ComputeTiles();
    void LayoutGrid();
    bool InsertTileColumn(int32_t i, float x);
    bool InsertTileRow(int32_t i, float y);
    void ShiftColumnEdge(int32_t i, float d);
    void ShiftRowEdge(int32_t i, float d);
    bool IsColumnTooWide(int32_t i) const;
    bool IsRowTooHigh(int32_t i) const;
    // Overlap (document units) added on each side of a tile that does not lie on the range border.
    float GetOverlapX(int32_t i) const;
    float GetOverlapXMin(int32_t i) const;
    float GetOverlapY(int32_t i) const;
    float GetOverlapYMin(int32_t i) const;
    // Tiles a tile size of tx x ty millimetres gives the drawing at its present size (the larger
    // of the plain grid's and the tiling's counts); kCapacity + 1 for any count beyond the table.
    int64_t TilesForSize(float tx, float ty) const;
    // The smallest tile size from (tx, ty) up, in steps of 0.1 mm, whose tiles fit the table: only
    // the sides asked to grow grow (both in proportion when both do, or when one alone cannot
    // make the tiles fit).
    std::array<float, 2> SmallestTileSize(float tx, float ty, bool growX, bool growY) const;
    // A tile size of tx x ty millimetres in place of the present one: empty when the table holds
    // its tiles for this drawing, otherwise the refusal naming the smallest size that fits (the
    // sides that changed grow, both when neither did), lengths in the display unit. heightAlone
    // (when given) tells whether only the height changed: the field to point the user at.
    wxString TileSizeRefusal(float tx, float ty, bool* heightAlone = nullptr) const;
    // Splits (segment lines, or tiles too large for the tile size) that found the table full at
    // the last tiling; 0 when all fitted.
    int64_t GetRefusedSplits() const { return refusedSplits; }
    // The last tiling left tiles larger than the tile size for want of room in the table: the
    // drawing one tile, or splits refused. How many tiles stay too large (the drawing's one tile
    // counts as one).
    bool LastTilingFellShort() const { return tooManyForTable || lastRefused > 0; }
    int64_t LastTilesTooLarge() const { return tooManyForTable ? 1 : lastRefused > 0 ? lastShown : 0; }
    // Tells the user what the last tiling could not do at the tile size, even where the same was
    // said before: a step that lays tiles out larger than the tile size says so itself. Nothing
    // while a Quiet holds.
    void TellLastTiling();

    // ---- snapshots, switching, re-tiling ----
    void SnapshotTiles();
    void RestoreTiles();
    bool IsSnapshotHeld() const { return snapshotHeld != 0; }
    void DeactivateAllTiles();
    void ActivateAllTiles();
    // keepTileSize: the tile size stays as the user left it (not taken from the media).
    void RefreshTiles(bool keepTileSize = false);
    void RedrawTiles();
    void ResizeTiles();
    // Runs an edit that lays the tiles out anew in passing (colour matching, a new scale). Where
    // the drawing's area and scale stay as they were, the tiles come back as the user left them.
    // True when they changed and the user had edited them: the caller tells the user.
    bool KeepTilesAcross(const std::function<void()>& edit);
    // Lays out what a tiling of this area (document units) gives at the tile size and scale of
    // now; the drawing's range, size and scale stay as they are. Tells the user nothing unless
    // asked to (tiles the table cannot hold).
    void LayOutOver(const float area[4], bool tell = false);
    // Everything of the table a tiling changes, to put back.
    struct Table {
        int64_t count = 0;
        std::vector<float> rects;
        std::vector<int32_t> flags;
        float rangeEnd[2] = {0, 0};
        int64_t refused = 0;
        void Take(const cSegments& s);
        void Put(cSegments& s) const;
        // The same tiles, switched off (or locked) alike; what a cut marks on them (done, in steps)
        // is no edit of the user's.
        bool Same(const cSegments& s) const;
    };
    // True when the table holds what a tiling of the drawing as it is now would make.
    bool IsFreshTiling();
    // True when the table holds what a tiling of this area (document units) at the tile size and
    // scale of now would make.
    bool IsFreshTilingOver(const float area[4]);
    // The tiles shown are what a tiling of the range with this overlap gives (the overlap set stays).
    bool LaidOutWithOverlap(float x, float y);
    // Mirrors n tiles (x becomes a - x) and keeps the table's order: rows from the bottom up, x
    // growing within a row; each tile keeps its flags.
    static void MirrorTiles(float (*tiles)[4], int32_t* tileFlags, int64_t n, float a);
    // What the user is told when tiles that held edits are laid out anew.
    static const char* const kLaidAnewText;

    // ---- queries and snapping ----
    // Millimetres of the tile size tile i takes along an axis (0 x, 1 y): its length with its
    // overlaps, the edge gap and the mounting frame's gaps.
    float FilledLength(int32_t i, int axis) const;
    float GetColumnWidthMm(int32_t i) const;
    float GetRowHeightMm(int32_t i) const;
    int32_t GetTileRow(int32_t i) const;
    // Box around tiles 0..count-1; with fewer than two tiles the rectangle held in entry 0.
    void TilesExtent(float out[4]) const;
    std::array<float, 4> TilesExtent() const;
    // True when the whole path of the object lies inside the rectangle (edges included).
    bool PathInsideRegion(const PathObject* o, const float rect[4]) const;
    // Snap a dragged border coordinate to a segment-line object or a registration mark within
    // 32 pixels; the coordinate itself when nothing is near. GUI thread only.
    float SnapToSegmentLine(float c, bool vertical);
    float SnapToMarkLine(float c, bool vertical);

    // ---- tile editing on the work area ----
    // Points are work-area pixels, y counted upward. Mode 0 finds the tile under the point (1),
    // mode 1 vertical and mode 2 horizontal borders within 2 pixels: 1 a plain border, 2 one where
    // tiles or rows overlap, 3 the inner edge of an overlap; 0 nothing.
    int32_t HitTestTileBorder(int64_t px, int64_t py, int32_t* tile, int mode);
    // Stores the drag and checks it: 0 allowed (the preview line goes to the work area), 3 refused.
    int32_t BeginBorderEdit(int32_t tile, uint8_t single, uint8_t vertical, int64_t target, float pos);
    int32_t CheckBorderEdit();
    int32_t MoveTileBorder(int32_t i, int64_t px, int64_t py, int64_t unused, uint8_t vertical, int32_t kind);
    // What a release does with the drag stored by BeginBorderEdit: the grabbed tile's border
    // (borderEditSingle), the row from its first tile, or the whole vertical border line.
    void ApplyBorderEdit();
    int32_t FindRowStart(int32_t i) const;
    int32_t FindMatchingTileBackward(int32_t i) const;
    int32_t FindNextTileWithEdge(int32_t i, float x) const;
    int32_t FindTileInColumn(int32_t t, int32_t row) const;
    int32_t FindOverlappingTile(int32_t i) const;
    bool RemoveColumnBoundary(int32_t i);
    bool RemoveTileBoundary(int32_t i);
    bool IsBelowMinWidth(int32_t i) const;

    // ---- painting on the work area (GUI library) ----
    // heightPx is the work area's height: window row = heightPx - 1 - y.
    void PaintTiles(wxDC& dc, int heightPx);
    void PaintTileBorders(int32_t i, wxDC& dc, int heightPx);
    void CrossOutInactiveTiles(wxDC& dc, int heightPx);
    void CrossOutTile(int32_t i, wxDC& dc, int heightPx);

    // ---- fields ----
    cDocument* document = nullptr;
    int64_t tileCount = 1;
    float rangeEnd[2] = {0, 0};
    float overlap[2] = {0, 0};
    int32_t snapshotHeld = 0;
    int32_t savedCount = 0;
    uint8_t edgeGapOn = 0;
    // Border editing on the work area; this class keeps them and never touches them.
    float borderEditPos = 0;
    int32_t borderEditTile = 0;
    uint8_t borderEditSingle = 0;
    uint8_t borderEditVertical = 0;
    int64_t borderEditTarget = 0;
    float (*backupRects)[4] = nullptr;
    float (*checkRects)[4] = nullptr;    // the table while a drag is tried
    int32_t* backupFlags = nullptr;
    float (*rects)[4] = nullptr;
    int32_t* flags = nullptr;
    float frameGap = 0;
    float edgeGapReadout = 0;
    float edgeGapTiling = 0;
    int32_t borderHitKind = 0;
    int32_t outerBorderHit = 0;
    int64_t refusedSplits = 0;
    // What the last tiling could not do, told or not: the splits it had no room for, the number the
    // user is told with them, and the text that tells it.
    int64_t lastRefused = 0;
    int64_t lastShown = 0;
    const char* lastShortfallText = nullptr;
    bool quiet = false;    // a trial tiling tells the user nothing
    // The last tiling found no grid the table holds at the tile size, and made the drawing one tile;
    // the drawing size and tile size (W, H, Tx, Ty) it had then.
    bool tooManyForTable = false;
    float tooManyAt[4] = {0, 0, 0, 0};
    // Keeps the tilings made while it lives from telling the user anything: tilings on the way to
    // tiles that replace them (a drawing file being read).
    class Quiet {
    public:
        explicit Quiet(cSegments* s) : seg(s), was(s && s->quiet)
        {
            if (seg)
                seg->quiet = true;
        }
        ~Quiet()
        {
            if (seg)
                seg->quiet = was;
        }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        cSegments* seg;
        bool was;
    };
    // What the user was last told for each combination of colours shown (by the colours' places
    // in the colour table): the drawing size and tile size (W, H, Tx, Ty) at which the table could
    // not hold its tiles, and the splits it had no room for. Told once for each; a tiling of the
    // combination that fits forgets it, so the next that falls short is told again.
    struct Told {
        float tooManyAt[4] = {0, 0, 0, 0};
        int64_t refused = 0;
    };
    std::map<std::array<uint64_t, 4>, Told> told;
    Told& ToldForShown();
    // These colours' tiles were laid out and fit the table: what they were told of a drawing too
    // large for it is past, and the next that falls short is told again.
    void ForgetTooManyFor(const std::array<uint64_t, 4>& colours)
    {
        auto it = told.find(colours);
        if (it != told.end())
            std::fill(it->second.tooManyAt, it->second.tooManyAt + 4, 0.0f);
    }
    // These colours, not shown, were just told what their last tiling could not do (one tile, or
    // tiles larger than the tile size): shown again at the same sizes they are not told twice, and
    // at other sizes they are told anew.
    void NoteToldFor(const std::array<uint64_t, 4>& colours)
    {
        Told& t = told[colours];
        if (tooManyForTable)
            std::copy(tooManyAt, tooManyAt + 4, t.tooManyAt);
        else
            t.refused = lastRefused;
    }
    // The colours took other places in the colour table (place[old] is the new one, -1 for a colour
    // gone): what each combination was told follows its colours; one whose colour went is forgotten.
    void FollowColourPlaces(const std::vector<int>& place);
    float lastSegmentSnap = 0;
    float lastMarkSnap = 0;

private:
    bool ValidTile(int32_t i) const;
    // First tile of the row that begins inside tile i, -1 when the rows do not overlap.
    int32_t RowOverlapScan(int32_t i) const;
    // From tile k on, the first tile whose right edge is tile i's; -1 when none.
    int32_t SameRightEdge(int32_t k, int32_t i) const;
    void StorePreview(double x0, double y0, double x1, double y1);
    void MoveBorderTo(int32_t i, float pos, bool vertical, int32_t kind);
    // True when the stored drag, released, leaves every tile it moves with a width and a height
    // and inside no other tile; tried on the table and undone.
    bool BorderEditKeepsTiles();
    // Each tile's row, counted from 0 at the bottom.
    std::vector<int32_t> RowNumbers() const;
    bool TileFitsTable(int32_t t, const std::vector<int32_t>& rows) const;
    void RemoveTiles(int32_t at, int32_t n);
    void PurgeDegenerateTiles();
    void GridCompensation(int nx, int ny, float A, float B, float Tx, float Ty, bool repair);
    void SegmentLineTiling();
    void ShiftEdge(int32_t i, float d, int axis);
    bool IsTooLarge(int32_t i, int axis) const;
    float SnapTo(float c, bool vertical, bool marks);
    void ReportRefusedSplits(int64_t refused, int64_t shown, const char* format);
    // Tells the user, once for this drawing size and tile size, that the tiles are more than the
    // table holds and the drawing is one tile.
    void ReportTooManyTiles(float W, float H, float Tx, float Ty);
    bool NoRoomToSplit(int32_t i, int axis) const;
    float EdgeOverlap(float lo, float hi, int axis, bool farSide) const;
    float TileOverlap(int32_t i, int axis, bool farSide) const;
};
