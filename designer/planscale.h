// SPDX-License-Identifier: Apache-2.0
// The one scale of the whole program: a plan unit (a pixel at zoom 100) is 2 cm. The picture
// library is drawn at it, and every length shown to the user comes from here. Documents store units;
// nothing of the scale is stored in them.
#pragma once

#include <string>

#include "platform/types.h"

inline constexpr double CentimetresPerUnit = 2.0;

double MetresOf(double units);
// Metres with two decimals: "3.60 m".
std::u16string LengthText(double units);
// The length of the segment from a to b, in units.
double SegmentLength(TPoint a, TPoint b);
// What a user dragging point index of a wall sees: the lengths of the segments that meet there,
// the one before first ("3.60 m", or "3.60 m / 1.20 m" for a point between two segments); empty for
// a point the polyline does not have.
std::u16string DraggedPointText(const TPoints& points, int index);
// The point nearest pt on the eight directions from anchor (multiples of 45 degrees): pt projected
// onto the nearest direction, exactly diagonal on the diagonals.
TPoint SnapToEighth(TPoint anchor, TPoint pt);
