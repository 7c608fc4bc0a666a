// SVG drawings as drawing programs write them: style sheets as an element's plain text or in a CDATA
// section, rules on an id or an element type that hide what they name, and clip paths that hide a
// shape wholly. Each opens as rsvg-convert's (and, for clips, Inkscape's) PDF of it opens.
#include "LayerCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace epstest;

namespace {

const std::string kSize = "width='200mm' height='100mm' viewBox='0 0 200 100'";
const uint32_t kRed = Colour(0xe3, 0x06, 0x13), kDark = Colour(0x1d, 0x1d, 0x1b), kBlue = Colour(0, 0x9f, 0xe3);

// A style sheet as a leading drawing program writes its internal CSS, with the rules as the
// element's plain text or inside a CDATA section.
std::string SheetDrawing(const std::string& rules, bool cdata)
{
    return "<?xml version='1.0' encoding='utf-8'?>\n"
           "<svg version='1.1' xmlns='http://www.w3.org/2000/svg' x='0px' y='0px' " + kSize + ">\n"
           "<style type='text/css'>\n" + (cdata ? "<![CDATA[\n" : "") + rules + (cdata ? "]]>\n" : "") +
           "</style>\n"
           "<rect x='10' y='10' class='st0' width='50' height='50'/>\n"
           "<rect x='70' y='10' class='st1' width='50' height='50'/>\n"
           "<circle class='st2' cx='160' cy='35' r='25'/>\n"
           "<rect x='10' y='70' class='st3' width='20' height='20'/>\n"
           "</svg>\n";
}

std::string Messages(const Imported& im)
{
    return ::testing::PrintToString(im.frame.messages);
}

}

// The same rules open the drawing in the same colours whether or not they stand in CDATA: a red
// square, an outlined one, a blue circle, and a square whose class hides it (left out and counted);
// rsvg-convert's PDF of either file cuts the same.
TEST(SvgStyleSheets, RulesAsPlainTextOrInCdataGiveTheSameLayers)
{
    const std::string rules = "\t.st0{fill:#E30613;}\n\t.st1{fill:none;stroke:#1D1D1B;stroke-miterlimit:10;}\n"
                              "\t.st2{fill:#009FE3;}\n\t.st3{display:none;}\n";
    const Layers want = {{kRed, true}, {kDark, false}, {kBlue, true}};
    for (bool cdata : {false, true}) {
        SCOPED_TRACE(cdata ? "CDATA" : "plain text");
        const std::string svg = SheetDrawing(rules, cdata);
        Imported im;
        OpenAny(im, WriteTemp("sheet.svg", svg));
        EXPECT_EQ(LayersOf(im), want);
        const LayerMm mm = LayersMm(im.doc);
        EXPECT_NEAR(mm.at(kRed), 200, 0.1);
        EXPECT_NEAR(mm.at(kDark), 200, 0.1);
        ASSERT_EQ(im.frame.messages.size(), 1u) << Messages(im);
        EXPECT_EQ(im.frame.messages[0].rfind("Message: 1 objects lie on layers or in elements that the drawing "
                                             "keeps hidden",
                                             0),
                  0u)
            << im.frame.messages[0];
        if (!HaveTool(Tool::Rsvg))
            continue;
        Imported drawn;
        drawn.Run(Convert(Tool::Rsvg, svg, "pdf"));
        EXPECT_EQ(LayersOf(drawn), want);
        EXPECT_NEAR(CutLength(drawn.doc), CutLength(im.doc), 0.01 * CutLength(im.doc));
    }
}

// Style sheets as the element's text in the forms files hold them: with an XML comment around the
// rules, several style elements, a rule that names its element type with the class, and text
// after the style element that only looks like a rule.
TEST(SvgStyleSheets, PlainTextSheetsInTheFormsFilesHoldThem)
{
    struct Case {
        const char* name;
        std::string body;
        Layers want;
    };
    const Case cases[] = {
        {"comment around the rules",
         "<style><!-- .a{fill:#E30613} --></style><rect class='a' width='10' height='10'/>", {{kRed, true}}},
        {"two style elements",
         "<style>.a{fill:#E30613}</style><style type='text/css'>.b{fill:#009FE3}</style>"
         "<rect class='a' width='10' height='10'/><rect class='b' x='20' width='10' height='10'/>",
         {{kRed, true}, {kBlue, true}}},
        {"type and class", "<style>rect.a{fill:none;stroke:#1D1D1B}</style><rect class='a' width='10' height='10'/>",
         {{kDark, false}}},
        {"inside defs", "<defs><style>.a{fill:#009FE3}</style></defs><rect class='a' width='10' height='10'/>",
         {{kBlue, true}}},
        {"no rule after the sheet's end", "<style>.a{fill:#E30613}</style><desc>.b{fill:#009FE3}</desc>"
                                          "<rect class='b' width='10' height='10'/>",
         {{0, true}}},
        // A style sheet styles the whole drawing, also what stands before it.
        {"a sheet never ended", "<rect class='a' width='10' height='10'/><style>.a{fill:#E30613}", {{kRed, true}}},
        {"a class that clips", "<style>.c{clip-path:url(#k)}</style><clipPath id='k'><rect width='10' height='10'/>"
                               "</clipPath><rect class='c' x='50' width='10' height='10' fill='#E30613'/>"
                               "<rect class='c' width='20' height='20' fill='#009FE3'/>",
         {{kBlue, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Imported im;
        OpenAny(im, WriteTemp("sheet.svg", Svg(kSize, c.body)));
        EXPECT_EQ(LayersOf(im), c.want);
    }
}

// Rules that name more than a class, and text that only looks like a rule, hide nothing they do
// not name, in a plain-text sheet as in CDATA: a rule commented out, a class inside another
// element's class, a class beside an id, a class in a state or for print. A rule's paints still
// reach its class.
TEST(SvgStyleSheets, RulesThatNameMoreThanAClassHideNothingElse)
{
    const std::string shapes = "<rect fill='#e30613' class='a' x='10' y='10' width='20' height='20'/>"
                               "<g class='b'><rect class='c' x='40' y='10' width='20' height='20' fill='#009fe3'/></g>"
                               "<rect class='c' x='70' y='10' width='20' height='20' fill='#1d1d1b'/>";
    const Layers all = {{kRed, true}, {kBlue, true}, {kDark, true}};
    struct Case {
        const char* name;
        std::string rules;
        Layers want;
    };
    const Case cases[] = {
        {"a rule commented out", "/* .a{display:none} */ .x{fill:#123456}", all},
        {"a comment in the declarations", ".a{fill:#009fe3; /* display:none */}",
         {{kBlue, true}, {kBlue, true}, {kDark, true}}},
        {"a comment before the selector", "/* .c */ .a{display:none}", {{kBlue, true}, {kDark, true}}},
        {"a class inside another's", ".b .c{display:none}", all},
        {"a class right inside another's", ".b > .c{visibility:hidden}", all},
        {"a class beside an id", "#q.a{display:none}", all},
        {"a class in a state", ".a:hover{display:none}", all},
        {"a class for print", "@media print { .a{display:none} }", all},
        {"grouped with a plain class", ".b .a, .c{display:none}", {{kRed, true}}},
        {"paints of a rule on where a class stands", ".b .a{fill:#009fe3;display:none}",
         {{kBlue, true}, {kBlue, true}, {kDark, true}}},
    };
    for (const Case& c : cases)
        for (bool cdata : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (cdata ? ", CDATA" : ", plain text"));
            const std::string sheet = "<style>" + std::string(cdata ? "<![CDATA[" : "") + c.rules +
                                      (cdata ? "]]>" : "") + "</style>";
            Imported im;
            OpenAny(im, WriteTemp("sheet.svg", Svg(kSize, sheet + shapes)));
            EXPECT_EQ(LayersOf(im), c.want);
        }
}

// What a style sheet hides by an element's id or its type is left out and counted, as rsvg-convert
// leaves it out; an id rule of another element type, or a rule on where an element stands, hides
// nothing here; a style that shows the element again wins over the sheet.
TEST(SvgStyleSheets, IdAndTypeSelectorsHideWhatTheyName)
{
    const std::string svg =
        Svg(kSize, "<style>#gone{display:none} circle{visibility:hidden} rect#plate{display:none} "
                   "ellipse#plate2{display:none} g#layer{display:none}</style>"
                   "<rect x='10' y='10' width='50' height='50' fill='#e30613'/>"
                   "<rect id='gone' x='70' y='10' width='50' height='50' fill='#00a000'/>"
                   "<circle cx='160' cy='35' r='25' fill='#009fe3'/>"
                   "<circle cx='160' cy='85' r='5' fill='#1d1d1b' style='visibility:visible'/>"
                   "<rect id='plate' x='10' y='70' width='20' height='20' fill='#ffcc00'/>"
                   "<rect id='plate2' x='40' y='70' width='20' height='20' fill='#e30613'/>"
                   "<g id='layer'><path d='M70 70 H90 V90 H70 Z' fill='#009fe3'/></g>");
    const Layers want = {{kRed, true}, {kRed, true}, {kDark, true}};
    Imported im;
    OpenAny(im, WriteTemp("hidden.svg", svg));
    EXPECT_EQ(LayersOf(im), want);
    ASSERT_EQ(im.frame.messages.size(), 1u) << Messages(im);
    EXPECT_EQ(im.frame.messages[0].rfind("Message: 4 objects lie on layers or in elements that the drawing keeps "
                                         "hidden",
                                         0),
              0u)
        << im.frame.messages[0];
    if (!HaveTool(Tool::Rsvg))
        return;
    Imported drawn;
    drawn.Run(Convert(Tool::Rsvg, svg, "pdf"));
    EXPECT_EQ(LayersOf(drawn), want);
    EXPECT_NEAR(CutLength(drawn.doc), CutLength(im.doc), 0.01 * CutLength(im.doc));
}

// A shape that the clip paths of the groups around it hide wholly is left out, and the user is told
// its colour and length; one they hide only in part is cut whole, as clips are not applied. The
// shape a clip path is made of is never cut, also when the clip path clones it (Illustrator's
// clipping rectangles). A clip lies in the coordinates of the element that names it, its own
// transform included, moved by the clip path's transform and not by the groups around the clip
// path's definition: rsvg-convert's PDF leaves out the same shapes.
TEST(SvgClips, AShapeTheClipsAroundItHideWhollyIsLeftOutAndTold)
{
    const std::string svg = Svg(
        kSize,
        "<defs><rect id='frame' x='0' y='0' width='100' height='100'/></defs>"
        "<clipPath id='left'><use xlink:href='#frame'/></clipPath>"
        "<clipPath id='right'><rect x='100' y='0' width='100' height='100'/></clipPath>"
        "<clipPath id='top' transform='translate(0 -50)'><rect x='0' y='0' width='200' height='100'/></clipPath>"
        "<g transform='translate(500 500)'><clipPath id='moved'><rect x='0' y='0' width='50' height='50'/>"
        "</clipPath></g>"
        "<clipPath id='box' clipPathUnits='objectBoundingBox'><rect x='0' y='0' width='0.5' height='0.5'/></clipPath>"
        "<clipPath id='empty'></clipPath>"
        // Inside both clips, whose boxes do not meet: hidden.
        "<g clip-path='url(#left)'><g clip-path='url(#right)'>"
        "<rect x='110' y='10' width='40' height='40' fill='#00a000'/></g></g>"
        // In the left clip and partly outside it: cut whole.
        "<g clip-path='url(#left)'><rect x='10' y='10' width='120' height='30' fill='#e30613'/></g>"
        // The group's transform moves its clip with its shapes: inside, cut.
        "<g transform='translate(-100 0)' clip-path='url(#right)'>"
        "<circle cx='150' cy='50' r='10' fill='#1d1d1b'/></g>"
        // The same with the transform written after the clip: outside, hidden.
        "<g clip-path='url(#right)' transform='translate(100 0)'>"
        "<rect x='10' y='60' width='20' height='20' fill='#009fe3'/></g>"
        // The clip path's own transform moves its box above the page's lower half: hidden.
        "<rect x='10' y='70' width='20' height='20' fill='#ffcc00' clip-path='url(#top)'/>"
        // The group around a clip path's definition does not move it: cut.
        "<rect x='30' y='30' width='10' height='10' fill='#009fe3' clip-path='url(#moved)'/>"
        // A box in the shape's own units is not told here: cut.
        "<rect x='160' y='70' width='20' height='20' fill='#009fe3' clip-path='url(#box)'/>"
        // A clip path of nothing hides everything.
        "<rect x='40' y='70' width='10' height='10' fill='#00a000' clip-path='url(#empty)'/>"
        // A clip path that is not there takes nothing away.
        "<rect x='180' y='10' width='10' height='10' fill='#e30613' clip-path='url(#missing)'/>");
    const Layers want = {{kRed, true}, {kRed, true}, {kDark, true}, {kBlue, true}, {kBlue, true}};
    Imported im;
    OpenAny(im, WriteTemp("clipped.svg", svg));
    EXPECT_EQ(LayersOf(im), want);
    ASSERT_EQ(im.frame.messages.size(), 1u) << Messages(im);
    EXPECT_EQ(im.frame.messages[0], "Message: 4 objects lie wholly outside the clipping paths that frame them, where "
                                    "no viewer shows them; they were left out (#00a000 200.0 mm; #009fe3 80.0 mm; "
                                    "#ffcc00 80.0 mm).");
    if (!HaveTool(Tool::Rsvg))
        return;
    Imported drawn;
    drawn.Run(Convert(Tool::Rsvg, svg, "pdf"));
    // Its PDF cuts the shapes hidden in part only as far as the clip shows them; the layers are
    // the same.
    std::multiset<uint32_t> theirs, ours;
    for (const auto& l : LayersOf(drawn))
        theirs.insert(l.first);
    for (const auto& l : want)
        ours.insert(l.first);
    EXPECT_EQ(theirs, ours);
}

// Clip groups as a drawing program nests them around artwork: a shape they hide wholly is left out
// of the SVG as cairo leaves it out of the versions it writes (Inkscape's EPS and PS, rsvg-convert's,
// and Ghostscript's and pstoedit's of them). Inkscape's PDF keeps it under its clips, and a PDF's
// clips are not applied: that version cuts it whole and says the clips were not applied.
TEST(SvgClips, NestedClipGroupsCutAsEveryOtherVersion)
{
    if (!Have("inkscape") || !Have("rsvg-convert") || !Have("gs"))
        GTEST_SKIP() << "Inkscape, rsvg-convert or Ghostscript is not installed";
    const std::string svg = Svg(
        kSize, "<clipPath id='page'><rect x='0' y='0' width='200' height='100'/></clipPath>"
               "<clipPath id='panel'><rect x='10' y='10' width='80' height='80'/></clipPath>"
               "<clipPath id='badge'><circle cx='150' cy='50' r='40'/></clipPath>"
               "<g clip-path='url(#page)'><g clip-path='url(#panel)'>"
               "<rect x='20' y='20' width='60' height='60' fill='#e30613'/>"
               "<g clip-path='url(#badge)'><rect x='30' y='30' width='40' height='40' fill='#009fe3'/></g></g>"
               "<g clip-path='url(#badge)'><circle cx='150' cy='50' r='30' fill='#1d1d1b'/></g></g>");
    const std::string path = WriteSvg("nested-clips", svg);
    Imported im;
    OpenAny(im, path);
    const LayerMm reference = LayersMm(im.doc);
    EXPECT_EQ(reference.count(kBlue), 0u) << Describe(reference);
    EXPECT_NEAR(TotalMm(reference), 240 + 60 * M_PI, 0.5);
    const Versions versions = ConvertAll({path})[0];
    ASSERT_FALSE(versions.empty());
    for (const auto& [name, file] : versions) {
        SCOPED_TRACE(name);
        Imported v;
        OpenAny(v, file);
        LayerMm layers = VersionLayersMm(name, v.doc);
        bool told = false;
        for (const std::string& m : v.frame.messages)
            told = told || m.find("outside a clipping path of the file") != std::string::npos;
        if (told)
            layers.erase(kBlue);
        EXPECT_TRUE(UnexplainedDifferences(reference, layers, v.frame.messages, name.find("hpgl") != std::string::npos)
                        .empty())
            << "SVG: " << Describe(reference) << "\n" << name << ": " << Describe(LayersMm(v.doc));
    }
}

// Clones whose original leaves its paints to them, as Inkscape's tiled clones of an unset original
// and hand-written symbols do: each takes the paint its use element gives it (by a class, its
// style, its own attributes or the group around it), as rsvg-convert's and Inkscape's PDFs of the
// drawing show them; a clone of an original that paints itself keeps the original's paints.
TEST(SvgClones, AnOriginalLeftUnpaintedTakesThePaintsOfEachUse)
{
    const std::string svg =
        "<?xml version='1.0' encoding='UTF-8'?>\n"
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
        "width='600mm' height='300mm' viewBox='0 0 600 300'>\n"
        "<style>.let { fill:none; stroke:#1d1d1b; stroke-width:2 } .red { fill:#e30613 }</style>\n"
        "<defs><path id='L' d='M0 0 h50 v100 h50 v20 h-100 z'/>"
        "<path id='P' d='M0 0 h60 v60 h-60 z' style='fill:#009fe3'/></defs>\n"
        "<use xlink:href='#L' transform='translate(10,10)' class='let'/>\n"
        "<use xlink:href='#L' transform='translate(130,10)' style='fill:none;stroke:#009fe3'/>\n"
        "<use xlink:href='#L' transform='translate(250,10)' fill='none' stroke='#e30613'/>\n"
        "<g class='let' transform='translate(370,10)'><use xlink:href='#L'/></g>\n"
        "<use xlink:href='#L' transform='translate(490,10)' class='red'/>\n"
        "<use xlink:href='#L' transform='translate(10,150)'/>\n"
        "<use xlink:href='#P' transform='translate(130,150)' class='let'/>\n"
        "</svg>\n";
    const uint32_t kBlack = Colour(0, 0, 0);
    const Layers want = {{kDark, false}, {kBlue, false}, {kRed, false}, {kDark, false},
                         {kRed, true},   {kBlack, true}, {kBlue, true}};
    Imported im;
    OpenAny(im, WriteTemp("clones.svg", svg));
    EXPECT_EQ(LayersOf(im), want);
    // The filled original's clone is also outlined in the use's colour: the SVG cuts it once, as
    // its fill, and says which outline it left out; the PDFs cut that outline too.
    ASSERT_EQ(im.frame.messages.size(), 1u) << Messages(im);
    EXPECT_NE(im.frame.messages[0].find("#1d1d1b outline 240.0 mm"), std::string::npos) << im.frame.messages[0];
    Layers outlined = want;
    outlined.insert({kDark, false});
    for (Tool tool : {Tool::Rsvg, Tool::Inkscape}) {
        if (!HaveTool(tool))
            continue;
        SCOPED_TRACE(ToolName(tool));
        Imported drawn;
        drawn.Run(Convert(tool, svg, "pdf"));
        EXPECT_EQ(LayersOf(drawn), outlined);
        EXPECT_NEAR(CutLength(drawn.doc), CutLength(im.doc) + 240 * 72 / 25.4, 0.01 * CutLength(im.doc));
    }
}

// An svg element inside the drawing, as drawings put together from others hold them: what it holds
// is placed at its x and y and fitted from its view box into its width and height, and its paints
// hold inside it only. It opens as rsvg-convert's PDF of it.
TEST(SvgViewports, AnInnerSvgPlacesAndScalesWhatItHolds)
{
    const std::string svg =
        "<?xml version='1.0' encoding='UTF-8'?>\n"
        "<svg xmlns='http://www.w3.org/2000/svg' " + kSize + ">\n"
        "<rect x='10' y='10' width='20' height='20' fill='#e30613'/>\n"
        "<svg x='100' y='50' width='80' height='40' viewBox='0 0 8 4' fill='#009fe3'>"
        "<rect x='0' y='0' width='8' height='4'/><circle cx='2' cy='2' r='1' fill='#1d1d1b'/></svg>\n"
        "<rect x='40' y='10' width='20' height='20'/>\n"
        "</svg>\n";
    const Layers want = {{kRed, true}, {kBlue, true}, {kDark, true}, {Colour(0, 0, 0), true}};
    Imported im;
    OpenAny(im, WriteTemp("inner.svg", svg));
    EXPECT_EQ(LayersOf(im), want);
    EXPECT_NEAR(CutLength(im.doc), (80 + 80 + 240 + 20 * M_PI) * 72 / 25.4, 1);
    ExpectSizeMm(im, 170, 80);
    if (!HaveTool(Tool::Rsvg))
        return;
    Imported drawn;
    drawn.Run(Convert(Tool::Rsvg, svg, "pdf"));
    EXPECT_EQ(LayersOf(drawn), want);
    EXPECT_NEAR(CutLength(drawn.doc), CutLength(im.doc), 0.01 * CutLength(im.doc));
    ExpectSizeMm(drawn, 170, 80);
}

namespace {

// What differs between the SVG's layers and those of rsvg-convert's PDF of it, that neither's
// messages account for; empty when the SVG opens as rsvg-convert draws it.
std::vector<std::string> DifferencesFromRsvg(const Imported& svg, const std::string& text)
{
    Imported drawn;
    drawn.Run(Convert(Tool::Rsvg, text, "pdf"));
    std::vector<std::string> said = svg.frame.messages;
    said.insert(said.end(), drawn.frame.messages.begin(), drawn.frame.messages.end());
    std::vector<std::string> out = UnexplainedDifferences(LayersMm(drawn.doc), LayersMm(svg.doc), said);
    if (!out.empty())
        out.push_back("rsvg-convert's PDF: " + Describe(LayersMm(drawn.doc)) + "; the SVG: " +
                      Describe(LayersMm(svg.doc)) + "; said: " + ::testing::PrintToString(said));
    return out;
}

// A rule per class, as the leading drawing program writes one for each style of its drawing.
std::string ManyClasses(int count, std::string* shapes)
{
    std::string rules;
    for (int i = 0; i < count; ++i) {
        char rule[96];
        std::snprintf(rule, sizeof rule, ".st%d{fill:#%02X%02X%02X;}\n", i, 0x20 + i % 200, 0x40, i < 256 ? 0x10 : 0xC0);
        rules += rule;
        char shape[128];
        std::snprintf(shape, sizeof shape, "<rect class='st%d' x='%d' y='%d' width='4' height='4'/>\n", i,
                      2 + (i % 30) * 6, 2 + (i / 30) * 6);
        *shapes += shape;
    }
    return rules;
}

}

// Style sheets as the leading drawing program writes its internal CSS, and what its users do to
// them: a rule gives what it names and leaves the rest as the element has it (a shape outlined by
// its class keeps its black fill, one rule may fill and outline, a fill may name a gradient), rules
// past the 255th and those of a style element after the shapes are read, a blank before the colon
// does not hide a declaration, and a shape wholly transparent is left out and counted. Each opens
// as rsvg-convert's PDF of it: the layers the SVG cuts, the outlines it names and what it says it
// hides account for every difference.
TEST(SvgStyleSheets, RulesAsTheLeadingProgramWritesThemOpenAsRsvgDrawsThem)
{
    const uint32_t kBlack = Colour(0, 0, 0), kGreen = Colour(0x3a, 0xaa, 0x35);
    struct Case {
        const char* name;
        std::string body;
        Layers want;
        std::string said;       // a message that says this, or none ("")
    };
    std::string classShapes;
    const std::string classRules = ManyClasses(300, &classShapes);
    Layers classLayers;
    for (int i = 0; i < 300; ++i)
        classLayers.insert({Colour(0x20 + i % 200, 0x40, i < 256 ? 0x10 : 0xC0), true});
    const std::string outlinedSquares = "<rect x='10' y='10' width='50' height='50' class='st0'/>"
                                        "<rect x='70' y='10' width='50' height='50' class='st1'/>"
                                        "<path d='M130 10 h50 v50 h-50 Z' class='st2'/>";
    const Case cases[] = {
        {"a class that only outlines",
         "<style type='text/css'>.st0{stroke:#E30613;stroke-miterlimit:10;} .st1{fill:#009FE3;} "
         ".st2{stroke:#1D1D1B;stroke-width:3;stroke-miterlimit:10;}</style>" + outlinedSquares,
         {{kBlack, true}, {kBlack, true}, {kBlue, true}},
         "2 shapes are filled in one colour and outlined in another"},
        {"the same paints as attributes",
         "<rect x='10' y='10' width='50' height='50' stroke='#E30613'/>"
         "<rect x='70' y='10' width='50' height='50' fill='#009FE3'/>"
         "<path d='M130 10 h50 v50 h-50 Z' stroke='#1D1D1B' stroke-width='3'/>",
         {{kBlack, true}, {kBlack, true}, {kBlue, true}},
         "2 shapes are filled in one colour and outlined in another"},
        {"fill and outline in one rule",
         "<style>.a{fill:#3aaa35;stroke:#e30613;stroke-width:2}</style>"
         "<rect class='a' x='10' y='10' width='50' height='50'/>",
         {{kGreen, true}}, "(#e30613 outline 200.0 mm)"},
        {"a rule outweighs the attribute before its class",
         "<style>.a{fill:#e30613}</style><rect fill='#009fe3' class='a' x='10' y='10' width='50' height='50'/>"
         "<rect class='a' fill='#009fe3' x='70' y='10' width='50' height='50'/>"
         "<rect class='a' style='fill:#009fe3' x='130' y='10' width='50' height='50'/>",
         {{kRed, true}, {kRed, true}, {kBlue, true}}, ""},
        {"a gradient by class",
         "<style>.st3{fill:url(#g1)}</style><defs><linearGradient id='g1'><stop offset='0' stop-color='#e30613'/>"
         "<stop offset='1' stop-color='#009fe3'/></linearGradient></defs>"
         "<rect class='st3' x='10' y='10' width='50' height='50'/>",
         {{kRed, true}}, ""},
        {"more than 255 classes", "<style>" + classRules + "</style>" + classShapes, classLayers, ""},
        {"a style element after the shapes",
         "<rect class='a' x='10' y='10' width='50' height='50'/><style>.a{fill:#e30613}</style>", {{kRed, true}}, ""},
        {"a blank before the colon",
         "<style>.a{fill :#e30613} .b{ fill : #009fe3 !important }</style>"
         "<rect class='a' x='10' y='10' width='50' height='50'/><rect class='b' x='70' y='10' width='50' height='50'/>",
         {{kRed, true}, {kBlue, true}}, ""},
        {"shapes wholly transparent",
         "<style>.z{opacity:0}</style><rect x='10' y='10' width='20' height='20' fill='#e30613'/>"
         "<rect x='40' y='10' width='20' height='20' fill='#009fe3' opacity='0'/>"
         "<rect x='70' y='10' width='20' height='20' fill='#009fe3' style='opacity:0'/>"
         "<rect class='z' x='100' y='10' width='20' height='20' fill='#009fe3'/>"
         "<g opacity='0'><rect x='130' y='10' width='20' height='20' fill='#009fe3' opacity='1'/></g>"
         "<rect x='160' y='10' width='20' height='20' fill='#009fe3' fill-opacity='0'/>"
         "<rect x='10' y='50' width='20' height='20' fill='#009fe3' fill-opacity='0' stroke='#1d1d1b'/>"
         "<rect x='40' y='50' width='20' height='20' fill='#e30613' opacity='0' style='opacity:1'/>",
         {{kRed, true}, {kDark, false}, {kRed, true}},
         "5 objects lie on layers or in elements that the drawing keeps hidden, where no viewer shows them; they "
         "were left out (#009fe3 400.0 mm)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string svg = Svg(kSize, c.body);
        Imported im;
        OpenAny(im, WriteTemp("sheet.svg", svg));
        EXPECT_EQ(LayersOf(im), c.want);
        if (c.said.empty()) {
            EXPECT_TRUE(im.frame.messages.empty()) << Messages(im);
        } else {
            EXPECT_EQ(im.frame.messages.size(), 1u) << Messages(im);
            EXPECT_NE(Messages(im).find(c.said), std::string::npos) << Messages(im);
        }
        if (HaveTool(Tool::Rsvg))
            EXPECT_TRUE(DifferencesFromRsvg(im, svg).empty()) << ::testing::PrintToString(DifferencesFromRsvg(im, svg));
    }
}

// A clip path made of letters: what it clips is cut whole, as no clip is applied, and the user is
// told; it is not taken for a clip of nothing that hides everything. A clip that uses a text, or
// holds a shape beside its text, is not applied either. rsvg-convert's PDF cuts the shapes whole
// too (a PDF's clips are not applied) and says so.
TEST(SvgClips, AClipMadeOfTextIsNotAppliedAndTold)
{
    const std::string svg = Svg(
        kSize,
        "<defs><text id='word' x='100' y='80' font-size='30'>GO</text></defs>"
        "<clipPath id='sign'><text x='10' y='60' font-family='sans-serif' font-size='60'>SIGN</text></clipPath>"
        "<clipPath id='used'><use xlink:href='#word'/></clipPath>"
        "<clipPath id='both'><rect x='0' y='0' width='5' height='5'/><text x='150' y='90'>A</text></clipPath>"
        "<rect x='0' y='0' width='200' height='80' fill='#e30613' clip-path='url(#sign)'/>"
        "<g clip-path='url(#used)'><rect x='100' y='85' width='40' height='10' fill='#009fe3'/></g>"
        "<rect x='150' y='85' width='20' height='10' fill='#1d1d1b' clip-path='url(#both)'/>");
    const Layers want = {{kRed, true}, {kBlue, true}, {kDark, true}};
    Imported im;
    OpenAny(im, WriteTemp("text-clip.svg", svg));
    EXPECT_EQ(LayersOf(im), want);
    EXPECT_NEAR(LayersMm(im.doc).at(kRed), 560, 0.1);
    ASSERT_EQ(im.frame.messages.size(), 1u) << Messages(im);
    EXPECT_EQ(im.frame.messages[0], "Message: 3 objects lie inside clipping paths made of text, whose letters cannot "
                                    "be read here: the clips were not applied, and the objects were imported whole "
                                    "and will be cut whole (#e30613 560.0 mm; #009fe3 100.0 mm; #1d1d1b 60.0 mm).");
    if (HaveTool(Tool::Rsvg))
        EXPECT_TRUE(DifferencesFromRsvg(im, svg).empty()) << ::testing::PrintToString(DifferencesFromRsvg(im, svg));
}

// Lengths as files give them: an empty value is a length not given (the shape is drawn as without
// it), and an em without a font size is 12 units, as rsvg-convert and Inkscape draw both.
TEST(SvgLengths, EmptyValuesAndEmsWithoutAFontSizeAsViewersDrawThem)
{
    const std::string svg = Svg("width='200mm' height='200mm' viewBox='0 0 200 200'",
                                "<rect x='' y='10' width='50' height='50' fill='#e30613'/>"
                                "<circle cx='100' cy='' r='10' fill='#009fe3'/>"
                                "<rect x='10' y='80' width='10em' height='5em' fill='#1d1d1b'/>"
                                "<g font-size='150%'><rect x='10' y='150' width='5em' height='2em' fill='#e30613'/></g>");
    Imported im;
    OpenAny(im, WriteTemp("lengths.svg", svg));
    EXPECT_EQ(LayersOf(im), (Layers{{kRed, true}, {kRed, true}, {kBlue, true}, {kDark, true}}));
    EXPECT_TRUE(im.frame.messages.empty()) << Messages(im);
    const LayerMm mm = LayersMm(im.doc);
    EXPECT_NEAR(mm.at(kDark), 2 * (120 + 60), 0.1);
    EXPECT_NEAR(mm.at(kRed), 200 + 2 * (90 + 36), 0.1);
    EXPECT_NEAR(mm.at(kBlue), 20 * M_PI, 0.1);
    for (Tool tool : {Tool::Rsvg, Tool::Inkscape}) {
        if (!HaveTool(tool))
            continue;
        SCOPED_TRACE(ToolName(tool));
        Imported drawn;
        drawn.Run(Convert(tool, svg, "pdf"));
        EXPECT_TRUE(UnexplainedDifferences(LayersMm(drawn.doc), mm, {}).empty())
            << Describe(LayersMm(drawn.doc)) << "\nthe SVG: " << Describe(mm);
    }
}
