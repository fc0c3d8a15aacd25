// SPDX-License-Identifier: Apache-2.0
// Category 3 of the palette: beds, tables, cabinets and sofas. Beds lie with their head to the left,
// sofas and chairs turn their backs to the top of the picture unless they face a table.
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "library.h"
#include "sketch.h"

namespace {

// A bed: frame, headboard, pillows, and the cover turned down at the head end with its top corner
// folded back.
void Bed(TSketch& s, const QRectF& box, int pillows)
{
    s.Box(box, TStroke::Outline, 2);
    const qreal headboard = 5;
    s.Box(QRectF(box.left(), box.top(), headboard, box.height()), TStroke::Outline, 1, Ink::Shade);

    const qreal gap = 3;
    const qreal pillowDepth = 14;
    const qreal inset = 4;
    const qreal pillowHeight = (box.height() - 2 * inset - (pillows - 1) * gap) / pillows;
    for (int i = 0; i < pillows; ++i)
        s.Box(QRectF(box.left() + headboard + gap, box.top() + inset + i * (pillowHeight + gap), pillowDepth,
                     pillowHeight),
              TStroke::Detail, 3);

    const qreal edge = PixelCentre(box.left() + box.width() * 0.34);
    const qreal fold = std::round(std::min<qreal>(12, box.height() * 0.3));
    const qreal foldLine = PixelCentre(box.top() + fold);
    s.Line({edge, foldLine}, {edge, box.bottom() - s.Width(TStroke::Outline)}, TStroke::Detail);
    if (s.Small())
        return;
    QPainterPath flap(QPointF(edge, foldLine));
    flap.lineTo(edge + fold, box.top() + s.Width(TStroke::Outline));
    flap.lineTo(edge + fold, foldLine);
    flap.closeSubpath();
    s.Shape(flap, TStroke::Detail);
}

// A bedside table with a round lamp on it.
void BedsideTable(TSketch& s, const QRectF& box)
{
    s.Box(box, TStroke::Outline, 1);
    if (s.Small())
        return;
    const qreal lamp = std::min(box.width(), box.height()) * 0.28;
    s.Circle(box.center(), lamp, TStroke::Detail);
    s.Circle(box.center(), lamp * 0.4, TStroke::Faint);
}

// A row of count seat cushions filling box side by side, a one-pixel seam between neighbours. Edges
// fall on whole pixels so that the cushions' one-pixel lines stay crisp.
void Cushions(TSketch& s, const QRectF& box, int count, Qt::Orientation along)
{
    const bool across = along == Qt::Horizontal;
    const qreal start = across ? box.left() : box.top();
    const qreal step = (across ? box.width() : box.height()) / count;
    for (int i = 0; i < count; ++i) {
        const qreal from = std::round(start + i * step) + (i > 0 ? 1 : 0);
        const qreal to = std::round(start + (i + 1) * step);
        const QRectF slot = across ? QRectF(from, box.top(), to - from, box.height())
                                   : QRectF(box.left(), from, box.width(), to - from);
        s.Box(slot, TStroke::Detail, 2);
    }
}

// A straight sofa, back at the top, arms at both ends and seats cushions between them.
void Sofa(TSketch& s, const QRectF& box, int seats)
{
    const qreal back = 9;
    const qreal arm = 8;
    s.Box(box, TStroke::Outline, 3);
    const qreal inner = s.Width(TStroke::Outline);
    Cushions(s,
             QRectF(box.left() + arm, box.top() + back, box.width() - 2 * arm, box.height() - back - inner),
             seats, Qt::Horizontal);
}

// A chair from above: its seat, and its back on the side away from what it faces.
void Chair(TSketch& s, const QRectF& box, bool backAtTop)
{
    const qreal back = 4;
    const QRectF seat =
        backAtTop ? box.adjusted(1.5, back - 1, -1.5, 0) : box.adjusted(1.5, 0, -1.5, 1 - back);
    s.Box(seat, TStroke::Outline, 2);
    const QRectF rest = backAtTop ? QRectF(box.left(), box.top(), box.width(), back)
                                  : QRectF(box.left(), box.bottom() - back, box.width(), back);
    s.Box(rest, TStroke::Outline, 1.5, Ink::Shade);
}

// A table top: the edge and, a little inside it, the line of its rim.
void Table(TSketch& s, const QRectF& box)
{
    s.Box(box, TStroke::Outline, 1);
    if (!s.Small())
        s.Box(box.adjusted(3, 3, -3, -3), TStroke::Faint, 1, Qt::NoBrush);
}

} // namespace

void Symbols::SingleBed(TSketch& s, qreal w, qreal h)
{
    Bed(s, Frame(w, h), 1);
}

void Symbols::DoubleBed(TSketch& s, qreal w, qreal h)
{
    Bed(s, Frame(w, h), 2);
}

void Symbols::DoubleBedWithBedsideTables(TSketch& s, qreal w, qreal h)
{
    // The double bed (150 cm = 75 px across) with a table on each side of its head.
    const QRectF f = Frame(w, h);
    const qreal bed = 75;
    const qreal gap = 1;
    const qreal table = (f.height() - bed - 2 * gap) / 2;
    const qreal depth = 20;
    BedsideTable(s, QRectF(f.left(), f.top(), depth, table));
    Bed(s, QRectF(f.left(), f.top() + table + gap, f.width(), bed), 2);
    BedsideTable(s, QRectF(f.left(), f.bottom() - table, depth, table));
}

void Symbols::Armchair(TSketch& s, qreal w, qreal h)
{
    Sofa(s, Frame(w, h), 1);
}

void Symbols::ThreeSeatSofa(TSketch& s, qreal w, qreal h)
{
    Sofa(s, Frame(w, h), 3);
}

void Symbols::CornerSofa(TSketch& s, qreal w, qreal h)
{
    // An L of five seats: backs along the top and the left, a corner seat, three seats running right
    // and one running down, an arm at each open end.
    const QRectF f = Frame(w, h);
    const qreal depth = 42;
    const qreal back = 9;
    const qreal arm = 8;
    const qreal half = s.Width(TStroke::Outline) / 2;
    QPainterPath across;
    across.addRoundedRect(QRectF(f.left(), f.top(), f.width(), depth).adjusted(half, half, -half, -half), 3,
                          3);
    QPainterPath down;
    down.addRoundedRect(QRectF(f.left(), f.top(), depth, f.height()).adjusted(half, half, -half, -half), 3,
                        3);
    s.Shape(across.united(down), TStroke::Outline);

    const qreal seatTop = f.top() + back;
    const qreal seatLeft = f.left() + back;
    const qreal front = 3; // the cushions stop short of the front edges, as on the straight sofas
    const qreal seatEnd = f.top() + depth - front;
    const qreal seatSide = f.left() + depth - front;
    Cushions(s, QRectF(seatLeft, seatTop, seatSide - seatLeft, seatEnd - seatTop), 1, Qt::Horizontal);
    // The runs start a pixel after the corner seat: the same seam as between their own cushions.
    Cushions(s, QRectF(seatSide + 1, seatTop, f.right() - arm - seatSide - 1, seatEnd - seatTop), 3,
             Qt::Horizontal);
    Cushions(s, QRectF(seatLeft, seatEnd + 1, seatSide - seatLeft, f.bottom() - arm - seatEnd - 1), 1,
             Qt::Vertical);
}

void Symbols::SquareTable(TSketch& s, qreal w, qreal h)
{
    Table(s, Frame(w, h));
}

void Symbols::LongTable(TSketch& s, qreal w, qreal h)
{
    Table(s, Frame(w, h));
}

void Symbols::TvCabinet(TSketch& s, qreal w, qreal h)
{
    // A low cabinet with its doors along the front; on it a flat screen seen edge on, standing on its
    // foot.
    const QRectF f = Frame(w, h);
    s.Box(f, TStroke::Outline, 1);
    const qreal front = PixelCentre(f.bottom() - 4);
    if (!s.Small())
        s.Line({f.left() + 1, front}, {f.right() - 1, front}, TStroke::Faint);
    const qreal cx = f.center().x();
    const qreal screen = std::round(f.width() * 0.68);
    s.Box(QRectF(cx - 8, f.top() + 5, 16, 8), TStroke::Detail, 1.5);
    s.Box(QRectF(cx - screen / 2, f.top() + 3, screen, 4), TStroke::Outline, 1.5, Ink::Dark);
}

void Symbols::Wardrobe(TSketch& s, qreal w, qreal h)
{
    // Sliding doors along the front (bottom), the hanging rail down the middle, and hangers across it.
    const QRectF f = Frame(w, h);
    s.Box(f, TStroke::Outline, 1);
    const qreal doors = PixelCentre(f.bottom() - 4);
    s.Line({f.left() + 1, doors}, {f.right() - 1, doors}, TStroke::Detail);
    const qreal rail = PixelCentre((f.top() + doors) / 2);
    const qreal reach = (doors - f.top()) / 2 - 3;
    const qreal lean = reach * 0.5;
    const int hangers = s.Small() ? 4 : static_cast<int>((f.width() - 12) / 5);
    const qreal step = (f.width() - 12) / (hangers - 1);
    for (int i = 0; i < hangers; ++i) {
        const qreal x = f.left() + 6 + i * step;
        s.Line({x - lean, rail - reach}, {x + lean, rail + reach}, TStroke::Faint);
    }
    s.Line({f.left() + 3, rail}, {f.right() - 3, rail}, TStroke::Detail);
}

void Symbols::Desk(TSketch& s, qreal w, qreal h)
{
    // The desk against the wall (top) with a screen and a keyboard, the chair pulled up to it.
    const QRectF f = Frame(w, h);
    const qreal depth = 30;
    const qreal cx = f.center().x();
    Chair(s, QRectF(cx - 11, f.top() + depth - 6, 22, f.bottom() - (f.top() + depth - 6)), false);
    const QRectF desk(f.left(), f.top(), f.width(), depth);
    s.Box(desk, TStroke::Outline, 1);
    s.Box(QRectF(cx - 12, f.top() + 4, 24, 4), TStroke::Detail, 1, Ink::Shade);
    if (!s.Small())
        s.Box(QRectF(cx - 10, f.top() + 15, 20, 7), TStroke::Detail, 1);
}

void Symbols::DiningTable(TSketch& s, qreal w, qreal h)
{
    // A table for four: two chairs a side, their seats tucked under its edge.
    const QRectF f = Frame(w, h);
    const qreal chairWidth = 20;
    const qreal chairDepth = 22;
    const qreal table = 40;
    const qreal tableTop = std::round(f.center().y() - table / 2);
    for (const qreal at : {0.27, 0.73}) {
        const qreal x = std::round(f.left() + f.width() * at - chairWidth / 2);
        Chair(s, QRectF(x, f.top(), chairWidth, chairDepth), true);
        Chair(s, QRectF(x, f.bottom() - chairDepth, chairWidth, chairDepth), false);
    }
    Table(s, QRectF(f.left(), tableTop, f.width(), table));
}
