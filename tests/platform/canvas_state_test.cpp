// SPDX-License-Identifier: Apache-2.0
// The canvas's mapping, saved states and TCanvasRecall; MulDiv's rounding.
#include <gtest/gtest.h>

#include "platform/arith.h"
#include "platform/canvas.h"

namespace {

TEST(MulDiv, RoundsHalvesAwayFromZero)
{
    struct Case
    {
        int32_t N, Num, Den, Want;
    };
    // Worked cases: 3*50/100 = 1.5 gives 2, and -1.5 gives -2; 0.5 gives 1; 5/3 gives 2 and 4/3
    // gives 1; 100*551/200 = 275.5 gives 276; 7*2/-4 = -3.5 gives -4. A zero denominator, and a
    // result that does not fit in int32_t such as INT32_MAX*2, both give -1.
    const Case cases[] = {
        {3, 50, 100, 2},      {-3, 50, 100, -2}, {1, 50, 100, 1}, {5, 1, 3, 2},  {4, 1, 3, 1},
        {100, 551, 200, 276}, {7, 2, -4, -4},    {0, 5, 7, 0},    {1, 1, 0, -1}, {INT32_MAX, 2, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.N, c.Num, c.Den), c.Want) << c.N << "*" << c.Num << "/" << c.Den;
}

// A view mapping as the graph sets it: window 100 x 100, viewport zoom x zoom, origin.
void ApplyZoom(TCanvas& c, int zoom, TPoint origin)
{
    // With a window extent of 100, zoom is a percentage: 200 doubles and 50 halves.
    c.SetWindowExt({100, 100});
    c.SetViewportExt({zoom, zoom});
    c.SetViewportOrg(origin);
}

TEST(CanvasMapping, ZoomedPointsLandAndComeBack)
{
    auto c = CreateMemoryCanvas();
    EXPECT_EQ(c->LPtoDP(TPoint(7, -3)), TPoint(7, -3)); // identity until mapped

    ApplyZoom(*c, 200, {-10, -20});
    // 15 * 2 - 10 = 20 and 25 * 2 - 20 = 30.
    EXPECT_EQ(c->LPtoDP(TPoint(15, 25)), TPoint(20, 30));
    EXPECT_EQ(c->DPtoLP(TPoint(20, 30)), TPoint(15, 25));
    TPoint pts[] = {{0, 0}, {-7, 13}, {1000, -1000}};
    const TPoint original[] = {{0, 0}, {-7, 13}, {1000, -1000}};
    // The array overloads convert the points in place: (-7, 13) becomes (-14 - 10, 26 - 20) =
    // (-24, 6).
    c->LPtoDP(pts, 3);
    EXPECT_EQ(pts[1], TPoint(-24, 6));
    c->DPtoLP(pts, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pts[i], original[i]);
    EXPECT_EQ(c->WindowExt(), (TSize{100, 100}));
    EXPECT_EQ(c->ViewportExt(), (TSize{200, 200}));
    EXPECT_EQ(c->ViewportOrg(), TPoint(-10, -20));

    // Zoom 50: halves round away from zero, and device points survive a trip to logical and back.
    ApplyZoom(*c, 50, {0, 0});
    struct Case
    {
        TPoint Logical, Device;
    };
    // At zoom 50: 3 gives 1.5, rounded to 2; -3 gives -2; 5 gives 2.5, rounded to 3; 101 gives
    // 50.5, rounded to 51.
    const Case cases[] = {{{3, -3}, {2, -2}}, {{1, 2}, {1, 1}}, {{-1, 5}, {-1, 3}}, {{100, 101}, {50, 51}}};
    for (const auto& k : cases) {
        EXPECT_EQ(c->LPtoDP(k.Logical), k.Device);
        // Device 2 becomes logical 4 and maps back to 2, so rounding loses no device position.
        EXPECT_EQ(c->LPtoDP(c->DPtoLP(k.Device)), k.Device);
    }
    // Rectangles come back ordered even through a mirrored mapping.
    c->SetViewportExt({-100, 100});
    // A viewport extent of -100 mirrors x: 10 maps to -10 and 20 to -20, and the result is
    // reordered so that Left is less than Right.
    EXPECT_EQ(c->LPtoDP(TRect(10, 10, 20, 20)), TRect(-20, 10, -10, 20));
}

TEST(CanvasMapping, SaveAndRestoreStack)
{
    auto c = CreateMemoryCanvas();
    c->Pen().SetColor(clRed);
    const int first = c->SaveDC();
    // SaveDC numbers its saves from 1 upwards; the second save returns 2.
    EXPECT_EQ(first, 1);
    ApplyZoom(*c, 200, {5, 5});
    c->Pen().SetColor(clBlue);
    c->SetBkMode(TBkMode::bkTransparent);
    EXPECT_EQ(c->SaveDC(), 2);
    c->Font().SetHeight(-30);
    c->SetTextAlign({THorzTextAlign::htaCenter, TVertTextAlign::vtaBottom});

    // -1 pops only the latest save, so the font and the alignment return to their state before it,
    // while the pen keeps the blue set before that save.
    EXPECT_TRUE(c->RestoreDC(-1));
    EXPECT_EQ(c->Font().Height(), -11);
    EXPECT_EQ(c->TextAlign(), TTextAlign{});
    EXPECT_EQ(c->Pen().Color(), clBlue);
    // Restoring save 1 also drops save 2 and brings back the red pen, the unit viewport extent and
    // the opaque background.
    EXPECT_TRUE(c->RestoreDC(first));
    EXPECT_EQ(c->Pen().Color(), clRed);
    EXPECT_EQ(c->ViewportExt(), (TSize{1, 1}));
    EXPECT_EQ(c->BkMode(), TBkMode::bkOpaque);
    EXPECT_FALSE(c->RestoreDC(-1)); // nothing saved any more
    EXPECT_FALSE(c->RestoreDC(3));
    // Each call fails once the stack is empty: -1, a number never given out, and 0.
    EXPECT_FALSE(c->RestoreDC(0));
}

TEST(CanvasRecall, PutsBackWhatThePainterChanged)
{
    auto a = CreateMemoryCanvas();
    auto b = CreateMemoryCanvas();
    a->Pen().SetColor(clGreen);
    a->Font().SetName(u"宋体");
    a->SetCopyMode(TCopyMode::cmSrcAnd);
    {
        // The recall records a's state as it is here, with the green pen, the font name and
        // cmSrcAnd.
        TCanvasRecall recall(a.get());
        a->Pen().SetColor(clRed);
        a->Pen().SetMode(TPenMode::pmNot);
        a->Brush().SetStyle(TBrushStyle::bsClear);
        a->Font().SetName(u"Tahoma");
        a->SetCopyMode(TCopyMode::cmSrcCopy);
        a->SetTextFlags(TTextOutFlag::etoRtlReading);

        // Moving to another canvas puts a back first, then keeps b's state.
        b->Brush().SetColor(clYellow);
        // a receives its recorded state again, and then b's current state, including the yellow
        // brush, is recorded.
        recall.SetReference(b.get());
        EXPECT_EQ(a->Pen().Color(), clGreen);
        EXPECT_EQ(a->Pen().Mode(), TPenMode::pmCopy);
        EXPECT_EQ(a->Brush().Style(), TBrushStyle::bsSolid);
        EXPECT_EQ(a->Font().Name(), u"宋体");
        EXPECT_EQ(a->CopyMode(), TCopyMode::cmSrcAnd);
        EXPECT_TRUE(a->TextFlags().Empty());

        b->Brush().SetColor(clNavy);
        // nullptr puts b back to the recorded yellow and leaves no canvas to restore later.
        recall.SetReference(nullptr);
        EXPECT_EQ(b->Brush().Color(), clYellow);
        b->Brush().SetColor(clNavy);
        // A fresh recording of b starts here with navy; the maroon set after it is undone when
        // recall goes out of scope.
        recall.SetReference(b.get());
        b->Brush().SetColor(clMaroon);
    }
    EXPECT_EQ(b->Brush().Color(), clNavy); // destruction retrieves
}

} // namespace
