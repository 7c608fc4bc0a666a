// Paths the file dialogs start from and the name a drawing is saved under.
#pragma once
#include <wx/string.h>

namespace orvane {

// Where a file dialog starts: a folder, and a file name apart from it (the toolkit takes the two
// separately and refuses a name that holds a folder).
struct DialogStart {
    wxString folder;
    wxString name;
};

// The folder a file dialog starts in for a stored path (the file last chosen, or a folder): the
// path's folder, or the nearest folder above it that still exists; empty for an empty path.
wxString DialogFolderFor(const wxString& stored);

// The file a drawing typed as this name is written to: the name with our ending, added unless
// the name has it (in any case).
wxString DrawingFilePath(const wxString& typed);

}  // namespace orvane
