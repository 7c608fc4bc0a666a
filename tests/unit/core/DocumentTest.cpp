/*
 * Exercises cDocument's table-driven square root, distance, number parsing, start-up and clearing,
 * indexed accessors and selection recolouring, and the per-key bits of registration marks. Path
 * objects come from AddSquare, which drives the document's own current-object and current-node
 * state, so its calls must stay in order. The life-cycle tests run against a fresh home folder,
 * and a fake frame records the refresh calls and plays the colour dialog. Tests that skip
 * InitDocument allocate and free the tables themselves.
 */
#include "document/cDocument.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "cutting/cWeedlines.h"
#include "settings/cXmlStore.h"
#include "cFakeFrame.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <sys/stat.h>

namespace {

// Appends a closed square of straight nodes to a list, the way the file reader builds rings.
PathObject* AddSquare(cDocument& doc, PathObject** head, float x, float y, float s, uint64_t flags = 0)
{
    // The appended object becomes the current one, and the nodes made below are meant for it, so
    // this must come first.
    doc.AppendObjectTo(head);
    PathObject* o = doc.GetCurrentObject();
    // The closing links below rely on firstNode being this square's first node, so the ring start
    // is reset before any node is made.
    doc.ResetFirstNode();
    // A node stores where its segment ends, so the last point is the start corner. For x=20, y=0,
    // s=10 the ends are (30,0), (30,10), (20,10), (20,0).
    const float pts[4][2] = {{x + s, y}, {x + s, y + s}, {x, y + s}, {x, y}};
    for (const auto& p : pts) {
        doc.NewNode();
        doc.currentNode->end[0] = p[0];
        doc.currentNode->end[1] = p[1];
        doc.currentNode->flags = NODE_STRAIGHT;
    }
    // Joins both ends of the node chain, so that walking next or prev from any node comes round
    // again.
    doc.currentNode->next = doc.firstNode;
    doc.firstNode->prev = doc.currentNode;
    // Set by hand as min x, min y, max x, max y; it must agree with the points above.
    o->bbox[0] = x; o->bbox[1] = y; o->bbox[2] = x + s; o->bbox[3] = y + s;
    o->flags = flags;
    return o;
}

TEST(FastSqrt, TableValuesAndSweepAgainstStdSqrt)
{
    auto doc = std::make_unique<cDocument>();
    EXPECT_EQ(doc->FastSqrt(0.0), 0.0);
    EXPECT_EQ(doc->FastSqrt(1.0), 1.0);
    EXPECT_EQ(doc->FastSqrt(4.0), 2.0);
    EXPECT_EQ(doc->FastSqrt(9.0), 3.0);
    // The true root is 1.41421356..., so this pins the table's own rounding. Replacing the table
    // with std::sqrt would fail here.
    EXPECT_EQ(doc->FastSqrt(2.0), 1.4142131805419922);
    EXPECT_EQ(doc->FastSqrt(0.25), 0.5);
    // The 13-bit table keeps the relative error near 2^-13 over every magnitude.
    for (double v = 1e-300; v < 1e300; v *= 1.37) {
        // Dividing by the exact root makes the tolerance relative, which a fixed difference could
        // not be from 1e-300 to 1e300. The factor 1.37 is no power of two, so the sweep varies the
        // mantissa as well as the exponent.
        double exact = std::sqrt(v);
        EXPECT_NEAR(doc->FastSqrt(v) / exact, 1.0, 2.5e-4) << v;
    }
}

TEST(FastSqrt, SpecialInputsAreDefined)
{
    auto doc = std::make_unique<cDocument>();
    const double inf = std::numeric_limits<double>::infinity();
    // Negative zero compares equal to 0.0, so a result of either sign passes.
    EXPECT_EQ(doc->FastSqrt(-0.0), 0.0);
    EXPECT_TRUE(std::isnan(doc->FastSqrt(-4.0)));
    EXPECT_TRUE(std::isnan(doc->FastSqrt(-inf)));
    EXPECT_TRUE(std::isnan(doc->FastSqrt(std::nan(""))));
    EXPECT_EQ(doc->FastSqrt(inf), inf);
    // Subnormals have a zero exponent field and no implied leading one, so a method that splits a
    // number into exponent and table index must treat them apart from normal values.
    const double subnormals[] = {std::numeric_limits<double>::denorm_min(), 1e-310, 4.9e-320,
                                 std::numeric_limits<double>::min() / 3};
    for (double v : subnormals) {
        double r = doc->FastSqrt(v);
        EXPECT_TRUE(std::isfinite(r)) << v;
        EXPECT_NEAR(r / std::sqrt(v), 1.0, 2.5e-4) << v;
    }
}

TEST(Distance, IsExactEuclidean)
{
    EXPECT_EQ(cDocument::Distance(0, 0, 3, 4), 5.0);
    EXPECT_EQ(cDocument::Distance(1, 1, 1, 1), 0.0);
    EXPECT_DOUBLE_EQ(cDocument::Distance(-1, -1, 2, 3), 5.0);
}

struct NumberCase {
    const char* text;
    double value;
};

// Shared by both ParseNumber tests, so the same results are demanded whatever the numeric locale
// is.
void CheckNumbers()
{
    // Reading ends at the first character that cannot continue the number: in "1.234,5" the point
    // is already the decimal sign, so the comma stops it at 1.234. An overflowing "1e999" gives 0,
    // not infinity.
    const NumberCase cases[] = {
        {"2,5", 2.5}, {"2.5", 2.5}, {"-0,75", -0.75}, {"12mm", 12.0}, {"", 0.0}, {"abc", 0.0},
        {"1.234,5", 1.234}, {"  7", 7.0}, {"1e3", 1000.0}, {"1e999", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(ParseNumber(nullptr), 0.0);
}

TEST(ParseNumber, AcceptsCommaAndPoint)
{
    CheckNumbers();
}

TEST(ParseNumber, IgnoresAGermanNumericLocale)
{
    // A null second argument only queries. The returned text may be overwritten by the next
    // setlocale call, hence the copy into a string.
    const char* old = setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    // A failed setlocale leaves the locale unchanged, so skipping here needs no restore.
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale on this machine";
    CheckNumbers();
    // The locale belongs to the whole process and would otherwise leak into later tests.
    setlocale(LC_NUMERIC, saved.c_str());
}

class DocumentLifeCycle : public testing::Test {
protected:
    // Must run before InitDocument, whose data folder is compared with the path returned here.
    void SetUp() override { dataDir = testenv::UseFreshHome(); }
    wxString dataDir;
};

TEST_F(DocumentLifeCycle, InitCreatesPrivateDataFolderAndCompanions)
{
    cFakeFrame frame;
    auto doc = std::make_unique<cDocument>();
    // The factory hands out the address of a local frame, so the document borrows it; it is
    // detached again before ExitDocument.
    doc->SetFrameFactory([&](cDocument*) { return &frame; });
    doc->InitDocument();
    EXPECT_EQ(doc->GetDataFolder(), dataDir);
    for (const char* sub : {"/Import", "/Spool", "/Ready"}) {
        struct stat st;
        ASSERT_EQ(stat((dataDir + sub).fn_str(), &st), 0);
        // The mask drops the file-type bits, leaving the permissions: full access for the owner
        // and none for group or others.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    ASSERT_NE(doc->GetWeedlines(), nullptr);
    ASSERT_NE(doc->GetRegMarks(), nullptr);
    ASSERT_NE(doc->GetSegments(), nullptr);
    EXPECT_EQ(doc->GetRegMarks()->GetMarkSize(), 10.0);
    EXPECT_EQ(doc->GetSegments()->GetTileCount(), 1);
    EXPECT_EQ(doc->GetMainFrame(), &frame);
    EXPECT_EQ(doc->GetModeWord1(), 1u);
    EXPECT_FALSE(doc->IsBusy());
    EXPECT_EQ(doc->GetBundlePath() + "/Resources", cXmlStore::GetResourcesDir());
    // Guards the index below: size() is unsigned, so size() - 2 would wrap round with fewer than
    // two calls.
    ASSERT_GE(frame.calls.size(), 2u);
    EXPECT_EQ(frame.calls[frame.calls.size() - 2], "RefreshPanel");
    EXPECT_EQ(frame.calls.back(), "RefreshAll");
    doc->SetMainFrame(nullptr);
    doc->ExitDocument();
    EXPECT_EQ(doc->GetWeedlines(), nullptr);
    EXPECT_EQ(doc->GetSegments(), nullptr);
}

TEST_F(DocumentLifeCycle, ClearDocumentTwiceOnPopulatedLists)
{
    auto doc = std::make_unique<cDocument>();
    doc->InitDocument();
    PathObject* head = nullptr;
    AddSquare(*doc, &head, 0, 0, 10);
    AddSquare(*doc, &head, 20, 0, 10);
    doc->SetObjects(head);
    doc->AppendMarkObject();
    // Works on the mark just appended, so it has to come before the next append changes the
    // current object.
    EnsureMarkBitmap(doc->GetCurrentObject());
    doc->AppendWeedLineObject();
    doc->AppendExtraObject();
    // A remembered layout with its own weed-line list and tiles.
    TileLayoutSlot* slot = doc->GetTileLayoutSlot(3);
    ASSERT_NE(slot, nullptr);
    // The trailing parentheses zero the arrays. The test does not free them itself; it expects
    // ClearDocument to leave null pointers.
    slot->tileRects = new float[kMaxTiles][4]();
    slot->tileFlags = new int32_t[kMaxTiles]();
    slot->tileCount = 2;
    slot->key = 5;
    PathObject* other = nullptr;
    AddSquare(*doc, &other, 0, 0, 1);
    slot->weedLines = other;
    doc->SetJobInfo(3, "Customer");
    doc->SetJobNumber(42);

    doc->ClearDocument();
    // The second call meets lists and slots that are already empty. A pointer left set by the
    // first call would be released twice.
    doc->ClearDocument();
    EXPECT_EQ(doc->GetObjects(), nullptr);
    EXPECT_EQ(doc->GetMarks(), nullptr);
    EXPECT_EQ(doc->GetWeedLineList(), nullptr);
    EXPECT_EQ(doc->GetExtraObjects(), nullptr);
    EXPECT_EQ(doc->GetCurrentObject(), nullptr);
    // The slot pointer is still used after clearing, so ClearDocument must empty the slots in
    // place and not free the slot storage.
    EXPECT_EQ(slot->tileRects, nullptr);
    EXPECT_EQ(slot->weedLines, nullptr);
    EXPECT_EQ(slot->key, 0u);
    EXPECT_EQ(doc->GetJobInfo3(), "");
    EXPECT_EQ(doc->GetJobNumber(), 0);
    const float* r = doc->GetRange();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r[i], 1.0f);
    doc->ExitDocument();
}

TEST(DocumentAccessors, IndexedAccessIsBounded)
{
    auto doc = std::make_unique<cDocument>();
    EXPECT_EQ(doc->GetColourEntry(0), nullptr);   // no table before start-up
    doc->AllocTables();
    EXPECT_NE(doc->GetColourEntry(0), nullptr);
    EXPECT_NE(doc->GetColourEntry(255), nullptr);
    EXPECT_EQ(doc->GetColourEntry(256), nullptr);
    EXPECT_EQ(doc->GetColourEntry(-1), nullptr);
    // The slot count itself is the first index past the end.
    EXPECT_EQ(doc->GetTileLayoutSlot(kTileLayoutSlots), nullptr);
    EXPECT_EQ(doc->GetTileLayoutSlot(-1), nullptr);
    EXPECT_EQ(doc->GetJobInfo(0), "");
    EXPECT_EQ(doc->GetJobInfo(8), "");
    EXPECT_EQ(doc->GetText(-1), "");
    EXPECT_EQ(doc->GetText(100000), "");
    doc->FreeTables();
}

// Sets up three squares: a is selected with a red fill, b is selected with no fill and a blue
// stroke, and c is green and unselected, as a control that must not change.
class Recolour : public testing::Test {
protected:
    void SetUp() override
    {
        doc = std::make_unique<cDocument>();
        doc->AllocTables();
        doc->SetMainFrame(&frame);
        a = AddSquare(*doc, &head, 0, 0, 10, OBJ_ENABLED | OBJ_SELECTED);
        a->fillColour = MakeColourWord(255, 0, 0, COLOUR_GIVEN);
        b = AddSquare(*doc, &head, 20, 0, 10, OBJ_ENABLED | OBJ_SELECTED);
        b->fillColour = MakeColourWord(0, 0, 0, COLOUR_NO_FILL);
        b->strokeColour = MakeColourWord(0, 0, 255, COLOUR_GIVEN);
        c = AddSquare(*doc, &head, 40, 0, 10, OBJ_ENABLED);
        c->fillColour = MakeColourWord(0, 255, 0, COLOUR_GIVEN);
        doc->SetObjects(head);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, so the frame goes before the document and has to
        // be detached first.
        doc->SetMainFrame(nullptr);
        doc->ClearDocument();
        doc->FreeTables();
    }
    std::unique_ptr<cDocument> doc;
    cFakeFrame frame;
    PathObject* head = nullptr;
    PathObject *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(Recolour, ChosenColourGoesToFillOrStrokeAndClearsSelection)
{
    frame.colourChosen = true;
    // Dialog colours keep red in the lowest byte: 0x123456 means red 0x56, green 0x34, blue 0x12.
    // By the same order b's blue stroke is offered as 0xFF0000.
    frame.colour = 0x123456;
    doc->RecolourSelection();
    // The last selected object sets the dialog's starting colour: its stroke, since it has no fill.
    EXPECT_EQ(frame.colourAsked, 0xFF0000u);
    EXPECT_EQ(a->fillColour, MakeColourWord(0x56, 0x34, 0x12, COLOUR_GIVEN));
    EXPECT_EQ(b->strokeColour, MakeColourWord(0x56, 0x34, 0x12, COLOUR_GIVEN));
    EXPECT_EQ(ColourKind(b->fillColour), COLOUR_NO_FILL);
    EXPECT_EQ(c->fillColour, MakeColourWord(0, 255, 0, COLOUR_GIVEN));
    EXPECT_EQ(a->flags & OBJ_SELECTED, 0u);
    EXPECT_EQ(b->flags & OBJ_SELECTED, 0u);
    EXPECT_TRUE(doc->IsRecoloured());
}

TEST_F(Recolour, CancelLeavesColoursAndSelection)
{
    frame.colourChosen = false;
    uint64_t fa = a->fillColour, sb = b->strokeColour;
    doc->RecolourSelection();
    EXPECT_EQ(a->fillColour, fa);
    EXPECT_EQ(b->strokeColour, sb);
    EXPECT_NE(a->flags & OBJ_SELECTED, 0u);
    EXPECT_NE(b->flags & OBJ_SELECTED, 0u);
    EXPECT_FALSE(doc->IsRecoloured());
}

TEST_F(Recolour, NothingSelectedArmsTheRecolourTool)
{
    // Casting before the complement keeps the upper 32 flag bits; a complemented 32-bit unsigned
    // value would widen with zeros and clear them.
    a->flags &= ~uint64_t(OBJ_SELECTED);
    b->flags &= ~uint64_t(OBJ_SELECTED);
    doc->SetModeWord1(1);
    doc->RecolourSelection();
    // The earlier mode bit 1 survives and 0x40000 is added to it.
    EXPECT_EQ(doc->GetModeWord1(), 0x40001u);
    EXPECT_EQ(doc->GetModeWord2() & 0x80, 0x80u);
    EXPECT_EQ(frame.colourAsked, 0u);
}

TEST(RegMarks, SwitchingAKeyTouchesOnlyItsBit)
{
    PathObject* mark = AllocPathObject();
    mark->kind = 1;
    EXPECT_EQ(mark->markBitmap, nullptr);   // plain objects carry no bitmap
    // Keys from 65536 up have zero low 16 bits, so a key cut to 16 bits would hit key 0's bit and
    // be counted below.
    const uint64_t keys[] = {0, 5, 65535, 65536, 1ull << 20, 0x80000000ull, 1ull << 40};
    for (uint64_t k : keys) {
        cRegMarks::SetActiveForKey(mark, k, false);
        int set = 0;
        // The bitmap may still be null, which counts as no bits set.
        if (mark->markBitmap)
            for (size_t i = 0; i < kMarkBitmapBytes; ++i)
                set += __builtin_popcount(mark->markBitmap[i]);
        if (k < 65536) {
            EXPECT_EQ(set, 1) << k;
            // A set bit means switched off. Key k sits in byte k / 8 at bit k % 8, so 65535 is bit
            // 7 of byte 8191.
            EXPECT_TRUE((mark->markBitmap[k >> 3] >> (k & 7)) & 1) << k;
        } else {
            EXPECT_EQ(set, 0) << k;   // keys beyond the map change nothing
        }
        // Switching the key on again clears its bit, so the next pass starts from an empty map and
        // its count stays 0 or 1.
        cRegMarks::SetActiveForKey(mark, k, true);
    }
    FreePathObject(mark);
}

}
