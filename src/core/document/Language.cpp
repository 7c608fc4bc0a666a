// Numbered language texts from "res.pkg", and the help book through the frame.
#include "document/cDocument.h"
#include "settings/XmlText.h"
#include "settings/cResourcePackage.h"
#include "settings/cXmlStore.h"

#include <wx/log.h>
#include <wx/stream.h>
#include <wx/xml/xml.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <locale.h>
#include <wctype.h>

namespace {

// The numbered texts of a language file: every element under the root's first "Translation"
// with an "id", the number's first text (the first text straight inside it, escapes expanded).
// The file counts only where that "Translation" holds anything at all.
class TranslationReader : public orvane::XmlVisitor {
public:
    std::unordered_map<int64_t, wxString> byId;
    bool entered = false;

    void Reset() override
    {
        byId.clear();
        entered = false;
        depth = 0;
        seen = inside = false;
    }
    void Element(const char* name, std::size_t length, int) override
    {
        ++depth;
        if (depth == 2 && !seen && length == 11 && std::memcmp(name, "Translation", 11) == 0) {
            seen = inside = true;
        } else if (inside && depth == 3) {
            entered = true;
            hasId = hasText = false;
            text.clear();
        }
    }
    void Attribute(const char* name, std::size_t length, const wchar_t* value, std::size_t size) override
    {
        if (inside && depth == 3 && !hasId && length == 2 && name[0] == 'i' && name[1] == 'd') {
            hasId = true;
            id = cXmlStore::IdNumber(wxString(value, size));
        }
    }
    void EndElement() override
    {
        if (inside && depth == 3 && hasId && !byId.count(id)) {
            cXmlStore::ExpandTextEscapes(&text);
            byId.emplace(id, text);
        }
        if (inside && depth == 2)
            inside = false;
        --depth;
    }
    void Text(const wchar_t* t, std::size_t size, int) override
    {
        if (inside && depth == 2)
            entered = true;
        if (inside && depth == 3 && !hasText) {
            hasText = true;
            text.assign(t, size);
        }
    }
    void Comment(const wchar_t*, std::size_t, int) override
    {
        if (inside && depth == 2)
            entered = true;
    }

private:
    int depth = 0;
    bool seen = false, inside = false;
    bool hasId = false, hasText = false;
    int64_t id = 0;
    wxString text;
};

// Reads "languages/<name>.xml" of the package; false when it is missing, no XML or holds no
// "Translation".
bool ReadTranslation(const cResourcePackage* package, const wxString& name,
                     std::unordered_map<int64_t, wxString>* byId)
{
    const cResourcePackage::Member* member = package ? package->Find("languages/" + name + ".xml") : nullptr;
    std::string bytes;
    if (!member || !package->Extract(*member, &bytes))
        return false;
    TranslationReader reader;
    const bool ok = orvane::VisitXmlText(bytes.data(), bytes.size(), &reader) && reader.entered;
    if (ok)
        byId->swap(reader.byId);
    return ok;
}

// The list of texts: the first text of each number counts, and the first missing number from 1
// on ends the list.
wxArrayString* NumberedTexts(const std::unordered_map<int64_t, wxString>& byId)
{
    auto* texts = new wxArrayString();
    auto zero = byId.find(0);
    texts->Add(zero != byId.end() ? zero->second : wxString());
    for (int64_t n = 1;; ++n) {
        auto it = byId.find(n);
        if (it == byId.end())
            break;
        texts->Add(it->second);
    }
    return texts;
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
    std::shared_ptr<const cResourcePackage> package =
        cResourcePackage::Open(cXmlStore::GetResourcesDir() + "/res.pkg");
    // English is also the language any other falls back to, so nothing about it is left to find
    // out now: its texts are read from this package when the first one is asked for (a job run
    // without windows may ask for none).
    if (language == "English") {
        std::lock_guard<std::mutex> lock(textsLock);
        pendingTexts = std::move(package);
        textsPending = true;
        return;
    }
    // A name that is unsafe, missing or unreadable gives the English texts.
    std::unordered_map<int64_t, wxString> byId;
    bool open = IsSafeLanguageName(language) && ReadTranslation(package.get(), language, &byId);
    if (!open) {
        language = "English";
        byId.clear();
        ReadTranslation(package.get(), language, &byId);
    }
    languageTexts = NumberedTexts(byId);
}

wxString cDocument::GetText(long n) const
{
    std::lock_guard<std::mutex> lock(textsLock);
    if (textsPending) {
        textsPending = false;
        std::shared_ptr<const cResourcePackage> package = std::move(pendingTexts);
        pendingTexts.reset();
        if (!languageTexts) {
            wxLogNull quiet;
            std::unordered_map<int64_t, wxString> byId;
            ReadTranslation(package.get(), "English", &byId);
            languageTexts = NumberedTexts(byId);
        }
    }
    if (!languageTexts || n < 0 || size_t(n) >= languageTexts->size())
        return wxString();
    return (*languageTexts)[size_t(n)];
}

void cDocument::ClearLanguage()
{
    std::lock_guard<std::mutex> lock(textsLock);
    textsPending = false;
    pendingTexts.reset();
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
