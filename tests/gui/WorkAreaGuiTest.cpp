// The work area: painting into an offscreen bitmap (the pixels that matter), and gestures in a
// real window driven by the toolkit's input simulator.
#include "../unit/core/ShapeBuilder.h"
#include "GuiTestUtil.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "document/ModeWords.h"
#include "frame/cGui.h"
#include "workarea/ovWorkArea.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <memory>
#include <thread>

using namespace shapes;

namespace {

// Checks the work area first without a window and then with one. PaintCanvas has the painter draw
// a document into a bitmap and reads back single pixels; AreaWindow puts a document with two tiles
// behind a real work area and moves the simulated mouse over it; the last test builds the complete
// main window and clicks through its tool modes. Shapes and their flags are set before
// ApplyObjectOps, and that call comes before painting or dragging. Document y runs upward while
// pixel rows run downward, so both fixtures flip y when they turn a document point into a pixel.
constexpr int kW = 300, kH = 200;

// One document unit per pixel, origin at the bottom-left corner, painted by DrawDocument alone
// (the view factors stay as set).
struct PaintCanvas {
    // The order of these members matters: the gestures take the document's address and the painter
    // takes both, so the document must be built first and destroyed last.
    cDocument doc;
    cWorkAreaGestures gestures{&doc};
    cWorkAreaPainter painter{&doc, &gestures};
    PaintCanvas()
    {
        doc.zoom = 1;
        doc.scaleX = doc.scaleY = 1;
        doc.pixelsPerUnit[0] = doc.pixelsPerUnit[1] = 1;
        // The view covers exactly the canvas, 0 to 300 by 0 to 200, so a shape placed beyond it
        // counts as outside the window.
        const float view[4] = {0, 0, kW, kH};
        std::copy(view, view + 4, doc.viewRect);
        doc.colourCount = 1;
        gestures.SetClientSize(kW, kH);
        StartList(doc);
    }
    // The canvas painted on white at `scale` pixels per device-independent pixel, by this
    // canvas's painter or another one.
    wxImage Paint(double scale = 1.0, cWorkAreaPainter* by = nullptr)
    {
        // The size is given in device-independent pixels: a scale of 2 makes a bitmap of 600 x 400
        // real pixels that still takes drawing coordinates of 300 x 200.
        wxBitmap bmp;
        bmp.CreateWithDIPSize(wxSize(kW, kH), scale, 24);
        {
            // The inner block ends both drawing contexts before the bitmap is converted, so that
            // all drawing has reached it and it is no longer selected into a context.
            wxMemoryDC dc(bmp);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            wxGCDC gdc(dc);
            (by ? *by : painter).DrawDocument(gdc, gdc);
        }
        return bmp.ConvertToImage();
    }
    // Colour at document point (x, y).
    wxColour At(const wxImage& img, int x, int y) const
    {
        // Row 0 is the top of the image: y = 0 reads row 199 and y = 199 reads row 0. This fits
        // images painted at scale 1 only, because neither x nor the row is multiplied.
        const int row = kH - 1 - y;
        return wxColour(img.GetRed(x, row), img.GetGreen(x, row), img.GetBlue(x, row));
    }
};

bool Near(const wxColour& c, int r, int g, int b, int tol = 60)
{
    // Each channel is judged by itself, which lets softened edges pass. With the default of 60,
    // grey 180 accepts 120 to 240, so plain white at 255 is still told apart from it.
    return std::abs(c.Red() - r) <= tol && std::abs(c.Green() - g) <= tol && std::abs(c.Blue() - b) <= tol;
}

// Any pixel on the segment between two document points in roughly the colour.
bool LineHas(const PaintCanvas& c, const wxImage& img, int x0, int y0, int x1, int y1, int r, int g, int b)
{
    // Steps along the longer axis and tests both ends: from (30, 20) to (110, 20) that is 81
    // points. One match is enough, as dotted lines have gaps. The max with 1 avoids a division by
    // zero when both points are the same.
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; ++i) {
        const int x = x0 + (x1 - x0) * i / std::max(n, 1), y = y0 + (y1 - y0) * i / std::max(n, 1);
        if (Near(c.At(img, x, y), r, g, b))
            return true;
    }
    return false;
}

TEST(WorkAreaPaint, HoleStaysEmptyAndTheChainIsOnePath)
{
    wxInitAllImageHandlers();
    PaintCanvas c;
    const uint64_t red = MakeColourWord(255, 0, 0, COLOUR_GIVEN);
    PathObject* outer = Rect(c.doc, 10, 10, 110, 110, red, red);
    PathObject* inner = Rect(c.doc, 40, 40, 80, 80, red, red);
    PathObject* after = Rect(c.doc, 150, 10, 180, 40, red, red);
    for (PathObject* o : {outer, inner, after})
        o->flags |= OBJ_ENABLED;
    // The flag on the outer square joins the object after it to the same path, so the inner square
    // becomes a hole. Drawn separately, the inner one would be filled red and cover the hole.
    outer->flags |= OBJ_COMPOUND;
    c.doc.ApplyObjectOps(c.doc.GetObjects(), 15);

    wxBitmap bmp(kW, kH, 24);
    wxMemoryDC dc(bmp);
    wxGCDC gdc(dc);
    // The result is the number of objects used up, here the outer and inner squares. The walk over
    // the list needs it to go on with the third square rather than the inner one.
    EXPECT_EQ(c.painter.DrawObject(gdc.GetGraphicsContext(), outer, c.doc.viewRect), 2);
    dc.SelectObject(wxNullBitmap);

    wxImage img = c.Paint();
    EXPECT_TRUE(Near(c.At(img, 60, 60), 255, 255, 255)) << "the hole shows what is behind";
    EXPECT_TRUE(Near(c.At(img, 20, 20), 255, 0, 0)) << "the ring is filled";
    EXPECT_TRUE(Near(c.At(img, 165, 25), 255, 0, 0)) << "the walk goes on after the chain";
}

TEST(WorkAreaPaint, NotCutIsYellowAndASwitchedOffMarkGrey)
{
    PaintCanvas c;
    PathObject* o = Rect(c.doc, 20, 20, 120, 120);
    o->flags |= OBJ_ENABLED | OBJ_NOT_CUT;
    c.doc.ApplyObjectOps(c.doc.GetObjects(), 15);
    // Outlines instead of fills, since the checks below look for colours along the edges.
    c.painter.wireframe = true;

    c.doc.regMarks = new cRegMarks(&c.doc);
    // These two calls come before each mark's Rect so that the shape lands in the list of marks
    // and not among the drawing's objects.
    c.doc.ResetCurrentObject();
    c.doc.AppendMarkObject();
    PathObject* on = Rect(c.doc, 150, 20, 190, 60);
    c.doc.ResetCurrentObject();
    c.doc.AppendMarkObject();
    PathObject* off = Rect(c.doc, 220, 20, 260, 60);
    c.doc.ApplyObjectOps(c.doc.GetMarks(), 15);
    cRegMarks::SetActiveForKey(off, c.doc.GetActiveColourKey(), false);
    // Mind the sense of the result: it is true for the mark that was switched off for the active
    // colour and false for the one still on.
    ASSERT_TRUE(c.doc.GetRegMarks()->InActiveColor(off));
    ASSERT_FALSE(c.doc.GetRegMarks()->InActiveColor(on));

    wxImage img = c.Paint();
    // The samples run from 30 to 110 on an edge that spans 20 to 120, so they keep clear of the
    // corners.
    EXPECT_TRUE(LineHas(c, img, 30, 20, 110, 20, 255, 255, 0)) << "dotted yellow outline";
    EXPECT_FALSE(LineHas(c, img, 30, 20, 110, 20, 0, 0, 0));
    EXPECT_TRUE(LineHas(c, img, 155, 20, 185, 20, 255, 0, 0)) << "a mark that is on is red";
    EXPECT_TRUE(LineHas(c, img, 225, 20, 255, 20, 180, 180, 180)) << "a switched-off mark is grey";
    EXPECT_FALSE(LineHas(c, img, 225, 20, 255, 20, 255, 0, 0));
}

TEST(WorkAreaPaint, HandlesSitWhereTheFrameIsAndObjectsOutsideAreLeftOut)
{
    PaintCanvas c;
    PathObject* in = Rect(c.doc, 10, 10, 20, 20);
    PathObject* out = Rect(c.doc, 1000, 1000, 1010, 1010);
    for (PathObject* o : {in, out})
        o->flags |= OBJ_ENABLED;
    c.doc.ApplyObjectOps(c.doc.GetObjects(), 15);
    c.doc.modeWord1 = M0_MEASURE | M0_SELECTION_SHOWN;
    const int64_t band[4] = {100, 100, 200, 160};
    std::copy(band, band + 4, c.doc.rubberBand);
    // The band's overlay is worked out from the document's rubberBand first, and then the handles
    // are placed around it.
    c.gestures.UpdateRubberBand(0, 0);
    ASSERT_TRUE(c.gestures.UpdateSelectionHandles(0));

    wxImage img = c.Paint();
    EXPECT_EQ(c.painter.objectsDrawn, 1) << "the object outside the window is not drawn";
    // Box 6 (high x, high y) spans x 201..209, y 160..168; box 1 below the low corner.
    EXPECT_TRUE(Near(c.At(img, 205, 164), 0, 0, 0, 40));
    EXPECT_TRUE(Near(c.At(img, 96, 97), 0, 0, 0, 40));
    // The band's middle is (150, 130); the sample lies one pixel beyond it, inside the handle.
    EXPECT_TRUE(Near(c.At(img, 151, 131), 0, 0, 0, 40)) << "the measure tool's centre handle";
    EXPECT_TRUE(Near(c.At(img, 120, 115), 255, 255, 255)) << "inside the frame stays clear";
    // A frame below 20 pixels keeps its dotted band but gets no handles.
    const int64_t small[4] = {100, 100, 110, 160};
    std::copy(small, small + 4, c.doc.rubberBand);
    c.gestures.UpdateRubberBand(0, 0);
    c.gestures.ResetOverlayState();
    c.gestures.UpdateRubberBand(0, 0);
    img = c.Paint();
    EXPECT_TRUE(Near(c.At(img, 205, 164), 255, 255, 255));
    // Both bands share the low corner (100, 100), so box 1 would appear at this same point if the
    // narrow band, 10 wide, still had handles.
    EXPECT_FALSE(Near(c.At(img, 96, 97), 0, 0, 0, 40));
}

// A display that shows two pixels for each of the window's: the quick fills of a disc, a ring
// and some thousand small shapes in two colours land on the pixels where the toolkit's own fills
// put them.
TEST(WorkAreaPaint, ScaledDisplayFillsWhereTheToolkitFills)
{
    PaintCanvas c;
    const uint64_t red = MakeColourWord(220, 30, 30, COLOUR_GIVEN), blue = MakeColourWord(30, 60, 200, COLOUR_GIVEN);
    // The usual control-point distance for a quarter circle drawn as a Bézier curve: about 27.6
    // for the radius of 50. Four such curves around (100, 100) make the disc.
    const float k = 0.5523f * 50;
    Path(c.doc, 150, 100, {C(150, 100 + k, 100 + k, 150, 100, 150), C(100 - k, 150, 50, 100 + k, 50, 100),
                           C(50, 100 - k, 100 - k, 50, 100, 50), C(100 + k, 50, 150, 100 - k, 150, 100)},
         blue, blue);
    PathObject* outer = Rect(c.doc, 170, 20, 290, 140, red, red);
    Rect(c.doc, 200, 50, 260, 110, red, red);
    outer->flags |= OBJ_COMPOUND;
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 50; ++j) {
            // Columns 4.8 apart leave the shapes, 3.5 wide, free of each other, but rows 0.9 apart
            // make them overlap upward. The order of painting therefore shows in the result. The
            // last shape starts at about (288.2, 196.1), so all 3000 stay on the canvas.
            const float x = 5 + i * 4.8f, y = 152 + j * 0.9f;
            Path(c.doc, x, y, {C(x + 1, y - 1.5f, x + 2.5f, y - 1.5f, x + 3.5f, y), L(x + 1.5f, y + 1.5f), L(x, y)},
                 (i + j) % 2 ? red : blue, red);
        }
    for (PathObject* o = c.doc.GetObjects(); o; o = o->nextObject)
        if (o->firstNode)
            o->flags |= OBJ_ENABLED;
    c.doc.ApplyObjectOps(c.doc.GetObjects(), 15);

    const wxImage quick = c.Paint(2.0);
    // Shares the document and the gestures with the canvas's painter, so the two images can differ
    // only through the way the fills are made.
    cWorkAreaPainter slow(&c.doc, &c.gestures);
    slow.fillThroughToolkit = true;
    const wxImage want = c.Paint(2.0, &slow);
    ASSERT_EQ(quick.GetSize(), wxSize(2 * kW, 2 * kH));
    ASSERT_EQ(want.GetSize(), quick.GetSize());
    // The count is expected only where more than one hardware thread is reported; the comparison
    // of the pixels below holds either way.
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(c.painter.objectsBanded, 2000) << "the quick fills were used";
    }
    int most = 0;
    long over16 = 0, painted = 0;
    for (int y = 0; y < want.GetHeight(); ++y)
        for (int x = 0; x < want.GetWidth(); ++x) {
            // The worst of the three channels counts, so a shift in one colour is not averaged
            // away by the others.
            const int d = std::max({std::abs(quick.GetRed(x, y) - want.GetRed(x, y)),
                                    std::abs(quick.GetGreen(x, y) - want.GetGreen(x, y)),
                                    std::abs(quick.GetBlue(x, y) - want.GetBlue(x, y))});
            most = std::max(most, d);
            over16 += d > 16;
            painted += want.GetBlue(x, y) != 255 || want.GetRed(x, y) != 255;
        }
    // Two blank images would agree perfectly, so this makes sure that a good part of the 240000
    // pixels was really painted.
    EXPECT_GT(painted, 40000);
    // Small differences along edges are accepted: no pixel may be off by more than 32, and at most
    // 20 by more than 16.
    EXPECT_LE(most, 32);
    EXPECT_LE(over16, 20);
}

TEST(WorkAreaPaint, DashLengthsFromOwnValues)
{
    EXPECT_EQ(cWorkAreaPainter::DashLength(1.0f), 3);
    // The values fit three times the width, rounded: 2.5 gives 7.5 and so 8. A width of 0 still
    // gives a dash of 1.
    EXPECT_EQ(cWorkAreaPainter::DashLength(2.5f), 8);
    EXPECT_EQ(cWorkAreaPainter::DashLength(0.0f), 1);
}

// ---- a real window ----

// The frame link a document needs from its window: view size, row flip, drag line, modifiers.
struct AreaLink : cMainFrameLink {
    // Null until the window exists. Until then the view is an empty rectangle, y comes back
    // unflipped, no modifier counts as held and the other calls do nothing.
    ovWorkArea* area = nullptr;
    void GetViewRect(int64_t r[4]) override
    {
        for (int i = 0; i < 4; ++i)
            r[i] = area ? area->GetClientRect64()[i] : 0;
    }
    int64_t FlipY(int64_t y) const override { return area ? area->FlipY(double(y)) : y; }
    // The modifiers come from the state the gestures keep, not from the keyboard itself.
    bool IsShiftHeld() const override { return area && area->gestures.shiftHeld; }
    bool IsControlHeld() const override { return area && area->gestures.controlHeld; }
    void StoreDragPoints(int64_t a, int64_t b, int64_t c, int64_t d) override
    {
        if (area)
            area->SetDragCoords(a, b, c, d);
    }
    void ResetOverlayColours() override
    {
        if (area)
            area->ResetOverlayColours();
    }
};

struct AreaWindow {
    cDocument doc;
    AreaLink link;
    wxFrame* frame = nullptr;
    ovWorkArea* area = nullptr;
    // Owns the tile table, while the document only borrows a pointer to it. Being declared after
    // the document it is destroyed first, which is why the destructor clears that pointer.
    std::unique_ptr<cSegments> seg;
    PathObject* a = nullptr;

    AreaWindow()
    {
        StartList(doc);
        Rect(doc, 0, 0, 5, 5);
        a = Rect(doc, 20, 20, 60, 60);
        Rect(doc, 200, 120, 260, 180);
        for (PathObject* o = doc.GetObjects(); o; o = o->nextObject)
            if (o->firstNode)
                o->flags |= OBJ_ENABLED;
        doc.ApplyObjectOps(doc.GetObjects(), 15);
        doc.BuildColourTable(0);
        doc.ComputeRange();
        doc.scaleX = doc.scaleY = 1;
        // The drawing's size is taken from its range, so ComputeRange has to come first.
        const float* r = doc.GetRange();
        doc.size[0] = r[2] - r[0];
        doc.size[1] = r[3] - r[1];
        seg = std::make_unique<cSegments>(&doc);
        // The tile table must have its memory before the two rectangles are copied in below.
        seg->AllocBuffers();
        doc.segments = seg.get();
        // Two tiles side by side, split at x = 140.
        const float tiles[2][4] = {{r[0], r[1], 140, r[3]}, {140, r[1], r[2], r[3]}};
        std::copy(&tiles[0][0], &tiles[0][0] + 8, &seg->GetTileRects()[0][0]);
        seg->SetTileCount(2);
        seg->SetRangeEnd(r[2], r[3]);

        frame = new wxFrame(nullptr, wxID_ANY, "work area", wxPoint(50, 50), wxSize(520, 420));
        area = new ovWorkArea(frame, 13040, wxDefaultPosition, wxDefaultSize,
                              wxVSCROLL | wxHSCROLL | wxBORDER_STATIC | wxWANTS_CHARS, &doc);
        // The link learns of its area before the document gets the link, so the document's first
        // question about the view already has a real answer.
        link.area = area;
        doc.SetMainFrame(&link);
        frame->Show();
        frame->Raise();
        // The client area gets its true size only once events have run; the scale worked out below
        // depends on it.
        guitest::Pump(300, [&] { return area->GetClientSize().x > 100; });
        wxSize s = area->GetClientSize();
        area->gestures.SetClientSize(s.x, s.y);
        doc.ComputeScale(0);
        area->Refresh();
        guitest::Pump(200);
    }
    ~AreaWindow()
    {
        // The order matters. The document lets go of the link, a capture left by a test that
        // stopped during a drag is released, and the area forgets the document. Destroy only
        // schedules the deletion of a frame, so events are run while the document is still alive.
        doc.SetMainFrame(nullptr);
        if (area->HasCapture())
            area->ReleaseMouse();
        area->SetDocument(nullptr);
        frame->Destroy();
        guitest::Pump(50);
        doc.segments = nullptr;
    }
    // Screen point of a document point.
    wxPoint Screen(double x, double y) const
    {
        // Valid only after ComputeScale. Coordinates are cut to whole pixels, so the point can
        // miss the exact spot by part of a pixel; tests allow for that with tolerances.
        const int64_t px = int64_t(doc.DocToDeviceX(x));
        const int64_t row = area->FlipY(double(int64_t(doc.DocToDeviceY(y))));
        return area->ClientToScreen(wxPoint(int(px), int(row)));
    }
    // Events are run after each step so that the area handles the press before the movement and
    // the movement before the release. The stop halfway gives the gesture a motion with the button
    // down before it reaches the end.
    void Drag(wxPoint from, wxPoint to)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(from);
        guitest::Pump(80);
        sim.MouseDown();
        guitest::Pump(80);
        const wxPoint mid((from.x + to.x) / 2, (from.y + to.y) / 2);
        sim.MouseMove(mid);
        guitest::Pump(80);
        sim.MouseMove(to);
        guitest::Pump(80);
        sim.MouseUp();
        guitest::Pump(150);
    }
    wxImage Shot()
    {
        // Copies what the window shows on screen, including a band drawn during a drag, which a
        // fresh painting into a bitmap might not contain.
        wxClientDC dc(area);
        wxSize s = area->GetClientSize();
        wxBitmap bmp(s.x, s.y, 24);
        wxMemoryDC mem(bmp);
        mem.Blit(0, 0, s.x, s.y, &dc, 0, 0);
        mem.SelectObject(wxNullBitmap);
        return bmp.ConvertToImage();
    }
};

TEST(WorkAreaWindow, RubberBandSelectsAndLeavesNoTrace)
{
    AreaWindow w;
    w.doc.modeWord1 = M0_SPECIAL;
    w.doc.modeWord2 = M1_MARKS_RIGHT | M1_SNAP;
    // Counts dark pixels, those whose channels average below 120, at 61 points along x = 80. That
    // line lies between the object ending at 60 and the one starting at 200, so only the band's
    // right edge can darken it.
    auto darkAlongX80 = [&w] {
        wxImage img = w.Shot();
        int dark = 0;
        for (int y = 15; y <= 75; ++y) {
            const wxPoint p = w.area->ScreenToClient(w.Screen(80, y));
            if (img.GetRed(p.x, p.y) + img.GetGreen(p.x, p.y) + img.GetBlue(p.x, p.y) < 3 * 120)
                ++dark;
        }
        return dark;
    };
    {
        // While the button is held the band is drawn as the pointer moves.
        wxUIActionSimulator sim;
        // Starts in the empty space between the small square, which ends at 5, and the one
        // starting at 20, so the press begins a band instead of taking hold of an object.
        sim.MouseMove(w.Screen(10, 10));
        guitest::Pump(80);
        sim.MouseDown();
        guitest::Pump(80);
        sim.MouseMove(w.Screen(45, 45));
        guitest::Pump(80);
        sim.MouseMove(w.Screen(80, 80));
        guitest::Pump(120);
        EXPECT_TRUE(w.area->HasCapture());
        EXPECT_GT(darkAlongX80(), 5) << "the dotted band on screen";
        sim.MouseUp();
        guitest::Pump(150);
    }
    EXPECT_TRUE(w.a->flags & OBJ_SELECTED);
    EXPECT_EQ(w.doc.modeWord1, M0_SPECIAL | M0_SELECTION_SHOWN);
    EXPECT_FALSE(w.area->HasCapture());
    // After the release the window is painted afresh: nothing dark is left along the band's
    // right edge, where the pointer went beyond the object.
    guitest::Pump(150);
    EXPECT_EQ(darkAlongX80(), 0);
}

TEST(WorkAreaWindow, DraggingATileBorderChangesTheTable)
{
    AreaWindow w;
    w.doc.modeWord1 = M0_SELECT;
    const float y = (w.doc.GetRange()[1] + w.doc.GetRange()[3]) / 2;
    w.Drag(w.Screen(140, y), w.Screen(180, y));
    const float moved = w.seg->GetTileRects()[0][2];
    EXPECT_GT(moved, 170);
    EXPECT_LT(moved, 190);
    // The right tile's left edge follows the left tile's right edge, so the tiles neither overlap
    // nor leave a strip uncovered.
    EXPECT_FLOAT_EQ(w.seg->GetTileRects()[1][0], moved);
    EXPECT_EQ(w.doc.modeWord1, M0_SELECT);
}

TEST(WorkAreaWindow, RightClickSwitchesATileBackOn)
{
    AreaWindow w;
    w.doc.modeWord1 = M0_TILE_ONOFF;
    w.seg->GetTileFlags()[1] = TILE_NOT_CUT;
    wxUIActionSimulator sim;
    // The point lies in the second tile, which spans x from 140 to 260, and below the object that
    // starts at y = 120.
    sim.MouseMove(w.Screen(200, 60));
    guitest::Pump(80);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    guitest::Pump(150);
    EXPECT_EQ(w.seg->GetTileFlags()[1], 0);
    // A left click switches it off again.
    sim.MouseClick();
    guitest::Pump(150);
    EXPECT_EQ(w.seg->GetTileFlags()[1], TILE_NOT_CUT);
}

} // namespace

namespace {

// The main window's context tool bar in each tool mode, driven by clicks on the bars.
TEST(ContextToolBar, ModesFillTheBarAndToolsSetTheModeWords)
{
    // Comes before the document and the window are set up, so that they start from a fresh home
    // folder.
    guitest::FreshHome();
    cDocument doc;
    doc.InitDocument();
    StartList(doc);
    PathObject* o = Rect(doc, 0, 0, 100, 50);
    doc.NormaliseImport();
    auto* frame = new cGui(nullptr, ID_MAINFRAME, wxString(), wxDefaultPosition, wxSize(900, 650),
                           wxDEFAULT_FRAME_STYLE, &doc);
    frame->Show();
    guitest::Pump(300);
    wxAuiToolBar* bar = frame->GetContextToolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(doc.IsLoaded());
    // Asks for the button's place at each click, because changing the mode refills the context bar
    // and its buttons move.
    auto click = [&](wxAuiToolBar* b, int id) {
        wxUIActionSimulator sim;
        sim.MouseMove(b->ClientToScreen(b->GetToolRect(id).GetPosition() + wxPoint(8, 8)));
        guitest::Pump(60);
        sim.MouseClick();
        guitest::Pump(150);
    };
    // The marks bar holds the mark-size field 12508 as its ninth entry.
    const int counts[7] = {11, 8, 3, 2, 8, 9, 5};
    for (int m = 0; m < 7; ++m) {
        click(frame->GetToolsToolBar(), ID_TOOL_SELECT + m);
        EXPECT_EQ(frame->GetToolMode(), m);
        int tools = 0;
        for (size_t i = 0; i < bar->GetToolCount(); ++i)
            if (bar->FindToolByIndex(int(i))->GetId() >= ID_CONTEXT_FIRST &&
                bar->FindToolByIndex(int(i))->GetId() < ID_CONTEXT_FIRST + 20)
                ++tools;
        EXPECT_EQ(tools, counts[m]) << "mode " << m;
        EXPECT_TRUE(bar->GetToolToggled(ID_CONTEXT_FIRST)) << "mode " << m;
        wxWindow* field = wxWindow::FindWindowById(12508, frame);
        EXPECT_EQ(field != nullptr, m == 5) << "the mark-size field only in the marks bar";
        if (field) {
            EXPECT_FALSE(field->IsEnabled());
        }
        EXPECT_EQ(frame->GetWorkArea(), wxWindow::FindFocus()) << "mode " << m;
    }
    // Mode 1's horizontal split tool.
    click(frame->GetToolsToolBar(), ID_TOOL_SELECT + 1);
    click(bar, ID_CONTEXT_FIRST + 2);
    EXPECT_EQ(doc.GetModeWord1(), uint64_t(M0_SELECT));
    // The split tool differs from plain selecting only in the second mode word; the first stays at
    // M0_SELECT.
    EXPECT_EQ(doc.GetModeWord2(), uint64_t(M1_MARKS_RIGHT | M1_HORIZONTAL_SPLIT | M1_SPLIT));
    EXPECT_TRUE(bar->GetToolToggled(ID_CONTEXT_FIRST + 2));
    // Mode 0's quarter turn returns to the select tool with the artwork turned.
    click(frame->GetToolsToolBar(), ID_TOOL_SELECT);
    click(bar, ID_CONTEXT_FIRST + 6);
    EXPECT_EQ(doc.GetRotation(), 270);
    // The rectangle was 100 wide and 50 high, so a height of 100 shows that its points were turned
    // and not just the stored angle.
    EXPECT_NEAR(o->bbox[3] - o->bbox[1], 100, 1e-3);
    EXPECT_EQ(doc.GetModeWord1(), uint64_t(M0_SELECT));
    frame->Destroy();
    // Lets the scheduled deletion of the frame happen while the document it points to still
    // exists; only then is the document detached and closed.
    guitest::Pump(100);
    doc.SetMainFrame(nullptr);
    doc.ExitDocument();
}

} // namespace
