/*
 * Shows the cut job in a scrolled window and lets the user drag the view with the left button. The
 * owning dlg_Preview supplies the points, media size and current frame, while the canvas keeps the
 * zoom and the drag state. ResetView turns media size and zoom into the scroll area, so it has to
 * run again when either changes. RefreshFrames marks the part touched by a step between frames as
 * damaged; OnPaint then passes that part to PaintPreview, which draws through DcPainter.
 */
#include "dialogs/cut/PreviewCanvas.h"
#include "dialogs/cut/dlg_Preview.h"
#include "document/cDocument.h"

#include <wx/cursor.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/stattext.h>

#include <cmath>

wxBEGIN_EVENT_TABLE(PreviewCanvas, wxScrolled<wxWindow>)
    EVT_SIZE(PreviewCanvas::OnSize)
    EVT_PAINT(PreviewCanvas::OnPaint)
    EVT_MOUSE_EVENTS(PreviewCanvas::OnMouse)
    EVT_MOUSE_CAPTURE_LOST(PreviewCanvas::OnCaptureLost)
    EVT_ERASE_BACKGROUND(PreviewCanvas::OnEraseBackground)
wxEND_EVENT_TABLE()

namespace {

// Draws the preview's items on a device context with the preview's pens.
class DcPainter : public PreviewPainter {
public:
    // The bitmap and the device context are held by reference and must outlive the painter, which
    // OnPaint creates for a single paint.
    DcPainter(wxDC& dc, const wxBitmap& knife, wxStaticText* position)
        : dc(dc), knife(knife), position(position),
          job(wxColour(0, 0, 0), 1, wxPENSTYLE_SOLID), done(wxColour(0, 255, 0), 1, wxPENSTYLE_SOLID),
          move(wxColour(255, 0, 0), 1, wxPENSTYLE_DOT), arrow(wxColour(0, 127, 0), 1, wxPENSTYLE_SOLID)
    {
    }
    void Media(int x, int y, int w, int h) override
    {
        dc.SetPen(wxPen(wxColour(224, 224, 224), 4, wxPENSTYLE_SOLID));
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(x, y, w, h);
        // The media's pen is none of the cached ones, so forgetting the current pen forces the
        // next Line to select its own. Without this, a line could come out in the wide grey pen.
        current = nullptr;
    }
    void Line(PreviewPen pen, int x0, int y0, int x1, int y1) override
    {
        const wxPen* p = pen == PreviewPen::Job ? &job : pen == PreviewPen::Done ? &done : &move;
        // A job can hold long runs of lines in one pen, so the pen is selected only when it
        // changes. Any other method that sets a pen must update current as well.
        if (p != current) {
            dc.SetPen(*p);
            current = p;
        }
        dc.DrawLine(x0, y0, x1, y1);
    }
    void Arrow(const int xs[3], const int ys[3]) override
    {
        wxPoint pts[3] = {{xs[0], ys[0]}, {xs[1], ys[1]}, {xs[2], ys[2]}};
        dc.SetPen(arrow);
        // Recording the arrow pen makes the next Line select its own pen again.
        current = &arrow;
        dc.SetBrush(*wxGREEN_BRUSH);
        dc.DrawPolygon(3, pts, 0, 0, wxODDEVEN_RULE);
    }
    void Knife(int left, int top) override
    {
        if (knife.IsOk())
            dc.DrawBitmap(knife, left, top, true);
    }
    void Position(double x, double y) override
    {
        if (!position)
            return;
        wxString text = wxString::Format("Position: %0.2f , %0.2f", x, y);
        // Setting a label repaints the text control, so an unchanged position is left alone. For
        // 12.5 and 3 the label reads "Position: 12.50 , 3.00".
        if (position->GetLabel() != text)
            position->SetLabel(text);
    }

private:
    wxDC& dc;
    const wxBitmap& knife;
    wxStaticText* position;
    wxPen job, done, move, arrow;
    const wxPen* current = nullptr;
};

// 16 x 16 hand cursors: '#' black outline, '.' white inside, ' ' transparent.
const char* const kOpenHand[16] = {
    "       ##       ", "   ## #..###    ", "  #..##..#..#   ", "  #..##..#..# # ",
    "   #..#..#..##.#", "   #..#..#..#..#", " ## #.......#..#", "#..##..........#",
    "#...#.........# ", " #............# ", "  #...........# ", "  #..........#  ",
    "   #.........#  ", "    #........#  ", "     #......#   ", "     #......#   "};
const char* const kClosedHand[16] = {
    "                ", "                ", "                ", "                ",
    "    ## ## ##    ", "   #..#..#..##  ", "   #.........#.#", "    #..........#",
    "   ##.........# ", "  #...........# ", "  #...........# ", "  #..........#  ",
    "   #.........#  ", "    #........#  ", "     #......#   ", "     #......#   "};

// Builds a cursor from 16 rows, each of which must have 16 characters. The colour (1, 2, 3) marks
// transparent pixels; it cannot clash with the drawing, whose pixels are pure black or pure white.
// The hot spot lies at the middle, (8, 8).
wxCursor HandCursor(const char* const rows[16])
{
    wxImage img(16, 16);
    img.SetMaskColour(1, 2, 3);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            char c = rows[y][x];
            unsigned char v = c == '#' ? 0 : 255;
            if (c == ' ')
                img.SetRGB(x, y, 1, 2, 3);
            else
                img.SetRGB(x, y, v, v, v);
        }
    img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 8);
    img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 8);
    return wxCursor(img);
}

}  // namespace

PreviewCanvas::PreviewCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                             dlg_Preview* owner)
    : wxScrolled<wxWindow>(parent, id, pos, size, wxHSCROLL | wxVSCROLL, "panel"), owner(owner)
{
    (void)style;
    // Tells wxWidgets that OnPaint fills the whole background itself, so there is no separate
    // erase that would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    openHand = HandCursor(kOpenHand);
    closedHand = HandCursor(kClosedHand);
    if (owner && owner->GetDocument())
        knife = owner->GetDocument()->LoadResourceBitmap("", "knife.png");
    SetCursor(openHand);
}

PreviewCanvas::~PreviewCanvas()
{
    // A window must not be destroyed while it holds the mouse, which can happen if the preview
    // closes during a drag.
    if (HasCapture())
        ReleaseMouse();
}

void PreviewCanvas::ResetView()
{
    dragStart = wxPoint(0, 0);
    // The 7 is added in media units before zooming: a width of 100 at zoom 2 gives (100 + 7) * 2 =
    // 214 pixels.
    const int w = int((owner->GetMediaSizeX() + 7.0) * zoom);
    const int h = int((owner->GetMediaSizeY() + 7.0) * zoom);
    // One scroll unit is one pixel. ResetView and OnMouse rely on that when they pass pixel
    // distances to Scroll; with larger units a drag would move the view too far. The area is kept
    // at least 1 pixel in each direction.
    SetScrollbars(1, 1, std::max(w, 1), std::max(h, 1), 0, 0);
    // The origin's corner, unless the job lies elsewhere on the media (past earlier jobs): then
    // the view goes to the job.
    const wxSize area = GetVirtualSize(), client = GetClientSize();
    const PreviewViewStart start = PreviewViewOnJob(owner->GetPoints(), zoom, area.x, area.y, client.x, client.y);
    Scroll(int(start.x), int(start.y));
    Refresh();
}

void PreviewCanvas::RefreshFrames(int64_t fromFrame, int64_t toFrame)
{
    // Zoom, media size and virtual height must be filled as in OnPaint, or the rectangle would not
    // cover what is drawn there.
    PreviewPaintInput in;
    in.zoom = zoom;
    in.mediaX = owner->GetMediaSizeX();
    in.mediaY = owner->GetMediaSizeY();
    in.virtualHeight = GetVirtualSize().y;
    PixelRect r = PreviewChangedRect(owner->GetPoints(), in, fromFrame, toFrame);
    // A rectangle whose right edge lies left of its left edge is empty and names no area, so the
    // whole window is repainted.
    if (r.x1 < r.x0) {
        Refresh();
        return;
    }
    // The rectangle is in coordinates of the whole scroll area, while RefreshRect expects window
    // coordinates. The wxRect built from two points includes both corners.
    wxPoint a = CalcScrolledPosition(wxPoint(r.x0, r.y0));
    wxPoint b = CalcScrolledPosition(wxPoint(r.x1, r.y1));
    RefreshRect(wxRect(a, b), false);
}

void PreviewCanvas::OnSize(wxSizeEvent& event)
{
    Refresh();
    // Skipping lets the scrolled window's own size handling run, which adjusts the scrollbars.
    event.Skip();
}

void PreviewCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // Shifts the origin by the scroll position, so the painter can draw in coordinates of the
    // whole scroll area.
    DoPrepareDC(dc);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.Clear();
    PreviewPaintInput in;
    in.zoom = zoom;
    in.mediaX = owner->GetMediaSizeX();
    in.mediaY = owner->GetMediaSizeY();
    in.virtualHeight = GetVirtualSize().y;
    in.frameIndex = owner->GetFrameIndex();
    in.showDirections = owner->GetShowDirections();
    // Only the damaged part is drawn; the job's items outside it are skipped.
    wxRect box = GetUpdateRegion().GetBox();
    // The damaged box is in window coordinates and the items are not. With the view scrolled down
    // by 100 pixels, a box covering rows 0 to 49 becomes rows 100 to 149.
    wxPoint a = CalcUnscrolledPosition(box.GetTopLeft());
    wxPoint b = CalcUnscrolledPosition(box.GetBottomRight());
    in.clip = PixelRect{a.x, a.y, b.x, b.y};
    DcPainter painter(dc, knife, owner->GetPositionText());
    PaintPreview(owner->GetPoints(), in, painter);
}

void PreviewCanvas::OnMouse(wxMouseEvent& event)
{
    if (!dragging)
        SetCursor(event.Leaving() ? wxCursor(wxCURSOR_ARROW) : openHand);
    // The view start is remembered with the mouse position, and the capture keeps events coming
    // when the mouse leaves the window during the drag.
    if (event.LeftDown() && !dragging) {
        dragging = 1;
        dragStart = event.GetPosition();
        dragViewStart = GetViewStart();
        if (!HasCapture())
            CaptureMouse();
    }
    // Each move is measured from the start of the drag, not from the last event, so no error
    // builds up. With a view start of 200, a press at x 50 and the mouse now at 80, the view goes
    // to 200 - 30 = 170 and the content moves 30 pixels right.
    if (dragging && (event.Dragging() || event.LeftDown())) {
        SetCursor(closedHand);
        wxPoint p = event.GetPosition();
        // The content follows the mouse.
        Scroll(dragViewStart.x - (p.x - dragStart.x), dragViewStart.y - (p.y - dragStart.y));
    }
    if (event.LeftUp() && dragging) {
        EndDrag();
        SetCursor(openHand);
    }
    // Wheel and the other buttons keep their usual meaning.
    event.Skip();
}

void PreviewCanvas::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone when this event arrives, so only the drag state is cleared and
    // ReleaseMouse must not be called.
    dragging = 0;
    SetCursor(openHand);
}

void PreviewCanvas::EndDrag()
{
    dragging = 0;
    // wxWidgets requires a window to hold the capture before it releases it, hence the test.
    if (HasCapture())
        ReleaseMouse();
}
