// SPDX-License-Identifier: Apache-2.0
// The drawing vocabulary of the picture library: one set of line weights and greys, so that every plan
// symbol reads as one family, and a few shapes the symbols are built from.
//
// A symbol is drawn in its picture's own pixel coordinates (1 px = 2 cm). Pixel (x, y) covers
// [x, x + 1) x [y, y + 1), so a one-pixel line is crisp on a half coordinate, and a frame given by the
// outer edge of its stroke (Box, Round) stays inside the box it is given. Pictures keep a one-pixel
// white margin: nothing is drawn on their outermost ring, so a symbol placed against a wall or beside
// another is never cut.
//
// The palette icons reuse the same drawings scaled down to 16 x 16; there the pens are cosmetic (one
// device pixel whatever the scale), since a scaled 1.5 px line would fade to nothing, and the drawings
// leave out what would only blur at that size (Small()).
#pragma once

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <cmath>
#include <initializer_list>

// The weight of a line.
enum class TStroke {
    Outline, // the outer edge of furniture, fittings and openings: 1.5 px, dark grey
    Detail,  // cushions, pillows, treads, glass lines, sinks: 1 px, a lighter grey
    Faint    // hints that may disappear without loss (sheet folds, hanger marks): 1 px, light grey
};

// Colours of the library. Paper is what a symbol is filled with, so that parts lying on top hide the
// lines beneath them.
namespace Ink {
inline const QColor Dark{0x30, 0x30, 0x30};
inline const QColor Detail{0x58, 0x58, 0x58};
inline const QColor Faint{0x90, 0x90, 0x90};
inline const QColor Shade{0xd4, 0xd4, 0xd4};
inline const QColor Paper{0xff, 0xff, 0xff};
} // namespace Ink

// The box a symbol of w x h pixels may draw in: all of it but the one-pixel white margin.
inline QRectF Frame(qreal w, qreal h)
{
    return QRectF(1, 1, w - 2, h - 2);
}

// The middle of the pixel that holds at: one-pixel lines drawn there are crisp.
inline qreal PixelCentre(qreal at)
{
    return std::floor(at) + 0.5;
}

class TSketch
{
public:
    // unitsPerPixel: how many drawing units one device pixel is (1 for a picture at 100 %); small: the
    // drawing is a palette icon.
    TSketch(QPainter& painter, qreal unitsPerPixel, bool small);

    QPainter& Painter() { return fPainter; }
    // True for the 16 x 16 icons: fine details are left out.
    bool Small() const { return fSmall; }

    QPen Pen(TStroke stroke) const;
    // The width of a stroke in drawing units.
    qreal Width(TStroke stroke) const;
    // A length in drawing units for marks that keep their size whatever the scale (dots, arrowheads):
    // pixels in a picture, iconPixels device pixels in an icon.
    qreal Size(qreal pixels, qreal iconPixels) const;

    // A rectangle (rounded by radius) whose stroke lies inside outer, filled with fill (Qt::NoBrush
    // for none).
    void Box(const QRectF& outer, TStroke stroke, qreal radius = 0, const QBrush& fill = Ink::Paper);
    // An ellipse whose stroke lies inside outer.
    void Round(const QRectF& outer, TStroke stroke, const QBrush& fill = Ink::Paper);
    // A circle through the stroke's centre (for radii measured to the line, as in arcs and treads).
    void Circle(QPointF centre, qreal radius, TStroke stroke, const QBrush& fill = Ink::Paper);
    void Line(QPointF from, QPointF to, TStroke stroke);
    void Polyline(std::initializer_list<QPointF> points, TStroke stroke);
    void Shape(const QPainterPath& path, TStroke stroke, const QBrush& fill = Ink::Paper);
    // A filled arrowhead of the given length whose tip is at tip, pointing along degrees (0 = right,
    // 90 = up, as QLineF counts).
    void Arrowhead(QPointF tip, qreal degrees, qreal length, const QColor& colour = Ink::Detail);
    // A filled dot, as walking lines start with.
    void Dot(QPointF centre, qreal radius, const QColor& colour = Ink::Detail);

private:
    // outer shrunk by half the stroke, so that the stroke's outer edge lies on it.
    QRectF StrokeInside(const QRectF& outer, TStroke stroke) const;

    QPainter& fPainter;
    qreal fUnitsPerPixel;
    bool fSmall;
};
