// SPDX-License-Identifier: Apache-2.0
// Nodes and the seven shapes: bounds and their gate, markers, hit codes, cursors, two-step resizes,
// snapping, anchors, vertices and caption areas, and how each shape lands on real pixels.
#include <gtest/gtest.h>

#include "diagram/geometry.h"
#include "graphtestkit.h"
#include "platform/canvas.h"
#include "platform/picture.h"

namespace {

// Each test gets a fresh control g; SetUp ensures the engine classes and then attaches the
// recording host, so every node a test makes belongs to a control with a host.
class GraphNodeTest : public ::testing::Test, private TWithEngineClasses
{
protected:
    void SetUp() override
    {
        EnsureEngineClasses();
        g.SetHost(&host);
    }

    TRecordingHost host;
    TGraphControl g;
};

TEST_F(GraphNodeTest, BoundsAreRaisedToTheMinimumAndPulledIntoTheConstraints)
{
    auto* n = MakeNode(g, {10, 10, 15, 15});
    // The 5 x 5 request is raised to the minimum size 16, so right and bottom become 26.
    EXPECT_EQ(n->BoundsRect(), TRect(10, 10, 26, 26));

    g.GraphConstraints().SetBoundsRect({0, 0, 100, 100});
    auto* m = MakeNode(g, {0, 0, 30, 30});
    m->SetBounds(90, 0, 30, 30); // a move: stays whole inside
    // The node is kept whole by pulling its left back to 100 - 30 = 70.
    EXPECT_EQ(m->Left(), 70);
    EXPECT_EQ(m->Width(), 30);
    m->SetBounds(90, 0, 40, 30); // a resize: the width is cut
    // The left stays at 90 and the width is cut to 100 - 90 = 10.
    EXPECT_EQ(m->Left(), 90);
    EXPECT_EQ(m->Width(), 10);
}

TEST_F(GraphNodeTest, TheApplicationHasTheLastWordOnMovesAndResizes)
{
    auto* n = MakeNode(g, {100, 100, 160, 160});
    n->SetSelected(true);
    // The handler vetoes every move but leaves resizing allowed.
    g.OnCanMoveResizeNode = [](TGraphControl*, TGraphNode*, int&, int&, int&, int&, bool& canMove, bool&) {
        canMove = false;
    };
    // MovePart still returns true although the vetoed move leaves the bounds unchanged.
    EXPECT_TRUE(n->MovePart(hitBody, 10, 10));
    EXPECT_EQ(n->BoundsRect(), TRect(100, 100, 160, 160));
    // A left-edge resize keeps the left edge: the second step's move is refused.
    EXPECT_TRUE(n->MovePart(hitLeft, 10, 0));
    // The left-edge drag by 10 is a resize to width 50 followed by a move of 10; only the move is
    // refused, so the node ends at 100..150.
    EXPECT_EQ(n->BoundsRect(), TRect(100, 100, 150, 160));
}

TEST_F(GraphNodeTest, EdgeAndCornerResizesKeepTheOppositeSide)
{
    // Each row is a hit code, a drag offset and the bounds expected on the 100..140 square.
    // Top-left by 30 would leave a 10-wide box, so it stops at the minimum 16 with the far corner
    // fixed, 140 - 16 = 124; bottom-right by -50 stops at 100 + 16 = 116.
    struct Case
    {
        THitCode ht;
        int dX, dY;
        TRect expected;
    } cases[] = {
        {hitTopLeft, 30, 30, {124, 124, 140, 140}}, // minimum 16: the bottom-right corner stays
        {hitLeft, -10, 0, {90, 100, 140, 140}},           {hitTop, 0, 5, {100, 105, 140, 140}},
        {hitRight, 7, 0, {100, 100, 147, 140}},           {hitBottom, 0, -4, {100, 100, 140, 136}},
        {hitTopRight, 5, 5, {100, 105, 145, 140}},        {hitBottomLeft, 5, 5, {105, 100, 140, 145}},
        {hitBottomRight, -50, -50, {100, 100, 116, 116}}, {hitBody | hitCaption, 3, -3, {103, 97, 143, 137}},
    };
    for (const auto& c : cases) {
        auto* n = MakeNode(g, {100, 100, 140, 140});
        EXPECT_TRUE(n->MovePart(c.ht, c.dX, c.dY)) << c.ht;
        EXPECT_EQ(n->BoundsRect(), c.expected) << c.ht;
        n->Free();
    }
    auto* n = MakeNode(g, {100, 100, 140, 140});
    // hitPoint is no part of a node, so MovePart refuses it; with only gnoMovable set, resizes are
    // refused while moves still work.
    EXPECT_FALSE(n->MovePart(hitPoint, 1, 1));
    n->SetNodeOptions(TGraphNodeOptions{TGraphNodeOption::gnoMovable});
    EXPECT_FALSE(n->MovePart(hitRight, 5, 0));
    EXPECT_TRUE(n->MovePart(hitBody, 5, 0));
}

// With minimum size 1 the 4 x 4 node keeps its size and its markers overlap; the middle (2,2)
// answers hitBottomRight, and once unselected the corner (0,0) is plain body.
TEST_F(GraphNodeTest, MarkersOfATinyNodeAreTestedCornersFirst)
{
    g.SetMinNodeSize(1);
    auto* n = MakeNode(g, {0, 0, 4, 4});
    ASSERT_EQ(n->BoundsRect(), TRect(0, 0, 4, 4));
    n->SetSelected(true);
    EXPECT_EQ(n->HitTest({2, 2}), hitBottomRight);
    EXPECT_EQ(n->HitTest({0, 0}), hitTopLeft);
    n->SetSelected(false);
    EXPECT_EQ(n->HitTest({0, 0}), hitBody);
}

TEST_F(GraphNodeTest, SelectedNodesAnswerMarkerCodesAtTheirPoints)
{
    auto* n = MakeNode(g, {100, 100, 200, 160});
    n->SetSelected(true);
    // On the 100..200 by 100..160 box, (97,97), 3 up-left of a corner, still hits its marker,
    // while (203,163), 3 down-right of the opposite corner, misses.
    struct Case
    {
        TPoint pt;
        THitCode code;
    } cases[] = {
        {{100, 100}, hitTopLeft},     {{200, 100}, hitTopRight}, {{100, 160}, hitBottomLeft},
        {{200, 160}, hitBottomRight}, {{150, 160}, hitBottom},   {{200, 130}, hitRight},
        {{100, 130}, hitLeft},        {{150, 100}, hitTop},      {{97, 97}, hitTopLeft},
        {{203, 163}, hitNone}, // right and bottom edges of the marker square lie outside
        {{130, 110}, hitBody},
    };
    for (const auto& c : cases)
        EXPECT_EQ(n->HitTest(c.pt), c.code) << c.pt.X << "," << c.pt.Y;
}

TEST_F(GraphNodeTest, CursorsFollowOptionsAndLocks)
{
    auto* n = MakeNode(g, {0, 0, 40, 40});
    // Unlocked, edges and corners get the matching resize cursors, a body drag gets crSizeAll and
    // hitNone falls back to the control's cursor; locking turns every part into crHandPoint.
    EXPECT_EQ(n->CursorFor(hitLeft), crSizeWE);
    EXPECT_EQ(n->CursorFor(hitTop), crSizeNS);
    EXPECT_EQ(n->CursorFor(hitTopLeft), crSizeNWSE);
    EXPECT_EQ(n->CursorFor(hitBottomLeft), crSizeNESW);
    EXPECT_EQ(n->CursorFor(hitBody | hitCaption), crSizeAll);
    EXPECT_EQ(n->CursorFor(hitNone), g.Cursor());
    g.SetLockNodes(true);
    EXPECT_EQ(n->CursorFor(hitLeft), crHandPoint);
    EXPECT_EQ(n->CursorFor(hitBody), crHandPoint);
    // A locked node is not dragged by the mouse, but arrow keys still move it.
    n->HandleMouseDown(TMouseButton::mbLeft, {TShiftStateItem::ssLeft}, {20, 20});
    EXPECT_TRUE(n->Selected());
    EXPECT_EQ(g.DragSource(), nullptr);
    g.GraphConstraints().SetSourceRect(n->BoundsRect());
    // HandleKeyDown takes the key by reference, so it lives in a variable; the right arrow moves
    // the node from 0 to 8.
    uint16_t key = VK_RIGHT;
    EXPECT_TRUE(n->HandleKeyDown(key, {}));
    EXPECT_EQ(n->Left(), 8);
}

TEST_F(GraphNodeTest, MovableSidesAndSnapReferencesFollowTheHitCode)
{
    auto* n = MakeNode(g, {10, 10, 50, 50});
    EXPECT_EQ(n->MovableSides(hitBody), AllObjectSides);
    EXPECT_EQ(n->MovableSides(hitTopRight), (TObjectSides{TObjectSide::osTop, TObjectSide::osRight}));
    EXPECT_EQ(n->MovableSides(hitBottom), TObjectSides(TObjectSide::osBottom));
    EXPECT_TRUE(n->MovableSides(hitPoint).Empty());

    // A zero offset stays 0 even though the top at 10 is off the snapped positions that 16 and 56
    // show.
    int dX = 5, dY = 0;
    n->SnapPartOffset(hitBody, dX, dY); // top-left 10 + 5 snaps to 16
    EXPECT_EQ(dX, 6);
    EXPECT_EQ(dY, 0);
    dX = 3;
    dY = 3;
    n->SnapPartOffset(hitBottomRight, dX, dY); // 50 + 3 snaps to 56
    EXPECT_EQ(dX, 6);
    EXPECT_EQ(dY, 6);
}

TEST_F(GraphNodeTest, CaptionAlignmentPlacesTheTextRectInsideTheArea)
{
    auto* n = MakeNode(g, {0, 0, 200, 100});
    n->SetText(u"客厅");
    const TRect area(8, 8, 192, 92); // pen 1: allowance 0, margin 8
    const TRect centred = n->TextRect();
    EXPECT_GT(centred.Left, area.Left);
    EXPECT_LT(centred.Right, area.Right);
    // Centred text sits around the node's middle (100,50) to within a pixel.
    EXPECT_NEAR((centred.Left + centred.Right) / 2, 100, 1);
    EXPECT_NEAR((centred.Top + centred.Bottom) / 2, 50, 1);
    n->SetAlignment(TAlignment::taRightJustify);
    EXPECT_EQ(n->TextRect().Right, area.Right);
    n->SetAlignment(TAlignment::taLeftJustify);
    n->SetLayout(TTextLayout::tlTop);
    EXPECT_EQ(n->TextRect().Left, area.Left);
    EXPECT_EQ(n->TextRect().Top, area.Top);
    // The caption's own top-left corner hits as body plus caption.
    EXPECT_EQ(n->HitTest({n->TextRect().Left, n->TextRect().Top}), hitBody | hitCaption);
    n->SetText(u"");
    EXPECT_EQ(n->TextRect(), TRect(0, 0, 0, 0));
}

TEST_F(GraphNodeTest, AnchorsMeetTheOutline)
{
    auto* r = MakeNode(g, {100, 100, 200, 160});
    EXPECT_EQ(r->AnchorPointFrom({0, 130}), TPoint(100, 130));
    EXPECT_EQ(r->AnchorPointFrom({150, 130}), r->Center()); // from inside: the centre
    auto* e = MakeNode<TEllipticNode>(g, {100, 100, 200, 160});
    // (-500,130) lies on the ellipse's horizontal centre line, so the outline is met at that
    // line's left end.
    EXPECT_EQ(e->AnchorPointFrom({-500, 130}), TPoint(100, 130));
    auto* t = MakeNode<TTriangularNode>(g, {0, 0, 90, 90});
    // The triangle (45,0), (90,90), (0,90) has its centre at the mean of its vertices, 180 / 3 =
    // 60 down, not at the box middle 45.
    EXPECT_EQ(t->Center(), TPoint(45, 60));
}

TEST_F(GraphNodeTest, PolygonVerticesAndCaptionAreasFollowTheBox)
{
    // Each row gives the vertices built from the box and the caption area with margin 0. Cut-ins
    // are a quarter of the width rounded down: 90 wide gives 22, so the hexagon's top runs 10 + 22
    // = 32 to 100 - 22 = 78, and the triangle's caption spans 22 to 67 across its lower half.
    struct Case
    {
        const TGraphObjectClass* cls;
        TRect box;
        TPoints vertices;
        TRect captionWithoutMargin;
    } cases[] = {
        {&TRectangularNode::ClassInfo,
         {0, 0, 100, 60},
         {{0, 0}, {100, 0}, {100, 60}, {0, 60}},
         {0, 0, 100, 60}},
        {&TTriangularNode::ClassInfo, {0, 0, 90, 90}, {{45, 0}, {90, 90}, {0, 90}}, {22, 45, 67, 90}},
        {&TRhomboidalNode::ClassInfo,
         {0, 0, 100, 60},
         {{50, 0}, {100, 30}, {50, 60}, {0, 30}},
         {25, 15, 75, 45}},
        {&TPentagonalNode::ClassInfo,
         {0, 0, 100, 80},
         {{50, 0}, {100, 40}, {75, 80}, {25, 80}, {0, 40}},
         {25, 20, 75, 80}},
        {&THexagonalNode::ClassInfo,
         {10, 10, 100, 50},
         {{32, 10}, {78, 10}, {100, 30}, {78, 50}, {32, 50}, {10, 30}},
         {32, 10, 78, 50}},
    };
    for (const auto& c : cases) {
        auto* n = static_cast<TPolygonalNode*>(g.InsertNode(c.box, c.cls));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->Vertices(), c.vertices) << c.cls->Name;
        // With margin 0 and a one-pixel pen the caption area is the shape's own rectangle; a long
        // caption laid out top-left fills its width.
        n->SetMargin(0);
        n->SetAlignment(TAlignment::taLeftJustify);
        n->SetLayout(TTextLayout::tlTop);
        n->SetText(u"W W W W W W W W W W W W W W W W W W W W W W W W W W");
        // A long left/top caption starts exactly at the area's corner but may fall short of its
        // right and bottom, so those two are checked only as limits.
        EXPECT_EQ(n->TextRect().Left, c.captionWithoutMargin.Left) << c.cls->Name;
        EXPECT_EQ(n->TextRect().Top, c.captionWithoutMargin.Top) << c.cls->Name;
        EXPECT_LE(n->TextRect().Right, c.captionWithoutMargin.Right) << c.cls->Name;
        EXPECT_LE(n->TextRect().Bottom, c.captionWithoutMargin.Bottom) << c.cls->Name;
    }
    auto* rh = MakeNode<TRhomboidalNode>(g, {0, 0, 100, 60});
    rh->SetText(u"W W W W W W W W W W W W W W W W W W W W W W W W W W");
    rh->SetAlignment(TAlignment::taLeftJustify);
    rh->SetLayout(TTextLayout::tlTop);
    EXPECT_EQ(rh->TextRect().TopLeft(), TPoint(25, 15)); // inside the shrunk box (8, 8, 92, 52)
}

TEST_F(GraphNodeTest, MovingAPolygonShiftsItsVerticesAndResizingRecomputesThem)
{
    auto* p = MakeNode<TPentagonalNode>(g, {0, 0, 100, 80});
    const TPoints before = p->Vertices();
    p->SetBounds(5, -3, 100, 80);
    // The constraints start at (0, 0): the move to Top -3 is pulled back to 0.
    p->SetBounds(5, 3, 100, 80);
    TPoints shifted = before;
    TranslatePoints(shifted, 5, 3);
    EXPECT_EQ(p->Vertices(), shifted);
    p->SetBounds(5, 3, 40, 80);
    // Width 40 gives a quarter of 10: the bottom corners stand at 5 + 10 = 15 and 5 + 30 = 35, the
    // side points at 3 + 40 = 43.
    EXPECT_EQ(p->Vertices(), (TPoints{{25, 3}, {45, 43}, {35, 83}, {15, 83}, {5, 43}}));
}

TEST_F(GraphNodeTest, CurvedShapesHitInsideTheirOutlineOnly)
{
    auto* e = MakeNode<TEllipticNode>(g, {0, 0, 100, 60});
    // (2,2) lies inside the box but outside the ellipse, so it misses until selection adds the
    // corner marker that (1,1) hits.
    EXPECT_EQ(e->HitTest({2, 2}), hitNone);
    EXPECT_EQ(e->HitTest({50, 30}), hitBody);
    e->SetSelected(true);
    EXPECT_EQ(e->HitTest({1, 1}), hitTopLeft);
    auto* rr = MakeNode<TRoundRectangularNode>(g, {0, 100, 200, 140});
    // A 200 x 40 box and a 40 x 200 box both give 50, consistent with a quarter of the longer side
    // and with the 25 x 25 corners drawn for the 100 x 50 box below.
    EXPECT_EQ(static_cast<TRoundRectangularNode*>(rr)->CornerSize(), 50);
    auto* tall = MakeNode<TRoundRectangularNode>(g, {300, 0, 340, 200});
    EXPECT_EQ(static_cast<TRoundRectangularNode*>(tall)->CornerSize(), 50);
    EXPECT_EQ(rr->HitTest({1, 101}), hitNone);
    EXPECT_EQ(rr->HitTest({100, 120}), hitBody);
}

// --- Pixels ----------------------------------------------------------------------------------------

class NodePixelsTest : public GraphNodeTest
{
protected:
    // Every probe relies on pixels the node leaves unpainted reading exactly clWhite.
    TBitmap Render(TGraphNode* n)
    {
        TBitmap bmp(220, 160);
        auto canvas = CreateBitmapCanvas(bmp);
        n->Render(*canvas);
        return bmp;
    }
    static bool IsWhite(TColor c) { return c == clWhite; }
};

TEST_F(NodePixelsTest, EachShapeDrawsItsOutlineWhereItsVerticesAre)
{
    struct Probe
    {
        TPoint pt;
        bool inked;
    };
    struct Case
    {
        const TGraphObjectClass* cls;
        std::vector<Probe> probes;
    } cases[] = {
        {&TRectangularNode::ClassInfo,
         {{{10, 10}, true}, {{110, 35}, true}, {{60, 10}, true}, {{60, 35}, false}}},
        {&TEllipticNode::ClassInfo,
         {{{10, 35}, true}, {{60, 10}, true}, {{12, 12}, false}, {{60, 35}, false}}},
        {&TTriangularNode::ClassInfo, {{{60, 10}, true}, {{60, 60}, true}, {{15, 15}, false}}},
        {&TRhomboidalNode::ClassInfo,
         {{{60, 10}, true}, {{110, 35}, true}, {{10, 35}, true}, {{15, 15}, false}}},
        // Box (10, 10, 110, 60): q = 25, so the bottom corners stand at x = 35 and 85.
        {&TPentagonalNode::ClassInfo,
         {{{60, 10}, true}, {{110, 35}, true}, {{60, 60}, true}, {{15, 58}, false}, {{60, 35}, false}}},
        {&THexagonalNode::ClassInfo,
         {{{60, 10}, true}, {{110, 35}, true}, {{12, 12}, false}, {{108, 58}, false}, {{60, 35}, false}}},
        // Corners rounded by a 25 x 25 ellipse: the box corner stays white, the sides are inked.
        {&TRoundRectangularNode::ClassInfo,
         {{{10, 35}, true}, {{60, 10}, true}, {{11, 11}, false}, {{60, 35}, false}}},
    };
    for (const auto& c : cases) {
        auto* n = g.InsertNode({10, 10, 110, 60}, c.cls);
        // A white fill leaves only the outline as ink, so probes inside the shape read white.
        n->Brush().SetColor(clWhite);
        TBitmap bmp = Render(n);
        for (const auto& p : c.probes)
            EXPECT_EQ(!IsWhite(bmp.Pixel(p.pt.X, p.pt.Y)), p.inked)
                << c.cls->Name << " at " << p.pt.X << "," << p.pt.Y;
        n->Free();
    }
}

TEST_F(NodePixelsTest, CaptionIsDrawnInsideItsArea)
{
    auto* n = MakeNode(g, {10, 10, 210, 150});
    n->Font().SetColor(clBlack);
    n->Font().SetHeight(-20);
    n->SetText(u"卧室");
    TBitmap bmp = Render(n);
    const TRect tr = n->TextRect();
    int inked = 0, outside = 0;
    // The scan keeps two pixels inside the box on each side to leave out the outline pen; every
    // inked pixel must lie in TextRect, and more than 20 must.
    for (int y = 12; y < 148; ++y)
        for (int x = 12; x < 208; ++x)
            if (!IsWhite(bmp.Pixel(x, y)))
                (tr.Contains({x, y}) ? inked : outside)++;
    EXPECT_GT(inked, 20);
    EXPECT_EQ(outside, 0);
}

TEST_F(NodePixelsTest, BackgroundPictureIsClippedToTheOutline)
{
    auto* e = MakeNode<TEllipticNode>(g, {10, 10, 110, 110});
    TBitmap red(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            red.SetPixel(x, y, clRed);
    e->Background().Assign(&red);
    TBitmap bmp = Render(e);
    EXPECT_EQ(bmp.Pixel(60, 60), clRed);
    EXPECT_TRUE(IsWhite(bmp.Pixel(14, 14))); // the box corner lies outside the ellipse
    // With the options reduced to gnoMovable and gnoResizable, the picture is no longer drawn at
    // the centre.
    e->SetNodeOptions(TGraphNodeOptions{TGraphNodeOption::gnoMovable, TGraphNodeOption::gnoResizable});
    bmp = Render(e);
    EXPECT_TRUE(IsWhite(bmp.Pixel(60, 60)));
}

TEST_F(NodePixelsTest, BackgroundMarginsInsetThePicture)
{
    auto* n = MakeNode(g, {0, 0, 200, 100});
    TBitmap red(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            red.SetPixel(x, y, clRed);
    n->Background().Assign(&red);
    n->SetBackgroundMargins({10, 10, 10, 10});
    TBitmap bmp = Render(n);
    // Red just inside the inset area at (21,11) and (178,88); white at (18,50) and (100,92), in
    // the band the margins keep clear.
    EXPECT_EQ(bmp.Pixel(21, 11), clRed);
    EXPECT_EQ(bmp.Pixel(178, 88), clRed);
    EXPECT_TRUE(IsWhite(bmp.Pixel(18, 50)));
    EXPECT_TRUE(IsWhite(bmp.Pixel(100, 92)));
}

TEST_F(NodePixelsTest, LockedOrFixedNodesShowInnerSquaresInTheirMarkers)
{
    auto* n = MakeNode(g, {20, 20, 120, 80});
    n->SetSelected(true);
    // Renders only the edit state and reads (20,20), the node's top-left corner and so the middle
    // of that marker.
    auto markerCentreInked = [&] {
        TBitmap bmp(220, 160);
        auto canvas = CreateBitmapCanvas(bmp);
        n->RenderEditState(*canvas);
        return !IsWhite(bmp.Pixel(20, 20));
    };
    // With the control colour white an unlocked marker's middle reads white; locking the nodes
    // must ink it.
    g.SetColor(clWhite);
    EXPECT_FALSE(markerCentreInked());
    g.SetLockNodes(true);
    EXPECT_TRUE(markerCentreInked());
}

} // namespace
