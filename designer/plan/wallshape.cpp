// SPDX-License-Identifier: Apache-2.0
#include "designer/plan/wallshape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// FromStart and ToEnd are set by WallShape once the gaps are cut; the corner pass fills a corner
// only where both of its ends are standing.
struct TSegment
{
    int Index = 0;       // in the polyline: from point Index to Index + 1
    TWallPointF A, U, N; // start, unit direction, unit normal (the direction turned a quarter clockwise)
    double Length = 0;
    bool FromStart = true, ToEnd = true; // its first run starts at its start, its last ends at its end
};

using TRuns = std::vector<std::pair<double, double>>;

// For example, on a segment from (0,0) running right, along 10 and across -4 gives (10,-4).
TWallPointF At(const TSegment& s, double along, double across)
{
    return {s.A.X + s.U.X * along + s.N.X * across, s.A.Y + s.U.Y * along + s.N.Y * across};
}

// The subtraction is done in double, so coordinates far apart cannot overflow; zero-length steps
// are dropped, but Index keeps the polyline position that gaps name.
void SegmentsOf(const TPoints& points, std::vector<TSegment>& segments)
{
    segments.clear();
    for (size_t k = 1; k < points.size(); ++k) {
        const double dx = double(points[k].X) - points[k - 1].X, dy = double(points[k].Y) - points[k - 1].Y;
        const double length = std::hypot(dx, dy);
        if (length == 0)
            continue;
        TSegment s;
        s.Index = static_cast<int>(k) - 1;
        s.A = {double(points[k - 1].X), double(points[k - 1].Y)};
        s.U = {dx / length, dy / length};
        s.N = {-s.U.Y, s.U.X};
        s.Length = length;
        segments.push_back(s);
    }
}

bool HasGap(const TSegment& s, const std::vector<TWallGap>& gaps)
{
    return std::any_of(gaps.begin(), gaps.end(), [&](const TWallGap& g) { return g.Segment == s.Index; });
}

// The stretches of the segment left standing between its gaps, in order.
void Runs(const TSegment& s, const std::vector<TWallGap>& gaps, TRuns& runs)
{
    runs.clear();
    if (!HasGap(s, gaps)) {
        runs.emplace_back(0, s.Length);
        return;
    }
    TRuns cuts;
    for (const TWallGap& g : gaps) {
        if (g.Segment != s.Index)
            continue;
        const double from = std::max(0.0, std::min(g.From, g.To)),
                     to = std::min(s.Length, std::max(g.From, g.To));
        if (to > from)
            cuts.emplace_back(from, to);
    }
    std::sort(cuts.begin(), cuts.end());
    double at = 0;
    for (const auto& [from, to] : cuts) {
        if (from > at)
            runs.emplace_back(at, from);
        at = std::max(at, to);
    }
    if (at < s.Length)
        runs.emplace_back(at, s.Length);
}

bool Straight(const TSegment& a, const TSegment& b)
{
    // Unit directions exactly collinear and pointing the same way, which leaves no corner to fill.
    return std::abs(a.U.X * b.U.Y - a.U.Y * b.U.X) < 1e-12 && a.U.X * b.U.X + a.U.Y * b.U.Y > 0;
}

bool Reversed(const TSegment& a, const TSegment& b)
{
    return std::abs(a.U.X * b.U.Y - a.U.Y * b.U.X) < 1e-12 && a.U.X * b.U.X + a.U.Y * b.U.Y < 0;
}

} // namespace

std::vector<TWallPiece> WallShape(const TPoints& points, double width, const std::vector<TWallGap>& gaps)
{
    std::vector<TWallPiece> pieces;
    WallShape(points, width, gaps, pieces);
    return pieces;
}

void WallShape(const TPoints& points, double width, const std::vector<TWallGap>& gaps,
               std::vector<TWallPiece>& pieces)
{
    pieces.clear();
    // Kept between calls: painting a plan asks for every wall's shape.
    thread_local std::vector<TSegment> segments;
    thread_local TRuns runs;
    SegmentsOf(points, segments);
    // The negated test also refuses a NaN width.
    if (segments.empty() || !(width > 0))
        return;
    const double h = width / 2;
    const size_t n = segments.size();
    // A closed wall wraps its neighbours, so segment 0 follows the last one.
    const bool closed = n >= 2 && points.front() == points.back();
    // A segment's end is carried on by half the width where the wall ends there, or turns right back.
    auto carriedAtStart = [&](size_t k) {
        if (k == 0 && !closed)
            return true;
        return Reversed(segments[k == 0 ? n - 1 : k - 1], segments[k]);
    };
    auto carriedAtEnd = [&](size_t k) {
        if (k == n - 1 && !closed)
            return true;
        return Reversed(segments[k], segments[k == n - 1 ? 0 : k + 1]);
    };
    for (size_t k = 0; k < n; ++k) {
        TSegment& s = segments[k];
        Runs(s, gaps, runs);
        // A gap reaching an end, or no runs at all, clears the flag, and the corner there is left
        // unfilled.
        s.FromStart = !runs.empty() && runs.front().first == 0;
        s.ToEnd = !runs.empty() && runs.back().second == s.Length;
        for (const auto& [from, to] : runs) {
            // Extensions apply only at a segment's ends, never at the edges of a gap, so openings
            // are cut flat across the thickness. For width 8 and a lone segment 0..100, the band
            // runs -4..104 along and -4..4 across.
            const double a = from - (from == 0 && carriedAtStart(k) ? h : 0);
            const double b = to + (to == s.Length && carriedAtEnd(k) ? h : 0);
            if (b > a)
                pieces.push_back({At(s, a, -h), At(s, b, -h), At(s, b, h), At(s, a, h)});
        }
    }
    // The corners: the outer side filled up to the mitre (or the bevel of a sharp one); the inner side
    // is covered by the two bands overlapping.
    for (size_t k = closed ? 0 : 1; k < n; ++k) {
        const TSegment &p = segments[k == 0 ? n - 1 : k - 1], &c = segments[k];
        // Reversed must be skipped here: with dot = -1 the mitre would divide by zero.
        if (!p.ToEnd || !c.FromStart || Straight(p, c) || Reversed(p, c))
            continue;
        const double cross = p.U.X * c.U.Y - p.U.Y * c.U.X, dot = p.U.X * c.U.X + p.U.Y * c.U.Y;
        // Side picks the normal on the outside of the turn. Going right and then down (y down),
        // cross is 1 and side is -1. With width 8 at corner (100,0) this gives o1 (100,-4), o2
        // (104,0) and the mitre (104,-4).
        const double side = cross > 0 ? -1 : 1;
        const TWallPointF corner = c.A;
        const TWallPointF o1{corner.X + side * h * p.N.X, corner.Y + side * h * p.N.Y};
        const TWallPointF o2{corner.X + side * h * c.N.X, corner.Y + side * h * c.N.Y};
        // The mitre lies 1 / cos(half the turn) half widths out.
        const double reach = 1 / std::sqrt((1 + dot) / 2);
        if (reach <= kWallMitreLimit) {
            // The length of p.N + c.N is sqrt(2(1 + dot)), so this f puts the tip exactly reach
            // half widths out.
            const double f = side * h / (1 + dot);
            pieces.push_back(
                {corner, o1, {corner.X + f * (p.N.X + c.N.X), corner.Y + f * (p.N.Y + c.N.Y)}, o2});
        } else {
            // The bevel is the triangle of the corner and both outer edge ends, with the tip cut
            // off.
            pieces.push_back({corner, o1, o2});
        }
    }
}

std::vector<std::vector<TWallPointF>> WallRuns(const TPoints& points, const std::vector<TWallGap>& gaps)
{
    std::vector<std::vector<TWallPointF>> lines;
    std::vector<TSegment> segments;
    SegmentsOf(points, segments);
    TRuns runs;
    bool open = false; // the last line goes on into the next segment
    for (const TSegment& s : segments) {
        Runs(s, gaps, runs);
        for (const auto& [from, to] : runs) {
            // A run from 0 that follows a run ending at its segment's end carries on the same
            // line, so an ungapped polyline gives one line. A gap of 20..30 on the first segment
            // of an L gives two lines: 0..20, then 30 on round the bend.
            if (!(open && from == 0))
                lines.push_back({At(s, from, 0)});
            lines.back().push_back(At(s, to, 0));
            open = to == s.Length;
        }
        // A segment that is entirely gap breaks the chain.
        if (runs.empty())
            open = false;
    }
    return lines;
}

TRect WallShapeBounds(const TPoints& points, double width)
{
    if (points.empty())
        return {};
    double left = std::numeric_limits<double>::max(), top = left;
    double right = std::numeric_limits<double>::lowest(), bottom = right;
    auto take = [&](TWallPointF p) {
        left = std::min(left, p.X);
        top = std::min(top, p.Y);
        right = std::max(right, p.X);
        bottom = std::max(bottom, p.Y);
    };
    // The centre points are taken too, so a width that gives no pieces still bounds the line;
    // floor and ceil grow outwards, so -4.2..103.6 becomes -5..104.
    for (const TPoint& p : points)
        take({double(p.X), double(p.Y)});
    for (const TWallPiece& piece : WallShape(points, width))
        for (const TWallPointF& p : piece)
            take(p);
    return {static_cast<int32_t>(std::floor(left)), static_cast<int32_t>(std::floor(top)),
            static_cast<int32_t>(std::ceil(right)), static_cast<int32_t>(std::ceil(bottom))};
}
