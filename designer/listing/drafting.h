// SPDX-License-Identifier: Apache-2.0
// The drafting style of the listing picture (制图风格): the plan drawn the way a drawing office draws
// it rather than from the canvas's recording. Walls at their true thickness, solid or hatched, the
// outer ones with a heavier outline; doors with their leaf and swing, windows as three lines, sliding
// doors as two panels, bay windows standing out of the wall; floors filled by what they are; the
// north arrow in its drafting form and a title block for prints. What is drawn at which picture size
// and scale is one table (DraftingRules), so that small pictures stay readable.
#pragma once

#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <span>
#include <vector>

#include "designer/listing/listing.h"
#include "designer/listing/listingdraw.h"
#include "designer/openings.h"
#include "designer/plan/openinggaps.h"
#include "designer/plan/wallshape.h"
#include "designer/rooms.h"

class TGraphControl;
class TGraphNode;
class TWallLine;

// --- What is drawn at which size --------------------------------------------------------------------

// One row of the rules: a part of the drafting picture and the least it needs to be drawn: the
// shorter side of the picture and the pixels a metre of the plan takes there.
struct TDraftingRule
{
    const char* Part;
    double MinShorterSide = 0;
    double MinPixelsPerMetre = 0;
};
std::span<const TDraftingRule> DraftingRules();

// The rules applied to one picture.
struct TDraftingDetail
{
    bool OverallChain = true;
    bool RoomChain = true;
    bool SegmentChain = true;
    bool Hatching = true;      // hatched walls as asked; solid below it (the lines would merge)
    bool FloorPatterns = true; // planks and tiles; the floor's tint alone below it
    int Chains() const { return int(OverallChain) + int(RoomChain) + int(SegmentChain); }
};
// Which chains a picture of that shorter side carries (the scale is not known before the chains
// have their room).
TDraftingDetail DraftingChains(double shorterSide);
// The rest of the rules once the plan's scale is known.
TDraftingDetail DraftingDetail(double shorterSide, double pixelsPerMetre);

// --- The plan as drafting reads it ------------------------------------------------------------------

struct TDraftSegment
{
    const TWallLine* Wall = nullptr;
    int Index = 0; // of the segment in the wall's polyline
    TWallPointF A, B;
    double Width = 1;
    bool Outer = false; // one of its sides is outside every room and closed region
};

struct TDraftOpening
{
    const TGraphNode* Element = nullptr;
    TOpeningKind Kind = TOpeningKind::okNone;
    bool Sliding = false; // a centred opening that is a sliding door, not a window
    TSeatedOpening Seat;
    int Side = 1;           // +1: the element stands on the side of the segment's normal (y down: A->B
                            // turned a quarter clockwise), -1 the other
    bool HingeAtTo = false; // a door's hinge at the To end of its stretch
    double Depth = 0;       // how far the element reaches beyond the wall's face on its side
};

struct TDraftingPlan
{
    std::vector<TDraftSegment> Segments;
    std::vector<TDraftOpening> Openings;
    std::vector<const TWallLine*> Walls;
    // The extent of the walls' centre lines and of their bodies, in plan units.
    double AxisLeft = 0, AxisTop = 0, AxisRight = 0, AxisBottom = 0;
    bool Empty = true;
};

// Reads the walls and the openings sitting in them. Which side of a wall is outside comes from the
// measured rooms and regions.
TDraftingPlan ReadDraftingPlan(TGraphControl& graph, const TPlanAreas& areas);

// --- Drawing ----------------------------------------------------------------------------------------

// The floors of the rooms: the kind's tint (rfPlain), planks for bedrooms, tiles for kitchens and
// bathrooms, a balcony tint with small tiles (rfFloor), nothing for rfMono.
void PaintFloors(QPainter& painter, const TPlanAreas& areas, const TPlanMapping& mapping, TRoomFill fill,
                 bool patterns);
// The light colour of a room kind's floor in the drafting style (the legend's swatch).
QColor FloorColour(TRoomKind kind);
// The walls' bodies, cut where openings sit, solid or hatched; outer walls outlined heavier.
void PaintDraftWalls(QPainter& painter, const TDraftingPlan& plan, const TPlanMapping& mapping,
                     TWallFill fill, double stroke);
// Doors, windows, sliding doors and bay windows in their walls.
void PaintDraftOpenings(QPainter& painter, const TDraftingPlan& plan, const TPlanMapping& mapping,
                        double stroke);
// The drafting north arrow: a circle, a needle across it pointing north, 北 at its tip.
void PaintDraftingNorthArrow(QPainter& painter, QPointF centre, double radius, double degrees, double text);
// A frame round the page and, in rect, the title block: the address, the layout, the scale, the date
// and the usable area (Area: the figure alone, "106.71 m²").
struct TTitleBlockText
{
    QString Title, Layout, Area, Scale, Date;
};
// The width the block's texts ask for.
double TitleBlockWidth(const TTitleBlockText& text, double textSize);
void PaintTitleBlock(QPainter& painter, const QRectF& page, const QRectF& rect, const TTitleBlockText& text,
                     double textSize);
