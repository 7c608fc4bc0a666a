// Element structure, definitions and references, transforms, units, the view box mapping and
// hostile input of the SVG parser.
#include "import/SvgImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::unique_ptr<SvgImage> Parse(const std::string& svg, const char* unit = "px")
{
    std::vector<char> text(svg.begin(), svg.end());
    text.push_back(0);
    return ParseSvg(text.data(), unit, 90.0f);
}

// First point of every path of every shape, in list order.
std::vector<SvgPoint> Starts(const SvgImage& img)
{
    std::vector<SvgPoint> r;
    for (const SvgShape& s : img.shapes)
        for (const SvgPath& p : s.paths)
            r.push_back(p.points.front());
    return r;
}

// Points of all paths of all shapes.
std::size_t PointCount(const SvgImage& img)
{
    std::size_t points = 0;
    for (const SvgShape& s : img.shapes)
        for (const SvgPath& p : s.paths)
            points += p.points.size();
    return points;
}

TEST(SvgStructure, ElementsAndTagsAsTheyStreamPast)
{
    struct Case {
        const char* svg;
        int shapes;
    } cases[] = {
        {"<svg><path d='M0 0 L10 0 L10 10 Z'/></svg>", 1},
        {"<svg><g fill='none' /><rect width='1' height='1'/></svg>", 1},           // self-closing g pops again
        {"</g></g><svg><rect width='1' height='1'/></svg>", 1},                    // stray end tags
        {"<svg><flowRoot><rect width='5' height='5'/><flowPara>x</flowPara></flowRoot>"
         "<rect width='1' height='1'/></svg>", 1},
        {"<svg><!-- <rect width='1' height='1'/> --><rect width='2' height='2'/></svg>", 1},
        {"<?xml version='1.0'?><!DOCTYPE svg><svg><rect width='1' height='1'/></svg>", 1},
        {"<svg><text x='1'>Hello</text><image width='5' height='5'/></svg>", 0},
        {"<svg><rect width=1 height='1'/></svg>", 0},                               // unquoted value ends the list
        {"<svg><rect height='1' width='1\"/></svg>", 0},
        {"<svg><rect\twidth = \"3\"\nheight='3'/></svg>", 1},
        {"<svg><path d='M0 0 L1 1' d='M5 5 L6 6'/></svg>", 1},
        {"<svg><rect width='1' height='1'", 0},
        {"", 0},
        {"<", 0},
        {"<svg><symbol id='s'><rect width='1' height='1'/></symbol></svg>", 0},    // drawn only where used
        {"<svg><clipPath id='c'><rect width='1' height='1'/></clipPath></svg>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        auto img = Parse(c.svg);
        ASSERT_TRUE(img);
        EXPECT_EQ(int(img->shapes.size()), c.shapes);
    }
    // A self-closing g written as "<g/>" keeps its slash in the name and changes nothing.
    auto g = Parse("<svg><g transform='translate(5 0)'><g/><rect x='1' width='1' height='1'/></g></svg>");
    EXPECT_NEAR(g->shapes[0].paths[0].points[0].x, 6.0f, 1e-6);
    // A symbol outside defs does not end its parent group.
    auto s = Parse("<svg><g fill='red'><symbol/><rect width='1' height='1'/></g></svg>");
    EXPECT_EQ(s->shapes[0].fill.colour & 0xFFFFFF, 0xFFu);
}

TEST(SvgStructure, GroupsComposeTransformsInnerFirst)
{
    auto img = Parse("<svg><g transform='translate(100 0)'><g transform='scale(2)'>"
                     "<rect x='1' y='1' width='1' height='1' transform='translate(1 1)'/></g></g>"
                     "<rect x='1' y='1' width='1' height='1'/></svg>");
    auto st = Starts(*img);
    ASSERT_EQ(st.size(), 2u);
    EXPECT_NEAR(st[0].x, 104.0f, 1e-5);      // ((1 + 1) * 2) + 100
    EXPECT_NEAR(st[0].y, 4.0f, 1e-5);
    EXPECT_NEAR(st[1].x, 1.0f, 1e-5);
}

TEST(SvgDefinitions, UseCopiesSymbolsDefinitionsAndDrawnShapes)
{
    struct Case {
        const char* svg;
        int shapes;
        float lastStart[2];      // first point of the last shape
    } cases[] = {
        {"<svg><defs><symbol id='s'><rect width='2' height='2'/></symbol></defs>"
         "<use xlink:href='#s' transform='translate(10 20)'/></svg>", 1, {10, 20}},
        {"<svg><defs><symbol id='s'><rect width='2' height='2'/></symbol></defs>"
         "<use xlink:href='#missing'/></svg>", 0, {0, 0}},
        {"<svg><defs><path id='p' d='M1 1 L2 2'/></defs><use xlink:href='#p' transform='scale(3)'/></svg>",
         1, {3, 3}},
        {"<svg><defs><g id='grp'><rect x='1' width='1' height='1'/><rect x='5' width='1' height='1'/></g></defs>"
         "<use xlink:href='#grp'/></svg>", 2, {5, 0}},
        {"<svg><rect id='r' x='1' width='1' height='1'/><use xlink:href='#r' transform='translate(10)'/></svg>",
         2, {11, 0}},
        {"<svg><defs><symbol id='s'><rect width='2' height='2'/></symbol>"
         "<use xlink:href='#s' transform='translate(7 0)'/></defs></svg>", 1, {7, 0}},   // a use in defs draws
        // What comes later in the file is copied too (Inkscape's tiled clones stand before their
        // original), once all of it is read, and a clone of such a clone after it.
        {"<svg><g transform='translate(0 50)'><use xlink:href='#later'/></g><rect id='later' width='1' height='1'/></svg>",
         2, {0, 50}},
        {"<svg><use id='u2' xlink:href='#u1' transform='translate(0 7)'/>"
         "<use id='u1' xlink:href='#g' transform='translate(5 0)'/><g id='g'><rect width='1' height='1'/></g></svg>",
         3, {5, 7}},
        {"<svg><use xlink:href='#nowhere'/><use id='a' xlink:href='#b'/><use id='b' xlink:href='#a'/>"
         "<rect width='1' height='1'/></svg>", 1, {0, 0}},
        {"<svg><rect id='r' width='1' height='1'/><use href='#r'/></svg>", 1, {0, 0}},   // only xlink:href
        {"<svg><rect id='r' width='1' height='1'/><use xlink:href='#r'/><use xlink:href='#r'/></svg>", 3, {0, 0}},
        // A group is cloned whole, also when its shapes carry ids of their own.
        {"<svg><g id='grp'><rect id='r1' x='1' width='1' height='1'/><g><rect id='r2' x='5' width='1' height='1'/></g></g>"
         "<use xlink:href='#grp' transform='translate(10)'/></svg>", 4, {15, 0}},
        // A clone of a clone, as drawing editors make them.
        {"<svg><g id='g'><path id='p' d='M1 1 L2 2'/></g><use id='u1' xlink:href='#g' transform='translate(10)'/>"
         "<use id='u2' xlink:href='#u1' transform='translate(10)'/></svg>", 3, {21, 1}},
        {"<svg><g id='outer'><g id='g'><path d='M1 1 L2 2'/></g><use xlink:href='#g' transform='translate(10)'/></g>"
         "<use xlink:href='#outer' transform='translate(0 100)'/></svg>", 4, {11, 101}},
        // A use inside the group it names (or naming itself) is a circular reference: skipped.
        {"<svg><g id='a'><rect width='1' height='1'/><use xlink:href='#a' transform='translate(5)'/></g></svg>", 1, {0, 0}},
        {"<svg><g id='a'><g><rect width='1' height='1'/><use xlink:href='#a' transform='translate(5)'/></g></g></svg>",
         1, {0, 0}},
        {"<svg><rect id='r' width='1' height='1'/><use id='u' xlink:href='#u'/></svg>", 1, {0, 0}},
        {"<svg><defs><symbol id='s'><g id='inner'><rect id='x' width='2' height='2'/></g></symbol></defs>"
         "<use xlink:href='#inner' transform='translate(3 0)'/></svg>", 1, {3, 0}},
        // Inside a transformed group a copy is placed in the group's coordinates, as the original
        // is: the group's transform counts once, not twice.
        {"<svg><g transform='translate(100 0) scale(2)'><path id='p' d='M1 1 L2 2'/>"
         "<use xlink:href='#p' transform='translate(10)'/></g></svg>", 2, {122, 2}},
        {"<svg><g id='c' transform='translate(100 0) scale(2)'><path id='p' d='M1 1 L2 2'/>"
         "<use xlink:href='#p' transform='scale(-1 1)'/></g><use xlink:href='#c' transform='translate(0 30)'/></svg>",
         4, {98, 32}},
        // A copy of a copy under a scale keeps the place of the first.
        {"<svg width='10000' height='10000'><g transform='scale(1000)'><path id='a' d='M7 2 h2'/>"
         "<use xlink:href='#a' id='b'/><use xlink:href='#b' id='c'/></g></svg>", 3, {7000, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        auto img = Parse(c.svg);
        ASSERT_EQ(int(img->shapes.size()), c.shapes);
        if (c.shapes == 0)
            continue;
        const SvgPoint& p = img->shapes.back().paths[0].points[0];
        EXPECT_NEAR(p.x, c.lastStart[0], 1e-5 * std::max(1.0f, std::fabs(c.lastStart[0])));
        EXPECT_NEAR(p.y, c.lastStart[1], 1e-5 * std::max(1.0f, std::fabs(c.lastStart[1])));
    }
    // A copy is boxed where it lands, so the automatic page size covers it.
    auto moved = Parse("<svg><rect id='r' width='1' height='1'/><use xlink:href='#r' transform='translate(9 9)'/></svg>");
    EXPECT_NEAR(moved->shapes[1].bounds[2], 10.0f, 1e-5);
    EXPECT_NEAR(moved->width, 10.0f, 1e-5);
}

TEST(SvgTransforms, ListsComposeRightToLeft)
{
    struct Case {
        const char* text;
        float in[2], out[2];
    } cases[] = {
        {"translate(10) scale(2)", {1, 1}, {12, 2}},
        {"rotate(90 10 10)", {20, 10}, {10, 20}},
        {"rotate(90)", {1, 0}, {0, 1}},
        {"scaleX(2)", {1, 1}, {2, 2}},                       // prefix match: scale(2)
        {"scale(2,3)", {1, 1}, {2, 3}},
        {"matrix(1 2 3 4 5 6)", {1, 1}, {9, 12}},
        {"translate(10,20)translate(1 2)", {0, 0}, {11, 22}},
        {"skewX(45)", {0, 1}, {1, 1}},
        {"skewY(45)", {1, 0}, {1, 1}},
        {"translate(10-20)", {0, 0}, {10, 0}},               // one run of number characters is one number
        // Steps whose numbers do not fit their name are left out.
        {"matrix(1 2 3 4 5 6 7)", {1, 1}, {1, 1}},
        {"matrix(2 0 0 2)", {1, 1}, {1, 1}},
        {"rotate(30 5)", {1, 1}, {1, 1}},
        {"translate()", {1, 1}, {1, 1}},
        {"translate", {1, 1}, {1, 1}},
        {"scale(2", {1, 1}, {1, 1}},
        {"scale(2) bogus(7) translate(1)", {0, 0}, {2, 0}},
        {"", {3, 4}, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float m[6];
        ParseSvgTransform(m, c.text);
        float x = m[0] * c.in[0] + m[2] * c.in[1] + m[4];
        float y = m[1] * c.in[0] + m[3] * c.in[1] + m[5];
        EXPECT_NEAR(x, c.out[0], 1e-4);
        EXPECT_NEAR(y, c.out[1], 1e-4);
    }
}

TEST(SvgTransforms, LongAndHostileListsEnd)
{
    std::string many;
    for (int i = 0; i < 200000; ++i)
        many += "scale";
    many += "(2)";
    float m[6];
    ParseSvgTransform(m, many.c_str());
    EXPECT_TRUE(std::isfinite(m[0]));
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep += "scale(1e9)";
    ParseSvgTransform(m, deep.c_str());     // overflow is allowed here; the path step drops it
    auto img = Parse("<svg><path transform='" + deep + "' d='M0 0 L1 1'/><rect width='1' height='1'/></svg>");
    ASSERT_EQ(img->shapes.size(), 1u);
}

TEST(SvgUnits, LengthsAndTheViewBoxMapping)
{
    struct Case {
        const char* svg;
        const char* unit;
        float x, y;           // where the point (100, 50) of a path lands
        float w, h;           // image size
    } cases[] = {
        // 90 pixels per inch: one pixel is 0.8 point.
        {"<svg>", "pt", 80, 40, 80, 40},
        {"<svg width='100mm' height='50mm'>", "px", 354.33072f / 354.33072f * 100, 50, 354.33072f, 177.16536f},
        {"<svg width='100pt' height='50pt' viewBox='0 0 200 100'>", "pt", 50, 25, 100, 50},
        {"<svg width='2in' height='1in' viewBox='50 25 100 50'>", "in", 1, 0.5f, 2, 1},
        // Width and view box of different aspect: fitted, centred, not stretched.
        {"<svg width='100' height='100' viewBox='0 0 200 100'>", "px", 50, 50, 100, 100},
        {"<svg width='100' height='100' viewBox='0 0 200 100' preserveAspectRatio='none'>", "px", 50, 50, 100, 100},
        {"<svg width='100' height='100' viewBox='0 0 200 100' preserveAspectRatio='xMinYMin'>", "px", 50, 25, 100, 100},
        {"<svg width='100' height='100' viewBox='0 0 200 100' preserveAspectRatio='xMidYMax meet'>", "px", 50, 75, 100, 100},
        {"<svg width='100' height='100' viewBox='0 0 200 100' preserveAspectRatio='xMinYMin slice'>", "px", 100, 50, 100, 100},
        {"<svg viewBox='0,0,400,200'>", "px", 100, 50, 400, 200},
        {"<svg width='50%' viewBox='0 0 400 200'>", "px", 100, 50, 400, 200},    // a percentage before the view box is 0
        {"<svg viewBox='0 0 400 200' width='50%'>", "px", 50, 75, 200, 200},     // 200 by 200, fitted and centred
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        auto img = Parse(std::string(c.svg) + "<path d='M100 50 L0 0'/></svg>", c.unit);
        ASSERT_EQ(img->shapes.size(), 1u);
        const SvgPoint& p = img->shapes[0].paths[0].points[0];
        EXPECT_NEAR(p.x, c.x, 1e-2);
        EXPECT_NEAR(p.y, c.y, 1e-2);
        EXPECT_NEAR(img->width, c.w, 1e-2);
        EXPECT_NEAR(img->height, c.h, 1e-2);
    }
}

TEST(SvgUnits, AViewBoxIsFittedUnlessStretchingIsAskedFor)
{
    struct Case {
        const char* attributes;
        float x, y;           // where the view box's bottom right corner (200, 100) lands
    } cases[] = {
        {"", 100, 75},                                   // centred: 50 free units above and below
        {" preserveAspectRatio='xMidYMid meet'", 100, 75},
        {" preserveAspectRatio='none'", 100, 100},
        {" preserveAspectRatio='xMinYMax'", 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto img = Parse(std::string("<svg width='100' height='100' viewBox='0 0 200 100'") + c.attributes +
                         "><path d='M200 100 L0 0'/></svg>");
        const SvgPoint& p = img->shapes[0].paths[0].points[0];
        EXPECT_NEAR(p.x, c.x, 1e-3);
        EXPECT_NEAR(p.y, c.y, 1e-3);
    }
}

TEST(SvgUnits, CoordinateUnits)
{
    struct Case {
        const char* width;
        float pixels;
    } cases[] = {
        {"100mm", 354.33072f}, {"2.54cm", 90}, {"1in", 90}, {"72pt", 90}, {"6pc", 90},
        {"12px", 12}, {"12", 12}, {"12furlongs", 12}, {" 1e1", 10}, {"abc", 0}, {"-3", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto img = Parse(std::string("<svg><rect width='") + c.width + "' height='1'/></svg>");
        if (c.pixels == 0) {
            EXPECT_TRUE(img->shapes.empty());
            continue;
        }
        ASSERT_EQ(img->shapes.size(), 1u);
        const SvgPath& p = img->shapes[0].paths[0];
        EXPECT_NEAR(p.points[3].x - p.points[0].x, c.pixels, 1e-3);
    }
    // em follows the font size in force; an ex is half of it.
    auto em = Parse("<svg><g font-size='10'><rect width='2em' height='1ex'/></g></svg>");
    EXPECT_NEAR(em->shapes[0].paths[0].bounds[2], 20.0f, 1e-4);
    EXPECT_NEAR(em->shapes[0].paths[0].bounds[3], 5.0f, 1e-4);
}

TEST(SvgHostile, MalformedAndOversizedInputEndsWithBoundedResults)
{
    std::vector<std::string> inputs;
    std::string deep = "<svg>";
    for (int i = 0; i < 1000; ++i)
        deep += "<g transform='translate(1)'>";
    deep += "<rect width='1' height='1'/>";
    inputs.push_back(deep);
    std::string attrs = "<svg><rect";
    for (int i = 0; i < 200; ++i)
        attrs += " a" + std::to_string(i) + "='1'";
    attrs += " width='1' height='1'/></svg>";
    inputs.push_back(attrs);
    inputs.push_back("<svg><rect id='" + std::string(100, 'x') + "' width='1' height='1'/><use xlink:href='#" +
                     std::string(100, 'x') + "'/></svg>");
    inputs.push_back("<svg><rect width='1' height='1");
    inputs.push_back("<svg><path d='M0 0 L1e999 1e999 L-1e999 5 Z'/><path d='M 1e38 1e38 L -1e38 -1e38'/></svg>");
    inputs.push_back("<svg width='1e-40' height='0' viewBox='0 0 1e-40 -5'><path d='M1 1 L2 2'/></svg>");
    inputs.push_back("<svg><path d='" + std::string(5000, '9') + " M" + std::string(5000, '1') + " 1 L2 2'/></svg>");
    inputs.push_back("<svg><path d='M0 0 A 1 1 0 0 0 nan inf'/></svg>");
    inputs.push_back("<svg><polygon points='" + std::string(10000, ',') + "'/></svg>");
    std::string gradients = "<svg><defs>";
    for (int i = 0; i < 100; ++i)
        gradients += "<linearGradient id='g" + std::to_string(i) + "' xlink:href='#g" + std::to_string((i + 1) % 100) + "'/>";
    gradients += "</defs><rect fill='url(#g0)' width='1' height='1'/></svg>";
    inputs.push_back(gradients);
    for (const std::string& in : inputs) {
        SCOPED_TRACE(in.substr(0, 80));
        auto img = Parse(in);
        ASSERT_TRUE(img);
        for (const SvgShape& s : img->shapes)
            for (const SvgPath& p : s.paths) {
                EXPECT_EQ(p.points.size() % 3, 1u);
                for (const SvgPoint& q : p.points)
                    ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
            }
    }
    // The id is cut, not overrun, and still finds its copy.
    auto ids = Parse(inputs[2]);
    EXPECT_EQ(ids->shapes.size(), 2u);
    EXPECT_EQ(ids->shapes[0].id.size(), kSvgIdChars);
}

TEST(SvgHostile, CloneChainsThatDoubleStayBounded)
{
    // Each group holds two clones of the one before: 2^60 shapes if nothing stopped it.
    std::string svg = "<svg><g id='g0'><path d='M0 0 L1 1 L2 0 Z'/></g>";
    for (int i = 1; i <= 60; ++i)
        svg += "<g id='g" + std::to_string(i) + "'><use xlink:href='#g" + std::to_string(i - 1) +
               "'/><use xlink:href='#g" + std::to_string(i - 1) + "' transform='translate(1)'/></g>";
    svg += "</svg>";
    auto img = Parse(svg);
    ASSERT_TRUE(img);
    EXPECT_LE(PointCount(*img), 4000000u);
    EXPECT_GT(img->shapes.size(), 100000u);
}

TEST(SvgHostile, ManyReferencesToManyShapesStayBounded)
{
    // 2000 shapes sharing one id, each copied by 2000 uses: far beyond the point budget.
    std::string svg = "<svg>";
    for (int i = 0; i < 2000; ++i)
        svg += "<rect id='a' width='1' height='1'/>";
    for (int i = 0; i < 2000; ++i)
        svg += "<use xlink:href='#a'/>";
    svg += "</svg>";
    auto img = Parse(svg);
    ASSERT_TRUE(img);
    EXPECT_LE(PointCount(*img), 4000000u);
    EXPECT_GT(img->shapes.size(), 2000u);
}

} // namespace
