/*
 * Searches the docks of the last layout for a pane by name and answers with its dock's height.
 */
#include "frame/FrameAuiManager.h"

int cFrameAuiManager::DockHeight(const wxString& paneName) const
{
    for (size_t d = 0; d < m_docks.GetCount(); ++d) {
        const wxAuiDockInfo& dock = m_docks.Item(d);
        for (size_t p = 0; p < dock.panes.GetCount(); ++p)
            if (dock.panes.Item(p) && dock.panes.Item(p)->name == paneName)
                return dock.rect.height;
    }
    return 0;
}
