// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/region.h"

namespace {

// Asks ContainsPoint about each listed point and tags any failure with the shape's name and the
// point, so one wrong entry in a long list can be found.
void ExpectPixels(const TRegion& r, std::initializer_list<std::pair<TPoint, bool>> pixels, const char* name)
{
    for (const auto& [p, inside] : pixels)
        EXPECT_EQ(r.ContainsPoint(p), inside) << name << " at (" << p.X << ", " << p.Y << ")";
}

// Adds up width times height over Rects(); this counts each pixel once only when the rectangles do
// not overlap, which the union test relies on.
int Area(const TRegion& r)
{
    int area = 0;
    for (const TRect& q : r.Rects())
        area += q.Width() * q.Height();
    return area;
}

// Starts from a default TXForm, which the identity case shows leaves points unchanged, and sets
// only the two scales and the shift, so no shear or turn comes in.
TXForm ScaleShift(float sx, float sy, float dx, float dy)
{
    TXForm xf;
    xf.eM11 = sx;
    xf.eM22 = sy;
    xf.eDx = dx;
    xf.eDy = dy;
    return xf;
}

} // namespace

// FromRect keeps its corners' half-open span, so {0, 0, 10, 5} holds columns 0 to 9 and rows 0 to
// 4: ten by five, 50 pixels, with column 10 and row 5 outside.
TEST(Region, RectangleKeepsRightAndBottomEdgesOutside)
{
    const TRegion r = TRegion::FromRect({0, 0, 10, 5});
    ExpectPixels(r, {{{0, 0}, true}, {{9, 4}, true}, {{10, 4}, false}, {{9, 5}, false}, {{-1, 0}, false}},
                 "rect");
    EXPECT_EQ(r.BoundingBox(), (TRect{0, 0, 10, 5}));
    EXPECT_EQ(Area(r), 50);
    // Corners given in either order are normalized first, so {10, 5, 0, 0} builds the same region
    // as {0, 0, 10, 5}.
    EXPECT_EQ(TRegion::FromRect({10, 5, 0, 0}), r) << "inverted corners give the same rectangle";
    // A rectangle of zero width (Left and Right both 3) holds no pixel, so it gives an empty
    // region rather than a degenerate one.
    EXPECT_TRUE(TRegion::FromRect({3, 3, 3, 9}).IsEmpty());
    EXPECT_TRUE(TRegion().IsEmpty());
    // An empty region reports the default TRect as its bounding box and has no rectangles at all.
    EXPECT_EQ(TRegion().BoundingBox(), TRect{});
    EXPECT_TRUE(TRegion().Rects().empty());
}

TEST(Region, PolygonFillModesDifferInsideAStar)
{
    // A five-pointed star drawn in one stroke: its inner pentagon is wound twice.
    const TPoints star{{20, 0}, {32, 36}, {1, 14}, {39, 14}, {8, 36}};
    // Point (20, 20) lies in the inner pentagon: alternate mode leaves it out, winding mode fills
    // it, and both agree on the star's points.
    const TRegion alternate = TRegion::FromPolygon(star, TPolyFillMode::pfAlternate);
    const TRegion winding = TRegion::FromPolygon(star, TPolyFillMode::pfWinding);
    ExpectPixels(alternate, {{{20, 20}, false}, {{20, 25}, false}, {{20, 6}, true}, {{5, 15}, true}},
                 "alternate");
    ExpectPixels(winding, {{{20, 20}, true}, {{20, 25}, true}, {{20, 6}, true}, {{5, 15}, true}}, "winding");
    // Winding fill holds every pixel of alternate fill, so their intersection is exactly the
    // alternate region, and its area is strictly larger because it adds the pentagon.
    EXPECT_EQ(winding.Intersected(alternate), alternate);
    EXPECT_GT(Area(winding), Area(alternate));

    const TPoints square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(TRegion::FromPolygon(square, TPolyFillMode::pfAlternate), TRegion::FromRect({0, 0, 10, 10}))
        << "a polygon leaves its right and bottom edges outside too";
    // Two points enclose no area, so even winding fill gives an empty region.
    EXPECT_TRUE(TRegion::FromPolygon(TPoints{{0, 0}, {5, 5}}, TPolyFillMode::pfWinding).IsEmpty());
}

TEST(Region, EllipseIsSymmetricInsideItsRectangle)
{
    // Pixels count by their centres: the ends of both axes are in, while the box's corners and its
    // right column and bottom row are out.
    const TRegion e = TRegion::FromEllipse({0, 0, 100, 50});
    EXPECT_EQ(e.BoundingBox(), (TRect{0, 0, 100, 50}));
    ExpectPixels(e,
                 {{{50, 25}, true},
                  {{0, 25}, true},
                  {{99, 25}, true},
                  {{100, 25}, false},
                  {{50, 0}, true},
                  {{49, 49}, true},
                  {{50, 50}, false},
                  {{0, 0}, false},
                  {{99, 49}, false},
                  {{14, 7}, true}, // (0.5 + 14 - 50)^2 / 50^2 + (7.5 - 25)^2 / 25^2 = 0.995
                  {{13, 7}, false}},
                 "ellipse");
    // Mirrored pixel for pixel: x <-> 99 - x, y <-> 49 - y.
    for (int y = 0; y < 50; y += 3)
        for (int x = 0; x < 100; x += 3)
            ASSERT_EQ(e.ContainsPoint({x, y}), e.ContainsPoint({99 - x, 49 - y})) << x << "," << y;
    // Inverted corners are normalized here too, and a zero-width box gives an empty ellipse.
    EXPECT_EQ(TRegion::FromEllipse({100, 50, 0, 0}), e);
    EXPECT_TRUE(TRegion::FromEllipse({0, 0, 0, 50}).IsEmpty());
}

TEST(Region, RoundRectangleCutsOnlyItsCorners)
{
    // With 20 by 20 corners only pixels near the four corners are cut: (1, 1) is out, (5, 5) and
    // the middles of all four sides are in.
    const TRegion r = TRegion::FromRoundRect({0, 0, 100, 50}, 20, 20);
    EXPECT_EQ(r.BoundingBox(), (TRect{0, 0, 100, 50}));
    ExpectPixels(r,
                 {{{0, 0}, false},
                  {{1, 1}, false},
                  {{5, 5}, true},
                  {{99, 49}, false},
                  {{94, 44}, true},
                  {{50, 0}, true},
                  {{0, 25}, true},
                  {{99, 25}, true},
                  {{100, 25}, false},
                  {{50, 50}, false}},
                 "round rect");
    // Zero-sized corners cut nothing, so the region equals the plain rectangle.
    EXPECT_EQ(TRegion::FromRoundRect({0, 0, 100, 50}, 0, 0), TRegion::FromRect({0, 0, 100, 50}));
    EXPECT_EQ(TRegion::FromRoundRect({0, 0, 100, 50}, 500, 500), TRegion::FromEllipse({0, 0, 100, 50}))
        << "corners larger than the rectangle make an ellipse";
}

TEST(Region, OffsetAndRectangleTests)
{
    TRegion r = TRegion::FromRect({0, 0, 10, 10});
    // Offset moves every pixel by (5, -3), so {0, 0, 10, 10} becomes {5, -3, 15, 7}, and column 15
    // stays outside.
    r.Offset(5, -3);
    EXPECT_EQ(r.BoundingBox(), (TRect{5, -3, 15, 7}));
    ExpectPixels(r, {{{5, -3}, true}, {{4, -3}, false}, {{14, 6}, true}, {{15, 6}, false}}, "offset");

    // Each case pairs a rectangle with whether it shares a pixel with the moved region; sharing
    // only an edge counts as no intersection, because right and bottom edges are outside.
    struct Case
    {
        const char* name;
        TRect rect;
        bool intersects;
    } cases[] = {
        {"inside", {7, 0, 8, 1}, true},
        {"overlapping the corner", {14, 6, 30, 30}, true},
        {"touching the right edge", {15, -3, 20, 7}, false},
        {"touching the bottom edge", {5, 7, 15, 9}, false},
        {"touching the left edge from outside", {0, 0, 5, 5}, false},
        {"inverted overlapping", {30, 30, 14, 6}, true},
        {"empty", {8, 0, 8, 5}, false},
    };
    // Rectangles given inverted are normalized before testing, and an empty rectangle never
    // intersects.
    for (const auto& c : cases)
        EXPECT_EQ(r.IntersectsRect(c.rect), c.intersects) << c.name;
}

TEST(Region, UnionIsSplitIntoDisjointRectangles)
{
    const TRegion a = TRegion::FromRect({0, 0, 10, 10});
    const TRegion b = TRegion::FromRect({5, 5, 15, 15});
    const TRegion u = a.United(b);
    // Two 10 by 10 squares overlapping in a 5 by 5 corner cover 100 + 100 - 25 = 175 pixels, so
    // the union's rectangles must not overlap.
    EXPECT_EQ(Area(u), 100 + 100 - 25);
    // FromRects accepts overlapping input and gives the same region as United, and feeding a
    // region's own Rects back rebuilds it unchanged.
    EXPECT_EQ(u, TRegion::FromRects({{0, 0, 10, 10}, {5, 5, 15, 15}}));
    EXPECT_EQ(TRegion::FromRects(u.Rects()), u);
    EXPECT_EQ(a.Intersected(b), TRegion::FromRect({5, 5, 10, 10}));
    EXPECT_EQ(u.BoundingBox(), (TRect{0, 0, 15, 15}));
}

TEST(Region, TransformedPassesEachRectangleThroughTheTransform)
{
    const TRegion two = TRegion::FromRects({{0, 0, 10, 5}, {20, 0, 30, 5}});
    struct Case
    {
        const char* name;
        TXForm xf;
        TRegion expected;
    } cases[] = {
        {"identity", TXForm{}, two},
        {"scale and shift", ScaleShift(2, 3, 5, -1), TRegion::FromRects({{5, -1, 25, 14}, {45, -1, 65, 14}})},
        {"mirror", ScaleShift(-1, 1, 0, 0), TRegion::FromRects({{-10, 0, 0, 5}, {-30, 0, -20, 5}})},
        {"halves round to even", ScaleShift(0.5f, 0.5f, 0, 0),
         TRegion::FromRects({{0, 0, 5, 2}, {10, 0, 15, 2}})},
        {"quarter turn", TXForm{0, 1, -1, 0, 0, 0}, TRegion::FromRects({{-5, 0, 0, 10}, {-5, 20, 0, 30}})},
        {"squeezed flat", ScaleShift(1, 0, 0, 0), TRegion()},
    };
    for (const auto& c : cases) {
        const auto t = two.Transformed(c.xf);
        ASSERT_TRUE(t.has_value()) << c.name;
        EXPECT_EQ(*t, c.expected) << c.name;
    }

    // Sheared, each rectangle becomes a parallelogram and is replaced by its bounding rectangle.
    const TRegion e = TRegion::FromEllipse({0, 0, 40, 20});
    std::vector<TRect> bounds;
    for (const TRect& q : e.Rects())
        bounds.push_back({q.Left + q.Top, q.Top, q.Right + q.Bottom, q.Bottom});
    const auto sheared = e.Transformed(TXForm{1, 0, 1, 1, 0, 0});
    ASSERT_TRUE(sheared.has_value());
    EXPECT_EQ(*sheared, TRegion::FromRects(bounds));
    EXPECT_GT(Area(*sheared), Area(e));

    // Only an empty starting region gives no result at all, unlike the flattened case above, which
    // gives an empty region.
    EXPECT_FALSE(TRegion().Transformed(ScaleShift(2, 2, 0, 0)).has_value());
}

TEST(Region, CopiesAreIndependentAndMovedFromRegionsAreEmpty)
{
    TRegion a = TRegion::FromRect({0, 0, 4, 4});
    // Offsetting the copy b leaves a where it was, so copies share no storage.
    TRegion b = a;
    b.Offset(10, 0);
    EXPECT_EQ(a.BoundingBox(), (TRect{0, 0, 4, 4}));

    TRegion c = std::move(a);
    EXPECT_EQ(c.BoundingBox(), (TRect{0, 0, 4, 4}));
    EXPECT_TRUE(a.IsEmpty()); // NOLINT(bugprone-use-after-move): moved-from regions stay usable
    EXPECT_FALSE(a.ContainsPoint({0, 0}));
    // An empty moved-from region can still be offset and assigned to.
    a.Offset(1, 1);
    a = b;
    EXPECT_EQ(a, b);

    TRegion d;
    d = std::move(c);
    EXPECT_TRUE(d.ContainsPoint({3, 3}));
    // Once c has been moved from, it compares equal to a default region.
    EXPECT_EQ(TRegion(c), TRegion());
}
