// SPDX-License-Identifier: Apache-2.0
// Walls drawn as bodies: the geometry (square ends, mitred corners, T-junctions, cut gaps), the gaps the
// seated doors and windows cut, and what reaches the pixels on the canvas and in the listing picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

#include "designer/listing/listing.h"
#include "designer/openings.h"
#include "designer/plan/openinggaps.h"
#include "designer/plan/wallshape.h"
#include "designer/plandocument.h"
#include "designer/planelements.h"
#include "designer/rooms.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphnode.h"
#include "platform/qt/qtcanvas.h"

namespace {

// Whether a point lies inside a convex piece (on its edge counts).
bool Inside(const TWallPiece& piece, double x, double y)
{
    // sign holds the side found on the first edge the point is not collinear with. Every later
    // edge must agree, whichever way the piece winds.
    int sign = 0;
    for (size_t i = 0; i < piece.size(); ++i) {
        const TWallPointF a = piece[i], b = piece[(i + 1) % piece.size()];
        // This is the cross product of the edge with the vector from its start to the point:
        // positive on one side, negative on the other.
        const double cross = (b.X - a.X) * (y - a.Y) - (b.Y - a.Y) * (x - a.X);
        // A point on an edge's line has no side. Skipping that edge lets points on the edge count
        // as inside.
        if (std::abs(cross) < 1e-9)
            continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return true;
}

// The pieces may come from several walls; a point is covered if any piece holds it.
bool Covered(const std::vector<TWallPiece>& pieces, TWallPointF p)
{
    for (const TWallPiece& piece : pieces)
        if (Inside(piece, p.X, p.Y))
            return true;
    return false;
}

// One table row holds the walls to shape, their width, the gaps cut into the first wall, and
// points that must and must not be covered.
struct TShapeCase
{
    const char* What;
    std::vector<TPoints> Walls; // each drawn as its own wall
    double Width;
    // Each gap is a segment index plus a from and to distance along that segment, measured from
    // its start.
    std::vector<TWallGap> Gaps; // of the first wall
    std::vector<TWallPointF> In, Out;
};

TEST(WallShape, BodiesCoverTheirWallsSquareEndedMitredAndCut)
{
    // r is cos 45°. In the slanted gap case, stepping 3.9 across the wall moves ±3.9 r on each
    // axis. That case's gap, 40√2 to 60√2 along the diagonal, removes (40, 40) to (60, 60).
    const double r = std::sqrt(0.5);
    // With width 8, half the width is 4, so the level wall's ends reach x = −4 and 104. The
    // slanted wall's square end has corners at about (−5.66, 0) and (0, −5.66), so (−5.5, 0) is
    // inside and (−5.8, 0) outside. In the 45-degree case, the outer faces y = −4 and x − y = 100
    // + 4√2 meet near (101.66, −4).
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
            // Each wall is shaped on its own and the pieces are pooled. Joints between separate
            // walls are therefore judged on the union of their bodies.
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
    // Gap {0, 20, 30} splits the first segment. Gap {1, 70, 100} runs to the polyline's end, so
    // nothing follows it and there are two runs.
    const auto runs = WallRuns(l, {{0, 20, 30}, {1, 70, 100}});
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (std::vector<TWallPointF>{{0, 0}, {20, 0}}));
    // The second run carries on through the corner and stops where the second gap begins, 70 along
    // the upright.
    EXPECT_EQ(runs[1], (std::vector<TWallPointF>{{30, 0}, {100, 0}, {100, 70}}));
    EXPECT_EQ(WallRuns(l).size(), 1u);
    // Square ends of a slanted wall reach further than half the width round its points.
    const TRect b = WallShapeBounds({{0, 0}, {100, 100}}, 8);
    EXPECT_LE(b.Left, -6);
    EXPECT_LE(b.Top, -6);
    EXPECT_GE(b.Right, 106);
    EXPECT_GE(b.Bottom, 106);
}

// --- Seated openings: their gaps and the pixels -------------------------------------------------------

constexpr int kDoor = 0, kSlidingDoor = 1, kWindow = 3, kBay = 5;
// Plain black lets IsWall compare pixels exactly.
const TColor kWall = clBlack;

// The fixture builds a graph with a plan document over it, loads the drawing library of openings,
// and sets the global wall pen to width 4 in black.
class WallDrawingTest : public ::testing::Test
{
protected:
    WallDrawingTest() : doc(g, DESIGNER_FOLDER)
    {
        UseDrawingOpenings(DESIGNER_FOLDER);
        WallPenWidth = 4;
        WallPenColor = kWall;
    }
    // Tests change the global WallPenWidth, so the destructor puts it back and later tests do not
    // inherit it.
    ~WallDrawingTest() override { WallPenWidth = 4; }

    TWallLine* Wall(TPoints points, int width)
    {
        // InsertLink makes a TWallLine over the points. Its pen width is the wall's thickness.
        auto* wall = static_cast<TWallLine*>(g.InsertLink(points, &TWallLine::ClassInfo));
        wall->Pen().SetWidth(width);
        return wall;
    }
    TGraphNode* Drop(int item, TPoint pt)
    {
        // This picks item on palette 2 as the element to place. PendingElement is read before
        // PlacePending seats it at the point. The tests drop it a few units off a wall's line and
        // expect it on that wall.
        doc.PaletteClick(2, item);
        auto* node = static_cast<TGraphNode*>(doc.PendingElement());
        EXPECT_TRUE(doc.PlacePending(pt));
        return node;
    }
    // The plan painted through the Qt canvas, unitsPerPixel plan units in a pixel's stead scaled by
    // zoom percent, graph point (0, 0) at pixel (0, 0).
    QImage Paint(int zoom = 100, QSize size = {700, 700})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        TQtCanvas canvas(painter, image.size());
        // Window extent 100 against viewport extent zoom maps one plan unit to zoom / 100 pixels,
        // so at 300 a unit is 3 pixels.
        canvas.SetWindowExt({100, 100});
        canvas.SetViewportExt({zoom, zoom});
        g.Draw(canvas);
        return image;
    }
    static bool IsWall(const QImage& image, int x, int y)
    {
        // Points outside the image count as not wall. Only exact black matches, so antialiased
        // edge pixels do not.
        return image.valid(x, y) && image.pixel(x, y) == qRgb(0, 0, 0);
    }
    // Whether any wall pixel lies within radius pixels of the device point.
    static bool WallNear(const QImage& image, double x, double y, double radius)
    {
        // Scans the square around the point and keeps pixels whose centres, at +0.5, lie within
        // the radius.
        for (int py = static_cast<int>(std::floor(y - radius)); py <= static_cast<int>(std::ceil(y + radius));
             ++py)
            for (int px = static_cast<int>(std::floor(x - radius));
                 px <= static_cast<int>(std::ceil(x + radius)); ++px)
                if (std::hypot(px + 0.5 - x, py + 0.5 - y) <= radius && IsWall(image, px, py))
                    return true;
        return false;
    }

    TGraphControl g;
    TPlanDocument doc;
};

TEST_F(WallDrawingTest, EachOpeningCutsItsPicturesWidthOutOfItsWall)
{
    const struct
    {
        const char* What;
        int Item;
        double Width; // of the library picture, less its one-pixel margin on each side
    } cases[] = {{"door", kDoor, 43},
                 {"sliding door", kSlidingDoor, 58},
                 {"window", kWindow, 43},
                 {"bay window", kBay, 73}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The wall runs level from (0, 300) to (400, 300) and then down. Dropping at (200, 290),
        // 10 above its line, seats the element on the first segment with its gap centred on x =
        // 200.
        TWallLine* wall = Wall({{0, 300}, {400, 300}, {400, 600}}, 8);
        TGraphNode* element = Drop(c.Item, {200, 290});
        const TOpeningGap gap = OpeningGapOf(g, *element, DrawingOpenings());
        ASSERT_EQ(gap.Wall, wall);
        EXPECT_EQ(gap.Gap.Segment, 0);
        EXPECT_NEAR(gap.Gap.To - gap.Gap.From, c.Width, 1e-9);
        EXPECT_NEAR((gap.Gap.From + gap.Gap.To) / 2, 200, 1);
        // The wall holds exactly this one gap.
        EXPECT_EQ(WallGapsOf(*wall), std::vector<TWallGap>{gap.Gap});
        // Moved off the wall, the element cuts nothing: the kept gaps follow the change.
        element->SetBoundsRect(
            {20, 20, 20 + element->BoundsRect().Width(), 20 + element->BoundsRect().Height()});
        EXPECT_TRUE(WallGapsOf(*wall).empty());
        // Freeing both leaves the graph empty for the next case.
        element->Free();
        wall->Free();
    }
}

TEST_F(WallDrawingTest, ADoorShowsItsGapInEveryKindOfWall)
{
    const struct
    {
        const char* What;
        int Width;
        TPoint A, B;
    } cases[] = {
        {"thin level", 1, {100, 300}, {500, 300}},     {"medium level", 4, {100, 300}, {500, 300}},
        {"thick level", 8, {100, 300}, {500, 300}},    {"thin upright", 1, {300, 100}, {300, 500}},
        {"medium upright", 4, {300, 100}, {300, 500}}, {"thick upright", 8, {300, 100}, {300, 500}},
        {"thin slanted", 1, {100, 100}, {500, 400}},   {"medium slanted", 4, {100, 100}, {500, 400}},
        {"thick slanted", 8, {100, 100}, {500, 400}},
    };
    // Each wall is painted at 100 % and 300 %. The 1600 px picture holds the 500-unit plan at 3 px
    // a unit.
    for (const auto& c : cases)
        for (const int zoom : {100, 300}) {
            SCOPED_TRACE(std::string(c.What) + " at zoom " + std::to_string(zoom));
            WallPenWidth = c.Width;
            TWallLine* wall = Wall({c.A, c.B}, c.Width);
            const TPoint middle{(c.A.X + c.B.X) / 2, (c.A.Y + c.B.Y) / 2};
            // The door is dropped 6 units off the middle on each axis and must still find the
            // wall.
            TGraphNode* door = Drop(kDoor, {middle.X + 6, middle.Y - 6});
            const TOpeningGap gap = OpeningGapOf(g, *door, DrawingOpenings());
            ASSERT_EQ(gap.Wall, wall);
            const QImage image = Paint(zoom, {1600, 1600});
            const double length = std::hypot(c.B.X - c.A.X, c.B.Y - c.A.Y);
            // This is the unit vector along the wall: a distance along it maps to A + u ×
            // distance, times f for pixels.
            const double ux = (c.B.X - c.A.X) / length, uy = (c.B.Y - c.A.Y) / length;
            const double f = zoom / 100.0;
            // A width-1 wall counts as 1 unit thick, so half is 0.5 and never 0.
            const double half = std::max(1, c.Width) / 2.0;
            // Round the middle of the gap, across the wall's whole thickness: no wall pixel.
            const double at = (gap.Gap.From + gap.Gap.To) / 2;
            // The radius covers half the thickness plus 1.5 px, so any wall pixel left across the
            // cut would be found.
            EXPECT_FALSE(WallNear(image, (c.A.X + ux * at) * f, (c.A.Y + uy * at) * f, half * f + 1.5));
            // The wall stands on beyond the door, on either side.
            for (const double beyond : {gap.Gap.From - 10, gap.Gap.To + 10})
                EXPECT_TRUE(WallNear(image, (c.A.X + ux * beyond) * f, (c.A.Y + uy * beyond) * f, 2))
                    << beyond;
            door->Free();
            wall->Free();
        }
}

TEST_F(WallDrawingTest, TwoWallsMeetingAtACornerFillItsOuterCorner)
{
    for (const int width : {4, 8}) {
        SCOPED_TRACE(width);
        TWallLine* a = Wall({{100, 100}, {300, 100}}, width);
        TWallLine* b = Wall({{300, 100}, {300, 300}}, width);
        const QImage image = Paint();
        // With width 8, h is 4. The wall pixels then run from 96 to 103 across y = 100, and from
        // 296 to 303 across x = 300.
        const int h = width / 2;
        // The outer corner's last pixel is wall; the one beyond it is not.
        EXPECT_TRUE(IsWall(image, 300 + h - 1, 100 - h));
        EXPECT_TRUE(IsWall(image, 300 + h - 1, 100 + h - 1));
        EXPECT_FALSE(IsWall(image, 300 + h, 100 - h));
        EXPECT_FALSE(IsWall(image, 300 + h - 1, 100 - h - 1));
        a->Free();
        b->Free();
    }
}

TEST_F(WallDrawingTest, RoomsOnBothSidesOfADoorStaySeparateRooms)
{
    // A closed 600 by 400 outline 8 wide, split at x = 300 by a 4-wide partition.
    Wall({{0, 0}, {600, 0}, {600, 400}, {0, 400}, {0, 0}}, 8);
    TWallLine* between = Wall({{300, 0}, {300, 400}}, 4);
    // One text box stands in each half, inside the room outlines.
    TGraphNode::CreateNew<TFPTextBoxNode>(&g, {100, 180, 200, 220})->SetText(u"卧室");
    TGraphNode::CreateNew<TFPTextBoxNode>(&g, {400, 180, 500, 220})->SetText(u"客厅");
    for (const int item : {kDoor, kSlidingDoor}) {
        SCOPED_TRACE(item);
        TGraphNode* door = Drop(item, {290, 200});
        // The door must sit in the partition, not in the outer wall.
        ASSERT_EQ(OpeningGapOf(g, *door, DrawingOpenings()).Wall, between);
        const TPlanAreas areas = MeasurePlan(g);
        // A gap in the partition must not join the two halves into one room.
        ASSERT_EQ(areas.Rooms.size(), 2u);
        // Each from the outer wall's inner face (4) to the partition's face (2): 5.88 m x 7.84 m.
        for (const TRoomInfo& room : areas.Rooms)
            EXPECT_NEAR(room.Area, 2.94 * 2 * 3.92 * 2, 0.01);
        door->Free();
    }
}

TEST_F(WallDrawingTest, TheListingPictureShowsTheDoorsGap)
{
    TWallLine* wall = Wall({{0, 0}, {400, 0}}, 8);
    TListingOptions options;
    options.Preset = TListingPreset::lpCustom;
    // A fixed 1000 by 300 picture with no legend, scale bar or north arrow, so the wall is the
    // only wide dark band.
    options.CustomSize = {1000, 300};
    options.Legend = false;
    options.ScaleBar = false;
    options.NorthArrow = false;
    // The wall's band: the rows where most of the picture's width is dark.
    auto wallRow = [](const QImage& image) {
        // Picks the row with the most dark pixels; on a tie, the first row found is kept.
        int best = -1, bestCount = 0;
        for (int y = 0; y < image.height(); ++y) {
            int count = 0;
            for (int x = 0; x < image.width(); ++x)
                count += qGray(image.pixel(x, y)) < 64;
            if (count > bestCount) {
                best = y;
                bestCount = count;
            }
        }
        return best;
    };
    auto darkSpan = [](const QImage& image, int y) {
        // left starts past the right edge and right starts before the left edge, so an empty row
        // returns an inverted span.
        int left = image.width(), right = -1;
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 64) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        return std::make_pair(left, right);
    };
    // The wall, square ends and all, runs from -4 to 404: at is where along it, in the picture.
    auto pixelAt = [&](const QImage& image, double at) {
        const int y = wallRow(image);
        const auto [left, right] = darkSpan(image, y);
        // The 408 units of the wall are spread over the dark span. For example, a span of 816 px
        // gives 2 px a unit.
        const double scale = (right + 1 - left) / 408.0;
        // Distances along the wall start at its end point x = 0, which is 4 units in from the
        // span's left edge; hence at + 4.
        return image.pixel(left + static_cast<int>((at + 4) * scale), y);
    };
    // The wall is rendered once before any door, for comparison.
    const QImage whole = RenderListing(g, {}, options);
    TGraphNode* door = Drop(kDoor, {200, 10});
    const TOpeningGap gap = OpeningGapOf(g, *door, DrawingOpenings());
    ASSERT_EQ(gap.Wall, wall);
    const QImage cut = RenderListing(g, {}, options);
    // Checks every 2 units, keeping 4 units inside each end of the gap. Each spot must be dark
    // before the door was placed and light after.
    for (double at = gap.Gap.From + 4; at <= gap.Gap.To - 4; at += 2) {
        EXPECT_LT(qGray(pixelAt(whole, at)), 64) << at;
        EXPECT_GT(qGray(pixelAt(cut, at)), 160) << at;
    }
    // 10 units outside the gap, the wall still shows in the cut picture.
    EXPECT_LT(qGray(pixelAt(cut, gap.Gap.From - 10)), 64);
    EXPECT_LT(qGray(pixelAt(cut, gap.Gap.To + 10)), 64);
}

} // namespace

namespace {

TEST_F(WallDrawingTest, AWindowInAWallIsDrawnAcrossTheWallsOwnThickness)
{
    // The library picture is 24 cm thick; in a 16, 8 or 2 cm wall the window keeps to the wall: its
    // faces on the wall's faces, the glass on its centre line, nothing beside the wall.
    const struct
    {
        const char* What;
        int Width;
        TPoint A, B;
    } cases[] = {
        {"thick level", 8, {100, 300}, {500, 300}},    {"medium level", 4, {100, 300}, {500, 300}},
        {"medium upright", 4, {300, 100}, {300, 500}}, {"thin upright", 1, {300, 100}, {300, 500}},
        {"medium slanted", 4, {100, 100}, {500, 400}},
    };
    // Any pixel darker than 160 grey counts as ink, so the window's own lines count, not only the
    // wall's black.
    auto inked = [](const QImage& image, double x, double y) {
        const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
        return image.valid(px, py) && qGray(image.pixel(px, py)) < 160;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        WallPenWidth = c.Width;
        TWallLine* wall = Wall({c.A, c.B}, c.Width);
        const TPoint middle{(c.A.X + c.B.X) / 2, (c.A.Y + c.B.Y) / 2};
        TGraphNode* window = Drop(kWindow, middle);
        const TOpeningGap gap = OpeningGapOf(g, *window, DrawingOpenings());
        ASSERT_EQ(gap.Wall, wall);
        const double zoom = 4;
        // At 400 % the 500-unit plan is 2000 px, inside the 2200 px picture, matching zoom = 4.
        const QImage image = Paint(400, {2200, 2200});
        const double length = std::hypot(c.B.X - c.A.X, c.B.Y - c.A.Y);
        const double ux = (c.B.X - c.A.X) / length, uy = (c.B.Y - c.A.Y) / length;
        // Half the wall thickness in plan units, never less than 0.5.
        const double h = std::max(1, c.Width) / 2.0;
        // The window is sampled a quarter of the way into the gap and at its middle.
        for (const double t : {(gap.Gap.From * 3 + gap.Gap.To) / 4, (gap.Gap.From + gap.Gap.To) / 2}) {
            // Maps t along the wall and s across it, along the normal (−uy, ux), to device pixels.
            auto device = [&](double s, double& x, double& y) {
                x = (c.A.X + ux * t - uy * s) * zoom;
                y = (c.A.Y + uy * t + ux * s) * zoom;
            };
            double x, y;
            device(0, x, y);
            EXPECT_TRUE(inked(image, x, y)) << "the glass at " << t;
            for (const double side : {-1.0, 1.0}) {
                // Nothing of the window beyond the wall's faces (the picture's frame stood 6 units out).
                for (const double out : {h + 1.5, 6.0})
                    if (out > h + 1) {
                        device(side * out, x, y);
                        EXPECT_FALSE(inked(image, x, y)) << "beside the wall at " << side * out << ", " << t;
                    }
            }
        }
        window->Free();
        wall->Free();
    }
}

} // namespace
