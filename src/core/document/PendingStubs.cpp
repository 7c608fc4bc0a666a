// Temporary minimal bodies of operations whose full versions live in other areas of the model.
// Each area removes its entries here when it lands its own implementation.
#include "document/cDocument.h"
#include "document/ListOps.h"
#include <wx/filefn.h>

int cDocument::RefreshTileLayouts(int) { return 1; }
void cDocument::ResetColourSelection() {}
int cDocument::OpenFile(const wxString& path)
{
    if (path.empty() || !wxFileExists(path))
        return 0;
    fileName = path;
    return 0;
}
int cDocument::OpenOrImport(bool, bool) { return 1; }
