// SPDX-License-Identifier: Apache-2.0
// A listing plan of any size for the benchmarks of the designer: flats on a grid, each four walls as
// one polyline, a room name and a small picture (small, so that the pictures of a whole document stay
// under the read budget for decoded pixels).
#pragma once

#include "designer/planelements.h"
#include "diagram/graphcontrol.h"
#include "platform/picture.h"

// A wall through the points at that pen width, and a room name centred on (x, y) in the palette's
// 100 x 40 text box: the plans the benchmarks and the rooms tests build from exact coordinates.
inline TWallLine* Wall(TGraphControl& g, const TPoints& points, int width = 8)
{
    auto* wall = TGraphLink::CreateNew<TWallLine>(&g, nullptr, points, nullptr);
    wall->Pen().SetWidth(width);
    return wall;
}

inline TFPTextBoxNode* Name(TGraphControl& g, const std::u16string& text, int x, int y)
{
    auto* box = TGraphNode::CreateNew<TFPTextBoxNode>(&g, {x - 50, y - 20, x + 50, y + 20});
    box->SetText(text);
    return box;
}

inline void FillFlats(TGraphControl& g, int n)
{
    TBitmap door(16, 16);
    for (int i = 0; i < 16; ++i)
        door.SetPixel(i, 15 - i, clBlack);
    g.BeginUpdate();
    for (int i = 0; i < n; ++i) {
        const int flat = i / 3, x = (flat % 300) * 220, y = (flat / 300) * 180;
        switch (i % 3) {
        case 0:
            TGraphLink::CreateNew<TWallLine>(
                &g, nullptr, {{x, y}, {x + 200, y}, {x + 200, y + 160}, {x, y + 160}, {x, y}}, nullptr);
            break;
        case 1:
            TGraphNode::CreateNew<TFPTextBoxNode>(&g, {x + 50, y + 60, x + 150, y + 100})
                ->SetText(i % 2 ? u"卧室" : u"客厅");
            break;
        default:
            TGraphNode::CreateNew<TFPImageNode>(&g, {x + 10, y + 110, x + 26, y + 126})
                ->Background()
                .Assign(&door);
            break;
        }
    }
    g.EndUpdate();
}

// Rooms of four walls each, one wall a link, on a grid of rooms 200 x 160 units.
inline void FillRoomWalls(TGraphControl& g, int walls)
{
    g.BeginUpdate();
    for (int i = 0; i < walls; ++i) {
        const int room = i / 4, side = i % 4, x = (room % 50) * 220, y = (room / 50) * 180;
        const TPoint corners[5] = {{x, y}, {x + 200, y}, {x + 200, y + 160}, {x, y + 160}, {x, y}};
        TGraphLink::CreateNew<TWallLine>(&g, nullptr, {corners[side], corners[side + 1]}, nullptr);
    }
    g.EndUpdate();
}

// A floor of a residential tower as a surveying office draws it: flats of 25 walls (each wall one
// straight piece from junction to junction, 8-unit outer walls, 4-unit partitions with door gaps, stub
// walls, a balcony), 10 m x 8 m, side by side in rows of 20 whose outer faces touch, each with six
// named rooms (主卧, 次卧, 客厅, 厨房, 卫生间, 阳台). Answers the walls drawn (25 a flat).
inline int FillTowerFloor(TGraphControl& g, int flats)
{
    struct TWallSpec
    {
        int X0, Y0, X1, Y1, Width;
    };
    static const TWallSpec kWalls[] = {
        // Outside, broken where partitions meet it.
        {0, 0, 250, 0, 8},
        {250, 0, 380, 0, 8},
        {380, 0, 500, 0, 8},
        {500, 0, 500, 150, 8},
        {500, 150, 500, 400, 8},
        {500, 400, 190, 400, 8},
        {190, 400, 60, 400, 8},
        {60, 400, 0, 400, 8},
        {0, 400, 0, 200, 8},
        {0, 200, 0, 0, 8},
        // Partitions: doors from both bedrooms into the living room, into the kitchen and the bathroom.
        {250, 0, 250, 155, 4},
        {250, 195, 250, 300, 4},
        {250, 350, 250, 400, 4},
        {0, 200, 250, 200, 4},
        {250, 150, 290, 150, 4},
        {340, 150, 400, 150, 4},
        {450, 150, 500, 150, 4},
        {380, 0, 380, 150, 4},
        // The balcony below, and stubs (a wardrobe side, a counter).
        {60, 400, 60, 460, 4},
        {60, 460, 190, 460, 4},
        {190, 460, 190, 400, 4},
        {0, 60, 40, 60, 4},
        {0, 340, 40, 340, 4},
        {500, 250, 460, 250, 4},
        {250, 260, 290, 260, 4}};
    static const struct
    {
        const char16_t* Name;
        int X, Y;
    } kRooms[] = {{u"主卧", 125, 100}, {u"次卧", 125, 300},  {u"客厅", 375, 300},
                  {u"厨房", 315, 75},  {u"卫生间", 440, 75}, {u"阳台", 125, 430}};
    g.BeginUpdate();
    int walls = 0;
    for (int f = 0; f < flats; ++f) {
        const int x = (f % 20) * 508, y = (f / 20) * 540;
        for (const TWallSpec& w : kWalls) {
            TGraphLink::CreateNew<TWallLine>(&g, nullptr, {{x + w.X0, y + w.Y0}, {x + w.X1, y + w.Y1}},
                                             nullptr)
                ->Pen()
                .SetWidth(w.Width);
            ++walls;
        }
        for (const auto& r : kRooms)
            TGraphNode::CreateNew<TFPTextBoxNode>(&g,
                                                  {x + r.X - 30, y + r.Y - 12, x + r.X + 30, y + r.Y + 12})
                ->SetText(r.Name);
    }
    g.EndUpdate();
    return walls;
}
