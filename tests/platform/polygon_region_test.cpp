// SPDX-License-Identifier: Apache-2.0
// Convex polygons larger than the scan converter handles well become regions band by band: the
// pixels whose centres lie inside (left edges in, right edges out), exact while the outline has few
// steps, and covered by a bounded number of bands when it is huge both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/region.h"

namespace {

__extension__ typedef __int128 TWide;

constexpr int kTall = 1 << 20;
constexpr int kHuge = (1 << 28) - 1;

// Whether the centre of pixel (x, y) lies inside the convex polygon, by the side of each edge it lies
// on, in doubled coordinates; a centre on an edge belongs to the polygon when the edge is a left one.
bool Inside(const TPoints& p, int x, int y)
{
    const size_t n = p.size();
    int turn = 0;
    for (size_t i = 0; i < n && turn == 0; ++i) {
        const TPoint a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
        const TWide cross = (TWide{b.X} - a.X) * (TWide{c.Y} - b.Y) - (TWide{b.Y} - a.Y) * (TWide{c.X} - b.X);
        turn = (cross > 0) - (cross < 0);
    }
    const TWide cx = 2 * TWide{x} + 1, cy = 2 * TWide{y} + 1;
    for (size_t i = 0; i < n; ++i) {
        const TPoint a = p[i], b = p[(i + 1) % n];
        const TWide side = turn * ((2 * (TWide{b.X} - a.X)) * (cy - 2 * TWide{a.Y}) -
                                   (2 * (TWide{b.Y} - a.Y)) * (cx - 2 * TWide{a.X}));
        const bool leftEdge = -(TWide{b.Y} - a.Y) * turn > 0;
        if (side < 0 || (side == 0 && !leftEdge))
            return false;
    }
    return true;
}

struct TShape
{
    const char* Name;
    TPoints Points;
};

// Each band's first and last rows run exactly from its left to its right column, the bands follow
// each other row after row, and the polygon's middle is inside.
void ExpectExact(const TShape& s, const TRegion& r)
{
    const std::vector<TRect> bands = r.Rects();
    ASSERT_FALSE(bands.empty()) << s.Name;
    for (size_t i = 0; i < bands.size(); ++i) {
        const TRect& q = bands[i];
        for (const int y : {q.Top, q.Bottom - 1}) {
            EXPECT_TRUE(Inside(s.Points, q.Left, y) && Inside(s.Points, q.Right - 1, y))
                << s.Name << " band " << i << " row " << y;
            EXPECT_FALSE(Inside(s.Points, q.Left - 1, y) || Inside(s.Points, q.Right, y))
                << s.Name << " band " << i << " row " << y;
        }
        if (i > 0) {
            EXPECT_EQ(bands[i - 1].Bottom, q.Top) << s.Name << " band " << i;
        }
    }
}

TPoint Middle(const TPoints& p)
{
    int64_t x = 0, y = 0;
    for (const TPoint& q : p) {
        x += q.X;
        y += q.Y;
    }
    return {static_cast<int>(x / static_cast<int64_t>(p.size())),
            static_cast<int>(y / static_cast<int64_t>(p.size()))};
}

// The node outlines of a plan, 2^20 and 2^28 - 1 units tall, and a caption turned by a few degrees:
// the scan converter loses the first ones altogether and gives the last a rectangle a row.
TEST(PolygonRegion, TallConvexPolygonsAreExactWithFewBands)
{
    const TShape shapes[] = {
        {"triangle", {{50, 0}, {100, kTall}, {0, kTall}}},
        {"rhombus", {{50, 0}, {100, kTall / 2}, {50, kTall}, {0, kTall / 2}}},
        {"pentagon", {{50, 0}, {100, kTall / 2}, {75, kTall}, {25, kTall}, {0, kTall / 2}}},
        {"hexagon", {{25, 0}, {75, 0}, {100, kTall / 2}, {75, kTall}, {25, kTall}, {0, kTall / 2}}},
        {"huge triangle, counter-clockwise", {{-60, -kHuge}, {-120, kHuge}, {0, kHuge}}},
        {"flat rhombus", {{0, 30}, {kHuge / 2, 0}, {kHuge, 30}, {kHuge / 2, 61}}},
        {"caption turned slightly", {{0, 0}, {40, 9000}, {0, 9001}, {-40, 1}}},
    };
    for (const auto& s : shapes) {
        const TRegion r = TRegion::FromPolygon(s.Points, TPolyFillMode::pfWinding);
        ExpectExact(s, r);
        EXPECT_TRUE(r.ContainsPoint(Middle(s.Points))) << s.Name;
        const TRect box = r.BoundingBox();
        EXPECT_LE(r.Rects().size(), 2u * std::min(box.Width(), box.Height()) + 8) << s.Name;
        EXPECT_EQ(r, TRegion::FromPolygon(s.Points, TPolyFillMode::pfAlternate)) << s.Name;
    }
}

// Huge both ways, a polygon has as many different rows as it is tall: its region keeps a bounded
// number of bands that hold every pixel inside.
TEST(PolygonRegion, PolygonsHugeBothWaysKeepBoundedBandsThatCoverThem)
{
    const TShape shapes[] = {
        {"caption turned by 45 degrees",
         {{0, 0}, {kHuge / 2, kHuge / 2}, {kHuge / 2 - 40, kHuge / 2 + 40}, {-40, 40}}},
        {"rhombus", {{0, -kHuge}, {kHuge, 0}, {0, kHuge}, {-kHuge, 0}}},
    };
    for (const auto& s : shapes) {
        const TRegion r = TRegion::FromPolygon(s.Points, TPolyFillMode::pfWinding);
        const std::vector<TRect> bands = r.Rects();
        EXPECT_LE(bands.size(), 4u * 4096 + 4) << s.Name;
        for (const TRect& q : bands) {
            for (const int y : {q.Top, q.Top + (q.Bottom - q.Top) / 2, q.Bottom - 1})
                EXPECT_FALSE(Inside(s.Points, q.Left - 1, y) || Inside(s.Points, q.Right, y))
                    << s.Name << " row " << y;
        }
        EXPECT_TRUE(r.ContainsPoint(Middle(s.Points))) << s.Name;
    }
}

// A polygon that turns both ways keeps to the scan converter: the notch stays out.
TEST(PolygonRegion, ConcavePolygonsKeepTheirNotches)
{
    const TPoints notch = {{0, 0}, {100, 0}, {100, 20000}, {50, 10000}, {0, 20000}};
    const TRegion r = TRegion::FromPolygon(notch, TPolyFillMode::pfWinding);
    EXPECT_TRUE(r.ContainsPoint({50, 5000}));
    EXPECT_FALSE(r.ContainsPoint({50, 15000}));
    EXPECT_TRUE(r.ContainsPoint({10, 15000}));
}

} // namespace
