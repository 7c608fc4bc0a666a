// The colour bar's rules: how many colour buttons fit, which colour entry each shows, scrolling,
// and how a click or the keyboard's colour cycle changes the active colours. Every colour index
// these produce lies below the document's colour count.
#pragma once

#include <cstdint>

class cDocument;

namespace orvane {

constexpr int kColourButtonFirst = 13800;
// The event table dispatches this many colour buttons; a taller bar shows no more.
constexpr int kMaxColourButtons = 32;
constexpr int kColourButtonSize = 42;

// Rows of colour buttons in a bar of this client height: (height - 189) / 42, truncated toward
// zero (negative for a bar lower than 148 pixels), and never more than the buttons dispatched.
int ColourBarRows(int clientHeight);

struct ColourBarLayout {
    int buttons = 0;        // colour buttons shown
    bool scrolling = false; // the two scroll tools are present
    int first = 0;          // colour entry on the top button
};

// count colours in rows rows, first the wanted top entry; first is kept so that every shown
// button's entry is below count.
ColourBarLayout LayoutColourBar(int count, int rows, int first);

// The top entry after a scroll tool: up one row, or down one row while more colours follow.
int ScrollColourBar(int first, bool down, int count, int rows);

// A click on colour button `button` with the bar's top entry first. Exactly one of shift and
// control adds or removes that colour; otherwise it becomes the only active colour. Returns the
// entry index it changed, or -1 when the button shows no colour.
int ApplyColourClick(cDocument& doc, int button, int first, bool shift, bool control);

// One step of the keyboard's colour cycle: colour 0 alone, colour 1 alone, ..., all colours, and
// again from colour 0. index is the cycle's position.
void ColourCycleStep(cDocument& doc, int64_t& index);

// What a click on a colour button does to the drawing: the tiles and weed lines of the combination
// left are remembered, the colours change (ApplyColourClick), and the new combination's come back
// (or are laid out). Returns what ApplyColourClick returned.
int SwitchColours(cDocument& doc, int button, int first, bool shift, bool control);

// The keyboard's colour cycle (Ctrl+Space) with the same remembering as a click.
void CycleColours(cDocument& doc, int64_t& index);

}  // namespace orvane
