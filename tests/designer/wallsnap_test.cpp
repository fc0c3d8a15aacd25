// SPDX-License-Identifier: Apache-2.0
// Snapping of wall points on a small plan built from exact coordinates: a room of 10 m x 7 m between
// centre lines, one wall of a single polyline, and empty floor around it for directions and the grid.
#include <gtest/gtest.h>

#include "designer/plan/wallsnap.h"
#include "designer/planelements.h"
#include "diagram/graphcontrol.h"

namespace {

const TShiftState kNone;
const TShiftState kLeft{TShiftStateItem::ssLeft};

class WallSnapTest : public ::testing::Test
{
protected:
    WallSnapTest() { fRoom = Wall({{80, 80}, {580, 80}, {580, 430}, {80, 430}, {80, 80}}); }
    TWallLine* Wall(const TPoints& points)
    {
        auto* w = TGraphLink::CreateNew<TWallLine>(&g, nullptr, points, nullptr);
        w->Pen().SetWidth(8);
        return w;
    }

    TGraphControl g;
    TWallLine* fRoom = nullptr;
};

const char* KindName(TWallSnapKind k)
{
    switch (k) {
    case TWallSnapKind::wskNone:
        return "none";
    case TWallSnapKind::wskGrid:
        return "grid";
    case TWallSnapKind::wskAngle:
        return "angle";
    case TWallSnapKind::wskEnd:
        return "end";
    case TWallSnapKind::wskCentreLine:
        return "centre line";
    case TWallSnapKind::wskClose:
        return "close";
    case TWallSnapKind::wskMiddle:
        return "middle";
    }
    return "?";
}

TEST_F(WallSnapTest, APointGoesToTheFirstTargetInReach)
{
    const TShiftState shift{TShiftStateItem::ssShift}, alt{TShiftStateItem::ssAlt};
    const struct
    {
        const char* Name;
        TPoints Drawn; // the wall being drawn, its last point moving; empty for the press of a start
        TPoint Pointer;
        TShiftState Keys;
        int Zoom;
        TPoint Expected;
        TWallSnapKind Kind;
    } cases[] = {
        {"end to end", {{200, 200}, {200, 200}}, {576, 84}, kNone, 100, {580, 80}, TWallSnapKind::wskEnd},
        {"end to a centre line: the T lands on it along the direction drawn",
         {{300, 250}, {300, 250}},
         {303, 84},
         kNone,
         100,
         {300, 80},
         TWallSnapKind::wskCentreLine},
        {"crossing a centre line in a direction of no 15-degree step",
         {{200, 300}, {200, 300}},
         {282, 76},
         kNone,
         100,
         {281, 80},
         TWallSnapKind::wskCentreLine},
        {"a start on a centre line, on the grid along it",
         {},
         {83, 230},
         kNone,
         100,
         {80, 232},
         TWallSnapKind::wskCentreLine},
        {"a start near the middle of a wall: on it, off the grid",
         {},
         {83, 250},
         kNone,
         100,
         {80, 255},
         TWallSnapKind::wskMiddle},
        {"an end drawn level to a middle ahead",
         {{300, 255}, {300, 255}},
         {576, 252},
         kNone,
         100,
         {580, 255},
         TWallSnapKind::wskMiddle},
        {"an end drawn level keeps level past a middle off its direction",
         {{300, 248}, {300, 248}},
         {577, 250},
         kNone,
         100,
         {580, 248},
         TWallSnapKind::wskCentreLine},
        {"a start on an end", {}, {84, 427}, kNone, 100, {80, 430}, TWallSnapKind::wskEnd},
        {"closing the room on its start",
         {{80, 600}, {300, 600}, {300, 800}, {80, 800}, {85, 605}},
         {85, 605},
         kNone,
         100,
         {80, 600},
         TWallSnapKind::wskClose},
        {"15 degrees: 30 degrees up, the length on the grid",
         {{1000, 1000}, {1000, 1000}},
         {1175, 897},
         kNone,
         100,
         {1173, 900},
         TWallSnapKind::wskAngle},
        {"Shift: 45 degrees",
         {{1000, 1000}, {1000, 1000}},
         {1100, 1060},
         shift,
         100,
         {1080, 1080},
         TWallSnapKind::wskAngle},
        {"Shift: upright to the centre line it meets",
         {{300, 250}, {300, 250}},
         {330, 90},
         shift,
         100,
         {300, 80},
         TWallSnapKind::wskCentreLine},
        {"Alt: the pointer itself",
         {{200, 200}, {200, 200}},
         {576, 84},
         alt,
         100,
         {576, 84},
         TWallSnapKind::wskNone},
        {"the grid counted from a point before off the grid",
         {{1003, 1201}, {1003, 1201}},
         {1103, 1246},
         kNone,
         100,
         {1107, 1249},
         TWallSnapKind::wskGrid},
        // A start pressed at (100, 300) goes to (104, 304); a pointer at -4 from it, past the reach of
        // the directions at zoom 400, rounds to 0 as the start rounded +4 up: the wall stays level.
        {"the grid rounds halves as the start does: level",
         {{104, 304}, {104, 304}},
         {400, 300},
         kNone,
         400,
         {400, 304},
         TWallSnapKind::wskGrid},
        {"the grid rounds halves as the start does: upright",
         {{504, 264}, {504, 264}},
         {500, 420},
         kNone,
         400,
         {504, 424},
         TWallSnapKind::wskGrid},
        // The reach is 10 screen pixels: 20 units at zoom 50, 10 at 100, 5 at 200.
        {"zoom 50: an end 17 units away", {}, {592, 92}, kNone, 50, {580, 80}, TWallSnapKind::wskEnd},
        {"zoom 100: an end 17 units away is out of reach",
         {},
         {592, 92},
         kNone,
         100,
         {592, 96},
         TWallSnapKind::wskGrid},
        {"zoom 200: an end 5 units away", {}, {583, 84}, kNone, 200, {580, 80}, TWallSnapKind::wskEnd},
        {"zoom 200: an end 6.4 units away is out of reach, its centre line is not",
         {},
         {584, 85},
         kNone,
         200,
         {580, 88},
         TWallSnapKind::wskCentreLine},
    };
    for (const auto& c : cases) {
        TWallLine* drawn = c.Drawn.empty() ? nullptr : Wall(c.Drawn);
        TWallSnapRequest r;
        r.Wall = drawn;
        r.Pointer = c.Pointer;
        r.Keys = c.Keys;
        r.Zoom = c.Zoom;
        if (drawn) {
            r.Index = drawn->PointCount() - 1;
            r.Anchor = drawn->Points(r.Index - 1);
        }
        const TWallSnap s = SnapWallPoint(g, r);
        EXPECT_EQ(s.Point, c.Expected) << c.Name << ": (" << s.Point.X << ", " << s.Point.Y << ")";
        EXPECT_EQ(s.Kind, c.Kind) << c.Name << ": " << KindName(s.Kind);
        if (drawn)
            drawn->Free();
    }
}

TEST_F(WallSnapTest, AWallDoesNotSnapOntoItselfBesideTheMovingPoint)
{
    // The last segment drawn back over the one before: neither the corner it leaves nor the line
    // through it is a target; the direction is.
    TWallLine* drawn = Wall({{80, 600}, {300, 600}, {85, 605}});
    TWallSnapRequest r;
    r.Wall = drawn;
    r.Index = 2;
    r.Anchor = TPoint{300, 600};
    r.Pointer = {85, 605};
    const TWallSnap s = SnapWallPoint(g, r);
    EXPECT_EQ(s.Kind, TWallSnapKind::wskAngle) << KindName(s.Kind);
    EXPECT_EQ(s.Point, TPoint(84, 600));
    // A corner of the wall that is no neighbour is a target: the middle corner of the room dragged
    // next to the opposite one goes onto it.
    r.Wall = fRoom;
    r.Index = 2;
    r.Anchor = TPoint{580, 80};
    r.Pointer = {84, 84};
    EXPECT_EQ(SnapWallPoint(g, r).Point, TPoint(80, 80));
}

TEST(WallSnap, TheGridRoundsHalvesUpwardsFromThePointBefore)
{
    const struct
    {
        TPoint Anchor, Pointer, Expected;
    } cases[] = {
        {{104, 304}, {400, 300}, {400, 304}}, // -4 on a grid of 8: 0, as the start's +4 went up
        {{104, 304}, {400, 308}, {400, 312}}, // +4: up
        {{104, 304}, {400, 299}, {400, 296}}, // -5: down
        {{3, 5}, {3, 5}, {3, 5}},
        {{3, 5}, {-9, -7}, {-5, -3}}, // -12 on both: -1.5 steps round to -1
        {{0, 0}, {-4, -12}, {0, -8}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapToGridFrom(c.Anchor, c.Pointer, 8), c.Expected)
            << c.Anchor.X << "," << c.Anchor.Y << " -> " << c.Pointer.X << "," << c.Pointer.Y;
    EXPECT_EQ(SnapToGridFrom({3, 5}, {10, 11}, 1), TPoint(10, 11)); // no grid
}

TEST_F(WallSnapTest, ATypedEndStaysWhereItWasTypedAndTheNextSegmentSnapsAgain)
{
    g.SetDefaultLinkClass(&TWallLine::ClassInfo);
    g.SetCommandMode(TGraphCommandMode::cmInsertLink);
    g.MouseDown(TMouseButton::mbLeft, kLeft, 300, 250);
    g.MouseMove(kLeft, 577, 250);
    auto* wall = dynamic_cast<TWallLine*>(g.DragSource());
    ASSERT_NE(wall, nullptr);
    // Snapped by the mouse: level, onto the centre line of the room's right wall.
    EXPECT_EQ(wall->Polyline().back(), TPoint(580, 248));
    EXPECT_EQ(wall->LastSnap().Kind, TWallSnapKind::wskCentreLine);
    // A typed end near that line and off the grid stays exact.
    ASSERT_TRUE(wall->FixSegmentEnd({577, 251}));
    g.MouseMove(kLeft, 400, 255);
    g.MouseUp(TMouseButton::mbLeft, kNone, 400, 255);
    ASSERT_EQ(wall->PointCount(), 3);
    EXPECT_EQ(wall->Points(0), TPoint(304, 248));
    EXPECT_EQ(wall->Points(1), TPoint(577, 251));
    EXPECT_EQ(wall->Points(2), TPoint(401, 251)) << "the next segment: level from the typed end";
    EXPECT_EQ(wall->LastSnap().Kind, TWallSnapKind::wskNone) << "the snap outlives the drag";
    EXPECT_FALSE(wall->FixSegmentEnd({100, 100})) << "no segment is being drawn";
}

} // namespace
