// The cut pipeline's companions of the document: construction and the plain operations.
#include "cutting/cWeedlines.h"
#include "cutting/cRegMarks.h"
#include "document/cDocument.h"

#include <algorithm>
#include <cmath>
#include <cstring>

cWeedlines::cWeedlines(cDocument* d) : doc(d) { list.Init(); }
cWeedlines::~cWeedlines() { list.Clear(); }

// The mark list is made here and owned by this object; FreeMarkList is its counterpart and runs
// from the destructor.
cRegMarks::cRegMarks(cDocument* d) : doc(d)
{
    list = new cObjectList();
    list->Init();
}

cRegMarks::~cRegMarks() { FreeMarkList(); }

// Empties the list before deleting it. Resetting the pointer to null makes a second call do
// nothing, so the destructor may run after the list was already freed.
void cRegMarks::FreeMarkList()
{
    if (list) {
        list->Clear();
        delete list;
        list = nullptr;
    }
}

bool cRegMarks::InActiveColor(const PathObject* mark) const
{
    // A mark with no bitmap, or a key beyond the map, has never been switched off.
    uint64_t k = doc->GetActiveColourKey();
    // The key is a bit number, so the limit is the bitmap's size in bytes times eight; past it the
    // read below would run off the array.
    if (!mark || !mark->markBitmap || k >= uint64_t(kMarkBitmapBytes) * 8)
        return false;
    // A set bit means switched off for that colour, which is the reverse of the `on` argument of
    // SetActiveForKey. Key 10, for example, is bit 2 of byte 1.
    return (mark->markBitmap[k >> 3] >> (k & 7)) & 1;
}

void cRegMarks::SetActiveForKey(PathObject* mark, uint64_t k, bool on)
{
    if (!mark || k >= uint64_t(kMarkBitmapBytes) * 8)
        return;
    uint8_t* bits = EnsureMarkBitmap(mark);
    if (on)
        bits[k >> 3] &= uint8_t(~(1u << (k & 7)));
    else
        bits[k >> 3] |= uint8_t(1u << (k & 7));
}

void cRegMarks::ResetTracking()
{
    std::fill(std::begin(tracking), std::end(tracking), 0.0);
}

void cRegMarks::PlaceCornerMarks(double scale)
{
    // Objects under the printed corner marks are kept from being cut.
    const float* r = doc->GetRange();
    double unitsX = doc->GetScaleX() > 0 ? doc->GetScaleX() : 1.0;
    double unitsY = doc->GetScaleY() > 0 ? doc->GetScaleY() : 1.0;
    double w = markSize * unitsX * scale, h = markSize * unitsY * scale;
    const double corners[4][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[0], r[3]}, {r[2], r[3]}};
    for (PathObject* o = doc->GetObjects(); o; o = o->nextObject) {
        if (!o->firstNode)
            continue;
        for (const auto& c : corners) {
            // Each box reaches inward from its corner. With a range of 0 to 100 and w = 10, the
            // left boxes span 0 to 10 and the right ones 90 to 100. The exact comparison works
            // because the corners are copies of the range's own values.
            double x0 = c[0] == r[0] ? c[0] : c[0] - w, x1 = x0 + w;
            double y0 = c[1] == r[1] ? c[1] : c[1] - h, y1 = y0 + h;
            if (o->bbox[0] <= x1 && o->bbox[2] >= x0 && o->bbox[1] <= y1 && o->bbox[3] >= y0) {
                // Nothing here takes these two settings back, so an object marked once stays out
                // of the cut when the marks are placed elsewhere.
                o->kind = 1;
                o->flags |= OBJ_NOT_CUT;
                break;
            }
        }
    }
}

int cWeedlines::BuildWeedLines(int, double, double, double)
{
    return 0;
}
