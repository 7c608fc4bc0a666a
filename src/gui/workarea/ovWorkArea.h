// The drawing canvas of the main window.
#pragma once

#include "document/cDocument.h"

#include <wx/scrolwin.h>

class ovWorkArea : public wxScrolledWindow {
public:
    ovWorkArea();
    ovWorkArea(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
               cDocument* doc);
    ~ovWorkArea() override;

    cDocument* GetDocument() const { return document; }
    // The drawing area of the last paint: x, y, width, height.
    const int64_t* GetClientRect64() const { return clientRect; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    cDocument* document = nullptr;
    int64_t clientRect[4] = {0, 0, 0, 0};

    wxDECLARE_DYNAMIC_CLASS(ovWorkArea);
    wxDECLARE_EVENT_TABLE();
};
