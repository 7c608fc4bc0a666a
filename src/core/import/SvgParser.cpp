// The SVG parser's own small XML tokenizer, the element dispatch, the attribute stack and the
// definitions that "use" copies from. Elements are handled as they stream past; no tree is built.
#include "fileio/FileBytes.h"
#include "import/SvgParserState.h"
#include "geometry/Geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct SqrtTables {
    uint32_t t[2][8192];
    SqrtTables() { FillSqrtTable(t); }
};

const SqrtTables& Tables()
{
    static const SqrtTables tables;
    return tables;
}

bool StartsWith(const char* s, const char* prefix)
{
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

} // namespace

double SvgFastSqrt(double x)
{
    if (!(x > 0.0))
        return 0.0;
    if (!std::isfinite(x))
        return x;
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    uint32_t hi = uint32_t(bits >> 32);
    int e = int((hi >> 20) & 0x7FF) - 1023;
    uint32_t m = (hi >> 7) & 0x1FFF;
    int half = e >= 0 ? e / 2 : -((1 - e) / 2);   // floor(e / 2)
    uint32_t upper = uint32_t(int64_t(0x3FF00000) + int64_t(half) * 0x100000) | Tables().t[e & 1][m];
    uint64_t rb = (uint64_t(upper) << 32) | (bits & 0xFFFFFFFFu);
    double r;
    std::memcpy(&r, &rb, sizeof r);
    return r;
}

bool SvgIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::size_t SvgNumberSpan(const char* s)
{
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-')
        ++i;
    std::size_t digits = 0;
    while (s[i] >= '0' && s[i] <= '9') { ++i; ++digits; }
    if (s[i] == '.') {
        std::size_t j = i + 1, frac = 0;
        while (s[j] >= '0' && s[j] <= '9') { ++j; ++frac; }
        if (digits + frac > 0) { i = j; digits += frac; }
    }
    if (digits == 0)
        return 0;
    if (s[i] == 'e' || s[i] == 'E') {
        std::size_t j = i + 1;
        if (s[j] == '+' || s[j] == '-')
            ++j;
        if (s[j] >= '0' && s[j] <= '9') {
            while (s[j] >= '0' && s[j] <= '9')
                ++j;
            i = j;
        }
    }
    return i;
}

double SvgSpanValue(const char* s, std::size_t n)
{
    if (n == 0)
        return 0.0;
    const char* b = s;
    const char* e = s + n;
    bool negative = false;
    if (*b == '+' || *b == '-') {
        negative = *b == '-';
        ++b;
    }
    double v = 0.0;
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the exponent's sign tells which.
        const char* x = b;
        while (x < e && *x != 'e' && *x != 'E')
            ++x;
        v = (x < e && x + 1 < e && x[1] == '-') ? 0.0 : kSvgMaxNumber;
    } else if (r.ec != std::errc()) {
        v = 0.0;
    }
    if (!(v <= kSvgMaxNumber))
        v = kSvgMaxNumber;
    return negative ? -v : v;
}

double SvgLeadingNumber(const char* s, const char** end)
{
    while (SvgIsSpace(*s))
        ++s;
    std::size_t n = SvgNumberSpan(s);
    if (end)
        *end = s + n;
    return SvgSpanValue(s, n);
}

void SvgCopyId(char* dst, std::size_t cap, const char* src, std::size_t n)
{
    if (n > cap)
        n = cap;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

void SvgParser::Push()
{
    if (top < kSvgStackLevels - 1) {
        attr[top + 1] = attr[top];
        ++top;
    }
}

void SvgParser::Pop()
{
    if (top > 0)
        --top;
}

void SvgEnterGroup(SvgParser* p, const char* id)
{
    if (!id[0] || p->groups.size() >= kSvgMaxGroups)
        return;
    SvgGroupNode node;
    node.id.assign(id, std::min(std::strlen(id), kSvgIdChars));
    node.parent = p->Top().group;
    p->groups.push_back(std::move(node));
    p->Top().group = int32_t(p->groups.size() - 1);
}

void SvgRegisterShape(SvgParser* p, bool definitions, std::size_t index, const std::string& own, int32_t group)
{
    auto& ids = definitions ? p->definitionIds : p->shapeIds;
    auto file = [&](const std::string& id) {
        if (id.empty() || p->idEntries >= kSvgMaxIdEntries)
            return;
        std::vector<std::size_t>& list = ids[id];
        if (!list.empty() && list.back() == index)
            return;
        list.push_back(index);
        ++p->idEntries;
    };
    file(own);
    for (int depth = 0; group >= 0 && depth < kSvgMaxGroupDepth; ++depth) {
        file(p->groups[std::size_t(group)].id);
        group = p->groups[std::size_t(group)].parent;
    }
}

namespace {

const char* FindAttr(const char** attrs, const char* name)
{
    for (int i = 0; attrs[i]; i += 2)
        if (std::strcmp(attrs[i], name) == 0)
            return attrs[i + 1];
    return nullptr;
}

void TransformPoint(const float m[6], SvgPoint& pt)
{
    float x = pt.x, y = pt.y;
    pt.x = m[0] * x + m[2] * y + m[4];
    pt.y = m[1] * x + m[3] * y + m[5];
}

// m := its inverse; false (m unchanged) when it has none.
bool InvertTransform(float m[6])
{
    double det = double(m[0]) * m[3] - double(m[1]) * m[2];
    if (!std::isfinite(det) || std::fabs(det) < 1e-30)
        return false;
    double a = m[3] / det, b = -m[1] / det, c = -m[2] / det, d = m[0] / det;
    double e = (double(m[2]) * m[5] - double(m[3]) * m[4]) / det;
    double f = (double(m[1]) * m[4] - double(m[0]) * m[5]) / det;
    float r[6] = {float(a), float(b), float(c), float(d), float(e), float(f)};
    for (float v : r)
        if (!std::isfinite(v))
            return false;
    std::memcpy(m, r, sizeof r);
    return true;
}

void CopyShapes(SvgParser* p, bool fromDefinitions, const std::string& ref, const std::string& useId,
                const float level[6], int32_t group, const SvgUseState& use)
{
    // A copy stands in the use's place: what hides the element it copies from outside (a hidden
    // layer that keeps originals for their clones) does not hide it; what the element or an
    // element inside it says does, and so does what hides the use.
    auto named = p->levelOf.find(ref);
    const int from = named == p->levelOf.end() ? 0 : named->second;
    // The shapes are stored where they were drawn: they are first taken back into the coordinates
    // of the level the named element stands in, then placed by the use element's level. (Mapping
    // them through the use's level alone would apply a transformed group's transform twice.)
    float xform[6];
    std::memcpy(xform, level, sizeof xform);
    auto place = p->placeOf.find(ref);
    if (place != p->placeOf.end()) {
        float back[6];
        std::memcpy(back, place->second.data(), sizeof back);
        if (InvertTransform(back))
            SvgTransformMultiply(xform, back);
    }
    float det = xform[0] * xform[3] - xform[1] * xform[2];
    float scale = float(std::sqrt(std::fabs(double(det))));
    auto& index = fromDefinitions ? p->definitionIds : p->shapeIds;
    auto found = index.find(ref);
    if (found == index.end())
        return;
    // Only the shapes there before this element: copies filed under the same name come after.
    const std::vector<std::size_t> which = found->second;
    const std::size_t count = which.size();
    for (std::size_t k = 0; k < count; ++k) {
        const std::vector<SvgShape>& source = fromDefinitions ? p->image->definitions : p->image->shapes;
        const SvgShape& src = source[which[k]];
        std::size_t points = 0;
        for (const SvgPath& path : src.paths)
            points += path.points.size();
        if (p->image->shapes.size() + p->image->definitions.size() >= kSvgMaxShapes ||
            p->totalPoints + points > kSvgMaxPoints) {
            p->image->truncated = true;
            return;
        }
        p->totalPoints += points;
        SvgShape copy;
        copy.fill = src.fill;
        copy.heldStroke = src.heldStroke;
        copy.stroke = src.stroke;
        copy.fillLevel = copy.strokeLevel = use.level;
        copy.opacity = src.opacity;
        copy.strokeWidth = src.strokeWidth;
        copy.evenOdd = src.evenOdd;
        copy.dash[0] = src.dash[0];
        copy.dash[1] = src.dash[1];
        copy.dashScale = src.dashScale * scale;
        copy.paths = src.paths;
        const bool noneInside = src.noneLevel >= from;
        const bool visibilityInside = src.visibilityLevel >= from;
        copy.level = use.level;
        copy.noneLevel = noneInside ? use.level : use.noneLevel;
        copy.visibilityLevel = visibilityInside ? use.level : use.visibilityLevel;
        copy.invisible = visibilityInside ? src.invisible : use.invisible;
        copy.transparent = src.transparent;
        copy.hidden = copy.noneLevel >= 0 || copy.invisible || copy.transparent;
        for (SvgPath& path : copy.paths)
            for (SvgPoint& pt : path.points)
                TransformPoint(xform, pt);
        // Copies of copies under large factors overflow.
        if (SvgDropNonFinitePaths(copy.paths))
            p->image->unusable = true;
        bool first = true;
        for (SvgPath& path : copy.paths) {
            // The automatic view size reads these, so they follow the copy.
            SvgPathBounds(path);
            if (first) {
                std::memcpy(copy.bounds, path.bounds, sizeof copy.bounds);
                first = false;
            } else {
                copy.bounds[0] = std::min(copy.bounds[0], path.bounds[0]);
                copy.bounds[1] = std::min(copy.bounds[1], path.bounds[1]);
                copy.bounds[2] = std::max(copy.bounds[2], path.bounds[2]);
                copy.bounds[3] = std::max(copy.bounds[3], path.bounds[3]);
            }
        }
        // What the element it copies leaves unpainted, or to the elements around it, the copy
        // takes from the use, as a clone takes the colour its use element gives it.
        const bool ownFill = src.fillLevel >= from, ownStroke = src.strokeLevel >= from;
        if (!ownFill || !ownStroke) {
            SvgAttrib paints = use.paints;
            SvgShape given;
            given.paths = copy.paths;
            SvgSetShapePaints(p, given, paints);
            if (!ownFill) {
                copy.fill = given.fill;
                copy.fillLevel = use.paints.fillLevel;
            }
            if (!ownStroke) {
                copy.stroke = given.stroke;
                copy.heldStroke = given.heldStroke;
                copy.strokeLevel = use.paints.strokeLevel;
            }
            // Given both paints, the copy is cut once, as its fill.
            if (copy.fill.kind != SVG_PAINT_NONE && copy.stroke.kind == SVG_PAINT_COLOUR && ownFill != ownStroke) {
                copy.heldStroke = copy.stroke;
                copy.stroke = SvgPaint();
            } else if (copy.fill.kind == SVG_PAINT_NONE && copy.stroke.kind == SVG_PAINT_NONE &&
                       copy.heldStroke.kind != SVG_PAINT_NONE) {
                copy.stroke = copy.heldStroke;
                copy.heldStroke = SvgPaint();
            }
        }
        copy.clip = use.clip;
        if (use.defines) {
            // A clone inside a clip path (as Illustrator writes its clipping rectangles) gives
            // the clip its box and is never drawn where it is defined.
            if (!use.intoClip.empty()) {
                std::string open;
                open.swap(p->clipOpen);
                p->clipOpen = use.intoClip;
                SvgAddToOpenClip(p, copy);
                p->clipOpen.swap(open);
            }
            p->image->definitions.push_back(std::move(copy));
            SvgRegisterShape(p, true, p->image->definitions.size() - 1, useId, group);
            continue;
        }
        p->image->shapes.push_back(std::move(copy));
        // A clone can be cloned again by the name of its use element or of its groups.
        SvgRegisterShape(p, false, p->image->shapes.size() - 1, useId, group);
    }
}

// The uses of elements that come after them in the file, in the file's order, once everything
// is read; a use of another such use waits for it. What names nothing is no drawing.
void CopyLaterUses(SvgParser* p)
{
    std::vector<SvgParser::LaterUse> waiting;
    waiting.swap(p->laterUses);
    for (bool progress = true; progress && !waiting.empty();) {
        progress = false;
        std::vector<SvgParser::LaterUse> still;
        for (const SvgParser::LaterUse& u : waiting) {
            if (p->shapeIds.count(u.ref))
                CopyShapes(p, false, u.ref, u.useId, u.xform.data(), u.group, u.state);
            else if (p->definitionIds.count(u.ref))
                CopyShapes(p, true, u.ref, u.useId, u.xform.data(), u.group, u.state);
            else {
                still.push_back(u);
                continue;
            }
            progress = true;
        }
        waiting.swap(still);
    }
}

// A clip path begins: what it holds is drawn in the coordinates around it, then taken into its
// own by its transform. One inside another clip path adds to the outer one.
void OpenClipPath(SvgParser* p, const char** attrs)
{
    if (!p->clipOpen.empty())
        return;
    const char* id = FindAttr(attrs, "id");
    if (!id || !id[0])
        return;
    std::string own(id, std::min(std::strlen(id), kSvgGradientIdChars));
    SvgClipDef def;
    const char* units = FindAttr(attrs, "clipPathUnits");
    def.known = !(units && std::strcmp(units, "objectBoundingBox") == 0);
    float around[6];
    std::memcpy(around, p->Top().xform, sizeof around);
    if (InvertTransform(around)) {
        if (const char* t = FindAttr(attrs, "transform"))
            ParseSvgTransform(def.back, t);
        SvgTransformMultiply(def.back, around);
    } else {
        def.known = false;
    }
    // The first definition of a name counts, as for every other reference.
    if (!p->clipDefs.emplace(own, def).second)
        return;
    p->clipOpen = own;
    p->clipDepth = p->definitionDepth;
}

// Elements whose content is a definition: drawn where it is used, never where it stands.
bool IsDefinitionContainer(const char* name)
{
    for (const char* d : {"defs", "pattern", "clipPath", "mask", "marker", "filter"})
        if (std::strcmp(name, d) == 0)
            return true;
    return false;
}

void EnterDefinition(SvgParser* p)
{
    ++p->definitionDepth;
    p->defsFlag = true;
}

void LeaveDefinition(SvgParser* p)
{
    if (p->definitionDepth > 0)
        --p->definitionDepth;
    p->defsFlag = p->definitionDepth > 0;
}

// A shape whose paint names a pattern takes the colour the pattern's cell starts with; a pattern
// without a cell of its own is the one its href names.
void ResolvePatternPaints(SvgParser* p)
{
    auto colourOf = [p](std::string id, uint32_t* colour) {
        for (int hops = 0; hops < kSvgMaxHrefHops; ++hops) {
            auto c = p->patternColours.find(id);
            if (c != p->patternColours.end()) {
                *colour = c->second;
                return true;
            }
            auto l = p->patternLinks.find(id);
            if (l == p->patternLinks.end())
                return false;
            id = l->second;
        }
        return false;
    };
    for (SvgShape& shape : p->image->shapes)
        for (SvgPaint* paint : {&shape.fill, &shape.stroke}) {
            uint32_t colour = 0;
            if (paint->kind == SVG_PAINT_NONE && !paint->reference.empty() && colourOf(paint->reference, &colour)) {
                paint->kind = SVG_PAINT_COLOUR;
                paint->colour = colour;
            }
        }
}

// A symbol with a view box is drawn in the use's width and height (all of the drawing's when the
// use gives none), as "preserveAspectRatio" fits it. False when the use leaves it no room.
bool FitSymbol(SvgParser* p, const char** attrs, const std::string& ref)
{
    auto view = p->symbolViews.find(ref);
    if (view == p->symbolViews.end())
        return true;
    double size[2];
    for (int axis = 0; axis < 2; ++axis) {
        const char* given = FindAttr(attrs, axis == 0 ? "width" : "height");
        size[axis] = ParseSvgCoordinate(p, given ? given : "100%", axis);
        // Without a view box of its own the drawing's lengths are its user units; a drawing of
        // no known size leaves the symbol as it is drawn.
        if (!given && !(p->view[axis + 2] > 0.0f))
            size[axis] = axis == 0 ? p->image->width : p->image->height;
        if (!given && !(size[axis] > 0.0))
            return true;
        if (!(size[axis] > 0.0) || !std::isfinite(size[axis]))
            return false;
    }
    double sx, sy, tx, ty;
    SvgFitViewBox(view->second.box, size[0], size[1], view->second.fit, &sx, &sy, &tx, &ty);
    const float t[6] = {float(sx), 0.0f, 0.0f, float(sy), float(tx * sx), float(ty * sy)};
    SvgTransformMultiply(p->Top().xform, t);
    return true;
}

void ParseSvgUse(SvgParser* p, const char** attrs)
{
    p->Push();
    SvgApplySheetHiding(p, "use", attrs);
    // A use hidden itself (by an attribute, its style or a style sheet's class), or in a hidden
    // layer, draws its copies nowhere.
    // Its paints pass to what the element it copies leaves unpainted; its own style weighs most.
    for (const char* name : {"display", "visibility", "opacity", "fill", "stroke", "font-size", "class", "style"})
        if (const char* v = FindAttr(attrs, name))
            ParseSvgAttribute(p, name, v);
    const char* href = FindAttr(attrs, "xlink:href");
    if (href) {
        for (int i = 0; attrs[i]; i += 2)
            if (std::strcmp(attrs[i], "transform") == 0)
                ParseSvgAttribute(p, "transform", attrs[i + 1]);
        // Its x and y move the copies, after its transform.
        const char* x = FindAttr(attrs, "x");
        const char* y = FindAttr(attrs, "y");
        if (x || y) {
            const float at[6] = {1.0f, 0.0f, 0.0f, 1.0f, x ? ParseSvgCoordinate(p, x, 0) : 0.0f,
                                 y ? ParseSvgCoordinate(p, y, 1) : 0.0f};
            if (std::isfinite(at[4]) && std::isfinite(at[5]))
                SvgTransformMultiply(p->Top().xform, at);
        }
        // Cut like the ids it is compared with.
        std::string ref = href[0] ? href + 1 : "";
        if (ref.size() > kSvgIdChars)
            ref.resize(kSvgIdChars);
        const char* id = FindAttr(attrs, "id");
        std::string useId(id ? id : "", id ? std::min(std::strlen(id), kSvgIdChars) : 0);
        // A use inside the element it names would copy its own copies without end.
        bool circular = ref == useId;
        for (int32_t g = p->Top().group, depth = 0; g >= 0 && depth < kSvgMaxGroupDepth && !circular; ++depth) {
            circular = p->groups[std::size_t(g)].id == ref;
            g = p->groups[std::size_t(g)].parent;
        }
        if (circular) {
            p->image->circular = true;
        } else if (!ref.empty() && !FitSymbol(p, attrs, ref)) {
            // A symbol given no room draws nothing.
        } else if (!ref.empty()) {
            if (!p->clipOpen.empty() && p->textIds.count(ref))
                p->clipDefs[p->clipOpen].text = true;
            const SvgAttrib& a = p->Top();
            SvgUseState use;
            use.level = p->top;
            use.clip = a.clip;
            use.defines = p->unrenderedDepth > 0;
            use.intoClip = p->clipOpen;
            use.noneLevel = std::max(a.noneLevel, a.clearLevel);
            use.visibilityLevel = a.visibilityLevel;
            use.invisible = a.invisible != 0;
            use.paints = a;
            if (p->shapeIds.count(ref))
                CopyShapes(p, false, ref, useId, a.xform, a.group, use);
            else if (p->definitionIds.count(ref))
                CopyShapes(p, true, ref, useId, a.xform, a.group, use);
            else if (p->laterUses.size() < kSvgMaxIdEntries) {
                std::array<float, 6> level;
                std::memcpy(level.data(), a.xform, sizeof(float) * 6);
                p->laterUses.push_back({ref, useId, level, a.group, use});
            }
        }
    }
    p->Pop();
}

// Live text on the page: counted, with the colour it is filled in (its own, or what it inherits).
static void NoteText(SvgParser* p, const char** attrs)
{
    ++p->image->textElements;
    p->Push();
    ParseSvgAttribs(p, attrs);
    const SvgAttrib& a = p->Top();
    const uint32_t c = a.fillKind == 1 ? a.fillColour & 0xFFFFFF : 0;
    p->Pop();
    std::vector<uint32_t>& colours = p->image->textColours;
    if (std::find(colours.begin(), colours.end(), c) == colours.end())
        colours.push_back(c);
}

void SvgStartElement(SvgParser* p, const char* name, const char** attrs)
{
    if (const char* id = FindAttr(attrs, "id")) {
        if (id[0] && p->placeOf.size() < kSvgMaxIdEntries) {
            std::array<float, 6> level;
            std::memcpy(level.data(), p->Top().xform, sizeof(float) * 6);
            p->placeOf.emplace(std::string(id, std::min(std::strlen(id), kSvgIdChars)), level);
            // Its attributes stand on the level it pushes.
            p->levelOf.emplace(std::string(id, std::min(std::strlen(id), kSvgIdChars)),
                               std::min(p->top + 1, kSvgStackLevels - 1));
        }
    }
    if (std::strcmp(name, "symbol") == 0) {
        // A symbol is drawn only where a use places it; its attributes and transform hold for its
        // own level only.
        const char* id = FindAttr(attrs, "id");
        p->symbolId.assign(id ? id : "", id ? std::min(std::strlen(id), kSvgIdChars) : 0);
        // Its view box is fitted to the size a use gives it.
        const char* box = FindAttr(attrs, "viewBox");
        if (box && !p->symbolId.empty()) {
            SvgSymbolView view{{0, 0, 0, 0}, SvgFit()};
            SvgReadViewBox(box, view.box);
            if (const char* aspect = FindAttr(attrs, "preserveAspectRatio"))
                SvgReadAspect(aspect, &view.fit);
            if (view.box[2] > 0.0f && view.box[3] > 0.0f)
                p->symbolViews[p->symbolId] = view;
        }
        EnterDefinition(p);
        p->Push();
        ParseSvgAttribs(p, attrs);
        if (id)
            SvgEnterGroup(p, id);
        return;
    }
    if (IsDefinitionContainer(name)) {
        EnterDefinition(p);
        if (std::strcmp(name, "defs") != 0)
            ++p->unrenderedDepth;
        if (std::strcmp(name, "clipPath") == 0)
            OpenClipPath(p, attrs);
        if (std::strcmp(name, "pattern") == 0) {
            const char* id = FindAttr(attrs, "id");
            std::string own(id ? id : "", id ? std::min(std::strlen(id), kSvgGradientIdChars) : 0);
            const char* href = FindAttr(attrs, "xlink:href");
            if (!href)
                href = FindAttr(attrs, "href");
            if (href && href[0] == '#' && !own.empty())
                p->patternLinks[own] = std::string(href + 1, std::min(std::strlen(href + 1), kSvgGradientIdChars));
            p->patterns.push_back(own);
        }
        return;
    }
    if (p->defsFlag) {
        if (std::strcmp(name, "style") == 0)
            return;
        if (std::strcmp(name, "linearGradient") == 0) { ParseSvgGradient(p, attrs, 2); return; }
        if (std::strcmp(name, "radialGradient") == 0) { ParseSvgGradient(p, attrs, 3); return; }
        if (std::strcmp(name, "stop") == 0) { ParseSvgGradientStop(p, attrs); return; }
    }
    if (p->skipFlag)
        return;
    if (std::strcmp(name, "use") == 0) {
        ParseSvgUse(p, attrs);
    } else if (std::strcmp(name, "g") == 0) {
        p->Push();
        SvgApplySheetHiding(p, "g", attrs);
        ParseSvgAttribs(p, attrs);
        if (const char* id = FindAttr(attrs, "id"))
            SvgEnterGroup(p, id);
    } else if (std::strcmp(name, "path") == 0) {
        ParseSvgPath(p, attrs);
    } else if (std::strcmp(name, "rect") == 0) {
        ParseSvgRect(p, attrs);
    } else if (std::strcmp(name, "circle") == 0) {
        ParseSvgCircle(p, attrs);
    } else if (std::strcmp(name, "ellipse") == 0) {
        ParseSvgEllipse(p, attrs);
    } else if (std::strcmp(name, "line") == 0) {
        ParseSvgLine(p, attrs);
    } else if (std::strcmp(name, "polyline") == 0) {
        ParseSvgPoly(p, attrs, 0);
    } else if (std::strcmp(name, "polygon") == 0) {
        ParseSvgPoly(p, attrs, 1);
    } else if (std::strcmp(name, "linearGradient") == 0) {
        ParseSvgGradient(p, attrs, 2);
    } else if (std::strcmp(name, "radialGradient") == 0) {
        ParseSvgGradient(p, attrs, 3);
    } else if (std::strcmp(name, "stop") == 0) {
        ParseSvgGradientStop(p, attrs);
    } else if (std::strcmp(name, "svg") == 0) {
        SvgReadRootAttributes(p, attrs);
    } else if (std::strcmp(name, "flowRoot") == 0) {
        p->skipFlag = true;
        p->skipName = "flowRoot";
        if (!p->defsFlag && !SvgHidden(p->Top()))
            NoteText(p, attrs);
    } else if (std::strcmp(name, "text") == 0 && !p->defsFlag && !SvgHidden(p->Top())) {
        NoteText(p, attrs);
    }
    if (std::strcmp(name, "text") == 0 || std::strcmp(name, "flowRoot") == 0) {
        // A clip path made of letters clips to shapes that are not read here.
        if (!p->clipOpen.empty())
            p->clipDefs[p->clipOpen].text = true;
        const char* id = FindAttr(attrs, "id");
        if (id && id[0] && p->textIds.size() < kSvgMaxIdEntries)
            p->textIds.emplace(id, std::min(std::strlen(id), kSvgIdChars));
    }
}

void SvgEndElement(SvgParser* p, const char* name)
{
    if (std::strcmp(name, "symbol") == 0) {
        p->Pop();
        p->symbolId.clear();
        LeaveDefinition(p);
    } else if (IsDefinitionContainer(name)) {
        if (std::strcmp(name, "defs") != 0 && p->unrenderedDepth > 0)
            --p->unrenderedDepth;
        if (std::strcmp(name, "pattern") == 0 && !p->patterns.empty())
            p->patterns.pop_back();
        if (std::strcmp(name, "clipPath") == 0 && p->clipDepth == p->definitionDepth) {
            p->clipOpen.clear();
            p->clipDepth = 0;
        }
        LeaveDefinition(p);
    } else if (std::strcmp(name, "g") == 0) {
        p->Pop();
    } else if (std::strcmp(name, "svg") == 0) {
        if (!p->svgLevels.empty()) {
            if (p->svgLevels.back())
                p->Pop();
            p->svgLevels.pop_back();
        }
    } else if (std::strcmp(name, "path") == 0) {
        p->pathFlag = false;
    }
    if (p->skipFlag && p->skipName == name) {
        p->skipFlag = false;
        p->skipName.clear();
    }
}

void ParseTag(SvgParser* p, char* t)
{
    while (SvgIsSpace(*t))
        ++t;
    bool endTag = false;
    if (*t == '/') {
        endTag = true;
        ++t;
    }
    if (!*t || *t == '!' || *t == '?')
        return;
    char* name = t;
    while (*t && !SvgIsSpace(*t))
        ++t;
    if (*t)
        *t++ = 0;
    std::vector<const char*>& list = p->attrList;
    list.clear();
    bool selfClosing = false;
    int count = 0;
    while (*t) {
        while (SvgIsSpace(*t))
            ++t;
        if (!*t)
            break;
        if (*t == '/') {
            selfClosing = true;
            break;
        }
        char* an = t;
        while (*t && *t != '=' && !SvgIsSpace(*t))
            ++t;
        char* anEnd = t;
        while (*t == '=' || SvgIsSpace(*t))
            ++t;
        if (*t != '"' && *t != '\'')
            break;
        char quote = *t++;
        char* value = t;
        while (*t && *t != quote)
            ++t;
        if (!*t)
            break;
        *anEnd = 0;
        *t++ = 0;
        if (count < kSvgMaxAttributes) {
            list.push_back(an);
            list.push_back(value);
            ++count;
        }
    }
    list.push_back(nullptr);
    list.push_back(nullptr);
    if (std::strcmp(name, "svg") == 0) {
        if (endTag)
            --p->openSvgElements;
        else if (!selfClosing)
            ++p->openSvgElements;
    }
    if (!endTag)
        SvgStartElement(p, name, list.data());
    if (endTag || selfClosing)
        SvgEndElement(p, name);
}

// The style sheets of the whole file, read before any element: a rule styles the elements before
// its style element as well as those after it. A sheet is a style element's text, as current
// drawing programs write their internal CSS, or the CDATA sections inside it; what stands in an
// XML comment or in another element's CDATA is no sheet.
void ReadStyleSheets(SvgParser* p, const char* text)
{
    static const char kCdata[] = "<![CDATA[";
    const char* s = text;
    while ((s = std::strchr(s, '<')) != nullptr) {
        if (StartsWith(s, "<!--")) {
            const char* close = std::strstr(s + 4, "-->");
            s = close ? close + 3 : s + std::strlen(s);
            continue;
        }
        if (StartsWith(s, kCdata)) {
            const char* close = std::strstr(s + 9, "]]>");
            s = close ? close + 3 : s + std::strlen(s);
            continue;
        }
        if (!StartsWith(s, "<style") || !(SvgIsSpace(s[6]) || s[6] == '>' || s[6] == '/')) {
            ++s;
            continue;
        }
        // The start tag ends at the first '>' outside its attributes' quotes.
        const char* t = s + 6;
        char quote = 0;
        for (; *t && (quote || *t != '>'); ++t)
            if (quote ? *t == quote : (*t == '"' || *t == '\''))
                quote = quote ? 0 : *t;
        if (!*t)
            break;
        const char* body = t + 1;
        if (t[-1] == '/') {
            s = body;
            continue;
        }
        const char* end = std::strstr(body, "</style");
        if (!end)
            end = body + std::strlen(body);
        if (std::search(body, end, kCdata, kCdata + 9) == end) {
            SvgCssPass(p, body, end);
        } else {
            for (const char* c = std::search(body, end, kCdata, kCdata + 9); c != end;
                 c = std::search(c, end, kCdata, kCdata + 9)) {
                const char* b = c + 9;
                const char* close = std::strstr(b, "]]>");
                const char* stop = close && close < end ? close : end;
                SvgCssPass(p, b, stop);
                c = close && close + 3 < end ? close + 3 : end;
            }
        }
        s = end;
    }
}

void ParseSvgXml(SvgParser* p, char* text)
{
    char* s = text;
    char* mark = s;
    bool inTag = false;
    ReadStyleSheets(p, text);
    while (*s) {
        if (!inTag && *s == '<') {
            *s++ = 0;
            mark = s;
            inTag = true;
        } else if (inTag && *s == '>') {
            *s++ = 0;
            ParseTag(p, mark);
            mark = s;
            inTag = false;
        } else {
            ++s;
        }
    }
    // A file cut short (a copy or a download that stopped) stops inside a tag or before the
    // drawing's own end tag: what came before it is read, and the user hears that more was meant.
    if (inTag || p->openSvgElements > 0)
        p->image->endsEarly = true;
}

} // namespace

void SvgAddToOpenClip(SvgParser* p, const SvgShape& shape)
{
    if (p->clipOpen.empty() || shape.hidden || shape.paths.empty())
        return;
    auto def = p->clipDefs.find(p->clipOpen);
    if (def == p->clipDefs.end())
        return;
    SvgClipDef& d = def->second;
    const float* b = shape.bounds;
    for (int corner = 0; corner < 4; ++corner) {
        SvgPoint q{b[(corner & 1) ? 2 : 0], b[(corner & 2) ? 3 : 1]};
        TransformPoint(d.back, q);
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) {
            d.known = false;
            return;
        }
        if (!d.any) {
            d.box[0] = d.box[2] = q.x;
            d.box[1] = d.box[3] = q.y;
            d.any = true;
        }
        d.box[0] = std::min(d.box[0], q.x);
        d.box[1] = std::min(d.box[1], q.y);
        d.box[2] = std::max(d.box[2], q.x);
        d.box[3] = std::max(d.box[3], q.y);
    }
}

void SvgResolveClips(SvgParser* p)
{
    if (p->clipUses.empty())
        return;
    // The region each clip leaves, within the clips around it, worked out once: a box, or
    // nothing at all; unknown where a clip's box cannot be told.
    struct Region {
        int state = 0;                 // 0 not yet worked out, 1 a box, 2 nothing, 3 unknown
        float box[4];
        bool text = false;             // a clip made of text, not applied, frames it
    };
    std::vector<Region> regions(p->clipUses.size());
    auto regionOf = [&](int32_t index) -> const Region& {
        // From the outermost clip inwards, so that each step finds the one around it worked out.
        std::vector<int32_t> chain;
        for (int32_t i = index; i >= 0 && regions[std::size_t(i)].state == 0; i = p->clipUses[std::size_t(i)].parent)
            chain.push_back(i);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const SvgClipUse& use = p->clipUses[std::size_t(*it)];
            Region& r = regions[std::size_t(*it)];
            const Region* outer = use.parent >= 0 ? &regions[std::size_t(use.parent)] : nullptr;
            auto def = p->clipDefs.find(use.ref);
            // A clip path that is not there, or whose box cannot be told, takes nothing away; one
            // made of text (also with shapes beside it) is not applied, and the user hears so.
            if (def == p->clipDefs.end() || !def->second.known || def->second.text) {
                r = outer ? *outer : Region{3, {0, 0, 0, 0}, false};
                r.text = r.text || (def != p->clipDefs.end() && def->second.text);
                continue;
            }
            if (!def->second.any || (outer && outer->state == 2)) {
                r.state = 2;
                r.text = outer && outer->text;
                continue;
            }
            float box[4] = {0, 0, 0, 0};
            for (int corner = 0; corner < 4; ++corner) {
                SvgPoint q{def->second.box[(corner & 1) ? 2 : 0], def->second.box[(corner & 2) ? 3 : 1]};
                TransformPoint(use.xform, q);
                if (corner == 0) {
                    box[0] = box[2] = q.x;
                    box[1] = box[3] = q.y;
                }
                box[0] = std::min(box[0], q.x);
                box[1] = std::min(box[1], q.y);
                box[2] = std::max(box[2], q.x);
                box[3] = std::max(box[3], q.y);
            }
            if (!(std::isfinite(box[0]) && std::isfinite(box[1]) && std::isfinite(box[2]) && std::isfinite(box[3]))) {
                r = outer ? *outer : Region{3, {0, 0, 0, 0}};
                continue;
            }
            r.text = outer && outer->text;
            if (outer && outer->state == 1) {
                box[0] = std::max(box[0], outer->box[0]);
                box[1] = std::max(box[1], outer->box[1]);
                box[2] = std::min(box[2], outer->box[2]);
                box[3] = std::min(box[3], outer->box[3]);
            }
            r.state = box[0] <= box[2] && box[1] <= box[3] ? 1 : 2;
            std::memcpy(r.box, box, sizeof box);
        }
        return regions[std::size_t(index)];
    };
    for (SvgShape& shape : p->image->shapes) {
        if (shape.clip < 0 || std::size_t(shape.clip) >= regions.size() || shape.hidden || shape.paths.empty())
            continue;
        const Region& r = regionOf(shape.clip);
        shape.clipNotApplied = r.text;
        if (r.state == 2) {
            shape.clippedAway = true;
        } else if (r.state == 1) {
            // An outline reaches half its width beyond the path.
            const float m = shape.stroke.kind != SVG_PAINT_NONE ? shape.strokeWidth / 2 : 0.0f;
            const float* b = shape.bounds;
            shape.clippedAway = b[2] + m < r.box[0] || b[0] - m > r.box[2] || b[3] + m < r.box[1] || b[1] - m > r.box[3];
        }
    }
}

std::unique_ptr<SvgImage> ParseSvg(char* text, const char* unit, float dpi)
{
    if (!text)
        return nullptr;
    Tables();
    auto parser = std::make_unique<SvgParser>();
    SvgParser* p = parser.get();
    p->image = std::make_unique<SvgImage>();
    SvgAttrib& root = p->attr[0];
    std::memset(&root, 0, sizeof root);
    root.xform[0] = root.xform[3] = 1.0f;
    root.opacity = root.fillOpacity = root.strokeOpacity = root.stopOpacity = 1.0f;
    root.strokeWidth = 1.0f;
    // Without a font size given, an em is 12 units, as rsvg-convert and Inkscape take it (the
    // keyword "medium" is 16).
    root.fontSize = 12.0f;
    root.fillKind = 1;
    root.strokeKind = 0;
    root.visible = 1;
    root.noneLevel = -1;
    root.clearLevel = -1;
    root.visibilityLevel = -1;
    root.fillLevel = -1;
    root.strokeLevel = -1;
    root.group = -1;
    root.clip = -1;
    p->dpi = dpi;
    ParseSvgXml(p, text);
    CopyLaterUses(p);
    ResolvePatternPaints(p);
    SvgResolveClips(p);
    SvgMapImage(p, unit ? unit : "");
    return std::move(p->image);
}

std::unique_ptr<SvgImage> ParseSvgFile(const std::string& path, const char* unit, float dpi)
{
    std::vector<char> text;
    if (!orvane::ReadRegularFile(path.c_str(), &text, uint64_t(1) << 31))
        return nullptr;
    text.push_back(0);
    return ParseSvg(text.data(), unit, dpi);
}

void FreeSvgImage(SvgImage* image)
{
    delete image;
}
