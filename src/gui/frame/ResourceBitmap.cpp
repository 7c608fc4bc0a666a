// Icons: PNG members of "res.pkg" under "gfx".
#include "document/cDocument.h"
#include "settings/cXmlStore.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/log.h>

wxBitmap cDocument::LoadResourceBitmap(const wxString& folder, const wxString& name)
{
    // Silences wx logging until return: a missing or unreadable icon yields only wxNullBitmap.
    wxLogNull quiet;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler());
    cXmlStore st;
    st.ZipOpen(cXmlStore::GetResourcesDir() + "/res.pkg", "*.png");
    wxString member = "gfx/";
    if (!folder.empty())
        member += folder + "/";
    // With an empty folder, "open.png" becomes "gfx/open.png".
    member += name;
    wxInputStream* in = st.ZipOpenMember(member);
    if (!in) {
        st.ZipClose();
        return wxNullBitmap;
    }
    // Decoded in full before the member is closed, because the image is read from that stream.
    wxImage image(*in, wxBITMAP_TYPE_PNG);
    st.ZipCloseMember();
    st.ZipClose();
    if (!image.IsOk())
        return wxNullBitmap;
    return wxBitmap(image, -1);
}
