#include "import/PdfFile.h"

#include "import/ImportSupport.h"
#include "import/cPdfExtract.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

constexpr int kMaxDepth = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsRegular(char c) { return !IsPdfSpace(c) && !IsPdfDelimiter(c); }

// An unsigned integer of at most 9 digits at p; p moves behind it.
bool ReadInteger(const char* d, size_t size, size_t& p, long& v)
{
    size_t start = p;
    long x = 0;
    while (p < size && IsDigit(d[p]) && p - start < 10)
        x = x * 10 + (d[p++] - '0');
    if (p == start || p - start > 9 || (p < size && IsDigit(d[p])))
        return false;
    v = x;
    return true;
}

bool ParseNumberAt(const char* d, size_t size, size_t& p, double& v)
{
    size_t start = p;
    bool negative = false;
    if (p < size && (d[p] == '+' || d[p] == '-')) {
        negative = d[p] == '-';
        ++p;
    }
    // Some writers double the sign ("--5"); the number is then read from its digits.
    while (p < size && (d[p] == '-' || d[p] == '+'))
        ++p;
    size_t digits = p;
    while (p < size && (IsDigit(d[p]) || d[p] == '.'))
        ++p;
    if (p == digits) {
        p = start;
        return false;
    }
    double x = 0;
    const char* b = d + digits;
    // "5." and ".5" are numbers; from_chars wants a digit before the point.
    std::string tmp;
    if (*b == '.') {
        tmp = "0" + std::string(b, d + p);
        std::from_chars(tmp.data(), tmp.data() + tmp.size(), x);
    } else {
        std::from_chars(b, d + p, x);
    }
    v = negative ? -x : x;
    return true;
}

}

const PdfValue* PdfValue::Get(const char* key) const
{
    if (kind != Dict)
        return nullptr;
    for (const auto& e : entries)
        if (e.first == key)
            return &e.second;
    return nullptr;
}

void SkipPdfSpace(const char* d, size_t size, size_t& p)
{
    while (p < size) {
        if (IsPdfSpace(d[p])) {
            ++p;
        } else if (d[p] == '%') {
            while (p < size && d[p] != '\n' && d[p] != '\r')
                ++p;
        } else {
            break;
        }
    }
}

bool ParsePdfValue(const char* d, size_t size, size_t& p, PdfValue& out, int depth)
{
    SkipPdfSpace(d, size, p);
    if (p >= size || depth > kMaxDepth)
        return false;
    out = PdfValue();
    char c = d[p];
    if (c == '/') {
        ++p;
        out.kind = PdfValue::Name;
        while (p < size && IsRegular(d[p])) {
            if (d[p] == '#' && p + 2 < size && HexValue(d[p + 1]) >= 0 && HexValue(d[p + 2]) >= 0) {
                out.text += char(HexValue(d[p + 1]) * 16 + HexValue(d[p + 2]));
                p += 3;
            } else {
                out.text += d[p++];
            }
        }
        return true;
    }
    if (c == '(') {
        ++p;
        out.kind = PdfValue::String;
        int nesting = 1;
        while (p < size) {
            char x = d[p++];
            if (x == '\\' && p < size) {
                char e = d[p++];
                switch (e) {
                case 'n': out.text += '\n'; break;
                case 'r': out.text += '\r'; break;
                case 't': out.text += '\t'; break;
                case 'b': out.text += '\b'; break;
                case 'f': out.text += '\f'; break;
                case '\r':
                    if (p < size && d[p] == '\n')
                        ++p;
                    break;
                case '\n': break;
                default:
                    if (e >= '0' && e <= '7') {
                        int v = e - '0';
                        for (int k = 0; k < 2 && p < size && d[p] >= '0' && d[p] <= '7'; ++k)
                            v = v * 8 + (d[p++] - '0');
                        out.text += char(v);
                    } else {
                        out.text += e;
                    }
                }
                continue;
            }
            if (x == '(')
                ++nesting;
            else if (x == ')' && --nesting == 0)
                break;
            out.text += x;
        }
        return true;
    }
    if (c == '<') {
        if (p + 1 < size && d[p + 1] == '<') {
            p += 2;
            out.kind = PdfValue::Dict;
            for (;;) {
                SkipPdfSpace(d, size, p);
                if (p >= size)
                    return true;
                if (d[p] == '>') {
                    p += p + 1 < size && d[p + 1] == '>' ? 2 : 1;
                    return true;
                }
                PdfValue key;
                size_t keyAt = p;
                if (!ParsePdfValue(d, size, p, key, depth + 1) || key.kind != PdfValue::Name) {
                    // A stray word: passed over, so that a broken entry costs only itself.
                    if (p == keyAt)
                        ++p;
                    continue;
                }
                PdfValue value;
                size_t valueAt = p;
                if (!ParsePdfValue(d, size, p, value, depth + 1)) {
                    if (p == valueAt && p < size && d[p] != '>')
                        ++p;
                    continue;
                }
                out.entries.emplace_back(std::move(key.text), std::move(value));
            }
        }
        ++p;
        out.kind = PdfValue::String;
        int hi = -1;
        while (p < size && d[p] != '>') {
            int v = HexValue(d[p++]);
            if (v < 0)
                continue;
            if (hi < 0) {
                hi = v;
            } else {
                out.text += char(hi * 16 + v);
                hi = -1;
            }
        }
        if (hi >= 0)
            out.text += char(hi * 16);
        if (p < size)
            ++p;
        return true;
    }
    if (c == '[') {
        ++p;
        out.kind = PdfValue::Array;
        for (;;) {
            SkipPdfSpace(d, size, p);
            if (p >= size)
                return true;
            if (d[p] == ']') {
                ++p;
                return true;
            }
            PdfValue item;
            size_t at = p;
            if (!ParsePdfValue(d, size, p, item, depth + 1)) {
                if (p == at)
                    ++p;
                continue;
            }
            out.items.push_back(std::move(item));
        }
    }
    if (IsDigit(c) || c == '+' || c == '-' || c == '.') {
        size_t start = p;
        double v = 0;
        if (!ParseNumberAt(d, size, p, v))
            return false;
        out.kind = PdfValue::Number;
        out.number = v;
        // "12 0 R" is a reference.
        if (IsDigit(c)) {
            size_t q = start;
            long number = 0, generation = 0;
            if (ReadInteger(d, size, q, number) && q == p) {
                SkipPdfSpace(d, size, q);
                if (ReadInteger(d, size, q, generation)) {
                    SkipPdfSpace(d, size, q);
                    if (q < size && d[q] == 'R' && (q + 1 >= size || !IsRegular(d[q + 1]))) {
                        out.kind = PdfValue::Ref;
                        out.number = double(number);
                        p = q + 1;
                    }
                }
            }
        }
        return true;
    }
    if (IsRegular(c)) {
        size_t start = p;
        while (p < size && IsRegular(d[p]))
            ++p;
        std::string word(d + start, d + p);
        if (word == "true" || word == "false") {
            out.kind = PdfValue::Bool;
            out.number = word == "true" ? 1 : 0;
            return true;
        }
        if (word == "null")
            return true;
        p = start;
        return false;
    }
    return false;
}

// ---- the file ----

void cPdfFile::Open(const char* bytes, size_t n)
{
    data = bytes;
    size = n;
    objects.clear();
    streams.clear();
    order.clear();
    Walk();
    // Objects packed in object streams, unless the file defines them directly.
    std::vector<long> packed;
    for (const auto& o : objects)
        if (o.second.stream) {
            const PdfValue* type = o.second.value.Get("Type");
            if (type && type->IsName("ObjStm"))
                packed.push_back(o.first);
        }
    std::sort(packed.begin(), packed.end());
    for (long n : packed)
        ReadObjectStream(objects[n]);
    for (const auto& o : objects)
        if (o.second.stream)
            streams[&o.second.value] = &o.second;
}

void cPdfFile::Walk()
{
    size_t p = 0;
    while (p + 3 <= size) {
        const char* hit = FindBytes(data + p, size - p, "obj", 3);
        if (!hit)
            break;
        size_t at = size_t(hit - data);
        p = at + 3;
        if (at == 0 || !IsPdfSpace(data[at - 1]) || (p < size && IsRegular(data[p])))
            continue;
        // "number generation obj", the number standing at a line's start or after a blank.
        size_t q = at;
        while (q > 0 && IsPdfSpace(data[q - 1]))
            --q;
        size_t genEnd = q;
        while (q > 0 && IsDigit(data[q - 1]))
            --q;
        if (q == genEnd || q == 0 || !IsPdfSpace(data[q - 1]))
            continue;
        while (q > 0 && IsPdfSpace(data[q - 1]))
            --q;
        size_t numEnd = q;
        while (q > 0 && IsDigit(data[q - 1]))
            --q;
        if (q == numEnd || numEnd - q > 9 || (q > 0 && IsRegular(data[q - 1])))
            continue;
        long number = 0;
        size_t r = q;
        if (!ReadInteger(data, numEnd, r, number))
            continue;

        Entry_ e;
        size_t v = p;
        if (!ParsePdfValue(data, size, v, e.value))
            continue;
        size_t s = v;
        SkipPdfSpace(data, size, s);
        if (e.value.kind == PdfValue::Dict && size - s >= 6 && std::memcmp(data + s, "stream", 6) == 0) {
            size_t begin = s + 6;
            if (begin < size && data[begin] == '\r')
                ++begin;
            if (begin < size && data[begin] == '\n')
                ++begin;
            size_t end = std::string::npos;
            // A direct length that ends where "endstream" follows is exact; otherwise the data
            // runs to "endstream", less the line end before it.
            const PdfValue* length = e.value.Get("Length");
            if (length && length->IsNumber() && length->number >= 0 && length->number <= double(size - begin)) {
                size_t stop = begin + size_t(length->number);
                size_t t = stop;
                SkipPdfSpace(data, size, t);
                if (size - t >= 9 && std::memcmp(data + t, "endstream", 9) == 0)
                    end = stop;
            }
            size_t after;
            if (end == std::string::npos) {
                const char* es = FindBytes(data + begin, size - begin, "endstream", 9);
                size_t stop = es ? size_t(es - data) : size;
                end = stop;
                if (end > begin && data[end - 1] == '\n')
                    --end;
                if (end > begin && data[end - 1] == '\r')
                    --end;
                after = es ? stop + 9 : size;
            } else {
                const char* es = FindBytes(data + end, size - end, "endstream", 9);
                after = es ? size_t(es - data) + 9 : end;
            }
            e.stream = true;
            e.dataBegin = begin;
            e.dataEnd = end;
            p = after;
        } else {
            p = v;
        }
        objects[number] = std::move(e);
        order.push_back(number);
    }
}

void cPdfFile::ReadObjectStream(const Entry_& e)
{
    std::string bytes;
    if (!Decode(e.value, data + e.dataBegin, e.dataEnd - e.dataBegin, bytes))
        return;
    const PdfValue* n = e.value.Get("N");
    const PdfValue* first = e.value.Get("First");
    if (!n || !first || !n->IsNumber() || !first->IsNumber() || first->number < 0 ||
        first->number > double(bytes.size()))
        return;
    const char* d = bytes.data();
    size_t sz = bytes.size();
    size_t p = 0;
    std::vector<std::pair<long, size_t>> index;
    for (long i = 0; i < long(n->number) && i < 1000000; ++i) {
        long number = 0, offset = 0;
        SkipPdfSpace(d, sz, p);
        if (!ReadInteger(d, sz, p, number))
            break;
        SkipPdfSpace(d, sz, p);
        if (!ReadInteger(d, sz, p, offset))
            break;
        index.emplace_back(number, size_t(first->number) + size_t(offset));
    }
    for (const auto& it : index) {
        if (objects.count(it.first) || it.second >= sz)
            continue;
        Entry_ packed;
        size_t v = it.second;
        if (ParsePdfValue(d, sz, v, packed.value))
            objects.emplace(it.first, std::move(packed));
    }
}

const PdfValue* cPdfFile::Object(long number) const
{
    auto it = objects.find(number);
    return it == objects.end() ? nullptr : &it->second.value;
}

const PdfValue& cPdfFile::Resolve(const PdfValue& v) const
{
    static const PdfValue kNull;
    const PdfValue* r = &v;
    for (int hops = 0; r->kind == PdfValue::Ref; ++hops) {
        const PdfValue* o = hops < 16 ? Object(long(r->number)) : nullptr;
        if (!o)
            return kNull;
        r = o;
    }
    return *r;
}

const PdfValue* cPdfFile::Entry(const PdfValue& dict, const char* key) const
{
    const PdfValue& d = Resolve(dict);
    const PdfValue* v = d.Get(key);
    if (!v)
        return nullptr;
    const PdfValue& r = Resolve(*v);
    return r.kind == PdfValue::Null ? nullptr : &r;
}

bool cPdfFile::StreamData(const PdfValue& dict, std::string& out) const
{
    out.clear();
    auto it = streams.find(&Resolve(dict));
    if (it == streams.end())
        return false;
    const Entry_& e = *it->second;
    return Decode(e.value, data + e.dataBegin, e.dataEnd - e.dataBegin, out);
}

bool cPdfFile::Decode(const PdfValue& dict, const char* raw, size_t n, std::string& out) const
{
    std::vector<std::string> filters;
    const PdfValue* f = Entry(dict, "Filter");
    if (f && f->kind == PdfValue::Name)
        filters.push_back(f->text);
    else if (f && f->kind == PdfValue::Array)
        for (const PdfValue& item : f->items)
            if (Resolve(item).kind == PdfValue::Name)
                filters.push_back(Resolve(item).text);
    std::string current(raw, n);
    for (const std::string& name : filters) {
        std::vector<char> next;
        if (name == "FlateDecode" || name == "Fl") {
            cPdfExtract::Inflate(current.data(), current.size(), next, kMaxStreamBytes);
        } else if (name == "ASCIIHexDecode" || name == "AHx") {
            cPdfExtract::HexDecode(current.data(), current.size(), next);
        } else if (name == "ASCII85Decode" || name == "A85") {
            cPdfExtract::Ascii85Decode(current.data(), current.size(), next);
        } else if (name == "RunLengthDecode" || name == "RL") {
            for (size_t i = 0; i < current.size() && next.size() < kMaxStreamBytes;) {
                int len = static_cast<unsigned char>(current[i++]);
                if (len == 128)
                    break;
                if (len < 128) {
                    size_t take = std::min(size_t(len) + 1, current.size() - i);
                    next.insert(next.end(), current.begin() + long(i), current.begin() + long(i + take));
                    i += take;
                } else if (i < current.size()) {
                    next.insert(next.end(), size_t(257 - len), current[i++]);
                }
            }
        } else {
            return false;
        }
        current.assign(next.begin(), next.end());
    }
    out.swap(current);
    return true;
}

const PdfValue* cPdfFile::FindPage(const PdfValue& node, int depth, long* count,
                                   std::unordered_set<const PdfValue*>& seen) const
{
    if (depth > 64)
        return nullptr;
    const PdfValue& n = Resolve(node);
    // A node met before has nothing new below it: a tree whose kids hold the tree again
    // would otherwise be walked again for every way down to it.
    if (!seen.insert(&n).second)
        return nullptr;
    const PdfValue* type = n.Get("Type");
    const PdfValue* kids = Entry(n, "Kids");
    if (kids && kids->kind == PdfValue::Array && !(type && type->IsName("Page"))) {
        const PdfValue* c = Entry(n, "Count");
        if (count && depth == 0 && c && c->IsNumber())
            *count = long(c->number);
        for (const PdfValue& kid : kids->items)
            if (const PdfValue* page = FindPage(kid, depth + 1, nullptr, seen))
                return page;
        return nullptr;
    }
    if (n.kind == PdfValue::Dict && (Entry(n, "Contents") || (type && type->IsName("Page"))))
        return &n;
    return nullptr;
}

const PdfValue* cPdfFile::FirstPage(long* pages) const
{
    long count = 0;
    // The catalog defined last (an update of the file comes after its original).
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const PdfValue* o = Object(*it);
        const PdfValue* type = o ? o->Get("Type") : nullptr;
        if (!type || !type->IsName("Catalog"))
            continue;
        const PdfValue* root = Entry(*o, "Pages");
        if (root) {
            long c = 1;
            std::unordered_set<const PdfValue*> seen;
            if (const PdfValue* page = FindPage(*root, 0, &c, seen)) {
                if (pages)
                    *pages = c;
                return page;
            }
        }
        break;
    }
    const PdfValue* first = nullptr;
    std::vector<const PdfValue*> seen;
    for (long n : order) {
        const PdfValue* o = Object(n);
        const PdfValue* type = o ? o->Get("Type") : nullptr;
        if (!type || !type->IsName("Page") || std::find(seen.begin(), seen.end(), o) != seen.end())
            continue;
        seen.push_back(o);
        ++count;
        if (!first)
            first = o;
    }
    if (pages)
        *pages = count;
    return first;
}

const PdfValue* cPdfFile::PageEntry(const PdfValue& page, const char* key) const
{
    const PdfValue* node = &Resolve(page);
    for (int depth = 0; node && depth < 64; ++depth) {
        if (const PdfValue* v = Entry(*node, key))
            return v;
        node = Entry(*node, "Parent");
    }
    return nullptr;
}
