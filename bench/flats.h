// A listing plan of any size for the benchmarks of the designer: flats on a grid, each four walls as
// one polyline, a room name and a small picture (small, so that the pictures of a whole document stay
// under the read budget for decoded pixels).
#pragma once

#include "designer/planelements.h"
#include "diagram/graphcontrol.h"
#include "platform/picture.h"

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
