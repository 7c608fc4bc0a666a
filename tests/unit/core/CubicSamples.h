// Dense samples of a cubic segment, as a check on analytic bounds.
#pragma once

#include <algorithm>

namespace cubicsamples {

// Widens lo/hi (x, y) by the points at t = i / steps, i = 0..steps, of the cubic whose control
// points are p = {x0, y0, x1, y1, x2, y2, x3, y3}; evaluated in double.
inline void Widen(const float* p, int steps, double lo[2], double hi[2])
{
    for (int i = 0; i <= steps; ++i) {
        double t = i / double(steps), w = 1 - t;
        for (int ax = 0; ax < 2; ++ax) {
            double v = w * w * w * p[ax] + 3 * w * w * t * p[2 + ax] + 3 * w * t * t * p[4 + ax] + t * t * t * p[6 + ax];
            lo[ax] = std::min(lo[ax], v);
            hi[ax] = std::max(hi[ax], v);
        }
    }
}

} // namespace cubicsamples
