/*
 * Maps key codes to action numbers by a linear search of a constant table, then sorts those
 * numbers into idle actions, tool modes and context tools by value alone. Key code 81, for
 * example, gives action 10, which ToolModeOfAction turns into mode 0. The tool-mode cycles are
 * separate from the table and keep their own positions.
 */
#include "window/KeyTable.h"

namespace orvane {

const KeyTableEntry kKeyTable[51] = {
    {"TAB", 9, 1},       {" ", 32, 2},         {"Ctrl+A", 65, 8},  {"BACKSPACE", 8, 9}, {"ESC", 27, 3},
    {"0", 48, 42},       {"1", 49, 43},        {"2", 50, 44},      {"3", 51, 45},       {"4", 52, 46},
    {"5", 53, 47},       {"6", 54, 48},        {"7", 55, 49},      {"8", 56, 50},       {"9", 57, 51},
    {"LEFT", 314, 4},    {"UP", 315, 5},       {"RIGHT", 316, 6},  {"DOWN", 317, 7},    {"q", 81, 10},
    {"w", 87, 11},       {"e", 69, 12},        {"r", 82, 13},      {"t", 84, 14},       {"y", 89, 15},
    {"u", 85, 16},       {"i", 73, 17},        {"o", 79, 18},      {"z", 90, 20},       {"x", 88, 21},
    {"c", 67, 22},       {"v", 86, 23},        {"b", 66, 24},      {"n", 78, 25},       {"m", 77, 26},
    {",", 44, 27},       {".", 46, 28},        {"-", 45, 29},      {"F1", 340, 30},     {"F2", 341, 31},
    {"F3", 342, 32},     {"F4", 343, 33},      {"F5", 344, 34},    {"F6", 345, 35},     {"F7", 346, 36},
    {"F8", 347, 37},     {"F9", 348, 38},      {"F10", 349, 39},   {"F11", 350, 40},    {"F12", 351, 41},
    {"", -1, -1},
};

int64_t LookupKeyAction(int64_t keyCode)
{
    // The search stops at the entry with key code -1, which therefore has to stay last. Modifiers
    // play no part: code 65 gives action 8 whether or not Ctrl is held.
    for (const KeyTableEntry* e = kKeyTable; e->keyCode != -1; ++e)
        if (e->keyCode == keyCode)
            return e->action;
    return -1;
}

bool IsIdleAction(int64_t action)
{
    switch (action) {
    case 3: case 4: case 5: case 6: case 7: case 18: case 19: case 39: case 41:
    case 45: case 47: case 48: case 49:
        return true;
    default:
        return false;
    }
}

int ToolModeOfAction(int64_t action)
{
    return action >= 10 && action <= 16 ? int(action - 10) : -1;
}

int ContextToolOfAction(int64_t action)
{
    return action >= 20 && action <= 29 ? int(action - 20) : -1;
}

int ToolModeCycle::Next()
{
    // Wrapping happens on the next call, not after the last mode, so pos may rest at count. The
    // count must be at least 1, because modes is read right after the wrap.
    if (pos >= count)
        pos = 0;
    return modes[pos++];
}

namespace {
// The cycles keep pointers to these arrays, not copies, and the lengths given in the constructor
// must match them.
const int kSpaceModes[] = {1, 5, 4};
const int kMeasureSpecialModes[] = {3, 6};
}  // namespace

ShortcutCycles::ShortcutCycles()
    : space(kSpaceModes, 3), shiftSpace(kMeasureSpecialModes, 2), backspace(kMeasureSpecialModes, 2)
{
}

}  // namespace orvane
