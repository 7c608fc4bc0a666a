// Fills one outline at a time into an image of 32-bit pixels (alpha, red, green, blue from the
// high byte down; alpha premultiplied or unused), smoothed at its edges, by the even-odd rule.
// The work area fills its many small plain objects this way: for a shape of a few pixels the
// general-purpose renderer spends far more time setting a fill up than filling it.
//
// Each edge adds, to every pixel it passes and to the pixels right of it, its signed share of the
// pixel's area; summed along a row this gives each pixel's covered area counted with the number
// of times the outline winds round it, and the even-odd rule keeps what is wound round an odd
// number of times. Rows are filled independently of each other, so an image may be filled in
// bands of rows, each band on a thread of its own, and give the same pixels as one pass.
#pragma once
#include <cstdint>
#include <vector>

class cScanFill {
public:
    // tolerance: how far, in pixels, the straight pieces that draw a curve may stray from it.
    explicit cScanFill(double tolerance = 0.1) : tolerance(tolerance > 0.01 ? tolerance : 0.01) { Clear(); }

    // Starts a new outline.
    void Clear();
    // A figure starts; the one before is closed.
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void CurveTo(double x1, double y1, double x2, double y2, double x, double y);

    // Fills the outline, every figure closed, into the rows top..bottom-1 of an image of `width`
    // pixels a row whose row 0 starts at `pixels`, `stride` bytes apart. `argb` is the colour
    // (0xAARRGGBB, opaque).
    void Fill(uint8_t* pixels, int stride, int width, int top, int bottom, uint32_t argb);

private:
    struct Edge {
        double x0, y0, x1, y1;
    };
    void AddEdge(double x0, double y0, double x1, double y1);
    void CloseFigure();
    // Adds the edge's shares to the rows first..end-1 of the area buffer, whose pixel 0 is at
    // x = left.
    void Accumulate(const Edge& e, double left, int first, int end, int span);

    double tolerance;
    std::vector<Edge> edges;
    double start[2] = {0, 0}, at[2] = {0, 0};
    bool open = false;
    bool broken = false;   // a point that is no number: nothing is filled
    double xMin, xMax, yMin, yMax;   // of the edges so far
    // Work space, kept between fills.
    std::vector<Edge> clipped;
    std::vector<float> area;
};
