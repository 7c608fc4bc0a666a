// The objects of a PDF file, or of PostScript that Ghostscript wrote (ps2write and eps2write keep
// a PDF page's objects in their text): every "N G obj" found in a walk over the bytes, a later
// definition of a number replacing an earlier one, objects packed in object streams included.
// Values are parsed once and kept; streams are decoded on request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct PdfValue {
    enum Kind : uint8_t { Null, Bool, Number, Name, String, Array, Dict, Ref };
    Kind kind = Null;
    double number = 0;          // Number; Bool as 0 or 1; Ref: the object number
    std::string text;           // Name without "/", String as its bytes
    std::vector<PdfValue> items;                             // Array
    std::vector<std::pair<std::string, PdfValue>> entries;   // Dict

    const PdfValue* Get(const char* key) const;
    bool IsName(const char* name) const { return kind == Name && text == name; }
    bool IsNumber() const { return kind == Number; }
};

// Reads one value at p (comments and blanks first); p moves behind it. False when no value
// stands there. depth bounds the nesting of arrays and dictionaries.
bool ParsePdfValue(const char* data, size_t size, size_t& p, PdfValue& out, int depth = 0);
void SkipPdfSpace(const char* data, size_t size, size_t& p);
inline bool IsPdfSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}
inline bool IsPdfDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}

class cPdfFile {
public:
    // Finds the objects of the bytes, which must outlive this object.
    void Open(const char* data, size_t size);

    // The object of a number, null when there is none; a reference is followed to its object.
    const PdfValue* Object(long number) const;
    const PdfValue& Resolve(const PdfValue& v) const;
    // An entry of a dictionary with its reference followed; null when absent.
    const PdfValue* Entry(const PdfValue& dict, const char* key) const;
    // The decoded bytes of a stream object (its value is the stream's dictionary); false when the
    // object has no stream or a filter is not one that this reader knows.
    bool StreamData(const PdfValue& dict, std::string& out) const;

    // The first page of the document: the catalog's page tree when there is one, otherwise the
    // first page object in the file. Null when there is no page. pages gets the number of pages.
    const PdfValue* FirstPage(long* pages) const;
    // A page entry that the page may inherit from its parents (Resources, MediaBox).
    const PdfValue* PageEntry(const PdfValue& page, const char* key) const;

    size_t ObjectCount() const { return objects.size(); }

    // Decoded stream data is bounded (a stream may not inflate beyond this).
    static constexpr size_t kMaxStreamBytes = size_t(1) << 29;

private:
    struct Entry_ {
        PdfValue value;
        size_t dataBegin = 0, dataEnd = 0;   // raw stream data; equal when there is none
        bool stream = false;
    };
    void Walk();
    void ReadObjectStream(const Entry_& e);
    bool Decode(const PdfValue& dict, const char* raw, size_t n, std::string& out) const;
    const PdfValue* FindPage(const PdfValue& node, int depth, long* count, std::unordered_set<const PdfValue*>& seen) const;

    const char* data = nullptr;
    size_t size = 0;
    std::unordered_map<long, Entry_> objects;
    std::unordered_map<const PdfValue*, const Entry_*> streams;   // a stream's dictionary -> its entry
    std::vector<long> order;                                      // object numbers as found
};
