// XML text to and from the toolkit's document tree, for the program's own files (settings,
// language texts, driver definitions): elements, attributes, text and comments in UTF-8. The
// toolkit's reader and writer go through a character-set converter for every string, which costs
// far more than the files are worth; these give the same tree and the same bytes directly, and
// leave everything else to the toolkit.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>

class wxXmlDocument;

namespace orvane {

// Bytes below 128 as a string, one character each, without the toolkit's character-set
// conversion (which costs a thousand times more than the copy).
wxString AsciiString(const char* text, std::size_t size);

// Reads the text into *doc as the toolkit's reader does (whitespace-only text left out). False,
// with *doc untouched, for anything this reader leaves to the toolkit: another encoding, a
// document type, CDATA, processing instructions, carriage returns, names beyond ASCII, text
// that starts with blanks before other characters, and every text that is not well-formed.
bool ReadXmlText(const char* text, std::size_t size, wxXmlDocument* doc);

// Reads the text into *doc: directly where ReadXmlText reads it, else through the toolkit's
// reader. False for a text that is no XML.
bool LoadXmlText(const char* text, std::size_t size, wxXmlDocument* doc);

// What a text holds, in document order, for a reader that builds no tree: names as they stand in
// the text (UTF-8), values and text with references resolved; blank text left out as from the
// toolkit's tree, and the contents of CDATA sections given as text.
class XmlVisitor {
public:
    virtual ~XmlVisitor() = default;
    // Everything seen so far is void: the text is read again from its start.
    virtual void Reset() = 0;
    // An element opens; its attributes follow in order.
    virtual void Element(const char* name, std::size_t length, int line) = 0;
    virtual void Attribute(const char* name, std::size_t length, const wchar_t* value, std::size_t size) = 0;
    // The element opened last closes.
    virtual void EndElement() = 0;
    virtual void Text(const wchar_t* text, std::size_t size, int line) = 0;
    // A comment (or, from the toolkit's tree, a processing instruction).
    virtual void Comment(const wchar_t* /*text*/, std::size_t /*size*/, int /*line*/) {}
};

// Reads the text into the visitor: directly where ReadXmlText reads it, else through the
// toolkit's reader and tree. False for a text that is no XML.
bool VisitXmlText(const char* text, std::size_t size, XmlVisitor* visitor);

// The document as the toolkit's writer puts it into a file (indentStep spaces per level;
// negative: no line breaks between elements). False for a document this writer leaves to the
// toolkit: a file encoding other than UTF-8, a document type, entity references, text the
// toolkit writes unconverted, characters no UTF-8 file holds.
bool WriteXmlText(const wxXmlDocument& doc, int indentStep, std::string* out);

}  // namespace orvane
