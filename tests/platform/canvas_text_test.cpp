// SPDX-License-Identifier: Apache-2.0
// Text on the canvas: fonts, extents, glyphs, text in a rectangle and at a point.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "platform/canvas.h"
#include "platform/qt/qtcanvas.h"

namespace {

TEST(CanvasText, WindowsFaceNamesMapToTheInstalledCjkFace)
{
    // Every requested name, including unknown and empty ones, maps to one proportional face; fixed
    // pitch, or a monospace name, maps to its mono variant.
    EXPECT_EQ(MapFontFace(u"Tahoma", TFontPitch::fpDefault), "WenQuanYi Micro Hei");
    EXPECT_EQ(MapFontFace(u"ms sans serif", TFontPitch::fpDefault), "WenQuanYi Micro Hei");
    EXPECT_EQ(MapFontFace(u"宋体", TFontPitch::fpDefault), "WenQuanYi Micro Hei");
    EXPECT_EQ(MapFontFace(u"No Such Face 42", TFontPitch::fpDefault), "WenQuanYi Micro Hei");
    EXPECT_EQ(MapFontFace(u"No Such Face 42", TFontPitch::fpFixed), "WenQuanYi Micro Hei Mono");
    EXPECT_EQ(MapFontFace(u"Courier New", TFontPitch::fpDefault), "WenQuanYi Micro Hei Mono");
    EXPECT_EQ(MapFontFace(u"", TFontPitch::fpDefault), "WenQuanYi Micro Hei");

    // A default TFont becomes an 11-pixel Qt font. QFontInfo reports the face the system actually
    // resolved, not the face that was requested.
    const QFont f = ToQFont(TFont{});
    EXPECT_EQ(f.pixelSize(), 11);
    EXPECT_TRUE(QFontInfo(f).family().contains("WenQuanYi")) << QFontInfo(f).family().toStdString();
}

TEST(CanvasText, ExtentsGrowWithTextAndFont)
{
    auto c = CreateMemoryCanvas();
    const TSize one = c->TextExtent(u"卧");
    const TSize two = c->TextExtent(u"卧室");
    EXPECT_GT(one.cx, 5);
    // Two ideographs measure exactly twice one, so the text layout adds no kerning between them.
    EXPECT_EQ(two.cx, 2 * one.cx); // no kerning: widths add up
    EXPECT_EQ(two.cy, one.cy);
    EXPECT_GE(one.cy, 11);
    const TSize latin = c->TextExtent(u"Hall");
    EXPECT_GT(latin.cx, 0);
    EXPECT_EQ(c->TextExtent(u"").cx, 0);
    // Any missing face measures like the installed one, so plans measure the same everywhere.
    c->Font().SetName(u"宋体");
    // A different requested name maps to the same installed face, so the width does not change.
    EXPECT_EQ(c->TextExtent(u"卧室").cx, two.cx);

    c->Font().SetHeight(-22);
    const TSize big = c->TextExtent(u"卧室");
    // -22 is twice the default height of -11, so the width roughly doubles; 2 pixels are allowed
    // for rounding.
    EXPECT_NEAR(big.cx, 2 * two.cx, 2);
    EXPECT_GT(big.cy, two.cy);
    c->Font().SetStyle(TFontStyle::fsBold);
    EXPECT_GE(c->TextExtent(u"Hall").cx, latin.cx);

    // A positive height is the cell height.
    c->Font().SetStyle({});
    c->Font().SetHeight(30);
    // Unlike the negative heights above, 30 is the full cell height, so the measured line height
    // is 30 within a pixel.
    EXPECT_NEAR(c->TextExtent(u"x").cy, 30, 1);
}

TEST(CanvasText, GlyphLookupSeesTheFaceOnly)
{
    auto c = CreateMemoryCanvas();
    EXPECT_TRUE(c->HasGlyph(u'?'));
    EXPECT_TRUE(c->HasGlyph(u'卧'));
    EXPECT_FALSE(c->HasGlyph(u'\xE000')); // private use area
}

TEST(CanvasText, CalcRectMeasuresTheBlock)
{
    auto c = CreateMemoryCanvas();
    const int lineHeight = c->TextExtent(u"x").cy;
    const int w = c->TextExtent(u"客厅厨房").cx;
    // With tfCalcRect, DrawText draws nothing; it returns the text height and writes the text
    // block's Right and Bottom into the rectangle.
    const TTextFormats calc{TTextFormat::tfCalcRect, TTextFormat::tfNoPrefix, TTextFormat::tfEditControl};

    TRect r(10, 20, 500, 20);
    EXPECT_EQ(c->DrawText(u"客厅厨房", r, calc), lineHeight);
    // The Right of 500 shrinks to the text width and the Bottom grows by one line.
    EXPECT_EQ(r, TRect(10, 20, 10 + w, 20 + lineHeight));

    r = TRect(0, 0, 500, 0);
    // Both "\n" and "\r\n" break lines, giving three lines; the widest line, with four ideographs,
    // has width w.
    EXPECT_EQ(c->DrawText(u"客厅\n厨房厨房\r\n卫", r, calc), 3 * lineHeight);
    EXPECT_EQ(r.Right, w);

    r = TRect(0, 0, 500, 0);
    c->DrawText(u"客厅\n厨房", r, calc + TTextFormat::tfSingleLine);
    // With tfSingleLine the newline does not break the line and adds no width, so four ideographs
    // still measure w.
    EXPECT_EQ(r, TRect(0, 0, w, lineHeight));

    // Word break wraps between ideographs and at spaces; a single word wider than the box stays.
    const int unit = c->TextExtent(u"客").cx;
    r = TRect(0, 0, 2 * unit, 0);
    c->DrawText(u"客厅厨房", r, calc + TTextFormat::tfWordBreak);
    // A box two ideographs wide holds the four ideographs as two lines of two.
    EXPECT_EQ(r, TRect(0, 0, 2 * unit, 2 * lineHeight));
    const int wide = c->TextExtent(u"Bedroom").cx;
    r = TRect(0, 0, wide, 0);
    c->DrawText(u"Bedroom Bedroom", r, calc + TTextFormat::tfWordBreak);
    // The two words wrap at the space into two lines, and the space does not widen the box.
    EXPECT_EQ(r, TRect(0, 0, wide, 2 * lineHeight));
    r = TRect(0, 0, 3, 0);
    c->DrawText(u"Bedroom", r, calc + TTextFormat::tfWordBreak);
    // A 3-pixel box cannot hold the word, which is not broken; Right grows to the word's width.
    EXPECT_EQ(r.Right, wide);

    // Prefix characters are hidden unless told otherwise.
    r = TRect(0, 0, 500, 0);
    c->DrawText(u"&客&&厅", r, TTextFormats{TTextFormat::tfCalcRect});
    // Without tfNoPrefix a single & is hidden and && shows as one &, so the text measures like
    // "客&厅".
    EXPECT_EQ(r.Right, c->TextExtent(u"客&厅").cx);
}

TEST(CanvasText, EndEllipsisShortensAndWritesBack)
{
    auto c = CreateMemoryCanvas();
    const TTextFormats flags{TTextFormat::tfCalcRect, TTextFormat::tfNoPrefix, TTextFormat::tfEditControl,
                             TTextFormat::tfEndEllipsis, TTextFormat::tfModifyString};
    const std::u16string caption = u"主卧室带卫生间和衣帽间";
    const int full = c->TextExtent(caption).cx;

    std::u16string s = caption;
    TRect r(0, 0, full / 2, 0);
    // tfModifyString lets DrawText write the shortened text, ending in "...", back into s.
    c->DrawText(s, r, flags);
    ASSERT_GT(s.size(), 3u);
    EXPECT_EQ(s.substr(s.size() - 3), u"...");
    EXPECT_EQ(caption.substr(0, s.size() - 3), s.substr(0, s.size() - 3));
    EXPECT_LE(r.Right, full / 2);
    // The rectangle is narrowed to the width of the shortened text.
    EXPECT_EQ(r.Right, c->TextExtent(s).cx);
    // One more character would not have fitted.
    const std::u16string longer = caption.substr(0, s.size() - 2) + u"...";
    EXPECT_GT(c->TextExtent(longer).cx, full / 2);

    // Text that fits is left alone; without tfModifyString the caller's text never changes.
    s = caption;
    r = TRect(0, 0, full, 0);
    c->DrawText(s, r, flags);
    EXPECT_EQ(s, caption);
    r = TRect(0, 0, full / 2, 0);
    // Without tfModifyString the text stays as it was, while the rectangle is still narrowed to
    // the shortened width.
    c->DrawText(s, r, flags - TTextFormat::tfModifyString);
    EXPECT_EQ(s, caption);
    EXPECT_LE(r.Right, full / 2);

    // Nothing fits: the ellipsis alone.
    s = caption;
    r = TRect(0, 0, 1, 0);
    c->DrawText(s, r, flags);
    // Even when the ellipsis alone is wider than the 1-pixel box, the text becomes just "...".
    EXPECT_EQ(s, u"...");
}

TEST(CanvasText, DrawnTextLandsInItsRectangleAndZooms)
{
    TBitmap bmp(200, 100);
    auto c = CreateBitmapCanvas(bmp);
    // A transparent background leaves only the glyphs as non-white pixels.
    c->SetBkMode(TBkMode::bkTransparent);
    c->Font().SetHeight(-20);
    c->Font().SetColor(clBlack);
    TRect r(0, 0, 200, 100);
    c->DrawText(u"卧室", r,
                {TTextFormat::tfCenter, TTextFormat::tfVerticalCenter, TTextFormat::tfSingleLine});
    auto inkBox = [&] {
        TRect box = NoAreaRect;
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x)
                if (bmp.Pixel(x, y) != clWhite) {
                    box.Left = std::min(box.Left, x);
                    box.Top = std::min(box.Top, y);
                    box.Right = std::max(box.Right, x + 1);
                    box.Bottom = std::max(box.Bottom, y + 1);
                }
        return box;
    };
    const TRect ink = inkBox();
    // The ink is centred on (100, 50), the middle of the 200 x 100 rectangle, within a few pixels.
    EXPECT_NEAR((ink.Left + ink.Right) / 2, 100, 3);
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2, 50, 4);
    EXPECT_NEAR(ink.Width(), c->TextExtent(u"卧室").cx, 4);

    // The same text at zoom 200 covers twice the width.
    TBitmap big(200, 100);
    auto z = CreateBitmapCanvas(big);
    z->SetBkMode(TBkMode::bkTransparent);
    // Height -10 at zoom 200 draws like height -20 without a mapping.
    z->Font().SetHeight(-10);
    z->SetWindowExt({100, 100});
    z->SetViewportExt({200, 200});
    // Logical (0,0,100,50) covers the whole 200 x 100 bitmap at zoom 200.
    TRect lr(0, 0, 100, 50);
    z->DrawText(u"卧室", lr,
                {TTextFormat::tfCenter, TTextFormat::tfVerticalCenter, TTextFormat::tfSingleLine});
    int left = 200, right = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (big.Pixel(x, y) != clWhite) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
    // The expected width is twice the canvas's own TextExtent, since the mapping doubles each
    // logical length.
    EXPECT_NEAR(right - left, 2 * z->TextExtent(u"卧室").cx, 6);
}

TEST(CanvasText, TextOutAlignsCentreBottomAndTurns)
{
    auto inkBox = [](const TBitmap& bmp) {
        TRect box = NoAreaRect;
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x)
                if (bmp.Pixel(x, y) != clWhite) {
                    box.Left = std::min(box.Left, x);
                    box.Top = std::min(box.Top, y);
                    box.Right = std::max(box.Right, x + 1);
                    box.Bottom = std::max(box.Bottom, y + 1);
                }
        return box;
    };
    TBitmap flat(200, 200);
    {
        auto c = CreateBitmapCanvas(flat);
        c->SetBkMode(TBkMode::bkTransparent);
        c->Font().SetHeight(-16);
        c->SetTextAlign({THorzTextAlign::htaCenter, TVertTextAlign::vtaBottom});
        // Centre-bottom alignment places the text's bottom centre at (100, 100).
        c->TextOut(TPoint(100, 100), u"客厅客厅");
    }
    const TRect a = inkBox(flat);
    EXPECT_NEAR((a.Left + a.Right) / 2, 100, 2);
    // All ink stays above the reference point, allowing one pixel.
    EXPECT_LE(a.Bottom, 101);
    EXPECT_GT(a.Width(), a.Height());

    // An escapement of 90 degrees turns the text counter-clockwise: it runs upwards, left of the point.
    TBitmap turned(200, 200);
    {
        auto c = CreateBitmapCanvas(turned);
        c->SetBkMode(TBkMode::bkTransparent);
        c->Font().SetHeight(-16);
        // 900 is in tenths of a degree, that is 90 degrees.
        c->Font().SetOrientation(900);
        c->SetTextAlign({THorzTextAlign::htaCenter, TVertTextAlign::vtaBottom});
        c->TextOut(TPoint(100, 100), u"客厅客厅");
    }
    const TRect b = inkBox(turned);
    // Turned text is taller than it is wide, the opposite of the flat case.
    EXPECT_GT(b.Height(), b.Width());
    EXPECT_NEAR((b.Top + b.Bottom) / 2, 100, 2);
    EXPECT_LE(b.Right, 101);
}

TEST(CanvasText, KeptLineLayoutsDrawTheSamePixelsAsThePainter)
{
    // Lines are laid out once and drawn again from the kept layout; the pixels stay those of
    // QPainter::drawText, at any zoom, on the first paint and on the next.
    struct Case
    {
        const char* Name;
        std::u16string Text;
        int Zoom; // percent
        bool Underline;
    };
    const Case cases[] = {
        {"one ideograph", u"厅", 100, false},     {"mixed", u"卧室 bed  ", 100, false},
        {"zoomed out", u"Hello 厨房", 28, false}, {"far out", u"卫生间", 8, false},
        {"zoomed in", u"Wg&x", 250, true},
    };
    for (const auto& k : cases) {
        TFont font;
        font.SetStyle(k.Underline ? TFontStyles{TFontStyle::fsUnderline} : TFontStyles{});
        const QFont qfont = ToQFont(font);
        const QString text = QString::fromStdU16String(k.Text);
        // The cell uses the unscaled Qt metrics, which are the same logical size the canvas
        // receives below.
        const QRect cell(7, 5, QFontMetrics(qfont).horizontalAdvance(text), QFontMetrics(qfont).height());
        QImage expected(160, 60, QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            // Scaling the painter by Zoom / 100 matches the canvas mapping of window 100 to
            // viewport Zoom.
            p.setTransform(QTransform::fromScale(k.Zoom / 100.0, k.Zoom / 100.0));
            p.setFont(qfont);
            p.setPen(Qt::black);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
        }
        QImage drawn(expected.size(), QImage::Format_RGB32);
        {
            QPainter p(&drawn);
            TQtCanvas c(p, drawn.size());
            c.Font().Assign(font);
            c.Font().SetColor(clBlack);
            c.SetBkMode(TBkMode::bkTransparent);
            c.SetWindowExt({100, 100});
            c.SetViewportExt({k.Zoom, k.Zoom});
            // The first paint lays the line out and the second draws it from the kept layout; the
            // white fill before each paint clears what came before.
            for (int paint = 0; paint < 2; ++paint) {
                c.Brush().SetColor(clWhite);
                // 10000 logical units cover the 160 x 60 image even at zoom 8, where they are 800
                // device pixels.
                c.FillRect(TRect(0, 0, 10000, 10000));
                TRect r(cell.left(), cell.top(), cell.left() + cell.width(), cell.top() + cell.height());
                c.DrawText(k.Text, r,
                           {TTextFormat::tfSingleLine, TTextFormat::tfNoClip, TTextFormat::tfNoPrefix});
                // Images must match pixel for pixel, antialiased edges included.
                EXPECT_EQ(drawn, expected) << k.Name << ", paint " << paint;
            }
        }
    }
}

} // namespace
