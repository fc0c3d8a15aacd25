// SPDX-License-Identifier: Apache-2.0
// Which pixels the canvas touches, checked on real bitmaps.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/canvas.h"
#include "platform/region.h"

namespace {

// A white bitmap with a canvas on it and helpers to read the result.
class Surface
{
public:
    // fBitmap is declared before fCanvas, so the bitmap is already built when CreateBitmapCanvas
    // receives it, and on destruction the canvas is destroyed before the bitmap.
    explicit Surface(int w = 40, int h = 40) : fBitmap(w, h), fCanvas(CreateBitmapCanvas(fBitmap)) {}

    TCanvas& C() { return *fCanvas; }
    TBitmap& Bitmap() { return fBitmap; }
    TColor At(int x, int y) const { return fBitmap.Pixel(x, y); }

    // Bounding box of the pixels that are not white; (0,0,0,0) when none.
    TRect Touched() const
    {
        // Right and Bottom take x + 1 and y + 1, so the box excludes its right and bottom edges: a
        // single dark pixel at (9, 9) gives (9, 9, 10, 10). If no pixel is found, box is still
        // NoAreaRect and the empty TRect is returned.
        TRect box = NoAreaRect;
        for (int y = 0; y < fBitmap.Height(); ++y)
            for (int x = 0; x < fBitmap.Width(); ++x)
                if (At(x, y) != clWhite) {
                    box.Left = std::min(box.Left, x);
                    box.Top = std::min(box.Top, y);
                    box.Right = std::max(box.Right, x + 1);
                    box.Bottom = std::max(box.Bottom, y + 1);
                }
        return box == NoAreaRect ? TRect() : box;
    }

    // Counts only exact matches of color; the bool comparison adds 0 or 1 per pixel.
    int Count(TColor color) const
    {
        int n = 0;
        for (int y = 0; y < fBitmap.Height(); ++y)
            for (int x = 0; x < fBitmap.Width(); ++x)
                n += At(x, y) == color;
        return n;
    }

    // Row by row (y outer, x inner), so two surfaces of the same size compare equal exactly when
    // every pixel matches.
    std::vector<TColor> Pixels() const
    {
        std::vector<TColor> out;
        for (int y = 0; y < fBitmap.Height(); ++y)
            for (int x = 0; x < fBitmap.Width(); ++x)
                out.push_back(At(x, y));
        return out;
    }

private:
    TBitmap fBitmap;
    // Owns the canvas; it is destroyed with the Surface.
    std::unique_ptr<TCanvas> fCanvas;
};

TEST(CanvasPixels, RectangleWithOnePixelPenKeepsRightAndBottomOutside)
{
    Surface s;
    s.C().Brush().SetColor(clYellow);
    s.C().Rectangle(TRect(0, 0, 10, 10));
    // The box equals the rectangle itself, so the one-pixel pen lies in columns and rows 0 and 9
    // and never reaches 10.
    EXPECT_EQ(s.Touched(), TRect(0, 0, 10, 10));
    // No pen colour is set, so these expectations rely on the default pen drawing black.
    EXPECT_EQ(s.At(9, 9), clBlack);
    EXPECT_EQ(s.At(9, 0), clBlack);
    EXPECT_EQ(s.At(5, 0), clBlack);
    EXPECT_EQ(s.At(1, 1), clYellow);
    EXPECT_EQ(s.At(8, 8), clYellow);
    // The outline of a 10 x 10 square is 4 * 10 - 4 = 36 pixels, and the brush fills the 8 x 8 =
    // 64 pixels inside it; together they make the 100 pixels of the box.
    EXPECT_EQ(s.Count(clBlack), 36);
    EXPECT_EQ(s.Count(clYellow), 64);
}

TEST(CanvasPixels, FilledShapesStayInsideTheirBox)
{
    struct Case
    {
        const char* Name;
        std::function<void(TCanvas&)> Draw;
        TRect Box;
    };
    // Each case pairs a drawing call with the box its ink must fill exactly, no larger and no
    // smaller.
    const Case cases[] = {
        {"FillRect", [](TCanvas& c) { c.FillRect(TRect(3, 4, 13, 9)); }, TRect(3, 4, 13, 9)},
        {"Ellipse", [](TCanvas& c) { c.Ellipse(TRect(5, 5, 25, 15)); }, TRect(5, 5, 25, 15)},
        {"RoundRect", [](TCanvas& c) { c.RoundRect(TRect(2, 2, 22, 32), 8, 8); }, TRect(2, 2, 22, 32)},
        {"Rectangle without pen",
         [](TCanvas& c) {
             // With a clear pen the brush alone must reach (1, 1)-(5, 5), the same box a pen would
             // outline.
             c.Pen().SetStyle(TPenStyle::psClear);
             c.Rectangle(TRect(1, 1, 5, 5));
         },
         TRect(1, 1, 5, 5)},
        {"Polygon",
         [](TCanvas& c) {
             // The polygon's box reaches 21 because its outline covers the vertices themselves,
             // which lie at 20; Rectangle's right and bottom edges, in contrast, stay outside.
             const TPoints tri{{0, 0}, {20, 0}, {0, 20}};
             c.Polygon(tri);
         },
         TRect(0, 0, 21, 21)},
    };
    // Each case draws on a fresh white Surface, so ink from one case cannot enlarge the box of the
    // next.
    for (const auto& k : cases) {
        Surface s;
        s.C().Brush().SetColor(clRed);
        k.Draw(s.C());
        EXPECT_EQ(s.Touched(), k.Box) << k.Name;
    }
    // FillRect uses the brush only and fills every pixel of the box.
    Surface s;
    s.C().Brush().SetColor(clRed);
    // A pmNot pen would change the result if FillRect used the pen; it should not matter here.
    s.C().Pen().SetMode(TPenMode::pmNot);
    s.C().FillRect(TRect(3, 4, 13, 9));
    // (13 - 3) * (9 - 4) = 10 * 5 = 50 red pixels, the whole box.
    EXPECT_EQ(s.Count(clRed), 50);
}

TEST(CanvasPixels, WidePensCentredOrInsideTheFrame)
{
    {
        Surface s;
        s.C().Pen().SetWidth(5);
        s.C().Pen().SetStyle(TPenStyle::psInsideFrame);
        s.C().Brush().SetStyle(TBrushStyle::bsClear);
        // With psInsideFrame the 5-pixel band lies inside (10,10)-(30,30): columns 10 to 14 on the
        // left and 25 to 29 on the right, so 15 and 24 are the first white columns.
        s.C().Rectangle(TRect(10, 10, 30, 30));
        EXPECT_EQ(s.Touched(), TRect(10, 10, 30, 30));
        EXPECT_EQ(s.At(14, 20), clBlack);
        EXPECT_EQ(s.At(15, 20), clWhite);
        EXPECT_EQ(s.At(25, 20), clBlack);
        EXPECT_EQ(s.At(24, 20), clWhite);
    }
    {
        Surface s;
        s.C().Pen().SetWidth(5);
        s.C().Pen().SetStyle(TPenStyle::psInsideFrame);
        s.C().Brush().SetStyle(TBrushStyle::bsClear);
        s.C().Ellipse(TRect(10, 10, 30, 30));
        // For the ellipse only the bounds are checked: the ink must stay inside the frame.
        const TRect t = s.Touched();
        EXPECT_GE(t.Left, 10);
        EXPECT_GE(t.Top, 10);
        EXPECT_LE(t.Right, 30);
        EXPECT_LE(t.Bottom, 30);
    }
    {
        // A solid pen of width 5 is centred on the one-pixel outline (columns 10 and 29).
        Surface s;
        s.C().Pen().SetWidth(5);
        s.C().Brush().SetStyle(TBrushStyle::bsClear);
        s.C().Rectangle(TRect(10, 10, 30, 30));
        // Five pixels centred on column 10 cover columns 8 to 12, and on column 29 cover 27 to 31;
        // the exclusive box therefore runs from 8 to 32.
        EXPECT_EQ(s.Touched(), TRect(8, 8, 32, 32));
    }
}

TEST(CanvasPixels, PenWidthScalesWithTheMapping)
{
    Surface s;
    s.C().SetWindowExt({100, 100});
    // Window 100 to viewport 200 doubles every logical length, including the pen width.
    s.C().SetViewportExt({200, 200});
    s.C().Pen().SetStyle(TPenStyle::psInsideFrame);
    s.C().Brush().SetStyle(TBrushStyle::bsClear);
    s.C().Rectangle(TRect(0, 0, 10, 10)); // device (0,0)-(20,20), pen 2 pixels
    EXPECT_EQ(s.Touched(), TRect(0, 0, 20, 20));
    // The inside-frame pen is 2 device pixels wide, so columns 0 and 1 are black on the left and
    // columns 18 and 19 on the right; 2 and 17 are the first white columns.
    EXPECT_EQ(s.At(1, 10), clBlack);
    EXPECT_EQ(s.At(2, 10), clWhite);
    EXPECT_EQ(s.At(18, 10), clBlack);
    EXPECT_EQ(s.At(17, 10), clWhite);

    // Width 0 stays one pixel at any zoom.
    Surface t;
    t.C().SetWindowExt({100, 100});
    t.C().SetViewportExt({300, 300});
    t.C().Pen().SetWidth(0);
    t.C().Brush().SetStyle(TBrushStyle::bsClear);
    t.C().Rectangle(TRect(0, 0, 10, 10));
    // At zoom 300 the rectangle spans device (0,0)-(30,30), and a width-0 pen leaves only column 0
    // black on the left side.
    EXPECT_EQ(t.At(0, 10), clBlack);
    EXPECT_EQ(t.At(1, 10), clWhite);
}

TEST(CanvasPixels, PenModeNotDrawnTwiceRestores)
{
    Surface s;
    s.C().Brush().SetColor(clSkyBlue);
    s.C().Ellipse(TRect(3, 3, 30, 25)); // something to invert
    // The whole bitmap after the ellipse, for comparison after two rounds of inverting drawing.
    const auto before = s.Pixels();

    s.C().Pen().SetMode(TPenMode::pmNot);
    s.C().Brush().SetStyle(TBrushStyle::bsClear);
    const TPoints line{{1, 1}, {35, 20}, {10, 38}, {10, 2}};
    // Width and style are reset at the start of each call because the first call ends with width
    // 3. Without the reset, the second round would draw the first rectangle 3 pixels wide, so it
    // would not retrace the first round.
    const auto drawAll = [&](TCanvas& c) {
        c.Pen().SetWidth(1);
        c.Pen().SetStyle(TPenStyle::psSolid);
        c.Rectangle(TRect(2, 2, 20, 20));
        c.Polyline(line);
        c.Pen().SetStyle(TPenStyle::psDot);
        c.Rectangle(TRect(5, 6, 33, 31));
        c.Pen().SetWidth(3);
        c.Pen().SetStyle(TPenStyle::psSolid);
        c.Rectangle(TRect(12, 12, 38, 38));
        c.Ellipse(TRect(0, 10, 30, 30));
    };
    drawAll(s.C());
    EXPECT_NE(s.Pixels(), before);
    // (2, 10) lies on the left edge of the first rectangle and left of the sky-blue ellipse, which
    // starts at x = 3, so it was white before.
    EXPECT_EQ(s.At(2, 10), static_cast<TColor>(0x000000)); // white inverted to black
    drawAll(s.C());
    // Each pixel ends where it began only if the second round inverts exactly the pixels the first
    // round inverted.
    EXPECT_EQ(s.Pixels(), before);
}

TEST(CanvasPixels, DottedOutlineAndPolylineEnds)
{
    Surface s;
    s.C().Pen().SetStyle(TPenStyle::psDot);
    s.C().Brush().SetStyle(TBrushStyle::bsClear);
    s.C().Rectangle(TRect(0, 0, 30, 10));
    EXPECT_EQ(s.Touched(), TRect(0, 0, 30, 10));
    const int black = s.Count(clBlack);
    EXPECT_GT(black, 20);
    // The outline of a 30 x 10 rectangle is 30 + 30 + 8 + 8 = 76 pixels; a dotted pen should leave
    // roughly half of them black.
    EXPECT_LT(black, 60); // about half of the 76 outline pixels

    // A one-pixel polyline leaves out its last point, as a line from A to B covers A but not B.
    Surface p;
    const TPoints pts{{2, 5}, {12, 5}};
    p.C().Polyline(pts);
    // Pixels from x = 2 to 11 on row 5 are drawn, which gives the box (2, 5, 12, 6).
    EXPECT_EQ(p.Touched(), TRect(2, 5, 12, 6));
}

TEST(CanvasPixels, SetPixelIsOnePixelWhateverTheZoom)
{
    Surface s;
    s.C().SetWindowExt({100, 100});
    s.C().SetViewportExt({400, 400});
    // Logical (3, 2) maps to device (3 * 4 - 4, 2 * 4) = (8, 8).
    s.C().SetViewportOrg({-4, 0});
    s.C().Pen().SetMode(TPenMode::pmNot); // ignored by SetPixel
    s.C().SetPixel(TPoint(3, 2), clGreen);
    // Even at zoom 400 only one device pixel changes, with the colour given and the pen mode not
    // applied.
    EXPECT_EQ(s.Touched(), TRect(8, 8, 9, 9));
    EXPECT_EQ(s.At(8, 8), clGreen);
}

TEST(CanvasClip, IntersectSelectAndRestore)
{
    Surface s;
    // Without a mapping the clip box is the whole 40 x 40 bitmap.
    EXPECT_EQ(s.C().ClipBox(), TRect(0, 0, 40, 40));
    s.C().SetWindowExt({100, 100});
    s.C().SetViewportExt({200, 200});
    // ClipBox answers in logical units: 40 device pixels at zoom 200 are 20 logical ones.
    EXPECT_EQ(s.C().ClipBox(), TRect(0, 0, 20, 20)); // logical
    const int saved = s.C().SaveDC();
    s.C().IntersectClipRect(TRect(2, 2, 5, 5)); // device (4,4)-(10,10)
    EXPECT_EQ(s.C().ClipBox(), TRect(2, 2, 5, 5));
    EXPECT_TRUE(s.C().RectVisible(TRect(4, 4, 9, 9)));
    // The clip covers logical columns 2 to 4, so a rectangle that starts at 5 has no visible
    // pixel.
    EXPECT_FALSE(s.C().RectVisible(TRect(5, 0, 9, 9))); // right edge of the clip is outside
    s.C().Brush().SetColor(clBlack);
    s.C().FillRect(TRect(0, 0, 20, 20));
    // Only the clip area, device (4,4)-(10,10), receives ink from the fill of the whole logical
    // area.
    EXPECT_EQ(s.Touched(), TRect(4, 4, 10, 10));
    // The mapping was set before SaveDC, so the restore removes only the clip, and ClipBox reports
    // the full logical 20 x 20 again.
    s.C().RestoreDC(saved);
    EXPECT_EQ(s.C().ClipBox(), TRect(0, 0, 20, 20));

    // A clip region is in device coordinates, whatever the mapping.
    const TPoint tri[] = {{20, 20}, {40, 20}, {20, 40}};
    const TRegion region = TRegion::FromPolygon(tri, 3, TPolyFillMode::pfAlternate);
    s.C().SelectClipRegion(&region);
    // Logical (0,0,9,9) is device (0,0,18,18), wholly above and left of the triangle's corner at
    // (20, 20).
    EXPECT_FALSE(s.C().RectVisible(TRect(0, 0, 9, 9)));
    // Logical (10,10,11,11) is device (20,20,22,22), which touches the triangle at its right-angle
    // corner.
    EXPECT_TRUE(s.C().RectVisible(TRect(10, 10, 11, 11)));
    s.C().Brush().SetColor(clBlue);
    s.C().FillRect(TRect(0, 0, 20, 20));
    // The fill covers device (0,0)-(40,40), but only pixels inside the triangle turn blue.
    EXPECT_EQ(s.At(21, 21), clBlue);
    // (38, 38) lies past the hypotenuse, because 38 + 38 is beyond 60, and (19, 21) lies left of
    // the triangle's side at x = 20.
    EXPECT_EQ(s.At(38, 38), clWhite);
    EXPECT_EQ(s.At(19, 21), clWhite);
    // nullptr removes the clip region, so the top-left pixel is visible again.
    s.C().SelectClipRegion(nullptr);
    EXPECT_TRUE(s.C().RectVisible(TRect(0, 0, 1, 1)));
}

TEST(CanvasPixels, RectangularPolygonOutlinesThroughItsCornersLikeAnyPolygon)
{
    // The same rectangle once as four corners and once closed by repeating the first corner (a
    // general polygon) draws the same pixels, wound either way, in any copy mode, clipped or not.
    struct Case
    {
        const char* Name;
        TPoints Corners;
        TPenMode Mode;
        TBrushStyle Brush;
        bool Clipped;
    };
    const Case cases[] = {
        {"clockwise", {{4, 5}, {20, 5}, {20, 17}, {4, 17}}, TPenMode::pmCopy, TBrushStyle::bsSolid, false},
        {"counter-clockwise",
         {{20, 17}, {20, 5}, {4, 5}, {4, 17}},
         TPenMode::pmCopy,
         TBrushStyle::bsSolid,
         false},
        {"hollow", {{4, 5}, {20, 5}, {20, 17}, {4, 17}}, TPenMode::pmCopy, TBrushStyle::bsClear, false},
        {"not copy", {{4, 5}, {20, 5}, {20, 17}, {4, 17}}, TPenMode::pmNotCopy, TBrushStyle::bsSolid, false},
        {"thin", {{4, 5}, {5, 5}, {5, 17}, {4, 17}}, TPenMode::pmCopy, TBrushStyle::bsSolid, false},
        {"clipped", {{4, 5}, {20, 5}, {20, 17}, {4, 17}}, TPenMode::pmCopy, TBrushStyle::bsSolid, true},
        {"on the last column and row",
         {{30, 30}, {39, 30}, {39, 39}, {30, 39}},
         TPenMode::pmCopy,
         TBrushStyle::bsSolid,
         false},
        {"leaving the surface",
         {{-5, 30}, {45, 30}, {45, 45}, {-5, 45}},
         TPenMode::pmCopy,
         TBrushStyle::bsSolid,
         false},
    };
    for (const auto& k : cases) {
        // Returned through a unique_ptr so the Surface is never copied or moved after its canvas
        // was made from its bitmap.
        auto draw = [&](const TPoints& points) {
            auto s = std::make_unique<Surface>();
            s->C().Pen().SetColor(clBlue);
            s->C().Pen().SetMode(k.Mode);
            s->C().Brush().SetColor(clRed);
            s->C().Brush().SetStyle(k.Brush);
            if (k.Clipped)
                s->C().IntersectClipRect(TRect(0, 0, 12, 10));
            s->C().Polygon(points);
            return s;
        };
        TPoints closed = k.Corners;
        // The closed form has five points, the last repeating the first, and must draw the same
        // pixels as the four corners.
        closed.push_back(k.Corners.front());
        const auto four = draw(k.Corners);
        EXPECT_EQ(four->Pixels(), draw(closed)->Pixels()) << k.Name;
        // The exact-box check runs only for copy mode, unclipped, on cases whose first corner is
        // on the surface; the case leaving the surface is skipped.
        if (k.Mode == TPenMode::pmCopy && !k.Clipped && k.Corners[0].X >= 0) {
            TRect box = NoAreaRect;
            // The box includes every corner: for clockwise corners (4,5)-(20,17) it is (4, 5, 21,
            // 18), and for the thin case (4, 5, 6, 18).
            for (const TPoint& p : k.Corners)
                box = TRect(std::min(box.Left, p.X), std::min(box.Top, p.Y), std::max(box.Right, p.X + 1),
                            std::max(box.Bottom, p.Y + 1));
            EXPECT_EQ(four->Touched(), box) << k.Name; // the outline runs through every corner
        }
    }
}

} // namespace
