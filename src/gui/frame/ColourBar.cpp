// The colour bar's content and its tools: which colours are cut.
#include "frame/ColorToolBar.h"
#include "frame/cGui.h"
#include "frame/FrameAuiManager.h"
#include "cutting/cSegments.h"
#include "window/ColourBarModel.h"
#include "window/PanelModel.h"

#include <wx/image.h>

#include <algorithm>

// Supplies the class information declared in the header; it creates objects through the default
// constructor, which must therefore stay.
wxIMPLEMENT_DYNAMIC_CLASS(ColorToolBar, wxAuiToolBar);

using namespace orvane;

wxImage MakeColourSwatch(const wxImage& overlay, uint64_t colour, bool secondColour)
{
    // Without a usable overlay a black 32 x 32 image takes its place, large enough to pass the
    // size test below.
    wxImage img = overlay.IsOk() ? overlay.Copy() : wxImage(32, 32);
    // The swatch covers 4 to 27 both ways, but the stroke's top row reaches x = 28, hence a width
    // of 29 and a height of 28.
    if (img.GetWidth() < 29 || img.GetHeight() < 28)
        return img;
    // For example, 0xff8040 gives r = 64, g = 128 and b = 255.
    unsigned char r = colour & 0xff, g = (colour >> 8) & 0xff, b = (colour >> 16) & 0xff;
    img.SetRGB(wxRect(4, 4, 24, 24), r, g, b);
    // SetRGB leaves the alpha channel alone, so transparent overlay pixels would hide the colour
    // without this.
    if (img.HasAlpha())
        for (int y = 4; y < 28; ++y)
            for (int x = 4; x < 28; ++x)
                img.SetAlpha(x, y, 255);
    if (secondColour) {
        // The stroke is black, and white only on pure black, where it would vanish.
        unsigned char s = (r == 0 && g == 0 && b == 0) ? 255 : 0;
        // Each row is three pixels wide and one further left than the row above: the top row
        // covers x = 26 to 28, the last one 3 to 5.
        for (int k = 0; k < 24; ++k)
            for (int x = 28 - k - 2; x <= 28 - k; ++x)
                img.SetRGB(x, 4 + k, s, s, s);
    }
    return img;
}

// Without a loaded drawing the tools stay as they are and only the two toggles are brought up to
// date.
void cGui::BuildColorBar()
{
    ColorToolBar* bar = colorToolBar;
    if (!bar)
        return;
    if (doc->IsLoaded()) {
        bar->ClearTools();
        bar->AddTool(ID_FITAREA, wxString(), doc->LoadResourceBitmap(wxString(), "snaptoobj.png"),
                     doc->GetText(169), wxITEM_CHECK);
        bar->AddTool(ID_SHOWFILL, wxString(), doc->LoadResourceBitmap(wxString(), "showfill.png"),
                     doc->GetText(170), wxITEM_CHECK);
        bar->AddTool(ID_ALLCOLOURS, wxString(), doc->LoadResourceBitmap(wxString(), "showallcolors.png"),
                     doc->GetText(171), wxITEM_NORMAL);
        int rows = ColourBarRows(ColourBarRoom());
        // Kept for OnColorBarScroll, which must step by the same number of rows the bar was built
        // with.
        doc->colourRows = rows;
        int count = doc->GetColourCount();
        ColourBarLayout l = LayoutColourBar(count, rows, colorBarFirstRow);
        // The layout may answer with another first entry than it was given; clicks and scrolling
        // count from the one stored here.
        colorBarFirstRow = l.first;
        if (l.scrolling)
            bar->AddTool(ID_COLOUR_UP, wxString(), doc->LoadResourceBitmap(wxString(), "jog_up.png"), wxString());
        wxBitmap overlayBitmap = doc->LoadResourceBitmap(wxString(), "colorbuttonoverlay.png");
        wxImage overlay = overlayBitmap.IsOk() ? overlayBitmap.ConvertToImage() : wxImage();
        // Ids number the places on the bar, not the colours: with a first entry of 5, place 2
        // shows entry 7.
        for (int i = 0; i < l.buttons; ++i) {
            const ColourEntry* e = doc->GetColourEntry(l.first + i);
            wxImage swatch = MakeColourSwatch(overlay, e->colour, (e->flags & 8) != 0);
            bar->AddTool(ID_COLOUR_BUTTON + i, wxString(), wxBitmap(swatch, -1), wxString(), wxITEM_CHECK);
        }
        if (l.scrolling)
            bar->AddTool(ID_COLOUR_DOWN, wxString(), doc->LoadResourceBitmap(wxString(), "jog_down.png"), wxString());
        // Bit 1 of an entry's flags is its pressed state. The tools must have been added before
        // they can be toggled.
        for (int i = 0; i < l.buttons; ++i)
            bar->ToggleTool(ID_COLOUR_BUTTON + i, (doc->GetColourEntry(l.first + i)->flags & 1) != 0);
    }
    bar->ToggleTool(ID_FITAREA, doc->GetFitArea() != 0);
    // The button stands for the fills, so it is pressed when the wireframe is off.
    bar->ToggleTool(ID_SHOWFILL, showWireframe == 0);
    bar->Realize();
    bar->Refresh();
}

int cGui::ColourBarRoom() const
{
    // The bar shrinks to its tools when it is laid out; the room it has is its dock's.
    auto* manager = dynamic_cast<cFrameAuiManager*>(auiManager);
    const int dock = manager ? manager->DockHeight("color") : 0;
    const int own = colorToolBar ? colorToolBar->GetClientSize().y : 0;
    // With a dock of 600 and a bar shrunk to 420 the room is 600; an undocked pane gives 0 and the
    // bar's own height counts.
    return std::max(dock, own);
}

void cGui::OnColorBarScroll(wxCommandEvent& event)
{
    // Any id other than ID_COLOUR_DOWN scrolls up.
    colorBarFirstRow = ScrollColourBar(colorBarFirstRow, event.GetId() == ID_COLOUR_DOWN, doc->GetColourCount(),
                                       doc->colourRows);
    BuildColorBar();
    if (workArea)
        workArea->SetFocus();
}

void cGui::OnColorButton(wxCommandEvent& event)
{
    int button = event.GetId() - ID_COLOUR_BUTTON;
    if (!doc->IsLoaded() || button < 0) {
        BuildColorBar();
        return;
    }
    doc->SetBusy(true);
    refreshSuppressed = 1;
    // True when exactly one of Shift and Control is held. Both together count as no toggle, like a
    // plain click, and then the loop below leaves only the clicked button pressed.
    bool toggle = (shiftHeld != 0) != (controlHeld != 0);
    SwitchColours(*doc, button, colorBarFirstRow, shiftHeld != 0, controlHeld != 0);
    if (!toggle && colorToolBar) {
        for (int i = 0; i < kMaxColourButtons; ++i)
            if (colorToolBar->FindTool(ID_COLOUR_BUTTON + i))
                colorToolBar->ToggleTool(ID_COLOUR_BUTTON + i, i == button);
        colorToolBar->Refresh();
    }
    EnablePanelControls(false);
    RefreshSizeFields();
    doc->SetBusy(false);
    // Lowered before RefreshAll, so the full refresh comes once the new state is complete.
    refreshSuppressed = 0;
    RefreshAll();
}

void cGui::OnColorButtonsReset(wxCommandEvent&)
{
    if (!doc->IsLoaded())
        return;
    doc->ShowAllColours();
    if (colorToolBar) {
        for (int i = 0; i < kMaxColourButtons; ++i)
            if (colorToolBar->FindTool(ID_COLOUR_BUTTON + i))
                colorToolBar->ToggleTool(ID_COLOUR_BUTTON + i, true);
        colorToolBar->Refresh();
    }
    doc->ResetSelectionState();
    RefreshSizeFields();
    RefreshAll();
}

void cGui::OnFitAreaToggle(wxCommandEvent&)
{
    // The tool does what F8 does: the tiles of every combination stay while the area they cover stays.
    const uint8_t on = colorToolBar && colorToolBar->GetToolToggled(ID_FITAREA) ? 1 : 0;
    // ToggleFitArea can only flip the state, so it is called just when the document differs from
    // the button.
    if (doc->GetFitArea() != on)
        doc->ToggleFitArea();
    RefreshPanel();
    RefreshAll();
}

void cGui::OnWireframeToggle(wxCommandEvent&)
{
    // The click has already flipped the tool, so its state is the new one.
    showWireframe = colorToolBar && colorToolBar->GetToolToggled(ID_SHOWFILL) ? 0 : 1;
    RefreshAll();
}

void cGui::SetWireframe(bool on)
{
    showWireframe = on ? 1 : 0;
    // The work area turns a recoloured drawing to outlines as it paints: the button must not go on
    // showing the fills.
    if (colorToolBar && colorToolBar->FindTool(ID_SHOWFILL) && colorToolBar->GetToolToggled(ID_SHOWFILL) == on) {
        // Reached only when the button contradicts the mode, so painting does not set off a
        // refresh each time.
        colorToolBar->ToggleTool(ID_SHOWFILL, !on);
        colorToolBar->Refresh();
    }
}

void cGui::ToggleWireframe()
{
    showWireframe = showWireframe ? 0 : 1;
    if (colorToolBar) {
        colorToolBar->ToggleTool(ID_SHOWFILL, showWireframe == 0);
        colorToolBar->Refresh();
    }
}

void cGui::ResetPanelToggles()
{
    doc->sizeIsColourSize = 0;
    ScaleMode(*doc) = 0;
    FolieOffsetMode(*doc) = 0;
    doc->panelChoice[1] = 0;
    if (colorToolBar) {
        // These two settings are not reset; the buttons are only matched to them again.
        colorToolBar->ToggleTool(ID_FITAREA, doc->GetFitArea() != 0);
        colorToolBar->ToggleTool(ID_SHOWFILL, showWireframe == 0);
        colorToolBar->Realize();
    }
    RefreshPanel();
}
