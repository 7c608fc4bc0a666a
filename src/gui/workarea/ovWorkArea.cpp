#include "workarea/ovWorkArea.h"

#include <wx/dcbuffer.h>
#include <wx/dcgraph.h>

wxIMPLEMENT_DYNAMIC_CLASS(ovWorkArea, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(ovWorkArea, wxScrolledWindow)
    EVT_PAINT(ovWorkArea::OnPaint)
    EVT_ERASE_BACKGROUND(ovWorkArea::OnEraseBackground)
wxEND_EVENT_TABLE()

ovWorkArea::ovWorkArea()
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

ovWorkArea::ovWorkArea(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                       cDocument* doc)
    : document(doc)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, style);
}

ovWorkArea::~ovWorkArea() = default;

void ovWorkArea::OnEraseBackground(wxEraseEvent&) {}

void ovWorkArea::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    wxGCDC gdc(dc);
    wxSize s = GetClientSize();
    clientRect[0] = 0;
    clientRect[1] = 0;
    clientRect[2] = s.x;
    clientRect[3] = s.y;
    gdc.GradientFillLinear(wxRect(0, 0, s.x, s.y), wxColour(220, 220, 220), wxColour(240, 240, 240), wxSOUTH);
}
