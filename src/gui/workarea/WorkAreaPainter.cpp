/*
 * Paints the work area in two layers: the background and objects go into a kept bitmap, and the
 * overlays are drawn over it on each paint. Paint refreshes the client size and scale, asks
 * PictureKey for a digest of what the objects' picture depends on, redraws the bitmap through
 * DrawObjects when digest, size or scale differ, copies it to the device and calls DrawOverlays.
 * DrawObjects walks the object list in order, collecting plain fills into a run and sending the
 * rest through DrawObject; the run is flushed before such an object so that the stacking order
 * holds. Document and gestures are shared with the caller and supply coordinates, modes and
 * remembered drag shapes.
 */
#include "workarea/WorkAreaPainter.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "document/ListOps.h"
#include "document/ModeWords.h"

#include "geometry/Geometry.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The flag byte sits above the three colour bytes of a colour word, hence the shift by 24.
constexpr uint64_t kNoFirstColour = uint64_t(COLOUR_NO_FILL) << 24;

wxColour RgbOf(uint64_t word)
{
    // Red is the low byte: 0xFF8000 gives red 0, green 128, blue 255. Bits from 24 up are ignored,
    // so the flag byte never changes the colour.
    return wxColour((unsigned char)(word & 0xff), (unsigned char)((word >> 8) & 0xff),
                    (unsigned char)((word >> 16) & 0xff));
}

// The outline colour: the first colour, or the second when the object has no first colour.
wxColour OutlineColour(const PathObject* o)
{
    return RgbOf((o->fillColour & kNoFirstColour) ? o->strokeColour : o->fillColour);
}

// Turns a rectangle with negative extents into the same area with positive ones: x = 50, w = -20
// becomes x = 30, w = 20.
wxRect Normalised(int64_t x, int64_t y, int64_t w, int64_t h)
{
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    // Each value is held to half the int range, so that a position plus an extent still fits an
    // int when the rectangle's far edge is computed.
    auto clamp = [](int64_t v) {
        return int(std::max<int64_t>(std::numeric_limits<int>::min() / 2,
                                     std::min<int64_t>(std::numeric_limits<int>::max() / 2, v)));
    };
    return wxRect(clamp(x), clamp(y), clamp(w), clamp(h));
}

} // namespace

int cWorkAreaPainter::DashLength(float mm)
{
    // The divisor is one point in millimetres. 1 mm is 2.83 points, cut to 2, plus one gives 3; a
    // value of 0 still gives a dash of 1.
    return int(mm / 0.35277777777777775) + 1;
}

namespace {

// Creates a graphics context for a memory or window device context and returns null for other
// kinds, in which case the callers draw nothing. The caller owns the result; here it goes to
// wxGCDC::SetGraphicsContext, which takes it over.
wxGraphicsContext* ContextOf(wxDC& dc)
{
    if (wxMemoryDC* mem = wxDynamicCast(&dc, wxMemoryDC))
        return wxGraphicsRenderer::GetDefaultRenderer()->CreateContext(*mem);
    if (wxWindowDC* win = wxDynamicCast(&dc, wxWindowDC))
        return wxGraphicsRenderer::GetDefaultRenderer()->CreateContext(*win);
    return nullptr;
}

// Mixes one word into a digest.
inline void Mix(uint64_t& h, uint64_t v)
{
    // The multiplication carries differences only towards the high bits; the shift below brings
    // them back down. The result depends on the order of the words, so swapping two objects
    // changes the digest.
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
}

inline void Mix(uint64_t& h, float f)
{
    // The bit pattern is mixed rather than the value converted to an integer, so the smallest
    // movement counts. 0.0 and -0.0 differ here, which costs no more than a needless redraw.
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Mix(h, uint64_t(bits));
}

inline void Mix(uint64_t& h, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    Mix(h, bits);
}

} // namespace

// Anything new that DrawObjects or its helpers read must be mixed in here as well, or the kept
// bitmap goes on showing the old state. Document and gestures must be set; Paint checks both
// first.
uint64_t cWorkAreaPainter::PictureKey() const
{
    const cDocument* doc = document;
    uint64_t k = 0x6F7276616E65ull;
    // The window's size is in the client rectangle.
    for (int i = 0; i < 4; ++i)
        Mix(k, uint64_t(gestures->clientRect[i]));
    for (int i = 0; i < 2; ++i) {
        Mix(k, doc->pixelsPerUnit[i]);
        Mix(k, double(doc->viewOrigin[i]));
    }
    for (float v : doc->viewRect)
        Mix(k, v);
    // The two switches use separate bits: outline view alone gives 256, a recoloured drawing alone
    // gives 1, both give 257.
    Mix(k, uint64_t(wireframe) << 8 | doc->IsRecoloured());
    Mix(k, uint64_t(uint32_t(doc->colourCount)));
    for (int i = 0; doc->colourTable && i < doc->colourCount; ++i) {
        Mix(k, doc->colourTable[i].key);
        Mix(k, doc->colourTable[i].colour);
        Mix(k, uint64_t(doc->colourTable[i].flags));
    }
    for (const PathObject* o = doc->GetObjects(); o; o = o->nextObject) {
        // The address stands for the object's identity and, through the mixing order, its place in
        // the list. The flags mixed next include the selection, so selecting an object redraws the
        // picture.
        Mix(k, uint64_t(reinterpret_cast<uintptr_t>(o)));
        Mix(k, o->flags);
        Mix(k, o->fillColour);
        Mix(k, o->strokeColour);
        for (float v : o->bbox)
            Mix(k, v);
        Mix(k, o->pounceValues[0]);
        Mix(k, o->pounceValues[1]);
        // The node list may be a ring or end in null; the loop stops at either. An object without
        // nodes adds nothing here.
        const PathNode* n = o->firstNode;
        while (n) {
            Mix(k, uint64_t(reinterpret_cast<uintptr_t>(n)) ^ n->flags);
            for (int i = 0; i < 2; ++i) {
                Mix(k, n->end[i]);
                Mix(k, n->incoming[i]);
                Mix(k, n->outgoing[i]);
            }
            n = n->next;
            if (n == o->firstNode)
                break;
        }
    }
    return k;
}

void cWorkAreaPainter::Paint(wxDC& dc, int w, int h)
{
    // Done before anything else, because the digest, the shown rectangle and the flipping of y all
    // rely on the current client size.
    if (gestures)
        gestures->SetClientSize(w, h);
    const bool drawing = document && gestures && document->IsLoaded() && !document->IsBusy();
    if (!drawing) {
        wxGCDC gdc;
        wxGraphicsContext* gc = ContextOf(dc);
        if (!gc)
            return;
        gdc.SetGraphicsContext(gc);
        PaintBackground(gdc, w, h);
        return;
    }
    // The scale is brought up to date before the digest reads pixelsPerUnit and viewOrigin; the
    // other way round, the digest could describe the previous view.
    document->ComputeScale(2);
    // Before the digest, which counts the outline view: a recoloured drawing switches to it.
    FollowRecolouring();
    // The objects' picture is kept while nothing it shows has changed: a repaint for the
    // selection frame, a dialog that went away or a second start's hand-over draws only what lies
    // over it.
    const uint64_t key = PictureKey();
    // As many pixels as the device has: a display that scales its windows gets a sharp picture.
    const double scale = dc.GetContentScaleFactor();
    // The device scale is not part of the digest, so it is compared here: moving the window to a
    // display with another scale needs a new bitmap even if the drawing is unchanged.
    const bool sized = picture.IsOk() && picture.GetLogicalWidth() == w && picture.GetLogicalHeight() == h &&
                       picture.GetScaleFactor() == scale;
    if (!sized || key != pictureKey) {
        // With the size unchanged the bitmap is reused; the background covers the old picture.
        if (!sized)
            picture.CreateWithDIPSize(wxSize(w, h), scale, 24);
        // The memory context is declared before the wxGCDC, so it is destroyed after it and the
        // bitmap stays selected until drawing has finished. Both are gone before the copy below
        // selects the bitmap again, as a bitmap may be selected into only one context at a time.
        wxMemoryDC mem(picture);
        wxGCDC pgdc;
        if (wxGraphicsContext* gc = ContextOf(mem)) {
            pgdc.SetGraphicsContext(gc);
            PaintBackground(pgdc, w, h);
            DrawObjects(pgdc);
        }
        pictureKey = key;
    }
    {
        wxMemoryDC mem(picture);
        dc.Blit(0, 0, w, h, &mem, 0, 0);
    }
    wxGCDC gdc;
    wxGraphicsContext* gc = ContextOf(dc);
    if (!gc)
        return;
    gdc.SetGraphicsContext(gc);
    // Overlays go straight to the device, not into the bitmap, so they can change without the
    // objects being redrawn. One wxGCDC serves as both arguments.
    DrawOverlays(gdc, gdc);
}

// Works in one direction only: it turns the outline view on and leaves it alone when the drawing
// is not recoloured.
void cWorkAreaPainter::FollowRecolouring()
{
    if (!document->IsRecoloured())
        return;
    wireframe = true;
    if (document->GetMainFrame())
        document->GetMainFrame()->SetWireframe(true);
}

void cWorkAreaPainter::PaintBackground(wxGCDC& gdc, int w, int h)
{
    wxGraphicsContext* gc = gdc.GetGraphicsContext();
    if (!gc || w <= 0 || h <= 0)
        return;
    // The saved state keeps this brush and pen from leaking into the objects drawn next with the
    // same context.
    gc->PushState();
    gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, w, h, wxColour(220, 220, 220), wxColour(240, 240, 240)));
    gc->SetPen(*wxGREY_PEN);
    gc->DrawRectangle(0, 0, w, h);
    gc->PopState();
}

// Boxes are low x, low y, high x, high y, with low not above high. Edges count, so a box ending at
// x = 10 meets one starting at 10.
bool cWorkAreaPainter::Meets(const float b[4], const float v[4]) const
{
    return b[0] <= v[2] && b[2] >= v[0] && b[1] <= v[3] && b[3] >= v[1];
}

// Appends to whatever the path already holds. Collecting several objects in one path is what lets
// the even-odd rule cut the inner members of a compound chain out of the outer ones.
void cWorkAreaPainter::AddObjectToPath(wxGraphicsPath& path, const PathObject* o) const
{
    WalkOutline(
        o, [&](double x, double y) { path.MoveToPoint(x, y); }, [&](double x, double y) { path.AddLineToPoint(x, y); },
        [&](double x1, double y1, double x2, double y2, double x, double y) {
            path.AddCurveToPoint(x1, y1, x2, y2, x, y);
        });
}

void cWorkAreaPainter::StrokeDashed(wxGraphicsContext* gc, const wxGraphicsPath& path, const PathObject* o,
                                    const wxColour& c, int width)
{
    // First value is the dash, second the gap. wxPen does not copy the array, so it must outlive
    // the pen; being declared first, it does.
    wxDash dashes[2] = {wxDash(DashLength(o->pounceValues[0])), wxDash(DashLength(o->pounceValues[1]))};
    wxPen pen(c, width, wxPENSTYLE_USER_DASH);
    pen.SetDashes(2, dashes);
    gc->SetPen(pen);
    gc->StrokePath(path);
}

// Draws either a lone outline or a whole compound chain as one fill with its extra outlines on
// top. The return value tells the caller how far to advance in the list; 0 means there were no
// nodes to draw.
int cWorkAreaPainter::DrawObject(wxGraphicsContext* gc, PathObject* o, const float visible[4])
{
    if (!o || !o->firstNode)
        return 0;
    const bool outlineOnly = document->HasStrokeEntry(o) != 0;
    wxGraphicsPath path = gc->CreatePath();
    AddObjectToPath(path, o);
    // An outline-only object is drawn without its chain and returns 1, so the next member gets its
    // own turn. The tests run by precedence: not cut, selected, own dash values, then plain
    // colour.
    if (outlineOnly) {
        if (o->flags & OBJ_NOT_CUT) {
            gc->SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
            gc->StrokePath(path);
            return 1;
        }
        wxColour c = OutlineColour(o);
        if (o->flags & OBJ_SELECTED) {
            gc->SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
            gc->StrokePath(path);
        } else if (o->flags & OBJ_OWN_VALUES) {
            StrokeDashed(gc, path, o, c, 1);
        } else {
            gc->SetPen(wxPen(c, 1, wxPENSTYLE_SOLID));
            gc->StrokePath(path);
        }
        return 1;
    }
    int count = 1;
    PathObject* last = o;
    // The flag on one object links it to the next: A and B flagged, C not, gives a count of 3 with
    // C as last. DrawObjects follows the same rule and the two must agree. The last member decides
    // the fill colour and whether the chain is cut.
    while ((last->flags & OBJ_COMPOUND) && last->nextObject && last->nextObject->firstNode) {
        last = last->nextObject;
        AddObjectToPath(path, last);
        ++count;
    }
    if (last->flags & OBJ_NOT_CUT) {
        gc->SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
        gc->StrokePath(path);
        return count;
    }
    gc->SetBrush(wxBrush(RgbOf(last->fillColour), wxBRUSHSTYLE_SOLID));
    gc->SetPen(wxPen(OutlineColour(last), 1, wxPENSTYLE_SOLID));
    if (document->IsRecoloured())
        gc->StrokePath(path);
    else
        gc->FillPath(path, wxODDEVEN_RULE);
    // The last member's dash values are applied to the outline of the entire chain. The colour
    // test looks at the first member, o, not at the last.
    if (Meets(last->bbox, visible) && (last->flags & OBJ_OWN_VALUES) && !(o->fillColour & kNoFirstColour))
        StrokeDashed(gc, path, last, *wxBLACK, 1);
    wxGraphicsPath selected = gc->CreatePath();
    bool anySelected = false;
    PathObject* p = o;
    for (int i = 0; i < count; ++i, p = p->nextObject) {
        if (p->flags & OBJ_SELECTED) {
            AddObjectToPath(selected, p);
            anySelected = true;
        }
    }
    // Stroked after the fill, which would otherwise cover the inner half of the line. Only the
    // selected members are outlined, not the whole chain.
    if (anySelected) {
        gc->SetPen(wxPen(*wxBLACK, 2, wxPENSTYLE_DOT));
        gc->StrokePath(selected);
    }
    // All three bits are required. A chain's last member normally lacks the compound bit and so is
    // left to the whole-chain stroke above.
    const uint64_t pounce = OBJ_ENABLED | OBJ_COMPOUND | OBJ_OWN_VALUES;
    p = o;
    for (int i = 0; i < count; ++i, p = p->nextObject) {
        if ((p->flags & pounce) == pounce && Meets(p->bbox, visible) && !(p->fillColour & kNoFirstColour)) {
            wxGraphicsPath own = gc->CreatePath();
            AddObjectToPath(own, p);
            StrokeDashed(gc, own, p, *wxBLACK, 1);
        }
    }
    return count;
}

namespace {

// Flags that an object's own drawing shows (a dashed or dotted outline, the selection).
constexpr uint64_t kSpecial = OBJ_SELECTED | OBJ_OWN_VALUES | OBJ_NOT_CUT;

}

void cWorkAreaPainter::ShownRect(float shown[4]) const
{
    // What the window shows, with a margin for the pen widths: objects outside it are not drawn.
    shown[0] = shown[1] = -std::numeric_limits<float>::max();
    shown[2] = shown[3] = std::numeric_limits<float>::max();
    const cDocument* doc = document;
    const double ppx = doc->pixelsPerUnit[0], ppy = doc->pixelsPerUnit[1];
    // Without a usable scale the rectangle stays unbounded and nothing is left out. With 2 pixels
    // per unit, an origin of 10 and a width of 800, x runs from -4 / 2 + 10 = 8 to 804 / 2 + 10 =
    // 412.
    if (std::isfinite(ppx) && std::isfinite(ppy) && ppx > 0 && ppy > 0) {
        const double m = 4;
        shown[0] = float((-m) / ppx + doc->viewOrigin[0]);
        shown[2] = float((gestures->clientRect[2] + m) / ppx + doc->viewOrigin[0]);
        shown[1] = float((-m) / ppy + doc->viewOrigin[1]);
        shown[3] = float((gestures->clientRect[3] + m) / ppy + doc->viewOrigin[1]);
    }
}

// Draws the objects afresh, without consulting or updating the kept bitmap.
void cWorkAreaPainter::DrawDocument(wxDC& dc, wxGCDC& gdc)
{
    DrawObjects(gdc);
    DrawOverlays(dc, gdc);
}

void cWorkAreaPainter::DrawObjects(wxGCDC& gdc)
{
    wxGraphicsContext* gc = gdc.GetGraphicsContext();
    if (!gc || !document || !gestures)
        return;
    cDocument* doc = document;
    objectsDrawn = 0;
    objectsBanded = 0;

    // The view rectangle in document units, as the dashed outlines test it.
    int64_t dev[4];
    doc->DocToDeviceRect(dev, doc->viewRect[0], doc->viewRect[1], doc->viewRect[2], doc->viewRect[3]);
    RectL nd = NormaliseRect(dev);
    auto vis = doc->DeviceToDocRect(nd.data());
    const float visible[4] = {vis[0], vis[1], vis[2], vis[3]};
    float shown[4];
    ShownRect(shown);
    gc->PushState();
    const bool recoloured = doc->IsRecoloured();
    std::vector<PlainFill> run;
    FollowRecolouring();

    // Whether an object is shown as its outline only depends on its nodes: for a drawing of many
    // objects that walk is shared out over the processors before the objects are gone through in
    // their order.
    std::vector<const PathObject*> listed;
    // One byte per object, not vector<bool>: the pieces write side by side, and packed bits would
    // have threads changing the same byte.
    std::vector<uint8_t> outlined;
    if (!wireframe && !recoloured) {
        for (const PathObject* o = doc->GetObjects(); o; o = o->nextObject)
            listed.push_back(o);
        outlined.assign(listed.size(), 0);
        InPieces(listed.size(), [&](size_t first, size_t end) {
            for (size_t i = first; i < end; ++i)
                outlined[i] = listed[i]->firstNode && !(listed[i]->flags & kSpecial) && doc->HasStrokeEntry(listed[i]);
        });
    }
    // Every step along the list must advance this too. If the two ever disagree, outlineOnly asks
    // the document directly, which is slower but gives the answer for the right object.
    size_t index = 0;   // of o in listed
    auto outlineOnly = [&](const PathObject* o) {
        return index < listed.size() && listed[index] == o ? outlined[index] != 0 : doc->HasStrokeEntry(o) != 0;
    };

    for (PathObject* o = doc->GetObjects(); o;) {
        // Only the head of a chain is tested for being enabled; later members are taken in by the
        // chain walk below.
        if (!o->firstNode || !(o->flags & OBJ_ENABLED)) {
            o = o->nextObject;
            ++index;
            continue;
        }
        // In the outline view each object is drawn by itself and compound links are ignored.
        if (wireframe) {
            if (Meets(o->bbox, shown)) {
                wxGraphicsPath path = gc->CreatePath();
                AddObjectToPath(path, o);
                wxColour c = OutlineColour(o);
                int width = 1;
                wxPenStyle style = wxPENSTYLE_SOLID;
                if (o->flags & OBJ_SELECTED) {
                    c = *wxBLACK;
                    style = wxPENSTYLE_DOT;
                    width = 2;
                }
                // Overrides the black of a selected object but keeps its width of 2, so a selected
                // object that is not cut still stands out.
                if (o->flags & OBJ_NOT_CUT) {
                    c = (o->flags & OBJ_OWN_VALUES) ? wxColour(200, 209, 0) : wxColour(255, 255, 0);
                    style = wxPENSTYLE_DOT;
                }
                if (o->flags & OBJ_OWN_VALUES) {
                    StrokeDashed(gc, path, o, c, width);
                } else {
                    gc->SetPen(wxPen(c, width, style));
                    gc->StrokePath(path);
                }
                ++objectsDrawn;
            }
            o = o->nextObject;
            ++index;
            continue;
        }
        // A compound chain is filled as one path: it is left out only when no member shows.
        PathObject* last = o;
        bool show = Meets(o->bbox, shown);
        int chain = 1;
        // The flag test comes before outlineOnly because objects with special flags were not
        // examined in the parallel pass and hold 0 there.
        bool plain = !recoloured && !(o->flags & kSpecial) && !outlineOnly(o);
        float box[4] = {o->bbox[0], o->bbox[1], o->bbox[2], o->bbox[3]};
        while ((last->flags & OBJ_COMPOUND) && last->nextObject && last->nextObject->firstNode) {
            last = last->nextObject;
            show = show || Meets(last->bbox, shown);
            plain = plain && !(last->flags & kSpecial);
            // The box grows to enclose the whole chain, since its members are filled together.
            box[0] = std::min(box[0], last->bbox[0]);
            box[1] = std::min(box[1], last->bbox[1]);
            box[2] = std::max(box[2], last->bbox[2]);
            box[3] = std::max(box[3], last->bbox[3]);
            ++chain;
        }
        if (show && plain) {
            // A plain fill waits to be filled with the plain fills around it. One smaller than a
            // pixel is filled too: a field of such dots tints the area they cover.
            run.push_back({o, chain, uint32_t(last->fillColour & 0xFFFFFF), {box[0], box[1], box[2], box[3]}});
            ++objectsDrawn;
        } else if (show) {
            // The waiting fills come earlier in the list, so they must reach the picture before
            // this object is drawn over them.
            FillPlainRun(gc, run);
            run.clear();
            int n = DrawObject(gc, o, visible);
            // The chain counted above may be longer than what was drawn: for an outline-only head
            // of a chain of 3, DrawObject returns 1 and the second member is handled in the next
            // round. At least one step is taken, so the loop always moves on.
            chain = n > 0 ? n : 1;
            ++objectsDrawn;
        }
        for (int i = 0; i < chain && o; ++i, ++index)
            o = o->nextObject;
    }
    // Fills still waiting after the last object.
    FillPlainRun(gc, run);
    run.clear();
    gc->PopState();
}

void cWorkAreaPainter::DrawOverlays(wxDC& dc, wxGCDC& gdc)
{
    wxGraphicsContext* gc = gdc.GetGraphicsContext();
    if (!gc || !document || !gestures)
        return;
    cDocument* doc = document;
    const uint64_t mode0 = doc->modeWord1;
    float shown[4];
    ShownRect(shown);
    gc->PushState();
    // True only when the first bit is set and the measuring bit is clear.
    if ((mode0 & (M0_SPECIAL | M0_MEASURE)) == M0_SPECIAL) {
        dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        orvane::ForEachDrawn(doc->GetObjects(), [&](PathObject* o) {
            if (!(o->flags & OBJ_SELECTED) || !Meets(o->bbox, shown))
                return;
            // In a closed ring the node before the first ends where the outline begins, so its end
            // is the start point. Without a previous node the first node's own end is used, as
            // WalkOutline does.
            const PathNode* s = o->firstNode->prev ? o->firstNode->prev : o->firstNode;
            const float x = float(int64_t(doc->DocToDeviceX(s->end[0])));
            const float y = float(int64_t(doc->DocToDeviceY(s->end[1])));
            const int64_t top = gestures->FlipY(y - 4), bottom = gestures->FlipY(y + 4);
            dc.DrawRectangle(int(x - 4), int(top), int((x + 4) - (x - 4)), int(bottom - top));
        });
    }

    if (cSegments* seg = doc->GetSegments())
        seg->PaintTiles(dc, int(gestures->clientRect[3]));

    if (doc->GetWeedLineList()) {
        gc->SetPen(wxPen(wxColour(0, 255, 0), 1, wxPENSTYLE_SOLID));
        orvane::ForEachDrawn(doc->GetWeedLineList(), [&](PathObject* o) {
            wxGraphicsPath path = gc->CreatePath();
            AddObjectToPath(path, o);
            gc->StrokePath(path);
        });
    }

    if (doc->GetMarks()) {
        wxPen on(wxColour(255, 0, 0), 1, wxPENSTYLE_SOLID);
        wxPen off(wxColour(180, 180, 180), 2, wxPENSTYLE_DOT);
        cRegMarks* marks = doc->GetRegMarks();
        orvane::ForEachDrawn(doc->GetMarks(), [&](PathObject* o) {
            // The pen is chosen per mark; without a registration mark object all of them get the
            // solid red one.
            gc->SetPen((marks && marks->InActiveColor(o)) ? off : on);
            wxGraphicsPath path = gc->CreatePath();
            AddObjectToPath(path, o);
            gc->StrokePath(path);
        });
    }
    gc->PopState();

    // The band and handles are drawn after the state is restored, through dc with pens of their
    // own.
    if (mode0 & (M0_SELECTION_SHOWN | M0_HANDLE_DRAG)) {
        if (!(mode0 & M0_SPECIAL))
            DrawRubberBand(gestures->bandConstraint, 1, dc);
        DrawSelectionHandles(1, dc);
    }
}

void cWorkAreaPainter::DrawBandRect(wxDC& dc)
{
    const int64_t* b = gestures->lastBand;
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const int64_t top = gestures->FlipY(double(b[1]));
    const int64_t bottom = gestures->FlipY(double(b[3]));
    // A drag to the left and the flipping of y can both make an extent negative, hence the
    // normalising.
    wxRect r = Normalised(b[0], top, b[2] - b[0], bottom - top);
    // One extent is enough: a band dragged exactly sideways still shows as a line. Handle boxes,
    // by contrast, need both.
    if (r.width > 0 || r.height > 0)
        dc.DrawRectangle(r);
}

void cWorkAreaPainter::DrawHandleBoxes(wxDC& dc)
{
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxBLACK_BRUSH);
    const int n = gestures->HandleBoxCount();
    for (int i = 0; i < n; ++i) {
        const int64_t* b = gestures->handleBoxes[i];
        const int64_t top = gestures->FlipY(double(b[1]));
        const int64_t bottom = gestures->FlipY(double(b[3]));
        wxRect r = Normalised(b[0], top, b[2] - b[0], bottom - top);
        if (r.width > 0 && r.height > 0)
            dc.DrawRectangle(r);
    }
}

void cWorkAreaPainter::DrawRubberBand(int constraint, int redraw, wxDC& dc)
{
    // The remembered band is updated even for a constraint of 255, which only suppresses the
    // drawing.
    gestures->UpdateRubberBand(constraint, redraw);
    if (constraint != 255)
        DrawBandRect(dc);
}

void cWorkAreaPainter::DrawSelectionHandles(int mode, wxDC& dc)
{
    // The boxes are recomputed first and drawn only if the gestures report that there is something
    // to show.
    if (gestures->UpdateSelectionHandles(mode))
        DrawHandleBoxes(dc);
}

void cWorkAreaPainter::DrawGuideLine(wxDC& dc)
{
    // A grabbed weed line shows the guide in any mode; DrawBorderPreview gives way in that case,
    // as both use dragLine.
    if (!document || !((document->modeWord1 & M0_WEED) || gestures->weedLineGrabbed == 1))
        return;
    const int64_t* l = gestures->dragLine;
    dc.SetPen(wxPen(wxColour(0, 255, 0), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(int(l[0]), int(gestures->FlipY(double(l[1]))), int(l[2]), int(gestures->FlipY(double(l[3]))));
}

void cWorkAreaPainter::DrawBorderPreview(wxDC& dc)
{
    if (!document || gestures->weedLineGrabbed == 1)
        return;
    const int64_t* l = gestures->dragLine;
    // Four zeros stand for no line.
    if (l[0] == 0 && l[1] == 0 && l[2] == 0 && l[3] == 0)
        return;
    const uint64_t m0 = document->modeWord1, m1 = document->modeWord2;
    if ((m0 & M0_SELECT) || (m1 & (M1_SPLIT | M1_SINGLE_SPLIT))) {
        dc.SetPen(wxPen(wxColour(0, 0, 255), 1, wxPENSTYLE_DOT));
        // The values are used as window coordinates here, whereas DrawGuideLine flips the y values
        // of the same array.
        dc.DrawLine(int(l[0]), int(l[1]), int(l[2]), int(l[3]));
    }
    // Tested separately from the modes above, so when both apply the red line is drawn over the
    // blue one.
    if (m1 & M1_OVERLAP) {
        dc.SetPen(wxPen(wxColour(255, 0, 0), 1, wxPENSTYLE_DOT));
        dc.DrawLine(int(l[0]), int(l[1]), int(l[2]), int(l[3]));
    }
}

void cWorkAreaPainter::DrawMarkFrame(wxDC& dc)
{
    if (!document || !(document->modeWord1 & M0_MARKS) || !document->GetRegMarks())
        return;
    const int64_t (*p)[2] = document->GetRegMarks()->GetTrackPoint();
    dc.SetPen(wxPen(wxColour(255, 0, 0), 1, wxPENSTYLE_SOLID));
    // Four sides take five points: the last round reads p[4], so the array must hold that many,
    // and the frame closes only if the fifth equals the first.
    for (int i = 0; i < 4; ++i)
        dc.DrawLine(int(p[i][0]), int(p[i][1]), int(p[i + 1][0]), int(p[i + 1][1]));
}
