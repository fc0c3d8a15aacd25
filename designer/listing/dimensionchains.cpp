// SPDX-License-Identifier: Apache-2.0
#include "designer/listing/dimensionchains.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "designer/planscale.h"

namespace {

// A side seen as "along" it and "in" from it: every side is handled as the top is.
struct TSideFrame
{
    // The side this frame reads from. Along and In below swap and negate coordinates so that every
    // side can be handled with the top's logic.
    TChainSide Side;
    // The position along the side: x for the top and bottom, y for the left and right.
    double Along(const TWallPointF& p) const
    {
        return Side == TChainSide::csTop || Side == TChainSide::csBottom ? p.X : p.Y;
    }
    double In(const TWallPointF& p) const
    {
        // Depth in from the side. The top uses y, the bottom -y, the left x and the right -x, so
        // in every frame a smaller In lies further outside the plan.
        switch (Side) {
        case TChainSide::csTop:
            return p.Y;
        case TChainSide::csBottom:
            return -p.Y;
        case TChainSide::csLeft:
            return p.X;
        case TChainSide::csRight:
            return -p.X;
        }
        // Reached only when Side holds no enumerator; it falls back to the top's reading.
        return p.Y;
    }
    // Plan points go through the wall-point forms, so both kinds of point follow one rule.
    double Along(const TPlanPointF& p) const { return Along(TWallPointF{p.X, p.Y}); }
    double In(const TPlanPointF& p) const { return In(TWallPointF{p.X, p.Y}); }
};

// A stretch of the side's outline: the wall segment seen first from outside over [From, To].
struct TProfilePiece
{
    // From and To bound the stretch along the side. In is the depth of the segment's A end, which
    // is within kLevel of its B end. Width is that wall's pen width.
    double From, To, In, Width;
    // An index into plan.Segments, used to join neighbouring stretches that belong to the same
    // segment.
    size_t Segment;
};

// Measured in plan units, along or across the side's frame.
constexpr double kLevel = 0.5; // a segment whose ends differ by less is level (or upright)

// Cuts the side at every end of a level segment. Each gap between neighbouring cuts then goes to
// the level segment that spans it and lies furthest out, the one with the smallest In, so inner
// walls hidden behind outer ones leave no piece.
std::vector<TProfilePiece> Profile(const TDraftingPlan& plan, const TSideFrame& f)
{
    std::vector<double> cuts;
    std::vector<size_t> level;
    for (size_t i = 0; i < plan.Segments.size(); ++i) {
        const TDraftSegment& s = plan.Segments[i];
        // Level means the two ends are at nearly one depth but at least kLevel apart along the
        // side. Points and upright segments are skipped.
        if (std::abs(f.In(s.A) - f.In(s.B)) < kLevel && std::abs(f.Along(s.A) - f.Along(s.B)) >= kLevel) {
            level.push_back(i);
            cuts.push_back(f.Along(s.A));
            cuts.push_back(f.Along(s.B));
        }
    }
    std::sort(cuts.begin(), cuts.end());
    // Only exact duplicates are removed; cuts that are merely near each other stay and make a
    // short gap.
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<TProfilePiece> pieces;
    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
        // The gap's midpoint decides coverage. The comparisons are strict, so a segment that only
        // ends at a cut does not cover the gap beyond it.
        const double mid = (cuts[c] + cuts[c + 1]) / 2;
        const TDraftSegment* best = nullptr;
        size_t bestIndex = 0;
        for (size_t i : level) {
            const TDraftSegment& s = plan.Segments[i];
            const double a = std::min(f.Along(s.A), f.Along(s.B)), b = std::max(f.Along(s.A), f.Along(s.B));
            if (a < mid && mid < b && (!best || f.In(s.A) < f.In(best->A))) {
                best = &s;
                bestIndex = i;
            }
        }
        // A gap that no level segment spans, a break in the outline, makes no piece.
        if (!best)
            continue;
        // A gap won by the same segment as the previous piece, and adjoining it, extends that
        // piece. Example: segments over 0..100 and 40..60 lying deeper give cuts 0, 40, 60 and
        // 100; all three gaps go to the first segment, so the result is one piece over 0..100.
        if (!pieces.empty() && pieces.back().Segment == bestIndex && pieces.back().To == cuts[c])
            pieces.back().To = cuts[c + 1];
        else
            pieces.push_back({cuts[c], cuts[c + 1], f.In(best->A), best->Width, bestIndex});
    }
    return pieces;
}

// Returns the first piece whose range, widened by kLevel at each end, holds along, or null if none
// does. Pieces rise along the side, so at a shared end the earlier piece wins.
const TProfilePiece* PieceAt(const std::vector<TProfilePiece>& profile, double along)
{
    for (const TProfilePiece& p : profile)
        if (p.From - kLevel <= along && along <= p.To + kLevel)
            return &p;
    return nullptr;
}

// Positions closer than this (2 cm) are one tick.
constexpr double kSameTick = 1.0;

// Clamps positions into [lo, hi], adds both ends and sorts. A position is kept only when it is at
// least kSameTick past the last one kept. Example: at {0.3, 50, 50.5} with lo 0 and hi 100 gives
// 0, 0.3, 50, 50.5, 100, and keeps 0, 50, 100.
std::vector<double> Ticks(std::vector<double> at, double lo, double hi)
{
    for (double& t : at)
        t = std::clamp(t, lo, hi);
    at.push_back(lo);
    at.push_back(hi);
    std::sort(at.begin(), at.end());
    std::vector<double> out;
    for (double t : at)
        if (out.empty() || t - out.back() >= kSameTick)
            out.push_back(t);
    // The far end is the overall extent itself, not a tick merged into it.
    if (out.size() >= 2)
        out.back() = hi;
    else if (out.size() == 1 && hi - lo >= kSameTick)
        out.push_back(hi);
    return out;
}

// Upright in this frame means one position along the side with ends apart in depth: a wall running
// away from the side.
bool Upright(const TDraftSegment& s, const TSideFrame& f)
{
    return std::abs(f.Along(s.A) - f.Along(s.B)) < kLevel && std::abs(f.In(s.A) - f.In(s.B)) >= kLevel;
}

// Appends up to three chains for one side, innermost first: segments, rooms, then overall. lo and
// hi are the walls' outermost axis positions along the side.
void ChainsOfSide(const TDraftingPlan& plan, const TPlanAreas& areas, TChainSide side,
                  std::vector<TDimensionChain>& chains)
{
    const TSideFrame f{side};
    // The left and right chains run down the y axis.
    const bool across = side == TChainSide::csLeft || side == TChainSide::csRight;
    const double lo = across ? plan.AxisTop : plan.AxisLeft;
    const double hi = across ? plan.AxisBottom : plan.AxisRight;
    // A side shorter than one tick gets no chain at all, not even the overall one.
    if (hi - lo < kSameTick)
        return;
    const std::vector<TProfilePiece> profile = Profile(plan, f);

    // Segments: where the outline turns or breaks, where walls meet it, the jambs of its openings.
    std::vector<double> segments;
    // A piece adds a tick at its start unless it continues the previous piece at the same depth,
    // and at its end likewise. Adjoining pieces of different segments at one depth add no tick
    // between them.
    for (size_t i = 0; i < profile.size(); ++i) {
        if (i == 0 || profile[i - 1].To != profile[i].From || profile[i - 1].In != profile[i].In)
            segments.push_back(profile[i].From);
        if (i + 1 == profile.size() || profile[i + 1].From != profile[i].To ||
            profile[i + 1].In != profile[i].In)
            segments.push_back(profile[i].To);
    }
    // Each end of an upright wall that meets the outline adds a tick, marking where a partition
    // joins. Meeting means the end's depth is within half the outline wall's width plus one unit.
    for (const TDraftSegment& s : plan.Segments) {
        if (!Upright(s, f))
            continue;
        for (const TWallPointF& end : {s.A, s.B})
            if (const TProfilePiece* p = PieceAt(profile, f.Along(end)))
                if (std::abs(f.In(end) - p->In) <= p->Width / 2 + 1)
                    segments.push_back(f.Along(end));
    }
    // Only openings whose seat is level in this frame count. Their jambs lie From and To along the
    // seat from A.
    for (const TDraftOpening& o : plan.Openings) {
        const TWallPointF a{double(o.Seat.A.X), double(o.Seat.A.Y)},
            b{double(o.Seat.B.X), double(o.Seat.B.Y)};
        if (std::abs(f.In(a) - f.In(b)) >= kLevel)
            continue;
        const double length = std::hypot(b.X - a.X, b.Y - a.Y);
        if (length <= 0)
            continue;
        // dir is about +1 or -1: whether the seat runs with or against the side's direction, since
        // a level seat's along-difference nearly equals its length.
        const double dir = (f.Along(b) - f.Along(a)) / length;
        const double from = f.Along(a) + dir * o.Seat.From, to = f.Along(a) + dir * o.Seat.To;
        const TProfilePiece* p = PieceAt(profile, (from + to) / 2);
        // The jambs count only when the opening sits in the outline's own wall at its middle, not
        // in a wall further in.
        if (p && std::abs(p->In - f.In(a)) < kLevel) {
            segments.push_back(from);
            segments.push_back(to);
        }
    }

    // Rooms along the side, from the axis of the wall before to the axis of the wall after.
    std::vector<double> rooms;
    // A room adds its two ends along the side when, at its middle, it reaches to within half the
    // outline wall's width plus two units of that wall's axis.
    for (const TRoomInfo& room : areas.Rooms) {
        if (room.Outline.Outer.size() < 3)
            continue;
        // a and b span the room along the side; in and deepest are its nearest and furthest
        // depths.
        double a = 1e300, b = -1e300, in = 1e300, deepest = -1e300;
        for (const TPlanPointF& p : room.Outline.Outer) {
            a = std::min(a, f.Along(p));
            b = std::max(b, f.Along(p));
            in = std::min(in, f.In(p));
            deepest = std::max(deepest, f.In(p));
        }
        const TProfilePiece* p = PieceAt(profile, (a + b) / 2);
        if (!p || in > p->In + p->Width / 2 + 2)
            continue;
        double at[2] = {a, b};
        // Each room end moves from the wall's face to the axis of an upright wall that lies within
        // one unit of it and overlaps the room in depth. Example: a room starting at 112 beside a
        // 24-wide wall with its axis at 100 gives 100 + 12 = 112, so the tick goes to 100.
        for (const TDraftSegment& s : plan.Segments) {
            if (!Upright(s, f))
                continue;
            const double sa = std::min(f.In(s.A), f.In(s.B)), sb = std::max(f.In(s.A), f.In(s.B));
            if (sb < in || sa > deepest)
                continue;
            const double axis = f.Along(s.A);
            if (std::abs(axis + s.Width / 2 - a) < 1)
                at[0] = axis;
            if (std::abs(axis - s.Width / 2 - b) < 1)
                at[1] = axis;
        }
        rooms.push_back(at[0]);
        rooms.push_back(at[1]);
    }

    // Just lo and hi.
    const std::vector<double> overall = Ticks({}, lo, hi);
    std::vector<double> segmentTicks = Ticks(segments, lo, hi);
    const std::vector<double> roomTicks = Ticks(rooms, lo, hi);
    // When the segments give the same ticks as the rooms, the segment chain is dropped. Either
    // chain with only its two ends would repeat the overall one and is skipped; the overall chain
    // is always added.
    if (segmentTicks == roomTicks)
        segmentTicks.clear();
    if (segmentTicks.size() > 2)
        chains.push_back({side, TChainKind::ckSegments, segmentTicks});
    if (roomTicks.size() > 2)
        chains.push_back({side, TChainKind::ckRooms, roomTicks});
    chains.push_back({side, TChainKind::ckOverall, overall});
}

// Rounds each position once to whole millimetres through CentimetresPerUnit. Stretches are
// differences of rounded positions, so they telescope exactly to Total().
long MillimetresAt(double units)
{
    return std::lround(units * CentimetresPerUnit * 10);
}

} // namespace

// Needs i + 1 < Ticks.size().
int TDimensionChain::Millimetres(size_t i) const
{
    return static_cast<int>(MillimetresAt(Ticks[i + 1]) - MillimetresAt(Ticks[i]));
}

int TDimensionChain::Total() const
{
    // Zero for a chain with fewer than two ticks.
    return Ticks.size() < 2 ? 0
                            : static_cast<int>(MillimetresAt(Ticks.back()) - MillimetresAt(Ticks.front()));
}

// An empty plan gives no chains. Sides come in the order top, bottom, left, right, each with its
// chains innermost first; LayoutDimensions ranks a side's lines by this order.
std::vector<TDimensionChain> DimensionChains(const TDraftingPlan& plan, const TPlanAreas& areas)
{
    std::vector<TDimensionChain> chains;
    if (plan.Empty)
        return chains;
    for (TChainSide side : {TChainSide::csTop, TChainSide::csBottom, TChainSide::csLeft, TChainSide::csRight})
        ChainsOfSide(plan, areas, side, chains);
    return chains;
}

double ChainOffset(double textSize)
{
    return textSize * 1.5;
}

double ChainSpacing(double textSize)
{
    return textSize * 1.5;
}

// Example: three chains at textSize 10 reach 15 + 2 * 15 + 13 = 58 pixels beyond the plan.
double ChainMargin(int chains, double textSize)
{
    if (chains <= 0)
        return 0;
    // The outermost figures stand beyond their line on the top and left.
    return ChainOffset(textSize) + (chains - 1) * ChainSpacing(textSize) + textSize * 1.3;
}

// Builds the lines, extensions, ticks and figures in device pixels, then places the figures. An
// invalid mapping returns only the chains, text size and tick, with no lines or figures.
TDimensionLayout LayoutDimensions(const std::vector<TDimensionChain>& chains, const TPlanMapping& mapping,
                                  const QRectF& bodies, double textSize, const QRectF& page)
{
    TDimensionLayout layout;
    layout.Chains = chains;
    layout.TextSize = textSize;
    // Half a tick, never below 2 pixels.
    layout.Tick = std::max(2.0, textSize * 0.3);
    if (!mapping.Valid)
        return layout;
    const QFontMetricsF fm(ListingFont(textSize));
    const double gap = textSize * 0.2;
    const double box = textSize; // the figures' digits stand within one text size
    std::vector<double> linePosition(chains.size());
    // The chains of a side in order outwards, each on its own line.
    for (size_t c = 0; c < chains.size(); ++c) {
        const TDimensionChain& chain = chains[c];
        // The number of earlier chains on the same side. Chains arrive innermost first, so rank 0
        // is the line nearest the walls.
        int rank = 0;
        for (size_t d = 0; d < c; ++d)
            rank += chains[d].Side == chain.Side ? 1 : 0;
        const double out = ChainOffset(textSize) + rank * ChainSpacing(textSize);
        // Extensions start at the previous line on this side, or 0.3 text sizes off the walls for
        // the first, so they never cross an inner chain. Example, textSize 10: the first line is
        // 15 px out with extensions from 3 px; the second is 25 px out (15 + 1 * 10... ) — at
        // ChainSpacing 15 it is 30 px out with extensions from 15 px.
        const double previous = rank == 0 ? textSize * 0.3 : out - ChainSpacing(textSize);
        TDimensionLine line;
        line.Chain = c;
        // Maps an along position to its device coordinate, placing 0 on the other axis and keeping
        // only the matching coordinate.
        auto device = [&](double along) {
            return chain.Side == TChainSide::csTop || chain.Side == TChainSide::csBottom
                       ? mapping.Map({along, 0}).x()
                       : mapping.Map({0, along}).y();
        };
        const double first = device(chain.Ticks.front()), last = device(chain.Ticks.back());
        // Extensions and the line both run 1.3 tick half-lengths past the ticks.
        const double overshoot = layout.Tick * 1.3;
        // The line's device position, the same for every tick of the chain.
        double pos = 0;
        for (double t : chain.Ticks) {
            const double d = device(t);
            switch (chain.Side) {
            case TChainSide::csTop:
                pos = bodies.top() - out;
                line.Extensions.emplace_back(d, bodies.top() - previous, d, pos - overshoot);
                line.Ticks.emplace_back(d, pos);
                break;
            case TChainSide::csBottom:
                pos = bodies.bottom() + out;
                line.Extensions.emplace_back(d, bodies.bottom() + previous, d, pos + overshoot);
                line.Ticks.emplace_back(d, pos);
                break;
            case TChainSide::csLeft:
                pos = bodies.left() - out;
                line.Extensions.emplace_back(bodies.left() - previous, d, pos - overshoot, d);
                line.Ticks.emplace_back(pos, d);
                break;
            case TChainSide::csRight:
                pos = bodies.right() + out;
                line.Extensions.emplace_back(bodies.right() + previous, d, pos + overshoot, d);
                line.Ticks.emplace_back(pos, d);
                break;
            }
        }
        const bool level = chain.Side == TChainSide::csTop || chain.Side == TChainSide::csBottom;
        line.Line = level ? QLineF(first - overshoot, pos, last + overshoot, pos)
                          : QLineF(pos, first - overshoot, pos, last + overshoot);
        linePosition[c] = pos;
        layout.Lines.push_back(line);
        // One figure per stretch, written in whole millimetres.
        for (size_t i = 0; i + 1 < chain.Ticks.size(); ++i) {
            TDimensionFigure fig;
            fig.Chain = c;
            fig.Stretch = i;
            fig.Millimetres = chain.Millimetres(i);
            fig.Text = QString::number(fig.Millimetres);
            fig.Turned = !level;
            layout.Figures.push_back(fig);
        }
    }

    // Placing: the overall lengths first, then rooms, then segments, the longer stretches first.
    std::vector<size_t> order(layout.Figures.size());
    // The placement order is kind rank first, then longer stretches. The sort is stable, so equal
    // figures keep their chain order.
    std::iota(order.begin(), order.end(), size_t{0});
    auto rankOf = [&](const TDimensionFigure& f) {
        return chains[f.Chain].Kind == TChainKind::ckOverall ? 0
               : chains[f.Chain].Kind == TChainKind::ckRooms ? 1
                                                             : 2;
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const TDimensionFigure &fa = layout.Figures[a], &fb = layout.Figures[b];
        if (rankOf(fa) != rankOf(fb))
            return rankOf(fa) < rankOf(fb);
        return fa.Millimetres > fb.Millimetres;
    });
    // Boxes already given to figures; a later figure never overlaps any of them.
    std::vector<QRectF> taken;
    for (size_t index : order) {
        TDimensionFigure& fig = layout.Figures[index];
        const TDimensionChain& chain = chains[fig.Chain];
        const TDimensionLine& line = layout.Lines[fig.Chain];
        const double width = fm.horizontalAdvance(fig.Text) + textSize * 0.2;
        const double pos = linePosition[fig.Chain];
        // Along the chain's line: the stretch's ends in device pixels.
        const QPointF p0 = line.Ticks[fig.Stretch], p1 = line.Ticks[fig.Stretch + 1];
        // A turned figure's line is vertical, so its stretch runs in y.
        const double a = fig.Turned ? p0.y() : p0.x(), b = fig.Turned ? p1.y() : p1.x();
        std::vector<double> centres;
        // Centred only when the text fits inside the stretch with a tick to spare.
        if (width <= std::abs(b - a) - layout.Tick)
            centres.push_back((a + b) / 2);
        // Beside the stretch, past its ticks: outside the chain for its first stretch, else after it.
        const double after = std::max(a, b) + layout.Tick + width / 2;
        const double before = std::min(a, b) - layout.Tick - width / 2;
        // A chain's first stretch tries the space before the chain's start first. Later stretches
        // try the space after themselves first, then before.
        if (fig.Stretch == 0) {
            centres.push_back(before);
            centres.push_back(after);
        } else {
            centres.push_back(after);
            centres.push_back(before);
        }
        for (double centre : centres) {
            // Horizontal lines carry their figures above them, vertical ones on their left, turned.
            const QRectF r = fig.Turned ? QRectF(pos - gap - box, centre - width / 2, box, width)
                                        : QRectF(centre - width / 2, pos - gap - box, width, box);
            // The box must lie wholly inside the page. The first candidate that is clear wins; if
            // none is, Shown stays false.
            if (!page.contains(r))
                continue;
            if (std::any_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(r); }))
                continue;
            fig.Box = r;
            fig.Shown = true;
            taken.push_back(r);
            break;
        }
        (void)chain;
    }
    return layout;
}

// Draws lines and extensions at stroke, ticks at twice the stroke, then the shown figures, and
// restores the painter's state afterwards.
void PaintDimensions(QPainter& painter, const TDimensionLayout& layout, double stroke)
{
    painter.save();
    const QColor ink(0x30, 0x30, 0x30);
    painter.setPen(QPen(ink, stroke, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    for (const TDimensionLine& line : layout.Lines) {
        painter.drawLine(line.Line);
        for (const QLineF& e : line.Extensions)
            painter.drawLine(e);
    }
    // The ticks: short 45-degree strokes, heavier than the lines.
    painter.setPen(QPen(ink, stroke * 2, Qt::SolidLine, Qt::FlatCap));
    // Each tick runs Tick to either side of its point along a diagonal, from lower left to upper
    // right on the device, whose y points down.
    const double k = layout.Tick / std::sqrt(2.0);
    for (const TDimensionLine& line : layout.Lines)
        for (const QPointF& t : line.Ticks)
            painter.drawLine(QPointF(t.x() - k, t.y() + k), QPointF(t.x() + k, t.y() - k));
    painter.setPen(ink);
    painter.setFont(ListingFont(layout.TextSize));
    for (const TDimensionFigure& fig : layout.Figures) {
        if (!fig.Shown)
            continue;
        if (!fig.Turned) {
            painter.drawText(fig.Box, Qt::AlignCenter | Qt::TextDontClip, fig.Text);
            continue;
        }
        // A turned figure is drawn rotated -90 degrees about its box's centre so it reads upwards;
        // the box's width and height swap in the rotated frame.
        painter.save();
        painter.translate(fig.Box.center());
        painter.rotate(-90);
        painter.drawText(
            QRectF(-fig.Box.height() / 2, -fig.Box.width() / 2, fig.Box.height(), fig.Box.width()),
            Qt::AlignCenter | Qt::TextDontClip, fig.Text);
        painter.restore();
    }
    painter.restore();
}
