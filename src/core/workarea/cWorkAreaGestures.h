// The work area's mouse gestures without a window: which tool does what on a press, a drag and a
// release of either button, given the document's two mode words and the modifier keys. The
// window translates its events into HandleMouse calls and then draws what the fields below
// describe (the band, the handle boxes, the drag line) and shows the cursor asked for.
//
// Points are work-area pixels: x from the left edge, y counted upward from the bottom edge.
#pragma once
#include "document/cDocument.h"

#include <cstdint>

class cWorkAreaGestures {
public:
    enum class Mouse { LeftDown, LeftUp, RightDown, RightUp, Motion, Other };
    // Cursors the window shows. Custom is the gesture's remembered `cursor`.
    enum Cursor : int { CursorArrow, CursorSizeWE, CursorSizeNS, CursorMark, CursorWeed, CursorMeasure, CursorZoom };

    explicit cWorkAreaGestures(cDocument* doc = nullptr) : document(doc) {}

    // One mouse event at window pixel (x, y), y counted downward as the toolkit gives it.
    void HandleMouse(Mouse kind, int64_t x, int64_t y);
    // The window lost the mouse capture in the middle of a drag (another window grabbed it):
    // the gesture ends without changing the drawing and the mode words lose their gesture bits.
    void CaptureLost();

    // Key state: Shift and the control modifier (Command on macOS) as the last key events left
    // them.
    void KeyDown(bool control, bool shift);
    void KeyUp(bool control, bool shift);

    // Window rows from work-area y and back.
    int64_t FlipY(double y) const;
    void SetClientSize(int64_t w, int64_t h);

    // The remembered band and frame as drawn last; a paint redraws them.
    // constraint 255 clears; redraw 0 takes the document's band (constraint 2 keeps the view's
    // proportions and writes the band back).
    void UpdateRubberBand(int constraint, int redraw);
    // mode 255 clears; mode 0 recomputes the boxes. True when the boxes are to be drawn (a frame
    // of 20 pixels or more in both directions).
    bool UpdateSelectionHandles(int mode);
    // Number of handle boxes to draw: 8 in the special tool, else 9.
    int HandleBoxCount() const;
    // Clears the remembered band, frame and boxes.
    void ResetOverlayState();

    bool HitTestObject(PathObject** out) const;
    void ToggleObjectAtCursor(uint64_t mask);
    long ToggleObjectsAtPoint();

    // ---- state (work-area coordinates unless said) ----
    cDocument* document = nullptr;
    int64_t mouseX = 0, mouseY = 0;
    // Weed-line guide (work-area coordinates) or tile-border preview (window coordinates).
    int64_t dragLine[4] = {0, 0, 0, 0};
    uint64_t savedWeedMode0 = 0, savedWeedMode1 = 0;
    uint8_t weedModesSaved = 0;
    int32_t handleIndex = 0;
    float pressDocX = 0, pressDocY = 0;
    int32_t bandConstraint = 0;
    int32_t borderTile = 0;
    uint8_t borderVertical = 0;
    uint8_t borderSingleTile = 0;
    uint64_t savedMode0 = 0, savedMode1 = 0;
    int32_t zoomOnce = 0;
    int64_t savedBand[4] = {0, 0, 0, 0};
    uint8_t shortWeedOnce = 0;
    int32_t buttonDown = 0;
    int32_t weedLineGrabbed = 0;
    int cursor = CursorArrow;         // shown while nothing is under the pointer
    int shownCursor = CursorArrow;    // what the window shows now
    int64_t clientRect[4] = {0, 0, 0, 0};
    int64_t pointerX = 0, pointerY = 0;
    uint8_t dragging = 0;
    uint8_t shiftHeld = 0, controlHeld = 0;
    int32_t toolMode = 0;
    uint64_t recolourCounter = 0;

    int64_t lastBand[4] = {0, 0, 0, 0};
    int64_t handleFrame[4] = {0, 0, 0, 0};
    int64_t handleBoxes[9][4] = {};

    // What the last event asks of the window.
    struct Requests {
        bool capture = false;        // take the mouse capture
        bool release = false;        // give it back
        bool band = false;           // draw lastBand on the overlay
        bool handles = false;        // draw the handle boxes on the overlay
        bool lines = false;          // draw the guide line, border preview and mark outline
        bool resetOverlay = false;   // forget the overlay (after a release)
        bool refresh = false;        // repaint the whole window
    } requests;

private:
    void TrackPointer();
    void CursorFeedback();
    void DragStep();
    void OnLeftDown();
    void OnLeftUp();
    void OnRightDown();
    void OnRightUp();
    void ClearSnapshots();
    bool GrabBorder(bool split);
    void StartSplitLine();
    void MeasurePress();
    void TileOnOffPress();
    void ZoomPress();
    bool BandRelease();
    void BorderRelease();
    void SplitRelease();
    void RemoveTileBoundariesNear();
    void RecolourSelection();
    void Refresh() { requests.refresh = true; }
    void SetBandStart(int64_t x, int64_t y);
    void DocPoint(float& x, float& y) const;
    void UnionOfSelected(float out[4]) const;
    void DrawBand() { UpdateRubberBand(bandConstraint, 0); requests.band = true; }
    void DrawHandles() { requests.handles = UpdateSelectionHandles(0); }
    uint64_t& Mode0() { return document->modeWord1; }
    uint64_t& Mode1() { return document->modeWord2; }
};
