// The scrolled drawing area of the cut preview. It keeps no job data: it paints its owner's
// points and frames through PaintPreview, and lets the user pan by dragging.
#pragma once

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/scrolwin.h>

class dlg_Preview;

class PreviewCanvas : public wxScrolled<wxWindow> {
public:
    PreviewCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                  dlg_Preview* owner);
    ~PreviewCanvas() override;

    void SetZoom(double z) { zoom = z; }
    double GetZoom() const { return zoom; }
    // Scroll area for the media at this zoom, scrolled to the media's bottom left.
    void ResetView();
    // Repaints only what differs between the two frames.
    void RefreshFrames(int64_t fromFrame, int64_t toFrame);
    bool IsDragging() const { return dragging != 0; }

private:
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnEraseBackground(wxEraseEvent& event) { (void)event; }
    void EndDrag();

    dlg_Preview* owner;
    wxBitmap knife;
    wxCursor openHand, closedHand;
    int32_t dragging = 0;
    wxPoint dragStart;
    wxPoint dragViewStart;
    double zoom = 1.0;

    wxDECLARE_EVENT_TABLE();
};
