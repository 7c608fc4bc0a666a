/*
 * Rewrites a PDF held in memory as one run of PostScript text by hopping from one "obj" to the
 * next "endobj". ConvertBuffer first reads the table of private data chunks and makes a trial walk
 * to see whether the needed chunks are there, because that decides how the second, writing walk
 * treats streams. In the second walk, text and plain objects go straight to the output, while
 * streams are either decoded by their filter or set aside as private pieces. The pieces are
 * joined, inflated and written after the walk, followed by the bytes behind the last object. The
 * walks share buf, size and output, which are set only while a conversion runs.
 */
#include "import/cPdfExtract.h"

#include "import/ImportSupport.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unordered_set>

namespace {

const char kMarker[] = "%AI12_CompressedData";
// sizeof counts the closing zero byte, so this is 21 - 1 = 20, the number of characters compared
// and passed over in the data.
constexpr size_t kMarkerLen = sizeof(kMarker) - 1;

// First occurrence of needle in [from, to) of buf; npos when absent.
size_t Find(const char* buf, size_t from, size_t to, const char* needle)
{
    // Keeps to - from from wrapping round to a huge length when the range is empty or reversed.
    if (to <= from)
        return std::string::npos;
    const char* p = FindBytes(buf + from, to - from, needle, std::strlen(needle));
    return p ? size_t(p - buf) : std::string::npos;
}

bool IsSpace(char c)
{
    // The zero byte counts as white space too, as in PDF syntax, so it may stand between numbers
    // and in front of "endstream".
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads an unsigned decimal at p (bounded by end); false when there is none or it is too long.
bool ReadUnsigned(const char* buf, size_t& p, size_t end, long& value)
{
    size_t start = p;
    long v = 0;
    while (p < end && IsDigit(buf[p])) {
        // Nine digits are the limit, so v stays at or below 999999999 and fits a 32-bit long. With
        // "1234567890" the tenth digit makes the read fail, value keeps its old content and p
        // stands behind the ninth digit.
        if (p - start >= 9)
            return false;
        v = v * 10 + (buf[p] - '0');
        ++p;
    }
    if (p == start)
        return false;
    value = v;
    return true;
}

void SkipSpace(const char* buf, size_t& p, size_t end)
{
    while (p < end && IsSpace(buf[p]))
        ++p;
}

// A marker of Illustrator private data: "%AI", digits, "_".
bool IsPrivateMarker(const char* p, size_t n)
{
    if (n < 5 || std::memcmp(p, "%AI", 3) != 0)
        return false;
    size_t i = 3;
    while (i < n && IsDigit(p[i]))
        ++i;
    // At least one digit must stand between "%AI" and "_": "%AI12_" passes with i = 5, "%AI_"
    // fails because i is still 3.
    return i > 3 && i < n && p[i] == '_';
}

}

cPdfExtract::cPdfExtract() = default;
cPdfExtract::~cPdfExtract() = default;

bool cPdfExtract::Convert(const std::string& inputPath, const std::string& outputPath)
{
    struct stat st;
    // The type is checked before opening, since opening a named pipe for reading would wait for a
    // writer. The input may be no larger than the text one conversion may write, 2^29 bytes.
    if (stat(inputPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > long(kMaxOutput))
        return false;
    FILE* in = std::fopen(inputPath.c_str(), "rb");
    if (!in)
        return false;
    std::vector<char> data;
    char head[4] = {0, 0, 0, 0};
    size_t got = std::fread(head, 1, 4, in);
    if (got < 4 || std::memcmp(head, "%PDF", 4) != 0) {
        std::fclose(in);
        return false;
    }
    if (std::fseek(in, 0, SEEK_END) != 0) {
        std::fclose(in);
        return false;
    }
    long len = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    if (len <= 0) {
        std::fclose(in);
        return false;
    }
    // The nothrow form turns a failed allocation into a plain false, like the other failures here.
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[size_t(len) + 8]);
    if (!bytes) {
        std::fclose(in);
        return false;
    }
    size_t n = std::fread(bytes.get(), 1, size_t(len), in);
    std::fclose(in);
    // Eight zero bytes follow the bytes really read. The length passed on is n, so they are never
    // part of the input, and a read shorter than len leaves no unset bytes in between.
    std::memset(bytes.get() + n, 0, 8);

    // The whole text is built in memory before the output is opened, so a conversion that fails
    // leaves an existing file at outputPath as it was.
    std::vector<char> out;
    try {
        if (!ConvertBuffer(bytes.get(), n, out))
            return false;
    } catch (const std::bad_alloc&) {
        return false;         // too large for this machine: the file itself is read instead
    }
    FILE* o = std::fopen(outputPath.c_str(), "wb");
    if (!o)
        return true;
    if (!out.empty())
        std::fwrite(out.data(), 1, out.size(), o);
    std::fclose(o);
    return true;
}

void cPdfExtract::Write(const char* p, size_t n)
{
    if (!output || n == 0 || output->size() >= kMaxOutput)
        return;
    // Output that does not fit is cut, not refused: with 10 bytes of room left, a piece of 30
    // bytes adds its first 10, and later calls add nothing.
    n = std::min(n, kMaxOutput - output->size());
    output->insert(output->end(), p, p + n);
}

// Finds the next object from cursor on and moves cursor behind it. When it returns false the
// cursor stays put, and ConvertBuffer copies everything from there on as text.
bool cPdfExtract::NextObject(size_t& cursor, Object& o) const
{
    size_t obj = Find(buf, cursor, size, "obj");
    if (obj == std::string::npos || obj == cursor)
        return false;
    size_t endobj = Find(buf, cursor, size, "endobj");
    // "endobj" itself contains "obj". If a stray "endobj" at 100 comes first, obj is found at 103
    // and 100 + 6 <= 103 + 3 ends the walk, so an "endobj" is never taken for the start of an
    // object.
    if (endobj == std::string::npos || endobj == cursor || endobj + 6 <= obj + 3)
        return false;
    o = Object();
    o.textBegin = cursor;
    o.obj = obj;
    o.endobj = endobj;
    // The object number line is not copied: text ends at the line break before "obj".
    size_t lb = obj;
    while (lb > cursor && buf[lb - 1] != '\n' && buf[lb - 1] != '\r')
        --lb;
    // The line break found is left out of the text; of a CR LF only the LF is, so the CR still
    // belongs to it. With no line break after the cursor the text is empty.
    o.textEnd = lb > cursor ? lb - 1 : cursor;

    // The object number is read backwards from "obj": for "12 0 obj" the first run of digits met
    // is the generation 0 and the second the number 12. If either is absent, number stays -1.
    size_t p = obj;
    while (p > cursor && IsSpace(buf[p - 1]))
        --p;
    size_t genEnd = p;
    while (p > cursor && IsDigit(buf[p - 1]))
        --p;
    if (p < genEnd) {
        while (p > cursor && IsSpace(buf[p - 1]))
            --p;
        size_t numEnd = p;
        while (p > cursor && IsDigit(buf[p - 1]))
            --p;
        // The same nine digit limit as in ReadUnsigned, which then reads the digits forwards from
        // p.
        if (p < numEnd && numEnd - p < 10) {
            long v = 0;
            size_t q = p;
            if (ReadUnsigned(buf, q, numEnd, v))
                o.number = v;
        }
    }

    // Only this object's own bytes decide whether it carries a stream.
    size_t stream = Find(buf, obj, endobj + 6, "stream");
    if (stream != std::string::npos && stream > obj) {
        o.isStream = true;
        o.dict.begin = obj;
        // The words looked up later, such as "/Filter" and "/Length", are seen only within 1024
        // bytes of "obj", and never in the stream data.
        o.dict.end = std::min(stream, obj + 1024);
        o.dict.valid = true;
        o.data = StreamData(o, stream);
    }
    // Stepping over the whole "endobj" keeps the next search from finding the "obj" inside it.
    cursor = endobj + 6;
    return true;
}

cPdfExtract::Span cPdfExtract::StreamData(const Object& o, size_t streamPos) const
{
    // The span starts out invalid and is returned that way when the object has no "endstream";
    // callers test valid before using it.
    Span s;
    size_t objEnd = o.endobj + 6;
    size_t start = streamPos + 6;
    if (start < objEnd && buf[start] == '\r' && start + 1 < objEnd && buf[start + 1] == '\n')
        start += 2;
    else if (start < objEnd && (buf[start] == '\n' || buf[start] == '\r'))
        start += 1;
    size_t endstream = Find(buf, start, objEnd, "endstream");
    if (endstream == std::string::npos)
        return s;
    size_t end = endstream;
    // A direct /Length that lands on the line end before "endstream" is exact; otherwise one
    // line end (CR, LF or CR LF) before "endstream" belongs to the keyword, not to the data.
    bool exact = false;
    size_t lp = Find(buf, o.dict.begin, o.dict.end, "/Length");
    if (lp != std::string::npos) {
        size_t q = lp + 7;
        SkipSpace(buf, q, o.dict.end);
        long len = 0;
        if (ReadUnsigned(buf, q, o.dict.end, len)) {
            size_t r = q;
            SkipSpace(buf, r, o.dict.end);
            // A second number after the first means a reference such as "/Length 12 0 R", where 12
            // is an object number and not a length.
            bool indirect = r < o.dict.end && IsDigit(buf[r]);
            // The length must not reach past "endstream", and everything between the two must be
            // blank. With "/Length 10" and "endstream" 12 bytes after start, a CR LF at offsets 10
            // and 11 gives end = start + 10. A line end that the length counts as data is kept.
            if (!indirect && size_t(len) <= endstream - start) {
                bool onlySpace = true;
                for (size_t i = start + size_t(len); i < endstream && onlySpace; ++i)
                    onlySpace = IsSpace(buf[i]);
                if (onlySpace) {
                    end = start + size_t(len);
                    exact = true;
                }
            }
        }
    }
    if (!exact) {
        if (end >= start + 2 && buf[end - 2] == '\r' && buf[end - 1] == '\n')
            end -= 2;
        else if (end >= start + 1 && (buf[end - 1] == '\n' || buf[end - 1] == '\r'))
            end -= 1;
    }
    // The marker is not compressed data and would spoil the inflating, so the span begins behind
    // it. ConvertBuffer looks kMarkerLen bytes back from begin to tell that it was there.
    if (end - start >= kMarkerLen && std::memcmp(buf + start, kMarker, kMarkerLen) == 0)
        start += kMarkerLen;
    if (end < start)
        end = start;
    s.begin = start;
    s.end = end;
    s.valid = true;
    return s;
}

// Collects references such as "/AIPrivateData3 17 0 R", which gives the row (3, 17). The chunk
// number must follow the name directly; blanks are passed over only after it.
void cPdfExtract::ScanPrivateDataTable()
{
    privateTable.clear();
    size_t p = 0;
    while (privateTable.size() < 65536) {
        size_t hit = Find(buf, p, size, "PrivateData");
        if (hit == std::string::npos)
            break;
        p = hit + 11;
        bool named = (hit >= 3 && std::memcmp(buf + hit - 3, "/AI", 3) == 0) ||
                     (hit >= 6 && std::memcmp(buf + hit - 6, "/AIPDF", 6) == 0);
        if (!named)
            continue;
        // Parsing moves q only, so after a failed entry the search goes on right behind the word.
        size_t q = p;
        long chunk = 0, number = 0, gen = 0;
        if (!ReadUnsigned(buf, q, size, chunk))
            continue;
        SkipSpace(buf, q, size);
        if (!ReadUnsigned(buf, q, size, number))
            continue;
        SkipSpace(buf, q, size);
        if (!ReadUnsigned(buf, q, size, gen))
            continue;
        SkipSpace(buf, q, size);
        if (q >= size || buf[q] != 'R')
            continue;
        privateTable.emplace_back(chunk, number);
    }
    // Pairs sort by chunk and then by object number, so of several rows for one chunk the lowest
    // object number survives: (3, 9) and (3, 17) leave (3, 9).
    std::sort(privateTable.begin(), privateTable.end());
    privateTable.erase(std::unique(privateTable.begin(), privateTable.end(),
                                   [](const auto& a, const auto& b) { return a.first == b.first; }),
                       privateTable.end());
    // The index holds positions in privateTable, so it can be built only after the sorting and
    // erasing are done.
    privateIndex.clear();
    for (size_t i = 0; i < privateTable.size(); ++i)
        privateIndex[privateTable[i].second].push_back(i);
}

// Sends a stream one of two ways: into pieces when it belongs to the private data, or through its
// filter into the output. ConvertBuffer must have settled numbered and unknownCompression before
// the first call.
void cPdfExtract::ReadStreamObject(const Object& o)
{
    const Span& d = o.data;
    if (numbered) {
        auto it = privateIndex.find(o.number);
        if (it != privateIndex.end()) {
            // An object number that turns up again is still passed over as private data, but only
            // its first object adds a piece, as in the trial walk.
            bool first = gathered.insert(o.number).second;
            if (first && d.valid && d.end > d.begin)
                pieces.emplace_back(privateTable[it->second.front()].first,
                                    std::vector<char>(buf + d.begin, buf + d.end));
            gathering = true;
            return;
        }
        // Trailing streams after the private data carry no drawing of their own, unless the
        // private data cannot be read: then the page streams are all there is.
        if (gathering && !unknownCompression)
            return;
    } else if (gathering || Find(buf, o.obj + 1, o.endobj + 6, kMarker) != std::string::npos) {
        // Without usable numbers, the first stream object holding the marker starts the gathering,
        // and every stream after it is taken too, in file order. The chunk number -1 says that no
        // order is known.
        if (d.valid && d.end > d.begin)
            pieces.emplace_back(-1, std::vector<char>(buf + d.begin, buf + d.end));
        gathering = true;
        return;
    }
    if (!d.valid || d.end <= d.begin)
        return;

    const char* dict = buf + o.dict.begin;
    size_t dn = o.dict.end - o.dict.begin;
    auto has = [&](const char* word) { return Find(dict, 0, dn, word) != std::string::npos; };
    const char* src = buf + d.begin;
    size_t n = d.end - d.begin;
    // What is left for the output, so that no more is inflated than Write would accept. The inner
    // min keeps the subtraction from going below zero.
    size_t room = kMaxOutput - std::min(kMaxOutput, output->size());
    std::vector<char> a, b;
    // Raw stays in force for a missing or unlisted filter, and the bytes are then copied
    // unchanged. Two steps are chosen only for an array: "/Filter [/ASCII85Decode /FlateDecode]"
    // gives A85Flate, "/Filter /FlateDecode" gives Flate.
    enum { Raw, A85, Hex, Flate, A85Flate, HexFlate } kind = Raw;
    if (has("/Filter")) {
        bool array = has("[");
        if (array && has("/FlateDecode") && has("/ASCII85Decode"))
            kind = A85Flate;
        else if (array && has("/FlateDecode") && has("/ASCIIHexDecode"))
            kind = HexFlate;
        else if (has("/ASCII85Decode"))
            kind = A85;
        else if (has("/ASCIIHexDecode"))
            kind = Hex;
        else if (has("/FlateDecode"))
            kind = Flate;
    }
    switch (kind) {
    case Raw: Write(src, n); break;
    case A85: Ascii85Decode(src, n, a); WriteDecoded(a); break;
    case Hex: HexDecode(src, n, a); WriteDecoded(a); break;
    case Flate: Inflate(src, n, a, room); WriteDecoded(a); break;
    case A85Flate:
        Ascii85Decode(src, n, a);
        Inflate(a.data(), a.size(), b, room);
        WriteDecoded(b);
        break;
    case HexFlate:
        HexDecode(src, n, a);
        Inflate(a.data(), a.size(), b, room);
        WriteDecoded(b);
        break;
    }
}

bool cPdfExtract::ConvertBuffer(const char* data, size_t n, std::vector<char>& out)
{
    if (!data || n < 4 || std::memcmp(data, "%PDF", 4) != 0)
        return false;
    // Results of an earlier conversion are cleared, so one object can convert several inputs in
    // turn.
    buf = data;
    size = n;
    output = &out;
    gathering = false;
    numbered = false;
    markerChunk = 0;
    unknownCompression = false;
    wroteIllustratorData = false;
    pieces.clear();
    gathered.clear();

    // Illustrator names its private data chunks in a table; when every chunk is there, they are
    // joined in their numbered order, whatever their order in the file.
    ScanPrivateDataTable();
    if (!privateTable.empty()) {
        // One span per table row, filled by a walk that writes nothing. Rows whose object is not
        // found stay invalid.
        std::vector<Span> found(privateTable.size());
        std::unordered_set<long> seen;
        size_t cursor = 0;
        Object o;
        for (long guard = 0; NextObject(cursor, o) && guard < (1L << 26); ++guard) {
            if (!o.isStream || o.number < 0)
                continue;
            auto it = privateIndex.find(o.number);
            if (it == privateIndex.end())
                continue;
            // The first object of that number serves every chunk that names it.
            if (!seen.insert(o.number).second)
                continue;
            for (size_t i : it->second)
                found[i] = o.data;
        }
        // Current Illustrator versions put a plain text header in the first chunk and start the
        // compressed data in a later one; the chunks from the one holding the marker on must all
        // be there.
        for (size_t m = 0; m < found.size(); ++m) {
            // The first chunk that begins with a private marker decides, whether or not the chunks
            // after it are complete. With the marker in chunk 2 of 3, a missing chunk 1 does no
            // harm, but a missing chunk 3 leaves numbered false and the streams are then gathered
            // by marker.
            const Span& first = found[m];
            if (!first.valid)
                continue;
            // The chunk's marker (already passed over for "%AI12_CompressedData").
            size_t from = first.begin >= kMarkerLen &&
                                  std::memcmp(buf + first.begin - kMarkerLen, kMarker, kMarkerLen) == 0
                              ? first.begin - kMarkerLen
                              : first.begin;
            if (!IsPrivateMarker(buf + from, first.end - from))
                continue;
            bool all = std::all_of(found.begin() + long(m), found.end(), [](const Span& s) { return s.valid; });
            if (all) {
                numbered = true;
                markerChunk = privateTable[m].first;
                // from lies before begin only when StreamData passed over kMarker. If they are
                // equal, the chunk carries some other private marker, and its data is not given to
                // Inflate.
                unknownCompression = from == first.begin;
            }
            break;
        }
    }

    size_t cursor = 0;
    Object o;
    while (NextObject(cursor, o)) {
        // The text in front of an object is written before its content, which keeps the output in
        // file order, apart from the private data.
        if (o.textEnd > o.textBegin)
            Write(buf + o.textBegin, o.textEnd - o.textBegin);
        if (o.isStream)
            ReadStreamObject(o);
        else
            Write(buf + o.obj + 3, o.endobj - (o.obj + 3));
    }

    if (!pieces.empty() && !unknownCompression) {
        if (numbered)
            std::stable_sort(pieces.begin(), pieces.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        // The pieces are parts of one compressed stream and cannot be inflated singly. Chunks
        // numbered below markerChunk are written during the loop and so come out ahead of the
        // inflated data.
        std::vector<char> joined;
        for (const auto& p : pieces) {
            // Chunks in front of the compressed data hold plain text.
            if (numbered && p.first < markerChunk)
                WriteDecoded(p.second);
            else
                joined.insert(joined.end(), p.second.begin(), p.second.end());
        }
        std::vector<char> inflated;
        // Worked out after the loop, because the plain chunks written there have used up some of
        // the room.
        size_t room = kMaxOutput - std::min(kMaxOutput, out.size());
        if (Inflate(joined.data(), joined.size(), inflated, room)) {
            WriteDecoded(inflated);
            wroteIllustratorData = true;
        }
    }
    // Bytes behind the last "endobj", or the whole input when the walk found no object.
    if (cursor < n)
        Write(buf + cursor, n - cursor);
    pieces.clear();
    // The input and the output belong to the caller, so no pointer to them is kept. The two result
    // flags stay for the caller to ask.
    output = nullptr;
    buf = nullptr;
    return true;
}

bool cPdfExtract::Inflate(const char* src, size_t n, std::vector<char>& out, size_t limit)
{
    if (!src || n == 0 || limit == 0)
        return false;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit2(&z, 15 + 32) != Z_OK)      // zlib or gzip header, recognised automatically
        return false;
    size_t before = out.size();
    // Drawings compress a few times over; a stream that grows beyond any drawing's ratio is a
    // bomb (runs of zeros) and is dropped as soon as it shows, instead of filling memory for
    // the reader to wade through.
    const size_t ratioCap = n > kMinInflateAllowance / kMaxInflateRatio ? n * kMaxInflateRatio : kMinInflateAllowance;
    unsigned char chunk[65536];
    const unsigned char* in = reinterpret_cast<const unsigned char*>(src);
    size_t left = n;
    int rc = Z_OK;
    while (rc == Z_OK && out.size() - before < limit) {
        // The input is handed over in portions of at most 2^30 bytes, because avail_in is only a
        // uInt, and a new one follows when the last is used up.
        if (z.avail_in == 0 && left > 0) {
            uInt take = uInt(std::min<size_t>(left, 1u << 30));
            z.next_in = const_cast<unsigned char*>(in);
            z.avail_in = take;
            in += take;
            left -= take;
        }
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        size_t got = sizeof chunk - z.avail_out;
        // Cuts the last block so that no more than limit bytes are added to out.
        got = std::min(got, limit - (out.size() - before));
        out.insert(out.end(), reinterpret_cast<char*>(chunk), reinterpret_cast<char*>(chunk) + got);
        if (out.size() - before > ratioCap) {
            inflateEnd(&z);
            // Takes back only what this call added; what out held before stays.
            out.resize(before);
            return false;
        }
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && left == 0)
            break;                                // truncated stream: keep what came out
        if (rc == Z_BUF_ERROR)
            rc = Z_OK;
    }
    inflateEnd(&z);
    // Any output counts as success, so a stream that breaks off or turns out damaged still yields
    // the part before that point.
    return out.size() > before;
}

bool cPdfExtract::HexDecode(const char* src, size_t n, std::vector<char>& out)
{
    // -1 means that no first digit is waiting. Characters that are no hex digits are passed over,
    // even between the two digits of a byte.
    int hi = -1;
    for (size_t i = 0; i < n; ++i) {
        char c = src[i];
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c == '>') break;
        else continue;
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back(char((hi << 4) | v));
            hi = -1;
        }
    }
    // An odd last digit counts as if a 0 followed: "4>" gives the byte 0x40.
    if (hi >= 0)
        out.push_back(char(hi << 4));
    return true;
}

void cPdfExtract::Ascii85Decode(const char* src, size_t n, std::vector<char>& out)
{
    static const uint32_t pow85[5] = {85u * 85 * 85 * 85, 85u * 85 * 85, 85u * 85, 85u, 1u};
    auto put = [&out](uint32_t tuple, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(char((tuple >> (24 - 8 * i)) & 0xff));
    };
    uint32_t tuple = 0;
    int count = 0;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(src[i]);
        switch (c) {
        case 0: case '\b': case '\t': case '\n': case '\f': case '\r': case ' ': case 127:
            continue;
        case 'z':
            // "z" stands for four zero bytes and is valid only between groups.
            if (count != 0) {
                std::fputs("z inside ascii85 5-tuple\n", stderr);
                return;
            }
            put(0, 4);
            continue;
        case '~':
            if (i + 1 < n && src[i + 1] == '>') {
                if (count > 0) {
                    // A last group of k characters gives k - 1 bytes. Adding one unit of the last
                    // digit makes up for the digits cut off: "5l~>" sums to 1090071875, whose top
                    // byte is 64; with 85^3 added it is 1090686000, whose top byte is 65, the "A"
                    // that was encoded.
                    --count;
                    tuple += pow85[count];
                    put(tuple, count);
                }
                return;
            }
            std::fputs("~ without > in ascii85 section\n", stderr);
            return;
        default:
            if (c < '!' || c > 'u') {
                std::fprintf(stderr, "Bad character in ascii85 region: %#o\n", unsigned(c));
                return;
            }
            // The first character of a group weighs 85^4 and the fifth 1, so the tuple is
            // complete, with its highest byte first, once count reaches 5.
            tuple += uint32_t(c - '!') * pow85[count++];
            if (count == 5) {
                put(tuple, 4);
                tuple = 0;
                count = 0;
            }
        }
    }
    std::fputs("EOF inside ascii85 section\n", stderr);
}
