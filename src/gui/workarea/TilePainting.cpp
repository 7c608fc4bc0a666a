// Painting of the tile table on the work area: tile borders (blue, red where tiles overlap) and
// the crossing out of tiles that are switched off. Members of cSegments that need a wxDC, so they
// live in the GUI library.
#include "cutting/cSegments.h"
#include "document/cDocument.h"

#include <wx/dc.h>
#include <wx/pen.h>

namespace {

bool Same(float a, float b)
{
    double d = double(a) - double(b);
    return d > -0.00001 && d < 0.00001;
}

enum class Line { BlueDotted, RedDotted, BlueSolid };

class TilePainter {
public:
    TilePainter(cSegments* s, wxDC& dc, int heightPx) : seg(s), doc(s->document), dc(dc), height(heightPx) {}

    // A line between two document points, each corner truncated to window pixels, y flipped.
    void Draw(Line kind, float xa, float ya, float xb, float yb)
    {
        static const wxColour blue(0, 0, 255, 255), red(255, 0, 0, 255);
        wxPen pen(kind == Line::RedDotted ? red : blue, 1,
                  kind == Line::BlueSolid ? wxPENSTYLE_SOLID : wxPENSTYLE_DOT);
        dc.SetPen(pen);
        long ax = long(doc->DocToDeviceX(xa)), ay = long(doc->DocToDeviceY(ya));
        long bx = long(doc->DocToDeviceX(xb)), by = long(doc->DocToDeviceY(yb));
        dc.DrawLine(wxCoord(ax), wxCoord(height - 1 - ay), wxCoord(bx), wxCoord(height - 1 - by));
    }

    // First tile after i that starts a row overlapping tile i's row; -1 when the next row starts
    // at tile i's top or there is none.
    int64_t OverlappingRow(int64_t i) const
    {
        const float(*r)[4] = seg->rects;
        int64_t k = i + 1;
        while (k < seg->tileCount && Same(r[k][1], r[i][1]) && !Same(r[k][1], r[i][3]))
            ++k;
        if (k < seg->tileCount && !Same(r[k][1], r[i][1]) && !Same(r[k][1], r[i][3]))
            return k;
        return -1;
    }

    // From tile k on, the first tile whose right edge is tile i's right edge; -1 when a tile
    // already reaches beyond it or none is left.
    int64_t SameRightEdge(int64_t k, int64_t i) const
    {
        const float(*r)[4] = seg->rects;
        for (int64_t m = k; m >= 0 && m < seg->tileCount; ++m) {
            if (Same(r[m][2], r[i][2]))
                return m;
            if (double(r[m][2]) - double(r[i][2]) > 0.001)
                return -1;
        }
        return -1;
    }

    void Borders(int64_t i)
    {
        const float(*r)[4] = seg->rects;
        const float* t = r[i];
        int64_t j = i + 1;
        bool neighbour = j < seg->tileCount && Same(r[j][1], t[1]) && Same(r[j][3], t[3]) &&
                         double(t[2]) - double(r[j][0]) > 0.001;
        int64_t k = OverlappingRow(i);
        if (neighbour && k >= 0) {
            float top = SameRightEdge(k, i) >= 0 ? r[k][1] : t[3];
            Draw(Line::BlueDotted, r[j][0], t[1], r[j][0], top);
            Draw(Line::BlueDotted, t[0], t[1], r[j][0], t[1]);
            Draw(Line::RedDotted, t[0], t[3], r[j][0], t[3]);
            Draw(Line::RedDotted, t[2], t[1], t[2], top);
        } else if (neighbour) {
            Draw(Line::BlueDotted, t[0], t[1], r[j][0], t[1]);
            Draw(Line::BlueDotted, r[j][0], r[j][1], r[j][0], r[j][3]);
            Draw(Line::RedDotted, t[2], t[1], t[2], t[3]);
        } else if (k >= 0) {
            float top = (j < seg->tileCount && SameRightEdge(k, i) >= 0) ? r[k][1] : t[3];
            Draw(Line::BlueDotted, t[2], t[1], t[2], top);
            Draw(Line::BlueDotted, t[0], t[1], t[2], t[1]);
            Draw(Line::RedDotted, t[0], t[3], t[2], t[3]);
        } else {
            Draw(Line::BlueDotted, t[0], t[1], t[2], t[1]);
            Draw(Line::BlueDotted, t[2], t[1], t[2], t[3]);
        }
    }

    void CrossOut(int64_t i)
    {
        const float* t = seg->rects[i];
        Draw(Line::BlueSolid, t[0], t[3], t[2], t[1]);
        Draw(Line::BlueSolid, t[0], t[1], t[2], t[3]);
    }

    cSegments* seg;
    cDocument* doc;
    wxDC& dc;
    int height;
};

bool Paintable(const cSegments* s)
{
    return s->document && s->HasBuffers() && s->tileCount > 0 && s->tileCount <= cSegments::kCapacity;
}

} // namespace

void cSegments::PaintTiles(wxDC& dc, int heightPx)
{
    if (!Paintable(this))
        return;
    TilePainter p(this, dc, heightPx);
    const float* range = document->GetRange();
    p.Draw(Line::BlueDotted, range[0], range[1], range[0], rangeEnd[1]);
    p.Draw(Line::BlueDotted, range[0], rangeEnd[1], rangeEnd[0], rangeEnd[1]);
    for (int64_t i = 0; i < tileCount; ++i)
        p.Borders(i);
    CrossOutInactiveTiles(dc, heightPx);
}

void cSegments::PaintTileBorders(int32_t i, wxDC& dc, int heightPx)
{
    if (!Paintable(this) || i < 0 || i >= tileCount)
        return;
    TilePainter(this, dc, heightPx).Borders(i);
}

void cSegments::CrossOutInactiveTiles(wxDC& dc, int heightPx)
{
    if (!Paintable(this))
        return;
    TilePainter p(this, dc, heightPx);
    // Every tile that is not cut is crossed out: switched off, or locked.
    for (int64_t i = 0; i < tileCount; ++i)
        if (flags[i] & TILE_SKIP)
            p.CrossOut(i);
}

void cSegments::CrossOutTile(int32_t i, wxDC& dc, int heightPx)
{
    if (!Paintable(this) || i < 0 || i >= tileCount)
        return;
    TilePainter(this, dc, heightPx).CrossOut(i);
}
