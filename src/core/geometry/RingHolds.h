// Whether a closed ring of points holds a point (even-odd: the ray towards +x crosses it an odd
// number of times). A ring of many points is tested through rows of its pieces by y, made once.
// The ring's pieces run from each point to the next and from the last back to the first; points
// are anything with double x and y.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

struct RingRows {
    std::vector<std::vector<uint32_t>> rows;   // piece k runs from point k to point k + 1 (or 0)
    double y0 = 0, height = 1;
};

namespace ringholds {

template <class P>
int Crosses(double x, double y, const P& a, const P& b)
{
    return (a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x ? 1 : 0;
}

inline std::size_t Row(const RingRows& r, double y)
{
    const double i = (y - r.y0) / r.height;
    return !(i > 0) ? 0 : std::min(r.rows.size() - 1, std::size_t(i));
}

} // namespace ringholds

// Rows for a ring of n points that lie between y0 and y1.
template <class P>
void BuildRingRows(const P* pts, std::size_t n, double y0, double y1, RingRows& r)
{
    const std::size_t rows = std::max<std::size_t>(1, n / 8);
    r.y0 = y0;
    r.height = (y1 - y0) / double(rows);
    if (!(r.height > 0))
        r.height = 1;
    r.rows.assign(rows, {});
    for (std::size_t k = 0; k < n; ++k) {
        const P& a = pts[k];
        const P& b = pts[k + 1 < n ? k + 1 : 0];
        for (std::size_t i = ringholds::Row(r, std::min(a.y, b.y)), last = ringholds::Row(r, std::max(a.y, b.y));
             i <= last; ++i)
            r.rows[i].push_back(uint32_t(k));
    }
}

// Rings of up to this many points are tested piece by piece; larger ones want rows.
constexpr std::size_t kRingRowsFrom = 64;

// rows may be null for a ring of up to kRingRowsFrom points.
template <class P>
bool RingHolds(const P* pts, std::size_t n, const RingRows* rows, double x, double y)
{
    int crossings = 0;
    if (!rows || rows->rows.empty()) {
        for (std::size_t k = 0; k < n; ++k)
            crossings += ringholds::Crosses(x, y, pts[k], pts[k + 1 < n ? k + 1 : 0]);
    } else {
        for (uint32_t k : rows->rows[ringholds::Row(*rows, y)])
            crossings += ringholds::Crosses(x, y, pts[k], pts[k + 1 < n ? k + 1 : 0]);
    }
    return crossings % 2 == 1;
}
