// What the side panel of the main window shows: the rules of its refresh sequence, without a
// window. The panel keeps no state of its own; these functions read the document and the frame's
// values and write every control through a sink, which the frame turns into by-id calls and the
// tests record.
#pragma once

#include "document/cDocument.h"

#include <wx/string.h>
#include <array>
#include <cstdint>
#include <functional>
#include <map>

namespace orvane {

// Control ids of the side panel.
enum PanelId {
    PANEL_SIZE_BOX = 10032, PANEL_SIGNSIZE = 10033, PANEL_HEIGHT = 10034, PANEL_WIDTH = 10035,
    PANEL_ARTWORK_SIZE = 10036, PANEL_COLOUR_SIZE = 10037, PANEL_UNUSED_SIZE = 10038, PANEL_IMPORT = 10039,
    PANEL_MEASURE_BOX = 10040, PANEL_METRIC = 10042, PANEL_MEASURE_AXIS = 10043, PANEL_MEASURED_HEIGHT = 10044,
    PANEL_MEASURED_WIDTH = 10045, PANEL_MEASURE_MODE = 10046, PANEL_SCALE_MODE = 10047, PANEL_LOCK_SCALE = 10048,
    PANEL_JOG = 10049, PANEL_TILE_BOX = 10050, PANEL_TILES = 10051, PANEL_TILE_AXIS = 10052,
    PANEL_TILE_HEIGHT = 10053, PANEL_TILE_WIDTH = 10054, PANEL_TILE_MODE = 10055, PANEL_OFFSET_MODE = 10056,
    PANEL_LOCK_TILES = 10057, PANEL_CREATE_TILES = 10058, PANEL_CUTTER = 10059, PANEL_ROLL_LENGTH = 10060,
    PANEL_ROLL_WIDTH = 10061, PANEL_UNUSED_ROLL = 10062, PANEL_READ_CUTTER = 10063, PANEL_CUTTER_PICTURE = 10064,
    PANEL_UNITS = 10072,
};

// Everything one refresh writes. Each call names a control by id.
class PanelSink {
public:
    virtual ~PanelSink() = default;
    virtual void Label(int id, long textNumber) = 0;     // a language text
    virtual void Length(int id, double mm) = 0;          // a length in the display unit
    virtual void Text(int id, const wxString& text) = 0; // a text as it stands
    virtual void Enable(int id, bool on) = 0;
    virtual void Check(int id, bool on) = 0;             // check box, or radio button selected
    virtual void Tip(int id, long textNumber) = 0;
    virtual void Picture(int id, const wxString& name) = 0;
};

// The frame's values the panel shows.
struct PanelFrameState {
    double folieOffsetX = 0, folieOffsetY = 0;
    int32_t rotate90 = 0;
    uint8_t jogAllowed = 0;
    uint8_t mediaSizeReadable = 0;
};

// The media offset on the cutter's axes, X first, from the offset along the feed and across it
// ("FolieOffsetX", "FolieOffsetY"); given X and Y it gives along and across back. The tile group's
// X field holds the offset on the cutter's X axis, as it holds the tile size and as the cutter
// picture draws X: along the feed with "Rotate90" set, across it without.
inline std::array<double, 2> MediaOffsetAxes(double first, double second, bool rotate90)
{
    return rotate90 ? std::array<double, 2>{first, second} : std::array<double, 2>{second, first};
}

// The document's panel-mode bytes: the size group shows the colour size, the measure group the
// scale in percent, the tile group the media offset.
inline uint8_t& ScaleMode(cDocument& d) { return d.panelSizeMode; }
inline uint8_t& FolieOffsetMode(cDocument& d) { return d.panelChoice[0]; }

// The four steps of the refresh sequence, in this order.
void RefreshSizeFields(cDocument& doc, PanelSink& out);
void RefreshPanelValues(cDocument& doc, PanelSink& out);
void RefreshTileFields(cDocument& doc, const PanelFrameState& frame, PanelSink& out);
void ArrangeCutterBitmap(cDocument& doc, const PanelFrameState& frame, PanelSink& out);
void RefreshPanelSequence(cDocument& doc, const PanelFrameState& frame, PanelSink& out);
// The enabled state of the measure group.
void EnableMeasureGroup(cDocument& doc, bool on, PanelSink& out);
// Tool tips of the panel (the roll fields' tips come with the cutter picture).
void SetPanelTips(PanelSink& out);

// The panel's eight length fields as partner pairs: TAB moves between partners, Enter takes a pair.
// In order: size, measure or scale, tiles or media offset, media.
constexpr int kPanelFieldPairs[4][2] = {{PANEL_HEIGHT, PANEL_WIDTH},
                                        {PANEL_MEASURED_HEIGHT, PANEL_MEASURED_WIDTH},
                                        {PANEL_TILE_HEIGHT, PANEL_TILE_WIDTH},
                                        {PANEL_ROLL_LENGTH, PANEL_ROLL_WIDTH}};
// Whether the id is one of those fields, and the other field of its pair (0 for none).
bool IsPanelLengthField(int id);
int PanelPartner(int id);
// Where Tab (Shift+Tab when backwards) moves the keyboard from one of those fields: on to the next
// field in this order (the partner, then the pairs after it) that takes typing now, skipping the
// disabled ones; 0 past the last or before the first, where the keyboard leaves the panel for the
// work area.
int NextPanelField(int id, bool backwards, const std::function<bool(int)>& takesTyping);
// The text each of those fields shows for the values in use, as the refresh sequence writes it. A
// field holding other text was typed into and not yet entered.
std::map<int, wxString> PanelFieldTexts(cDocument& doc, const PanelFrameState& frame);

// Proportional typing: the partner field's length when one of a pair is typed. heightTyped tells
// which field the user typed in.
double SizePartner(const cDocument& doc, bool heightTyped, double typed);
double MeasuredPartner(const cDocument& doc, bool heightTyped, double typed);

// The drawing's size (width, height) once the panel takes what was typed: a size in the size group
// (the colour size in colour-size mode), a scale percentage, or a measured size.
std::array<double, 2> SizeAfterSizeFields(const cDocument& doc, double w, double h);
std::array<double, 2> SizeAfterPercent(const cDocument& doc, double percent);
std::array<double, 2> SizeAfterMeasure(const cDocument& doc, double mw, double mh);
// A drawing size the program takes: no side below 0 or beyond kMaxLengthMm, and not both 0 (a
// line has one side of 0).
bool IsDrawingSize(const std::array<double, 2>& size);

// A media offset typed into the side panel lies on the roll (the roll size in the document's axes,
// "RollSizeX" first): along the feed no further than what page feeds have left of the roll's length
// (fedAlong: how far they have moved the cutter's origin along it), across no further than its
// width. What the user is told of one past it, or empty; *along says which part it was.
wxString OffsetPastTheRoll(double along, double across, const float roll[2], bool rotate90, int unit, int decimals,
                           bool* alongPast, double fedAlong = 0);

}  // namespace orvane

