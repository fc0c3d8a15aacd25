// SPDX-License-Identifier: Apache-2.0
// The shared arithmetic of shapes, links and the view: integer points, double-precision angles, and
// the rounding that decides on which pixel hooked link ends, arrowheads and captions land. Documents
// store those pixel positions, so every rounding below is part of the behaviour.
//
// Conventions:
// - Angles are radians in screen axes: 0 along +X, +Pi/2 along +Y (down), so a positive turn is
//   clockwise on the screen. Vertical directions are exactly +-Pi/2 (DirectionAngle answers those
//   constants) and the routines here test for them by exact comparison.
// - Rounding to an integer is RoundHalfEven, everywhere. Integer halving is C++ `/ 2`, which truncates
//   toward zero (-3 / 2 == -1), as the engine's rules want.
// - A point run is a pointer to the first point and High, the index of the last one (-1 when empty);
//   routines that change points change them in place. Each has an overload for TPoints.
// - Integer sums and differences are 32-bit; coordinates stay far from the 32-bit limits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/region.h"
#include "platform/textmeasurer.h"
#include "platform/types.h"

inline constexpr double Pi = 3.141592653589793;

// Nearest integer, halves to the even neighbour (the processor's default rounding mode). Values
// beyond the 32-bit range saturate and NaN gives 0, so a degenerate crossing stays defined.
int32_t RoundHalfEven(double X);

// True when min(A, B) <= V <= max(A, B).
bool ValueBetween(int V, int A, int B);
bool PointsEqual(const TPoint& P1, const TPoint& P2);

void TranslatePoints(TPoint* Pts, int High, int dX, int dY);
void TranslatePoints(TPoints& Pts, int dX, int dY);
// Moves every coordinate away from Ref by the full amount (toward it for negative amounts); a
// coordinate equal to Ref's stays.
void SpreadPoints(TPoint* Pts, int High, int dX, int dY, TPoint Ref);
void SpreadPoints(TPoints& Pts, int dX, int dY, TPoint Ref);
// Sums divided by the count, truncated toward zero. Needs at least one point.
TPoint MeanPoint(const TPoint* Pts, int High);
TPoint MeanPoint(const TPoints& Pts);
// Least and greatest coordinates (the greatest ones are Right and Bottom as they are, not plus one);
// NoAreaRect for an empty run.
TRect PointsBounds(const TPoint* Pts, int High);
TRect PointsBounds(const TPoints& Pts);
// Index of the point nearest to Pt (the earlier on a tie), stored in Nearest; -1 for an empty run,
// Nearest then unchanged.
int ClosestPointIndex(const TPoint* Pts, int High, TPoint Pt, TPoint& Nearest);
int ClosestPointIndex(const TPoints& Pts, TPoint Pt, TPoint& Nearest);

TRect SquareAround(TPoint Pt, int S);
TRect RectFromCorners(TPoint P1, TPoint P2);
TPoint RectMidpoint(const TRect& R);
// Moves each side of R outwards to R2's where R2 reaches further; an empty R2 takes part too.
void ExtendRect(TRect& R, const TRect& R2);
// Moves each side of R inwards to R2's where R2 is narrower; the result may be empty or inverted.
void ClipRectTo(TRect& R, const TRect& R2);
// True unless the rectangles are apart; touching edges count as overlapping.
bool RectsTouch(const TRect& R1, const TRect& R2);

// Into -Pi..Pi; Pi and -Pi themselves stay.
double WrapAngle(double A);
double PointDistance(TPoint P1, TPoint P2);
// Direction from P1 to P2 in (-Pi, Pi]; exactly +-Pi/2 for vertical directions, 0 for equal points.
double DirectionAngle(TPoint P1, TPoint P2);
double SegmentDistance(TPoint A, TPoint B, TPoint P);

// Region's rectangles passed through Transform; none when Region is empty.
std::optional<TRegion> TransformRegion(const TRegion& Region, const TXForm& Transform);

// Turns the points about Origin by Angle (clockwise on the screen for a positive angle).
void RotatePointsAbout(TPoint* Pts, int High, TPoint Origin, double Angle);
void RotatePointsAbout(TPoints& Pts, TPoint Origin, double Angle);
// Moves each point to about Origin + Factor * (P - Origin), rounded as PointBackAlong rounds.
void ScalePointsAbout(TPoint* Pts, int High, TPoint Origin, double Factor);
void ScalePointsAbout(TPoints& Pts, TPoint Origin, double Factor);
// From - Distance * (cos Angle, sin Angle): Distance back against the direction Angle.
TPoint PointBackAlong(double Angle, TPoint From, double Distance);
// The integer point of segment AB nearest to P, by bisection.
TPoint ClosestPointOnSegment(TPoint A, TPoint B, TPoint P);

// Crossing of the line through P1 with direction Angle1 and the line through P2 with direction Angle2.
// False, Crossing unchanged, when both are vertical or their tangents are equal.
bool CrossLines(TPoint P1, double Angle1, TPoint P2, double Angle2, TPoint& Crossing);

// Crossings of the infinite line through LinePt with direction Angle and an outline. Crossings is
// emptied first; a crossing at a vertex may be listed once for each side that yields it.
void LineCrossingsPolygon(TPoint LinePt, const TPoint* Pts, int High, double Angle, TPoints& Crossings);
void LineCrossingsPolygon(TPoint LinePt, const TPoints& Pts, double Angle, TPoints& Crossings);
void LineCrossingsPolyline(TPoint LinePt, const TPoint* Pts, int High, double Angle, TPoints& Crossings);
void LineCrossingsPolyline(TPoint LinePt, const TPoints& Pts, double Angle, TPoints& Crossings);
void LineCrossingsRect(TPoint LinePt, const TRect& Rect, double Angle, TPoints& Crossings);
// The ellipse inscribed in Bounds; the crossing with the smaller X first (the upper one for a
// vertical line).
void LineCrossingsEllipse(TPoint LinePt, const TRect& Bounds, double Angle, TPoints& Crossings);
// Bounds with corners rounded by quarters of a CornerWidth x CornerHeight ellipse.
void LineCrossingsRoundRect(TPoint LinePt, const TRect& Bounds, int CornerWidth, int CornerHeight,
                            double Angle, TPoints& Crossings);

// Breaks Text into lines (joined by CR LF) no wider than MaxWidth where it can, preferring to break
// after spaces and punctuation. Only spaces at line ends and the input's CR and LF are lost. Each
// distinct character is measured once (see TTextMeasurer), so the work is linear in the text.
std::u16string WrapTextToWidth(TTextMeasurer& Surface, std::u16string_view Text, int MaxWidth);
// Wraps Text to Rect's width and drops the lines that do not fit its height; the last kept line then
// ends with an ellipsis (U+2026 where the surface has that glyph, "..." otherwise) and is shortened
// to fit. Empty when not even the first line fits. Only the lines that show, and the first one that
// does not, are laid out: the work follows the text that shows, not the whole caption.
std::u16string FitTextToRect(TTextMeasurer& Surface, std::u16string_view Text, const TRect& Rect);
