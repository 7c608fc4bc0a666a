// The cut-job controller and job generation without a window: settings, order of tiles and
// copies, steps, stacking, feeds, the end of a job, and a drawing left as it was.
#include "CutJobSupport.h"
#include "../device/CutterPeer.h"
#include "../device/PlotterTestSupport.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>

#include <regex>

using cutjob::Count;
using cutjob::Fixture;
using cutjob::JobKeys;
using cutjob::Keys;

namespace {

std::vector<int64_t> Tiles(const std::vector<cCut::EntryRecord>& log)
{
    std::vector<int64_t> v;
    for (const auto& e : log)
        v.push_back(e.tile);
    return v;
}

// ---- settings ----

// A fresh install cuts with the packaged settings ("Rotate90" set): the roll is 600 mm wide across
// the feed and 5 m long along it, so copies of a sign 284 mm across stack two to a row.
TEST(CutSettings, AFreshInstallLaysCopiesAcrossTheRollsWidth)
{
    testenv::UseFreshHome();
    cDocument doc;
    doc.InitDocument();
    EXPECT_EQ(doc.rollSize[0], 5000.0f);   // along the feed
    EXPECT_EQ(doc.rollSize[1], 600.0f);    // across it
    EXPECT_EQ(doc.segmSize[0], 5000.0f);
    EXPECT_EQ(doc.segmSize[1], 600.0f);
    shapes::StartList(doc);
    shapes::Rect(doc, 0, 0, 100, 284);
    doc.NormaliseImport();
    doc.SetScaleX(1.0);
    doc.SetScaleY(1.0);
    const float* r = doc.GetRange();
    doc.size[0] = r[2] - r[0];
    doc.size[1] = r[3] - r[1];
    cSegments* seg = doc.GetSegments();
    seg->SetTileCount(1);
    std::copy(r, r + 4, seg->GetTileRects()[0]);
    seg->GetTileFlags()[0] = 0;
    cCut cut(&doc);
    ASSERT_TRUE(cut.Rotate90);
    cut.SetNumCopies(17);
    cut.SetStackTiles(true);
    // Nine rows of 100 mm along the feed, the packaged spacing between them.
    EXPECT_NEAR(cut.GetCutLength(), 9 * 100 + 8 * cut.TileDistance, 0.01);
    doc.ExitDocument();
}

TEST(CutSettings, MissingConfigReadsThePackagedDefaultsAndWritesNothing)
{
    testenv::UseFreshHome();
    cDocument doc;
    doc.InitDocument();
    wxRemoveFile(cXmlStore::GetConfigPath());
    cCut cut(&doc);
    EXPECT_FALSE(wxFileExists(cXmlStore::GetConfigPath()));
    // Values of default_config.xml, not the field defaults.
    cXmlStore st;
    bool defaults = st.OpenConfig();
    ASSERT_TRUE(defaults);
    double tileDistance = -1, stepLength = -1;
    st.GetDouble("TileDistance", &tileDistance);
    st.GetDouble("StepByStepLength", &stepLength);
    st.CloseConfig(defaults, false);
    EXPECT_DOUBLE_EQ(cut.TileDistance, tileDistance);
    EXPECT_DOUBLE_EQ(cut.StepByStepLength, stepLength);
    doc.ExitDocument();
}

TEST(CutSettings, KeysLandInTheirFieldsAndTheMountingFrameInTheDocument)
{
    Fixture f(JobKeys({{"NumCopies", "3"}, {"RollBackX", "12.5"}, {"UseMountingFrame", "1"},
                       {"MountingFrameSize", "7.25"}, {"SortTiles", "1"}, {"PlotterName", "HP-GL cutter 1200 mm"},
                       {"CurveResolution", "abc"}}));
    cCut cut(f.doc.get());
    EXPECT_EQ(cut.NumCopies, 3);
    EXPECT_FLOAT_EQ(cut.RollBackX, 12.5f);
    EXPECT_DOUBLE_EQ(cut.MountingFrameSize, 7.25);
    EXPECT_TRUE(cut.SortTiles);
    EXPECT_EQ(f.doc->useMountingFrame, 1);
    EXPECT_EQ(cut.PlotterName, "HP-GL cutter 1200 mm");
    EXPECT_EQ(cut.GetDevice()->GetModelName(), "HP-GL cutter 1200 mm");
    // Missing from the file: the table's defaults stay.
    EXPECT_DOUBLE_EQ(cut.WeedFrameDistans, 2.0);
    EXPECT_DOUBLE_EQ(cut.stackClearance, 0.1);
}

TEST(CutSettings, ResetNumCopiesUpdatesAnExistingFileAndNeverCreatesOne)
{
    Fixture f(JobKeys({{"NumCopies", "4"}, {"TileDistance", "9"}}));
    {
        cCut cut(f.doc.get());
        cut.ResetNumCopies();
        EXPECT_EQ(cut.NumCopies, 1);
    }
    EXPECT_EQ(porttest::ReadKey("NumCopies"), "1");
    EXPECT_EQ(porttest::ReadKey("TileDistance"), "9");

    cCut cut(f.doc.get());
    wxRemoveFile(cXmlStore::GetConfigPath());
    cut.ResetNumCopies();
    EXPECT_EQ(cut.NumCopies, 1);
    EXPECT_FALSE(wxFileExists(cXmlStore::GetConfigPath()));
}

// ---- the order list ----

struct OrderCase {
    const char* name;
    int copies;
    bool sorted;
    std::vector<float> widths;     // tiles side by side, each 50 mm long
    std::vector<int64_t> order;
};

class CutOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(CutOrder, CopiesAndTilesComeInTheirOrder)
{
    const OrderCase& c = GetParam();
    Fixture f;
    float x = 0;
    std::vector<std::array<float, 4>> tiles;
    for (float w : c.widths) {
        tiles.push_back({x, 0, x + w, 50});
        x += w;
    }
    f.Sheet(x, 50);
    f.SetTiles(tiles);
    cCut cut(f.doc.get());
    cut.SetNumCopies(c.copies);
    cut.SetSortTiles(c.sorted);
    std::vector<cCut::EntryRecord> log;
    cut.entryLog = &log;
    cut.GetCutLength();
    EXPECT_EQ(Tiles(log), c.order);
    EXPECT_EQ(cut.NumCopies, c.copies < 1 ? 1 : c.copies);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CutOrder,
    testing::Values(OrderCase{"TwoCopiesInTableOrder", 2, false, {20, 30, 10}, {0, 1, 2, 0, 1, 2}},
                    OrderCase{"TwoCopiesWidestFirst", 2, true, {20, 30, 10}, {1, 1, 0, 0, 2, 2}},
                    OrderCase{"EqualWidthsKeepTableOrder", 2, true, {20, 30, 20, 30}, {1, 1, 3, 3, 0, 0, 2, 2}},
                    OrderCase{"ZeroCopiesIsOne", 0, false, {20, 30}, {0, 1}},
                    OrderCase{"NegativeCopiesIsOne", -3, true, {20, 30}, {1, 0}}),
    [](const testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

TEST(CutOrderFlags, SwitchedOffAndLockedTilesAreNotCut)
{
    Fixture f;
    f.Sheet(90, 50);
    f.SetTiles({{0, 0, 30, 50}, {30, 0, 60, 50}, {60, 0, 90, 50}});
    f.doc->GetSegments()->GetTileFlags()[0] = TILE_NOT_CUT;
    f.doc->GetSegments()->GetTileFlags()[2] = TILE_LOCKED;
    cCut cut(f.doc.get());
    std::vector<cCut::EntryRecord> log;
    cut.entryLog = &log;
    cut.GetCutLength();
    EXPECT_EQ(Tiles(log), std::vector<int64_t>{1});
}

// ---- steps ----

struct StepCase {
    const char* name;
    float tileLength;          // along the feed (document y), millimetres
    float rollLength;          // RollSizeY: the usable length is this + 0.5
    bool steps;                // StepbyStepCutting with StepByStepLength below
    double stepLength;
    bool count;                // count mode (the step length is not used there)
    std::vector<std::array<float, 3>> expect;   // mode, y0, y1
};

class CutSteps : public testing::TestWithParam<StepCase> {};

TEST_P(CutSteps, LongTilesAreCutInOverlappingSteps)
{
    const StepCase& c = GetParam();
    Fixture f(JobKeys({{"StepByStepOverlap", "5"},
                       {"StepbyStepCutting", c.steps ? "1" : "0"},
                       {"StepByStepLength", std::to_string(c.stepLength)}}));
    f.Sheet(100, c.tileLength);
    f.doc->rollSize[1] = c.rollLength;
    cCut cut(f.doc.get());
    std::vector<cCut::EntryRecord> log;
    cut.entryLog = &log;
    if (c.count)
        cut.GetCutLength();
    else
        cut.ProcessJob();
    ASSERT_EQ(log.size(), c.expect.size());
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].stepMode, int(c.expect[i][0])) << i;
        EXPECT_NEAR(log[i].rect[1], c.expect[i][1], 1e-3) << i;
        EXPECT_NEAR(log[i].rect[3], c.expect[i][2], 1e-3) << i;
    }
    if (c.count)
        EXPECT_NEAR(cut.GetCutLength(), c.tileLength, 1e-3);
    else
        Fixture::Output(cut);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CutSteps,
    testing::Values(
        StepCase{"LongerThanTheMedia", 1000, 400, false, 400, true,
                 {{13, 0, 400.5f}, {5, 395.5f, 801}, {7, 796, 1000}}},
        StepCase{"DirectPassTakesTheSameSteps", 1000, 400, false, 400, false,
                 {{13, 0, 400.5f}, {5, 395.5f, 801}, {7, 796, 1000}}},
        StepCase{"ExactlyTheMediaLengthIsOnePiece", 400.5f, 400, false, 400, false, {{-1, 0, 400.5f}}},
        StepCase{"StepLengthShorterThanTheMedia", 1000, 4000, true, 400, false,
                 {{13, 0, 400}, {5, 395, 800}, {7, 795, 1000}}},
        StepCase{"StepLengthIgnoredWhenCounting", 1000, 4000, true, 400, true, {{-1, 0, 1000}}},
        StepCase{"StepLengthBeyondTheMediaUsesTheMedia", 1000, 600, true, 800, false,
                 {{13, 0, 600.5f}, {7, 595.5f, 1000}}}),
    [](const testing::TestParamInfo<StepCase>& i) { return std::string(i.param.name); });

struct BadLengthCase {
    const char* name;
    float rollLength;
    bool steps;
    double stepLength;
    float tileWidth;
};

class CutBadLength : public testing::TestWithParam<BadLengthCase> {};

TEST_P(CutBadLength, EndsWithAMessageAndSendsNothing)
{
    const BadLengthCase& c = GetParam();
    Fixture f(JobKeys({{"StepbyStepCutting", c.steps ? "1" : "0"}, {"StepByStepLength", std::to_string(c.stepLength)},
                       {"NumCopies", "2"}}));
    cFakeFrame frame;
    f.doc->SetMainFrame(&frame);
    f.Sheet(100, 1000);
    f.doc->rollSize[1] = c.rollLength;
    f.doc->segmSize[0] = c.tileWidth;
    PathObject* head = f.doc->GetObjects();
    cCut cut(f.doc.get());
    std::vector<cCut::EntryRecord> log;
    cut.entryLog = &log;
    cut.ProcessJob();
    EXPECT_TRUE(cut.lengthError);
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_EQ(frame.messages[0], std::string("Orvane: ") + cCut::kBadLengthText);
    EXPECT_EQ(Fixture::Output(cut), "");
    EXPECT_EQ(f.doc->GetObjects(), head);
    EXPECT_EQ(porttest::ReadKey("NumCopies"), "1");
    // An estimate says nothing and returns no length.
    EXPECT_EQ(cut.GetCutLength(), 0.0);
    EXPECT_EQ(frame.messages.size(), 1u);
    // The interactive cut says the same and sends nothing.
    cutjob::CutFrame watching;
    f.doc->SetMainFrame(&watching);
    cCut threaded(f.doc.get());
    EXPECT_FALSE(threaded.Cut());
    EXPECT_EQ(watching.messages, std::vector<std::string>{std::string("Orvane: ") + cCut::kBadLengthText});
    EXPECT_EQ(Fixture::Output(threaded), "");
    EXPECT_EQ(f.doc->GetObjects(), head);
    EXPECT_EQ(porttest::ReadKey("NumCopies"), "1");
}

INSTANTIATE_TEST_SUITE_P(Table, CutBadLength,
                         testing::Values(BadLengthCase{"NoMedia", -0.5f, false, 400, 600},
                                         BadLengthCase{"MediaOffsetBeyondTheMedia", -100, false, 400, 600},
                                         BadLengthCase{"StepLengthZero", 5000, true, 0, 600},
                                         BadLengthCase{"StepLengthNegative", 5000, true, -20, 600},
                                         BadLengthCase{"TileSizeZero", 5000, false, 400, 0}),
                         [](const testing::TestParamInfo<BadLengthCase>& i) { return std::string(i.param.name); });

// ---- stacking ----

struct StackCase {
    const char* name;
    bool stack;
    bool mountingFrame;
    size_t groups;             // feeds between groups
    double length;             // media length of the job
};

class CutStacking : public testing::TestWithParam<StackCase> {};

TEST_P(CutStacking, TilesThatFitSideBySideShareOneFeed)
{
    const StackCase& c = GetParam();
    Fixture f(JobKeys({{"StackTiles", c.stack ? "1" : "0"}, {"UseMountingFrame", c.mountingFrame ? "1" : "0"},
                       {"MountingFrameSize", "30"}}));
    // Two tiles, 100 mm across, 50 and 80 mm long, on media 250 mm wide.
    f.Sheet(200, 80);
    f.SetTiles({{0, 0, 100, 50}, {100, 0, 200, 80}});
    f.doc->segmSize[0] = 250;
    cCut cut(f.doc.get());
    std::vector<cCut::EntryRecord> log;
    cut.entryLog = &log;
    EXPECT_NEAR(cut.GetCutLength(), c.length, 1e-4);
    EXPECT_EQ(Tiles(log), (std::vector<int64_t>{0, 1}));
    // Only the tile closing each group is marked done.
    const int32_t* flags = f.doc->GetSegments()->GetTileFlags();
    EXPECT_EQ(flags[0] & TILE_DONE, c.groups == 2 ? TILE_DONE : 0);
    EXPECT_EQ(flags[1] & TILE_DONE, TILE_DONE);

    // The direct pass: one page feed move between groups, none inside a group.
    cCut direct(f.doc.get());
    direct.ProcessJob();
    EXPECT_NEAR(direct.fedLength, c.length + 2, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Table, CutStacking,
                         testing::Values(StackCase{"SideBySide", true, false, 1, 80},
                                         StackCase{"OneAfterTheOther", false, false, 2, 50 + 2 + 80},
                                         StackCase{"MountingFrameLeavesNoRoom", true, true, 2, 110 + 2 + 140}),
                         [](const testing::TestParamInfo<StackCase>& i) { return std::string(i.param.name); });

// ---- device streams ----

TEST(CutStream, WildModelsFeedEachFurtherStepWithTheirOwnCommand)
{
    plottertest::ScopedDriverPackage drivers(
        {{"Wild.xml", plottertest::Definition("Wildcut", R"(  <Config>
    <Language>HPGL</Language>
    <CoordinateMode>ABS</CoordinateMode>
    <XResolution>0.025</XResolution>
    <YResolution>0.025</YResolution>
  </Config>
  <Commands>
    <StartCmd>IN</StartCmd>
    <EndCmd>PU</EndCmd>
    <Tool_Up>PU</Tool_Up>
    <Tool_Down>PD</Tool_Down>
    <Delimiter>,</Delimiter>
    <Terminator>;</Terminator>
  </Commands>
  <Models>
    <Plotter><Name>Wild 1200</Name><MaxWidth>1200</MaxWidth><MaxLength>25000</MaxLength></Plotter>
  </Models>
)")}});
    Fixture f(JobKeys({{"Manufacturer", "Wildcut"}, {"PlotterName", "Wild 1200"}, {"StepbyStepCutting", "1"},
                       {"StepByStepLength", "400"}}));
    f.Sheet(100, 1000);
    cCut cut(f.doc.get());
    cut.ProcessJob();
    std::string out = Fixture::Output(cut);
    EXPECT_EQ(out.rfind("IN;", 0), 0u) << out;
    // Three steps: the second and third sweep each start with the step feed, 400 mm at 40 steps.
    EXPECT_EQ(Count(out, "FL 16000;FF;"), 2u) << out;
    // Every cut of the sheet's two squares comes three times at most (once per step that reaches it).
    EXPECT_GE(Count(out, "PD"), 8u);
}

struct EndCase {
    const char* name;
    Keys keys;
    std::vector<const char*> present;
    std::vector<const char*> absent;
};

class CutEnd : public testing::TestWithParam<EndCase> {};

TEST_P(CutEnd, TheJobEndsWhereTheUserAsked)
{
    const EndCase& c = GetParam();
    Fixture f(JobKeys(c.keys));
    f.Sheet(100, 100);
    cCut cut(f.doc.get());
    cut.ProcessJob();
    std::string out = Fixture::Output(cut);
    for (const char* p : c.present)
        EXPECT_NE(out.find(p), std::string::npos) << p << " in " << out;
    for (const char* a : c.absent)
        EXPECT_EQ(out.find(a), std::string::npos) << a << " in " << out;
    EXPECT_EQ(porttest::ReadKey("NumCopies"), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Table, CutEnd,
    testing::Values(
        // One tile of one copy: the feed after the tile moves the origin, so the end move goes
        // back to the origin; the page feed follows.
        EndCase{"AtTheOrigin", {}, {"PU0,0;PG;"}, {}},
        EndCase{"EndPositionAfterAFeedGoesToTheMovedOrigin", {{"EndPosition", "1"}}, {"PU0,4080;PU0,4080;PG;"}, {}},
        EndCase{"StartAndEndCommands", {}, {"IN;", "SP1;", "PU;SP0;"}, {}},
        EndCase{"SpeedWithSoftwareForceSpeed",
                {{"UseSoftwareForceSpeed", "1"}, {"CutSpeed", "20"}},
                {"VS20;"},
                {}},
        EndCase{"NoSpeedWithoutIt", {{"CutSpeed", "20"}}, {}, {"VS"}}),
    [](const testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

// ---- a drawing left as it was ----

struct Snapshot {
    PathObject* head = nullptr;
    std::vector<PathObject*> objects;
    std::vector<PathNode*> firstNodes;
    std::vector<std::vector<float>> nodes;    // each object's ring from its first node
    float size[2];
    std::vector<std::array<float, 4>> tiles;
    std::vector<int32_t> flags;
    uint64_t mode0, mode1;

    static Snapshot Take(cDocument& doc)
    {
        Snapshot s;
        s.head = doc.GetObjects();
        for (PathObject* o = s.head; o && o->firstNode; o = o->nextObject) {
            s.objects.push_back(o);
            s.firstNodes.push_back(o->firstNode);
            std::vector<float> ring;
            for (PathNode* n : shapes::Ring(o))
                ring.insert(ring.end(), {n->end[0], n->end[1], n->incoming[0], n->incoming[1], n->outgoing[0],
                                         n->outgoing[1]});
            s.nodes.push_back(ring);
        }
        s.size[0] = doc.size[0];
        s.size[1] = doc.size[1];
        cSegments* seg = doc.GetSegments();
        for (int64_t i = 0; i < seg->GetTileCount(); ++i) {
            const float* r = seg->GetTileRects()[i];
            s.tiles.push_back({r[0], r[1], r[2], r[3]});
            s.flags.push_back(seg->GetTileFlags()[i] & ~TILE_DONE);
        }
        s.mode0 = doc.GetModeWord1();
        s.mode1 = doc.GetModeWord2();
        return s;
    }
};

void ExpectSame(const Snapshot& a, const Snapshot& b)
{
    EXPECT_EQ(a.head, b.head);
    EXPECT_EQ(a.objects, b.objects);
    EXPECT_EQ(a.firstNodes, b.firstNodes);
    EXPECT_EQ(a.nodes, b.nodes);
    EXPECT_EQ(a.size[0], b.size[0]);
    EXPECT_EQ(a.size[1], b.size[1]);
    EXPECT_EQ(a.tiles, b.tiles);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.mode0, b.mode0);
    EXPECT_EQ(a.mode1, b.mode1);
}

struct RestoreCase {
    const char* name;
    Keys keys;
    bool select;               // a selection makes the pass a segment job
};

class CutRestores : public testing::TestWithParam<RestoreCase> {};

TEST_P(CutRestores, EveryModeLeavesTheDrawingAsItWas)
{
    const RestoreCase& c = GetParam();
    Fixture f(JobKeys(c.keys));
    cutjob::CutFrame frame;
    f.doc->SetMainFrame(&frame);
    f.Start();
    // Both turning directions, a curve and an open path.
    shapes::Rect(*f.doc, 0, 0, 40, 30);
    shapes::Path(*f.doc, 60, 0, {shapes::L(60, 30), shapes::L(100, 30), shapes::L(100, 0), shapes::L(60, 0)});
    shapes::Path(*f.doc, 10, 50, {shapes::C(10, 90, 90, 90, 90, 50), shapes::L(10, 50)});
    shapes::Path(*f.doc, 0, 100, {shapes::L(50, 120), shapes::L(100, 100)});
    // A sliver of a flag's emblem whose direction reads differently from another start node.
    shapes::Path(*f.doc, 198.952f, 214.701f,
                 {shapes::C(202.861f, 214.143f, 204.216f, 217.094f, 206.928f, 221.002f),
                  shapes::C(203.18f, 218.291f, 198.793f, 217.812f, 198.952f, 214.622f),
                  shapes::C(198.952f, 214.648f, 198.952f, 214.675f, 198.952f, 214.701f)});
    f.Finish();
    f.SetTiles({{0, 0, 50, 60}, {50, 0, 100, 60}, {0, 60, 50, 120}, {50, 60, 210, 230}});
    if (c.select)
        f.doc->GetObjects()->flags |= OBJ_SELECTED;
    f.doc->SetModeWord1(0x5);
    f.doc->SetModeWord2(0x30);
    const Snapshot before = Snapshot::Take(*f.doc);

    {
        cCut cut(f.doc.get());
        cut.ProcessJob();
        Fixture::Output(cut);
    }
    ExpectSame(before, Snapshot::Take(*f.doc));
    {
        cCut cut(f.doc.get());
        cut.GetCutLength();
    }
    ExpectSame(before, Snapshot::Take(*f.doc));
    {
        cCut cut(f.doc.get());
        cut.GetDataLength();
    }
    ExpectSame(before, Snapshot::Take(*f.doc));
    {
        cCut cut(f.doc.get());
        cutjob::RecordingPreview preview;
        cut.SetPreviewSink(&preview);
        cut.OpenPreview();
        EXPECT_FALSE(preview.points.empty());
        EXPECT_EQ(Fixture::Output(cut), "");
    }
    ExpectSame(before, Snapshot::Take(*f.doc));
    {
        cCut cut(f.doc.get());
        EXPECT_TRUE(cut.Cut());
        EXPECT_FALSE(Fixture::Output(cut).empty());
    }
    ExpectSame(before, Snapshot::Take(*f.doc));
    EXPECT_TRUE(frame.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CutRestores,
    testing::Values(RestoreCase{"Plain", {}, false},
                    RestoreCase{"PerfectCutSortedWithWeedFrame",
                                {{"UsePerfectCut", "1"}, {"PerfectCutLength", "2"}, {"SortPaths", "1"},
                                 {"WeedFrame", "1"}, {"tempWeedFrameDistans", "2"}, {"NumCopies", "2"}},
                                false},
                    RestoreCase{"SelectionSegmentJob", {}, true},
                    RestoreCase{"StepsAndStacking",
                                {{"StepbyStepCutting", "1"}, {"StepByStepLength", "25"}, {"StackTiles", "1"},
                                 {"KnifeCompValue", "0.25"}},
                                false}),
    [](const testing::TestParamInfo<RestoreCase>& i) { return std::string(i.param.name); });


// ---- the perfect cut's lead-in ----

// The pen moves of an HP-GL stream in millimetres: 'M' for PU, 'C' for PD.
struct Pen {
    char kind;
    double x, y;
};
std::vector<Pen> PenMoves(const std::string& bytes)
{
    std::vector<Pen> v;
    std::regex cmd("(PU|PD)(-?[0-9]+),(-?[0-9]+)");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), cmd); it != std::sregex_iterator(); ++it)
        v.push_back({(*it)[1] == "PU" ? 'M' : 'C', std::stol((*it)[2]) / 40.0, std::stol((*it)[3]) / 40.0});
    return v;
}

// Whatever node a shape starts at, the lead-in runs 2 mm straight back along the path's first
// piece, from outside the shape, into the point where its cut begins, and the knife goes straight
// on into the path. (A lead-in is clipped to the tile like every cut: beside the drawing's edge it
// needs a tile that reaches further.)
TEST(CutPerfectCut, TheLeadInEndsWhereTheCutBegins)
{
    const struct {
        const char* name;
        float x0, y0;
        std::vector<shapes::Step> steps;
    } shapes_[] = {
        {"triangle, apex up, drawn from the apex", 50, 100, {shapes::L(100, 0), shapes::L(0, 0), shapes::L(50, 100)}},
        {"triangle, apex down", 50, 0, {shapes::L(100, 100), shapes::L(0, 100), shapes::L(50, 0)}},
        {"square drawn from its top right", 100, 100, {shapes::L(0, 100), shapes::L(0, 0), shapes::L(100, 0),
                                                       shapes::L(100, 100)}},
        {"a curve at the bottom", 0, 50, {shapes::C(0, -10, 100, -10, 100, 50), shapes::L(50, 100), shapes::L(0, 50)}},
    };
    for (const auto& s : shapes_) {
        SCOPED_TRACE(s.name);
        Fixture f(JobKeys({{"UsePerfectCut", "1"}, {"PerfectCutLength", "2"}}));
        f.Start();
        PathObject* o = f.doc->GetCurrentObject();
        f.doc->PathMoveTo(s.x0, s.y0);
        for (const shapes::Step& st : s.steps) {
            if (st.kind == shapes::Step::Line)
                f.doc->PathLineTo(st.p[0], st.p[1]);
            else
                f.doc->PathCurveTo(st.p[0], st.p[1], st.p[2], st.p[3], st.p[4], st.p[5]);
        }
        f.doc->PathClose(shapes::kBlack, shapes::kBlack);
        f.Finish();
        // Room around the shape for the lead-in: the tile reaches 5 mm further on every side.
        const float* r = f.doc->GetRange();
        const float tileLeft = r[0] - 5, tileBottom = r[1] - 5;
        f.SetTiles({{tileLeft, tileBottom, r[2] + 5, r[3] + 5}});
        float bottom = o->bbox[3];
        for (PathNode* n : shapes::Ring(o))
            bottom = std::min(bottom, n->end[1]);
        std::vector<std::array<double, 2>> outline;
        for (PathNode* n : shapes::Ring(o))
            outline.push_back({n->end[0] - tileLeft, n->end[1] - tileBottom});
        cCut cut(f.doc.get());
        cut.ProcessJob();
        const std::string bytes = Fixture::Output(cut);
        SCOPED_TRACE(bytes);
        std::vector<Pen> pen = PenMoves(bytes);
        // Up to the end moves: one move, the lead-in, the path.
        std::size_t k = 0;
        while (k < pen.size() && pen[k].kind == 'M')
            ++k;
        ASSERT_GE(k, 1u);
        ASSERT_LT(k + 3, pen.size());
        const Pen from = pen[k - 1], to = pen[k], on = pen[k + 1];
        EXPECT_NEAR(std::hypot(to.x - from.x, to.y - from.y), 2.0, 0.05);
        // Along the path's first piece: the knife runs straight on.
        const double turn = std::atan2(on.y - to.y, on.x - to.x) - std::atan2(to.y - from.y, to.x - from.x);
        EXPECT_NEAR(std::remainder(turn, 2 * M_PI), 0.0, 0.03);
        // From outside the shape (its nodes are its corners; the curve lies below them).
        bool inside = false;
        for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++)
            if ((outline[i][1] > from.y) != (outline[j][1] > from.y) &&
                from.x < (outline[j][0] - outline[i][0]) * (from.y - outline[i][1]) / (outline[j][1] - outline[i][1]) +
                             outline[i][0])
                inside = !inside;
        EXPECT_FALSE(inside);
        // The lead-in ends on the shape's lowest node, where its path begins.
        EXPECT_NEAR(to.y, bottom - tileBottom, 0.05);
        std::size_t cuts = 0;
        while (k + cuts < pen.size() && pen[k + cuts].kind == 'C')
            ++cuts;
        // The path follows with the knife down and closes where it began.
        EXPECT_GE(cuts, 4u);
        EXPECT_NEAR(pen[k + cuts - 1].x, to.x, 0.05);
        EXPECT_NEAR(pen[k + cuts - 1].y, to.y, 0.05);
    }
}


// ---- cutting at the media offset ----

// The media offset along the feed puts the job's first entry behind the media already used; the
// entries after it follow it. One copy, two copies and two tiles along the feed all start at the
// offset and never cut into the used media; beside an offset across the roll, copies are stacked
// only as far as the media is wide. With "Rotate90" set the feed runs along the cutter's first
// axis, with it clear along the second.
TEST(CutMediaOffset, TheFirstEntryStartsAtTheOffsetAndTheRestFollow)
{
    const struct {
        const char* name;
        const char* copies;
        const char* stack;
        int tiles;
        double along, across;     // the media offset
        double alongFrom, alongTo; // where the cuts lie along the feed, mm
        double acrossTo;           // and how far across the roll they reach
    } cases[] = {
        {"one copy", "1", "0", 1, 300, 0, 300, 400, 100},
        {"two copies", "2", "0", 1, 300, 0, 300, 300 + 100 + 2 + 100, 100},
        {"two tiles along the feed", "1", "0", 2, 300, 0, 300, 300 + 50 + 2 + 50, 100},
        {"copies to stack beside an offset across the roll", "2", "1", 1, 0, 450, 0, 100 + 2 + 100, 550},
    };
    for (bool rotate : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (rotate ? ", Rotate90" : ""));
            Fixture f(JobKeys({{"Rotate90", rotate ? "1" : "0"}, {"NumCopies", c.copies}, {"StackTiles", c.stack}}));
            // Media 600 mm wide and 5 m long.
            const int alongAxis = rotate ? 0 : 1;
            f.doc->rollSize[alongAxis] = f.doc->segmSize[alongAxis] = 5000;
            f.doc->rollSize[1 - alongAxis] = f.doc->segmSize[1 - alongAxis] = 600;
            f.Start();
            shapes::Rect(*f.doc, 0, 0, 100, 100);
            f.Finish();
            if (c.tiles == 2)
                f.SetTiles(rotate ? std::vector<std::array<float, 4>>{{0, 0, 50, 100}, {50, 0, 100, 100}}
                                  : std::vector<std::array<float, 4>>{{0, 0, 100, 50}, {0, 50, 100, 100}});
            cCut cut(f.doc.get());
            cut.SetRollBack(c.along, c.across);
            cut.ProcessJob();
            const std::string bytes = Fixture::Output(cut);
            SCOPED_TRACE(bytes);
            double lo = 1e9, hi = -1e9, across = -1e9;
            for (const Pen& p : PenMoves(bytes))
                if (p.kind == 'C') {
                    const double a = rotate ? p.x : p.y, b = rotate ? p.y : p.x;
                    lo = std::min(lo, a);
                    hi = std::max(hi, a);
                    across = std::max(across, b);
                }
            EXPECT_NEAR(lo, c.alongFrom, 0.05);
            EXPECT_NEAR(hi, c.alongTo, 0.05);
            EXPECT_NEAR(across, c.acrossTo, 0.05);
        }
    }
}

// "End after job" leaves the head past the job's last cut, never back over the finished work or
// the media before the offset: a job 270 mm along the feed at offsets of 0 and 1000 mm, cut whole
// and in steps of 100 mm, "Rotate90" set and clear.
TEST(CutMediaOffset, EndAfterJobLeavesTheHeadPastTheJob)
{
    for (bool rotate : {true, false})
        for (bool steps : {false, true})
            for (double along : {0.0, 1000.0}) {
                SCOPED_TRACE(std::string(rotate ? "Rotate90" : "Rotate90 clear") + (steps ? ", in steps" : "") +
                             ", offset " + std::to_string(along));
                Fixture f(JobKeys({{"Rotate90", rotate ? "1" : "0"}, {"EndPosition", "1"},
                                   {"StepbyStepCutting", steps ? "1" : "0"}, {"StepByStepLength", "100"}}));
                const int alongAxis = rotate ? 0 : 1;
                f.doc->rollSize[alongAxis] = f.doc->segmSize[alongAxis] = 5000;
                f.doc->rollSize[1 - alongAxis] = f.doc->segmSize[1 - alongAxis] = 600;
                f.Sheet(rotate ? 270 : 100, rotate ? 100 : 270);
                cCut cut(f.doc.get());
                cut.SetRollBack(along, 0);
                cut.ProcessJob();
                const std::string bytes = Fixture::Output(cut);
                SCOPED_TRACE(bytes);
                const std::vector<Pen> pen = PenMoves(bytes);
                double far = -1e9;
                std::size_t last = 0;
                for (std::size_t i = 0; i < pen.size(); ++i)
                    if (pen[i].kind == 'C') {
                        far = std::max(far, rotate ? pen[i].x : pen[i].y);
                        last = i;
                    }
                ASSERT_NEAR(far, along + 270, 0.05) << "the job is cut at the offset";
                ASSERT_LT(last + 1, pen.size()) << "a move ends the job";
                for (std::size_t i = last + 1; i < pen.size(); ++i)
                    EXPECT_GE(rotate ? pen[i].x : pen[i].y, far - 0.05) << "move " << i << " goes back over the job";
            }
}

// More copies than one job can hold (a hand-edited "config.xml") are cut down to what it holds,
// and the user is told; nothing overflows.
TEST(CutCopies, ACountBeyondWhatAJobHoldsIsCutDownAndSaid)
{
    Fixture f(JobKeys({{"NumCopies", "2147483647"}, {"StackTiles", "1"}}));
    cutjob::CutFrame frame;
    f.doc->SetMainFrame(&frame);
    f.Start();
    shapes::Rect(*f.doc, 0, 0, 2, 2);
    f.Finish();
    f.SetTiles({{0, 0, 1, 2}, {1, 0, 2, 2}});
    const int32_t fits = int32_t(cCut::kMaxOrderEntries / 2);
    {
        cCut cut(f.doc.get());
        EXPECT_GT(cut.GetCutLength(), 0.0);
        EXPECT_EQ(cut.NumCopies, fits);
        EXPECT_TRUE(frame.messages.empty());
    }
    {
        cCut cut(f.doc.get());
        cut.OpenPreview();
        ASSERT_EQ(frame.messages.size(), 1u);
        EXPECT_NE(frame.messages[0].find("2147483647 copies were asked for; one job holds no more than " +
                                         std::to_string(fits) + " copies of its 2 tiles, so " + std::to_string(fits) +
                                         " are cut."),
                  std::string::npos)
            << frame.messages[0];
    }
}

// ---- a cutter that reads the printed marks back ----

// A Teneth cutter reports the first mark 10 mm along its first axis and 30 mm along its second:
// the cut starts there with "Rotate90" set and clear, in the cutter's axes as the reply gives them.
TEST(CutMarkReadings, TenethStartsTheCutAtTheFirstMarkWithEitherRotation)
{
    for (bool rotate : {true, false}) {
        SCOPED_TRACE(rotate ? "Rotate90" : "no Rotate90");
        plottertest::CutterPeer peer(
            "GP;", {{{"P1:400,1200;P2:4400,1200;P3:4400,5200;P4:400,5200;OVER;"}}});
        Fixture f(JobKeys({{"DeviceType", "1"}, {"PortName", peer.slave}, {"Manufacturer", "Teneth"},
                           {"PlotterName", "Teneth TN-720"}, {"Rotate90", rotate ? "1" : "0"}}));
        cutjob::CutFrame frame;
        frame.answerYes = true;
        f.doc->SetMainFrame(&frame);
        // Printed marks in the corners of a 100 mm sheet, one square to cut in its middle.
        f.Start();
        shapes::Rect(*f.doc, 0, 0, 5, 5);
        shapes::Rect(*f.doc, 95, 0, 100, 5);
        shapes::Rect(*f.doc, 0, 95, 5, 100);
        shapes::Rect(*f.doc, 95, 95, 100, 100);
        shapes::Rect(*f.doc, 40, 20, 60, 30);
        f.Finish();
        f.doc->contourCutRequest = 1;
        {
            cCut cut(f.doc.get());
            cut.ProcessJob();
            EXPECT_FALSE(cut.GetDevice()->HasCommError());
        }
        const std::string bytes = peer.Received();
        SCOPED_TRACE(bytes);
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const Pen& p : PenMoves(bytes))
            if (p.kind == 'C') {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
        // Only the square is cut, from the first mark on: the artwork's corner lies on it.
        EXPECT_NEAR(x0, 10 + 40, 0.05);
        EXPECT_NEAR(x1, 10 + 60, 0.05);
        EXPECT_NEAR(y0, 30 + 20, 0.05);
        EXPECT_NEAR(y1, 30 + 30, 0.05);
        f.doc->SetMainFrame(nullptr);
    }
}

} // namespace
