// SPDX-License-Identifier: Apache-2.0
// Hit testing a link and editing it with the mouse: the edit modes, point insertion and removal,
// point and polyline drags, grabbing and re-hooking an end, and stretching with a resized selection.
#include "graphlink_fixture.h"

namespace {

// The left button alone, held through presses, moves and releases of a plain drag.
constexpr TShiftState kLeft{TShiftStateItem::ssLeft};
// Alt with the left button: a press in this state removes the point under it or inserts one on the
// segment under it.
constexpr TShiftState kAltLeft{TShiftStateItem::ssAlt, TShiftStateItem::ssLeft};

// Hit code of point i: the hitPoint flag with the index in the bits from 16 up, so PointCode(1) is
// hitPoint | 65536.
THitCode PointCode(int i)
{
    return hitPoint | (static_cast<THitCode>(i) << 16);
}
// Hit code of segment i, the one from point i to point i + 1, built from both the hitSegment and
// hitBody flags plus the index shifted as in PointCode.
THitCode SegmentCode(int i)
{
    return hitSegment | hitBody | (static_cast<THitCode>(i) << 16);
}

class LinkEdit : public LinkFixture
{
protected:
    // With snapping off, the points end exactly at the pointer offsets the polylines below are
    // checked against.
    void SetUp() override { graph.SetSnapToGrid(false); }

    // A full press-move-release with the left button.
    void Drag(TGraphLink* l, TPoint from, TPoint to, TShiftState shift = kLeft)
    {
        // The same shift state goes to press, move and release, and a single move carries the
        // whole offset.
        l->HandleMouseDown(TMouseButton::mbLeft, shift, from);
        l->HandleMouseMove(shift, to);
        l->HandleMouseUp(TMouseButton::mbLeft, shift, to);
    }
};

TEST_F(LinkEdit, HitCodesOfSelectedAndUnselectedLinks)
{
    // Segment 0 is only 4 long, so the squares of points 0 and 1 overlap around (2, 1).
    TGraphLink* l = Free({{0, 0}, {4, 0}, {100, 0}, {100, 100}});
    l->SetText(u"Kitchen");
    // Asserted first because the caption centre below is read from the region's box.
    ASSERT_TRUE(l->TextRegion().has_value());
    const TRect caption = l->TextRegion()->BoundingBox();
    const TPoint inCaption{(caption.Left + caption.Right) / 2, (caption.Top + caption.Bottom) / 2};
    struct Case
    {
        TPoint pt;
        THitCode selected, unselected;
    };
    // Unselected links report only hitBody; (50, 5) lies outside the line's hit band while (50, 3)
    // and (97, 50), both 3 off a segment, lie inside it.
    const Case cases[] = {
        {{-1, 0}, PointCode(0), hitBody},
        {{2, 1}, PointCode(1), hitBody}, // in both squares: the later point wins
        {{100, 100}, PointCode(3), hitBody},
        {{50, 3}, SegmentCode(1), hitBody},
        {{97, 50}, SegmentCode(2), hitBody},
        {{50, 5}, hitNone, hitNone},
        {inCaption, hitBody | hitCaption, hitBody | hitCaption},
    };
    for (const Case& c : cases) {
        // Each point is tested in both selection states, and the link is left selected for the
        // next case.
        l->SetSelected(false);
        EXPECT_EQ(l->HitTest(c.pt), c.unselected) << c.pt.X << "," << c.pt.Y;
        l->SetSelected(true);
        EXPECT_EQ(l->HitTest(c.pt), c.selected) << c.pt.X << "," << c.pt.Y;
    }
    // Without goSelectable any point reports hitUnselectable, whatever part it falls on.
    l->SetOptions(AllGraphObjectOptions - TGraphObjectOption::goSelectable);
    EXPECT_EQ(l->HitTest({0, 0}), hitUnselectable);
}

TEST_F(LinkEdit, HoverChoosesTheModeAndTheCursor)
{
    TGraphNode* n = Node({300, 80, 340, 120});
    // The end is hooked to n and lands on its left side at (300, 100), which the cases press.
    TGraphLink* l = graph.InsertLink(TPoints{{100, 100}, {200, 100}}, n);
    l->SetText(u"Wall");
    l->SetSelected(true);
    const TRect caption = l->TextRegion()->BoundingBox();
    const TPoint inCaption{(caption.Left + caption.Right) / 2, (caption.Top + caption.Bottom) / 2};
    struct Case
    {
        TPoint pt;
        TShiftState shift;
        TLinkChangeMode mode;
        TCursor cursor;
    };
    // (250, 101) lies on the segment that runs into the hooked end, so hovering there gives no
    // edit mode, only the hand cursor.
    const Case cases[] = {
        {{100, 100}, {}, TLinkChangeMode::lcmMovePoint, crXHair2},
        {{100, 100}, {TShiftStateItem::ssAlt}, TLinkChangeMode::lcmRemovePoint, crXHair3},
        {{300, 100}, {}, TLinkChangeMode::lcmMovePoint, crXHair2}, // a hooked end can be grabbed
        {{150, 101}, {}, TLinkChangeMode::lcmMovePolyline, crSizeAll},
        {{150, 101}, {TShiftStateItem::ssAlt}, TLinkChangeMode::lcmInsertPoint, crXHair1},
        {{250, 101}, {}, TLinkChangeMode::lcmNone, crHandPoint}, // a segment with a hooked end
        {inCaption, {}, TLinkChangeMode::lcmMovePolyline, crSizeAll},
    };
    for (const Case& c : cases) {
        // A move with no button down only chooses the mode the next press will use.
        l->HandleMouseMove(c.shift, c.pt);
        EXPECT_EQ(l->ChangeMode(), c.mode) << c.pt.X << "," << c.pt.Y;
        EXPECT_EQ(l->CursorFor(l->HitTest(c.pt)), c.cursor) << c.pt.X << "," << c.pt.Y;
    }
    // Fixed break points stop Alt from inserting a point on a segment.
    l->SetLinkOptions(TGraphLinkOption::gloFixedBreakPoints);
    l->HandleMouseMove({TShiftStateItem::ssAlt}, {150, 101});
    EXPECT_EQ(l->ChangeMode(), TLinkChangeMode::lcmNone);
    // With the start point fixed, hovering on it chooses no mode.
    l->SetLinkOptions(TGraphLinkOption::gloFixedStartPoint);
    l->HandleMouseMove({}, {100, 100});
    EXPECT_EQ(l->ChangeMode(), TLinkChangeMode::lcmNone);
    EXPECT_EQ(l->CursorFor(hitBody), crHandPoint);
}

TEST_F(LinkEdit, AltPressesRemovePointsUntilTheLinkIsGone)
{
    TGraphLink* l = Free({{100, 100}, {200, 100}});
    l->SetSelected(true);
    // Removing point 0 leaves a one-point link that is still in the graph.
    l->HandleMouseDown(TMouseButton::mbLeft, kAltLeft, {100, 100});
    l->HandleMouseUp(TMouseButton::mbLeft, kAltLeft, {100, 100});
    ASSERT_TRUE(InGraph(l));
    EXPECT_EQ(l->Polyline(), (TPoints{{200, 100}}));
    EXPECT_FALSE(l->Dragging());
    // Removing the last point deletes the link, which also drops it from the selection, so l must
    // not be touched afterwards.
    l->HandleMouseDown(TMouseButton::mbLeft, kAltLeft, {200, 100});
    EXPECT_FALSE(InGraph(l));
    EXPECT_EQ(graph.Objects().Count(), 0);
    EXPECT_EQ(graph.SelectedObjects().Count(), 0);
}

TEST_F(LinkEdit, AltPressOnASegmentInsertsAPointAndDragsIt)
{
    TGraphLink* l = Free({{100, 100}, {200, 100}});
    l->SetSelected(true);
    // The Alt press on segment 0 inserts point 1 at the press and then drags it to (150, 160).
    Drag(l, {150, 101}, {150, 160}, kAltLeft);
    EXPECT_EQ(l->Polyline(), (TPoints{{100, 100}, {150, 160}, {200, 100}}));
    // After the release the mode is reset and no point is marked as moving.
    EXPECT_EQ(l->ChangeMode(), TLinkChangeMode::lcmNone);
    EXPECT_EQ(l->MovingPoint(), -1);
}

TEST_F(LinkEdit, DraggingPointsAndTheWholeLink)
{
    TGraphLink* l = Free({{100, 100}, {200, 100}});
    // A press on an unselected link selects it and drags what lies under the pointer.
    Drag(l, {150, 100}, {160, 120});
    EXPECT_TRUE(l->Selected());
    // The press at (150, 100) hit the segment, so both points moved by (10, 20).
    EXPECT_EQ(l->Polyline(), (TPoints{{110, 120}, {210, 120}}));
    // This press lands on the end point, so only that point moves.
    Drag(l, {210, 120}, {250, 150});
    EXPECT_EQ(l->Polyline(), (TPoints{{110, 120}, {250, 150}}));
    EXPECT_FALSE(l->Dragging());
    EXPECT_EQ(graph.DragSource(), nullptr);
}

TEST_F(LinkEdit, ADraggedPointIsKeptInsideTheConstraintsByItselfNotByTheWholeLink)
{
    graph.GraphConstraints().SetBoundsRect({0, 0, 1000, 1000});
    TGraphLink* l = Free({{10, 500}, {300, 20}});
    l->SetSelected(true);
    // The far end lies 10 from the left edge: the point dragged to the left goes 200 all the same,
    // and up to the top edge, no further.
    Drag(l, {300, 20}, {100, -50});
    // Only Y is held at the top edge; X takes the full 200 because the other point is not checked.
    EXPECT_EQ(l->Polyline(), (TPoints{{10, 500}, {100, 0}}));
    // The whole link still stops at the edge as one block: both points move by the same offset.
    Drag(l, {55, 250}, {5, 250});
    const TPoints& p = l->Polyline();
    // The link keeps its shape: 90 across and 500 down.
    EXPECT_EQ(p[1].X - p[0].X, 90);
    EXPECT_EQ(p[0].Y - p[1].Y, 500);
    EXPECT_GE(p[0].X, 0);
    EXPECT_LE(p[0].X, 2) << "the link did not go as far as the edge";
}

TEST_F(LinkEdit, RightPressDuringAPointDragLeavesAPoint)
{
    TGraphLink* l = Free({{100, 100}, {200, 100}});
    l->SetSelected(true);
    l->HandleMouseDown(TMouseButton::mbLeft, kLeft, {100, 100});
    l->HandleMouseMove(kLeft, {120, 120});
    const TShiftState both{TShiftStateItem::ssLeft, TShiftStateItem::ssRight};
    // A right press during the drag leaves a point at (120, 120) while the left button keeps
    // moving point 0.
    l->HandleMouseDown(TMouseButton::mbRight, both, {120, 120});
    l->HandleMouseUp(TMouseButton::mbRight, kLeft, {120, 120});
    EXPECT_TRUE(l->Dragging());
    l->HandleMouseMove(kLeft, {140, 160});
    l->HandleMouseUp(TMouseButton::mbLeft, {}, {140, 160});
    // The new point is inserted after the dragged start point, which went on to (140, 160).
    EXPECT_EQ(l->Polyline(), (TPoints{{140, 160}, {120, 120}, {200, 100}}));

    // Dragging the end point: the new point takes its place and the end goes on moving.
    l->HandleMouseDown(TMouseButton::mbLeft, kLeft, {200, 100});
    l->HandleMouseMove(kLeft, {220, 100});
    // For the end point the new point goes in before it, at (220, 100), and the end moves on to
    // (240, 80).
    l->HandleMouseDown(TMouseButton::mbRight, both, {220, 100});
    l->HandleMouseMove(kLeft, {240, 80});
    l->HandleMouseUp(TMouseButton::mbLeft, {}, {240, 80});
    EXPECT_EQ(l->Polyline(), (TPoints{{140, 160}, {120, 120}, {220, 100}, {240, 80}}));
}

TEST_F(LinkEdit, GrabbingAHookedEnd)
{
    TGraphNode* n = Node({300, 80, 340, 120});
    // The one given point becomes the start, and the end is put on n's outline at (300, 100).
    TGraphLink* l = graph.InsertLink(TPoints{{100, 100}}, n);
    ASSERT_NE(l, nullptr);
    l->SetSelected(true);
    RecordHooks();

    // Released at once: hooked again.
    l->HandleMouseDown(TMouseButton::mbLeft, kLeft, {300, 100});
    EXPECT_EQ(l->Target(), nullptr);
    l->HandleMouseUp(TMouseButton::mbLeft, {}, {300, 100});
    EXPECT_EQ(l->Target(), n);
    EXPECT_EQ(events, (std::vector<std::string>{"unhook:1", "hook:1"}));

    // Dropped with Alt over the node: stays free.
    l->HandleMouseDown(TMouseButton::mbLeft, kLeft, {300, 100});
    // Holding Alt while moving over the node refuses the hook.
    l->HandleMouseMove(kAltLeft, {320, 110});
    EXPECT_FALSE(l->AcceptingHook());
    l->HandleMouseUp(TMouseButton::mbLeft, {TShiftStateItem::ssAlt}, {320, 110});
    EXPECT_EQ(l->Target(), nullptr);
    EXPECT_EQ(l->Points(1), TPoint(320, 110));

    // Dropped over the node: hooked, and put on its outline.
    l->HandleMouseDown(TMouseButton::mbLeft, kLeft, {320, 110});
    // Moved over the node without Alt, the end offers to hook and the point's cursor shows it.
    l->HandleMouseMove(kLeft, {330, 100});
    EXPECT_TRUE(l->AcceptingHook());
    EXPECT_EQ(l->CursorFor(PointCode(1)), crXHairLink);
    l->HandleMouseUp(TMouseButton::mbLeft, {}, {330, 100});
    EXPECT_EQ(l->Target(), n);
    // On release the end is moved from (330, 100) onto the node's left side.
    EXPECT_EQ(l->Points(1), TPoint(300, 100));
    EXPECT_FALSE(l->AcceptingHook());

    // Dropped over empty canvas: free.
    Drag(l, {300, 100}, {250, 300});
    EXPECT_EQ(l->Target(), nullptr);
    // Once freed, the end leaves n with no dependent links.
    EXPECT_EQ(n->DependentCount(), 0);
}

TEST_F(LinkEdit, TheObjectUnderADraggedEndDeletedBeforeTheRelease)
{
    TGraphNode* n = Node({300, 80, 340, 120});
    TGraphLink* l = Free({{100, 100}, {200, 100}});
    l->SetSelected(true);
    l->HandleMouseDown(TMouseButton::mbLeft, kLeft, {200, 100});
    l->HandleMouseMove(kLeft, {320, 100});
    ASSERT_TRUE(l->AcceptingHook());
    // The node is freed while the link is offering to hook onto it, so the release must hook
    // nothing and still end the edit mode.
    n->Free();
    l->HandleMouseUp(TMouseButton::mbLeft, {}, {320, 100});
    EXPECT_EQ(l->Target(), nullptr);
    EXPECT_EQ(l->ChangeMode(), TLinkChangeMode::lcmNone);
}

TEST_F(LinkEdit, PressWithoutAnEditSelectsWithoutDragging)
{
    TGraphNode* a = Node({0, 80, 40, 120});
    TGraphNode* b = Node({300, 80, 340, 120});
    TGraphLink* l = graph.InsertLink(a, b);
    l->SetSelected(true);
    // Both ends are hooked, so a press on the segment between them has no edit mode and only
    // selects.
    l->HandleMouseDown(TMouseButton::mbLeft, kLeft, {150, 100});
    EXPECT_FALSE(l->Dragging());
    EXPECT_EQ(graph.DragSource(), nullptr);
    EXPECT_TRUE(l->Selected());
    // Suspension ended with the press: a later drag of the whole link may start again.
    l->HandleMouseUp(TMouseButton::mbLeft, {}, {150, 100});
    // BeginDrag succeeds again after the release; EndDrag(true) closes that drag so the test
    // leaves none open.
    EXPECT_TRUE(l->BeginDrag({150, 100}));
    l->EndDrag(true);
}

TEST_F(LinkEdit, MovePartByCode)
{
    TGraphLink* l = Free({{10, 10}, {110, 60}});
    // Side codes pick a point by position: hitRight the one with the larger X, hitTopLeft the one
    // at (10, 10), hitBottom the one with the larger Y.
    EXPECT_TRUE(l->MovePart(hitRight, 10, 0));
    EXPECT_EQ(l->Polyline(), (TPoints{{10, 10}, {120, 60}}));
    EXPECT_TRUE(l->MovePart(hitTopLeft, -5, -5));
    EXPECT_EQ(l->Polyline(), (TPoints{{5, 5}, {120, 60}}));
    EXPECT_TRUE(l->MovePart(hitBottom, 0, 4));
    EXPECT_EQ(l->Polyline(), (TPoints{{5, 5}, {120, 64}}));
    EXPECT_FALSE(l->MovePart(hitLeft | hitTop, 1, 1)); // marker bits, but no marker
    EXPECT_TRUE(l->MovePart(PointCode(1), 1, 1));
    // The link has no point 2, so nothing moves.
    EXPECT_FALSE(l->MovePart(PointCode(2), 1, 1));
    EXPECT_EQ(l->Polyline(), (TPoints{{5, 5}, {121, 65}}));

    l->SetLinkOptions(TGraphLinkOption::gloFixedStartPoint);
    EXPECT_FALSE(l->MovePart(PointCode(0), 1, 1));
    // With the start fixed the side code is refused as well, even though it would pick the free
    // end.
    EXPECT_FALSE(l->MovePart(hitRight, 5, 0));
    EXPECT_TRUE(l->MovePart(hitBody, 1, 0)); // the free point moves alone
    EXPECT_EQ(l->Polyline(), (TPoints{{5, 5}, {122, 65}}));
    l->SetLinkOptions({TGraphLinkOption::gloFixedStartPoint, TGraphLinkOption::gloFixedEndPoint});
    EXPECT_FALSE(l->MovePart(hitBody, 1, 0));

    // Side codes have no movable sides, while point codes have all of them.
    EXPECT_EQ(l->MovableSides(hitRight), TObjectSides{});
    EXPECT_EQ(l->MovableSides(PointCode(0)), AllObjectSides);
    EXPECT_FALSE(l->JoinDrag(PointCode(0)));
}

TEST_F(LinkEdit, SnappingLandsTheDraggedPartOnTheGrid)
{
    TGraphLink* l = Free({{101, 99}, {203, 100}});
    int dX = 10, dY = 0;
    l->SnapPartOffset(PointCode(1), dX, dY);
    EXPECT_EQ(dX, 13); // 203 + 10 = 213 snaps to 216 (grid 8)
    EXPECT_EQ(dY, 0);
    dX = 3;
    dY = 3;
    // A body drag snaps by point 0: 99 + 3 = 102 rounds to 104 on the grid of 8, while 101 + 3 =
    // 104 already lies on it.
    l->SnapPartOffset(hitBody, dX, dY);
    EXPECT_EQ(TPoint(101 + dX, 99 + dY), TPoint(104, 104));
}

TEST_F(LinkEdit, ContainsRectFindsSegmentsCrossingTheRectangle)
{
    TGraphLink* l = Free({{100, 0}, {0, 100}});
    // The line is x + y = 100: the corner (52, 50) sums to 102 and lies beyond it, while (48, 50)
    // sums to 98 and stays short of it.
    EXPECT_TRUE(l->ContainsRect({0, 0, 52, 50}));  // crossed near the bottom-right corner only
    EXPECT_FALSE(l->ContainsRect({0, 0, 48, 50})); // inside the visual rectangle, off the line
    // This rectangle takes in the start point (100, 0).
    EXPECT_TRUE(l->ContainsRect({90, -5, 120, 5}));
    EXPECT_FALSE(l->ContainsRect({300, 300, 400, 400}));
}

} // namespace
