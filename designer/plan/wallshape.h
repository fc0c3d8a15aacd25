// SPDX-License-Identifier: Apache-2.0
// The body of a wall as filled geometry: each segment a band as wide as the wall's pen, the ends of
// the wall carried on by half the width (square ends, so that two walls meeting at a corner or a T
// cover each other's ends exactly), the corners inside a polyline mitred, and the stretches where doors
// and windows sit cut out across the whole thickness. Plain geometry in plan units, shared by the
// walls' drawing and whatever else needs the wall's outline.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "platform/types.h"

struct TWallPointF
{
    double X = 0, Y = 0;
    friend bool operator==(const TWallPointF&, const TWallPointF&) = default;
};

// A convex piece of a wall's body: a segment's band (four corners) or a corner's mitre or bevel
// (four or three), its corners in order round it.
struct TWallPiece
{
    std::array<TWallPointF, 4> Points{};
    int Count = 0;

    TWallPiece() = default;
    TWallPiece(std::initializer_list<TWallPointF> corners)
    {
        for (const TWallPointF& p : corners)
            Points[static_cast<std::size_t>(Count++)] = p;
    }
    std::size_t size() const { return static_cast<std::size_t>(Count); }
    const TWallPointF& operator[](std::size_t i) const { return Points[i]; }
    const TWallPointF* begin() const { return Points.data(); }
    const TWallPointF* end() const { return Points.data() + Count; }
};

// A stretch of segment Segment cut out of the wall: From and To are distances from the segment's
// start point, in plan units.
struct TWallGap
{
    int Segment = 0;
    double From = 0, To = 0;
    friend bool operator==(const TWallGap&, const TWallGap&) = default;
};

// A corner sharper than this (the mitre reaching further out than this many half widths) is bevelled.
constexpr double kWallMitreLimit = 4;

// The pieces that fill the wall's body; together they cover the body and nowhere two of them overlap
// but along a shared edge or on the inner side of a corner. Repeated points are passed over; a
// polyline that closes on its first point is mitred there too. Gaps are clipped to their segment.
std::vector<TWallPiece> WallShape(const TPoints& points, double width,
                                  const std::vector<TWallGap>& gaps = {});
// The same into pieces (cleared first), for drawing many walls without allocating for each.
void WallShape(const TPoints& points, double width, const std::vector<TWallGap>& gaps,
               std::vector<TWallPiece>& pieces);

// The wall's centre line cut at the gaps: the runs a hairline wall is drawn as.
std::vector<std::vector<TWallPointF>> WallRuns(const TPoints& points, const std::vector<TWallGap>& gaps = {});

// The bounding box of the body (gaps ignored), grown to whole units.
TRect WallShapeBounds(const TPoints& points, double width);
