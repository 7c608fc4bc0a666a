// The main window's menu bar as data: which menus and items it holds for the recent files and
// the configured cutter. The frame builds the toolkit's menus from it.
#pragma once

#include <wx/string.h>
#include <functional>
#include <vector>

namespace orvane {

struct MenuItemSpec {
    int id = 0;              // 0: a separator line
    wxString caption;        // empty for the toolkit's stock caption of the id
};

struct MenuSpec {
    wxString title;
    std::vector<MenuItemSpec> items;
};

struct MenuInputs {
    wxString recentFiles[5];
    wxString plotterName;
    wxString manufacturer;
    // Asked only when needed: the driver definition's "SagaContourcut" and "KaxingContourcut".
    std::function<bool()> sagaContourCut;
    std::function<bool()> kaxingContourCut;
    // Asked only when needed: the driver definition switches on a mark reading of its brand (the
    // cutter searches the printed marks itself; see cPlotter::ReadsBrandMarks).
    std::function<bool()> brandMarkReading;
};

// A name shown in a menu as it is: "&" stays a character, control characters become blanks
// (a tab would start an accelerator).
wxString MenuLabelText(const wxString& name);

// The plotter name contains the text, case ignored.
bool NameContains(const wxString& name, const wxString& text);

std::vector<MenuSpec> BuildMenuModel(const MenuInputs& in, const std::function<wxString(long)>& text);

// The filters the Open command offers: every drawing the program reads first, then each format
// on its own.
wxString OpenFileWildcard();
// The file pattern of an ending in any case: "eps" gives "*.[eE][pP][sS]".
wxString AnyCasePattern(const wxString& ending);

}  // namespace orvane
