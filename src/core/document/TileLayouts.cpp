// Remembered tile layouts and weed lines, one per combination of active colours.
//
// Slot 65534 is the working slot of the drawing-file reader and writer and 65535 the scratch slot
// of RefreshTileLayouts; neither takes part in the lookup by colour key, so a real combination
// whose key happens to be 65534 or 65535 can never pick them up. Remembered layouts use slots
// 0..65533 only. A weed-line list may be referenced by a slot and be the current list at the same
// time; it is freed only when neither the current list nor any other slot refers to it. Records of
// the current list are deleted only through the current list's head (DeleteWeedLine), which moves
// every slot naming the deleted first record on to the next one, so no slot ever names a freed
// record.
#include "document/cDocument.h"
#include "cutting/cSegments.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr int kRememberedSlots = kWorkingSlot;   // 0 .. 65533
}

int cDocument::FindTileLayout(uint64_t key) const
{
    if (!tileLayouts)
        return -1;
    for (int i = 0; i < ReachedRememberedSlots(); ++i)
        if (tileLayouts[i].tileRects && tileLayouts[i].key == key)
            return i;
    return -1;
}

// Frees a weed-line list unless the current list or a slot other than `except` still uses it.
static void ReleaseWeedList(cDocument* doc, PathObject* list, int except)
{
    if (!list || list == doc->weedLines)
        return;
    for (int i : doc->UsedSlotIndices())
        if (i != except && doc->tileLayouts[i].weedLines == list)
            return;
    doc->DeleteObjectList(list);
}

void cDocument::ReplaceSlotWeedList(PathObject* from, PathObject* to)
{
    if (!tileLayouts || !from)
        return;
    for (int i : UsedSlotIndices())
        if (tileLayouts[i].weedLines == from)
            tileLayouts[i].weedLines = to;
}

void cDocument::EmptyTileLayoutSlot(int k)
{
    cDocument* doc = this;
    TileLayoutSlot& s = doc->tileLayouts[k];
    delete[] s.tileRects;
    delete[] s.tileFlags;
    s.tileRects = nullptr;
    s.tileFlags = nullptr;
    s.tileCount = 0;
    s.key = 0;
    s.tileSize[0] = s.tileSize[1] = 0;
    PathObject* list = s.weedLines;
    PathObject* extra = s.extraList;
    s.weedLines = nullptr;
    s.extraList = nullptr;
    ReleaseWeedList(doc, list, k);
    if (extra)
        doc->DeleteObjectList(extra);
}

int cDocument::AllocTileLayout(uint64_t k)
{
    if (!tileLayouts || k >= uint64_t(kTileLayoutSlots))
        return 0;
    ReachSlot(int(k));
    TileLayoutSlot& s = tileLayouts[k];
    if (k != uint64_t(kWorkingSlot)) {
        if (s.tileRects)
            EmptyTileLayoutSlot(int(k));
    } else {
        // The working slot's buffers are replaced; a list it held that nothing else holds goes.
        delete[] s.tileRects;
        delete[] s.tileFlags;
        PathObject* old = s.weedLines;
        s.weedLines = nullptr;
        ReleaseWeedList(this, old, kWorkingSlot);
    }
    s.tileRects = new float[kMaxTiles][4]();
    s.tileFlags = new int32_t[kMaxTiles]();
    s.tileCount = 0;
    s.weedLines = nullptr;
    s.key = 0;
    s.tileSize[0] = s.tileSize[1] = 0;
    return 1;
}

static void CopyCurrentTiles(cDocument* doc, TileLayoutSlot& s)
{
    s.tileSize[0] = doc->segmSize[0];
    s.tileSize[1] = doc->segmSize[1];
    cSegments* seg = doc->GetSegments();
    int64_t n = seg ? seg->GetTileCount() : 0;
    if (n < 0) n = 0;
    if (n > kMaxTiles) n = kMaxTiles;
    s.tileCount = uint32_t(n);
    if (seg && seg->GetTileRects() && n > 0) {
        std::memcpy(s.tileRects, seg->GetTileRects(), size_t(n) * sizeof(float[4]));
        std::memcpy(s.tileFlags, seg->GetTileFlags(), size_t(n) * sizeof(int32_t));
    }
}

static void LoadTilesFrom(cDocument* doc, const TileLayoutSlot& s)
{
    cSegments* seg = doc->GetSegments();
    if (!seg)
        return;
    uint32_t n = s.tileCount > uint32_t(kMaxTiles) ? uint32_t(kMaxTiles) : s.tileCount;
    seg->SetTileCount(n);
    if (seg->GetTileRects() && n > 0) {
        std::memcpy(seg->GetTileRects(), s.tileRects, size_t(n) * sizeof(float[4]));
        std::memcpy(seg->GetTileFlags(), s.tileFlags, size_t(n) * sizeof(int32_t));
    }
}

int cDocument::SaveTileLayout(uint64_t k)
{
    if (!AllocTileLayout(k))
        return 0;
    TileLayoutSlot& s = tileLayouts[k];
    s.key = k;
    s.weedLines = weedLines;
    CopyCurrentTiles(this, s);
    return 1;
}

int cDocument::RestoreTileLayout(uint64_t k)
{
    if (!tileLayouts || k >= uint64_t(kTileLayoutSlots))
        return 0;
    TileLayoutSlot& s = tileLayouts[k];
    if (s.tileRects) {
        weedLines = s.weedLines;
        LoadTilesFrom(this, s);
        return 1;
    }
    weedLines = nullptr;
    if (segments)
        segments->ComputeTiles();
    return 0;
}

int cDocument::FreeTileLayout(uint64_t k)
{
    if (!tileLayouts || k >= uint64_t(kTileLayoutSlots) || k == uint64_t(kWorkingSlot))
        return 0;
    if (tileLayouts[k].tileRects)
        EmptyTileLayoutSlot(int(k));
    return 0;
}

int cDocument::StoreTileLayout(uint64_t key)
{
    // A key shared with other combinations would hand them these tiles and lines.
    if (!tileLayouts || !ActiveCombinationHasKey())
        return 1;
    int k = FindTileLayout(key);
    bool fresh = k < 0;
    if (fresh) {
        if (usedSlots >= uint64_t(kRememberedSlots))
            ClearTileLayouts();
        if (usedSlots >= uint64_t(kRememberedSlots))
            ForgetTileLayouts();
        k = int(usedSlots);
        AllocTileLayout(uint64_t(k));
    }
    TileLayoutSlot& s = tileLayouts[k];
    if (s.weedLines != weedLines) {
        PathObject* old = s.weedLines;
        s.weedLines = nullptr;
        ReleaseWeedList(this, old, k);
    }
    s.key = key;
    s.weedLines = weedLines;
    CopyCurrentTiles(this, s);
    if (fresh)
        ++usedSlots;
    return 1;
}

int cDocument::LoadTileLayout(uint64_t key)
{
    PathObject* previous = weedLines;
    int k = ActiveCombinationHasKey() ? FindTileLayout(key) : -1;
    // A layout whose tiles were dropped (ClearTileLayouts) still holds the combination's weed lines.
    const bool tiles = k >= 0 && tileLayouts[k].tileCount > 0;
    if (tiles) {
        weedLines = tileLayouts[k].weedLines;
        LoadTilesFrom(this, tileLayouts[k]);
        // The tiles come back with the size they were laid out with: the side panel shows it, and
        // a re-tiling lays them out as they are.
        if (tileLayouts[k].tileSize[0] > 0 && tileLayouts[k].tileSize[1] > 0) {
            segmSize[0] = tileLayouts[k].tileSize[0];
            segmSize[1] = tileLayouts[k].tileSize[1];
        }
    } else {
        weedLines = k >= 0 ? tileLayouts[k].weedLines : nullptr;
        if (k < 0) {
            std::array<float, 2> segment = CalcSegmentSize();
            segmSize[0] = segment[0];
            segmSize[1] = segment[1];
        }
        ComputeScale(1);
        MatchColours();
    }
    // A list that no slot remembers would be unreachable from now on.
    if (previous && previous != weedLines && tileLayouts)
        ReleaseWeedList(this, previous, -1);
    return tiles ? 1 : 0;
}

// The remembered tiles go; a combination's weed lines are the user's work and stay under its key,
// in a slot without tiles. The slots that stay move to the front, so that new combinations take
// the slots after them.
void cDocument::ClearTileLayouts()
{
    if (!tileLayouts) {
        usedSlots = 0;
        return;
    }
    int kept = 0;
    for (int i = 0; i < ReachedRememberedSlots(); ++i) {
        TileLayoutSlot& s = tileLayouts[i];
        if (!s.tileRects)
            continue;
        if (!s.weedLines || !s.weedLines->firstNode) {
            EmptyTileLayoutSlot(i);
            continue;
        }
        s.tileCount = 0;
        s.tileSize[0] = s.tileSize[1] = 0;
        if (i != kept) {
            tileLayouts[kept] = s;
            s = TileLayoutSlot();
        }
        ++kept;
    }
    usedSlots = uint64_t(kept);
}

void cDocument::ForgetTileLayouts()
{
    if (tileLayouts)
        for (int i = 0; i < ReachedRememberedSlots(); ++i)
            if (tileLayouts[i].tileRects)
                EmptyTileLayoutSlot(i);
    usedSlots = 0;
}

void cDocument::ColourSizeFromTiles()
{
    if (!fitArea || !segments || scaleX == 0.0 || scaleY == 0.0) {
        colourSize[0] = size[0];
        colourSize[1] = size[1];
        return;
    }
    float ext[4] = {0, 0, 0, 0};
    segments->TilesExtent(ext);
    colourSize[0] = float((ext[2] - ext[0]) / scaleX);
    colourSize[1] = float((ext[3] - ext[1]) / scaleY);
}

void cDocument::ResetColourSelection()
{
    StoreTileLayout(GetActiveColourKey());
    EnableAllColours();
    MatchColours();
    ComputeRange();
    ComputeScale(1);
    partialColourFit = 0;
    sizeIsColourSize = 0;
    measuredSize[0] = measuredSize[1] = 0;
    LoadTileLayout(GetActiveColourKey());
    ComputeRange();
    SettleShownTiles();
}

void cDocument::SettleShownTiles()
{
    if (!segments || !segments->HasBuffers() || segments->GetTileCount() < 1)
        return;
    float ext[4];
    segments->TilesExtent(ext);
    if (std::equal(ext, ext + 4, range))
        return;
    bool close = true;
    for (int i = 0; i < 4; ++i) {
        const int axis = i % 2;
        const float tol = 1e-5f * std::max({1.0f, std::fabs(range[axis]), std::fabs(range[axis + 2]),
                                            range[axis + 2] - range[axis]});
        close = close && std::fabs(ext[i] - range[i]) <= tol;
    }
    if (close) {
        float(*t)[4] = segments->GetTileRects();
        for (int64_t k = 0; k < segments->GetTileCount(); ++k)
            for (int i = 0; i < 4; ++i)
                if (t[k][i] == ext[i])
                    t[k][i] = range[i];
        segments->SetRangeEnd(range[2], range[3]);
        return;
    }
    const bool edited = !segments->IsFreshTilingOver(ext);
    SyncSizeAndScale();
    segments->ComputeTiles();
    if (edited && mainFrame)
        mainFrame->ShowMessageText(cSegments::kLaidAnewText, "Orvane");
}

void cDocument::MirrorTileLayouts(float a)
{
    if (segments)
        cSegments::MirrorTiles(segments->GetTileRects(), segments->GetTileFlags(), segments->GetTileCount(), a);
    if (tileLayouts)
        for (int i = 0; i < ReachedRememberedSlots(); ++i) {
            TileLayoutSlot& s = tileLayouts[i];
            if (s.tileRects)
                cSegments::MirrorTiles(s.tileRects, s.tileFlags, s.tileCount, a);
        }
}

void cDocument::KeepingTiles(const std::function<void()>& edit)
{
    if (segments)
        segments->KeepTilesAcross(edit);
    else
        edit();
}

void cDocument::SwitchColourLayout()
{
    partialColourFit = 0;
    uint64_t k = GetActiveColourKey();
    StoreTileLayout(k);
    LoadTileLayout(k);
    MatchColours();
    LoadTileLayout(k);
    ComputeRange();
    bool all = AllColoursActive();
    partialColourFit = all ? 0 : 1;
    sizeIsColourSize = all ? 0 : 1;
    measuredSize[0] = measuredSize[1] = 0;
    ColourSizeFromTiles();
    UpdateSelectionBounds();
}

void cDocument::ToggleFitArea()
{
    if (colourCount <= 0)
        return;
    // Where the area the tiles cover stays (every colour shown, no mark beside the drawing), so do
    // the user's tiles; where it changes the user is told when edited tiles go.
    // The other combinations keep their tiles: whichever no longer covers its colours' area is laid
    // out anew when it is shown.
    KeepingTiles([this] {
        fitArea = fitArea ? 0 : 1;
        if (segments)
            segments->SnapshotTiles();
        MatchColours();
        // A tile size the user typed stays; switching the fit area is no reason to take the media's.
        if (segments)
            segments->RefreshTiles(true);
        RefreshTileLayouts(1);
        if (size[0] > segmSize[0] || size[1] > segmSize[1]) {
            ComputeScale(1);
            MatchColours();
        }
        ComputeRange();
    });
    bool all = AllColoursActive();
    partialColourFit = all ? 0 : 1;
    sizeIsColourSize = all ? 0 : 1;
    measuredSize[0] = measuredSize[1] = 0;
    if (mainFrame)
        mainFrame->EnablePanelControls(false);
    ColourSizeFromTiles();
    UpdateSelectionBounds();
    if (mainFrame) {
        mainFrame->RefreshPanel();
        mainFrame->RefreshAll();
    }
}

int cDocument::RefreshTileLayouts(int mode)
{
    if (tileLayouts) {
        TileLayoutSlot& scratch = tileLayouts[kScratchSlot];
        if (scratch.tileRects)
            EmptyTileLayoutSlot(kScratchSlot);
        scratch.tileRects = new float[kMaxTiles][4]();
        scratch.tileFlags = new int32_t[kMaxTiles]();
        scratch.key = uint64_t(kScratchSlot);
        scratch.weedLines = weedLines;
        CopyCurrentTiles(this, scratch);
        PathObject* current = weedLines;
        for (int i = 0; i < ReachedRememberedSlots(); ++i) {
            if (!tileLayouts[i].tileRects)
                continue;
            int k = FindTileLayout(tileLayouts[i].key);
            if (k < 0)
                continue;
            weedLines = tileLayouts[k].weedLines;
            LoadTilesFrom(this, tileLayouts[k]);
            ComputeRange();
            ComputeScale(mode);
        }
        weedLines = current;
        RestoreTileLayout(kScratchSlot);
        delete[] scratch.tileRects;
        delete[] scratch.tileFlags;
        scratch = TileLayoutSlot();
    }
    ComputeRange();
    ComputeScale(mode);
    return 1;
}
