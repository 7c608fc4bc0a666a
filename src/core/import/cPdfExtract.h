// Turns an Illustrator drawing saved inside a PDF container into PostScript text that cEpsImport
// reads: text between objects and non-stream objects are copied, streams are decoded by their
// filter, and the compressed Illustrator private data is gathered and inflated as one piece.
// A keyword walk, not a PDF parser: no cross-reference table is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class cPdfExtract {
public:
    cPdfExtract();
    ~cPdfExtract();
    cPdfExtract(const cPdfExtract&) = delete;
    cPdfExtract& operator=(const cPdfExtract&) = delete;

    // true when the input is a PDF file and the walk ran (output written), false otherwise.
    bool Convert(const std::string& inputPath, const std::string& outputPath);
    // The same on bytes already in memory; the text goes to out.
    bool ConvertBuffer(const char* data, size_t size, std::vector<char>& out);

    // Set when the Illustrator private data uses a compression this reader does not know.
    bool HasUnknownCompression() const { return unknownCompression; }
    // Set when the last conversion wrote Illustrator private data: its drawing is the file's.
    bool WroteIllustratorData() const { return wroteIllustratorData; }

    // Filters, exposed for tests. Each appends to out.
    static bool Inflate(const char* src, size_t n, std::vector<char>& out, size_t limit);
    static bool HexDecode(const char* src, size_t n, std::vector<char>& out);
    // Decodes until "~>" or the end of the span; problems are reported on standard error and end
    // the decoding with what was decoded before them.
    static void Ascii85Decode(const char* src, size_t n, std::vector<char>& out);

    // Upper bound of the text written by one conversion (inflated data included).
    static constexpr size_t kMaxOutput = size_t(1) << 29;
    // One stream may inflate to at most kMaxInflateRatio times its compressed size (but always
    // to kMinInflateAllowance bytes); beyond that it is dropped.
    static constexpr size_t kMaxInflateRatio = 200;
    static constexpr size_t kMinInflateAllowance = size_t(4) << 20;

private:
    struct Span { size_t begin = 0, end = 0; bool valid = false; };
    struct Object {
        size_t textBegin = 0;    // cursor at the start of this object's walk step
        size_t textEnd = 0;      // line break before "obj" (text written before the object)
        size_t obj = 0;          // position of "obj"
        size_t endobj = 0;       // position of "endobj"
        long number = -1;        // object number in front of "obj", -1 when unreadable
        bool isStream = false;
        Span dict;               // text before "stream" (at most 1024 bytes)
        Span data;               // stream data, without the line end before "endstream"
    };

    bool NextObject(size_t& cursor, Object& o) const;
    Span StreamData(const Object& o, size_t streamPos) const;
    void ScanPrivateDataTable();
    void ReadStreamObject(const Object& o);
    void Write(const char* p, size_t n);
    void WriteDecoded(const std::vector<char>& v) { if (!v.empty()) Write(v.data(), v.size()); }

    const char* buf = nullptr;
    size_t size = 0;
    std::vector<char>* output = nullptr;
    bool gathering = false;
    bool numbered = false;                              // private data gathered by its numbers
    long markerChunk = 0;                               // first chunk of the compressed data
    bool unknownCompression = false;
    bool wroteIllustratorData = false;
    std::vector<std::pair<long, long>> privateTable;    // (chunk number, object number), sorted
    std::unordered_map<long, std::vector<size_t>> privateIndex;  // object number -> table rows
    std::vector<std::pair<long, std::vector<char>>> pieces; // (chunk number or -1, bytes)
    std::unordered_set<long> gathered;                  // object numbers already gathered
};
