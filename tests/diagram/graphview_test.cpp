// SPDX-License-Identifier: Apache-2.0
// The view of the graph control: coordinate conversions, snapping, zoom rules, invalidation, and
// painting on real bitmaps (grid dots, draw orders, markers, the marked area, transparency).
#include <gtest/gtest.h>

#include <algorithm>

#include "diagram/graphlink.h"
#include "graphtestkit.h"
#include "viewtestkit.h"

namespace {

// Each test gets a fresh control hosted in a 400 x 300 client area, with the engine classes
// registered and a white background, so painted pixels can be compared against clWhite.
class GraphViewTest : public ::testing::Test, private TWithEngineClasses
{
protected:
    void SetUp() override
    {
        EnsureEngineClasses();
        g.SetColor(clWhite);
    }

    // Paints the client rectangle r as the window would and answers the pixels.
    TBitmap PaintArea(const TRect& r)
    {
        // The bitmap is only as large as r, so its pixel (0, 0) shows the client point
        // r.TopLeft(), not the client origin.
        TBitmap bmp(r.Width(), r.Height());
        auto canvas = CreateBitmapCanvas(bmp);
        g.PaintWindow(*canvas, r);
        return bmp;
    }

    // Counts exact colour matches only. The grid and marker tests rely on a colour that nothing
    // else in the picture uses.
    static int CountColor(const TBitmap& bmp, TColor color)
    {
        int n = 0;
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x)
                n += bmp.Pixel(x, y) == color;
        return n;
    }

    // The pen and the brush get the same colour so the border and the interior read as one colour.
    // Pixel checks then do not depend on how wide the border is.
    TGraphNode* FilledNode(const TRect& r, TColor color)
    {
        auto* n = g.InsertNode(r);
        n->Brush().SetColor(color);
        n->Pen().SetColor(color);
        return n;
    }

    // The painting steps, open to the tests.
    struct TOpenGraph : TGraphControl
    {
        using TGraphControl::ApplyViewMapping;
        using TGraphControl::PaintObjects;
    };

    // g is declared before host, and members are built in declaration order. The control therefore
    // exists when the host takes a reference to it.
    TOpenGraph g;
    // These client sizes feed the visible-bounds check, which expects (400 - 16) by (300 - 16)
    // client pixels.
    TViewHost host{g, 400, 300};
};

// Scroll positions anywhere up to the constraint bounds.
void FreeScrolling(TGraphControl& g)
{
    // The conversion cases set scroll positions on an empty graph. The assertion in that loop
    // checks that each position was taken as asked and not clamped.
    g.SetFixedScrollBars(true);
}

TEST_F(GraphViewTest, ConversionsFollowZoomAndScrollPositions)
{
    FreeScrolling(g);
    // Every case fits graph = (client + scroll position) * 100 / zoom. For example, at zoom 50
    // with hpos 30, client x 100 gives (100 + 30) * 2 = 260. At zoom 5, client 1 gives 1 * 20 =
    // 20.
    struct Case
    {
        int zoom, hpos, vpos;
        TPoint client, graph;
    } cases[] = {
        {100, 0, 0, {10, 20}, {10, 20}},     {100, 30, 7, {10, 20}, {40, 27}},
        {50, 30, 0, {100, 50}, {260, 100}},  {200, 0, 0, {20, 40}, {10, 20}},
        {200, 10, 10, {0, 0}, {5, 5}},       {5, 0, 0, {1, 2}, {20, 40}},
        {150, 0, 0, {-15, -30}, {-10, -20}},
    };
    for (const auto& c : cases) {
        g.SetZoom(c.zoom);
        g.HorzScrollBar().SetPosition(c.hpos);
        g.VertScrollBar().SetPosition(c.vpos);
        // If the position were clamped, the conversion checks would fail for a reason unrelated to
        // the conversion.
        ASSERT_EQ(g.HorzScrollBar().Position(), c.hpos);
        EXPECT_EQ(g.ClientToGraph(c.client.X, c.client.Y), c.graph) << c.zoom << " " << c.hpos;
        EXPECT_EQ(g.GraphToClient(c.graph.X, c.graph.Y), c.client) << c.zoom << " " << c.hpos;
    }
    // At zoom 100 every point comes back where it was, scrolled or not.
    g.SetZoom(100);
    g.HorzScrollBar().SetPosition(13);
    // The values include negative points and points far outside the visible area. The round trip
    // is exact for any of them at zoom 100.
    for (int v : {-7, 0, 1, 99, 4001}) {
        const TPoint c = g.GraphToClient(v, v);
        EXPECT_EQ(g.ClientToGraph(c.X, c.Y), TPoint(v, v));
    }
    // Screen and pointer go through the host's client origin.
    EXPECT_EQ(g.GraphToScreen(13, 0), TPoint(1000, 500));
    host.Pointer_ = {1010, 520};
    // The pointer at screen (1010, 520) is client (10, 20), and adding hpos 13 gives graph (23,
    // 20).
    EXPECT_EQ(g.CursorPos(), TPoint(23, 20));
    g.SetCursorPos({113, 0});
    // Graph (113, 0) minus hpos 13 is client (100, 0), which is screen (1100, 500).
    EXPECT_EQ(host.Pointer_, TPoint(1100, 500));
    g.SetZoom(50);
    g.HorzScrollBar().SetPosition(0);
    // At zoom 50 each client pixel spans two graph units, so the visible bounds are twice the
    // client extent.
    EXPECT_EQ(g.VisibleBounds(), TRect(0, 0, (400 - 16) * 2, (300 - 16) * 2));
}

// The expected points fit adding half a grid and then truncating toward zero. With grid 8, 4 + 4 =
// 8 snaps to 8, and -13 + 4 = -9 snaps to -8 (rounding would give -16). In SnapOffset, 10 + 5 = 15
// snaps to 16, giving offset 6. A zero offset stays zero even though 10 lies off the grid.
TEST_F(GraphViewTest, SnappingTruncatesTowardZero)
{
    g.SetGridSize(8);
    EXPECT_EQ(g.SnapPoint({3, 4}), TPoint(0, 8));
    EXPECT_EQ(g.SnapPoint({-5, -13}), TPoint(0, -8));
    EXPECT_EQ(g.SnapPoint({12, 11}), TPoint(16, 8));
    int dX = 5, dY = 0;
    g.SnapOffset({10, 10}, dX, dY);
    EXPECT_EQ(dX, 6);
    EXPECT_EQ(dY, 0);
    dX = -3, dY = 7;
    g.SnapOffset({10, 10}, dX, dY); // 7 -> 8, 17 -> 16
    EXPECT_EQ(dX, -2);
    EXPECT_EQ(dY, 6);
}

// Out-of-range grid and marker sizes are ignored, not clamped, so the defaults 8 and 3 survive.
// Zoom is clamped instead: 3 becomes 5, and 50000 becomes 36863. Only the two calls that changed
// the zoom fire OnZoomChange. A change that clamps to the current value answers false and fires
// nothing.
TEST_F(GraphViewTest, PropertiesClampOrIgnoreValuesOutOfRange)
{
    int zoomEvents = 0;
    g.OnZoomChange = [&](TGraphControl*) { ++zoomEvents; };
    for (int bad : {2, 3, 129, 200})
        g.SetGridSize(bad);
    EXPECT_EQ(g.GridSize(), 8);
    for (int bad : {2, 10})
        g.SetMarkerSize(bad);
    EXPECT_EQ(g.MarkerSize(), 3);
    g.SetZoom(3);
    EXPECT_EQ(g.Zoom(), 5);
    EXPECT_TRUE(g.ChangeZoom(50000, TGraphZoomOrigin::zoCenter));
    EXPECT_EQ(g.Zoom(), 36863);
    EXPECT_EQ(zoomEvents, 2);
    EXPECT_FALSE(g.ChangeZoom(g.Zoom(), TGraphZoomOrigin::zoTopLeft));
    EXPECT_FALSE(g.ChangeZoom(40000, TGraphZoomOrigin::zoTopLeft)); // clamps to the same value
    g.SetZoom(36863);
    EXPECT_EQ(zoomEvents, 2);
    // 36863 - 36763 = 100, so the relative change lands back on the default zoom.
    EXPECT_TRUE(g.ChangeZoomBy(-36763, TGraphZoomOrigin::zoTopLeft));
    EXPECT_EQ(g.Zoom(), 100);
}

// An empty graph answers false for every fit and leaves the zoom alone. Its bounds are the empty
// rectangle. A hidden node counts toward the bounds only while hidden objects are shown.
TEST_F(GraphViewTest, ZoomOperationsWithoutSomethingToFitAnswerFalse)
{
    EXPECT_FALSE(g.ZoomGraph());
    EXPECT_FALSE(g.ZoomSelection());
    EXPECT_FALSE(g.ZoomObject(nullptr));
    EXPECT_EQ(g.Zoom(), 100);
    EXPECT_EQ(g.GraphBounds(), TRect(0, 0, 0, 0));
    auto* n = g.InsertNode({10, 10, 50, 50});
    n->SetVisible(false);
    g.SetShowHiddenObjects(true);
    EXPECT_EQ(g.GraphBounds(), TRect(10, 10, 50, 50));
    g.SetShowHiddenObjects(false);
    EXPECT_EQ(g.GraphBounds(), TRect(0, 0, 0, 0)); // nothing showing
}

// At zoom 200, graph {10, 10, 20, 20} maps to client {20, 20, 40, 40}, and the invalidated
// rectangle grows by one pixel on the right and bottom. Inside a batch, the second rectangle maps
// to {60, 10, 81, 31}. The host then receives only the union {20, 10, 81, 41}, and only at
// EndUpdate.
TEST_F(GraphViewTest, InvalidationConvertsToClientPixelsAndMergesInsideABatch)
{
    g.SetZoom(200);
    host.Invalidated.clear();
    g.InvalidateRect({10, 10, 20, 20});
    ASSERT_EQ(host.Invalidated.size(), 1u);
    EXPECT_EQ(host.Invalidated[0], TRect(20, 20, 41, 41));

    host.Invalidated.clear();
    g.BeginUpdate();
    g.InvalidateRect({10, 10, 20, 20});
    g.InvalidateRect({30, 5, 40, 15});
    EXPECT_TRUE(host.Invalidated.empty());
    g.EndUpdate();
    ASSERT_EQ(host.Invalidated.size(), 1u);
    EXPECT_EQ(host.Invalidated[0], TRect(20, 10, 81, 41));

    host.Invalidated.clear();
    g.BeginUpdate();
    g.Invalidate();
    g.EndUpdate();
    ASSERT_EQ(host.Invalidated.size(), 1u);
    const TSize screen = ScreenSize();
    // A whole-control invalidation inside a batch is reported as the screen-sized rectangle.
    EXPECT_EQ(host.Invalidated[0], TRect(0, 0, screen.cx, screen.cy));

    // Properties set to their current value repaint nothing.
    host.Invalidated.clear();
    g.SetShowGrid(true);
    g.SetGridSize(8);
    g.SetDrawOrder(TGraphDrawOrder::doDefault);
    g.SetMarkerColor(clBlack);
    g.SetTransparent(false);
    EXPECT_TRUE(host.Invalidated.empty());
    g.SetMarkerColor(clRed); // nothing selected: nothing to repaint
    EXPECT_TRUE(host.Invalidated.empty());
    g.SetShowGrid(false);
    // The grid is hidden at this point, so resizing it adds nothing. The single invalidation comes
    // from hiding the grid.
    g.SetGridSize(16); // the grid is hidden
    EXPECT_EQ(host.Invalidated.size(), 1u);
}

// At the default grid of 8 and zoom 100, dots fall on client 0, 8, ..., 96, which is 13 per axis.
// Pixels between lattice points stay white. At zoom 200 the spacing is 16, so 0..96 gives 7 per
// axis. At zoom 5 the spacing is 0.4 pixels, so every pixel turns red.
TEST_F(GraphViewTest, GridIsALatticeOfDotsInsideTheConstraints)
{
    g.SetGridColor(clRed);
    const TBitmap a = PaintArea({0, 0, 100, 100});
    EXPECT_EQ(CountColor(a, clRed), 13 * 13);
    EXPECT_EQ(a.Pixel(0, 0), clRed);
    EXPECT_EQ(a.Pixel(96, 96), clRed);
    EXPECT_EQ(a.Pixel(97, 96), clWhite);
    EXPECT_EQ(a.Pixel(4, 8), clWhite);

    // Zoomed in, the dots are wider apart on the screen but still one pixel each.
    g.SetZoom(200);
    const TBitmap b = PaintArea({0, 0, 100, 100});
    EXPECT_EQ(CountColor(b, clRed), 7 * 7);
    EXPECT_EQ(b.Pixel(16, 32), clRed);

    // Zoomed far out, the dots fill the area without painting any pixel twice.
    g.SetZoom(5);
    const TBitmap c = PaintArea({0, 0, 50, 50});
    EXPECT_EQ(CountColor(c, clRed), 50 * 50);

    // The constraints cut the lattice; a painted area that starts elsewhere keeps the lattice.
    g.SetZoom(100);
    // A maximum right of 50 keeps the columns 0..48, which is 7 columns across all 13 rows.
    g.GraphConstraints().SetMaxRight(50);
    const TBitmap d = PaintArea({0, 0, 100, 100});
    EXPECT_EQ(CountColor(d, clRed), 7 * 13);
    g.GraphConstraints().SetMaxRight(65535);
    const TBitmap e = PaintArea({5, 5, 45, 45}); // client (5, 5) is the buffer's (0, 0)
    EXPECT_EQ(e.Pixel(3, 3), clRed);
    // The lattice stays anchored to the client origin: dots at client 8..40 land at buffer 3..35,
    // which is 5 per axis.
    EXPECT_EQ(CountColor(e, clRed), 5 * 5);

    g.SetShowGrid(false);
    EXPECT_EQ(CountColor(PaintArea({0, 0, 100, 100}), clRed), 0);
}

// A red node and a blue link 3 pixels wide cross at (40, 40). The link is inserted after the node,
// so the default order (list order) paints it on top. Nodes-on-top reverses that, and links-on-top
// agrees with the default. Pixels away from the crossing keep their own colour in every order.
TEST_F(GraphViewTest, DrawOrdersDecideWhatLiesOnTop)
{
    g.SetShowGrid(false);
    FilledNode({20, 20, 60, 60}, clRed);
    auto* link = g.InsertLink(TPoints{{0, 40}, {80, 40}}); // listed after the node
    ASSERT_NE(link, nullptr);
    link->Pen().SetColor(clBlue);
    link->Pen().SetWidth(3);
    struct Case
    {
        TGraphDrawOrder order;
        TColor atCrossing;
    } cases[] = {{TGraphDrawOrder::doDefault, clBlue},
                 {TGraphDrawOrder::doNodesOnTop, clRed},
                 {TGraphDrawOrder::doLinksOnTop, clBlue}};
    for (const auto& c : cases) {
        g.SetDrawOrder(c.order);
        const TBitmap window = PaintArea({0, 0, 100, 100});
        EXPECT_EQ(window.Pixel(40, 40), c.atCrossing) << static_cast<int>(c.order);
        EXPECT_EQ(window.Pixel(5, 40), clBlue);
        EXPECT_EQ(window.Pixel(40, 25), clRed);
        // Pictures keep the order too (a recording never skips by the clip).
        TBitmap recorded(100, 100);
        {
            auto canvas = CreateBitmapCanvas(recorded);
            const auto picture = g.GetAsMetafile(g.Objects());
            const TRect b = g.GraphBounds();
            // Drawing the picture at the graph bounds' top-left makes its pixels line up with
            // graph coordinates, so the crossing can be compared at the same point.
            canvas->Draw(b.TopLeft(), *picture);
        }
        EXPECT_EQ(recorded.Pixel(40, 40), c.atCrossing) << static_cast<int>(c.order);
    }
    // Once the link is first in the list, the default order paints it underneath the node.
    link->SendToBack();
    g.SetDrawOrder(TGraphDrawOrder::doDefault);
    EXPECT_EQ(PaintArea({0, 0, 100, 100}).Pixel(40, 40), clRed);
}

// The 600 nodes are spread by i * 37 mod 560 and i * 53 mod 420, sized 30..79 by 20..59, in eight
// colours. Some are sent back and others brought to the front, so list order differs from
// insertion order. The two paintings must agree on every pixel of the area.
TEST_F(GraphViewTest, PaintingThroughTheIndexMatchesPaintingEverything)
{
    g.SetShowGrid(false);
    // Overlapping rooms in several colours, the list order shuffled by z-order changes.
    const TColor colours[] = {clRed, clBlue, clGreen, clYellow, clPurple, clTeal, clNavy, clOlive};
    std::vector<TGraphNode*> nodes;
    for (int i = 0; i < 600; ++i) {
        const int x = (i * 37) % 560, y = (i * 53) % 420;
        nodes.push_back(FilledNode({x, y, x + 30 + i % 50, y + 20 + i % 40}, colours[i % 8]));
    }
    for (int i = 0; i < 600; i += 7)
        nodes[i]->SendToBack();
    for (int i = 3; i < 600; i += 11)
        nodes[i]->BringToFront();
    const TRect area{100, 80, 300, 230};
    // Another list of the same objects is painted by walking it, every object in list order; the
    // graph's own list takes its candidates from the index for so small an area.
    TGraphObjectList copy;
    for (int i = 0; i < g.Objects().Count(); ++i)
        copy.Add(g.Objects().Items(i));
    auto paint = [&](const TGraphObjectList& list) {
        TBitmap bmp(area.Width(), area.Height());
        auto canvas = CreateBitmapCanvas(bmp);
        const TPoint origin = area.TopLeft();
        // Mapping with the area's top-left as origin puts client (100, 80) at bitmap (0, 0). Both
        // paintings use the same mapping.
        g.ApplyViewMapping(*canvas, &origin);
        g.PaintObjects(*canvas, list);
        return bmp;
    };
    const TBitmap window = paint(g.Objects());
    const TBitmap all = paint(copy);
    int differ = 0;
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x)
            differ += window.Pixel(x, y) != all.Pixel(x, y);
    EXPECT_EQ(differ, 0);
}

// A selected node shows red markers. Hiding the selection without focus invalidates once and
// removes them. Gaining focus invalidates once and brings them back, and losing focus removes them
// again.
TEST_F(GraphViewTest, MarkersShowUnlessHiddenForLackOfFocus)
{
    g.SetShowGrid(false);
    g.SetMarkerColor(clRed);
    auto* n = g.InsertNode({20, 20, 60, 60});
    n->SetSelected(true);
    EXPECT_GT(CountColor(PaintArea({0, 0, 100, 100}), clRed), 0);

    host.Invalidated.clear();
    g.SetHideSelection(true); // no focus: the markers go
    EXPECT_EQ(host.Invalidated.size(), 1u);
    EXPECT_EQ(CountColor(PaintArea({0, 0, 100, 100}), clRed), 0);

    host.Focused = true;
    host.Invalidated.clear();
    g.FocusChanged(true);
    EXPECT_EQ(host.Invalidated.size(), 1u);
    EXPECT_GT(CountColor(PaintArea({0, 0, 100, 100}), clRed), 0);
    host.Focused = false;
    g.FocusChanged(false);
    EXPECT_EQ(CountColor(PaintArea({0, 0, 100, 100}), clRed), 0);

    // Pictures never carry markers or the grid.
    g.SetShowGrid(true);
    g.SetGridColor(clLime);
    host.Focused = true;
    // The test shows the grid in lime and gives focus, so anything lime or red in the exported
    // bitmap would have to come from the grid or the markers.
    const auto bmp = g.GetAsBitmap(g.Objects());
    EXPECT_EQ(CountColor(*bmp, clRed), 0);
    EXPECT_EQ(CountColor(*bmp, clLime), 0);
}

// A black node covers x 0..29. The marked area invalidates its client rectangle plus one pixel
// right and bottom, like InvalidateRect. Along the top edge at y 20, counting pixels that differ
// from what lies beneath, and those that match, shows a dotted inverted line. The interior is left
// untouched.
TEST_F(GraphViewTest, MarkedAreaIsAnInvertedDottedOutline)
{
    g.SetShowGrid(false);
    FilledNode({0, 0, 30, 100}, clBlack);
    const int whiteWithoutArea = CountColor(PaintArea({0, 0, 100, 100}), clWhite);
    host.Invalidated.clear();
    g.SetMarkedArea({10, 20, 60, 50});
    EXPECT_TRUE(g.ValidMarkedArea());
    ASSERT_EQ(host.Invalidated.size(), 1u);
    EXPECT_EQ(host.Invalidated[0], TRect(10, 20, 61, 51));
    const TBitmap a = PaintArea({0, 0, 100, 100});
    int inverted = 0, left = 0;
    for (int x = 10; x < 60; ++x) {
        inverted += a.Pixel(x, 20) != (x < 30 ? clBlack : clWhite);
        left += a.Pixel(x, 20) == (x < 30 ? clBlack : clWhite);
    }
    EXPECT_GT(inverted, 10); // dots inverted what lay beneath...
    EXPECT_GT(left, 10);     // ...with gaps between them
    EXPECT_EQ(a.Pixel(40, 35), clWhite);
    EXPECT_EQ(a.Pixel(20, 35), clBlack);

    // A valid but empty area (a press that has not moved) draws nothing.
    g.SetMarkedArea({40, 40, 40, 40});
    EXPECT_TRUE(g.ValidMarkedArea());
    EXPECT_EQ(CountColor(PaintArea({0, 0, 100, 100}), clWhite), whiteWithoutArea);
    host.Invalidated.clear();
    g.SetMarkedArea(NoAreaRect);
    EXPECT_FALSE(g.ValidMarkedArea());
    // Clearing the area invalidates once, to erase the outline that was drawn.
    EXPECT_EQ(host.Invalidated.size(), 1u); // the old area only
}

// The parent painter records its offset and fills lime. While the control is opaque it is not
// used, and the background stays white. Once transparent, the host is told the control is not
// opaque, and the parent paints with the offset of the painted area's top-left, (10, 10). Buffer
// (15, 15) is client (25, 25), inside the blue node.
TEST_F(GraphViewTest, TransparentPaintsWhatLiesBeneath)
{
    g.SetShowGrid(false);
    FilledNode({20, 20, 40, 40}, clBlue);
    TPoint origin{-1, -1};
    host.ParentPainter = [&](TCanvas& canvas, int dX, int dY) {
        origin = {dX, dY};
        canvas.Brush().SetColor(clLime);
        canvas.FillRect(canvas.ClipBox());
    };
    EXPECT_EQ(PaintArea({10, 10, 60, 60}).Pixel(0, 0), clWhite);
    g.SetTransparent(true);
    EXPECT_FALSE(host.Opaque);
    const TBitmap a = PaintArea({10, 10, 60, 60});
    EXPECT_EQ(origin, TPoint(10, 10));
    EXPECT_EQ(a.Pixel(0, 0), clLime);
    EXPECT_EQ(a.Pixel(15, 15), clBlue);
    g.SetTransparent(false);
    EXPECT_TRUE(host.Opaque);
}

// Only one object event is logged because the first object's handler frees the second before the
// second is reached. The second's pixels stay white, and one object remains. Testing second for
// null makes the free happen once. The pen the handler sets does not outlive the draw.
TEST_F(GraphViewTest, DrawEventsBracketTheObjectsAndPaintingSkipsObjectsFreedMeanwhile)
{
    g.SetShowGrid(false);
    auto* first = FilledNode({0, 0, 20, 20}, clRed);
    auto* second = FilledNode({30, 0, 50, 20}, clBlue);
    std::vector<std::string> log;
    g.OnBeforeDraw = [&](TGraphControl*, TCanvas&) { log.push_back("before"); };
    g.OnAfterDraw = [&](TGraphControl*, TCanvas&) { log.push_back("after"); };
    g.OnObjectBeforeDraw = [&](TGraphControl*, TGraphObject* o, TCanvas& canvas) {
        log.push_back("object");
        canvas.Pen().SetColor(clLime); // the canvas's state comes back after painting
        if (o == first && second) {
            second->Free();
            second = nullptr;
        }
    };
    TBitmap bmp(60, 30);
    auto canvas = CreateBitmapCanvas(bmp);
    canvas->Pen().SetColor(clFuchsia);
    g.Draw(*canvas);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "object", "after"}));
    EXPECT_EQ(canvas->Pen().Color(), clFuchsia);
    EXPECT_EQ(bmp.Pixel(40, 10), clWhite);
    EXPECT_EQ(g.Objects().Count(), 1);
    // The handler captures this test's locals by reference, so it is removed before they go out of
    // scope.
    g.OnObjectBeforeDraw = nullptr;
}

// The node that never set its own font follows the graph's new height. The node whose height was
// set reports ParentFont false and keeps -30.
TEST_F(GraphViewTest, FontChangesReachObjectsThatFollowTheGraphFont)
{
    auto* n = g.InsertNode({0, 0, 40, 40});
    auto* own = g.InsertNode({50, 0, 90, 40});
    own->Font().SetHeight(-30);
    EXPECT_FALSE(own->ParentFont());
    g.Font().SetHeight(-20);
    EXPECT_EQ(n->Font().Height(), -20);
    EXPECT_EQ(own->Font().Height(), -30);
}

} // namespace
