// PDF pages whose object graph loops back on itself: a page tree whose kids hold their own
// parents, a form that paints itself, a pattern cell whose form paints itself. Such a file
// must open as promptly as the same page without the loop, and with the same objects.
#include "EpsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace epstest;

namespace {

std::string Object(int number, const std::string& dict)
{
    return std::to_string(number) + " 0 obj\n<<" + dict + ">>\nendobj\n";
}

std::string Stream(int number, const std::string& dict, const std::string& data)
{
    return std::to_string(number) + " 0 obj\n<<" + dict + "/Length " + std::to_string(data.size()) +
           ">>\nstream\n" + data + "\nendstream\nendobj\n";
}

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A 200 x 200 page: catalog 1, page tree 2, page 4 with its content in 5 and the given
// resources, and any further objects.
std::string Page(const std::string& kids, const std::string& resources, const std::string& content,
                 const std::string& more = std::string())
{
    return "%PDF-1.4\n" + Object(1, "/Type/Catalog/Pages 2 0 R") + Object(2, "/Type/Pages/Count 1/Kids[" + kids + "]") +
           Object(4, "/Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 5 0 R/Resources<<" + resources + ">>") +
           Stream(5, "", content) + more + "trailer\n<</Root 1 0 R>>\n%%EOF\n";
}

const std::string kSquare = "10 10 m 110 10 l 110 110 l 10 110 l h f\n";
const std::string kTriangle = "1 0 0 rg 120 10 m 190 10 l 190 80 l h f\n";

struct Loop {
    const char* name;
    std::string looping;
    std::string sound;     // the same drawing without the loop
};

std::vector<Loop> Loops()
{
    // Forty calls of a form in itself: without a guard that is 40 to the power of the nesting.
    const std::string selfCalls = Repeat("/X Do\n", 40);
    const std::string form = "/Type/XObject/Subtype/Form/BBox[0 0 200 200]/Resources<</XObject<</X 6 0 R>>>>";
    const std::string cell = "/PatternType 1/PaintType 1/TilingType 1/BBox[0 0 10 10]/XStep 10/YStep 10"
                             "/Resources<</XObject<</X 6 0 R>>>>";
    return {
        // A tree without a page whose kids are itself, and the tree holding it and the page.
        {"PageTreeHoldsItself",
         Page("3 0 R 2 0 R 4 0 R", "", "0 0 1 rg\n" + kSquare,
              Object(3, "/Type/Pages/Parent 2 0 R/Kids[3 0 R 3 0 R]")),
         Page("4 0 R", "", "0 0 1 rg\n" + kSquare)},
        // The page paints the form once; the form's calls of itself paint nothing more.
        {"FormPaintsItself",
         Page("4 0 R", "/XObject<</X 6 0 R>>", "0 0 1 rg\n" + kSquare + "/X Do\n",
              Stream(6, form, selfCalls + kTriangle)),
         Page("4 0 R", "", "0 0 1 rg\n" + kSquare + kTriangle)},
        // The pattern's colour is the first its cell sets: the forms before it set none.
        {"PatternCellFormPaintsItself",
         Page("4 0 R", "/Pattern<</P 7 0 R>>", "/Pattern cs /P scn\n" + kSquare,
              Stream(6, form, selfCalls) + Stream(7, cell, selfCalls + "0 0 1 rg 0 0 10 10 re f")),
         Page("4 0 R", "", "0 0 1 rg\n" + kSquare)},
    };
}

void ExpectSameDrawing(const Imported& got, const Imported& want)
{
    ASSERT_EQ(got.objects.size(), want.objects.size());
    for (size_t i = 0; i < got.objects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.objects[i].fill, want.objects[i].fill);
        EXPECT_EQ(got.objects[i].stroke, want.objects[i].stroke);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(got.objects[i].bbox[k], want.objects[i].bbox[k]);
    }
    EXPECT_EQ(got.frame.messages, want.frame.messages);
}

TEST(PdfLoops, OpenLikeTheSamePageWithoutTheLoop)
{
    for (const Loop& l : Loops()) {
        SCOPED_TRACE(l.name);
        Imported want;
        want.Run(WriteTemp("sound.pdf", l.sound));
        ASSERT_FALSE(want.objects.empty());
        Imported got;
        got.Run(WriteTemp("looping.pdf", l.looping));
        ExpectSameDrawing(got, want);
    }
}

}
