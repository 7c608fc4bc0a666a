// The length of a vector, to the last bit the value std::hypot gives, without its library call
// (which costs more than the rest of a per-move step).
#pragma once
#include <cmath>
#include <utility>

// sqrt(x^2 + y^2) rounded once, as std::hypot has it: the square root of the rounded sum is
// corrected by the sum's rounding error, worked out from the difference between the root and the
// longer side. Lengths too near overflow or underflow, and not-a-number, go to the library.
inline double Hypot(double x, double y)
{
    double ax = std::fabs(x), ay = std::fabs(y);
    if (ax < ay)
        std::swap(ax, ay);
    if (!(ax < 1e150 && ay > 1e-150))
        return ay == 0 && ax < HUGE_VAL ? ax : std::hypot(x, y);
    double h = std::sqrt(ax * ax + ay * ay);
    double t1, t2;
    if (h <= 2.0 * ay) {
        const double delta = h - ay;
        t1 = ax * (2.0 * delta - ax);
        t2 = (delta - 2.0 * (ax - ay)) * delta;
    } else {
        const double delta = h - ax;
        t1 = 2.0 * delta * (ax - 2.0 * ay);
        t2 = (4.0 * delta - ay) * ay + delta * delta;
    }
    h -= (t1 + t2) / (2.0 * h);
    return h;
}
