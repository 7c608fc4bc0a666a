// Mouse gestures of the work area. The rules of each handler are tried in order; the first that
// applies decides.
#include "workarea/cWorkAreaGestures.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "cutting/cWeedlines.h"
#include "document/ListOps.h"
#include "document/ModeWords.h"
#include "geometry/Geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Puts the lower corner into out[0] and out[1], whichever way the band was drawn. The ordered copy
// is complete before out is written, so in and out may be the same array.
void OrderBand(const int64_t in[4], int64_t out[4])
{
    RectL n = NormaliseRect(in);
    std::copy(n.begin(), n.end(), out);
}

// Both ends count, so zones that share an edge overlap by one pixel there.
bool Inside(int64_t v, int64_t lo, int64_t hi)
{
    return v >= lo && v <= hi;
}

} // namespace

// ---- events ----

void cWorkAreaGestures::HandleMouse(Mouse kind, int64_t x, int64_t y)
{
    // The requests describe this one event. The caller has to act on them before it passes in the
    // next.
    requests = Requests();
    mouseX = x;
    // Window y grows downwards, the work area's y upwards. With a client height of 600 and a top
    // of 0, y = 0 becomes 599 and y = 599 becomes 0.
    mouseY = clientRect[3] - (y + 1) - clientRect[1];
    if (kind == Mouse::LeftDown) {
        dragging = 1;
        // The press runs before TrackPointer, so the bits it sets already take part in the drag
        // step of the same event.
        OnLeftDown();
        requests.capture = true;
    }
    // At a release this comes before OnLeftUp, which gives the band, border or split line its last
    // step at the release point before it is evaluated.
    TrackPointer();
    if (kind == Mouse::LeftUp) {
        // Capture is given back only if a press was seen here; a release that began elsewhere asks
        // for nothing.
        requests.release = dragging != 0;
        dragging = 0;
        std::fill(dragLine, dragLine + 4, 0);
        if (document && document->GetRegMarks())
            document->GetRegMarks()->ResetTracking();
        OnLeftUp();
        // The last drag step may have asked for a band again. The drag is over, so the request is
        // withdrawn and the overlay reset instead.
        requests.band = requests.handles = false;
        requests.resetOverlay = true;
    }
    if (kind == Mouse::RightDown)
        OnRightDown();
    if (kind == Mouse::RightUp) {
        OnRightUp();
        std::fill(dragLine, dragLine + 4, 0);
        if (document && document->GetRegMarks())
            document->GetRegMarks()->ResetTracking();
        requests.resetOverlay = true;
    }
    // Only tools that drag lines ask for them; measure, zoom and special tools show a band.
    if (dragging && document && !(Mode0() & (M0_MEASURE | M0_ZOOM | M0_SPECIAL)))
        requests.lines = true;
}

void cWorkAreaGestures::CaptureLost()
{
    requests = Requests();
    // Losing the capture with no button down is the normal end of a drag and must not disturb the
    // document.
    if (!dragging && !buttonDown)
        return;
    dragging = 0;
    buttonDown = 0;
    std::fill(dragLine, dragLine + 4, 0);
    if (document) {
        // Both conditions are needed: the saved words are meaningful only while a weed line is
        // being dragged, and restoring them at another time would bring back an old tool.
        if (weedModesSaved && (Mode0() & M0_WEED_DRAG)) {
            // The grabbed weed line was taken out at the press: put it back where it was.
            Mode0() = savedWeedMode0;
            Mode1() = savedWeedMode1;
        }
        weedModesSaved = 0;
        weedLineGrabbed = 0;
        // Ends the drag but leaves the tool's own bits, so the same tool is ready for the next
        // press. A bit left standing would let mere pointer movement continue the drag.
        Mode0() &= ~uint64_t(M0_RUBBER_BAND | M0_BORDER_DRAG | M0_NEW_SPLIT | M0_WEED_DRAG);
        if (Mode0() & M0_HANDLE_DRAG) {
            // The frame goes back to where the drag began.
            Mode0() &= ~uint64_t(M0_HANDLE_DRAG);
            std::copy(savedBand, savedBand + 4, document->rubberBand);
            Mode0() |= M0_SELECTION_SHOWN;
        }
        // The Control key switched short mode on for a single line; that line is not drawn now, so
        // the switch is undone here instead of in OnLeftUp.
        if (shortWeedOnce) {
            shortWeedOnce = 0;
            Mode1() &= ~uint64_t(M1_SHORT);
        }
        // Replaces both words as a whole, and so comes after the tests and clearings above, which
        // are about the interrupted tool and not the one returned to.
        if (zoomOnce) {
            zoomOnce = 0;
            Mode0() = savedMode0;
            Mode1() = savedMode1;
        }
        if (document->GetRegMarks())
            document->GetRegMarks()->ResetTracking();
    }
    requests.resetOverlay = true;
    requests.refresh = true;
}

void cWorkAreaGestures::KeyDown(bool control, bool shift)
{
    // A key press only adds to the state: false means that this event was about another key, not
    // that the key is up.
    if (control)
        controlHeld = 1;
    if (shift)
        shiftHeld = 1;
}

void cWorkAreaGestures::KeyUp(bool control, bool shift)
{
    // Unlike KeyDown this takes over both values, so the arguments must say which keys are still
    // held after the release.
    controlHeld = control ? 1 : 0;
    shiftHeld = shift ? 1 : 0;
}

// The same flip as in HandleMouse for a client rectangle that starts at 0, as SetClientSize leaves
// it. The cast drops the fraction: at height 600, y = 10.5 gives 588.
int64_t cWorkAreaGestures::FlipY(double y) const
{
    return int64_t(double(clientRect[3] - 1) - y);
}

void cWorkAreaGestures::SetClientSize(int64_t w, int64_t h)
{
    clientRect[0] = 0;
    clientRect[1] = 0;
    clientRect[2] = w;
    clientRect[3] = h;
}

void cWorkAreaGestures::DocPoint(float& x, float& y) const
{
    // Uses the tracked pointer position and follows document unchecked, so callers test for a
    // document first.
    x = float(document->DeviceToDocX(double(pointerX)));
    y = float(document->DeviceToDocY(double(pointerY)));
}

void cWorkAreaGestures::SetBandStart(int64_t x, int64_t y)
{
    int64_t* b = document->rubberBand;
    b[0] = x;
    b[1] = y;
    // A fresh band is one pixel in size, not empty. BandRelease takes a band of at most one pixel
    // each way as a click.
    b[2] = x + 1;
    b[3] = y + 1;
}

// ---- band and handle boxes ----

void cWorkAreaGestures::UpdateRubberBand(int constraint, int redraw)
{
    // The value 255 stands for a reset and not a constraint. It is handled before the document
    // check, so the stored band can be cleared without a document.
    if (constraint == 255) {
        std::fill(lastBand, lastBand + 4, 0);
        return;
    }
    if (redraw != 0 || !document)
        return;
    std::copy(document->rubberBand, document->rubberBand + 4, lastBand);
    if (constraint == 2) {
        int64_t view[4] = {clientRect[0], clientRect[1], clientRect[2], clientRect[3]};
        if (document->GetMainFrame())
            document->GetMainFrame()->GetViewRect(view);
        // A collapsed work area has no proportions to keep.
        if (view[3] > 0) {
            // The width follows the height. In a view of 800 by 600, a band from (100, 100) with a
            // height of 60 gets d = 80 and ends at x = 180. The sign of d follows the height, so
            // it is turned round when the two directions differ: dragging left and up from 100
            // ends at 20.
            int64_t d = (lastBand[3] - lastBand[1]) * view[2] / view[3];
            bool sameWay = (lastBand[0] < lastBand[2]) == (lastBand[1] < lastBand[3]);
            lastBand[2] = sameWay ? lastBand[0] + d : lastBand[0] - d;
        }
    }
    // Written back to the document, because the zoom at the release takes its rectangle from
    // there.
    std::copy(lastBand, lastBand + 4, document->rubberBand);
}

bool cWorkAreaGestures::UpdateSelectionHandles(int mode)
{
    // Also a reset that works without a document: frame and boxes go to zero and false tells that
    // there are no handles.
    if (mode == 255) {
        std::fill(handleFrame, handleFrame + 4, 0);
        for (auto& b : handleBoxes)
            std::fill(b, b + 4, 0);
        return false;
    }
    if (!document)
        return false;
    int64_t f[4] = {document->rubberBand[0], document->rubberBand[1] + 1, document->rubberBand[2] + 1,
                    document->rubberBand[3]};
    // Ordered first, so the box arithmetic below can rely on x0 <= x1 and y0 <= y1.
    OrderBand(f, handleFrame);
    const int64_t x0 = handleFrame[0], y0 = handleFrame[1], x1 = handleFrame[2], y1 = handleFrame[3];
    // Below 20 pixels either way the handles would cover the frame. The result is false, with
    // handleFrame updated but the boxes left as they were.
    if (x1 - x0 < 20 || y1 - y0 < 20)
        return false;
    if (mode == 0) {
        // The middle handles are 8 pixels wide: for x0 = 100 and x1 = 200 they run from 146 to
        // 154.
        const int64_t mx0 = (x0 + x1 - 7) >> 1, mx1 = (x0 + x1 + 9) >> 1;
        const int64_t my0 = (y0 + y1 - 7) >> 1, my1 = (y0 + y1 + 9) >> 1;
        // Order: three along the y0 edge, three along the y1 edge, then the two sides. It is not
        // the numbering of handleIndex, which starts at the centre and goes round the frame. Some
        // boxes hold the larger coordinate first, so order them before any inside test.
        const int64_t boxes[8][4] = {
            {x0 - 7, y0 + 1, x0 + 1, y0 - 7}, {mx0, y0 + 1, mx1, y0 - 7}, {x1, y0 + 1, x1 + 8, y0 - 7},
            {x0 - 7, y1, x0 + 1, y1 + 8},     {mx0, y1, mx1, y1 + 8},     {x1, y1, x1 + 8, y1 + 8},
            {x0 + 1, my0, x0 - 7, my1},       {x1, my0, x1 + 8, my1},
        };
        for (int i = 0; i < 8; ++i)
            std::copy(boxes[i], boxes[i] + 4, handleBoxes[i]);
        if (document->modeWord1 & M0_MEASURE) {
            const int64_t cx = (x0 + 1 + x1) >> 1, cy = (y0 + 1 + y1) >> 1;
            const int64_t centre[4] = {cx + 8, cy + 8, cx - 8, cy - 8};
            std::copy(centre, centre + 4, handleBoxes[8]);
        } else {
            // Only the measure tool moves the frame by its centre.
            std::fill(handleBoxes[8], handleBoxes[8] + 4, 0);
        }
        // Moved only after the boxes were built from the unmoved corners. Other modes leave the
        // frame as ordered above.
        handleFrame[0] += 1;
        handleFrame[1] += 1;
    }
    return true;
}

int cWorkAreaGestures::HandleBoxCount() const
{
    // The ninth box is the centre, which the special tool does not have.
    return (document && (document->modeWord1 & M0_SPECIAL)) ? 8 : 9;
}

void cWorkAreaGestures::ResetOverlayState()
{
    // Clears only the overlay copies held here. The document's rubberBand stays, since a measured
    // frame outlives the gesture.
    UpdateSelectionHandles(255);
    UpdateRubberBand(255, 0);
}

// ---- hovering and dragging ----

void cWorkAreaGestures::TrackPointer()
{
    // Kept up to date even without a document; the steps below need one and follow it unchecked.
    pointerX = mouseX;
    pointerY = mouseY;
    if (!document)
        return;
    CursorFeedback();
    DragStep();
}

void cWorkAreaGestures::CursorFeedback()
{
    // Copies from before this call. The hover branches change the mode words, and the later tests
    // must not see those changes.
    const uint64_t m0 = Mode0(), m1 = Mode1();
    cRegMarks* marks = document->GetRegMarks();
    // A mark under the pointer comes before tile borders and weed lines, but only for tools that
    // can act on it.
    if (marks && marks->HitTestMark(pointerX, pointerY) &&
        ((m0 & (M0_SELECT | M0_WEED | M0_SPECIAL)) || (m1 & (M1_TOGGLE_MARK | M1_DELETE_MARK)))) {
        shownCursor = CursorMark;
        return;
    }
    shownCursor = cursor;
    if ((m0 & M0_MARKS) && shiftHeld && controlHeld) {
        shownCursor = CursorMark;
        return;
    }
    // During a drag the cursor and the hover bits stay as the press left them; otherwise crossing
    // a weed line would change the direction of the line being drawn.
    if (buttonDown)
        return;
    const bool tileTool = (m0 & M0_SELECT) || (m1 & (M1_SPLIT | M1_SINGLE_SPLIT | M1_OVERLAP | M1_HORIZONTAL_SPLIT));
    if (cSegments* seg = document->GetSegments()) {
        int32_t tile = 0;
        // A border within reach ends the search even for tools that cannot move it, so a weed line
        // lying on it is not reported. Kind 1 asks for vertical borders, kind 2 for horizontal
        // ones.
        if (seg->HitTestTileBorder(pointerX, pointerY, &tile, 1)) {
            if (tileTool)
                shownCursor = CursorSizeWE;
            return;
        }
        if (seg->HitTestTileBorder(pointerX, pointerY, &tile, 2)) {
            if (tileTool)
                shownCursor = CursorSizeNS;
            return;
        }
    }
    // 0 means no line, 1 a horizontal and 2 a vertical one. Without a weed-line object it stays 0
    // and the tool's own cursor is set.
    int orientation = 0;
    if (cWeedlines* weed = document->GetWeedlines())
        orientation = weed->GetWeedLineOrientationAt(pointerX, pointerY);
    const bool weedTool = (m0 & (M0_SELECT | M0_WEED | M0_WEED_HORIZONTAL | M0_WEED_VERTICAL)) ||
                          (m1 & (0x1 | M1_WEED_TOOL | M1_DETAILED | M1_SHORT | M1_INVERTED | M1_WEED_RECT |
                                 M1_WEED_HOVER));
    if (orientation == 2) {
        if (weedTool) {
            shownCursor = CursorSizeWE;
            Mode0() &= ~uint64_t(M0_WEED_HORIZONTAL);
            Mode1() |= M1_WEED_HOVER;
        }
    } else if (orientation == 1) {
        if (weedTool && !(m1 & (M1_SPLIT | M1_SINGLE_SPLIT | M1_OVERLAP))) {
            shownCursor = CursorSizeNS;
            Mode0() |= M0_WEED_HORIZONTAL;
            Mode1() |= M1_WEED_HOVER;
        }
    } else {
        // The later test wins where several bits are set: the weed rectangle has M0_WEED and
        // M0_MEASURE and so gets the measure cursor.
        cursor = CursorArrow;
        if (m0 & M0_WEED)
            cursor = CursorWeed;
        if (m0 & M0_MARKS)
            cursor = CursorMark;
        if (m0 & M0_MEASURE)
            cursor = CursorMeasure;
        if (m0 & M0_ZOOM)
            cursor = CursorZoom;
        shownCursor = cursor;
    }
}

void cWorkAreaGestures::DragStep()
{
    const int64_t px = pointerX, py = pointerY;
    int64_t* band = document->rubberBand;
    // Lays a line through the pointer across the whole visible part of the drawing, from edge to
    // edge of viewRect in device pixels.
    auto guideLine = [&](bool horizontal) {
        const float* v = document->viewRect;
        if (horizontal) {
            dragLine[0] = int64_t(document->DocToDeviceX(v[0]));
            dragLine[1] = py;
            dragLine[2] = int64_t(document->DocToDeviceX(v[2]));
            dragLine[3] = py;
        } else {
            dragLine[0] = px;
            dragLine[1] = int64_t(document->DocToDeviceY(v[3]));
            dragLine[2] = px;
            dragLine[3] = int64_t(document->DocToDeviceY(v[1]));
        }
    };
    // A grabbed weed line keeps the direction that the press read from it; Shift does not turn it.
    if (Mode0() & M0_WEED_DRAG)
        guideLine((Mode0() & M0_WEED_HORIZONTAL) != 0);

    if (IsSpecialTool(Mode0())) {
        if (Mode0() & M0_RUBBER_BAND) {
            band[2] = px + 1;
            band[3] = py + 1;
            bandConstraint = 0;
            DrawBand();
        }
        return;
    }
    // Handled ahead of the switch, which compares the low byte as a whole: with M0_WEED and
    // M0_MEASURE both set, this tool matches neither of their cases.
    if ((Mode0() & M0_WEED) && (Mode1() & M1_WEED_RECT)) {
        if (Mode0() & M0_RUBBER_BAND) {
            band[2] = px;
            band[3] = py;
            bandConstraint = 0;
            DrawBand();
        }
        return;
    }
    cSegments* seg = document->GetSegments();
    // Exact comparison, so a drag begun from the select tool needs its own label with M0_SELECT,
    // whose bit stays set during the drag.
    switch (Mode0() & 0xff) {
    case M0_MEASURE:
        if (Mode0() & M0_RUBBER_BAND) {
            bandConstraint = 0;
            band[2] = px;
            band[3] = py;
            DrawBand();
            document->MeasureRect(band);
        } else if (Mode0() & M0_HANDLE_DRAG) {
            // Each step starts again from the frame as it was at the press. Working on the band of
            // the step before would add up the moves and the rounding.
            std::copy(savedBand, savedBand + 4, band);
            switch (handleIndex) {
            case 0: {
                // The centre handle keeps the size and follows the pointer: a frame from 100 to
                // 140 has hw = 20, and with the pointer at 300 it runs from 280 to 320. An odd
                // size loses one pixel, but only once, since savedBand is untouched.
                const int64_t hw = (band[2] - band[0]) >> 1, hh = (band[3] - band[1]) >> 1;
                band[0] = px - hw;
                band[1] = py - hh;
                band[2] = px + hw;
                band[3] = py + hh;
                break;
            }
            // Numbered as the zones in MeasurePress: 1 is the lower left corner, then along that
            // edge and round the frame to 8, the left side. A corner moves two coordinates, a side
            // one.
            case 1: band[0] = px; band[1] = py; break;
            case 2: band[1] = py; break;
            case 3: band[1] = py; band[2] = px; break;
            case 4: band[2] = px; break;
            case 5: band[2] = px; band[3] = py; break;
            case 6: band[3] = py; break;
            case 7: band[0] = px; band[3] = py; break;
            case 8: band[0] = px; break;
            default: break;
            }
            bandConstraint = 0;
            DrawBand();
            DrawHandles();
            document->MeasureRect(band);
        }
        break;
    case M0_WEED:
        if (Mode0() & M0_RUBBER_BAND) {
            // The vertical tool draws vertical lines, every other weed tool horizontal ones; Shift
            // draws the other direction. Hovering over a line changes the horizontal bit, never the
            // tool's own.
            const bool horizontal = ((Mode0() & M0_WEED_VERTICAL) != 0) == (shiftHeld != 0);
            // The direction is kept in the mode word because OnLeftUp reads it from there to draw
            // the line that the guide showed.
            if (horizontal)
                Mode0() |= M0_WEED_HORIZONTAL;
            else
                Mode0() &= ~uint64_t(M0_WEED_HORIZONTAL);
            guideLine(horizontal);
        }
        break;
    case M0_MARKS:
        if (cRegMarks* marks = document->GetRegMarks()) {
            // Set on every pointer move, button down or not, so pressing or releasing Control
            // takes effect in the middle of a drag. Control narrows the range from 24 to 8.
            marks->SetSnapRange(controlHeld ? 8 : 24);
            if (Mode0() & M0_RUBBER_BAND)
                marks->TrackMark(px, py);
        }
        break;
    case M0_ZOOM:
        if (Mode0() & M0_RUBBER_BAND) {
            bandConstraint = 2;
            band[2] = mouseX;
            band[3] = mouseY;
            // Fits the band to the proportions of the view and writes it back, so the user sees
            // the part that the release will zoom to.
            UpdateRubberBand(2, 0);
            requests.band = true;
        }
        break;
    case M0_BORDER_DRAG:
    case M0_BORDER_DRAG | M0_SELECT:
        if (!seg)
            break;
        if (borderVertical) {
            // The edit is first tried at the previous position. While it reports 3, Control or the
            // single-split tool decides anew whether only this tile's border moves; after any
            // other result the choice stays as it was.
            if (seg->BeginBorderEdit(borderTile, borderSingleTile, 1, 0, pressDocX) == 3)
                borderSingleTile = (controlHeld || (Mode1() & M1_SINGLE_SPLIT)) ? 1 : 0;
            DocPoint(pressDocX, pressDocY);
            seg->BeginBorderEdit(borderTile, borderSingleTile, 1, 0, pressDocX);
        } else {
            DocPoint(pressDocX, pressDocY);
            // Horizontal borders have no single-tile form here: Control is ignored and the y
            // position is passed on.
            borderSingleTile = 0;
            seg->BeginBorderEdit(borderTile, 0, 0, 0, pressDocY);
        }
        break;
    case M0_NEW_SPLIT:
    case M0_NEW_SPLIT | M0_SELECT: {
        if (!seg)
            break;
        DocPoint(pressDocX, pressDocY);
        // Read afresh at each step, so Shift can turn the line during the drag. The plain split is
        // vertical and Shift makes it horizontal; for the horizontal split tool it is the other
        // way round.
        borderVertical = (Mode1() & M1_HORIZONTAL_SPLIT) ? shiftHeld : !shiftHeld;
        float v = borderVertical ? pressDocX : pressDocY;
        // Control switches snapping off. The mark lines are tried last and start from the value
        // already snapped to the segment lines. SplitRelease repeats the same order, so the split
        // lands where it was shown.
        if (!controlHeld) {
            v = seg->SnapToSegmentLine(v, borderVertical != 0);
            v = seg->SnapToMarkLine(v, borderVertical != 0);
        }
        (borderVertical ? pressDocX : pressDocY) = v;
        seg->BeginBorderEdit(borderTile, borderSingleTile, borderVertical, 0, v);
        break;
    }
    default:
        break;
    }
}

// ---- left button ----

void cWorkAreaGestures::OnLeftDown()
{
    // Cleared before the checks, so a press without a loaded drawing does not leave an old grab
    // standing.
    weedLineGrabbed = 0;
    if (!document || !document->IsLoaded())
        return;
    pointerX = mouseX;
    pointerY = mouseY;
    buttonDown = 1;
    const int64_t px = pointerX, py = pointerY;
    // The delete tool acts at the press and OnLeftUp skips it. The toggle tool below does the
    // reverse: nothing now, the toggle at the release.
    if (Mode1() & M1_DELETE_MARK) {
        if (cRegMarks* marks = document->GetRegMarks())
            marks->SyncMarkAtPoint(px, py);
        return;
    }
    if (Mode1() & M1_TOGGLE_MARK)
        return;
    if (IsSpecialTool(Mode0())) {
        // The old frame is kept before SetBandStart overwrites it.
        OrderBand(document->rubberBand, savedBand);
        SetBandStart(px, py);
        Mode0() |= M0_RUBBER_BAND;
        return;
    }
    if ((Mode1() & M1_WEED_RECT) && (Mode0() & M0_WEED)) {
        SetBandStart(px, py);
        Mode0() |= M0_RUBBER_BAND;
        return;
    }
    cWeedlines* weed = document->GetWeedlines();
    // The tile on/off tool switches the tile under the pointer, weed line there or not: a line is
    // neither grabbed nor moved by it.
    const bool tileTool = (Mode0() & 0xff) == M0_TILE_ONOFF;
    // With orientation 0 the whole grabbing block is skipped and the tool's own press follows.
    const int orientation = weed && !tileTool ? weed->GetWeedLineOrientationAt(px, py) : 0;
    bool selectRule = false;
    if (orientation == 1 || orientation == 2) {
        // Saved before the line's flags are written into the mode words. OnLeftUp puts them back
        // after drawing the line, CaptureLost when the drag breaks off.
        savedWeedMode0 = Mode0();
        savedWeedMode1 = Mode1();
        weedModesSaved = 1;
        weedLineGrabbed = 1;
        // Read before FindWeedLineAt, which takes the line out of the document; afterwards there
        // would be no line to ask.
        const uint64_t f = weed->GetWeedLineFlagsAt(px, py);
        if (weed->FindWeedLineAt(nullptr, px, py)) {
            auto setBit = [](uint64_t& w, uint64_t bit, bool on) { w = on ? (w | bit) : (w & ~bit); };
            // For the length of the drag the line's own direction, short, inverted and detailed
            // flags replace those of the tool, so a moved line is drawn again as what it was.
            setBit(Mode0(), M0_WEED_HORIZONTAL, (f & 0x400000) != 0);
            setBit(Mode1(), M1_SHORT, (f & 0x1000000) != 0);
            setBit(Mode1(), M1_INVERTED, (f & 0x2000000) != 0);
            setBit(Mode1(), M1_DETAILED, (f & 0x4000000) != 0);
            Mode0() |= M0_WEED_DRAG;
            return;
        }
        // A line was reported but could not be taken. The press then counts as one of the select
        // tool, whatever tool is active.
        selectRule = true;
    }
    const uint64_t low = selectRule ? M0_SELECT : (Mode0() & 0xff);
    switch (low) {
    case 0x00:
        if (Mode1() & M1_OVERLAP)
            GrabBorder(false);
        break;
    case M0_SELECT:
        // A split tool prefers moving a border within reach; only where there is none does it
        // start a new line.
        if (Mode1() & (M1_SPLIT | M1_SINGLE_SPLIT)) {
            if (!GrabBorder(true))
                StartSplitLine();
        } else if ((Mode1() & M1_OVERLAP) || (Mode0() & M0_SELECT)) {
            GrabBorder(false);
        }
        break;
    case M0_MEASURE:
        MeasurePress();
        break;
    case M0_WEED:
        // Control makes just this line short. shortWeedOnce remembers that the bit was not the
        // user's lasting choice, so the release can remove it.
        if (controlHeld) {
            Mode1() |= M1_SHORT;
            shortWeedOnce = 1;
        }
        Mode0() |= M0_RUBBER_BAND;
        break;
    case M0_TILE_ONOFF:
        TileOnOffPress();
        break;
    case M0_MARKS: {
        cRegMarks* marks = document->GetRegMarks();
        if (shiftHeld && controlHeld) {
            weedLineGrabbed = 1;
            Mode0() |= M0_RUBBER_BAND | M0_WEED_HORIZONTAL;
        } else if (controlHeld) {
            if (marks)
                marks->ToggleMarkAtPoint(px, py);
        } else if (marks) {
            // A mark in the active colour is toggled at once. Anywhere else the press starts a
            // drag, and OnLeftUp adds a mark where it ends.
            PathObject* m = marks->HitTestMark(px, py);
            if (m && marks->InActiveColor(m))
                marks->ToggleMarkAtPoint(px, py);
            else
                Mode0() |= M0_RUBBER_BAND;
        } else {
            Mode0() |= M0_RUBBER_BAND;
        }
        break;
    }
    case M0_ZOOM:
        ZoomPress();
        break;
    default:
        break;
    }
}

// Grabs the tile border within reach: vertical first, then horizontal. With split false
// (select and overlap tools) Command moves only this tile's vertical border and the top edge of
// the range is not grabbed.
bool cWorkAreaGestures::GrabBorder(bool split)
{
    cSegments* seg = document->GetSegments();
    if (!seg)
        return false;
    int32_t tile = 0;
    // Tried for a vertical border first, so at a crossing the vertical one is grabbed.
    int32_t kind = seg->HitTestTileBorder(pointerX, pointerY, &tile, 1);
    bool vertical = kind != 0;
    if (!vertical) {
        kind = seg->HitTestTileBorder(pointerX, pointerY, &tile, 2);
        if (!kind)
            return false;
        // The tile index is checked before it is used in the rectangle array. Only tools other
        // than the split tools leave this edge alone.
        if (!split && tile >= 0 && tile < seg->GetTileCount() && seg->GetTileRects()[tile][3] == seg->GetRangeEnd()[1])
            return false;
    }
    // Grabbed, but not to be moved: nothing else starts either.
    if (document->RefusedWithoutKey())
        return true;
    // Kept in cSegments, because BorderRelease looks at the kind again when the drag ends.
    seg->borderHitKind = kind;
    borderVertical = vertical ? 1 : 0;
    borderTile = tile;
    Mode0() |= M0_BORDER_DRAG;
    // Only a vertical border grabbed outside the split tools can start as a single-tile move; the
    // split tools start with the whole line.
    borderSingleTile = (!split && vertical) ? controlHeld : 0;
    DocPoint(pressDocX, pressDocY);
    return true;
}

void cWorkAreaGestures::StartSplitLine()
{
    if (document->RefusedWithoutKey())
        return;
    Mode0() |= M0_NEW_SPLIT;
    borderSingleTile = 0;
    // First direction only; DragStep decides it again with each move.
    borderVertical = shiftHeld ? 0 : 1;
    if (Mode1() & M1_HORIZONTAL_SPLIT)
        borderVertical = 0;
    DocPoint(pressDocX, pressDocY);
    // No tile is grabbed: -1 marks the edit as a new line rather than the move of an existing
    // border.
    borderTile = -1;
}

void cWorkAreaGestures::MeasurePress()
{
    const int64_t px = pointerX, py = pointerY;
    bandConstraint = 0;
    document->SetDragFlag(0);
    // The frame of the last measurement is ordered and saved first: the zones below are built
    // around it and a handle drag starts from it, while a new band overwrites the document's copy.
    OrderBand(document->rubberBand, savedBand);
    const int64_t x0 = savedBand[0], y0 = savedBand[1], x1 = savedBand[2], y1 = savedBand[3];
    const int64_t mX = int32_t((x0 + x1) >> 1), mY = int32_t((y0 + y1) >> 1);
    // Each row is low x, high x, low y, high y, and its index becomes handleIndex. For a frame
    // from (100, 100) to (200, 160), zone 0 covers x 142..158 and y 122..138, and zone 5 covers x
    // 200..208 and y 160..168.
    const int64_t zones[9][4] = {
        {mX - 8, mX + 8, mY - 8, mY + 8}, {x0 - 8, x0, y0 - 8, y0}, {mX - 4, mX + 4, y0 - 8, y0},
        {x1, x1 + 8, y0 - 8, y0},         {x1, x1 + 8, mY - 4, mY + 4}, {x1, x1 + 8, y1, y1 + 8},
        {mX - 4, mX + 4, y1, y1 + 8},     {x0 - 8, x0, y1, y1 + 8},     {x0 - 8, x0, mY - 4, mY + 4},
    };
    // The centre is tested first. On a very small frame its zone reaches over the corners, and the
    // frame is then moved rather than resized.
    for (int h = 0; h < 9; ++h) {
        if (Inside(px, zones[h][0], zones[h][1]) && Inside(py, zones[h][2], zones[h][3])) {
            Mode0() |= M0_HANDLE_DRAG;
            handleIndex = h;
            document->ResetSelectionState();
            return;
        }
    }
    document->ResetSelectionState();
    SetBandStart(px, py);
    Mode0() |= M0_RUBBER_BAND;
    document->measuredSize[0] = document->measuredSize[1] = 0;
    cSegments* seg = document->GetSegments();
    int32_t t = 0;
    if (seg && seg->HitTestTileBorder(px, py, &t, 0) && t >= 0 && t < seg->GetTileCount()) {
        const float* r = seg->GetTileRects()[t];
        const double sx = document->GetScaleX(), sy = document->GetScaleY();
        // Three readings of the tile under the pointer: Control takes its own rectangle, Shift its
        // offset from the corner of the file range, and no key the column width and row height.
        // The first two are document units and are divided by the scale.
        if (controlHeld) {
            document->measuredSize[0] = float((r[2] - r[0]) / sx);
            document->measuredSize[1] = float((r[3] - r[1]) / sy);
        } else if (shiftHeld) {
            document->measuredSize[0] = float((r[0] - document->fileRange[0]) / sx);
            document->measuredSize[1] = float((r[1] - document->fileRange[1]) / sy);
        } else {
            document->measuredSize[0] = seg->GetColumnWidthMm(t);
            document->measuredSize[1] = seg->GetRowHeightMm(t);
        }
    }
    if (document->GetMainFrame())
        document->GetMainFrame()->RefreshPanelValues();
}

void cWorkAreaGestures::TileOnOffPress()
{
    cSegments* seg = document->GetSegments();
    int32_t t = 0;
    // RefusedWithoutKey stands last, so it is asked only when a tile was really hit and there is
    // something to change.
    if (!seg || !seg->HitTestTileBorder(pointerX, pointerY, &t, 0) || t < 0 || t >= seg->GetTileCount() ||
        document->RefusedWithoutKey())
        return;
    float (*rects)[4] = seg->GetTileRects();
    int32_t* flags = seg->GetTileFlags();
    const int32_t count = int32_t(seg->GetTileCount());
    // Control leaves only the row of the tile switched on: everything goes off, then the row comes
    // back.
    if (controlHeld) {
        seg->DeactivateAllTiles();
        const int32_t row = seg->GetTileRow(t);
        flags[t] &= ~TILE_NOT_CUT;
        // The tile count serves as an upper limit for the number of columns. Lookups that find no
        // tile in the row give an index out of range and are skipped.
        for (int32_t k = 0; k < count; ++k) {
            int32_t c = seg->FindTileInColumn(k, row);
            if (c >= 0 && c < count)
                flags[c] &= ~TILE_NOT_CUT;
        }
    } else if (shiftHeld) {
        // Shift leaves only the column on. Tiles belong to it when both their left and right edges
        // are exactly equal to those of the tile hit, so a tile with one moved border drops out.
        seg->DeactivateAllTiles();
        for (int32_t k = 0; k < count; ++k)
            if (rects[k][0] == rects[t][0] && rects[k][2] == rects[t][2])
                flags[k] &= ~TILE_NOT_CUT;
    } else if (!(flags[t] & TILE_LOCKED)) {
        flags[t] ^= TILE_NOT_CUT;
    }
}

void cWorkAreaGestures::ZoomPress()
{
    if (Mode0() & M0_ZOOM_IN) {
        bandConstraint = 2;
        int64_t* b = document->rubberBand;
        // The band starts with no size at the pointer and grows in DragStep; the zoom itself waits
        // for the release.
        b[0] = b[2] = pointerX;
        b[1] = b[3] = pointerY;
        Mode0() &= ~uint64_t(M0_SELECTION_SHOWN | M0_HANDLE_DRAG | M0_RUBBER_BAND);
        Mode0() |= M0_RUBBER_BAND;
    } else if (controlHeld) {
        // Control while zooming out goes straight to the whole range. The stored views are
        // dropped, as stepping back from there would have no meaning.
        document->ClearViewHistory();
        document->ComputeScale(0);
        const float* r = document->GetRange();
        // Without Control one view is taken back, and with no earlier view nothing is redrawn.
        std::copy(r, r + 4, document->viewRectCopy);
    } else if (document->PopView()) {
        Refresh();
    }
}

void cWorkAreaGestures::OnLeftUp()
{
    if (!document || !document->IsLoaded())
        return;
    weedLineGrabbed = 0;
    buttonDown = 0;
    Refresh();
    const int64_t px = pointerX, py = pointerY;
    if (Mode1() & M1_DELETE_MARK)
        return;
    if (Mode1() & M1_TOGGLE_MARK) {
        if (cRegMarks* marks = document->GetRegMarks())
            marks->ToggleMarkAtPoint(px, py);
        return;
    }
    // The grabbed line was taken out at the press and is drawn again at the release point: a
    // horizontal line is placed by the y of the document, a vertical one by its x.
    if (Mode0() & M0_WEED_DRAG) {
        float dx = 0, dy = 0;
        DocPoint(dx, dy);
        const bool horizontal = (Mode0() & M0_WEED_HORIZONTAL) != 0;
        if (cWeedlines* weed = document->GetWeedlines())
            weed->DrawWeedLine(horizontal ? 1 : 0, double(px), double(py), horizontal ? dy : dx);
        weedModesSaved = 0;
        // Only after DrawWeedLine, which has to run while the mode words still carry the flags of
        // the line.
        Mode0() = savedWeedMode0;
        Mode1() = savedWeedMode1;
        return;
    }
    // Shift reverses snapping for the measurement. It has to happen before BandRelease, which
    // reads the bit.
    if ((Mode0() & M0_MEASURE) && shiftHeld)
        Mode1() ^= M1_SNAP;
    // The weed rectangle passes through here too, since it carries M0_MEASURE. A mere click
    // returns true and therefore builds no rectangle.
    if ((Mode0() & (M0_MEASURE | M0_SPECIAL)) && BandRelease())
        return;
    if ((Mode0() & M0_WEED) && (Mode1() & M1_WEED_RECT)) {
        int64_t r[4];
        OrderBand(document->rubberBand, r);
        const uint64_t kept1 = Mode1();
        // The four sides are built as short lines whatever the tool's setting; kept1 restores the
        // setting afterwards.
        Mode1() |= M1_SHORT;
        if (cWeedlines* weed = document->GetWeedlines()) {
            // Sides of constant y are passed with 1, sides of constant x with 0. The band is read
            // after BandRelease, which may have moved it onto objects.
            weed->BuildWeedLines(1, double(px), double(py), document->DeviceToDocY(double(r[1])));
            weed->BuildWeedLines(1, double(px), double(py), document->DeviceToDocY(double(r[3])));
            weed->BuildWeedLines(0, double(px), double(py), document->DeviceToDocX(double(r[0])));
            weed->BuildWeedLines(0, double(px), double(py), document->DeviceToDocX(double(r[2])));
        }
        Mode1() = kept1;
        document->SetCurrentObject(document->GetObjects());
        Mode0() &= ~uint64_t(M0_SELECTION_SHOWN);
        document->ResetSelectionState();
    }
    switch (Mode0() & 0xff) {
    case M0_WEED:
        if (Mode0() & M0_RUBBER_BAND) {
            // Control counts at the release as well, so a line becomes short even if the key went
            // down only during the drag.
            if (controlHeld) {
                Mode1() |= M1_SHORT;
                shortWeedOnce = 1;
            }
            float dx = 0, dy = 0;
            DocPoint(dx, dy);
            const bool horizontal = (Mode0() & M0_WEED_HORIZONTAL) != 0;
            if (cWeedlines* weed = document->GetWeedlines())
                weed->DrawWeedLine(horizontal ? 1 : 0, double(px), double(py), horizontal ? dy : dx);
            Mode0() &= ~uint64_t(M0_RUBBER_BAND);
            if (shortWeedOnce) {
                shortWeedOnce = 0;
                Mode1() &= ~uint64_t(M1_SHORT);
            }
        }
        break;
    case M0_BORDER_DRAG:
    case M0_BORDER_DRAG | M0_SELECT:
        BorderRelease();
        break;
    case M0_NEW_SPLIT:
    case M0_NEW_SPLIT | M0_SELECT:
        SplitRelease();
        break;
    case M0_MARKS:
        if (Mode0() & M0_RUBBER_BAND) {
            // Only a press that began a drag adds a mark. Where the press toggled an existing mark
            // the bit is not set, and the release does nothing.
            if (cRegMarks* marks = document->GetRegMarks())
                marks->AddMarkAt(px, py);
            Mode0() &= ~uint64_t(M0_RUBBER_BAND);
        }
        break;
    case M0_ZOOM:
        if (Mode0() & M0_RUBBER_BAND) {
            Mode0() &= ~uint64_t(M0_RUBBER_BAND);
            // Stored before the zoom changes the view, so that zooming out or a right click can
            // return to it.
            document->PushView();
            int64_t band[4];
            std::copy(document->rubberBand, document->rubberBand + 4, band);
            document->ZoomToRect(band);
            document->ResetSelectionState();
            // A zoom borrowed for one use hands back the words of the tool before it. This comes
            // last, because it replaces both words and with them the zoom bits.
            if (zoomOnce == 1) {
                zoomOnce = 0;
                Mode0() = savedMode0;
                Mode1() = savedMode1;
            }
        }
        break;
    default:
        break;
    }
}

void cWorkAreaGestures::UnionOfSelected(float out[4]) const
{
    // The first selected object supplies the start values; starting from zeros would pull the
    // origin into the box.
    bool any = false;
    orvane::ForEachDrawn(document->GetObjects(), [&](PathObject* o) {
        if (!(o->flags & OBJ_SELECTED))
            return;
        if (!any) {
            std::copy(o->bbox, o->bbox + 4, out);
            any = true;
            return;
        }
        out[0] = std::min(out[0], o->bbox[0]);
        out[1] = std::min(out[1], o->bbox[1]);
        out[2] = std::max(out[2], o->bbox[2]);
        out[3] = std::max(out[3], o->bbox[3]);
    });
    // With nothing selected the box is all zeros, which BandRelease relies on to recognise an
    // empty selection.
    if (!any)
        std::fill(out, out + 4, 0.0f);
}

// The end of a band in the measure, special and weed rectangle tools. True when a click measured
// the tile under the pointer, which ends the release.
bool cWorkAreaGestures::BandRelease()
{
    int64_t* band = document->rubberBand;
    cMainFrameLink* frame = document->GetMainFrame();
    const double sx = document->GetScaleX(), sy = document->GetScaleY();
    // Shift keeps the earlier selection, so several bands add up.
    if (!shiftHeld)
        document->ClearSelection();
    int64_t r[4];
    OrderBand(band, r);
    const bool snap = (Mode1() & M1_SNAP) != 0;
    if (snap) {
        // Snapping searches one pixel further on each side, so objects lying exactly on the band
        // are reached and a click still has an area.
        r[0] -= 1;
        r[1] -= 1;
        r[2] += 1;
        r[3] += 1;
    }
    auto d4 = document->DeviceToDocRect(r);
    // Ordered again after the conversion, because an axis can change direction between device and
    // document.
    float d[4] = {std::min(d4[0], d4[2]), std::min(d4[1], d4[3]), std::max(d4[0], d4[2]), std::max(d4[1], d4[3])};
    auto bandFromDoc = [&](const float b[4]) { document->DocToDeviceRect(band, b[0], b[1], b[2], b[3]); };
    // A measure snapped to objects is their own box: the band drawn around it lies on whole pixels,
    // and measured from the band the size would be off by up to a pixel at the view's zoom, which
    // typing a size into the measured fields would then pass on to the whole drawing.
    float snapped[4] = {0, 0, 0, 0};
    bool snappedToObjects = false;
    auto measure = [&] {
        // The scale is a divisor, so zero or non-finite values fall back to measuring the band. A
        // box 100 units wide at a scale of 40 gives 2.5.
        if (snappedToObjects && sx != 0 && sy != 0 && std::isfinite(sx) && std::isfinite(sy)) {
            document->measuredSize[0] = float((snapped[2] - snapped[0]) / sx);
            document->measuredSize[1] = float((snapped[3] - snapped[1]) / sy);
            if (frame)
                frame->RefreshPanelValues();
        } else {
            document->MeasureRect(band);
        }
    };
    if (snap) {
        // d goes in as the search rectangle and is used after the call as the box of the objects
        // found. With Shift the box of everything selected takes its place, since earlier objects
        // count too.
        const long n = document->SelectInRect(document->GetObjects(), d, 1);
        if (n) {
            bandFromDoc(d);
            UnionOfSelected(document->selectionBounds);
            std::copy(d, d + 4, snapped);
            if (shiftHeld) {
                bandFromDoc(document->selectionBounds);
                std::copy(document->selectionBounds, document->selectionBounds + 4, snapped);
            }
            snappedToObjects = true;
            document->panelSizeMode = 0;
            measure();
            DrawBand();
            DrawHandles();
        } else {
            if (!shiftHeld)
                document->ClearSelection();
            // Nothing lay in the band, so this is a click on an object. Control toggles the one
            // whose outline is under the pointer, otherwise every object whose box holds the point
            // is toggled.
            if (controlHeld)
                ToggleObjectAtCursor(OBJ_SELECTED);
            else
                ToggleObjectsAtPoint();
            float* sb = document->selectionBounds;
            UnionOfSelected(sb);
            document->measuredSize[0] = float((sb[2] - sb[0]) / sx);
            document->measuredSize[1] = float((sb[3] - sb[1]) / sy);
            std::copy(sb, sb + 4, snapped);
            // An empty union has no extent, so the closing measure() then goes by the band and not
            // by a box of zeros.
            snappedToObjects = sb[2] > sb[0] || sb[3] > sb[1];
            bandFromDoc(sb);
            DrawBand();
            DrawHandles();
            document->panelSizeMode = 0;
            if (frame)
                frame->RefreshPanelValues();
        }
    } else {
        DrawBand();
        DrawHandles();
        document->MeasureRect(band);
    }
    // The size fields can be edited only when there is a size to change.
    if ((Mode0() & M0_MEASURE) && frame)
        frame->EnablePanelControls(document->measuredSize[0] != 0 || document->measuredSize[1] != 0);

    // Read again here, because snapping may have stretched the band round an object. A click that
    // found one is then no longer small and keeps the object's size.
    int64_t now[4];
    OrderBand(band, now);
    // A band of at most one pixel each way is a click and measures the tile under the pointer. The
    // special tool only selects and never measures tiles.
    if (!(Mode0() & M0_SPECIAL) && now[2] - now[0] <= 1 && now[3] - now[1] <= 1) {
        Mode0() &= ~uint64_t(M0_SELECTION_SHOWN | M0_HANDLE_DRAG | M0_RUBBER_BAND);
        Mode0() |= M0_SELECTION_SHOWN;
        cSegments* seg = document->GetSegments();
        int32_t t = 0;
        // A click beside the tiles measures the first one.
        if (seg && !seg->HitTestTileBorder(pointerX, pointerY, &t, 0))
            t = 0;
        if (seg && t >= 0 && t < seg->GetTileCount()) {
            const float* tr = seg->GetTileRects()[t];
            document->measuredSize[0] = float((tr[2] - tr[0]) / sx);
            document->measuredSize[1] = float((tr[3] - tr[1]) / sy);
            bandFromDoc(tr);
        }
        // Marks the frame as coming from a tile click; MeasurePress takes the flag back at the
        // next press.
        document->SetDragFlag(1);
        document->panelSizeMode = 0;
        if (frame) {
            frame->RefreshPanelValues();
            frame->EnablePanelControls(false);
        }
        DrawBand();
        DrawHandles();
        return true;
    }
    // Measured again once the band is final, and from the objects' own box if the band was
    // snapped.
    measure();
    document->panelSizeMode = 0;
    // The drag bits give way to M0_SELECTION_SHOWN, so the finished frame stays visible but no
    // longer follows the pointer.
    if (Mode0() & M0_RUBBER_BAND) {
        Mode0() &= ~uint64_t(M0_RUBBER_BAND | M0_SELECTION_SHOWN);
        Mode0() |= M0_SELECTION_SHOWN;
    }
    if (Mode0() & (M0_HANDLE_DRAG | M0_MEASURE)) {
        Mode0() &= ~uint64_t(M0_HANDLE_DRAG | M0_SELECTION_SHOWN);
        Mode0() |= M0_SELECTION_SHOWN;
    }
    return false;
}

void cWorkAreaGestures::BorderRelease()
{
    cSegments* seg = document->GetSegments();
    // Cleared before anything can return, so the drag ends even when the edit is refused.
    Mode0() &= ~uint64_t(M0_BORDER_DRAG);
    if (!seg)
        return;
    if (shiftHeld && seg->borderHitKind == 2)
        seg->borderHitKind = 1;
    // The release checks the drag once more and then moves exactly what the check tried: the
    // grabbed tile's border, the whole border line, or the row from its first tile.
    if (borderVertical) {
        // Any result other than 0 means that the border may not go there, and the tiles stay as
        // they are.
        if (seg->BeginBorderEdit(borderTile, borderSingleTile, 1, 0, pressDocX) != 0)
            return;
    } else {
        if (seg->BeginBorderEdit(borderTile, borderSingleTile, 0, 0, pressDocY) != 0)
            return;
        borderTile = seg->FindRowStart(borderTile);
    }
    seg->ApplyBorderEdit();
}

void cWorkAreaGestures::SplitRelease()
{
    cSegments* seg = document->GetSegments();
    Mode0() &= ~uint64_t(M0_NEW_SPLIT);
    if (!seg)
        return;
    seg->BeginBorderEdit(-1, borderSingleTile, borderVertical, 0, borderVertical ? pressDocX : pressDocY);
    float dx = 0, dy = 0;
    DocPoint(dx, dy);
    // The position is taken from the release point and snapped once more; it is not carried over
    // from the last drag step.
    float v = borderVertical ? dx : dy;
    if (!controlHeld) {
        v = seg->SnapToSegmentLine(v, borderVertical != 0);
        v = seg->SnapToMarkLine(v, borderVertical != 0);
    }
    float (*rects)[4] = seg->GetTileRects();
    if (borderVertical) {
        // Control or the single-split tool splits just the tile at the height of the pointer;
        // otherwise the line cuts each tile it crosses.
        const bool onlyHere = controlHeld || (Mode1() & M1_SINGLE_SPLIT);
        // The count is read again on each round, as InsertTileColumn adds a tile. With tiles
        // 0..100 and 100..200 and a line at 50, the first becomes two and the loop goes on at
        // index 2.
        for (int32_t i = 0; i < seg->GetTileCount();) {
            const float* r = rects[i];
            if (r[0] <= v && v <= r[2] && (!onlyHere || (r[1] <= dy && dy <= r[3])))
                // The new tile after i lies beyond the line: it is not split again.
                i += seg->InsertTileColumn(i, v) ? 2 : 1;
            else
                ++i;
        }
    } else {
        // One tile is enough for a row: the first that contains the line starts the split, and the
        // loop stops.
        for (int32_t i = 0; i < seg->GetTileCount(); ++i) {
            if (rects[i][1] <= v && v <= rects[i][3]) {
                seg->InsertTileRow(i, v);
                break;
            }
        }
    }
}

// ---- right button ----

void cWorkAreaGestures::OnRightDown()
{
    pointerX = mouseX;
    pointerY = mouseY;
    if (!document)
        return;
    const int64_t px = pointerX, py = pointerY;
    cWeedlines* weed = document->GetWeedlines();
    cRegMarks* marks = document->GetRegMarks();
    // Needs no hit test of its own. Control uses the deleting call; otherwise FindWeedLineAt takes
    // the line out, as at a grab with the left button.
    auto removeWeedLine = [&] {
        if (!weed)
            return;
        if (controlHeld)
            weed->DeleteWeedLineAtPoint(px, py);
        else
            weed->FindWeedLineAt(nullptr, px, py);
    };
    if (toolMode == 0)
        removeWeedLine();
    if (Mode1() & M1_WEED_RECT)
        removeWeedLine();
    // Shift and Control together turn the marks tool to weed lines, as in OnLeftDown, so no mark
    // is touched.
    if ((Mode0() & M0_MARKS) && shiftHeld && controlHeld) {
        if (weed)
            weed->FindWeedLineAt(nullptr, px, py);
        Refresh();
        return;
    }
    if (Mode1() & M1_TOGGLE_MARK) {
        if (marks)
            marks->ToggleMarkAtPoint(px, py);
        return;
    }
    switch (Mode0() & 0xff) {
    case M0_SELECT:
        // The select tool toggles marks only in its plain form or when its bits allow it; the
        // split, overlap and other variants leave them alone.
        if (marks && (Mode1() == 0 || (Mode1() & M1_MARKS_RIGHT)))
            marks->ToggleMarkAtPoint(px, py);
        RemoveTileBoundariesNear();
        break;
    case M0_WEED:
        if (weed) {
            const int o = weed->GetWeedLineOrientationAt(px, py);
            if (o == 1 || o == 2)
                removeWeedLine();
        }
        break;
    case M0_TILE_ONOFF:
        if (cSegments* seg = document->GetSegments()) {
            int32_t t = 0;
            if (document->GetObjects() && seg->HitTestTileBorder(px, py, &t, 0) && t >= 0 &&
                t < seg->GetTileCount()) {
                int32_t& f = seg->GetTileFlags()[t];
                // A right click puts a tile back to its plain state by clearing all its flags.
                // Locked tiles keep theirs, and permission is asked only if there is something to
                // clear.
                if (f != 0 && !(f & TILE_LOCKED) && !document->RefusedWithoutKey())
                    f = 0;
            }
        }
        break;
    case M0_MARKS:
        if (marks) {
            if (controlHeld)
                marks->SyncMarkAtPoint(px, py);
            else if (marks->HitTestMark(px, py))
                marks->ToggleMarkAtPoint(px, py);
        }
        break;
    default:
        break;
    }
    Refresh();
}

void cWorkAreaGestures::RemoveTileBoundariesNear()
{
    cSegments* seg = document->GetSegments();
    if (!seg)
        return;
    const int64_t px = pointerX, py = pointerY;
    const double yc = document->DeviceToDocY(double(py));
    // The reach is 5 pixels to each side, converted to document units, so it stays the same on
    // screen at any zoom.
    const double xl = document->DeviceToDocX(double(px - 5)), xh = document->DeviceToDocX(double(px + 5));
    const double yl = document->DeviceToDocY(double(py - 5)), yh = document->DeviceToDocY(double(py + 5));
    const auto end = seg->GetRangeEnd();
    bool any = false;
    for (int32_t i = 0; i < seg->GetTileCount(); ++i) {
        const float y1 = seg->GetTileRects()[i][3];
        // The outer edge of the range is no boundary between tiles and is left out.
        if (y1 >= yl && y1 <= yh && y1 != end[1]) {
            // Asked once, before the first removal; after that the remaining tiles on the line
            // follow without a further question.
            if (!any && document->RefusedWithoutKey())
                return;
            seg->RemoveTileBoundary(i);
            any = true;
        }
    }
    // Row lines come first. Where they cross, a single click does not remove a column line as
    // well.
    if (any)
        return;
    int32_t r = -1;
    for (int32_t i = 0; i < seg->GetTileCount(); ++i) {
        const float* t = seg->GetTileRects()[i];
        if (t[2] > xl && t[2] < xh && t[1] <= yc && yc <= t[3] && t[2] != end[0]) {
            // Control removes the boundary only at the tile beside the pointer and stops there.
            if (controlHeld) {
                if (!document->RefusedWithoutKey())
                    seg->RemoveColumnBoundary(i);
                return;
            }
            // Remembers the tile and steps over its neighbour, so the search goes on two tiles
            // further. The last match counts.
            r = i++;
        }
    }
    if (r < 0 || document->RefusedWithoutKey())
        return;
    int32_t t = seg->FindMatchingTileBackward(r);
    if (t < 0 || t >= seg->GetTileCount())
        return;
    // The edge is noted before the first removal, which changes the rectangle it is read from; the
    // search for the next tile goes by this value until it returns a negative index.
    const float e = seg->GetTileRects()[t][2];
    while (t >= 0) {
        seg->RemoveColumnBoundary(t);
        t = seg->FindNextTileWithEdge(t, e);
    }
}

void cWorkAreaGestures::OnRightUp()
{
    pointerX = mouseX;
    pointerY = mouseY;
    if (!document)
        return;
    if (!(Mode0() & M0_SPECIAL)) {
        // In the zoom tool a right click steps one view back, and does nothing when no view is
        // stored.
        if ((Mode0() & M0_ZOOM) && document->PopView())
            Refresh();
        return;
    }
    // Advanced at each right release of the special tool, even if nothing gets recoloured, so
    // successive recolourings differ.
    recolourCounter += 2500;
    cRegMarks* marks = document->GetRegMarks();
    // A right click on a mark is meant for the mark and leaves the colours alone.
    if ((marks && marks->HitTestMark(pointerX, pointerY)) || document->CountSelected() <= 0)
        return;
    RecolourSelection();
}

void cWorkAreaGestures::RecolourSelection()
{
    document->SetRecoloured(1);
    // A colour the drawing already has (a recolouring of an earlier session, saved with it) would
    // join the selection to that colour's objects: the counter moves on past it.
    auto taken = [this](uint64_t rgb) {
        for (int i = 0; i < document->GetColourCount(); ++i)
            if (const ColourEntry* e = document->GetColourEntry(i); e && (e->colour & 0xffffff) == rgb)
                return true;
        return false;
    };
    // Tries one candidate after another: a counter of 2500 gives colour 5178, and if that is taken
    // the next is 7678. The guard limits the tries to one more than the table can hold, so the
    // loop ends in any case.
    for (int guard = 0; guard < kMaxColours + 1 && taken((recolourCounter + 2678) & 0xffffff); ++guard)
        recolourCounter += 2500;
    const uint64_t c = recolourCounter + 2678;
    // The low 24 bits are the colour; the byte above them is left free for the tag that tells the
    // kind of colour.
    const uint64_t rgb = c & 0xffffff;
    orvane::ForEachDrawn(document->GetObjects(), [&](PathObject* o) {
        if (!(o->flags & OBJ_SELECTED))
            return;
        // An object without fill shows only its outline, so the new colour has to go into the
        // stroke.
        if (o->fillColour & (uint64_t(COLOUR_NO_FILL) << 24)) {
            // An outline's new colour is a stroke colour of its own kind, which the colour table
            // takes as the recoloured outline's entry (a plain word would give it none, and the
            // outline would be neither shown nor cut).
            o->strokeColour = rgb | (uint64_t(COLOUR_NO_FILL) << 24) | (c & ~uint64_t(0xffffffff));
            // Exchanges only the tag byte, bits 24 to 31, and keeps the rest of the fill word.
            o->fillColour = (o->fillColour & ~(uint64_t(0xff) << 24)) | (uint64_t(COLOUR_RECOLOURED_NF) << 24);
        } else {
            o->fillColour = rgb | (uint64_t(COLOUR_RECOLOURED) << 24) | (c & ~uint64_t(0xffffffff));
        }
    });
    // After all objects carry their new colour, and before the colour bar is rebuilt from the
    // result.
    document->TakeRecolouredColours();
    cMainFrameLink* frame = document->GetMainFrame();
    if (frame)
        frame->SetWireframe(true);
    std::fill(document->rubberBand, document->rubberBand + 4, 0);
    // Not earlier: the loop above finds its objects by the selection flag.
    document->ClearSelection();
    if (frame)
        frame->BuildColorBar();
    Refresh();
}

// ---- objects under the pointer ----

bool cWorkAreaGestures::HitTestObject(PathObject** out) const
{
    if (!document)
        return false;
    const float x = float(document->DeviceToDocX(double(mouseX)));
    const float y = float(document->DeviceToDocY(double(mouseY)));
    const double ppu = document->GetPixelsPerUnitX();
    // The tolerance is a quotient of this value; zero, a negative number or NaN would make it
    // useless, so nothing counts as hit.
    if (!(ppu > 0) || !std::isfinite(ppu))
        return false;
    // Two pixels on screen whatever the zoom: at 4 pixels per unit that is 0.5 units.
    const float tol = float(2.0 / ppu);
    const float box[4] = {x - tol, y - tol, x + tol, y + tol};
    for (PathObject* o = document->GetObjects(); o; o = o->nextObject) {
        if (!(o->flags & OBJ_ENABLED) || !o->firstNode)
            continue;
        // Skips objects whose box, widened by the tolerance, does not reach the pointer, which
        // spares the costly sampling below for most of a large drawing.
        if (o->bbox[2] < box[0] || o->bbox[0] > box[2] || o->bbox[3] < box[1] || o->bbox[1] > box[3])
            continue;
        const PathNode* first = o->firstNode;
        const PathNode* n = first;
        do {
            // Samples 200 points per segment, t = 0 to 0.995. The limit of 0.999 keeps rounding in
            // the sum from adding a further point near 1, the end of the segment.
            for (double t = 0.0; t < 0.999; t += 0.005) {
                const float X = EvalPolynomial(3, n->xCoeffs, float(t));
                const float Y = EvalPolynomial(3, n->yCoeffs, float(t));
                if (std::hypot(X - x, Y - y) < tol) {
                    // The first object in list order wins, even if a later one lies closer. The
                    // caller may pass null if only the answer matters.
                    if (out)
                        *out = o;
                    return true;
                }
            }
            n = n->next;
        } while (n && n != first);
    }
    return false;
}

void cWorkAreaGestures::ToggleObjectAtCursor(uint64_t mask)
{
    if (!document || !document->GetObjects())
        return;
    PathObject* o = nullptr;
    // Flips all bits of mask on the object whose outline is hit; a click inside a shape, away from
    // its outline, changes nothing.
    if (HitTestObject(&o) && o && (o->flags & OBJ_ENABLED))
        o->flags ^= mask;
}

long cWorkAreaGestures::ToggleObjectsAtPoint()
{
    if (!document)
        return 0;
    const float x = float(document->DeviceToDocX(double(mouseX)));
    const float y = float(document->DeviceToDocY(double(mouseY)));
    long n = 0;
    orvane::ForEachDrawn(document->GetObjects(), [&](PathObject* o) {
        // Goes by the bounding box, edges included, and not by the outline. Where boxes overlap
        // all of them are toggled, so one click can select one object and deselect another.
        if ((o->flags & OBJ_ENABLED) && o->bbox[0] <= x && x <= o->bbox[2] && o->bbox[1] <= y && y <= o->bbox[3]) {
            o->flags ^= OBJ_SELECTED;
            ++n;
        }
    });
    return n;
}
