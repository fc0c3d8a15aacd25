// SPDX-License-Identifier: Apache-2.0
// Ellipses and round rectangles as regions and as drawn pixels: exact, and costing what their curves
// hold rather than their height, so a shape 2^28 units tall is as quick as a small one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/canvas.h"
#include "platform/region.h"

namespace {

__extension__ typedef __int128 TWide;

// The columns of row y whose pixel centres lie inside the box [L, R) x [T, B) with its corners cut by
// quarters of an a x b ellipse (a = R - L and b = B - T for an ellipse), both ends inside; Right < Left
// for none. Worked out in doubled integer coordinates, apart from the code under test.
struct TSpan
{
    int Left = 0, Right = -1;
    bool operator==(const TSpan&) const = default;
};

TSpan ExactSpan(const TRect& box, int a, int b, int y)
{
    if (y < box.Top || y >= box.Bottom)
        return {};
    const TWide py = 2 * TWide{y} + 1;
    // The corner ellipse's centre row, doubled, on the side of the box's middle row that y lies on.
    const TWide top = 2 * TWide{box.Top} + b, bottom = 2 * TWide{box.Bottom} - b;
    const TWide dy = py < top ? top - py : py > bottom ? py - bottom : 0;
    auto inside = [&](int x) {
        const TWide px = 2 * TWide{x} + 1;
        const TWide left = 2 * TWide{box.Left} + a, right = 2 * TWide{box.Right} - a;
        const TWide dx = px < left ? left - px : px > right ? px - right : 0;
        return dx * dx * b * b + dy * dy * a * a <= TWide{a} * a * b * b;
    };
    // The row's pixels inside form one run around the middle column: find its ends by bisection.
    const int mid = box.Left + (box.Right - box.Left) / 2;
    if (!inside(mid))
        return {};
    int lo = box.Left, hi = mid; // the first inside column lies in [lo, hi]
    while (lo < hi) {
        const int m = lo + (hi - lo) / 2;
        inside(m) ? hi = m : lo = m + 1;
    }
    TSpan s{lo, mid};
    lo = mid;
    hi = box.Right - 1; // the last inside column lies in [lo, hi]
    while (lo < hi) {
        const int m = lo + (hi - lo + 1) / 2;
        inside(m) ? lo = m : hi = m - 1;
    }
    s.Right = lo;
    return s;
}

TSpan RegionSpan(const TRegion& r, int y)
{
    const TRegion row = r.Intersected(TRegion::FromRect({INT32_MIN / 2, y, INT32_MAX / 2, y + 1}));
    if (row.IsEmpty())
        return {};
    const TRect b = row.BoundingBox();
    EXPECT_EQ(row.Rects().size(), 1u) << "row " << y << " is one run";
    return {b.Left, b.Right - 1};
}

struct TShape
{
    const char* name;
    TRect box;
    int a, b; // the corner ellipse; the box's own size for an ellipse
};

TRegion RegionOf(const TShape& s)
{
    if (s.a == s.box.Width() && s.b == s.box.Height())
        return TRegion::FromEllipse(s.box);
    return TRegion::FromRoundRect(s.box, s.a, s.b);
}

// Checks r against the exact shape with a few rows per band: each band's first and last rows, and
// that the bands follow each other row after row with different spans. Rows between a band's ends
// lie between them in width, so they match too.
void ExpectExact(const TShape& s, const TRegion& r)
{
    const std::vector<TRect> bands = r.Rects();
    ASSERT_FALSE(bands.empty()) << s.name;
    EXPECT_EQ(ExactSpan(s.box, s.a, s.b, bands.front().Top - 1), TSpan{}) << s.name;
    EXPECT_EQ(ExactSpan(s.box, s.a, s.b, bands.back().Bottom), TSpan{}) << s.name;
    for (size_t i = 0; i < bands.size(); ++i) {
        const TRect& q = bands[i];
        const TSpan span{q.Left, q.Right - 1};
        EXPECT_EQ(ExactSpan(s.box, s.a, s.b, q.Top), span)
            << s.name << " band " << i << " first row " << q.Top;
        EXPECT_EQ(ExactSpan(s.box, s.a, s.b, q.Bottom - 1), span) << s.name << " band " << i << " last row";
        if (i > 0) {
            EXPECT_EQ(bands[i - 1].Bottom, q.Top) << s.name << " band " << i;
            EXPECT_FALSE(bands[i - 1].Left == q.Left && bands[i - 1].Right == q.Right)
                << s.name << " band " << i;
        }
    }
}

constexpr int kTall = (1 << 28) - 1;

TEST(RoundedRegion, HoldsThePixelsWhoseCentresLieInside)
{
    const TShape shapes[] = {
        {"ellipse", {0, 0, 100, 50}, 100, 50},
        {"odd ellipse", {0, 0, 37, 23}, 37, 23},
        {"negative ellipse", {-61, -40, 20, 9}, 81, 49},
        {"one column", {5, 5, 6, 30}, 1, 25},
        {"one row", {5, 5, 30, 6}, 25, 1},
        {"tall thin ellipse", {0, 0, 7, 3001}, 7, 3001},
        {"round rectangle", {0, 0, 100, 50}, 20, 20},
        {"odd corners", {3, -7, 90, 64}, 19, 33},
        {"corners the box's width", {0, 0, 40, 200}, 40, 40},
        {"node of 60 x 30", {10, 10, 71, 41}, 15, 15},
        {"wide flat", {0, 0, 5000, 12}, 1250, 12},
    };
    for (const auto& s : shapes) {
        const TRegion r = RegionOf(s);
        ExpectExact(s, r);
        // Every row, for the sizes a plan usually has.
        if (s.box.Height() <= 200) {
            for (int y = s.box.Top - 1; y <= s.box.Bottom; ++y)
                ASSERT_EQ(RegionSpan(r, y), ExactSpan(s.box, s.a, s.b, y)) << s.name << " row " << y;
        }
    }
}

// A round-rectangle room 2^28 - 1 units tall (its corners a quarter of that) and a thin ellipse as tall
// have a few hundred bands, found without visiting their 2^28 rows.
TEST(RoundedRegion, TallThinShapesAreExactWithFewBands)
{
    const TShape shapes[] = {
        {"round rectangle", {0, 0, 101, kTall + 1}, 101, kTall / 4},
        {"ellipse", {-50, -kTall / 2, 51, kTall / 2}, 101, kTall - 1},
        {"flat round rectangle", {0, 0, kTall + 1, 61}, kTall / 4, 61},
    };
    for (const auto& s : shapes) {
        const TRegion r = RegionOf(s);
        EXPECT_EQ(r.BoundingBox(), s.box) << s.name;
        EXPECT_LE(r.Rects().size(), 2u * (std::min(s.box.Width(), s.box.Height()) + 4)) << s.name;
        ExpectExact(s, r);
    }
}

// Huge both ways, an ellipse has as many different rows as it is tall: its region keeps a bounded
// number of bands that cover the shape.
TEST(RoundedRegion, ShapesHugeBothWaysKeepBoundedBandsThatCoverThem)
{
    const TShape s{"ellipse", {0, 0, kTall, kTall}, kTall, kTall};
    const TRegion r = RegionOf(s);
    EXPECT_EQ(r.BoundingBox(), s.box);
    const std::vector<TRect> bands = r.Rects();
    EXPECT_LE(bands.size(), 2u * 4096 + 2);
    for (const TRect& q : bands) {
        for (int y : {q.Top, q.Top + (q.Bottom - q.Top) / 2, q.Bottom - 1}) {
            const TSpan exact = ExactSpan(s.box, s.a, s.b, y);
            EXPECT_LE(q.Left, exact.Left) << "row " << y;
            EXPECT_GE(q.Right - 1, exact.Right) << "row " << y;
        }
    }
}

// A white bitmap with a canvas on it.
class Surface
{
public:
    Surface(int w, int h) : fBitmap(w, h), fCanvas(CreateBitmapCanvas(fBitmap)) {}
    TCanvas& C() { return *fCanvas; }
    TColor At(int x, int y) const { return fBitmap.Pixel(x, y); }

private:
    TBitmap fBitmap;
    std::unique_ptr<TCanvas> fCanvas;
};

void DrawShapes(TCanvas& c, int penWidth, TPenStyle penStyle)
{
    c.Pen().SetColor(clBlack);
    c.Pen().SetWidth(penWidth);
    c.Pen().SetStyle(penStyle);
    c.Brush().SetColor(clRed);
    c.Ellipse({4, 6, 56, 214});
    c.Pen().SetColor(clBlue);
    c.Brush().SetColor(clLime);
    c.RoundRect({20, 30, 75, 190}, 40, 90);
}

// Only the rows that can show are built when drawing: whichever rows a bitmap or a clip lets through
// get the pixels the whole shape has there.
TEST(RoundedShapes, VisibleRowsDrawAsInTheWholeShape)
{
    for (const auto& [penWidth, penStyle] :
         {std::pair{1, TPenStyle::psSolid}, std::pair{5, TPenStyle::psSolid},
          std::pair{4, TPenStyle::psInsideFrame}}) {
        Surface whole(80, 220);
        DrawShapes(whole.C(), penWidth, penStyle);
        for (int top : {0, 3, 57, 100, 170}) {
            Surface part(80, 50);
            part.C().SetViewportOrg({0, -top});
            DrawShapes(part.C(), penWidth, penStyle);
            for (int y = 0; y < 50 && top + y < 220; ++y)
                for (int x = 0; x < 80; ++x)
                    ASSERT_EQ(part.At(x, y), whole.At(x, top + y))
                        << "pen " << penWidth << " from row " << top << " at " << x << "," << y;
        }
        Surface clipped(80, 220);
        clipped.C().IntersectClipRect({0, 90, 80, 131});
        DrawShapes(clipped.C(), penWidth, penStyle);
        for (int y = 0; y < 220; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_EQ(clipped.At(x, y), y >= 90 && y < 131 ? whole.At(x, y) : clWhite)
                    << "pen " << penWidth << " clipped at " << x << "," << y;
    }
}

// A room 2^28 - 1 units tall drawn on a screen-sized bitmap: the visible middle of a round rectangle
// is a rectangle's, and of a thin ellipse nearly so.
TEST(RoundedShapes, ShapesFarTallerThanTheDeviceDrawQuickly)
{
    Surface round(60, 40), plain(60, 40), ellipse(60, 40);
    for (TCanvas* c : {&round.C(), &plain.C(), &ellipse.C()}) {
        c->Pen().SetWidth(3);
        c->Brush().SetColor(clRed);
    }
    round.C().RoundRect({5, -kTall / 2, 55, kTall / 2}, kTall / 4, kTall / 4);
    plain.C().Rectangle({5, -kTall / 2, 55, kTall / 2});
    ellipse.C().Ellipse({5, -kTall / 2, 55, kTall / 2});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            ASSERT_EQ(round.At(x, y), plain.At(x, y)) << x << "," << y;
            ASSERT_EQ(ellipse.At(x, y), plain.At(x, y)) << x << "," << y;
        }
}

} // namespace
