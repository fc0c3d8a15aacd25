// SPDX-License-Identifier: Apache-2.0
// The walls of a plan as bodies for the rooms and areas (rooms.cpp): each wall segment widened to its
// pen as a quadrilateral, bridges across door gaps (wallpieces.cpp), and the union of the bodies that
// touch, kept by their content so that a measure kept up to date unions only what changed
// (wallbodies.cpp). Boost.Geometry types; nothing here is for use beyond the measure of rooms.
#pragma once

// Optimised builds see the rescaling policy of Boost.Geometry's overlays as maybe uninitialised: a
// false alarm inside its header, silenced there only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/index/rtree.hpp>
#pragma GCC diagnostic pop

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wallbodies {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;
using BRing = BPolygon::ring_type;
using BMulti = bg::model::multi_polygon<BPolygon>;
using BBox = bg::model::box<BPoint>;
using BLine = bg::model::linestring<BPoint>;

// What one measure may spend: a plan of any shape answers within its time, and one whose walls would
// close more regions than it may count is refused before the unions start. Check() throws
// TTooComplex once the time is up, TCalledOff when the caller no longer wants the answer.
struct TTooComplex
{
};
struct TCalledOff
{
};

class TBudget
{
public:
    TBudget(double seconds, size_t maxRegions, const std::atomic<bool>* cancel = nullptr);
    void Check() const;
    // Check() every few hundred calls, for inner loops.
    void Tick()
    {
        if ((++fTicks & 255) == 0)
            Check();
    }
    size_t MaxRegions() const { return fMaxRegions; }

private:
    std::chrono::steady_clock::time_point fDeadline;
    size_t fMaxRegions;
    const std::atomic<bool>* fCancel;
    unsigned fTicks = 0;
};

// A wall as drawn: its polyline (repeated points dropped, at least two points) and pen width.
struct TWallInput
{
    uint32_t ID = 0;
    std::vector<BPoint> Points;
    double Width = 1;
};

// A wall segment's body (the segment widened to the wall's pen, its ends carried on by half the width
// so that walls meeting at a corner or a T close it), or a bridge across a door gap.
struct TPiece
{
    std::array<BPoint, 4> Quad;
    BBox Box;
    double Width = 1;
    int Wall = -1;    // index into the input's walls; -1 for a bridge
    int Segment = -1; // index of the segment in the wall's polyline
};

struct TComponentResult
{
    BMulti Union;
    std::vector<std::pair<int, int>> Overlaps; // pieces (indices within the component) that overlap
    // For each polygon of Union that closes regions, the area of its outside walls: the pieces whose
    // long side faces the outside of the polygon's outer ring, unioned (0 for the other polygons).
    std::vector<double> OutsideWallArea;
};

struct TComponentKey
{
    std::vector<double> Coordinates; // every piece's quad and width, in piece order
    size_t Hash = 0;
    friend bool operator==(const TComponentKey& a, const TComponentKey& b)
    {
        return a.Hash == b.Hash && a.Coordinates == b.Coordinates;
    }
};

struct TKeyHash
{
    size_t operator()(const TComponentKey& k) const { return k.Hash; }
};

using TComponentCache = std::unordered_map<TComponentKey, std::shared_ptr<const TComponentResult>, TKeyHash>;

// Unions of the pieces in the cells of a quadtree on a fixed power-of-two grid, kept by their
// cell and content: after one wall moved, only the cells on its way to the root are unioned again.
using TUnionCache = std::unordered_map<TComponentKey, std::shared_ptr<const BMulti>, TKeyHash>;

using TBoxTree = bgi::rtree<std::pair<BBox, int>, bgi::quadratic<16>>;

// Whether two segments of one wall follow each other in its polyline (their joint is no overlap).
bool Neighbours(const std::vector<TWallInput>& walls, int wall, int s, int t);

// The key of a group of pieces: their quads, widths and kinds in order, hashed.
TComponentKey KeyOf(const std::vector<TPiece>& pieces, const std::vector<int>& members);

// Segment bodies, then bridges over the door gaps: a free end of a wall (touching no other wall)
// that looks at another wall, or at another free end, at most gap units away is joined to it.
// Segments of one width lying along each other by more than a joint are one body (a wall drawn a
// thousand times costs what one costs); each such pair of walls goes to overlaps. Walls crossing
// each other (or themselves) are cut at their crossings, so that no body reaches across the plan and
// the quadtree's cells stay local. More crossings than the budget's regions throw TTooComplex before
// any union is made.
std::vector<TPiece> BuildPieces(const std::vector<TWallInput>& walls, double gap, TBudget& budget,
                                std::vector<std::pair<int, int>>* overlaps = nullptr);

// The union of the pieces (members: indices into pieces, one connected group) and the pairs of wall
// pieces that lie along each other. Cell unions found in previous are taken from it; every cell
// union used is added to used (either may be null).
std::shared_ptr<const TComponentResult> MeasureComponent(const std::vector<TPiece>& pieces,
                                                         const std::vector<int>& members,
                                                         const std::vector<TWallInput>& walls,
                                                         const TUnionCache* previous, TUnionCache* used,
                                                         TBudget& budget);

} // namespace wallbodies
