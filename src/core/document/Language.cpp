// Numbered language texts from "res.pkg", and the help book through the frame.
#include "document/cDocument.h"
#include "settings/cXmlStore.h"

#include <wx/log.h>
#include <wx/stream.h>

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

    wxString text;
    if (open)
        st.GetTextById(0, &text);
    languageTexts->Add(text);
    if (open) {
        // The first missing number ends the list.
        for (long n = 1;; ++n) {
            wxString t;
            if (st.GetTextById(n, &t) != n)
                break;
            languageTexts->Add(t);
        }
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
