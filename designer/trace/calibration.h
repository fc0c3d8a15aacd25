// SPDX-License-Identifier: Apache-2.0
// Calibrating and straightening the underlay from lines the agent draws over it: a line over a
// dimension whose length is known, and the length typed ("3600", "3.6 m", "360厘米"), give the
// picture's scale; a second line in another direction shows whether the picture is stretched (a
// photocopy, a fax, a photo rectified by hand) and gives separate scales across and down; a line drawn
// along a wall that should be level or upright gives the angle to turn the picture by.
#pragma once

#include <QPointF>
#include <QString>

#include <optional>

// Lengths the agent may type: above 0 and at most a kilometre.
inline constexpr double kMaxCalibrationMetres = 1000;
// Two lines whose scales differ by more than this (as a fraction) mean a stretched picture.
inline constexpr double kStretchTolerance = 0.02;

struct TTypedLength
{
    double Metres = 0;
    QString Error; // in the interface language; empty when read
    bool Ok() const { return Error.isEmpty(); }
};

// A length as typed: a number with a unit (mm, cm, m, 毫米, 厘米, 米, 公分; spaces allowed, a comma
// as the decimal mark too), or a bare number, read as millimetres above 100 and as metres up to 100
// (plans give dimensions in millimetres, people say "3.6").
TTypedLength ParseTypedLength(const QString& text);

// A line drawn over the picture, in picture pixels, with its true length.
struct TCalibrationLine
{
    QPointF A, B;
    double Metres = 0;
};

struct TScale
{
    double PixelsPerMetreX = 0;
    double PixelsPerMetreY = 0;
    // Set when two lines were given: their scales' difference as a fraction of the smaller, and
    // whether that is beyond kStretchTolerance.
    double Difference = 0;
    bool Stretched = false;
    QString Error; // empty when the scale is known
    bool Ok() const { return Error.isEmpty(); }
};

// The picture's scale from one line: the same across and down. An error for a line shorter than a
// pixel or a length out of range.
TScale ScaleFromLine(const TCalibrationLine& line);

// Two lines: each line's own scale is compared; when they agree within kStretchTolerance the answer
// is their mean, the same across and down; beyond it, Stretched is set and the scales across and down
// are the ones that make both lines true (the window offers them). An error when the lines run
// within 20 degrees of each other (they cannot tell across from down) or no such scales exist.
TScale ScaleFromLines(const TCalibrationLine& first, const TCalibrationLine& second);

// The angle (degrees, clockwise on the screen as the picture's y points down) to turn the picture by
// so that the line from a to b becomes level or upright, whichever it is nearer to; none for a line
// shorter than a pixel.
std::optional<double> StraightenAngle(QPointF a, QPointF b);
