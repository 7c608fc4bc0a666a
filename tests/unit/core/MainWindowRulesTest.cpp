// Rules of the main window that need no window: lengths typed and shown, the side panel's
// refresh, the menu bar's items, the colour bar's buttons and clicks, the shortcut table.
#include "ShapeBuilder.h"
#include "window/ColourBarModel.h"
#include "window/KeyTable.h"
#include "window/LengthText.h"
#include "window/MenuModel.h"
#include "window/PanelModel.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <map>
#include <set>
#include <vector>

using namespace orvane;

namespace {

// ---- lengths ----

TEST(LengthText, ReadingTable)
{
    const struct {
        const char* text;
        int unit, decimals;
        double mm;
    } cases[] = {
        {"12,5", 0, 2, 12.5}, {"12.5", 0, 2, 12.5}, {"-1,5", 0, 2, -1.5},
        {"0.125", 0, 2, 0.13}, {"-0.125", 0, 2, -0.13},        // half away from zero
        {"1,234.5", 0, 2, 1.23}, {"1.234,5", 0, 2, 1.23},      // every separator is a decimal point
        {"", 0, 2, 0.0}, {"abc", 0, 2, 0.0}, {",", 0, 2, 0.0}, {"12.5 mm", 0, 2, 12.5}, {"  7", 0, 2, 7.0},
        {"-0,004", 0, 2, 0.0}, {"1e999", 0, 2, 0.0}, {"nan", 0, 2, 0.0},
        {"2,3456", 1, 3, 23.456}, {"1", 2, 4, 25.4}, {"1.23456", 2, 4, 31.3578},  // rounded in mm
        {"3", 7, 2, 3.0},                                                            // unknown unit: mm
    };
    for (const auto& c : cases) {
        double v = ReadLengthText(c.text, c.unit, c.decimals);
        EXPECT_DOUBLE_EQ(v, c.mm) << c.text << " unit " << c.unit;
        EXPECT_FALSE(std::signbit(v) && v == 0.0) << c.text << " reads as -0";
    }
}

TEST(LengthText, WritingTableIgnoresTheUserLocale)
{
    // A comma locale must not leak into the fields (it may not be installed; C then stays).
    const char* old = setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const struct {
        double mm;
        int unit, decimals;
        const char* text;
    } cases[] = {
        {25.4, 2, 4, "1.0000"}, {23.456, 1, 3, "2.346"}, {0.0, 2, 4, "0.0000"}, {12.5, 0, 2, "12.50"},
        {-0.001, 0, 2, "0.00"}, {-3.25, 0, 2, "-3.25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatLength(c.mm, c.unit, c.decimals), c.text) << c.mm;
    setlocale(LC_NUMERIC, saved.c_str());
}

TEST(LengthText, WholeNumbers)
{
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {" 42", 42}, {"42abc", 42}, {"-7", -7}, {"12.7", 12}, {"", 0}, {"x", 0},
        {"4294967297", INT32_MAX}, {"-99999999999", INT32_MIN},  // beyond 32 bits: the nearest value
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadIntText(c.text), c.value) << c.text;
}

TEST(LengthText, LocalEightBitCopyIsTheCallers)
{
    std::string a = ToLocal8Bit("first");
    std::string b = ToLocal8Bit(wxString(600, 'x'));
    EXPECT_EQ(a, "first");  // not overwritten by the second call
    EXPECT_EQ(b.size(), 600u);
}

// ---- side panel ----

// Records the last write per control.
struct Recorder : PanelSink {
    std::map<int, long> labels, tips;
    std::map<int, double> lengths;
    std::map<int, wxString> texts, pictures;
    std::map<int, bool> enabled, checked;
    void Label(int id, long n) override { labels[id] = n; }
    void Length(int id, double mm) override { lengths[id] = mm; }
    void Text(int id, const wxString& t) override { texts[id] = t; }
    void Enable(int id, bool on) override { enabled[id] = on; }
    void Check(int id, bool on) override { checked[id] = on; }
    void Tip(int id, long n) override { tips[id] = n; }
    void Picture(int id, const wxString& name) override { pictures[id] = name; }
};

struct PanelDoc {
    cDocument doc;
    PanelFrameState frame;
    PanelDoc()
    {
        doc.size[0] = 280; doc.size[1] = 100;
        doc.colourSize[0] = 60; doc.colourSize[1] = 30;
        doc.segmSize[0] = 600; doc.segmSize[1] = 5000;
        doc.rollSize[0] = 610; doc.rollSize[1] = 5000;
        frame.folieOffsetX = 3; frame.folieOffsetY = 4;
    }
    Recorder Refresh()
    {
        Recorder r;
        RefreshPanelSequence(doc, frame, r);
        return r;
    }
};

TEST(PanelModel, SizeGroupFollowsTheColourSizeMode)
{
    PanelDoc p;
    Recorder r = p.Refresh();
    EXPECT_EQ(r.lengths[PANEL_HEIGHT], 100);
    EXPECT_EQ(r.lengths[PANEL_WIDTH], 280);
    EXPECT_EQ(r.labels[PANEL_SIGNSIZE], 1);
    EXPECT_TRUE(r.checked[PANEL_ARTWORK_SIZE]);
    EXPECT_FALSE(r.enabled[PANEL_COLOUR_SIZE]);
    EXPECT_FALSE(r.enabled[PANEL_UNUSED_SIZE]);

    p.doc.sizeIsColourSize = 1;
    r = p.Refresh();
    EXPECT_EQ(r.lengths[PANEL_HEIGHT], 30);
    EXPECT_EQ(r.lengths[PANEL_WIDTH], 60);
    EXPECT_EQ(r.labels[PANEL_SIGNSIZE], 2);
    EXPECT_TRUE(r.checked[PANEL_COLOUR_SIZE]);
    EXPECT_FALSE(r.enabled[PANEL_ARTWORK_SIZE]);
}

TEST(PanelModel, MeasureGroupStates)
{
    PanelDoc p;
    // Nothing measured: the group is off, but scale mode and the lock stay reachable.
    Recorder r = p.Refresh();
    for (int id : {PANEL_MEASURE_BOX, PANEL_METRIC, PANEL_MEASURED_HEIGHT, PANEL_MEASURED_WIDTH, PANEL_MEASURE_AXIS})
        EXPECT_FALSE(r.enabled[id]) << id;
    EXPECT_TRUE(r.enabled[PANEL_SCALE_MODE]);
    EXPECT_TRUE(r.enabled[PANEL_LOCK_SCALE]);
    EXPECT_EQ(r.labels[PANEL_METRIC], 5);
    EXPECT_EQ(r.labels[PANEL_JOG], 7);

    p.doc.measuredSize[0] = 40;
    r = p.Refresh();
    EXPECT_TRUE(r.enabled[PANEL_MEASURED_WIDTH]);
    EXPECT_EQ(r.lengths[PANEL_MEASURED_WIDTH], 40);

    p.doc.SetDragFlag(1);
    r = p.Refresh();
    EXPECT_EQ(r.labels[PANEL_METRIC], 132);
    EXPECT_FALSE(r.enabled[PANEL_MEASURED_WIDTH]);

    // A locked scale switches to percentages and locks the size fields.
    p.doc.SetDragFlag(0);
    p.doc.SetLockedScale(1);
    r = p.Refresh();
    EXPECT_EQ(ScaleMode(p.doc), 1);
    EXPECT_TRUE(r.checked[PANEL_LOCK_SCALE]);
    EXPECT_TRUE(r.checked[PANEL_SCALE_MODE]);
    EXPECT_FALSE(r.checked[PANEL_MEASURE_MODE]);
    EXPECT_EQ(r.labels[PANEL_METRIC], 6);
    EXPECT_FALSE(r.enabled[PANEL_METRIC]);
    for (int id : {PANEL_HEIGHT, PANEL_WIDTH, PANEL_ARTWORK_SIZE, PANEL_COLOUR_SIZE, PANEL_UNUSED_SIZE})
        EXPECT_FALSE(r.enabled[id]) << id;
    for (int id : {PANEL_MEASURED_HEIGHT, PANEL_MEASURED_WIDTH, PANEL_MEASURE_MODE})
        EXPECT_TRUE(r.enabled[id]) << id;
    EXPECT_EQ(r.texts.count(PANEL_MEASURED_HEIGHT), 1u);
    EXPECT_EQ(r.lengths.count(PANEL_MEASURED_HEIGHT), 0u) << "a percentage is not a length";

    p.doc.SetLockedScale(0);
    r = p.Refresh();
    EXPECT_TRUE(r.enabled[PANEL_HEIGHT]);
    EXPECT_TRUE(r.enabled[PANEL_WIDTH]);
}

TEST(PanelModel, TileAndCutterGroups)
{
    PanelDoc p;
    Recorder r = p.Refresh();
    EXPECT_EQ(r.labels[PANEL_TILES], 8);
    EXPECT_EQ(r.lengths[PANEL_TILE_HEIGHT], 5000);
    EXPECT_EQ(r.lengths[PANEL_TILE_WIDTH], 600);
    EXPECT_TRUE(r.enabled[PANEL_TILE_HEIGHT]);
    EXPECT_FALSE(r.checked[PANEL_LOCK_TILES]);

    p.doc.lockedTilesize = 1;
    r = p.Refresh();
    EXPECT_FALSE(r.enabled[PANEL_TILE_HEIGHT]);
    EXPECT_FALSE(r.enabled[PANEL_OFFSET_MODE]);
    EXPECT_TRUE(r.checked[PANEL_LOCK_TILES]);
    EXPECT_TRUE(r.enabled[PANEL_LOCK_TILES]);

    // The media offset (3 mm along the feed, 4 across) on the cutter's axes, as the tile size and
    // the cutter picture have them: X across without "Rotate90", along the feed with it.
    FolieOffsetMode(p.doc) = 1;
    p.frame.rotate90 = 1;
    r = p.Refresh();
    EXPECT_EQ(r.lengths[PANEL_TILE_HEIGHT], 4);
    EXPECT_EQ(r.lengths[PANEL_TILE_WIDTH], 3);
    p.frame.rotate90 = 0;
    r = p.Refresh();
    EXPECT_EQ(r.labels[PANEL_TILES], 9);
    EXPECT_EQ(r.lengths[PANEL_TILE_HEIGHT], 3);
    EXPECT_EQ(r.lengths[PANEL_TILE_WIDTH], 4);
    EXPECT_TRUE(r.checked[PANEL_OFFSET_MODE]);

    EXPECT_EQ(r.lengths[PANEL_ROLL_LENGTH], 5000);
    EXPECT_EQ(r.lengths[PANEL_ROLL_WIDTH], 610);
    EXPECT_FALSE(r.enabled[PANEL_JOG]);
    EXPECT_FALSE(r.enabled[PANEL_READ_CUTTER]);
    EXPECT_EQ(r.pictures[PANEL_CUTTER_PICTURE], "cutter0.png");
    EXPECT_EQ(r.tips[PANEL_ROLL_LENGTH], 238);

    p.frame.rotate90 = 1;
    p.frame.jogAllowed = 1;
    p.frame.mediaSizeReadable = 1;
    r = p.Refresh();
    EXPECT_EQ(r.pictures[PANEL_CUTTER_PICTURE], "cutter90.png");
    EXPECT_EQ(r.tips[PANEL_ROLL_LENGTH], 237);
    EXPECT_EQ(r.tips[PANEL_ROLL_WIDTH], 238);
    EXPECT_TRUE(r.enabled[PANEL_JOG]);
    EXPECT_TRUE(r.enabled[PANEL_READ_CUTTER]);
}

// What each length field shows for the values in use, in the display unit: any other text in a
// field was typed and not yet entered.
TEST(PanelModel, FieldTextsOfTheValuesInUse)
{
    PanelDoc p;
    p.doc.metricsType = 2;
    p.doc.decimals = 4;
    std::map<int, wxString> t = PanelFieldTexts(p.doc, p.frame);
    EXPECT_EQ(t.size(), 8u);
    EXPECT_EQ(t[PANEL_WIDTH], "11.0236");
    EXPECT_EQ(t[PANEL_HEIGHT], "3.9370");
    EXPECT_EQ(t[PANEL_MEASURED_WIDTH], "0.0000");
    EXPECT_EQ(t[PANEL_TILE_WIDTH], "23.6220");
    EXPECT_EQ(t[PANEL_ROLL_LENGTH], "196.8504");
    // Scale mode shows percentages, the offset mode the media offset.
    ScaleMode(p.doc) = 1;
    FolieOffsetMode(p.doc) = 1;
    p.doc.metricsType = 0;
    p.doc.decimals = 2;
    t = PanelFieldTexts(p.doc, p.frame);
    const std::array<float, 2> percent = p.doc.GetScalePercent();
    EXPECT_EQ(t[PANEL_MEASURED_WIDTH], FormatFixed(percent[0], 2));
    EXPECT_EQ(t[PANEL_TILE_HEIGHT], "3.00");
    for (const auto& pair : kPanelFieldPairs)
        for (int id : pair)
            EXPECT_EQ(t.count(id), 1u) << id;
}

// Tab walks the eight length fields in the panel's order, partner first, skipping fields that
// take no typing now; past either end the keyboard goes to the work area (0).
TEST(PanelModel, TabLeavesAPairForTheNextOne)
{
    const std::set<int> none;
    const struct {
        int from;
        bool back;
        std::set<int> disabled;
        int to;
    } cases[] = {
        {PANEL_HEIGHT, false, none, PANEL_WIDTH},
        {PANEL_WIDTH, false, none, PANEL_MEASURED_HEIGHT},
        {PANEL_MEASURED_WIDTH, false, none, PANEL_TILE_HEIGHT},
        {PANEL_TILE_WIDTH, false, none, PANEL_ROLL_LENGTH},
        {PANEL_ROLL_WIDTH, false, none, 0},
        {PANEL_WIDTH, true, none, PANEL_HEIGHT},
        {PANEL_HEIGHT, true, none, 0},
        {PANEL_ROLL_LENGTH, true, none, PANEL_TILE_WIDTH},
        // Nothing measured, and the tile size locked: those pairs are passed over.
        {PANEL_WIDTH, false, {PANEL_MEASURED_HEIGHT, PANEL_MEASURED_WIDTH, PANEL_TILE_HEIGHT, PANEL_TILE_WIDTH},
         PANEL_ROLL_LENGTH},
        {PANEL_ROLL_LENGTH, true, {PANEL_MEASURED_HEIGHT, PANEL_MEASURED_WIDTH, PANEL_TILE_HEIGHT, PANEL_TILE_WIDTH},
         PANEL_WIDTH},
        {PANEL_ROLL_WIDTH, false, {PANEL_ROLL_LENGTH}, 0},
        // Not a length field of the panel.
        {PANEL_UNITS, false, none, 0},
    };
    for (const auto& c : cases) {
        auto takes = [&c](int id) { return c.disabled.count(id) == 0; };
        EXPECT_EQ(NextPanelField(c.from, c.back, takes), c.to) << c.from << (c.back ? " back" : "");
    }
    EXPECT_EQ(PanelPartner(PANEL_TILE_HEIGHT), PANEL_TILE_WIDTH);
    EXPECT_EQ(PanelPartner(PANEL_ROLL_WIDTH), PANEL_ROLL_LENGTH);
    EXPECT_FALSE(IsPanelLengthField(PANEL_LOCK_TILES));
}

TEST(PanelModel, ProportionalTyping)
{
    PanelDoc p;
    p.doc.fileRange[0] = 0; p.doc.fileRange[1] = 0; p.doc.fileRange[2] = 200; p.doc.fileRange[3] = 50;
    double a = p.doc.GetAspectRatio();
    EXPECT_DOUBLE_EQ(SizePartner(p.doc, true, 10), 10 * a);
    EXPECT_DOUBLE_EQ(SizePartner(p.doc, false, 40), 40 / a);
    p.doc.sizeIsColourSize = 1;  // colour size 60 x 30
    EXPECT_DOUBLE_EQ(SizePartner(p.doc, true, 10), 20);
    EXPECT_DOUBLE_EQ(SizePartner(p.doc, false, 10), 5);
    p.doc.colourSize[1] = 0;     // a side of 0 counts as 1
    EXPECT_DOUBLE_EQ(SizePartner(p.doc, true, 10), 600);
    p.doc.measuredSize[0] = 0; p.doc.measuredSize[1] = 0;
    EXPECT_DOUBLE_EQ(MeasuredPartner(p.doc, true, 7), 7);
    p.doc.measuredSize[0] = 30; p.doc.measuredSize[1] = 10;
    EXPECT_DOUBLE_EQ(MeasuredPartner(p.doc, true, 7), 21);
    EXPECT_DOUBLE_EQ(MeasuredPartner(p.doc, false, 30), 10);
}

TEST(PanelModel, DrawingSizeAfterTypedSizesPercentagesAndMeasures)
{
    PanelDoc p;
    // 720 x 360 points: a natural size of 254 x 127 mm.
    p.doc.fileRange[0] = 0; p.doc.fileRange[1] = 0; p.doc.fileRange[2] = 720; p.doc.fileRange[3] = 360;
    using Size = std::array<double, 2>;
    EXPECT_EQ(SizeAfterSizeFields(p.doc, 50, 20), (Size{50, 20}));
    EXPECT_NEAR(SizeAfterPercent(p.doc, 50)[0], 127, 1e-9);
    EXPECT_NEAR(SizeAfterPercent(p.doc, 50)[1], 63.5, 1e-9);
    p.doc.measuredSize[0] = 28; p.doc.measuredSize[1] = 10;
    EXPECT_EQ(SizeAfterMeasure(p.doc, 56, 5), (Size{560, 50}));
    // The colour size (60 x 30) scales the drawing (280 x 100); a side without colour keeps its size.
    p.doc.sizeIsColourSize = 1;
    EXPECT_EQ(SizeAfterSizeFields(p.doc, 120, 15), (Size{560, 50}));
    p.doc.colourSize[1] = 0;
    EXPECT_EQ(SizeAfterSizeFields(p.doc, 120, 15), (Size{560, 100}));

    const struct {
        Size size;
        bool ok;
    } cases[] = {
        {{280, 100}, true}, {{100000, 1}, true}, {{500, 0}, true},  // a line has one side of 0
        {{0, 0}, false}, {{-1, 5}, false}, {{100000.5, 5}, false}, {{1e30, 1}, false}, {{NAN, 5}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDrawingSize(c.size), c.ok) << c.size[0] << " x " << c.size[1];
}

// ---- menu bar ----

std::vector<int> Ids(const MenuSpec& m)
{
    std::vector<int> ids;
    for (const auto& i : m.items)
        ids.push_back(i.id);
    return ids;
}

wxString Text(long n) { return wxString::Format("#%ld", n); }

TEST(MenuModel, RecentFiles)
{
    const struct {
        std::vector<const char*> files;
        std::vector<int> tail;  // after 10011
    } cases[] = {
        {{"", "", "", "", ""}, {}},
        {{"", "/x.ov", "", "", ""}, {}},
        {{"/a.ov", "", "/c.eps", "", ""}, {0, 10012, 1403}},
        {{"/a", "/b", "/c", "/d", "/e"}, {0, 10012, 1402, 1403, 1404, 1405}},
        {{"x", "/b", "", "", ""}, {}},  // a single character is no file
    };
    for (const auto& c : cases) {
        MenuInputs in;
        for (int i = 0; i < 5; ++i)
            in.recentFiles[i] = c.files[i];
        std::vector<int> ids = Ids(BuildMenuModel(in, Text)[0]);
        std::vector<int> head = {10002, 10003, 10004, 10010, 0, 10011};
        head.insert(head.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(ids, head) << c.files[0] << "|" << c.files[1];
    }
}

TEST(MenuModel, RecentFileNamesAreShownAsText)
{
    MenuInputs in;
    in.recentFiles[0] = "/signs/Smith & Sons\tAlt+F4.ov";
    MenuSpec file = BuildMenuModel(in, Text)[0];
    EXPECT_EQ(file.items.back().caption, "1 /signs/Smith && Sons Alt+F4.ov");
    EXPECT_EQ(file.items.back().caption.Find('\t'), wxNOT_FOUND);
}

TEST(MenuModel, OpenOffersAllDrawingsThenEachFormat)
{
    wxArrayString parts = wxSplit(OpenFileWildcard(), '|', '\0');
    ASSERT_EQ(parts.size() % 2, 0u);
    std::vector<std::string> names;
    for (size_t i = 0; i < parts.size(); i += 2) {
        names.push_back(parts[i].ToStdString());
        // No blanks around the patterns: the file chooser would take them as part of the name.
        EXPECT_EQ(parts[i + 1], parts[i + 1].Strip(wxString::both)) << parts[i];
    }
    EXPECT_EQ(names, (std::vector<std::string>{"All supported formats", "Orvane (.ov)", "Adobe Illustrator (.ai)",
                                               "EPS (.eps)", "SVG (.svg)", "DXF (.dxf)", "HPGL (.plt)"}));
    // Every single format's patterns are among all the drawings.
    wxArrayString all = wxSplit(parts[1], ';', '\0');
    for (size_t i = 3; i < parts.size(); i += 2)
        for (const wxString& pattern : wxSplit(parts[i], ';', '\0'))
            EXPECT_NE(all.Index(pattern), wxNOT_FOUND) << pattern;
    for (const char* pattern : {"*.[pP][dD][fF]", "*.[sS][vV][gG]", "*.[aA][iI]", "*.[pP][lL][tT]"})
        EXPECT_NE(all.Index(pattern), wxNOT_FOUND) << pattern;
    // Endings in any case: each pattern takes a lower-case and an upper-case letter at each place.
    EXPECT_EQ(AnyCasePattern("eps"), "*.[eE][pP][sS]");
    EXPECT_EQ(AnyCasePattern("ov"), "*.[oO][vV]");
    EXPECT_EQ(AnyCasePattern("x1"), "*.[xX]1");
}

TEST(MenuModel, ContourCutEntriesPerModel)
{
    const struct {
        const char* model;
        bool saga, kaxing;
        std::vector<int> entries;
        const char* arms;
        bool brandMarks = false;   // another brand's mark reading (Foison, Cotek, Teneth...)
    } cases[] = {
        {"Roland gx-24", false, false, {1421}, nullptr},
        {"Roland GX-24/GX-300", false, false, {1421}, nullptr},  // one entry, not two
        {"CE5000-60", false, false, {1422}, nullptr},
        {"GCC Expert", true, true, {1423, 1425}, "Acme & Co ARMS Contour cut"},
        {"Summa D60", false, false, {1424}, nullptr},
        {"Cutter", false, true, {1425}, "Kaxing Contour cut"},
        {"Cutter", false, false, {}, nullptr},
        // Every cutter that reads the printed marks itself offers the contour cut that starts it,
        // under its manufacturer's name.
        {"Foison C24", false, false, {1425}, "Acme & Co Contour cut", true},
        {"Saga 720", true, false, {1425}, "Acme & Co ARMS Contour cut", true},
    };
    for (const auto& c : cases) {
        MenuInputs in;
        in.plotterName = c.model;
        in.manufacturer = "Acme & Co";
        int asked = 0;
        in.sagaContourCut = [&] { ++asked; return c.saga; };
        in.kaxingContourCut = [&] { return c.kaxing; };
        in.brandMarkReading = [&] { return c.brandMarks; };
        std::vector<MenuSpec> bar = BuildMenuModel(in, Text);
        ASSERT_EQ(bar.size(), 5u);
        std::vector<int> ids = Ids(bar[2]);
        // The contour cut with the laser and the laser calibration for every cutter.
        std::vector<int> want = {1416, 1419, 1420};
        want.insert(want.end(), c.entries.begin(), c.entries.end());
        want.push_back(1426);
        EXPECT_EQ(ids, want) << c.model;
        if (c.arms) {
            EXPECT_EQ(bar[2].items[ids.size() - 2].caption, MenuLabelText(c.arms)) << c.model;
        }
        EXPECT_EQ(asked, 1);
    }
    MenuInputs in;
    std::vector<MenuSpec> bar = BuildMenuModel(in, Text);
    EXPECT_EQ(bar[0].title, "#55");
#ifdef __WXOSX__
    EXPECT_EQ(Ids(bar[3]), (std::vector<int>{10007, 5022, 10074, 10075, 10076, 10073}));
    EXPECT_TRUE(bar[3].items[1].caption.empty()) << "the stock caption";
#else
    // Without an application menu to take the stock item, one preferences item.
    EXPECT_EQ(Ids(bar[3]), (std::vector<int>{10007, 10074, 10075, 10076, 10073}));
#endif
    EXPECT_EQ(Ids(bar[4]), (std::vector<int>{10008, 5014}));
}

// ---- colour bar ----

struct Colours {
    cDocument doc;
    explicit Colours(int n)
    {
        shapes::StartList(doc);
        for (int i = 0; i < n; ++i)
            shapes::Rect(doc, float(i), 0, float(i) + 1, 1,
                         MakeColourWord(uint8_t(i), uint8_t(i >> 8), 7, COLOUR_GIVEN));
        doc.BuildColourTable(0);
    }
    std::set<int> Active()
    {
        std::set<int> a;
        for (int i = 0; i < doc.GetColourCount(); ++i)
            if (doc.GetColourEntry(i)->flags & 1)
                a.insert(i);
        return a;
    }
    void Only(int e)
    {
        for (int i = 0; i < doc.GetColourCount(); ++i)
            doc.GetColourEntry(i)->flags = i == e ? 1 : 0;
    }
};

TEST(ColourBarModel, RowsFromTheBarHeight)
{
    const int heights[][2] = {{100, -2}, {147, -1}, {188, 0}, {230, 0}, {231, 1}, {273, 2}, {1575, 32}, {5000, 32}};
    for (const auto& h : heights)
        EXPECT_EQ(ColourBarRows(h[0]), h[1]) << h[0];
}

TEST(ColourBarModel, LayoutAndScrolling)
{
    const struct {
        int count, rows, first;
        int buttons;
        bool scrolling;
        int shownFirst;
    } cases[] = {
        {3, 20, 0, 3, false, 0},  {10, 10, 0, 10, true, 0}, {50, 10, 45, 10, true, 40},
        {50, 0, 0, 0, true, 0},   {50, -2, 7, 0, true, 7},  {0, 5, 3, 0, false, 0},
        {40, 40, 0, 32, true, 0}, {3, 20, 9, 3, false, 0},  // a stale top entry comes back in range
    };
    for (const auto& c : cases) {
        ColourBarLayout l = LayoutColourBar(c.count, c.rows, c.first);
        EXPECT_EQ(l.buttons, c.buttons) << c.count << "/" << c.rows;
        EXPECT_EQ(l.scrolling, c.scrolling) << c.count << "/" << c.rows;
        EXPECT_EQ(l.first, c.shownFirst) << c.count << "/" << c.rows;
        EXPECT_LE(l.first + l.buttons, std::max(c.count, 0));
    }
    int first = 0;
    for (int i = 0; i < 60; ++i)
        first = ScrollColourBar(first, true, 50, 10);
    EXPECT_EQ(first, 40);
    for (int i = 0; i < 60; ++i)
        first = ScrollColourBar(first, false, 50, 10);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(ScrollColourBar(0, true, 10, 10), 0) << "all shown: nothing to scroll";
}

TEST(ColourBarModel, ClicksWithModifiers)
{
    const struct {
        bool shift, control;
        std::set<int> after;  // from colours {2, 5} active, a click on colour 5
    } cases[] = {
        {false, false, {5}}, {true, false, {2}}, {false, true, {2}}, {true, true, {5}},
    };
    for (const auto& c : cases) {
        Colours t(8);
        t.Only(2);
        t.doc.GetColourEntry(5)->flags |= 1;
        EXPECT_EQ(ApplyColourClick(t.doc, 3, 2, c.shift, c.control), 5);
        EXPECT_EQ(t.Active(), c.after) << c.shift << c.control;
    }
    // Toggling adds a colour too; a plain click on the only active colour keeps it.
    Colours t(8);
    t.Only(5);
    ApplyColourClick(t.doc, 1, 0, true, false);
    EXPECT_EQ(t.Active(), (std::set<int>{1, 5}));
    ApplyColourClick(t.doc, 5, 0, false, false);
    ApplyColourClick(t.doc, 5, 0, false, false);
    EXPECT_EQ(t.Active(), std::set<int>{5});
    // A button beyond the colours (left over from a larger drawing) changes nothing.
    EXPECT_EQ(ApplyColourClick(t.doc, 20, 0, false, false), -1);
    EXPECT_EQ(t.Active(), std::set<int>{5});
    Colours none(0);
    EXPECT_EQ(ApplyColourClick(none.doc, 0, 0, true, false), -1);
}

TEST(ColourBarModel, ColourCycle)
{
    Colours t(3);
    int64_t index = 0;
    std::vector<std::set<int>> seen;
    for (int i = 0; i < 6; ++i) {
        ColourCycleStep(t.doc, index);
        seen.push_back(t.Active());
    }
    EXPECT_EQ(seen, (std::vector<std::set<int>>{{0}, {1}, {2}, {0, 1, 2}, {0}, {1}}));
    // A position left over from a drawing with more colours starts again at colour 0.
    index = 7;
    ColourCycleStep(t.doc, index);
    EXPECT_EQ(t.Active(), std::set<int>{0});
}

TEST(ColourBarModel, ColourCycleWithAFullTable)
{
    Colours t(256);
    ASSERT_EQ(t.doc.GetColourCount(), 256);
    int64_t index = 255;
    ColourCycleStep(t.doc, index);
    EXPECT_EQ(t.Active(), std::set<int>{255});
    ColourCycleStep(t.doc, index);  // all colours, no entry 256 written
    EXPECT_EQ(t.Active().size(), 256u);
    EXPECT_EQ(index, 0);
    ColourCycleStep(t.doc, index);
    EXPECT_EQ(t.Active(), std::set<int>{0}) << "entry 255 is cleared like the others";
}

// ---- shortcut table ----

TEST(KeyTable, EveryShortcutAndItsAction)
{
    const struct {
        long key;
        int64_t action;
    } keys[] = {
        {9, 1}, {32, 2}, {65, 8}, {8, 9}, {27, 3}, {48, 42}, {49, 43}, {50, 44}, {51, 45}, {52, 46},
        {53, 47}, {54, 48}, {55, 49}, {56, 50}, {57, 51}, {314, 4}, {315, 5}, {316, 6}, {317, 7},
        {'Q', 10}, {'W', 11}, {'E', 12}, {'R', 13}, {'T', 14}, {'Y', 15}, {'U', 16}, {'I', 17}, {'O', 18},
        {'Z', 20}, {'X', 21}, {'C', 22}, {'V', 23}, {'B', 24}, {'N', 25}, {'M', 26}, {',', 27}, {'.', 28},
        {'-', 29}, {340, 30}, {341, 31}, {342, 32}, {343, 33}, {344, 34}, {345, 35}, {346, 36}, {347, 37},
        {348, 38}, {349, 39}, {350, 40}, {351, 41},
    };
    std::set<int64_t> actions;
    for (const auto& k : keys) {
        EXPECT_EQ(LookupKeyAction(k.key), k.action) << k.key;
        actions.insert(k.action);
    }
    EXPECT_EQ(actions.size(), 50u);
    EXPECT_EQ(kKeyTable[50].keyCode, -1);
    for (long unknown : {long('a'), long('P'), 13L, 306L, 308L, 0L})
        EXPECT_EQ(LookupKeyAction(unknown), -1) << unknown;

    // Which keys select a tool mode, run a context tool or do nothing.
    for (int64_t a = 1; a <= 51; ++a) {
        int mode = ToolModeOfAction(a), tool = ContextToolOfAction(a);
        EXPECT_EQ(mode, a >= 10 && a <= 16 ? int(a - 10) : -1);
        EXPECT_EQ(tool, a >= 20 && a <= 29 ? int(a - 20) : -1);
    }
    for (int64_t idle : {3, 4, 5, 6, 7, 18, 19, 39, 41, 45, 47, 48, 49})
        EXPECT_TRUE(IsIdleAction(idle)) << idle;
    for (int64_t busy : {1, 2, 8, 9, 17, 30, 40, 42, 43, 44, 46, 50, 51})
        EXPECT_FALSE(IsIdleAction(busy)) << busy;
}

TEST(KeyTable, ModeCyclesKeepTheirOwnPositions)
{
    ShortcutCycles c;
    std::vector<int> space;
    for (int i = 0; i < 4; ++i)
        space.push_back(c.space.Next());
    EXPECT_EQ(space, (std::vector<int>{1, 5, 4, 1}));
    EXPECT_EQ(c.shiftSpace.Next(), 3);
    EXPECT_EQ(c.backspace.Next(), 3);
    EXPECT_EQ(c.shiftSpace.Next(), 6);
    EXPECT_EQ(c.shiftSpace.Next(), 3);
}

}  // namespace
