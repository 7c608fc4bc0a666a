// The colour bar at the right of the main frame: a vertical tool bar with one button per colour.
// The frame fills it and handles its tools.
#pragma once

#include <wx/aui/auibar.h>

class ColorToolBar : public wxAuiToolBar {
public:
    ColorToolBar() = default;
    ColorToolBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style, int buttonSize)
        : wxAuiToolBar(parent, id, pos, size, style), buttonSize(buttonSize)
    {
    }
    int GetButtonSize() const { return buttonSize; }

private:
    int buttonSize = 42;

    wxDECLARE_DYNAMIC_CLASS(ColorToolBar);
};

// The swatch of a colour button: the overlay image with the 24 x 24 pixels from (4, 4) in the
// colour (red in the low byte), and for a second-colour entry a diagonal stroke. An overlay too
// small to hold the swatch is used as it is.
class wxImage;
wxImage MakeColourSwatch(const wxImage& overlay, uint64_t colour, bool secondColour);
