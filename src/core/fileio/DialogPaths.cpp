#include "fileio/DialogPaths.h"

#include <wx/filefn.h>
#include <wx/filename.h>

namespace orvane {

DialogStart DialogStartFor(const wxString& stored)
{
    DialogStart start;
    if (stored.empty())
        return start;
    wxString path = stored;
    if (path == "~" || path.StartsWith("~/"))
        path = wxFileName::GetHomeDir() + path.Mid(1);
    wxFileName fn(path);
    fn.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    const wxString full = fn.GetFullPath();
    if (wxDirExists(full)) {
        start.folder = wxFileName::DirName(full).GetPath();
        if (start.folder.empty())
            start.folder = "/";
        return start;
    }
    if (wxFileExists(full))
        start.name = fn.GetFullName();
    // A folder moved or removed since: the dialog starts in what is left of the path.
    wxFileName dir = wxFileName::DirName(fn.GetPath());
    while (dir.GetDirCount() > 0 && !dir.DirExists())
        dir.RemoveLastDir();
    start.folder = dir.GetPath();
    if (start.folder.empty())
        start.folder = "/";
    return start;
}

wxString DrawingFilePath(const wxString& typed)
{
    return typed.Lower().EndsWith(".ov") ? typed : typed + ".ov";
}

}  // namespace orvane
