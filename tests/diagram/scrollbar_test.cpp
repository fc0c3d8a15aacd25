// SPDX-License-Identifier: Apache-2.0
// Scroll bars of the graph control: ranges and pages, positions, the two bars laid out together,
// scroll requests (plain and smooth), scrolling into view and to the centre, and zooming that keeps a
// place in view.
#include <gtest/gtest.h>

#include "graphtestkit.h"
#include "viewtestkit.h"

namespace {

class ScrollBarTest : public ::testing::Test, private TWithEngineClasses
{
protected:
    void SetUp() override { EnsureEngineClasses(); }

    TGraphScrollBar& H() { return g.HorzScrollBar(); }
    TGraphScrollBar& V() { return g.VertScrollBar(); }

    TGraphControl g;
    TViewHost host{g, 400, 300};
};

TEST_F(ScrollBarTest, RangesPagesAndLargestPositionsFollowContentAndZoom)
{
    // A graph reaching x = 1000 in a window 400 pixels wide with no vertical bar.
    g.InsertNode({900, 10, 1000, 50});
    EXPECT_EQ(H().Range(), 1000);
    EXPECT_EQ(H().CalcRange(), 600);
    EXPECT_TRUE(host.ScrollBarShown(TScrollBarKind::sbHorizontal));
    EXPECT_FALSE(host.ScrollBarShown(TScrollBarKind::sbVertical));
    EXPECT_EQ(host.Info[0], (TScrollInfo{0, 1000, 401, 0}));
    EXPECT_EQ(H().PageIncrement(), 400 * 9 / 10);
    g.SetZoom(50);
    EXPECT_EQ(H().Range(), 500);
    EXPECT_EQ(H().CalcRange(), 100);
    // Zoomed so far out that everything fits: the bar goes and the view may not move.
    g.SetZoom(30);
    EXPECT_EQ(H().CalcRange(), 0);
    EXPECT_FALSE(host.ScrollBarShown(TScrollBarKind::sbHorizontal));
    EXPECT_EQ(host.Info[0].Max, 0);
}

TEST_F(ScrollBarTest, EmptyGraphMarginsFixedBarsAndTheMarkedAreaSetTheExtent)
{
    g.SetZoom(200);
    g.SetZoom(100);
    EXPECT_EQ(H().Range(), 1); // an empty graph has extent 1
    H().SetMargin(50);
    EXPECT_EQ(H().Range(), 51);
    H().SetMargin(0);
    g.SetMarkedArea({10, 10, 2000, 40}); // a band dragged beyond the content widens the range
    EXPECT_EQ(H().Range(), 2000);
    g.SetMarkedArea(NoAreaRect);
    EXPECT_EQ(H().Range(), 1);
    g.InsertNode({0, 0, 30, 30});
    g.SetFixedScrollBars(true);
    EXPECT_EQ(H().Range(), 65535);
    EXPECT_EQ(V().Range(), 65535);
    g.GraphConstraints().SetMaxRight(800);
    EXPECT_EQ(H().Range(), 800);
}

TEST_F(ScrollBarTest, TheTwoBarsAreLaidOutTogether)
{
    // Tall content only: the vertical bar appears and narrows the client area.
    auto* n = g.InsertNode({0, 0, 380, 1000});
    EXPECT_TRUE(host.ScrollBarShown(TScrollBarKind::sbVertical));
    EXPECT_FALSE(host.ScrollBarShown(TScrollBarKind::sbHorizontal));
    EXPECT_EQ(V().CalcRange(), 1000 - 300);
    // 395 fits 400 but not 400 less the vertical bar: both bars are needed.
    n->SetBounds(0, 0, 395, 1000);
    EXPECT_TRUE(host.ScrollBarShown(TScrollBarKind::sbHorizontal));
    EXPECT_EQ(H().CalcRange(), 395 - (400 - 16));
    EXPECT_EQ(V().CalcRange(), 1000 - (300 - 16));
    // A hidden bar never scrolls.
    H().SetVisible(false);
    EXPECT_EQ(H().CalcRange(), 0);
    EXPECT_EQ(H().ScrollPos(), 0);
    // A wider window needs no horizontal bar.
    H().SetVisible(true);
    host.Resize(600, 300);
    EXPECT_FALSE(host.ScrollBarShown(TScrollBarKind::sbHorizontal));
    EXPECT_TRUE(host.ScrollBarShown(TScrollBarKind::sbVertical));
}

TEST_F(ScrollBarTest, PositionIsClampedAndScrollsTheViewByTheDifference)
{
    g.InsertNode({0, 0, 1000, 1000});
    const int largest = H().CalcRange();
    ASSERT_GT(largest, 0);
    host.Scrolls.clear();
    H().SetPosition(-5);
    EXPECT_EQ(H().Position(), 0);
    EXPECT_TRUE(host.Scrolls.empty());
    H().SetPosition(100000);
    EXPECT_EQ(H().Position(), largest);
    ASSERT_EQ(host.Scrolls.size(), 1u);
    EXPECT_EQ(host.Scrolls[0], TPoint(-largest, 0));
    EXPECT_EQ(host.Info[0].Position, largest); // the window's bar follows
    V().SetPosition(30);
    EXPECT_EQ(host.Scrolls.back(), TPoint(0, -30));
    // Shrinking the content clamps the position to what remains.
    g.Objects().Items(0)->SetBoundsRect({0, 0, 500, 1000});
    EXPECT_EQ(H().Position(), H().CalcRange());
}

TEST_F(ScrollBarTest, ScrollRequestsMoveByLinePageThumbAndEnds)
{
    g.InsertNode({0, 0, 5000, 100});
    const int page = H().ViewExtent(true, false);
    struct Case
    {
        const char* name;
        int start;
        TScrollCode code;
        int thumb;
        bool tracking;
        int expected;
    } cases[] = {
        {"line down", 100, TScrollCode::scLineDown, 0, false, 108},
        {"line up", 100, TScrollCode::scLineUp, 0, false, 92},
        {"line up at the start", 3, TScrollCode::scLineUp, 0, false, 0},
        {"page down", 100, TScrollCode::scPageDown, 0, false, 100 + page},
        {"page up", 1000, TScrollCode::scPageUp, 0, false, 1000 - page},
        {"thumb released", 0, TScrollCode::scPosition, 777, false, 777},
        {"thumb dragged, no tracking", 10, TScrollCode::scTrack, 777, false, 10},
        {"thumb dragged, tracking", 10, TScrollCode::scTrack, 777, true, 777},
        {"top", 500, TScrollCode::scTop, 0, false, 0},
        {"bottom", 500, TScrollCode::scBottom, 0, false, 5000 - 400},
        {"end of scrolling", 500, TScrollCode::scEndScroll, 0, false, 500},
    };
    for (const auto& c : cases) {
        H().SetPosition(c.start);
        H().SetTracking(c.tracking);
        host.Invalidated.clear();
        g.ScrollRequest(TScrollBarKind::sbHorizontal, c.code, c.thumb);
        EXPECT_EQ(H().Position(), c.expected) << c.name;
        EXPECT_FALSE(host.Invalidated.empty()) << c.name;
    }
    // A bar that is not Visible leaves requests to the window.
    H().SetPosition(0);
    H().SetVisible(false);
    g.ScrollRequest(TScrollBarKind::sbHorizontal, TScrollCode::scLineDown, 0);
    EXPECT_EQ(H().Position(), 0);
}

TEST_F(ScrollBarTest, SmoothScrollingStepsWithDelays)
{
    g.InsertNode({0, 0, 5000, 100});
    H().SetSmooth(true);
    H().SetIncrement(10);
    host.Scrolls.clear();
    host.ScrollTimes.clear();
    const int repaints = host.Repaints;
    g.ScrollRequest(TScrollBarKind::sbHorizontal, TScrollCode::scLineDown, 0);
    // 10 in four steps of 2, then the rest of 2.
    ASSERT_EQ(host.Scrolls.size(), 5u);
    for (const TPoint& s : host.Scrolls)
        EXPECT_EQ(s, TPoint(-2, 0));
    EXPECT_EQ(H().Position(), 10);
    for (int i = 1; i < 4; ++i)
        EXPECT_GE(host.ScrollTimes[i] - host.ScrollTimes[i - 1], std::chrono::milliseconds(10));
    EXPECT_GE(host.Repaints - repaints, 4);
    // A page goes in twelve steps.
    host.Scrolls.clear();
    g.ScrollRequest(TScrollBarKind::sbHorizontal, TScrollCode::scPageDown, 0);
    EXPECT_EQ(H().Position(), 10 + H().PageIncrement());
    EXPECT_GE(host.Scrolls.size(), 12u);
}

TEST_F(ScrollBarTest, ScrollInViewAndCentre)
{
    g.SetFixedScrollBars(true); // room to scroll anywhere
    const TSize client = host.ClientSize();
    g.ScrollInView(TPoint{100, 100}); // already in view
    EXPECT_EQ(H().Position(), 0);
    EXPECT_EQ(V().Position(), 0);
    g.ScrollInView(TPoint{1000, 50});
    EXPECT_EQ(H().Position(), 1000 - client.cx);
    EXPECT_EQ(V().Position(), 0);
    g.ScrollInView(TPoint{10, 50});
    EXPECT_EQ(H().Position(), 10);
    // A rectangle: its far corner when the view is wide enough, else its top-left.
    H().SetPosition(0);
    g.ScrollInView(TRect{500, 10, 600, 20});
    EXPECT_EQ(H().Position(), 600 - client.cx);
    g.ScrollInView(TRect{2000, 10, 3000, 20});
    EXPECT_EQ(H().Position(), 2000 - client.cx);
    // The centre of (500, 300) at zoom 100 in a 400 x 200 view.
    host.Resize(400 + 16, 200 + 16);
    g.ScrollCenter(TPoint{500, 300});
    EXPECT_EQ(H().Position(), 300);
    EXPECT_EQ(V().Position(), 200);
    g.ScrollCenter(TPoint{10, 10}); // clamped at the start
    EXPECT_EQ(H().Position(), 0);
    g.SetZoom(200);
    g.ScrollCenter(TRect{400, 200, 600, 400});
    EXPECT_EQ(H().Position(), 1000 - 200);
    EXPECT_EQ(V().Position(), 600 - 100);
    // Clear scrolls back to the origin.
    g.Clear();
    EXPECT_EQ(H().Position(), 0);
    EXPECT_EQ(V().Position(), 0);
}

TEST_F(ScrollBarTest, ZoomKeepsTheChosenPlaceInView)
{
    g.SetFixedScrollBars(true);
    // zoCursor: the graph point under the pointer stays under it.
    host.Pointer_ = {host.Origin.X + 100, host.Origin.Y + 50};
    H().SetPosition(400);
    const TPoint before = g.CursorPos();
    EXPECT_TRUE(g.ChangeZoom(200, TGraphZoomOrigin::zoCursor));
    EXPECT_EQ(g.CursorPos(), before);
    // zoCursorCenter: that point moves to the centre.
    EXPECT_TRUE(g.ChangeZoom(100, TGraphZoomOrigin::zoCursorCenter));
    const TSize client = host.ClientSize();
    EXPECT_EQ(H().Position(), before.X - client.cx / 2);
    // zoCenter: the centre of what was visible stays the centre.
    H().SetPosition(1000);
    V().SetPosition(1000);
    const TRect v = g.VisibleBounds();
    EXPECT_TRUE(g.ChangeZoom(50, TGraphZoomOrigin::zoCenter));
    const TRect w = g.VisibleBounds();
    EXPECT_NEAR((w.Left + w.Right) / 2, (v.Left + v.Right) / 2, 2);
    EXPECT_NEAR((w.Top + w.Bottom) / 2, (v.Top + v.Bottom) / 2, 2);
    // zoTopLeft: the old visible area's top-left stays in view.
    EXPECT_TRUE(g.ChangeZoom(400, TGraphZoomOrigin::zoTopLeft));
    const TRect z = g.VisibleBounds();
    EXPECT_TRUE(z.Left <= w.Left && w.Left <= z.Right && z.Top <= w.Top && w.Top <= z.Bottom);
}

TEST_F(ScrollBarTest, ZoomRectFitsWithABarMargin)
{
    g.InsertNode({0, 0, 3000, 2000}); // both bars shown
    ASSERT_TRUE(H().IsScrollBarVisible());
    ASSERT_TRUE(V().IsScrollBarVisible());
    struct Case
    {
        TRect rect;
        int zoom;
        bool exact;
    } cases[] = {
        // W = 384 - 16, H = 284 - 16; the smaller of 100 * W / width and 100 * H / height.
        {{0, 0, 368, 268}, 100, true}, {{100, 100, 836, 368}, 50, true}, {{0, 0, 10, 10}, 2680, true},
        {{0, 0, 1, 1}, 26800, true},   {{0, 0, 100000, 100}, 5, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g.ZoomRect(c.rect), c.exact) << c.zoom;
        EXPECT_EQ(g.Zoom(), c.zoom);
    }
    EXPECT_FALSE(g.ZoomRect({10, 10, 10, 50})); // no width: left alone
    EXPECT_EQ(g.Zoom(), 5);
    g.SetZoom(100);
    auto* n = g.InsertNode({2000, 1000, 2184, 1134});
    n->SetSelected(true);
    EXPECT_TRUE(g.ZoomSelection());
    EXPECT_EQ(g.Zoom(), 200);
    // Centred on the selection.
    EXPECT_EQ(H().Position(), 2092 * 2 - 384 / 2);
    EXPECT_TRUE(g.ZoomObject(n));
    EXPECT_TRUE(g.ZoomGraph());
}

TEST_F(ScrollBarTest, SettingsAssignAndAppearance)
{
    g.InsertNode({0, 0, 1000, 1000});
    EXPECT_EQ(H().Color(), clBtnHighlight);
    EXPECT_TRUE(H().ParentColor());
    H().SetColor(clRed);
    EXPECT_FALSE(H().ParentColor());
    EXPECT_EQ(host.Looks[0].Color, ColorToRGB(clRed));
    H().SetParentColor(true);
    EXPECT_TRUE(H().ParentColor());
    EXPECT_EQ(H().Color(), clBtnHighlight);
    H().SetStyle(TScrollBarStyle::ssFlat);
    EXPECT_EQ(host.Looks[0].Style, TScrollBarStyle::ssFlat);

    TGraphControl other;
    TGraphScrollBar source(&other, TScrollBarKind::sbHorizontal);
    source.SetTracking(true);
    source.SetMargin(7);
    source.SetIncrement(33);
    source.SetThumbSize(12);
    source.SetColor(clBlue);
    H().SetPosition(250);
    g.SetHorzScrollBar(source);
    EXPECT_TRUE(H().Tracking());
    EXPECT_EQ(H().Margin(), 7);
    EXPECT_EQ(H().Increment(), 33);
    EXPECT_EQ(H().ThumbSize(), 12);
    EXPECT_EQ(H().Color(), clBlue);
    EXPECT_EQ(H().Position(), 0);
    EXPECT_EQ(H().Range(), 1007); // the graph's own extent again, with the margin
}

} // namespace
