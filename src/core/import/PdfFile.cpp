/*
 * Opens a PDF held in memory through libqpdf and hands out its objects and decoded streams. Open
 * feeds the bytes to the library through BytesSource, in scan mode with kScanTail behind them; a
 * failed open leaves no document, and later calls then give null or false. FirstPage asks the page
 * tree and falls back on a search of the cross-reference table. Stream reads run through Pipe,
 * which decodes into a BoundedString and judges damage by the warnings the library has gathered.
 * Reading those empties the list, so FirstPage belongs before the first StreamData: it clears what
 * opening and searching left there.
 */
#include "import/PdfFile.h"

#include <qpdf/InputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <utility>

namespace {

// A catalog for text whose objects have none: the repair looks for a trailer, and finds the
// objects of the text on the way.
constexpr int kScanCatalog = 9999999;
// The leading newline keeps the tail apart from a last line that lacks its own. The object number
// must match kScanCatalog, by which ScanForFirstPage passes over this object.
const char kScanTail[] = "\n9999999 0 obj\n<</Type/Catalog>>\nendobj\ntrailer\n<</Root 9999999 0 R>>\n";

// The bytes of the file as the library reads them, with a tail behind them when the text needs
// one; nothing is copied.
class BytesSource : public InputSource {
public:
    BytesSource(const char* d, size_t n, const char* t, size_t tn) : data(d), size(n), tail(t), tailSize(tn) {}

    // Gives the position of the line end and leaves pos behind the whole run of CR and LF bytes,
    // so blank lines are passed in the same call. With no line end left, both are the end of the
    // bytes.
    qpdf_offset_t findAndSkipNextEOL() override
    {
        const qpdf_offset_t end = Total();
        while (pos < end && !IsEol(At(pos)))
            ++pos;
        if (pos >= end) {
            pos = end;
            return end;
        }
        const qpdf_offset_t found = pos;
        while (pos < end && IsEol(At(pos)))
            ++pos;
        return found;
    }
    std::string const& getName() const override { return name; }
    qpdf_offset_t tell() override { return pos; }
    void seek(qpdf_offset_t offset, int whence) override
    {
        // A place past the end is allowed, and read then gives 0 bytes; one before the start
        // throws and leaves pos as it was.
        qpdf_offset_t to = whence == SEEK_SET ? offset : whence == SEEK_END ? Total() + offset : pos + offset;
        if (to < 0)
            throw std::runtime_error("seek before the start of the file");
        pos = to;
    }
    void rewind() override { pos = 0; }
    size_t read(char* buffer, size_t length) override
    {
        last_offset = pos;
        size_t n = 0;
        while (n < length && pos < Total()) {
            // One turn stays within one of the two buffers, so a read across the seam takes two:
            // with 100 bytes of data, 8 bytes from position 96 are 4 of the data and 4 of the
            // tail.
            const bool inData = size_t(pos) < size;
            const char* from = inData ? data + pos : tail + (size_t(pos) - size);
            const size_t left = inData ? size - size_t(pos) : tailSize - (size_t(pos) - size);
            const size_t take = std::min(left, length - n);
            std::memcpy(buffer + n, from, take);
            n += take;
            pos += qpdf_offset_t(take);
        }
        return n;
    }
    // The character needs no storing: reading does not change the bytes, so a step back is enough.
    void unreadCh(char) override
    {
        if (pos > 0)
            --pos;
    }

private:
    static bool IsEol(char c) { return c == '\r' || c == '\n'; }
    qpdf_offset_t Total() const { return qpdf_offset_t(size + tailSize); }
    char At(qpdf_offset_t p) const { return size_t(p) < size ? data[p] : tail[size_t(p) - size]; }

    const char* data;
    size_t size;
    const char* tail;
    size_t tailSize;
    qpdf_offset_t pos = 0;
    std::string name = "drawing";
};

// Decoded data into a string, up to a bound: beyond it the decoding is stopped.
class BoundedString : public Pipeline {
public:
    BoundedString(std::string& o, size_t l) : Pipeline("decoded stream", nullptr), out(o), limit(l) {}
    void write(unsigned char const* data, size_t len) override
    {
        // The subtraction cannot wrap as long as out starts no longer than limit, and Pipe clears
        // it first. With limit 16 and 10 bytes held, a block of 9 adds 6 and stops.
        if (len > limit - out.size()) {
            out.append(reinterpret_cast<const char*>(data), limit - out.size());
            // Set before the throw, since Pipe tells a reached bound from a real decoding failure
            // by this flag.
            cut = true;
            throw std::length_error("stream data beyond the bound");
        }
        out.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override {}
    bool cut = false;

private:
    std::string& out;
    size_t limit;
};

// An initialized null object, so callers may ask for its type without checking for an empty handle
// first.
PdfObject Null()
{
    static const PdfObject null = QPDFObjectHandle::newNull();
    return null;
}

}

// Starts afresh on a second call: document and flags are replaced. A password error counts as
// Protected, other failures of the library as Damaged, and both drop the document.
cPdfFile::Status cPdfFile::Open(const char* data, size_t size, bool scan)
{
    pdf.reset(new QPDF);
    scanned = scan;
    streamCut = false;
    damaged = false;
    // Keeps the warnings from being printed; they are still gathered for getWarnings, on which the
    // damage checks rest.
    pdf->setSuppressWarnings(true);
    try {
        // sizeof counts the closing zero byte of kScanTail, which is left off.
        auto source = std::make_shared<BytesSource>(data, size, scan ? kScanTail : "", scan ? sizeof kScanTail - 1 : 0);
        // No password given: a file protected by an owner password only opens with the empty
        // user password, as in every reader.
        pdf->processInputSource(source);
    } catch (const QPDFExc& e) {
        pdf.reset();
        return e.getErrorCode() == qpdf_e_password ? Status::Protected : Status::Damaged;
    } catch (const std::exception&) {
        pdf.reset();
        return Status::Damaged;
    }
    // A file with a table of its own that the library had to repair is damaged; text without a
    // table is found only that way.
    damaged = !scan && !pdf->getWarnings().empty();
    return Status::Opened;
}

PdfObject cPdfFile::FirstPage(long* pages)
{
    *pages = 0;
    if (!pdf)
        return Null();
    if (!scanned) {
        try {
            long count = 0;
            PdfObject first = Null();
            for (PdfObject page : pdf->getAllPages()) {
                if (!page.isDictionary())
                    continue;
                if (count++ == 0)
                    first = page;
            }
            // Drops the warnings of walking the tree, which Pipe would otherwise count against the
            // next stream.
            pdf->getWarnings();
            if (count > 0) {
                *pages = count;
                return first;
            }
        } catch (const std::exception&) {
            // A page tree the library refuses (one that holds itself): the pages are found by
            // their type.
        }
    }
    return ScanForFirstPage(pages);
}

PdfObject cPdfFile::ScanForFirstPage(long* pages)
{
    std::map<QPDFObjGen, QPDFXRefEntry> table;
    try {
        table = pdf->getXRefTable();
    } catch (const std::exception&) {
        return Null();
    }
    // Where an object stands in the file: its own offset, or its object stream's and its place
    // in it.
    using Place = std::pair<qpdf_offset_t, int>;
    // Gives a sort key: an object at offset 900 is {900, 0}, the third one in an object stream at
    // 500 is {500, 3} and so comes before it. An object whose stream is not found in the table
    // sorts last.
    auto placeOf = [&table](const QPDFXRefEntry& e) -> Place {
        if (e.getType() == 1)
            return {e.getOffset(), 0};
        auto s = table.find(QPDFObjGen(e.getObjStreamNumber(), 0));
        qpdf_offset_t at = s != table.end() && s->second.getType() == 1 ? s->second.getOffset()
                                                                        : std::numeric_limits<qpdf_offset_t>::max();
        return {at, e.getObjStreamIndex() + 1};
    };
    PdfObject first = Null();
    Place firstAt{0, 0};
    long count = 0;
    // The table is ordered by object number, not by place, so the whole of it is walked to find
    // the page that stands first.
    for (const auto& entry : table) {
        if (entry.first.getObj() == kScanCatalog || (entry.second.getType() != 1 && entry.second.getType() != 2))
            continue;
        // An object that cannot be read is passed over without ending the search.
        try {
            PdfObject o = pdf->getObject(entry.first);
            if (!o.isDictionary() || !IsName(Entry(o, "Type"), "Page"))
                continue;
            Place at = placeOf(entry.second);
            if (count++ == 0 || at < firstAt) {
                first = o;
                firstAt = at;
            }
        } catch (const std::exception&) {
        }
    }
    pdf->getWarnings();
    *pages = count;
    return first;
}

PdfObject cPdfFile::Catalog()
{
    // After a scan the root may be no more than the bare catalog of kScanTail.
    if (!pdf || scanned)
        return Null();
    try {
        return pdf->getRoot();
    } catch (const std::exception&) {
        return Null();
    }
}

PdfObject cPdfFile::PageEntry(PdfObject page, const char* key)
{
    PdfObject node = page;
    // The nearest node that has the entry wins. The bound of 64 ends the walk where Parent links
    // form a ring.
    for (int depth = 0; depth < 64 && node.isDictionary(); ++depth) {
        PdfObject v = Entry(node, key);
        if (!v.isNull())
            return v;
        node = Entry(node, "Parent");
    }
    return Null();
}

PdfObject cPdfFile::Entry(PdfObject dict, const char* key)
{
    if (!dict.isInitialized())
        return Null();
    if (dict.isStream())
        dict = dict.getDict();
    if (!dict.isDictionary())
        return Null();
    std::string name = "/";
    name += key;
    return dict.getKey(name);
}

// Leaves v untouched on failure, so a caller's preset value serves as the default.
bool cPdfFile::Number(PdfObject o, double* v)
{
    if (!o.isInitialized() || !o.isNumber())
        return false;
    *v = o.getNumericValue();
    return true;
}

std::vector<double> cPdfFile::Numbers(PdfObject array)
{
    std::vector<double> out;
    if (!array.isInitialized() || !array.isArray())
        return out;
    const int n = array.getArrayNItems();
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        // Set anew for each entry, so a non-number holds its place and later values stay at their
        // index: [1 /X 3] gives 1, 0, 3.
        double v = 0;
        Number(array.getArrayItem(i), &v);
        out.push_back(v);
    }
    return out;
}

bool cPdfFile::IsName(PdfObject o, const char* name)
{
    if (!o.isInitialized() || !o.isName())
        return false;
    // The library's name carries its slash, hence the + 1. Comparing lengths too keeps out a name
    // with a zero byte inside, where strcmp would stop early.
    const std::string n = o.getName();
    return n.size() == std::strlen(name) + 1 && std::strcmp(n.c_str() + 1, name) == 0;
}

bool cPdfFile::Same(PdfObject a, PdfObject b)
{
    if (!a.isInitialized() || !b.isInitialized())
        return false;
    if (a.isIndirect() && b.isIndirect())
        return a.getObjGen() == b.getObjGen();
    return a.isSameObjectAs(b);
}

bool cPdfFile::Pipe(PdfObject stream, size_t limit, std::string& out, bool* cut, bool* partly)
{
    if (partly)
        *partly = false;
    out.clear();
    if (!pdf || !stream.isInitialized() || !stream.isStream())
        return false;
    PdfObject filter = Entry(stream, "Filter");
    // An empty filter array means plain data, as a missing entry does.
    const bool filtered = !filter.isNull() && !(filter.isArray() && filter.getArrayNItems() == 0);
    BoundedString sink(out, limit);
    bool attempted = false;
    bool ok = false;
    try {
        // This decode level covers the general and the lossless special filters but not JPEG,
        // whose data comes through undecoded with attempted false.
        ok = stream.pipeStreamData(&sink, &attempted, 0, qpdf_dl_specialized, true, false);
    } catch (const std::exception&) {
        ok = false;
    }
    *cut = sink.cut;
    // A stream whose data broke off or could not be decoded to its end (the bound aside) was read
    // only in part; so was one the library had to look for.
    const bool warned = !pdf->getWarnings().empty();
    if (partly)
        *partly = !sink.cut && (!ok || warned);
    // What arrived is still encoded, so it must not pass as decoded data.
    if (filtered && !attempted) {
        out.clear();
        return false;
    }
    // A damaged stream gives what was decoded before the damage.
    return ok || !out.empty();
}

bool cPdfFile::StreamData(PdfObject stream, std::string& out)
{
    bool cut = false, partly = false;
    const bool ok = Pipe(stream, kMaxStreamBytes, out, &cut, &partly);
    // Both flags stay set over later streams until the next Open, so they tell of the document as
    // a whole.
    streamCut = streamCut || cut;
    damaged = damaged || partly;
    return ok;
}

bool cPdfFile::StreamStart(PdfObject stream, size_t bytes, std::string& out)
{
    // Reaching the bound is the normal end here, so the object's flags stay as they are: asked for
    // 16 bytes, a stream of 1000 gives its first 16 and true, one of 10 gives false.
    bool cut = false;
    return Pipe(stream, bytes, out, &cut) && out.size() >= bytes;
}

bool cPdfFile::DecodeStart(const std::string& raw, const std::vector<std::string>& filters, size_t bytes,
                           std::string& out)
{
    out.clear();
    if (!pdf)
        return false;
    try {
        // The bytes become a new stream object in the open document, so that Pipe can serve them
        // too; the filters apply in the order given.
        PdfObject stream = pdf->newStream(raw);
        std::vector<PdfObject> names;
        for (const std::string& f : filters)
            names.push_back(QPDFObjectHandle::newName("/" + f));
        stream.getDict().replaceKey("/Filter", QPDFObjectHandle::newArray(names));
        return StreamStart(stream, bytes, out);
    } catch (const std::exception&) {
        return false;
    }
}
