// SPDX-License-Identifier: Apache-2.0
#include "designer/listing/drafting.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "designer/planelements.h"
#include "designer/planscale.h"
#include "diagram/graphcontrol.h"
#include "platform/picture.h"

namespace {

// | part                       | shorter side of the picture | pixels a metre |
// |----------------------------|-----------------------------|----------------|
// | overall chain              | any                         | any            |
// | room chain (开间/进深)     | 600                         | any            |
// | segment chain              | 900                         | any            |
// | wall hatching              | any                         | 60 (a 24 cm wall 14 px: room for 3 lines) |
// | planks and tiles           | any                         | 30 (a 60 cm tile 18 px) |
// Below its row a part is left out (a chain), or drawn plainer (solid walls, the floor's tint).
constexpr TDraftingRule kRules[] = {
    {"overall chain", 0, 0},  {"room chain", 600, 0},    {"segment chain", 900, 0},
    {"wall hatching", 0, 60}, {"floor patterns", 0, 30},
};

// Holds when both the shorter side and the pixels per metre reach the rule's minimums. A zero
// minimum always holds.
bool Holds(const TDraftingRule& rule, double shorter, double perMetre)
{
    return shorter >= rule.MinShorterSide && perMetre >= rule.MinPixelsPerMetre;
}

// Even-odd crossing test: each edge that crosses the horizontal line through y to the right of x
// flips the result. An empty ring runs no edge and gives false.
bool InRing(const TPlanRing& ring, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const TPlanPointF &a = ring[i], &b = ring[j];
        // The division is reached only when the edge's ends lie on opposite sides of y, so b.Y
        // differs from a.Y.
        if ((a.Y > y) != (b.Y > y) && x < (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X)
            in = !in;
    }
    return in;
}

// Inside the outer ring and in none of its holes. Rings of fewer than three points count as
// absent.
bool InRegion(const TPlanRegion& region, double x, double y)
{
    if (region.Outer.size() < 3 || !InRing(region.Outer, x, y))
        return false;
    return std::none_of(region.Holes.begin(), region.Holes.end(),
                        [&](const TPlanRing& hole) { return hole.size() >= 3 && InRing(hole, x, y); });
}

// True when the point is in any room or any unassigned region.
bool Inside(const TPlanAreas& areas, double x, double y)
{
    return std::any_of(areas.Rooms.begin(), areas.Rooms.end(),
                       [&](const TRoomInfo& r) { return InRegion(r.Outline, x, y); }) ||
           std::any_of(areas.UnassignedRegions.begin(), areas.UnassignedRegions.end(),
                       [&](const TPlanRegion& r) { return InRegion(r, x, y); });
}

// The shifts read red from the low byte, then green, then blue. Dark means the channels sum below
// 384, an average under 128; clNone is never dark.
bool Dark(TColor c)
{
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return c != clNone && r + g + b < 3 * 128;
}

// Along a seated opening's segment by t (plan units from A), across it by s (towards the normal).
struct TSeatFrame
{
    // The origin is the seat's A end and U is the unit direction to B. A zero-length seat keeps U
    // at (1, 0).
    double AX = 0, AY = 0, UX = 1, UY = 0;
    explicit TSeatFrame(const TSeatedOpening& seat)
    {
        const double dx = seat.B.X - seat.A.X, dy = seat.B.Y - seat.A.Y;
        const double length = std::hypot(dx, dy);
        AX = seat.A.X;
        AY = seat.A.Y;
        if (length > 0) {
            UX = dx / length;
            UY = dy / length;
        }
    }
    // At moves t along U and s along the normal (-UY, UX); Across gives a point's s back.
    TPlanPointF At(double t, double s) const { return {AX + UX * t - UY * s, AY + UY * t + UX * s}; }
    double Across(double x, double y) const { return -UY * (x - AX) + UX * (y - AY); }
};

// Dark pixels of the element's picture over a band of the plan (along t0..t1, across s0..s1).
int DarkIn(const TGraphNode& element, const TSeatFrame& f, double t0, double t1, double s0, double s1)
{
    // Only a bitmap background is sampled; any other picture, or empty bounds, gives zero.
    const auto* bitmap = dynamic_cast<const TBitmap*>(element.Background().Graphic());
    const TRect b = element.BoundsRect();
    if (!bitmap || b.Width() <= 0 || b.Height() <= 0)
        return 0;
    // Pixels per plan unit, from the bitmap's size over the element's bounds.
    const double sx = double(bitmap->Width()) / b.Width(), sy = double(bitmap->Height()) / b.Height();
    int dark = 0;
    // Samples every half unit along and every unit across, so the count grows with the band's
    // size.
    for (double t = t0; t <= t1; t += 0.5)
        for (double s = std::min(s0, s1); s <= std::max(s0, s1); s += 1) {
            const TPlanPointF p = f.At(t, s);
            dark +=
                Dark(bitmap->Pixel(int(std::floor((p.X - b.Left) * sx)), int(std::floor((p.Y - b.Top) * sy))))
                    ? 1
                    : 0;
        }
    return dark;
}

QPointF Dev(const TPlanMapping& m, const TPlanPointF& p)
{
    return m.Map(p);
}

// A floor's appearance: the fill, the colour of its lines, and whether they are planks or a tile
// grid.
struct TFloorLook
{
    QColor Base;
    QColor Line;
    double Spacing = 0; // plan units between lines; 0 for none
    bool Planks = false;
};

// Spacing is in plan units, half the centimetres named beside it; 7.5 units gives 15 cm planks.
TFloorLook FloorLook(TRoomKind kind)
{
    switch (kind) {
    case TRoomKind::rkBedroom:
        return {QColor(0xF0, 0xDF, 0xC4), QColor(0xD6, 0xBE, 0x98), 7.5, true}; // 15 cm planks
    case TRoomKind::rkLiving:
        return {QColor(0xF6, 0xF0, 0xE4), QColor(0xE0, 0xD6, 0xC4), 40, false}; // 80 cm tiles
    case TRoomKind::rkKitchen:
        return {QColor(0xE8, 0xEE, 0xF0), QColor(0xC4, 0xCE, 0xD4), 30, false}; // 60 cm tiles
    case TRoomKind::rkBathroom:
        return {QColor(0xE2, 0xEC, 0xF2), QColor(0xBC, 0xCC, 0xD8), 15, false}; // 30 cm tiles
    case TRoomKind::rkBalcony:
        return {QColor(0xE4, 0xEE, 0xDA), QColor(0xC8, 0xD8, 0xBA), 15, false};
    case TRoomKind::rkOther:
        break;
    }
    // rkOther, or any other kind, gets light grey with no lines.
    return {QColor(0xF0, 0xF0, 0xF0), QColor(), 0, false};
}

// The room's outer ring and holes as device polygons under odd-even fill, so holes stay unfilled.
// Rings of fewer than three points are skipped.
QPainterPath RoomPath(const TRoomInfo& room, const TPlanMapping& mapping)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    auto addRing = [&](const TPlanRing& ring) {
        if (ring.size() < 3)
            return;
        QPolygonF polygon;
        for (const TPlanPointF& p : ring)
            polygon << mapping.Map(p);
        path.addPolygon(polygon);
        path.closeSubpath();
    };
    addRing(room.Outline.Outer);
    for (const TPlanRing& hole : room.Outline.Holes)
        addRing(hole);
    return path;
}

// Hatching: 45-degree lines across the rectangle, every spacing pixels.
void Hatch(QPainter& painter, const QRectF& r, double spacing)
{
    // d starts at -height so lines starting left of the rectangle still cover its lower-left
    // corner. Each line climbs height across and height up, which is 45 degrees; the caller clips.
    for (double d = -r.height(); d < r.width(); d += spacing)
        painter.drawLine(QPointF(r.left() + d, r.bottom()), QPointF(r.left() + d + r.height(), r.top()));
}

} // namespace

std::span<const TDraftingRule> DraftingRules()
{
    return kRules;
}

// Chains depend only on the shorter side. A density of 1e9 passes every pixels-per-metre minimum.
TDraftingDetail DraftingChains(double shorterSide)
{
    TDraftingDetail d;
    d.OverallChain = Holds(kRules[0], shorterSide, 1e9);
    d.RoomChain = Holds(kRules[1], shorterSide, 1e9);
    d.SegmentChain = Holds(kRules[2], shorterSide, 1e9);
    return d;
}

// Adds the two density rules to the chain rules.
TDraftingDetail DraftingDetail(double shorterSide, double pixelsPerMetre)
{
    TDraftingDetail d = DraftingChains(shorterSide);
    d.Hatching = Holds(kRules[3], shorterSide, pixelsPerMetre);
    d.FloorPatterns = Holds(kRules[4], shorterSide, pixelsPerMetre);
    return d;
}

QColor FloorColour(TRoomKind kind)
{
    return FloorLook(kind).Base;
}

// Collects walls of two or more points and their non-empty segments, each marked outer or not. The
// axis extent is the walls' points. Seated opening elements with To above From are kept, with
// their side, depth and hinge.
TDraftingPlan ReadDraftingPlan(TGraphControl& graph, const TPlanAreas& areas)
{
    TDraftingPlan plan;
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    const TGraphObjectList& all = graph.Objects();
    for (int i = 0; i < all.Count(); ++i) {
        TGraphObject* o = all.Items(i);
        if (const auto* wall = dynamic_cast<const TWallLine*>(o)) {
            const TPoints& points = wall->Polyline();
            if (points.size() < 2)
                continue;
            plan.Walls.push_back(wall);
            // A wall width of at least 1, even for a zero-width pen.
            const double width = std::max(1, wall->Pen().Width());
            for (const TPoint& p : points) {
                left = std::min(left, double(p.X));
                right = std::max(right, double(p.X));
                top = std::min(top, double(p.Y));
                bottom = std::max(bottom, double(p.Y));
            }
            for (size_t s = 0; s + 1 < points.size(); ++s) {
                const TPoint a = points[s], b = points[s + 1];
                // Skipping equal ends also keeps length nonzero for the normal below.
                if (a == b)
                    continue;
                TDraftSegment seg{
                    wall, int(s), {double(a.X), double(a.Y)}, {double(b.X), double(b.Y)}, width};
                // Outer: one side of its middle lies in no room and no closed region.
                const double length = std::hypot(b.X - a.X, b.Y - a.Y);
                const double nx = -(b.Y - a.Y) / length, ny = (b.X - a.X) / length;
                // Probes 1.5 units past each face at the segment's middle.
                const double mx = (a.X + b.X) / 2.0, my = (a.Y + b.Y) / 2.0, reach = width / 2 + 1.5;
                // Outer when either probe lies in no room or region.
                seg.Outer = !Inside(areas, mx + nx * reach, my + ny * reach) ||
                            !Inside(areas, mx - nx * reach, my - ny * reach);
                plan.Segments.push_back(seg);
            }
        } else if (const auto* node = dynamic_cast<const TFPImageNode*>(o)) {
            const TOpeningKind kind = OpeningKindOf(o);
            if (kind == TOpeningKind::okNone)
                continue;
            const TSeatedOpening* seat = SeatedOpeningOf(*node);
            if (!seat || seat->To <= seat->From)
                continue;
            TDraftOpening opening;
            opening.Element = node;
            opening.Kind = kind;
            // A hint beginning with 拉门 marks a sliding door.
            opening.Sliding = o->Hint().starts_with(u"拉门");
            opening.Seat = *seat;
            const TSeatFrame f(*seat);
            const TRect b = node->BoundsRect();
            // +1 when the picture's centre lies on the normal's side of the seat, or on it;
            // otherwise -1.
            opening.Side = f.Across((b.Left + b.Right) / 2.0, (b.Top + b.Bottom) / 2.0) >= 0 ? 1 : -1;
            // reach is the furthest corner of the bounds on that side. Depth is how far that lies
            // beyond the wall's face, never below 0. Example: HalfThickness 6 and a corner 46 out
            // give a Depth of 40.
            double reach = 0;
            for (const TPoint c : {TPoint{b.Left, b.Top}, TPoint{b.Right, b.Top}, TPoint{b.Left, b.Bottom},
                                   TPoint{b.Right, b.Bottom}})
                reach = std::max(reach, opening.Side * f.Across(c.X, c.Y));
            opening.Depth = std::max(0.0, reach - seat->HalfThickness);
            if (kind == TOpeningKind::okSwing) {
                // The leaf stands along one jamb, across the whole swing: the jamb with more of the
                // picture's ink beside it is the hinge's.
                const double h = seat->HalfThickness, d = opening.Depth, side = opening.Side;
                // Bands from 30% to 90% of the depth beyond the face, 3 units wide inside each
                // jamb.
                const double s0 = side * (h + d * 0.3), s1 = side * (h + d * 0.9);
                const int atFrom = DarkIn(*node, f, seat->From, seat->From + 3, s0, s1);
                const int atTo = DarkIn(*node, f, seat->To - 3, seat->To, s0, s1);
                // A tie puts the hinge at From.
                opening.HingeAtTo = atTo > atFrom;
            }
            plan.Openings.push_back(opening);
        }
    }
    // Without walls the plan's axis and Empty members stay as constructed.
    if (!plan.Walls.empty()) {
        plan.AxisLeft = left;
        plan.AxisTop = top;
        plan.AxisRight = right;
        plan.AxisBottom = bottom;
        plan.Empty = false;
    }
    return plan;
}

// Invalid mapping or mono fill draws nothing. Plain fill uses RoomColour; otherwise the FloorLook
// base is used, with its lines added when patterns are on and at least 5 pixels apart.
void PaintFloors(QPainter& painter, const TPlanAreas& areas, const TPlanMapping& mapping, TRoomFill fill,
                 bool patterns)
{
    if (!mapping.Valid || fill == TRoomFill::rfMono)
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    // Device pixels per plan unit, taken from the x scale.
    const double perUnit = std::abs(mapping.ScaleX);
    for (const TRoomInfo& room : areas.Rooms) {
        const QPainterPath path = RoomPath(room, mapping);
        if (fill == TRoomFill::rfPlain) {
            painter.fillPath(path, RoomColour(room.Kind));
            continue;
        }
        const TFloorLook look = FloorLook(room.Kind);
        painter.fillPath(path, look.Base);
        // Lines closer than 5 pixels would read as a grey.
        if (!patterns || look.Spacing <= 0 || look.Spacing * perUnit < 5)
            continue;
        painter.save();
        painter.setClipPath(path, Qt::IntersectClip);
        painter.setPen(QPen(look.Line, std::max(1.0, perUnit * 0.4)));
        const QRectF r = path.boundingRect();
        // Lines on the plan's own grid, so that rooms of one floor line up.
        const double step = look.Spacing * perUnit;
        // The first grid line at or after device, counted in whole steps from origin. Example:
        // origin 10, step 8, device 30 gives 10 + ceil(20 / 8) * 8 = 34.
        auto firstAt = [&](double device, double origin) {
            return origin + std::ceil((device - origin) / step) * step;
        };
        // The plan's (0, 0) in device pixels, shared by every room's grid.
        const QPointF origin = mapping.Map({0, 0});
        double w = 1e300, h = 1e300, x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const TPlanPointF& p : room.Outline.Outer) {
            x0 = std::min(x0, p.X);
            x1 = std::max(x1, p.X);
            y0 = std::min(y0, p.Y);
            y1 = std::max(y1, p.Y);
        }
        w = x1 - x0;
        h = y1 - y0;
        if (look.Planks) {
            // Planks along the room's longer side, their ends staggered every 1.2 m.
            const bool level = w >= h;
            // 60 plan units, 1.2 m, in pixels. The joints shift by a third of that each row,
            // repeating every three rows.
            const double joint = 60 * perUnit;
            int row = 0;
            if (level) {
                for (double y = firstAt(r.top(), origin.y()); y <= r.bottom(); y += step, ++row) {
                    painter.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
                    const double shift = (row % 3) * joint / 3;
                    // Joints cross only the strip between this line and the next.
                    for (double x = firstAt(r.left(), origin.x() + shift); x <= r.right(); x += joint)
                        painter.drawLine(QPointF(x, y), QPointF(x, y + step));
                }
            } else {
                for (double x = firstAt(r.left(), origin.x()); x <= r.right(); x += step, ++row) {
                    painter.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
                    const double shift = (row % 3) * joint / 3;
                    for (double y = firstAt(r.top(), origin.y() + shift); y <= r.bottom(); y += joint)
                        painter.drawLine(QPointF(x, y), QPointF(x + step, y));
                }
            }
        } else {
            // Tiles get a full grid of horizontal and vertical lines.
            for (double y = firstAt(r.top(), origin.y()); y <= r.bottom(); y += step)
                painter.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
            for (double x = firstAt(r.left(), origin.x()); x <= r.right(); x += step)
                painter.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        }
        painter.restore();
    }
    painter.restore();
}

// Hairline walls are drawn as polylines along runs between gaps. Wider walls become WallShape
// pieces sorted into outer and inner paths. Each path is merged, then filled solid, or white with
// hatching, and outlined; outer walls get the heavier line.
void PaintDraftWalls(QPainter& painter, const TDraftingPlan& plan, const TPlanMapping& mapping,
                     TWallFill fill, double stroke)
{
    if (!mapping.Valid)
        return;
    painter.save();
    const QColor ink(0x18, 0x18, 0x18);
    QPainterPath outer, inner;
    outer.setFillRule(Qt::WindingFill);
    inner.setFillRule(Qt::WindingFill);
    std::vector<TWallPiece> pieces;
    for (const TWallLine* wall : plan.Walls) {
        const TPoints& points = wall->Polyline();
        const std::vector<TWallGap>& gaps = WallGapsOf(*wall);
        const int width = wall->Pen().Width();
        // A width of 1 or less.
        if (width <= 1) {
            // A hairline wall stays a line.
            painter.setPen(QPen(ink, stroke));
            for (const auto& run : WallRuns(points, gaps)) {
                QPolygonF line;
                for (const TWallPointF& p : run)
                    line << Dev(mapping, {p.X, p.Y});
                painter.drawPolyline(line);
            }
            continue;
        }
        WallShape(points, width, gaps, pieces);
        for (const TWallPiece& piece : pieces) {
            QPolygonF polygon;
            double cx = 0, cy = 0;
            for (const TWallPointF& p : piece) {
                polygon << Dev(mapping, {p.X, p.Y});
                // The centre is the average of the piece's vertices.
                cx += p.X / piece.Count;
                cy += p.Y / piece.Count;
            }
            // The piece belongs to the nearest segment of its wall.
            bool isOuter = false;
            double best = 1e300;
            for (const TDraftSegment& s : plan.Segments) {
                if (s.Wall != wall)
                    continue;
                const double dx = s.B.X - s.A.X, dy = s.B.Y - s.A.Y, l2 = dx * dx + dy * dy;
                // The projection is clamped to the segment; a zero-length segment uses A.
                const double t =
                    l2 > 0 ? std::clamp(((cx - s.A.X) * dx + (cy - s.A.Y) * dy) / l2, 0.0, 1.0) : 0;
                const double d = std::hypot(s.A.X + dx * t - cx, s.A.Y + dy * t - cy);
                if (d < best) {
                    best = d;
                    isOuter = s.Outer;
                }
            }
            // Closes the polygon explicitly before adding it.
            polygon << polygon.front();
            (isOuter ? outer : inner).addPolygon(polygon);
        }
    }
    const double spacing = std::max(4.0, mapping.ScaleX * 3.5);
    for (QPainterPath* body : {&inner, &outer}) {
        if (body->isEmpty())
            continue;
        // Merging removes the seams between overlapping pieces, so the outline follows their
        // union.
        const QPainterPath united = body->simplified();
        if (fill == TWallFill::wfSolid) {
            painter.fillPath(united, ink);
            continue;
        }
        painter.fillPath(united, Qt::white);
        painter.save();
        painter.setClipPath(united, Qt::IntersectClip);
        painter.setPen(QPen(QColor(0x40, 0x40, 0x40), stroke * 0.8));
        Hatch(painter, united.boundingRect(), spacing);
        painter.restore();
        // Outer walls are outlined at 2.2 strokes, inner at 1.2, with square caps and mitred
        // joins.
        painter.setPen(QPen(ink, body == &outer ? stroke * 2.2 : stroke * 1.2, Qt::SolidLine, Qt::SquareCap,
                            Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(united);
    }
    painter.restore();
}

// Each opening is drawn in its seat's frame. The pen and brush are reset for every opening, since
// a swing door leaves a heavier pen behind.
void PaintDraftOpenings(QPainter& painter, const TDraftingPlan& plan, const TPlanMapping& mapping,
                        double stroke)
{
    if (!mapping.Valid)
        return;
    painter.save();
    const QColor ink(0x18, 0x18, 0x18);
    const QPen thin(ink, stroke, Qt::SolidLine, Qt::FlatCap);
    for (const TDraftOpening& o : plan.Openings) {
        const TSeatFrame f(o.Seat);
        const double h = o.Seat.HalfThickness, from = o.Seat.From, to = o.Seat.To;
        auto at = [&](double t, double s) { return Dev(mapping, f.At(t, s)); };
        auto line = [&](double t0, double s0, double t1, double s1) {
            painter.drawLine(at(t0, s0), at(t1, s1));
        };
        painter.setPen(thin);
        painter.setBrush(Qt::NoBrush);
        switch (o.Kind) {
        case TOpeningKind::okSwing: {
            // The leaf open at a right angle on its hinge, on the wall's face on the side it opens to,
            // and the arc its free edge sweeps back to the other jamb.
            const double hinge = o.HingeAtTo ? to : from, other = o.HingeAtTo ? from : to;
            // face is the wall face on the opening side; the leaf is as long as the opening is
            // wide.
            const double face = o.Side * h, leaf = to - from;
            QPainterPath arc;
            constexpr int kSteps = 24;
            // Angle 0 puts the point at the leaf's free end, (hinge, face + Side * leaf). Angle 90
            // degrees puts it at the other jamb on the face.
            for (int i = 0; i <= kSteps; ++i) {
                const double a = (std::numbers::pi / 2) * i / kSteps;
                const QPointF p =
                    at(hinge + (other - hinge) * std::sin(a), face + o.Side * leaf * std::cos(a));
                if (i == 0)
                    arc.moveTo(p);
                else
                    arc.lineTo(p);
            }
            painter.drawPath(arc);
            painter.setPen(QPen(ink, stroke * 2.5, Qt::SolidLine, Qt::FlatCap));
            // The leaf, at 2.5 strokes, stands square to the face at the hinge.
            line(hinge, face, hinge, face + o.Side * leaf);
            break;
        }
        case TOpeningKind::okCentred:
            line(from, -h, from, h);
            line(to, -h, to, h);
            if (o.Sliding) {
                // Two panels on two tracks, overlapping where they meet.
                const double middle = (from + to) / 2, overlap = (to - from) / 10,
                             panel = std::max(0.5, h * 0.4);
                const QPolygonF a(
                    {at(from, -panel), at(middle + overlap, -panel), at(middle + overlap, 0), at(from, 0)});
                const QPolygonF b(
                    {at(middle - overlap, 0), at(to, 0), at(to, panel), at(middle - overlap, panel)});
                painter.setBrush(QColor(0xE8, 0xE8, 0xE8));
                painter.drawPolygon(a);
                painter.drawPolygon(b);
            } else {
                // The wall's two faces and the glass between them.
                line(from, -h, to, -h);
                line(from, 0, to, 0);
                line(from, h, to, h);
            }
            break;
        case TOpeningKind::okBay: {
            // The sill between the jambs, the bay standing out of the outer face with 45-degree
            // corners, drawn as a window is: three lines following the bay.
            line(from, -h, from, h);
            line(to, -h, to, h);
            // Both faces between the jambs. The bay stands out from the face on the opening side.
            line(from, -o.Side * h, to, -o.Side * h);
            line(from, o.Side * h, to, o.Side * h);
            // Depth is capped at half the width so the 45-degree corners meet no further in than
            // the middle.
            const double depth = std::min(o.Depth, (to - from) / 2);
            // A bay shallower than 0.5 units keeps only its sill.
            if (depth <= 0.5)
                break;
            // The frame is 40% of the depth, at most 5 units, drawn as three outlines at 0, half
            // and full frame.
            const double frame = std::min(depth * 0.4, 5.0);
            for (double k : {0.0, frame / 2, frame}) {
                // An outline set k inside moves its ends k√2 in along the face and its corners
                // k(√2 - 1), keeping every edge parallel to the outer outline at distance k.
                const double side = k * std::numbers::sqrt2, corner = depth + k * (std::numbers::sqrt2 - 1);
                auto bay = [&](double t, double out) { return at(t, o.Side * (h + out)); };
                const QPolygonF outline({bay(from + side, 0), bay(from + corner, depth - k),
                                         bay(to - corner, depth - k), bay(to - side, 0)});
                painter.drawPolyline(outline);
            }
            break;
        }
        case TOpeningKind::okNone:
            break;
        }
    }
    painter.restore();
}

// The needle is turned by degrees, clockwise on a device with y down; at 0 its tip points up. 北
// stands beyond the tip and is turned back so it stays upright.
void PaintDraftingNorthArrow(QPainter& painter, QPointF centre, double radius, double degrees, double text)
{
    painter.save();
    painter.setPen(QPen(Qt::black, std::max(1.0, text / 14)));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    painter.translate(centre);
    painter.rotate(degrees);
    // The needle across the circle, its tail an eighth of the diameter wide, filled.
    painter.setBrush(Qt::black);
    painter.drawPolygon(
        QPolygonF({QPointF(0, -radius), QPointF(radius / 8, radius), QPointF(-radius / 8, radius)}));
    // Moves past the tip by 0.75 text sizes along the turned needle, then turns the text back
    // upright.
    painter.translate(0, -(radius + text * 0.75));
    painter.rotate(-degrees);
    painter.setFont(ListingFont(text, true));
    painter.drawText(QRectF(-text, -text, text * 2, text * 2), Qt::AlignCenter, QStringLiteral("北"));
    painter.restore();
}

namespace {

struct TBlockColumns
{
    double Pad, Name, Label, Value, Area;
};

// Column widths from the texts' advances. The area column has zero width when there is no area
// text.
TBlockColumns BlockColumns(const TTitleBlockText& text, double textSize)
{
    const QFontMetricsF fm(ListingFont(textSize)), bold(ListingFont(textSize, true));
    TBlockColumns c;
    c.Pad = textSize * 0.4;
    // A little over the texts' advance, which elision would otherwise meet to the last fraction.
    c.Name = std::max(bold.horizontalAdvance(text.Title), fm.horizontalAdvance(text.Layout)) + textSize * 0.3;
    c.Label = fm.horizontalAdvance(QStringLiteral("比例")) + textSize * 0.3;
    c.Value = std::max(fm.horizontalAdvance(text.Scale), fm.horizontalAdvance(text.Date)) + textSize * 0.3;
    c.Area = text.Area.isEmpty() ? 0
                                 : std::max(fm.horizontalAdvance(QStringLiteral("使用面积")),
                                            bold.horizontalAdvance(text.Area)) +
                                       textSize * 0.3;
    return c;
}

} // namespace

double TitleBlockWidth(const TTitleBlockText& text, double textSize)
{
    const TBlockColumns c = BlockColumns(text, textSize);
    // Each column has a pad on both sides: 6 pads for three columns, 8 for four.
    return c.Name + c.Label + c.Value + c.Area + c.Pad * (c.Area > 0 ? 8 : 6);
}

void PaintTitleBlock(QPainter& painter, const QRectF& page, const QRectF& rect, const TTitleBlockText& text,
                     double textSize)
{
    painter.save();
    const QColor ink(0x20, 0x20, 0x20);
    const double stroke = std::max(1.0, textSize / 12);
    painter.setBrush(Qt::NoBrush);
    // The sheet's frame, inside the white margin.
    const double inset = std::max(2.0, textSize * 0.5);
    painter.setPen(QPen(ink, stroke * 2));
    painter.drawRect(page.adjusted(inset, inset, -inset, -inset));
    painter.setPen(QPen(ink, stroke * 1.5));
    painter.drawRect(rect);
    // Two rows: the address and the layout; the scale and the date; the usable area. The first
    // column gives way (its texts cut short) when the block is narrower than its texts.
    const TBlockColumns c = BlockColumns(text, textSize);
    // Two rows of half the block's height each.
    const double row = rect.height() / 2;
    const double area = c.Area > 0 ? c.Area + 2 * c.Pad : 0;
    // Columns are laid out from the right: area, value, label. The name column takes whatever
    // remains from the left edge to c1, so it is the one cut short.
    const double c3 = rect.right() - area, c2 = c3 - c.Value - 2 * c.Pad, c1 = c2 - c.Label - 2 * c.Pad;
    painter.setPen(QPen(ink, stroke));
    painter.drawLine(QPointF(rect.left(), rect.top() + row), QPointF(rect.right(), rect.top() + row));
    // Skips a divider at the right edge, where c3 falls when there is no area column.
    for (double x : {c1, c2, c3})
        if (x < rect.right() - 1)
            painter.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
    // Writes text left-aligned in the cell inset by Pad, elided at the right to fit the cell's
    // width.
    auto cell = [&](double x0, double x1, int r, const QString& s, bool bold) {
        painter.setFont(ListingFont(textSize, bold));
        const QRectF box(x0 + c.Pad, rect.top() + r * row, x1 - x0 - 2 * c.Pad, row);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(painter.font()).elidedText(s, Qt::ElideRight, box.width()));
    };
    cell(rect.left(), c1, 0, text.Title, true);
    cell(rect.left(), c1, 1, text.Layout, false);
    cell(c1, c2, 0, QStringLiteral("比例"), false);
    cell(c1, c2, 1, QStringLiteral("日期"), false);
    cell(c2, c3, 0, text.Scale, false);
    cell(c2, c3, 1, text.Date, false);
    // The area column is written only when there is an area text.
    if (area > 0) {
        cell(c3, rect.right(), 0, QStringLiteral("使用面积"), false);
        cell(c3, rect.right(), 1, text.Area, true);
    }
    painter.restore();
}
