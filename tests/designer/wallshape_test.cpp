// Walls drawn as bodies: the geometry (square ends, mitred corners, T-junctions, cut gaps).
#include <gtest/gtest.h>

#include <cmath>

#include "designer/plan/wallshape.h"

namespace {

// Whether a point lies inside a convex piece (on its edge counts).
bool Inside(const TWallPiece& piece, double x, double y)
{
    int sign = 0;
    for (size_t i = 0; i < piece.size(); ++i) {
        const TWallPointF a = piece[i], b = piece[(i + 1) % piece.size()];
        const double cross = (b.X - a.X) * (y - a.Y) - (b.Y - a.Y) * (x - a.X);
        if (std::abs(cross) < 1e-9)
            continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return true;
}

bool Covered(const std::vector<TWallPiece>& pieces, TWallPointF p)
{
    for (const TWallPiece& piece : pieces)
        if (Inside(piece, p.X, p.Y))
            return true;
    return false;
}

struct TShapeCase
{
    const char* What;
    std::vector<TPoints> Walls; // each drawn as its own wall
    double Width;
    std::vector<TWallGap> Gaps; // of the first wall
    std::vector<TWallPointF> In, Out;
};

TEST(WallShape, BodiesCoverTheirWallsSquareEndedMitredAndCut)
{
    const double r = std::sqrt(0.5);
    const TShapeCase cases[] = {
        {"a level wall: square ends carried on by half the width",
         {{{0, 0}, {100, 0}}},
         8,
         {},
         {{-3.9, -3.9}, {103.9, 3.9}, {50, 3.9}},
         {{-4.1, 0}, {104.1, 0}, {50, 4.1}}},
        {"two walls meeting at a corner fill its outer corner (no notch)",
         {{{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}},
         8,
         {},
         {{103.9, -3.9}, {96.1, 103.9}},
         {{104.1, -3.9}, {103.9, -4.1}, {100, 104.1}}},
        {"a corner inside one polyline is mitred",
         {{{0, 0}, {100, 0}, {100, 100}}},
         8,
         {},
         {{103.9, -3.9}, {100, 103.9}},
         {{104.1, -3.9}, {103.9, -4.1}}},
        {"a T: the stem ends on the other wall's face, no stub through it",
         {{{0, 0}, {200, 0}}, {{100, 0}, {100, 100}}},
         8,
         {},
         {{100, -3.9}, {96.1, 50}},
         {{100, -4.1}, {95.9, 50}}},
        {"a straight joint inside a polyline: one even band",
         {{{0, 0}, {50, 0}, {100, 0}}},
         4,
         {},
         {{50, 1.9}, {50, -1.9}, {101.9, 0}},
         {{50, 2.1}, {50, -2.1}, {102.1, 0}}},
        {"a slanted wall's square end",
         {{{0, 0}, {100, 100}}},
         8,
         {},
         {{-5.5, 0}, {0, -5.5}, {105.5, 100}},
         {{-5.8, 0}, {-3, -3}, {103, 103}}},
        {"a 45-degree corner is mitred out to its point",
         {{{0, 0}, {100, 0}, {200, 100}}},
         8,
         {},
         {{101.5, -3.9}, {101.6, -3.95}},
         {{102, -4.1}, {101.8, -3.9}}},
        {"a thin wall's corner", {{{0, 0}, {100, 0}, {100, 100}}}, 4, {}, {{101.9, -1.9}}, {{102.1, -1.9}}},
        {"a thick wall's corner", {{{0, 0}, {100, 0}, {100, 100}}}, 12, {}, {{105.9, -5.9}}, {{106.1, -5.9}}},
        {"a corner sharper than the mitre limit is bevelled",
         {{{0, 0}, {100, 0}, {0, 10}}},
         8,
         {},
         {{100, -3.9}},
         {{110, 0}, {104.5, -1}}},
        {"a closed room is mitred where it closes",
         {{{0, 0}, {100, 0}, {100, 80}, {0, 80}, {0, 0}}},
         8,
         {},
         {{-3.9, -3.9}, {103.9, 83.9}},
         {{-4.1, 0}, {0, -4.1}}},
        {"a gap cuts the whole thickness, its ends square and not carried on",
         {{{0, 0}, {200, 0}}},
         8,
         {{0, 80, 120}},
         {{79.9, 3.9}, {120.1, -3.9}, {-3.9, 0}},
         {{80.1, 0}, {100, 3.9}, {100, -3.9}, {119.9, 0}}},
        {"a gap on an upright segment after a corner",
         {{{0, 0}, {100, 0}, {100, 200}}},
         8,
         {{1, 50, 95}},
         {{103.9, -3.9}, {100, 49.9}, {100, 95.1}},
         {{100, 50.1}, {103.9, 70}, {96.1, 94.9}}},
        {"a gap reaching a corner leaves no mitre in it",
         {{{0, 0}, {100, 0}, {100, 100}}},
         8,
         {{1, 0, 40}},
         {{99, -3.9}},
         {{103.9, -3.9}, {101, 20}}},
        {"a slanted wall's gap across its thickness",
         {{{0, 0}, {100, 100}}},
         8,
         {{0, 40 * std::sqrt(2.0), 60 * std::sqrt(2.0)}},
         {{30, 30}, {70, 70}},
         {{50, 50}, {50 - 3.9 * r, 50 + 3.9 * r}, {50 + 3.9 * r, 50 - 3.9 * r}}},
    };
    for (const TShapeCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<TWallPiece> pieces;
        for (size_t i = 0; i < c.Walls.size(); ++i) {
            const auto wall = WallShape(c.Walls[i], c.Width, i == 0 ? c.Gaps : std::vector<TWallGap>{});
            pieces.insert(pieces.end(), wall.begin(), wall.end());
        }
        for (const TWallPointF& p : c.In)
            EXPECT_TRUE(Covered(pieces, p)) << p.X << ", " << p.Y;
        for (const TWallPointF& p : c.Out)
            EXPECT_FALSE(Covered(pieces, p)) << p.X << ", " << p.Y;
    }
}

TEST(WallShape, HairlinesBreakAtGapsAndTheBoundsHoldTheBody)
{
    const TPoints l{{0, 0}, {100, 0}, {100, 100}};
    const auto runs = WallRuns(l, {{0, 20, 30}, {1, 70, 100}});
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (std::vector<TWallPointF>{{0, 0}, {20, 0}}));
    EXPECT_EQ(runs[1], (std::vector<TWallPointF>{{30, 0}, {100, 0}, {100, 70}}));
    EXPECT_EQ(WallRuns(l).size(), 1u);
    // Square ends of a slanted wall reach further than half the width round its points.
    const TRect b = WallShapeBounds({{0, 0}, {100, 100}}, 8);
    EXPECT_LE(b.Left, -6);
    EXPECT_LE(b.Top, -6);
    EXPECT_GE(b.Right, 106);
    EXPECT_GE(b.Bottom, 106);
}

} // namespace
