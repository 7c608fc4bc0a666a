// Numbered language texts from "res.pkg", and the help book through the frame.
#include "document/cDocument.h"
#include "settings/cXmlStore.h"

#include <wx/log.h>
#include <wx/stream.h>
#include <wx/xml/xml.h>

#include <unordered_map>

#include <locale.h>
#include <wctype.h>

namespace {

// Opens "languages/<name>.xml" and steps into its "Translation"; false leaves nothing open.
bool OpenTranslation(cXmlStore& st, const wxString& name)
{
    wxInputStream* in = st.ZipOpenMember("languages/" + name + ".xml");
    if (in && st.LoadStream(in) && st.EnterChild("Translation"))
        return true;
    st.Close();
    st.ZipCloseMember();
    return false;
}

}  // namespace

bool cDocument::IsSafeLanguageName(const wxString& name)
{
    if (name.empty())
        return false;
    // Letters of any script count; the classification must not depend on the user's locale.
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
    for (wxUniChar c : name) {
        wxUint32 v = c.GetValue();
        if ((v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z') || (v >= '0' && v <= '9') ||
            v == ' ' || v == '_' || v == '-')
            continue;
        if (v >= 128 && utf8 && iswalnum_l(wint_t(v), utf8))
            continue;
        return false;
    }
    return true;
}

wxString cDocument::GetLanguageFileName() const
{
    return IsSafeLanguageName(language) ? language : wxString("English");
}

void cDocument::LoadLanguage()
{
    wxLogNull quiet;
    ClearLanguage();
    languageTexts = new wxArrayString();

    cXmlStore st;
    st.ZipOpen(cXmlStore::GetResourcesDir() + "/res.pkg", "*.xml");
    // A name that is unsafe, missing or unreadable gives the English texts.
    bool open = IsSafeLanguageName(language) && OpenTranslation(st, language);
    if (!open) {
        language = "English";
        open = OpenTranslation(st, language);
    }

    // One pass instead of a scan per number: the first node of each number counts, as with
    // GetTextById, and the first missing number from 1 on ends the list.
    std::unordered_map<int64_t, wxString> byId;
    for (wxXmlNode* n = open ? st.GetCursor() : nullptr; n; n = n->GetNext()) {
        int64_t id = 0;
        wxString text;
        if (cXmlStore::ReadIdText(n, &id, nullptr) && !byId.count(id) && cXmlStore::ReadIdText(n, &id, &text))
            byId.emplace(id, text);
    }
    auto zero = byId.find(0);
    languageTexts->Add(zero != byId.end() ? zero->second : wxString());
    for (int64_t n = 1;; ++n) {
        auto it = byId.find(n);
        if (it == byId.end())
            break;
        languageTexts->Add(it->second);
    }
    st.Close();
    st.ZipCloseMember();
    st.ZipClose();
}

wxString cDocument::GetText(long n) const
{
    if (!languageTexts || n < 0 || size_t(n) >= languageTexts->size())
        return wxString();
    return (*languageTexts)[size_t(n)];
}

void cDocument::ClearLanguage()
{
    delete languageTexts;
    languageTexts = nullptr;
}

void cDocument::LoadHelp(void*)
{
    if (mainFrame)
        mainFrame->LoadHelp();
}

void cDocument::ShowHelp(const wxString& topic, void*)
{
    if (mainFrame)
        mainFrame->ShowHelp(topic);
}
