// Drawings as a sign shop makes them, saved by every program that writes them for a cutter: each
// version cuts colour by colour what its SVG cuts, within 2 %, or says which layer differs and by
// how much.
#include "LayerCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace epstest;

namespace {

const std::string kInkscapeNs = "xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape' ";
const std::string kStar = "M50 5 L61 39 L97 39 L68 60 L79 95 L50 74 L21 95 L32 60 L3 39 L39 39 Z";

struct SignDrawing {
    const char* name;
    std::string svg;
};

std::string LogoWithInternalCss()
{
    const char* palette[] = {"#009FE3", "#FFED00", "#951B81", "#F39200"};
    std::string rules = "\t.st0{clip-path:url(#SVGID_2_);}\n"
                        "\t.st1{stroke:#E30613;stroke-width:2;stroke-miterlimit:10;}\n"
                        "\t.st2{fill:#3AAA35;stroke:#1D1D1B;stroke-width:2;stroke-miterlimit:10;}\n"
                        "\t.st3{fill:url(#SVGID_3_);}\n\t.st4{display:none;}\n";
    std::string tiles;
    for (int i = 5; i < 300; ++i) {
        rules += "\t.st" + std::to_string(i) + "{fill:" + palette[i % 4] + ";stroke-miterlimit:" + std::to_string(i) +
                 ";}\n";
        const int k = i - 5;
        tiles += "\t\t<rect x='" + std::to_string(2 + (k % 49) * 4) + "' y='" + std::to_string(52 + (k / 49) * 6) +
                 "' class='st" + std::to_string(i) + "' width='3' height='4'/>\n";
    }
    return "<?xml version='1.0' encoding='utf-8'?>\n<svg version='1.1' id='Layer_1' "
           "xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' x='0px' y='0px' "
           "width='200mm' height='100mm' viewBox='0 0 200 100' style='enable-background:new 0 0 200 100;' "
           "xml:space='preserve'>\n<style type='text/css'>\n" + rules + "</style>\n<g>\n"
           "\t<defs><rect id='SVGID_1_' width='200' height='100'/></defs>\n"
           "\t<clipPath id='SVGID_2_'><use xlink:href='#SVGID_1_' style='overflow:visible;'/></clipPath>\n"
           "\t<g class='st0'>\n"
           "\t\t<path class='st1' d='M10,10h40v30H10V10z M20,15v20h20V15H20z'/>\n"
           "\t\t<circle class='st1' cx='70' cy='25' r='15'/>\n"
           "\t\t<rect x='100' y='10' class='st2' width='40' height='30'/>\n"
           "\t\t<linearGradient id='SVGID_3_' gradientUnits='userSpaceOnUse' x1='150' y1='25' x2='190' y2='25'>\n"
           "\t\t\t<stop offset='0' style='stop-color:#E30613'/>\n\t\t\t<stop offset='1' style='stop-color:#FFED00'/>\n"
           "\t\t</linearGradient>\n"
           "\t\t<rect x='150' y='10' class='st3' width='40' height='30'/>\n"
           "\t\t<line class='st4' x1='0' y1='45' x2='200' y2='45' stroke='#000000'/>\n" + tiles +
           "\t</g>\n</g>\n</svg>\n";
}

std::vector<SignDrawing> SignDrawings()
{
    const std::string size = "width='200mm' height='100mm' viewBox='0 0 200 100'";
    return {
        // A badge and a star outlined in black, a plate outlined in its own colour.
        {"outlined-logos",
         Svg(size, "<circle cx='40' cy='50' r='30' fill='#c00000' stroke='#000000' stroke-width='3'/>"
                   "<path d='" + kStar + "' transform='translate(75 0) scale(0.8)' fill='#ffcc00' stroke='#000000' "
                   "stroke-width='2'/>"
                   "<rect x='160' y='20' width='30' height='60' fill='#0000c0' stroke='#0000c0' stroke-width='2'/>")},
        // Panels filled with one gradient and framed with another, drawn as two elements each.
        {"gradients-in-fill-and-outline",
         Svg(size, "<defs><linearGradient id='a'><stop offset='0' stop-color='#e01010'/>"
                   "<stop offset='1' stop-color='#1010e0'/></linearGradient>"
                   "<linearGradient id='b'><stop offset='0' stop-color='#10a010'/>"
                   "<stop offset='1' stop-color='#000000'/></linearGradient></defs>"
                   "<rect x='10' y='10' width='60' height='60' fill='url(#a)'/>"
                   "<rect x='10' y='10' width='60' height='60' fill='none' stroke='url(#b)' stroke-width='4'/>"
                   "<rect x='110' y='10' width='60' height='60' fill='url(#a)'/>"
                   "<rect x='110' y='10' width='60' height='60' fill='none' stroke='url(#b)' stroke-width='4'/>")},
        // Originals kept on a hidden layer, their clones shown.
        {"clones-of-hidden-originals",
         "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' " + kInkscapeNs + size +
             "><g inkscape:groupmode='layer' id='originals' style='display:none'>"
             "<path id='leaf' d='M0 0 C20 -20 40 -20 60 0 C40 20 20 20 0 0 Z' fill='#00a000'/>"
             "<g id='badge'><circle r='15' fill='#c00000'/><rect x='-6' y='-6' width='12' height='12' "
             "fill='#ffffff'/></g></g>"
             "<g inkscape:groupmode='layer' id='shown'>"
             "<use xlink:href='#leaf' transform='translate(10 25)'/>"
             "<use xlink:href='#leaf' transform='translate(10 70)'/>"
             "<use xlink:href='#badge' transform='translate(120 50)'/>"
             "<use xlink:href='#badge' transform='translate(170 50)'/></g></svg>"},
        // Clip art: the flat fills in one group, the line art over them in another, in the fills'
        // colours (one fill closed with "Z" under an open outline) and one in black.
        {"line-art-over-flat-fills",
         Svg(size, "<g id='fills'><path d='M10 10 H60 V60 H10 Z' fill='#c00000'/>"
                   "<path d='" + kStar + "' transform='translate(70 0)' fill='#0000c0'/>"
                   "<path d='M150 10 H190 V60 H150 Z' fill='#ffcc00'/>"
                   "<circle cx='35' cy='80' r='12' fill='#00a000'/></g>"
                   "<g id='lines'><path d='M60 60 V10 H10 V60 Z' fill='none' stroke='#c00000' stroke-width='2'/>"
                   "<path d='" + kStar + "' transform='translate(70 0)' fill='none' stroke='#0000c0'/>"
                   "<path d='M150 10 H190 V60 H150' fill='none' stroke='#ffcc00' stroke-width='2'/>"
                   "<circle cx='35' cy='80' r='12' fill='none' stroke='#000000' stroke-width='2'/></g>")},
        // Rings and frames: compound paths with holes, outlined in their own colour and in black.
        {"compound-paths-with-holes",
         Svg(size, "<path d='M10 10 h60 v60 h-60 Z M25 25 v30 h30 v-30 Z' fill='#c00000' stroke='#c00000' "
                   "stroke-width='2'/>"
                   "<path d='M100 50 a30 30 0 1 0 60 0 a30 30 0 1 0 -60 0 Z M115 50 a15 15 0 1 1 30 0 "
                   "a15 15 0 1 1 -30 0 Z' fill='#0000c0' fill-rule='evenodd' stroke='#000000' stroke-width='2'/>")},
        // Copies of a plate hidden by their own style, by visibility and by a hidden group.
        {"hidden-use",
         Svg(size, "<rect id='plate' x='10' y='10' width='50' height='30' fill='#c00000'/>"
                   "<use xlink:href='#plate' transform='translate(60 0)' style='display:none'/>"
                   "<use xlink:href='#plate' transform='translate(120 0)' visibility='hidden'/>"
                   "<use xlink:href='#plate' transform='translate(120 50)' style='visibility:hidden'/>"
                   "<use xlink:href='#plate' transform='translate(0 50)'/>"
                   "<g style='display:none'><use xlink:href='#plate' transform='translate(60 50)'/></g>")},
        // A logo as a leading drawing program writes it with an internal style sheet: the rules as
        // the style element's plain text, one class hiding a guide, one outlining in black.
        {"internal-style-sheet",
         "<?xml version='1.0' encoding='utf-8'?>\n<svg version='1.1' xmlns='http://www.w3.org/2000/svg' "
         "xmlns:xlink='http://www.w3.org/1999/xlink' x='0px' y='0px' " + size + " xml:space='preserve'>\n"
         "<style type='text/css'>\n\t.st0{fill:#E30613;}\n\t.st1{fill:none;stroke:#1D1D1B;stroke-miterlimit:10;}\n"
         "\t.st2{fill:#009FE3;}\n\t.st3{display:none;}\n</style>\n"
         "<rect x='10' y='10' class='st0' width='50' height='50'/>\n"
         "<rect x='70' y='10' class='st1' width='50' height='50'/>\n"
         "<circle class='st2' cx='160' cy='35' r='25'/>\n"
         "<path class='st0' d='M10 70 H190 V90 H10 Z M20 75 V85 H180 V75 Z'/>\n"
         "<line class='st3' x1='0' y1='50' x2='200' y2='50' stroke='#000000'/>\n</svg>\n"},
        // A logo as the leading drawing program writes it with its internal CSS: black shapes
        // outlined in a colour (the fill left out, as that program leaves out black), a fill and
        // outline in one rule, a gradient by class, a guide its class hides, a clipping group
        // around everything, and a rule for each of the many styles of a map's tiles.
        {"logo-with-internal-css", LogoWithInternalCss()},
        // Elements a style sheet hides.
        {"css-hidden-elements",
         Svg(size, "<style><![CDATA[.gone{display:none} .ghost{visibility:hidden} .cut{fill:#0000c0}]]></style>"
                   "<rect x='10' y='10' width='50' height='30' fill='#c00000'/>"
                   "<rect class='gone' x='70' y='10' width='50' height='30' fill='#00a000'/>"
                   "<circle class='ghost' cx='150' cy='25' r='15' fill='#000000'/>"
                   "<g class='gone'><rect x='10' y='50' width='20' height='20' fill='#ffcc00'/></g>"
                   "<rect class='cut' x='70' y='50' width='50' height='30'/>")},
    };
}

// What the SVG says it leaves out that its other versions may cut: outlines given beside a fill
// in another colour, and what it hides that Inkscape draws all the same ("visibility:hidden").
std::vector<std::string> Excuses(const Imported& svg)
{
    std::vector<std::string> out;
    for (const std::string& m : svg.frame.messages)
        if (m.find("outlined in another") != std::string::npos || m.find("keeps hidden") != std::string::npos)
            out.push_back(m);
    return out;
}

TEST(SignShopDrawings, EveryProgramsVersionCutsAsItsSvgLayerByLayer)
{
    if (!Have("inkscape") || !Have("rsvg-convert") || !Have("gs") || !Have("pstoedit"))
        GTEST_SKIP() << "Inkscape, rsvg-convert, Ghostscript or pstoedit is not installed";
    const std::vector<SignDrawing> drawings = SignDrawings();
    std::vector<std::string> svgs;
    for (const SignDrawing& d : drawings)
        svgs.push_back(WriteSvg(d.name, d.svg));
    const std::vector<Versions> versions = ConvertAll(svgs);
    const char* kEvery[] = {"inkscape.eps", "inkscape.pdf", "inkscape.ps",   "rsvg.eps",
                            "rsvg.pdf",     "eps2write",    "pdfwrite",      "pstoedit.ps",
                            "pstoedit.hpgl", "pstoedit.plot-hpgl"};
    for (size_t i = 0; i < drawings.size(); ++i) {
        SCOPED_TRACE(drawings[i].name);
        Imported svg;
        OpenAny(svg, svgs[i]);
        const LayerMm reference = LayersMm(svg.doc);
        EXPECT_FALSE(reference.empty()) << ::testing::PrintToString(svg.frame.messages);
        for (const char* v : kEvery) {
            SCOPED_TRACE(v);
            auto made = versions[i].find(v);
            // pstoedit's Ghostscript stops at cairo's gradients: it writes nothing of such a drawing.
            if (made == versions[i].end()) {
                EXPECT_TRUE(std::string(v).rfind("pstoedit", 0) == 0 && drawings[i].svg.find("Gradient") !=
                                                                             std::string::npos)
                    << "not written";
                continue;
            }
            Imported im;
            OpenAny(im, made->second);
            std::vector<std::string> said = im.frame.messages;
            for (const std::string& m : Excuses(svg))
                said.push_back(m);
            const LayerMm layers = VersionLayersMm(v, im.doc);
            const bool pens = std::string(v).find("hpgl") != std::string::npos;
            EXPECT_TRUE(UnexplainedDifferences(reference, layers, said, pens).empty())
                << "SVG: " << Describe(reference) << "\n" << v << ": " << Describe(layers) << "\nsaid: "
                << ::testing::PrintToString(said);
        }
    }
}

}
