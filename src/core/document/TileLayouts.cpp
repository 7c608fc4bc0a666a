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
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "geometry/Geometry.h"
#include "window/LengthText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr int kRememberedSlots = kWorkingSlot;   // 0 .. 65533

// Tiles whose outer edges lie a float's step from the area's (a mirror computes both anew) take the
// area's edges; false, and nothing moved, when they lie further from it.
bool SnapOuterEdges(float (*t)[4], int64_t n, const float ext[4], const float area[4])
{
    for (int i = 0; i < 4; ++i) {
        const int axis = i % 2;
        const float tol = 1e-5f * std::max({1.0f, std::fabs(area[axis]), std::fabs(area[axis + 2]),
                                            area[axis + 2] - area[axis]});
        if (!(std::fabs(ext[i] - area[i]) <= tol))
            return false;
    }
    for (int64_t k = 0; k < n; ++k)
        for (int i = 0; i < 4; ++i)
            if (t[k][i] == ext[i])
                t[k][i] = area[i];
    return true;
}
}

int cDocument::FindTileLayout(uint64_t key) const
{
    if (!tileLayouts)
        return -1;
    for (int i = 0; i < ReachedRememberedSlots(); ++i)
        if (tileLayouts[i].tileRects && !tileLayouts[i].keyless && tileLayouts[i].key == key)
            return i;
    return -1;
}

int cDocument::FindKeylessLayout(const std::array<uint64_t, 4>& colours) const
{
    if (!tileLayouts)
        return -1;
    for (int i = 0; i < ReachedRememberedSlots(); ++i) {
        const TileLayoutSlot& s = tileLayouts[i];
        if (s.tileRects && s.keyless && std::equal(colours.begin(), colours.end(), s.colours))
            return i;
    }
    return -1;
}

int cDocument::FindShownLayout() const
{
    return ActiveCombinationHasKey() ? FindTileLayout(GetActiveColourKey()) : FindKeylessLayout(ShownColourSet());
}

std::array<uint64_t, 4> cDocument::SlotColours(const TileLayoutSlot& s) const
{
    std::array<uint64_t, 4> set = {0, 0, 0, 0};
    if (s.keyless) {
        std::copy(s.colours, s.colours + 4, set.begin());
        return set;
    }
    // With more than 64 colours the key of all 64 names every colour: the first 64 alone have no
    // key of their own.
    const bool all = colourCount > 64 && s.key == ~uint64_t(0);
    for (int i = 0; colourTable && i < colourCount; ++i)
        if (all || (i < 64 && (s.key & colourTable[i].key)))
            set[size_t(i / 64)] |= uint64_t(1) << (i % 64);
    return set;
}

bool cDocument::SlotIsShown(const TileLayoutSlot& s) const
{
    if (!ActiveCombinationHasKey())
        return s.keyless && SlotColours(s) == ShownColourSet();
    return !s.keyless && s.key == GetActiveColourKey();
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
    s.keyless = 0;
    std::fill(s.colours, s.colours + 4, 0);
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
    s.keyless = 0;
    std::fill(s.colours, s.colours + 4, 0);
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
    if (!tileLayouts)
        return 1;
    // Colours without a key of their own share the key with other combinations: their layout is
    // remembered by the colours themselves, so that it is handed to no other combination.
    const bool keyless = !ActiveCombinationHasKey();
    const std::array<uint64_t, 4> colours = ShownColourSet();
    int k = keyless ? FindKeylessLayout(colours) : FindTileLayout(key);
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
    s.keyless = keyless ? 1 : 0;
    std::copy(colours.begin(), colours.end(), s.colours);
    if (!keyless)
        std::fill(s.colours, s.colours + 4, 0);
    s.weedLines = weedLines;
    CopyCurrentTiles(this, s);
    if (fresh)
        ++usedSlots;
    return 1;
}

int cDocument::LoadTileLayout(uint64_t key)
{
    PathObject* previous = weedLines;
    // The key of colours without one of their own is no name for them.
    int k = ActiveCombinationHasKey() ? FindTileLayout(key) : FindKeylessLayout(ShownColourSet());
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
        } else if (TileSizeFromTiles()) {
            // Remembered without their size (a file of an earlier version): the size they show.
            tileLayouts[k].tileSize[0] = segmSize[0];
            tileLayouts[k].tileSize[1] = segmSize[1];
        }
    } else {
        weedLines = k >= 0 ? tileLayouts[k].weedLines : nullptr;
        // A combination without tiles of its own is laid out in the tile size the user typed.
        if (k < 0) {
            const std::array<float, 2> segment = TileSizeForNewTiles();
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
    // The colours shown, not the marks beside them that the area to cut takes in: the size the
    // user reads and types is the artwork's. Without an enabled object the tiles' extent stands in.
    float ext[4] = {0, 0, 0, 0};
    if (!EnabledArtworkBounds(ext))
        segments->TilesExtent(ext);
    colourSize[0] = float((ext[2] - ext[0]) / scaleX);
    colourSize[1] = float((ext[3] - ext[1]) / scaleY);
}

void cDocument::ResetColourSelection()
{
    bool laid = false;
    {
        // The tilings on the way say nothing; what the tiles shown end as is told below.
        cSegments::Quiet quiet(segments);
        StoreTileLayout(GetActiveColourKey());
        EnableAllColours();
        MatchColours();
        ComputeRange();
        ComputeScale(1);
        partialColourFit = 0;
        sizeIsColourSize = 0;
        measuredSize[0] = measuredSize[1] = 0;
        laid = !LoadTileLayout(GetActiveColourKey());
        ComputeRange();
        laid = SettleShownTiles() || laid;
    }
    if (laid && segments)
        segments->TellLastTiling();
}

bool cDocument::SettleShownTiles()
{
    if (!segments || !segments->HasBuffers() || segments->GetTileCount() < 1)
        return false;
    float ext[4];
    segments->TilesExtent(ext);
    if (std::equal(ext, ext + 4, range))
        return false;
    if (SnapOuterEdges(segments->GetTileRects(), segments->GetTileCount(), ext, range)) {
        segments->SetRangeEnd(range[2], range[3]);
        return false;
    }
    const bool edited = !segments->IsFreshTilingOver(ext);
    SyncSizeAndScale();
    segments->ComputeTiles();
    if (edited && mainFrame)
        mainFrame->ShowMessageText(cSegments::kLaidAnewText, "Orvane");
    return true;
}

const char* const cDocument::kRetiledText =
    "The drawing's size or the tile size changed, so the tiles were laid out anew for every colour "
    "combination: borders you moved, split lines and tiles you switched off are gone.";

void cDocument::OnSlotTiles(int k, const std::function<void()>& fn)
{
    TileLayoutSlot& s = tileLayouts[k];
    cSegments::Table shown;
    shown.Take(*segments);
    const float tile[2] = {segmSize[0], segmSize[1]};
    LoadTilesFrom(this, s);
    if (s.tileSize[0] > 0 && s.tileSize[1] > 0) {
        segmSize[0] = s.tileSize[0];
        segmSize[1] = s.tileSize[1];
    }
    fn();
    CopyCurrentTiles(this, s);
    shown.Put(*segments);
    segmSize[0] = tile[0];
    segmSize[1] = tile[1];
}

void cDocument::CombinationArea(uint64_t key, float out[4]) const
{
    TileLayoutSlot s = TileLayoutSlot();
    s.key = key;
    CombinationArea(SlotColours(s), key, out);
}

void cDocument::CombinationArea(const std::array<uint64_t, 4>& colours, uint64_t markKey, float out[4]) const
{
    auto named = [&colours](int i) { return (colours[size_t(i / 64)] >> (i % 64)) & 1; };
    // Colours without a key of their own have no bit in a mark's switches: every mark is on there.
    const bool keyless = !CombinationHasKey(colours);
    std::vector<uint64_t> fills, strokes;
    for (int i = 0; colourTable && i < colourCount; ++i)
        if (named(i)) {
            const uint64_t c = colourTable[i].colour & ~(uint64_t(1) << 27);
            ((colourTable[i].flags & 8) ? strokes : fills).push_back(c);
        }
    auto shown = [&](const PathObject* o) {
        return std::count(fills.begin(), fills.end(), o->fillColour & ~(uint64_t(1) << 27)) ||
               std::count(strokes.begin(), strokes.end(), o->strokeColour & ~(uint64_t(1) << 27));
    };
    bool started = false;
    auto take = [&](const float* b) {
        if (!started)
            std::copy(b, b + 4, out);
        else
            UnionRect(out, b);
        started = true;
    };
    for (const PathObject* o = objects; o; o = o->nextObject)
        if (o->firstNode && (!fitArea || shown(o)))
            take(o->bbox);
    if (fitArea)
        for (const PathObject* m = marks; m; m = m->nextObject)
            if (m->firstNode && (keyless || !cRegMarks::OffForKey(m, markKey)))
                take(m->bbox);
    if (!started)
        std::copy(range, range + 4, out);
}

std::vector<cDocument::CombinationTiles> cDocument::NoteCombinationTiles(bool withShown)
{
    std::vector<CombinationTiles> notes;
    if (!tileLayouts || !segments || !segments->HasBuffers())
        return notes;
    // The combination shown has its tiles in the table; its slot holds what it had when it was
    // last left (or, when the caller stored them, what it has).
    for (int i = 0; i < ReachedRememberedSlots(); ++i) {
        const TileLayoutSlot& s = tileLayouts[i];
        if (!s.tileRects || s.tileCount == 0 || (SlotIsShown(s) && !withShown))
            continue;
        bool edited = false;
        OnSlotTiles(i, [&] {
            float ext[4];
            segments->TilesExtent(ext);
            edited = !segments->IsFreshTilingOver(ext);
        });
        notes.push_back({i, edited});
    }
    return notes;
}

bool cDocument::SettleCombinationTiles(const std::vector<CombinationTiles>& before, bool relayAll,
                                       const std::function<void(float size[2])>& tileSize)
{
    bool laid = false;
    using Colours = std::array<uint64_t, 4>;
    std::vector<std::pair<Colours, std::array<float, 2>>> oneTile;
    struct TooLarge {
        Colours colours;
        std::array<float, 2> tile;
        int64_t count;
    };
    std::vector<TooLarge> tooLarge;
    for (const CombinationTiles& n : before) {
        TileLayoutSlot& s = tileLayouts[n.slot];
        // Joined to another combination by a recolouring: its tiles went with it.
        if (!s.tileRects || s.tileCount == 0) {
            laid = laid || n.edited;
            continue;
        }
        if (SlotIsShown(s))
            continue;
        float area[4];
        const Colours colours = SlotColours(s);
        CombinationArea(colours, s.key, area);
        OnSlotTiles(n.slot, [&] {
            float ext[4];
            segments->TilesExtent(ext);
            const float size[2] = {segmSize[0], segmSize[1]};
            if (tileSize)
                tileSize(segmSize);
            const bool sameSize = segmSize[0] == size[0] && segmSize[1] == size[1];
            if (!relayAll && sameSize &&
                (std::equal(ext, ext + 4, area) ||
                 SnapOuterEdges(segments->GetTileRects(), segments->GetTileCount(), ext, area)))
                return;
            cSegments::Table old;
            old.Take(*segments);
            segments->LayOutOver(area);
            laid = laid || (n.edited && !old.Same(*segments));
            if (segments->tooManyForTable)
                oneTile.push_back({colours, {segmSize[0], segmSize[1]}});
            else
                segments->ForgetTooManyFor(colours);
            if (!segments->tooManyForTable && segments->LastTilingFellShort())
                tooLarge.push_back({colours, {segmSize[0], segmSize[1]}, segments->LastTilesTooLarge()});
            if (segments->LastTilingFellShort() && mainFrame)
                segments->NoteToldFor(colours);
        });
    }
    // A combination whose tiles the table cannot hold at its tile size is one tile now, or keeps
    // tiles larger than it: said here, for each, as the combination shown says it.
    if ((!oneTile.empty() || !tooLarge.empty()) && mainFrame) {
        wxString text;
        for (const auto& [colours, tile] : oneTile)
            text += wxString::Format(kOneTileText, CombinationColourNames(colours), int(cSegments::kCapacity),
                                     wxString::FromCDouble(tile[0], 2), wxString::FromCDouble(tile[1], 2)) + "\n";
        for (const TooLarge& t : tooLarge)
            text += wxString::Format(kTilesTooLargeText, CombinationColourNames(t.colours), int(cSegments::kCapacity),
                                     wxString::FromCDouble(t.tile[0], 2), wxString::FromCDouble(t.tile[1], 2),
                                     (long long)t.count) + "\n";
        mainFrame->ShowMessageText(text.Trim(), "Orvane");
    }
    return laid;
}

const char* const cDocument::kOneTileText =
    "The colours %s would need more than %d tiles of %s x %s mm at the drawing's size now: until their tile size "
    "is changed, their drawing is one tile.";

const char* const cDocument::kTilesTooLargeText =
    "The colours %s need more than the tile table's %d tiles in tiles of %s x %s mm with the overlap: %lld of "
    "their tiles stay larger than the tile size.";

wxString cDocument::CombinationColourNames(uint64_t key) const
{
    TileLayoutSlot s = TileLayoutSlot();
    s.key = key;
    return CombinationColourNames(SlotColours(s));
}

wxString cDocument::CombinationColourNames(const std::array<uint64_t, 4>& colours) const
{
    wxString names;
    for (int i = 0; colourTable && i < colourCount; ++i)
        if ((colours[size_t(i / 64)] >> (i % 64)) & 1) {
            // The colour word keeps red in its low byte; the name is written red first.
            const uint64_t c = colourTable[i].colour;
            names += wxString::Format("%s#%02x%02x%02x", names.empty() ? "" : ", ", unsigned(c & 0xff),
                                      unsigned((c >> 8) & 0xff), unsigned((c >> 16) & 0xff));
        }
    return names;
}

bool cDocument::RetileEveryCombination(const std::function<void()>& change,
                                       const std::function<void(float size[2])>& tileSize, bool always, bool tell)
{
    if (!segments || !segments->HasBuffers()) {
        change();
        return false;
    }
    const std::vector<CombinationTiles> notes = NoteCombinationTiles();
    cSegments::Table shown;
    shown.Take(*segments);
    const bool edited = !segments->IsFreshTiling();
    const double sx = scaleX, sy = scaleY;
    const float tile[2] = {segmSize[0], segmSize[1]};
    change();
    const bool rescaled = always || scaleX != sx || scaleY != sy;
    bool laid = false;
    if (rescaled || segmSize[0] != tile[0] || segmSize[1] != tile[1]) {
        // Laid out over the colours' area at the new scale: the size kept in the proportions of the
        // whole file may not be that area's.
        segments->LayOutOver(range, true);
        laid = edited && !shown.Same(*segments);
    } else {
        // Nothing these tiles depend on changed: they stay as the user left them.
        shown.Put(*segments);
    }
    laid = SettleCombinationTiles(notes, rescaled, tileSize) || laid;
    if (laid && tell && mainFrame)
        mainFrame->ShowMessageText(kRetiledText, "Orvane");
    return laid;
}

const char* const cDocument::kSavedTurnedText =
    "This drawing was saved with \"Rotate90\" %s, the other way round on the media: its tile sizes were "
    "turned to the media as it lies on the cutter now, and its tiles laid out anew for them.";

std::vector<float> cDocument::EveryCombinationsTiles() const
{
    std::vector<float> v;
    auto add = [&v](int64_t n, const float (*r)[4], const float size[2]) {
        v.push_back(float(n));
        v.insert(v.end(), size, size + 2);
        for (int64_t i = 0; i < n; ++i)
            v.insert(v.end(), r[i], r[i] + 4);
    };
    if (segments && segments->HasBuffers())
        add(segments->GetTileCount(), segments->GetTileRects(), segmSize);
    if (tileLayouts)
        for (int i = 0; i < ReachedRememberedSlots(); ++i)
            if (tileLayouts[i].tileRects)
                add(tileLayouts[i].tileCount, tileLayouts[i].tileRects, tileLayouts[i].tileSize);
    return v;
}

void cDocument::RetileSavedDrawing(const std::function<void(float size[2])>& tileSize, const wxString& said)
{
    const std::vector<float> before = EveryCombinationsTiles();
    const bool laid = RetileEveryCombination([&] {
        if (tileSize)
            tileSize(segmSize);
    }, tileSize, !tileSize, false);
    if (mainFrame) {
        mainFrame->RefreshPanel();
        mainFrame->RefreshAll();
    }
    if (EveryCombinationsTiles() != before && mainFrame)
        mainFrame->ShowMessageText(said + (laid ? " Borders you moved, split lines and tiles you switched off are gone." : ""),
                                   "Orvane");
}

void cDocument::FollowSavedRotation(bool savedRotate90)
{
    RetileSavedDrawing([](float t[2]) { std::swap(t[0], t[1]); },
                       wxString::Format(kSavedTurnedText, savedRotate90 ? "set" : "clear"));
}

const char* const cDocument::kSavedOverlapText =
    "The tiles of this drawing were laid out for an overlap of %s x %s; Settings > Tiles sets %s x %s, which the "
    "cut adds at every inner edge: its tiles were laid out anew for it.";

void cDocument::FollowSavedOverlap(const float saved[2])
{
    const std::array<float, 2> now = segments ? segments->GetOverlap() : std::array<float, 2>{0, 0};
    auto length = [this](double mm) {
        return orvane::FormatLength(mm, GetUnit(), decimals) + " " + GetUnitName();
    };
    RetileSavedDrawing({}, wxString::Format(kSavedOverlapText, length(saved[0]), length(saved[1]), length(now[0]),
                                            length(now[1])));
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

void cDocument::KeepingTiles(const std::function<void()>& edit, bool withShown)
{
    if (!segments) {
        edit();
        return;
    }
    const std::vector<CombinationTiles> notes = NoteCombinationTiles(withShown);
    bool laid = segments->KeepTilesAcross(edit);
    laid = SettleCombinationTiles(notes, false) || laid;
    if (laid && mainFrame)
        mainFrame->ShowMessageText(cSegments::kLaidAnewText, "Orvane");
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
    // the user's tiles; where it changes, for the colours shown or another combination, the tiles
    // are laid out anew and the user is told when edited tiles go.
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
            const int k = tileLayouts[i].keyless ? i : FindTileLayout(tileLayouts[i].key);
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
