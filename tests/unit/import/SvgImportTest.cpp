// The SVG importer: colour words, dash lengths, orientation, cleanup and failures, through the
// document's path builder.
#include "document/cDocument.h"
#include "import/SvgImage.h"
#include "import/cSvgImport.h"

#include "TestEnv.h"
#include "cFakeFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

struct Obj {
    uint64_t fill, stroke, flags;
    float bbox[4];
    float pounce[2];
    long nodes;
};

struct SvgDoc {
    cDocument doc;
    cFakeFrame frame;
    bool result = false;

    SvgDoc() { doc.SetMainFrame(&frame); }
    ~SvgDoc() { doc.SetMainFrame(nullptr); }

    bool Text(const std::string& svg)
    {
        std::vector<char> text(svg.begin(), svg.end());
        text.push_back(0);
        cSvgImport imp(&doc);
        return result = imp.ImportText(text);
    }
    bool File(const std::string& path)
    {
        cSvgImport imp(&doc);
        return result = imp.Import(wxString::FromUTF8(path));
    }
    std::vector<Obj> Objects() const
    {
        std::vector<Obj> v;
        for (PathObject* o = doc.GetObjects(); o; o = o->nextObject) {
            if (!o->firstNode)
                continue;
            Obj r{o->fillColour, o->strokeColour, o->flags, {}, {o->pounceValues[0], o->pounceValues[1]},
                  doc.CountNodes(o->firstNode)};
            for (int i = 0; i < 4; ++i)
                r.bbox[i] = o->bbox[i];
            v.push_back(r);
        }
        return v;
    }
};

constexpr uint64_t kNone = 0x08000000;
constexpr uint64_t kBlack = 0x02000000;

TEST(SvgImport, ColourWordsPerShape)
{
    struct Case {
        const char* body;
        std::vector<std::pair<uint64_t, uint64_t>> words;
    } cases[] = {
        {"<rect width='10' height='10' fill='red'/>", {{0x020000FF, kNone}}},
        {"<path d='M0 0 L10 0 L10 10 Z' fill='none' stroke='black'/>", {{kNone, kBlack}}},
        // Filled and outlined: cut once, as its fill (as its PDF and EPS open).
        {"<g fill='none'><rect stroke='#0000ff' fill='red' width='10' height='10'/></g>", {{0x020000FF, kNone}}},
        {"<rect width='10' height='10'/>", {{kBlack, kNone}}},
        // An unpainted shape is neither drawn nor cut, and takes nothing from the one before.
        {"<rect width='10' height='10' fill='red'/><rect x='20' width='10' height='10' fill='none'/>",
         {{0x020000FF, kNone}}},
        {"<rect width='10' height='10' fill='none' stroke='none'/><rect x='20' width='10' height='10' fill='lime'/>",
         {{0x0200FF00, kNone}}},
        // Tabler's invisible frame, then a stroked line under a root class that no rule matches.
        {"<g fill='none' stroke='currentColor' class='icon icon-tabler'>"
         "<path stroke='none' d='M0 0h24v24H0z' fill='none'/><path d='M5 12 L19 12 L19 14'/></g>",
         {{kNone, kBlack}}},
        // A fill closes an open path, as viewers fill it.
        {"<path d='M0 0 L10 0 L10 10' fill='red'/>", {{0x020000FF, kNone}}},
        // "currentColor" paints in the colour in force: black, or what "color" sets.
        {"<path d='M0 0 L10 0 L10 10 Z' fill='none' stroke='currentColor'/>", {{kNone, kBlack}}},
        {"<g color='#00ff00'><rect width='10' height='10' fill='currentColor'/></g>", {{0x0200FF00, kNone}}},
        // A line's fill paints nothing: its stroke is what shows.
        {"<line x1='0' y1='0' x2='10' y2='10' stroke='#0000ff'/>", {{kNone, 0x02FF0000}}},
        {"<defs><linearGradient id='g'><stop offset='0.5' stop-color='#00ff00'/><stop offset='0' stop-color='#0000ff'/>"
         "</linearGradient></defs><rect width='10' height='10' fill='url(#g)'/>", {{0x02FF0000, kNone}}},
        {"<rect width='10' height='10' fill='url(#nowhere)'/>", {}},
        {"<path d='M0 0 L10 0 M20 0 L30 0 L30 10' stroke='red' fill='none'/>", {{kNone, 0x020000FF}, {kNone, 0x020000FF}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        SvgDoc d;
        bool ok = d.Text(std::string("<svg width='100' height='100'>") + c.body + "</svg>");
        auto objs = d.Objects();
        ASSERT_EQ(objs.size(), c.words.size());
        EXPECT_EQ(ok, !c.words.empty());
        for (std::size_t i = 0; i < objs.size(); ++i) {
            EXPECT_EQ(objs[i].fill, c.words[i].first) << "object " << i;
            EXPECT_EQ(objs[i].stroke, c.words[i].second) << "object " << i;
        }
    }
}

TEST(SvgImport, PointsBecomeYUpPointsOnThePage)
{
    struct Case {
        const char* svg;
        float bbox[4];
    } cases[] = {
        // 96 pixels per inch: 0.75 point per pixel; the top of the page is its highest y.
        {"<svg width='100' height='100'><rect width='10' height='10'/></svg>", {0, 67.5f, 7.5f, 75}},
        {"<svg width='100' height='100'><rect y='90' width='10' height='10'/></svg>", {0, 0, 7.5f, 7.5f}},
        {"<svg width='100mm' height='50mm' viewBox='0 0 100 50'><rect x='10' y='10' width='20' height='30'/></svg>",
         {28.346457f, 28.346457f, 85.03937f, 113.385826f}},
        {"<svg><rect x='10' y='10' width='10' height='10'/></svg>", {7.5f, 0, 15, 7.5f}},
        // A 96-pixel square is an inch (25.4 mm) wide.
        {"<svg width='200' height='96' inkscape:version='1.2 (dc2aeda, 2022-05-15)'><rect width='96' height='96'/></svg>",
         {0, 0, 72, 72}},
        // Inkscape before 0.92 drew at 90 pixels per inch; its files keep their size.
        {"<svg width='200' height='90' inkscape:version='0.91 r13725'><rect width='90' height='90'/></svg>",
         {0, 0, 72, 72}},
        {"<svg width='200mm' height='90' inkscape:version='0.48.4 r9939'><rect width='90' height='90'/></svg>",
         {0, 0, 72, 72}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        SvgDoc d;
        ASSERT_TRUE(d.Text(c.svg));
        auto objs = d.Objects();
        ASSERT_EQ(objs.size(), 1u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(objs[0].bbox[i], c.bbox[i], 2e-3) << "bound " << i;
    }
}

TEST(SvgImport, DashLengthsBecomeMillimetres)
{
    struct Case {
        const char* svg;           // %s: the dashed path's attributes
        bool dashed;
        float mm[2];
    } cases[] = {
        // One user unit is one millimetre here.
        {"<svg width='100mm' height='100mm' viewBox='0 0 100 100'>"
         "<path stroke='red' fill='none' stroke-dasharray='10 5' d='M0 0 L50 0'/></svg>", true, {10, 5}},
        {"<svg width='100mm' height='100mm' viewBox='0 0 100 100' inkscape:version='1.2'>"
         "<path stroke='red' fill='none' stroke-dasharray='10' d='M0 0 L50 0'/></svg>", true, {10, 10}},
        {"<svg width='100mm' height='100mm' viewBox='0 0 100 100'><g transform='scale(2)'>"
         "<path stroke='red' fill='none' stroke-dasharray='1 2' d='M0 0 L20 0'/></g></svg>", true, {2, 4}},
        {"<svg width='100mm' height='100mm' viewBox='0 0 100 100'><g transform='rotate(90)'>"
         "<path stroke='red' fill='none' stroke-dasharray='3 1' d='M0 0 L20 0'/></g></svg>", true, {3, 1}},
        // Pixels at 96 per inch, or 90 in files of Inkscape before 0.92.
        {"<svg width='100' height='100'><path stroke='red' fill='none' stroke-dasharray='96 48' d='M0 0 L50 0'/></svg>",
         true, {25.4f, 12.7f}},
        {"<svg width='100' height='100' inkscape:version='0.92.4 (5da689c313, 2019-01-14)'>"
         "<path stroke='red' fill='none' stroke-dasharray='96 48' d='M0 0 L50 0'/></svg>", true, {25.4f, 12.7f}},
        {"<svg width='100' height='100' inkscape:version='0.91 r13725'>"
         "<path stroke='red' fill='none' stroke-dasharray='90 45' d='M0 0 L50 0'/></svg>", true, {25.4f, 12.7f}},
        {"<svg width='100' height='100'><path stroke='red' fill='none' stroke-dasharray='0 5' d='M0 0 L50 0'/></svg>",
         false, {0, 0}},
        {"<svg width='100' height='100'><style><![CDATA[.d{stroke:#000;stroke-dasharray:9 9;}]]></style>"
         "<path class='d' d='M0 0 L50 0'/></svg>", true, {2.38125f, 2.38125f}},
        // A filled shape is cut whole: the dash was its outline's.
        {"<svg width='100' height='100'><path stroke='red' stroke-dasharray='10 5' fill='#00f' "
         "d='M0 0 L50 0 L50 50 Z'/></svg>", false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        SvgDoc d;
        ASSERT_TRUE(d.Text(c.svg));
        auto objs = d.Objects();
        ASSERT_EQ(objs.size(), 1u);
        EXPECT_EQ((objs[0].flags & OBJ_OWN_VALUES) != 0, c.dashed);
        if (c.dashed) {
            EXPECT_NEAR(objs[0].pounce[0], c.mm[0], 1e-3);
            EXPECT_NEAR(objs[0].pounce[1], c.mm[1], 1e-3);
        }
    }
}

TEST(SvgImport, StylesSymbolsAndReferencesAsDrawingProgramsWriteThem)
{
    const uint64_t none = uint64_t(0x08) << 24;
    auto colour = [](uint32_t rgb) { return uint64_t(rgb) | (uint64_t(0x02) << 24); };
    {
        SCOPED_TRACE("stroke:none in a style sheet is no stroke");
        SvgDoc d;
        ASSERT_TRUE(d.Text("<svg width='100' height='100'><style><![CDATA[.a{stroke:none;}]]></style>"
                           "<path class='a' style='fill:#ff0000' d='M0 0 L50 0 L50 50 Z'/></svg>"));
        auto objs = d.Objects();
        ASSERT_EQ(objs.size(), 1u);
        EXPECT_EQ(objs[0].fill, colour(0x0000FF));
        EXPECT_EQ(objs[0].stroke, none);
    }
    {
        SCOPED_TRACE("a class qualified by its element");
        SvgDoc d;
        ASSERT_TRUE(d.Text("<svg width='100' height='100'><style><![CDATA[path.st2{stroke:#0000ff;}"
                           " .st20{stroke:#00ff00;}]]></style>"
                           "<path class='st2' fill='none' d='M0 0 L50 0 L50 50 Z'/></svg>"));
        auto objs = d.Objects();
        ASSERT_EQ(objs.size(), 1u);
        EXPECT_EQ(objs[0].stroke, colour(0xFF0000));
    }
    {
        SCOPED_TRACE("a symbol's attributes stay inside it");
        SvgDoc d;
        ASSERT_TRUE(d.Text("<svg width='96' height='96' viewBox='0 0 96 96'><defs>"
                           "<symbol id='s' fill='red' transform='scale(8)'><rect width='4' height='4'/></symbol>"
                           "</defs><use xlink:href='#s'/>"
                           "<rect x='40' y='40' width='8' height='8' fill='blue'/></svg>"));
        auto objs = d.Objects();
        ASSERT_EQ(objs.size(), 2u);
        // The used rectangle: 4 pixels (3 points) by the symbol's own scale at most.
        EXPECT_LE(objs[0].bbox[2] - objs[0].bbox[0], 3.0f * 8 + 1e-3f);
        EXPECT_EQ(objs[1].fill, colour(0xFF0000));
        EXPECT_NEAR(objs[1].bbox[2] - objs[1].bbox[0], 6.0f, 1e-3f);
        EXPECT_NEAR(objs[1].bbox[0], 30.0f, 1e-3f);
    }
    {
        SCOPED_TRACE("a use inside the group it names is skipped with a message");
        SvgDoc d;
        ASSERT_TRUE(d.Text("<svg width='100' height='100'><g id='g1'><rect width='10' height='10'/>"
                           "<use xlink:href='#g1' transform='translate(20 0)'/></g>"
                           "<use xlink:href='#g1' transform='translate(0 40)'/></svg>"));
        EXPECT_EQ(d.Objects().size(), 2u);
        ASSERT_EQ(d.frame.messages.size(), 1u);
        EXPECT_NE(d.frame.messages[0].find("refers to itself"), std::string::npos);
    }
    {
        SCOPED_TRACE("every painted path dropped: said, not an empty drawing");
        SvgDoc d;
        EXPECT_FALSE(d.Text("<svg width='100' height='100'><path fill='red' d='M0 0 L1e30 0 L1e30 1e30 Z'/>"
                            "<rect width='1e39' height='5' fill='blue'/></svg>"));
        EXPECT_TRUE(d.Objects().empty());
        ASSERT_EQ(d.frame.messages.size(), 1u);
        EXPECT_NE(d.frame.messages[0].find("cannot find any vector data"), std::string::npos);
    }
}

TEST(SvgImport, SliversAreRemovedAndRealShapesKept)
{
    struct Case {
        const char* d;
        int objects;
    } cases[] = {
        {"M0 0 L0.05 0 Z", 0},                 // two nodes 0.04 point apart
        {"M0 0 L10 0 Z", 1},                   // two nodes far apart
        {"M0 0 L0.01 0 L10 10 Z", 1},          // three nodes
        {"M0 0 L10 10 M50 50 L50.05 50 Z", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        SvgDoc d;
        d.Text(std::string("<svg width='100' height='100'><path stroke='red' fill='none' d='") + c.d + "'/></svg>");
        EXPECT_EQ(int(d.Objects().size()), c.objects);
    }
}

bool HasMessage(const cFakeFrame& f, const std::string& start)
{
    for (const std::string& m : f.messages)
        if (m.rfind(start, 0) == 0)
            return true;
    return false;
}

TEST(SvgImport, FailuresAreReportedAndAnUnreadableFileKeepsTheDrawing)
{
    SvgDoc d;
    ASSERT_TRUE(d.Text("<svg><rect width='10' height='10' fill='red'/></svg>"));
    ASSERT_EQ(d.Objects().size(), 1u);

    wxString dir = testenv::MakeTempDir("orvane-svg");
    const std::string missing = std::string(dir.utf8_str()) + "/missing.svg";
    EXPECT_FALSE(d.File(missing));
    EXPECT_EQ(d.Objects().size(), 1u);                       // the drawing is still there
    EXPECT_TRUE(HasMessage(d.frame, "Message: Error, cannot open the file."));
    d.frame.messages.clear();
    EXPECT_FALSE(d.File(std::string(dir.utf8_str())));      // a folder is no file either
    EXPECT_EQ(d.Objects().size(), 1u);
    EXPECT_TRUE(HasMessage(d.frame, "Message: Error, cannot open the file."));
    const std::string fifo = std::string(dir.utf8_str()) + "/pipe.svg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    d.frame.messages.clear();
    EXPECT_FALSE(d.File(fifo));                              // nobody writes: must not wait
    EXPECT_EQ(d.Objects().size(), 1u);
    EXPECT_TRUE(HasMessage(d.frame, "Message: Error, cannot open the file."));

    // Text is named only where there is text.
    struct Case {
        const char* svg;
        const char* message;
    } empty[] = {
        {"<svg><text x='10' y='10'>Only words</text></svg>",
         "Message: Error, cannot find any vector data.\n\nText needs to be converted to paths."},
        {"<svg><rect width='10' height='10' fill='none'/></svg>", "Message: Error, cannot find any vector data."},
        {"<svg><defs><symbol id='s'><rect width='1' height='1'/></symbol></defs></svg>",
         "Message: Error, cannot find any vector data."},
        {"", "Message: Error, cannot find any vector data."},
        {"not an svg at all", "Message: Error, cannot find any vector data."},
        // Dots drawn as arcs (of no radius: straight) are too small to cut: nothing is left, and
        // the user hears so.
        {"<svg><path d='M10 10 A0 0 0 0 1 10.05 10' fill='none' stroke='black'/>"
         "<path d='M30 10 A0 5 0 1 0 30.05 10' fill='none' stroke='black'/></svg>",
         "Message: Error, cannot find any vector data.\n\nIts dots are too small to cut."},
    };
    for (const Case& c : empty) {
        SCOPED_TRACE(c.svg);
        SvgDoc e;
        EXPECT_FALSE(e.Text(c.svg));
        EXPECT_TRUE(e.Objects().empty());
        ASSERT_EQ(e.frame.messages.size(), 1u);
        EXPECT_EQ(e.frame.messages[0], c.message);
    }

    // Markers are not drawn: a line that asks for an arrowhead opens without it, and the user
    // hears so; a marker only defined says nothing.
    struct Marked {
        const char* svg;
        bool said;
    } marked[] = {
        {"<svg><defs><marker id='m'><path d='M0 0 L5 2 L0 4 Z'/></marker></defs>"
         "<path d='M0 0 L50 0' stroke='black' fill='none' marker-end='url(#m)'/></svg>", true},
        {"<svg><defs><marker id='m'><path d='M0 0 L5 2 L0 4 Z'/></marker></defs>"
         "<g style='marker-start:url(#m)'><path d='M0 0 L50 0' stroke='black' fill='none'/></g></svg>", true},
        {"<svg><defs><marker id='m'><path d='M0 0 L5 2 L0 4 Z'/></marker></defs>"
         "<path d='M0 0 L50 0' stroke='black' fill='none' marker-end='none'/></svg>", false},
    };
    for (const Marked& m : marked) {
        SCOPED_TRACE(m.svg);
        SvgDoc e;
        EXPECT_TRUE(e.Text(m.svg));
        EXPECT_EQ(e.Objects().size(), 1u);
        // The paths they were asked for on are named by their colour.
        EXPECT_EQ(HasMessage(e.frame, "Message: The markers of the drawing (arrowheads and the like) were not imported "
                                      "(on paths in #000000)."),
                  m.said);
    }

    // A readable file replaces the drawing.
    const std::string good = std::string(dir.utf8_str()) + "/two.svg";
    ASSERT_TRUE(testenv::WriteFile(good, "<svg><rect width='10' height='10'/><circle cx='30' cy='5' r='5'/></svg>"));
    EXPECT_TRUE(d.File(good));
    EXPECT_EQ(d.Objects().size(), 2u);
}

TEST(SvgImport, ADrawingBeyondTheLimitsIsCutShortAndSaysSo)
{
    std::string svg = "<svg><g id='g0'><path d='M0 0 L1 1 L2 0 Z'/></g>";
    for (int i = 1; i <= 30; ++i)
        svg += "<g id='g" + std::to_string(i) + "'><use xlink:href='#g" + std::to_string(i - 1) +
               "'/><use xlink:href='#g" + std::to_string(i - 1) + "' transform='translate(1)'/></g>";
    SvgDoc big;
    EXPECT_TRUE(big.Text(svg + "</svg>"));
    EXPECT_GT(big.Objects().size(), 100000u);
    EXPECT_TRUE(HasMessage(big.frame, "Message: The drawing is larger than can be imported"));

    SvgDoc small;
    EXPECT_TRUE(small.Text("<svg><rect width='10' height='10'/></svg>"));
    EXPECT_TRUE(small.frame.messages.empty());
}

TEST(SvgImport, HostileNumbersMakeNoBrokenGeometry)
{
    SvgDoc d;
    d.Text("<svg><path d='M0 0 L1e9 1e9 L-1e9 0 Z' fill='red'/><g transform='scale(1e9)'>"
           "<rect width='1e9' height='1e9'/></g><rect width='10' height='10'/></svg>");
    auto objs = d.Objects();
    ASSERT_EQ(objs.size(), 1u);
    for (float b : objs[0].bbox)
        EXPECT_TRUE(std::isfinite(b));
}

} // namespace

namespace {

TEST(SvgImportFixtures, EditorDrawingInMillimetres)
{
    SvgDoc d;
    ASSERT_TRUE(d.File(testenv::Fixture("svg/editor-layers.svg")));
    auto objs = d.Objects();
    // The hidden layer's circle is left out, and the user hears so.
    ASSERT_EQ(objs.size(), 2u);
    ASSERT_EQ(d.frame.messages.size(), 1u);
    EXPECT_EQ(d.frame.messages[0], "Message: 1 objects lie on layers or in elements that the drawing keeps hidden, "
                                   "where no viewer shows them; they were left out (#0000ff 125.6 mm).");
    const double pt = 72.0 / 25.4;    // one user unit is a millimetre
    // The dashed curve: stroke only, dash lengths in millimetres as written.
    EXPECT_EQ(objs[0].fill, kNone);
    EXPECT_EQ(objs[0].stroke, kBlack);
    EXPECT_NEAR(objs[0].pounce[0], 2.11667f, 1e-4);
    EXPECT_NEAR(objs[0].pounce[1], 1.05833f, 1e-4);
    // The orange rectangle, moved by the layer's transform; y measured up from the page bottom.
    EXPECT_EQ(objs[1].fill, 0x020066FFu);
    EXPECT_NEAR(objs[1].bbox[0], 30 * pt, 1e-3);
    EXPECT_NEAR(objs[1].bbox[2], 70 * pt, 1e-3);
    EXPECT_NEAR(objs[1].bbox[1], (297 - 105) * pt, 1e-3);
    EXPECT_NEAR(objs[1].bbox[3], (297 - 75) * pt, 1e-3);
}

TEST(SvgImportFixtures, StyleSheetClasses)
{
    SvgDoc d;
    ASSERT_TRUE(d.File(testenv::Fixture("svg/stylesheet-classes.svg")));
    auto objs = d.Objects();
    ASSERT_EQ(objs.size(), 4u);
    EXPECT_EQ(objs[0].fill, 0x0251A600u);      // st10, not st1's stroke
    EXPECT_EQ(objs[1].stroke, 0x0292312Eu);    // st1: stroke only
    EXPECT_EQ(objs[1].fill, kNone);
    EXPECT_EQ(objs[2].fill, 0x02241CEDu);      // the second name of a grouped selector
    EXPECT_EQ(objs[3].fill, 0x0200F2FFu);      // no rule for st99: its own fill stays
}

} // namespace

namespace {

// Transforms and copies whose numbers overflow: no point of the parsed image and no object may be
// anything but a finite number, the rest of the drawing stays, and the user is told.
TEST(SvgImport, OverflowingTransformsLeaveOutOnlyTheBrokenSegmentsAndSaySo)
{
    struct Case {
        const char* name;
        std::string svg;
        size_t objects;
    } cases[] = {
        {"copies of copies under a large scale",
         "<svg width='100' height='100'><rect width='10' height='10'/><g transform='scale(1e18)'>"
         "<path id='a' d='M7,2h2306v3'/><use xlink:href='#a' id='b'/><use xlink:href='#b' id='c'/>"
         "<use xlink:href='#c'/></g></svg>",
         1},
        {"nested transforms beyond float range",
         "<svg width='100' height='100'><rect width='10' height='10'/><g transform='scale(1e30)'>"
         "<g transform='scale(1e30)'><circle cx='1' cy='1' r='5'/></g></g></svg>",
         1},
        {"an arc between points that overflow",
         "<svg width='100' height='100'><rect width='10' height='10'/><g transform='scale(1e20)'>"
         "<path d='M0 0 L1 0 A1e20 1e-20 45 1 1 1e20 1e20 L0 1' stroke='black' fill='none'/></g></svg>",
         1},
        {"a view box of next to no size",
         "<svg width='100' height='100' viewBox='0 0 1e-38 1e-38'><rect width='10' height='10'/>"
         "<rect width='1e30' height='1e30' x='1e8'/></svg>",
         0},
        // What the fuzzer found: a clone of a clone of a path, all under scale(1e18).
        {"the fuzzer's clone chain", testenv::ReadFile(testenv::Fixture("svg/nested-use-overflow.svg")), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> text(c.svg.begin(), c.svg.end());
        text.push_back(0);
        std::vector<char> copy = text;
        auto image = ParseSvg(copy.data(), "pt", 96.0f);
        ASSERT_TRUE(image);
        for (const SvgShape& s : image->shapes)
            for (const SvgPath& p : s.paths) {
                EXPECT_EQ(p.points.size() % 3, 1u);
                for (const SvgPoint& q : p.points)
                    ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
            }
        SvgDoc d;
        d.Text(c.svg);
        auto objs = d.Objects();
        EXPECT_EQ(objs.size(), c.objects);
        for (const Obj& o : objs)
            for (float b : o.bbox)
                EXPECT_TRUE(std::isfinite(b));
        // With nothing left the file is one without vector data.
        EXPECT_TRUE(HasMessage(d.frame, c.objects ? "Message: Some paths could not be used"
                                                  : "Message: Error, cannot find any vector data."));
    }
}

// Nothing that large is ever cut: an object beyond 100 m is left out, a drawing whose parts lie
// more than 100 m apart is not imported, and the user hears why.
TEST(SvgImport, DrawingsBeyondAHundredMetresAreTrimmedOrRefused)
{
    // 100 m = 283465 pt; the parser's points are 0.75 pt a pixel.
    SvgDoc trimmed;
    EXPECT_TRUE(trimmed.Text("<svg width='100' height='100'><rect width='10' height='10'/>"
                             "<rect x='20' width='400000' height='10'/></svg>"));
    ASSERT_EQ(trimmed.Objects().size(), 1u);
    EXPECT_NEAR(trimmed.Objects()[0].bbox[2] - trimmed.Objects()[0].bbox[0], 7.5, 0.01);
    EXPECT_TRUE(HasMessage(trimmed.frame, "Message: Parts of the drawing are larger than 100 m"));

    SvgDoc refused;
    EXPECT_FALSE(refused.Text("<svg width='100' height='100'><rect width='10' height='10'/>"
                              "<rect x='400000' width='10' height='10'/></svg>"));
    EXPECT_TRUE(refused.Objects().empty());
    EXPECT_TRUE(HasMessage(refused.frame, "Message: The drawing spans more than 100 m"));

    // A drawing whose only shape is 2 km wide is refused as a whole, not opened empty at its size.
    SvgDoc alone;
    EXPECT_FALSE(alone.Text("<svg width='100' height='100'><rect width='7600000' height='10'/></svg>"));
    EXPECT_TRUE(alone.Objects().empty());
    ASSERT_EQ(alone.frame.messages.size(), 1u);
    EXPECT_TRUE(HasMessage(alone.frame, "Message: The drawing spans more than 100 m"));

    SvgDoc large;   // 90 m is a long banner, not a broken file
    EXPECT_TRUE(large.Text("<svg width='100' height='100'><rect width='340000' height='10'/></svg>"));
    EXPECT_EQ(large.Objects().size(), 1u);
    EXPECT_TRUE(large.frame.messages.empty());
}

// Patterns, clip paths, masks, markers, symbols and filters hold definitions wherever they stand:
// their content is drawn only where something uses it, never where it is defined.
TEST(SvgImport, DefinitionsOutsideDefsAreNotCutWhereTheyStand)
{
    for (const char* element : {"pattern", "clipPath", "mask", "marker", "symbol", "filter"}) {
        SCOPED_TRACE(element);
        SvgDoc d;
        std::string e(element);
        ASSERT_TRUE(d.Text("<svg width='100' height='100' viewBox='0 0 100 100'>"
                           "<rect x='10' y='10' width='50' height='50' fill='red'/><" + e +
                           " id='d'><rect width='88' height='88' fill='blue'/><g><circle cx='40' cy='40' r='40'/>"
                           "</g></" + e + "><rect x='70' y='10' width='10' height='10' fill='red'/></svg>"));
        auto objects = d.Objects();
        ASSERT_EQ(objects.size(), 2u);
        for (const Obj& o : objects)
            EXPECT_EQ(o.fill, 0x020000FFu);
    }
    // A symbol outside defs is drawn where a use places it.
    SvgDoc used;
    ASSERT_TRUE(used.Text("<svg width='100' height='100' viewBox='0 0 100 100'><symbol id='s'>"
                          "<rect width='10' height='10' fill='red'/></symbol>"
                          "<use xlink:href='#s' transform='translate(20 30)'/></svg>"));
    auto objects = used.Objects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_NEAR(objects[0].bbox[0], 15.0, 0.01);     // 20 pixels are 15 points
    EXPECT_NEAR(objects[0].bbox[2], 22.5, 0.01);
}

// A shape filled with a pattern is cut as its outline, in the colour the pattern's cell starts
// with, whether the pattern stands before or after it.
TEST(SvgImport, PatternFillsCutTheShapeInTheCellsFirstColour)
{
    const std::string pattern = "<pattern id='p' width='10' height='10' patternUnits='userSpaceOnUse'>"
                                "<circle cx='5' cy='5' r='3' fill='#009900'/><rect width='2' height='2' "
                                "fill='#ff0000'/></pattern><pattern id='q' xlink:href='#p'/>";
    const std::string shapes = "<rect x='10' y='10' width='80' height='80' fill='url(#p)'/>"
                               "<circle cx='50' cy='150' r='20' fill='url(#q)'/>";
    for (const std::string& body : {"<defs>" + pattern + "</defs>" + shapes, shapes + "<defs>" + pattern + "</defs>"}) {
        SCOPED_TRACE(body);
        SvgDoc d;
        ASSERT_TRUE(d.Text("<svg width='100' height='200' viewBox='0 0 100 200'>" + body + "</svg>"));
        auto objects = d.Objects();
        ASSERT_EQ(objects.size(), 2u);
        for (const Obj& o : objects) {
            EXPECT_EQ(o.fill, 0x02009900u);
            EXPECT_EQ(o.stroke, kNone);
        }
        EXPECT_NEAR(objects[0].bbox[2] - objects[0].bbox[0], 60.0, 0.01);
        EXPECT_TRUE(d.frame.messages.empty());
    }
}

// Live text is not imported; the user hears that it must be converted to paths, and the rest of
// the drawing opens.
TEST(SvgImport, LiveTextIsSaidToNeedConvertingToPaths)
{
    SvgDoc d;
    ASSERT_TRUE(d.Text("<svg width='200' height='100'><rect x='10' y='10' width='30' height='30' fill='red'/>"
                       "<text x='60' y='40' font-size='24'>Label<tspan> two</tspan></text>"
                       "<defs><text id='t'>not shown</text></defs></svg>"));
    EXPECT_EQ(d.Objects().size(), 1u);
    ASSERT_EQ(d.frame.messages.size(), 1u);
    EXPECT_EQ(d.frame.messages[0],
              "Message: The text of the drawing (#000000) was not imported.\n\nText needs to be converted to paths.");
    // The colours the text is filled in, its own or its group's, each once.
    SvgDoc coloured;
    ASSERT_TRUE(coloured.Text("<svg width='200' height='100'><rect width='30' height='30'/><g fill='#c00000'>"
                              "<text>A</text><text fill='#0000c0'>B</text><text>C</text></g></svg>"));
    ASSERT_EQ(coloured.frame.messages.size(), 1u);
    EXPECT_EQ(coloured.frame.messages[0], "Message: The text of the drawing (#c00000, #0000c0) was not imported.\n\n"
                                          "Text needs to be converted to paths.");

    SvgDoc hidden;   // text only inside definitions is never shown
    ASSERT_TRUE(hidden.Text("<svg width='200' height='100'><rect width='30' height='30'/>"
                            "<defs><text id='t'>not shown</text></defs></svg>"));
    EXPECT_TRUE(hidden.frame.messages.empty());
}

} // namespace
