// SPDX-License-Identifier: Apache-2.0
// A flat as an agent draws it, for the drafting style and the 3D view: 3 bedrooms' worth of rooms
// (主卧, 次卧, 卫生间, 客厅, 厨房 and a balcony standing out below), 24 cm outer walls and 12 cm
// partitions, every door, window, bay window and sliding door dropped from the palette onto its wall
// as the user drops them (so they sit in the walls), furniture, and the compass rose. 12.0 m x 9.0 m
// between the outer axes, 10.6 m with the balcony. docs/drafting-example.fpd is this flat saved.
#pragma once

#include <filesystem>

#include "designer/plandocument.h"
#include "designer/planelements.h"
#include "diagram/graphcontrol.h"

struct TDraftingFlat
{
    TGraphControl& Graph;
    TPlanDocument Doc;

    TDraftingFlat(TGraphControl& graph, const std::filesystem::path& designerFolder)
        : Graph(graph), Doc(graph, designerFolder)
    {
        Wall({{0, 0}, {600, 0}, {600, 450}, {0, 450}, {0, 0}}, 12);
        Wall({{0, 220}, {600, 220}}, 6);
        Wall({{230, 0}, {230, 220}}, 6);
        Wall({{340, 0}, {340, 220}}, 6);
        Wall({{400, 220}, {400, 450}}, 6);
        Wall({{60, 450}, {60, 530}, {300, 530}, {300, 450}}, 6);

        Name(u"主卧", 160, 110);
        Name(u"卫生间", 285, 120);
        Name(u"次卧", 430, 120);
        Name(u"客厅", 180, 330);
        Name(u"厨房", 500, 330);
        Name(u"阳台", 200, 490);

        // Openings: dropped at the place along their wall, with the picture's middle on the side
        // they stand on (a door on the room's, a bay outside), as a drop from the palette does.
        Drop(2, 6, {115, -25}); // 凸窗(大)
        Drop(2, 3, {285, -3});  // 平窗(小)
        Drop(2, 4, {470, -3});  // 平窗(大)
        Drop(2, 4, {-3, 330});  // 平窗(大)
        Drop(2, 3, {603, 335}); // 平窗(小)
        Drop(2, 4, {180, 533}); // 平窗(大) of the balcony
        Drop(2, 0, {190, 190}); // 门 into 主卧
        Drop(2, 0, {300, 190}); // 门 into 卫生间
        Drop(2, 0, {380, 190}); // 门 into 次卧
        Drop(2, 0, {350, 420}); // the entrance, opening into 客厅
        Drop(2, 1, {403, 300}); // 拉门(小) into the kitchen
        Drop(2, 2, {180, 453}); // 拉门(大) onto the balcony

        // Furniture, by its top left corner.
        Drop(3, 2, {20, 20});    // 双人床(有床头柜)
        Drop(3, 9, {140, 15});   // 衣柜
        Drop(3, 0, {470, 20});   // 床
        Drop(3, 10, {530, 150}); // 书桌
        Drop(4, 0, {305, 10});   // 马桶
        Drop(4, 5, {245, 10});   // 洗手台(短)
        Drop(3, 8, {60, 230});   // 电视机柜
        Drop(3, 4, {60, 400});   // 3人沙发
        Drop(3, 11, {290, 260}); // 餐桌
        Drop(4, 2, {550, 230});  // 煤气灶
        Drop(4, 3, {560, 410});  // 洗衣机
        Drop(4, 4, {75, 490});   // 花卉
        Drop(4, 7, {640, 20});   // 方向
    }

    // The flat lies 100 units in from the plan's origin.
    static TPoint At(TPoint p) { return {p.X + 100, p.Y + 100}; }
    void Wall(TPoints points, int width)
    {
        for (TPoint& p : points)
            p = At(p);
        auto* wall = static_cast<TWallLine*>(Graph.InsertLink(points, &TWallLine::ClassInfo));
        wall->Pen().SetWidth(width);
    }
    void Name(const std::u16string& text, int x, int y)
    {
        const TPoint c = At({x, y});
        TGraphNode::CreateNew<TFPTextBoxNode>(&Graph, {c.X - 50, c.Y - 20, c.X + 50, c.Y + 20})
            ->SetText(text);
    }
    void Drop(int category, int item, TPoint pt)
    {
        Doc.PaletteClick(category, item);
        Doc.PlacePending(At(pt));
    }
};
