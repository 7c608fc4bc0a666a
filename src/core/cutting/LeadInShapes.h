// The shapes a pass cuts, as the perfect cut's lead-ins must keep clear of them: every object the
// job cuts, of every colour, flattened once per pass, with a grid that finds the rings near a
// lead-in.
#pragma once

#include "cutting/CutPoints.h"
#include "geometry/BoxGrid.h"
#include "geometry/RingHolds.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

struct PathObject;

struct LeadInShapes {
    struct Ring {
        const PathObject* object;
        int32_t group;          // the compound path it belongs to (filled even-odd)
        bool closed;
        uint32_t first, count;  // its points in `points`, from the path's start; a closed ring's
                                // last piece runs back to its first point
        double box[4];
        // The ring's pieces by rows of y, made for a ring of many points when a point is first
        // tested against it.
        RingRows rows;
    };
    std::vector<Ring> rings;
    CutPointList points;
    std::unordered_map<const PathObject*, uint32_t> ringOf;
    BoxGrid ringGrid;           // every ring by its box
    // Working lists of one question.
    std::vector<std::pair<int32_t, bool>> fills;
    std::vector<double> at;
    std::vector<std::pair<double, double>> along;

    const CutPoint* Points(const Ring& r) const { return points.data() + r.first; }
    // Calls f(a, b) for each piece of ring r that may come within the box: piece k runs from point
    // k - 1 to point k, and a closed ring's last one back to its first point.
    template <class F>
    void PiecesNear(Ring& r, const double box[4], F f)
    {
        const CutPoint* p = Points(r);
        const uint32_t n = r.count;
        if (n < 2)
            return;
        auto piece = [&](uint32_t k) {
            const CutPoint& a = p[k - 1];
            const CutPoint& b = p[k < n ? k : 0];
            if (std::max(a.x, b.x) >= box[0] && std::min(a.x, b.x) <= box[2] && std::max(a.y, b.y) >= box[1] &&
                std::min(a.y, b.y) <= box[3])
                f(a, b);
        };
        const uint32_t last = r.closed ? n : n - 1;
        if (n <= kRingRowsFrom) {
            for (uint32_t k = 1; k <= last; ++k)
                piece(k);
            return;
        }
        Rows(r);
        // The rows hold the piece from point k to the next as k, in every row it passes: each is
        // taken in the first row of the box it lies in.
        const std::size_t from = ringholds::Row(r.rows, box[1]), to = ringholds::Row(r.rows, box[3]);
        for (std::size_t i = from; i <= to; ++i)
            for (uint32_t k : r.rows.rows[i])
                if (k + 1 <= last &&
                    (i == from || ringholds::Row(r.rows, std::min(p[k].y, p[k + 1 < n ? k + 1 : 0].y)) == i))
                    piece(k + 1);
    }
    void Rows(Ring& r)
    {
        if (r.rows.rows.empty())
            BuildRingRows(Points(r), r.count, r.box[1], r.box[3], r.rows);
    }
    // Whether the closed ring holds the point (even-odd).
    bool Holds(Ring& r, double x, double y);
    // Whether the filled area of any compound path holds the point (each filled even-odd); in
    // *inOwn whether ring `own` does, in *inOther whether a compound path other than its own does.
    bool InAnyFill(double x, double y, uint32_t own, bool* inOwn, bool* inOther);
};
