// The bits of the document's two interaction-mode words (cDocument::modeWord1 is mode0,
// modeWord2 is mode1). The tools set them; the work area's mouse gestures add and remove the
// gesture bits while a gesture runs.
#pragma once
#include <cstdint>

enum : uint64_t {
    // mode0. Its low byte is compared as a whole value: the primary tool, together with the two
    // tile-gesture bits 0x40 and 0x80.
    M0_SELECT = 0x1,
    M0_MEASURE = 0x2,
    M0_WEED = 0x4,
    M0_TILE_ONOFF = 0x8,
    M0_MARKS = 0x10,
    M0_ZOOM = 0x20,
    M0_NEW_SPLIT = 0x40,
    M0_BORDER_DRAG = 0x80,
    M0_ZOOM_IN = 0x100,
    M0_WEED_HORIZONTAL = 0x200,
    M0_WEED_VERTICAL = 0x400,
    M0_SELECTION_SHOWN = 0x800,
    M0_HANDLE_DRAG = 0x2000,
    M0_RUBBER_BAND = 0x8000,
    M0_WEED_DRAG = 0x20000,
    M0_SPECIAL = 0x40000,

    // mode1
    M1_SPLIT = 0x2,
    M1_SINGLE_SPLIT = 0x4,
    M1_OVERLAP = 0x8,
    M1_SNAP = 0x80,
    M1_WEED_TOOL = 0x100,
    M1_DETAILED = 0x200,
    M1_SHORT = 0x400,
    M1_INVERTED = 0x800,
    M1_WEED_RECT = 0x1000,
    M1_FREE_MARK = 0x2000,
    M1_HORIZONTAL_SPLIT = 0x4000,
    M1_WEED_HOVER = 0x8000,
    M1_TOGGLE_MARK = 0x10000,
    M1_DELETE_MARK = 0x20000,
    M1_MARKS_RIGHT = 0x40000,
};

// The special tool without the measure bit: the selecting tools of tool mode 6.
inline bool IsSpecialTool(uint64_t mode0) { return (mode0 & (M0_SPECIAL | M0_MEASURE)) == M0_SPECIAL; }
