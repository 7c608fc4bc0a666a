/*
 * Works out how many colour buttons fit and which entries they show, and turns clicks and cycle
 * steps into changes of bit 0 of an entry's flags, the bit that makes a colour active. The layout
 * functions are plain arithmetic, and ApplyColourClick and ColourCycleStep change only those flags
 * and the cycle position. SwitchColours and CycleColours run them inside ChangeView, where the
 * tile layout has to be stored under the old colour key before the flags change and loaded under
 * the new key afterwards.
 */
#include "window/ColourBarModel.h"
#include "cutting/cSegments.h"
#include "document/cDocument.h"

#include <algorithm>

namespace orvane {

int ColourBarRows(int clientHeight)
{
    int rows = (clientHeight - 189) / kColourButtonSize;
    return std::min(rows, kMaxColourButtons);
}

ColourBarLayout LayoutColourBar(int count, int rows, int first)
{
    ColourBarLayout l;
    if (count < 0)
        count = 0;
    l.scrolling = count >= rows;
    l.buttons = l.scrolling ? std::max(rows, 0) : count;
    l.buttons = std::min(l.buttons, std::min(count, kMaxColourButtons));
    // 10 colours in 4 rows with first 8 give 6, so the buttons show entries 6 to 9.
    l.first = std::max(0, std::min(first, count - l.buttons));
    return l;
}

int ScrollColourBar(int first, bool down, int count, int rows)
{
    if (!down)
        return std::max(first - 1, 0);
    // A bar without room for a button counts as one row. With 10 colours in 4 rows last is 6: 5
    // moves to 6, 6 stays, and 9 falls back to 6.
    int last = count - std::max(rows, 1);
    return first < last ? first + 1 : std::max(0, std::min(first, last));
}

int ApplyColourClick(cDocument& doc, int button, int first, bool shift, bool control)
{
    int count = doc.GetColourCount();
    if (count <= 0 || button < 0)
        return -1;
    if (shift != control) {
        int e = (button + first) % count;
        doc.GetColourEntry(e)->flags ^= 1u;
        return e;
    }
    int e = button + first;
    // Tested before any flag is cleared, so a plain click past the last colour leaves the active
    // colours as they were.
    if (e >= count)
        return -1;
    for (int i = 0; i < count; ++i)
        doc.GetColourEntry(i)->flags &= ~1u;
    doc.GetColourEntry(e)->flags |= 1u;
    return e;
}

void ColourCycleStep(cDocument& doc, int64_t& index)
{
    int count = doc.GetColourCount();
    // Positions run from 0 to count, where count itself is the step with all colours active; a
    // position left over from a longer colour list starts again at 0.
    if (index < 0 || index > count)
        index = 0;
    for (int i = 0; i < count; ++i)
        doc.GetColourEntry(i)->flags &= ~1u;
    if (index == count) {
        for (int i = 0; i < count; ++i)
            doc.GetColourEntry(i)->flags |= 1u;
        index = 0;
    } else {
        doc.GetColourEntry(int(index))->flags |= 1u;
        ++index;
    }
}

int SwitchColours(cDocument& doc, int button, int first, bool shift, bool control)
{
    cSegments* segments = doc.GetSegments();
    int changed = -1;
    bool laid = false;
    doc.ChangeView([&] {
        // The tilings on the way (the new colours in the old combination's tile size) say nothing;
        // the tiles the colours shown end with are told below, where this click laid them out.
        cSegments::Quiet quiet(segments);
        doc.DeselectAll();
        doc.StoreTileLayout(doc.GetActiveColourKey());
        changed = ApplyColourClick(doc, button, first, shift, control);
        doc.MatchColours();
        laid = !doc.LoadTileLayout(doc.GetActiveColourKey());
        doc.ComputeRange();
        // The call stands first in the "or" so that it runs even when laid is already true.
        laid = doc.SettleShownTiles() || laid;
        const bool all = doc.CountActiveColours() == doc.GetColourCount();
        doc.partialColourFit = doc.sizeIsColourSize = all ? 0 : 1;
        if (doc.IsPartialColourFit())
            doc.partialColourFit = doc.sizeIsColourSize = 1;
        doc.measuredSize[0] = doc.measuredSize[1] = 0;
        doc.ColourSizeFromTiles();
        doc.UpdateSelectionBounds();
        doc.ResetSelectionState();
    });
    // By now the Quiet object has gone out of scope with the lambda, so this report is made
    // outside its reach.
    if (laid && segments)
        segments->TellLastTiling();
    return changed;
}

void CycleColours(cDocument& doc, int64_t& index)
{
    cSegments* segments = doc.GetSegments();
    bool laid = false;
    doc.ChangeView([&] {
        cSegments::Quiet quiet(segments);
        doc.StoreTileLayout(doc.GetActiveColourKey());
        ColourCycleStep(doc, index);
        if (!doc.LoadTileLayout(doc.GetActiveColourKey())) {
            laid = true;
            doc.ComputeScale(1);
            doc.MatchColours();
        }
        doc.SwitchColourLayout();
        laid = doc.SettleShownTiles() || laid;
        // Stored again under the new key, so that this combination is remembered as it stands
        // after settling.
        doc.StoreTileLayout(doc.GetActiveColourKey());
        doc.ComputeScale(0);
    });
    if (laid && segments)
        segments->TellLastTiling();
}

}  // namespace orvane
