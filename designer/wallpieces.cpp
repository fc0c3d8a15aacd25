// SPDX-License-Identifier: Apache-2.0
// The walls of a plan as pieces: segment bodies (walls drawn along each other made one, walls cut
// where they cross), bridges over door gaps, and the budget a measure runs under.
#include "designer/wallbodies.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <numeric>
#include <optional>
#include <set>
#include <unordered_map>

namespace wallbodies {

namespace {

// Coordinates on a fine binary grid, so that walls drawn to the same point meet exactly.
double Snap(double v)
{
    return std::nearbyint(v * 256) / 256;
}

// A body along the direction (ux, uy) from a to b, carried on by capA before a and capB beyond b.
TPiece MakePieceAlong(BPoint a, BPoint b, double ux, double uy, double width, double capA, double capB)
{
    const double nx = -uy * width / 2, ny = ux * width / 2;
    const double ax = a.x() - ux * capA, ay = a.y() - uy * capA, bx = b.x() + ux * capB,
                 by = b.y() + uy * capB;
    TPiece p;
    p.Quad = {BPoint(Snap(ax + nx), Snap(ay + ny)), BPoint(Snap(bx + nx), Snap(by + ny)),
              BPoint(Snap(bx - nx), Snap(by - ny)), BPoint(Snap(ax - nx), Snap(ay - ny))};
    p.Box = BBox(BPoint(std::min({p.Quad[0].x(), p.Quad[1].x(), p.Quad[2].x(), p.Quad[3].x()}),
                        std::min({p.Quad[0].y(), p.Quad[1].y(), p.Quad[2].y(), p.Quad[3].y()})),
                 BPoint(std::max({p.Quad[0].x(), p.Quad[1].x(), p.Quad[2].x(), p.Quad[3].x()}),
                        std::max({p.Quad[0].y(), p.Quad[1].y(), p.Quad[2].y(), p.Quad[3].y()})));
    p.Width = width;
    return p;
}

TPiece MakePiece(BPoint a, BPoint b, double width, double capA, double capB)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double length = std::hypot(dx, dy);
    return MakePieceAlong(a, b, dx / length, dy / length, width, capA, capB);
}

bool QuadContains(const TPiece& p, BPoint pt, double tolerance)
{
    // Convex: inside when on the same side of every edge (either winding).
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const BPoint& a = p.Quad[i];
        const BPoint& b = p.Quad[(i + 1) % 4];
        const double ex = b.x() - a.x(), ey = b.y() - a.y();
        const double len = std::hypot(ex, ey);
        if (len == 0)
            continue;
        const double side = (ex * (pt.y() - a.y()) - ey * (pt.x() - a.x())) / len;
        if (std::abs(side) <= tolerance)
            continue;
        const int s = side > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign) {
            // Outside this edge: only within the tolerance counts.
            return false;
        }
    }
    return true;
}

// Distance along the ray from origin in direction d to where it enters the quad; none when it misses.
std::optional<double> RayEntry(BPoint origin, double dx, double dy, const TPiece& p)
{
    std::optional<double> best;
    for (int i = 0; i < 4; ++i) {
        const BPoint& a = p.Quad[i];
        const BPoint& b = p.Quad[(i + 1) % 4];
        const double ex = b.x() - a.x(), ey = b.y() - a.y();
        const double denom = dx * ey - dy * ex;
        if (std::abs(denom) < 1e-12)
            continue;
        const double wx = a.x() - origin.x(), wy = a.y() - origin.y();
        const double t = (wx * ey - wy * ex) / denom;
        const double u = (wx * dy - wy * dx) / denom;
        if (t >= 0 && u >= -1e-9 && u <= 1 + 1e-9 && (!best || t < *best))
            best = t;
    }
    return best;
}

bool Same(const BPoint& a, const BPoint& b)
{
    return a.x() == b.x() && a.y() == b.y();
}

} // namespace

TBudget::TBudget(double seconds, size_t maxRegions, const std::atomic<bool>* cancel)
    : fDeadline(std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(std::clamp(seconds, 0.0, 1e6)))),
      fMaxRegions(maxRegions), fCancel(cancel)
{
}

void TBudget::Check() const
{
    if (fCancel && fCancel->load(std::memory_order_relaxed))
        throw TCalledOff{};
    if (std::chrono::steady_clock::now() > fDeadline)
        throw TTooComplex{};
}

// Whether two segments of one wall follow each other in its polyline (their joint is no overlap).
bool Neighbours(const std::vector<TWallInput>& walls, int wall, int s, int t)
{
    const TWallInput& w = walls[wall];
    const int last = static_cast<int>(w.Points.size()) - 2;
    const bool closed = bg::equals(w.Points.front(), w.Points.back());
    const int d = std::abs(s - t);
    return d == 1 || (closed && d == last);
}

namespace {

// A segment's centre line as drawn, or a run of segments of one width along one line made one.
struct TLine
{
    BPoint A, B;
    double Width = 1;
    int Wall = -1;            // of its first segment
    int Segment = -1;         // the same
    bool Run = false;         // several segments made one
    std::vector<double> Cuts; // where other lines cross it, as fractions from A to B
};

// The line a segment between whole-numbered points lies on: its reduced direction, pointing right or
// down, and its distance from the origin along the normal, both exact.
struct TLineKey
{
    int64_t Ux = 0, Uy = 0, C = 0;
    double Width = 0;
    friend bool operator==(const TLineKey&, const TLineKey&) = default;
};

struct TLineKeyHash
{
    size_t operator()(const TLineKey& k) const
    {
        size_t h = std::hash<int64_t>()(k.Ux);
        h = h * 1000003u ^ std::hash<int64_t>()(k.Uy);
        h = h * 1000003u ^ std::hash<int64_t>()(k.C);
        return h * 1000003u ^ std::hash<double>()(k.Width);
    }
};

bool Whole(double v)
{
    return v == std::floor(v) && std::abs(v) < double(1 << 30);
}

std::optional<TLineKey> LineKeyOf(const BPoint& a, const BPoint& b, double width)
{
    if (!Whole(a.x()) || !Whole(a.y()) || !Whole(b.x()) || !Whole(b.y()))
        return std::nullopt;
    int64_t ux = static_cast<int64_t>(b.x() - a.x()), uy = static_cast<int64_t>(b.y() - a.y());
    const int64_t g = std::gcd(ux < 0 ? -ux : ux, uy < 0 ? -uy : uy);
    if (g == 0)
        return std::nullopt;
    ux /= g;
    uy /= g;
    if (ux < 0 || (ux == 0 && uy < 0)) {
        ux = -ux;
        uy = -uy;
    }
    return TLineKey{ux, uy, uy * static_cast<int64_t>(a.x()) - ux * static_cast<int64_t>(a.y()), width};
}

// The segments of the walls, those of one width lying along each other by more than a joint merged
// into one line (raw: for each segment of each wall in order, its line).
std::vector<TLine> MergeLines(const std::vector<TWallInput>& walls, std::vector<int>& raw,
                              std::vector<std::pair<int, int>>* overlaps, TBudget& budget)
{
    struct TRaw
    {
        BPoint A, B;
        double Width;
        int Wall, Segment;
    };
    std::vector<TRaw> segments;
    for (int w = 0; w < static_cast<int>(walls.size()); ++w)
        for (size_t k = 1; k < walls[w].Points.size(); ++k)
            segments.push_back(
                {walls[w].Points[k - 1], walls[w].Points[k], walls[w].Width, w, static_cast<int>(k - 1)});
    std::vector<int> leader(segments.size());
    std::iota(leader.begin(), leader.end(), 0);
    // Of each run, the points at its two ends.
    std::unordered_map<int, std::pair<BPoint, BPoint>> runEnds;
    std::unordered_map<TLineKey, std::vector<int>, TLineKeyHash> byLine;
    std::vector<TLineKey> keys(segments.size());
    for (size_t i = 0; i < segments.size(); ++i)
        if (const auto key = LineKeyOf(segments[i].A, segments[i].B, segments[i].Width)) {
            keys[i] = *key;
            byLine[*key].push_back(static_cast<int>(i));
        }
    for (size_t i = 0; i < segments.size(); ++i) {
        auto it = byLine.find(keys[i]);
        if (it == byLine.end() || it->second.size() < 2 || it->second.front() != static_cast<int>(i))
            continue;
        const TLineKey& key = keys[i];
        const double unit = std::hypot(static_cast<double>(key.Ux), static_cast<double>(key.Uy));
        const auto along = [&](const BPoint& p) {
            return static_cast<int64_t>(p.x()) * key.Ux + static_cast<int64_t>(p.y()) * key.Uy;
        };
        struct TSpan
        {
            int64_t From, To;
            int Index;
            BPoint Start, End;
        };
        std::vector<TSpan> spans;
        for (int m : it->second) {
            budget.Tick();
            const TRaw& r = segments[m];
            const int64_t a = along(r.A), b = along(r.B);
            spans.push_back(a <= b ? TSpan{a, b, m, r.A, r.B} : TSpan{b, a, m, r.B, r.A});
        }
        std::sort(spans.begin(), spans.end(), [](const TSpan& x, const TSpan& y) {
            return x.From != y.From ? x.From < y.From : x.Index < y.Index;
        });
        // Runs: each span joins the run before it when they share more than a joint (the bodies'
        // common part longer than three widths, as two walls meeting end to end never do).
        for (size_t first = 0; first < spans.size();) {
            size_t last = first + 1;
            size_t reach = first; // the span reaching furthest so far
            while (last < spans.size() &&
                   static_cast<double>(std::min(spans[reach].To, spans[last].To) - spans[last].From) / unit >
                       2 * key.Width) {
                const TRaw& a = segments[spans[reach].Index];
                const TRaw& b = segments[spans[last].Index];
                if (overlaps && !(a.Wall == b.Wall && Neighbours(walls, a.Wall, a.Segment, b.Segment)))
                    overlaps->emplace_back(a.Wall, b.Wall);
                if (spans[last].To > spans[reach].To)
                    reach = last;
                ++last;
            }
            if (last - first > 1) {
                int lead = spans[first].Index;
                for (size_t k = first; k < last; ++k)
                    lead = std::min(lead, spans[k].Index);
                for (size_t k = first; k < last; ++k)
                    leader[spans[k].Index] = lead;
                runEnds[lead] = {spans[first].Start, spans[reach].End};
            }
            first = last;
        }
    }
    std::vector<TLine> lines;
    raw.assign(segments.size(), -1);
    for (size_t i = 0; i < segments.size(); ++i) {
        if (leader[i] != static_cast<int>(i)) {
            raw[i] = raw[leader[i]];
            continue;
        }
        const TRaw& r = segments[i];
        TLine line{r.A, r.B, r.Width, r.Wall, r.Segment, false, {}};
        if (auto run = runEnds.find(static_cast<int>(i)); run != runEnds.end()) {
            line.A = run->second.first;
            line.B = run->second.second;
            line.Run = true;
        }
        raw[i] = static_cast<int>(lines.size());
        lines.push_back(std::move(line));
    }
    return lines;
}

// Where the lines cross and touch, through an R-tree of their boxes: the walls of a plan that is
// drawn right touch a few others each and cross few, so that more than the regions the budget
// allows (or four times as many touches as lines and regions) can only be a plan no one can read.
// Where two lines cross, both are marked to be cut there.
void FindCrossings(std::vector<TLine>& lines, TBudget& budget)
{
    std::vector<std::pair<BBox, int>> boxes;
    boxes.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        boxes.emplace_back(
            BBox(BPoint(std::min(lines[i].A.x(), lines[i].B.x()), std::min(lines[i].A.y(), lines[i].B.y())),
                 BPoint(std::max(lines[i].A.x(), lines[i].B.x()), std::max(lines[i].A.y(), lines[i].B.y()))),
            static_cast<int>(i));
    const TBoxTree tree(boxes.begin(), boxes.end());
    const size_t crossingLimit = budget.MaxRegions(), touchLimit = 4 * (lines.size() + budget.MaxRegions());
    size_t crossings = 0, touches = 0;
    std::vector<std::pair<BBox, int>> found;
    for (size_t i = 0; i < lines.size(); ++i) {
        found.clear();
        tree.query(bgi::intersects(boxes[i].first), std::back_inserter(found));
        TLine& a = lines[i];
        const double rx = a.B.x() - a.A.x(), ry = a.B.y() - a.A.y();
        for (const auto& f : found) {
            if (f.second <= static_cast<int>(i))
                continue;
            budget.Tick();
            TLine& b = lines[f.second];
            const double sx = b.B.x() - b.A.x(), sy = b.B.y() - b.A.y();
            const double denom = rx * sy - ry * sx;
            if (denom == 0)
                continue; // parallel: along each other at most, which the bodies' overlaps tell
            const double qx = b.A.x() - a.A.x(), qy = b.A.y() - a.A.y();
            const double t = (qx * sy - qy * sx) / denom, u = (qx * ry - qy * rx) / denom;
            constexpr double kEnd = 1e-9;
            if (t < -kEnd || t > 1 + kEnd || u < -kEnd || u > 1 + kEnd)
                continue;
            if (t > kEnd && t < 1 - kEnd && u > kEnd && u < 1 - kEnd) {
                if (++crossings > crossingLimit)
                    throw TTooComplex{};
                a.Cuts.push_back(t);
                b.Cuts.push_back(u);
            } else if (++touches > touchLimit) {
                throw TTooComplex{};
            }
        }
    }
}

} // namespace

std::vector<TPiece> BuildPieces(const std::vector<TWallInput>& walls, double gap, TBudget& budget,
                                std::vector<std::pair<int, int>>* overlaps)
{
    std::vector<int> raw; // each wall segment's line
    std::vector<TLine> lines = MergeLines(walls, raw, overlaps, budget);
    FindCrossings(lines, budget);

    std::vector<TPiece> pieces;
    std::vector<std::pair<int, int>> piecesOf(lines.size()); // each line's first and last piece
    for (size_t l = 0; l < lines.size(); ++l) {
        TLine& line = lines[l];
        const double w = line.Width;
        piecesOf[l].first = static_cast<int>(pieces.size());
        const double length = bg::distance(line.A, line.B);
        // Cuts closer than the snapping grid to each other or to an end make no piece of their own.
        std::vector<double> cuts;
        std::sort(line.Cuts.begin(), line.Cuts.end());
        for (double c : line.Cuts)
            if (c * length > 1.0 / 256 && (1 - c) * length > 1.0 / 256 &&
                (cuts.empty() || (c - cuts.back()) * length > 1.0 / 256))
                cuts.push_back(c);
        if (cuts.empty()) {
            TPiece p = MakePiece(line.A, line.B, w, w / 2, w / 2);
            p.Wall = line.Wall;
            p.Segment = line.Segment;
            pieces.push_back(p);
        } else {
            const double dx = line.B.x() - line.A.x(), dy = line.B.y() - line.A.y();
            BPoint from = line.A;
            for (size_t k = 0; k <= cuts.size(); ++k) {
                const BPoint to =
                    k < cuts.size() ? BPoint(line.A.x() + dx * cuts[k], line.A.y() + dy * cuts[k]) : line.B;
                TPiece p = MakePieceAlong(from, to, dx / length, dy / length, w, k == 0 ? w / 2 : 0,
                                          k == cuts.size() ? w / 2 : 0);
                p.Wall = line.Wall;
                p.Segment = line.Segment;
                pieces.push_back(p);
                from = to;
            }
        }
        piecesOf[l].second = static_cast<int>(pieces.size()) - 1;
    }
    const size_t segmentCount = pieces.size();
    std::vector<std::pair<BBox, int>> boxes;
    boxes.reserve(segmentCount);
    for (size_t i = 0; i < segmentCount; ++i)
        boxes.emplace_back(pieces[i].Box, static_cast<int>(i));
    const TBoxTree tree(boxes.begin(), boxes.end());

    struct TFreeEnd
    {
        BPoint At;
        double Dx, Dy; // outwards along its segment
        int Piece;
    };
    std::vector<TFreeEnd> freeEnds;
    // Walls drawn many times over end in the same place many times: one bridge each.
    std::set<std::array<double, 5>> seen;
    std::vector<std::pair<BBox, int>> found;
    for (int w = 0, first = 0; w < static_cast<int>(walls.size()); ++w) {
        const TWallInput& wall = walls[w];
        const int segments = static_cast<int>(wall.Points.size()) - 1;
        const bool closed = bg::equals(wall.Points.front(), wall.Points.back());
        for (int end = 0; end < 2 && !closed; ++end) {
            const int segment = end == 0 ? 0 : segments - 1;
            const BPoint at = end == 0 ? wall.Points[0] : wall.Points[segments];
            const BPoint from = end == 0 ? wall.Points[1] : wall.Points[segments - 1];
            const TLine& line = lines[raw[first + segment]];
            const auto [firstPiece, lastPiece] = piecesOf[raw[first + segment]];
            int own = -1;
            if (Same(at, line.A))
                own = firstPiece;
            else if (Same(at, line.B))
                own = lastPiece;
            else
                continue; // inside a run of walls along each other: not free
            budget.Tick();
            found.clear();
            tree.query(bgi::intersects(BBox(BPoint(at.x() - 1, at.y() - 1), BPoint(at.x() + 1, at.y() + 1))),
                       std::back_inserter(found));
            const bool touches = std::any_of(found.begin(), found.end(), [&](const auto& f) {
                return f.second != own && QuadContains(pieces[f.second], at, 0.5);
            });
            if (touches)
                continue;
            const double len = bg::distance(at, from);
            const double dx = (at.x() - from.x()) / len, dy = (at.y() - from.y()) / len;
            if (!seen.insert({at.x(), at.y(), dx, dy, pieces[own].Width}).second)
                continue;
            freeEnds.push_back({at, dx, dy, own});
        }
        first += segments;
    }
    std::vector<std::pair<BBox, int>> endBoxes;
    for (size_t e = 0; e < freeEnds.size(); ++e)
        endBoxes.emplace_back(BBox(freeEnds[e].At, freeEnds[e].At), static_cast<int>(e));
    const TBoxTree endTree(endBoxes.begin(), endBoxes.end());
    std::vector<int> near;
    for (size_t e = 0; e < freeEnds.size(); ++e) {
        budget.Tick();
        const TFreeEnd& end = freeEnds[e];
        const TPiece own = pieces[end.Piece]; // a copy: bridges are added to pieces below
        const double reach = gap + own.Width / 2 + 1;
        const BPoint far(end.At.x() + end.Dx * reach, end.At.y() + end.Dy * reach);
        found.clear();
        tree.query(
            bgi::intersects(BBox(BPoint(std::min(end.At.x(), far.x()), std::min(end.At.y(), far.y())),
                                 BPoint(std::max(end.At.x(), far.x()), std::max(end.At.y(), far.y())))),
            std::back_inserter(found));
        std::optional<double> hit;
        double hitWidth = 1;
        for (const auto& f : found) {
            if (f.second == end.Piece)
                continue;
            const auto t = RayEntry(end.At, end.Dx, end.Dy, pieces[f.second]);
            if (t && (!hit || *t < *hit)) {
                hit = t;
                hitWidth = pieces[f.second].Width;
            }
        }
        if (hit && *hit - own.Width / 2 <= gap) {
            const BPoint to(end.At.x() + end.Dx * *hit, end.At.y() + end.Dy * *hit);
            if (*hit > 0) {
                TPiece bridge = MakePiece(end.At, to, own.Width, 0, std::min(hitWidth, 2.0) / 2);
                pieces.push_back(bridge);
            }
            continue;
        }
        // Walls that do not line up: the nearest free end ahead (of equals, the first).
        found.clear();
        endTree.query(bgi::intersects(BBox(BPoint(end.At.x() - reach - 8, end.At.y() - reach - 8),
                                           BPoint(end.At.x() + reach + 8, end.At.y() + reach + 8))),
                      std::back_inserter(found));
        near.clear();
        for (const auto& f : found)
            near.push_back(f.second);
        std::sort(near.begin(), near.end());
        std::optional<size_t> partner;
        double partnerDistance = 0;
        for (const int o : near) {
            if (o == static_cast<int>(e) || freeEnds[o].Piece == end.Piece)
                continue;
            const double vx = freeEnds[o].At.x() - end.At.x(), vy = freeEnds[o].At.y() - end.At.y();
            if (std::abs(vx) > reach + 8 || std::abs(vy) > reach + 8)
                continue;
            const double d = std::hypot(vx, vy);
            if (d == 0 || (vx * end.Dx + vy * end.Dy) < d * 0.7)
                continue;
            const double clear = d - (own.Width + pieces[freeEnds[o].Piece].Width) / 2;
            if (clear <= gap && (!partner || d < partnerDistance)) {
                partner = static_cast<size_t>(o);
                partnerDistance = d;
            }
        }
        // Each end of such a pair adds the same bridge; the union takes it once. Its ends are flat:
        // a wall's body reaches half its width beyond its end point every way, so the bridge's
        // corners stay inside the walls it joins and never notch the rooms beside them.
        if (partner) {
            const double otherWidth = pieces[freeEnds[*partner].Piece].Width;
            const double w = std::min(own.Width, otherWidth);
            pieces.push_back(MakePiece(end.At, freeEnds[*partner].At, w, 0, 0));
        }
    }
    return pieces;
}

} // namespace wallbodies
