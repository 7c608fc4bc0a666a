// Painting of the work area into any device context: the document's objects, start markers,
// tiles, weed lines, registration marks and the selection frame. The window paints through it;
// tests and benchmarks paint into an offscreen bitmap.
#pragma once
#include "document/cDocument.h"
#include "workarea/cWorkAreaGestures.h"

#include <wx/dc.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include <array>
#include <vector>

class cWorkAreaPainter {
public:
    cWorkAreaPainter(cDocument* doc, cWorkAreaGestures* gestures) : document(doc), gestures(gestures) {}

    // The whole picture of a w x h area: background, then the document when one is loaded and the
    // document is not busy. Updates the gestures' client rectangle.
    void Paint(wxDC& dc, int w, int h);
    void PaintBackground(wxGCDC& gdc, int w, int h);
    void DrawDocument(wxDC& dc, wxGCDC& gdc);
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

private:
    struct FillBatch {
        static constexpr size_t kMaxMembers = 256;
        struct Fill {
            wxGraphicsPath path;
            wxColour colour;
        };
        std::vector<Fill> fills;
        std::vector<std::array<float, 4>> boxes;
        void Add(wxGraphicsContext* gc, const cWorkAreaPainter* painter, const PathObject* o, int chain,
                 const wxColour& c, const float box[4]);
        void Flush(wxGraphicsContext* gc);
    };
    bool Meets(const float box[4], const float visible[4]) const;
    void StrokeDashed(wxGraphicsContext* gc, const wxGraphicsPath& path, const PathObject* o, const wxColour& c,
                      int width);
};
