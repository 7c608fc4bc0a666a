// How far a path turns at a point, for the knife offset's corner rule, told from the two
// directions' dot product wherever that lies plainly on one side of the rule's thresholds. Only
// near a threshold, or round a turn whose arc is drawn, are the directions' angles worked out.
#pragma once
#include <cmath>

enum class KnifeTurn {
    unknown,    // too near a threshold (or no direction): the angles decide
    straight,   // turns by less than a degree: straight on
    bend,       // no corner: a slight bend, or a straight run whose directions lie either side of 180 degrees
    corner,     // a corner turning by less than 100 degrees
    sharp,      // a corner that may turn by more than 100 degrees: its exact turn is needed
};

class cKnifeTurns {
public:
    // Corners turn by more than `limit` degrees.
    explicit cKnifeTurns(double limit)
    {
        // The angles the rule compares carry errors of a few billionths of a degree; a turn one
        // millionth of a degree clear of a threshold is plainly on its side.
        constexpr double margin = 1e-6, radians = 3.14159265358979323846 / 180.0;
        auto cos2 = [&](double degrees) {
            const double c = std::cos(degrees * radians);
            return c * c;
        };
        usable = limit >= 2 && limit <= 80;
        if (!usable)
            return;
        straightAbove = cos2(1 - margin);
        straightBelow = cos2(1 + margin);
        cornerBelow = cos2(limit - margin);
        cornerAbove = cos2(limit + margin);
        sharpBelow = cos2(100 - margin);
    }

    // p runs from the point back to the one before it, q from the next point back to this one:
    // the directions the rule measures, with their own signs of zero.
    KnifeTurn Of(double px, double py, double qx, double qy) const
    {
        const double pp = px * px + py * py, qq = qx * qx + qy * qy;
        // Far from overflow and underflow in the products below (and not a number: false).
        if (!usable || !(pp >= 1e-140 && pp <= 1e140 && qq >= 1e-140 && qq <= 1e140))
            return KnifeTurn::unknown;
        // cos^2 of the turn is dot^2 / (pp qq); the turn grows as its cosine falls.
        const double dot = px * qx + py * qy, dot2 = dot * dot, n2 = pp * qq;
        if (dot > 0 && dot2 > straightAbove * n2) {
            // Both directions lie close to one axis; where they lie either side of 180 degrees
            // their angles differ by nearly 360.
            return px < 0 && std::signbit(py) != std::signbit(qy) ? KnifeTurn::bend : KnifeTurn::straight;
        }
        if (dot > 0 && dot2 < straightBelow * n2 && dot2 > cornerBelow * n2)
            return KnifeTurn::bend;
        if (dot <= 0 || dot2 < cornerAbove * n2)
            return dot >= 0 || dot2 < sharpBelow * n2 ? KnifeTurn::corner : KnifeTurn::sharp;
        return KnifeTurn::unknown;
    }

private:
    bool usable = false;
    // Squared cosines of the thresholds, a margin either side.
    double straightAbove = 0, straightBelow = 0, cornerBelow = 0, cornerAbove = 0, sharpBelow = 0;
};
