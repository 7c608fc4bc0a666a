/*
 * Interprets the content stream of a PDF's first page and hands its painted paths to the document
 * as objects. Open has to succeed before Read does anything: it finds the page and its hidden
 * layers, then Read sends the operators through Run and Perform, which enter Run again for forms.
 * The graphics state, its save stack and the path being built are shared members, and points are
 * mapped to page coordinates as they are added. Paths reach Emit through PaintPath, shadings and
 * pictures through PaintIntoClip, and rectangles that may be pixels wait until EndRows decides
 * what they are.
 */
#include "import/cPdfPageReader.h"

#include "document/cDocument.h"
#include "import/ImportSupport.h"
#include "import/cEpsImport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {

// A colour word holds the colour in its low 24 bits and its state above them, so this is the word
// for a fill or stroke that is not there.
constexpr uint64_t kNone = uint64_t(COLOUR_NO_FILL) << 24;
// All colour bits are zero here, so or-ing this onto a masked 24-bit colour gives the word of that
// colour as a given one; PaintIntoClip and EndRows build their words that way.
constexpr uint64_t kBlack = uint64_t(COLOUR_GIVEN) << 24;
// Coordinates handed to the document stay finite and far inside float range.
constexpr double kCoordLimit = 1e9;
// Run and Perform call each other for nested forms; this bounds that recursion.
constexpr int kMaxFormDepth = 24;
// A "q" at this depth saves nothing. The state that "Do" saves around a form is pushed without
// this test, since it is popped again in the same place.
constexpr size_t kMaxSaveDepth = 1024;
// When this many operands wait without an operator, Run drops them all, so a long run of stray
// numbers cannot grow the list without end.
constexpr size_t kMaxOperands = 64;
constexpr double kPointsToMm = 25.4 / 72.0;

// Narrows a page coordinate to the float the document takes.
float Sane(double v)
{
    // NaN has to be caught first: comparisons with it are false, so std::min would return the
    // limit and a broken number would become a point at 1e9.
    if (std::isnan(v))
        return 0.0f;
    return float(std::max(-kCoordLimit, std::min(kCoordLimit, v)));
}

// Components count from 0 to 1, but the colour operators pass the file's numbers on as they are
// and Cmyk can go below 0, so values outside that range do arrive here.
uint64_t Rgb(double r, double g, double b)
{
    return MakeColourWord(NearestByte(r), NearestByte(g), NearestByte(b), COLOUR_GIVEN);
}

// Ink as its share of black: 1 - (colour + black).
uint64_t Cmyk(double c, double m, double y, double k)
{
    // For example, cyan 0.2 with black 0.3 leaves a red of 1 - 0.5 = 0.5.
    return Rgb(1 - (c + k), 1 - (m + k), 1 - (y + k));
}

// Writes to out the matrix that applies m first and c after it. The result is built in a local
// array, so out may be the same array as m or c, as it is when "cm" puts its matrix in front of
// gs.m.
void Multiply(double out[6], const double m[6], const double c[6])
{
    // Six numbers stand for a 3 by 3 matrix with a fixed last column: a point (x, y) goes to (m0 x
    // + m2 y + m4, m1 x + m3 y + m5), which is how Map uses it.
    double r[6] = {m[0] * c[0] + m[1] * c[2],        m[0] * c[1] + m[1] * c[3],
                   m[2] * c[0] + m[3] * c[2],        m[2] * c[1] + m[3] * c[3],
                   m[4] * c[0] + m[5] * c[2] + c[4], m[4] * c[1] + m[5] * c[3] + c[5]};
    std::memcpy(out, r, sizeof r);
}

// An operator beginning with one of these characters would be taken for a number, so the callers
// ask this before they look for operators.
bool IsNumberStart(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// A number as content streams write them; p moves behind it.
double ReadNumber(const char* d, size_t size, size_t& p)
{
    size_t start = p;
    bool negative = false;
    // Repeated signs are accepted and each minus turns the sign round, so "--5" reads as 5.
    while (p < size && (d[p] == '-' || d[p] == '+')) {
        negative = negative != (d[p] == '-');
        ++p;
    }
    size_t digits = p;
    // A run such as "1.2.3" is consumed whole although the conversion stops at the second point
    // and gives 1.2. A sign ends the run, so "1-2" is read as two numbers, 1 and -2.
    while (p < size && ((d[p] >= '0' && d[p] <= '9') || d[p] == '.'))
        ++p;
    double v = 0;
    if (p > digits) {
        const char* b = d + digits;
        // A number that opens with its point gets a zero in front: ".5" is converted as "0.5".
        if (*b == '.') {
            char tmp[64];
            // At most 62 characters are copied behind the added zero, which keeps the text inside
            // the buffer; p has already passed the whole number however long it is.
            size_t n = std::min<size_t>(p - digits, sizeof tmp - 2);
            tmp[0] = '0';
            std::memcpy(tmp + 1, b, n);
            std::from_chars(tmp, tmp + n + 1, v);
        } else {
            std::from_chars(b, d + p, v);
        }
    }
    // Callers loop until p reaches the end, so p has to move even when nothing here looked like a
    // number.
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
    // "re" comes back to its first corner with a fourth side, which makes five points; the last is
    // dropped when it lies within 0.001 of the first. A path of three sides left open has four
    // points already and counts as well.
    if (p.size() == 5 && std::fabs(p[4].first - p[0].first) < 1e-3 && std::fabs(p[4].second - p[0].second) < 1e-3)
        p.pop_back();
    if (p.size() != 4)
        return false;
    // Squared distances between corners serve for all comparisons, so no roots are needed.
    auto d2 = [&](int a, int b) {
        double dx = p[size_t(a)].first - p[size_t(b)].first, dy = p[size_t(a)].second - p[size_t(b)].second;
        return dx * dx + dy * dy;
    };
    // The longer diagonal, squared, sets the tolerance, so the test works alike for small and
    // large shapes.
    double scale = std::max(d2(0, 2), d2(1, 3));
    auto same = [&](double a, double b) { return std::fabs(a - b) <= 1e-2 * scale; };
    // Equal opposite sides make a parallelogram and equal diagonals make its angles right. A 30 by
    // 40 rectangle has squared sides 900 and 1600 and both diagonals 2500, with a tolerance of 25.
    // A rectangle without height passes too; one shrunk to a point fails on scale.
    return scale > 0 && same(d2(0, 1), d2(2, 3)) && same(d2(1, 2), d2(3, 0)) && same(d2(0, 2), d2(1, 3));
}

// The sRGB curve of a linear value, clamped to 0 to 1.
double Companded(double c)
{
    c = std::max(0.0, std::min(1.0, c));
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// Compares one corner of a box, held as two doubles in a row, with a tolerance of a thousandth of
// a unit, since the same clip drawn twice may differ by rounding.
bool Near(const double a[2], double x, double y)
{
    return std::fabs(a[0] - x) < 1e-3 && std::fabs(a[1] - y) < 1e-3;
}

}

// Returns true only when the file opened and its first page is a dictionary; when it returns
// false, status tells whether the file itself was the reason.
bool cPdfPageReader::Open(const char* data, size_t size, bool scan)
{
    status = file.Open(data, size, scan);
    scanned = scan;
    // Cleared before the file is judged, so that Read does nothing after a failed Open, even when
    // an earlier one had found a page.
    pageFound = false;
    if (status != cPdfFile::Status::Opened)
        return false;
    page = file.FirstPage(&pages);
    pageFound = page.isDictionary();
    // The layers are read now because Run asks HiddenContent about them while the page is being
    // read.
    if (pageFound)
        ReadHiddenGroups();
    return pageFound;
}

// The optional content groups that the document's default configuration switches off: its base
// state, then its lists of groups on and off.
void cPdfPageReader::ReadHiddenGroups()
{
    // Groups are known by object number, which means nothing in another file, so those of an
    // earlier file must go.
    hiddenGroups.clear();
    try {
        PdfObject properties = cPdfFile::Entry(file.Catalog(), "OCProperties");
        PdfObject config = cPdfFile::Entry(properties, "D");
        if (!config.isDictionary())
            return;
        // Calls f for the entries of a list that are references. A group written directly into the
        // list has no object number to be remembered by and is passed over.
        auto each = [](PdfObject list, const std::function<void(PdfObject)>& f) {
            if (!list.isArray())
                return;
            const int n = std::min(list.getArrayNItems(), 100000);
            for (int i = 0; i < n; ++i)
                if (list.getArrayItem(i).isIndirect())
                    f(list.getArrayItem(i));
        };
        // The order of these three steps decides the result. With a base state of OFF all groups
        // go in, the ON list takes its own out again, and the OFF list is applied last, so a group
        // named in both lists ends up hidden.
        if (cPdfFile::IsName(cPdfFile::Entry(config, "BaseState"), "OFF"))
            each(cPdfFile::Entry(properties, "OCGs"), [this](PdfObject g) { hiddenGroups.insert(g.getObjGen()); });
        each(cPdfFile::Entry(config, "ON"), [this](PdfObject g) { hiddenGroups.erase(g.getObjGen()); });
        each(cPdfFile::Entry(config, "OFF"), [this](PdfObject g) { hiddenGroups.insert(g.getObjGen()); });
    } catch (const std::exception&) {
        // A configuration the library cannot read hides nothing.
    }
}

// Whether content marked with an optional content group, or with a membership dictionary of
// groups, is hidden when the document opens.
bool cPdfPageReader::HiddenContent(PdfObject oc, int depth) const
{
    // The depth limit ends membership dictionaries that contain themselves; content nested deeper
    // counts as visible.
    if (hiddenGroups.empty() || depth > 8 || !oc.isDictionary())
        return false;
    // Whatever is not a membership dictionary is taken as a group itself and looked up by its
    // object number.
    if (!cPdfFile::IsName(cPdfFile::Entry(oc, "Type"), "OCMD"))
        return oc.isIndirect() && hiddenGroups.count(oc.getObjGen()) > 0;
    PdfObject groups = cPdfFile::Entry(oc, "OCGs");
    // One entry for each member group that is a dictionary, true when that group is hidden.
    std::vector<bool> off;
    if (groups.isArray()) {
        const int n = std::min(groups.getArrayNItems(), 1000);
        for (int i = 0; i < n; ++i) {
            PdfObject g = groups.getArrayItem(i);
            if (g.isDictionary())
                off.push_back(HiddenContent(g, depth + 1));
        }
    } else if (groups.isDictionary()) {
        off.push_back(HiddenContent(groups, depth + 1));
    }
    // A membership that names no usable group hides nothing.
    if (off.empty())
        return false;
    // With one group off and one on, both flags are true: AllOn and AllOff then hide the content,
    // AnyOn and AnyOff show it. The returns below give "hidden", the opposite of the visibility
    // the policy names.
    const bool anyOff = std::find(off.begin(), off.end(), true) != off.end();
    const bool anyOn = std::find(off.begin(), off.end(), false) != off.end();
    PdfObject policy = cPdfFile::Entry(oc, "P");
    if (cPdfFile::IsName(policy, "AllOn"))
        return anyOff;
    if (cPdfFile::IsName(policy, "AnyOff"))
        return !anyOff;
    if (cPdfFile::IsName(policy, "AllOff"))
        return anyOn;
    return !anyOn;      // AnyOn, the default
}

void cPdfPageReader::Read()
{
    if (!pageFound)
        return;
    // The library reads objects as they are asked for; a file that breaks off behind its table
    // ends the page where it breaks.
    try {
        ReadPage();
    } catch (const std::exception&) {
        // What reached the document before the exception stays there; the flag tells the caller
        // that the page is incomplete.
        damaged = true;
    }
}

void cPdfPageReader::ReadPage()
{
    // Resources, MediaBox, CropBox and Rotate, which PDF lets a page inherit from the page tree,
    // are asked for through PageEntry; Contents and UserUnit, which it does not, through Entry.
    PdfObject resources = cPdfFile::PageEntry(page, "Resources");
    std::string content;
    PdfObject contents = cPdfFile::Entry(page, "Contents");
    if (contents.isArray()) {
        const int n = contents.getArrayNItems();
        // Once a stream has been cut short, the pieces behind it are not read.
        for (int i = 0; i < n && !file.StreamCut(); ++i) {
            std::string piece;
            if (file.StreamData(contents.getArrayItem(i), piece)) {
                content += piece;
                // The pieces form one program. Without a separator, a piece ending in "1" and one
                // starting with "0" would run together as the number 10.
                content += '\n';
            }
        }
    } else {
        file.StreamData(contents, content);
    }
    // The state has to be fresh before SetUpPage, which writes the page matrix and the page's
    // frames into it; Run maps its points with that matrix from the first operator on.
    gs = GState();
    // A page starts painting in black, fill and stroke.
    gs.fill.word = gs.stroke.word = kBlack;
    stack.clear();
    path.clear();
    saveFloor = 0;
    marked.clear();
    hiddenLevels = 0;
    SetUpPage();
    Run(content, resources, 0, true);
    // Rectangles gathered at the very end of the content have nothing painted after them to
    // release them, so they are settled here.
    EndRows();
}

// The page as a viewer shows it: its media box's corner at the origin, its user unit (the size of
// one unit in points) and its turn by /Rotate, clockwise. Its media and crop boxes are in force
// as clips.
void cPdfPageReader::SetUpPage()
{
    std::vector<double> media = cPdfFile::Numbers(cPdfFile::PageEntry(page, "MediaBox"));
    // Stands in for a media box that is missing or does not have four numbers. No frame is added
    // in that case, so nothing counts as cut off by a page size the file never gave.
    double box[4] = {0, 0, 612, 792};
    if (media.size() == 4) {
        // The box may name any two opposite corners, so they are sorted into lower left and upper
        // right.
        box[0] = std::min(media[0], media[2]);
        box[1] = std::min(media[1], media[3]);
        box[2] = std::max(media[0], media[2]);
        box[3] = std::max(media[1], media[3]);
    }
    double unit = 1;
    // The negated comparison also turns away NaN, which would otherwise spread into every
    // coordinate.
    if (!cPdfFile::Number(cPdfFile::Entry(page, "UserUnit"), &unit) || !(unit > 0) || unit > 1e6)
        unit = 1;
    double turn = 0;
    cPdfFile::Number(cPdfFile::PageEntry(page, "Rotate"), &turn);
    // Rounds to quarter turns and brings them into 0 to 3. For -90 the first remainder is -1,
    // adding 4 gives 3 and the second leaves 3; for 450 it goes 5, 1, 5, 1.
    int quarter = std::isfinite(turn) ? int(std::fmod(std::fmod(std::round(turn / 90), 4) + 4, 4)) : 0;
    const double w = (box[2] - box[0]) * unit, h = (box[3] - box[1]) * unit;
    // Moves the box's lower left corner to the origin and scales by the user unit in one step,
    // hence the scaled offsets.
    double origin[6] = {unit, 0, 0, unit, -box[0] * unit, -box[1] * unit};
    // A turn about the origin throws the page out of the positive quadrant, and the shift brings
    // it back. For one quarter with w = 200, a point (x, y) becomes (y, 200 - x), so the lower
    // left corner ends at the upper left, which is clockwise.
    static const double kTurns[4][4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
    const double shift[4][2] = {{0, 0}, {0, w}, {w, h}, {h, 0}};
    double turned[6] = {kTurns[quarter][0], kTurns[quarter][1], kTurns[quarter][2], kTurns[quarter][3],
                        shift[quarter][0], shift[quarter][1]};
    Multiply(gs.m, origin, turned);
    // The caller's placement comes last, so it acts on the page as already turned and scaled.
    if (placed)
        Multiply(gs.m, gs.m, placement);
    // AddFrame maps corners through gs.m, so the frames can only be added once the matrix is
    // complete.
    if (media.size() == 4)
        AddFrame(cPdfFile::PageEntry(page, "MediaBox"));
    AddFrame(cPdfFile::PageEntry(page, "CropBox"));
}

// Reads one content stream token by token: operands collect until an operator word comes, which
// uses them and clears them. The page enters here once with top set, and each form painted enters
// again from Perform, sharing gs, the path and the counters.
void cPdfPageReader::Run(const std::string& content, PdfObject resources, int depth, bool top)
{
    const char* d = content.data();
    const size_t size = content.size();
    size_t p = 0;
    // These lists belong to the whole reader, so a caller inside an operator has to put its own
    // operands away first, as "Do" does.
    operands.clear();
    values.clear();
    const size_t saveLevel = stack.size();
    const size_t outerFloor = saveFloor;
    // The floors mark how much of the two stacks belongs to the caller. A "Q" or "EMC" too many in
    // a form stops at its floor instead of undoing the state or the marks of the content that
    // painted it.
    saveFloor = saveLevel;
    const size_t markedLevel = marked.size();
    const size_t outerMarkedFloor = markedFloor;
    markedFloor = markedLevel;
    // Progress is looked at about once in a hundredth of the content; the added 1 keeps the step
    // above zero for short content.
    const size_t progressStep = size / 100 + 1;
    size_t progressAt = 0;
    // The flag is shared by nested runs, so a limit reached inside a form ends the outer content
    // as well.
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
        // Operators read their operands from the end of the list, and this is tested before a new
        // one is added, so the operand about to be read is kept.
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
            // A value that cannot be parsed, or that leaves p in place, costs one character, which
            // guarantees that the loop moves on.
            if (!ParsePdfValue(d, size, p, v) || p == at) {
                p = at + 1;
                continue;
            }
            values.push_back(std::move(v));
            // The operand holds an index and not a pointer, because values may move in memory when
            // it grows.
            operands.push_back({Operand::Value, 0, std::string(), values.size() - 1});
            continue;
        }
        if (IsPdfDelimiter(c)) {
            ++p;                // a stray bracket
            continue;
        }
        // c is neither blank nor delimiter here, so the operator has at least one character and
        // Perform can look at its first one.
        size_t q = p;
        while (p < size && !IsPdfSpace(d[p]) && !IsPdfDelimiter(d[p]))
            ++p;
        // The count is a member, so operators in nested forms use up the same allowance. Forms
        // that paint other forms several times multiply their work, and this is what bounds it.
        if (++operators > kMaxOperators) {
            truncated = true;
            break;
        }
        const char* op = d + q;
        const size_t n = p - q;
        // Text and inline pictures are dealt with here and not in Perform because both have to
        // move p through the content behind their operator.
        if (n == 2 && op[0] == 'B' && op[1] == 'T') {
            SkipText(content, p);
        } else if (n == 2 && op[0] == 'B' && op[1] == 'I') {
            std::vector<PdfValue> dict;
            size_t from = p, to = p;
            SkipInlineImage(content, p, &dict, &from, &to);
            // Without a clip that can serve as an outline, PaintIntoClip returns false and the
            // picture is only counted. The data is copied out of the content only if the colour is
            // really asked for.
            if (!PaintIntoClip(false, gs.fill.word, [&](const Pt* at, uint64_t* word) {
                    return InlinePictureColour(dict, content.substr(from, to - from), resources, at, word);
                }))
                ++pictures;
        } else {
            Perform(op, n, resources, depth);
        }
        operands.clear();
        values.clear();
    }
    // What a form saved, it restores; what it marked, it ends.
    while (stack.size() > saveLevel) {
        // Unwinding one by one leaves gs as it was before the first "q" left open in this content.
        gs = std::move(stack.back());
        stack.pop_back();
    }
    saveFloor = outerFloor;
    while (marked.size() > markedLevel) {
        // hiddenLevels always moves together with the marks, so that it equals the number of
        // hidden ones among them.
        hiddenLevels -= marked.back() ? 1 : 0;
        marked.pop_back();
    }
    markedFloor = outerMarkedFloor;
}

// Takes the last n operands, so "9 1 2 m" moves to (1, 2). False when there are too few or one of
// them is no number; out may then be partly written and must not be used.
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

// The pointer leads into operands and dies when that list changes. "Do" therefore looks its object
// up before it swaps the list away.
const std::string* cPdfPageReader::LastName() const
{
    return !operands.empty() && operands.back().kind == Operand::Name ? &operands.back().name : nullptr;
}

// Applies the matrix in force at the moment a point is added, so a later "cm" does not move points
// already in the path.
cPdfPageReader::Pt cPdfPageReader::Map(double x, double y) const
{
    const double* m = gs.m;
    return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

// Gives the subpath that takes the next segment and opens one where needed. The reference holds
// only until another subpath is added to path.
cPdfPageReader::Subpath& cPdfPageReader::Current()
{
    // A segment after "h" starts a new subpath at the closed one's start.
    if (path.empty() || afterClose) {
        // A segment without any "m" before it starts at the place where the current matrix puts
        // the origin.
        Pt at = path.empty() ? Pt{gs.m[4], gs.m[5]} : path.back().start;
        path.push_back(Subpath{at, {}, false});
        afterClose = false;
    }
    return path.back();
}

// p is in page coordinates already. A straight segment carries its end in all three places;
// readers take p[0] for a line and p[2] for the end of a curve.
void cPdfPageReader::LineTo(const Pt& p)
{
    Segment s{false, {p, p, p}};
    Current().segments.push_back(s);
}

// Chooses by the first letter and then by length or full name. An operator that is unknown, or
// whose operands do not fit, changes nothing and the content goes on behind it.
void cPdfPageReader::Perform(const char* op, size_t n, PdfObject resources, int depth)
{
    double v[6];
    // op points into the content and has no terminating zero, so the length is compared before the
    // bytes.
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
            // The new matrix goes in front: after "2 0 0 2 10 10 cm" the point (1, 1) first
            // becomes (12, 12) and then passes through the matrix that was in force before.
            Multiply(gs.m, m, gs.m);
        } else if (n == 2 && op[1] == 's') {
            SetSpace(gs.fill, resources, depth);
        }
        return;
    case 'C':
        if (is("CS"))
            SetSpace(gs.stroke, resources, depth);
        return;
    case 'v':
        if (n == 1 && Numbers(4, v)) {
            // The first control point of "v" is the current point, already mapped, so it is
            // fetched before the new segment is added and is not mapped again.
            Pt from = last();
            Current().segments.push_back({true, {from, Map(v[0], v[1]), Map(v[2], v[3])}});
        }
        return;
    case 'y':
        if (n == 1 && Numbers(4, v)) {
            Pt end = Map(v[2], v[3]);
            // "y" gives no second control point; it coincides with the end.
            Current().segments.push_back({true, {Map(v[0], v[1]), end, end}});
        }
        return;
    case 'h':
        if (n == 1 && !path.empty()) {
            path.back().closed = true;
            // The closed subpath stays in the path to be painted; the flag makes the next segment
            // open another one.
            afterClose = true;
        }
        return;
    case 'r':
        if (is("re") && Numbers(4, v)) {
            if (!path.empty() && path.back().segments.empty())
                path.pop_back();
            path.push_back(Subpath{Map(v[0], v[1]), {}, true});
            // Whole numbers are looked for in the operands themselves, before the matrix scales
            // them. GatherRow takes only rectangles with this mark as possible pixels.
            path.back().pixels = std::all_of(v, v + 4, [](double x) { return x == std::floor(x); });
            // The flag may still be set from an earlier "h" or "re"; left so, the first LineTo
            // would open a subpath of its own and tear the rectangle apart. It is set again after
            // the last side so that later segments do not join the rectangle.
            afterClose = false;
            LineTo(Map(v[0] + v[2], v[1]));
            LineTo(Map(v[0] + v[2], v[1] + v[3]));
            LineTo(Map(v[0], v[1] + v[3]));
            LineTo(Map(v[0], v[1]));
            afterClose = true;
        } else if (is("rg") && Numbers(3, v)) {
            // The colour operators replace the space along with the colour. If an old tint or
            // pattern space stayed, a following "sc" would read its numbers by that space, and its
            // "none" mark would suppress the paint.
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
            // Line widths, dashes and opacities of a named state: only a dash changes the cut (the
            // width tells how long an outline painted as rows of pixels is).
            const std::string* name = LastName();
            PdfObject state = Resource(resources, "ExtGState", name);
            double width = 0;
            if (cPdfFile::Number(cPdfFile::Entry(state, "LW"), &width))
                gs.lineWidth = width;
            PdfObject dash = cPdfFile::Entry(state, "D");
            // The entry holds a pair, the dash array and its phase, so the lengths are in its
            // first item.
            if (dash.isArray() && dash.getArrayNItems() > 0) {
                std::vector<double> a = cPdfFile::Numbers(dash.getArrayItem(0));
                // A list of zeros only would be no pattern at all and counts as a solid line. A
                // single length serves for dash and gap alike: [3] gives 3 on and 3 off.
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
            PdfObject shading = Resource(resources, "Shading", name);
            PdfObject spaceValue = cPdfFile::Entry(shading, "ColorSpace");
            // A shading in a colorant that is never painted leaves no outline, just as PaintPath
            // drops such a fill.
            if (!spaceValue.isNull() && ReadSpace(spaceValue, QPDFObjectHandle::newNull(), 0).none)
                return;
            // The fill colour is the fallback: ShadingColour leaves the word alone when it cannot
            // find a colour.
            uint64_t word = gs.fill.word;
            ShadingColour(shading, &word, depth);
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
        if (n == 1 || (n == 2 && op[1] == '*')) {
            // Emit reads this member to mark the objects it makes. It is put back at once, so that
            // outlines emitted later for clips or pictures are not marked by it.
            evenOddFill = n == 2;
            PaintPath(true, false, true);
            evenOddFill = false;
        }
        return;
    case 'B':
        // "B" strokes the path as it is; "b" closes it first.
        if (n == 1 || (n == 2 && op[1] == '*')) {
            evenOddFill = n == 2;
            PaintPath(true, true, false);
            evenOddFill = false;
        } else if (is("BMC") || is("BDC")) {
            // "/OC /name BDC" marks content of an optional content group.
            bool hidden = false;
            // The tag stands before the name of the properties. When the properties are written in
            // place there is no last name, and the content counts as visible.
            if (is("BDC") && operands.size() >= 2 && operands[operands.size() - 2].kind == Operand::Name &&
                operands[operands.size() - 2].name == "OC")
                hidden = HiddenContent(Resource(resources, "Properties", LastName()));
            // Visible content gets an entry too, because "EMC" takes off the latest mark whatever
            // opened it.
            marked.push_back(hidden);
            hiddenLevels += hidden ? 1 : 0;
        }
        return;
    case 'E':
        if (is("EMC") && marked.size() > markedFloor) {
            hiddenLevels -= marked.back() ? 1 : 0;
            marked.pop_back();
        }
        return;
    case 'b':
        if (n == 1 || (n == 2 && op[1] == '*')) {
            evenOddFill = n == 2;
            PaintPath(true, true, true);
            evenOddFill = false;
        }
        return;
    case 'n':
        if (n == 1)
            EndPath();
        return;
    case 'W':
        // The clip is made when the operator that ends the path runs, so a path painted by that
        // same operator is not yet measured against it.
        if (n == 1 || (n == 2 && op[1] == '*'))
            clipPending = true;
        return;
    case 'w':
        if (n == 1 && Numbers(1, v))
            gs.lineWidth = v[0];
        return;
    case 'q':
        // The copied state shares its clips by pointer. A clip marked as used inside "q" and "Q"
        // therefore stays marked after the state is restored.
        if (n == 1 && stack.size() < kMaxSaveDepth)
            stack.push_back(gs);
        return;
    case 'Q':
        if (n == 1 && stack.size() > saveFloor) {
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
            // The same rule as for a dash from a named state: zeros only mean a solid line, and
            // one length counts twice.
            gs.dashed = !a.empty() && std::any_of(a.begin(), a.end(), [](double x) { return x > 0; });
            gs.dash[0] = a.empty() ? 0 : a[0];
            gs.dash[1] = a.size() > 1 ? a[1] : gs.dash[0];
        }
        return;
    case 'D':
        if (is("Do")) {
            const std::string* name = LastName();
            PdfObject x = Resource(resources, "XObject", name);
            PdfObject subtype = cPdfFile::Entry(x, "Subtype");
            // An object of a hidden layer is painted as hidden content: counted, not imported.
            const bool hidden = HiddenContent(cPdfFile::Entry(x, "OC"));
            // A hidden picture is left before it can add to pictures or turn a clip into an
            // outline. A hidden form goes on below with hiddenLevels raised.
            if (hidden && cPdfFile::IsName(subtype, "Image"))
                return;
            if (cPdfFile::IsName(subtype, "Image")) {
                if (!PaintIntoClip(false, gs.fill.word,
                                   [&](const Pt* at, uint64_t* word) { return PictureColour(x, at, word); }))
                    ++pictures;
                return;
            }
            if (!cPdfFile::IsName(subtype, "Form") || depth >= kMaxFormDepth)
                return;
            // A form that paints itself, directly or through others, is painted once.
            for (const PdfObject& f : forms)
                if (cPdfFile::Same(f, x))
                    return;
            std::string content;
            if (!file.StreamData(x, content))
                return;
            PdfObject own = cPdfFile::Entry(x, "Resources");
            // The operands and the values they point into belong to this operator.
            std::vector<Operand> keepOperands;
            std::vector<PdfValue> keepValues;
            // Run clears both lists, and its operators would write over them; the swap after it
            // hands them back together, so that the indexes still match their values.
            keepOperands.swap(operands);
            keepValues.swap(values);
            // Pushed before Run takes its floor, so that no "Q" in the form can reach this state;
            // it is taken off again after Run.
            stack.push_back(gs);
            PdfObject matrix = cPdfFile::Entry(x, "Matrix");
            // An entry of the matrix that is no number takes its value from the identity, so one
            // damaged entry does not discard the others.
            if (matrix.isArray() && matrix.getArrayNItems() == 6) {
                double m[6];
                for (int i = 0; i < 6; ++i)
                    if (!cPdfFile::Number(matrix.getArrayItem(i), &m[i]))
                        m[i] = i == 0 || i == 3 ? 1 : 0;
                Multiply(gs.m, m, gs.m);
            }
            // The box is given in the form's own units, so it can be mapped only after the form's
            // matrix has joined gs.m.
            AddFrame(cPdfFile::Entry(x, "BBox"));
            Path outer;
            // The form starts with an empty path and cannot add to the unfinished one of its
            // caller, which comes back after Run.
            outer.swap(path);
            forms.push_back(x);
            // Added before Run for the same reason as the saved state: the form's own "EMC" cannot
            // end the hiding that belongs to the form as a whole.
            marked.push_back(hidden);
            hiddenLevels += hidden ? 1 : 0;
            // A form without its own resources looks its names up in those of the content that
            // paints it.
            Run(content, own.isDictionary() ? own : resources, depth + 1, false);
            hiddenLevels -= hidden ? 1 : 0;
            marked.pop_back();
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

// "cs" and "CS": a colour space starts in black (no ink, or full ink of a tint or of CMYK's black).
void cPdfPageReader::SetSpace(Paint& paint, PdfObject resources, int depth)
{
    const std::string* name = LastName();
    paint.space = name ? SpaceByName(*name, resources) : Space();
    // One value per component, at least one, so that data() always has something to point at.
    std::vector<double> start(size_t(std::max(1, paint.space.components)), 0.0);
    // The fourth value exists whenever the kind is CMYK here, because SpaceByName and ReadSpace
    // set four components together with that kind. A new space of that kind has to keep to this.
    if (paint.space.kind == Space::Tint)
        std::fill(start.begin(), start.end(), 1.0);
    else if (paint.space.kind == Space::Cmyk)
        start[3] = 1;
    paint.word = ColourWord(paint.space, start.data(), int(start.size()), depth);
}

void cPdfPageReader::SetColour(Paint& paint, PdfObject resources, int depth)
{
    // All numbers count, wherever they stand; for a pattern the name behind them picks the
    // pattern.
    std::vector<double> v;
    for (const Operand& o : operands)
        if (o.kind == Operand::Number)
            v.push_back(o.number);
    const std::string* name = LastName();
    if (paint.space.kind == Space::Pattern) {
        PdfObject pattern = Resource(resources, "Pattern", name);
        uint64_t word = kBlack;
        double type = 0;
        // A tiling pattern of paint type 2 has no colour of its own: the numbers before its name
        // give it, in the base space of the pattern space. Other patterns are searched for a
        // colour, and black stays when none is found.
        if (cPdfFile::Number(cPdfFile::Entry(pattern, "PaintType"), &type) && type == 2 && paint.space.base)
            word = ColourWord(*paint.space.base, v.data(), int(v.size()), depth);
        else
            PatternColour(pattern, &word, depth);
        paint.word = word;
        return;
    }
    paint.word = ColourWord(paint.space, v.data(), int(v.size()), depth);
}

// Turns values of a space into a colour word. Indexed and tint spaces turn theirs into values of
// their base space and call this again; depth stops chains that go too far. Missing values read as
// 0, so n may be less than the space's components, even 0.
uint64_t cPdfPageReader::ColourWord(const Space& space, const double* v, int n, int depth) const
{
    auto at = [&](int i) { return i < n ? v[i] : 0.0; };
    switch (space.kind) {
    case Space::Gray:
        return Rgb(at(0), at(0), at(0));
    case Space::Rgb:
        // Fewer than three values are taken as a grey of the first one.
        return n >= 3 ? Rgb(at(0), at(1), at(2)) : Rgb(at(0), at(0), at(0));
    case Space::Cmyk:
        return Cmyk(at(0), at(1), at(2), at(3));
    case Space::Lab:
        return LabToRgb(space, at(0), at(1), at(2));
    case Space::Indexed: {
        if (!space.base || !space.lookup || depth > 8)
            return kBlack;
        const int components = space.base->components;
        // The cap keeps the conversion to an integer and the product below in range, whatever
        // number the file gives.
        const double index = std::max(0.0, std::min(at(0), 1e9));
        // The table holds the base colours one after another: with an RGB base, index 2 takes
        // bytes 6 to 8, so the table needs at least nine bytes. An index past its end gives black.
        const size_t from = size_t(index) * size_t(components);
        if (from + size_t(components) > space.lookup->size())
            return kBlack;
        double c[32];
        for (int i = 0; i < components; ++i)
            c[i] = static_cast<unsigned char>((*space.lookup)[from + size_t(i)]) / 255.0;
        // Table bytes are shares from 0 to 1, while Lab expects its own ranges, so they are
        // stretched before the base space reads them.
        FromUnits(*space.base, c, components);
        return ColourWord(*space.base, c, components, depth + 1);
    }
    case Space::Tint: {
        // The alternate colour of the tints, through the space's function.
        if (space.base && space.tint && depth <= 8) {
            std::vector<double> out = space.tint->Evaluate(std::vector<double>(v, v + n));
            if (!out.empty())
                return ColourWord(*space.base, out.data(), int(out.size()), depth + 1);
        }
        // Without one, a tint is ink on white.
        double t = std::max(0.0, std::min(1.0, at(0)));
        return Rgb(1 - t, 1 - t, 1 - t);
    }
    case Space::Pattern:
        return kBlack;
    }
    return kBlack;
}

// CIE L*a*b* relative to the space's white point, adapted to sRGB's white (D65) by the Bradford
// transform: the space's white opens white, whatever white point the file gives.
uint64_t cPdfPageReader::LabToRgb(const Space& space, double l, double a, double b)
{
    // Values outside the ranges are pulled in first, because the cubes that follow would blow them
    // up into far larger errors.
    l = std::max(0.0, std::min(100.0, l));
    a = std::max(space.range[0], std::min(space.range[1], a));
    b = std::max(space.range[2], std::min(space.range[3], b));
    const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    // Cubes above the threshold and a straight line below it. For l = 0 every t is 16 / 116 = 4 /
    // 29 when a and b are 0, and the line gives exactly 0, which is black.
    auto inverse = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
    const double xyz[3] = {space.white[0] * inverse(fx), space.white[1] * inverse(fy), space.white[2] * inverse(fz)};
    static const double kBradford[3][3] = {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
    static const double kBradfordInverse[3][3] = {{0.9869929, -0.1470543, 0.1599627},
                                                  {0.4323053, 0.5183603, 0.0492912},
                                                  {-0.0085287, 0.0400428, 0.9684867}};
    static const double kD65[3] = {0.95047, 1, 1.08883};
    auto apply = [](const double m[3][3], const double v[3], double out[3]) {
        for (int i = 0; i < 3; ++i)
            out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    };
    double cone[3], source[3], target[3];
    apply(kBradford, xyz, cone);
    apply(kBradford, space.white, source);
    apply(kBradford, kD65, target);
    // Each cone response is scaled by the ratio of the two whites. With l = 100 and a = b = 0, xyz
    // is the space's white itself, so the scaling yields D65 and the result is white. A response
    // near zero would make the division run away and is left as it is.
    for (int i = 0; i < 3; ++i)
        cone[i] *= std::fabs(source[i]) > 1e-9 ? target[i] / source[i] : 1;
    double d65[3];
    apply(kBradfordInverse, cone, d65);
    static const double kToRgb[3][3] = {{3.2406, -1.5372, -0.4986}, {-0.9689, 1.8758, 0.0415}, {0.0557, -0.2040, 1.0570}};
    double rgb[3];
    apply(kToRgb, d65, rgb);
    // The matrix gives linear light, which may lie outside 0 to 1 for colours sRGB cannot show;
    // Companded clamps before it applies the curve.
    return Rgb(Companded(rgb[0]), Companded(rgb[1]), Companded(rgb[2]));
}

// Stretches samples of 0 to 1 to the ranges of a Lab space, in place: with a range of -100 to 100,
// 0.5 becomes 0. Values of other spaces stay as they are.
void cPdfPageReader::FromUnits(const Space& space, double* v, int n)
{
    if (space.kind != Space::Lab || n < 3)
        return;
    v[0] *= 100;
    v[1] = space.range[0] + v[1] * (space.range[1] - space.range[0]);
    v[2] = space.range[2] + v[2] * (space.range[3] - space.range[2]);
}

// Knows the device spaces by their full names and by the short ones of inline pictures. Other
// names are looked up in the resources; one that is not found gives a default space, which is
// grey.
cPdfPageReader::Space cPdfPageReader::SpaceByName(const std::string& name, PdfObject resources)
{
    Space s;
    if (name == "DeviceGray" || name == "G" || name == "CalGray")
        return s;
    if (name == "DeviceRGB" || name == "RGB" || name == "CalRGB") {
        s.kind = Space::Rgb;
        s.components = 3;
        return s;
    }
    if (name == "DeviceCMYK" || name == "CMYK") {
        s.kind = Space::Cmyk;
        s.components = 4;
        return s;
    }
    if (name == "Pattern") {
        s.kind = Space::Pattern;
        return s;
    }
    PdfObject def = Resource(resources, "ColorSpace", &name);
    return def.isNull() ? s : ReadSpace(def, resources, 0);
}

// Reads a colour space from a name or an array. What it does not recognise, and what is nested too
// deep, comes back as the default grey, so callers need not handle a failure.
cPdfPageReader::Space cPdfPageReader::ReadSpace(PdfObject v, PdfObject resources, int depth)
{
    Space s;
    if (depth > 8)
        return s;
    // A name inside a definition is a family, never another resource.
    if (v.isName())
        return SpaceByName(v.getName().substr(1), QPDFObjectHandle::newNull());
    if (!v.isArray() || v.getArrayNItems() < 1)
        return s;
    const int items = v.getArrayNItems();
    PdfObject family = v.getArrayItem(0);
    const std::string f = family.isName() ? family.getName().substr(1) : std::string();
    if (f == "ICCBased" && items > 1) {
        double count = 3;
        // The profile itself is not read; its number of components alone chooses grey, RGB or
        // CMYK. When N is missing or is another number, three components are assumed.
        cPdfFile::Number(cPdfFile::Entry(v.getArrayItem(1), "N"), &count);
        s.kind = count == 1 ? Space::Gray : count == 4 ? Space::Cmyk : Space::Rgb;
        s.components = count == 1 ? 1 : count == 4 ? 4 : 3;
    } else if (f == "CalRGB" || f == "DeviceRGB" || f == "RGB") {
        s.kind = Space::Rgb;
        s.components = 3;
    } else if (f == "DeviceCMYK" || f == "CMYK") {
        s.kind = Space::Cmyk;
        s.components = 4;
    } else if (f == "Lab") {
        s.kind = Space::Lab;
        s.components = 3;
        PdfObject dict = items > 1 ? v.getArrayItem(1) : QPDFObjectHandle::newNull();
        std::vector<double> white = cPdfFile::Numbers(cPdfFile::Entry(dict, "WhitePoint"));
        // LabToRgb scales by this white point, so one with zero or negative parts is refused and
        // the default of the space stays.
        if (white.size() == 3 && white[0] > 0 && white[1] > 0 && white[2] > 0)
            std::copy(white.begin(), white.end(), s.white);
        std::vector<double> range = cPdfFile::Numbers(cPdfFile::Entry(dict, "Range"));
        // A range whose ends are swapped would break the clamping in LabToRgb and is not taken
        // over.
        if (range.size() == 4 && range[0] <= range[1] && range[2] <= range[3])
            std::copy(range.begin(), range.end(), s.range);
    } else if ((f == "Indexed" || f == "I") && items > 3) {
        s.kind = Space::Indexed;
        s.base = std::make_shared<Space>(ReadSpace(v.getArrayItem(1), resources, depth + 1));
        PdfObject lookup = v.getArrayItem(3);
        auto table = std::make_shared<std::string>();
        // The table may be a string or a stream. If it is neither, it stays empty, and ColourWord
        // finds no index inside it and gives black.
        if (lookup.isString())
            *table = lookup.getStringValue();
        else if (lookup.isStream())
            file.StreamData(lookup, *table);
        s.lookup = std::move(table);
    } else if ((f == "Separation" || f == "DeviceN") && items > 3) {
        s.kind = Space::Tint;
        PdfObject names = v.getArrayItem(1);
        // The limit of 32 matches the fixed arrays in ColourWord and PixelColour; raising it here
        // alone would let them overflow.
        s.components = f == "DeviceN" && names.isArray() ? std::max(1, std::min(32, names.getArrayNItems())) : 1;
        // Colorants named "None" are never painted.
        s.none = cPdfFile::IsName(names, "None");
        if (names.isArray() && names.getArrayNItems() > 0) {
            // With several colorants the space paints nothing only if all of them are "None", so
            // one real name among them is enough to keep the paint.
            s.none = true;
            for (int i = 0; i < s.components; ++i)
                s.none = s.none && cPdfFile::IsName(names.getArrayItem(i), "None");
        }
        s.base = std::make_shared<Space>(ReadSpace(v.getArrayItem(2), resources, depth + 1));
        s.tint = Function(v.getArrayItem(3));
    } else if (f == "Pattern") {
        s.kind = Space::Pattern;
        // The base is what gives colour to patterns of paint type 2, see SetColour; without it
        // they are searched for a colour like the others.
        if (items > 1)
            s.base = std::make_shared<Space>(ReadSpace(v.getArrayItem(1), resources, depth + 1));
    } else if (f == "DeviceGray" || f == "CalGray" || f == "G") {
        s.kind = Space::Gray;
    }
    return s;
}

// The function an object defines, read once for every object of the file that holds one; null
// when it defines none.
std::shared_ptr<const cPdfFunction> cPdfPageReader::Function(PdfObject object)
{
    // Only an object with a number can be recognised when it is met again; one written in place is
    // read anew each time.
    const bool shared = object.isIndirect();
    if (shared) {
        auto it = functions.find(object.getObjGen());
        if (it != functions.end())
            return it->second;
    }
    auto f = std::make_shared<cPdfFunction>();
    std::shared_ptr<const cPdfFunction> result;
    if (f->Read(file, object))
        result = std::move(f);
    // A function that could not be read is remembered as null, so a broken one used by many
    // colours is not tried again for each.
    if (shared)
        functions[object.getObjGen()] = result;
    return result;
}

// Looks up a resource by its kind, such as "XObject", and its name. The name may be null, as
// LastName returns it, and then the result is a null object.
PdfObject cPdfPageReader::Resource(PdfObject resources, const char* kind, const std::string* name)
{
    if (!name)
        return QPDFObjectHandle::newNull();
    return cPdfFile::Entry(cPdfFile::Entry(resources, kind), name->c_str());
}

// The colour a shading starts with: its function at the start of its domain, or its first
// function's when it gives one per colour component.
bool cPdfPageReader::ShadingColour(PdfObject shading, uint64_t* word, int depth)
{
    // Some kinds of shading are streams and others plain dictionaries, so both are accepted.
    // Whenever this returns false, word has not been touched, and callers rely on that for their
    // fallback colour.
    if (!shading.isDictionary() && !shading.isStream())
        return false;
    PdfObject spaceValue = cPdfFile::Entry(shading, "ColorSpace");
    Space space = spaceValue.isNull() ? Space() : ReadSpace(spaceValue, QPDFObjectHandle::newNull(), 0);
    double type = 0;
    cPdfFile::Number(cPdfFile::Entry(shading, "ShadingType"), &type);
    std::vector<double> domain = cPdfFile::Numbers(cPdfFile::Entry(shading, "Domain"));
    std::vector<double> start;
    // Type 1 takes two inputs and its domain lists the ends of the first and then of the second:
    // for [0 1 5 9] the start is (0, 5). The other types start at the first number of their
    // domain, or at 0 without one.
    if (type == 1)
        start = domain.size() >= 4 ? std::vector<double>{domain[0], domain[2]} : std::vector<double>{0, 0};
    else
        start = {domain.empty() ? 0.0 : domain[0]};
    PdfObject function = cPdfFile::Entry(shading, "Function");
    std::vector<double> c;
    // With an array, each function gives one component and its first output is used. One that
    // fails spoils the whole colour, since the components behind it would move into the wrong
    // places.
    if (function.isArray()) {
        const int n = std::min(function.getArrayNItems(), 32);
        for (int i = 0; i < n; ++i) {
            std::shared_ptr<const cPdfFunction> f = Function(function.getArrayItem(i));
            std::vector<double> out = f ? f->Evaluate(start) : std::vector<double>();
            if (out.empty())
                return false;
            c.push_back(out[0]);
        }
    } else {
        std::shared_ptr<const cPdfFunction> f = Function(function);
        if (f)
            c = f->Evaluate(start);
    }
    if (c.empty())
        return false;
    *word = ColourWord(space, c.data(), int(c.size()), depth);
    return true;
}

// Finds one colour to stand for a whole pattern: the start of its shading, or the first colour set
// in the content of its tiling cell. It calls ShadingColour or FirstColourIn, which can come back
// here no more than a few levels deep because depth grows on the way.
bool cPdfPageReader::PatternColour(PdfObject pattern, uint64_t* word, int depth)
{
    if (depth > 8)
        return false;
    double type = 0;
    cPdfFile::Number(cPdfFile::Entry(pattern, "PatternType"), &type);
    if (type == 2)
        return ShadingColour(cPdfFile::Entry(pattern, "Shading"), word, depth + 1);
    std::string cell;
    if (!file.StreamData(pattern, cell))
        return false;
    return FirstColourIn(cell, cPdfFile::Entry(pattern, "Resources"), word, depth + 1);
}

// The first colour that a cell's content sets, looking into the forms it paints.
bool cPdfPageReader::FirstColourIn(const std::string& content, PdfObject resources, uint64_t* word, int depth)
{
    if (depth > 8)
        return false;
    const char* d = content.data();
    const size_t size = content.size();
    // Holds the last four numbers with the newest at the end, so "g" reads place 3, "rg" places 1
    // to 3 and "k" all four.
    double numbers[4] = {0, 0, 0, 0};
    int count = 0;
    std::string name;
    // The spaces "cs" and "CS" chose, for the values "sc" and its kin give.
    Space fillSpace, strokeSpace;
    // Tell whether "cs" or "CS" was met at all; before that the spaces above are only defaults and
    // say nothing about the values.
    bool fillNamed = false, strokeNamed = false;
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
            // Counts the numbers since the last operator. The window keeps older ones, and this is
            // what stops an operator from using them.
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
            if (op == "cs" || op == "CS") {
                (op == "cs" ? fillSpace : strokeSpace) = SpaceByName(name, resources);
                (op == "cs" ? fillNamed : strokeNamed) = true;
            }
            if ((op == "sc" || op == "scn" || op == "SC" || op == "SCN") && count >= 1) {
                const bool fill = op[0] == 's';
                const Space& space = fill ? fillSpace : strokeSpace;
                // Where the space is known, it reads the values. Otherwise their number decides
                // below: four are taken as CMYK, three as RGB, fewer as a grey.
                if ((fill ? fillNamed : strokeNamed) && space.kind != Space::Pattern) {
                    // No more values are passed than were given, than the space has, or than the
                    // window holds. For k = 3 they begin at numbers + 1, which leaves out the
                    // oldest.
                    const int k = std::min(count, std::min(4, std::max(1, space.components)));
                    *word = ColourWord(space, numbers + 4 - k, k, depth);
                    return true;
                }
                *word = count >= 4 ? Cmyk(numbers[0], numbers[1], numbers[2], numbers[3])
                        : count >= 3 ? Rgb(numbers[1], numbers[2], numbers[3])
                                     : Rgb(numbers[3], numbers[3], numbers[3]);
                return true;
            }
            if (op == "sh" && ShadingColour(Resource(resources, "Shading", &name), word, depth + 1))
                return true;
            if (op == "Do") {
                PdfObject x = Resource(resources, "XObject", &name);
                bool painting = false;
                // Uses the same list of forms in progress as "Do", so a cell that paints itself,
                // or a form now being painted, is not entered again.
                for (const PdfObject& f : forms)
                    painting = painting || cPdfFile::Same(f, x);
                std::string inner;
                if (!painting && x.isStream() && file.StreamData(x, inner)) {
                    PdfObject own = cPdfFile::Entry(x, "Resources");
                    forms.push_back(x);
                    const bool found = FirstColourIn(inner, own.isDictionary() ? own : resources, word, depth + 1);
                    // Taken off before the result is looked at, so that the list is right on both
                    // ways out.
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

// Moves p behind the "ET" that ends a text object, or to the end of the content without one. None
// of the operators on the way is performed; a block counts once if it shows any text.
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
            // Strings and arrays are read as whole values, so the letters "ET" inside a shown text
            // do not end the block.
            PdfValue v;
            size_t at = p;
            if (!ParsePdfValue(d, size, p, v) || p == at)
                p = at + 1;
        } else if (IsPdfDelimiter(c) || IsNumberStart(c)) {
            // Takes the rest of the token along with its first character. For a name this means
            // that "/ET" is passed over whole and not mistaken for the operator.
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
            // These four operators show text. A block that only sets a font or a position is not
            // counted.
            if ((n == 2 && d[q] == 'T' && (d[q + 1] == 'j' || d[q + 1] == 'J')) ||
                (n == 1 && (d[q] == '\'' || d[q] == '"')))
                shown = true;
        }
    }
    if (shown)
        ++textBlocks;
}

// Called with p behind "BI"; leaves it behind "EI" and reports where the data lies between them.
// dict may be null when its entries are not wanted, but dataBegin and dataEnd are always written.
void cPdfPageReader::SkipInlineImage(const std::string& content, size_t& p, std::vector<PdfValue>* dict,
                                     size_t* dataBegin, size_t* dataEnd)
{
    const char* d = content.data();
    const size_t size = content.size();
    // The dictionary up to "ID"; its filter tells how the data ends.
    bool ascii85 = false, hex = false;
    while (p < size) {
        SkipPdfSpace(d, size, p);
        if (p == size)
            break;
        // "ID" has to be followed by a blank or the end, so that a longer word starting with these
        // letters does not open the data early.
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
        // Looks at keys and values alike, since only the names of the two text encodings matter,
        // and the loop below it covers filters listed in an array.
        auto filter = [&](const PdfValue& x) {
            ascii85 = ascii85 || x.IsName("A85") || x.IsName("ASCII85Decode");
            hex = hex || x.IsName("AHx") || x.IsName("ASCIIHexDecode");
        };
        filter(v);
        for (const PdfValue& x : v.items)
            filter(x);
        // Keys and values are stored one after the other, which is the layout InlinePictureColour
        // steps through in twos. The value is moved away here, so the filters have to be looked at
        // before.
        if (dict && dict->size() < 64)
            dict->push_back(std::move(v));
    }
    if (p < size)
        ++p;                        // the one blank after "ID"
    *dataBegin = p;
    // Data written as text has an end mark of its own. Going there first keeps an "EI" among its
    // letters from being taken for the operator.
    if (ascii85 || hex) {
        const char* end = FindBytes(d + p, size - p, ascii85 ? "~>" : ">", ascii85 ? 2 : 1);
        p = end ? size_t(end - d) + (ascii85 ? 2 : 1) : size;
    }
    // "EI" standing as a word.
    while (p < size) {
        const char* ei = FindBytes(d + p, size - p, "EI", 2);
        if (!ei) {
            p = size;
            break;
        }
        size_t at = size_t(ei - d);
        // Binary data can contain these two bytes by chance, so they count only with a blank
        // before them and a blank or delimiter after. A pair that fails is passed and the search
        // goes on behind it.
        bool before = at == 0 || IsPdfSpace(d[at - 1]);
        bool after = at + 2 >= size || IsPdfSpace(d[at + 2]) || IsPdfDelimiter(d[at + 2]);
        p = at + 2;
        if (before && after) {
            *dataEnd = at;
            return;
        }
    }
    *dataEnd = p;
}

namespace {

// Gives the full name for a filter written short or in full, and null for one not in the table, at
// which the caller gives up on the colour.
const char* InlineFilterName(const std::string& n)
{
    static const char* const kNames[][2] = {{"AHx", "ASCIIHexDecode"}, {"A85", "ASCII85Decode"}, {"LZW", "LZWDecode"},
                                            {"Fl", "FlateDecode"},     {"RL", "RunLengthDecode"}};
    for (const auto& k : kNames)
        if (n == k[0] || n == k[1])
            return k[1];
    return nullptr;
}

}

// The colour of a picture in the page's content (see PixelColour).
bool cPdfPageReader::InlinePictureColour(const std::vector<PdfValue>& dict, const std::string& raw, PdfObject resources,
                                         const Pt* at, uint64_t* word)
{
    // Walks the entries in pairs and accepts the short or the full form of a key; a key without a
    // value at the end is never reached.
    auto get = [&dict](const char* shortKey, const char* key) -> const PdfValue* {
        for (size_t i = 0; i + 1 < dict.size(); i += 2)
            if (dict[i].IsName(shortKey) || dict[i].IsName(key))
                return &dict[i + 1];
        return nullptr;
    };
    const PdfValue* mask = get("IM", "ImageMask");
    // A stencil is painted in the fill colour and has no pixels of its own colour. Returning false
    // leaves the caller's word, which starts as that fill colour.
    if (mask && mask->kind == PdfValue::Bool && mask->number != 0)
        return false;
    const PdfValue* bits = get("BPC", "BitsPerComponent");
    const PdfValue* space = get("CS", "ColorSpace");
    const PdfValue* parms = get("DP", "DecodeParms");
    const PdfValue* width = get("W", "Width");
    const PdfValue* height = get("H", "Height");
    // Decode parameters and colour spaces written as arrays are not followed; the colour is then
    // given up and the outline keeps the fill colour.
    if (!bits || !bits->IsNumber() || !space || space->kind != PdfValue::Name || (parms && parms->kind != PdfValue::Null) ||
        !width || !width->IsNumber() || !height || !height->IsNumber())
        return false;
    std::vector<std::string> filters;
    if (const PdfValue* f = get("F", "Filter")) {
        std::vector<const PdfValue*> names{f};
        if (f->kind == PdfValue::Array) {
            names.clear();
            for (const PdfValue& x : f->items)
                names.push_back(&x);
        }
        for (const PdfValue* x : names) {
            const char* full = x->kind == PdfValue::Name ? InlineFilterName(x->text) : nullptr;
            if (!full)
                return false;
            filters.push_back(full);
        }
    }
    // A bare "I" brings no table of colours, so it is read as the default grey and not looked up
    // as a resource name.
    const Space s = space->text == "I" ? Space() : SpaceByName(space->text, resources);
    return PixelColour(s, int(bits->number), width->number, height->number, at, word, [&](size_t bytes, std::string& out) {
        if (filters.empty()) {
            // Without filters the data is the pixels themselves; fewer bytes than asked for count
            // as a failure, since PixelColour indexes up to the last one.
            out = raw.substr(0, bytes);
            return out.size() >= bytes;
        }
        return file.DecodeStart(raw, filters, bytes, out);
    });
}

// The same as InlinePictureColour for a picture that is an object of the file: it collects size,
// depth and space, and PixelColour asks for just as many decoded bytes as it needs.
bool cPdfPageReader::PictureColour(PdfObject image, const Pt* at, uint64_t* word)
{
    PdfObject mask = cPdfFile::Entry(image, "ImageMask");
    if (mask.isBool() && mask.getBoolValue())
        return false;
    double bits = 0;
    if (!cPdfFile::Number(cPdfFile::Entry(image, "BitsPerComponent"), &bits))
        return false;
    PdfObject space = cPdfFile::Entry(image, "ColorSpace");
    double width = 0, height = 0;
    if (space.isNull() || !cPdfFile::Number(cPdfFile::Entry(image, "Width"), &width) ||
        !cPdfFile::Number(cPdfFile::Entry(image, "Height"), &height))
        return false;
    return PixelColour(ReadSpace(space, QPDFObjectHandle::newNull(), 0), int(bits), width, height, at, word,
                       [&](size_t bytes, std::string& out) { return file.StreamStart(image, bytes, out); });
}

// A picture's pixel stands for its colour (Ghostscript paints a gradient as pictures: its colour
// comes from them): the pixel under a point of the page, as the picture is placed now, or its first
// pixel. False when the pixel cannot be read.
bool cPdfPageReader::PixelColour(const Space& space, int bits, double width, double height, const Pt* at,
                                 uint64_t* word, const std::function<bool(size_t, std::string&)>& firstBytes)
{
    // The limits keep the bit positions below in range: with 1e6 columns and rows, 32 components
    // and 16 bits they reach about 5e14. The comparisons are written so that NaN fails them.
    if (!(bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16) || space.kind == Space::Pattern ||
        !(width >= 1 && width <= 1e6 && height >= 1 && height <= 1e6))
        return false;
    // An indexed picture stores one number per pixel, however many components its base space has.
    const int components = space.kind == Space::Indexed ? 1 : std::max(1, std::min(32, space.components));
    const size_t columns = size_t(width), rows = size_t(height);
    size_t column = 0, row = 0;
    // The picture fills the unit square of its placement, its first row at the top.
    const double* m = gs.m;
    // A placement squeezed to a line has no inverse; the first pixel is used then.
    const double det = m[0] * m[3] - m[1] * m[2];
    if (at && std::fabs(det) > 1e-12) {
        const double x = at->x - m[4], y = at->y - m[5];
        // The inverse of the placement takes the point back to the unit square, u to the right and
        // v upwards.
        const double u = (m[3] * x - m[2] * y) / det, v = (m[0] * y - m[1] * x) / det;
        if (u >= 0 && u < 1 && v > 0 && v <= 1) {
            column = std::min(columns - 1, size_t(u * double(columns)));
            // Rows count from the top: with 10 rows, v = 0.95 gives 0.05 * 10 = 0.5 and so row 0.
            // The minimum catches a product that rounds up to the number of rows.
            row = std::min(rows - 1, size_t((1 - v) * double(rows)));
        }
    }
    // Each row starts on a whole byte: 5 pixels of 1 bit take (5 + 7) / 8 = 1 byte, with three
    // bits unused.
    const size_t stride = (columns * size_t(components * bits) + 7) / 8;
    size_t first = row * stride * 8 + column * size_t(components * bits);     // in bits
    // A pixel deep inside a large picture is not worth decoding all that lies before it.
    if (first / 8 > kMaxPictureLookup)
        first = 0;
    std::string data;
    // Asks for the data up to the last bit of the pixel. For 8-bit RGB, the third pixel of the
    // first row starts at bit 48, and (48 + 24 + 7) / 8 gives 9 bytes.
    if (!firstBytes((first + size_t(components * bits) + 7) / 8, data))
        return false;
    double v[32];
    const double top = double((1u << bits) - 1);
    for (int i = 0; i < components; ++i) {
        unsigned sample = 0;
        for (int b = 0; b < bits; ++b) {
            const size_t bit = first + size_t(i * bits + b);
            // The highest bit of a byte comes first, so samples narrower than a byte are read from
            // the left, and those of 16 bits run on into the next byte.
            sample = sample << 1 | ((static_cast<unsigned char>(data[bit / 8]) >> (7 - bit % 8)) & 1u);
        }
        // An index stays a number as ColourWord expects it; other samples become shares of their
        // greatest value, 255 for 8 bits.
        v[i] = space.kind == Space::Indexed ? double(sample) : double(sample) / top;
    }
    if (space.kind != Space::Indexed)
        FromUnits(space, v, components);
    *word = ColourWord(space, v, components, 0);
    return true;
}

// ---- painting ----

void cPdfPageReader::EndPath()
{
    // Each operator that ends a path comes through here, after any painting. A pending clip takes
    // a copy of the path before it is cleared.
    if (clipPending) {
        clipPending = false;
        auto clip = std::make_shared<Clip>();
        // Starts inside out, so that the first point sets all four sides.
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
            // Control points are included. A curve lies within the hull of its points, so the box
            // may be somewhat large but does not cut the curve.
            for (const Segment& g : s.segments)
                for (int i = 0; i < (g.curve ? 3 : 1); ++i)
                    extend(g.p[i]);
            // One subpath that is no rectangle makes the whole clip a shape, which PaintIntoClip
            // prefers as an outline.
            rectangles = rectangles && IsRectangle(s);
        }
        // A path without segments adds no clip; its inside-out box would make everything else
        // count as cut off.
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

// Decides which of fill and stroke leave objects and sends them to Emit, the fill first. close
// concerns the stroke and the last subpath; a fill is always emitted closed, since its area is
// closed even when the path is not.
void cPdfPageReader::PaintPath(bool fill, bool stroke, bool close)
{
    if (close && !path.empty())
        path.back().closed = true;
    // The colorant "None" puts no ink anywhere, nor does a fill of a path without area.
    fill = fill && !gs.fill.space.none && !NoArea(path);
    stroke = stroke && !gs.stroke.space.none;
    // A row of pixels waits for the rows that come after it.
    if (fill && !stroke && GatherRow(path)) {
        EndPath();
        return;
    }
    // Whatever was waiting was painted earlier and goes out first, which keeps the order of
    // painting.
    EndRows();
    if (fill || stroke)
        CheckClip(path);
    // A path filled and outlined is one object in each colour it is painted in, whether one
    // operator paints both ("B") or a fill and a stroke of the same path follow each other, in
    // either order.
    if (fill)
        Painted(Emit(path, gs.fill.word, kNone, true, false), true);
    // A stroke in the colour of the fill would give the same outline a second time, so it is left
    // out. Only the 24 colour bits are compared, not the state above them.
    if (stroke && !(fill && (gs.fill.word & 0xFFFFFF) == (gs.stroke.word & 0xFFFFFF)))
        Painted(Emit(path, kNone, gs.stroke.word, close, true), false);
    EndPath();
}

// An outline that repeats a filled object of its colour goes. The latest fills are kept for the
// rows of pixels that may run along them.
void cPdfPageReader::Painted(const std::vector<PathObject*>& objects, bool filled)
{
    for (PathObject* o : repainted.Painted(objects, filled))
        document->DeleteMainObject(o);
    // The list holds the latest fills, the newest at the back, and gives up its oldest when full;
    // EndRows searches it from the back.
    if (filled && !objects.empty()) {
        if (recentFills.size() >= kRecentFills)
            recentFills.erase(recentFills.begin());
        recentFills.push_back(objects);
    }
}

namespace {

// The box of a rectangle that lies along the page's axes; false for any other path.
bool AxisBox(const std::vector<std::pair<double, double>>& corners, double box[4])
{
    // corners must hold at least one point.
    box[0] = box[2] = corners[0].first;
    box[1] = box[3] = corners[0].second;
    for (const auto& c : corners) {
        box[0] = std::min(box[0], c.first);
        box[1] = std::min(box[1], c.second);
        box[2] = std::max(box[2], c.first);
        box[3] = std::max(box[3], c.second);
    }
    // A corner has to lie on a left or right side and on a lower or upper one at once. A rectangle
    // turned by 45 degrees has corners halfway along its box and fails.
    for (const auto& c : corners)
        if ((std::fabs(c.first - box[0]) > 1e-6 && std::fabs(c.first - box[2]) > 1e-6) ||
            (std::fabs(c.second - box[1]) > 1e-6 && std::fabs(c.second - box[3]) > 1e-6))
            return false;
    return true;
}

// A point of a cubic segment.
std::pair<double, double> CurvePoint(const float* a, const float* b, const float* c, const float* d, double t)
{
    // The four weights always add up to 1; halfway, at t = 0.5, they are 1/8, 3/8, 3/8 and 1/8.
    const double u = 1 - t;
    const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
    return {w[0] * a[0] + w[1] * b[0] + w[2] * c[0] + w[3] * d[0], w[0] * a[1] + w[1] * b[1] + w[2] * c[1] + w[3] * d[1]};
}

} // namespace

// A rectangle of whole units filled on a page of Ghostscript's along the page's axes may be pixels
// (a row of one colour, or a block of them): it is kept for the rectangles after it.
bool cPdfPageReader::GatherRow(const Path& p)
{
    // Returns true when the rectangle has been taken, and the caller must then not paint it.
    // Hidden content is not gathered, so that Emit can count it.
    if (!scanned || hiddenLevels > 0 || p.size() != 1 || !p[0].pixels || !IsRectangle(p[0]))
        return false;
    std::vector<std::pair<double, double>> corners{{p[0].start.x, p[0].start.y}};
    for (const Segment& g : p[0].segments)
        corners.emplace_back(g.p[0].x, g.p[0].y);
    Row row;
    if (!AxisBox(corners, row.box))
        return false;
    row.thin = std::min(row.box[2] - row.box[0], row.box[3] - row.box[1]) <= kRowHeight;
    // Checked now, with the clips of this moment; by the time EndRows emits the rectangle, others
    // may be in force.
    CheckClip(p);
    // The line width is noted with the first rectangle, since it may change before the rows are
    // judged. The root of the determinant is the mean scale: a matrix that scales by 2 and 8
    // counts as 4.
    if (rows.empty())
        rowsWidth = gs.lineWidth * std::sqrt(std::fabs(gs.m[0] * gs.m[3] - gs.m[1] * gs.m[2]));
    row.word = gs.fill.word;
    rows.push_back(row);
    return true;
}

// The rows gathered so far, now that something else is painted. A few are shapes of the drawing;
// many are an outline painted as pixels, as wide as the line width in force: the outline of the
// latest fill whose rings run inside them all along and are as long as they are, in the colour of
// the first row. Rows that run along no fill are left out, and the user hears their colour and
// length.
void cPdfPageReader::EndRows()
{
    if (rows.empty())
        return;
    // The rows are taken out before anything is emitted, so the member is empty and ready for the
    // next ones on each way out.
    std::vector<Row> done;
    done.swap(rows);
    auto rectangle = [](const Row& r) {
        Subpath s{{r.box[0], r.box[1]}, {}, true};
        for (const Pt& q : {Pt{r.box[2], r.box[1]}, Pt{r.box[2], r.box[3]}, Pt{r.box[0], r.box[3]}})
            s.segments.push_back({false, {q, q, q}});
        return Path{s};
    };
    const size_t thin = size_t(std::count_if(done.begin(), done.end(), [](const Row& r) { return r.thin; }));
    // Goes on to look for an outline only if there are enough rows and at least half of them are
    // thin. Otherwise each rectangle becomes a filled object of its own, in the order it was
    // painted.
    if (done.size() < kMinRows || 2 * thin < done.size()) {
        for (const Row& r : done)
            Painted(Emit(rectangle(r), r.word, kNone, true, false), true);
        return;
    }
    // The page's cells of a point that the rows cover.
    auto key = [](double x, double y) {
        // Packs the column and row of a cell into one key. The detour over signed 32-bit numbers
        // gives cells left of or below the origin keys of their own.
        return uint64_t(uint32_t(int32_t(std::floor(x)))) << 32 | uint32_t(int32_t(std::floor(y)));
    };
    std::unordered_set<uint64_t> covered;
    double area = 0, thinnest = 1e300;
    for (const Row& r : done) {
        const double w = r.box[2] - r.box[0], h = r.box[3] - r.box[1];
        area += w * h;
        // Rows without extent are left out, or the thinnest would be zero.
        if (w > 0 && h > 0)
            thinnest = std::min(thinnest, std::min(w, h));
        for (double x = std::floor(r.box[0]); x <= r.box[2]; x += 1)
            for (double y = std::floor(r.box[1]); y <= r.box[3]; y += 1)
                covered.insert(key(x, y));
    }
    auto inside = [&](const std::pair<double, double>& q) {
        // The eight cells around count as well, so a point may miss the rows by up to about a unit
        // and still be inside.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (covered.count(key(q.first + dx, q.second + dy)))
                    return true;
        return false;
    };
    // Pixels reach past the outline's edges by up to a row's height.
    const double width = (rowsWidth > 0 ? rowsWidth : 0) + thinnest;
    // A band of pixels has the area of its length times its width: an area of 500 with a line
    // width of 2 and rows 0.5 high gives 500 / 2.5 = 200. The lower bound prevents a division by
    // zero.
    const double length = area / std::max(width, 1e-6);
    const uint64_t colour = (done.front().word & 0xFFFFFF) | kBlack;
    // The latest fill is tried first, as an outline usually follows the shape it belongs to.
    for (auto it = recentFills.rbegin(); it != recentFills.rend(); ++it) {
        double ringLength = 0;
        bool along = true;
        for (const PathObject* o : *it) {
            if (!o->firstNode)
                continue;
            ringLength += CutLength(o);
            const PathNode* n = o->firstNode;
            do {
                const PathNode* prev = n->prev;
                // Four samples for each segment; its end is the first sample of the next one and
                // needs none. The ring is taken to be linked all round, so that the first node has
                // one before it.
                for (double t : {0.0, 0.25, 0.5, 0.75})
                    along = along && inside(CurvePoint(prev->end, prev->outgoing, n->incoming, n->end, t));
                n = n->next;
            } while (along && n && n != o->firstNode);
        }
        // The two lengths may differ by a quarter of the larger: 200 against 170 differs by 30 and
        // passes, since 50 is allowed. This turns away a fill that the rows merely cover. The
        // negated form also rejects NaN.
        if (!along || !(std::fabs(ringLength - length) <= 0.25 * std::max(ringLength, length)))
            continue;
        // Its rings again, as the outline.
        Path outline;
        for (const PathObject* o : *it) {
            if (!o->firstNode)
                continue;
            // The ring starts where the segment into its first node begins, which is the end of
            // the node before it.
            Subpath s{{o->firstNode->prev->end[0], o->firstNode->prev->end[1]}, {}, true};
            const PathNode* n = o->firstNode;
            do {
                const PathNode* prev = n->prev;
                const Pt end{n->end[0], n->end[1]};
                if (n->flags & NODE_STRAIGHT)
                    s.segments.push_back({false, {end, end, end}});
                else
                    s.segments.push_back(
                        {true, {{prev->outgoing[0], prev->outgoing[1]}, {n->incoming[0], n->incoming[1]}, end}});
                n = n->next;
            } while (n && n != o->firstNode);
            outline.push_back(std::move(s));
        }
        // The nodes are in page coordinates, as Emit expects, and go through no matrix again. The
        // outline is solid, because the dash in force belongs to later strokes.
        Painted(Emit(outline, kNone, colour, true, false), false);
        return;
    }
    // Reached when no recent fill matches: nothing is added to the drawing, and the colour and
    // length are kept for the report.
    rowsLeftOut.Add(colour, false, length);
}

bool cPdfPageReader::NoArea(const Path& p)
{
    // The points of all subpaths are judged together, control points included, so a curve that
    // bulges away from its chord is not taken for a line.
    std::vector<std::pair<double, double>> points;
    for (const Subpath& s : p) {
        points.emplace_back(s.start.x, s.start.y);
        for (const Segment& g : s.segments)
            for (int i = 0; i < (g.curve ? 3 : 1); ++i)
                points.emplace_back(g.p[i].x, g.p[i].y);
    }
    return EnclosesNoArea(points);
}

// Hands each subpath to the document as an object of its own and returns those it made, for
// Painted to compare and keep. The points are in page coordinates already; gs is used only for the
// dash.
std::vector<PathObject*> cPdfPageReader::Emit(const Path& p, uint64_t fill, uint64_t stroke, bool close, bool dashed)
{
    std::vector<PathObject*> made;
    const double scale = std::sqrt(std::fabs(gs.m[0] * gs.m[3] - gs.m[1] * gs.m[2]));
    for (const Subpath& s : p) {
        if (s.segments.empty())
            continue;
        // Each hidden subpath counts as one object, so calling this with neither fill nor stroke
        // is a way to count alone, as PaintIntoClip does.
        if (hiddenLevels > 0) {
            ++hiddenObjects;
            continue;
        }
        // Tested before the subpath is begun, with one more for a closing side, so the limit falls
        // between objects and leaves none half drawn. What was made before is still marked and
        // returned.
        if (segments + int64_t(s.segments.size()) + 1 > segmentLimit) {
            truncated = true;
            MarkPaintedPath(made, evenOddFill && fill != kNone);
            return made;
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
        // The closing side is added only where the path does not already end exactly on its start,
        // which spares the objects of "re" a side without length.
        if ((close || s.closed) && (at.x != s.start.x || at.y != s.start.y)) {
            document->PathLineTo(Sane(s.start.x), Sane(s.start.y));
            ++segments;
        }
        // The lengths go from the units of the content to points and then to millimetres: a dash
        // of 3 at a scale of 1 gives 3 * 25.4 / 72, about 1.06. They have to be set while the
        // object is still the current one, before PathClose ends it.
        if (dashed && gs.dashed) {
            if (PathObject* o = document->GetCurrentObject()) {
                o->flags |= OBJ_OWN_VALUES;
                o->pounceValues[0] = float(gs.dash[0] * scale * kPointsToMm);
                o->pounceValues[1] = float(gs.dash[1] * scale * kPointsToMm);
            }
        }
        if (PathObject* o = document->PathClose(fill, stroke))
            made.push_back(o);
    }
    MarkPaintedPath(made, evenOddFill && fill != kNone);
    return made;
}

// A shading or a picture paints the clip in force: the innermost clip that is a shape is the
// outline to cut, in the shading's first colour. Rectangles around a picture are its frame,
// not an outline; a shading may fill a rectangle, unless it is the whole page.
bool cPdfPageReader::PaintIntoClip(bool shading, uint64_t word,
                                   const std::function<bool(const Pt*, uint64_t*)>& ownColour)
{
    // Returns true when the painting has been dealt with, including cases where no new object is
    // made, and false when no clip can serve as its outline. Waiting rows go out first to keep the
    // order.
    EndRows();
    std::vector<std::shared_ptr<Clip>> shapes;     // the clips that are shapes, innermost first
    for (auto it = gs.clips.rbegin(); it != gs.clips.rend(); ++it)
        if (!(*it)->frame)
            shapes.push_back(*it);
    // Ghostscript's PostScript paints a shading as pictures clipped to its rings or stripes,
    // inside the shape the shading fills: that shape is the outline, whatever its form. Rings
    // start at their middle, stripes at the picture's first pixel.
    bool rings = false;
    if (scanned && !shading && shapes.size() >= 2 && shapes[0]->path.size() >= 2) {
        for (const Subpath& piece : shapes[0]->path)
            for (const Segment& g : piece.segments)
                rings = rings || g.curve;
        // The innermost clip is only the set of rings or stripes, so it is dropped and the one
        // around it is looked at. Treating the picture as a shading lets a rectangle serve as that
        // outline.
        shapes.erase(shapes.begin());
        shading = true;
    }
    std::shared_ptr<Clip> chosen, rectangle;
    // Takes the innermost clip that is not made of rectangles, and remembers the innermost
    // rectangle in case there is none.
    for (auto it = shapes.begin(); it != shapes.end() && !chosen; ++it) {
        if (!(*it)->rectangles)
            chosen = *it;
        else if (!rectangle)
            rectangle = *it;
    }
    if (!chosen && shading)
        chosen = rectangle;
    if (!chosen)
        return false;
    // Many pictures or shadings may be painted through one clip, strip by strip; the first has
    // given its outline and the others add nothing.
    if (chosen->used)
        return true;
    if (hiddenLevels > 0) {
        Emit(chosen->path, kNone, kNone, true, false);      // counted only
        return true;
    }
    chosen->used = true;
    size_t count = 0;
    for (const Subpath& s : chosen->path)
        count += s.segments.size();
    const Pt middle{(chosen->box[0] + chosen->box[2]) / 2, (chosen->box[1] + chosen->box[3]) / 2};
    // The result is not needed: when no colour can be read, word keeps what the caller passed. The
    // middle of the chosen outline is given for rings, and null asks for the first pixel.
    if (ownColour)
        ownColour(rings ? &middle : nullptr, &word);
    // The same outline clipped to again in the same colour (every part of a clipped group) is cut
    // once; painted in another colour (a second gradient over the first) it is a layer of its own.
    const uint32_t colour = uint32_t(word & 0xFFFFFF);
    // The used mark belongs to one clip object, while the file may build the same clip anew for
    // each part. Those are recognised by segment count, colour and box, without comparing every
    // point.
    for (const UsedClip& u : usedClipOutlines)
        if (u.count == count && u.colour == colour && Near(u.box, chosen->box[0], chosen->box[1]) &&
            Near(u.box + 2, chosen->box[2], chosen->box[3]))
            return true;
    usedClipOutlines.push_back({{chosen->box[0], chosen->box[1], chosen->box[2], chosen->box[3]}, count, colour});
    CheckClip(chosen->path);
    Painted(Emit(chosen->path, (word & 0xFFFFFF) | kBlack, kNone, true, false), true);
    return true;
}

// The page's box, or a form's, in force like a clip of the rectangle it covers on the page.
void cPdfPageReader::AddFrame(PdfObject box)
{
    if (!box.isArray() || box.getArrayNItems() != 4)
        return;
    double v[4];
    // One corner that is no number drops the whole box; half a frame would cut off shapes that are
    // in view.
    for (int i = 0; i < 4; ++i)
        if (!cPdfFile::Number(box.getArrayItem(i), &v[i]))
            return;
    auto clip = std::make_shared<Clip>();
    // All four corners are mapped, because a turned matrix can make any of them the outermost. The
    // box around them is larger than the frame if the turn is not by quarters.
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
    // A frame has no path. PaintIntoClip passes over it by this mark, and CheckClip alone makes
    // use of its box.
    clip->frame = true;
    gs.clips.push_back(std::move(clip));
}

// Notes a shape that reaches beyond the clips in force by more than a point: the file shows it
// cut off, the import has it whole.
void cPdfPageReader::CheckClip(const Path& p)
{
    // One shape is enough for the notice, so nothing more is measured once the flag is set.
    if (clippedAway || gs.clips.empty())
        return;
    double box[4] = {-1e300, -1e300, 1e300, 1e300};
    // The clips act together, so their boxes are intersected: 0 to 100 and 50 to 200 leave 50 to
    // 100. Boxes that do not meet leave an inside-out box, and any point then counts as outside.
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
        // Only the ends of segments are tested. A control point may lie well outside while its
        // curve stays within the clip.
        for (const Segment& g : s.segments)
            if (outside(g.p[g.curve ? 2 : 0])) {
                clippedAway = true;
                return;
            }
    }
}
