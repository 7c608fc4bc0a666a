// The cut job's preparation of a pass: calibration and its undoing, the tiles of segment jobs by
// colour and by selection, and the working copy of the objects.
#include "CutJobSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using cutjob::Fixture;
using cutjob::JobKeys;

// Drawn with these words, the objects form one colour each; the colour test below compares the
// table entry with kRed after clearing bit 27.
const uint64_t kRed = MakeColourWord(255, 0, 0, COLOUR_GIVEN);
const uint64_t kBlue = MakeColourWord(0, 0, 255, COLOUR_GIVEN);

// Lays all tile corners, four floats a tile, and then the flags, converted to float, into one
// vector, so that a single == compares borders, flags and tile count. It reads the corners as one
// run from the first, so the rectangles must lie contiguously.
std::vector<float> TileVector(cSegments* seg)
{
    std::vector<float> v(&seg->GetTileRects()[0][0], &seg->GetTileRects()[0][0] + 4 * seg->GetTileCount());
    v.insert(v.end(), seg->GetTileFlags(), seg->GetTileFlags() + seg->GetTileCount());
    return v;
}

TEST(CutPrepare, CalibrationScalesTheRightAxisAndGivesEverythingBack)
{
    struct Case {
        const char* name;
        const char* rotate;
        // The ratios go into the job keys, where 0 stands for a missing one; length and width are
        // set on the device. The expected factor is length / xRatio along x and width / yRatio
        // along y.
        double xRatio, yRatio, length, width;
        // True when both ratios are given and at least one differs from its device measure: 500
        // and 300 against 500 x 300 leaves the drawing alone, 501 and 300 does not.
        bool scaled;
    } cases[] = {
        {"no calibration", "0", 0, 0, 300, 300, false},
        {"one ratio missing", "0", 301, 0, 300, 300, false},
        {"ratios as the driver's", "0", 500, 300, 500, 300, false},
        {"length off by one, Rotate90 clear", "0", 301, 300, 300, 300, true},
        {"length off by one, Rotate90 set", "1", 301, 300, 300, 300, true},
        {"nominal length and width differ", "0", 501, 300, 500, 300, true},
        {"width only", "1", 500, 299, 500, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(JobKeys({{"Rotate90", c.rotate},
                           {"CalibrationXratio", wxString::FromCDouble(c.xRatio).ToStdString()},
                           {"CalibrationYratio", wxString::FromCDouble(c.yRatio).ToStdString()}}));
        f.Sheet(1000, 400);
        cDocument* doc = f.doc.get();
        // The user's own tiles: a moved border and a tile switched off, on a drawing larger than
        // the tile size, so that any change of size would re-tile.
        doc->segmSize[0] = doc->segmSize[1] = 300;
        f.SetTiles({{0, 0, 450, 400}, {450, 0, 1000, 400}});
        doc->GetSegments()->GetTileFlags()[1] = TILE_NOT_CUT;
        // Starts at 1 so that both the switch to 0 during a scaled pass and the return to 1
        // afterwards can be seen.
        doc->SetProportional(1);
        // Tiles, size and scale are recorded before the first pass, as the reference for the exact
        // comparisons after the last one.
        const std::vector<float> tiles = TileVector(doc->GetSegments());
        const float size[2] = {doc->size[0], doc->size[1]};
        const double scale[2] = {doc->GetScaleX(), doc->GetScaleY()};

        cCut cut(doc);
        // The device measures are set by hand before the first calibration, so the outcome depends
        // on the case alone.
        cut.GetDevice()->calibrationLength = c.length;
        cut.GetDevice()->calibrationWidth = c.width;
        // Rounding left over from one round trip would add up over fifty passes and show in the
        // exact comparisons after the loop.
        for (int pass = 0; pass < 50; ++pass) {
            cut.CalibrateDocument();
            cut.CalibrateDocument();     // a second call does not scale twice
            if (pass == 0) {
                // With ratio 301 and length 300, 1000 becomes 1000 * 300 / 301 = 996.678, while a
                // y ratio of 300 against width 300 keeps 400.
                double wantX = c.scaled ? 1000 * c.length / c.xRatio : 1000;
                double wantY = c.scaled ? 400 * c.width / c.yRatio : 400;
                EXPECT_NEAR(doc->size[0], wantX, 1e-3);
                EXPECT_NEAR(doc->size[1], wantY, 1e-3);
                // The scale moves against the size, so their product stays 1000: 996.678 goes with
                // a scale of 1.00333. An unscaled case expects exactly the starting scale of 1,
                // within the tolerance.
                EXPECT_NEAR(doc->GetScaleX(), 1000 / wantX, 1e-6);
                EXPECT_EQ(doc->GetProportional(), c.scaled ? 0 : 1);
                // The tiles must stay as the user left them even while the size is changed.
                EXPECT_EQ(TileVector(doc->GetSegments()), tiles);
            }
            // One undo answers both calibration calls above.
            cut.UndoCalibration();
        }
        // Bit for bit, after many passes.
        EXPECT_EQ(doc->size[0], size[0]);
        EXPECT_EQ(doc->size[1], size[1]);
        EXPECT_EQ(doc->GetScaleX(), scale[0]);
        EXPECT_EQ(doc->GetScaleY(), scale[1]);
        EXPECT_EQ(doc->GetProportional(), 1);
        EXPECT_EQ(TileVector(doc->GetSegments()), tiles);

        // Switched off: nothing happens at all.
        cCut off(doc);
        off.GetDevice()->calibrationLength = c.length;
        off.GetDevice()->calibrationWidth = c.width;
        // The measures are those of the case, so in the scaled cases only this call keeps the size
        // from changing.
        off.DisableCalibration();
        off.CalibrateDocument();
        EXPECT_EQ(doc->size[0], size[0]);
        off.UndoCalibration();
    }
}

TEST(CutPrepare, SegmentJobByColour)
{
    for (int fit = 0; fit < 2; ++fit) {
        SCOPED_TRACE(fit ? "FitArea set" : "FitArea clear");
        Fixture f;
        cDocument* doc = f.doc.get();
        f.Start();
        shapes::Rect(*doc, 0, 0, 10, 10, kRed, kRed);
        shapes::Rect(*doc, 50, 20, 60, 40, kRed, kRed);
        PathObject* b1 = shapes::Rect(*doc, 100, 0, 120, 10, kBlue, kBlue);
        PathObject* b2 = shapes::Rect(*doc, 200, 50, 210, 60, kBlue, kBlue);
        f.Finish();
        // With both blue objects marked, the whole colour has nothing to cut; a single unmarked
        // one would keep it in the job.
        b1->flags |= OBJ_NOT_CUT;
        b2->flags |= OBJ_NOT_CUT;
        doc->SetFitArea(uint8_t(fit));
        ASSERT_EQ(doc->CountActiveColours(), 2);
        cCut cut(doc);
        EXPECT_EQ(cut.PrepareSegmentJob(), 1);
        cSegments* seg = doc->GetSegments();
        ASSERT_EQ(seg->GetTileCount(), 2);
        // The count includes the blue tile, although that one is flagged as not cut.
        EXPECT_EQ(cut.activeTileCount, 2);
        EXPECT_EQ(cut.selectionOnly, 0);
        const float* range = doc->GetRange();
        // Each box is the union of the colour's two rectangles: red joins 0,0..10,10 and
        // 50,20..60,40 into 0,0..60,40. With FitArea clear, both tiles span the drawing's whole
        // range instead.
        const std::array<float, 4> red = {0, 0, 60, 40}, blue = {100, 0, 210, 60};
        const std::array<float, 4> all = {range[0], range[1], range[2], range[3]};
        // The order of the colour list is not presumed: if entry 0 is not red, red is taken to be
        // tile 1, and blue is the other index, 1 - redTile. Tile i belongs to colourList[i].
        int redTile = doc->GetColourEntry(cut.colourList[0])->colour == (kRed & ~(1ull << 27)) ? 0 : 1;
        // Copies the four corners into an array, since comparing the raw pointers would compare
        // addresses.
        auto tile = [&](int i) {
            const float* t = seg->GetTileRects()[i];
            return std::array<float, 4>{t[0], t[1], t[2], t[3]};
        };
        EXPECT_EQ(tile(redTile), fit ? red : all);
        EXPECT_EQ(tile(1 - redTile), fit ? blue : all);
        // The colour whose objects are all not cut is skipped.
        EXPECT_EQ(seg->GetTileFlags()[redTile], 0);
        EXPECT_EQ(seg->GetTileFlags()[1 - redTile], TILE_NOT_CUT);
        EXPECT_FALSE(cut.IsColorAllSkipped(cut.colourList[redTile]));
        EXPECT_TRUE(cut.IsColorAllSkipped(cut.colourList[1 - redTile]));
    }
}

TEST(CutPrepare, SegmentJobBySelection)
{
    struct Obj { float x0, y0, x1, y1; bool selected; };
    struct Case {
        const char* name;
        std::vector<Obj> objects;
        // Expected tiles, in order. A selected object wholly inside another gets no tile of its
        // own, whichever was drawn first: the deep nesting case lists the innermost first and
        // still expects only 0,0..100,100. Overlap is not enough: the box ending at x = 150 leaves
        // the one ending at 100 and keeps its own tile.
        std::vector<std::array<float, 4>> tiles;
    } cases[] = {
        {"ring with an object inside", {{0, 0, 100, 100, true}, {20, 20, 40, 40, true}}, {{0, 0, 100, 100}}},
        {"two identical objects: one tile, both inside it",
         {{0, 0, 50, 50, true}, {0, 0, 50, 50, true}}, {{0, 0, 50, 50}}},
        {"three identical", {{0, 0, 50, 50, true}, {0, 0, 50, 50, true}, {0, 0, 50, 50, true}}, {{0, 0, 50, 50}}},
        {"an object sticking out is its own tile",
         {{0, 0, 100, 100, true}, {50, 50, 150, 80, true}}, {{0, 0, 100, 100}, {50, 50, 150, 80}}},
        {"deep nesting", {{30, 30, 40, 40, true}, {10, 10, 90, 90, true}, {0, 0, 100, 100, true}},
         {{0, 0, 100, 100}}},
        {"objects not selected do not count",
         {{0, 0, 100, 100, false}, {20, 20, 40, 40, true}}, {{20, 20, 40, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        cDocument* doc = f.doc.get();
        f.Start();
        // Runs parallel to c.objects, so one index serves for the object, its selection and its
        // expected coverage.
        std::vector<PathObject*> made;
        for (const Obj& o : c.objects)
            made.push_back(shapes::Rect(*doc, o.x0, o.y0, o.x1, o.y1));
        f.Finish();
        for (size_t i = 0; i < made.size(); ++i)
            if (c.objects[i].selected)
                made[i]->flags |= OBJ_SELECTED;
        // A flag the objects carry for other reasons survives the preparation.
        made[0]->flags |= OBJ_MARK_OFF;
        cCut cut(doc);
        EXPECT_EQ(cut.PrepareSegmentJob(), 1);
        // A selection takes precedence over the split by colour.
        EXPECT_EQ(cut.selectionOnly, 1);
        cSegments* seg = doc->GetSegments();
        // Stops here on a wrong count, as the loop below indexes the tiles by the expected number.
        ASSERT_EQ(seg->GetTileCount(), int64_t(c.tiles.size()));
        EXPECT_EQ(cut.activeTileCount, int32_t(c.tiles.size()));
        for (size_t i = 0; i < c.tiles.size(); ++i) {
            EXPECT_EQ(0, std::memcmp(seg->GetTileRects()[i], c.tiles[i].data(), sizeof(float[4]))) << "tile " << i;
            EXPECT_EQ(seg->GetTileFlags()[i], 0);
        }
        // Every selected object lies wholly inside some tile, so the job cuts it.
        for (size_t i = 0; i < made.size(); ++i) {
            bool inTile = false;
            for (int64_t t = 0; t < seg->GetTileCount(); ++t)
                inTile = inTile || seg->PathInsideRegion(made[i], seg->GetTileRects()[t]);
            // Unselected objects pass in either case; only a selected one has to be covered.
            EXPECT_TRUE(inTile || !c.objects[i].selected) << "object " << i;
        }
        EXPECT_TRUE(made[0]->flags & OBJ_MARK_OFF);
        // The preparation must also leave no such mark on objects that came without it.
        for (size_t i = 1; i < made.size(); ++i)
            EXPECT_FALSE(made[i]->flags & OBJ_MARK_OFF) << "object " << i;
        EXPECT_EQ(cut.GetUntiledObjectCount(), 0);
    }
}

TEST(CutPrepare, MoreSelectedObjectsThanTilesShareTheLastTile)
{
    Fixture f;
    cDocument* doc = f.doc.get();
    cutjob::CutFrame frame;
    doc->SetMainFrame(&frame);
    f.Start();
    std::vector<PathObject*> made;
    // Object i spans x from 20i to 20i + 10, so no box contains another and each would need a tile
    // of its own.
    for (int i = 0; i < 1500; ++i)
        made.push_back(shapes::Rect(*doc, float(i * 20), 0, float(i * 20 + 10), 10));
    f.Finish();
    for (PathObject* o : made)
        o->flags |= OBJ_SELECTED;
    cCut cut(doc);
    cut.PrepareSegmentJob();
    cSegments* seg = doc->GetSegments();
    ASSERT_EQ(seg->GetTileCount(), cSegments::kCapacity);
    EXPECT_EQ(cut.GetUntiledObjectCount(), 1500 - cSegments::kCapacity);
    for (size_t i = 0; i < made.size(); ++i) {
        // Object i has tile i until the tiles run out; from there on the index is held at the last
        // tile, whose rectangle must therefore cover all the remaining boxes.
        int64_t t = std::min<int64_t>(int64_t(i), cSegments::kCapacity - 1);
        ASSERT_TRUE(seg->PathInsideRegion(made[i], seg->GetTileRects()[t])) << "object " << i;
    }
    ASSERT_EQ(frame.messages.size(), 1u);
    // The number in the text is written out, so it has to follow any change of
    // cSegments::kCapacity.
    EXPECT_NE(frame.messages[0].find("The last 477 are cut together"), std::string::npos) << frame.messages[0];
    // Said once per cut.
    cut.PrepareSegmentJob();
    EXPECT_EQ(frame.messages.size(), 1u);
    // The frame is declared after the fixture and so destroyed before it; detaching it keeps the
    // document from holding a pointer to a dead frame.
    doc->SetMainFrame(nullptr);
}

TEST(CutPrepare, WorkingCopyNumbersObjectsAndAppendsWeedLines)
{
    Fixture f;
    cDocument* doc = f.doc.get();
    f.Start();
    shapes::Rect(*doc, 0, 0, 10, 10, kRed, kRed);
    shapes::Path(*doc, 20, 0, {shapes::C(20, 10, 30, 10, 30, 0), shapes::L(20, 0)}, kBlue, kBlue);
    shapes::Rect(*doc, 40, 0, 50, 10);
    f.Finish();
    // Two weed lines built as the weed-line tool does: the second into the first's empty tail.
    doc->AppendWeedLineObject();
    for (int i = 0; i < 2; ++i) {
        // Fetched before drawing, because closing the path moves on to the next empty object,
        // while the flags and order number below belong to this one.
        PathObject* w = doc->GetCurrentObject();
        doc->PathMoveTo(float(5 + 20 * i), -5);
        doc->PathLineTo(float(5 + 20 * i), 15);
        doc->PathClose(kBlue, kBlue);
        // Assigned outright, leaving out OBJ_ENABLED, which the working copy is expected to add.
        w->flags = OBJ_OPEN_PATH;
        w->orderNumber = 77;
    }
    PathObject* original = doc->GetObjects();
    // Keeps the order of the original objects, both to compare the copies with and to show at the
    // end that the list was not relinked.
    std::vector<PathObject*> originals = shapes::List(original);
    cCut cut(doc);
    cut.BuildWorkingCopy();
    EXPECT_EQ(cut.savedObjects, original);
    ASSERT_EQ(doc->GetObjects(), cut.workingObjects);
    std::vector<PathObject*> copy = shapes::List(doc->GetObjects());
    ASSERT_EQ(copy.size(), 6u);                       // five objects and the node-less end
    EXPECT_EQ(copy[5]->firstNode, nullptr);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        PathObject* o = copy[size_t(i)];
        EXPECT_EQ(o->number, i + 1);
        // The three shapes come first with kind 0, then the weed lines with kind 2.
        EXPECT_EQ(o->kind, i < 3 ? 0 : 2);
        if (i < 3) {
            PathObject* from = originals[size_t(i)];
            EXPECT_EQ(o->flags, from->flags);
            EXPECT_EQ(0, std::memcmp(o->bbox, from->bbox, sizeof o->bbox));
            auto a = shapes::Ring(o), b = shapes::Ring(from);
            // Guards the indexing of b by the length of a.
            ASSERT_EQ(a.size(), b.size());
            for (size_t k = 0; k < a.size(); ++k) {
                // The copy must have nodes of its own, owned by the copied object and linked both
                // ways among themselves, so that changing it cannot reach the originals.
                EXPECT_NE(a[k], b[k]);
                EXPECT_EQ(a[k]->owner, o);
                EXPECT_EQ(a[k]->next->prev, a[k]);
                EXPECT_EQ(0, std::memcmp(a[k]->xCoeffs, b[k]->xCoeffs, sizeof a[k]->xCoeffs));
                EXPECT_EQ(a[k]->flags, b[k]->flags);
            }
        } else {
            EXPECT_EQ(o->flags, uint64_t(OBJ_OPEN_PATH | OBJ_ENABLED));
            EXPECT_EQ(o->orderNumber, 77u);
            for (PathNode* n : shapes::Ring(o))
                EXPECT_TRUE(n->flags & NODE_WEED_COPY);
        }
    }
    // The document's own lists are untouched.
    EXPECT_EQ(shapes::List(original), originals);
    // The document gets its own list back before the copy is deleted; the other order would leave
    // it pointing at freed objects. The cut's pointer is then cleared for the same reason.
    doc->SetObjects(cut.savedObjects);
    doc->DeleteObjectList(cut.workingObjects);
    cut.workingObjects = nullptr;
}

} // namespace
