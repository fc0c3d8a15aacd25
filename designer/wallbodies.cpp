#include "designer/wallbodies.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <optional>

namespace wallbodies {

namespace {

// Coordinates on a fine binary grid, so that walls drawn to the same point meet exactly.
double Snap(double v)
{
    return std::nearbyint(v * 256) / 256;
}

TPiece MakePiece(BPoint a, BPoint b, double width, double capA, double capB)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length, nx = -uy * width / 2, ny = ux * width / 2;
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

BPolygon PolygonOf(const TPiece& p)
{
    BPolygon poly;
    for (const BPoint& q : p.Quad)
        poly.outer().push_back(q);
    poly.outer().push_back(p.Quad[0]);
    bg::correct(poly);
    return poly;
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

} // namespace

std::vector<TPiece> BuildPieces(const std::vector<TWallInput>& walls, double gap)
{
    std::vector<TPiece> pieces;
    for (int w = 0; w < static_cast<int>(walls.size()); ++w) {
        const TWallInput& wall = walls[w];
        for (size_t k = 1; k < wall.Points.size(); ++k) {
            TPiece p =
                MakePiece(wall.Points[k - 1], wall.Points[k], wall.Width, wall.Width / 2, wall.Width / 2);
            p.Wall = w;
            p.Segment = static_cast<int>(k - 1);
            pieces.push_back(p);
        }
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
    std::vector<std::pair<BBox, int>> found;
    for (size_t i = 0; i < segmentCount; ++i) {
        const TPiece& p = pieces[i];
        const TWallInput& wall = walls[p.Wall];
        const int last = static_cast<int>(wall.Points.size()) - 2;
        const bool closed = bg::equals(wall.Points.front(), wall.Points.back());
        for (int end = 0; end < 2; ++end) {
            if (closed || (end == 0 && p.Segment != 0) || (end == 1 && p.Segment != last))
                continue;
            const BPoint at = end == 0 ? wall.Points[p.Segment] : wall.Points[p.Segment + 1];
            const BPoint from = end == 0 ? wall.Points[p.Segment + 1] : wall.Points[p.Segment];
            found.clear();
            tree.query(bgi::intersects(BBox(BPoint(at.x() - 1, at.y() - 1), BPoint(at.x() + 1, at.y() + 1))),
                       std::back_inserter(found));
            const bool touches = std::any_of(found.begin(), found.end(), [&](const auto& f) {
                return f.second != static_cast<int>(i) && QuadContains(pieces[f.second], at, 0.5);
            });
            if (touches)
                continue;
            const double len = bg::distance(at, from);
            freeEnds.push_back(
                {at, (at.x() - from.x()) / len, (at.y() - from.y()) / len, static_cast<int>(i)});
        }
    }
    for (size_t e = 0; e < freeEnds.size(); ++e) {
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
        // Walls that do not line up: the nearest free end ahead.
        std::optional<size_t> partner;
        double partnerDistance = 0;
        for (size_t o = 0; o < freeEnds.size(); ++o) {
            if (o == e || freeEnds[o].Piece == end.Piece)
                continue;
            const double vx = freeEnds[o].At.x() - end.At.x(), vy = freeEnds[o].At.y() - end.At.y();
            if (std::abs(vx) > reach + 8 || std::abs(vy) > reach + 8)
                continue;
            const double d = std::hypot(vx, vy);
            if (d == 0 || (vx * end.Dx + vy * end.Dy) < d * 0.7)
                continue;
            const double clear = d - (own.Width + pieces[freeEnds[o].Piece].Width) / 2;
            if (clear <= gap && (!partner || d < partnerDistance)) {
                partner = o;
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

// --- Unions ------------------------------------------------------------------------------------------

TComponentKey KeyOf(const std::vector<TPiece>& pieces, const std::vector<int>& members)
{
    TComponentKey key;
    key.Coordinates.reserve(members.size() * 10);
    size_t h = members.size();
    for (int m : members) {
        const TPiece& p = pieces[m];
        for (const BPoint& q : p.Quad) {
            key.Coordinates.push_back(q.x());
            key.Coordinates.push_back(q.y());
        }
        key.Coordinates.push_back(p.Width);
        key.Coordinates.push_back(p.Wall < 0 ? -1 : 1);
    }
    for (double v : key.Coordinates)
        h = h * 1000003u ^ std::hash<double>()(v);
    key.Hash = h;
    return key;
}

namespace {

BMulti UnionAll(std::vector<BMulti> parts)
{
    if (parts.empty())
        return {};
    // Pairwise, as a tournament: each union works on pieces of similar size.
    while (parts.size() > 1) {
        std::vector<BMulti> next;
        next.reserve((parts.size() + 1) / 2);
        for (size_t i = 0; i + 1 < parts.size(); i += 2) {
            BMulti u;
            bg::union_(parts[i], parts[i + 1], u);
            next.push_back(std::move(u));
        }
        if (parts.size() % 2)
            next.push_back(std::move(parts.back()));
        parts = std::move(next);
    }
    return std::move(parts.front());
}

struct TUnionTree
{
    const std::vector<TPiece>& Pieces;
    const TUnionCache* Previous;
    TUnionCache* Used;

    std::shared_ptr<const BMulti> Union(const std::vector<int>& members, double x0, double y0, double size)
    {
        // The cell is part of the key: the same walls unioned by other cells give the same shape
        // only up to rounding, and a measure kept up to date must equal one made from scratch.
        TComponentKey key = KeyOf(Pieces, members);
        for (double v : {x0, y0, size}) {
            key.Coordinates.push_back(v);
            key.Hash = key.Hash * 1000003u ^ std::hash<double>()(v);
        }
        if (Previous) {
            auto it = Previous->find(key);
            if (it != Previous->end()) {
                if (Used)
                    Used->emplace(std::move(key), it->second);
                return it->second;
            }
        }
        std::vector<BMulti> parts;
        if (members.size() <= 8 || size < 16) {
            for (int m : members)
                parts.push_back(BMulti{PolygonOf(Pieces[m])});
        } else {
            const double half = size / 2;
            std::vector<int> quarters[4];
            for (int m : members) {
                const BBox& b = Pieces[m].Box;
                const double cx = (bg::get<bg::min_corner, 0>(b) + bg::get<bg::max_corner, 0>(b)) / 2;
                const double cy = (bg::get<bg::min_corner, 1>(b) + bg::get<bg::max_corner, 1>(b)) / 2;
                quarters[(cx >= x0 + half ? 1 : 0) + (cy >= y0 + half ? 2 : 0)].push_back(m);
            }
            for (int q = 0; q < 4; ++q)
                if (!quarters[q].empty())
                    parts.push_back(*Union(quarters[q], x0 + (q & 1) * half, y0 + (q >> 1) * half, half));
        }
        auto result = std::make_shared<const BMulti>(UnionAll(std::move(parts)));
        if (Used)
            Used->emplace(std::move(key), result);
        return result;
    }
};

// Whether two wall bodies lie along each other (more than a joint's worth of overlap): the union
// counts the shared part once, but the drawing is likely wrong.
bool Overlapping(const TPiece& a, const TPiece& b)
{
    const double limit = 3 * a.Width * b.Width;
    BBox common;
    if (!bg::intersection(a.Box, b.Box, common) || bg::area(common) <= limit)
        return false; // walls along the axes meet in their boxes: most pairs end here
    BMulti shared;
    bg::intersection(PolygonOf(a), PolygonOf(b), shared);
    return bg::area(shared) > limit;
}

// The outside walls of each polygon that closes regions: a piece is one when a point just beyond
// one of its long sides lies outside the polygon's outer ring. Walls meeting them from inside (their
// ends reach into the outside wall) and door bridges within the flat stay inner walls; the parts of
// inner walls inside an outside wall count as outside wall.
std::vector<double> OutsideWallAreas(const BMulti& unioned, const std::vector<TPiece>& pieces,
                                     const std::vector<int>& members, const TUnionCache* previous,
                                     TUnionCache* used)
{
    std::vector<double> areas(unioned.size(), 0.0);
    std::vector<std::vector<int>> outside(unioned.size());
    std::vector<BPolygon> filled(unioned.size());
    std::vector<BBox> boxes(unioned.size());
    // The outer rings' sides: only a piece near one can face the outside.
    std::vector<std::pair<BBox, int>> sides;
    for (size_t k = 0; k < unioned.size(); ++k)
        if (!unioned[k].inners().empty()) {
            filled[k].outer() = unioned[k].outer();
            boxes[k] = bg::return_envelope<BBox>(filled[k]);
            const BRing& ring = filled[k].outer();
            for (size_t i = 1; i < ring.size(); ++i)
                sides.emplace_back(BBox(BPoint(std::min(ring[i - 1].x(), ring[i].x()),
                                               std::min(ring[i - 1].y(), ring[i].y())),
                                        BPoint(std::max(ring[i - 1].x(), ring[i].x()),
                                               std::max(ring[i - 1].y(), ring[i].y()))),
                                   static_cast<int>(k));
        }
    if (sides.empty())
        return areas;
    const TBoxTree sideTree(sides.begin(), sides.end());
    std::vector<std::pair<BBox, int>> found;
    for (int m : members) {
        const TPiece& piece = pieces[m];
        BPoint centre((piece.Quad[0].x() + piece.Quad[2].x()) / 2,
                      (piece.Quad[0].y() + piece.Quad[2].y()) / 2);
        BBox near = piece.Box;
        bg::set<bg::min_corner, 0>(near, bg::get<bg::min_corner, 0>(near) - 1);
        bg::set<bg::min_corner, 1>(near, bg::get<bg::min_corner, 1>(near) - 1);
        bg::set<bg::max_corner, 0>(near, bg::get<bg::max_corner, 0>(near) + 1);
        bg::set<bg::max_corner, 1>(near, bg::get<bg::max_corner, 1>(near) + 1);
        found.clear();
        sideTree.query(bgi::intersects(near), std::back_inserter(found));
        if (found.empty())
            continue;
        for (size_t k = 0; k < unioned.size(); ++k) {
            // The polygon the piece belongs to (the only one, mostly).
            if (filled[k].outer().empty() || (unioned.size() > 1 && (!bg::covered_by(centre, boxes[k]) ||
                                                                     !bg::covered_by(centre, filled[k]))))
                continue;
            bool isOutside = false;
            for (int side = 0; side < 2 && !isOutside; ++side) {
                const BPoint& a = piece.Quad[side * 2];
                const BPoint& b = piece.Quad[side * 2 + 1];
                // Outwards: away from the piece's middle.
                double nx = -(b.y() - a.y()), ny = b.x() - a.x();
                const double len = std::hypot(nx, ny);
                if (len == 0)
                    continue;
                nx /= len;
                ny /= len;
                if (nx * (a.x() - centre.x()) + ny * (a.y() - centre.y()) < 0) {
                    nx = -nx;
                    ny = -ny;
                }
                for (double t : {0.25, 0.5, 0.75}) {
                    const BPoint probe(a.x() + (b.x() - a.x()) * t + nx * 0.5,
                                       a.y() + (b.y() - a.y()) * t + ny * 0.5);
                    if (!bg::covered_by(probe, filled[k])) {
                        isOutside = true;
                        break;
                    }
                }
            }
            if (isOutside)
                outside[k].push_back(m);
            break;
        }
    }
    // The outside walls rarely change while a wall inside is dragged: their union is kept too.
    for (size_t k = 0; k < unioned.size(); ++k) {
        if (outside[k].empty())
            continue;
        TComponentKey key = KeyOf(pieces, outside[k]);
        key.Coordinates.push_back(-1); // apart from the cells of the quadtree
        key.Hash = key.Hash * 1000003u ^ 1u;
        std::shared_ptr<const BMulti> u;
        if (previous)
            if (auto it = previous->find(key); it != previous->end())
                u = it->second;
        if (!u) {
            std::vector<BMulti> parts;
            for (int m : outside[k])
                parts.push_back(BMulti{PolygonOf(pieces[m])});
            u = std::make_shared<const BMulti>(UnionAll(std::move(parts)));
        }
        areas[k] = bg::area(*u);
        if (used)
            used->emplace(std::move(key), u);
    }
    return areas;
}

} // namespace

std::shared_ptr<const TComponentResult> MeasureComponent(const std::vector<TPiece>& pieces,
                                                         const std::vector<int>& members,
                                                         const std::vector<TWallInput>& walls,
                                                         const TUnionCache* previous, TUnionCache* used)
{
    auto result = std::make_shared<TComponentResult>();
    BBox all = pieces[members.front()].Box;
    for (int m : members)
        bg::expand(all, pieces[m].Box);
    const double x0 = std::floor(bg::get<bg::min_corner, 0>(all) / 64) * 64;
    const double y0 = std::floor(bg::get<bg::min_corner, 1>(all) / 64) * 64;
    double size = 64;
    while (x0 + size < bg::get<bg::max_corner, 0>(all) || y0 + size < bg::get<bg::max_corner, 1>(all))
        size *= 2;
    TUnionTree tree{pieces, previous, used};
    result->Union = *tree.Union(members, x0, y0, size);
    result->OutsideWallArea = OutsideWallAreas(result->Union, pieces, members, previous, used);
    for (size_t i = 0; i < members.size(); ++i) {
        const TPiece& a = pieces[members[i]];
        if (a.Wall < 0)
            continue;
        for (size_t j = i + 1; j < members.size(); ++j) {
            const TPiece& b = pieces[members[j]];
            if (b.Wall < 0 || !bg::intersects(a.Box, b.Box))
                continue;
            if (a.Wall == b.Wall) {
                const TWallInput& wall = walls[a.Wall];
                const int last = static_cast<int>(wall.Points.size()) - 2;
                const bool closed = bg::equals(wall.Points.front(), wall.Points.back());
                const int d = std::abs(a.Segment - b.Segment);
                if (d == 1 || (closed && d == last))
                    continue;
            }
            if (Overlapping(a, b))
                result->Overlaps.emplace_back(static_cast<int>(i), static_cast<int>(j));
        }
    }
    return result;
}

} // namespace wallbodies
