// Reading back what a settings file holds.
#pragma once
#include "settings/cXmlStore.h"

#include <wx/xml/xml.h>

#include <string>
#include <vector>

namespace testenv {

// The names of the file's keys in file order; none when it cannot be loaded.
inline std::vector<std::string> KeyOrder(const wxString& path)
{
    std::vector<std::string> names;
    cXmlStore st;
    if (st.LoadFile(path))
        for (wxXmlNode* n = st.GetCursor(); n; n = n->GetNext())
            names.push_back(n->GetName().ToStdString());
    return names;
}

} // namespace testenv
