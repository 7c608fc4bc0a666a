// The colour table: the distinct colours of the artwork, which of them are active, and the key
// that names the active combination.
#include "document/cDocument.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "geometry/Geometry.h"

#include <algorithm>
#include <vector>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr uint64_t kBit27 = uint64_t(1) << 27;
constexpr uint64_t kNoColour = ~uint64_t(0);
constexpr uint32_t kActive = 1;
constexpr uint32_t kStrokeEntry = 8;

} // namespace

void cDocument::BuildColourTable(int keepFlags)
{
    if (!colourTable)
        colourTable = new ColourEntry[kMaxColours]();
    // What the user had switched on or off, by colour, for a rebuild that keeps the flags; and the
    // table as it was, whose keys name the remembered combinations.
    std::unordered_map<uint64_t, uint32_t> oldFlags[2];
    std::vector<ColourEntry> oldTable;
    const uint64_t oldActive = keepFlags ? GetActiveColourKey() : 0;
    const bool oldKeyed = keepFlags && ActiveCombinationHasKey();
    if (keepFlags) {
        oldTable.assign(colourTable, colourTable + std::min(colourCount, kMaxColours));
        for (const ColourEntry& e : oldTable)
            oldFlags[(e.flags & kStrokeEntry) ? 1 : 0].emplace(e.colour, e.flags);
    }
    // The colours the selected objects shown now have: a recolouring gave them these, and they stay
    // shown in them (also where such a colour was in the table and not shown).
    std::unordered_set<uint64_t> shownRecoloured[2];
    if (keepFlags)
        for (const PathObject* o = objects; o; o = o->nextObject)
            if ((o->flags & (OBJ_SELECTED | OBJ_ENABLED)) == (OBJ_SELECTED | OBJ_ENABLED)) {
                shownRecoloured[0].insert(o->fillColour & ~kBit27);
                shownRecoloured[1].insert(o->strokeColour & ~kBit27);
            }
    colourCount = 0;
    if (!keepFlags)
        for (int i = 0; i < kMaxColours; ++i) {
            colourTable[i].colour = 0;
            colourUserFlag[i] = 0;
        }

    std::unordered_map<uint64_t, int> index[2];   // colour -> entry, fill entries and stroke entries
    auto add = [&](uint64_t word, bool stroke, bool user) {
        uint64_t colour = word & ~kBit27;
        auto& idx = index[stroke ? 1 : 0];
        if (idx.count(colour))
            return true;
        if (colourCount >= kMaxColours)
            return false;
        ColourEntry& e = colourTable[colourCount];
        e.colour = colour;
        uint32_t fresh = stroke ? (kActive | kStrokeEntry) : kActive;
        if (!keepFlags) {
            e.flags = fresh;
        } else {
            // A colour that was in the table keeps its active state; a new one starts active.
            // The stroke mark always follows the colour's own kind, never the position.
            auto it = oldFlags[stroke ? 1 : 0].find(colour);
            uint32_t active = it != oldFlags[stroke ? 1 : 0].end() ? (it->second & kActive) : kActive;
            if (shownRecoloured[stroke ? 1 : 0].count(colour))
                active = kActive;
            e.flags = active | (stroke ? kStrokeEntry : 0);
        }
        colourUserFlag[colourCount] = user ? 1 : 0;
        idx.emplace(colour, colourCount);
        ++colourCount;
        return true;
    };

    for (int pass = 1; pass <= 4; ++pass) {
        for (PathObject* o = objects; o; o = o->nextObject) {
            uint64_t fillKind = ColourKind(o->fillColour), strokeKind = ColourKind(o->strokeColour);
            bool ok = true;
            switch (pass) {
            case 1:
                if (fillKind == COLOUR_GIVEN && o->fillColour != kNoColour && !(o->fillColour & kBit27))
                    ok = add(o->fillColour, false, false);
                break;
            case 2:
                if ((fillKind & 8) && strokeKind == COLOUR_GIVEN && o->strokeColour != kNoColour)
                    ok = add(o->strokeColour, true, false);
                break;
            case 3:
                if (fillKind == COLOUR_RECOLOURED && !(o->fillColour & kBit27))
                    ok = add(o->fillColour, false, true);
                break;
            case 4:
                if ((fillKind & 8) && strokeKind == COLOUR_NO_FILL)
                    ok = add(o->strokeColour, true, true);
                break;
            }
            if (!ok)
                break;
        }
    }
    for (int i = 0; i < kMaxColours; ++i)
        colourTable[i].key = i < 64 ? uint64_t(1) << i : 0;
    if (keepFlags)
        FollowColourKeys(oldTable, oldActive, oldKeyed);
    MatchColours();
}

void cDocument::TakeRecolouredColours()
{
    // The colours shown hand their weed lines and tiles to the colours they have after the
    // recolouring through the remembered layouts, as every other combination does. Where the
    // colours shown before are no longer the ones shown (the colours shown after it have no key,
    // so each combination keeps its own), their tiles are settled on their area now, and the user
    // is told here when edited tiles go.
    StoreTileLayout(GetActiveColourKey());
    KeepingTiles([this] { BuildColourTable(1); }, true);
}

// A key names a combination by the places of its colours in the table. A rebuild moves colours to
// other places (a recoloured colour disappears, the ones after it move up): the remembered tiles,
// weed lines and mark switches are taken to the keys their colours have now. The combination shown
// keeps what it has under its new key; one that held a colour no longer in the table cannot be
// shown again and is dropped.
void cDocument::FollowColourKeys(const std::vector<ColourEntry>& oldTable, uint64_t oldActive, bool oldShownKeyed)
{
    const int oldKeyed = std::min<int>(int(oldTable.size()), 64);
    // Each old entry's place now, -1 when its colour is gone.
    std::vector<int> place(oldTable.size(), -1);
    bool moved = false;
    for (size_t i = 0; i < oldTable.size(); ++i) {
        const bool stroke = (oldTable[i].flags & kStrokeEntry) != 0;
        for (int j = 0; j < colourCount && place[i] < 0; ++j)
            if (colourTable[j].colour == oldTable[i].colour && ((colourTable[j].flags & kStrokeEntry) != 0) == stroke)
                place[i] = j;
        moved = moved || place[i] != int(i);
    }
    const uint64_t newActive = GetActiveColourKey();
    const bool newShownKeyed = ActiveCombinationHasKey();
    // A colour added at the end (part of a colour recoloured) moves nothing, but the combination
    // shown now holds it.
    if (!moved && newActive == oldActive && colourCount == int(oldTable.size()) && newShownKeyed == oldShownKeyed)
        return;
    if (segments)
        segments->FollowColourPlaces(place);
    // The new key of an old one: kept; gone when one of its colours is gone; shown when it becomes
    // the combination shown (another colour was recoloured into its colours).
    enum Followed { kKept, kGone, kShown };
    // Colours shown that have no key (a colour past the 64th among them) take nothing: each
    // combination follows its own colours then, the one shown before too.
    auto follow = [&](uint64_t key, uint64_t& out) {
        if (key == oldActive && oldShownKeyed && newShownKeyed) {
            out = newActive;
            return kKept;
        }
        // All colours of a table of more than 64 share every key bit: they held each colour,
        // those past the 64th too, and are gone with any of them, as any other combination is.
        if (oldTable.size() > 64 && key == ~uint64_t(0))
            for (size_t i = 64; i < oldTable.size(); ++i)
                if (place[i] < 0)
                    return kGone;
        out = 0;
        for (int i = 0; i < oldKeyed; ++i)
            if (key & (uint64_t(1) << i)) {
                // A colour pushed past the 64th has no key left to name the combination by.
                if (place[i] < 0 || place[i] >= 64)
                    return kGone;
                out |= colourTable[place[i]].key;
            }
        return out != newActive || !newShownKeyed ? kKept : kShown;
    };

    bool linesLost = false;
    std::unordered_set<const PathObject*> joined;
    if (tileLayouts)
        for (int i = 0; i < ReachedRememberedSlots(); ++i) {
            TileLayoutSlot& s = tileLayouts[i];
            if (!s.tileRects)
                continue;
            if (s.keyless) {
                // Colours without a key follow their places; gone with a colour gone, and what the
                // colours shown now had is what they show.
                std::array<uint64_t, 4> now = {0, 0, 0, 0};
                bool gone = false;
                for (size_t c = 0; c < oldTable.size() && !gone; ++c)
                    if ((s.colours[c / 64] >> (c % 64)) & 1) {
                        gone = place[c] < 0;
                        if (!gone)
                            now[size_t(place[c] / 64)] |= uint64_t(1) << (place[c] % 64);
                    }
                if (gone || now == ShownColourSet()) {
                    EmptyTileLayoutSlot(i);
                    continue;
                }
                std::copy(now.begin(), now.end(), s.colours);
                if (CombinationHasKey(now)) {
                    // Named by a key again (a colour before them went).
                    s.keyless = 0;
                    s.key = 0;
                    for (int c = 0; c < colourCount && c < 64; ++c)
                        if ((now[0] >> c) & 1)
                            s.key |= colourTable[c].key;
                    std::fill(s.colours, s.colours + 4, 0);
                }
                continue;
            }
            uint64_t key = 0;
            const Followed f = follow(s.key, key);
            if (f == kKept) {
                s.key = key;
                continue;
            }
            if (f == kShown) {
                // Its weed lines lie on artwork shown now: they join the lines shown, once.
                PathObject* list = s.weedLines;
                s.weedLines = nullptr;
                if (list && list != weedLines && joined.insert(list).second) {
                    ReplaceSlotWeedList(list, nullptr);
                    PathObject* tail = weedLines;
                    while (tail && tail->nextObject)
                        tail = tail->nextObject;
                    if (tail) {
                        tail->nextObject = list;
                        list->prevObject = tail;
                    } else {
                        weedLines = list;
                    }
                }
                EmptyTileLayoutSlot(i);
                continue;
            }
            linesLost = linesLost || (s.weedLines && s.weedLines != weedLines && s.weedLines->firstNode);
            EmptyTileLayoutSlot(i);
        }

    // A mark keeps its switch for every combination that follows; a combination new to the table
    // (one holding a new colour) finds the mark as it was for all colours together.
    const uint64_t keys = uint64_t(kMarkBitmapBytes) * 8;
    const uint64_t oldKeys = oldKeyed >= 16 ? keys : uint64_t(1) << oldKeyed;
    auto bit = [](const uint8_t* b, uint64_t k) { return (b[k >> 3] >> (k & 7)) & 1; };
    // All colours of more than 16 have no bit: the mark counts as on there.
    auto allOff = [&](const uint8_t* b) { return oldKeyed <= 16 && bit(b, oldKeys - 1); };
    std::vector<uint8_t> old(kMarkBitmapBytes);
    for (PathObject* m = marks; m; m = m->nextObject) {
        if (!m->markBitmap)
            continue;
        std::copy(m->markBitmap, m->markBitmap + kMarkBitmapBytes, old.begin());
        std::fill(m->markBitmap, m->markBitmap + kMarkBitmapBytes, allOff(old.data()) ? uint8_t(0xFF) : uint8_t(0));
        for (uint64_t k = 0; k < oldKeys; ++k) {
            uint64_t key = 0;
            if (follow(k, key) != kKept || key >= keys)
                continue;
            if (bit(old.data(), k))
                m->markBitmap[key >> 3] |= uint8_t(1u << (key & 7));
            else
                m->markBitmap[key >> 3] &= uint8_t(~(1u << (key & 7)));
        }
    }

    // The colours shown now have no key: what was shown stays with the colours it was made for
    // (or went with them), and the colours shown hold nothing of their own.
    bool keptAside = false;
    if (oldShownKeyed && !newShownKeyed && weedLines) {
        PathObject* shownLines = weedLines;
        weedLines = nullptr;
        bool remembered = false, held = false;
        for (int i : UsedSlotIndices())
            if (tileLayouts && tileLayouts[i].weedLines == shownLines) {
                held = true;
                remembered = remembered || i < kWorkingSlot;
            }
        const bool drawn = shownLines->firstNode != nullptr;
        if (remembered) {
            keptAside = drawn;
        } else {
            linesLost = linesLost || drawn;
            if (!held)
                DeleteObjectList(shownLines);
        }
    }

    if (linesLost && mainFrame)
        mainFrame->ShowMessageText("Recolouring removed a colour: the weed lines drawn while it was shown with other "
                                   "colours, or alone, are gone.",
                                   "Orvane");
    if (keptAside && mainFrame)
        mainFrame->ShowMessageText(wxString(kNoCombinationKeyText) +
                                       "\n\nThe weed lines shown before the recolouring stay with the colours they "
                                       "were drawn for.",
                                   "Orvane");
}

int cDocument::MatchColours()
{
    std::unordered_set<uint64_t> active[2];
    for (int i = 0; colourTable && i < colourCount; ++i)
        if (colourTable[i].flags & kActive)
            active[(colourTable[i].flags & kStrokeEntry) ? 1 : 0].insert(colourTable[i].colour);
    for (PathObject* o = objects; o; o = o->nextObject) {
        o->flags &= ~uint64_t(OBJ_ENABLED);
        if (colourCount > 0 &&
            (active[0].count(o->fillColour & ~kBit27) || active[1].count(o->strokeColour & ~kBit27)))
            o->flags |= OBJ_ENABLED;
    }
    // The marks' off flags follow the combination of colours now active.
    if (regMarks)
        regMarks->SyncMarkFlags();
    ComputeRange();
    return ComputeScale(1);
}

uint64_t cDocument::GetActiveColourKey() const
{
    uint64_t key = 0;
    for (int i = 0; colourTable && i < colourCount; ++i)
        if ((colourTable[i].flags | kStrokeEntry) == (kActive | kStrokeEntry))
            key |= colourTable[i].key;
    return key;
}

const char* const cDocument::kNoCombinationKeyText =
    "A drawing with more than 64 colours keeps weed lines, registration marks and tile edits for combinations "
    "of its first 64 colours and for all colours together: the colours shown hold one past the 64th, or are all "
    "of the first 64 without the others. Show other colours to add them.";

bool cDocument::RefusedWithoutKey() const
{
    if (ActiveCombinationHasKey())
        return false;
    if (mainFrame)
        mainFrame->ShowMessageText(kNoCombinationKeyText, "Orvane");
    return true;
}

std::array<uint64_t, 4> cDocument::ShownColourSet() const
{
    std::array<uint64_t, 4> set = {0, 0, 0, 0};
    for (int i = 0; colourTable && i < colourCount && i < kMaxColours; ++i)
        if ((colourTable[i].flags | kStrokeEntry) == (kActive | kStrokeEntry))
            set[size_t(i / 64)] |= uint64_t(1) << (i % 64);
    return set;
}

bool cDocument::ActiveCombinationHasKey() const { return CombinationHasKey(ShownColourSet()); }

bool cDocument::CombinationHasKey(const std::array<uint64_t, 4>& colours) const
{
    if (!colourTable || colourCount <= 64)
        return true;
    bool all = true, beyond = false, first = true;
    for (int i = 0; i < colourCount; ++i) {
        const bool active = (colours[size_t(i / 64)] >> (i % 64)) & 1;
        all = all && active;
        if (i < 64)
            first = first && active;
        else
            beyond = beyond || active;
    }
    return all || (!beyond && !first);
}

int cDocument::CountActiveColours() const
{
    int n = 0;
    for (int i = 0; colourTable && i < colourCount; ++i)
        if (colourTable[i].flags & kActive)
            ++n;
    return n;
}

bool cDocument::AllColoursActive() const
{
    return CountActiveColours() == colourCount;
}

bool cDocument::IsPartialColourFit() const
{
    if (AllColoursActive() || !fitArea)
        return false;
    for (PathObject* o = objects; o; o = o->nextObject)
        if (o->flags & OBJ_ENABLED)
            return true;
    for (PathObject* m = marks; m; m = m->nextObject)
        if (m->firstNode && !(regMarks && regMarks->InActiveColor(m)))
            return true;
    return false;
}

void cDocument::UpdateColourSelection()
{
    if (AllColoursActive()) {
        partialColourFit = 0;
        sizeIsColourSize = 0;
    } else if (!partialColourFit && IsPartialColourFit()) {
        partialColourFit = 1;
        sizeIsColourSize = 1;
    }
    ColourSizeFromTiles();
    modeWord1 |= 0x800;
    std::fill(selectionBounds, selectionBounds + 4, 0.0f);
    bool started = false;
    for (PathObject* o = objects; o; o = o->nextObject) {
        if ((o->flags & (OBJ_ENABLED | OBJ_SELECTED)) != (OBJ_ENABLED | OBJ_SELECTED))
            continue;
        if (!started)
            std::copy(o->bbox, o->bbox + 4, selectionBounds);
        else
            UnionRect(selectionBounds, o->bbox);
        started = true;
    }
}

void cDocument::EnableAllColours()
{
    for (int i = 0; colourTable && i < colourCount; ++i)
        colourTable[i].flags |= kActive;
}

void cDocument::BackupColours()
{
    if (!colourTable)
        return;
    if (!colourBackup)
        colourBackup = new ColourEntry[kMaxColours]();
    std::copy(colourTable, colourTable + kMaxColours, colourBackup);
    backupColourCount = colourCount;
}

void cDocument::RestoreColours()
{
    if (!colourTable || !colourBackup)
        return;
    std::copy(colourBackup, colourBackup + kMaxColours, colourTable);
    colourCount = backupColourCount;
}

int cDocument::HasStrokeEntry(const PathObject* o) const
{
    if (!o)
        return 0;
    // The table keeps colours without bit 27, which a recoloured outline's stroke word carries.
    for (int i = 0; colourTable && i < colourCount; ++i)
        if ((colourTable[i].flags & kStrokeEntry) && colourTable[i].colour == (o->strokeColour & ~(1ull << 27)))
            return 1;
    PathNode* n = o->firstNode;
    while (n) {
        if (n->flags & NODE_OPEN_END)
            return 1;
        n = n->next;
        if (n == o->firstNode)
            break;
    }
    return 0;
}
