// SPDX-License-Identifier: Apache-2.0
// The point list of a link and the operations on it.
#include <functional>

#include "diagram/errors.h"
#include "diagram/geometry.h"
#include "graphlink_fixture.h"

namespace {

using LinkPoints = LinkFixture;

// A link built from an empty point list has no segment, so its bounds and both segment queries
// return their empty values; the style, size, text and option values pinned here are the ones a
// new link starts with.
TEST_F(LinkPoints, NewLinkIsEmptyWithDocumentedDefaults)
{
    TGraphLink* l = Free({});
    EXPECT_EQ(l->PointCount(), 0);
    EXPECT_EQ(l->BoundsRect(), NoAreaRect);
    EXPECT_EQ(l->LongestSegment(), -1);
    EXPECT_EQ(l->NearestSegment({0, 0}, 100), -1);
    EXPECT_EQ(l->BeginStyle(), TLinkBeginEndStyle::lsNone);
    EXPECT_EQ(l->EndStyle(), TLinkBeginEndStyle::lsArrow);
    EXPECT_EQ(l->BeginSize(), 6);
    EXPECT_EQ(l->EndSize(), 6);
    EXPECT_EQ(l->TextPosition(), -1);
    EXPECT_EQ(l->TextSpacing(), 0);
    EXPECT_TRUE(l->LinkOptions().Empty());
    EXPECT_TRUE(l->IsLink());
    EXPECT_EQ(graph.DefaultLinkClass(), &TGraphLink::ClassInfo);
}

TEST_F(LinkPoints, PointIndexOutsideTheListRaisesWithTheIndex)
{
    TGraphLink* l = Free({{0, 0}, {10, 0}, {20, 0}});
    EXPECT_EQ(l->Points(2), TPoint(20, 0));
    // 3 is one past the last index, -1 is below zero and 1000 is far out; each must throw
    // EPointListError with the index in parentheses, and ADD_FAILURE runs only when nothing is
    // thrown.
    for (int bad : {3, -1, 1000}) {
        try {
            (void)l->Points(bad);
            ADD_FAILURE() << bad;
        } catch (const EPointListError& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid point index. (" + std::to_string(bad) + ")");
        }
    }
}

// Each edit on a link hooked at both ends, with which ends stay hooked afterwards.
TEST_F(LinkPoints, EditsReleaseOnlyTheEndTheyMove)
{
    // Each row gives an edit, whether the source and target are still hooked after it, and the
    // point count the link must then have.
    struct Case
    {
        const char* name;
        std::function<void(TGraphLink*)> edit;
        bool sourceKept, targetKept;
        int count;
    };
    // Inserting before index 0 or removing an end point unhooks that end, AddPoint unhooks the
    // target, and out-of-range removals are ignored without throwing, leaving three points and
    // both hooks.
    const Case cases[] = {
        {"insert before start",
         [](TGraphLink* l) {
             l->InsertPoint(-1, {0, 0});
         },
         false, true, 4},
        {"insert at 0",
         [](TGraphLink* l) {
             l->InsertPoint(0, {0, 0});
         },
         true, true, 4},
        {"insert past the end",
         [](TGraphLink* l) {
             l->InsertPoint(99, {500, 0});
         },
         true, true, 4},
        {"add",
         [](TGraphLink* l) {
             l->AddPoint({500, 0});
         },
         true, false, 4},
        {"remove break point", [](TGraphLink* l) { l->RemovePoint(1); }, true, true, 2},
        {"remove start", [](TGraphLink* l) { l->RemovePoint(0); }, false, true, 2},
        {"remove end", [](TGraphLink* l) { l->RemovePoint(2); }, true, false, 2},
        {"remove out of range", [](TGraphLink* l) { l->RemovePoint(3); }, true, true, 3},
        {"remove negative", [](TGraphLink* l) { l->RemovePoint(-1); }, true, true, 3},
    };
    // Each case builds its own nodes and link and ends with graph.Clear(), so hook counts from one
    // case never carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGraphNode* a = Node({0, 0, 40, 40});
        TGraphNode* b = Node({200, 0, 240, 40});
        TGraphLink* l = graph.InsertLink(a, TPoints{{120, 100}, {220, 100}}, nullptr);
        ASSERT_NE(l, nullptr);
        // With a nullptr target only a is hooked; hooking the last point to b gives the
        // three-point link with both ends hooked that every edit starts from.
        ASSERT_TRUE(l->Hook(l->PointCount() - 1, b));
        ASSERT_EQ(l->PointCount(), 3);
        c.edit(l);
        EXPECT_EQ(l->PointCount(), c.count);
        EXPECT_EQ(l->Source() == a, c.sourceKept);
        EXPECT_EQ(l->Target() == b, c.targetKept);
        // The node-side counts must agree with Source and Target: an end that comes loose also
        // leaves its node's output or input count.
        EXPECT_EQ(a->LinkOutputCount(), c.sourceKept ? 1 : 0);
        EXPECT_EQ(b->LinkInputCount(), c.targetKept ? 1 : 0);
        graph.Clear();
    }
}

TEST_F(LinkPoints, InsertedPointLandsAtTheClampedIndex)
{
    // The first two inserts clamp -5 to the front and 99 to the end, giving
    // {1,1},{0,0},{10,0},{2,2}; index 2 then falls between (0,0) and (10,0).
    TGraphLink* l = Free({{0, 0}, {10, 0}});
    l->InsertPoint(-5, {1, 1});
    l->InsertPoint(99, {2, 2});
    l->InsertPoint(2, {3, 3});
    EXPECT_EQ(l->Polyline(), (TPoints{{1, 1}, {0, 0}, {3, 3}, {10, 0}, {2, 2}}));
}

TEST_F(LinkPoints, AssigningPolyline)
{
    TGraphNode* a = Node({0, 0, 40, 40});
    TGraphNode* b = Node({200, 0, 240, 40});
    TGraphLink* l = graph.InsertLink(a, b);
    ASSERT_NE(l, nullptr);
    int changes = 0;
    graph.OnObjectChange = [&](TGraphControl*, TGraphObject*) { ++changes; };
    // Assigning the current point list again must raise no change event and keep both hooked
    // points.
    l->SetPolyline(l->Polyline());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(l->HookedPointCount(), 2);

    // A different list raises at least one change and leaves no point hooked; the bounds become
    // the extremes of the new points, 5..90 by 5..50.
    l->SetPolyline({{5, 5}, {50, 50}, {90, 5}});
    EXPECT_GT(changes, 0);
    EXPECT_EQ(l->HookedPointCount(), 0);
    EXPECT_EQ(l->Polyline(), (TPoints{{5, 5}, {50, 50}, {90, 5}}));
    EXPECT_EQ(l->BoundsRect(), TRect(5, 5, 90, 50));
}

TEST_F(LinkPoints, AddBreakPointGoesIntoTheNearSegmentOnly)
{
    TGraphLink* l = Free({{0, 0}, {100, 0}, {100, 100}, {200, 100}});
    // (50,60) is at least 50 from every segment, so nothing is inserted and 0 comes back;
    // (150,102) is 2 off the last segment (points 2 to 3), so it goes in at index 3 and that index
    // is returned.
    EXPECT_EQ(l->AddBreakPoint({50, 60}), 0);
    EXPECT_EQ(l->PointCount(), 4);
    EXPECT_EQ(l->AddBreakPoint({150, 102}), 3);
    EXPECT_EQ(l->Points(3), TPoint(150, 102));
    EXPECT_EQ(l->PointCount(), 5);
}

// From these cases the square reaches Size left and up of the query point inclusive but stops
// before Size right and down: around (8,8) with Size 2 it spans 6 to 9, so 10 is outside.
TEST_F(LinkPoints, IndexOfPointUsesHalfOpenSquare)
{
    TGraphLink* l = Free({{10, 10}, {20, 20}, {10, 10}});
    EXPECT_EQ(l->IndexOfPoint({10, 10}, 0), -1); // an empty square holds nothing
    EXPECT_EQ(l->IndexOfPoint({12, 12}, 2), 0);  // left/top edge inside, lowest index wins
    EXPECT_EQ(l->IndexOfPoint({8, 8}, 2), -1);   // right/bottom edge outside
    EXPECT_EQ(l->IndexOfPoint({19, 19}, 2), 1);
}

TEST_F(LinkPoints, SegmentQueriesKeepTheEarlierOnATie)
{
    // Segment lengths are 30, 40, 30, 40: segments 1 and 3 tie as longest and 1 wins. (15,4) is 4
    // from segment 0, beyond tolerance 3, while (15,3) at exactly 3 still counts.
    TGraphLink* l = Free({{0, 0}, {30, 0}, {30, 40}, {0, 40}, {0, 0}});
    EXPECT_EQ(l->LongestSegment(), 1);
    EXPECT_EQ(l->NearestSegment({28, 20}, 5), 1);
    EXPECT_EQ(l->NearestSegment({15, 4}, 3), -1);
    EXPECT_EQ(l->NearestSegment({15, 3}, 3), 0);
}

TEST_F(LinkPoints, ScaleRoundsHalvesToEven)
{
    struct Case
    {
        double factor;
        TPoints expected;
    };
    // Widened so x = -12 stays inside the constraint bounds, which Scale and Rotate refuse to
    // leave.
    graph.GraphConstraints().SetBoundsRect({-1000, -1000, 1000, 1000});
    // The expected points match scaling about (50,0): 1.25 gives -12.5 and 112.5, 0.75 gives 12.5
    // and 87.5, and each half rounds to its even neighbour.
    for (const Case& c : {Case{1.25, {{-12, 0}, {112, 0}}}, Case{0.75, {{12, 0}, {88, 0}}}}) {
        TGraphLink* l = Free({{0, 0}, {100, 0}});
        EXPECT_TRUE(l->Scale(c.factor));
        EXPECT_EQ(l->Polyline(), c.expected) << c.factor;
    }
}

TEST_F(LinkPoints, RotateAndScaleRefuseHookedFixedOrOutOfBoundsLinks)
{
    TGraphLink* l = Free({{100, 100}, {200, 100}});
    // A quarter turn about the start takes (200,100) to (100,200); by the same sense the reverse
    // turn about the origin would take (100,100) to (100,-100).
    EXPECT_TRUE(l->Rotate(Pi / 2, {100, 100}));
    EXPECT_EQ(l->Polyline(), (TPoints{{100, 100}, {100, 200}}));

    EXPECT_FALSE(l->Rotate(-Pi / 2, {0, 0})); // would leave the constraint bounds
    EXPECT_EQ(l->Polyline(), (TPoints{{100, 100}, {100, 200}}));

    l->SetLinkOptions(TGraphLinkOption::gloFixedBreakPoints);
    EXPECT_FALSE(l->Scale(2));
    l->SetLinkOptions({});

    TGraphNode* n = Node({300, 300, 340, 340});
    ASSERT_TRUE(l->Hook(1, n));
    const TPoints before = l->Polyline();
    // Once an end is hooked to a node, Rotate and Scale both return false and leave the polyline
    // as it was.
    EXPECT_FALSE(l->Rotate(0.3, {0, 0}));
    EXPECT_FALSE(l->Scale(2));
    EXPECT_EQ(l->Polyline(), before);

    TGraphLink* single = Free({{50, 50}});
    EXPECT_FALSE(single->Rotate(1, {0, 0}));
}

TEST_F(LinkPoints, ReverseSwapsRolesAndKeepsTheCaptionSegment)
{
    TGraphNode* a = Node({0, 0, 40, 40});
    TGraphNode* b = Node({300, 0, 340, 40});
    TGraphLink* l = graph.InsertLink(a, TPoints{{100, 100}, {200, 100}, {300, 100}}, nullptr);
    ASSERT_TRUE(l->Hook(l->PointCount() - 1, b));
    l->SetTextPosition(0);
    const TPoints before = l->Polyline();

    l->Reverse();
    EXPECT_EQ(l->Source(), b);
    EXPECT_EQ(l->Target(), a);
    EXPECT_EQ(l->SourceID(), b->ID());
    EXPECT_EQ(l->TargetID(), a->ID());
    // InsertLink adds a point for the source, so the link has four points and three segments;
    // segment i becomes 2 - i, so caption segment 0 becomes 2.
    EXPECT_EQ(l->TextPosition(), 2);
    EXPECT_EQ(l->Polyline(), TPoints(before.rbegin(), before.rend()));
    EXPECT_EQ(a->LinkOutputCount(), 0);
    EXPECT_EQ(a->LinkInputCount(), 1);
    EXPECT_EQ(b->LinkOutputCount(), 1);
    EXPECT_EQ(b->LinkInputCount(), 0);
    EXPECT_EQ(a->DependentCount(), 1);
    EXPECT_EQ(b->DependentCount(), 1);
    EXPECT_EQ(l->EndStyle(), TLinkBeginEndStyle::lsArrow); // the marks stay where they were

    // The swapped roles are real: deleting a now releases the end.
    a->Free();
    EXPECT_EQ(l->Target(), nullptr);
}

TEST_F(LinkPoints, NormalizeBreakPoints)
{
    // MarkerSize 3, pen 1: HitRadius 3.
    TGraphLink* two = Free({{0, 0}, {1, 0}});
    EXPECT_FALSE(two->NormalizeBreakPoints({TLinkNormalizeOption::lnoDeleteSamePoint}));
    EXPECT_EQ(two->PointCount(), 2);

    TGraphLink* l = Free({{0, 0}, {2, 2}, {50, 0}, {100, 50}});
    EXPECT_FALSE(l->NormalizeBreakPoints({}));
    EXPECT_TRUE(l->NormalizeBreakPoints({TLinkNormalizeOption::lnoDeleteSamePoint}));
    EXPECT_EQ(l->Polyline(), (TPoints{{0, 0}, {50, 0}, {100, 50}}));

    // An end point close to its predecessor stays; the predecessor goes.
    TGraphLink* e = Free({{0, 0}, {50, 0}, {100, 50}, {102, 51}});
    EXPECT_TRUE(e->NormalizeBreakPoints({TLinkNormalizeOption::lnoDeleteSamePoint}));
    EXPECT_EQ(e->Polyline(), (TPoints{{0, 0}, {50, 0}, {102, 51}}));

    // Straight runs lose their inner points; corners stay.
    TGraphLink* s = Free({{0, 0}, {50, 1}, {100, 0}, {100, 100}});
    // (50,1) lies 1 off the line from (0,0) to (100,0) and goes, the corner at (100,0) stays; a
    // second call finds nothing to remove and returns false.
    EXPECT_TRUE(s->NormalizeBreakPoints({TLinkNormalizeOption::lnoDeleteSameAngle}));
    EXPECT_EQ(s->Polyline(), (TPoints{{0, 0}, {100, 0}, {100, 100}}));
    EXPECT_FALSE(s->NormalizeBreakPoints({TLinkNormalizeOption::lnoDeleteSameAngle}));
}

TEST_F(LinkPoints, NormalizeKeepsAHookedEndWhenItsPredecessorIsClose)
{
    TGraphNode* n = Node({200, 200, 240, 240});
    TGraphLink* l = graph.InsertLink(TPoints{{0, 0}, {100, 0}}, n);
    ASSERT_NE(l, nullptr);
    const TPoint end = l->Points(2);
    // The points are (0,0), (100,0) and the end on n; the new point goes just before the end, 1
    // off it on each axis.
    l->InsertPoint(2, {end.X - 1, end.Y - 1});
    ASSERT_EQ(l->PointCount(), 4);
    ASSERT_EQ(l->Target(), n);
    EXPECT_TRUE(l->NormalizeBreakPoints({TLinkNormalizeOption::lnoDeleteSamePoint}));
    EXPECT_EQ(l->PointCount(), 3);
    EXPECT_EQ(l->Target(), n);
    EXPECT_EQ(n->LinkInputCount(), 1);
}

TEST_F(LinkPoints, ShiftByMovesEveryPointAndTheCaption)
{
    TGraphLink* l = Free({{10, 10}, {110, 10}});
    l->SetText(u"Hall");
    // A caption is set so there is a text region to compare; the points, that region's box and the
    // visual rect must all move by the same (5,7).
    ASSERT_TRUE(l->TextRegion().has_value());
    const TRect box = l->TextRegion()->BoundingBox();
    const TRect visual = l->VisualRect();
    l->ShiftBy(5, 7);
    EXPECT_EQ(l->Polyline(), (TPoints{{15, 17}, {115, 17}}));
    const TRect moved = l->TextRegion()->BoundingBox();
    EXPECT_EQ(moved, TRect(box.Left + 5, box.Top + 7, box.Right + 5, box.Bottom + 7));
    EXPECT_EQ(l->VisualRect(), TRect(visual.Left + 5, visual.Top + 7, visual.Right + 5, visual.Bottom + 7));
}

} // namespace
