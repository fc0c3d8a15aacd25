// SPDX-License-Identifier: Apache-2.0
#include "designer/rooms.h"

#include "designer/translatable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <numbers>
#include <numeric>
#include <unordered_map>

#include "designer/planelements.h"
#include "designer/planscale.h"
#include "designer/translatable.h"
#include "designer/wallbodies.h"
#include "diagram/graphcontrol.h"
#include "platform/picture.h"

using namespace wallbodies;

namespace {

// Square metres per square unit.
constexpr double kSquareMetres = (CentimetresPerUnit / 100) * (CentimetresPerUnit / 100);
// Differences below this many square metres are rounding, not a fault.
constexpr double kAreaTolerance = 0.005;
// A hole of the walls' union smaller than this many square units is a seam, not a region.
constexpr double kNoArea = 1e-3;

// --- What the plan holds -----------------------------------------------------------------------------

struct TNameInput
{
    uint32_t ID = 0;
    std::u16string Text;
    BPoint Centre;
    TPlanPointF LabelAt;
};

struct TWindowInput
{
    BBox Box;
    double Length = 0; // the longer side: how much the window counts towards the room's facing
};

} // namespace

struct TPlanReading
{
    std::vector<TWallInput> Walls;
    std::vector<TNameInput> Names;
    std::vector<TWindowInput> Windows;
    std::optional<double> North;
};

namespace {

using TPlanInput = TPlanReading;

bool Same(const BPoint& a, const BPoint& b)
{
    return a.x() == b.x() && a.y() == b.y();
}

// Whether two readings of a plan measure the same (the measurer then keeps its answer: a repaint
// that changed nothing costs a reading of the plan, not a measure).
bool Same(const TPlanInput& a, const TPlanInput& b)
{
    const auto sameWall = [](const TWallInput& x, const TWallInput& y) {
        return x.ID == y.ID && x.Width == y.Width &&
               std::equal(x.Points.begin(), x.Points.end(), y.Points.begin(), y.Points.end(),
                          [](const BPoint& p, const BPoint& q) { return Same(p, q); });
    };
    const auto sameName = [](const TNameInput& x, const TNameInput& y) {
        return x.ID == y.ID && x.Text == y.Text && Same(x.Centre, y.Centre) && x.LabelAt == y.LabelAt;
    };
    const auto sameWindow = [](const TWindowInput& x, const TWindowInput& y) {
        return x.Length == y.Length && Same(x.Box.min_corner(), y.Box.min_corner()) &&
               Same(x.Box.max_corner(), y.Box.max_corner());
    };
    return a.North == b.North &&
           std::equal(a.Walls.begin(), a.Walls.end(), b.Walls.begin(), b.Walls.end(), sameWall) &&
           std::equal(a.Names.begin(), a.Names.end(), b.Names.begin(), b.Names.end(), sameName) &&
           std::equal(a.Windows.begin(), a.Windows.end(), b.Windows.begin(), b.Windows.end(), sameWindow);
}

// Where the north of the compass rose points, clockwise from up, in quarter turns: the picture is
// drawn with north up, "N" above a ring, and the Rotate command turns its pixels a quarter turn at a
// time. The ring fills the picture's short side and sits at its south end, so the end whose circle
// holds the ring's ink is south. A square picture gives no such hint; there the star's north point,
// filled where the others are drawn in outline, has far more ink than the south one.
double CompassNorth(const TBitmap& bitmap)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    if (w < 4 || h < 4)
        return 0;
    std::vector<double> ink(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = static_cast<uint32_t>(bitmap.Pixel(x, y));
            const double lum = ((v & 0xFF) + ((v >> 8) & 0xFF) + ((v >> 16) & 0xFF)) / 3.0;
            ink[static_cast<size_t>(y) * w + x] = lum < 192 ? (255 - lum) / 255 : 0;
        }
    const double rim = std::min(w, h) / 2.0, shift = std::abs(w - h) / 2.0;
    // Ink on the ring of a circle about (cx, cy), or along the axis from it (plus north, minus south).
    const auto score = [&](double cx, double cy, double nx, double ny, bool ring) {
        double sum = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double i = ink[static_cast<size_t>(y) * w + x];
                if (i == 0)
                    continue;
                const double vx = x + 0.5 - cx, vy = y + 0.5 - cy;
                if (ring) {
                    const double r = std::hypot(vx, vy);
                    if (r >= rim * 0.75 && r <= rim)
                        sum += i;
                    continue;
                }
                const double along = vx * nx + vy * ny, across = std::abs(vx * ny - vy * nx);
                if (across <= rim * 0.2 && std::abs(along) >= 2 && std::abs(along) <= rim * 0.8)
                    sum += along > 0 ? i : -i;
            }
        return sum;
    };
    // North up, right, down, left on the screen.
    const double nx[4] = {0, 1, 0, -1}, ny[4] = {-1, 0, 1, 0};
    double best = -1e300, bestDegrees = 0;
    for (int quarter = 0; quarter < 4; ++quarter) {
        const bool alongLong = (nx[quarter] != 0) == (w > h);
        if (w != h && !alongLong)
            continue;
        const double cx = w / 2.0 - nx[quarter] * shift, cy = h / 2.0 - ny[quarter] * shift;
        const double s = w != h ? score(cx, cy, 0, 0, true) : score(cx, cy, nx[quarter], ny[quarter], false);
        if (s > best) {
            best = s;
            bestDegrees = quarter * 90.0;
        }
    }
    return bestDegrees;
}

TPlanInput ReadInput(const TGraphControl& graph)
{
    TPlanInput in;
    const TGraphObjectList& objects = graph.Objects();
    for (int i = 0; i < objects.Count(); ++i) {
        TGraphObject* o = objects.Items(i);
        if (!o->Showing())
            continue;
        if (o->InheritsFrom(&TWallLine::ClassInfo)) {
            const TPoints& points = static_cast<TGraphLink*>(o)->Polyline();
            TWallInput wall;
            wall.ID = o->ID();
            wall.Width = std::max(1, o->Pen().Width());
            for (const TPoint& p : points)
                if (wall.Points.empty() || p.X != wall.Points.back().x() || p.Y != wall.Points.back().y())
                    wall.Points.emplace_back(p.X, p.Y);
            if (wall.Points.size() >= 2)
                in.Walls.push_back(std::move(wall));
        } else if (o->InheritsFrom(&TFPTextBoxNode::ClassInfo)) {
            std::u16string text = o->Text();
            while (!text.empty() && (text.back() == u' ' || text.back() == u'\n' || text.back() == u'\r'))
                text.pop_back();
            while (!text.empty() && (text.front() == u' ' || text.front() == u'\n' || text.front() == u'\r'))
                text.erase(text.begin());
            if (text.empty())
                continue;
            const TRect r = o->BoundsRect();
            const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
            // The caption is written in the middle of the box; the lines under it start below it.
            const double textHeight = std::abs(o->Font().Height());
            in.Names.push_back({o->ID(), text, BPoint(cx, cy), {cx, cy + textHeight / 2 + 2}});
        } else if (o->InheritsFrom(&TFPImageNode::ClassInfo)) {
            const TRect r = o->BoundsRect();
            if (o->Hint().find(u"窗") != std::u16string::npos) {
                in.Windows.push_back({BBox(BPoint(r.Left, r.Top), BPoint(r.Right, r.Bottom)),
                                      static_cast<double>(std::max(r.Right - r.Left, r.Bottom - r.Top))});
            } else if (o->Hint() == u"方向" && !in.North) {
                const auto* node = static_cast<const TGraphNode*>(o);
                const auto* bitmap = dynamic_cast<const TBitmap*>(node->Background().Graphic());
                in.North = bitmap ? CompassNorth(*bitmap) : 0.0;
            }
        }
    }
    return in;
}

// --- Regions -----------------------------------------------------------------------------------------

TPlanRing RingOf(const BRing& ring)
{
    TPlanRing r;
    r.reserve(ring.size());
    for (const BPoint& p : ring)
        r.push_back({p.x(), p.y()});
    if (r.size() > 1 && r.front() == r.back())
        r.pop_back();
    // Points in the middle of a straight side (where a wall met it from the other side) say nothing.
    for (size_t i = 0; r.size() > 3 && i < r.size();) {
        const TPlanPointF& a = r[(i + r.size() - 1) % r.size()];
        const TPlanPointF& b = r[i];
        const TPlanPointF& c = r[(i + 1) % r.size()];
        const double cross = (b.X - a.X) * (c.Y - b.Y) - (b.Y - a.Y) * (c.X - b.X);
        const double dot = (b.X - a.X) * (c.X - b.X) + (b.Y - a.Y) * (c.Y - b.Y);
        if (std::abs(cross) <= 1e-9 * (std::abs(dot) + 1) && dot >= 0)
            r.erase(r.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    return r;
}

struct TRegion
{
    BPolygon Shape;  // the hole of a wall polygon, less the wall polygons standing inside it
    double Area = 0; // square units
    BBox Box;
};

const std::u16string kDirections[8] = {u"北", u"东北", u"东", u"东南", u"南", u"西南", u"西", u"西北"};

std::u16string Quoted(const std::u16string& s)
{
    return u"“" + s + u"”";
}

void SizeOf(const BPolygon& shape, double& width, double& depth)
{
    // Along the longest edge of the outline: the room's longest wall face.
    const BRing& ring = shape.outer();
    double best = -1, angle = 0;
    for (size_t i = 1; i < ring.size(); ++i) {
        const double dx = ring[i].x() - ring[i - 1].x(), dy = ring[i].y() - ring[i - 1].y();
        const double len = std::hypot(dx, dy);
        // Of equal edges, the more level one.
        if (len > best + 1e-6 ||
            (std::abs(len - best) <= 1e-6 && std::abs(dx) > std::abs(std::cos(angle)) * len)) {
            best = len;
            angle = std::atan2(dy, dx);
        }
    }
    const double c = std::cos(angle), s = std::sin(angle);
    double minU = 1e300, maxU = -1e300, minV = 1e300, maxV = -1e300;
    for (const BPoint& p : ring) {
        const double u = p.x() * c + p.y() * s, v = -p.x() * s + p.y() * c;
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
    }
    width = ring.empty() ? 0 : MetresOf(maxU - minU);
    depth = ring.empty() ? 0 : MetresOf(maxV - minV);
}

// The windows by their boxes, so that each room looks only at the windows near it.
TBoxTree WindowTree(const TPlanInput& in)
{
    std::vector<std::pair<BBox, int>> boxes;
    for (size_t i = 0; i < in.Windows.size(); ++i)
        boxes.emplace_back(in.Windows[i].Box, static_cast<int>(i));
    return TBoxTree(boxes.begin(), boxes.end());
}

std::u16string FacingOf(const BPolygon& shape, const TPlanInput& in, const TBoxTree& windows)
{
    if (!in.North)
        return {};
    const BRing& ring = shape.outer();
    double sumX = 0, sumY = 0, bestWeight = 0, bestX = 0, bestY = 0;
    bool any = false;
    // Windows whose box, two units larger, meets the room's; in the plan's order.
    BBox reach = bg::return_envelope<BBox>(ring);
    bg::set<bg::min_corner, 0>(reach, bg::get<bg::min_corner, 0>(reach) - 2);
    bg::set<bg::min_corner, 1>(reach, bg::get<bg::min_corner, 1>(reach) - 2);
    bg::set<bg::max_corner, 0>(reach, bg::get<bg::max_corner, 0>(reach) + 2);
    bg::set<bg::max_corner, 1>(reach, bg::get<bg::max_corner, 1>(reach) + 2);
    std::vector<std::pair<BBox, int>> found;
    windows.query(bgi::intersects(reach), std::back_inserter(found));
    std::vector<int> near;
    for (const auto& f : found)
        near.push_back(f.second);
    std::sort(near.begin(), near.end());
    for (const int w : near) {
        const TWindowInput& window = in.Windows[w];
        BBox near = window.Box;
        bg::set<bg::min_corner, 0>(near, bg::get<bg::min_corner, 0>(near) - 2);
        bg::set<bg::min_corner, 1>(near, bg::get<bg::min_corner, 1>(near) - 2);
        bg::set<bg::max_corner, 0>(near, bg::get<bg::max_corner, 0>(near) + 2);
        bg::set<bg::max_corner, 1>(near, bg::get<bg::max_corner, 1>(near) + 2);
        const BLine outline(ring.begin(), ring.end());
        if (!bg::intersects(near, outline))
            continue;
        BPoint centre;
        bg::centroid(window.Box, centre);
        // The edge of the outline nearest the window's middle; its outward side is where it looks.
        double nearest = 1e300;
        double nx = 0, ny = 0;
        for (size_t i = 1; i < ring.size(); ++i) {
            const bg::model::segment<BPoint> edge(ring[i - 1], ring[i]);
            const double d = bg::distance(centre, edge);
            const double ex = ring[i].x() - ring[i - 1].x(), ey = ring[i].y() - ring[i - 1].y();
            const double len = std::hypot(ex, ey);
            if (len == 0 || d >= nearest)
                continue;
            nearest = d;
            nx = -ey / len;
            ny = ex / len;
            const BPoint probe((ring[i].x() + ring[i - 1].x()) / 2 + nx * 0.5,
                               (ring[i].y() + ring[i - 1].y()) / 2 + ny * 0.5);
            if (bg::within(probe, shape)) {
                nx = -nx;
                ny = -ny;
            }
        }
        any = true;
        sumX += nx * window.Length;
        sumY += ny * window.Length;
        if (window.Length > bestWeight) {
            bestWeight = window.Length;
            bestX = nx;
            bestY = ny;
        }
    }
    if (!any)
        return {};
    // Windows on opposite sides in balance: the largest one decides.
    if (std::hypot(sumX, sumY) < 1e-6) {
        sumX = bestX;
        sumY = bestY;
    }
    const double screen = std::atan2(sumX, -sumY) * 180 / std::numbers::pi;
    double bearing = std::fmod(screen - *in.North, 360.0);
    if (bearing < 0)
        bearing += 360;
    return kDirections[static_cast<int>(std::nearbyint(bearing / 45)) % 8];
}

} // namespace

// --- The measure -------------------------------------------------------------------------------------

struct TRoomMeasurer::TState
{
    const TGraphControl* Graph;
    TAreaOptions Options;
    TComponentCache Cache;
    TUnionCache Unions;
    std::optional<TPlanInput> Read; // what Areas measured
    TPlanAreas Areas;
    TState(const TGraphControl* graph, TAreaOptions options) : Graph(graph), Options(options) {}
};

namespace {

TPlanAreas Measure(const TPlanInput& in, const TAreaOptions& options, TComponentCache* cache,
                   TUnionCache* unions, TBudget& budget)
{
    TPlanAreas out;
    out.NorthDegrees = in.North;
    std::vector<std::pair<int, int>> runs; // walls drawn along each other, made one body
    const std::vector<TPiece> pieces = BuildPieces(in.Walls, options.DoorGapUnits, budget, &runs);

    // Components: pieces whose boxes touch (union-find over an R-tree).
    std::vector<int> parent(pieces.size());
    std::iota(parent.begin(), parent.end(), 0);
    const std::function<int(int)> root = [&](int i) {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    };
    {
        std::vector<std::pair<BBox, int>> boxes;
        boxes.reserve(pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i)
            boxes.emplace_back(pieces[i].Box, static_cast<int>(i));
        const TBoxTree tree(boxes.begin(), boxes.end());
        std::vector<std::pair<BBox, int>> found;
        for (size_t i = 0; i < pieces.size(); ++i) {
            budget.Tick();
            found.clear();
            tree.query(bgi::intersects(pieces[i].Box), std::back_inserter(found));
            for (const auto& f : found) {
                const int a = root(static_cast<int>(i)), b = root(f.second);
                if (a != b)
                    parent[std::max(a, b)] = std::min(a, b);
            }
        }
    }
    std::map<int, std::vector<int>> members;
    for (size_t i = 0; i < pieces.size(); ++i)
        members[root(static_cast<int>(i))].push_back(static_cast<int>(i));

    TComponentCache used;
    TUnionCache usedUnions;
    std::vector<BPolygon> wallPolygons;
    std::vector<double> outsideWalls; // of each wall polygon, in square units
    std::vector<uint32_t> overlapping;
    int overlapCount = 0;
    for (const auto& [a, b] : runs) {
        ++overlapCount;
        overlapping.push_back(in.Walls[a].ID);
        overlapping.push_back(in.Walls[b].ID);
    }
    for (const auto& [first, list] : members) {
        TComponentKey key = KeyOf(pieces, list);
        std::shared_ptr<const TComponentResult> result;
        if (cache) {
            auto it = cache->find(key);
            if (it != cache->end())
                result = it->second;
        }
        if (!result)
            result = MeasureComponent(pieces, list, in.Walls, unions, unions ? &usedUnions : nullptr, budget);
        for (size_t k = 0; k < result->Union.size(); ++k) {
            wallPolygons.push_back(result->Union[k]);
            outsideWalls.push_back(result->OutsideWallArea[k]);
        }
        for (const auto& [a, b] : result->Overlaps) {
            ++overlapCount;
            overlapping.push_back(in.Walls[pieces[list[a]].Wall].ID);
            overlapping.push_back(in.Walls[pieces[list[b]].Wall].ID);
        }
        if (cache)
            used.emplace(std::move(key), result);
    }
    size_t regionCount = 0;
    for (const BPolygon& p : wallPolygons)
        regionCount += p.inners().size();
    // More regions than may be counted (walls close rooms by T-junctions too, which the crossings
    // do not tell): their outlines, names and facings would run on.
    if (regionCount > budget.MaxRegions())
        throw TTooComplex{};
    budget.Check();
    if (cache)
        *cache = std::move(used);
    // Cells of the components measured again stay for the next step of a drag.
    if (unions)
        *unions = std::move(usedUnions);

    // Every hole of a wall polygon is a closed region; wall polygons standing inside a hole (a
    // pillar, a closet built into a room) are taken out of the region that holds them.
    struct THole
    {
        int Polygon;
        int Ring;
        double Area;
        BBox Box;
    };
    std::vector<THole> holes;
    for (size_t p = 0; p < wallPolygons.size(); ++p)
        for (size_t r = 0; r < wallPolygons[p].inners().size(); ++r) {
            const BRing& ring = wallPolygons[p].inners()[r];
            // Where walls cut at their crossing meet, the union may leave a hole of no area.
            const double area = std::abs(bg::area(ring));
            if (area > kNoArea)
                holes.push_back(
                    {static_cast<int>(p), static_cast<int>(r), area, bg::return_envelope<BBox>(ring)});
        }
    std::vector<int> holder(wallPolygons.size(), -1); // the hole a polygon stands in
    {
        std::vector<std::pair<BBox, int>> boxes;
        for (size_t h = 0; h < holes.size(); ++h)
            boxes.emplace_back(holes[h].Box, static_cast<int>(h));
        const TBoxTree tree(boxes.begin(), boxes.end());
        std::vector<std::pair<BBox, int>> found;
        for (size_t p = 0; p < wallPolygons.size(); ++p) {
            const BPoint probe = wallPolygons[p].outer().front();
            found.clear();
            tree.query(bgi::contains(probe), std::back_inserter(found));
            double smallest = 1e300;
            for (const auto& f : found) {
                const THole& h = holes[f.second];
                if (h.Polygon == static_cast<int>(p) || h.Area >= smallest)
                    continue;
                BPolygon inside;
                inside.outer() = wallPolygons[h.Polygon].inners()[h.Ring];
                bg::correct(inside);
                if (bg::within(probe, inside)) {
                    smallest = h.Area;
                    holder[p] = f.second;
                }
            }
        }
    }
    std::vector<TRegion> regions(holes.size());
    for (size_t h = 0; h < holes.size(); ++h) {
        regions[h].Shape.outer() = wallPolygons[holes[h].Polygon].inners()[holes[h].Ring];
        regions[h].Area = holes[h].Area;
        regions[h].Box = holes[h].Box;
    }
    double flatArea = 0, wallArea = 0, innerWallArea = 0;
    for (size_t p = 0; p < wallPolygons.size(); ++p) {
        const bool inFlat = holder[p] >= 0 || !wallPolygons[p].inners().empty();
        if (!inFlat)
            continue;
        wallArea += bg::area(wallPolygons[p]);
        // A polygon standing in a region is inner wall all through.
        innerWallArea += bg::area(wallPolygons[p]) - (holder[p] >= 0 ? 0 : outsideWalls[p]);
        if (holder[p] >= 0) {
            TRegion& r = regions[holder[p]];
            r.Shape.inners().push_back(wallPolygons[p].outer());
            r.Area -= std::abs(bg::area(wallPolygons[p].outer()));
        } else {
            flatArea += std::abs(bg::area(wallPolygons[p].outer()));
        }
    }
    for (TRegion& r : regions)
        bg::correct(r.Shape);

    // Room names: the region holding each name's middle.
    std::vector<std::pair<BBox, int>> regionBoxes;
    for (size_t r = 0; r < regions.size(); ++r)
        regionBoxes.emplace_back(regions[r].Box, static_cast<int>(r));
    const TBoxTree regionTree(regionBoxes.begin(), regionBoxes.end());
    std::vector<int> owner(regions.size(), -1); // the name that made a region a room
    std::vector<std::vector<int>> extraNames(regions.size());
    std::vector<uint32_t> outsideIDs;
    std::u16string outsideNames;
    std::vector<std::pair<BBox, int>> found;
    for (size_t n = 0; n < in.Names.size(); ++n) {
        budget.Tick();
        const TNameInput& name = in.Names[n];
        found.clear();
        regionTree.query(bgi::contains(name.Centre), std::back_inserter(found));
        int region = -1;
        for (const auto& f : found)
            if (bg::within(name.Centre, regions[f.second].Shape) &&
                (region < 0 || regions[f.second].Area < regions[region].Area))
                region = f.second;
        if (region < 0) {
            outsideIDs.push_back(name.ID);
            outsideNames += (outsideNames.empty() ? u"" : u"、") + Quoted(name.Text);
        } else if (owner[region] < 0) {
            owner[region] = static_cast<int>(n);
        } else {
            extraNames[region].push_back(static_cast<int>(n));
        }
    }

    double roomArea = 0, unassignedArea = 0;
    std::vector<std::pair<int, int>> rooms; // name, region
    for (size_t r = 0; r < regions.size(); ++r)
        if (owner[r] >= 0)
            rooms.emplace_back(owner[r], static_cast<int>(r));
        else {
            TPlanRegion region;
            region.Outer = RingOf(regions[r].Shape.outer());
            for (const BRing& hole : regions[r].Shape.inners())
                region.Holes.push_back(RingOf(hole));
            out.UnassignedRegions.push_back(std::move(region));
            unassignedArea += regions[r].Area;
        }
    std::sort(rooms.begin(), rooms.end());
    const TBoxTree windows = WindowTree(in);
    for (const auto& [n, r] : rooms) {
        budget.Tick();
        const TNameInput& name = in.Names[n];
        TRoomInfo room;
        room.Name = name.Text;
        room.NameID = name.ID;
        room.Kind = RoomKindOf(name.Text);
        room.Outline.Outer = RingOf(regions[r].Shape.outer());
        for (const BRing& hole : regions[r].Shape.inners())
            room.Outline.Holes.push_back(RingOf(hole));
        room.Area = regions[r].Area * kSquareMetres;
        SizeOf(regions[r].Shape, room.Width, room.Depth);
        room.LabelAt = name.LabelAt;
        room.Facing = FacingOf(regions[r].Shape, in, windows);
        roomArea += regions[r].Area;
        out.Rooms.push_back(std::move(room));
    }

    out.UsableArea = (roomArea + unassignedArea) * kSquareMetres;
    out.WallArea = wallArea * kSquareMetres;
    out.InnerWallArea = std::max(0.0, innerWallArea) * kSquareMetres;
    out.AreaWithInnerWalls = out.UsableArea + out.InnerWallArea;
    out.UnassignedArea = unassignedArea * kSquareMetres;
    std::vector<std::u16string> names;
    for (const TRoomInfo& room : out.Rooms)
        names.push_back(room.Name);
    out.Counts = LayoutCountsOf(names);
    out.Layout = LayoutSummary(out.Counts);

    // What does not add up is said, never hidden.
    if (out.Rooms.empty())
        out.Problems.push_back(MakeProblem(
            TPlanProblem::TKind::pkNoRooms,
            regions.empty()
                ? DP_TRANSLATE_NOOP("Rooms", "没有找到封闭的房间：墙体没有围成封闭区域，无法计算面积")
                : DP_TRANSLATE_NOOP("Rooms", "没有找到封闭的房间：封闭区域内没有房间名称，无法计算面积"),
            {}));
    if (!outsideIDs.empty())
        out.Problems.push_back(MakeProblem(
            TPlanProblem::TKind::pkNameOutside,
            DP_TRANSLATE_NOOP("Rooms", "房间名称%1不在任何封闭区域内（墙体没有围合，或名称放在了墙外）"),
            {outsideNames}, outsideIDs));
    for (size_t r = 0; r < regions.size(); ++r) {
        if (extraNames[r].empty())
            continue;
        std::u16string others;
        std::vector<uint32_t> ids{in.Names[owner[r]].ID};
        for (int n : extraNames[r]) {
            others += (others.empty() ? u"" : u"、") + Quoted(in.Names[n].Text);
            ids.push_back(in.Names[n].ID);
        }
        out.Problems.push_back(
            MakeProblem(TPlanProblem::TKind::pkTwoNames,
                        DP_TRANSLATE_NOOP("Rooms", "%1和%2在同一个封闭区域内，面积只计入%1"),
                        {Quoted(in.Names[owner[r]].Text), others}, ids));
    }
    if (overlapCount > 0) {
        std::sort(overlapping.begin(), overlapping.end());
        overlapping.erase(std::unique(overlapping.begin(), overlapping.end()), overlapping.end());
        out.Problems.push_back(
            MakeProblem(TPlanProblem::TKind::pkOverlappingWalls,
                        DP_TRANSLATE_NOOP("Rooms", "%1 处墙体互相重叠，重叠部分只计算一次"),
                        {NumberText("%.0f", overlapCount)}, overlapping));
    }
    const double parts = out.UsableArea + out.WallArea, whole = flatArea * kSquareMetres;
    if (std::abs(parts - whole) > kAreaTolerance)
        out.Problems.push_back(MakeProblem(
            TPlanProblem::TKind::pkSumMismatch,
            DP_TRANSLATE_NOOP("Rooms", "面积合计不符：房间、墙体与未命名区域共 %1 m²，整套外轮廓为 %2 m²"),
            {NumberText("%.2f", parts), NumberText("%.2f", whole)}));
    return out;
}

} // namespace

namespace {

// The measure runs while the plan paints: a shape the geometry cannot take, or a plan beyond the
// budget, becomes a problem said in the status bar and the legend, never an exception out of a paint
// nor a paint that does not end. A measure called off (TCalledOff) goes to the caller.
TPlanAreas GuardedMeasure(const TPlanInput& in, const TAreaOptions& options, TComponentCache* cache,
                          TUnionCache* unions, const std::atomic<bool>* cancel = nullptr)
{
    TBudget budget(options.BudgetSeconds, options.MaxRegions, cancel);
    try {
        return Measure(in, options, cache, unions, budget);
    } catch (const TTooComplex&) {
        // The caches stay as they were: a measure commits them only when it is done.
        TPlanAreas out;
        out.NorthDegrees = in.North;
        out.Problems.push_back(MakeProblem(TPlanProblem::TKind::pkTooComplex,
                                           DP_TRANSLATE_NOOP("Rooms", "平面过于复杂，无法计算面积"), {}));
        return out;
    } catch (const std::exception&) {
        if (cache)
            cache->clear();
        if (unions)
            unions->clear();
        TPlanAreas out;
        out.NorthDegrees = in.North;
        out.Problems.push_back(
            MakeProblem(TPlanProblem::TKind::pkSumMismatch,
                        DP_TRANSLATE_NOOP("Rooms", "墙体的形状无法计算面积，请检查交叉或重叠的墙体"), {}));
        return out;
    }
}

} // namespace

TPlanAreas MeasurePlan(const TGraphControl& graph, const TAreaOptions& options)
{
    return GuardedMeasure(ReadInput(graph), options, nullptr, nullptr);
}

std::shared_ptr<const TPlanReading> ReadPlan(const TGraphControl& graph)
{
    return std::make_shared<const TPlanReading>(ReadInput(graph));
}

bool SameReading(const TPlanReading& a, const TPlanReading& b)
{
    return Same(a, b);
}

TPlanAreas MeasureReading(const TPlanReading& reading, const TAreaOptions& options)
{
    return GuardedMeasure(reading, options, nullptr, nullptr);
}

TRoomMeasurer::TRoomMeasurer(const TGraphControl& graph, TAreaOptions options)
    : fState(new TState(&graph, options))
{
}

TRoomMeasurer::TRoomMeasurer(TAreaOptions options) : fState(new TState(nullptr, options)) {}

TRoomMeasurer::~TRoomMeasurer()
{
    delete fState;
}

const TPlanAreas& TRoomMeasurer::Areas()
{
    return *Measure(ReadInput(*fState->Graph));
}

const TPlanAreas* TRoomMeasurer::Measure(const TPlanReading& in, const std::atomic<bool>* cancel)
{
    if (fState->Read && Same(*fState->Read, in))
        return &fState->Areas;
    try {
        fState->Areas = GuardedMeasure(in, fState->Options, &fState->Cache, &fState->Unions, cancel);
    } catch (const TCalledOff&) {
        return nullptr;
    }
    fState->Read = in;
    return &fState->Areas;
}
