// SPDX-License-Identifier: Apache-2.0
// Category 4 of the palette: sanitary ware, kitchen and laundry fittings, a plant and the north sign.
// Fittings stand against a wall at the top of the picture.
#include <QFont>
#include <QLineF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "library.h"
#include "sketch.h"

namespace {

// A basin let into a counter: the bowl's rim, the bowl, its drain, and the tap behind it.
void Basin(TSketch& s, const QRectF& counter, qreal cx)
{
    const QRectF rim(cx - 11, counter.top() + 6, 22, counter.bottom() - 3 - (counter.top() + 6));
    s.Round(rim, TStroke::Outline);
    if (!s.Small()) {
        s.Round(rim.adjusted(2, 2, -2, -2), TStroke::Detail);
        s.Dot(rim.center() + QPointF(0, 1), 1.2);
    }
    s.Line({cx, counter.top() + 2}, {cx, rim.top() + s.Size(3, 1)}, TStroke::Outline);
    s.Circle({cx, counter.top() + 3}, s.Size(1.5, 0.5), TStroke::Detail);
}

// A leaf from base to tip, widest at its middle.
QPainterPath Leaf(QPointF base, QPointF tip, qreal width)
{
    const QLineF axis(base, tip);
    const QPointF middle = axis.pointAt(0.5);
    const QLineF across = axis.normalVector().unitVector();
    const QPointF side(across.dx() * width, across.dy() * width);
    QPainterPath leaf(base);
    leaf.quadTo(middle + side, tip);
    leaf.quadTo(middle - side, base);
    leaf.closeSubpath();
    return leaf;
}

} // namespace

void Symbols::Toilet(TSketch& s, qreal w, qreal h)
{
    // The cistern against the wall and the bowl in front of it with its seat opening.
    const QRectF f = Frame(w, h);
    const QRectF bowl(f.left() + 1, f.top() + 5, f.width() - 2, f.height() - 5);
    s.Round(bowl, TStroke::Outline);
    s.Round(bowl.adjusted(3, 6, -3, -3), TStroke::Detail);
    s.Box(QRectF(f.left(), f.top(), f.width(), 9), TStroke::Outline, 1.5);
}

void Symbols::Bathtub(TSketch& s, qreal w, qreal h)
{
    // The tub's rim and its basin, rounded wide at the head (left) and tight at the foot, where the
    // drain is.
    const QRectF f = Frame(w, h);
    s.Box(f, TStroke::Outline, 3);
    const QRectF basin = f.adjusted(4, 4, -4, -4);
    const qreal head = basin.height() / 2;
    const qreal foot = 5;
    QPainterPath path(QPointF(basin.left() + head, basin.top()));
    path.lineTo(basin.right() - foot, basin.top());
    path.arcTo(QRectF(basin.right() - 2 * foot, basin.top(), 2 * foot, 2 * foot), 90, -90);
    path.lineTo(basin.right(), basin.bottom() - foot);
    path.arcTo(QRectF(basin.right() - 2 * foot, basin.bottom() - 2 * foot, 2 * foot, 2 * foot), 0, -90);
    path.lineTo(basin.left() + head, basin.bottom());
    path.arcTo(QRectF(basin.left(), basin.top(), 2 * head, 2 * head), 270, -180);
    path.closeSubpath();
    s.Shape(path, TStroke::Detail);
    s.Circle({basin.right() - 8, basin.center().y()}, s.Size(1.5, 1), TStroke::Detail, Qt::NoBrush);
}

void Symbols::GasStove(TSketch& s, qreal w, qreal h)
{
    // A hob with two burners, each with its cap and pan supports, and a knob in front of each.
    const QRectF f = Frame(w, h);
    s.Box(f, TStroke::Outline, 1.5);
    const qreal burner = 6;
    const qreal cy = f.top() + burner + 1.5;
    for (const qreal at : {0.27, 0.73}) {
        const QPointF c(PixelCentre(f.left() + f.width() * at), cy);
        s.Circle(c, burner, TStroke::Detail);
        if (!s.Small()) {
            for (int i = 0; i < 4; ++i)
                s.Line(QLineF::fromPolar(3, 45 + 90 * i).translated(c).p2(),
                       QLineF::fromPolar(burner, 45 + 90 * i).translated(c).p2(), TStroke::Faint);
            s.Circle(c, 2.5, TStroke::Detail);
            s.Circle({c.x(), f.bottom() - 3}, 1.5, TStroke::Detail);
        }
    }
}

void Symbols::WashingMachine(TSketch& s, qreal w, qreal h)
{
    // A front loader seen from above: the control panel at the back, the round door in front.
    const QRectF f = Frame(w, h);
    s.Box(f, TStroke::Outline, 2);
    const qreal panel = PixelCentre(f.top() + f.height() * 0.22);
    s.Line({f.left() + 1, panel}, {f.right() - 1, panel}, TStroke::Detail);
    if (!s.Small()) {
        s.Box(QRectF(f.left() + 3, f.top() + 2, 9, panel - f.top() - 3.5), TStroke::Faint, 0.5);
        s.Circle({f.right() - 5, (f.top() + panel) / 2}, 1.5, TStroke::Detail);
    }
    const qreal door = (f.bottom() - panel) / 2 - 2;
    const QPointF c(f.center().x(), (panel + f.bottom()) / 2);
    s.Circle(c, door, TStroke::Outline);
    s.Circle(c, door * 0.65, TStroke::Detail);
}

void Symbols::Plant(TSketch& s, qreal w, qreal h)
{
    // Leaves spreading out of the pot, long ones beneath short ones, and the pot's rim in the middle.
    const QRectF f = Frame(w, h);
    const QPointF c = f.center();
    const qreal reach = f.width() / 2 - s.Width(TStroke::Detail);
    const qreal pot = reach * 0.36;
    const int leaves = s.Small() ? 6 : 8;
    for (const bool longOnes : {true, false}) {
        for (int i = longOnes ? 0 : 1; i < leaves; i += 2) {
            const qreal degrees = 22.5 + 360.0 * i / leaves;
            const qreal length = longOnes ? reach : reach * 0.8;
            const QPointF tip = QLineF::fromPolar(length, degrees).translated(c).p2();
            s.Shape(Leaf(c, tip, length * 0.38), TStroke::Detail);
            if (!s.Small())
                s.Line(QLineF::fromPolar(pot, degrees).translated(c).p2(), QLineF(c, tip).pointAt(0.8),
                       TStroke::Faint);
        }
    }
    s.Circle(c, pot, TStroke::Outline);
    s.Dot(c, s.Size(1.5, 0.8), Ink::Faint);
}

void Symbols::WashBasin(TSketch& s, qreal w, qreal h)
{
    const QRectF f = Frame(w, h);
    s.Box(f, TStroke::Outline, 1);
    Basin(s, f, PixelCentre(f.center().x()));
}

void Symbols::DoubleWashBasin(TSketch& s, qreal w, qreal h)
{
    const QRectF f = Frame(w, h);
    s.Box(f, TStroke::Outline, 1);
    for (const qreal at : {0.27, 0.73})
        Basin(s, f, PixelCentre(f.left() + f.width() * at));
}

void Symbols::Compass(TSketch& s, qreal w, qreal h)
{
    // A north sign: "N" above a ring holding a four-pointed star whose north point is filled. The
    // ring's centre falls on a pixel's middle so that the star's axes are crisp.
    const QRectF f = Frame(w, h);
    const qreal cx = PixelCentre(f.center().x() - 0.5);
    const qreal rim = cx - f.left() - s.Width(TStroke::Outline) / 2;
    const QPointF c(cx, f.bottom() - s.Width(TStroke::Outline) / 2 - rim - 0.5);
    s.Circle(c, rim, TStroke::Outline, Qt::NoBrush);
    if (!s.Small()) {
        // At icon size the letter would be a blot; the star alone points north there.
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(11);
        font.setBold(true);
        s.Painter().setFont(font);
        s.Painter().setPen(Ink::Dark);
        s.Painter().drawText(QRectF(f.left(), f.top(), f.width(), c.y() - rim - f.top() - 1), Qt::AlignCenter,
                             QStringLiteral("N"));
    }
    const qreal point = rim - 3;
    const qreal waist = 3.5;
    const auto polygon = [](std::initializer_list<QPointF> points) {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
        path.closeSubpath();
        return path;
    };
    if (!s.Small()) // the east and west points would only blur the icon
        s.Shape(polygon({{c.x() - point, c.y()},
                         {c.x(), c.y() - waist},
                         {c.x() + point, c.y()},
                         {c.x(), c.y() + waist}}),
                TStroke::Detail);
    s.Shape(polygon({{c.x(), c.y() + point}, {c.x() + waist, c.y()}, {c.x() - waist, c.y()}}),
            TStroke::Outline);
    s.Shape(polygon({{c.x(), c.y() - point}, {c.x() + waist, c.y()}, {c.x() - waist, c.y()}}),
            TStroke::Outline, Ink::Dark);
}
