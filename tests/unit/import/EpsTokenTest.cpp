// Producer detection, where the body starts, the line reader and tokenizer, and the clean-up at
// the end of an import.
#include "EpsTestSupport.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <cctype>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace epstest;

namespace {

// The importer takes the body to start at the %%EndComments line written here, unless a marker of
// higher rank follows in body. Header text thus serves the producer detection, and operators meant
// to draw belong in body. A header line must bring its own line end, or %%EndComments would be
// glued to it.
std::string Ps(const std::string& header, const std::string& body)
{
    return "%!PS-Adobe-3.0\n" + header + "%%EndComments\n" + body;
}

// Two lines and a fill that closes the path, so the import makes one object whose ring has three
// nodes: (10,0), (10,10) and, last, the start point (0,0).
const char kSquare[] = "0 0 m 10 0 l 10 10 l f\n";

}

struct DialectCase {
    const char* name;
    std::string file;
    // May hold zero bytes. The case with the binary header therefore builds its string with an
    // explicit length of 30; taken as a plain literal it would end at the first zero, after five
    // bytes.
    std::string content;
    int dialect;
    const char* bodyMarker;   // text the body starts at (its first occurrence), null: offset given
    // Read when bodyMarker is null, and ignored otherwise. The cases that use it expect 1: with no
    // marker accepted, the body starts behind the first byte, not at 0.
    int64_t offset;
};

class DialectTable : public ::testing::TestWithParam<DialectCase> {};

// Goes through a real file because the dialect depends on the file's ending as well as on its
// content.
TEST_P(DialectTable, DialectAndBodyStart)
{
    const DialectCase& c = GetParam();
    Imported im;
    im.Run(WriteTemp(c.file, c.content));
    EXPECT_EQ(im.dialect, c.dialect);
    // The offset counts from the first byte of the file, binary header included. In
    // BinaryHeaderShiftsOffsets the marker lies behind 30 header bytes and two lines of 24 and 13
    // bytes, so 67 is expected. A marker missing from the content would turn into -1 here.
    int64_t expect = c.bodyMarker ? int64_t(c.content.find(c.bodyMarker)) : c.offset;
    EXPECT_EQ(im.bodyOffset, expect);
}

// The rows pin two orders of precedence. For the dialect, a known creator beats the ending:
// AutoCAD in a .ps file is not EPS_DIALECT_PS. For the body, rank counts before position:
// %StartPage beats %%EndSetup, which beats wSscr, which beats %%EndComments, even where the weaker
// marker comes first. AutoCAD files differ: they start at %%EndComments although %%EndSetup and
// %StartPage follow, and without it at offset 1, even with an %%EndProlog present.
INSTANTIATE_TEST_SUITE_P(
    Eps, DialectTable,
    ::testing::Values(
        DialectCase{"UpperCaseEnding", "x.EPS", Ps("", kSquare), EPS_DIALECT_EPS, "%%EndComments", 0},
        DialectCase{"PsEnding", "x.ps", Ps("", kSquare), EPS_DIALECT_PS, "%%EndComments", 0},
        DialectCase{"AiEnding", "x.ai", Ps("", kSquare), EPS_DIALECT_DEFAULT, "%%EndComments", 0},
        DialectCase{"NoEnding", "drawing", Ps("", kSquare), EPS_DIALECT_DEFAULT, "%%EndComments", 0},
        DialectCase{"AutoCadStartsAtEndComments", "x.ps",
                    Ps("%%Creator: AutoCAD PSOUT\n", "%%EndSetup\n%StartPage\n" + std::string(kSquare)),
                    EPS_DIALECT_AUTOCAD, "%%EndComments", 0},
        DialectCase{"AutoCadWithoutEndComments", "x.ps",
                    "%!PS\n%%Creator: AutoCAD PSOUT\n%%EndProlog\n0 0 m\n", EPS_DIALECT_AUTOCAD, nullptr, 1},
        DialectCase{"EndSetupBeatsLaterEndComments", "x.eps",
                    "%!PS\n%%EndSetup\n0 0 m 1 1 l\n%%EndComments\n", EPS_DIALECT_EPS, "%%EndSetup", 0},
        DialectCase{"StartPageWinsOverAll", "x.ai",
                    "%!PS\n%StartPage\n%%EndComments\n%%EndProlog\n%%EndSetup\n%%EndPageSetup\nwSscr\n",
                    EPS_DIALECT_DEFAULT, "%StartPage", 0},
        DialectCase{"NoMarkerStartsBehindFirstByte", "x.ai", "%!PS\n0 0 m\n", EPS_DIALECT_DEFAULT, nullptr, 1},
        // The page set-up word of an old Windows driver starts the body when no comment does.
        DialectCase{"WindowsPageSetUpWordAlone", "x.ai", "%!PS\n%%EndComments\n0 0 m\nwSscr\n10 0 l\n",
                    EPS_DIALECT_DEFAULT, "wSscr", 0},
        DialectCase{"EndSetupBeatsTheWindowsWord", "x.ai", "%!PS\n%%EndSetup\n0 0 m\nwSscr\n10 0 l\n",
                    EPS_DIALECT_DEFAULT, "%%EndSetup", 0},
        DialectCase{"Inkscape046", "x.eps", Ps("%%Creator: inkscape 0.46\n", kSquare), EPS_DIALECT_INKSCAPE,
                    "%%EndComments", 0},
        DialectCase{"Inkscape045", "x.eps", Ps("%%Creator: 0.45\n", kSquare), EPS_DIALECT_INKSCAPE,
                    "%%EndComments", 0},
        DialectCase{"Cairo", "x.eps", Ps("%%Creator: cairo 1.16.0 (https://cairographics.org)\n", kSquare),
                    EPS_DIALECT_CAIRO, "%%EndComments", 0},
        DialectCase{"CairoNamedInAnotherComment", "x.eps", Ps("%%Title: drawn by Creator: cairo\n", kSquare),
                    EPS_DIALECT_CAIRO, "%%EndComments", 0},
        DialectCase{"StartPageInsideADoubleSign", "x.ai", "%!PS\n%%EndComments\n%%StartPage\n0 0 m\n",
                    EPS_DIALECT_DEFAULT, "%StartPage", 0},
        DialectCase{"MarkerAtTheVeryEnd", "x.ai", "%!PS\n0 0 m\n%%EndSetup", EPS_DIALECT_DEFAULT, "%%EndSetup", 0},
        DialectCase{"FirstOfTwoMarkersCounts", "x.eps", "%!PS\n%%EndProlog\n0 0 m\n%%EndProlog\n", EPS_DIALECT_EPS,
                    "%%EndProlog", 0},
        DialectCase{"BinaryHeaderShiftsOffsets", "x.eps",
                    std::string("\xC5\xD0\xD3\xC6\x20\x00\x00\x00\x01\x02\x03\x04\x05\x06\x07\x08"
                                "\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16", 30) +
                        "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: x\n%%EndComments\n" + kSquare,
                    EPS_DIALECT_EPS, "%%EndComments", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// One body and what must come out of it. An empty firstNodes means that the nodes are not
// compared, just the number of objects.
struct TokenCase {
    const char* name;
    std::string body;          // after the body's first line
    size_t objects;
    std::vector<std::pair<float, float>> firstNodes;   // nodes of the first object, in ring order
};

class TokenTable : public ::testing::TestWithParam<TokenCase> {};

// The tokenizer is tested through its effect: a token read wrongly shows as a missing object or a
// moved node. The ending .ai selects the default operator table, so the bodies must use names of
// that table.
TEST_P(TokenTable, WhatTheReaderSees)
{
    const TokenCase& c = GetParam();
    Imported im;
    im.Run(WriteTemp("t.ai", Ps("", c.body)));
    // Must stop the test on failure, since objects[0] is read below.
    ASSERT_EQ(im.objects.size(), c.objects);
    if (!c.firstNodes.empty()) {
        // The ring lists the end point of each segment, so the moveto's point comes last: "0 0 m
        // 10 0 l 10 10 l f" gives (10,0), (10,10), (0,0). The sizes must agree before the loop
        // indexes both lists.
        ASSERT_EQ(im.objects[0].nodes.size(), c.firstNodes.size());
        for (size_t i = 0; i < c.firstNodes.size(); ++i) {
            EXPECT_FLOAT_EQ(im.objects[0].nodes[i].x, c.firstNodes[i].first) << i;
            EXPECT_FLOAT_EQ(im.objects[0].nodes[i].y, c.firstNodes[i].second) << i;
        }
    }
}

namespace {
// A comment line of the given length (line end not counted) that carries a whole square.
std::string CommentLine(size_t length)
{
    // These operators take 23 characters and the percent sign one more, so length must be at least
    // 24; below that the unsigned subtraction would wrap round to a huge count. For 31 the filler
    // is 7 characters, for 30 it is 6.
    std::string ops = " 0 0 m 10 0 l 10 10 l f";
    return "%" + std::string(length - 1 - ops.size(), 'c') + ops + "\n";
}
}

// The limits tested here are exact where a pair of rows brackets them: a comment of 31 characters
// is dropped, while one of 30 is read as tokens and its operators draw. In OperandStackWraps 300
// unused numbers come before "10 20 l", which must still take the last two, giving the node
// (10,20). In BareOperatorsDoNothing an l or m without new operands must add no node and start no
// new path.
INSTANTIATE_TEST_SUITE_P(
    Eps, TokenTable,
    ::testing::Values(
        TokenCase{"CommentOf31IsSkippedWhole", CommentLine(31), 0, {}},
        TokenCase{"CommentOf30IsTokenised", CommentLine(30), 1, {{10, 0}, {10, 10}, {0, 0}}},
        TokenCase{"StringIsPassedOverWhole", "(x 5 5 m 50 50 l) 0 0 m 10 0 l 10 10 l f\n", 1,
                  {{10, 0}, {10, 10}, {0, 0}}},
        TokenCase{"StringAcrossLines", "(Layer\n1 2 m 3) 0 0 m 10 0 l 10 10 l f\n", 1,
                  {{10, 0}, {10, 10}, {0, 0}}},
        TokenCase{"NestedParenthesesInOneToken", "(a(b)) 0 0 m 10 0 l 10 10 l f\n", 1,
                  {{10, 0}, {10, 10}, {0, 0}}},
        TokenCase{"CarriageReturnLines", "0 0 m\r10 0 l\r10 10 l\rf\r", 1, {{10, 0}, {10, 10}, {0, 0}}},
        TokenCase{"CrLfLines", "0 0 m\r\n10 0 l\r\n10 10 l\r\nf\r\n", 1, {{10, 0}, {10, 10}, {0, 0}}},
        // "m\t10" is one unknown token: without its moveto the path never becomes an object.
        TokenCase{"TabIsNoDelimiter", "0 0 m\t10 0 l 20 0 l 20 10 l f\n", 0, {}},
        TokenCase{"BracketsAreDelimiters", "[0 0]m[10 0]l 10 10 l f\n", 1, {{10, 0}, {10, 10}, {0, 0}}},
        TokenCase{"LoneSignAndPointAreZero", "- . m 10 0 l 10 10 l f\n", 1, {{10, 0}, {10, 10}, {0, 0}}},
        TokenCase{"CommaDecimals", "0 0 m 10,5 0 l 10 10 l f\n", 1, {{10.5f, 0}, {10, 10}, {0, 0}}},
        TokenCase{"LongLineIsSplit", "0 0 m" + std::string(5000, ' ') + "10 0 l 10 10 l f\n", 1,
                  {{10, 0}, {10, 10}, {0, 0}}},
        TokenCase{"OperandStackWraps",
                  "0 0 m " + [] { std::string s; for (int i = 0; i < 300; ++i) s += "7 "; return s; }() +
                      "10 20 l 10 0 l f\n",
                  1, {{10, 20}, {10, 0}, {0, 0}}},
        TokenCase{"OperatorOnLastLineWithoutLineEnd", "0 0 m 10 0 l 10 10 l f", 1,
                  {{10, 0}, {10, 10}, {0, 0}}},
        TokenCase{"UnknownNamesAreIgnored", "0 0 m foo 10 0 l bar 10 10 l f\n", 1,
                  {{10, 0}, {10, 10}, {0, 0}}},
        TokenCase{"BareOperatorsDoNothing", "0 0 m 10 0 l l 10 10 l m f\n", 1, {{10, 0}, {10, 10}, {0, 0}}},
        TokenCase{"EndOfDocumentStops", "0 0 m 10 0 l 10 10 l f\n%%EOF\n20 0 m 30 0 l 30 10 l f\n", 1, {}},
        TokenCase{"SkippedBlock", "%%BeginProlog\n0 0 m 10 0 l 10 10 l f\n%%EndProlog\n", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EpsImport, LastOperatorWithoutLineEndPaintsThePath)
{
    // Ended by "f", the path has no stroke; ended by the import itself it would have black.
    Imported im;
    im.Run(WriteTemp("t.ai", Ps("", "0 0 m 10 0 l 10 10 l f")));
    ASSERT_EQ(im.objects.size(), 1u);
    // Zero means no stroke at all. Black is a different value, 0x02000000, since a colour made by
    // Rgb carries a 2 in its top byte.
    EXPECT_EQ(im.objects[0].stroke, 0u);
}

// The path returns to its start but no paint operator follows, so the import has to finish it at
// the end of the file. It then gets black for both fill and stroke, not the red that was set
// before.
TEST(EpsImport, PathLeftOpenAtTheEndIsEndedBlack)
{
    Imported im;
    im.Run(WriteTemp("t.ai", Ps("", "1 0 0 setrgbcolor 0 0 m 10 0 l 10 10 l 0 0 l\n")));
    ASSERT_EQ(im.objects.size(), 1u);
    // Black as Rgb(0, 0, 0) packs it; the red set in the body would be 0x020000FF.
    EXPECT_EQ(im.objects[0].fill, 0x02000000u);
    EXPECT_EQ(im.objects[0].stroke, 0x02000000u);
}

struct CleanupCase {
    const char* name;
    std::string body;
    size_t objects;
};

class CleanupTable : public ::testing::TestWithParam<CleanupCase> {};

// The clean-up runs as part of the import, so the objects counted here are those that survived it.
TEST_P(CleanupTable, SliversAreRemoved)
{
    Imported im;
    im.Run(WriteTemp("t.ai", Ps("", GetParam().body)));
    EXPECT_EQ(im.objects.size(), GetParam().objects);
    // Nothing left to cut is said like an empty file.
    EXPECT_EQ(im.NothingFound(), GetParam().objects == 0);
}

// Both conditions must hold for a removal: a ring of two nodes and a tiny extent. At 0.05 units
// two nodes go but three stay, and two nodes 5 units apart stay as well. The last row puts the
// sliver in the middle of three objects, so the list must still lead from the first to the third
// after the removal.
INSTANTIATE_TEST_SUITE_P(
    Eps, CleanupTable,
    ::testing::Values(CleanupCase{"TwoNodeRingDeleted", "0 0 m 0.05 0 l S\n", 0},
                      CleanupCase{"ThreeNodeRingKept", "0 0 m 0.05 0 l 0.05 0.05 l S\n", 1},
                      CleanupCase{"TwoNodeRingFarApartKept", "0 0 m 5 0 l S\n", 1},
                      CleanupCase{"SliverBetweenKeepsNeighbours",
                                  "0 0 m 10 0 l 10 10 l f 0 0 m 0.05 0 l S 20 0 m 30 0 l 30 10 l f\n", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EpsImport, NothingDrawnGivesTheMessageAndAnEmptyDocument)
{
    Imported im;
    // Fills the document first, so that the empty result below proves the second import cleared
    // it. A readable file without objects replaces the old drawing; an unreadable one does not, as
    // the next test shows.
    im.Run(WriteTemp("a.ai", Ps("", kSquare)));
    ASSERT_EQ(im.objects.size(), 1u);
    im.Run(WriteTemp("empty.eps", Ps("", "%%EOF\n")));
    EXPECT_TRUE(im.NothingFound());
    EXPECT_TRUE(im.objects.empty());
    // Both runs share one frame, so a single message also proves that the successful import said
    // nothing.
    ASSERT_EQ(im.frame.messages.size(), 1u);
    EXPECT_EQ(im.frame.messages[0],
              "Message: No objects could be found.\n\nMake sure the file contains vector graphic\n"
              "and is saved without the compression-flag set.");
}

TEST(EpsImport, UnreadableFileLeavesTheDrawingAlone)
{
    Imported im;
    // The small second path has three nodes and so outlives the clean-up; two objects are there to
    // be lost.
    im.Run(WriteTemp("a.ai", Ps("", "0 0 m 10 0 l 10 10 l f 0 0 m 0.05 0 l 0.05 0.05 l S\n")));
    ASSERT_EQ(im.objects.size(), 2u);
    std::string dir = testenv::MakeTempDir("orvane-dir").ToStdString() + "/folder.eps";
    wxMkdir(wxString::FromUTF8(dir));
    std::string fifo = testenv::MakeTempDir("orvane-fifo").ToStdString() + "/pipe.eps";
    // Nobody writes to this pipe, so an importer that opened it for ordinary reading would block
    // and the test would hang instead of failing. The mode lets the owner read it, so permissions
    // are not what turns it away.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& bad : {WriteTemp("zero.eps", ""), std::string("/nonexistent/dir/x.eps"), dir, fifo}) {
        // The frame keeps its messages from run to run; without this, the message for one bad file
        // would satisfy the check for the next.
        im.frame.messages.clear();
        im.Run(bad);
        EXPECT_TRUE(im.NothingFound()) << bad;
        // Run collects the objects anew from the document, so this counts what the document still
        // holds, not a leftover list.
        EXPECT_EQ(im.objects.size(), 2u) << bad;
    }
}

TEST(EpsImport, ProgressRunsFromStartToEnd)
{
    Imported im;
    im.doc.languageTexts = new wxArrayString();
    // Each text names its own index, so the record "start text 82 100" below shows that entry 82
    // was looked up. The list must reach at least that far.
    for (int i = 0; i < 100; ++i)
        im.doc.languageTexts->Add(wxString::Format("text %d", i));
    im.Run(WriteTemp("a.ai", Ps("", kSquare)));
    ASSERT_FALSE(im.frame.progress.empty());
    EXPECT_EQ(im.frame.progress.front(), "start text 82 100");
    EXPECT_EQ(im.frame.progress.back(), "end");
    // Checks the range of the values; whether they rise steadily is not tested.
    for (int v : im.frame.progressValues) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 100);
    }

    // The start document is read while the document is busy: no dialog at all.
    Imported quiet;
    quiet.doc.SetBusy(true);
    quiet.Run(WriteTemp("a.ai", Ps("", kSquare)));
    EXPECT_TRUE(quiet.frame.progress.empty());
}

TEST(EpsOperatorTables, RowsAndLookups)
{
    // "n" (and in the ".eps" table "N") end a path unpainted besides the rows of old; cairo: "W*"
    // besides "W".
    struct { int dialect; int rows; } counts[] = {{EPS_DIALECT_DEFAULT, 138}, {EPS_DIALECT_EPS, 120},
                                                 {EPS_DIALECT_PS, 41},       {EPS_DIALECT_INKSCAPE, 16},
                                                 {EPS_DIALECT_CAIRO, 25},    {EPS_DIALECT_AUTOCAD, 23}};
    for (auto& c : counts) {
        const EpsOperator* t = EpsOperatorTable(c.dialect);
        // Counts the rows before the end row, which has operation -1. The bound of 1000 keeps the
        // count from running on if that row is not met.
        int n = 0;
        while (t[n].operation != -1 && n < 1000)
            ++n;
        EXPECT_EQ(n, c.rows) << c.dialect;
        EXPECT_STREQ(t[n].name, "endofdata");
        // The end row's name must not be found as an operator; 0 is the answer for an unknown
        // name.
        EXPECT_EQ(EpsLookupName(c.dialect, "endofdata"), 0);
    }
    // The same name may stand for different operations in different tables, such as "a", 16 by
    // default and 15 for AutoCAD. Case counts too: "v" is 42 and "V" is 11. Rows with 0 pin names
    // that a table must not know, such as "BeginSetup" without its percent signs in the default
    // table.
    struct { int dialect; const char* name; int64_t op; } rows[] = {
        {EPS_DIALECT_DEFAULT, "a", 16},         {EPS_DIALECT_AUTOCAD, "a", 15},
        {EPS_DIALECT_DEFAULT, "an", 15},        {EPS_DIALECT_EPS, "ct", 16},
        {EPS_DIALECT_DEFAULT, "ct", 7},         {EPS_DIALECT_DEFAULT, "h", 6},
        {EPS_DIALECT_DEFAULT, "stroke", 18},    {EPS_DIALECT_EPS, "stroke", 19},
        {EPS_DIALECT_DEFAULT, "closepath", 20}, {EPS_DIALECT_EPS, "closepath", 52},
        {EPS_DIALECT_EPS, "wCp", 6},            {EPS_DIALECT_DEFAULT, "wCp", 20},
        {EPS_DIALECT_DEFAULT, "M", 0},          {EPS_DIALECT_PS, "M", 9},
        {EPS_DIALECT_PS, "end", 2},             {EPS_DIALECT_PS, "moveto", 0},
        {EPS_DIALECT_DEFAULT, "sc", 27},        {EPS_DIALECT_AUTOCAD, "sc", 13},
        {EPS_DIALECT_DEFAULT, "cmyk", 41},      {EPS_DIALECT_EPS, "cmyk", 26},
        {EPS_DIALECT_DEFAULT, "v", 42},         {EPS_DIALECT_DEFAULT, "V", 11},
        {EPS_DIALECT_EPS, "BeginSetup", 44},    {EPS_DIALECT_DEFAULT, "BeginSetup", 0},
        {EPS_DIALECT_DEFAULT, "%%BeginSetup", 44}, {EPS_DIALECT_PS, "%%BeginSetup", 0},
        {EPS_DIALECT_PS, "%EndPhotoshop", 45},  {EPS_DIALECT_EPS, "wTl", 43},
        {EPS_DIALECT_DEFAULT, "wTl", 14},       {EPS_DIALECT_INKSCAPE, "re", 48},
        {EPS_DIALECT_CAIRO, "re", 56},          {EPS_DIALECT_CAIRO, "f*", 60},
        {EPS_DIALECT_CAIRO, "W", 38},           {EPS_DIALECT_CAIRO, "~>", 45},
        {EPS_DIALECT_CAIRO, "m", 53},           {EPS_DIALECT_CAIRO, "cm", 57},
        {EPS_DIALECT_AUTOCAD, "ACADColor", 27}, {EPS_DIALECT_AUTOCAD, "fi", 6},
        {EPS_DIALECT_DEFAULT, "(N)", 36},       {EPS_DIALECT_PS, "(N)", 0},
        {EPS_DIALECT_DEFAULT, "showpage", 2},   {EPS_DIALECT_EPS, "showpage", 0},
        {EPS_DIALECT_DEFAULT, "N", 64},         {EPS_DIALECT_EPS, "n", 64},
        {EPS_DIALECT_PS, "N", 64},              {EPS_DIALECT_CAIRO, "n", 64},
    };
    for (auto& r : rows)
        EXPECT_EQ(EpsLookupName(r.dialect, r.name), r.op) << r.dialect << " " << r.name;
}

// Every row is found by its exact name with the first row of that name; a name cut short, run
// on by a character, changed in case, or any long token is no operator.
TEST(EpsOperatorTables, EveryRowByItsExactName)
{
    for (int dialect : {EPS_DIALECT_DEFAULT, EPS_DIALECT_EPS, EPS_DIALECT_PS, EPS_DIALECT_INKSCAPE,
                        EPS_DIALECT_CAIRO, EPS_DIALECT_AUTOCAD}) {
        const EpsOperator* t = EpsOperatorTable(dialect);
        // A plain search from the top serves as the reference for EpsLookupName: the first row of
        // a name wins and an unknown name gives 0.
        auto first = [t](const std::string& name) -> int64_t {
            for (const EpsOperator* row = t; row->operation != -1; ++row)
                if (name == row->name)
                    return row->operation;
            return 0;
        };
        for (const EpsOperator* row = t; row->operation != -1; ++row) {
            const std::string name = row->name;
            // Compared with the first row of that name, not with this row's own operation, because
            // a later row of the same name is hidden by the earlier one.
            EXPECT_EQ(EpsLookupName(dialect, name.c_str()), first(name)) << dialect << " " << name;
            // The altered names are also checked against the reference and not against 0, since a
            // change can hit another operator: "v" with its case flipped is "V", which the default
            // table knows. A name of one character cut short becomes the empty string, expected to
            // give 0.
            std::vector<std::string> others = {name + "x", name.substr(0, name.size() - 1), name + name};
            std::string flipped = name;
            for (char& c : flipped)
                c = char(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
            others.push_back(flipped);
            for (const std::string& other : others)
                EXPECT_EQ(EpsLookupName(dialect, other.c_str()), first(other)) << dialect << " '" << other << "'";
        }
        EXPECT_EQ(EpsLookupName(dialect, std::string(5000, 'a').c_str()), 0);
        EXPECT_EQ(EpsLookupName(dialect, ""), 0);
    }
}

TEST(EpsImport, DrawingBeyondTheSegmentLimitIsCutShortAndSaysSo)
{
    std::string body;
    // Fifty separate triangles, 20 units apart; for i = 3 the text is "60 0 m 70 0 l 70 10 l f".
    // Each counts as three segments, so 13 of them use 39 and the fortieth falls into the
    // fourteenth.
    for (int i = 0; i < 50; ++i)
        body += std::to_string(i * 20) + " 0 m " + std::to_string(i * 20 + 10) + " 0 l " +
                std::to_string(i * 20 + 10) + " 10 l f\n";
    std::string path = WriteTemp("t.ai", Ps("", body));
    Imported im;
    // Run makes its own importer and leaves no place to set a limit before Import, so the steps
    // are done by hand here, with Collect called afterwards.
    cEpsImport imp(&im.doc);
    imp.SetSegmentLimit(40);
    imp.Import(path);
    im.Collect();
    EXPECT_TRUE(imp.WasTruncated());
    // 40 segments make 13 whole triangles; the one cut short is ended by the import.
    EXPECT_EQ(im.objects.size(), 14u);
    ASSERT_EQ(im.frame.messages.size(), 1u);
    EXPECT_EQ(im.frame.messages[0],
              "Message: The drawing is larger than can be imported; only a part of it was read.");

    // The same file without a set limit: all 50 triangles arrive and no message appears, so the
    // cut above comes from the limit and not from the file.
    Imported whole;
    whole.Run(path);
    EXPECT_EQ(whole.objects.size(), 50u);
    EXPECT_TRUE(whole.frame.messages.empty());
}
