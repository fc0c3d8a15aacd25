// SPDX-License-Identifier: Apache-2.0
#include "designer/wallbodies.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <numeric>
#include <optional>
#include <set>

namespace wallbodies {

namespace {

BPolygon PolygonOf(const TPiece& p)
{
    BPolygon poly;
    for (const BPoint& q : p.Quad)
        poly.outer().push_back(q);
    poly.outer().push_back(p.Quad[0]);
    bg::correct(poly);
    return poly;
}

} // namespace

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

// The union of a cell's quarters. Only what lies where the quarters meet can change: a hole no other
// quarter reaches (a room closed inside one quarter) is taken out before the union and put back in
// the polygon that covers it after, so that a cell's work follows its quarters' borders, not the
// rooms inside them (a floor of thousands of rooms unions rings along four seams per cell).
BMulti UnionOfQuarters(std::vector<BMulti> parts)
{
    if (parts.size() < 2)
        return UnionAll(std::move(parts));
    std::vector<std::vector<BBox>> boxes(parts.size());
    for (size_t p = 0; p < parts.size(); ++p)
        for (const BPolygon& polygon : parts[p])
            boxes[p].push_back(bg::return_envelope<BBox>(polygon.outer()));
    const auto reached = [&](size_t own, const BBox& box) {
        for (size_t q = 0; q < parts.size(); ++q)
            if (q != own)
                for (const BBox& b : boxes[q])
                    if (bg::intersects(box, b))
                        return true;
        return false;
    };
    std::vector<std::pair<BRing, BBox>> kept;
    for (size_t p = 0; p < parts.size(); ++p)
        for (BPolygon& polygon : parts[p]) {
            auto& holes = polygon.inners();
            size_t stay = 0;
            for (size_t h = 0; h < holes.size(); ++h) {
                const BBox box = bg::return_envelope<BBox>(holes[h]);
                if (!reached(p, box)) {
                    kept.emplace_back(std::move(holes[h]), box);
                    continue;
                }
                if (stay != h)
                    holes[stay] = std::move(holes[h]);
                ++stay;
            }
            holes.resize(stay);
        }
    BMulti u = UnionAll(std::move(parts));
    if (kept.empty())
        return u;
    std::vector<std::pair<BBox, int>> outlines;
    for (size_t k = 0; k < u.size(); ++k)
        outlines.emplace_back(bg::return_envelope<BBox>(u[k].outer()), static_cast<int>(k));
    const TBoxTree tree(outlines.begin(), outlines.end());
    std::vector<std::pair<BBox, int>> found;
    for (auto& [ring, box] : kept) {
        // The hole's ring lies within the walls around it: inside the polygon that took them in.
        found.clear();
        tree.query(bgi::covers(box), std::back_inserter(found));
        int into = -1;
        for (const auto& f : found)
            if (into < 0 || f.second < into) {
                BPolygon outline;
                outline.outer() = u[f.second].outer();
                if (bg::covered_by(ring.front(), outline))
                    into = f.second;
            }
        if (into >= 0)
            u[into].inners().push_back(std::move(ring));
    }
    return u;
}

struct TUnionTree
{
    const std::vector<TPiece>& Pieces;
    const TUnionCache* Previous;
    TUnionCache* Used;
    TBudget& Budget;

    std::shared_ptr<const BMulti> Union(const std::vector<int>& members, double x0, double y0, double size)
    {
        Budget.Check();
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
        auto result = std::make_shared<const BMulti>(UnionOfQuarters(std::move(parts)));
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
                                     TUnionCache* used, TBudget& budget)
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
        budget.Tick();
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
            budget.Check();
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
                                                         const TUnionCache* previous, TUnionCache* used,
                                                         TBudget& budget)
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
    TUnionTree tree{pieces, previous, used, budget};
    result->Union = *tree.Union(members, x0, y0, size);
    result->OutsideWallArea = OutsideWallAreas(result->Union, pieces, members, previous, used, budget);
    // Pairs whose boxes meet, from an R-tree, in the order of the members.
    std::vector<std::pair<BBox, int>> boxes;
    boxes.reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i)
        boxes.emplace_back(pieces[members[i]].Box, static_cast<int>(i));
    const TBoxTree boxTree(boxes.begin(), boxes.end());
    std::vector<std::pair<BBox, int>> found;
    std::vector<int> near;
    for (size_t i = 0; i < members.size(); ++i) {
        const TPiece& a = pieces[members[i]];
        if (a.Wall < 0)
            continue;
        found.clear();
        boxTree.query(bgi::intersects(a.Box), std::back_inserter(found));
        near.clear();
        for (const auto& f : found)
            if (f.second > static_cast<int>(i))
                near.push_back(f.second);
        std::sort(near.begin(), near.end());
        for (const int j : near) {
            budget.Tick();
            const TPiece& b = pieces[members[j]];
            if (b.Wall < 0)
                continue;
            if (a.Wall == b.Wall && Neighbours(walls, a.Wall, a.Segment, b.Segment))
                continue;
            if (Overlapping(a, b))
                result->Overlaps.emplace_back(static_cast<int>(i), j);
        }
    }
    return result;
}

} // namespace wallbodies
