// Weed lines never cut into a shape's vinyl, whether the drawing fills the shape or only outlines
// it: drawings written as SVG (and saved by Inkscape as EPS and PDF) opened through the importers,
// lines drawn with the weed tool, the job cut to the file port. A frame around lettering (a band in
// any colour, a single outline, a panel) gets its lines between the frame and the lettering.
#include "WeedLineSupport.h"
#include "workarea/ToolModes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace sign;
using namespace weedtest;

namespace {

// An outlined O (20 x 40 mm, its outer outline and its counter) with an I beside it and a bar
// below it, as cut files are drawn: outlines only. A line across the O and the I, and one down
// through the O and the bar, each clicked once with the weed tool: the job cuts the line between
// the shapes only, never across the O's bars between its outer outline and its counter.
TEST(OutlinedLetters, AWeedLineIsCutBetweenTheLettersOnlyNeverAcrossTheirBars)
{
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 100">
  <path fill="none" stroke="#000000" d="M10 10 H30 V50 H10 Z M15 15 V45 H25 V15 Z"/>
  <rect fill="none" stroke="#000000" x="40" y="10" width="5" height="40"/>
  <rect fill="none" stroke="#000000" x="10" y="60" width="20" height="5"/>
</svg>)";
    // The same letters with the O's counter a path of its own, as a letter broken apart is written.
    const std::string apart = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 100">
  <path fill="none" stroke="#000000" d="M10 10 H30 V50 H10 Z"/>
  <path fill="none" stroke="#000000" d="M15 15 V45 H25 V15 Z"/>
  <rect fill="none" stroke="#000000" x="40" y="10" width="5" height="40"/>
  <rect fill="none" stroke="#000000" x="10" y="60" width="20" height="5"/>
</svg>)";
    struct Line {
        const char* name;
        int axis;
        double at;       // millimetres of the drawing (x for a vertical line, y for a horizontal one)
        Piece gap;       // the one piece to cut, along the line
    };
    const Line lines[] = {{"across the O and the I", 1, 30, {30, 40}}, {"down through the O and the bar", 0, 20, {50, 60}}};
    for (const std::string* drawing : {&svg, &apart})
    for (Producer producer : {Producer::Svg, Producer::InkscapeEps, Producer::InkscapePdf}) {
        const std::string file = Written(producer, *drawing);
        if (file.empty()) {
            ADD_FAILURE() << Name(producer) << ": Inkscape is needed (scripts/deps --test installs it)";
            continue;
        }
        for (bool rotate90 : {false, true})
            for (const Line& l : lines) {
                SCOPED_TRACE(std::string(Name(producer)) + ", " + l.name + (rotate90 ? ", Rotate90" : ", not Rotate90") +
                             (drawing == &apart ? ", the counter apart" : ""));
                SignDoc s(rotate90, file);
                ASSERT_TRUE(s.opened);
                const std::string plain = s.CutBytes();
                // The producer's point of the drawing: its own box stands where the SVG's does, give
                // or take the outline's width.
                const float* r = s.doc->GetRange();
                const double x0 = r[0] / kUnits - 10, top = r[3] / kUnits + 10;   // the drawing's 0,0
                const double at = l.axis == 1 ? (top - l.at) * kUnits : (x0 + l.at) * kUnits;
                s.frame.messages.clear();
                EXPECT_GT(s.doc->GetWeedlines()->DrawWeedLine(l.axis, 0, 0, at), 0);
                // The counter apart: the drawing does not say whether the O is a letter or a border
                // around a shape, so the line stays out of both readings' vinyl, and the user hears it.
                if (drawing == &apart) {
                    EXPECT_EQ(s.frame.messages.size(), 1u);
                    EXPECT_TRUE(s.Told(cWeedlines::kUnsaidPartText));
                } else {
                    EXPECT_TRUE(s.frame.messages.empty()) << s.frame.messages.front();
                }
                // In the drawing: one line, from the O to the other shape.
                std::vector<Piece> got = Pieces(*s.doc, l.axis, top);
                if (l.axis == 1)
                    for (Piece& p : got)
                        p = {p.from - x0, p.to - x0};
                EXPECT_TRUE(SamePieces(got, {l.gap}, 0.5));
                EXPECT_TRUE(OutOfTheVinyl(*s.doc, vinyl::ShapesOfSvg(svg, *s.doc)));
                // In the bytes: the job gains one run of the knife, as long as the gap (and the
                // knife's quarter-millimetre start), and nothing else.
                const std::vector<KnifeRun> added = AddedRuns(plain, s.CutBytes());
                EXPECT_EQ(added.size(), 1u) << "the weed line is cut in " << added.size() << " pieces";
                if (added.size() == 1) {
                    EXPECT_NEAR(RunSpan(added[0]), l.gap.to - l.gap.from, 0.6);
                }
            }
    }
}

// An outline holding one outline of its colour and nothing else, each a path of its own, reads as a
// letter whose counter was written apart (the ring is vinyl) or as a border around one shape (the
// shape is vinyl): no line, normal or detailed, enters either, and the user hears why nothing was
// drawn. Inside a border around two shapes the lines run as in any frame.
TEST(OutlinedLetters, AnOutlineAroundOneOutlineOfItsColourIsEnteredByNoLine)
{
    const std::string head = "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>";
    const std::string outer = "M30 20 H70 V80 H30 Z", inner = "M40 30 V70 H60 V30 Z";
    const std::string apart = head + "<path fill='none' stroke='#000000' d='" + outer + "'/><path fill='none' stroke='#000000' d='" +
                              inner + "'/></svg>";
    // The two readings, as vinyl: the letter's ring, and (each element a shape of its own) the
    // border's shape inside it.
    const std::string asLetter = head + "<path fill='none' stroke='#000000' d='" + outer + " " + inner + "'/></svg>";
    for (bool rotate90 : {false, true})
        for (int axis : {1, 0})
            for (uint64_t mode : {uint64_t(0), uint64_t(M1_DETAILED)}) {
                SCOPED_TRACE(std::string(axis == 1 ? "across" : "down") + (mode ? ", detailed" : "") +
                             (rotate90 ? ", Rotate90" : ""));
                SignDoc s(rotate90, epstest::WriteTemp("apart.svg", apart));
                ASSERT_TRUE(s.opened);
                s.doc->SetModeWord2(mode);
                const int drawn = s.doc->GetWeedlines()->DrawWeedLine(axis, 0, 0, axis == 1 ? DocY(50, 100) : DocX(50));
                s.doc->SetModeWord2(0);
                EXPECT_TRUE(OutOfTheVinyl(*s.doc, vinyl::ShapesOfSvg(asLetter, *s.doc)));
                EXPECT_TRUE(OutOfTheVinyl(*s.doc, vinyl::ShapesOfSvg(apart, *s.doc)));
                EXPECT_EQ(drawn, 0);
                EXPECT_FALSE(s.frame.messages.empty()) << "nothing drawn and nothing said";
            }
}

struct FramedCase {
    const char* name;
    std::string frame;
    const char* letters;
    std::vector<Piece> margin;   // a line across inside the frame, above or below the lettering
    std::vector<Piece> down;     // a line down inside the frame, in a gap of the lettering
    double outer[4];             // the frame's outside: x0, y0, x1, y1
    bool panel = false;          // not a frame: a panel, vinyl whole, which no line enters
};

std::vector<FramedCase> FramedCases()
{
    const Piece across = {10, 290};
    const std::vector<Piece> down = {{10, 90}};
    return {
        {"a band of its own colour", "<path fill='#6030a0' fill-rule='evenodd' d='" + kBand + "'/>", kFilled, {across}, down, {5, 5, 295, 95}},
        {"a band in the letters' colour", "<path fill='#000000' fill-rule='evenodd' d='" + kBand + "'/>", kFilled, {across}, down, {5, 5, 295, 95}},
        {"a band filled by the nonzero rule", "<path fill='#6030a0' d='" + kBand + "'/>", kFilled, {across}, down, {5, 5, 295, 95}},
        {"a band filled by the even-odd rule, its outlines turning the same way",
         "<path fill='#6030a0' fill-rule='evenodd' d='" + kBandReversedInside + "'/>", kFilled, {across}, down, {5, 5, 295, 95}},
        {"a band with rounded corners", "<path fill='#6030a0' fill-rule='evenodd' d='" + kRoundBand + "'/>", kFilled,
         {across}, down, {5, 5, 295, 95}},
        {"a stroked rectangle", "<rect fill='none' stroke='#6030a0' x='7.5' y='7.5' width='285' height='85'/>", kFilled,
         {{7.5, 292.5}}, {{7.5, 92.5}}, {7.5, 7.5, 292.5, 92.5}},
        {"a stroked rectangle in the letters' colour",
         "<rect fill='none' stroke='#000000' x='7.5' y='7.5' width='285' height='85'/>", kFilled, {{7.5, 292.5}}, {{7.5, 92.5}},
         {7.5, 7.5, 292.5, 92.5}},
        {"outlined letters in an outlined rectangle of their colour",
         "<rect fill='none' stroke='#000000' x='7.5' y='7.5' width='285' height='85'/>", kOutlined, {{7.5, 292.5}},
         {{7.5, 92.5}}, {7.5, 7.5, 292.5, 92.5}},
        {"outlined letters in a band", "<path fill='none' stroke='#000000' d='" + kBand + "'/>", kOutlined, {across}, down, {5, 5, 295, 95}},
        {"a double frame",
         "<path fill='#6030a0' fill-rule='evenodd' d='M2 2 H298 V98 H2 Z M5 5 V95 H295 V5 Z'/>\n  "
         "<path fill='#6030a0' fill-rule='evenodd' d='M7 7 H293 V93 H7 Z M10 10 V90 H290 V10 Z'/>",
         kFilled, {{5, 7}, across, {293, 295}}, {{5, 7}, {10, 90}, {93, 95}}, {2, 2, 298, 98}},
        {"a panel behind the lettering", "<rect fill='#f0e020' x='5' y='5' width='290' height='90'/>", kFilled,
         {}, {}, {5, 5, 295, 95}, true},
        // A band's two outlines turning the same way, filled by the nonzero rule, paint a panel.
        {"a panel drawn as a band's outlines turning the same way", "<path fill='#6030a0' d='" + kBandReversedInside + "'/>",
         kFilled, {}, {}, {5, 5, 295, 95}, true},
        {"a panel in the letters' colour", "<rect fill='#000000' x='5' y='5' width='290' height='90'/>", kFilled,
         {}, {}, {5, 5, 295, 95}, true},
        {"a panel behind outlined letters", "<rect fill='#f0e020' x='5' y='5' width='290' height='90'/>", kOutlined,
         {}, {}, {5, 5, 295, 95}, true},
    };
}

// Lines inside the frame above and below the lettering, and down between the words and between
// two letters: drawn, from the frame's inside to its other side, and nothing said. A line across the
// lettering runs between the frame and the letters and between the letters, never through a letter
// or (in normal mode) a counter; in detailed mode also through the empty counters. The frame drawn
// before the lettering or after it. A panel behind the lettering is no frame: it is vinyl whole,
// no line enters it, and the tool says that the artwork leaves no gap.
TEST(FramedSigns, EachKindOfFrameGetsItsLinesBetweenTheFrameAndTheLettering)
{
    for (const FramedCase& c : FramedCases())
        for (bool frameFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (frameFirst ? ", the frame drawn first" : ", the frame drawn last"));
            const std::string svg = Sign(c.frame, c.letters, frameFirst);
            SignDoc s(false, epstest::WriteTemp("framed.svg", svg));
            ASSERT_TRUE(s.opened);
            const std::vector<vinyl::Shape> shapes = vinyl::ShapesOfSvg(svg, *s.doc);
            cWeedlines* weed = s.doc->GetWeedlines();
            struct Click {
                const char* name;
                int axis;
                double at;
                std::vector<Piece> want;
            };
            const Click clicks[] = {
                {"above the lettering", 1, 17.5, c.margin},
                {"below the lettering", 1, 82.5, c.margin},
                {"between the words", 0, 167.5, c.down},
                {"between the A and the L", 0, 87.5, c.down},
            };
            for (const Click& k : clicks) {
                SCOPED_TRACE(k.name);
                toolmodes::DeleteAllWeedLines(s.doc);
                s.frame.messages.clear();
                weed->DrawWeedLine(k.axis, 0, 0, k.axis == 1 ? DocY(k.at, 100) : DocX(k.at));
                if (c.panel) {
                    EXPECT_TRUE(s.Told(cWeedlines::kNoGapText));
                } else {
                    EXPECT_TRUE(s.frame.messages.empty()) << s.frame.messages.front();
                }
                EXPECT_TRUE(SamePieces(Pieces(*s.doc, k.axis, 100), k.want, 0.02));
                EXPECT_TRUE(OutOfTheVinyl(*s.doc, shapes));
            }
            // Across the lettering, through the counters of the A and the O.
            for (uint64_t mode : {uint64_t(0), uint64_t(M1_DETAILED)}) {
                SCOPED_TRACE(mode ? "detailed" : "normal");
                toolmodes::DeleteAllWeedLines(s.doc);
                s.frame.messages.clear();
                s.doc->SetModeWord2(mode);
                weed->DrawWeedLine(1, 0, 0, DocY(47, 100));
                s.doc->SetModeWord2(0);
                const std::vector<Piece> got = Pieces(*s.doc, 1, 100);
                EXPECT_TRUE(OutOfTheVinyl(*s.doc, shapes));
                if (c.panel) {
                    EXPECT_TRUE(got.empty()) << Describe(got);
                    EXPECT_TRUE(s.Told(cWeedlines::kNoGapText));
                    continue;
                }
                EXPECT_TRUE(s.frame.messages.empty()) << s.frame.messages.front();
                auto inside = [&got](double lo, double hi) {
                    for (const Piece& p : got)
                        if (p.from > lo - 0.02 && p.to < hi + 0.02)
                            return true;
                    return false;
                };
                EXPECT_EQ(inside(65, 75), mode != 0) << "the A's counter: " << Describe(got);
                EXPECT_EQ(inside(225, 235), mode != 0) << "the O's counter: " << Describe(got);
                // From the frame to the S, and between the words.
                EXPECT_TRUE(inside(c.margin[c.margin.size() / 2].from, 20)) << Describe(got);
                EXPECT_TRUE(inside(150, 180)) << Describe(got);
            }
        }
}

// A short line asked for with the click on a shape's edge, a hair to either side of it: the piece
// drawn is the free one next to the edge, never the shape's vinyl, and where both sides are vinyl
// nothing is drawn and the user is told.
TEST(FramedSigns, AShortLineClickedOnAFramesEdgeStaysOffTheVinyl)
{
    const double edges[] = {2, 5, 7, 7.5, 10, 90, 92.5, 93, 95, 98, 290, 292.5, 293, 295, 298};
    for (bool rotate90 : {false, true})
        for (const FramedCase& c : FramedCases()) {
            SCOPED_TRACE(std::string(c.name) + (rotate90 ? ", Rotate90 1" : ", Rotate90 0"));
            const std::string svg = Sign(c.frame, c.letters);
            SignDoc s(rotate90, epstest::WriteTemp("framed.svg", svg));
            ASSERT_TRUE(s.opened);
            const std::vector<vinyl::Shape> shapes = vinyl::ShapesOfSvg(svg, *s.doc);
            for (int axis : {1, 0})
                for (double edge : edges)
                    for (double hair : {-2e-4, 0.0, 2e-4}) {
                        // Across the margin above the lettering, and down between the words.
                        const double along = axis == 1 ? DocX(edge) + hair : DocY(edge, 100) + hair;
                        if (axis == 0 && (edge < 2 || edge > 98))
                            continue;
                        SCOPED_TRACE("axis " + std::to_string(axis) + " clicked at " + std::to_string(edge) + " mm " +
                                     (hair < 0 ? "less a hair" : hair > 0 ? "and a hair" : ""));
                        toolmodes::DeleteAllWeedLines(s.doc);
                        s.frame.messages.clear();
                        s.doc->SetModeWord2(M1_SHORT);
                        const int drawn = axis == 1 ? s.doc->GetWeedlines()->DrawWeedLine(1, s.doc->DocToDeviceX(along), 0, DocY(17.5, 100))
                                                    : s.doc->GetWeedlines()->DrawWeedLine(0, 0, s.doc->DocToDeviceY(along), DocX(167.5));
                        s.doc->SetModeWord2(0);
                        EXPECT_TRUE(OutOfTheVinyl(*s.doc, shapes)) << Describe(Pieces(*s.doc, axis, 100));
                        if (drawn == 0) {
                            EXPECT_FALSE(s.frame.messages.empty()) << "nothing drawn and nothing said";
                        }
                    }
        }
}

// The same frames in Inkscape's EPS and PDF of the sign: the margin lines are drawn and nothing is
// said; a panel gets none, and the tool says why.
TEST(FramedSigns, InkscapesEpsAndPdfOfAFramedSignGetTheirMarginLines)
{
    if (!epstest::HaveTool(epstest::Tool::Inkscape))
        GTEST_SKIP() << "Inkscape is not installed";
    for (const FramedCase& c : FramedCases())
        for (Producer producer : {Producer::InkscapeEps, Producer::InkscapePdf}) {
            SCOPED_TRACE(std::string(c.name) + ", " + Name(producer));
            const std::string svg = Sign(c.frame, c.letters);
            const std::string file = Written(producer, svg);
            ASSERT_FALSE(file.empty());
            SignDoc s(false, file);
            ASSERT_TRUE(s.opened);
            // The drawing's box is the frame's, wherever the producer put its page.
            const float* r = s.doc->GetRange();
            auto docX = [&](double x) { return r[0] + (r[2] - r[0]) * (x - c.outer[0]) / (c.outer[2] - c.outer[0]); };
            auto docY = [&](double y) { return r[3] - (r[3] - r[1]) * (y - c.outer[1]) / (c.outer[3] - c.outer[1]); };
            const std::vector<vinyl::Shape> shapes = vinyl::ShapesOfSvg(svg, *s.doc);
            for (int axis : {1, 0}) {
                toolmodes::DeleteAllWeedLines(s.doc);
                s.frame.messages.clear();
                // Below the lettering, and down between the words.
                const double at = axis == 1 ? docY(82.5) : docX(167.5);
                const int drawn = s.doc->GetWeedlines()->DrawWeedLine(axis, 0, 0, at);
                if (c.panel) {
                    EXPECT_EQ(drawn, 0);
                    EXPECT_TRUE(s.Told(cWeedlines::kNoGapText));
                } else {
                    EXPECT_GT(drawn, 0);
                    EXPECT_TRUE(s.frame.messages.empty()) << s.frame.messages.front();
                }
                EXPECT_TRUE(OutOfTheVinyl(*s.doc, shapes));
            }
        }
}

} // namespace

namespace {

// "No gap" is said where the artwork truly leaves none along the line: a panel alone, or a panel
// behind the lettering (vinyl whole). Where the only gaps are holes (an O's counter, the letters
// cut out of a panel, one path with the letters its holes) a normal line says so and names the
// detailed line, which crosses them. Outlines the drawing does not
// say enough of (a letter broken apart, drawn as outlines) are entered by no line, and the user
// hears why. A short line runs between the shapes next to the click; a click on a shape's vinyl
// draws none and says so.
TEST(WeedLineMessages, NoGapIsSaidOnlyWhereTheArtworkLeavesNone)
{
    std::string knockedOut = "M5 5 H295 V95 H5 Z";
    for (const char* d : kLetters)
        knockedOut += std::string(" ") + d;
    struct Case {
        const char* name;
        std::string svg;
        uint64_t mode;
        double mouse;             // along the line, millimetres (short lines)
        const char* said;         // null: lines drawn, nothing said
    };
    const std::string panel = Sign("<rect fill='#f0e020' x='5' y='5' width='290' height='90'/>", kFilled);
    const std::string alone = "<svg xmlns='http://www.w3.org/2000/svg' width='300mm' height='100mm' viewBox='0 0 300 100'>"
                              "<rect fill='#f0e020' x='5' y='5' width='290' height='90'/></svg>";
    const std::string cutOut = "<svg xmlns='http://www.w3.org/2000/svg' width='300mm' height='100mm' viewBox='0 0 300 100'>"
                               "<path fill='#000000' fill-rule='evenodd' d='" + knockedOut + "'/></svg>";
    const std::string outlined = Sign("<rect fill='none' stroke='#000000' x='7.5' y='7.5' width='285' height='85'/>", kOutlined);
    const std::string head = "<svg xmlns='http://www.w3.org/2000/svg' width='300mm' height='100mm' viewBox='0 0 300 100'>";
    const std::string anO = head + "<path fill='none' stroke='#000000' d='M100 20 H200 V80 H100 Z M120 40 V60 H180 V40 Z'/></svg>";
    const std::string filledO = head + "<path fill='#000000' fill-rule='evenodd' d='M100 20 H200 V80 H100 Z M120 40 V60 H180 V40 Z'/></svg>";
    const std::string oApart = head + "<path fill='none' stroke='#000000' d='M100 20 H200 V80 H100 Z'/>"
                                      "<path fill='none' stroke='#000000' d='M120 40 V60 H180 V40 Z'/></svg>";
    const Case cases[] = {
        {"a panel alone", alone, 0, 0, cWeedlines::kNoGapText},
        {"a panel with the lettering cut out", cutOut, 0, 0, cWeedlines::kOnlyInsideText},
        {"a panel with the lettering cut out, detailed", cutOut, M1_DETAILED, 0, nullptr},
        {"a panel behind the lettering", panel, 0, 0, cWeedlines::kNoGapText},
        {"a panel behind the lettering, detailed", panel, M1_DETAILED, 0, cWeedlines::kNoGapText},
        {"an outlined O alone, through its counter", anO, 0, 0, cWeedlines::kOnlyInsideText},
        {"a filled O alone, through its counter", filledO, 0, 0, cWeedlines::kOnlyInsideText},
        {"an outlined O alone, detailed", anO, M1_DETAILED, 0, nullptr},
        {"an outlined O with its counter apart", oApart, 0, 0, cWeedlines::kUnsaidText},
        {"an outlined O with its counter apart, detailed", oApart, M1_DETAILED, 0, cWeedlines::kUnsaidText},
        {"short, between the S and the A", outlined, M1_SHORT, 52, nullptr},
        {"short, in the O's counter", outlined, M1_SHORT, 230, nullptr},
        {"short, on the O's bar", outlined, M1_SHORT, 220, cWeedlines::kOnArtworkText},
        {"short, on the stem of the L", panel, M1_SHORT, 95, cWeedlines::kOnArtworkText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignDoc s(false, epstest::WriteTemp("sign.svg", c.svg));
        ASSERT_TRUE(s.opened);
        s.frame.messages.clear();
        s.doc->SetModeWord2(c.mode);
        const int drawn = s.doc->GetWeedlines()->DrawWeedLine(1, double(s.PixelX(DocX(c.mouse))), 0, DocY(47, 100));
        s.doc->SetModeWord2(0);
        if (c.said) {
            EXPECT_EQ(drawn, 0);
            ASSERT_EQ(s.frame.messages.size(), 1u);
            EXPECT_NE(s.frame.messages[0].find(c.said), std::string::npos) << s.frame.messages[0];
        } else {
            EXPECT_GT(drawn, 0);
            EXPECT_TRUE(s.frame.messages.empty()) << s.frame.messages.front();
            EXPECT_TRUE(OutOfTheVinyl(*s.doc, vinyl::ShapesOfSvg(c.svg, *s.doc)));
        }
    }
}

} // namespace

namespace {

// The lettering of kLetters moved down by dy millimetres.
std::string LettersAt(double dy, const char* paint)
{
    std::ostringstream s;
    s << "<g transform='translate(0 " << dy << ")'>\n";
    for (const char* d : kLetters) {
        const bool counter = std::string(d).find(" M") != std::string::npos;
        s << "  <path " << paint << (counter ? " fill-rule='evenodd'" : "") << " d='" << d << "'/>\n";
    }
    s << "</g>\n";
    return s.str();
}

// The heights (millimetres of the drawing, downward) of the weed lines, one each.
std::vector<double> LineHeights(const cDocument& d, double height)
{
    std::vector<double> v;
    for (const PathObject* o = d.GetWeedLineList(); o; o = o->nextObject)
        if (o->firstNode) {
            const double y = height - o->firstNode->end[1] / kUnits;
            if (v.empty() || std::fabs(v.back() - y) > 1e-3)
                v.push_back(y);
        }
    std::sort(v.begin(), v.end());
    return v;
}

// Automatic weed lines on a framed banner: one line through the middle of each row of lettering,
// run between the frame and the letters; the frame gets no line of its own. Between the rows,
// one line runs the frame's width. A panel behind the banner is vinyl whole: no line at all.
TEST(FramedSigns, AutomaticLinesGiveEachRowOfLetteringOneLine)
{
    struct Frame {
        const char* name;
        std::string element;   // for a drawing 300 x 170 mm
        bool panel = false;
    };
    const Frame frames[] = {
        {"a band of its own colour", "<path fill='#6030a0' fill-rule='evenodd' d='M5 5 H295 V165 H5 Z M10 10 V160 H290 V10 Z'/>"},
        {"a band in the letters' colour", "<path fill='#000000' fill-rule='evenodd' d='M5 5 H295 V165 H5 Z M10 10 V160 H290 V10 Z'/>"},
        {"a stroked rectangle", "<rect fill='none' stroke='#000000' x='7.5' y='7.5' width='285' height='155'/>"},
        {"a panel behind", "<rect fill='#f0e020' x='5' y='5' width='290' height='160'/>", true},
    };
    struct Rows {
        const char* name;
        std::vector<double> shifts;   // each row of lettering, moved down from 25..75
        std::vector<double> middles;  // where their lines go
        double between;               // where a line between the rows goes, 0 for none
    };
    const Rows rows[] = {
        {"one row, high in the frame", {0}, {50}, 0},
        {"two rows", {0, 70}, {50, 120}, 85},
    };
    for (const Frame& f : frames)
        for (const Rows& r : rows)
            for (const char* paint : {kFilled, kOutlined}) {
                SCOPED_TRACE(std::string(f.name) + ", " + r.name + ", " + paint);
                std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='300mm' height='170mm' viewBox='0 0 300 170'>\n" +
                                  f.element + "\n";
                for (double dy : r.shifts)
                    svg += LettersAt(dy, paint);
                svg += "</svg>";
                SignDoc s(false, epstest::WriteTemp("banner.svg", svg));
                ASSERT_TRUE(s.opened);
                const std::vector<vinyl::Shape> shapes = vinyl::ShapesOfSvg(svg, *s.doc);
                s.doc->GetWeedlines()->AutoWeedLines(0, 0);
                const std::vector<double> got = LineHeights(*s.doc, 170);
                if (f.panel) {
                    EXPECT_TRUE(got.empty()) << "lines at " << ::testing::PrintToString(got);
                    s.doc->GetWeedlines()->AutoWeedLinesAlt(0, 0);
                    EXPECT_TRUE(LineHeights(*s.doc, 170).empty()) << "between the rows";
                    continue;
                }
                ASSERT_EQ(got.size(), r.middles.size()) << "lines at " << ::testing::PrintToString(got);
                for (size_t i = 0; i < got.size(); ++i)
                    EXPECT_NEAR(got[i], r.middles[i], 0.5) << "line " << i;
                EXPECT_TRUE(OutOfTheVinyl(*s.doc, shapes));
                // Again: nothing more.
                s.doc->GetWeedlines()->AutoWeedLines(0, 0);
                EXPECT_EQ(LineHeights(*s.doc, 170).size(), r.middles.size());
                if (r.between > 0) {
                    toolmodes::DeleteAllWeedLines(s.doc);
                    s.doc->GetWeedlines()->AutoWeedLinesAlt(0, 0);
                    const std::vector<double> alt = LineHeights(*s.doc, 170);
                    EXPECT_TRUE(std::any_of(alt.begin(), alt.end(), [&](double y) { return std::fabs(y - r.between) < 0.5; }))
                        << "between the rows: " << ::testing::PrintToString(alt);
                    EXPECT_TRUE(OutOfTheVinyl(*s.doc, shapes));
                }
            }
}

} // namespace

namespace {

// Which outlines belong to one shape is kept in the program's own file: a sign of outlined letters
// in an outlined rectangle of their colour, saved and opened in a new program, gets the same lines
// between the frame and the lettering, and none across a bar.
TEST(FramedSigns, ASavedAndReopenedSignGetsTheSameLines)
{
    const std::string svg = Sign("<rect fill='none' stroke='#000000' x='7.5' y='7.5' width='285' height='85'/>", kOutlined);
    const wxString dir = testenv::MakeTempDir("orvane-weed");
    std::vector<std::vector<Piece>> first;
    {
        SignDoc s(false, epstest::WriteTemp("framed.svg", svg));
        ASSERT_TRUE(s.opened);
        for (int axis : {1, 0}) {
            toolmodes::DeleteAllWeedLines(s.doc);
            s.doc->GetWeedlines()->DrawWeedLine(axis, 0, 0, axis == 1 ? DocY(17.5, 100) : DocX(167.5));
            first.push_back(Pieces(*s.doc, axis, 100));
        }
        toolmodes::DeleteAllWeedLines(s.doc);
        ASSERT_TRUE(s.SaveAs(dir + "/framed.ov"));
    }
    SignDoc again(cutjob::Fixture::OnDisk{}, dir + "/framed.ov");
    ASSERT_TRUE(again.opened);
    for (int axis : {1, 0}) {
        toolmodes::DeleteAllWeedLines(again.doc);
        again.frame.messages.clear();
        again.doc->GetWeedlines()->DrawWeedLine(axis, 0, 0, axis == 1 ? DocY(17.5, 100) : DocX(167.5));
        EXPECT_TRUE(again.frame.messages.empty()) << again.frame.messages.front();
        EXPECT_TRUE(SamePieces(Pieces(*again.doc, axis, 100), first[size_t(axis == 1 ? 0 : 1)], 0.01));
    }
    EXPECT_TRUE(SamePieces(first[0], {{7.5, 292.5}}, 0.02));
}

} // namespace

namespace {

// The outlined O and I, alone and inside an outlined frame on the drawing's edge, as every
// program here writes them (Inkscape, rsvg-convert and Ghostscript's eps2write): a line across the
// O and the I and one through the frame's margin are drawn, none enters a shape's vinyl, and none
// is shorter than a cutter's step (a float's rounding between the drawing's edge and the frame on
// it).
TEST(OutlinedLetters, EveryProducersDrawingGetsItsLinesAndNoneOfNoLength)
{
    const std::string letters = "<path fill='none' stroke='#000000' d='M10 10 H30 V50 H10 Z M15 15 V45 H25 V15 Z'/>"
                                "<rect fill='none' stroke='#000000' x='40' y='10' width='5' height='40'/>";
    const std::string head = "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>";
    const std::string drawings[] = {head + letters + "</svg>",
                                    head + "<rect fill='none' stroke='#000000' x='2' y='2' width='96' height='96'/>" +
                                        letters + "</svg>"};
    for (epstest::Tool tool : {epstest::Tool::Inkscape, epstest::Tool::Rsvg, epstest::Tool::Ghostscript})
        for (const char* format : {"eps", "pdf"})
            for (const std::string& svg : drawings) {
                const bool framed = &svg != &drawings[0];
                if (tool == epstest::Tool::Ghostscript && std::string(format) == "pdf")
                    continue;
                SCOPED_TRACE(std::string(epstest::ToolName(tool)) + " " + format + (framed ? ", framed" : ""));
                if (!epstest::HaveTool(tool)) {
                    ADD_FAILURE() << "the program is needed (scripts/deps --test installs it)";
                    continue;
                }
                const std::string file = epstest::Convert(tool, svg, format);
                ASSERT_FALSE(file.empty());
                SignDoc s(false, file);
                ASSERT_TRUE(s.opened);
                const std::vector<vinyl::Shape> shapes = vinyl::ShapesOfSvg(svg, *s.doc);
                const float* r = s.doc->GetRange();
                // Across the letters, and (framed) across the frame below them.
                for (double at : framed ? std::vector<double>{0.7, 0.2} : std::vector<double>{0.5}) {
                    toolmodes::DeleteAllWeedLines(s.doc);
                    s.frame.messages.clear();
                    EXPECT_GT(s.doc->GetWeedlines()->DrawWeedLine(1, 0, 0, r[3] - (r[3] - r[1]) * (framed ? 1 - at : at)), 0);
                    EXPECT_TRUE(s.frame.messages.empty()) << s.frame.messages.front();
                    EXPECT_TRUE(OutOfTheVinyl(*s.doc, shapes));
                    for (const Piece& p : Pieces(*s.doc, 1, 100))
                        EXPECT_GT(p.to - p.from, 1.0 / 40) << "a line of " << p.to - p.from << " mm";
                }
            }
}

} // namespace

namespace {

// Letters filled in one colour and outlined in another, as the SVG writes them and as Inkscape's
// EPS and PDF write them (a fill and a stroke of the same outlines, two paths): each letter's
// counters are its own, never held by the other painting's outline, so detailed lines cross the
// empty counters of the A and the O in every file, and normal lines pass over them.
TEST(FilledAndOutlinedLetters, CountersStayTheLettersOwnInEveryProducersFile)
{
    const std::string svg = Sign("", "fill='#c00000' stroke='#000000'");
    for (Producer producer : {Producer::Svg, Producer::InkscapeEps, Producer::InkscapePdf}) {
        SCOPED_TRACE(Name(producer));
        const std::string file = Written(producer, svg);
        if (file.empty()) {
            ADD_FAILURE() << "Inkscape is needed (scripts/deps --test installs it)";
            continue;
        }
        SignDoc s(false, file);
        ASSERT_TRUE(s.opened);
        // The lettering's box is the one of the SVG, wherever the producer put its page.
        const float* r = s.doc->GetRange();
        auto mm = [&](double x) { return 20 + (x - r[0]) / (r[2] - r[0]) * 260; };
        for (uint64_t mode : {uint64_t(0), uint64_t(M1_DETAILED)}) {
            SCOPED_TRACE(mode ? "detailed" : "normal");
            toolmodes::DeleteAllWeedLines(s.doc);
            s.doc->SetModeWord2(mode);
            EXPECT_GT(s.doc->GetWeedlines()->DrawWeedLine(1, 0, 0, r[3] - (r[3] - r[1]) * 22 / 50), 0);
            s.doc->SetModeWord2(0);
            std::vector<Piece> got;
            for (const Piece& p : Pieces(*s.doc, 1, 0))
                got.push_back({mm(p.from * kUnits), mm(p.to * kUnits)});
            auto crosses = [&got](double lo, double hi) {
                return std::any_of(got.begin(), got.end(), [&](const Piece& p) {
                    return std::fabs(p.from - lo) < 0.1 && std::fabs(p.to - hi) < 0.1;
                });
            };
            EXPECT_EQ(crosses(65, 75), mode != 0) << "the A's counter: " << Describe(got);
            EXPECT_EQ(crosses(225, 235), mode != 0) << "the O's counter: " << Describe(got);
            EXPECT_TRUE(crosses(150, 180)) << "between the words: " << Describe(got);
        }
    }
}

} // namespace

namespace {

// A cut file in HP-GL keeps no record of which outlines were painted together, nor of what was
// filled: pstoedit's HP-GL (its own driver, a pen for each colour) and the plot library's HP-GL/2 of
// Inkscape's EPS of the sign. The weed tool swept across the drawing every 3 mm, both ways, in
// normal, detailed and short mode: no line enters a shape's vinyl as the SVG draws it. Every sign
// gets its lines between the letters; inside a frame, which the file cannot tell from a panel with
// the lettering cut out of it, no line is drawn and the user is told that the file does not say
// which side of the outlines is vinyl.
struct HpglSign {
    const char* name;
    std::string svg;
    std::vector<Piece> above;   // a line across above the lettering (at 17.5 mm): its pieces
    std::vector<Piece> gap;     // a line down between the words (at 167.5 mm): its pieces
    bool framed = false;        // the lines inside the frame are refused: the file does not say
};

std::vector<HpglSign> HpglSigns()
{
    const std::string alone = Sign("", kOutlined);
    return {
        {"outlined letters in an outlined frame of their colour",
         Sign("<rect fill='none' stroke='#000000' x='7.5' y='7.5' width='285' height='85'/>", kOutlined), {}, {}, true},
        {"outlined letters in an outlined band of their colour", Sign("<path fill='none' stroke='#000000' d='" + kBand + "'/>", kOutlined),
         {}, {}, true},
        {"outlined letters", alone, {}, {{25, 75}}},
        {"filled letters", Sign("", kFilled), {}, {{25, 75}}},
        {"filled letters in a band of their colour", Sign("<path fill='#000000' fill-rule='evenodd' d='" + kBand + "'/>", kFilled),
         {}, {}, true},
        {"filled letters in a band of its own colour", Sign("<path fill='#6030a0' fill-rule='evenodd' d='" + kBand + "'/>", kFilled),
         {}, {}, true},
        {"a panel with the lettering cut out of it", "<svg xmlns='http://www.w3.org/2000/svg' width='300mm' height='100mm' "
         "viewBox='0 0 300 100'><path fill='#000000' fill-rule='evenodd' d='M5 5 H295 V95 H5 Z " + std::string(kLetters[0]) +
         " " + kLetters[1] + " " + kLetters[2] + " " + kLetters[3] + " " + kLetters[4] + " " + kLetters[5] + " " + kLetters[6] +
         "'/></svg>", {}, {}, true},
    };
}

// Pieces of the weed lines drawn since `skip`, along the axis, in millimetres of the SVG drawing,
// the version's own points taken to the drawing by its box (ref: the drawing's box in millimetres).
std::vector<Piece> PiecesInDrawing(const cDocument& d, int axis, size_t skip, const double ref[4])
{
    const float* r = d.GetRange();
    std::vector<Piece> v;
    size_t k = 0;
    for (const PathObject* o = d.GetWeedLineList(); o; o = o->nextObject, ++k) {
        if (k < skip || !o->firstNode || !o->firstNode->prev)
            continue;
        auto mm = [&](double p) {
            return axis == 1 ? ref[0] + (p - r[0]) / (r[2] - r[0]) * (ref[2] - ref[0])
                             : ref[3] - (p - r[1]) / (r[3] - r[1]) * (ref[3] - ref[1]);
        };
        const int a = axis == 1 ? 0 : 1;
        const double x = mm(o->firstNode->prev->end[a]), y = mm(o->firstNode->end[a]);
        v.push_back({std::min(x, y), std::max(x, y)});
    }
    std::sort(v.begin(), v.end(), [](const Piece& p, const Piece& q) { return p.from < q.from; });
    return v;
}

size_t WeedLineCount(const cDocument& d)
{
    size_t n = 0;
    for (const PathObject* o = d.GetWeedLineList(); o; o = o->nextObject)
        ++n;
    return n;
}

TEST(HpglCutFiles, WeedLinesStayOutOfTheVinylAndFramesGetTheirLines)
{
    if (!epstest::HaveTool(epstest::Tool::Inkscape) || !wxFileExists("/usr/bin/pstoedit")) {
        ADD_FAILURE() << "Inkscape and pstoedit are needed (scripts/deps --test installs them)";
        return;
    }
    for (const HpglSign& sign : HpglSigns()) {
        const std::string svgPath = epstest::WriteTemp("sign.svg", sign.svg);
        SignDoc ref(false, svgPath);
        ASSERT_TRUE(ref.opened);
        const std::vector<vinyl::Shape> shapes = vinyl::ShapesOfSvg(sign.svg, *ref.doc);
        ASSERT_FALSE(shapes.empty()) << sign.name;
        vinyl::Shown shown(shapes.back().first + shapes.back().count, true);
        // The drawing's box in millimetres (x0, y0 downward top, x1, y1).
        double box[4] = {1e300, 1e300, -1e300, -1e300};
        for (const vinyl::Shape& s : shapes) {
            box[0] = std::min(box[0], s.box[0]);
            box[1] = std::min(box[1], s.box[1]);
            box[2] = std::max(box[2], s.box[2]);
            box[3] = std::max(box[3], s.box[3]);
        }
        const double ref_[4] = {box[0] / kUnits, 100 - box[3] / kUnits, box[2] / kUnits, 100 - box[1] / kUnits};
        const double mmBox[4] = {ref_[0], ref_[1], ref_[2], ref_[3]};
        const std::string eps = epstest::Convert(epstest::Tool::Inkscape, sign.svg, "eps");
        ASSERT_FALSE(eps.empty());
        const std::string base = eps.substr(0, eps.size() - 4);
        struct Version {
            const char* name;
            std::string command, file;
        };
        const Version versions[] = {
            {"pstoedit -f hpgl", "pstoedit -q -f 'hpgl:-pencolors 16' '" + eps + "' '" + base + ".hpgl'", base + ".hpgl"},
            {"pstoedit -f plot-hpgl", "pstoedit -q -pagesize letter -f plot-hpgl '" + eps + "' '" + base + ".plot.hpgl'",
             base + ".plot.hpgl"},
        };
        for (const Version& version : versions) {
            ASSERT_EQ(std::system((version.command + " >/dev/null 2>&1").c_str()), 0) << version.command;
            for (bool rotate90 : {false, true}) {
                SCOPED_TRACE(std::string(sign.name) + ", " + version.name + (rotate90 ? ", Rotate90" : ", not Rotate90"));
                SignDoc s(rotate90, version.file);
                ASSERT_TRUE(s.opened);
                const float* r = s.doc->GetRange();
                const float R[4] = {ref.doc->GetRange()[0], ref.doc->GetRange()[1], ref.doc->GetRange()[2], ref.doc->GetRange()[3]};
                // The version's point for a point of the reference, axis by axis.
                auto toVersion = [&](int a, double p) { return r[a] + (p - R[a]) * (r[a + 2] - r[a]) / (R[a + 2] - R[a]); };
                auto toRef = [&](int a, double p) { return R[a] + (p - r[a]) * (R[a + 2] - R[a]) / (r[a + 2] - r[a]); };
                cWeedlines* weed = s.doc->GetWeedlines();
                int entered = 0;
                std::string first;
                for (uint64_t mode : {uint64_t(0), uint64_t(M1_DETAILED), uint64_t(M1_SHORT)})
                    for (int axis : {1, 0})
                        for (double mm = 2.37; mm < (axis == 1 ? 100 : 300); mm += 3) {
                            const int a = axis == 1 ? 1 : 0;
                            const double at = axis == 1 ? DocY(mm, 100) : DocX(mm);
                            if (at <= R[a] || at >= R[a + 2])
                                continue;
                            const size_t before = WeedLineCount(*s.doc);
                            const double mouse = toVersion(axis == 1 ? 0 : 1, axis == 1 ? DocX(52) : DocY(50, 100));
                            s.doc->SetModeWord2(mode);
                            weed->DrawWeedLine(axis, double(s.PixelX(axis == 1 ? mouse : 0)),
                                               double(s.PixelY(axis == 0 ? mouse : 0)), toVersion(a, at));
                            s.doc->SetModeWord2(0);
                            size_t k = 0;
                            for (const PathObject* o = s.doc->GetWeedLineList(); o; o = o->nextObject, ++k) {
                                if (k < before || !o->firstNode || !o->firstNode->prev)
                                    continue;
                                const vinyl::Pt pa = {toRef(0, o->firstNode->prev->end[0]), toRef(1, o->firstNode->prev->end[1])};
                                const vinyl::Pt pb = {toRef(0, o->firstNode->end[0]), toRef(1, o->firstNode->end[1])};
                                const std::string where = vinyl::EntersVinyl(shapes, shown, pa, pb, 0.25 * kUnits, 0.3 * kUnits);
                                if (!where.empty() && entered++ == 0)
                                    first = std::string(mode == 0 ? "normal" : mode == M1_DETAILED ? "detailed" : "short") +
                                            " at " + std::to_string(mm) + " mm: " + where;
                            }
                            toolmodes::DeleteAllWeedLines(s.doc);
                        }
                EXPECT_EQ(entered, 0) << "pieces into a shape's vinyl, the first " << first;
                // Above the lettering and down between the words.
                for (int axis : {1, 0}) {
                    const std::vector<Piece>& want = axis == 1 ? sign.above : sign.gap;
                    const int a = axis == 1 ? 1 : 0;
                    toolmodes::DeleteAllWeedLines(s.doc);
                    s.frame.messages.clear();
                    weed->DrawWeedLine(axis, 0, 0, toVersion(a, axis == 1 ? DocY(17.5, 100) : DocX(167.5)));
                    const std::vector<Piece> got = PiecesInDrawing(*s.doc, axis, 0, mmBox);
                    if (sign.framed) {
                        EXPECT_TRUE(got.empty()) << Describe(got);
                        EXPECT_TRUE(s.Told(cWeedlines::kUnsaidText)) << (axis == 1 ? "above the lettering" : "between the words");
                        continue;
                    }
                    if (want.empty()) {
                        EXPECT_TRUE(got.empty()) << Describe(got);
                        continue;
                    }
                    EXPECT_TRUE(s.frame.messages.empty()) << s.frame.messages.front();
                    EXPECT_TRUE(SamePieces(got, want, 0.6)) << (axis == 1 ? "above the lettering" : "between the words");
                }
            }
        }
    }
}

} // namespace
