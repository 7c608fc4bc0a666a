/*
 * Reads and writes XML text with a small, strict UTF-8 parser and writer, and falls back to the
 * toolkit's parser for what the strict one refuses. Reader walks the text once and reports
 * elements, attributes, text and comments to an XmlVisitor. TreeBuilder is the visitor that makes
 * a wxXmlDocument tree of them, while Walk replays a tree loaded by the toolkit as the same kind
 * of events. A refusal can come after some events were already delivered, so a visitor has to be
 * reset before the second attempt.
 */
#include "settings/XmlText.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cstring>
#include <string>
#include <vector>

namespace orvane {

namespace {

// ASCII only. A name with other letters makes Reader refuse the text, which then goes to the
// toolkit; AsciiString relies on this when it converts names byte by byte.
bool IsNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsBlank(wchar_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A character an XML document may hold.
bool IsXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// A false result means "not handled here", not necessarily broken XML. The text must outlive the
// reader, since names are kept as pointers into it, and it needs no terminating NUL because each
// access is bounded by end.
class Reader {
public:
    Reader(const char* text, std::size_t size, XmlVisitor* v) : p(text), end(text + size), visitor(v) {}

    bool Read(wxString* version, wxString* encoding)
    {
        // Line ends other than LF are translated by the toolkit's parser: left to it.
        if (std::memchr(p, '\r', std::size_t(end - p)))
            return false;
        if (!Declaration(version, encoding))
            return false;
        bool rootSeen = false;
        while (p < end) {
            if (*p != '<') {
                if (!Text(!open.empty()))
                    return false;
                continue;
            }
            // The order of these tests matters: "<!--" also begins with "<!", so comments must be
            // picked out before the branch that refuses the other "<!" forms.
            if (Starts("<!--")) {
                if (!Comment())
                    return false;
            } else if (Starts("</")) {
                if (open.empty() || !EndTag())
                    return false;
            } else if (p + 1 < end && (p[1] == '!' || p[1] == '?')) {
                return false;     // document types, CDATA, processing instructions
            } else {
                // An empty stack alone cannot tell a first root from a second, as "<a/>" leaves it
                // empty again; rootSeen remembers that one has passed.
                if (open.empty() && rootSeen)
                    return false;     // a second root
                rootSeen = true;
                if (!StartTag())
                    return false;
            }
        }
        // Refuses a text with no root at all and one that ends while elements are still open.
        return rootSeen && open.empty();
    }

private:
    // Points into the source text instead of copying it; comparing two names compares their bytes.
    struct Name {
        const char* text;
        std::size_t length;
        bool operator==(const Name& o) const { return length == o.length && std::memcmp(text, o.text, length) == 0; }
    };

    bool Starts(const char* s) const
    {
        std::size_t n = std::strlen(s);
        return std::size_t(end - p) >= n && std::memcmp(p, s, n) == 0;
    }

    void SkipBlanks()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n')) {
            if (*p == '\n')
                ++line;
            ++p;
        }
    }

    // <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, each part but the version optional,
    // written as the program and common editors write it; anything else goes to the toolkit.
    bool Declaration(wxString* version, wxString* encoding)
    {
        // Without a declaration, version and encoding keep what the caller put in, which is why
        // ReadXmlText presets them.
        if (!Starts("<?xml"))
            return true;
        p += 5;
        // Moves p only when the whole field matches. A missing optional field therefore leaves p
        // in place for the next one to be tried at the same spot.
        auto field = [&](const char* name, std::string* value) -> bool {
            std::size_t n = std::strlen(name);
            if (!(p < end && *p == ' ') || std::size_t(end - p) < n + 3 || std::memcmp(p + 1, name, n) != 0 ||
                p[n + 1] != '=' || p[n + 2] != '"')
                return false;
            const char* v = p + n + 3;
            const char* q = v;
            while (q < end && *q != '"' && (IsNameChar(static_cast<unsigned char>(*q))))
                ++q;
            if (q >= end || *q != '"')
                return false;
            value->assign(v, q);
            p = q + 1;
            return true;
        };
        std::string v, e, s;
        if (!field("version", &v) || v != "1.0")
            return false;
        // Any other encoding is refused, because Character decodes UTF-8 only. The comparison
        // ignores case, so "utf-8" is accepted.
        if (field("encoding", &e)) {
            *encoding = AsciiString(e.data(), e.size());
            if (!encoding->IsSameAs("UTF-8", false))
                return false;
        }
        if (field("standalone", &s) && s != "yes" && s != "no")
            return false;
        if (!Starts("?>"))
            return false;
        p += 2;
        *version = AsciiString(v.data(), v.size());
        return true;
    }

    // One UTF-8 character at p into *c; false for a broken sequence or a character XML does not
    // allow.
    bool Character(uint32_t* c)
    {
        unsigned char b = static_cast<unsigned char>(*p);
        if (b < 0x80) {
            *c = b;
            ++p;
        } else {
            // n is the number of bytes that follow the lead byte. Continuation bytes and the leads
            // 0xC0 and 0xC1, which could only start overlong forms, give -1.
            int n = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : -1;
            if (n < 0 || b > 0xF4 || end - p <= n)
                return false;
            // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for n = 1, 2 or 3. For C3
            // A9 this is 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
            uint32_t v = b & (0x3F >> n);
            for (int i = 1; i <= n; ++i) {
                unsigned char t = static_cast<unsigned char>(p[i]);
                if ((t & 0xC0) != 0x80)
                    return false;
                v = (v << 6) | (t & 0x3F);
            }
            // The smallest value that needs each length. E0 80 80 decodes to 0, below 0x800, and
            // is refused as overlong.
            static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
            if (v < kLeast[n])
                return false;
            *c = v;
            p += n + 1;
        }
        // Lines are counted on characters read from the source. A newline written as "&#10;" goes
        // through Reference and leaves the count alone.
        if (*c == '\n')
            ++line;
        return IsXmlChar(*c);
    }

    // A reference after "&": one of the five named ones or a character number.
    bool Reference(uint32_t* c)
    {
        ++p;
        const char* semi = static_cast<const char*>(std::memchr(p, ';', std::size_t(end - p)));
        // The limit keeps a stray "&" from taking text up to some distant semicolon as its name.
        if (!semi || semi - p > 12)
            return false;
        std::string name(p, semi);
        p = semi + 1;
        static const struct { const char* name; char c; } kNamed[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& k : kNamed)
            if (name == k.name) {
                *c = uint32_t(k.c);
                return true;
            }
        if (name.size() < 2 || name[0] != '#')
            return false;
        // The hexadecimal mark must be a small "x". "&#x41;" gives 4 * 16 + 1 = 65, the letter A.
        bool hex = name[1] == 'x';
        std::size_t i = hex ? 2 : 1;
        if (i >= name.size())
            return false;
        uint32_t v = 0;
        for (; i < name.size(); ++i) {
            char d = name[i];
            int digit = d >= '0' && d <= '9' ? d - '0'
                        : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                        : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
            if (digit < 0)
                return false;
            v = v * (hex ? 16 : 10) + uint32_t(digit);
            // Checked after every digit, so v stays small enough that the next multiplication
            // cannot overflow 32 bits, however many leading zeros there are.
            if (v > 0x10FFFF)
                return false;
        }
        *c = v;
        return IsXmlChar(v);
    }

    // Characters up to the stop byte (not taken), references resolved, into chars.
    bool Characters(char stop, bool attribute)
    {
        // The buffer is reused by each text, comment and attribute value, so a visitor must copy
        // what it wants to keep. Reaching the end of the input without the stop byte still returns
        // true; callers have to check p or the open elements themselves.
        chars.clear();
        while (p < end && *p != stop) {
            uint32_t c;
            if (*p == '&') {
                if (!Reference(&c))
                    return false;
            } else if (*p == '<') {
                // Only attribute values get here: in text "<" is the stop byte.
                return false;
            } else if (attribute && (*p == '\t' || *p == '\n')) {
                return false;     // the parser turns these into spaces
            } else if (!attribute && *p == ']' && Starts("]]>")) {
                // XML does not allow this sequence in plain text.
                return false;
            } else if (!Character(&c)) {
                return false;
            }
            // One element per character. Characters above U+FFFF fit only because wchar_t has 32
            // bits on Linux.
            chars.push_back(wchar_t(c));
        }
        return true;
    }

    bool ReadName(Name* name)
    {
        const char* s = p;
        if (p >= end || !IsNameStart(static_cast<unsigned char>(*p)))
            return false;
        while (p < end && IsNameChar(static_cast<unsigned char>(*p)))
            ++p;
        *name = {s, std::size_t(p - s)};
        return true;
    }

    bool Text(bool inside)
    {
        if (!inside) {
            // Around the root only blanks.
            SkipBlanks();
            return p >= end || *p == '<';
        }
        // Taken before reading, so that text spanning several lines is reported with the line it
        // starts on.
        const int at = line;
        if (!Characters('<', false))
            return false;
        std::size_t blanks = 0;
        while (blanks < chars.size() && IsBlank(chars[blanks]))
            ++blanks;
        // This drops the indentation between elements: in "<a>\n  <b/></a>" no text is reported
        // for a.
        if (blanks == chars.size())
            return true;          // blank text is left out
        // Blanks before other text: the toolkit keeps or drops them by how the parser happens to
        // split the text.
        if (blanks > 0)
            return false;
        visitor->Text(chars.data(), chars.size(), at);
        return true;
    }

    bool Comment()
    {
        const int at = line;
        p += 4;
        chars.clear();
        while (true) {
            if (p >= end)
                return false;
            // Two hyphens may appear in a comment only as part of the closing "-->".
            if (*p == '-' && p + 1 < end && p[1] == '-') {
                if (p + 2 >= end || p[2] != '>')
                    return false;
                p += 3;
                break;
            }
            uint32_t c;
            if (!Character(&c))
                return false;
            chars.push_back(wchar_t(c));
        }
        visitor->Comment(chars.data(), chars.size(), at);
        return true;
    }

    // Reports the element first, then its attributes in source order, and only then lets Read go
    // on to the children. A tag refused halfway has already been reported.
    bool StartTag()
    {
        const int at = line;
        ++p;
        Name name;
        if (!ReadName(&name))
            return false;
        visitor->Element(name.text, name.length, at);
        attributes.clear();
        while (true) {
            const char* before = p;
            SkipBlanks();
            if (p >= end)
                return false;
            if (*p == '>') {
                ++p;
                open.push_back(name);
                return true;
            }
            if (*p == '/') {
                if (p + 1 >= end || p[1] != '>')
                    return false;
                p += 2;
                // An element closed in its own tag never enters open, so its end is reported here
                // and no end tag is expected for it.
                visitor->EndElement();
                return true;
            }
            Name key;
            // An unmoved p means no blank stood before this name: a="1"b="2" is refused.
            if (p == before || !ReadName(&key))
                return false;
            SkipBlanks();
            if (p >= end || *p != '=')
                return false;
            ++p;
            SkipBlanks();
            if (p >= end || (*p != '"' && *p != '\''))
                return false;
            const char quote = *p++;
            // The second test catches a value whose closing quote is missing, which Characters
            // does not report.
            if (!Characters(quote, true) || p >= end)
                return false;
            ++p;
            // XML allows an attribute name once per element.
            for (const Name& a : attributes)
                if (a == key)
                    return false;
            attributes.push_back(key);
            visitor->Attribute(key.text, key.length, chars.data(), chars.size());
        }
    }

    // Needs an open element, which Read checks before calling. The name must match the innermost
    // one, so "<a><b></a>" is refused.
    bool EndTag()
    {
        p += 2;
        Name name;
        if (!ReadName(&name) || !(name == open.back()))
            return false;
        SkipBlanks();
        if (p >= end || *p != '>')
            return false;
        ++p;
        open.pop_back();
        visitor->EndElement();
        return true;
    }

    const char* p;
    const char* end;
    XmlVisitor* visitor;
    // Line of p, counted from 1. SkipBlanks and Character are the two places that advance it, so
    // code that moves p directly must not pass over a newline.
    int line = 1;
    // The elements not yet closed, innermost last.
    std::vector<Name> open;
    std::vector<Name> attributes;
    std::vector<wchar_t> chars;
};

// Builds the toolkit's tree as its own reader does.
class TreeBuilder : public XmlVisitor {
public:
    // The document node is the bottom of the stack, so the root and the comments around it are
    // appended like any other children. The builder owns the tree until Take.
    TreeBuilder() : docNode(new wxXmlNode(wxXML_DOCUMENT_NODE, wxEmptyString)) { open.push_back({docNode, nullptr}); }
    ~TreeBuilder() override { delete docNode; }

    wxXmlNode* Take()
    {
        // Clearing docNode hands the tree to the caller; the destructor then deletes nothing.
        // Without a Take, it frees the partly built tree.
        wxXmlNode* n = docNode;
        docNode = nullptr;
        return n;
    }

    // Nothing to undo: ReadXmlText uses a builder for one attempt and drops it when that fails.
    void Reset() override {}
    void Element(const char* name, std::size_t length, int line) override
    {
        auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, AsciiString(name, length), wxEmptyString, line);
        Append(node);
        open.push_back({node, nullptr});
        // The next attribute must start the new element's list instead of being chained to the
        // previous element's last one.
        lastAttribute = nullptr;
    }
    void Attribute(const char* name, std::size_t length, const wchar_t* value, std::size_t size) override
    {
        auto* attribute = new wxXmlAttribute(AsciiString(name, length), wxString(value, size));
        if (lastAttribute)
            lastAttribute->SetNext(attribute);
        else
            open.back().node->SetAttributes(attribute);
        lastAttribute = attribute;
    }
    void EndElement() override { open.pop_back(); }
    void Text(const wchar_t* text, std::size_t size, int line) override
    {
        static const wxString kText = "text";
        Append(new wxXmlNode(wxXML_TEXT_NODE, kText, wxString(text, size), line));
    }
    void Comment(const wchar_t* text, std::size_t size, int line) override
    {
        static const wxString kComment = "comment";
        Append(new wxXmlNode(wxXML_COMMENT_NODE, kComment, wxString(text, size), line));
    }

private:
    struct Open {
        wxXmlNode* node;
        wxXmlNode* last;    // its last child so far
    };

    // Links the node behind the last child remembered on the stack, so adding a child does not
    // have to walk its siblings. The reference o is valid only until open grows, which is why
    // Element pushes after this call.
    void Append(wxXmlNode* node)
    {
        Open& o = open.back();
        node->SetParent(o.node);
        if (o.last)
            o.last->SetNext(node);
        else
            o.node->SetChildren(node);
        o.last = node;
    }

    wxXmlNode* docNode;
    std::vector<Open> open;
    wxXmlAttribute* lastAttribute = nullptr;
};

// The toolkit's tree, node by node, to a visitor.
void Walk(const wxXmlNode* n, XmlVisitor* v)
{
    // Siblings are handled by the loop and children by recursion, so the stack depth follows the
    // nesting of the document and not its length.
    for (; n; n = n->GetNext()) {
        const wxString& content = n->GetContent();
        switch (n->GetType()) {
        case wxXML_ELEMENT_NODE: {
            // The buffer lives only for this iteration. As with Reader, the visitor gets a pointer
            // it must not keep.
            const wxScopedCharBuffer name = n->GetName().utf8_str();
            v->Element(name.data(), name.length(), n->GetLineNumber());
            for (const wxXmlAttribute* a = n->GetAttributes(); a; a = a->GetNext()) {
                const wxScopedCharBuffer key = a->GetName().utf8_str();
                v->Attribute(key.data(), key.length(), a->GetValue().wx_str(), a->GetValue().length());
            }
            Walk(n->GetChildren(), v);
            v->EndElement();
            break;
        }
        case wxXML_TEXT_NODE:
        // A visitor cannot tell CDATA from ordinary text.
        case wxXML_CDATA_SECTION_NODE:
            v->Text(content.wx_str(), content.length(), n->GetLineNumber());
            break;
        case wxXML_COMMENT_NODE:
        // Processing instructions arrive as comments, with their content but without their name.
        case wxXML_PI_NODE:
            v->Comment(content.wx_str(), content.length(), n->GetLineNumber());
            break;
        default:
            break;
        }
    }
}

// Appends UTF-8 to the caller's string. A false result means the node cannot be written here, and
// the string may then hold the part written so far.
class Writer {
public:
    explicit Writer(std::string* o) : out(o) {}

    // A negative step writes everything without added line breaks. With a step of 2, a root
    // holding one empty element a becomes "<root>", a line with "  <a/>" and "</root>" on a line
    // of its own.
    bool Node(const wxXmlNode* node, int indent, int step)
    {
        switch (node->GetType()) {
        case wxXML_ELEMENT_NODE: {
            *out += '<';
            if (!Put(node->GetName()))
                return false;
            for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext()) {
                *out += ' ';
                if (!Put(a->GetName()))
                    return false;
                *out += "=\"";
                if (!Escaped(a->GetValue(), true))
                    return false;
                *out += '"';
            }
            const wxXmlNode* child = node->GetChildren();
            if (!child) {
                *out += "/>";
                return true;
            }
            *out += '>';
            const wxXmlNode* prev = nullptr;
            for (; child; child = child->GetNext()) {
                // A text child gets no line break before it, so an element holding just text stays
                // on one line, as in "<a>x</a>".
                if (step >= 0 && child->GetType() != wxXML_TEXT_NODE)
                    Indent(indent + step);
                if (!Node(child, indent + step, step))
                    return false;
                prev = child;
            }
            if (step >= 0 && prev && prev->GetType() != wxXML_TEXT_NODE)
                Indent(indent);
            *out += "</";
            if (!Put(node->GetName()))
                return false;
            *out += '>';
            return true;
        }
        case wxXML_TEXT_NODE:
            // A node marked as needing no conversion is refused, since Escaped would change its
            // special characters.
            return !node->GetNoConversion() && Escaped(node->GetContent(), false);
        case wxXML_COMMENT_NODE:
            *out += "<!--";
            if (!Put(node->GetContent()))
                return false;
            *out += "-->";
            return true;
        case wxXML_CDATA_SECTION_NODE:
            *out += "<![CDATA[";
            if (!Put(node->GetContent()))
                return false;
            *out += "]]>";
            return true;
        case wxXML_PI_NODE:
            *out += "<?";
            if (!Put(node->GetName()))
                return false;
            *out += ' ';
            if (!Put(node->GetContent()))
                return false;
            *out += "?>";
            return true;
        default:
            return false;
        }
    }

    // Writes names, comments and versions as they are, without escaping; text and attribute values
    // must go through Escaped.
    bool Put(const wxString& s)
    {
        const wxStringCharType* c = s.wx_str();
        for (std::size_t i = 0, n = s.length(); i < n; ++i)
            if (!Put(uint32_t(c[i])))
                return false;
        return true;
    }

private:
    // Encodes one character as one to four bytes: U+20AC becomes E2 82 AC. NUL, the surrogate
    // range and values above 0x10FFFF are refused.
    bool Put(uint32_t c)
    {
        if (c < 0x80) {
            if (c == 0)
                return false;
            *out += char(c);
        } else if (c < 0x800) {
            *out += char(0xC0 | (c >> 6));
            *out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            if (c >= 0xD800 && c <= 0xDFFF)
                return false;
            *out += char(0xE0 | (c >> 12));
            *out += char(0x80 | ((c >> 6) & 0x3F));
            *out += char(0x80 | (c & 0x3F));
        } else if (c <= 0x10FFFF) {
            *out += char(0xF0 | (c >> 18));
            *out += char(0x80 | ((c >> 12) & 0x3F));
            *out += char(0x80 | ((c >> 6) & 0x3F));
            *out += char(0x80 | (c & 0x3F));
        } else {
            return false;
        }
        return true;
    }

    bool Escaped(const wxString& s, bool attribute)
    {
        const wxStringCharType* c = s.wx_str();
        for (std::size_t i = 0, n = s.length(); i < n; ++i) {
            switch (c[i]) {
            case '<': *out += "&lt;"; break;
            case '>': *out += "&gt;"; break;
            case '&': *out += "&amp;"; break;
            // A raw carriage return would be read back as a line feed, because XML parsers
            // normalise line ends. In attributes, raw tabs and line feeds would come back as
            // spaces, hence the two references below.
            case '\r': *out += "&#xD;"; break;
            case '"': *out += attribute ? "&quot;" : "\""; break;
            case '\t': *out += attribute ? "&#x9;" : "\t"; break;
            case '\n': *out += attribute ? "&#xA;" : "\n"; break;
            default:
                if (!Put(uint32_t(c[i])))
                    return false;
            }
        }
        return true;
    }

    void Indent(int n)
    {
        *out += '\n';
        out->append(std::size_t(n), ' ');
    }

    std::string* out;
};

}  // namespace

// Widens each byte to one character without decoding, so it is right for ASCII only. Up to 64
// bytes need no heap buffer, which covers ordinary element and attribute names.
wxString AsciiString(const char* text, std::size_t size)
{
    wchar_t small[64];
    std::vector<wchar_t> large;
    wchar_t* w = small;
    if (size > 64) {
        large.resize(size);
        w = large.data();
    }
    for (std::size_t i = 0; i < size; ++i)
        w[i] = wchar_t(static_cast<unsigned char>(text[i]));
    return wxString(w, size);
}

namespace {

// The toolkit's own reader, quietly: a broken text is the caller's to report.
bool LoadThroughToolkit(const char* text, std::size_t size, wxXmlDocument* doc)
{
    wxLogNull quiet;
    wxMemoryInputStream in(text, size);
    return doc->Load(in, "UTF-8");
}

}  // namespace

// Touches doc only after the whole text was accepted. On failure it stays as it was, so
// LoadXmlText can pass the same document to the toolkit.
bool ReadXmlText(const char* text, std::size_t size, wxXmlDocument* doc)
{
    TreeBuilder tree;
    wxString version = "1.0", encoding = "UTF-8";
    if (!Reader(text, size, &tree).Read(&version, &encoding))
        return false;
    doc->SetDocumentNode(tree.Take());
    doc->SetVersion(version);
    doc->SetFileEncoding(encoding);
    return true;
}

bool LoadXmlText(const char* text, std::size_t size, wxXmlDocument* doc)
{
    return ReadXmlText(text, size, doc) || LoadThroughToolkit(text, size, doc);
}

bool VisitXmlText(const char* text, std::size_t size, XmlVisitor* visitor)
{
    wxString version, encoding;
    if (Reader(text, size, visitor).Read(&version, &encoding))
        return true;
    // Reader may have delivered events before it refused the text. Without the reset the visitor
    // would see that first part twice. If the toolkit fails too, the visitor is left in its reset
    // state.
    visitor->Reset();
    wxXmlDocument doc;
    if (!LoadThroughToolkit(text, size, &doc))
        return false;
    // Starts below the document node, which Reader does not report either.
    Walk(doc.GetDocumentNode()->GetChildren(), visitor);
    return true;
}

bool WriteXmlText(const wxXmlDocument& doc, int indentStep, std::string* out)
{
    out->clear();
    // The writer emits no document type and encodes only UTF-8, so other documents are refused
    // here with an empty result. A failure further down can leave partial text in out, so it
    // should be used only after true.
    if (!doc.IsOk() || doc.GetDoctype().IsValid() || !doc.GetFileEncoding().IsSameAs("UTF-8", false))
        return false;
    Writer w(out);
    *out += "<?xml version=\"";
    if (!w.Put(doc.GetVersion()))
        return false;
    *out += "\" encoding=\"";
    if (!w.Put(doc.GetFileEncoding()))
        return false;
    *out += "\"?>\n";
    // Covers the root and any comments beside it. Each ends with a line feed, even when a negative
    // indentStep suppresses the breaks inside.
    for (const wxXmlNode* n = doc.GetDocumentNode()->GetChildren(); n; n = n->GetNext()) {
        if (!w.Node(n, 0, indentStep))
            return false;
        *out += '\n';
    }
    return true;
}

}  // namespace orvane
