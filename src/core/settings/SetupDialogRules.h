// The rules of the tiling, size-and-scale, sign-size, job-information, preferences and TCP/IP
// dialogs that need no window. Lengths are millimetres unless a name says otherwise.
#pragma once

#include <wx/string.h>
#include <cstdint>
#include <optional>
#include <utility>

namespace setup {

// Display decimals of a unit (0 mm, 1 cm, 2 inch): the same everywhere in the program.
int DisplayDecimals(int unit);
// Millimetres per display unit.
double UnitMillimetres(int unit);
// A length as a field shows it: converted to the unit and rounded half away from zero to its
// decimals, then given back in millimetres. Not finite gives 0.
double RoundToDisplay(double mm, int unit);

// ---- tiling ----
struct TilingValues {
    float segmSize[2] = {0, 0};
    float overlap[2] = {0, 0};
    double weedFrame = 0;
    double tempWeedFrame = 0;
    double mountingFrame = 0;
    bool useMountingFrame = false;
    bool useSignModules = false;
    bool lockedTilesize = false;
};
// Distances of 0 or below are stored as 0; the temporary weed-frame distance never exceeds the
// weed-frame distance.
void NormaliseTiling(TilingValues& v);
// 0 when the values can be applied, else the index of the first refused field: 1 tile width,
// 2 tile height (a tile size must be more than 0), 3 x overlap, 4 y overlap (not below 0, and
// less than the tile).
int CheckTiling(const TilingValues& v);
// The tiles are made anew on OK: the artwork needs more than one tile, or what the tiles are made
// of (their size, overlap or mounting frame) changed, so the tiles held since the dialog opened no
// longer match it. Otherwise those tiles, with any the user split or switched, stay.
bool TilesNeedRebuild(float artW, float artH, const TilingValues& opened, const TilingValues& taken);
// The language texts over the tile dialog's two columns, X then Y: the length along the feed and
// the width across the roll lie on X and Y with Rotate90 set, on Y and X with it clear (85 length,
// 86 width); each is followed by its axis, as the cut preview names them.
std::pair<long, long> TileColumnTexts(bool rotate90);

// ---- size and scale ----
// The four coupled entries of the size-and-scale dialog. Typing into one field gives the values
// the others show; the field being typed into is never rewritten.
class MetricModel {
public:
    // w, h: the selection's size; natural: the artwork's natural width; artwork: its width now.
    MetricModel(double w, double h, double natural, double artwork, bool selectionMode, int unit);
    void TypeWidth(double nw);
    void TypeHeight(double nh);
    void TypeSelectionPercent(double p);
    void TypeNaturalPercent(double p);

    double width() const { return nw; }
    double height() const { return nh; }
    double selectionPercent() const { return selPercent; }
    double naturalPercent() const { return natPercent; }
    double naturalToArtwork() const { return ratio; }
    // Texts of the percentage fields ("%.1f").
    static wxString FormatPercent(double p);

private:
    void UpdatePercents(bool writeSelection, bool writeNatural);
    void KeepAspect(bool fromWidth);
    double w, h, N, A, ratio;
    bool selection;
    int unit;
    double nw = 0, nh = 0, selPercent = 0, natPercent = 0;
};
// The factor the artwork is scaled by on OK: new width / selection width, 1 when either is 0 or
// the result is not a finite number above 0.
double ScaleFactor(double newWidth, double oldWidth);

// ---- sign size ----
// The partner of an edited size field when the proportions are kept: a width gives a height
// (divide) and a height a width. Ratios of 0 or not finite couple by 0.1, as a flat drawing does.
double PartnerSize(double value, double ratio, bool divide);
// The natural size of a file range in points.
void NaturalSize(const float fileRange[4], float out[2]);

// ---- job information ----
// The job number the dialog shows when it opens: one more when the second job text is empty.
int64_t JobNumberOnOpen(int64_t stored, const wxString& jobText2);
// The leading decimal digits of a text, 0 without any.
int64_t ParseJobNumber(const wxString& text);

// ---- preferences ----
enum : uint64_t {
    IMPORT_ROTATE90 = 0x1,
    IMPORT_MIRROR = 0x2,
    IMPORT_WIREFRAME = 0x4,
    IMPORT_OPEN_FOLDER_AS_IMPORT = 0x8,
};
// Sets or clears one bit and keeps every other.
uint64_t WithImportBit(uint64_t flags, uint64_t bit, bool on);

// ---- TCP/IP address ----
// An IPv4 or IPv6 address or a host name (letters, digits, "-" and "." in labels of 1 to 63
// characters, no blanks). The text is taken as typed: blanks around it are refused, not trimmed.
bool IsValidHost(const wxString& host);
// A port number 1 to 65535, digits only.
bool IsValidPort(const wxString& port);

} // namespace setup
