#include "import/cPdfPageReader.h"

#include "document/cDocument.h"
#include "import/ImportSupport.h"
#include "import/cEpsImport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr uint64_t kNone = uint64_t(COLOUR_NO_FILL) << 24;
constexpr uint64_t kBlack = uint64_t(COLOUR_GIVEN) << 24;
// Coordinates handed to the document stay finite and far inside float range.
constexpr double kCoordLimit = 1e9;
constexpr int kMaxFormDepth = 24;
constexpr size_t kMaxSaveDepth = 1024;
constexpr size_t kMaxOperands = 64;
constexpr double kPointsToMm = 25.4 / 72.0;

float Sane(double v)
{
    if (std::isnan(v))
        return 0.0f;
    return float(std::max(-kCoordLimit, std::min(kCoordLimit, v)));
}

uint8_t Unit(double v)
{
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    return cEpsImport::UnitToByte(float(v));
}

uint64_t Rgb(double r, double g, double b)
{
    return MakeColourWord(Unit(r), Unit(g), Unit(b), COLOUR_GIVEN);
}

uint64_t Cmyk(double c, double m, double y, double k)
{
    return MakeColourWord(cEpsImport::CmykToByte(float(c), float(k)), cEpsImport::CmykToByte(float(m), float(k)),
                          cEpsImport::CmykToByte(float(y), float(k)), COLOUR_GIVEN);
}

void Multiply(double out[6], const double m[6], const double c[6])
{
    double r[6] = {m[0] * c[0] + m[1] * c[2],        m[0] * c[1] + m[1] * c[3],
                   m[2] * c[0] + m[3] * c[2],        m[2] * c[1] + m[3] * c[3],
                   m[4] * c[0] + m[5] * c[2] + c[4], m[4] * c[1] + m[5] * c[3] + c[5]};
    std::memcpy(out, r, sizeof r);
}

bool IsNumberStart(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// A number as content streams write them; p moves behind it.
double ReadNumber(const char* d, size_t size, size_t& p)
{
    size_t start = p;
    bool negative = false;
    while (p < size && (d[p] == '-' || d[p] == '+')) {
        negative = negative != (d[p] == '-');
        ++p;
    }
    size_t digits = p;
    while (p < size && ((d[p] >= '0' && d[p] <= '9') || d[p] == '.'))
        ++p;
    double v = 0;
    if (p > digits) {
        const char* b = d + digits;
        if (*b == '.') {
            char tmp[64];
            size_t n = std::min<size_t>(p - digits, sizeof tmp - 2);
            tmp[0] = '0';
            std::memcpy(tmp + 1, b, n);
            std::from_chars(tmp, tmp + n + 1, v);
        } else {
            std::from_chars(b, d + p, v);
        }
    }
    if (p == start)
        ++p;
    return negative ? -v : v;
}

// Four straight sides at right angles, at any angle to the page, as "re" draws them in any
// coordinates (a closing side back to the first corner adds nothing).
template <class Subpath>
bool IsRectangle(const Subpath& s)
{
    std::vector<std::pair<double, double>> p{{s.start.x, s.start.y}};
    for (const auto& g : s.segments) {
        if (g.curve)
            return false;
        p.emplace_back(g.p[0].x, g.p[0].y);
    }
    if (p.size() == 5 && std::fabs(p[4].first - p[0].first) < 1e-3 && std::fabs(p[4].second - p[0].second) < 1e-3)
        p.pop_back();
    if (p.size() != 4)
        return false;
    auto d2 = [&](int a, int b) {
        double dx = p[size_t(a)].first - p[size_t(b)].first, dy = p[size_t(a)].second - p[size_t(b)].second;
        return dx * dx + dy * dy;
    };
    double scale = std::max(d2(0, 2), d2(1, 3));
    auto same = [&](double a, double b) { return std::fabs(a - b) <= 1e-2 * scale; };
    return scale > 0 && same(d2(0, 1), d2(2, 3)) && same(d2(1, 2), d2(3, 0)) && same(d2(0, 2), d2(1, 3));
}

bool Near(const double a[2], double x, double y)
{
    return std::fabs(a[0] - x) < 1e-3 && std::fabs(a[1] - y) < 1e-3;
}

}

bool cPdfPageReader::Open(const char* data, size_t size)
{
    file.Open(data, size);
    page = file.FirstPage(&pages);
    return page != nullptr;
}

void cPdfPageReader::Read()
{
    if (!page)
        return;
    const PdfValue* resources = file.PageEntry(*page, "Resources");
    std::string content;
    const PdfValue* contents = file.Entry(*page, "Contents");
    if (contents && contents->kind == PdfValue::Array) {
        for (const PdfValue& part : contents->items) {
            std::string piece;
            if (file.StreamData(part, piece)) {
                content += piece;
                content += '\n';
            }
        }
    } else if (contents) {
        file.StreamData(*contents, content);
    }
    gs = GState();
    stack.clear();
    path.clear();
    AddFrame(file.PageEntry(*page, "MediaBox"));
    Run(content, resources, 0, true);
}

void cPdfPageReader::Run(const std::string& content, const PdfValue* resources, int depth, bool top)
{
    const char* d = content.data();
    const size_t size = content.size();
    size_t p = 0;
    operands.clear();
    values.clear();
    const size_t saveLevel = stack.size();
    const size_t progressStep = size / 100 + 1;
    size_t progressAt = 0;
    while (p < size && !truncated) {
        if (top && onProgress && p >= progressAt) {
            progressAt = p + progressStep;
            int pct = int(uint64_t(p) * 100 / size);
            if (pct != lastProgress) {
                lastProgress = pct;
                onProgress(pct);
            }
        }
        char c = d[p];
        if (IsPdfSpace(c)) {
            ++p;
            continue;
        }
        if (c == '%') {
            while (p < size && d[p] != '\n' && d[p] != '\r')
                ++p;
            continue;
        }
        if (operands.size() >= kMaxOperands) {
            operands.clear();
            values.clear();
        }
        if (IsNumberStart(c)) {
            operands.push_back({Operand::Number, ReadNumber(d, size, p), std::string(), 0});
            continue;
        }
        if (c == '/') {
            size_t q = ++p;
            while (p < size && !IsPdfSpace(d[p]) && !IsPdfDelimiter(d[p]))
                ++p;
            operands.push_back({Operand::Name, 0, std::string(d + q, d + p), 0});
            continue;
        }
        if (c == '(' || c == '<' || c == '[') {
            PdfValue v;
            size_t at = p;
            if (!ParsePdfValue(d, size, p, v) || p == at) {
                p = at + 1;
                continue;
            }
            values.push_back(std::move(v));
            operands.push_back({Operand::Value, 0, std::string(), values.size() - 1});
            continue;
        }
        if (IsPdfDelimiter(c)) {
            ++p;                // a stray bracket
            continue;
        }
        size_t q = p;
        while (p < size && !IsPdfSpace(d[p]) && !IsPdfDelimiter(d[p]))
            ++p;
        if (++operators > kMaxOperators) {
            truncated = true;
            break;
        }
        const char* op = d + q;
        const size_t n = p - q;
        if (n == 2 && op[0] == 'B' && op[1] == 'T') {
            SkipText(content, p);
        } else if (n == 2 && op[0] == 'B' && op[1] == 'I') {
            SkipInlineImage(content, p);
            ++pictures;
            PaintIntoClip(false, gs.fill.word);
        } else {
            Perform(op, n, resources, depth);
        }
        operands.clear();
        values.clear();
    }
    // What a form saved, it restores.
    while (stack.size() > saveLevel) {
        gs = std::move(stack.back());
        stack.pop_back();
    }
}

bool cPdfPageReader::Numbers(int n, double* out) const
{
    if (operands.size() < size_t(n))
        return false;
    size_t first = operands.size() - size_t(n);
    for (int i = 0; i < n; ++i) {
        const Operand& o = operands[first + size_t(i)];
        if (o.kind != Operand::Number)
            return false;
        out[i] = o.number;
    }
    return true;
}

const std::string* cPdfPageReader::LastName() const
{
    return !operands.empty() && operands.back().kind == Operand::Name ? &operands.back().name : nullptr;
}

cPdfPageReader::Pt cPdfPageReader::Map(double x, double y) const
{
    const double* m = gs.m;
    return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

cPdfPageReader::Subpath& cPdfPageReader::Current()
{
    // A segment after "h" starts a new subpath at the closed one's start.
    if (path.empty() || afterClose) {
        Pt at = path.empty() ? Pt{gs.m[4], gs.m[5]} : path.back().start;
        path.push_back(Subpath{at, {}, false});
        afterClose = false;
    }
    return path.back();
}

void cPdfPageReader::LineTo(const Pt& p)
{
    Segment s{false, {p, p, p}};
    Current().segments.push_back(s);
}

void cPdfPageReader::Perform(const char* op, size_t n, const PdfValue* resources, int depth)
{
    double v[6];
    auto is = [&](const char* name) { return std::strlen(name) == n && std::memcmp(op, name, n) == 0; };
    auto last = [&]() -> Pt {
        Subpath& s = Current();
        return s.segments.empty() ? s.start : s.segments.back().p[s.segments.back().curve ? 2 : 0];
    };
    switch (op[0]) {
    case 'm':
        if (n == 1 && Numbers(2, v)) {
            // A subpath that is only a point draws nothing.
            if (!path.empty() && path.back().segments.empty())
                path.pop_back();
            path.push_back(Subpath{Map(v[0], v[1]), {}, false});
            afterClose = false;
        }
        return;
    case 'l':
        if (n == 1 && Numbers(2, v))
            LineTo(Map(v[0], v[1]));
        return;
    case 'c':
        if (n == 1 && Numbers(6, v)) {
            Current().segments.push_back({true, {Map(v[0], v[1]), Map(v[2], v[3]), Map(v[4], v[5])}});
        } else if (n == 2 && op[1] == 'm' && Numbers(6, v)) {
            double m[6] = {v[0], v[1], v[2], v[3], v[4], v[5]};
            Multiply(gs.m, m, gs.m);
        } else if (n == 2 && (op[1] == 's' || op[1] == 'S')) {
            const std::string* name = LastName();
            Paint& paint = op[1] == 's' ? gs.fill : gs.stroke;
            paint.space = name ? SpaceByName(*name, resources) : Space();
            // Every space starts in black: no ink, or full ink of a tint or of CMYK's black.
            double start[4] = {paint.space.kind == Space::Tint ? 1.0 : 0.0, 0, 0, 1};
            paint.word = ColourWord(paint.space, start, paint.space.kind == Space::Cmyk ? 4 : 1, depth);
        }
        return;
    case 'v':
        if (n == 1 && Numbers(4, v)) {
            Pt from = last();
            Current().segments.push_back({true, {from, Map(v[0], v[1]), Map(v[2], v[3])}});
        }
        return;
    case 'y':
        if (n == 1 && Numbers(4, v)) {
            Pt end = Map(v[2], v[3]);
            Current().segments.push_back({true, {Map(v[0], v[1]), end, end}});
        }
        return;
    case 'h':
        if (n == 1 && !path.empty()) {
            path.back().closed = true;
            afterClose = true;
        }
        return;
    case 'r':
        if (is("re") && Numbers(4, v)) {
            if (!path.empty() && path.back().segments.empty())
                path.pop_back();
            path.push_back(Subpath{Map(v[0], v[1]), {}, true});
            afterClose = false;
            LineTo(Map(v[0] + v[2], v[1]));
            LineTo(Map(v[0] + v[2], v[1] + v[3]));
            LineTo(Map(v[0], v[1] + v[3]));
            LineTo(Map(v[0], v[1]));
            afterClose = true;
        } else if (is("rg") && Numbers(3, v)) {
            gs.fill.space = Space();
            gs.fill.space.kind = Space::Rgb;
            gs.fill.word = Rgb(v[0], v[1], v[2]);
        }
        return;
    case 'R':
        if (is("RG") && Numbers(3, v)) {
            gs.stroke.space = Space();
            gs.stroke.space.kind = Space::Rgb;
            gs.stroke.word = Rgb(v[0], v[1], v[2]);
        }
        return;
    case 'g':
        if (n == 1 && Numbers(1, v)) {
            gs.fill.space = Space();
            gs.fill.word = Rgb(v[0], v[0], v[0]);
        } else if (n == 2 && op[1] == 's') {
            // Line widths, dashes and opacities of a named state: only a dash changes the cut.
            const std::string* name = LastName();
            const PdfValue* state = name ? Resource(resources, "ExtGState", *name) : nullptr;
            const PdfValue* dash = state ? file.Entry(*state, "D") : nullptr;
            if (dash && dash->kind == PdfValue::Array && !dash->items.empty()) {
                const PdfValue& array = file.Resolve(dash->items[0]);
                std::vector<double> a;
                for (const PdfValue& x : array.items)
                    if (file.Resolve(x).IsNumber())
                        a.push_back(file.Resolve(x).number);
                gs.dashed = !a.empty() && std::any_of(a.begin(), a.end(), [](double x) { return x > 0; });
                gs.dash[0] = a.empty() ? 0 : a[0];
                gs.dash[1] = a.size() > 1 ? a[1] : gs.dash[0];
            }
        }
        return;
    case 'G':
        if (n == 1 && Numbers(1, v)) {
            gs.stroke.space = Space();
            gs.stroke.word = Rgb(v[0], v[0], v[0]);
        }
        return;
    case 'k':
        if (n == 1 && Numbers(4, v)) {
            gs.fill.space = Space();
            gs.fill.space.kind = Space::Cmyk;
            gs.fill.word = Cmyk(v[0], v[1], v[2], v[3]);
        }
        return;
    case 'K':
        if (n == 1 && Numbers(4, v)) {
            gs.stroke.space = Space();
            gs.stroke.space.kind = Space::Cmyk;
            gs.stroke.word = Cmyk(v[0], v[1], v[2], v[3]);
        }
        return;
    case 's':
        if (n == 1) {
            PaintPath(false, true, true);
        } else if (is("sc") || is("scn")) {
            SetColour(gs.fill, resources, depth);
        } else if (is("sh")) {
            const std::string* name = LastName();
            const PdfValue* shading = name ? Resource(resources, "Shading", *name) : nullptr;
            uint64_t word = gs.fill.word;
            if (shading)
                ShadingColour(*shading, &word, depth);
            PaintIntoClip(true, word);
        }
        return;
    case 'S':
        if (n == 1)
            PaintPath(false, true, false);
        else if (is("SC") || is("SCN"))
            SetColour(gs.stroke, resources, depth);
        return;
    case 'f':
    case 'F':
        if (n == 1 || (n == 2 && op[1] == '*'))
            PaintPath(true, false, true);
        return;
    case 'B':
        if (n == 1 || (n == 2 && op[1] == '*'))
            PaintPath(true, true, true);
        return;
    case 'b':
        if (n == 1 || (n == 2 && op[1] == '*'))
            PaintPath(true, true, true);
        return;
    case 'n':
        if (n == 1)
            EndPath();
        return;
    case 'W':
        if (n == 1 || (n == 2 && op[1] == '*'))
            clipPending = true;
        return;
    case 'q':
        if (n == 1 && stack.size() < kMaxSaveDepth)
            stack.push_back(gs);
        return;
    case 'Q':
        if (n == 1 && !stack.empty()) {
            gs = std::move(stack.back());
            stack.pop_back();
        }
        return;
    case 'd':
        if (n == 1 && operands.size() >= 2 && operands[operands.size() - 2].kind == Operand::Value) {
            const PdfValue& array = values[operands[operands.size() - 2].value];
            std::vector<double> a;
            for (const PdfValue& x : array.items)
                if (x.IsNumber())
                    a.push_back(x.number);
            gs.dashed = !a.empty() && std::any_of(a.begin(), a.end(), [](double x) { return x > 0; });
            gs.dash[0] = a.empty() ? 0 : a[0];
            gs.dash[1] = a.size() > 1 ? a[1] : gs.dash[0];
        }
        return;
    case 'D':
        if (is("Do")) {
            const std::string* name = LastName();
            const PdfValue* x = name ? Resource(resources, "XObject", *name) : nullptr;
            const PdfValue* subtype = x ? file.Entry(*x, "Subtype") : nullptr;
            if (!subtype)
                return;
            if (subtype->IsName("Image")) {
                ++pictures;
                PaintIntoClip(false, gs.fill.word);
                return;
            }
            if (!subtype->IsName("Form") || depth >= kMaxFormDepth)
                return;
            // A form that paints itself, directly or through others, is painted once.
            const PdfValue* self = &file.Resolve(*x);
            if (std::find(forms.begin(), forms.end(), self) != forms.end())
                return;
            std::string content;
            if (!file.StreamData(*x, content))
                return;
            const PdfValue* own = file.Entry(*x, "Resources");
            // The operands and the values they point into belong to this operator.
            std::vector<Operand> keepOperands;
            std::vector<PdfValue> keepValues;
            keepOperands.swap(operands);
            keepValues.swap(values);
            stack.push_back(gs);
            const PdfValue* matrix = file.Entry(*x, "Matrix");
            if (matrix && matrix->kind == PdfValue::Array && matrix->items.size() == 6) {
                double m[6];
                for (int i = 0; i < 6; ++i) {
                    const PdfValue& e = file.Resolve(matrix->items[size_t(i)]);
                    m[i] = e.IsNumber() ? e.number : (i == 0 || i == 3 ? 1 : 0);
                }
                Multiply(gs.m, m, gs.m);
            }
            AddFrame(file.Entry(*x, "BBox"));
            Path outer;
            outer.swap(path);
            forms.push_back(self);
            Run(content, own ? own : resources, depth + 1, false);
            forms.pop_back();
            path.swap(outer);
            if (!stack.empty()) {
                gs = std::move(stack.back());
                stack.pop_back();
            }
            keepOperands.swap(operands);
            keepValues.swap(values);
        }
        return;
    default:
        return;
    }
}

void cPdfPageReader::SetColour(Paint& paint, const PdfValue* resources, int depth)
{
    std::vector<double> v;
    for (const Operand& o : operands)
        if (o.kind == Operand::Number)
            v.push_back(o.number);
    const std::string* name = LastName();
    if (paint.space.kind == Space::Pattern) {
        const PdfValue* pattern = name ? Resource(resources, "Pattern", *name) : nullptr;
        uint64_t word = kBlack;
        const PdfValue* type = pattern ? file.Entry(*pattern, "PaintType") : nullptr;
        if (type && type->IsNumber() && type->number == 2 && paint.space.base)
            word = ColourWord(*paint.space.base, v.data(), int(v.size()), depth);
        else if (pattern)
            PatternColour(*pattern, &word, depth);
        paint.word = word;
        return;
    }
    paint.word = ColourWord(paint.space, v.data(), int(v.size()), depth);
}

uint64_t cPdfPageReader::ColourWord(const Space& space, const double* v, int n, int depth) const
{
    auto at = [&](int i) { return i < n ? v[i] : 0.0; };
    switch (space.kind) {
    case Space::Gray:
        return Rgb(at(0), at(0), at(0));
    case Space::Rgb:
        return n >= 3 ? Rgb(at(0), at(1), at(2)) : Rgb(at(0), at(0), at(0));
    case Space::Cmyk:
        return Cmyk(at(0), at(1), at(2), at(3));
    case Space::Lab:
        return Rgb(at(0) / 100, at(0) / 100, at(0) / 100);
    case Space::Indexed: {
        if (!space.base || !space.def || depth > 8)
            return kBlack;
        const PdfValue& def = *space.def;
        const PdfValue* lookup = def.items.size() > 3 ? &file.Resolve(def.items[3]) : nullptr;
        std::string table;
        if (lookup && lookup->kind == PdfValue::String)
            table = lookup->text;
        else if (lookup && lookup->kind == PdfValue::Dict)
            file.StreamData(def.items[3], table);
        int components = space.base->kind == Space::Cmyk ? 4 : space.base->kind == Space::Gray ? 1 : 3;
        size_t index = size_t(std::max(0.0, at(0))) * size_t(components);
        if (index + size_t(components) > table.size())
            return kBlack;
        double c[4];
        for (int i = 0; i < components; ++i)
            c[i] = static_cast<unsigned char>(table[index + size_t(i)]) / 255.0;
        return ColourWord(*space.base, c, components, depth + 1);
    }
    case Space::Tint: {
        // The alternate colour of the tint through an exponential function (C0 to C1); any
        // other function is taken as ink on white.
        const PdfValue* function =
            space.def && space.def->items.size() > 3 ? &file.Resolve(space.def->items[3]) : nullptr;
        const PdfValue* c0 = function ? file.Entry(*function, "C0") : nullptr;
        const PdfValue* c1 = function ? file.Entry(*function, "C1") : nullptr;
        if (space.base && c1 && c1->kind == PdfValue::Array && depth <= 8) {
            double t = std::max(0.0, std::min(1.0, at(0)));
            double c[4] = {0, 0, 0, 0};
            int k = int(std::min<size_t>(4, c1->items.size()));
            for (int i = 0; i < k; ++i) {
                double a = c0 && size_t(i) < c0->items.size() ? file.Resolve(c0->items[size_t(i)]).number : 0;
                double b = file.Resolve(c1->items[size_t(i)]).number;
                c[i] = a + t * (b - a);
            }
            return ColourWord(*space.base, c, k, depth + 1);
        }
        double t = std::max(0.0, std::min(1.0, at(0)));
        return Rgb(1 - t, 1 - t, 1 - t);
    }
    case Space::Pattern:
        return kBlack;
    }
    return kBlack;
}

cPdfPageReader::Space cPdfPageReader::SpaceByName(const std::string& name, const PdfValue* resources) const
{
    Space s;
    if (name == "DeviceGray" || name == "G" || name == "CalGray")
        return s;
    if (name == "DeviceRGB" || name == "RGB" || name == "CalRGB") {
        s.kind = Space::Rgb;
        return s;
    }
    if (name == "DeviceCMYK" || name == "CMYK") {
        s.kind = Space::Cmyk;
        return s;
    }
    if (name == "Pattern") {
        s.kind = Space::Pattern;
        return s;
    }
    const PdfValue* def = Resource(resources, "ColorSpace", name);
    return def ? ReadSpace(*def, resources, 0) : s;
}

cPdfPageReader::Space cPdfPageReader::ReadSpace(const PdfValue& value, const PdfValue* resources, int depth) const
{
    Space s;
    const PdfValue& v = file.Resolve(value);
    if (depth > 8)
        return s;
    // A name inside a definition is a family, never another resource.
    if (v.kind == PdfValue::Name)
        return SpaceByName(v.text, nullptr);
    if (v.kind != PdfValue::Array || v.items.empty())
        return s;
    const PdfValue& family = file.Resolve(v.items[0]);
    const std::string& f = family.text;
    if (f == "ICCBased" && v.items.size() > 1) {
        const PdfValue* components = file.Entry(v.items[1], "N");
        int count = components && components->IsNumber() ? int(components->number) : 3;
        s.kind = count == 1 ? Space::Gray : count == 4 ? Space::Cmyk : Space::Rgb;
    } else if (f == "CalRGB" || f == "DeviceRGB") {
        s.kind = Space::Rgb;
    } else if (f == "DeviceCMYK") {
        s.kind = Space::Cmyk;
    } else if (f == "Lab") {
        s.kind = Space::Lab;
    } else if ((f == "Indexed" || f == "I") && v.items.size() > 3) {
        s.kind = Space::Indexed;
        s.def = &v;
        s.base = std::make_shared<Space>(ReadSpace(v.items[1], resources, depth + 1));
    } else if ((f == "Separation" || f == "DeviceN") && v.items.size() > 3) {
        s.kind = Space::Tint;
        s.def = &v;
        s.base = std::make_shared<Space>(ReadSpace(v.items[2], resources, depth + 1));
    } else if (f == "Pattern") {
        s.kind = Space::Pattern;
        if (v.items.size() > 1)
            s.base = std::make_shared<Space>(ReadSpace(v.items[1], resources, depth + 1));
    }
    return s;
}

const PdfValue* cPdfPageReader::Resource(const PdfValue* resources, const char* kind, const std::string& name) const
{
    if (!resources)
        return nullptr;
    const PdfValue* group = file.Entry(*resources, kind);
    return group ? file.Entry(*group, name.c_str()) : nullptr;
}

bool cPdfPageReader::ShadingColour(const PdfValue& shadingValue, uint64_t* word, int depth) const
{
    const PdfValue& shading = file.Resolve(shadingValue);
    const PdfValue* spaceValue = file.Entry(shading, "ColorSpace");
    Space space = spaceValue ? ReadSpace(*spaceValue, nullptr, 0) : Space();
    const PdfValue* function = file.Entry(shading, "Function");
    if (function && function->kind == PdfValue::Array && !function->items.empty())
        function = &file.Resolve(function->items[0]);
    // A stitching function starts with its first piece.
    for (int i = 0; function && i < 8; ++i) {
        const PdfValue* pieces = file.Entry(*function, "Functions");
        if (!pieces || pieces->kind != PdfValue::Array || pieces->items.empty())
            break;
        function = &file.Resolve(pieces->items[0]);
    }
    const PdfValue* c0 = function ? file.Entry(*function, "C0") : nullptr;
    double c[4] = {0, 0, 0, 0};
    int k = 0;
    if (c0 && c0->kind == PdfValue::Array) {
        for (const PdfValue& x : c0->items)
            if (k < 4)
                c[k++] = file.Resolve(x).number;
    } else if (function && file.Entry(*function, "FunctionType") && !c0) {
        // An exponential function without C0 starts at 0.
        const PdfValue* type = file.Entry(*function, "FunctionType");
        if (!(type->IsNumber() && type->number == 2))
            return false;
        k = 1;
    } else {
        return false;
    }
    *word = ColourWord(space, c, k, depth);
    return true;
}

bool cPdfPageReader::PatternColour(const PdfValue& patternValue, uint64_t* word, int depth) const
{
    const PdfValue& pattern = file.Resolve(patternValue);
    if (depth > 8)
        return false;
    const PdfValue* type = file.Entry(pattern, "PatternType");
    if (type && type->IsNumber() && type->number == 2) {
        const PdfValue* shading = file.Entry(pattern, "Shading");
        return shading && ShadingColour(*shading, word, depth + 1);
    }
    std::string cell;
    if (!file.StreamData(pattern, cell))
        return false;
    return FirstColourIn(cell, file.Entry(pattern, "Resources"), word, depth + 1);
}

// The first colour that a cell's content sets, looking into the forms it paints.
bool cPdfPageReader::FirstColourIn(const std::string& content, const PdfValue* resources, uint64_t* word,
                                   int depth) const
{
    if (depth > 8)
        return false;
    const char* d = content.data();
    const size_t size = content.size();
    double numbers[4] = {0, 0, 0, 0};
    int count = 0;
    std::string name;
    for (size_t p = 0; p < size;) {
        char c = d[p];
        if (IsPdfSpace(c)) {
            ++p;
        } else if (c == '%') {
            while (p < size && d[p] != '\n' && d[p] != '\r')
                ++p;
        } else if (IsNumberStart(c)) {
            double v = ReadNumber(d, size, p);
            std::memmove(numbers, numbers + 1, sizeof(double) * 3);
            numbers[3] = v;
            ++count;
        } else if (c == '/') {
            size_t q = ++p;
            while (p < size && !IsPdfSpace(d[p]) && !IsPdfDelimiter(d[p]))
                ++p;
            name.assign(d + q, d + p);
        } else if (c == '(' || c == '<' || c == '[') {
            PdfValue v;
            size_t at = p;
            if (!ParsePdfValue(d, size, p, v) || p == at)
                p = at + 1;
        } else if (IsPdfDelimiter(c)) {
            ++p;
        } else {
            size_t q = p;
            while (p < size && !IsPdfSpace(d[p]) && !IsPdfDelimiter(d[p]))
                ++p;
            // Forms looked into for a colour can multiply like painted ones; past the page's
            // share of operators the colour stays unknown.
            if (++colourOperators > kMaxOperators)
                return false;
            std::string op(d + q, d + p);
            if ((op == "rg" || op == "RG") && count >= 3) {
                *word = Rgb(numbers[1], numbers[2], numbers[3]);
                return true;
            }
            if ((op == "g" || op == "G") && count >= 1) {
                *word = Rgb(numbers[3], numbers[3], numbers[3]);
                return true;
            }
            if ((op == "k" || op == "K") && count >= 4) {
                *word = Cmyk(numbers[0], numbers[1], numbers[2], numbers[3]);
                return true;
            }
            if ((op == "sc" || op == "scn" || op == "SC" || op == "SCN") && count >= 1) {
                *word = count >= 4 ? Cmyk(numbers[0], numbers[1], numbers[2], numbers[3])
                        : count >= 3 ? Rgb(numbers[1], numbers[2], numbers[3])
                                     : Rgb(numbers[3], numbers[3], numbers[3]);
                return true;
            }
            if (op == "sh") {
                const PdfValue* shading = Resource(resources, "Shading", name);
                if (shading && ShadingColour(*shading, word, depth + 1))
                    return true;
            }
            if (op == "Do") {
                const PdfValue* x = Resource(resources, "XObject", name);
                const PdfValue* self = x ? &file.Resolve(*x) : nullptr;
                std::string inner;
                if (self && std::find(forms.begin(), forms.end(), self) == forms.end() &&
                    file.StreamData(*x, inner)) {
                    const PdfValue* own = file.Entry(*x, "Resources");
                    forms.push_back(self);
                    const bool found = FirstColourIn(inner, own ? own : resources, word, depth + 1);
                    forms.pop_back();
                    if (found)
                        return true;
                }
            }
            count = 0;
        }
    }
    return false;
}

void cPdfPageReader::SkipText(const std::string& content, size_t& p)
{
    const char* d = content.data();
    const size_t size = content.size();
    bool shown = false;
    while (p < size) {
        char c = d[p];
        if (IsPdfSpace(c)) {
            ++p;
        } else if (c == '%') {
            while (p < size && d[p] != '\n' && d[p] != '\r')
                ++p;
        } else if (c == '(' || c == '<' || c == '[') {
            PdfValue v;
            size_t at = p;
            if (!ParsePdfValue(d, size, p, v) || p == at)
                p = at + 1;
        } else if (IsPdfDelimiter(c) || IsNumberStart(c)) {
            ++p;
            while (p < size && !IsPdfSpace(d[p]) && !IsPdfDelimiter(d[p]))
                ++p;
        } else {
            size_t q = p;
            while (p < size && !IsPdfSpace(d[p]) && !IsPdfDelimiter(d[p]))
                ++p;
            size_t n = p - q;
            if (n == 2 && d[q] == 'E' && d[q + 1] == 'T')
                break;
            if ((n == 2 && d[q] == 'T' && (d[q + 1] == 'j' || d[q + 1] == 'J')) ||
                (n == 1 && (d[q] == '\'' || d[q] == '"')))
                shown = true;
        }
    }
    if (shown)
        ++textBlocks;
}

void cPdfPageReader::SkipInlineImage(const std::string& content, size_t& p)
{
    const char* d = content.data();
    const size_t size = content.size();
    // The dictionary up to "ID"; its filter tells how the data ends.
    bool ascii85 = false, hex = false;
    while (p < size) {
        SkipPdfSpace(d, size, p);
        if (size - p >= 2 && d[p] == 'I' && d[p + 1] == 'D' && (p + 2 >= size || IsPdfSpace(d[p + 2]))) {
            p += 2;
            break;
        }
        PdfValue v;
        size_t at = p;
        if (!ParsePdfValue(d, size, p, v) || p == at) {
            p = at + 1;
            continue;
        }
        auto filter = [&](const PdfValue& x) {
            ascii85 = ascii85 || x.IsName("A85") || x.IsName("ASCII85Decode");
            hex = hex || x.IsName("AHx") || x.IsName("ASCIIHexDecode");
        };
        filter(v);
        for (const PdfValue& x : v.items)
            filter(x);
    }
    if (p < size)
        ++p;                        // the one blank after "ID"
    if (ascii85 || hex) {
        const char* end = FindBytes(d + p, size - p, ascii85 ? "~>" : ">", ascii85 ? 2 : 1);
        p = end ? size_t(end - d) + (ascii85 ? 2 : 1) : size;
    }
    // "EI" standing as a word.
    while (p < size) {
        const char* ei = FindBytes(d + p, size - p, "EI", 2);
        if (!ei) {
            p = size;
            return;
        }
        size_t at = size_t(ei - d);
        bool before = at == 0 || IsPdfSpace(d[at - 1]);
        bool after = at + 2 >= size || IsPdfSpace(d[at + 2]) || IsPdfDelimiter(d[at + 2]);
        p = at + 2;
        if (before && after)
            return;
    }
}

// ---- painting ----

void cPdfPageReader::EndPath()
{
    if (clipPending) {
        clipPending = false;
        auto clip = std::make_shared<Clip>();
        double box[4] = {1e300, 1e300, -1e300, -1e300};
        bool rectangles = true;
        bool any = false;
        for (const Subpath& s : path) {
            if (s.segments.empty())
                continue;
            any = true;
            auto extend = [&](const Pt& q) {
                box[0] = std::min(box[0], q.x);
                box[1] = std::min(box[1], q.y);
                box[2] = std::max(box[2], q.x);
                box[3] = std::max(box[3], q.y);
            };
            extend(s.start);
            for (const Segment& g : s.segments)
                for (int i = 0; i < (g.curve ? 3 : 1); ++i)
                    extend(g.p[i]);
            rectangles = rectangles && IsRectangle(s);
        }
        if (any) {
            std::copy(box, box + 4, clip->box);
            clip->rectangles = rectangles;
            clip->path = path;
            gs.clips.push_back(std::move(clip));
        }
    }
    path.clear();
    afterClose = false;
}

void cPdfPageReader::PaintPath(bool fill, bool stroke, bool close)
{
    if (close && !path.empty())
        path.back().closed = true;
    // A stroke of the path just filled makes its objects outlines, as "B" would have.
    if (stroke && !fill && lastWasFill && !lastObjects.empty() && lastPainted.size() == path.size()) {
        bool same = true;
        for (size_t i = 0; same && i < path.size(); ++i) {
            const Subpath& a = path[i];
            const Subpath& b = lastPainted[i];
            same = a.segments.size() == b.segments.size() && std::fabs(a.start.x - b.start.x) < 1e-3 &&
                   std::fabs(a.start.y - b.start.y) < 1e-3;
            for (size_t k = 0; same && k < a.segments.size(); ++k)
                for (int j = 0; same && j < 3; ++j)
                    same = a.segments[k].curve == b.segments[k].curve &&
                           std::fabs(a.segments[k].p[j].x - b.segments[k].p[j].x) < 1e-3 &&
                           std::fabs(a.segments[k].p[j].y - b.segments[k].p[j].y) < 1e-3;
        }
        if (same) {
            for (PathObject* o : lastObjects) {
                o->fillColour = (o->fillColour & 0xFFFFFF) | kNone;
                o->strokeColour = gs.stroke.word;
            }
            lastWasFill = false;
            EndPath();
            return;
        }
    }
    CheckClip(path);
    lastObjects.clear();
    // A shape that is filled and outlined is cut as its outline, as the SVG reader does.
    if (stroke)
        Emit(path, kNone, gs.stroke.word, fill || close, true);
    else
        Emit(path, gs.fill.word, kNone, true, false);
    lastWasFill = fill && !stroke;
    lastPainted = path;
    EndPath();
}

void cPdfPageReader::Emit(const Path& p, uint64_t fill, uint64_t stroke, bool close, bool dashed)
{
    const double scale = std::sqrt(std::fabs(gs.m[0] * gs.m[3] - gs.m[1] * gs.m[2]));
    for (const Subpath& s : p) {
        if (s.segments.empty())
            continue;
        if (segments + int64_t(s.segments.size()) + 1 > segmentLimit) {
            truncated = true;
            return;
        }
        document->PathMoveTo(Sane(s.start.x), Sane(s.start.y));
        Pt at = s.start;
        for (const Segment& g : s.segments) {
            if (g.curve) {
                document->PathCurveTo(Sane(g.p[0].x), Sane(g.p[0].y), Sane(g.p[1].x), Sane(g.p[1].y),
                                      Sane(g.p[2].x), Sane(g.p[2].y));
                at = g.p[2];
            } else {
                document->PathLineTo(Sane(g.p[0].x), Sane(g.p[0].y));
                at = g.p[0];
            }
        }
        segments += int64_t(s.segments.size());
        if ((close || s.closed) && (at.x != s.start.x || at.y != s.start.y)) {
            document->PathLineTo(Sane(s.start.x), Sane(s.start.y));
            ++segments;
        }
        if (dashed && gs.dashed) {
            if (PathObject* o = document->GetCurrentObject()) {
                o->flags |= OBJ_OWN_VALUES;
                o->pounceValues[0] = float(gs.dash[0] * scale * kPointsToMm);
                o->pounceValues[1] = float(gs.dash[1] * scale * kPointsToMm);
            }
        }
        if (PathObject* o = document->PathClose(fill, stroke))
            lastObjects.push_back(o);
    }
}

// A shading or a picture paints the clip in force: the innermost clip that is a shape is the
// outline to cut, in the shading's first colour. Rectangles around a picture are its frame,
// not an outline; a shading may fill a rectangle, unless it is the whole page.
void cPdfPageReader::PaintIntoClip(bool shading, uint64_t word)
{
    std::shared_ptr<Clip> chosen, rectangle;
    for (auto it = gs.clips.rbegin(); it != gs.clips.rend() && !chosen; ++it) {
        if ((*it)->frame)
            continue;
        if (!(*it)->rectangles)
            chosen = *it;
        else if (!rectangle)
            rectangle = *it;
    }
    if (!chosen && shading)
        chosen = rectangle;
    if (!chosen || chosen->used)
        return;
    chosen->used = true;
    size_t count = 0;
    for (const Subpath& s : chosen->path)
        count += s.segments.size();
    // The same outline clipped to again (every part of a clipped group) is cut once.
    for (const auto& u : usedClipOutlines)
        if (u[4] == double(count) && Near(u.data(), chosen->box[0], chosen->box[1]) &&
            Near(u.data() + 2, chosen->box[2], chosen->box[3]))
            return;
    usedClipOutlines.push_back({chosen->box[0], chosen->box[1], chosen->box[2], chosen->box[3], double(count)});
    CheckClip(chosen->path);
    lastObjects.clear();
    lastWasFill = false;
    Emit(chosen->path, (word & 0xFFFFFF) | kBlack, kNone, true, false);
}

// The page's box, or a form's, in force like a clip of the rectangle it covers on the page.
void cPdfPageReader::AddFrame(const PdfValue* box)
{
    if (!box || box->kind != PdfValue::Array || box->items.size() != 4)
        return;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        const PdfValue& x = file.Resolve(box->items[size_t(i)]);
        if (!x.IsNumber())
            return;
        v[i] = x.number;
    }
    auto clip = std::make_shared<Clip>();
    Pt corners[4] = {Map(v[0], v[1]), Map(v[2], v[1]), Map(v[2], v[3]), Map(v[0], v[3])};
    clip->box[0] = clip->box[2] = corners[0].x;
    clip->box[1] = clip->box[3] = corners[0].y;
    for (const Pt& c : corners) {
        clip->box[0] = std::min(clip->box[0], c.x);
        clip->box[1] = std::min(clip->box[1], c.y);
        clip->box[2] = std::max(clip->box[2], c.x);
        clip->box[3] = std::max(clip->box[3], c.y);
    }
    clip->rectangles = true;
    clip->frame = true;
    gs.clips.push_back(std::move(clip));
}

// Notes a shape that reaches beyond the clips in force by more than a point: the file shows it
// cut off, the import has it whole.
void cPdfPageReader::CheckClip(const Path& p)
{
    if (clippedAway || gs.clips.empty())
        return;
    double box[4] = {-1e300, -1e300, 1e300, 1e300};
    for (const auto& c : gs.clips) {
        box[0] = std::max(box[0], c->box[0]);
        box[1] = std::max(box[1], c->box[1]);
        box[2] = std::min(box[2], c->box[2]);
        box[3] = std::min(box[3], c->box[3]);
    }
    for (const Subpath& s : p) {
        if (s.segments.empty())
            continue;
        auto outside = [&](const Pt& q) {
            return q.x < box[0] - 1 || q.y < box[1] - 1 || q.x > box[2] + 1 || q.y > box[3] + 1;
        };
        if (outside(s.start)) {
            clippedAway = true;
            return;
        }
        for (const Segment& g : s.segments)
            if (outside(g.p[g.curve ? 2 : 0])) {
                clippedAway = true;
                return;
            }
    }
}
