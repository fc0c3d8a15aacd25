// SPDX-License-Identifier: Apache-2.0
// Rooms and areas measured from small plans built here: walls as drawn (thick, thin, crossing,
// overlapping, with door gaps), room names, windows and the compass rose from the picture library.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

#include "bench/flats.h"
#include "designer/plandocument.h"
#include "designer/planelements.h"
#include "designer/rooms.h"
#include "diagram/graphcontrol.h"
#include "platform/picture.h"

namespace {

using TKind = TPlanProblem::TKind;

// Tests how rooms and areas are measured from small plans built in a TGraphControl out of wall
// polylines, room names, window and door pictures and the compass rose. Each case builds its plan
// on a fresh graph and passes it to MeasurePlan, then checks the room names, the area and size
// texts, the layout summary, the facings and the problem kinds in order. Every table case also
// checks that the parts add up: room areas plus unassigned area give the usable area, and that
// plus inner walls gives the area with inner walls. The measurer tests edit walls through
// SetPolyline or Delete and compare what TRoomMeasurer keeps with a measure from scratch. Plans
// use 50 units per metre, so 2,500 square units make 1 m².
TPoints Rect(int left, int top, int right, int bottom)
{
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
}

// The bitmap is blank and sized to r, so the node covers exactly r. In these tests only the hint
// tells a window (平窗, 凸窗) from a door (门).
TFPImageNode* Picture(TGraphControl& g, const std::u16string& hint, const TRect& r)
{
    auto* node = TGraphNode::CreateNew<TFPImageNode>(&g, r);
    TBitmap b(r.Right - r.Left, r.Bottom - r.Top);
    node->Background().Assign(&b);
    node->SetHint(hint);
    return node;
}

// Walls centred on a 258 x 208 rectangle, 8 units thick: 250 x 200 units (5 m x 4 m) inside.
void Flat(TGraphControl& g)
{
    Wall(g, Rect(0, 0, 258, 208));
}

// Area and Size hold the texts that AreaText and SizeText give, and an empty text leaves that
// field unchecked. Name is always compared.
struct TExpectRoom
{
    std::u16string Name;
    std::u16string Area;
    std::u16string Size;
};

// An empty Usable is left unchecked, Unassigned counts the regions that no name claims, and
// Problems must match the reported kinds exactly and in their order.
struct TPlanCase
{
    const char* Name;
    std::function<void(TGraphControl&)> Build;
    std::vector<TExpectRoom> Rooms;
    std::u16string Usable;
    size_t Unassigned;
    std::vector<TKind> Problems;
};

// Keeps the problems' order, so a comparison with an expected list fails on a reordering as well
// as on a missing kind.
std::vector<TKind> KindsOf(const TPlanAreas& a)
{
    std::vector<TKind> k;
    for (const TPlanProblem& p : a.Problems)
        k.push_back(p.Kind);
    return k;
}

// The table is a function-local static, built on first call and shared after that. Each Build
// writes into whatever graph it is given, and the test supplies a fresh one each time.
const std::vector<TPlanCase>& PlanCases()
{
    static const std::vector<TPlanCase> cases = {
        {"rectangle as one closed polyline",
         [](TGraphControl& g) {
             Flat(g);
             Name(g, u"客厅", 129, 104);
         },
         {{u"客厅", u"20.00 m²", u"5.00 x 4.00 m"}},
         u"20.00 m²",
         0,
         {}},
        {"rectangle as four walls, corners overlapping",
         [](TGraphControl& g) {
             // Each wall ends at a corner's centre point, so the 8-unit ends meet and overlap
             // there rather than leaving a notch.
             Wall(g, {{0, 0}, {258, 0}});
             Wall(g, {{258, 0}, {258, 208}});
             Wall(g, {{258, 208}, {0, 208}});
             Wall(g, {{0, 208}, {0, 0}});
             Name(g, u"客厅", 129, 104);
         },
         {{u"客厅", u"20.00 m²", u"5.00 x 4.00 m"}},
         u"20.00 m²",
         0,
         {}},
        {"L-shaped flat",
         [](TGraphControl& g) {
             // Inside: 400 x 200 along the top plus 200 x 200 down the left, 120,000 units² = 48
             // m²; the bounds are 400 x 400 units, 8 x 8 m.
             Wall(g, {{0, 0}, {408, 0}, {408, 208}, {208, 208}, {208, 408}, {0, 408}, {0, 0}});
             Name(g, u"客厅", 100, 100);
         },
         {{u"客厅", u"48.00 m²", u"8.00 x 8.00 m"}},
         u"48.00 m²",
         0,
         {}},
        {"two rooms sharing a wall",
         [](TGraphControl& g) {
             // The partition's faces lie at 204 and 212, so each room is 200 x 200 units = 40,000
             // units² = 16 m².
             Wall(g, Rect(0, 0, 416, 208));
             Wall(g, {{208, 0}, {208, 208}});
             Name(g, u"卧室", 100, 100);
             Name(g, u"客厅", 300, 100);
         },
         {{u"卧室", u"16.00 m²", u"4.00 x 4.00 m"}, {u"客厅", u"16.00 m²", u"4.00 x 4.00 m"}},
         u"32.00 m²",
         0,
         {}},
        {"a door gap in the shared wall is closed",
         [](TGraphControl& g) {
             Wall(g, Rect(0, 0, 416, 208));
             // The two wall pieces leave a 50-unit (1 m) gap between 80 and 130, which is closed
             // as a door, so the rooms stay apart.
             Wall(g, {{208, 0}, {208, 80}});
             Wall(g, {{208, 208}, {208, 130}});
             Name(g, u"卧室", 100, 100);
             Name(g, u"客厅", 300, 100);
         },
         {{u"卧室", u"16.00 m²", u"4.00 x 4.00 m"}, {u"客厅", u"16.00 m²", u"4.00 x 4.00 m"}},
         u"32.00 m²",
         0,
         {}},
        {"a door gap beside a corner, between a wall's end and the outer wall",
         [](TGraphControl& g) {
             Wall(g, Rect(0, 0, 416, 208));
             // The only gap lies between the wall's end at 160 and the outer wall's inner face at
             // 204, and it too counts as a door.
             Wall(g, {{208, 0}, {208, 160}});
             Name(g, u"卧室", 100, 100);
             Name(g, u"客厅", 300, 100);
         },
         {{u"卧室", u"16.00 m²", u"4.00 x 4.00 m"}, {u"客厅", u"16.00 m²", u"4.00 x 4.00 m"}},
         u"32.00 m²",
         0,
         {}},
        {"a gap wider than a door leaves one room with two names",
         [](TGraphControl& g) {
             Wall(g, Rect(0, 0, 416, 208));
             // A 100-unit gap (from 50 to 150) is left open, so one region holds both names. The
             // room keeps the first name, and its area, its size and the usable area are not
             // checked.
             Wall(g, {{208, 0}, {208, 50}});
             Wall(g, {{208, 208}, {208, 150}});
             Name(g, u"卧室", 100, 100);
             Name(g, u"客厅", 300, 100);
         },
         {{u"卧室", u"", u""}},
         u"",
         0,
         {TKind::pkTwoNames}},
        {"a wall that does not close",
         [](TGraphControl& g) {
             // The polyline stops at (180, 208) and never returns to (0, 208), so the bottom side
             // is open for 180 units. No region closes, and the name falls outside every region.
             Wall(g, {{0, 208}, {0, 0}, {258, 0}, {258, 208}, {180, 208}});
             Name(g, u"客厅", 129, 104);
         },
         {},
         u"0.00 m²",
         0,
         {TKind::pkNoRooms, TKind::pkNameOutside}},
        {"a wall drawn twice along the same side",
         [](TGraphControl& g) {
             Flat(g);
             // The duplicate side changes no area, but it is still reported as overlapping walls.
             Wall(g, {{0, 0}, {258, 0}});
             Name(g, u"客厅", 129, 104);
         },
         {{u"客厅", u"20.00 m²", u"5.00 x 4.00 m"}},
         u"20.00 m²",
         0,
         {TKind::pkOverlappingWalls}},
        {"walls crossing the flat, sticking out beyond it",
         [](TGraphControl& g) {
             Flat(g);
             // The cross is 8 thick: each quarter is 11,616 units² (4.6464, shown as 4.65 m²), and
             // together they make 46,464 units², shown as 18.59 m².
             Wall(g, {{129, -40}, {129, 248}});
             Wall(g, {{-40, 104}, {298, 104}});
             Name(g, u"卧室", 60, 50);
             Name(g, u"书房", 200, 50);
             Name(g, u"厨房", 60, 160);
             Name(g, u"卫生间", 200, 160);
         },
         // Each quarter is 121 x 96 units.
         {{u"卧室", u"4.65 m²", u"2.42 x 1.92 m"},
          {u"书房", u"4.65 m²", u"2.42 x 1.92 m"},
          {u"厨房", u"4.65 m²", u"2.42 x 1.92 m"},
          {u"卫生间", u"4.65 m²", u"2.42 x 1.92 m"}},
         u"18.59 m²",
         0,
         {}},
        {"two flats touching by their outer faces",
         [](TGraphControl& g) {
             Flat(g);
             // The first flat's outer face is at 262 and this one's outer face is also at 262, so
             // the two faces touch and each flat keeps its own room.
             Wall(g, Rect(266, 0, 524, 208));
             Name(g, u"卧室", 129, 104);
             Name(g, u"客厅", 395, 104);
         },
         {{u"卧室", u"20.00 m²", u"5.00 x 4.00 m"}, {u"客厅", u"20.00 m²", u"5.00 x 4.00 m"}},
         u"40.00 m²",
         0,
         {}},
        {"thin walls",
         [](TGraphControl& g) {
             // Walls 1 unit thick lose half a unit on each side, so the 251 x 201 centre lines
             // leave 250 x 200 inside, the same 20 m².
             Wall(g, Rect(0, 0, 251, 201), 1);
             Name(g, u"阳台", 129, 104);
         },
         {{u"阳台", u"20.00 m²", u"5.00 x 4.00 m"}},
         u"20.00 m²",
         0,
         {}},
        {"a pillar in the room: taken out, its inside an unassigned region",
         [](TGraphControl& g) {
             Flat(g);
             // Worked: 50,000 less the pillar's 784 gives 49,216 units² (19.69 m²), and adding the
             // hollow's 144 gives 49,360 (19.74 m²) of usable area.
             Wall(g, Rect(90, 90, 110, 110));
             Name(g, u"客厅", 200, 150);
         },
         // 250 x 200 less the pillar's 28 x 28; the pillar's hollow 12 x 12 stays unassigned.
         {{u"客厅", u"19.69 m²", u"5.00 x 4.00 m"}},
         u"19.74 m²",
         1,
         {}},
        {"a room name outside every region",
         [](TGraphControl& g) {
             Flat(g);
             Name(g, u"客厅", 129, 104);
             // A name outside every region is reported but does not stop the flat's own room from
             // being measured.
             Name(g, u"卧室", 400, 104);
         },
         {{u"客厅", u"20.00 m²", u"5.00 x 4.00 m"}},
         u"20.00 m²",
         0,
         {TKind::pkNameOutside}},
        {"two names in one region",
         [](TGraphControl& g) {
             Flat(g);
             // Both names fall in one region, so the room keeps the first name and the second is
             // reported.
             Name(g, u"客厅", 80, 104);
             Name(g, u"餐厅", 180, 104);
         },
         {{u"客厅", u"20.00 m²", u"5.00 x 4.00 m"}},
         u"20.00 m²",
         0,
         {TKind::pkTwoNames}},
        {"closed walls without a name",
         [](TGraphControl& g) { Flat(g); },
         {},
         u"20.00 m²",
         1,
         {TKind::pkNoRooms}},
        {"an empty plan", [](TGraphControl&) {}, {}, u"0.00 m²", 0, {TKind::pkNoRooms}},
    };
    return cases;
}

// Cases run one after another, each on its own graph, and SCOPED_TRACE names the failing case.
TEST(RoomsTest, PlansGiveTheirRoomsAreasAndProblems)
{
    for (const TPlanCase& c : PlanCases()) {
        SCOPED_TRACE(c.Name);
        TGraphControl g;
        c.Build(g);
        const TPlanAreas a = MeasurePlan(g);
        ASSERT_EQ(a.Rooms.size(), c.Rooms.size());
        for (size_t i = 0; i < c.Rooms.size(); ++i) {
            EXPECT_EQ(a.Rooms[i].Name, c.Rooms[i].Name);
            // Rounding is compared through the texts, so areas are checked to the hundredth only.
            if (!c.Rooms[i].Area.empty()) {
                EXPECT_EQ(AreaText(a.Rooms[i].Area), c.Rooms[i].Area);
            }
            if (!c.Rooms[i].Size.empty()) {
                EXPECT_EQ(SizeText(a.Rooms[i].Width, a.Rooms[i].Depth), c.Rooms[i].Size);
            }
        }
        if (!c.Usable.empty()) {
            EXPECT_EQ(AreaText(a.UsableArea), c.Usable);
        }
        EXPECT_EQ(a.UnassignedRegions.size(), c.Unassigned);
        EXPECT_EQ(KindsOf(a), c.Problems);
        // Each reported problem must carry a message, whatever its kind.
        for (const TPlanProblem& p : a.Problems)
            EXPECT_FALSE(p.Message.empty());
        // The parts add up: rooms, unassigned regions and walls against the flat's outline.
        double rooms = 0;
        for (const TRoomInfo& r : a.Rooms)
            rooms += r.Area;
        // These sums hold on the raw doubles, not on the rounded texts.
        EXPECT_NEAR(rooms + a.UnassignedArea, a.UsableArea, 1e-9);
        EXPECT_NEAR(a.AreaWithInnerWalls, a.UsableArea + a.InnerWallArea, 1e-9);
        EXPECT_LE(a.InnerWallArea, a.WallArea + 1e-9);
        EXPECT_GE(a.InnerWallArea, 0);
    }
}

// Worked for the two rooms: the 424 x 216 outline is 91,584 units², less 80,000 of rooms, leaving
// 11,584 of wall (4.63 m²); the partition is 1,600 (0.64 m²). For the pillar, 7,456 of outer wall
// plus 640 of pillar makes 8,096 (3.24 m²).
TEST(RoomsTest, InnerWallsCountInTheAreaWithInnerWallsOutsideWallsDoNot)
{
    const struct
    {
        const char* Name;
        std::function<void(TGraphControl&)> Build;
        std::u16string Walls, InnerWalls, WithInnerWalls;
    } cases[] = {
        // Outline 424 x 216 units less the two rooms of 200 x 200; the partition 8 x 200 inside.
        {"two rooms sharing a wall",
         [](TGraphControl& g) {
             Wall(g, Rect(0, 0, 416, 208));
             Wall(g, {{208, 0}, {208, 208}});
         },
         u"4.63 m²", u"0.64 m²", u"32.64 m²"},
        // The door bridge is wall, inside the flat.
        {"with a door in the partition",
         [](TGraphControl& g) {
             Wall(g, Rect(0, 0, 416, 208));
             Wall(g, {{208, 0}, {208, 80}});
             Wall(g, {{208, 208}, {208, 130}});
         },
         u"4.63 m²", u"0.64 m²", u"32.64 m²"},
        // A pillar standing in the room is inner wall all through: 28 x 28 less its hollow 12 x 12.
        {"a pillar",
         [](TGraphControl& g) {
             Flat(g);
             Wall(g, Rect(90, 90, 110, 110));
         },
         u"3.24 m²", u"0.26 m²", u"20.00 m²"},
        // Only outside walls.
        {"one room", [](TGraphControl& g) { Flat(g); }, u"2.98 m²", u"0.00 m²", u"20.00 m²"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TGraphControl g;
        c.Build(g);
        // Every case gets a name in the left part, so at least one room exists when the walls are
        // measured.
        Name(g, u"卧室", 60, 60);
        const TPlanAreas a = MeasurePlan(g);
        EXPECT_EQ(AreaText(a.WallArea), c.Walls);
        EXPECT_EQ(AreaText(a.InnerWallArea), c.InnerWalls);
        EXPECT_EQ(AreaText(a.AreaWithInnerWalls), c.WithInnerWalls);
    }
    // A separate plan of one bedroom and one living room checks the layout summary against the
    // counts.
    TGraphControl g;
    Wall(g, Rect(0, 0, 416, 208));
    Wall(g, {{208, 0}, {208, 208}});
    Name(g, u"卧室", 100, 100);
    Name(g, u"客厅", 300, 100);
    // A flat without kitchen or bathroom: the kinds it has none of are left out of the summary,
    // the counts keep their zeros.
    const TPlanAreas a = MeasurePlan(g);
    EXPECT_EQ(a.Layout, u"1室1厅");
    EXPECT_EQ(a.Counts.Bedrooms, 1);
    EXPECT_EQ(a.Counts.Living, 1);
    EXPECT_EQ(a.Counts.Kitchens + a.Counts.Bathrooms + a.Counts.Balconies, 0);
}

// The name outside comes first and the two names in one region second. The ids follow the order in
// which the names were made.
TEST(RoomsTest, ProblemsNameTheObjectsConcerned)
{
    TGraphControl g;
    Flat(g);
    auto* first = Name(g, u"客厅", 80, 104);
    auto* second = Name(g, u"餐厅", 180, 104);
    auto* outside = Name(g, u"卧室", 400, 104);
    const TPlanAreas a = MeasurePlan(g);
    ASSERT_EQ(a.Problems.size(), 2u);
    EXPECT_EQ(a.Problems[0].ObjectIDs, std::vector<uint32_t>{outside->ID()});
    EXPECT_NE(a.Problems[0].Message.find(u"卧室"), std::u16string::npos);
    EXPECT_EQ(a.Problems[1].ObjectIDs, (std::vector<uint32_t>{first->ID(), second->ID()}));
    EXPECT_NE(a.Problems[1].Message.find(u"餐厅"), std::u16string::npos);
}

// Names map to kinds: 卧, 房 and 书房 count as 室, 餐厅 as 厅, and 主卫 as 卫. Balconies follow a space as
// 阳台n, and names such as 储藏室 count toward nothing, giving an empty summary when nothing else is
// there.
TEST(RoomsTest, LayoutCountsRoomsByTheirNames)
{
    const struct
    {
        std::vector<std::u16string> Names;
        std::u16string Layout;
    } cases[] = {
        {{u"主卧", u"次卧", u"书房", u"客厅", u"餐厅", u"厨房", u"卫生间"}, u"3室2厅1厨1卫"},
        {{u"卧室", u"客厅", u"厨房", u"卫生间", u"主卫", u"阳台"}, u"1室1厅1厨2卫 阳台1"},
        {{u"房", u"厅", u"厨", u"卫", u"阳", u"储"}, u"1室1厅1厨1卫 阳台1"},
        {{u"储藏室", u"衣帽间"}, u""},
        {{}, u""},
        // Kinds the flat has none of are left out.
        {{u"卧室", u"客厅"}, u"1室1厅"},
        {{u"主卧", u"次卧", u"卫生间"}, u"2室1卫"},
        {{u"厨房", u"阳台", u"阳台"}, u"1厨 阳台2"},
        {{u"阳台"}, u"阳台1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayoutSummary(c.Names), c.Layout);
    EXPECT_EQ(RoomKindOf(u"厨房"), TRoomKind::rkKitchen);
    EXPECT_EQ(RoomKindOf(u"餐厅"), TRoomKind::rkLiving);
    EXPECT_EQ(RoomKindOf(u"储藏室"), TRoomKind::rkOther);
}

TEST(RoomsTest, TextsRoundToHundredths)
{
    // Both values sit either side of .345, so the hundredths round to nearest, not down.
    EXPECT_EQ(AreaText(12.344), u"12.34 m²");
    EXPECT_EQ(AreaText(12.346), u"12.35 m²");
    EXPECT_EQ(AreaText(0), u"0.00 m²");
    EXPECT_EQ(SizeText(3.6, 4.2), u"3.60 x 4.20 m");
}

// The compass rose of the picture library, turned by the window's Rotate command.
TFPImageNode* Compass(TGraphControl& g, TPlanDocument& doc, int quarterTurns)
{
    auto* node = TFPImageNode::Create2(&g, std::filesystem::path(DESIGNER_FOLDER) / "meta" / "4_7.bmp");
    node->SetHint(u"方向");
    node->SetBoundsRect({600, 0, 640, 50});
    node->SetSelected(true);
    for (int i = 0; i < quarterTurns; ++i)
        doc.Rotate();
    node->SetSelected(false);
    return node;
}

// Each of the 16 combinations builds its own graph and document, so no rotation carries over from
// one to the next.
TEST(RoomsTest, FacingFollowsTheWindowsSideAndTheCompass)
{
    // Window centres on the walls' centre lines: top, right, bottom, left.
    const TRect windows[4] = {{100, -6, 145, 6}, {252, 80, 264, 125}, {100, 202, 145, 214}, {-6, 80, 6, 125}};
    // For north turned 0..3 quarter turns clockwise, what each side faces.
    const char16_t* facing[4][4] = {
        {u"北", u"东", u"南", u"西"},
        {u"西", u"北", u"东", u"南"},
        {u"南", u"西", u"北", u"东"},
        {u"东", u"南", u"西", u"北"},
    };
    for (int turns = 0; turns < 4; ++turns)
        for (int side = 0; side < 4; ++side) {
            SCOPED_TRACE(testing::Message() << "north turned " << turns << ", window side " << side);
            TGraphControl g;
            TPlanDocument doc(g, DESIGNER_FOLDER);
            Flat(g);
            Name(g, u"卧室", 129, 104);
            Picture(g, u"平窗(小)", windows[side]);
            Compass(g, doc, turns);
            const TPlanAreas a = MeasurePlan(g);
            ASSERT_TRUE(a.NorthDegrees);
            // Worked: one quarter turn gives 90 degrees, and the window on the top side then faces
            // 西 (facing[1][0]).
            EXPECT_EQ(*a.NorthDegrees, turns * 90.0);
            ASSERT_EQ(a.Rooms.size(), 1u);
            EXPECT_EQ(a.Rooms[0].Facing, facing[turns][side]);
        }
}

TEST(RoomsTest, FacingOfWindowsOnTwoSidesAndWithoutACompass)
{
    TGraphControl g;
    TPlanDocument doc(g, DESIGNER_FOLDER);
    Wall(g, Rect(0, 0, 416, 208));
    Wall(g, {{208, 0}, {208, 208}});
    Name(g, u"卧室", 100, 100);
    Name(g, u"客厅", 300, 100);
    // Standing out beyond the bottom wall's outer face (208 plus 4), the window still counts for
    // the room above it.
    Picture(g, u"凸窗(大)", {300, 200, 375, 232}); // bottom of the living room, standing out
    Picture(g, u"平窗(大)", {404, 60, 428, 135});  // its right side
    Picture(g, u"门", {50, 200, 95, 245});         // a door is no window
    // With no compass, no north is known and no room gets a facing, although windows are there.
    EXPECT_FALSE(MeasurePlan(g).NorthDegrees);
    EXPECT_EQ(MeasurePlan(g).Rooms[1].Facing, u"");
    Compass(g, doc, 0);
    const TPlanAreas a = MeasurePlan(g);
    // The bedroom has only the door, so it stays without a facing. The living room's windows on
    // two sides, bottom and right, combine into 东南.
    EXPECT_EQ(a.Rooms[0].Facing, u"");
    EXPECT_EQ(a.Rooms[1].Facing, u"东南");
}

TEST(RoomsTest, MeasurerAfterEditsEqualsAMeasureFromScratch)
{
    TGraphControl g;
    Wall(g, Rect(0, 0, 416, 208));
    auto* inner = Wall(g, {{208, 0}, {208, 208}});
    Name(g, u"卧室", 100, 100);
    Name(g, u"客厅", 300, 100);
    // A second flat apart, which the edits do not touch.
    Wall(g, Rect(600, 0, 858, 208));
    Name(g, u"厨房", 729, 104);
    TRoomMeasurer measurer(g);
    EXPECT_EQ(AreaText(measurer.Areas().Rooms[0].Area), u"16.00 m²");
    // An ASSERT in this lambda returns only from the lambda, so the test goes on to the next edit
    // after such a failure.
    const auto same = [&] {
        const TPlanAreas fresh = MeasurePlan(g);
        const TPlanAreas& kept = measurer.Areas();
        ASSERT_EQ(kept.Rooms.size(), fresh.Rooms.size());
        for (size_t i = 0; i < kept.Rooms.size(); ++i) {
            EXPECT_EQ(kept.Rooms[i].Name, fresh.Rooms[i].Name);
            EXPECT_DOUBLE_EQ(kept.Rooms[i].Area, fresh.Rooms[i].Area);
            EXPECT_EQ(kept.Rooms[i].Outline.Outer, fresh.Rooms[i].Outline.Outer);
        }
        EXPECT_DOUBLE_EQ(kept.UsableArea, fresh.UsableArea);
        EXPECT_DOUBLE_EQ(kept.WallArea, fresh.WallArea);
        EXPECT_EQ(KindsOf(kept), KindsOf(fresh));
    };
    // The partition at 108 leaves the bedroom 100 x 200 units, 20,000 units² = 8.00 m².
    inner->SetPolyline({{108, 0}, {108, 208}});
    same();
    EXPECT_EQ(AreaText(measurer.Areas().Rooms[0].Area), u"8.00 m²");
    // Moved out of the flat: one room with two names.
    inner->SetPolyline({{500, 0}, {500, 208}});
    same();
    EXPECT_EQ(KindsOf(measurer.Areas()), std::vector<TKind>{TKind::pkTwoNames});
    inner->SetPolyline({{208, 0}, {208, 208}});
    same();
    ASSERT_TRUE(inner->Delete());
    same();
}

// Plans of walls at random (crossing, touching, overlapping, slanting, thin and thick, some closed
// on themselves) with room names strewn over them, then walls moved at random: the parts always add
// up, and the measurer always equals a measure from scratch, to the last bit.
TEST(RoomsTest, RandomPlansAddUpAndTheMeasurerKeepsUp)
{
    // Seeds 0 to 19 make each plan reproducible. Points lie on a 10-unit grid within 400 x 300,
    // except the slanting steps of up to 100 units.
    for (unsigned seed = 0; seed < 20; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        const auto r = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
        TGraphControl g;
        std::vector<TWallLine*> walls;
        for (int i = r(3, 15); i > 0; --i) {
            TPoints points{{r(0, 40) * 10, r(0, 30) * 10}};
            for (int k = r(1, 4); k > 0; --k) {
                TPoint p = points.back();
                // One step in five slants; otherwise the point moves level or upright to another
                // grid line.
                if (r(0, 4) == 0)
                    p = {p.X + r(-100, 100), p.Y + r(-100, 100)};
                else if (r(0, 1))
                    p.X = r(0, 40) * 10;
                else
                    p.Y = r(0, 30) * 10;
                points.push_back(p);
            }
            // One wall in four is closed back to its first point.
            if (r(0, 3) == 0)
                points.push_back(points.front());
            // One wall in three is 1 unit thick; the rest are 4 or 8 at even odds.
            walls.push_back(Wall(g, points, r(0, 2) == 0 ? 1 : r(0, 1) ? 4 : 8));
        }
        for (int i = r(0, 5); i > 0; --i)
            Name(g, u"卧室", r(0, 400), r(0, 300));
        // Without the time budget: on a machine loaded enough, one of the two measures running out
        // of it would make them differ for a reason that is not the one looked for here.
        TAreaOptions unbounded;
        unbounded.BudgetSeconds = 1e6;
        TRoomMeasurer measurer(g, unbounded);
        for (int step = 0; step < 3; ++step) {
            const TPlanAreas fresh = MeasurePlan(g, unbounded);
            const TPlanAreas& kept = measurer.Areas();
            // Only the fresh measure is checked for a sum mismatch; the kept one must then equal
            // it field by field.
            EXPECT_EQ(std::ranges::count(KindsOf(fresh), TKind::pkSumMismatch), 0);
            // EXPECT_EQ on doubles demands the same bits, not just closeness.
            EXPECT_EQ(kept.UsableArea, fresh.UsableArea);
            EXPECT_EQ(kept.WallArea, fresh.WallArea);
            EXPECT_EQ(kept.InnerWallArea, fresh.InnerWallArea);
            EXPECT_LE(fresh.InnerWallArea, fresh.WallArea + 1e-9);
            ASSERT_EQ(kept.Rooms.size(), fresh.Rooms.size());
            for (size_t i = 0; i < kept.Rooms.size(); ++i) {
                EXPECT_GT(fresh.Rooms[i].Area, 0);
                EXPECT_EQ(kept.Rooms[i].Outline.Outer, fresh.Rooms[i].Outline.Outer);
            }
            // The move shifts every point of one wall by the same dx and dy, up to 20 units. The
            // measurer learns of it only through the graph it was built on.
            TWallLine* moved = walls[r(0, static_cast<int>(walls.size()) - 1)];
            TPoints points = moved->Polyline();
            const int dx = r(-20, 20), dy = r(-20, 20);
            for (TPoint& p : points)
                p = {p.X + dx, p.Y + dy};
            moved->SetPolyline(points);
        }
    }
}

} // namespace
