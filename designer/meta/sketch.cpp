// SPDX-License-Identifier: Apache-2.0
#include "sketch.h"

#include <QLineF>
#include <QPen>
#include <QPolygonF>

#include <cmath>

namespace {

// How one stroke weight looks in a picture at 100 % and in a 16 x 16 icon.
struct TStrokeLook
{
    qreal Width;      // in pixels of a picture at 100 %
    qreal SmallWidth; // in pixels of a 16 x 16 icon
    QColor Colour;
    QColor SmallColour;
};

// Faint, and any value outside the enum, reach the return after the switch. For example, Detail in
// an icon is 1 px of 0x606060.
TStrokeLook Look(TStroke stroke)
{
    switch (stroke) {
    case TStroke::Outline:
        return {1.5, 1.0, Ink::Dark, Ink::Dark};
    case TStroke::Detail:
        return {1.0, 1.0, Ink::Detail, QColor(0x60, 0x60, 0x60)};
    case TStroke::Faint:
        break;
    }
    return {1.0, 1.0, Ink::Faint, QColor(0xa0, 0xa0, 0xa0)};
}

} // namespace

TSketch::TSketch(QPainter& painter, qreal unitsPerPixel, bool small)
    : fPainter(painter), fUnitsPerPixel(unitsPerPixel), fSmall(small)
{
    // Antialiasing stays on for everything drawn through this painter.
    fPainter.setRenderHint(QPainter::Antialiasing, true);
}

QPen TSketch::Pen(TStroke stroke) const
{
    const TStrokeLook look = Look(stroke);
    QPen pen(fSmall ? look.SmallColour : look.Colour);
    pen.setWidthF(fSmall ? look.SmallWidth : look.Width);
    // Scaled icons keep one-device-pixel lines; pictures are drawn at 100 % where the two agree.
    pen.setCosmetic(fSmall);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// In an icon the device width is turned into drawing units. For example, with 8 units per pixel,
// Outline is 1.0 × 8 = 8 units; in a picture it is 1.5.
qreal TSketch::Width(TStroke stroke) const
{
    const TStrokeLook look = Look(stroke);
    return fSmall ? look.SmallWidth * fUnitsPerPixel : look.Width;
}

// In an icon the length is iconPixels device pixels converted to drawing units; in a picture it is
// pixels.
qreal TSketch::Size(qreal pixels, qreal iconPixels) const
{
    return fSmall ? iconPixels * fUnitsPerPixel : pixels;
}

// For example, outer (1, 1, 20, 10) with Outline (1.5) becomes (1.75, 1.75, 18.5, 8.5), so the
// stroke's outer edge lies on 1.
QRectF TSketch::StrokeInside(const QRectF& outer, TStroke stroke) const
{
    const qreal half = Width(stroke) / 2;
    return outer.adjusted(half, half, -half, -half);
}

// Pen and brush are set on every call, since the shared painter keeps whatever the previous shape
// left.
void TSketch::Box(const QRectF& outer, TStroke stroke, qreal radius, const QBrush& fill)
{
    fPainter.setPen(Pen(stroke));
    fPainter.setBrush(fill);
    const QRectF r = StrokeInside(outer, stroke);
    if (radius > 0)
        fPainter.drawRoundedRect(r, radius, radius);
    else
        fPainter.drawRect(r);
}

void TSketch::Round(const QRectF& outer, TStroke stroke, const QBrush& fill)
{
    fPainter.setPen(Pen(stroke));
    fPainter.setBrush(fill);
    fPainter.drawEllipse(StrokeInside(outer, stroke));
}

// Unlike Round, nothing is shrunk: the stroke straddles radius.
void TSketch::Circle(QPointF centre, qreal radius, TStroke stroke, const QBrush& fill)
{
    fPainter.setPen(Pen(stroke));
    fPainter.setBrush(fill);
    fPainter.drawEllipse(centre, radius, radius);
}

void TSketch::Line(QPointF from, QPointF to, TStroke stroke)
{
    fPainter.setPen(Pen(stroke));
    fPainter.drawLine(from, to);
}

void TSketch::Polyline(std::initializer_list<QPointF> points, TStroke stroke)
{
    fPainter.setPen(Pen(stroke));
    fPainter.setBrush(Qt::NoBrush);
    const QPolygonF polygon(QList<QPointF>(points.begin(), points.end()));
    fPainter.drawPolyline(polygon);
}

void TSketch::Shape(const QPainterPath& path, TStroke stroke, const QBrush& fill)
{
    fPainter.setPen(Pen(stroke));
    fPainter.setBrush(fill);
    fPainter.drawPath(path);
}

// For degrees 90, back points at 270; the barbs lie at 295 and 245, each length long. No pen is
// used, so the triangle is not widened.
void TSketch::Arrowhead(QPointF tip, qreal degrees, qreal length, const QColor& colour)
{
    // Drawn from the tip backwards: two barbs at +-25 degrees around the reversed direction.
    QLineF back = QLineF::fromPolar(length, degrees + 180).translated(tip);
    QLineF left = back;
    left.setAngle(back.angle() + 25);
    QLineF right = back;
    right.setAngle(back.angle() - 25);
    fPainter.setPen(Qt::NoPen);
    fPainter.setBrush(colour);
    fPainter.drawPolygon(QPolygonF({tip, left.p2(), right.p2()}));
}

// With no pen, radius is the dot's visible radius.
void TSketch::Dot(QPointF centre, qreal radius, const QColor& colour)
{
    fPainter.setPen(Qt::NoPen);
    fPainter.setBrush(colour);
    fPainter.drawEllipse(centre, radius, radius);
}
