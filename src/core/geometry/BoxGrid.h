// A uniform grid of boxes for near-neighbour questions over a whole drawing: which of many items
// (outline pieces, rings) lie near a point or a box. Each item sits in the cells its box covers;
// an item that would cover very many cells is kept in a short list that every question walks.
// Built once for all items; doubles, document units.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class BoxGrid {
public:
    // A box no larger than this many cells goes into its cells; a larger one into the short list.
    static constexpr int64_t kWideCells = 256;

    // The grid over `area` with cells of about `cell` for items 0 .. n - 1; boxOf(i, box) gives
    // item i's box, or false for an item left out. Items outside the area go to the nearest cells.
    template <class BoxOf>
    void Build(const double area[4], double cell, std::size_t n, BoxOf boxOf)
    {
        ox = area[0];
        oy = area[1];
        double w = std::max(area[2] - area[0], 0.0), h = std::max(area[3] - area[1], 0.0);
        if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(ox) || !std::isfinite(oy))
            w = h = ox = oy = 0;
        side = cell > 0 && std::isfinite(cell) ? cell : 1.0;
        // No more cells than the grid can afford: a few per item, at most 4096 each way.
        const double most = std::max(64.0, std::min(4.0 * double(n) + 64.0, 16.0e6));
        while (!((w / side + 1) * (h / side + 1) <= most) || w / side > 4096 || h / side > 4096)
            side *= 2;
        nx = int64_t(w / side) + 1;
        ny = int64_t(h / side) + 1;
        std::vector<int32_t> ranges(n * 4, -1);
        start.assign(std::size_t(nx * ny) + 1, 0);
        wide.clear();
        for (std::size_t i = 0; i < n; ++i) {
            double box[4];
            if (!boxOf(i, box))
                continue;
            int64_t c[4];
            Cells(box, c, c + 1, c + 2, c + 3);
            int32_t* r = &ranges[i * 4];
            for (int k = 0; k < 4; ++k)
                r[k] = int32_t(c[k]);
            if ((c[2] - c[0] + 1) * (c[3] - c[1] + 1) > kWideCells) {
                wide.push_back(uint32_t(i));
                r[0] = -1;
                continue;
            }
            for (int64_t y = c[1]; y <= c[3]; ++y)
                for (int64_t x = c[0]; x <= c[2]; ++x)
                    ++start[std::size_t(y * nx + x) + 1];
        }
        for (std::size_t c = 1; c < start.size(); ++c)
            start[c] += start[c - 1];
        ids.assign(start.back(), 0);
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < n; ++i) {
            const int32_t* r = &ranges[i * 4];
            if (r[0] < 0)
                continue;
            for (int64_t y = r[1]; y <= r[3]; ++y)
                for (int64_t x = r[0]; x <= r[2]; ++x)
                    ids[fill[std::size_t(y * nx + x)]++] = uint32_t(i);
        }
        seen.assign(n, 0);
        stamp = 0;
    }

    // Calls f(id) once for each item whose cells meet the box.
    template <class F>
    void Visit(const double box[4], F f)
    {
        if (++stamp == 0) {
            std::fill(seen.begin(), seen.end(), 0);
            stamp = 1;
        }
        auto once = [&](uint32_t id) {
            if (seen[id] != stamp) {
                seen[id] = stamp;
                f(id);
            }
        };
        for (uint32_t id : wide)
            once(id);
        if (nx == 0)
            return;
        int64_t x0, y0, x1, y1;
        Cells(box, &x0, &y0, &x1, &y1);
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x) {
                const std::size_t c = std::size_t(y * nx + x);
                for (uint32_t k = start[c]; k < start[c + 1]; ++k)
                    once(ids[k]);
            }
    }

private:
    int64_t Clamp(double v, int64_t n) const
    {
        if (!(v > 0))
            return 0;
        return v >= double(n - 1) ? n - 1 : int64_t(v);
    }
    void Cells(const double box[4], int64_t* x0, int64_t* y0, int64_t* x1, int64_t* y1) const
    {
        *x0 = Clamp((std::min(box[0], box[2]) - ox) / side, nx);
        *x1 = Clamp((std::max(box[0], box[2]) - ox) / side, nx);
        *y0 = Clamp((std::min(box[1], box[3]) - oy) / side, ny);
        *y1 = Clamp((std::max(box[1], box[3]) - oy) / side, ny);
    }

    double ox = 0, oy = 0, side = 1;
    int64_t nx = 0, ny = 0;
    std::vector<uint32_t> start;   // per cell, where its items begin in ids
    std::vector<uint32_t> ids;
    std::vector<uint32_t> wide;
    std::vector<uint32_t> seen;
    uint32_t stamp = 0;
};
