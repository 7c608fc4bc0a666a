// The frame's pane manager, which also tells how much room a docked pane's dock has: a tool bar
// pane is only as large as its tools, while its dock may be larger.
#pragma once

#include <wx/aui/framemanager.h>

class cFrameAuiManager : public wxAuiManager {
public:
    using wxAuiManager::wxAuiManager;
    // The height of the dock holding the named pane, as the last layout made it; 0 when the pane
    // is not docked or no layout ran yet.
    int DockHeight(const wxString& paneName) const;
};
