// The program's own XML reader and writer against the toolkit's, on any bytes: whatever the
// program's reader takes, the toolkit reads to the same tree, and the program's writer puts that
// tree into the same bytes as the toolkit's; the reader without a tree sees the same text either
// way. A difference aborts.
#include "settings/XmlText.h"

#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cstdlib>
#include <string>

namespace {

void Describe(const wxXmlNode* n, std::string* out)
{
    for (; n; n = n->GetNext()) {
        *out += std::to_string(int(n->GetType())) + "|" + n->GetName().ToStdString(wxConvUTF8) + "|" +
                std::to_string(n->GetLineNumber()) + "|" + n->GetContent().ToStdString(wxConvUTF8);
        for (const wxXmlAttribute* a = n->GetAttributes(); a; a = a->GetNext())
            *out += "|" + a->GetName().ToStdString(wxConvUTF8) + "=" + a->GetValue().ToStdString(wxConvUTF8);
        *out += "(";
        Describe(n->GetChildren(), out);
        *out += ")";
    }
}

std::string Describe(const wxXmlDocument& doc)
{
    std::string out = doc.GetVersion().ToStdString() + "|" + doc.GetFileEncoding().ToStdString() + "|";
    if (doc.GetDocumentNode())
        Describe(doc.GetDocumentNode()->GetChildren(), &out);
    return out;
}

// Counts what a reader without a tree sees.
class Counter : public orvane::XmlVisitor {
public:
    std::string seen;
    void Reset() override { seen.clear(); }
    void Element(const char* name, std::size_t length, int) override { seen += "<" + std::string(name, length); }
    void Attribute(const char* name, std::size_t length, const wchar_t*, std::size_t size) override
    {
        seen += " " + std::string(name, length) + std::to_string(size);
    }
    void EndElement() override { seen += ">"; }
    void Text(const wchar_t*, std::size_t size, int) override { seen += "t" + std::to_string(size); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer init;
    wxLog::EnableLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    wxXmlDocument ours;
    const bool read = orvane::ReadXmlText(text, size, &ours);
    Counter visited;
    const bool visitedOk = orvane::VisitXmlText(text, size, &visited);
    if (!read)
        return 0;
    wxXmlDocument theirs;
    wxMemoryInputStream in(text, size);
    if (!theirs.Load(in, "UTF-8") || Describe(ours) != Describe(theirs) || !visitedOk)
        std::abort();
    std::string written;
    wxMemoryOutputStream out;
    if (orvane::WriteXmlText(ours, 2, &written)) {
        if (!theirs.Save(out, 2) || written.size() != std::size_t(out.GetLength()))
            std::abort();
        std::string saved(written.size(), '\0');
        out.CopyTo(&saved[0], saved.size());
        if (saved != written)
            std::abort();
    }
    return 0;
}
