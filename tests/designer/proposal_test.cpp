// SPDX-License-Identifier: Apache-2.0
// A proposal of found walls, doors, windows and room names taken into a plan: ends that a finder
// left a little apart close into rooms with the right areas, doors and windows sit in their walls on
// the side and with the hinge asked for, and what lies on no wall or is degenerate is left out.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "designer/openings.h"
#include "designer/plan/proposal.h"
#include "designer/plandocument.h"
#include "designer/planelements.h"
#include "designer/rooms.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphnode.h"
#include "platform/picture.h"

namespace {

// Plans lie right of and below the origin (the graph keeps elements there): everything is drawn
// 100 units in.
constexpr double kIn = 100;

TProposedWall W(double x0, double y0, double x1, double y1, double thick)
{
    return {{x0 + kIn, y0 + kIn}, {x1 + kIn, y1 + kIn}, thick, 0.9};
}

TPlanPointF At(double x, double y)
{
    return {x + kIn, y + kIn};
}

// 8 m x 5 m between the outer walls' centre lines (24 cm thick), a 12 cm partition at x = 200, as a
// finder reports it: ends a few units short, past or beside the corners.
TPlanProposal TwoRoomFlat()
{
    TPlanProposal p;
    p.Walls = {W(-2, 1, 402, -1, 12), W(401, -2, 399, 252, 12), W(403, 251, -3, 249, 12),
               W(1, 253, -1, -3, 12), W(200, 5, 200.4, 245, 6)};
    p.Texts = {{u"卧室", At(100, 125), 0.8}, {u"客厅", At(300, 125), 0.8}};
    return p;
}

double Area(const TPlanAreas& areas, const std::u16string& name)
{
    for (const TRoomInfo& r : areas.Rooms)
        if (r.Name == name)
            return r.Area;
    return -1;
}

class ProposalTest : public ::testing::Test
{
protected:
    std::vector<TWallLine*> Walls() const
    {
        std::vector<TWallLine*> walls;
        for (int i = 0; i < g.Objects().Count(); ++i)
            if (auto* w = dynamic_cast<TWallLine*>(g.Objects().Items(i)))
                walls.push_back(w);
        return walls;
    }
    std::vector<TGraphNode*> Openings() const
    {
        std::vector<TGraphNode*> nodes;
        for (int i = 0; i < g.Objects().Count(); ++i)
            if (OpeningKindOf(g.Objects().Items(i)) != TOpeningKind::okNone)
                nodes.push_back(static_cast<TGraphNode*>(g.Objects().Items(i)));
        return nodes;
    }

    // The plan's document sets the graph up as the window has it (elements smaller than the
    // engine's default minimum, such as a window 12 units deep).
    TGraphControl g;
    TPlanDocument doc{g, DESIGNER_FOLDER};
    const TOpeningLibrary& library = doc.Openings();
};

TEST_F(ProposalTest, ATwoRoomFlatCloses)
{
    const auto added = ApplyProposal(g, TwoRoomFlat(), library);
    EXPECT_EQ(added.size(), static_cast<size_t>(g.Objects().Count()));
    const TPlanAreas areas = MeasurePlan(g);
    ASSERT_EQ(areas.Rooms.size(), 2u);
    EXPECT_TRUE(areas.Problems.empty());
    // Inside the walls: 191 x 238 units on either side (x 6..197 and 203..394)
    // once the outer walls are made level and upright and the partition runs from wall to wall.
    EXPECT_NEAR(Area(areas, u"卧室"), 191 * 238 * 0.0004, 0.01);
    EXPECT_NEAR(Area(areas, u"客厅"), 191 * 238 * 0.0004, 0.01);
    // The four outer walls are one closed line; the partition ends on its centre lines.
    const auto walls = Walls();
    ASSERT_EQ(walls.size(), 2u);
    for (TWallLine* w : walls) {
        const TPoints& pts = w->Polyline();
        if (pts.size() == 2) {
            EXPECT_EQ(w->Pen().Width(), 6);
            EXPECT_EQ(pts.front().X, pts.back().X) << "the partition is upright";
            EXPECT_EQ(std::min(pts.front().Y, pts.back().Y), 100);
            EXPECT_EQ(std::max(pts.front().Y, pts.back().Y), 350);
        } else {
            EXPECT_EQ(w->Pen().Width(), 12);
            ASSERT_EQ(pts.size(), 5u);
            EXPECT_EQ(pts.front(), pts.back());
            for (size_t k = 1; k < pts.size(); ++k)
                EXPECT_TRUE(pts[k].X == pts[k - 1].X || pts[k].Y == pts[k - 1].Y) << "corner " << k;
        }
    }
}

TEST_F(ProposalTest, ADrawingLaidAskewKeepsItsRoomsSquare)
{
    // The flat of a scan laid 1.3 degrees askew: every wall is within the degree and a half that
    // makes a wall level or upright. Made so one by one, they would leave the drawing (an 8 m wall's
    // end moves by 9 units) and, in a plan with partitions meeting from both sides, the rooms would
    // change shape. Squared to the drawing's own direction they stay on it.
    const double turn = 1.3, a = turn * std::numbers::pi / 180;
    const TPlanPointF centre = At(200, 125);
    const auto turned = [&](TPlanPointF p) {
        const double x = p.X - centre.X, y = p.Y - centre.Y;
        return TPlanPointF{centre.X + x * std::cos(a) - y * std::sin(a),
                           centre.Y + x * std::sin(a) + y * std::cos(a)};
    };
    TPlanProposal flat = TwoRoomFlat();
    for (TProposedWall& w : flat.Walls) {
        w.A = turned(w.A);
        w.B = turned(w.B);
    }
    for (TProposedText& t : flat.Texts)
        t.At = turned(t.At);
    flat.Angle = turn;
    ApplyProposal(g, flat, library);
    const TPlanAreas areas = MeasurePlan(g);
    ASSERT_EQ(areas.Rooms.size(), 2u);
    EXPECT_NEAR(Area(areas, u"卧室"), 191 * 238 * 0.0004, 0.05);
    EXPECT_NEAR(Area(areas, u"客厅"), 191 * 238 * 0.0004, 0.05);
    for (TWallLine* w : Walls()) {
        const TPoints& pts = w->Polyline();
        for (size_t k = 1; k < pts.size(); ++k) {
            const double deg =
                std::atan2(pts[k].Y - pts[k - 1].Y, pts[k].X - pts[k - 1].X) * 180 / std::numbers::pi;
            const double off = std::remainder(deg - turn, 90.0);
            EXPECT_LT(std::abs(off), 0.3) << "a wall at " << deg << " degrees";
        }
    }
}

TEST_F(ProposalTest, DoorsSitOnTheSideAndHingeAsked)
{
    // The partition runs down (angle 90): side +1 is to its left (x < 200), hinge +1 at its lower jamb.
    const struct
    {
        int Side, Hinge;
    } cases[] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.Side << " hinge " << c.Hinge);
        TGraphControl graph;
        TPlanDocument plan(graph, DESIGNER_FOLDER);
        TPlanProposal p = TwoRoomFlat();
        p.Openings = {{TProposedOpeningKind::pkDoor, At(200.5, 120), 45, 90, c.Side, c.Hinge, 0.7}};
        ApplyProposal(graph, p, library);
        TGraphNode* door = nullptr;
        for (int i = 0; i < graph.Objects().Count(); ++i)
            if (OpeningKindOf(graph.Objects().Items(i)) == TOpeningKind::okSwing)
                door = static_cast<TGraphNode*>(graph.Objects().Items(i));
        ASSERT_NE(door, nullptr);
        EXPECT_TRUE(SeatOf(graph, *door, library));
        const TRect b = door->BoundsRect();
        const double cx = (b.Left + b.Right) / 2.0, cy = (b.Top + b.Bottom) / 2.0;
        EXPECT_EQ(cx < 300 ? 1 : -1, c.Side) << b.Left << ".." << b.Right;
        // The leaf is the long row of dark pixels across the wall.
        const auto* bitmap = dynamic_cast<const TBitmap*>(door->Background().Graphic());
        ASSERT_NE(bitmap, nullptr);
        int bestRow = 0, bestCount = -1;
        for (int y = 0; y < bitmap->Height(); ++y) {
            int count = 0;
            for (int x = 0; x < bitmap->Width(); ++x)
                count += (bitmap->Pixel(x, y) & 0xFF) < 128;
            if (count > bestCount) {
                bestCount = count;
                bestRow = y;
            }
        }
        EXPECT_EQ(b.Top + bestRow > cy ? 1 : -1, c.Hinge) << "leaf at row " << bestRow;
        // The rooms stay two across the door.
        EXPECT_EQ(MeasurePlan(graph).Rooms.size(), 2u);
    }
}

TEST_F(ProposalTest, WindowsTakeTheNearestLibraryWidthAndOpeningsOffWallsAreLeftOut)
{
    TPlanProposal p = TwoRoomFlat();
    p.Openings = {
        {TProposedOpeningKind::pkWindow, At(100, 0.5), 70, 0, 1, 1, 0.8},     // 平窗(大), 75 wide
        {TProposedOpeningKind::pkWindow, At(300, 250), 40, 180, 1, 1, 0.8},   // 平窗(小), 45 wide
        {TProposedOpeningKind::pkSlidingDoor, At(400, 125), 88, 90, 1, 1, 1}, // 拉门(大)
        {TProposedOpeningKind::pkDoor, At(100, 125), 45, 0, 1, 1, 0.5},       // mid-room: no wall
        {TProposedOpeningKind::pkWindow, At(200, 120), 45, 0, 1, 1, 0.5},     // across the partition
    };
    ApplyProposal(g, p, library);
    const auto openings = Openings();
    ASSERT_EQ(openings.size(), 3u);
    const std::u16string hints[] = {u"平窗(大)", u"平窗(小)", u"拉门(大)"};
    for (size_t i = 0; i < openings.size(); ++i) {
        EXPECT_EQ(openings[i]->Hint(), hints[i]);
        const TRect b = openings[i]->BoundsRect();
        EXPECT_TRUE(SeatOf(g, *openings[i], library))
            << i << " at " << b.Left << "," << b.Top << " - " << b.Right << "," << b.Bottom;
    }
    EXPECT_EQ(MeasurePlan(g).Rooms.size(), 2u);
}

TEST_F(ProposalTest, DegenerateWallsAreLeftOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TPlanProposal p;
    p.Walls = {W(10, 10, 10.4, 10.2, 8), W(nan, 0, 100, 0, 8), W(0, 0, 100, 0, nan), W(0, 50, 100, 50, 8)};
    p.Texts = {{u"", {50, 20}, 1}, {u"卧室", {nan, 20}, 1}};
    const auto added = ApplyProposal(g, p, library);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(static_cast<TWallLine*>(added[0])->Polyline(), (TPoints{{100, 150}, {200, 150}}));
}

// A partition that runs a little past the partition it crosses, to its door: joining its end onto
// the crossed line would widen the doorway. (An end that stops within the crossed wall still goes
// onto its line.)
TEST_F(ProposalTest, AnEndPastACrossedWallKeepsItsPlace)
{
    TPlanProposal p;
    p.Walls = {W(0, 0, 200, 0, 12),      W(200, 0, 200, 250, 12), W(0, 0, 0, 250, 12),
               W(0, 250, 200, 250, 12),  W(100, 80, 200, 80, 6),  W(100, 0, 100, 85, 6),
               W(100, 125, 100, 250, 6), W(150, 0, 150, 82, 6)};
    ApplyProposal(g, p, library);
    std::vector<TPoint> points;
    for (TWallLine* w : Walls())
        points.insert(points.end(), w->Polyline().begin(), w->Polyline().end());
    const auto has = [&](int x, int y) {
        return std::find(points.begin(), points.end(), TPoint{x + 100, y + 100}) != points.end();
    };
    EXPECT_TRUE(has(100, 85)) << "the partition's end past the crossing";
    EXPECT_TRUE(has(100, 125));
    EXPECT_TRUE(has(100, 80)) << "the crossed partition ends on the other's line";
    EXPECT_TRUE(has(150, 80)) << "an end within the crossed wall goes onto its line";
}

TEST(ProposalWithin, TakesWhatLiesInTheRectangle)
{
    TPlanProposal p;
    p.Walls = {{{0, 0}, {100, 0}, 8, 1}, {{100, 0}, {100, 300}, 8, 1}};
    p.Openings = {{TProposedOpeningKind::pkDoor, {100, 250}, 45, 90, 1, 1, 1}};
    p.Texts = {{u"卧室", {50, 50}, 1}};
    const struct
    {
        const char* What;
        TPlanPointF A, B;
        size_t Walls, Openings, Texts;
    } cases[] = {
        {"all", {-10, -10}, {110, 310}, 2, 1, 1},
        {"corners given the other way round", {110, 310}, {-10, -10}, 2, 1, 1},
        {"edges count as in", {0, 0}, {100, 300}, 2, 1, 1},
        {"one end out leaves the wall", {-10, -10}, {110, 200}, 1, 0, 1},
        {"nothing", {500, 500}, {600, 600}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const TPlanProposal part = ProposalWithin(p, c.A, c.B);
        EXPECT_EQ(part.Walls.size(), c.Walls) << c.What;
        EXPECT_EQ(part.Openings.size(), c.Openings) << c.What;
        EXPECT_EQ(part.Texts.size(), c.Texts) << c.What;
    }
}

} // namespace
