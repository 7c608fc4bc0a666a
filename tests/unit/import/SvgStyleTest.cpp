// Colours, presentation attributes, style declarations and CSS classes of the SVG parser.
#include "import/SvgImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::unique_ptr<SvgImage> Parse(const std::string& svg)
{
    std::vector<char> text(svg.begin(), svg.end());
    text.push_back(0);
    return ParseSvg(text.data(), "px", 90.0f);
}

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

TEST(SvgColours, ValuesReadAsTheirRgb)
{
    struct Case {
        const char* text;
        uint32_t rgb;
    } cases[] = {
        {"#F00", Rgb(255, 0, 0)},
        {"#abc", Rgb(0xaa, 0xbb, 0xcc)},
        {"#00ff7f", Rgb(0, 255, 127)},
        {"#ff000", 0},                          // five digits: black
        {"#ff00000", 0},
        {"  #0000FF", Rgb(0, 0, 255)},
        {"rgb(100%, 0%, 0%)", Rgb(255, 0, 0)},
        {"rgb(10%,20,30)", Rgb(25, 51, 76)},     // only the first separator tells percentages
        {"rgb(1,2,3)", Rgb(1, 2, 3)},
        {"rgb( 0 , 128 , 255 )", Rgb(0, 128, 255)},
        {"rgb(300,-5,20)", Rgb(255, 0, 20)},     // out of range values are clamped
        {"rgb(x,7,8)", Rgb(0, 7, 8)},            // an unreadable value is 0, not all bits set
        {"rgb(99999999999999999999,1,1)", Rgb(255, 1, 1)},
        {"red", Rgb(255, 0, 0)},
        {" red", Rgb(255, 0, 0)},
        {"Red", 0x808080},                       // keywords are case-sensitive
        {"currentColor", 0},                     // the initial colour, black, where no element's is at hand
        {"aliceblue", Rgb(240, 248, 255)},
        {"yellowgreen", Rgb(154, 205, 50)},
        {"grey", Rgb(128, 128, 128)},
        {"gray", Rgb(128, 128, 128)},
        {"lightgoldenrodyellow", Rgb(250, 250, 210)},
        {"rebeccapurple", 0x808080},             // not an SVG 1.1 keyword
        {"", 0x808080},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSvgColor(c.text), c.rgb) << "'" << c.text << "'";
}

struct Paints {
    int fillKind, strokeKind;
    uint32_t fill, stroke;     // colours without alpha
};

Paints PaintsOf(const std::string& svg, std::size_t shape = 0)
{
    auto img = Parse(svg);
    if (!img || img->shapes.size() <= shape)
        return {-1, -1, 0, 0};
    const SvgShape& s = img->shapes[shape];
    return {s.fill.kind, s.stroke.kind, s.fill.colour & 0xFFFFFF, s.stroke.colour & 0xFFFFFF};
}

TEST(SvgPaints, AttributesStylesAndInheritance)
{
    const uint32_t red = Rgb(255, 0, 0), green = Rgb(0, 255, 0), blue = Rgb(0, 0, 255);
    struct Case {
        const char* svg;
        Paints want;
    } cases[] = {
        {"<svg><rect width='1' height='1'/></svg>", {1, 0, 0, 0}},                        // black fill by default
        {"<svg><rect fill='red' stroke='blue' width='1' height='1'/></svg>", {1, 0, red, 0}},
        // A stroke colour is dropped while a fill is in force, also an inherited one.
        {"<svg><g fill='none'><rect stroke='blue' fill='red' width='1' height='1'/></g></svg>", {1, 1, red, blue}},
        {"<svg><rect stroke='blue' fill='red' width='1' height='1'/></svg>", {1, 0, red, 0}},
        // A line's fill paints nothing: the stroke held back for it shows.
        {"<svg><line stroke='blue' x2='5' y2='5'/></svg>", {0, 1, 0, blue}},
        // The held-back stroke returns when the fill turns out to be none.
        {"<svg><path stroke='blue' fill='none' d='M0 0 L1 1'/></svg>", {0, 1, 0, blue}},
        {"<svg><g stroke='blue'><path fill='none' d='M0 0 L1 1'/></g></svg>", {0, 1, 0, blue}},
        {"<svg><path style='stroke:blue;fill:none' d='M0 0 L1 1'/></svg>", {0, 1, 0, blue}},
        {"<svg><path stroke='blue' stroke='none' fill='none' d='M0 0 L1 1'/></svg>", {0, 0, 0, 0}},
        {"<svg><g stroke='blue'><path fill='red' d='M0 0 L1 1 L0 1'/></g></svg>", {1, 0, red, 0}},
        {"<svg><g stroke='blue'><path fill='red' d='M0 0 L1 1'/></g></svg>", {0, 1, 0, blue}},
        {"<svg><rect fill='none' stroke='blue' width='1' height='1'/></svg>", {0, 1, 0, blue}},
        {"<svg><rect style='fill:#00ff00; stroke:none' width='1' height='1'/></svg>", {1, 0, green, 0}},
        {"<svg><rect style=' fill : none ;stroke:red;' width='1' height='1'/></svg>", {0, 1, 0, red}},
        {"<svg><g fill='red'><rect width='1' height='1'/></g></svg>", {1, 0, red, 0}},
        {"<svg><g fill='red'></g><rect width='1' height='1'/></svg>", {1, 0, 0, 0}},       // the group's level is gone
        {"<svg fill='none' stroke='blue'><path d='M0 0 L1 1'/></svg>", {0, 1, 0, blue}},
        {"<svg><rect fill='url(#nothing)' width='1' height='1'/></svg>", {0, 0, 0, 0}},
        {"<svg><defs><linearGradient id='g'><stop offset='0' stop-color='blue'/><stop offset='1' stop-color='red'/>"
         "</linearGradient></defs><rect fill='url(#g)' width='1' height='1'/></svg>", {2, 0, 0, 0}},
        {"<svg><defs><radialGradient id='r'><stop stop-color='red'/></radialGradient></defs>"
         "<rect fill='url( #r)' width='1' height='1'/></svg>", {0, 0, 0, 0}},
        {"<svg><defs><radialGradient id='r'><stop stop-color='red'/></radialGradient></defs>"
         "<rect fill='url(#r)' width='1' height='1'/></svg>", {3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        Paints p = PaintsOf(c.svg);
        EXPECT_EQ(p.fillKind, c.want.fillKind);
        EXPECT_EQ(p.strokeKind, c.want.strokeKind);
        if (p.fillKind == 1) {
            EXPECT_EQ(p.fill, c.want.fill);
        }
        if (p.strokeKind == 1) {
            EXPECT_EQ(p.stroke, c.want.stroke);
        }
    }
}

TEST(SvgPaints, OpacityGoesIntoTheTopByte)
{
    auto img = Parse("<svg><rect fill='red' fill-opacity='0.5' width='1' height='1'/>"
                     "<rect fill='red' fill-opacity='7' width='1' height='1'/></svg>");
    ASSERT_EQ(img->shapes.size(), 2u);
    EXPECT_EQ(img->shapes[0].fill.colour, 0x7F0000FFu);
    EXPECT_EQ(img->shapes[1].fill.colour, 0xFF0000FFu);
}

TEST(SvgGradients, ReferenceChainsGiveTheStopsAndCyclesEnd)
{
    auto img = Parse(
        "<svg><defs>"
        "<linearGradient id='base'><stop offset='1' stop-color='red'/><stop offset='0.2' stop-color='blue'/></linearGradient>"
        "<linearGradient id='mid' xlink:href='#base'/>"
        "<linearGradient id='top' xlink:href='#mid' x1='0' x2='1'/>"
        "<linearGradient id='a' xlink:href='#b'/><linearGradient id='b' xlink:href='#a'/>"
        "</defs>"
        "<rect fill='url(#top)' width='1' height='1'/>"
        "<rect fill='url(#a)' width='1' height='1'/></svg>");
    ASSERT_EQ(img->shapes.size(), 2u);
    const SvgPaint& f = img->shapes[0].fill;
    ASSERT_EQ(f.kind, 2);
    ASSERT_TRUE(f.gradient);
    ASSERT_EQ(f.gradient->stops.size(), 2u);
    EXPECT_EQ(f.gradient->stops[0].colour & 0xFFFFFF, Rgb(0, 0, 255));   // sorted by offset
    EXPECT_FLOAT_EQ(f.gradient->stops[0].offset, 0.2f);
    EXPECT_EQ(img->shapes[1].fill.kind, 0);                               // a cycle resolves to nothing
}

const char* kSheet =
    "<svg><style><![CDATA["
    ".st10{fill:#00FF00;}\n"
    ".st1{stroke:#0000FF;stroke-dasharray:4 2;}\n"
    ".st0{fill:#FF0000;stroke:#000000;}\n"
    ".a, .b{fill:#123456}\n"
    ".st2{fill:none;stroke:#FF0000}\n"
    ".plain{opacity:0.5}\n"
    "]]></style>";

TEST(SvgCss, ClassesMatchWholeNamesAndKeepPaintsWithoutARule)
{
    const uint32_t red = Rgb(255, 0, 0), green = Rgb(0, 255, 0), blue = Rgb(0, 0, 255);
    struct Case {
        const char* element;
        Paints want;
        float dash[2];
    } cases[] = {
        {"<rect class='st0' width='1' height='1'/>", {1, 0, red, 0}, {0, 0}},          // cut as its fill
        // Only an outline: the fill stays the initial black, the element is cut as its fill (not
        // st10's green).
        {"<rect class='st1' width='1' height='1'/>", {1, 0, 0, 0}, {4, 2}},
        {"<rect class='st10' width='1' height='1'/>", {1, 0, green, 0}, {0, 0}},
        // The rules in the sheet's order: st0 fills and outlines, the dash of st1 stays.
        {"<rect class='st1 st0' width='1' height='1'/>", {1, 0, red, 0}, {4, 2}},
        {"<rect class='b' width='1' height='1'/>", {1, 0, Rgb(0x12, 0x34, 0x56), 0}, {0, 0}},
        {"<rect class='st2' width='1' height='1'/>", {0, 1, 0, red}, {0, 0}},
        {"<rect class='st' width='1' height='1'/>", {1, 0, 0, 0}, {0, 0}},            // no rule: default black fill stays
        {"<rect fill='none' stroke='blue' class='unknown other' width='1' height='1'/>", {0, 1, 0, blue}, {0, 0}},
        {"<rect fill='lime' class='plain' width='1' height='1'/>", {1, 0, green, 0}, {0, 0}},
        // A rule outweighs a presentation attribute wherever the class stands.
        {"<rect class='st0' fill='blue' width='1' height='1'/>", {1, 0, red, 0}, {0, 0}},
        // The element's own style wins over its class and its attributes wherever it stands, as
        // in every viewer (Inkscape writes the style first).
        {"<rect style='fill:#0000FF' class='st0' width='1' height='1'/>", {1, 0, blue, 0}, {0, 0}},
        {"<rect style='fill:#00FF00' fill='blue' width='1' height='1'/>", {1, 0, green, 0}, {0, 0}},
        {"<rect class='' width='1' height='1'/>", {1, 0, 0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        auto img = Parse(std::string(kSheet) + c.element + "</svg>");
        ASSERT_EQ(img->shapes.size(), 1u);
        const SvgShape& s = img->shapes[0];
        EXPECT_EQ(s.fill.kind, c.want.fillKind);
        EXPECT_EQ(s.stroke.kind, c.want.strokeKind);
        if (s.fill.kind == 1) {
            EXPECT_EQ(s.fill.colour & 0xFFFFFF, c.want.fill);
        }
        if (s.stroke.kind == 1) {
            EXPECT_EQ(s.stroke.colour & 0xFFFFFF, c.want.stroke);
        }
        EXPECT_FLOAT_EQ(s.dash[0], c.dash[0]);
        EXPECT_FLOAT_EQ(s.dash[1], c.dash[1]);
    }
}

TEST(SvgCss, OversizedAndBrokenStyleSheetsStayInsideTheirText)
{
    // Every rule is read; a sheet of hundreds of thousands (a hostile file) is read in part, and
    // said so.
    for (int count : {300, 250000}) {
        SCOPED_TRACE(count);
        std::string many = "<svg><style><![CDATA[";
        for (int i = 0; i < count; ++i)
            many += ".c" + std::to_string(i) + "{fill:#0000FF}";
        many += "]]></style><rect class='c0' width='1' height='1'/><rect class='c299' width='1' height='1'/></svg>";
        auto img = Parse(many);
        ASSERT_EQ(img->shapes.size(), 2u);
        for (const SvgShape& shape : img->shapes)
            EXPECT_EQ(shape.fill.colour & 0xFFFFFF, Rgb(0, 0, 255));
        EXPECT_EQ(img->truncated, count > 300);
    }

    const char* broken[] = {
        "<svg><style><![CDATA[.x{fill:red",
        "<svg><style><![CDATA[.x{fill:",
        "<svg><style><![CDATA[{{{{",
        "<svg><style><![CDATA[.x{fill:red}]]></style><rect class='x' width='1' height='1'/><![CDATA[.y{fill:",
        "<![CDATA[<![CDATA[<![CDATA[.q{stroke:#fff}",
        "<svg><style>.x{fill:red",
        "<svg><style>{{{{",
        "<svg><style><style>.x{fill:red}</style></style><rect class='x' width='1' height='1'/>",
        "<svg><style>.x{fill:red}</sty",
    };
    for (const char* b : broken) {
        SCOPED_TRACE(b);
        auto r = Parse(b);
        EXPECT_TRUE(r);
    }
    // A rule after the end of the section is no rule.
    auto after = Parse("<svg><style><![CDATA[.x{fill:red}]]></style><text>.y{fill:blue}</text>"
                       "<rect class='y' width='1' height='1'/></svg>");
    EXPECT_EQ(after->shapes[0].fill.colour & 0xFFFFFF, 0u);
}

TEST(SvgDash, DashArraysReadTheirFirstTwoNumbers)
{
    struct Case {
        const char* value;
        float dash[2];
    } cases[] = {
        {"10 5", {10, 5}},
        {"10", {10, 10}},
        {"5,3", {5, 3}},          // commas separate as blanks do
        {"2.11667, 1.05833", {2.11667f, 1.05833f}},
        {"4px 2px", {4, 2}},
        {"0 5", {0, 5}},
        {"none", {0, 0}},
        {"  7   3  9", {7, 3}},
        {"1e400 2", {1e9f, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto img = Parse(std::string("<svg><path stroke='red' fill='none' stroke-dasharray='") + c.value +
                         "' d='M0 0 L1 1'/></svg>");
        ASSERT_EQ(img->shapes.size(), 1u);
        EXPECT_FLOAT_EQ(img->shapes[0].dash[0], c.dash[0]);
        EXPECT_FLOAT_EQ(img->shapes[0].dash[1], c.dash[1]);
    }
}

} // namespace
