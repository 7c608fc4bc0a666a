// Presentation attributes, style declarations, CSS classes from style sheets, colours and
// gradient definitions.
#include "import/SvgParserState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

struct ColourKeyword {
    const char* name;
    uint8_t r, g, b;
};

const ColourKeyword kColourKeywords[] = {
#include "import/SvgColours.inc"
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

bool IsRgbSeparator(char c)
{
    return c == '%' || c == ',' || c == ' ' || c == '\t';
}

// A decimal integer clamped to the colour range; 0 when there is none.
int ReadColourInt(const char*& s)
{
    const char* b = s;
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    if (!(*s >= '0' && *s <= '9')) {
        s = b;
        while (*s && !IsRgbSeparator(*s) && *s != ')')
            ++s;
        return 0;
    }
    long v = 0;
    while (*s >= '0' && *s <= '9') {
        if (v < 100000)
            v = v * 10 + (*s - '0');
        ++s;
    }
    return int(negative ? -v : v);
}

int ClampByte(long v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : int(v));
}

float Clamp01(float v)
{
    if (!(v > 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// A number followed by an optional "%" that divides it by 100.
float ReadFraction(const char* value)
{
    const char* end = nullptr;
    double v = SvgLeadingNumber(value, &end);
    if (end && *end == '%')
        v /= 100.0;
    return float(v);
}

// Dash length and gap: the first two values, separated by blanks or commas as SVG allows.
void ReadDashArray(const char* s, const char* end, float dash[2])
{
    float values[2] = {0, 0};
    int tokens = 0;
    auto separator = [](char c) { return c == ',' || SvgIsSpace(c); };
    while (s < end && tokens < 2) {
        while (s < end && separator(*s))
            ++s;
        if (s >= end)
            break;
        const char* t = s;
        while (t < end && !separator(*t))
            ++t;
        // Only the leading number of each value counts ("4px" reads as 4).
        std::size_t n = SvgNumberSpan(s);
        if (s + n > t)
            n = 0;
        values[tokens++] = float(SvgSpanValue(s, n));
        s = t;
    }
    dash[0] = values[0];
    dash[1] = tokens == 1 ? values[0] : values[1];
}

// The keyword "currentColor", as CSS writes it in any case.
static bool IsCurrentColour(const char* v)
{
    while (*v == ' ' || *v == '\t')
        ++v;
    return strncasecmp(v, "currentcolor", 12) == 0 && (v[12] == 0 || SvgIsSpace(v[12]) || v[12] == ';');
}

void ParsePaint(SvgParser* p, const char* value, bool stroke)
{
    SvgAttrib& a = p->Top();
    const char* v = value;
    while (SvgIsSpace(*v))
        ++v;
    uint8_t& kind = stroke ? a.strokeKind : a.fillKind;
    (stroke ? a.strokeLevel : a.fillLevel) = int16_t(p->top);
    if (std::strncmp(v, "none", 4) == 0) {
        kind = 0;
        // A stroke held back for a fill comes back once there is no fill after all.
        if (!stroke && a.strokeHeld)
            a.strokeKind = 1;
        a.strokeHeld = 0;
        return;
    }
    if (std::strncmp(v, "url(", 4) == 0) {
        const char* id = v + 4;
        if (*id == '#')
            ++id;
        std::size_t n = 0;
        while (id[n] && id[n] != ')' && n < kSvgGradientIdChars)
            ++n;
        char* dst = stroke ? a.strokeGradient : a.fillGradient;
        SvgCopyId(dst, kSvgGradientIdChars, id, n);
        kind = 2;
        if (stroke)
            a.strokeHeld = 0;
        return;
    }
    kind = 1;
    // "currentColor" paints in the "color" in force (black unless the drawing sets one).
    const uint32_t colour = IsCurrentColour(v) ? a.colour : ParseSvgColor(v);
    if (stroke) {
        a.strokeColour = colour;
        a.strokeHeld = 0;
        if (a.fillKind == 1) {
            a.strokeKind = 0;
            a.strokeHeld = 1;
        }
    } else {
        a.fillColour = colour;
    }
}

void ApplyCssHiding(SvgAttrib& a, const SvgCssClass& c, int level)
{
    if (c.display == 1) {
        a.visible = 0;
        a.noneLevel = int16_t(level);
    }
    if (c.visibility != 0) {
        a.invisible = c.visibility == 1;
        a.visibilityLevel = int16_t(level);
    }
}

// "url(#id)": the id, cut to the length ids are kept at; empty for anything else ("none").
std::string ClipReference(const char* value)
{
    while (SvgIsSpace(*value))
        ++value;
    if (std::strncmp(value, "url(", 4) != 0)
        return std::string();
    const char* id = value + 4;
    while (SvgIsSpace(*id))
        ++id;
    if (*id == '#')
        ++id;
    std::size_t n = 0;
    while (id[n] && id[n] != ')' && !SvgIsSpace(id[n]))
        ++n;
    return std::string(id, std::min(n, kSvgGradientIdChars));
}

// The element clips itself and what it holds by the clip path named, within the clips around it.
void AddClipUse(SvgParser* p, const std::string& ref)
{
    if (ref.empty() || p->clipUses.size() >= kSvgMaxClipUses)
        return;
    SvgAttrib& a = p->Top();
    SvgClipUse use;
    use.ref = ref;
    std::memcpy(use.xform, a.xform, sizeof use.xform);
    use.parent = a.clip;
    use.level = p->top;
    // A second clip-path on the same element takes the place of the first.
    if (a.clip >= 0 && p->clipUses[std::size_t(a.clip)].level == p->top) {
        use.parent = p->clipUses[std::size_t(a.clip)].parent;
        p->clipUses[std::size_t(a.clip)] = use;
        return;
    }
    p->clipUses.push_back(use);
    a.clip = int32_t(p->clipUses.size() - 1);
}

void ApplyCssRule(SvgParser* p, SvgAttrib& a, const SvgCssClass& c, int level)
{
    ApplyCssHiding(a, c, level);
    if (!c.clip.empty())
        AddClipUse(p, c.clip);
    // A rule gives what it names and nothing else: what it leaves out (the fill of a rule that
    // only outlines) stays as the element has it, as in every browser.
    for (const auto& [name, value] : c.declarations)
        ParseSvgAttribute(p, name.c_str(), value.c_str());
}

// The element's classes: the rules of every class it names, in the order the style sheet gives
// them, so that a later rule wins over an earlier one.
void ApplySvgClasses(SvgParser* p, const char* value)
{
    std::vector<std::size_t> rules;
    const char* s = value;
    while (*s) {
        while (SvgIsSpace(*s))
            ++s;
        if (!*s)
            break;
        const char* b = s;
        while (*s && !SvgIsSpace(*s))
            ++s;
        auto it = p->cssIndex.find(std::string(b, s));
        if (it != p->cssIndex.end())
            rules.insert(rules.end(), it->second.begin(), it->second.end());
    }
    // Without a matching rule the paints already given stay as they are.
    if (rules.empty())
        return;
    std::sort(rules.begin(), rules.end());
    rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
    bool paints = false;
    for (std::size_t r : rules) {
        ApplyCssRule(p, p->Top(), p->css[r], p->top);
        paints = paints || p->css[r].paints;
    }
    // Given both paints, the element is cut as its fill and its outline is named.
    SvgAttrib& a = p->Top();
    if (paints && a.fillKind == 1 && a.strokeKind == 1) {
        a.strokeKind = 0;
        a.strokeHeld = 1;
    }
}

// Each declaration of a rule's block: the name and the value, without the blanks around them (a
// blank before the colon as well) and without "!important".
template <typename F>
void ForEachDeclaration(const char* b, const char* e, F f)
{
    auto trimmed = [](const char* x, const char* y) {
        while (x < y && SvgIsSpace(*x))
            ++x;
        while (y > x && SvgIsSpace(y[-1]))
            --y;
        return std::string(x, std::min<std::size_t>(std::size_t(y - x), 511));
    };
    while (b < e) {
        const char* end = std::find(b, e, ';');
        const char* colon = std::find(b, end, ':');
        if (colon < end) {
            std::string name = trimmed(b, colon);
            std::string value = trimmed(colon + 1, end);
            const std::size_t bang = value.find('!');
            if (bang != std::string::npos)
                value = trimmed(value.data(), value.data() + bang);
            if (!name.empty())
                f(name, value);
        }
        b = end < e ? end + 1 : e;
    }
}

// An element's style: declarations as a style sheet's block holds them.
void ParseSvgStyle(SvgParser* p, const char* style)
{
    ForEachDeclaration(style, style + std::strlen(style), [p](const std::string& name, const std::string& value) {
        ParseSvgAttribute(p, name.c_str(), value.c_str());
    });
}

// The selectors of a group ("a, b"), each without the blanks around it.
std::vector<std::string> SelectorItems(const std::string& selector)
{
    std::vector<std::string> items;
    std::size_t at = 0;
    while (at <= selector.size()) {
        std::size_t comma = selector.find(',', at);
        if (comma == std::string::npos)
            comma = selector.size();
        std::string item = selector.substr(at, comma - at);
        at = comma + 1;
        while (!item.empty() && SvgIsSpace(item.front()))
            item.erase(item.begin());
        while (!item.empty() && SvgIsSpace(item.back()))
            item.pop_back();
        items.push_back(std::move(item));
    }
    return items;
}

// The selectors of a rule that hides by an element's id ("#gone", "rect#gone") or its type
// ("circle"): only a selector of that one element, not one that depends on where it stands
// ("g circle") or on a class the class index serves.
void IndexHidingSelectors(SvgParser* p, const std::string& selector, std::size_t rule)
{
    for (const std::string& item : SelectorItems(selector)) {
        if (item.empty() || item.find_first_of(" \t\r\n>+~[:.*") != std::string::npos)
            continue;
        const std::size_t hash = item.find('#');
        const std::string type = item.substr(0, hash);
        if (hash == std::string::npos) {
            p->cssByType[type].push_back(rule);
        } else {
            std::string id = item.substr(hash + 1);
            if (!id.empty() && id.find('#') == std::string::npos)
                p->cssById[id].emplace_back(type, rule);
        }
    }
}

// The properties a rule gives as presentation attributes would.
bool IsSheetProperty(const std::string& name)
{
    static const char* const kProperties[] = {
        "fill",         "stroke",       "stroke-dasharray", "stroke-width", "opacity",
        "fill-opacity", "stroke-opacity", "color",          "font-size",    "stop-color",
        "stop-opacity", "marker",       "marker-start",     "marker-mid",   "marker-end",
    };
    for (const char* p : kProperties)
        if (name == p)
            return true;
    return false;
}

} // namespace

uint32_t ParseSvgColor(const char* value)
{
    const char* s = value;
    while (*s == ' ' || *s == '\t')
        ++s;
    if (*s == '#') {
        ++s;
        std::size_t n = 0;
        while (s[n] && !SvgIsSpace(s[n]))
            ++n;
        if (n == 3) {
            uint32_t r = HexDigit(s[0]) * 17, g = HexDigit(s[1]) * 17, b = HexDigit(s[2]) * 17;
            return r | (g << 8) | (b << 16);
        }
        if (n == 6) {
            uint32_t r = HexDigit(s[0]) * 16 + HexDigit(s[1]);
            uint32_t g = HexDigit(s[2]) * 16 + HexDigit(s[3]);
            uint32_t b = HexDigit(s[4]) * 16 + HexDigit(s[5]);
            return r | (g << 8) | (b << 16);
        }
        return 0;
    }
    if (std::strncmp(s, "rgb(", 4) == 0) {
        s += 4;
        while (*s == ' ' || *s == '\t')
            ++s;
        long v[3] = {0, 0, 0};
        bool percent = false;
        for (int i = 0; i < 3; ++i) {
            v[i] = ReadColourInt(s);
            bool sawPercent = false;
            while (IsRgbSeparator(*s)) {
                sawPercent = sawPercent || *s == '%';
                ++s;
            }
            if (i == 0)
                percent = sawPercent;
        }
        if (percent)
            for (long& x : v)
                x = x * 255 / 100;
        return uint32_t(ClampByte(v[0])) | (uint32_t(ClampByte(v[1])) << 8) | (uint32_t(ClampByte(v[2])) << 16);
    }
    std::size_t n = std::strlen(s);
    while (n > 0 && SvgIsSpace(s[n - 1]))
        --n;
    std::string word(s, n);
    const ColourKeyword* b = std::begin(kColourKeywords);
    const ColourKeyword* e = std::end(kColourKeywords);
    const ColourKeyword* k = std::lower_bound(b, e, word, [](const ColourKeyword& c, const std::string& w) {
        return std::strcmp(c.name, w.c_str()) < 0;
    });
    if (k != e && word == k->name)
        return uint32_t(k->r) | (uint32_t(k->g) << 8) | (uint32_t(k->b) << 16);
    // Where no element's colour is at hand (a style sheet's rule), "currentColor" is the
    // initial colour, black.
    if (IsCurrentColour(word.c_str()))
        return 0;
    return 0x808080;
}

int ParseSvgAttribute(SvgParser* p, const char* name, const char* value)
{
    SvgAttrib& a = p->Top();
    if (std::strcmp(name, "inkscape:version") == 0) {
        a.editor = 1;
        return 0;
    }
    if (std::strcmp(name, "class") == 0) {
        ApplySvgClasses(p, value);
        return 0;
    }
    if (std::strcmp(name, "id") == 0) {
        SvgCopyId(a.id, kSvgIdChars, value, std::strlen(value));
        return 1;
    }
    if (std::strcmp(name, "style") == 0) {
        ParseSvgStyle(p, value);
        return 1;
    }
    // What "display:none" hides stays hidden whatever its children say; "visibility" is passed
    // on, and a child may show itself again.
    if (std::strcmp(name, "display") == 0) {
        if (std::strcmp(value, "none") == 0) {
            a.visible = 0;
            a.noneLevel = int16_t(p->top);
        }
        return 1;
    }
    if (std::strcmp(name, "visibility") == 0) {
        if (std::strcmp(value, "hidden") == 0 || std::strcmp(value, "collapse") == 0) {
            a.invisible = 1;
            a.visibilityLevel = int16_t(p->top);
        } else if (std::strcmp(value, "visible") == 0) {
            a.invisible = 0;
            a.visibilityLevel = int16_t(p->top);
        }
        return 1;
    }
    if (std::strcmp(name, "fill") == 0) {
        ParsePaint(p, value, false);
        return 1;
    }
    if (std::strcmp(name, "stroke") == 0) {
        ParsePaint(p, value, true);
        return 1;
    }
    if (std::strcmp(name, "opacity") == 0) {
        a.opacity = ReadFraction(value);
        // What is wholly transparent shows nowhere, whatever it holds says; the element's style may
        // make it visible again.
        if (!(a.opacity > 0.0f))
            a.clearLevel = int16_t(p->top);
        else if (a.clearLevel == p->top)
            a.clearLevel = p->top > 0 ? p->attr[p->top - 1].clearLevel : int16_t(-1);
        return 1;
    }
    if (std::strcmp(name, "fill-rule") == 0) {
        const char* v = value;
        while (SvgIsSpace(*v))
            ++v;
        if (std::strncmp(v, "evenodd", 7) == 0)
            a.evenOdd = 1;
        else if (std::strncmp(v, "nonzero", 7) == 0)
            a.evenOdd = 0;
        return 1;
    }
    if (std::strcmp(name, "fill-opacity") == 0) {
        a.fillOpacity = ReadFraction(value);
        return 1;
    }
    if (std::strcmp(name, "stroke-opacity") == 0) {
        a.strokeOpacity = ReadFraction(value);
        return 1;
    }
    if (std::strcmp(name, "stop-opacity") == 0) {
        a.stopOpacity = ReadFraction(value);
        return 1;
    }
    if (std::strcmp(name, "offset") == 0) {
        a.stopOffset = ReadFraction(value);
        return 1;
    }
    // Markers are not drawn: where the page asks for them, the user is told.
    if (std::strncmp(name, "marker", 6) == 0 && (name[6] == 0 || std::strcmp(name + 6, "-start") == 0 ||
                                                  std::strcmp(name + 6, "-mid") == 0 || std::strcmp(name + 6, "-end") == 0)) {
        const char* v = value;
        while (SvgIsSpace(*v))
            ++v;
        if (std::strncmp(v, "url(", 4) == 0 && !p->defsFlag)
            ++p->image->markerUses;
        a.marked = std::strncmp(v, "url(", 4) == 0 ? 1 : std::strncmp(v, "none", 4) == 0 ? 0 : a.marked;
        return 1;
    }
    if (std::strcmp(name, "stroke-dasharray") == 0) {
        ReadDashArray(value, value + std::strlen(value), a.dash);
        return 1;
    }
    if (std::strcmp(name, "stroke-width") == 0) {
        a.strokeWidth = ParseSvgCoordinate(p, value, 2);
        return 1;
    }
    if (std::strcmp(name, "font-size") == 0) {
        a.fontSize = SvgReadFontSize(p, value, a.fontSize);
        return 1;
    }
    if (std::strcmp(name, "transform") == 0) {
        float t[6];
        ParseSvgTransform(t, value);
        SvgTransformMultiply(a.xform, t);
        // The element's clip lies in its own coordinates, whichever attribute comes first.
        if (a.clip >= 0 && p->clipUses[std::size_t(a.clip)].level == p->top)
            std::memcpy(p->clipUses[std::size_t(a.clip)].xform, a.xform, sizeof a.xform);
        return 1;
    }
    if (std::strcmp(name, "clip-path") == 0) {
        AddClipUse(p, ClipReference(value));
        return 1;
    }
    if (std::strcmp(name, "stop-color") == 0) {
        a.stopColour = IsCurrentColour(value) ? a.colour : ParseSvgColor(value);
        return 1;
    }
    if (std::strcmp(name, "color") == 0) {
        if (!IsCurrentColour(value) && std::strncmp(value, "inherit", 7) != 0)
            a.colour = ParseSvgColor(value);
        return 1;
    }
    return 0;
}

void ParseSvgAttribs(SvgParser* p, const char** attrs)
{
    for (int i = 0; attrs[i]; i += 2)
        if (!SvgIsStyling(attrs[i]))
            ParseSvgAttribute(p, attrs[i], attrs[i + 1]);
    SvgApplyOwnStyle(p, attrs);
}

bool SvgIsStyling(const char* name)
{
    return std::strcmp(name, "style") == 0 || std::strcmp(name, "class") == 0;
}

void SvgApplyOwnStyle(SvgParser* p, const char** attrs)
{
    for (const char* styling : {"class", "style"})
        for (int i = 0; attrs[i]; i += 2)
            if (std::strcmp(attrs[i], styling) == 0)
                ParseSvgAttribute(p, attrs[i], attrs[i + 1]);
}

// A selector of a group that names one element by itself ("rect.a", ".a"), not by where it stands
// ("g .a", ".b > .a"), by its id beside its class ("#x.a") or by a state (".a:hover").
bool SelectsByClassAlone(const std::string& item)
{
    return item.find_first_of(" \t\r\n>+~[:#*()") == std::string::npos;
}

void SvgCssPass(SvgParser* p, const char* begin, const char* end)
{
    // Comments are no part of a rule: a rule commented out is not read, nor are words of a
    // comment taken for selectors.
    static const char kOpen[] = "/*";
    if (std::search(begin, end, kOpen, kOpen + 2) != end) {
        std::string text(begin, end);
        for (std::size_t at = text.find("/*"); at != std::string::npos; at = text.find("/*", at)) {
            std::size_t close = text.find("*/", at + 2);
            close = close == std::string::npos ? text.size() : close + 2;
            std::fill(text.begin() + std::ptrdiff_t(at), text.begin() + std::ptrdiff_t(close), ' ');
            at = close;
        }
        SvgCssPass(p, text.data(), text.data() + text.size());
        return;
    }
    const char* s = begin;
    while (s < end) {
        const char* open = static_cast<const char*>(std::memchr(s, '{', std::size_t(end - s)));
        if (!open)
            break;
        const char* close = static_cast<const char*>(std::memchr(open, '}', std::size_t(end - open)));
        if (!close)
            break;
        const char* se = open;
        while (se > s && SvgIsSpace(se[-1]))
            --se;
        std::string selector(s, std::min<std::size_t>(std::size_t(se - s), kSvgMaxSelectorChars));
        while (!selector.empty() && SvgIsSpace(selector.front()))
            selector.erase(selector.begin());
        const char* db = open + 1;
        const char* de = close;
        s = close + 1;
        // Past the limit the drawing is read in part, and the user hears so.
        if (p->css.size() >= kSvgMaxCssRules) {
            p->image->truncated = true;
            continue;
        }
        SvgCssClass rule;
        bool stored = false;
        ForEachDeclaration(db, de, [&](const std::string& name, const std::string& v) {
            if (IsSheetProperty(name)) {
                rule.declarations.emplace_back(name, v);
                stored = true;
            } else if (name == "clip-path") {
                rule.clip = ClipReference(v.c_str());
            } else if (name == "display") {
                // What the rule hides: elements of its class are not drawn.
                rule.display = v == "none" ? 1 : 0;
            } else if (name == "visibility") {
                rule.visibility = v == "hidden" || v == "collapse" ? 1 : v == "visible" ? 2 : 0;
            }
        });
        rule.paints = stored;
        stored = stored || !rule.clip.empty() || rule.display == 1 || rule.visibility != 0;
        if (!stored)
            continue;
        rule.name = selector;
        std::size_t index = p->css.size();
        p->css.push_back(rule);
        // Grouped selectors ("a, b") name every class of the group. A selector names its class
        // after the "." ("path.st2", ".st2"), matched whole; one without a class names none. A
        // selector that depends on more than the class (where the element stands, its id, a
        // state) gives the class its paints, but hides nothing: what it hides is not told here.
        const bool hides = rule.display == 1 || rule.visibility != 0;
        std::size_t unhidden = std::string::npos;
        for (const std::string& item : SelectorItems(selector)) {
            std::size_t target = index;
            if (hides && !SelectsByClassAlone(item)) {
                if ((!rule.paints && rule.clip.empty()) ||
                    (unhidden == std::string::npos && p->css.size() >= kSvgMaxCssRules))
                    continue;
                if (unhidden == std::string::npos) {
                    SvgCssClass shown = rule;
                    shown.display = 0;
                    shown.visibility = 0;
                    unhidden = p->css.size();
                    p->css.push_back(shown);
                }
                target = unhidden;
            }
            const char* c = item.c_str();
            while (*c) {
                while (SvgIsSpace(*c))
                    ++c;
                const char* b = c;
                while (*c && !SvgIsSpace(*c))
                    ++c;
                std::string word(b, c);
                std::size_t dot = word.rfind('.');
                if (dot != std::string::npos && dot + 1 < word.size()) {
                    std::vector<std::size_t>& rules = p->cssIndex[word.substr(dot + 1)];
                    if (rules.empty() || rules.back() != target)
                        rules.push_back(target);
                }
            }
        }
        if (rule.display == 1 || rule.visibility != 0)
            IndexHidingSelectors(p, selector, index);
    }
}

void SvgApplySheetHiding(SvgParser* p, const char* element, const char** attrs)
{
    if (p->cssByType.empty() && p->cssById.empty())
        return;
    SvgAttrib& a = p->Top();
    // The rules on the element's type first, then those on its id, which weigh more.
    auto byType = p->cssByType.find(element);
    if (byType != p->cssByType.end())
        for (std::size_t rule : byType->second)
            ApplyCssHiding(a, p->css[rule], p->top);
    const char* id = nullptr;
    for (int i = 0; attrs[i]; i += 2)
        if (std::strcmp(attrs[i], "id") == 0)
            id = attrs[i + 1];
    if (!id || !id[0])
        return;
    auto byId = p->cssById.find(id);
    if (byId != p->cssById.end())
        for (const auto& [type, rule] : byId->second)
            if (type.empty() || type == element)
                ApplyCssHiding(a, p->css[rule], p->top);
}

void ParseSvgGradient(SvgParser* p, const char** attrs, int kind)
{
    SvgGradientData g;
    g.kind = kind;
    for (int i = 0; attrs[i]; i += 2) {
        const char* name = attrs[i];
        const char* value = attrs[i + 1];
        if (std::strcmp(name, "id") == 0) {
            g.id.assign(value, std::min(std::strlen(value), kSvgGradientIdChars));
            continue;
        }
        if (ParseSvgAttribute(p, name, value))
            continue;
        if (std::strcmp(name, "gradientUnits") == 0) {
            g.units = std::strcmp(value, "objectBoundingBox") == 0 ? 1 : 0;
        } else if (std::strcmp(name, "gradientTransform") == 0) {
            ParseSvgTransform(g.xform, value);
        } else if (std::strcmp(name, "x1") == 0 || std::strcmp(name, "cx") == 0) {
            g.geom[0] = ParseSvgCoordinate(p, value, 0);
        } else if (std::strcmp(name, "y1") == 0 || std::strcmp(name, "cy") == 0) {
            g.geom[1] = ParseSvgCoordinate(p, value, 1);
        } else if (std::strcmp(name, "x2") == 0) {
            g.geom[2] = ParseSvgCoordinate(p, value, 0);
        } else if (std::strcmp(name, "r") == 0) {
            g.geom[2] = ParseSvgCoordinate(p, value, 2);
        } else if (std::strcmp(name, "y2") == 0) {
            g.geom[3] = ParseSvgCoordinate(p, value, 1);
        } else if (std::strcmp(name, "fx") == 0) {
            g.geom[3] = ParseSvgCoordinate(p, value, 0);
        } else if (std::strcmp(name, "fy") == 0) {
            g.geom[4] = ParseSvgCoordinate(p, value, 1);
        } else if (std::strcmp(name, "spreadMethod") == 0) {
            if (std::strcmp(value, "pad") == 0) g.spread = 0;
            else if (std::strcmp(value, "reflect") == 0) g.spread = 1;
            else if (std::strcmp(value, "repeat") == 0) g.spread = 2;
        } else if (std::strcmp(name, "xlink:href") == 0) {
            const char* r = value[0] == '#' ? value + 1 : value;
            g.ref.assign(r, std::min(std::strlen(r), kSvgGradientIdChars));
        }
    }
    p->gradientIndex[g.id] = p->gradients.size();
    p->gradients.push_back(std::move(g));
}

void ParseSvgGradientStop(SvgParser* p, const char** attrs)
{
    SvgAttrib& a = p->Top();
    a.stopOffset = 0.0f;
    a.stopColour = 0;
    a.stopOpacity = 1.0f;
    ParseSvgAttribs(p, attrs);
    if (p->gradients.empty())
        return;
    SvgGradientData& g = p->gradients.back();
    if (g.stops.size() >= kSvgMaxStops)
        return;
    SvgGradientStop stop;
    stop.colour = (a.stopColour & 0xFFFFFF) | (uint32_t(Clamp01(a.stopOpacity) * 255.0f) << 24);
    stop.offset = a.stopOffset;
    auto at = std::find_if(g.stops.begin(), g.stops.end(),
                           [&](const SvgGradientStop& s) { return s.offset > stop.offset; });
    g.stops.insert(at, stop);
}

std::shared_ptr<const SvgGradient> CreateSvgGradient(SvgParser* p, const char* id, int* kind)
{
    auto it = p->gradientIndex.find(id);
    if (it == p->gradientIndex.end())
        return nullptr;
    const SvgGradientData& named = p->gradients[it->second];
    const SvgGradientData* stops = &named;
    // Reference chains are followed a bounded number of hops, so a cycle ends.
    for (int hop = 0; stops->stops.empty(); ++hop) {
        if (hop >= kSvgMaxHrefHops)
            return nullptr;
        auto r = p->gradientIndex.find(stops->ref);
        if (r == p->gradientIndex.end())
            return nullptr;
        stops = &p->gradients[r->second];
    }
    auto g = std::make_shared<SvgGradient>();
    std::memcpy(g->xform, named.xform, sizeof g->xform);
    SvgTransformMultiply(g->xform, p->Top().xform);
    g->spread = named.spread;
    g->fx = named.kind == 3 ? named.geom[3] : 0.0f;
    g->fy = named.kind == 3 ? named.geom[4] : 0.0f;
    g->stops = stops->stops;
    *kind = named.kind;
    return g;
}
