// Painting of the work area into any device context: the document's objects, start markers,
// tiles, weed lines, registration marks and the selection frame. The window paints through it;
// tests and benchmarks paint into an offscreen bitmap.
#pragma once
#include "document/cDocument.h"
#include "workarea/cWorkAreaGestures.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include <array>
#include <functional>
#include <vector>

class cWorkAreaPainter {
public:
    cWorkAreaPainter(cDocument* doc, cWorkAreaGestures* gestures) : document(doc), gestures(gestures) {}

    // The whole picture of a w x h area: background, then the document when one is loaded and the
    // document is not busy. Updates the gestures' client rectangle.
    void Paint(wxDC& dc, int w, int h);
    void PaintBackground(wxGCDC& gdc, int w, int h);
    // The objects, then what is drawn over them (start markers, tiles, weed lines, marks, the
    // selection frame).
    void DrawDocument(wxDC& dc, wxGCDC& gdc);
    void DrawObjects(wxGCDC& gdc);
    void DrawOverlays(wxDC& dc, wxGCDC& gdc);
    // Draws the object and the objects of its compound chain; returns how many it consumed.
    int DrawObject(wxGraphicsContext* gc, PathObject* object, const float visible[4]);
    void AddObjectToPath(wxGraphicsPath& path, const PathObject* object) const;
    // Both redraw or recompute the remembered band and frame, as cWorkAreaGestures describes.
    void DrawRubberBand(int constraint, int redraw, wxDC& dc);
    void DrawSelectionHandles(int mode, wxDC& dc);
    // Drag overlays.
    void DrawGuideLine(wxDC& dc);
    void DrawBorderPreview(wxDC& dc);
    void DrawMarkFrame(wxDC& dc);

    // The band and the handle boxes as remembered, without recomputing them.
    void DrawBandRect(wxDC& dc);
    void DrawHandleBoxes(wxDC& dc);

    // Pen dash length for an object's own value in millimetres: whole points plus one.
    static int DashLength(float mm);

    cDocument* document;
    cWorkAreaGestures* gestures;
    // The frame's wireframe display (outlines only).
    bool wireframe = false;
    // Objects drawn by the last DrawDocument, to see what the visible-area test left out.
    long objectsDrawn = 0;
    // Objects of the last DrawDocument that were filled in bands of rows side by side.
    long objectsBanded = 0;
    // Fills every plain object through the toolkit's own path objects, one at a time: the slow
    // way, which the quick fills must match up to the smoothing of edge pixels.
    bool fillThroughToolkit = false;

private:
    // A filled object (or compound chain) that needs nothing but its fill: waiting to be filled
    // with the plain fills around it.
    struct PlainFill {
        const PathObject* first;
        int chain;
        uint32_t rgb;   // red in the low byte, as the objects' colour words hold it
        float box[4];
    };
    // Fills the waiting plain fills in drawing order, each by its own even-odd rule: on an image
    // by our own scan conversion (a long run split into bands of rows filled side by side),
    // elsewhere straight through the graphics context's cairo context.
    void FillPlainRun(wxGraphicsContext* gc, const std::vector<PlainFill>& run);
    // Calls moveTo(x, y), lineTo(x, y) and curveTo(x1, y1, x2, y2, x, y) in device pixels for the
    // object's outline, as the window shows it.
    template <class Move, class Line, class Curve>
    void WalkOutline(const PathObject* object, Move&& moveTo, Line&& lineTo, Curve&& curveTo) const;
    bool Meets(const float box[4], const float visible[4]) const;
    // Calls work(first, end) for pieces of 0..count-1, side by side on the processors when there
    // are many.
    static void InPieces(size_t count, const std::function<void(size_t, size_t)>& work);
    void ShownRect(float shown[4]) const;
    // A digest of everything the objects' picture shows: view, window size, outline view,
    // colour table and every object with its nodes. Equal digests, equal pictures.
    uint64_t PictureKey() const;
    // A recoloured drawing is shown as outlines only, here and in the main window's menu.
    void FollowRecolouring();
    // The background and the objects as last painted, and the digest they were painted for.
    wxBitmap picture;
    uint64_t pictureKey = 0;
    void StrokeDashed(wxGraphicsContext* gc, const wxGraphicsPath& path, const PathObject* o, const wxColour& c,
                      int width);
};

template <class Move, class Line, class Curve>
void cWorkAreaPainter::WalkOutline(const PathObject* o, Move&& moveTo, Line&& lineTo, Curve&& curveTo) const
{
    if (!o || !o->firstNode)
        return;
    // Whole pixels, as the hit tests and the handles count them.
    auto X = [&](float x) { return double(int64_t(document->DocToDeviceX(x))); };
    auto Y = [&](float y) { return double(gestures->FlipY(double(int64_t(document->DocToDeviceY(y))))); };
    const PathNode* first = o->firstNode;
    const PathNode* before = first->prev ? first->prev : first;
    moveTo(X(before->end[0]), Y(before->end[1]));
    const PathNode* prev = before;
    const PathNode* n = first;
    while (n) {
        if (n->flags & NODE_STRAIGHT)
            lineTo(X(n->end[0]), Y(n->end[1]));
        else
            curveTo(X(prev->outgoing[0]), Y(prev->outgoing[1]), X(n->incoming[0]), Y(n->incoming[1]), X(n->end[0]),
                    Y(n->end[1]));
        if (n->flags & NODE_OPEN_END)
            break;
        prev = n;
        n = n->next;
        if (n == first)
            break;
    }
}
