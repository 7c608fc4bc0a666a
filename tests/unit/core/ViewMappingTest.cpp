/*
 * Checks how cDocument converts between window pixels and document units, and how measuring,
 * zooming and the view history build on that conversion. The tests write the document's fields
 * directly, run one operation and compare the fields it leaves. The two directions read different
 * state: pixel to document goes through zoom, scale and viewOrigin, while document to pixel goes
 * through viewOrigin and pixelsPerUnit, so a round trip needs fields that agree. ZoomDoc supplies
 * such a consistent start for the zoom tests, and the history tests push a view before each zoom
 * so that a pop can step back to it.
 */
#include "cFakeFrame.h"
#include "document/cDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct MapCase {
    const char* name;
    // The rows follow doc = origin + pixel * scale / zoom, and back again pixel = (doc - origin) *
    // ppu, so ppu has to equal zoom / scale. In the scaled row, -20 + 80 * 2.5 / 4 = 30, and (30 +
    // 20) * 1.6 = 80.
    double zoom, scale, origin, ppu;
    double pixel, doc;
};

class MappingTable : public ::testing::TestWithParam<MapCase> {};

TEST_P(MappingTable, PixelAndDocumentBothWays)
{
    const MapCase& c = GetParam();
    cDocument doc;
    doc.zoom = c.zoom;
    doc.scaleX = doc.scaleY = c.scale;
    doc.viewOrigin[0] = doc.viewOrigin[1] = float(c.origin);
    doc.pixelsPerUnit[0] = doc.pixelsPerUnit[1] = c.ppu;
    EXPECT_DOUBLE_EQ(doc.DeviceToDocX(c.pixel), c.doc);
    EXPECT_DOUBLE_EQ(doc.DeviceToDocY(c.pixel), c.doc);
    EXPECT_DOUBLE_EQ(doc.DocToDeviceX(c.doc), c.pixel);
    EXPECT_DOUBLE_EQ(doc.DocToDeviceY(c.doc), c.pixel);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, MappingTable,
    ::testing::Values(
        MapCase{"zoom2_origin10", 2, 1, 10, 2, 100, 60},
        MapCase{"scaled_units", 4, 2.5, -20, 1.6, 80, 30},
        MapCase{"negative_pixels", 2, 1, 0, 2, -50, -25},
        // Nothing fitted yet: a zero zoom maps as 1 instead of dividing by zero.
        MapCase{"zero_zoom", 0, 1, 5, 1, 7, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewMapping, DocumentToWindowKeepsTheFitFactorsWhileZoomed)
{
    cDocument doc;
    doc.zoom = 8;
    doc.viewPixelsPerUnit[0] = 8;
    doc.pixelsPerUnit[0] = 2;
    // The factor 2 in pixelsPerUnit decides, giving 10 * 2 = 20. Reading viewPixelsPerUnit, or the
    // zoom, would give 80.
    EXPECT_DOUBLE_EQ(doc.DocToDeviceX(10), 20);
}

struct TruncCase {
    double x;
    int64_t pixel;
};

TEST(ViewMapping, DocToDeviceRectTruncatesTowardZeroInCornerOrder)
{
    // The fraction is cut off toward zero, so -12.9 becomes -12 and not -13. NaN and values beyond
    // int64_t have no defined result in a plain C++ cast, so fixed results are expected for them:
    // 0 for NaN and the nearest limit for 1e30 and -1e30.
    const TruncCase cases[] = {
        {12.9, 12}, {-12.9, -12}, {0.99, 0}, {-0.99, 0}, {5.0, 5},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e30, std::numeric_limits<int64_t>::max()},
        {-1e30, std::numeric_limits<int64_t>::min()},
    };
    cDocument doc;
    doc.pixelsPerUnit[0] = doc.pixelsPerUnit[1] = 1;
    for (const TruncCase& c : cases) {
        int64_t out[4];
        // The tested value sits in the first and last place and two fixed values in the middle, so
        // a swapped or sorted corner shows up as well as a wrong rounding.
        doc.DocToDeviceRect(out, c.x, 1.5, 3.7, c.x);
        EXPECT_EQ(out[0], c.pixel) << c.x;
        EXPECT_EQ(out[1], 1) << c.x;
        EXPECT_EQ(out[2], 3) << c.x;
        EXPECT_EQ(out[3], c.pixel) << c.x;
    }
}

TEST(ViewMapping, DeviceToDocRectKeepsOrderAndRepairsZeroZoom)
{
    cDocument doc;
    doc.zoom = 0;
    doc.scaleX = 2;
    doc.scaleY = 3;
    doc.viewOrigin[0] = 1;
    doc.viewOrigin[1] = -1;
    const int64_t r[4] = {10, 20, 0, 4};
    // With the zoom taken as 1, x is 10 * 2 + 1 = 21 and y is 20 * 3 - 1 = 59; the second corner
    // gives 0 * 2 + 1 = 1 and 4 * 3 - 1 = 11. The larger corner stays first. The call also writes
    // the 1 back into doc.zoom.
    auto d = doc.DeviceToDocRect(r);
    EXPECT_EQ(doc.zoom, 1.0);
    EXPECT_FLOAT_EQ(d[0], 21);
    EXPECT_FLOAT_EQ(d[1], 59);
    EXPECT_FLOAT_EQ(d[2], 1);
    EXPECT_FLOAT_EQ(d[3], 11);
}

struct MeasureCase {
    const char* name;
    double zoom, scaleX, scaleY;
    // A drag in pixels. The expected size is the pixel distance divided by the zoom, without sign:
    // 200 / 4 = 50 and 100 / 4 = 25, whatever the scale. A zero zoom counts as 1, so 30 - 10 stays
    // 20.
    int64_t rect[4];
    float width, height;
};

class MeasureTable : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(MeasureTable, DraggedExtentInMillimetres)
{
    const MeasureCase& c = GetParam();
    cDocument doc;
    cFakeFrame frame;
    doc.SetMainFrame(&frame);
    doc.zoom = c.zoom;
    doc.scaleX = c.scaleX;
    doc.scaleY = c.scaleY;
    // An origin off zero must not show in the result, because a size is the difference of two
    // mapped corners.
    doc.viewOrigin[0] = 13;
    doc.viewOrigin[1] = -7;
    doc.MeasureRect(c.rect);
    EXPECT_NEAR(doc.measuredSize[0], c.width, 1e-4);
    EXPECT_NEAR(doc.measuredSize[1], c.height, 1e-4);
    EXPECT_EQ(frame.calls, std::vector<std::string>{"RefreshPanelValues"});
    // The frame is declared after the document and so is destroyed first; detaching it keeps the
    // document from holding a dead pointer.
    doc.SetMainFrame(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Extent, MeasureTable,
    ::testing::Values(
        MeasureCase{"zoom4_unit_scale", 4, 1, 1, {0, 0, 200, 100}, 50, 25},
        MeasureCase{"zoom4_other_scale", 4, 2.8346, 2.8346, {0, 0, 200, 100}, 50, 25},
        MeasureCase{"dragged_backwards", 4, 1, 1, {200, 100, 0, 0}, 50, 25},
        MeasureCase{"zero_scale", 4, 0, 0, {0, 0, 200, 100}, 50, 25},
        MeasureCase{"zero_zoom", 0, 1, 1, {10, 10, 30, 50}, 20, 40},
        MeasureCase{"a_click", 4, 1, 1, {5, 5, 5, 5}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A document showing range (0, 0)-(100, 50), 100 x 50 mm, at zoom 2 from origin (0, 0).
struct ZoomDoc {
    cDocument doc;
    ZoomDoc()
    {
        doc.zoom = 2;
        doc.scaleX = doc.scaleY = 1;
        // The zoom cases agree with zoom = baseExtent / longer side of the view. For the full view
        // that is 400 / 100 = 4, not the 2 set above, so a recomputed zoom can be told from an
        // untouched one.
        doc.baseExtent = 400;
        doc.size[0] = 100;
        doc.size[1] = 50;
        const float r[4] = {0, 0, 100, 50};
        doc.SetRange(r);
        std::copy(r, r + 4, doc.viewRect);
        std::copy(r, r + 4, doc.viewOrigin);
        doc.viewPixelsPerUnit[0] = doc.viewPixelsPerUnit[1] = 2;
        doc.pixelsPerUnit[0] = doc.pixelsPerUnit[1] = 2;
    }
};

struct ZoomCase {
    const char* name;
    int64_t rect[4];
    float view[4];
    double zoom;
};

class ZoomTable : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomTable, ViewAndZoomFollowTheRectangle)
{
    const ZoomCase& c = GetParam();
    ZoomDoc z;
    // The rectangle is mapped with the old zoom of 2 before the new one is set: pixels (20,
    // 10)-(120, 60) become (10, 5)-(60, 30). Its longer side is 50, so the zoom becomes 400 / 50 =
    // 8. For the tall rectangle the height of 40 gives 400 / 40 = 10.
    EXPECT_TRUE(z.doc.ZoomToRect(c.rect));
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(z.doc.viewRect[i], c.view[i]) << i;
        EXPECT_FLOAT_EQ(z.doc.viewOrigin[i], c.view[i]) << i;
    }
    EXPECT_DOUBLE_EQ(z.doc.zoom, c.zoom);
    EXPECT_DOUBLE_EQ(z.doc.viewPixelsPerUnit[0], c.zoom);
    EXPECT_DOUBLE_EQ(z.doc.viewPixelsPerUnit[1], c.zoom);
    // Zooming updates viewPixelsPerUnit and leaves this factor alone.
    EXPECT_DOUBLE_EQ(z.doc.pixelsPerUnit[0], 2);
}

INSTANTIATE_TEST_SUITE_P(
    Drag, ZoomTable,
    ::testing::Values(
        ZoomCase{"forwards", {20, 10, 120, 60}, {10, 5, 60, 30}, 8},
        ZoomCase{"backwards", {120, 60, 20, 10}, {10, 5, 60, 30}, 8},
        ZoomCase{"tall_rectangle_height_decides", {0, 0, 20, 80}, {0, 0, 10, 40}, 10},
        ZoomCase{"horizontal_line_still_zooms", {0, 40, 100, 40}, {0, 20, 50, 20}, 8},
        // A click has no extent: the view stays and so does the zoom it implies.
        ZoomCase{"click_keeps_view", {30, 30, 30, 30}, {0, 0, 100, 50}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZoomToRect, DegenerateStateGivesFiniteFactors)
{
    struct Case {
        const char* name;
        double scale;
        // The line has no height and the point neither width nor height, so a factor computed as
        // size over range would divide by zero.
        float range[4];
    } cases[] = {
        {"zero_scale", 0, {0, 0, 100, 50}},
        {"line_artwork", 1, {0, 10, 100, 10}},
        {"point_artwork", 1, {5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        ZoomDoc z;
        z.doc.scaleX = z.doc.scaleY = c.scale;
        z.doc.SetRange(c.range);
        const int64_t r[4] = {20, 10, 120, 60};
        z.doc.ZoomToRect(r);
        EXPECT_TRUE(std::isfinite(z.doc.zoom) && z.doc.zoom > 0) << c.name;
        EXPECT_TRUE(std::isfinite(z.doc.viewPixelsPerUnit[0]) && z.doc.viewPixelsPerUnit[0] > 0) << c.name;
        EXPECT_TRUE(std::isfinite(z.doc.viewPixelsPerUnit[1]) && z.doc.viewPixelsPerUnit[1] > 0) << c.name;
    }
    // A view without extent, kept from before, leaves the zoom as it was.
    ZoomDoc z;
    // The click leaves this view in place, and with both sides zero there is nothing to divide
    // baseExtent by.
    std::fill(z.doc.viewRect, z.doc.viewRect + 4, 3.0f);
    const int64_t click[4] = {7, 7, 7, 7};
    z.doc.ZoomToRect(click);
    EXPECT_EQ(z.doc.zoom, 2.0);
}

TEST(ZoomToRect, ProportionalViewTakesTheSmallerFactor)
{
    ZoomDoc z;
    z.doc.resizeProportionally = 1;
    z.doc.size[1] = 25;   // the y axis is drawn at half the x axis' factor
    const int64_t r[4] = {20, 10, 120, 60};
    // The drag alone gives a factor of 8 in x, and halving the height makes it 4 in y. Both axes
    // must end with the smaller one.
    z.doc.ZoomToRect(r);
    EXPECT_DOUBLE_EQ(z.doc.viewPixelsPerUnit[0], 4);
    EXPECT_DOUBLE_EQ(z.doc.viewPixelsPerUnit[1], 4);
}

TEST(ZoomToRect, EndsWithThePlainSelectionState)
{
    ZoomDoc z;
    cFakeFrame frame;
    z.doc.SetMainFrame(&frame);
    z.doc.SetModeWord1(0x1);
    const int64_t r[4] = {20, 10, 120, 60};
    z.doc.ZoomToRect(r);
    EXPECT_EQ(z.doc.GetModeWord1(), 0x1u);
    EXPECT_NE(std::find(frame.calls.begin(), frame.calls.end(), "EnablePanelControls(0)"), frame.calls.end());
    z.doc.SetMainFrame(nullptr);
}

TEST(ViewHistory, PushZoomPopStepsBackOneViewAtATime)
{
    ZoomDoc z;
    cDocument& d = z.doc;
    std::copy(d.viewRect, d.viewRect + 4, d.viewRectCopy);
    const float first[4] = {0, 0, 100, 50};

    d.PushView();
    const int64_t r1[4] = {20, 10, 120, 60};
    d.ZoomToRect(r1);
    // Copied by value, because the next zoom overwrites viewRect.
    const float second[4] = {d.viewRect[0], d.viewRect[1], d.viewRect[2], d.viewRect[3]};
    const double secondZoom = d.zoom;
    d.PushView();
    const int64_t r2[4] = {0, 0, 40, 40};
    d.ZoomToRect(r2);
    EXPECT_EQ(d.CountViewHistory(), 2u);

    // The bit is set to show that a successful pop clears it. The pop from the empty history at
    // the end must leave it set, along with the zoom.
    d.SetModeWord1(0x800);
    EXPECT_TRUE(d.PopView());
    EXPECT_EQ(d.GetModeWord1(), 0u);
    EXPECT_DOUBLE_EQ(d.zoom, secondZoom);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(d.viewRect[i], second[i]);
        EXPECT_FLOAT_EQ(d.viewOrigin[i], second[i]);
    }
    EXPECT_TRUE(d.PopView());
    EXPECT_DOUBLE_EQ(d.zoom, 2);
    EXPECT_DOUBLE_EQ(d.viewPixelsPerUnit[0], 2);
    EXPECT_DOUBLE_EQ(d.baseExtent, 400);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(d.viewRect[i], first[i]);
        EXPECT_FLOAT_EQ(d.viewOrigin[i], first[i]);
        EXPECT_FLOAT_EQ(d.viewRectCopy[i], first[i]);
    }
    EXPECT_EQ(d.CountViewHistory(), 0u);
    EXPECT_EQ(d.viewHistoryHead, nullptr);
    EXPECT_EQ(d.viewHistoryTail, nullptr);

    d.zoom = 5;
    d.SetModeWord1(0x800);
    EXPECT_FALSE(d.PopView());
    EXPECT_EQ(d.zoom, 5);
    EXPECT_EQ(d.GetModeWord1(), 0x800u);
}

TEST(ViewHistory, PopRestoresTheOriginFromTheViewRectangle)
{
    cDocument d;
    const float rect[4] = {1, 2, 3, 4};
    std::copy(rect, rect + 4, d.viewRect);
    // The origin is made to differ from the view rectangle, so the check below can tell that the
    // pop takes it from the rectangle and not from a saved origin.
    std::fill(d.viewOrigin, d.viewOrigin + 4, 9.0f);
    d.PushView();
    EXPECT_EQ(d.viewHistoryTail->self, d.viewHistoryTail);
    std::fill(d.viewRect, d.viewRect + 4, 0.0f);
    EXPECT_TRUE(d.PopView());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.viewOrigin[i], rect[i]);
}

TEST(ViewHistory, RecordsLeftAtExitAreFreed)
{
    // Run under the sanitizer build: a leak here fails the run.
    cDocument d;
    for (int i = 0; i < 5; ++i)
        d.PushView();
    EXPECT_EQ(d.CountViewHistory(), 5u);
    d.ClearViewHistory();
    EXPECT_EQ(d.CountViewHistory(), 0u);
    d.PushView();
    d.PushView();
    d.ExitDocument();
    EXPECT_EQ(d.CountViewHistory(), 0u);
}

} // namespace
