// The seven tool modes and their context tools without a window: which tools each mode's
// context bar holds, which mode words a mode or a radio tool sets, and the artwork turns that
// the one-shot tools run.
#pragma once
#include "document/cDocument.h"

#include <cstdint>
#include <vector>

namespace toolmodes {

constexpr int kModeCount = 7;
constexpr int kFirstContextId = 12500;
constexpr int kMarkSizeFieldId = 12508;

// One entry of a context bar: a tool (icon set) or a separator (icon null).
struct ContextTool {
    const char* icon;
    const char* folder;
    long text;       // numbered language text of the tool tip
    bool radio;
};

// The icon folder naming the mode's bar ("variousbar" ... "specialbar"); empty above 6.
const char* BarFolder(int mode);
// The entries of the mode's bar in order, separators included; empty above 6. Tool k is the
// k-th entry that is not a separator; the "regmarkbar" also ends with the mark-size field.
const std::vector<ContextTool>& ContextTools(int mode);
// Number of tools (k indices) of a mode.
int ToolCount(int mode);
bool HasMarkSizeField(int mode);

// Mode words set when a mode is selected.
struct ModeBits {
    uint64_t mode0, mode1;
    bool deselect;
};
ModeBits SelectorBits(int mode);
// Selecting a mode: the selection state reset, both words cleared and the mode's bits set.
void SelectMode(cDocument* doc, int mode);

// Radio tools: true when tool k of the mode is one (then it was started, when a drawing is
// loaded: mode words and weed-line modes set).
bool IsRadioTool(int mode, int k);
bool StartRadioTool(cDocument* doc, int mode, int k);

// The width of the enabled artwork (and the marks that count with FitArea) when it is turned by
// the given angle, without turning it.
double WidthAtAngle(const cDocument* doc, double degrees);
// The turn of the least width among 0..179 whole degrees; ties go to the later angle.
int LeastWidthAngle(const cDocument* doc);
// Turns the artwork to the angle of least width in one step (rotate90 1: that angle; 0: a
// further 90 degrees; other values: nothing but the closing steps). The marks and the weed lines of
// every colour combination turn with the artwork.
void AutoRotate(cDocument* doc, int32_t rotate90);
// Turns the artwork, the marks and every combination's weed lines back to 0 degrees.
void RotateBackToZero(cDocument* doc);
// Deletes every weed line of the document.
void DeleteAllWeedLines(cDocument* doc);

} // namespace toolmodes
