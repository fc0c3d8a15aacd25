// SPDX-License-Identifier: Apache-2.0
// Doors and windows in walls: dropped into the nearest wall, turned to it, found again in a reloaded
// plan, carried by a moving wall, flipped; and the real mouse path through the window.
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

#include <cmath>

#include "designer/openings.h"
#include "designer/plandocument.h"
#include "designer/planelements.h"
#include "designer/ui/housedesigner.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphnode.h"
#include "diagram/stream/stream.h"
#include "platform/picture.h"
#include "widget/graphwidget.h"

namespace {

// Item indices within palette group 2, the group that Drop and PaletteButton read openings from.
constexpr int kDoor = 0, kSlidingDoor = 1, kWindow = 3, kBay = 5;

// Saves the whole graph and returns the stream's bytes, so that tests can compare complete plan
// states for equality before and after an edit.
std::vector<uint8_t> Bytes(TGraphControl& g)
{
    TMemoryStream s;
    g.SaveToStream(s);
    return s.TakeBytes();
}

class OpeningsTest : public ::testing::Test
{
protected:
    // The document is built over g. WallPenWidth is a global that new walls take their pen from.
    // At 4, a wall's faces lie 2 units from its line, and every expected rectangle below depends
    // on that. The window tests set it to 8 themselves.
    OpeningsTest() : doc(g, DESIGNER_FOLDER) { WallPenWidth = 4; }

    TWallLine* Wall(TPoint a, TPoint b)
    {
        // The link is created with the wall class info, so the returned object is a TWallLine and
        // the cast holds.
        return static_cast<TWallLine*>(g.InsertLink(TPoints{a, b}, &TWallLine::ClassInfo));
    }
    // A palette opening placed as a press at pt places it.
    TGraphNode* Drop(int item, TPoint pt)
    {
        // The pointer is taken while the element is still pending and is returned after
        // PlacePending, so callers can inspect where the placement put it.
        doc.PaletteClick(2, item);
        auto* node = static_cast<TGraphNode*>(doc.PendingElement());
        EXPECT_TRUE(doc.PlacePending(pt));
        return node;
    }
    static double DistanceToLine(TPoint a, TPoint b, double x, double y)
    {
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        // The distance from (x, y) to the infinite line through a and b is the cross product's
        // magnitude divided by the segment length, so a and b must differ. Example: a (0,0), b
        // (300,300), point (150,152) gives |300·150 − 300·152| / 424.3 ≈ 1.41.
        return std::abs(dy * (x - a.X) - dx * (y - a.Y)) / std::hypot(dx, dy);
    }

    TGraphControl g;
    TPlanDocument doc;
};

TEST_F(OpeningsTest, AnOpeningDroppedNearAWallTurnsToItAndSitsInIt)
{
    // The wall's pen is 4: its faces lie 2 units either side of its line.
    const struct
    {
        const char* What;
        int Item;
        TPoint A, B, Press;
        // The window is 45 by 12 and the door is 45 by 45. On the level wall at y 100, a window is
        // centred across the line (94..106), and a door above it ends on the upper face at 98.
        TRect Expected; // empty: checked by geometry only (slanted walls)
    } cases[] = {
        {"window, level wall", kWindow, {0, 100}, {400, 100}, {150, 95}, {128, 94, 173, 106}},
        {"window, upright wall", kWindow, {100, 0}, {100, 400}, {95, 150}, {94, 128, 106, 173}},
        {"window near a wall's end stays on it",
         kWindow,
         {0, 100},
         {400, 100},
         {395, 104},
         {355, 94, 400, 106}},
        {"door above a level wall: opening on the upper face",
         kDoor,
         {0, 100},
         {400, 100},
         {200, 90},
         {178, 53, 223, 98}},
        {"door left of an upright wall", kDoor, {300, 0}, {300, 400}, {280, 200}, {253, 178, 298, 223}},
        {"bay window on a level wall: its wall band on the wall",
         kBay,
         {0, 100},
         {400, 100},
         {200, 90},
         {163, 74, 238, 106}},
        {"window, slanted wall", kWindow, {0, 0}, {300, 300}, {150, 152}, {}},
        {"door, slanted wall", kDoor, {0, 300}, {300, 0}, {140, 140}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The graph is cleared for each case, so the only wall present is the one this case draws.
        g.Clear();
        TWallLine* wall = Wall(c.A, c.B);
        TGraphNode* element = Drop(c.Item, c.Press);
        const TRect r = element->BoundsRect();
        // A zero width marks the slanted cases, where only the size and the distance of the middle
        // from the wall are checked.
        if (c.Expected.Width() > 0) {
            EXPECT_EQ(r, c.Expected) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
        } else {
            // Turned: the picture is the turned one's bounding box, its middle near the wall.
            EXPECT_GT(r.Width(), 30);
            EXPECT_LT(DistanceToLine(c.A, c.B, (r.Left + r.Right) / 2.0, (r.Top + r.Bottom) / 2.0), 25);
        }
        // The seat is found again from geometry alone, by SeatOf with the document's opening
        // library, not from anything the drop recorded.
        const TWallSpot spot = SeatOf(g, *element, doc.Openings());
        EXPECT_EQ(spot.Wall, wall) << "the element is not found sitting in the wall it was dropped on";
    }
}

TEST_F(OpeningsTest, OnlyOpeningsGoIntoWallsAndOnlyNearOnes)
{
    Wall({0, 100}, {400, 100});
    // This press is 100 units from the wall, so nothing seats it. The window keeps the press point
    // as its top-left corner, with its natural 45 by 12 size.
    TGraphNode* far = Drop(kWindow, {150, 200});
    EXPECT_EQ(far->BoundsRect(), TRect(150, 200, 195, 212)) << "a window far from every wall moved";
    // Palette group 3 holds furniture. The bed is pressed 10 units above the wall line, close
    // enough that an opening would seat.
    doc.PaletteClick(3, 0); // a bed
    auto* bed = static_cast<TGraphNode*>(doc.PendingElement());
    // The expected box is worked out from the bed's own size before placing, with its top-left at
    // the press point, so any pull toward the wall would show.
    const TRect before{150, 90, 150 + bed->BoundsRect().Width(), 90 + bed->BoundsRect().Height()};
    doc.PlacePending({150, 90});
    EXPECT_EQ(bed->BoundsRect(), before) << "furniture went into a wall";
}

TEST_F(OpeningsTest, TheRelationComesBackFromTheGeometryOfAReloadedPlan)
{
    TWallLine* level = Wall({0, 100}, {400, 100});
    TWallLine* upright = Wall({500, 0}, {500, 400});
    TWallLine* slanted = Wall({600, 0}, {900, 300});
    Drop(kDoor, {200, 90});
    Drop(kSlidingDoor, {505, 200});
    Drop(kWindow, {750, 152});
    Drop(kWindow, {200, 300}); // in no wall
    // Only the saved bytes are carried over. The reloaded graph has no record of seats, so each
    // seat must come from geometry.
    const std::vector<uint8_t> bytes = Bytes(g);

    TGraphControl reloaded;
    TMemoryStream in(bytes);
    reloaded.LoadFromStream(in);
    std::vector<uint32_t> walls;
    // Openings are collected in object order. The expected list follows drop order and assumes
    // that loading keeps both that order and the IDs.
    for (int i = 0; i < reloaded.Objects().Count(); ++i) {
        TGraphObject* o = reloaded.Objects().Items(i);
        if (OpeningKindOf(o) != TOpeningKind::okNone) {
            const TWallSpot spot = SeatOf(reloaded, *static_cast<TGraphNode*>(o), doc.Openings());
            // A spot is tested as a bool. The opening in no wall yields ID 0.
            walls.push_back(spot ? spot.Wall->ID() : 0);
        }
    }
    EXPECT_EQ(walls, (std::vector<uint32_t>{level->ID(), upright->ID(), slanted->ID(), 0}));
}

TEST_F(OpeningsTest, AMovingWallCarriesItsOpeningsAndACancelPutsThemBack)
{
    TWallLine* wall = Wall({0, 100}, {400, 100});
    TGraphNode* door = Drop(kDoor, {200, 90});
    TGraphNode* window = Drop(kWindow, {100, 95});
    const TRect doorAt = door->BoundsRect(), windowAt = window->BoundsRect();
    const std::vector<uint8_t> before = Bytes(g);

    TWallFollowers followers;
    // Take records the openings that sit in the given walls while the walls are still in place, so
    // it must come before SetPolyline. Follow is then called after each change to the wall's
    // shape.
    followers.Take(g, {wall}, {}, doc.Openings());
    // Moved down by 50: both follow, pictures untouched.
    wall->SetPolyline({{0, 150}, {400, 150}});
    followers.Follow(g, doc.Openings());
    // Only the vertical position changes, by the wall's 50 units. The size, and hence the picture,
    // stays the same.
    EXPECT_EQ(door->BoundsRect(), TRect(doorAt.Left, doorAt.Top + 50, doorAt.Right, doorAt.Bottom + 50));
    EXPECT_EQ(window->BoundsRect(),
              TRect(windowAt.Left, windowAt.Top + 50, windowAt.Right, windowAt.Bottom + 50));
    // Its end dragged round to upright: the window turns with it and stays on it.
    wall->SetPolyline({{50, 100}, {50, 500}});
    followers.Follow(g, doc.Openings());
    // Turned a quarter round onto the upright wall, the 45 by 12 window becomes 12 wide and 45
    // tall.
    EXPECT_EQ(window->BoundsRect().Width(), 12);
    EXPECT_EQ(window->BoundsRect().Height(), 45);
    EXPECT_EQ(SeatOf(g, *window, doc.Openings()).Wall, wall);
    EXPECT_EQ(SeatOf(g, *door, doc.Openings()).Wall, wall);
    // Back where it was: exactly the plan it was.
    wall->SetPolyline({{0, 100}, {400, 100}});
    // With the wall back on its first line, Restore must bring the plan back to its exact saved
    // bytes, not merely to nearby positions.
    followers.Restore(g);
    EXPECT_EQ(Bytes(g), before);
}

TEST_F(OpeningsTest, FlippingTwiceGivesBackTheSameBytes)
{
    Wall({0, 100}, {400, 100});
    Wall({600, 0}, {900, 300});
    TGraphNode* seated = Drop(kDoor, {200, 90});
    TGraphNode* slanted = Drop(kDoor, {750, 140});
    Drop(kBay, {200, 400}); // a free element
    const TRect seatedAt = seated->BoundsRect();
    const std::vector<uint8_t> before = Bytes(g);
    // In each direction, the first flip must change the plan and the second must return it byte
    // for byte, free elements included.
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        doc.SelectAll();
        doc.Flip(horizontal);
        EXPECT_NE(Bytes(g), before);
        doc.Flip(horizontal);
        EXPECT_EQ(Bytes(g), before);
    }
    // Across a level wall, a door goes to the wall's other side and opens into the other room.
    g.ClearSelection();
    seated->SetSelected(true);
    doc.Flip(false);
    // The door at y 53..98 is expected at 102..147, mirrored over the wall line y 100 onto the
    // lower face. A flip about its own box would have left it where it was.
    EXPECT_EQ(seated->BoundsRect(),
              TRect(seatedAt.Left, 200 - seatedAt.Bottom, seatedAt.Right, 200 - seatedAt.Top));
    EXPECT_NE(SeatOf(g, *seated, doc.Openings()).Wall, nullptr);
    (void)slanted;
}

TEST_F(OpeningsTest, ABayOrDoorDroppedOnTheWallsOtherSideStandsThere)
{
    Wall({0, 100}, {400, 100});
    TGraphNode* above = Drop(kDoor, {100, 80});
    TGraphNode* below = Drop(kDoor, {300, 104});
    // The pen is 4, so the faces are at 98 and 102. The door above ends on the upper face and the
    // door below starts on the lower one.
    EXPECT_EQ(above->BoundsRect().Bottom, 98);
    EXPECT_EQ(below->BoundsRect().Top, 102);
    // The one below is the one above turned half round: its top row is the other's bottom row.
    const TBitmap& a = above->Background().Bitmap();
    const TBitmap& b = below->Background().Bitmap();
    // Each x in the above door's bottom row is matched against the mirrored x in the below door's
    // top row, which is what a half turn, not a mirror, produces.
    for (int x = 0; x < a.Width(); ++x)
        ASSERT_EQ(a.Pixel(x, a.Height() - 1), b.Pixel(a.Width() - 1 - x, 0)) << x;
}

TEST_F(OpeningsTest, TheSwingAndTheHingeOfADoorFlipWhicheverWayItsWallRuns)
{
    const struct
    {
        const char* What;
        TPoint A, B;
    } walls[] = {
        {"level", {0, 100}, {400, 100}}, {"upright", {100, 0}, {100, 400}}, {"slanted", {0, 0}, {400, 300}}};
    for (const auto& w : walls)
        for (const TOpeningFlip flip : {TOpeningFlip::ofSwing, TOpeningFlip::ofHinge}) {
            SCOPED_TRACE(std::string(w.What) + (flip == TOpeningFlip::ofSwing ? " swing" : " hinge"));
            TWallLine* wall = Wall(w.A, w.B);
            // The door is dropped 15 units right of the wall's middle and 15 above it, so it is
            // near the wall on a known side for all three directions.
            const TPoint middle{(w.A.X + w.B.X) / 2, (w.A.Y + w.B.Y) / 2};
            TGraphNode* door = Drop(kDoor, {middle.X + 15, middle.Y - 15});
            const TOpeningGap before = OpeningGapOf(g, *door, doc.Openings());
            ASSERT_EQ(before.Wall, wall);
            const TRect at = door->BoundsRect();
            // The sign of the cross product of the wall's direction and the box centre's offset
            // from A decides the side. For the level wall, A (0,100) and B (400,100) give 400·(cy
            // − 100) > 0, which holds only when the centre is below the line.
            const auto side = [&](const TGraphNode& d) {
                const TRect b = d.BoundsRect();
                return (w.B.X - w.A.X) * ((b.Top + b.Bottom) / 2.0 - w.A.Y) -
                           (w.B.Y - w.A.Y) * ((b.Left + b.Right) / 2.0 - w.A.X) >
                       0;
            };
            const bool sideBefore = side(*door);
            const std::vector<uint8_t> bytes = Bytes(g);
            g.ClearSelection();
            door->SetSelected(true);
            // The swing action must be offered for a selected door in a wall before FlipDoors is
            // tried.
            EXPECT_TRUE(ActionState(TActionId::actEditFlipSwing, doc.ActionInput(false)).Enabled);
            ASSERT_TRUE(doc.FlipDoors(flip));
            // Still in its wall over the same stretch of it.
            const TOpeningGap after = OpeningGapOf(g, *door, doc.Openings());
            ASSERT_EQ(after.Wall, wall);
            // The 1.5 tolerance allows for rounding when the flipped picture is put back over the
            // same stretch of wall.
            EXPECT_NEAR(after.Gap.From, before.Gap.From, 1.5);
            EXPECT_NEAR(after.Gap.To, before.Gap.To, 1.5);
            EXPECT_NE(Bytes(g), bytes);
            if (flip == TOpeningFlip::ofSwing) {
                EXPECT_NE(side(*door), sideBefore); // it opens into the other room
            } else {
                EXPECT_EQ(side(*door), sideBefore);
                // A hinge flip keeps the door's box unchanged; only its picture changes.
                EXPECT_EQ(door->BoundsRect(), at); // the leaf goes to the other jamb, in place
            }
            ASSERT_TRUE(doc.FlipDoors(flip));
            EXPECT_EQ(Bytes(g), bytes);
            // The graph is not cleared between iterations. The door and wall are removed so that
            // the next iteration's ASSERT finds its own wall.
            door->Free();
            wall->Free();
        }
}

TEST_F(OpeningsTest, TheDoorFlipsAskForASelectedDoorInAWallOfAnEditablePlan)
{
    Wall({0, 100}, {400, 100});
    TGraphNode* seated = Drop(kDoor, {200, 90});
    TGraphNode* loose = Drop(kDoor, {200, 300});
    TGraphNode* window = Drop(kWindow, {100, 95});
    const struct
    {
        const char* What;
        TGraphNode* Selected;
        bool Enabled;
    } cases[] = {{"a door in a wall", seated, true},
                 {"a door standing free", loose, false},
                 {"a window in a wall", window, false},
                 {"nothing", nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        g.ClearSelection();
        if (c.Selected)
            c.Selected->SetSelected(true);
        for (const TActionId id : {TActionId::actEditFlipSwing, TActionId::actEditFlipHinge})
            EXPECT_EQ(ActionState(id, doc.ActionInput(false)).Enabled, c.Enabled);
        // The same input with ReadOnly set must disable the flip even when a seated door is
        // selected.
        TActionInput readOnly = doc.ActionInput(false);
        readOnly.ReadOnly = true;
        EXPECT_FALSE(ActionState(TActionId::actEditFlipSwing, readOnly).Enabled);
    }
    // A free door is left alone.
    g.ClearSelection();
    loose->SetSelected(true);
    const std::vector<uint8_t> bytes = Bytes(g);
    // FlipDoors reports false for a door in no wall, and the saved bytes show the plan is
    // untouched.
    EXPECT_FALSE(doc.FlipDoors(TOpeningFlip::ofSwing));
    EXPECT_EQ(Bytes(g), bytes);
}

class OpeningsWindowTest : public ::testing::Test
{
protected:
    // The window is shown and exposed before any mouse events. The canvas's client widget is the
    // one that receives them.
    OpeningsWindowTest() : window(DESIGNER_FOLDER)
    {
        window.resize(900, 640);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        canvas = window.Canvas().ClientWidget();
    }
    TGraphControl& Graph() { return window.Canvas().Graph(); }
    // The press is followed by four moves at quarter steps and then the release, so the canvas
    // sees a real drag path. qWait(1) lets queued events run before the checks.
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(canvas, from + (to - from) * i / 4);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
        QTest::qWait(1);
    }
    THouseDesigner window;
    QWidget* canvas = nullptr;
};

TEST_F(OpeningsWindowTest, DraggingAWindowOntoAWallSeatsItAndDraggingTheWallCarriesIt)
{
    // With a pen of 8 around y 300, the faces are at 296 and 304.
    WallPenWidth = 8;
    auto* wall =
        static_cast<TWallLine*>(Graph().InsertLink(TPoints{{100, 300}, {500, 300}}, &TWallLine::ClassInfo));
    window.PaletteButton(2, kWindow)->click();
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, {200, 100}); // far from the wall
    QTest::qWait(1);
    // Index 1, because the wall was inserted first and is object 0.
    auto* element = static_cast<TGraphNode*>(Graph().Objects().Items(1));
    ASSERT_EQ(element->BoundsRect(), TRect(200, 100, 245, 112));
    // Pressed in its middle and dragged down next to the wall: it goes in.
    Drag({222, 106}, {300, 296});
    EXPECT_EQ(SeatOf(Graph(), *element, window.Document().Openings()).Wall, wall);
    // 294 is 300 minus half the window's 12-unit depth, so the window is centred across the wall
    // line.
    EXPECT_EQ(element->BoundsRect().Top, 294);
    const TRect seated = element->BoundsRect();
    // The wall dragged down by its middle takes the window along, in one undo step.
    Graph().ClearSelection();
    Drag({400, 300}, {400, 340});
    // The shift is read back from the wall because the grid snaps the 40-unit drag. The window
    // must move by the same amount.
    const int dy = wall->Polyline()[0].Y - 300; // as the grid snaps it
    EXPECT_GE(dy, 32);
    EXPECT_EQ(element->BoundsRect(), TRect(seated.Left, seated.Top + dy, seated.Right, seated.Bottom + dy));
    window.UpdateActions();
    // A single undo must put back both the wall and the window.
    window.Action(TActionId::actEditUndo)->trigger();
    EXPECT_EQ(element->BoundsRect(), seated);
    EXPECT_EQ(wall->Polyline()[0].Y, 300);
}

TEST_F(OpeningsWindowTest, FAndShiftFFlipASelectedDoorInOneUndoStepEach)
{
    WallPenWidth = 8;
    auto* wall =
        static_cast<TWallLine*>(Graph().InsertLink(TPoints{{100, 300}, {500, 300}}, &TWallLine::ClassInfo));
    TGraphNode* door = nullptr;
    window.PaletteButton(2, kDoor)->click();
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, {280, 270});
    QTest::qWait(1);
    door = static_cast<TGraphNode*>(Graph().Objects().Items(1));
    ASSERT_EQ(SeatOf(Graph(), *door, window.Document().Openings()).Wall, wall);
    const TRect above = door->BoundsRect();
    // The click at y 270 is above the wall, so the door stands on the upper face, whose y is 296.
    EXPECT_EQ(above.Bottom, 296);
    Graph().ClearSelection();
    door->SetSelected(true);
    window.UpdateActions();
    QTest::keyClick(canvas, Qt::Key_F);
    // F moves the door across to the lower face, starting at 304, and keeps its size.
    EXPECT_EQ(door->BoundsRect(), TRect(above.Left, 304, above.Right, 304 + above.Height()));
    EXPECT_EQ(SeatOf(Graph(), *door, window.Document().Openings()).Wall, wall);
    const TRect below = door->BoundsRect();
    const std::vector<TColor> picture = door->Background().Bitmap().Pixels();
    window.UpdateActions();
    // Shift+F keeps the box but changes the picture, moving the leaf to the other jamb.
    QTest::keyClick(canvas, Qt::Key_F, Qt::ShiftModifier);
    EXPECT_EQ(door->BoundsRect(), below);
    EXPECT_NE(door->Background().Bitmap().Pixels(), picture);
    // Each flip is one step back.
    window.UpdateActions();
    // The first undo reverses only Shift+F, so the box stays put and the picture comes back. The
    // second undo reverses F.
    window.Action(TActionId::actEditUndo)->trigger();
    EXPECT_EQ(door->BoundsRect(), below);
    EXPECT_EQ(door->Background().Bitmap().Pixels(), picture);
    window.UpdateActions();
    window.Action(TActionId::actEditUndo)->trigger();
    EXPECT_EQ(door->BoundsRect(), above);
}

TEST_F(OpeningsTest, AWallMadeThickerOrThinnerByThePenBarKeepsItsDoorsOnItsFace)
{
    TWallLine* wall = Wall({0, 100}, {400, 100});
    TGraphNode* door = Drop(kDoor, {200, 90});
    TGraphNode* window = Drop(kWindow, {100, 95});
    ASSERT_EQ(SeatOf(g, *door, doc.Openings()).Wall, wall);
    // The widths end on 4, the fixture's width. PenSelectedWalls returns 1, the single selected
    // wall, and both openings must still find that wall after each change.
    for (const int width : {8, 1, 4}) {
        SCOPED_TRACE(width);
        g.ClearSelection();
        wall->SetSelected(true);
        EXPECT_EQ(doc.PenSelectedWalls(width, std::nullopt), 1);
        EXPECT_EQ(wall->Pen().Width(), width);
        EXPECT_EQ(SeatOf(g, *door, doc.Openings()).Wall, wall);
        EXPECT_EQ(SeatOf(g, *window, doc.Openings()).Wall, wall);
    }
}

} // namespace
