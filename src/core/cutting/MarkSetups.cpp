/*
 * Turns distances in millimetres into the text commands that set up mark reading on four kinds of
 * cutter, and works out marker layouts and sheet skew from measured positions. The setup functions
 * build strings and send nothing; their lengths pass through MmToSteps, which rounds and limits
 * them. For Summa, MeasureSummaMarkers finds the markers among the drawing's boxes and
 * CheckSummaMarkers judges the result. In the manual three-mark cut, CheckMarks tests the points,
 * MarkDistances gives the two sides, and ChooseSkew needs both sides to pick an angle and
 * correction. No state is kept between calls.
 */
#include "cutting/MarkSetups.h"
#include "window/TypedNumber.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

namespace marksetup {

namespace {

constexpr char ETX = 3;
constexpr char ESC = 27;
constexpr double kDegreesPerRadian = 57.29577951308232;
// Deviations up to 0.02 mm are no skew; the half micrometre covers 0.02 typed or measured in floats.
constexpr float kNoSkew = 0.0205f;

// printf into a std::string of any length.
template <class... Args>
std::string Format(const char* format, Args... args)
{
    // The first pass writes nothing and only measures the length, so no fixed buffer can cut a
    // command short. An error or an empty result gives an empty string.
    int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0)
        return std::string();
    // One character more than the text, because snprintf also writes a closing zero; the resize
    // below drops it again.
    std::string out(size_t(n) + 1, '\0');
    std::snprintf(&out[0], out.size(), format, args...);
    out.resize(size_t(n));
    return out;
}

} // namespace

int64_t MmToSteps(double mm, double stepsPerMm)
{
    double v = mm * stepsPerMm;
    // Infinity must be caught before the limits below, or it would become the largest step count
    // instead of 0.
    if (!std::isfinite(v))
        return 0;
    // The limit lies just under 2^63 (about 9.223e18), since casting a double beyond the range of
    // int64_t is undefined.
    if (v >= 9.2e18)
        return INT64_MAX;
    if (v <= -9.2e18)
        return INT64_MIN;
    return int64_t(std::round(v));
}

bool ParseNumber(const std::string& text, double* value)
{
    return orvane::ParseTypedNumber(text, value);
}

bool ParseWholeNumber(const std::string& text, int64_t* value)
{
    return orvane::ParseTypedWhole(text, value);
}

// A value that is not a number fails both comparisons, but passes where the need is neither of
// these two.
bool Meets(double value, Need need)
{
    switch (need) {
    case Need::Positive: return value > 0;
    case Need::NotNegative: return value >= 0;
    default: return true;
    }
}

// ---- Roland ----

const PaperPreset kPaperPresets[kPaperPresetCount] = {
    {"A4 Portrait", 170, 210}, {"A4 Landscape", 240, 120}, {"A3 Portrait", 240, 330},
    {"A3 Landscape", 380, 205}, {"B4 Portrait", 215, 275}, {"B4 Landscape", 325, 170},
    {"Custom size", 0, 0},
};

// Sizes must match exactly and in order: 170 by 210 is found, 210 by 170 is not. The last entry is
// left out of the search and stands for everything unmatched.
int FindPaperPreset(double w, double l)
{
    for (int i = 0; i < kPaperPresetCount - 1; ++i)
        if (kPaperPresets[i].w == w && kPaperPresets[i].l == l)
            return i;
    return kPaperPresetCount - 1;
}

// The sides change places: artwork 300 wide and 200 high gives w = 190 and l = 290.
void RolandStartSize(double artworkWidth, double artworkHeight, double* w, double* l)
{
    auto round2 = [](double v) { return std::round(v * 100.0) / 100.0; };   // half away from zero
    *w = round2(artworkHeight - 10.0);
    *l = round2(artworkWidth - 10.0);
}

std::string RolandSetup(double baseX, double baseY, double w, double l)
{
    // The escape literal is split before E because E is a hex digit and would be read as part of
    // \x1B. Doubled percent signs come out single. At 40 steps per millimetre, 10.5 mm is sent as
    // 420.
    return Format("\x1B" "E\x1B%%0B\x1B%%-12345X@PJL RESET \n@PJL DO CROPMARK %" PRId64 ",%" PRId64 ",%" PRId64
                  ",%" PRId64 " \n@PJL ENTER LANGUAGE = CAMMGL3 \n",
                  MmToSteps(baseX, 40.0), MmToSteps(baseY, 40.0), MmToSteps(w, 40.0), MmToSteps(l, 40.0));
}

std::string RolandReset()
{
    return "\x1B%-12345X@PJL RESET \n@PJL ENTER LANGUAGE = RESET \n";
}

// ---- Graphtec ----

std::string GraphtecSetup(const GraphtecValues& v, double sx, double sy)
{
    std::string points;
    const int64_t dx = MmToSteps(v.distX, sx);
    // Each distance in the steps of its own axis.
    const int64_t dy = MmToSteps(v.distY, sy);
    // Only case 0 leaves out the Y distance; any value other than 0 and 2 takes the TB123 form.
    switch (v.readingPoints) {
    case 0: points = Format("TB122,%" PRId64 "%c", dx, ETX); break;
    case 2: points = Format("TB124,%" PRId64 ",%" PRId64 ",%c", dx, dy, ETX); break;
    default: points = Format("TB123,%" PRId64 ",%" PRId64 ",%c", dx, dy, ETX); break;
    }
    return Format("TB99%cTB50,%d%cTB57,%d,%d%cTB59,%" PRId64 ",%" PRId64 "%cTB52,%d%cTB51,%" PRId64
                  "%cTB55,1%c%s%cTB99%cTC24,1%cTC21,0%c",
                  ETX, v.rotateFlag, ETX, v.arrayX, v.arrayY, ETX, MmToSteps(v.arrayDistance, sx),
                  MmToSteps(v.arrayDistance, sy), ETX, v.markType, ETX, MmToSteps(v.markLength, sx), ETX, ETX,
                  points.c_str(), ETX, ETX, ETX, ETX);
}

// ---- GCC ----

std::string GccSetup(const GccValues& v, double sx, double sy)
{
    const int64_t dx = MmToSteps(v.distX, sx), dy = MmToSteps(v.distY, sy);
    std::string s = Format("%c.D4;0;0;%" PRId64 ":", ESC, MmToSteps(v.markLength, sx));
    s += Format("%c.D1;%" PRId64 ";%" PRId64 ":", ESC, dx, dy);
    if (v.segmental)
        s += Format("%c.D2;%" PRId64 ";%" PRId64 ";%" PRId64 ";%" PRId64 ":", ESC, dx, dy, MmToSteps(v.stepX, sx),
                    MmToSteps(v.stepY, sy));
    // The spacing is converted with the X scale alone, though copies are given for both axes.
    if (v.copies)
        s += Format("%c.D3;%d;%d;%" PRId64 ":", ESC, v.copiesX, v.copiesY, MmToSteps(v.spacing, sx));
    return s;
}

// ---- Summa ----

std::string SummaSetup(double distX, double distY, double sizeX, double sizeY, int markersX, double sx, double sy)
{
    return Format(";:ECN \x1B;@:\r\nSET MARKER_X_DIS=%" PRId64 ".\r\nSET MARKER_Y_DIS=%" PRId64
                  ".\r\nSET MARKER_X_SIZE=%" PRId64 ".\r\nSET MARKER_Y_SIZE=%" PRId64
                  ".\r\nSET MARKER_X_N=%d.\r\nLOAD_MARKERS.\r\nEND.\r\n",
                  MmToSteps(distX, sx), MmToSteps(distY, sy), MmToSteps(sizeX, sx), MmToSteps(sizeY, sy), markersX);
}

// Boxes and r are in drawing units, and sx and sy are units per millimetre; the sizes and extents
// returned are millimetres. The artwork's own size stands as the extent until a second marker
// replaces the X value.
SummaMarkers MeasureSummaMarkers(const std::vector<std::array<float, 4>>& boxes, const float r[4], double sx,
                                 double sy, double artworkWidth, double artworkHeight)
{
    SummaMarkers m;
    m.extentX = artworkWidth;
    m.extentY = artworkHeight;
    if (!(sx > 0) || !(sy > 0))
        return m;
    auto touches = [](const std::array<float, 4>& b, const float p[4]) {
        return b[0] <= p[2] && p[0] <= b[2] && b[1] <= p[3] && p[1] <= b[3];
    };
    // The marker size: the last object touching the range's lower left corner.
    const float corner[4] = {r[0], r[1], r[0], r[1]};
    for (const auto& b : boxes)
        if (touches(b, corner)) {
            m.sizeX = (double(b[2]) - b[0]) / sx;
            m.sizeY = (double(b[3]) - b[1]) / sy;
            m.cornerFound = true;
        }
    const double MX = m.sizeX * sx, MY = m.sizeY * sy;
    // Written as negations so that NaN is refused too. A marker without width would divide by zero
    // below and leave the probe standing still.
    if (!(MX > 0) || !(MY > 0) || !std::isfinite(MX) || !std::isfinite(MY))
        return m;
    // Allows 0.1 mm over the corner marker's width. There is no lower bound, so narrower objects
    // pass as well.
    auto markerWide = [&](const std::array<float, 4>& b) { return (double(b[2]) - b[0]) / sx <= m.sizeX + 0.1; };
    constexpr double kMaxProbes = 1e6;
    // The second marker along X, probed one marker width at a time.
    const double n = std::min((double(r[2]) - r[0]) / MX, kMaxProbes);
    // The probe starts two marker widths in, past the corner marker. In a range ten markers wide
    // it takes up to nine steps, the last covering widths 10 to 11.
    if (n >= 2) {
        float probe[4] = {float(r[0] + 2 * MX), r[1], float(r[0] + 3 * MX), float(r[1] + MY)};
        bool found = false;
        for (int64_t i = 0; i < int64_t(n) - 1 && !found; ++i) {
            for (const auto& b : boxes)
                if (touches(b, probe) && markerWide(b)) {
                    m.extentX = (double(b[2]) - r[0]) / sx;
                    found = true;
                    m.secondFound = true;
                    break;
                }
            probe[0] = float(probe[0] + MX);
            probe[2] = float(probe[2] + MX);
        }
    }
    // The markers along X, one probe per expected marker.
    m.markersX = 0;
    if (m.extentX > 0) {
        // Rounding to a tenth makes up for the last marker's own width. Markers 10 mm wide and 400
        // mm apart give an extent of 410; three of them span 810, and 810 / 410 = 1.976 becomes
        // 2.0, so three probes are made. Unrounded, 2.976 would be cut down to two.
        const double k = std::round(artworkWidth / m.extentX * 10.0) / 10.0;
        const double count = std::min(k + 1.0, kMaxProbes);
        // The extent less one marker is the distance from one marker's left edge to the next.
        const double stepX = (m.extentX - m.sizeX) * sx;
        float probe[4] = {float(r[0] + MX / 2), r[1], float(r[0] + MX / 2 + MX), float(r[1] + MY)};
        for (int64_t i = 0; i < int64_t(count); ++i) {
            for (const auto& b : boxes)
                if (touches(b, probe) && markerWide(b))
                    ++m.markersX;
            probe[0] = float(probe[0] + stepX);
            probe[2] = float(probe[2] + stepX);
        }
    }
    return m;
}

const char* CheckSummaMarkers(const SummaMarkers& markers, double dX, double dY)
{
    // The corner marker comes first because the second one is recognised by its width.
    if (!markers.cornerFound)
        return "No printed marker was found at the lower left corner of the drawing.";
    if (!markers.secondFound)
        return "No second printed marker of the same size was found along the bottom of the drawing.";
    // On a drawing without markers the "marker" is the whole artwork: no distance between two.
    if (!(dX > 0) || !(dY > 0))
        return "The markers of the drawing are no distance apart: it holds no printed markers to read.";
    return nullptr;
}

// ---- manual three-mark contour cut ----

const char* CheckMarks(MarkPoint m1, MarkPoint m2, MarkPoint m3, double markSize)
{
    // This has to come first: every comparison with NaN is false, so such a point would pass all
    // the tests below.
    for (float v : {m1.x, m1.y, m2.x, m2.y, m3.x, m3.y})
        if (!std::isfinite(v))
            return "The measured mark positions are not usable.";
    auto dist = [](MarkPoint a, MarkPoint b) { return std::hypot(double(b.x) - a.x, double(b.y) - a.y); };
    // Marks closer than one millimetre were accepted at the same place.
    if (dist(m1, m2) < 1.0 || dist(m1, m3) < 1.0 || dist(m2, m3) < 1.0)
        return "Two of the marks were set at the same place. Move the laser onto each of the three marks.";
    // Mark 2 lies along the artwork's height from mark 1, mark 3 along its width; both distances
    // (with the mark size) must be longer than 0.
    const double d12 = double(m2.y) - m1.y + markSize, d13 = double(m3.x) - m1.x + markSize;
    // The bare coordinates are tested as well because the mark size can hide a wrong order: a
    // second mark 2 mm below the first, with a mark size of 5, still gives d12 = 3.
    if (d12 <= 0 || d13 <= 0 || m2.y <= m1.y || m3.x <= m1.x)
        return "The marks were not set in their order: the second mark lies along the height of the artwork "
               "from the first, the third along its width.";
    // The two sides must stand roughly at right angles: a turn of more than 30 degrees is no skew
    // of a sheet but marks in a line.
    const double ax = double(m2.x) - m1.x, ay = double(m2.y) - m1.y;
    const double bx = double(m3.x) - m1.x, by = double(m3.y) - m1.y;
    // The cross product over both lengths is the sine of the angle between the sides; the one
    // millimetre test above keeps the lengths from being zero. 0.866 is the sine of 60 degrees, so
    // angles from about 60 to 120 pass.
    const double sine = std::fabs(ax * by - ay * bx) / (std::hypot(ax, ay) * std::hypot(bx, by));
    if (sine < 0.866)
        return "The three marks lie almost in a line. Move the laser onto each of the three marks.";
    return nullptr;
}

void MarkDistances(MarkPoint m1, MarkPoint m2, MarkPoint m3, double markSize, float* d12, float* d13)
{
    *d12 = float((m2.y - m1.y) + float(markSize));
    *d13 = float((m3.x - m1.x) + float(markSize));
}

// With d12 = 100 and d13 = 50, a deviation of 1 gives an angle of -0.573 degrees and correctionY =
// -0.5; a deviation of -1 gives +0.573 and correctionX = -1. Corrections are thus never positive.
// The deviation is reported even when it is too small to count.
Skew VerticalSkew(MarkPoint m1, MarkPoint m2, float d12, float d13)
{
    Skew s;
    const float d = m2.x - m1.x;
    s.deviation = d;
    if (std::fabs(d) <= kNoSkew || d12 == 0.0f)
        return s;
    s.angle = -std::atan(double(d / d12)) * kDegreesPerRadian;
    if (d > 0)
        s.correctionY = -std::fabs(d * (d13 / d12));
    else
        s.correctionX = d;
    return s;
}

// Mirrors VerticalSkew with the axes exchanged and the angle's sign reversed: a positive deviation
// here turns the angle positive.
Skew HorizontalSkew(MarkPoint m1, MarkPoint m3, float d12, float d13)
{
    Skew s;
    const float d = m3.y - m1.y;
    s.deviation = d;
    if (std::fabs(d) <= kNoSkew || d13 == 0.0f)
        return s;
    s.angle = std::atan(double(d / d13)) * kDegreesPerRadian;
    if (d > 0)
        s.correctionX = -std::fabs(d * (d12 / d13));
    else
        s.correctionY = d;
    return s;
}

// The longer side decides, as the same reading error changes the angle less over a longer
// distance; equal sides go to the vertical one.
Skew ChooseSkew(MarkPoint m1, MarkPoint m2, MarkPoint m3, float d12, float d13)
{
    return d12 >= d13 ? VerticalSkew(m1, m2, d12, d13) : HorizontalSkew(m1, m3, d12, d13);
}

// Starts two mark sizes short of the far edge: from y = 10, a height of 200 and marks of 5 give
// 200.
MarkPoint Mark2Start(MarkPoint m1, double height, double markSize)
{
    return {m1.x, float(double(m1.y + float(height)) - 2.0 * markSize)};
}

MarkPoint Mark3Start(MarkPoint m1, double width, double markSize)
{
    return {float(double(m1.x + float(width)) - 2.0 * markSize), m1.y};
}

std::string StepCaption(const std::string& text, int n)
{
    if (n < 1 || n > 3)
        return text;
    std::string s = text;
    // The 2s must be changed before the 1s, or the step number 2 written below would become 3 as
    // well. "1 of 2" with n = 2 becomes "2 of 3". Every 1 and 2 in the text is affected, so it
    // should hold no other numbers with these digits.
    for (char& c : s)
        if (c == '2')
            c = '3';
    if (n > 1)
        for (char& c : s)
            if (c == '1')
                c = char('0' + n);
    return s;
}

} // namespace marksetup
