// SPDX-License-Identifier: Apache-2.0
#include "designer/plan/wallsnap.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "designer/planelements.h"
#include "diagram/graphcontrol.h"

namespace {

// The one rounding of snapping: to the nearest whole number, halves upwards.
double RoundHalfUp(double v)
{
    return std::floor(v + 0.5);
}

int32_t ToUnit(double v)
{
    return static_cast<int32_t>(RoundHalfUp(v));
}

double Distance(TPoint a, double x, double y)
{
    return std::hypot(x - a.X, y - a.Y);
}

// A direction from the point before, in steps of Step degrees; Turn counts the steps.
struct TRay
{
    TPoint From;
    int Step = 15;
    int Turn = 0;
    double Ux = 1, Uy = 0;
};

// The ray of Step-degree steps nearest to the direction towards pt.
TRay NearestRay(TPoint from, TPoint pt, int step)
{
    TRay r{from, step, 0, 1, 0};
    const double angle = std::atan2(static_cast<double>(pt.Y) - from.Y, static_cast<double>(pt.X) - from.X);
    const double unit = step * std::numbers::pi / 180;
    r.Turn = static_cast<int>(RoundHalfUp(angle / unit));
    r.Turn = ((r.Turn % (360 / step)) + 360 / step) % (360 / step);
    r.Ux = std::cos(r.Turn * unit);
    r.Uy = std::sin(r.Turn * unit);
    // Exact axes, so that level and upright walls come out with whole, equal coordinates.
    const int degrees = r.Turn * step;
    if (degrees % 90 == 0) {
        r.Ux = degrees == 0 ? 1 : degrees == 180 ? -1 : 0;
        r.Uy = degrees == 90 ? 1 : degrees == 270 ? -1 : 0;
    }
    return r;
}

double Along(const TRay& r, TPoint pt)
{
    return (pt.X - r.From.X) * r.Ux + (pt.Y - r.From.Y) * r.Uy;
}

double OffRay(const TRay& r, double x, double y)
{
    return std::abs((x - r.From.X) * r.Uy - (y - r.From.Y) * r.Ux);
}

double OnGrid(double v, int grid)
{
    return grid > 1 ? grid * RoundHalfUp(v / grid) : RoundHalfUp(v);
}

// The point at along on the ray, its length on the grid when grid > 1: level and upright rays move one
// coordinate only, diagonals the same amount on both, other directions the nearest whole point.
TPoint PointOnRay(const TRay& r, double along, int grid)
{
    const int degrees = r.Turn * r.Step;
    if (degrees % 90 == 0) {
        const double a = OnGrid(along, grid);
        return {r.From.X + static_cast<int32_t>(a * r.Ux), r.From.Y + static_cast<int32_t>(a * r.Uy)};
    }
    if (degrees % 45 == 0) {
        const double d = OnGrid(along / std::numbers::sqrt2, grid);
        return {r.From.X + static_cast<int32_t>(r.Ux > 0 ? d : -d),
                r.From.Y + static_cast<int32_t>(r.Uy > 0 ? d : -d)};
    }
    const double a = grid > 1 ? OnGrid(along, grid) : along;
    return {ToUnit(r.From.X + r.Ux * a), ToUnit(r.From.Y + r.Uy * a)};
}

// Where the ray's line crosses segment a-b (ends included), ahead of its start; none when parallel.
std::optional<std::pair<double, double>> Crossing(const TRay& r, TPoint a, TPoint b)
{
    const double ex = b.X - a.X, ey = b.Y - a.Y;
    const double det = r.Ux * ey - r.Uy * ex;
    if (std::abs(det) < 1e-9)
        return std::nullopt;
    const double wx = a.X - r.From.X, wy = a.Y - r.From.Y;
    const double t = (wx * ey - wy * ex) / det;     // along the ray
    const double s = (wx * r.Uy - wy * r.Ux) / det; // along the segment
    if (t <= 0 || s < -1e-9 || s > 1 + 1e-9)
        return std::nullopt;
    // On a level or upright segment the crossing keeps the segment's own coordinate exactly.
    double x = r.From.X + t * r.Ux, y = r.From.Y + t * r.Uy;
    if (ex == 0)
        x = a.X;
    if (ey == 0)
        y = a.Y;
    return std::make_pair(x, y);
}

// The point of segment a-b nearest to pt.
std::pair<double, double> Nearest(TPoint a, TPoint b, TPoint pt)
{
    const double ex = b.X - a.X, ey = b.Y - a.Y, l2 = ex * ex + ey * ey;
    if (l2 == 0)
        return {a.X, a.Y};
    const double s = std::clamp(((pt.X - a.X) * ex + (pt.Y - a.Y) * ey) / l2, 0.0, 1.0);
    double x = a.X + s * ex, y = a.Y + s * ey;
    if (ex == 0)
        x = a.X;
    if (ey == 0)
        y = a.Y;
    return {x, y};
}

struct TFound
{
    double Distance;
    TWallSnap Snap;
};

class TSnapper
{
public:
    TSnapper(TGraphControl& graph, const TWallSnapRequest& request) : fRequest(request)
    {
        fReach = SnapReach(request.Zoom, request.ReachPixels);
        const bool gridOn = request.Keys.Has(TShiftStateItem::ssCtrl) != graph.SnapToGrid();
        fGrid = gridOn && graph.GridSize() > 1 ? graph.GridSize() : 0;
        if (request.Anchor && request.Keys.Has(TShiftStateItem::ssShift))
            fShift = NearestRay(*request.Anchor, request.Pointer, 45);
        // Shift keeps the direction: targets are looked for around the pointer put on it.
        fAround = fShift ? PointOnRay(*fShift, Along(*fShift, request.Pointer), 0) : request.Pointer;
        const int r = static_cast<int>(std::ceil(fReach)) + 8; // pens are at most this thick
        std::vector<TGraphObject*> near;
        graph.FindObjectsIn({fAround.X - r, fAround.Y - r, fAround.X + r, fAround.Y + r}, near);
        for (TGraphObject* o : near)
            if (o->InheritsFrom(&TWallLine::ClassInfo) && o->Showing())
                fWalls.push_back(static_cast<const TWallLine*>(o));
        // By identifier: of two targets at the same distance the same one wins, whatever order the
        // index answers in.
        std::sort(fWalls.begin(), fWalls.end(),
                  [](const TWallLine* a, const TWallLine* b) { return a->ID() < b->ID(); });
    }

    TWallSnap Run()
    {
        if (auto s = PointTarget())
            return *s;
        if (auto s = CentreLine())
            return *s;
        if (auto s = Direction())
            return *s;
        return Grid();
    }

private:
    bool Own(const TWallLine* wall) const { return wall == fRequest.Wall; }

    TWallSnap Made(TPoint pt, TWallSnapKind kind) const
    {
        TWallSnap s;
        s.Point = pt;
        s.Kind = kind;
        if (fRequest.Anchor)
            s.Anchor = *fRequest.Anchor;
        return s;
    }

    // With Shift a target counts only on the 45-degree ray.
    bool OnShiftRay(double x, double y) const
    {
        return !fShift || (OffRay(*fShift, x, y) < 0.5 && Along(*fShift, {ToUnit(x), ToUnit(y)}) > 0);
    }

    std::optional<TWallSnap> PointTarget() const
    {
        std::optional<TFound> best;
        const int moving = fRequest.Index;
        for (const TWallLine* wall : fWalls) {
            const TPoints& points = wall->Polyline();
            const int n = static_cast<int>(points.size());
            for (int k = 0; k < n; ++k) {
                TWallSnapKind kind = TWallSnapKind::wskEnd;
                if (Own(wall)) {
                    // Neither the point itself nor its neighbours; a start to close on needs a room of
                    // three sides at least.
                    if (moving < 0 || std::abs(k - moving) < 2 || n < 4)
                        continue;
                    if ((moving == n - 1 && k == 0) || (moving == 0 && k == n - 1))
                        kind = TWallSnapKind::wskClose;
                }
                const TPoint p = points[k];
                const double d = Distance(fAround, p.X, p.Y);
                if (d > fReach || !OnShiftRay(p.X, p.Y) || (best && d >= best->Distance))
                    continue;
                best = TFound{d, Made(p, kind)};
                best->Snap.Guided = fShift.has_value();
            }
        }
        if (!best)
            best = Middle();
        if (!best)
            return std::nullopt;
        return best->Snap;
    }

    // The middle of a segment within reach. A dragged end takes it only on the direction it is drawn
    // in (Shift's, or the 15-degree step the pointer is near), never turning a level wall.
    std::optional<TFound> Middle() const
    {
        const std::optional<TRay> ray = StepRay();
        std::optional<TFound> best;
        ForEachSegment([&](TPoint a, TPoint b) {
            const double x = (a.X + b.X) / 2.0, y = (a.Y + b.Y) / 2.0;
            const double d = Distance(fAround, x, y);
            if (d > fReach || (best && d >= best->Distance))
                return;
            if (ray && (OffRay(*ray, x, y) >= 0.5 || Along(*ray, {ToUnit(x), ToUnit(y)}) <= 0))
                return;
            best = TFound{d, Made({ToUnit(x), ToUnit(y)}, TWallSnapKind::wskMiddle)};
            best->Snap.Guided = ray.has_value();
            best->Snap.LineA = a;
            best->Snap.LineB = b;
        });
        return best;
    }

    // Shift's direction, or the 15-degree step the pointer is near; none for a free direction.
    std::optional<TRay> StepRay() const
    {
        if (fShift)
            return fShift;
        if (fRequest.Anchor && fRequest.Pointer != *fRequest.Anchor) {
            const TRay step = NearestRay(*fRequest.Anchor, fRequest.Pointer, 15);
            if (OffRay(step, fRequest.Pointer.X, fRequest.Pointer.Y) <= fReach)
                return step;
        }
        return std::nullopt;
    }

    // Each segment of the walls near the pointer, less those of the moving point itself.
    template <class F> void ForEachSegment(F&& f) const
    {
        const int moving = fRequest.Index;
        for (const TWallLine* wall : fWalls) {
            const TPoints& points = wall->Polyline();
            for (int k = 1; k < static_cast<int>(points.size()); ++k) {
                if (Own(wall) && (moving < 0 || k - 1 == moving - 1 || k - 1 == moving))
                    continue;
                if (points[k - 1] != points[k])
                    f(points[k - 1], points[k]);
            }
        }
    }

    std::optional<TWallSnap> CentreLine() const
    {
        // The direction the segment being drawn takes: Shift's, or a 15-degree step near the pointer,
        // else the pointer's own.
        std::optional<TRay> ray = StepRay();
        const bool guided = ray.has_value();
        if (!ray && fRequest.Anchor && fRequest.Pointer != *fRequest.Anchor) {
            const double dx = fRequest.Pointer.X - fRequest.Anchor->X,
                         dy = fRequest.Pointer.Y - fRequest.Anchor->Y, l = std::hypot(dx, dy);
            ray = TRay{*fRequest.Anchor, 1, 0, dx / l, dy / l};
        }
        // Where the grid alone would put the point: along a level or upright wall the point keeps to it.
        const TPoint gridded = Grid().Point;
        std::optional<TFound> best;
        ForEachSegment([&](TPoint a, TPoint b) {
            // A line through the point before would lay the new segment over it.
            if (fRequest.Anchor) {
                const auto [x, y] = Nearest(a, b, *fRequest.Anchor);
                if (Distance(*fRequest.Anchor, x, y) < 0.5)
                    return;
            }
            std::optional<TFound> found;
            if (ray) {
                if (const auto c = Crossing(*ray, a, b)) {
                    const double d = Distance(fAround, c->first, c->second);
                    if (d <= fReach) {
                        found = TFound{
                            d, Made({ToUnit(c->first), ToUnit(c->second)}, TWallSnapKind::wskCentreLine)};
                        found->Snap.Guided = guided && ray->Step > 1;
                    }
                }
            }
            if (!found && !fShift) {
                auto [x, y] = Nearest(a, b, fRequest.Pointer);
                const auto [gx, gy] = Nearest(a, b, gridded);
                if (fGrid && Distance(fRequest.Pointer, gx, gy) <= fReach)
                    x = gx, y = gy;
                const double d = Distance(fRequest.Pointer, x, y);
                if (d <= fReach)
                    found = TFound{d, Made({ToUnit(x), ToUnit(y)}, TWallSnapKind::wskCentreLine)};
            }
            if (found && (!best || found->Distance < best->Distance)) {
                found->Snap.LineA = a;
                found->Snap.LineB = b;
                best = found;
            }
        });
        if (!best)
            return std::nullopt;
        return best->Snap;
    }

    std::optional<TWallSnap> Direction() const
    {
        if (!fRequest.Anchor || fRequest.Pointer == *fRequest.Anchor)
            return std::nullopt;
        const TRay ray = fShift ? *fShift : NearestRay(*fRequest.Anchor, fRequest.Pointer, 15);
        if (!fShift && OffRay(ray, fRequest.Pointer.X, fRequest.Pointer.Y) > fReach)
            return std::nullopt;
        TWallSnap s = Made(PointOnRay(ray, Along(ray, fRequest.Pointer), fGrid), TWallSnapKind::wskAngle);
        s.Guided = true;
        return s;
    }

    TWallSnap Grid() const
    {
        if (!fGrid)
            return Made(fRequest.Pointer, TWallSnapKind::wskNone);
        return Made(SnapToGridFrom(fRequest.Anchor.value_or(TPoint{0, 0}), fRequest.Pointer, fGrid),
                    TWallSnapKind::wskGrid);
    }

    const TWallSnapRequest& fRequest;
    double fReach = 0;
    int fGrid = 0;
    std::optional<TRay> fShift;
    TPoint fAround;
    std::vector<const TWallLine*> fWalls;
};

} // namespace

double SnapReach(int zoom, int pixels)
{
    return pixels * 100.0 / std::max(1, zoom);
}

TPoint SnapToGridFrom(TPoint anchor, TPoint pt, int grid)
{
    if (grid <= 1)
        return pt;
    return {anchor.X + static_cast<int32_t>(OnGrid(pt.X - anchor.X, grid)),
            anchor.Y + static_cast<int32_t>(OnGrid(pt.Y - anchor.Y, grid))};
}

TWallSnap SnapWallPoint(TGraphControl& graph, const TWallSnapRequest& request)
{
    if (request.Keys.Has(TShiftStateItem::ssAlt)) {
        TWallSnap raw;
        raw.Point = request.Pointer;
        if (request.Anchor)
            raw.Anchor = *request.Anchor;
        return raw;
    }
    return TSnapper(graph, request).Run();
}
