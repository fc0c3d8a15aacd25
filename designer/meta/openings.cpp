// SPDX-License-Identifier: Apache-2.0
// Category 2 of the palette: doors, windows and stairs. Openings are drawn as they sit in a wall 24 cm
// (12 px) thick, the wall's cut ends (jambs) included, so that they line up with a wall drawn across.
#include <QLineF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "library.h"
#include "sketch.h"

void Symbols::Door(TSketch& s, qreal w, qreal h)
{
    // The leaf stands open at a right angle on its hinge (lower left); the arc is the path of its free
    // edge, so it is as deep as the leaf is long. A 4 cm leaf is a solid bar.
    const QRectF f = Frame(w, h);
    const qreal leaf = std::max<qreal>(2, s.Width(TStroke::Outline));
    const QPointF hinge(f.left() + leaf, f.bottom() - 1);
    const qreal radius = f.right() - s.Width(TStroke::Detail) / 2 - hinge.x();
    QPainterPath arc(QPointF(hinge.x(), hinge.y() - radius));
    arc.arcTo(QRectF(hinge.x() - radius, hinge.y() - radius, 2 * radius, 2 * radius), 90, -90);
    s.Shape(arc, TStroke::Detail, Qt::NoBrush);
    s.Painter().fillRect(QRectF(f.left(), std::floor(hinge.y() - radius), leaf,
                                hinge.y() + 0.5 - std::floor(hinge.y() - radius)),
                         Ink::Dark);
}

void Symbols::SlidingDoor(TSketch& s, qreal w, qreal h)
{
    // Two panels on two tracks across the opening, overlapping in the middle where they meet.
    const QRectF f = Frame(w, h);
    const qreal jamb = s.Width(TStroke::Outline) / 2;
    s.Line({f.left() + jamb, f.top()}, {f.left() + jamb, f.bottom()}, TStroke::Outline);
    s.Line({f.right() - jamb, f.top()}, {f.right() - jamb, f.bottom()}, TStroke::Outline);
    const qreal left = f.left() + 2 * jamb;
    const qreal right = f.right() - 2 * jamb;
    const qreal overlap = std::round(w / 10);
    const qreal middle = std::round((left + right) / 2);
    const qreal panel = 3;
    s.Box(QRectF(left, f.top() + 1, middle + overlap / 2 - left, panel), TStroke::Detail, 0, Ink::Shade);
    s.Box(QRectF(middle - overlap / 2, f.bottom() - 1 - panel, right - middle + overlap / 2, panel),
          TStroke::Detail, 0, Ink::Shade);
}

void Symbols::FlatWindow(TSketch& s, qreal w, qreal h)
{
    // The wall's two faces and its jambs round the opening, and two lines of glass between them.
    const QRectF f = Frame(w, h);
    s.Box(f, TStroke::Outline);
    if (s.Small()) {
        // Two lines of glass would merge into grey at icon size: one stands for both.
        s.Line({f.left(), f.center().y()}, {f.right(), f.center().y()}, TStroke::Detail);
        return;
    }
    for (const qreal third : {1.0 / 3, 2.0 / 3}) {
        const qreal y = PixelCentre(f.top() + f.height() * third);
        s.Line({f.left() + 1, y}, {f.right() - 1, y}, TStroke::Detail);
    }
}

void Symbols::BayWindow(TSketch& s, qreal w, qreal h)
{
    // The bay stands out of the wall (up the picture; the room is below) with 45 degree corners. Its
    // frame is drawn as a flat window's is, four lines following the bay; below it lies the sill,
    // bounded on the room side by the wall's inner face, between the wall's jambs.
    const QRectF f = Frame(w, h);
    const qreal wall = 12;
    const qreal face = f.bottom() - wall;
    const qreal depth = face - f.top();
    const qreal frame = 10;
    // The bay's outline moved in by k; its ends stay on the wall's outer face.
    const auto line = [&](qreal k, TStroke stroke) {
        const qreal side = k * std::sqrt(2.0);
        const qreal corner = depth + k * (std::sqrt(2.0) - 1);
        s.Polyline({{f.left() + side, face},
                    {f.left() + corner, f.top() + k},
                    {f.right() - corner, f.top() + k},
                    {f.right() - side, face}},
                   stroke);
    };
    const qreal half = s.Width(TStroke::Outline) / 2;
    line(half, TStroke::Outline);
    if (!s.Small()) {
        line(frame / 3, TStroke::Detail);
        line(frame * 2 / 3, TStroke::Detail);
    }
    line(frame - half, TStroke::Outline);
    // Where the frame sits on the wall, the wall's jambs, and the wall's inner face across the sill.
    const qreal end = frame * std::sqrt(2.0);
    s.Line({f.left(), face + half}, {f.left() + end, face + half}, TStroke::Outline);
    s.Line({f.right(), face + half}, {f.right() - end, face + half}, TStroke::Outline);
    s.Line({f.left() + half, face}, {f.left() + half, f.bottom()}, TStroke::Outline);
    s.Line({f.right() - half, face}, {f.right() - half, f.bottom()}, TStroke::Outline);
    s.Line({f.left(), f.bottom() - half}, {f.right(), f.bottom() - half}, TStroke::Outline);
}

void Symbols::StraightStair(TSketch& s, qreal w, qreal h)
{
    // Treads across the flight and the walking line up its middle: a dot where it starts, an arrow
    // where it leads.
    const QRectF f = Frame(w, h);
    s.Box(f, TStroke::Outline);
    const int treads = s.Small() ? 5 : 12;
    for (int i = 1; i < treads; ++i) {
        const qreal y = PixelCentre(f.top() + f.height() * i / treads);
        s.Line({f.left() + 1, y}, {f.right() - 1, y}, TStroke::Detail);
    }
    const qreal x = PixelCentre(w / 2 - 1);
    const qreal head = s.Size(8, 3);
    const qreal start = f.bottom() - s.Size(7, 2);
    s.Line({x, start}, {x, f.top() + head}, TStroke::Detail);
    s.Dot({x, start}, s.Size(2, 1));
    s.Arrowhead({x, f.top() + s.Size(2, 0.5)}, 90, head);
}

void Symbols::SpiralStair(TSketch& s, qreal w, qreal h)
{
    // Treads fan out from the central post; the walking line climbs anticlockwise round them from a dot
    // at the bottom to an arrow. The centre falls on a pixel's middle, so that the upright and level
    // treads are crisp lines.
    const QRectF f = Frame(w, h);
    const QPointF c(PixelCentre(f.center().x() - 0.5), PixelCentre(f.center().y() - 0.5));
    const qreal rim = c.x() - f.left() - s.Width(TStroke::Outline) / 2;
    const qreal outer = rim - s.Width(TStroke::Outline) / 2;
    const qreal post = 5;
    s.Circle(c, rim, TStroke::Outline);
    const int treads = s.Small() ? 6 : 16;
    for (int i = 0; i < treads; ++i) {
        const qreal degrees = 90.0 + 360.0 * i / treads;
        s.Line(QLineF::fromPolar(post, degrees).translated(c).p2(),
               QLineF::fromPolar(outer, degrees).translated(c).p2(), TStroke::Detail);
    }
    s.Circle(c, post, TStroke::Outline, Ink::Shade);
    if (s.Small())
        return; // at icon size the walking line would only blur the treads
    const qreal walk = post + (outer - post) * 0.6;
    const auto at = [&](qreal degrees) { return QLineF::fromPolar(walk, degrees).translated(c).p2(); };
    const qreal from = 270;
    const qreal to = from + 300;
    // The arrowhead lies along the chord it covers, the line stops beneath it.
    const qreal head = s.Size(8, 3);
    const qreal headDegrees = head / walk * 180 / std::numbers::pi;
    QPainterPath line(at(from));
    line.arcTo(QRectF(c.x() - walk, c.y() - walk, 2 * walk, 2 * walk), from, to - from - headDegrees / 2);
    s.Shape(line, TStroke::Detail, Qt::NoBrush);
    s.Dot(at(from), s.Size(2, 1));
    s.Arrowhead(at(to), QLineF(at(to - headDegrees), at(to)).angle(), head);
}
