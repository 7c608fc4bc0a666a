// The drawing canvas of the main window. The gestures and the painting live in plain classes
// (cWorkAreaGestures, cWorkAreaPainter); this window hands them its events and device contexts.
#pragma once

#include "document/cDocument.h"
#include "workarea/WorkAreaPainter.h"
#include "workarea/cWorkAreaGestures.h"

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/overlay.h>
#include <wx/scrolwin.h>

#include <functional>

class ovWorkArea : public wxScrolledWindow {
public:
    ovWorkArea();
    ovWorkArea(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
               cDocument* doc);
    ~ovWorkArea() override;

    cDocument* GetDocument() const { return document; }
    // Shows another document (null: nothing but the background).
    void SetDocument(cDocument* doc)
    {
        document = doc;
        gestures.document = doc;
        painter.document = doc;
    }
    // The drawing area of the last paint: x, y, width, height.
    const int64_t* GetClientRect64() const { return gestures.clientRect; }
    int64_t FlipY(double y) const { return gestures.FlipY(y); }
    void SetDragCoords(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
    // Forgets the drag feedback, so that nothing stale survives a resize.
    void ResetOverlay() { overlay.Reset(); }
    // Clears the remembered band, frame and handle boxes; nothing is drawn.
    void ResetOverlayColours() { gestures.ResetOverlayState(); }
    void SetWireframe(bool on) { painter.wireframe = on; }
    bool GetWireframe() const { return painter.wireframe; }
    // The shortcut handler that key presses go to; the frame installs it.
    void SetKeyHandler(std::function<void(int keyCode)> handler) { keyHandler = std::move(handler); }
    void HandleKey(int keyCode);

    cWorkAreaGestures gestures;
    cWorkAreaPainter painter;

private:
    void Init();
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnSize(wxSizeEvent& event);
    void ShowCursor(int which);

    cDocument* document = nullptr;
    wxBitmap backBuffer;
    wxOverlay overlay;
    std::function<void(int)> keyHandler;
    int cursorShown = -1;

    wxDECLARE_DYNAMIC_CLASS(ovWorkArea);
    wxDECLARE_EVENT_TABLE();
};
