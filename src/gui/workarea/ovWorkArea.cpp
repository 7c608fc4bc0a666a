#include "workarea/ovWorkArea.h"
#include "frame/cGui.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>
#include <cstring>

wxIMPLEMENT_DYNAMIC_CLASS(ovWorkArea, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(ovWorkArea, wxScrolledWindow)
    EVT_KEY_DOWN(ovWorkArea::OnKeyDown)
    EVT_KEY_UP(ovWorkArea::OnKeyUp)
    EVT_MOUSE_EVENTS(ovWorkArea::OnMouse)
    EVT_MOUSE_CAPTURE_LOST(ovWorkArea::OnCaptureLost)
    EVT_PAINT(ovWorkArea::OnPaint)
    EVT_ERASE_BACKGROUND(ovWorkArea::OnEraseBackground)
    EVT_SET_FOCUS(ovWorkArea::OnSetFocus)
    EVT_SIZE(ovWorkArea::OnSize)
wxEND_EVENT_TABLE()

namespace {

// Cursor pictures: 'X' black, 'o' white, anything else transparent. The hot spot is the
// top-left pixel, where the small cross sits.
const char* const kMarkCursor[16] = {
    "oXo.............", "XXX.............", "oXo.............", ".......oXo......",
    "......oXoXo.....", ".....oXo.oXo....", "....oXo...oXo...", "...oXo.....oXo..",
    "..oXo.......oXo.", "...oXo.....oXo..", "....oXo...oXo...", ".....oXo.oXo....",
    "......oXoXo.....", ".......oXo......", "................", "................",
};
const char* const kWeedCursor[16] = {
    "oXo.............", "XXX.............", "oXo.............", "................",
    "........oooo....", ".......oXXXXo...", "......oXXXXXXo..", "......oXXXXXXo..",
    ".......oXXXXo...", "........oXXo....", "........oXXo....", "........oXXo....",
    "........oXXo....", ".........oo.....", "................", "................",
};
const char* const kMeasureCursor[16] = {
    "oXo.............", "XXX.............", "oXo.............", "................",
    "...oooooooooooo.", "...oXXXXXXXXXXo.", "...oXoooooooooo.", "...oXo..........",
    "...oXo..........", "...oXoooooooooo.", "...oXXXXXXXXXXo.", "...oooooooooooo.",
    "................", "................", "................", "................",
};
const char* const kZoomCursor[19] = {
    "....oooooo........", "...oXXXXXXo.......", "..oXoooooooXo.....", ".oXoooXXoooXo.....",
    "oXooooXXooooXo....", "oXoXXXXXXXXoXo....", "oXoXXXXXXXXoXo....", "oXooooXXooooXo....",
    ".oXoooXXoooXo.....", "..oXoooooooXo.....", "...oXXXXXXXXXo....", "....oooooooXXXo...",
    "...........oXXXo..", "............oXXXo.", ".............oXXXo", "..............oXXo",
    "...............oo.", "..................", "..................",
};

wxCursor MakeCursor(const char* const* rows, int w, int h)
{
    wxImage img(w, h);
    img.SetMaskColour(255, 0, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            char c = x < int(std::strlen(rows[y])) ? rows[y][x] : '.';
            if (c == 'X')
                img.SetRGB(x, y, 0, 0, 0);
            else if (c == 'o')
                img.SetRGB(x, y, 255, 255, 255);
            else
                img.SetRGB(x, y, 255, 0, 255);
        }
    img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 0);
    img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 0);
    return wxCursor(img);
}

} // namespace

ovWorkArea::ovWorkArea() : painter(nullptr, &gestures)
{
    Init();
}

ovWorkArea::ovWorkArea(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                       cDocument* doc)
    : gestures(doc), painter(doc, &gestures), document(doc)
{
    Init();
    Create(parent, id, pos, size, style);
}

ovWorkArea::~ovWorkArea()
{
    if (HasCapture())
        ReleaseMouse();
}

void ovWorkArea::Init()
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    gestures.zoomOnce = 0;
}

void ovWorkArea::SetDragCoords(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    gestures.dragLine[0] = x0;
    gestures.dragLine[1] = y0;
    gestures.dragLine[2] = x1;
    gestures.dragLine[3] = y1;
}

void ovWorkArea::HandleKey(int keyCode)
{
    if (keyHandler)
        keyHandler(keyCode);
}

void ovWorkArea::OnEraseBackground(wxEraseEvent&) {}

void ovWorkArea::OnSetFocus(wxFocusEvent&)
{
    Update();
}

void ovWorkArea::OnSize(wxSizeEvent& event)
{
    wxSize s = GetClientSize();
    gestures.SetClientSize(s.x, s.y);
    overlay.Reset();
    Refresh();
    event.Skip();
}

void ovWorkArea::OnKeyDown(wxKeyEvent& event)
{
    gestures.KeyDown(event.ControlDown() || event.CmdDown(), event.ShiftDown());
    HandleKey(event.GetKeyCode());
}

void ovWorkArea::OnKeyUp(wxKeyEvent& event)
{
    gestures.KeyUp(event.ControlDown() || event.CmdDown(), event.ShiftDown());
    event.Skip();
}

void ovWorkArea::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    wxSize s = GetClientSize();
    if (s.x <= 0 || s.y <= 0)
        return;
    if (cGui* frame = dynamic_cast<cGui*>(wxGetTopLevelParent(this)))
        painter.wireframe = frame->showWireframe != 0;
    // The picture is painted into an image of our own and then shown whole: filling on the
    // display's own surface goes through the X server one shape at a time, many times slower
    // for a drawing of many thousand objects.
    const double scale = GetContentScaleFactor();
    if (!backBuffer.IsOk() || backBuffer.GetLogicalWidth() != s.x || backBuffer.GetLogicalHeight() != s.y ||
        backBuffer.GetScaleFactor() != scale)
        backBuffer.CreateWithDIPSize(s, scale, 24);
    {
        wxMemoryDC mem(backBuffer);
        painter.Paint(mem, s.x, s.y);
    }
    dc.DrawBitmap(backBuffer, 0, 0);
}

void ovWorkArea::ShowCursor(int which)
{
    if (which == cursorShown)
        return;
    cursorShown = which;
    switch (which) {
    case cWorkAreaGestures::CursorSizeWE: SetCursor(wxCursor(wxCURSOR_SIZEWE)); break;
    case cWorkAreaGestures::CursorSizeNS: SetCursor(wxCursor(wxCURSOR_SIZENS)); break;
    case cWorkAreaGestures::CursorMark: SetCursor(MakeCursor(kMarkCursor, 16, 16)); break;
    case cWorkAreaGestures::CursorWeed: SetCursor(MakeCursor(kWeedCursor, 16, 16)); break;
    case cWorkAreaGestures::CursorMeasure: SetCursor(MakeCursor(kMeasureCursor, 16, 16)); break;
    case cWorkAreaGestures::CursorZoom: SetCursor(MakeCursor(kZoomCursor, 18, 19)); break;
    default: SetCursor(wxCursor(wxCURSOR_ARROW)); break;
    }
}

void ovWorkArea::OnMouse(wxMouseEvent& event)
{
    using M = cWorkAreaGestures::Mouse;
    M kind = M::Other;
    const wxEventType t = event.GetEventType();
    if (t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_DCLICK)
        kind = M::LeftDown;
    else if (t == wxEVT_LEFT_UP)
        kind = M::LeftUp;
    else if (t == wxEVT_RIGHT_DOWN)
        kind = M::RightDown;
    else if (t == wxEVT_RIGHT_UP)
        kind = M::RightUp;
    else if (t == wxEVT_MOTION)
        kind = M::Motion;
    cGui* frame = dynamic_cast<cGui*>(wxGetTopLevelParent(this));
    const bool press = kind == M::LeftDown || kind == M::RightDown || t == wxEVT_MIDDLE_DOWN;
    // A size typed into the side panel and not yet entered is taken, or refused, before the click
    // does anything: the click may change what it applies to (the measure, the selection). A
    // refused size keeps the keyboard and the click does nothing.
    if (press && frame && !frame->EnterTypedPanelFields())
        return;
    // A click on the drawing takes the keyboard back from the side panel's fields: the
    // shortcut keys are the work area's.
    if (press && !HasFocus())
        SetFocus();
    // GTK reports a second press of a double click as a double-click event only: it is a press
    // like any other, but the first press already holds the capture.
    if (kind == M::LeftDown && gestures.dragging)
        return;
    wxSize s = GetClientSize();
    gestures.SetClientSize(s.x, s.y);
    // The frame keeps the modifier flags, the tool mode and a pending one-time zoom.
    if (frame) {
        gestures.shiftHeld = frame->shiftHeld;
        gestures.controlHeld = frame->controlHeld;
        gestures.toolMode = frame->toolMode;
        gestures.zoomOnce = frame->zoomOnce;
        gestures.savedMode0 = frame->savedMode0;
        gestures.savedMode1 = frame->savedMode1;
    }
    gestures.HandleMouse(kind, event.GetX(), event.GetY());
    if (frame)
        frame->zoomOnce = gestures.zoomOnce;
    const auto& r = gestures.requests;
    if (r.capture && !HasCapture())
        CaptureMouse();
    if (gestures.dragging && (r.band || r.handles || r.lines)) {
        wxClientDC dc(this);
        PrepareDC(dc);
        wxDCOverlay over(overlay, &dc);
        over.Clear();
        if (r.band)
            painter.DrawBandRect(dc);
        if (r.handles)
            painter.DrawHandleBoxes(dc);
        if (r.lines) {
            painter.DrawGuideLine(dc);
            painter.DrawBorderPreview(dc);
            painter.DrawMarkFrame(dc);
        }
    }
    if (r.release && HasCapture())
        ReleaseMouse();
    if (r.resetOverlay)
        overlay.Reset();
    if (r.refresh)
        Refresh();
    ShowCursor(gestures.shownCursor);
}

void ovWorkArea::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    gestures.CaptureLost();
    overlay.Reset();
    Refresh();
}
