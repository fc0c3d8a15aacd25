// SPDX-License-Identifier: Apache-2.0
// What a link draws: end marks, the line stopping short of them, the one-point dot, captions laid
// along their segment and kept upright, markers; and the room all of that takes.
#include "diagram/geometry.h"
#include "graphlink_fixture.h"
#include "platform/canvas.h"
#include "platform/picture.h"

namespace {

class LinkDraw : public LinkFixture
{
protected:
    // Renders the links onto a white picture of the given size.
    TBitmap Picture(std::initializer_list<TGraphLink*> links, int w = 400, int h = 400,
                    bool editState = false)
    {
        TBitmap bitmap(w, h);
        {
            auto canvas = CreateBitmapCanvas(bitmap);
            for (TGraphLink* l : links) {
                l->Render(*canvas);
                if (editState)
                    l->RenderEditState(*canvas);
            }
        }
        return bitmap;
    }
    // How many pixels of the rectangle are not white.
    static int Inked(const TBitmap& b, const TRect& r)
    {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (b.Pixel(x, y) != clWhite)
                    ++n;
        return n;
    }
    TGraphLink* Styled(const TPoints& pts, TLinkBeginEndStyle begin, TLinkBeginEndStyle end, int width = 2)
    {
        TGraphLink* l = Free(pts);
        l->Pen().SetColor(clRed);
        l->Pen().SetWidth(width);
        l->Brush().SetColor(clBlue);
        l->SetBeginStyle(begin);
        l->SetEndStyle(end);
        return l;
    }
};

TEST_F(LinkDraw, EndMarkSizes)
{
    TGraphLink* l = Free({{0, 0}, {10, 0}});
    struct Case
    {
        TLinkBeginEndStyle style;
        int size, width, expected;
    };
    const Case cases[] = {
        {TLinkBeginEndStyle::lsArrow, 6, 1, 14}, {TLinkBeginEndStyle::lsArrowSimple, 6, 1, 14},
        {TLinkBeginEndStyle::lsCircle, 6, 1, 4}, {TLinkBeginEndStyle::lsDiamond, 6, 1, 4},
        {TLinkBeginEndStyle::lsNone, 6, 1, 0},   {TLinkBeginEndStyle::lsArrow, 20, 4, 48},
        {TLinkBeginEndStyle::lsCircle, 7, 2, 5},
    };
    for (const Case& c : cases) {
        l->Pen().SetWidth(c.width);
        EXPECT_EQ(l->EndMarkSize(c.style, c.size), c.expected) << static_cast<int>(c.style);
    }
}

// Each end style on a line running right, its end at (300, y): the mark's fill, and where the
// red line stops.
TEST_F(LinkDraw, EveryEndStyleDrawsItsMarkAndTheLineStopsAtIt)
{
    TGraphLink* arrow =
        Styled({{100, 50}, {300, 50}}, TLinkBeginEndStyle::lsNone, TLinkBeginEndStyle::lsArrow);
    arrow->SetEndSize(20); // head 44 long, notch 26 back from the tip
    TGraphLink* simple =
        Styled({{100, 120}, {300, 120}}, TLinkBeginEndStyle::lsNone, TLinkBeginEndStyle::lsArrowSimple);
    TGraphLink* circle =
        Styled({{100, 190}, {300, 190}}, TLinkBeginEndStyle::lsNone, TLinkBeginEndStyle::lsCircle);
    circle->SetEndSize(20); // radius 11
    TGraphLink* diamond =
        Styled({{100, 260}, {300, 260}}, TLinkBeginEndStyle::lsNone, TLinkBeginEndStyle::lsDiamond);
    diamond->SetEndSize(20);
    TGraphLink* none =
        Styled({{100, 330}, {300, 330}}, TLinkBeginEndStyle::lsArrow, TLinkBeginEndStyle::lsNone);
    none->SetBeginSize(20);
    const TBitmap b = Picture({arrow, simple, circle, diamond, none});

    EXPECT_EQ(b.Pixel(200, 50), clRed);
    EXPECT_EQ(b.Pixel(280, 50), clBlue);  // between notch and tip: the head's fill, not the line
    EXPECT_EQ(b.Pixel(280, 39), clWhite); // outside the upper barb (20 degrees)
    EXPECT_EQ(b.Pixel(280, 47), clBlue);  // inside it

    EXPECT_EQ(b.Pixel(297, 120), clRed);            // an open arrow: the line runs to the tip
    EXPECT_NE(b.Pixel(300 - 12, 120 - 7), clWhite); // on the upper barb (30 degrees)
    EXPECT_EQ(b.Pixel(300 - 12, 120 + 3), clWhite);

    EXPECT_EQ(b.Pixel(300, 190), clBlue); // the circle is centred on the end point
    EXPECT_EQ(b.Pixel(293, 190), clBlue); // inside the circle the line does not show
    EXPECT_EQ(b.Pixel(300, 190 - 16), clWhite);

    EXPECT_EQ(b.Pixel(300, 260), clBlue);
    EXPECT_EQ(b.Pixel(293, 260), clBlue);
    EXPECT_EQ(b.Pixel(300, 260 - 8), clBlue);      // the diamond's upper corner reaches 11 up
    EXPECT_EQ(b.Pixel(300 - 9, 260 - 9), clWhite); // but not its bounding square's corner

    EXPECT_EQ(b.Pixel(299, 330), clRed); // no mark at the end
    EXPECT_EQ(b.Pixel(300 + 3, 330), clWhite);
    EXPECT_EQ(b.Pixel(120, 330), clBlue); // the start arrow points left out of the line
    EXPECT_EQ(b.Pixel(96, 330), clWhite);
}

TEST_F(LinkDraw, OnePointLinksDrawADotAsWideAsThePen)
{
    TGraphLink* thin = Styled({{50, 50}}, TLinkBeginEndStyle::lsNone, TLinkBeginEndStyle::lsNone, 1);
    TGraphLink* thick = Styled({{150, 50}}, TLinkBeginEndStyle::lsNone, TLinkBeginEndStyle::lsNone, 6);
    const TBitmap b = Picture({thin, thick}, 200, 100);
    EXPECT_EQ(Inked(b, {40, 40, 60, 60}), 0);
    EXPECT_NE(b.Pixel(150, 50), clWhite);
    EXPECT_NE(b.Pixel(147, 50), clWhite);
    // Circles of half-size 3 shrinking inwards, outlined by the 6-wide pen: nothing beyond 3 + 3.
    EXPECT_EQ(Inked(b, {140, 40, 160, 43}), 0);
    EXPECT_EQ(Inked(b, {140, 57, 160, 60}), 0);
    EXPECT_EQ(Inked(b, {140, 40, 143, 60}), 0);
}

// Captions stand upright on the side the layout rules give: above horizontal segments whichever way
// they run, right of a segment running down, left of one running up.
TEST_F(LinkDraw, CaptionsStandUprightBesideTheirSegment)
{
    struct Case
    {
        const char* name;
        TPoints pts;
        TRect inked, blank;
        double angle;
    };
    const Case cases[] = {
        {"rightwards", {{50, 100}, {350, 100}}, {100, 70, 300, 99}, {100, 102, 300, 140}, 0},
        {"leftwards", {{350, 100}, {50, 100}}, {100, 70, 300, 99}, {100, 102, 300, 140}, Pi},
        {"downwards", {{200, 50}, {200, 350}}, {201, 100, 240, 300}, {160, 100, 199, 300}, Pi / 2},
        {"upwards", {{200, 350}, {200, 50}}, {160, 100, 199, 300}, {201, 100, 240, 300}, -Pi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGraphLink* l = Free(c.pts);
        l->SetEndStyle(TLinkBeginEndStyle::lsNone);
        l->Pen().SetColor(clWhite); // only the caption inks the picture
        l->SetText(u"  Living room  ");
        ASSERT_TRUE(l->TextRegion().has_value());
        EXPECT_EQ(l->TextToShow(), u"Living room");
        EXPECT_DOUBLE_EQ(l->TextAngle(), c.angle);
        const TBitmap b = Picture({l});
        EXPECT_GT(Inked(b, c.inked), 20);
        EXPECT_EQ(Inked(b, c.blank), 0);
        const TRect box = l->TextRegion()->BoundingBox();
        EXPECT_TRUE(RectsTouch(box, c.inked));
        EXPECT_FALSE(RectsTouch(box, c.blank));
        graph.Clear();
    }
}

TEST_F(LinkDraw, CaptionPlacementRules)
{
    // Offset: half the pen plus TextSpacing off the line, half the start mark back toward the start.
    TGraphLink* l = Free({{0, 100}, {200, 100}});
    l->SetText(u"Hall");
    EXPECT_EQ(l->TextCenter(), TPoint(100, 99));
    l->SetTextSpacing(5);
    EXPECT_EQ(l->TextCenter(), TPoint(100, 94));
    l->SetBeginStyle(TLinkBeginEndStyle::lsArrow); // margin 14 on the only segment
    EXPECT_EQ(l->TextCenter(), TPoint(93, 94));
    l->SetBeginStyle(TLinkBeginEndStyle::lsNone); // the end mark does not count on one segment
    EXPECT_EQ(l->TextCenter(), TPoint(100, 94));

    // Segment choice: TextPosition beyond the segments means the longest, the first among equals.
    TGraphLink* m = Free({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    m->SetText(u"Bed");
    EXPECT_EQ(m->TextLine(), 0);
    m->SetTextPosition(2);
    EXPECT_EQ(m->TextLine(), 2);
    m->SetTextPosition(3);
    EXPECT_EQ(m->TextLine(), 0);

    // Too long: cut with an ellipsis; no room at all: no caption.
    TGraphLink* s = Free({{0, 200}, {60, 200}});
    s->SetEndStyle(TLinkBeginEndStyle::lsNone);
    s->SetText(u"A very long caption for a short wall");
    ASSERT_TRUE(s->TextRegion().has_value());
    EXPECT_LT(s->TextToShow().size(), s->Text().size());
    EXPECT_EQ(s->TextToShow().substr(s->TextToShow().size() - 3), u"...");
    s->SetPolyline({{0, 200}, {1, 200}}); // length 1 minus the pen: no room
    EXPECT_FALSE(s->TextRegion().has_value());
    EXPECT_EQ(s->TextToShow(), u"");
    s->SetText(u"   ");
    s->SetPolyline({{0, 200}, {200, 200}});
    EXPECT_FALSE(s->TextRegion().has_value());
}

TEST_F(LinkDraw, VisualRectCoversMarksAndCaption)
{
    TGraphLink* l = Free({{100, 100}, {200, 100}});
    l->SetEndStyle(TLinkBeginEndStyle::lsCircle);
    EXPECT_EQ(l->VisualRect(), TRect(99, 95, 205, 105)); // circle radius 4 grown by the pen
    l->SetText(u"Hall");
    const TRect box = l->TextRegion()->BoundingBox();
    EXPECT_EQ(l->VisualRect(), TRect(std::min(99, box.Left), box.Top, 205, 105));
}

TEST_F(LinkDraw, MarkersShowWhichPointsCanBeMoved)
{
    TGraphLink* l = Free({{50, 50}, {150, 50}, {250, 50}});
    l->SetEndStyle(TLinkBeginEndStyle::lsNone);
    l->SetSelected(true);
    l->SetLinkOptions(TGraphLinkOption::gloFixedStartPoint);
    const TBitmap b = Picture({l}, 300, 100, true);
    // A disabled marker carries an inner square; an enabled one is plain inside.
    EXPECT_NE(b.Pixel(50 - 1, 50 - 1), clWhite);
    EXPECT_EQ(b.Pixel(150 - 1, 50 - 1), ColorToRGB(graph.Color()));
    EXPECT_NE(b.Pixel(150 - 3, 50 - 3), clWhite);

    graph.SetLockLinks(true);
    const TBitmap locked = Picture({l}, 300, 100, true);
    EXPECT_NE(locked.Pixel(150 - 1, 50 - 1), ColorToRGB(graph.Color()));
}

} // namespace

// Turning a link's caption on or off changes what it covers at once, not at its next move.
TEST_F(LinkFixture, ShowingTheCaptionUpdatesTheVisualRect)
{
    TGraphLink* l = Free({{0, 100}, {300, 100}});
    l->SetText(u"主卧室");
    const TRect withCaption = l->VisualRect();
    TGraphObjectOptions opts = l->Options();
    opts.Exclude(TGraphObjectOption::goShowCaption);
    l->SetOptions(opts);
    const TRect without = l->VisualRect();
    EXPECT_LT(withCaption.Top, without.Top);
    opts.Include(TGraphObjectOption::goShowCaption);
    l->SetOptions(opts);
    EXPECT_EQ(l->VisualRect(), withCaption);
}
