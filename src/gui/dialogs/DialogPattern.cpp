#include "dialogs/DialogPattern.h"
#include "document/cDocument.h"

#include <wx/msgdlg.h>
#include <wx/window.h>

wxPoint StoreDialogPosition()
{
    wxWindow* panel = wxWindow::FindWindowById(10032);
    if (!panel)
        return wxPoint(0, 0);
    return panel->ClientToScreen(wxPoint(0, 0));
}

wxWindow* DialogParent(cDocument* doc)
{
    return doc ? dynamic_cast<wxWindow*>(doc->GetMainFrame()) : nullptr;
}

void ShowSettingsNotStored(wxWindow* parent)
{
    wxMessageBox("The settings could not be stored: \"config.xml\" in the program's data folder "
                 "is missing or cannot be written.",
                 "Settings not stored", wxOK | wxICON_ERROR, parent);
}
