// SPDX-License-Identifier: Apache-2.0
// A small flat for the listing tests: two rooms side by side (12 m x 8 m outside, one wall between),
// a room name in each, a double bed, a door and a compass rose; and its rooms measured by hand, so the
// drawing is tested apart from the measuring.
#pragma once

#include <QImage>

#include "designer/planelements.h"
#include "designer/rooms.h"
#include "diagram/graphcontrol.h"
#include "platform/picture.h"

inline TFPImageNode* AddPicture(TGraphControl& g, const TRect& r, const std::u16string& hint)
{
    TBitmap picture(r.Width(), r.Height());
    for (int x = 0; x < r.Width(); ++x)
        for (int y = 0; y < r.Height(); ++y)
            picture.SetPixel(
                x, y, x == 0 || y == 0 || x == r.Width() - 1 || y == r.Height() - 1 ? clBlack : clWhite);
    auto* node = TGraphNode::CreateNew<TFPImageNode>(&g, r);
    node->Background().Assign(&picture);
    node->SetHint(hint);
    return node;
}

inline void FillSmallFlat(TGraphControl& g)
{
    TGraphLink::CreateNew<TWallLine>(&g, nullptr, {{0, 0}, {600, 0}, {600, 400}, {0, 400}, {0, 0}}, nullptr);
    TGraphLink::CreateNew<TWallLine>(&g, nullptr, {{300, 0}, {300, 400}}, nullptr);
    TGraphNode::CreateNew<TFPTextBoxNode>(&g, {100, 180, 200, 220})->SetText(u"卧室");
    TGraphNode::CreateNew<TFPTextBoxNode>(&g, {400, 180, 500, 220})->SetText(u"客厅");
    AddPicture(g, {40, 40, 130, 140}, u"双人床");
    AddPicture(g, {280, 300, 320, 345}, u"门");
    AddPicture(g, {520, 20, 580, 80}, u"方向");
}

inline TPlanAreas SmallFlatAreas()
{
    TPlanAreas a;
    TRoomInfo bedroom;
    bedroom.Name = u"卧室";
    bedroom.Kind = TRoomKind::rkBedroom;
    bedroom.Outline.Outer = {{2, 2}, {298, 2}, {298, 398}, {2, 398}};
    bedroom.Area = 5.92 * 7.92;
    bedroom.Width = 5.92;
    bedroom.Depth = 7.92;
    bedroom.LabelAt = {150, 222};
    TRoomInfo living = bedroom;
    living.Name = u"客厅";
    living.Kind = TRoomKind::rkLiving;
    living.Outline.Outer = {{302, 2}, {598, 2}, {598, 398}, {302, 398}};
    living.LabelAt = {450, 222};
    a.Rooms = {bedroom, living};
    a.UsableArea = bedroom.Area * 2;
    a.AreaWithInnerWalls = a.UsableArea + 0.04 * 7.92;
    a.Layout = u"1室1厅";
    a.NorthDegrees = 30;
    return a;
}
