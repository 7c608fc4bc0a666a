// A document shown 1:1 in a work area of w x h pixels (one document unit per pixel, origin at
// the bottom-left corner), a tile table, the gesture logic and a frame that answers for the
// work area. Points in the helpers are work-area pixels, y counted upward.
#pragma once
#include "cFakeFrame.h"
#include "cutting/cSegments.h"
#include "document/cDocument.h"
#include "workarea/cWorkAreaGestures.h"

#include <initializer_list>
#include <memory>
#include <vector>

// Lets tests drive the gesture logic with mouse events and no real window. WorkAreaDoc wires a
// document, a segment table, the gestures and this frame together at scale 1; its helpers send
// pixel positions to HandleMouse. Questions put to the frame about modifier keys, the view or
// flipped y are answered from the same gestures object, and drag points and overlay resets are
// passed back into it. Until g is set, the frame gives neutral answers: no keys held, y unchanged,
// an empty view.
struct WorkAreaFrame : cFakeFrame {
    cWorkAreaGestures* g = nullptr;
    bool IsShiftHeld() const override { return g && g->shiftHeld; }
    bool IsControlHeld() const override { return g && g->controlHeld; }
    int64_t FlipY(int64_t y) const override { return g ? g->FlipY(double(y)) : y; }
    void GetViewRect(int64_t r[4]) override
    {
        for (int i = 0; i < 4; ++i)
            r[i] = g ? g->clientRect[i] : 0;
    }
    void StoreDragPoints(int64_t x0, int64_t y0, int64_t x1, int64_t y1) override
    {
        cFakeFrame::StoreDragPoints(x0, y0, x1, y1);
        if (g) {
            g->dragLine[0] = x0;
            g->dragLine[1] = y0;
            g->dragLine[2] = x1;
            g->dragLine[3] = y1;
        }
    }
    void ResetOverlayColours() override
    {
        cFakeFrame::ResetOverlayColours();
        if (g)
            g->ResetOverlayState();
    }
};

struct WorkAreaDoc {
    cDocument doc;
    WorkAreaFrame frame;
    cWorkAreaGestures g{&doc};
    std::unique_ptr<cSegments> seg;
    int64_t w, h;

    explicit WorkAreaDoc(int64_t width = 400, int64_t height = 300) : w(width), h(height)
    {
        doc.zoom = 1;
        doc.scaleX = doc.scaleY = 1;
        doc.pixelsPerUnit[0] = doc.pixelsPerUnit[1] = 1;
        doc.viewPixelsPerUnit[0] = doc.viewPixelsPerUnit[1] = 1;
        const float view[4] = {0, 0, float(width), float(height)};
        std::copy(view, view + 4, doc.viewRect);
        doc.colourCount = 1;
        doc.modeWord1 = 1;
        seg = std::make_unique<cSegments>(&doc);
        seg->AllocBuffers();
        doc.segments = seg.get();
        // The frame gets its gestures before the document gets the frame, so calls made from here
        // on are answered from g.
        frame.g = &g;
        doc.SetMainFrame(&frame);
        g.SetClientSize(width, height);
    }
    ~WorkAreaDoc()
    {
        // Members are destroyed in reverse order, so doc outlives seg, g and frame; both pointers
        // are cleared first so that its destructor does not meet dangling ones.
        doc.segments = nullptr;
        doc.SetMainFrame(nullptr);
    }

    // Tiles of the given column widths and row heights from (0, 0), rows from the bottom up; the
    // range is the grid's outline.
    void Grid(std::initializer_list<float> widths, std::initializer_list<float> heights)
    {
        float y = 0, x = 0;
        int n = 0;
        for (float hh : heights) {
            x = 0;
            for (float ww : widths) {
                float* r = seg->GetTileRects()[n];
                r[0] = x;
                r[1] = y;
                r[2] = x + ww;
                r[3] = y + hh;
                seg->GetTileFlags()[n] = 0;
                x += ww;
                ++n;
            }
            y += hh;
        }
        seg->SetTileCount(n);
        // x still holds the full width of the last row, y the sum of all heights.
        const float range[4] = {0, 0, x, y};
        doc.SetRange(range);
        seg->SetRangeEnd(x, y);
    }
    std::vector<std::vector<float>> Tiles() const
    {
        std::vector<std::vector<float>> v;
        for (int i = 0; i < seg->GetTileCount(); ++i) {
            const float* r = seg->GetTileRects()[i];
            v.push_back({r[0], r[1], r[2], r[3]});
        }
        return v;
    }

    using M = cWorkAreaGestures::Mouse;
    // Mouse events count y downward from the top: with h = 300, y = 0 is sent as 299 and y = 299
    // as 0.
    void Event(M kind, int64_t x, int64_t y) { g.HandleMouse(kind, x, h - 1 - y); }
    void Press(int64_t x, int64_t y) { Event(M::LeftDown, x, y); }
    void Move(int64_t x, int64_t y) { Event(M::Motion, x, y); }
    void Release(int64_t x, int64_t y) { Event(M::LeftUp, x, y); }
    void Drag(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
    {
        Press(x0, y0);
        // A stop halfway gives the gesture two motions before the release: a drag from (10, 10) to
        // (60, 40) passes (35, 25).
        Move((x0 + x1) / 2, (y0 + y1) / 2);
        Move(x1, y1);
        Release(x1, y1);
    }
    void RightClick(int64_t x, int64_t y)
    {
        Event(M::RightDown, x, y);
        Event(M::RightUp, x, y);
    }
};
