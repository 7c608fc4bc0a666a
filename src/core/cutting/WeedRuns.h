// Places along a weed line shared by the builders of weed lines.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace weedruns {

// Positions along the scan line closer than this are one place.
inline bool SamePlace(double a, double b) { return std::fabs(a - b) <= 1e-6 * (1.0 + std::fabs(a) + std::fabs(b)); }

// Runs along the line that no line may cross, as the pairs of positions they cover together: runs
// that meet or overlap are one.
inline void PairsOfRuns(std::vector<std::pair<double, double>>& runs, std::vector<double>& positions)
{
    std::sort(runs.begin(), runs.end());
    for (const auto& e : runs) {
        if (!positions.empty() && (e.first < positions.back() || SamePlace(e.first, positions.back()))) {
            positions.back() = std::max(positions.back(), e.second);
            continue;
        }
        positions.push_back(e.first);
        positions.push_back(e.second);
    }
}

} // namespace weedruns
