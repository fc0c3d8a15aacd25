// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "diagram/geometry.h"
#include "platform/unicode.h"

namespace {

// Angles in these cases follow screen axes, with Y growing downwards: the direction from (0, 0) to
// (0, 5) is HalfPi.
constexpr double HalfPi = Pi / 2;
// Marker value put into out-parameters before a call, so a case can show that the callee left the
// parameter unchanged.
constexpr TPoint Untouched{-777, -777};

} // namespace

// gtest prints these in failure messages.
void PrintTo(const TPoint& p, std::ostream* os)
{
    *os << "(" << p.X << ", " << p.Y << ")";
}
void PrintTo(const TRect& r, std::ostream* os)
{
    *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

// Ties go to the even neighbour for both signs, other values go to the nearest integer, values
// beyond the int32_t range saturate to INT32_MAX or INT32_MIN, and NaN gives 0.
TEST(Geometry, RoundHalfEven)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double x;
        int32_t expected;
    } cases[] = {
        {0.5, 0},          {1.5, 2},    {2.5, 2},          {-0.5, 0},          {-1.5, -2}, {-2.5, -2},
        {2.4999999999, 2}, {-2.51, -3}, {1e10, INT32_MAX}, {-1e10, INT32_MIN}, {nan, 0},
    };
    // The input is streamed after each check so a failure names the value that went wrong.
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.x), c.expected) << c.x;
}

TEST(Geometry, PointRunsChangeInPlace)
{
    TPoints pts{{0, 0}, {5, 5}, {10, 1}};
    // Every point is shifted by (3, -4): for example (5, 5) becomes (8, 1).
    TranslatePoints(pts, 3, -4);
    EXPECT_EQ(pts, (TPoints{{3, -4}, {8, 1}, {13, -3}}));
    TranslatePoints(pts.data(), 0, 1, 1); // High 0: only the first point
    EXPECT_EQ(pts, (TPoints{{4, -3}, {8, 1}, {13, -3}}));

    // Every coordinate moves away from the reference by the full amount; equal ones stay.
    TPoints spread{{0, 0}, {5, 5}, {10, 10}, {5, 9}};
    // Each coordinate is compared with the reference separately: (5, 9) keeps X = 5 because it
    // equals the reference X, and its Y of 9 is above 5, so it becomes 12.
    SpreadPoints(spread, 2, 3, TPoint{5, 5});
    EXPECT_EQ(spread, (TPoints{{-2, -3}, {5, 5}, {12, 13}, {5, 12}}));
    // Negative amounts bring every point back here, because no point crossed the reference in the
    // first spread.
    SpreadPoints(spread, -2, -3, TPoint{5, 5});
    EXPECT_EQ(spread, (TPoints{{0, 0}, {5, 5}, {10, 10}, {5, 9}}));
}

TEST(Geometry, MeanPointAndBounds)
{
    EXPECT_EQ(MeanPoint(TPoints{{-1, 1}, {-2, 2}}), (TPoint{-1, 1})) << "truncates toward zero";
    EXPECT_EQ(MeanPoint(TPoints{{7, -7}}), (TPoint{7, -7}));
    // The sums (4, 6) are divided by the count 3, and 4 / 3 truncates to 1.
    EXPECT_EQ(MeanPoint(TPoints{{0, 0}, {1, 1}, {3, 5}}), (TPoint{1, 2}));

    // The bounds are the per-axis minimum and maximum. A single point gives a zero-size rectangle,
    // and an empty run gives NoAreaRect.
    EXPECT_EQ(PointsBounds(TPoints{{3, -1}, {-2, 4}, {0, 0}}), (TRect{-2, -1, 3, 4}));
    EXPECT_EQ(PointsBounds(TPoints{{3, 3}}), (TRect{3, 3, 3, 3}));
    EXPECT_EQ(PointsBounds(TPoints{}), NoAreaRect);
}

// The function returns the index and writes the point through the out-parameter. On a tie the
// first point in the run wins, and an empty run returns -1 without writing.
TEST(Geometry, ClosestPointIndex)
{
    struct Case
    {
        const char* name;
        TPoints pts;
        TPoint pt;
        int index;
        TPoint nearest;
    } cases[] = {
        {"nearest wins", {{0, 0}, {10, 0}, {4, 0}}, {5, 1}, 2, {4, 0}},
        {"tie keeps the earlier", {{0, 0}, {10, 0}}, {5, 0}, 0, {0, 0}},
        {"tie keeps the earlier, reversed", {{10, 0}, {0, 0}}, {5, 0}, 0, {10, 0}},
        {"empty run", {}, {5, 0}, -1, Untouched},
    };
    for (const auto& c : cases) {
        // The marker is reset for each case so the empty run's untouched out-parameter can be told
        // apart from a result.
        TPoint nearest = Untouched;
        EXPECT_EQ(ClosestPointIndex(c.pts, c.pt, nearest), c.index) << c.name;
        EXPECT_EQ(nearest, c.nearest) << c.name;
    }
}

TEST(Geometry, RectangleHelpers)
{
    // The range is inclusive at both ends and accepts its bounds in either order, so (9, 9, 1) and
    // (-3, 0, -5) are inside.
    EXPECT_TRUE(ValueBetween(1, 1, 9));
    EXPECT_TRUE(ValueBetween(9, 9, 1));
    EXPECT_TRUE(ValueBetween(-3, 0, -5));
    EXPECT_FALSE(ValueBetween(10, 1, 9));
    EXPECT_FALSE(ValueBetween(0, 9, 1));

    // SquareAround spreads the half-size on each side of the centre: 5 ± 2 and -5 ± 2.
    EXPECT_EQ(SquareAround({5, -5}, 2), (TRect{3, -7, 7, -3}));
    EXPECT_EQ(RectFromCorners({5, 1}, {2, 7}), (TRect{2, 1, 5, 7}));
    // (-3 + 0) / 2 truncates to -1, whereas flooring would give -2.
    EXPECT_EQ(RectMidpoint({-3, -3, 0, 0}), (TPoint{-1, -1})) << "halving truncates toward zero";
    EXPECT_EQ(RectMidpoint({0, 0, 3, 5}), (TPoint{1, 2}));

    // ExtendRect takes the per-side minimum or maximum. ClipRectTo takes the larger Left and Top
    // and the smaller Right and Bottom without reordering them, so disjoint rectangles give an
    // inverted result such as (20, 20, 10, 10). NoAreaRect leaves ExtendRect's other rectangle as
    // it is and itself survives clipping.
    struct Case
    {
        const char* name;
        TRect r, r2, extended, clipped;
    } cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, -5, 20, 5}, {0, -5, 20, 10}, {5, 0, 10, 5}},
        {"disjoint clip inverts", {0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 30, 30}, {20, 20, 10, 10}},
        {"inverted r2 takes part", {0, 0, 10, 10}, {-5, 20, 5, -20}, {-5, 0, 10, 10}, {0, 20, 5, -20}},
        {"from no area", NoAreaRect, {1, 2, 3, 4}, {1, 2, 3, 4}, NoAreaRect},
    };
    for (const auto& c : cases) {
        // r is restored before each operation so ClipRectTo starts from the original rectangle
        // rather than the extended one.
        TRect r = c.r;
        ExtendRect(r, c.r2);
        EXPECT_EQ(r, c.extended) << c.name;
        r = c.r;
        ClipRectTo(r, c.r2);
        EXPECT_EQ(r, c.clipped) << c.name;
    }

    // Edges are inclusive: a shared corner at (10, 10) counts, while a one-unit gap (10 to 11)
    // does not.
    EXPECT_TRUE(RectsTouch({0, 0, 10, 10}, {10, 10, 20, 20})) << "touching corners overlap";
    EXPECT_TRUE(RectsTouch({0, 0, 10, 10}, {2, 2, 3, 3}));
    EXPECT_FALSE(RectsTouch({0, 0, 10, 10}, {11, 0, 20, 10}));
    EXPECT_FALSE(RectsTouch({0, 11, 10, 20}, {0, 0, 10, 10}));
}

TEST(Geometry, AnglesAndDistances)
{
    // WrapAngle maps into [-Pi, Pi] keeping both ends: 3Pi gives Pi, -3Pi gives -Pi, and 2Pi gives
    // 0. All of these are compared exactly.
    EXPECT_EQ(WrapAngle(3 * Pi), Pi);
    EXPECT_EQ(WrapAngle(Pi), Pi);
    EXPECT_EQ(WrapAngle(-Pi), -Pi);
    EXPECT_EQ(WrapAngle(-3 * Pi), -Pi);
    EXPECT_EQ(WrapAngle(2 * Pi), 0);
    // -HalfPi - 4Pi cannot be wrapped without rounding, so only near equality is checked.
    EXPECT_DOUBLE_EQ(WrapAngle(-HalfPi - 4 * Pi), -HalfPi);

    struct Case
    {
        TPoint p1, p2;
        // The expected value is the atan2 of the Y offset over the X offset; coincident points
        // give 0.
        double angle;
    } cases[] = {
        {{0, 0}, {-5, 0}, Pi},
        {{0, 0}, {0, -5}, -HalfPi},
        {{0, 0}, {0, 5}, HalfPi},
        {{3, 3}, {3, 3}, 0},
        {{1, 1}, {9, 1}, 0},
        {{0, 0}, {3, 3}, std::atan2(3.0, 3.0)},
        // The offsets go through single precision: 2^24 + 1 becomes 2^24.
        {{0, 0}, {16777217, 1}, std::atan2(1.0, 16777216.0)},
        {{-16777217, 0}, {0, -1}, std::atan2(-1.0, 16777216.0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DirectionAngle(c.p1, c.p2), c.angle)
            << "(" << c.p1.X << "," << c.p1.Y << ")->(" << c.p2.X << "," << c.p2.Y << ")";

    // The distance is Euclidean: offsets (3, -4) give 5.
    EXPECT_EQ(PointDistance({1, 1}, {4, -3}), 5);
    EXPECT_EQ(PointDistance({0, 0}, {0, 0}), 0);
}

TEST(Geometry, PointBackAlong)
{
    struct Case
    {
        const char* name;
        // The point moves opposite to the direction given by this angle, and the angle is wrapped
        // first, so HalfPi - 2Pi acts as HalfPi.
        double angle;
        TPoint from;
        // The step is from minus distance times (cos, sin), rounded half to even. For example, at
        // 3Pi/4 from (100, 100), cos is about -0.707, so 100 + 7.07 gives 107, and sin is about
        // 0.707, so 100 - 7.07 gives 93. A negative distance steps forward.
        double distance;
        TPoint expected;
    } cases[] = {
        {"0", 0, {0, 0}, 10, {-10, 0}},
        {"pi/2", HalfPi, {0, 0}, 10, {0, -10}},
        {"-pi/2", -HalfPi, {0, 0}, 10, {0, 10}},
        {"pi", Pi, {0, 0}, 10, {10, 0}},
        {"-pi", -Pi, {0, 0}, 10, {10, 0}},
        {"pi/4", Pi / 4, {0, 0}, 10, {-7, -7}},
        {"3pi/4", 3 * Pi / 4, {100, 100}, 10, {107, 93}},
        {"vertical halves to even", HalfPi, {0, 0}, 2.5, {0, -2}},
        {"vertical halves to even, odd", -HalfPi, {0, 0}, 3.5, {0, 4}},
        {"horizontal halves to even", 0, {0, 0}, 2.5, {-2, 0}},
        // Along the slope a 3-4-5 step is exact: -4.5 goes to -4, where cos and sin would give -5.
        {"3-4-5 halves to even", DirectionAngle({0, 0}, {3, -4}), {0, 0}, 7.5, {-4, 6}},
        {"negative distance steps forward", 0, {5, 5}, -10, {15, 5}},
        {"wrapped vertical", HalfPi - 2 * Pi, {1, 1}, 4, {1, -3}},
    };
    // Vertical and horizontal halves show the half-to-even rounding: -2.5 gives -2 and 3.5 gives
    // 4.
    for (const auto& c : cases)
        EXPECT_EQ(PointBackAlong(c.angle, c.from, c.distance), c.expected) << c.name;
}

TEST(Geometry, RotateAndScalePointRuns)
{
    TPoints pts{{10, 0}, {0, 10}, {3, 4}};
    RotatePointsAbout(pts, {0, 0}, HalfPi);
    // Rotated by HalfPi, the point (3, 4) becomes (-4, 3).
    EXPECT_EQ(pts, (TPoints{{0, 10}, {-10, 0}, {-4, 3}})) << "a positive angle turns clockwise on screen";

    pts = {{15, 5}, {5, 5}};
    RotatePointsAbout(pts, {5, 5}, 3 * Pi); // wraps to a half turn
    EXPECT_EQ(pts, (TPoints{{-5, 5}, {5, 5}}));

    pts = {{7, 0}};
    RotatePointsAbout(pts, {0, 0}, Pi / 4);
    // 7 · cos(Pi / 4) is about 4.95, which rounds to 5 on both axes.
    EXPECT_EQ(pts, (TPoints{{5, 5}}));

    pts = {{10, 0}, {0, 0}, {-4, 3}, {3, 3}};
    // Each point's offset from the centre is multiplied by the factor; the centre itself stays.
    ScalePointsAbout(pts, {0, 0}, 2);
    EXPECT_EQ(pts, (TPoints{{20, 0}, {0, 0}, {-8, 6}, {6, 6}}));

    // Halves land on the even neighbour: 2.5 -> 2 on both sides of the origin.
    pts = {{5, 0}, {-5, 0}, {0, 5}, {0, -5}};
    ScalePointsAbout(pts, {0, 0}, 0.5);
    EXPECT_EQ(pts, (TPoints{{2, 0}, {-2, 0}, {0, 2}, {0, -2}}));

    pts = {{12, 12}, {2, 2}};
    // This is the pointer form with a high index of 0, as with TranslatePoints. The offset of (12,
    // 12) from (2, 2) is 10, times 3 is 30, so the point lands at (32, 32).
    ScalePointsAbout(pts.data(), 0, {2, 2}, 3);
    EXPECT_EQ(pts, (TPoints{{32, 32}, {2, 2}}));
}

TEST(Geometry, ClosestPointOnSegment)
{
    struct Case
    {
        const char* name;
        // Each case checks that the result for p lies between a and b: past b it stops at (9, 0),
        // before a it gives a, and a zero-length segment gives a.
        TPoint a, b, p, expected;
    } cases[] = {
        {"above a horizontal segment", {0, 0}, {10, 0}, {3, 5}, {3, 0}},
        {"diagonal", {0, 0}, {100, 100}, {0, 100}, {50, 50}},
        {"degenerate segment", {4, 4}, {4, 4}, {0, 0}, {4, 4}},
        // Bisection never quite reaches the far end: the last halving stops one short of it.
        {"beyond the end", {0, 0}, {10, 0}, {20, 0}, {9, 0}},
        {"before the start", {0, 0}, {10, 0}, {-20, 0}, {0, 0}},
        {"on the segment", {-8, 2}, {8, 2}, {-3, 2}, {-3, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClosestPointOnSegment(c.a, c.b, c.p), c.expected) << c.name;

    // SegmentDistance measures from p to the closest segment point: (3, 5) to (3, 0) is 5.
    EXPECT_EQ(SegmentDistance({0, 0}, {10, 0}, {3, 5}), 5);
    EXPECT_EQ(SegmentDistance({0, 0}, {100, 100}, {0, 100}), PointDistance({0, 100}, {50, 50}));
}

TEST(Geometry, CrossLines)
{
    struct Case
    {
        const char* name;
        TPoint p1;
        // Each line is a point plus an angle. HalfPi and -HalfPi are both vertical, so such lines
        // are parallel and no crossing is reported.
        double a1;
        TPoint p2;
        double a2;
        bool crosses;
        // On a miss the result must stay at the marker. In "horizontal and diagonal", y = 0 meets
        // y = x - 10 at (10, 0).
        TPoint expected;
    } cases[] = {
        {"both vertical", {0, 0}, HalfPi, {5, 0}, -HalfPi, false, Untouched},
        {"parallel horizontals", {0, 0}, 0, {0, 5}, 0, false, Untouched},
        {"parallel diagonals", {0, 0}, Pi / 4, {0, 5}, Pi / 4, false, Untouched},
        {"first vertical", {3, 0}, HalfPi, {0, 0}, Pi / 4, true, {3, 3}},
        {"second vertical", {0, 0}, Pi / 4, {3, 9}, -HalfPi, true, {3, 3}},
        {"horizontal and diagonal", {0, 0}, 0, {5, -5}, Pi / 4, true, {10, 0}},
        {"crossing diagonals", {0, 0}, Pi / 4, {10, 0}, 3 * Pi / 4, true, {5, 5}},
        // tan(pi) is not exactly 0, so a horizontal drawn leftwards is not parallel to one drawn
        // rightwards: they meet at the leftward line's own point.
        {"horizontal both ways", {0, 0}, 0, {100, 0}, Pi, true, {100, 0}},
    };
    for (const auto& c : cases) {
        // The marker is reset per case so a false return is also checked for not writing r.
        TPoint r = Untouched;
        EXPECT_EQ(CrossLines(c.p1, c.a1, c.p2, c.a2, r), c.crosses) << c.name;
        EXPECT_EQ(r, c.expected) << c.name;
    }
}

TEST(Geometry, LineCrossingsPolygonsAndRects)
{
    // c starts with a stray point to show that each call replaces the list rather than appending
    // to it.
    TPoints c{{1, 1}};
    const TPoints triangle{{0, 0}, {10, 0}, {0, 10}};
    // For the line y = 5, the side (0,0)-(10,0) is parallel and adds nothing, (10,0)-(0,10) gives
    // (5, 5), and the closing side (0,10)-(0,0) gives (0, 5).
    LineCrossingsPolygon({0, 5}, triangle, 0, c);
    EXPECT_EQ(c, (TPoints{{5, 5}, {0, 5}})) << "in side order; the parallel side yields nothing";
    LineCrossingsPolyline({0, 5}, triangle, 0, c);
    EXPECT_EQ(c, (TPoints{{5, 5}})) << "no closing side";
    LineCrossingsPolygon({0, 50}, triangle, 0, c);
    EXPECT_EQ(c, TPoints{}) << "a miss empties the list";

    struct Case
    {
        const char* name;
        TPoint linePt;
        double angle;
        // Crossings come in side order top, right, bottom, left, and a corner is reported by each
        // side that meets it. For the slope 1/2 through (0, 0), top gives (0, 0), right (100, 50),
        // bottom (100, 50) and left (0, 0).
        TPoints expected;
    } cases[] = {
        {"horizontal through the middle", {50, 25}, 0, {{100, 25}, {0, 25}}},
        {"vertical through the middle", {30, 0}, HalfPi, {{30, 0}, {30, 50}}},
        {"diagonal", {50, 25}, Pi / 4, {{25, 0}, {75, 50}}},
        {"through a corner, listed twice",
         {0, 0},
         std::atan2(1.0, 2.0),
         {{0, 0}, {100, 50}, {100, 50}, {0, 0}}},
        {"outside", {0, 60}, 0, {}},
    };
    for (const auto& k : cases) {
        // c is not cleared between cases, and each expected list still matches exactly because the
        // call replaces its contents.
        LineCrossingsRect(k.linePt, {0, 0, 100, 50}, k.angle, c);
        EXPECT_EQ(c, k.expected) << k.name;
    }
}

TEST(Geometry, LineCrossingsEllipse)
{
    struct Case
    {
        const char* name;
        TRect bounds;
        TPoint linePt;
        double angle;
        // Results are ordered by position, not by the line's direction: leftward Pi and rightward
        // 0 give the same pair, and -HalfPi still lists the upper point first.
        TPoints expected;
    } cases[] = {
        {"horizontal through the centre", {0, 0, 100, 50}, {50, 25}, 0, {{0, 25}, {100, 25}}},
        {"leftward is the same line", {0, 0, 100, 50}, {7, 25}, Pi, {{0, 25}, {100, 25}}},
        {"vertical, upper first", {0, 0, 100, 50}, {50, 99}, -HalfPi, {{50, 0}, {50, 50}}},
        {"vertical off centre", {0, 0, 100, 50}, {80, 0}, HalfPi, {{80, 5}, {80, 45}}},
        {"vertical tangent", {0, 0, 100, 50}, {0, 7}, HalfPi, {{0, 25}}},
        {"vertical miss", {0, 0, 100, 50}, {-1, 7}, HalfPi, {}},
        {"horizontal tangent", {0, 0, 100, 50}, {3, 0}, 0, {{50, 0}}},
        {"horizontal miss", {0, 0, 100, 50}, {3, -1}, 0, {}},
        {"diagonal of a circle", {0, 0, 100, 100}, {50, 50}, Pi / 4, {{15, 15}, {85, 85}}},
        {"odd size, centre between pixels", {0, 0, 5, 3}, {0, 1}, 0, {{0, 1}, {5, 1}}},
        {"empty bounds", {0, 0, 0, 50}, {0, 25}, 0, {}},
        {"inverted bounds", {100, 0, 0, 50}, {50, 25}, 0, {}},
    };
    for (const auto& k : cases) {
        // A stray starting point shows that misses, empty bounds and inverted bounds leave an
        // empty list.
        TPoints c{{1, 1}};
        LineCrossingsEllipse(k.linePt, k.bounds, k.angle, c);
        EXPECT_EQ(c, k.expected) << k.name;
    }
}

TEST(Geometry, LineCrossingsRoundRect)
{
    struct Case
    {
        const char* name;
        TPoint linePt;
        double angle;
        TPoints expected;
    } cases[] = {
        {"middles of the sides stay", {50, 25}, 0, {{100, 25}, {0, 25}}},
        // Top side crossing (5, 0) lies in the top-left corner zone and moves onto the corner arc;
        // the bottom one (55, 50) is mid-side.
        {"corner zone takes the arc", {10, 5}, Pi / 4, {{6, 1}, {55, 50}}},
        {"right corner takes the second arc crossing", {90, 5}, 3 * Pi / 4, {{94, 1}, {45, 50}}},
        // The vertical x = 0 only touches each corner ellipse: the rectangle's corners stay.
        {"tangent corner stays", {0, 20}, HalfPi, {{0, 0}, {0, 50}}},
        {"miss", {0, 60}, 0, {}},
    };
    for (const auto& k : cases) {
        TPoints c{{1, 1}};
        // Every case uses the rectangle (0, 0, 100, 50) with the corner arguments 20 and 20. Plain
        // side crossings come back in the same side order as LineCrossingsRect.
        LineCrossingsRoundRect(k.linePt, {0, 0, 100, 50}, 20, 20, k.angle, c);
        EXPECT_EQ(c, k.expected) << k.name;
    }
}

TEST(Geometry, TransformRegion)
{
    // An empty region yields no value rather than an empty transformed region.
    EXPECT_FALSE(TransformRegion(TRegion(), TXForm{}).has_value());
    TXForm xf;
    xf.eM11 = 2;
    xf.eM22 = 3;
    xf.eDx = 5;
    xf.eDy = -1;
    const auto r = TransformRegion(TRegion::FromRect({0, 0, 10, 5}), xf);
    ASSERT_TRUE(r.has_value());
    // Each point maps to (2x + 5, 3y - 1), so (0, 0, 10, 5) maps to (5, -1, 25, 14).
    EXPECT_EQ(r->BoundingBox(), (TRect{5, -1, 25, 14}));
}

// Text ----------------------------------------------------------------------------------------------

namespace {

// Every character is 10 wide and 16 high, so line widths are exact on any machine.
class TFixedMeasurer : public TTextMeasurer
{
public:
    // When false, HasGlyph denies U+2026, so FitTextToRect has to write three dots instead.
    bool HasEllipsis = true;
    int Measured = 0;

    TSize TextExtent(std::u16string_view text) override
    {
        ++Measured;
        // Width counts UTF-16 code units, so a Chinese character or a tab is as wide as a letter.
        return {static_cast<int32_t>(text.size()) * 10, 16};
    }
    // Every character other than U+2026 reports a glyph.
    bool HasGlyph(char16_t ch) override { return ch != u'\u2026' || HasEllipsis; }
};

// The output is converted to UTF-8, and CR, LF and tab are escaped, so a failure message shows
// where lines break.
std::string Show(const std::u16string& s)
{
    std::string out;
    for (char c : Utf16ToUtf8(s)) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

std::u16string WithoutSpacesAndBreaks(std::u16string_view s)
{
    // Tabs are kept, so the check also requires that wrapping never drops a tab.
    std::u16string out;
    for (char16_t c : s)
        if (c != u' ' && c != u'\r' && c != u'\n')
            out += c;
    return out;
}

} // namespace

TEST(Geometry, WrapTextToWidth)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        int width;
        // Breaks come out as CR LF. A CR LF or LF CR pair is one break, while CR CR or LF LF is
        // two. Spaces at a break and at either end are dropped, and a trailing break is kept
        // unless only spaces follow it.
        std::u16string expected;
    } cases[] = {
        {"fits", u"hello world", 200, u"hello world"},
        {"break at the space that does not fit", u"one two", 30, u"one\r\ntwo"},
        {"break after the space that fits", u"one two", 40, u"one\r\ntwo"},
        {"several spaces", u"one   two", 40, u"one\r\ntwo"},
        {"after a break character", u"one,two", 40, u"one,\r\ntwo"},
        {"after the last break character", u"a-b-cdef", 50, u"a-b-\r\ncdef"},
        {"cut word", u"abcdef", 30, u"abc\r\ndef"},
        {"cut word, three lines", u"abcdefgh", 30, u"abc\r\ndef\r\ngh"},
        {"chinese has no break characters", u"户型图设计器", 30, u"户型图\r\n设计器"},
        {"each character wider than the width", u"abc", 5, u"a\r\nb\r\nc"},
        {"leading and trailing spaces", u"   lead   ", 200, u"lead"},
        {"spaces after a break", u"ab\r\n  cd", 200, u"ab\r\ncd"},
        {"CR LF", u"a\r\nb", 200, u"a\r\nb"},
        {"LF CR is one break too", u"a\n\rb", 200, u"a\r\nb"},
        {"CR CR is two", u"a\r\rb", 200, u"a\r\n\r\nb"},
        {"LF LF is two", u"a\n\nb", 200, u"a\r\n\r\nb"},
        {"lone LF", u"a\nb", 200, u"a\r\nb"},
        {"final break keeps an empty line", u"ab\r\n", 200, u"ab\r\n"},
        {"final break then spaces", u"ab\r\n  ", 200, u"ab"},
        {"final double break", u"ab\r\r", 200, u"ab\r\n\r\n"},
        {"wrap then break", u"abc def\r\nx", 30, u"abc\r\ndef\r\nx"},
        {"tab starts the next line", u"ab\tcd", 20, u"ab\r\n\tc\r\nd"},
        {"tab breaks where it stands", u"a-b\tcd", 30, u"a-b\r\n\tcd"},
        {"empty", u"", 100, u""},
        {"only spaces", u"    ", 100, u""},
    };
    // One measurer serves every case, since nothing the cases rely on changes between them.
    TFixedMeasurer m;
    for (const auto& c : cases)
        EXPECT_EQ(Show(WrapTextToWidth(m, c.text, c.width)), Show(c.expected)) << c.name;
}

TEST(Geometry, WrapTextToWidthLosesOnlySpacesAndBreaks)
{
    const std::u16string texts[] = {
        u"The quick brown fox, jumps over the lazy dog. Again!",
        u"卧室 厨房/卫生间 (main) bedroom-2;  hall:ok\r\n\r\nx?y}z]",
        u"aaaaaaaaaaaaaaaaaaaaaaaaa bbbbbbbbbbb c",
    };
    TFixedMeasurer m;
    for (const auto& text : texts) {
        // Widths 0 and 5 are below one character's 10, so every line there must hold a single
        // character.
        for (int width : {0, 5, 10, 25, 40, 70, 130, 1000}) {
            const std::u16string wrapped = WrapTextToWidth(m, text, width);
            EXPECT_EQ(WithoutSpacesAndBreaks(wrapped), WithoutSpacesAndBreaks(text))
                << Show(text) << " @" << width;
            // Each line fits, unless it is a single character.
            size_t start = 0;
            // The test uses <= so the text after the last CR LF, even when empty, is checked as a
            // line. Stepping past the final line makes start exceed the size and ends the loop.
            while (start <= wrapped.size()) {
                size_t end = wrapped.find(u"\r\n", start);
                if (end == std::u16string::npos)
                    end = wrapped.size();
                // The length is in UTF-16 code units, matching the measurer's 10 per unit.
                const size_t len = end - start;
                EXPECT_TRUE(len <= 1 || static_cast<int>(len) * 10 <= width)
                    << Show(wrapped.substr(start, len)) << " @" << width;
                start = end + 2;
            }
        }
    }
}

TEST(Geometry, FitTextToRect)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        // Only the size matters: the offset rectangle gives the same result as the one at the
        // origin.
        TRect rect;
        bool hasEllipsis;
        // Whole lines of height 16 are kept while they fit the rectangle's height. If text
        // remains, the last kept line is cut until it plus the mark fits: for "abc def" at width
        // 30, "ab" plus U+2026 is 30.
        std::u16string expected;
    } cases[] = {
        {"everything fits", u"one two", {0, 0, 30, 32}, true, u"one\r\ntwo"},
        {"offset rectangle", u"one two", {100, 100, 130, 132}, true, u"one\r\ntwo"},
        {"lower than one line", u"one two", {0, 0, 100, 15}, true, u""},
        {"first line shortened to fit with the mark", u"abc def", {0, 0, 30, 20}, true, u"ab\u2026"},
        {"three dots without an ellipsis glyph", u"abc def", {0, 0, 50, 20}, false, u"ab..."},
        {"marked even when the line is narrow", u"a b", {0, 0, 20, 20}, true, u"a\u2026"},
        {"earlier lines kept whole", u"ab cd ef", {0, 0, 20, 40}, true, u"ab\r\nc\u2026"},
        {"mark alone when nothing else fits", u"abc def", {0, 0, 30, 20}, false, u"..."},
        // An empty line is as high as a space, so "b" no longer fits.
        {"empty line has height", u"a\r\n\r\nb", {0, 0, 100, 40}, true, u"a\u2026"},
        {"final line break is no line", u"ab\r\n", {0, 0, 100, 16}, true, u"ab\r\n"},
    };
    for (const auto& c : cases) {
        // A fresh measurer per case carries that case's HasEllipsis setting.
        TFixedMeasurer m;
        m.HasEllipsis = c.hasEllipsis;
        EXPECT_EQ(Show(FitTextToRect(m, c.text, c.rect)), Show(c.expected)) << c.name;
    }
}
