// The keyboard shortcuts of the main window: one constant table from key codes to action numbers,
// and the tool-mode cycles of the space and backspace keys.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvane {

struct KeyTableEntry {
    char name[16];   // shown to people, not used for matching
    int64_t keyCode; // the toolkit's key code; letters upper case
    int64_t action;  // 1 to 51
};

// The 50 shortcuts in table order, followed by an end entry (key code -1).
extern const KeyTableEntry kKeyTable[51];

// The action of a key code, -1 when the table has none.
int64_t LookupKeyAction(int64_t keyCode);

// Actions that do nothing.
bool IsIdleAction(int64_t action);

// The tool mode a key selects directly (actions 10 to 16: modes 0 to 6), -1 for other actions.
int ToolModeOfAction(int64_t action);
// The context tool a key runs (actions 20 to 29: tools 0 to 9), -1 for other actions.
int ContextToolOfAction(int64_t action);

// A cycle through tool modes: each call gives the next mode, starting again after the last.
class ToolModeCycle {
public:
    ToolModeCycle(const int* modes, size_t count) : modes(modes), count(count) {}
    int Next();
    void Reset() { pos = 0; }
private:
    const int* modes;
    size_t count;
    size_t pos = 0;
};

// The three cycles: space (tiles, marks, weed lines), shift+space and backspace (measure,
// special), each with a position of its own.
struct ShortcutCycles {
    ShortcutCycles();
    ToolModeCycle space;
    ToolModeCycle shiftSpace;
    ToolModeCycle backspace;
};

}  // namespace orvane
