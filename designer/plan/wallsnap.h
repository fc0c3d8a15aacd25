// SPDX-License-Identifier: Apache-2.0
// Snapping of wall points ("磁性"): where a point of a wall being drawn or reshaped goes for a pointer
// position. Plain code on the graph, no window: the wall line asks it at every move of a dragged
// point and at the press that starts a wall, the window only paints what it answered.
//
// In this order, the first that applies wins:
//   1. an end or corner of another wall, or a corner of the same wall that is not a neighbour of the
//      point (its start, when the last point is dragged there, closes the room); then the middle of
//      a wall segment, so that a partition drawn from there parts two equal rooms (a dragged end
//      takes a middle only on the direction it is drawn in, so that a level wall stays level);
//   2. the centre line of a wall the point meets: where the segment being drawn (its direction
//      snapped to 15 degrees when near one) crosses it, else the nearest point of it, so that wall
//      bodies join at a T with neither a stub nor a gap;
//   3. a direction from the point before in steps of 15 degrees (Shift: 45 degrees, and with Shift
//      the targets above count only where they lie on that direction);
//   4. the grid, counted from the point before (the start of a wall: the grid itself).
// Alt held switches all of it off: the point is the pointer. Targets are looked for within a reach
// of a few screen pixels, so the zoom sets how far that is in plan units; walls come from the graph's
// spatial index, so a plan of thousands of walls snaps as quickly as a room.
#pragma once

#include <optional>

#include "platform/input.h"
#include "platform/types.h"

class TGraphControl;
class TWallLine;

enum class TWallSnapKind {
    wskNone,       // the pointer itself (Alt, or the grid off and nothing near)
    wskGrid,       // the grid counted from the point before
    wskAngle,      // a direction of 15 degrees' steps from the point before
    wskEnd,        // an end or corner of a wall
    wskCentreLine, // on the centre line of a wall (a T-junction or a crossing)
    wskClose,      // the start of the wall being drawn: the room closes
    wskMiddle,     // the middle of a wall segment
};

struct TWallSnapRequest
{
    // The wall being drawn or reshaped and the index of its point that moves; none (and -1) for the
    // press that starts a new wall. Its moving point and that point's neighbours are no targets.
    const TWallLine* Wall = nullptr;
    int Index = -1;
    // The point before the moving one (the one after, for the first point); none at the start.
    std::optional<TPoint> Anchor;
    TPoint Pointer;
    // ssShift: 45 degrees; ssAlt: no snapping; ssCtrl: the grid the other way than the graph has it.
    TShiftState Keys;
    // Zoom in percent: the reach is a number of screen pixels.
    int Zoom = 100;
    int ReachPixels = 10;
};

struct TWallSnap
{
    TPoint Point;
    TWallSnapKind Kind = TWallSnapKind::wskNone;
    // The direction from Anchor was snapped (alone, or to meet a centre line): a guide runs along it.
    bool Guided = false;
    TPoint Anchor;
    // The centre-line segment met (wskCentreLine).
    TPoint LineA, LineB;
};

// The reach in plan units of that many screen pixels at the zoom.
double SnapReach(int zoom, int pixels);

// pt on the grid of size grid laid from anchor: each offset rounded to the nearest multiple, halves
// upwards (+4 and -4 on a grid of 8 go to +8 and 0), the rule the start of a wall is rounded by, so a
// wall dragged level or upright from a start on a half-way coordinate stays level or upright.
TPoint SnapToGridFrom(TPoint anchor, TPoint pt, int grid);

// Where the point goes and what it snapped to (see the top of this file).
TWallSnap SnapWallPoint(TGraphControl& graph, const TWallSnapRequest& request);
