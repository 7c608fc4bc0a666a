// Random tile editing through the work area's gestures: border drags (plain, with Shift or Ctrl,
// with the overlap tool), new split lines (vertical, horizontal, single tile) and drags onto and
// past neighbouring edges, and boundaries removed with the right button. After every step every tile keeps a width and a height, and the tiles
// cover the range: exactly once without overlaps; with overlaps at least once, where a tile only
// reaches over a border into its neighbour (beside it, or in the row below or above) and never lies
// inside another tile.
#include "WorkAreaFixture.h"
#include "document/ModeWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Rects = std::vector<std::vector<float>>;

std::string Describe(const Rects& t)
{
    std::ostringstream s;
    for (const auto& r : t)
        s << "[" << r[0] << " " << r[1] << " " << r[2] << " " << r[3] << "] ";
    return s.str();
}

// Every tile has a width and a height and lies inside the range; every point of the range lies
// in a tile; with `exact`, in exactly one. Points are the middles of the cells that all tile edges
// cut the range into, so every distinct arrangement of tiles is looked at.
testing::AssertionResult CoversRange(const Rects& tiles, const float range[4], bool exact)
{
    std::vector<float> xs = {range[0], range[2]}, ys = {range[1], range[3]};
    for (const auto& r : tiles) {
        if (!(r[2] - r[0] >= cSegments::kMinExtent && r[3] - r[1] >= cSegments::kMinExtent))
            return testing::AssertionFailure() << "a tile without width or height: " << Describe(tiles);
        if (r[0] < range[0] || r[1] < range[1] || r[2] > range[2] || r[3] > range[3])
            return testing::AssertionFailure() << "a tile outside the range: " << Describe(tiles);
        xs.push_back(r[0]);
        xs.push_back(r[2]);
        ys.push_back(r[1]);
        ys.push_back(r[3]);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (size_t a = 0; a + 1 < xs.size(); ++a)
        for (size_t b = 0; b + 1 < ys.size(); ++b) {
            const double x = (double(xs[a]) + xs[a + 1]) / 2, y = (double(ys[b]) + ys[b + 1]) / 2;
            if (x < range[0] || x > range[2] || y < range[1] || y > range[3])
                continue;
            int n = 0;
            for (const auto& r : tiles)
                n += (r[0] < x && x < r[2] && r[1] < y && y < r[3]) ? 1 : 0;
            if (n == 0 || (exact && n != 1))
                return testing::AssertionFailure()
                       << "(" << x << ", " << y << ") lies in " << n << " tiles: " << Describe(tiles);
        }
    if (!exact) {
        // Overlaps join neighbours only: a tile shares area with the tiles beside it in its row and
        // with tiles of the rows right below and above it, never with one further away (a point
        // there would lie in more tiles than the overlaps make).
        std::vector<int> row(tiles.size(), 0);
        for (size_t i = 1; i < tiles.size(); ++i)
            row[i] = row[i - 1] + (tiles[i][1] != tiles[i - 1][1] ? 1 : 0);
        for (size_t i = 0; i < tiles.size(); ++i)
            for (size_t k = i + 1; k < tiles.size(); ++k) {
                const auto &p = tiles[i], &q = tiles[k];
                if (!(std::min(p[2], q[2]) > std::max(p[0], q[0]) && std::min(p[3], q[3]) > std::max(p[1], q[1])))
                    continue;
                if (row[k] - row[i] > 1 || (row[k] == row[i] && k - i > 1))
                    return testing::AssertionFailure() << "tiles " << i << " and " << k
                                                       << " share area though not neighbours: " << Describe(tiles);
            }
    }
    if (!exact)
        // Shared area only where one tile reaches over a border into the other: never one tile
        // within another on both axes (its whole area would be cut twice).
        for (size_t i = 0; i < tiles.size(); ++i)
            for (size_t k = i + 1; k < tiles.size(); ++k) {
                const auto &p = tiles[i], &q = tiles[k];
                auto within = [](float lo, float hi, float olo, float ohi) { return lo >= olo && hi <= ohi; };
                const bool shareX = std::min(p[2], q[2]) > std::max(p[0], q[0]);
                const bool shareY = std::min(p[3], q[3]) > std::max(p[1], q[1]);
                const bool nestX = within(p[0], p[2], q[0], q[2]) || within(q[0], q[2], p[0], p[2]);
                const bool nestY = within(p[1], p[3], q[1], q[3]) || within(q[1], q[3], p[1], p[3]);
                if (shareX && shareY && nestX && nestY)
                    return testing::AssertionFailure() << "tile " << i << " and " << k << " lie one inside the other: "
                                                       << Describe(tiles);
            }
    return testing::AssertionSuccess();
}

struct Editor : WorkAreaDoc {
    std::mt19937 rng;
    bool overlaps;
    std::string last;

    Editor(uint32_t seed, bool withOverlaps) : WorkAreaDoc(400, 300), rng(seed), overlaps(withOverlaps)
    {
        Grid({100, 100, 100}, {100, 100});
    }
    // 0 .. n - 1; the raw output of the engine is the same on every library.
    int64_t Pick(int64_t n) { return int64_t(rng() % uint32_t(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }
    // Somewhere in the range or a little beyond it.
    int64_t AnyX() { return Pick(321) - 10; }
    int64_t AnyY() { return Pick(221) - 10; }

    void Step()
    {
        const int64_t n = seg->GetTileCount();
        const float* r = seg->GetTileRects()[Pick(n)];
        g.shiftHeld = overlaps && Chance(25);
        g.controlHeld = Chance(20);
        doc.modeWord1 = M0_SELECT;
        doc.modeWord2 = overlaps && Chance(25) ? uint64_t(M1_OVERLAP) : 0;
        std::ostringstream what;
        // Column and row drags, new lines while the table is small, and a right click on a
        // boundary now and then, which takes its overlap away or removes it.
        int kind = int(Pick(n < 40 ? 4 : 2));
        if (Chance(10))
            kind = 4;
        if (kind == 4) {
            const int64_t x = Chance(50) ? int64_t(r[2]) : int64_t((r[0] + r[2]) / 2);
            const int64_t y = Chance(50) ? int64_t(r[3]) : int64_t((r[1] + r[3]) / 2);
            what << "right click " << x << "," << y;
            doc.modeWord2 = 0;
            RightClick(x, y);
        } else if (kind == 0) {
            // A column border: the grabbed tile's right edge, or a neighbour's left edge inside it.
            const int64_t x = int64_t(Chance(70) ? r[2] : r[0]), y = int64_t((r[1] + r[3]) / 2);
            const int64_t tx = Chance(30) ? x + Pick(21) - 10 : AnyX(), ty = y + Pick(11) - 5;
            what << "column drag " << x << "," << y << " -> " << tx << "," << ty;
            Drag(x, y, tx, ty);
        } else if (kind == 1) {
            const int64_t x = int64_t((r[0] + r[2]) / 2), y = int64_t(Chance(70) ? r[3] : r[1]);
            const int64_t tx = x + Pick(11) - 5, ty = Chance(30) ? y + Pick(21) - 10 : AnyY();
            what << "row drag " << x << "," << y << " -> " << tx << "," << ty;
            Drag(x, y, tx, ty);
        } else {
            // A new split line: pressed anywhere (on a border it grabs that border instead),
            // released anywhere, often right on an existing edge.
            const uint64_t tools[] = {M1_SPLIT, M1_SPLIT | M1_HORIZONTAL_SPLIT, M1_SINGLE_SPLIT};
            doc.modeWord2 = tools[Pick(3)];
            const int64_t px = AnyX(), py = AnyY();
            int64_t tx = AnyX(), ty = AnyY();
            if (Chance(40)) {
                tx = int64_t(r[Chance(50) ? 0 : 2]);
                ty = int64_t(r[Chance(50) ? 1 : 3]);
            }
            what << "split " << doc.modeWord2 << " " << px << "," << py << " -> " << tx << "," << ty;
            Drag(px, py, tx, ty);
        }
        what << (g.shiftHeld ? " shift" : "") << (g.controlHeld ? " ctrl" : "")
             << ((doc.modeWord2 & M1_OVERLAP) ? " overlap tool" : "");
        last = what.str();
    }
};

void RunEdits(uint32_t seed, bool overlaps, int steps)
{
    Editor e(seed, overlaps);
    const float range[4] = {0, 0, 300, 200};
    int changed = 0;
    for (int i = 0; i < steps; ++i) {
        const Rects before = e.Tiles();
        e.Step();
        changed += e.Tiles() != before ? 1 : 0;
        ASSERT_TRUE(CoversRange(e.Tiles(), range, !overlaps))
            << "step " << i << ": " << e.last << "\nbefore: " << Describe(before);
    }
    // The steps really edit: a good share of them change the table.
    EXPECT_GT(changed, steps / 8);
}

TEST(TileEditsRandom, DragsAndSplitsCoverTheRangeExactlyOnce)
{
    for (uint32_t seed : {1u, 2u, 3u})
        RunEdits(seed, false, 1500);
}

TEST(TileEditsRandom, WithOverlapsEveryPointStaysInATileAndNoTileInAnother)
{
    for (uint32_t seed : {11u, 12u, 13u})
        RunEdits(seed, true, 1500);
}

} // namespace
