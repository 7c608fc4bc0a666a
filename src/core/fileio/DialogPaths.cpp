#include "fileio/DialogPaths.h"

#include <wx/filefn.h>
#include <wx/filename.h>

namespace orvane {

wxString DialogFolderFor(const wxString& stored)
{
    if (stored.empty())
        return wxString();
    wxString path = stored;
    if (path == "~" || path.StartsWith("~/"))
        path = wxFileName::GetHomeDir() + path.Mid(1);
    wxFileName fn(path);
    fn.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    // A folder moved or removed since: the dialog starts in what is left of the path.
    wxFileName dir = wxDirExists(fn.GetFullPath()) ? wxFileName::DirName(fn.GetFullPath()) : wxFileName::DirName(fn.GetPath());
    while (dir.GetDirCount() > 0 && !dir.DirExists())
        dir.RemoveLastDir();
    const wxString folder = dir.GetPath();
    return folder.empty() ? wxString("/") : folder;
}

wxString DrawingFilePath(const wxString& typed)
{
    return typed.Lower().EndsWith(".ov") ? typed : typed + ".ov";
}

}  // namespace orvane
