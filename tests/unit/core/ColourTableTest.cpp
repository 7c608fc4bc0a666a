/*
 * Checks how a cDocument collects the fill and stroke words of its objects into a colour table,
 * and how the state of the entries decides which objects are enabled. The tests add small shapes
 * to a Table, call BuildColourTable and then read entries, keys and OBJ_ENABLED flags. Writing an
 * entry's flags shows in the active key and count directly, but the objects have to be brought in
 * line by MatchColours or another build before their flags are read. BuildColourTable(0) starts
 * afresh, while BuildColourTable(1) carries the on/off state over by colour.
 */
#include "ShapeBuilder.h"
#include "cutting/cSegments.h"

#include <gtest/gtest.h>

#include <string>

using namespace shapes;

namespace {

// Packs the colour into the low 24 bits and the kind from bit 24 upwards. The mask keeps stray
// high bits of rgb from changing the kind.
uint64_t Fill(unsigned rgb, uint64_t kind = COLOUR_GIVEN) { return (rgb & 0xFFFFFF) | (kind << 24); }
const uint64_t kRed = Fill(0x0000FF), kBlue = Fill(0xFF0000), kGreen = Fill(0x00FF00);
const uint64_t kNoFill = Fill(0, COLOUR_NO_FILL);

// The constructor starts the object list, which has to exist before Add puts the first rectangle
// into it.
struct Table {
    cDocument doc;
    Table() { StartList(doc); }
    PathObject* Add(uint64_t fill, uint64_t stroke = kBlack)
    {
        // The counter is shared by all Table instances of the process, so a rectangle's position
        // depends on the tests that ran before. The first Add spans x 1 to 2, the next 2 to 3.
        // Checks should therefore use an object's bbox and no fixed coordinates.
        static float x = 0;
        x += 1;
        return Rect(doc, x, 0, x + 1, 1, fill, stroke);
    }
    // Dereferences without a check, so i must stay below 256, where GetColourEntry returns null.
    // An entry past the colour count can still be read.
    ColourEntry& E(int i) { return *doc.GetColourEntry(i); }
};

// Entries appear in order of first use: the second red rectangle reuses entry 0. Entry i has key 1
// << i, so the three active entries add up to 1 + 2 + 4 = 7. Flag bit 1 means on and bit 8 marks a
// stroke entry, which makes an active stroke 9.
TEST(ColourTable, FillsThenStrokes)
{
    Table t;
    PathObject* r1 = t.Add(kRed);
    PathObject* b = t.Add(kBlue);
    PathObject* r2 = t.Add(kRed);
    PathObject* g = t.Add(kNoFill, kGreen);
    t.doc.BuildColourTable(0);
    ASSERT_EQ(t.doc.GetColourCount(), 3);
    EXPECT_EQ(t.E(0).colour, kRed);
    EXPECT_EQ(t.E(0).flags, 1u);
    EXPECT_EQ(t.E(1).colour, kBlue);
    EXPECT_EQ(t.E(1).flags, 1u);
    EXPECT_EQ(t.E(2).colour, kGreen);
    EXPECT_EQ(t.E(2).flags, 9u);
    EXPECT_EQ(t.E(0).key, 1u);
    EXPECT_EQ(t.E(1).key, 2u);
    EXPECT_EQ(t.E(2).key, 4u);
    EXPECT_EQ(t.doc.GetActiveColourKey(), 7u);
    EXPECT_EQ(t.doc.CountActiveColours(), 3);
    EXPECT_TRUE(t.doc.IsLoaded());
    for (PathObject* o : {r1, b, r2, g})
        EXPECT_TRUE(o->flags & OBJ_ENABLED);
    EXPECT_FALSE(t.doc.GetCurrentObject()->flags & OBJ_ENABLED);   // the empty tail
}

// Which colour words make which entries.
struct PassCase {
    const char* name;
    uint64_t fill, stroke;
    int entries;
    uint64_t colour;     // of entry 0
    uint32_t flags;
    uint32_t userFlag;
};

class ColourPassTable : public ::testing::TestWithParam<PassCase> {};

TEST_P(ColourPassTable, Entry)
{
    const PassCase& c = GetParam();
    Table t;
    PathObject* o = t.Add(c.fill, c.stroke);
    t.doc.BuildColourTable(0);
    ASSERT_EQ(t.doc.GetColourCount(), c.entries);
    // Without an entry there is nothing to compare, so the zeros for colour and flags in such rows
    // are not looked at.
    if (c.entries == 0) {
        EXPECT_FALSE(o->flags & OBJ_ENABLED);
        EXPECT_FALSE(t.doc.IsLoaded());
        EXPECT_EQ(t.doc.GetActiveColourKey(), 0u);
        return;
    }
    EXPECT_EQ(t.E(0).colour, c.colour);
    EXPECT_EQ(t.E(0).flags, c.flags);
    EXPECT_EQ(t.doc.colourUserFlag[0], c.userFlag);
    EXPECT_TRUE(o->flags & OBJ_ENABLED);
}

// The last argument turns each row's name into the test's suffix, so names must be unique and made
// of letters, digits and underscores. In fill_kind_zero the black stroke does not step in for the
// unusable fill, hence no entry.
INSTANTIATE_TEST_SUITE_P(
    Passes, ColourPassTable,
    ::testing::Values(
        PassCase{"fill_given", kRed, kBlack, 1, kRed, 1, 0},
        PassCase{"fill_and_stroke_all_ones", ~uint64_t(0), ~uint64_t(0), 0, 0, 0, 0},
        // A fill of all ones has the no-fill bit: the object counts by its stroke.
        PassCase{"fill_all_ones", ~uint64_t(0), kBlack, 1, kBlack, 9, 0},
        PassCase{"fill_kind_zero", Fill(0x123456, 0), kBlack, 0, 0, 0, 0},
        PassCase{"upper_bits_kept", kRed | (uint64_t(0xAB) << 40), kBlack, 1, kRed | (uint64_t(0xAB) << 40), 1, 0},
        PassCase{"stroke_of_unfilled", kNoFill, kGreen, 1, kGreen, 9, 0},
        PassCase{"stroke_all_ones", kNoFill, ~uint64_t(0), 0, 0, 0, 0},
        PassCase{"recoloured_fill", Fill(0x00FFFF, COLOUR_RECOLOURED), kBlack, 1, Fill(0x00FFFF, COLOUR_RECOLOURED), 1, 1},
        PassCase{"recoloured_unfilled_stroke", Fill(0, COLOUR_RECOLOURED_NF), kGreen, 1, kGreen, 9, 0},
        // Bit 27 is dropped from the entry's colour.
        PassCase{"stroke_kind_8", kNoFill, Fill(0x808080, COLOUR_NO_FILL), 1, 0x808080, 9, 1}),
    [](const ::testing::TestParamInfo<PassCase>& i) { return std::string(i.param.name); });

// Both entries hold the same colour word, so matching must also tell fill from stroke: the filled
// object follows entry 0, the outline entry 1.
TEST(ColourTable, SameRgbAsFillAndAsStrokeAreTwoEntries)
{
    Table t;
    PathObject* filled = t.Add(kGreen);
    PathObject* outline = t.Add(kNoFill, kGreen);
    t.doc.BuildColourTable(0);
    ASSERT_EQ(t.doc.GetColourCount(), 2);
    t.E(1).flags = 8;   // the stroke entry off
    t.doc.MatchColours();
    EXPECT_TRUE(filled->flags & OBJ_ENABLED);
    EXPECT_FALSE(outline->flags & OBJ_ENABLED);
}

TEST(ColourTable, SeventyColoursOnlyFirst64HaveKeys)
{
    Table t;
    for (unsigned i = 0; i < 70; ++i)
        t.Add(Fill(0x010000 * i + 7));
    t.doc.BuildColourTable(0);
    ASSERT_EQ(t.doc.GetColourCount(), 70);
    // Keys are bits of a 64-bit word, so entries from 64 on get key 0. The condition also keeps
    // the expected value from shifting by 64 or more, which is undefined.
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(t.E(i).key, i < 64 ? uint64_t(1) << i : 0u) << i;
    EXPECT_EQ(t.doc.GetActiveColourKey(), ~uint64_t(0));
    t.E(65).flags = 0;
    EXPECT_EQ(t.doc.GetActiveColourKey(), ~uint64_t(0));
    t.E(63).flags = 0;
    // Entry 63 owns the top bit, and without it the remaining 63 ones equal the full mask shifted
    // right by one.
    EXPECT_EQ(t.doc.GetActiveColourKey(), ~uint64_t(0) >> 1);
    for (int i = 0; i < 70; ++i)
        t.E(i).flags = 0;
    // An active entry without a key leaves the active key at 0, so a zero key does not mean that
    // no colour is on; CountActiveColours tells the difference.
    t.E(66).flags = 1;
    EXPECT_EQ(t.doc.GetActiveColourKey(), 0u);
    EXPECT_EQ(t.doc.CountActiveColours(), 1);
}

TEST(ColourTable, MoreThan256ColoursStopAt256)
{
    Table t;
    std::vector<PathObject*> objs;
    // The factor 3 keeps the 300 colours distinct, from 1 to 898. Objects 256 to 299 find no entry
    // in the full table and stay disabled.
    for (unsigned i = 0; i < 300; ++i)
        objs.push_back(t.Add(Fill(i * 3 + 1)));
    t.doc.BuildColourTable(0);
    EXPECT_EQ(t.doc.GetColourCount(), 256);
    EXPECT_TRUE(objs[255]->flags & OBJ_ENABLED);
    EXPECT_FALSE(objs[256]->flags & OBJ_ENABLED);
    EXPECT_FALSE(objs[299]->flags & OBJ_ENABLED);
    EXPECT_EQ(t.doc.GetColourEntry(256), nullptr);
}

TEST(ColourTable, ExactlyKeyFlagsOneOrNine)
{
    Table t;
    t.Add(kRed);
    t.Add(kBlue);
    t.Add(kNoFill, kGreen);
    t.doc.BuildColourTable(0);
    // The key takes an entry whose flags are exactly 1 or 9. With 3, entry 0 drops out and 7
    // becomes 6, yet CountActiveColours still counts it. Setting entry 2 to 8 then removes 4 and
    // leaves 2.
    t.E(0).flags = 3;
    EXPECT_EQ(t.doc.GetActiveColourKey(), 6u);
    EXPECT_EQ(t.doc.CountActiveColours(), 3);
    t.E(2).flags = 8;
    EXPECT_EQ(t.doc.GetActiveColourKey(), 2u);
}

TEST(ColourTable, KeepFlagsFollowsTheColour)
{
    Table t;
    PathObject* r = t.Add(kRed);
    PathObject* b = t.Add(kBlue);
    PathObject* g = t.Add(kNoFill, kGreen);
    t.doc.BuildColourTable(0);
    t.E(1).flags = 0;          // blue off
    t.doc.BuildColourTable(1);
    EXPECT_EQ(t.E(1).colour, kBlue);
    EXPECT_EQ(t.E(1).flags, 0u);
    EXPECT_FALSE(b->flags & OBJ_ENABLED);
    EXPECT_TRUE(r->flags & OBJ_ENABLED);

    // Red recoloured to yellow: the entries move up. Blue stays off, the outline colour stays a
    // stroke entry and keeps matching its objects, the new colour starts on.
    const uint64_t yellow = Fill(0x00FFFF, COLOUR_RECOLOURED);
    // The recoloured object is still first in the list, yet yellow lands in entry 2: surviving
    // colours keep their old order and a new one is appended. The active key is 2 + 4 = 6, as blue
    // in entry 0 is off.
    r->fillColour = yellow;
    t.doc.BuildColourTable(1);
    ASSERT_EQ(t.doc.GetColourCount(), 3);
    EXPECT_EQ(t.E(0).colour, kBlue);
    EXPECT_EQ(t.E(0).flags, 0u);
    EXPECT_EQ(t.E(1).colour, kGreen);
    EXPECT_EQ(t.E(1).flags, 9u);
    EXPECT_EQ(t.doc.colourUserFlag[1], 0u);
    EXPECT_EQ(t.E(2).colour, yellow);
    EXPECT_EQ(t.E(2).flags, 1u);
    EXPECT_EQ(t.doc.colourUserFlag[2], 1u);
    EXPECT_FALSE(b->flags & OBJ_ENABLED);
    EXPECT_TRUE(g->flags & OBJ_ENABLED);
    EXPECT_TRUE(r->flags & OBJ_ENABLED);
    EXPECT_EQ(t.doc.GetActiveColourKey(), 6u);
}

TEST(ColourTable, FreshBuildClearsEverything)
{
    Table t;
    PathObject* r = t.Add(kRed);
    t.Add(kBlue);
    t.doc.BuildColourTable(0);
    t.E(0).flags = 0;
    t.doc.BuildColourTable(0);
    EXPECT_EQ(t.E(0).flags, 1u);
    EXPECT_TRUE(r->flags & OBJ_ENABLED);
    // Colours of entries beyond the count are cleared by a fresh build.
    t.doc.DeleteMainObject(t.doc.GetObjects()->nextObject);
    t.doc.BuildColourTable(0);
    EXPECT_EQ(t.doc.GetColourCount(), 1);
    EXPECT_EQ(t.E(1).colour, 0u);
}

TEST(ColourTable, EmptyTableDisablesEverything)
{
    Table t;
    PathObject* o = t.Add(Fill(0x10, 0));
    // Set beforehand, so the check proves that the build clears the flag and not merely that it
    // was unset.
    o->flags |= OBJ_ENABLED;
    t.doc.BuildColourTable(0);
    EXPECT_EQ(t.doc.GetColourCount(), 0);
    EXPECT_FALSE(o->flags & OBJ_ENABLED);
    EXPECT_EQ(t.doc.GetActiveColourKey(), 0u);
    EXPECT_FALSE(t.doc.IsPartialColourFit());
}

TEST(ColourTable, EnableBackupRestore)
{
    Table t;
    t.Add(kRed);
    t.Add(kBlue);
    t.doc.BuildColourTable(0);
    t.doc.BackupColours();
    t.E(0).flags = 0;
    t.E(1).flags = 0;
    EXPECT_EQ(t.doc.CountActiveColours(), 0);
    t.doc.EnableAllColours();
    EXPECT_EQ(t.doc.CountActiveColours(), 2);
    t.E(1).flags = 0;
    // This second backup replaces the first, which held both colours on. Restoring therefore
    // brings blue back as off, even though EnableAllColours ran in between.
    t.doc.BackupColours();
    t.doc.EnableAllColours();
    t.doc.RestoreColours();
    EXPECT_EQ(t.E(1).flags, 0u);
    EXPECT_EQ(t.doc.GetColourCount(), 2);
}

TEST(ColourTable, HasStrokeEntry)
{
    Table t;
    PathObject* outline = t.Add(kNoFill, kGreen);
    PathObject* filled = t.Add(kRed, kGreen);
    PathObject* filledOther = t.Add(kRed, kBlue);
    t.doc.PathMoveTo(0, 0);
    t.doc.PathLineTo(5, 5);
    // Taken before PathClose, because closing moves the current object on to an empty one, for
    // which HasStrokeEntry gives 0 below.
    PathObject* open = t.doc.GetCurrentObject();
    t.doc.PathClose(kRed, Fill(0x777777, COLOUR_NO_FILL));
    t.doc.BuildColourTable(0);
    EXPECT_EQ(t.doc.HasStrokeEntry(outline), 1);
    EXPECT_EQ(t.doc.HasStrokeEntry(filled), 1);        // its stroke is some entry's colour
    EXPECT_EQ(t.doc.HasStrokeEntry(filledOther), 0);
    EXPECT_EQ(t.doc.HasStrokeEntry(open), 1);          // open end
    EXPECT_EQ(t.doc.HasStrokeEntry(t.doc.GetCurrentObject()), 0);
    EXPECT_EQ(t.doc.HasStrokeEntry(nullptr), 0);
}

TEST(ColourTable, PartialColourFit)
{
    Table t;
    t.Add(kRed);
    t.Add(kBlue);
    t.doc.BuildColourTable(0);
    EXPECT_FALSE(t.doc.IsPartialColourFit());     // all active
    t.E(1).flags = 0;
    t.doc.MatchColours();
    EXPECT_FALSE(t.doc.IsPartialColourFit());     // FitArea clear
    // A partial fit needs fitArea set, at least one colour off, and something left to show: an
    // enabled object or a mark.
    t.doc.fitArea = 1;
    EXPECT_TRUE(t.doc.IsPartialColourFit());
    t.E(0).flags = 0;
    t.doc.MatchColours();
    EXPECT_FALSE(t.doc.IsPartialColourFit());     // nothing enabled, no marks
    t.doc.AppendMarkObject();
    Rect(t.doc, 0, 0, 1, 1);
    EXPECT_TRUE(t.doc.IsPartialColourFit());      // a mark that is on
}

TEST(ColourTable, UpdateColourSelection)
{
    Table t;
    PathObject* r = t.Add(kRed);
    PathObject* b = t.Add(kBlue);
    t.doc.segments = new cSegments(&t.doc);
    t.doc.segments->AllocBuffers();
    t.doc.fitArea = 1;
    t.doc.BuildColourTable(0);
    t.E(1).flags = 0;
    t.doc.MatchColours();
    t.doc.segments->SetTileCount(1);
    // The tile is far larger than the shape on purpose. Measured from it, the size would be 40 / 2
    // = 20 by 10 / 4 = 2.5, which the checks below would catch.
    const float tile[4] = {0, 0, 40, 10};
    std::copy(tile, tile + 4, t.doc.segments->GetTileRects()[0]);
    t.doc.SetScaleX(2);
    t.doc.SetScaleY(4);
    // Both objects are selected, but blue is off, so the selection bounds must equal the red box
    // alone.
    r->flags |= OBJ_SELECTED;
    b->flags |= OBJ_SELECTED;
    t.doc.UpdateColourSelection();
    EXPECT_EQ(t.doc.partialColourFit, 1);
    EXPECT_EQ(t.doc.sizeIsColourSize, 1);
    // The colour shown measured at the scale, not the tiles (which may reach to marks beside it).
    EXPECT_FLOAT_EQ(t.doc.colourSize[0], (r->bbox[2] - r->bbox[0]) / 2);
    EXPECT_FLOAT_EQ(t.doc.colourSize[1], (r->bbox[3] - r->bbox[1]) / 4);
    // Guards the two size checks, which would also pass for an empty box with 0 on both sides.
    EXPECT_GT(r->bbox[2] - r->bbox[0], 0);
    EXPECT_TRUE(t.doc.GetModeWord1() & 0x800);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.doc.selectionBounds[i], r->bbox[i]);
    t.doc.EnableAllColours();
    t.doc.UpdateColourSelection();
    EXPECT_EQ(t.doc.partialColourFit, 0);
    EXPECT_EQ(t.doc.sizeIsColourSize, 0);
    // The test allocated the segments and frees them itself, clearing the pointer so the document
    // is not left with a dangling one. The checks above are EXPECTs, which do not return early, so
    // this point is reached after a failed check too.
    delete t.doc.segments;
    t.doc.segments = nullptr;
}

} // namespace
