// libFuzzer target of the settings store: any bytes as "config.xml", every getter on every key
// found, the text lookup by id and a walk over the element tree with the cursor stack.
#include "settings/cXmlStore.h"

#include <wx/init.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
std::string g_path;

// Takes the names at the cursor's level, reads the values under them, then calls itself for each
// child it can enter. Each push has its pop, so the caller gets its cursor position back.
void ReadEverything(cXmlStore& st, int depth)
{
    std::vector<wxString> keys;
    // At most 64 names a level are kept, repeated ones included, which bounds both the reads and
    // the descent.
    for (wxXmlNode* n = st.GetCursor(); n && keys.size() < 64; n = n->GetNext())
        keys.push_back(n->GetName());
    for (const wxString& k : keys) {
        wxString s;
        char buf[16];
        bool b = false;
        uint8_t b8 = 0;
        int32_t i = 0;
        uint32_t u = 0;
        int64_t l = 0;
        uint64_t ul = 0;
        double d = 0;
        float f = 0;
        st.GetString(k, &s);
        st.GetCString(k, buf, sizeof buf);
        st.GetBool(k, &b);
        st.GetBool(k, &b8);
        st.GetInt(k, &i);
        st.GetUInt(k, &u);
        st.GetLong(k, &l);
        st.GetULong(k, &ul);
        st.GetDouble(k, &d);
        st.GetFloat(k, &f);
        st.GetDefaultAttribute(k);
    }
    for (long id = 0; id < 8; ++id) {
        wxString t;
        st.GetTextById(id, &t);
    }
    // Depths 0 to 4 go down, so depth 5 still reads its values but is the last: six levels at
    // most.
    if (depth > 4)
        return;
    for (const wxString& k : keys) {
        // Pushed before the try and popped whether or not the child was entered, so the next name
        // is looked up from this level again.
        st.PushNode();
        if (st.EnterChild(k))
            ReadEverything(st, depth + 1);
        st.PopNode();
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer init;
    wxLog::EnableLogging(false);
    char tmpl[] = "/tmp/orvane-fuzz-settings-XXXXXX";
    const char* d = mkdtemp(tmpl);
    g_path = std::string(d ? d : "/tmp") + "/config.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    cXmlStore st;
    if (st.LoadFile(g_path)) {
        ReadEverything(st, 0);
        // One key is set twice, first as a number and then as text, before the save writes over
        // the input file.
        st.SetDouble("Fuzz", 1.5);
        st.SetString("Fuzz", "x");
        st.Save(g_path);
    }
    st.Close();
    return 0;
}
