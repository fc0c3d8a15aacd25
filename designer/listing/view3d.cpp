// SPDX-License-Identifier: Apache-2.0
#include "designer/listing/view3d.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <queue>
#include <unordered_map>
#include <unordered_set>

#include "designer/listing/listingdraw.h"
#include "designer/openings.h"
#include "designer/plan/openinggaps.h"
#include "designer/plan/wallshape.h"
#include "designer/planelements.h"
#include "designer/planscale.h"
#include "designer/wallbodies.h"
#include "diagram/graphcontrol.h"
#include "platform/picture.h"
#include "platform/qt/qtcanvas.h"

namespace {

constexpr double kUnitsPerMetre = 100.0 / CentimetresPerUnit;
// Pieces of footprint smaller than this (square units) are slivers of cutting, not geometry.
constexpr double kSliver = 1e-3;
constexpr double kEps = 1e-7;

struct V2
{
    double X = 0, Y = 0;
};
V2 operator+(V2 a, V2 b)
{
    return {a.X + b.X, a.Y + b.Y};
}
V2 operator-(V2 a, V2 b)
{
    return {a.X - b.X, a.Y - b.Y};
}
V2 operator*(V2 a, double k)
{
    return {a.X * k, a.Y * k};
}
double Dot(V2 a, V2 b)
{
    return a.X * b.X + a.Y * b.Y;
}

using TPoly = std::vector<V2>;

// Twice the signed area: positive for the orientation whose outward normals are (dy, -dx).
double Area2(const TPoly& p)
{
    double a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const V2 u = p[i], v = p[(i + 1) % n];
        a += u.X * v.Y - v.X * u.Y;
    }
    return a;
}

// The unit outward normal of edge i of a positively oriented polygon, and its offset (every point of
// a convex polygon has Dot(normal, p) <= offset).
bool EdgeNormal(const TPoly& p, size_t i, V2& normal, double& offset)
{
    const V2 a = p[i], b = p[(i + 1) % p.size()];
    const V2 d = b - a;
    const double len = std::hypot(d.X, d.Y);
    if (len < 1e-9)
        return false;
    normal = {d.Y / len, -d.X / len};
    offset = Dot(normal, a);
    return true;
}

// The part of a convex polygon where Dot(n, p) <= c.
TPoly ClipHalf(const TPoly& poly, V2 n, double c)
{
    TPoly out;
    const size_t count = poly.size();
    out.reserve(count + 1);
    for (size_t i = 0; i < count; ++i) {
        const V2 a = poly[i], b = poly[(i + 1) % count];
        const double da = Dot(n, a) - c, db = Dot(n, b) - c;
        if (da <= kEps)
            out.push_back(a);
        if ((da < -kEps && db > kEps) || (da > kEps && db < -kEps))
            out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}

// Convex polygon a less convex polygon b, as convex pieces that do not overlap.
std::vector<TPoly> Difference(const TPoly& a, const TPoly& b)
{
    std::vector<TPoly> pieces;
    TPoly rest = a;
    for (size_t k = 0; k < b.size() && rest.size() >= 3; ++k) {
        V2 n;
        double c;
        if (!EdgeNormal(b, k, n, c))
            continue;
        TPoly outside = ClipHalf(rest, n * -1.0, -c);
        if (outside.size() >= 3 && Area2(outside) > 2 * kSliver)
            pieces.push_back(std::move(outside));
        rest = ClipHalf(rest, n, c);
    }
    return pieces;
}

// Whether the convex polygons overlap by more than a shared edge.
bool Overlap(const TPoly& a, const TPoly& b)
{
    for (const TPoly* p : {&a, &b}) {
        const TPoly& q = p == &a ? b : a;
        for (size_t i = 0; i < p->size(); ++i) {
            V2 n;
            double c;
            if (!EdgeNormal(*p, i, n, c))
                continue;
            double lowest = 1e300;
            for (const V2& v : q)
                lowest = std::min(lowest, Dot(n, v));
            if (lowest >= c - 1e-6)
                return false;
        }
    }
    return true;
}

// The stretch of segment a-b inside the convex polygon; false when none is.
bool ClipSegment(const TPoly& p, V2& a, V2& b)
{
    double t0 = 0, t1 = 1;
    const V2 d = b - a;
    for (size_t i = 0; i < p.size(); ++i) {
        V2 n;
        double c;
        if (!EdgeNormal(p, i, n, c))
            continue;
        const double num = c - Dot(n, a), den = Dot(n, d);
        if (std::abs(den) < 1e-12) {
            if (num < -1e-9)
                return false;
            continue;
        }
        const double t = num / den;
        if (den > 0)
            t1 = std::min(t1, t);
        else
            t0 = std::max(t0, t);
    }
    if (t1 - t0 < 1e-6)
        return false;
    const V2 start = a;
    a = start + d * t0;
    b = start + d * t1;
    return true;
}

// One horizontal layer of an upright block: solid from Z0 to Z1, or a pane of glass across the
// block along its Pane line.
struct TSlab
{
    double Z0 = 0, Z1 = 0;
    bool Glass = false; // a pane along the block's Pane line
    bool Panes = false; // its sides are glass, its top open (a bay window's)
    TView3DFaceKind SideKind = TView3DFaceKind::fkWallSide;
    TView3DFaceKind TopKind = TView3DFaceKind::fkWallTop;
    QColor Side, Top;
};

struct TBlock
{
    TPoly Foot;               // convex, positively oriented
    std::vector<TSlab> Slabs; // bottom to top
    uint32_t Source = 0;
    V2 PaneA, PaneB; // a window's glass, along the wall's centre line
    bool HasPane = false;
    enum { rWall, rOpening, rFurniture } Rank = rWall; // who keeps a place two blocks share
    int Picture = -1;                                  // furniture: the picture drawn on its top
    QRectF PictureRect;                                // the plan rectangle the picture fills
    bool Cut = false;                                  // part of a footprint: its picture is clipped to it
    // Filled while sorting.
    QRectF ScreenBox;
    double Depth = 0;
};

struct TFloor
{
    TPlanRegion Region;
    QColor Fill;
    uint32_t Source = 0;
};

struct TFaceExtra
{
    int Picture = -1;
    QRectF PictureRect;
    double Z = 0;
    bool Clip = false;
    // Lines drawn over the face: its bottom edge (where a wall stands on the ground, which keeps a
    // light wall apart from a white background), or its whole outline (furniture).
    enum { eNone, eBottom, eOutline } Edges = eNone;
};

struct TBuilt
{
    TView3DScene Scene;
    std::vector<QImage> Pictures;
    std::vector<TFaceExtra> Extras; // one per face
    double TextSize = 12;
};

QColor Shaded(const QColor& base, double light)
{
    return QColor::fromRgbF(float(std::clamp(base.redF() * light, 0.0, 1.0)),
                            float(std::clamp(base.greenF() * light, 0.0, 1.0)),
                            float(std::clamp(base.blueF() * light, 0.0, 1.0)), base.alphaF());
}

QColor FloorColour(TRoomKind kind)
{
    switch (kind) {
    case TRoomKind::rkBedroom:
        return QColor(0xDD, 0xC3, 0x9B); // wood
    case TRoomKind::rkLiving:
        return QColor(0xEA, 0xD9, 0xB8); // light wood
    case TRoomKind::rkKitchen:
        return QColor(0xD3, 0xDC, 0xE0); // tiles
    case TRoomKind::rkBathroom:
        return QColor(0xC6, 0xDB, 0xE5);
    case TRoomKind::rkBalcony:
        return QColor(0xE4, 0xD4, 0xC4);
    case TRoomKind::rkOther:
        break;
    }
    return QColor(0xE6, 0xE2, 0xDA);
}

const QColor kWallColour(0xEE, 0xEA, 0xE3);
const QColor kWallTopColour(0x5C, 0x5C, 0x5C);
const QColor kGlassColour(0x7F, 0xB8, 0xDC, 0x78);
const QColor kFurnitureColour(0xD9, 0xCC, 0xB8);
const QColor kFurnitureTopColour(0xF7, 0xF3, 0xEC);
const QColor kThresholdColour(0xD6, 0xCF, 0xC4);
const QColor kUnassignedColour(0xEE, 0xEE, 0xEE);
// A bay window's seat, and its roof's thickness, in metres.
constexpr double kBaySeatM = 0.45;
constexpr double kBayRoofM = 0.12;

QImage PictureImage(const TGraphNode& node)
{
    const TGraphic* graphic = node.Background().Graphic();
    if (!graphic || graphic->Empty())
        return {};
    int w = graphic->Width(), h = graphic->Height();
    if (w <= 0 || h <= 0)
        return {};
    // Big pictures are drawn smaller: a box top is a few hundred pixels at most.
    const double shrink = std::min(1.0, 512.0 / std::max(w, h));
    w = std::max(1, int(std::lround(w * shrink)));
    h = std::max(1, int(std::lround(h * shrink)));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        TQtCanvas canvas(p, image.size());
        canvas.StretchDraw(TRect(0, 0, w, h), *graphic);
    }
    return image;
}

// The plan rectangle a node's picture fills: its bounds less the background margins (percentages).
QRectF PictureRectOf(const TGraphNode& node)
{
    const TRect r = node.BoundsRect();
    const TRect& m = node.BackgroundMargins();
    const double w = r.Right - r.Left, h = r.Bottom - r.Top;
    const double left = r.Left + w * m.Left / 100.0, top = r.Top + h * m.Top / 100.0;
    const double right = r.Right - w * m.Right / 100.0, bottom = r.Bottom - h * m.Bottom / 100.0;
    return QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
}

TPoly Oriented(TPoly p)
{
    if (Area2(p) < 0)
        std::reverse(p.begin(), p.end());
    return p;
}

// A grid of footprints' boxes for finding the blocks near a place.
class TBlockGrid
{
public:
    explicit TBlockGrid(double cell) : fCell(cell) {}
    void Add(int index, const TPoly& p)
    {
        ForCells(p, [&](int64_t key) { fCells[key].push_back(index); });
    }
    template <class F> void Near(const TPoly& p, F&& f) const
    {
        fSeen.clear();
        ForCells(p, [&](int64_t key) {
            const auto it = fCells.find(key);
            if (it == fCells.end())
                return;
            for (int i : it->second)
                if (fSeen.insert(i).second)
                    f(i);
        });
    }

private:
    template <class F> void ForCells(const TPoly& p, F&& f) const
    {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const V2& v : p) {
            x0 = std::min(x0, v.X), y0 = std::min(y0, v.Y);
            x1 = std::max(x1, v.X), y1 = std::max(y1, v.Y);
        }
        const int64_t cx0 = int64_t(std::floor(x0 / fCell)), cx1 = int64_t(std::floor(x1 / fCell));
        const int64_t cy0 = int64_t(std::floor(y0 / fCell)), cy1 = int64_t(std::floor(y1 / fCell));
        for (int64_t cy = cy0; cy <= cy1; ++cy)
            for (int64_t cx = cx0; cx <= cx1; ++cx)
                f((cy << 32) ^ (cx & 0xFFFFFFFF));
    }
    double fCell;
    std::unordered_map<int64_t, std::vector<int>> fCells;
    mutable std::unordered_set<int> fSeen;
};

// The floor across the gaps left open between wall ends (doorways without a door element), as the
// rooms' measure bridges them: the rooms' floors end at the walls' faces.
void AddOpenGaps(const TGraphObjectList& all, std::vector<TFloor>& floors)
{
    std::vector<wallbodies::TWallInput> walls;
    for (int i = 0; i < all.Count(); ++i) {
        const TGraphObject* o = all.Items(i);
        if (!o->Showing() || !o->InheritsFrom(&TWallLine::ClassInfo))
            continue;
        wallbodies::TWallInput wall;
        wall.ID = o->ID();
        wall.Width = std::max(1, o->Pen().Width());
        for (const TPoint& p : static_cast<const TWallLine*>(o)->Polyline())
            if (wall.Points.empty() || p.X != wall.Points.back().x() || p.Y != wall.Points.back().y())
                wall.Points.emplace_back(p.X, p.Y);
        if (wall.Points.size() >= 2)
            walls.push_back(std::move(wall));
    }
    if (walls.empty())
        return;
    try {
        wallbodies::TBudget budget(TAreaOptions().BudgetSeconds, TAreaOptions().MaxRegions);
        for (const wallbodies::TPiece& piece :
             wallbodies::BuildPieces(walls, TAreaOptions().DoorGapUnits, budget)) {
            if (piece.Wall >= 0)
                continue;
            TPlanRegion region;
            for (const wallbodies::BPoint& p : piece.Quad)
                region.Outer.push_back({p.x(), p.y()});
            floors.push_back({std::move(region), kThresholdColour, 0});
        }
    } catch (const wallbodies::TTooComplex&) {
        // A plan past the measure's budget shows its doorways without a floor.
    }
}

bool IsDoorHint(const std::u16string& hint)
{
    return hint.find(u"门") != std::u16string::npos;
}

// The blocks of the walls (their bodies with the gaps cut), of the openings in them (lintels, sills,
// glass) and of the furniture, in that order of precedence; the floors of the rooms and of the door
// gaps.
void CollectBlocks(TGraphControl& graph, const TPlanAreas& areas, const TView3DOptions& o,
                   std::vector<TBlock>& blocks, std::vector<TFloor>& floors, std::vector<QImage>& pictures)
{
    const double wallTop =
        std::max(0.0, std::min(o.WallHeightM, o.CutHeightM.value_or(o.WallHeightM))) * kUnitsPerMetre;
    auto level = [&](double metres) { return std::clamp(metres * kUnitsPerMetre, 0.0, wallTop); };
    TSlab wall;
    wall.Z1 = wallTop;
    wall.Side = kWallColour;
    wall.Top = kWallTopColour;

    for (const TRoomInfo& room : areas.Rooms)
        floors.push_back({room.Outline, FloorColour(room.Kind), room.NameID});
    for (const TPlanRegion& region : areas.UnassignedRegions)
        floors.push_back({region, kUnassignedColour, 0});

    const TGraphObjectList& all = graph.Objects();
    AddOpenGaps(all, floors);
    std::vector<TWallPiece> pieces;
    if (wallTop > 0)
        for (int i = 0; i < all.Count(); ++i) {
            const TGraphObject* object = all.Items(i);
            if (!object->Showing() || !object->InheritsFrom(&TWallLine::ClassInfo))
                continue;
            const auto* line = static_cast<const TWallLine*>(object);
            if (line->Polyline().size() < 2)
                continue;
            WallShape(line->Polyline(), std::max(1, line->Pen().Width()), WallGapsOf(*line), pieces);
            for (const TWallPiece& piece : pieces) {
                TBlock b;
                for (const TWallPointF& p : piece)
                    b.Foot.push_back({p.X, p.Y});
                b.Foot = Oriented(std::move(b.Foot));
                if (std::abs(Area2(b.Foot)) <= 2 * kSliver)
                    continue;
                b.Slabs = {wall};
                b.Source = object->ID();
                blocks.push_back(std::move(b));
            }
        }

    for (int i = 0; i < all.Count(); ++i) {
        const TGraphObject* object = all.Items(i);
        if (!object->Showing() || !object->InheritsFrom(&TFPImageNode::ClassInfo))
            continue;
        const auto* node = static_cast<const TFPImageNode*>(object);
        if (OpeningKindOf(object) != TOpeningKind::okNone) {
            const TSeatedOpening* seat = SeatedOpeningOf(*node);
            if (!seat)
                continue;
            const V2 a{double(seat->A.X), double(seat->A.Y)}, b{double(seat->B.X), double(seat->B.Y)};
            const double length = std::hypot(b.X - a.X, b.Y - a.Y);
            if (length <= 0 || seat->To <= seat->From)
                continue;
            const V2 u = (b - a) * (1 / length), n{-u.Y, u.X};
            const double h = seat->HalfThickness;
            const V2 from = a + u * seat->From, to = a + u * seat->To;
            TBlock gap;
            gap.Rank = TBlock::rOpening;
            gap.Foot = Oriented({from - n * h, to - n * h, to + n * h, from + n * h});
            gap.Source = object->ID();
            if (IsDoorHint(object->Hint())) {
                // The floor runs on through the door's gap.
                floors.push_back({TPlanRegion{{{gap.Foot[0].X, gap.Foot[0].Y},
                                               {gap.Foot[1].X, gap.Foot[1].Y},
                                               {gap.Foot[2].X, gap.Foot[2].Y},
                                               {gap.Foot[3].X, gap.Foot[3].Y}},
                                              {}},
                                  kThresholdColour, object->ID()});
                if (wallTop <= 0)
                    continue;
                const double head = level(o.DoorHeightM);
                if (head < wallTop)
                    gap.Slabs.push_back({head, wallTop, false, false, TView3DFaceKind::fkWallSide,
                                         TView3DFaceKind::fkWallTop, kWallColour, kWallTopColour});
            } else if (OpeningKindOf(object) == TOpeningKind::okBay) {
                // A bay window (飘窗): a seat standing out of the wall, glass round it, a roof over
                // it; the wall is open above the seat.
                const double seatTop = level(kBaySeatM), head = std::max(seatTop, level(o.WindowHeadM));
                TSlab seat{0,
                           seatTop,
                           false,
                           false,
                           TView3DFaceKind::fkWallSide,
                           TView3DFaceKind::fkWallTop,
                           kWallColour,
                           kWallColour};
                if (seatTop > 0)
                    gap.Slabs.push_back(seat);
                if (head < wallTop)
                    gap.Slabs.push_back({head, wallTop, false, false, TView3DFaceKind::fkWallSide,
                                         TView3DFaceKind::fkWallTop, kWallColour, kWallTopColour});
                const TRect r = node->BoundsRect();
                const V2 centre{(r.Left + r.Right) / 2.0, (r.Top + r.Bottom) / 2.0};
                const double side = Dot(n, centre - a) >= 0 ? 1 : -1;
                double depth = 0;
                for (const V2 corner :
                     {V2{double(r.Left), double(r.Top)}, V2{double(r.Right), double(r.Top)},
                      V2{double(r.Right), double(r.Bottom)}, V2{double(r.Left), double(r.Bottom)}})
                    depth = std::max(depth, side * Dot(n, corner - a));
                if (depth > h + 1) {
                    TBlock bay;
                    bay.Rank = TBlock::rOpening;
                    bay.Source = object->ID();
                    bay.Foot = Oriented({from + n * (side * h), to + n * (side * h), to + n * (side * depth),
                                         from + n * (side * depth)});
                    if (seatTop > 0)
                        bay.Slabs.push_back(seat);
                    if (head > seatTop)
                        bay.Slabs.push_back({seatTop, head, false, true, TView3DFaceKind::fkGlass,
                                             TView3DFaceKind::fkGlass, kGlassColour, kGlassColour});
                    const double roof = level(o.WindowHeadM + kBayRoofM);
                    if (roof > head)
                        bay.Slabs.push_back({head, roof, false, false, TView3DFaceKind::fkWallSide,
                                             TView3DFaceKind::fkWallTop, kWallColour, kWallTopColour});
                    if (!bay.Slabs.empty())
                        blocks.push_back(std::move(bay));
                }
            } else {
                const double sill = level(o.SillHeightM), head = std::max(sill, level(o.WindowHeadM));
                if (sill > 0)
                    gap.Slabs.push_back({0, sill, false, false, TView3DFaceKind::fkWallSide,
                                         TView3DFaceKind::fkWallTop, kWallColour, kWallColour});
                if (head > sill) {
                    gap.Slabs.push_back({sill, head, true, false, TView3DFaceKind::fkGlass,
                                         TView3DFaceKind::fkGlass, kGlassColour, kGlassColour});
                    gap.HasPane = true;
                    gap.PaneA = from;
                    gap.PaneB = to;
                }
                if (head < wallTop)
                    gap.Slabs.push_back({head, wallTop, false, false, TView3DFaceKind::fkWallSide,
                                         TView3DFaceKind::fkWallTop, kWallColour, kWallTopColour});
            }
            if (!gap.Slabs.empty())
                blocks.push_back(std::move(gap));
            continue;
        }
        if (!o.Furniture)
            continue;
        const std::optional<double> height = FurnitureHeightM(object->Hint());
        if (!height)
            continue;
        const TRect r = node->BoundsRect();
        if (r.Right <= r.Left || r.Bottom <= r.Top)
            continue;
        TBlock box;
        box.Rank = TBlock::rFurniture;
        box.Foot = Oriented({{double(r.Left), double(r.Top)},
                             {double(r.Right), double(r.Top)},
                             {double(r.Right), double(r.Bottom)},
                             {double(r.Left), double(r.Bottom)}});
        box.Slabs = {{0, std::max(0.5, *height * kUnitsPerMetre), false, false, TView3DFaceKind::fkFurniture,
                      TView3DFaceKind::fkFurnitureTop, kFurnitureColour, kFurnitureTopColour}};
        box.Source = object->ID();
        QImage picture = PictureImage(*node);
        if (!picture.isNull()) {
            box.Picture = int(pictures.size());
            box.PictureRect = PictureRectOf(*node);
            pictures.push_back(std::move(picture));
        }
        blocks.push_back(std::move(box));
    }
}

// Cuts every footprint by the ones before it, so that no two blocks overlap: where walls meet, the
// first wall keeps the corner; openings come after the walls, furniture last, the taller pieces
// first (a wardrobe standing over the end of a bed keeps its whole box), and furniture pushed into a
// wall loses what is inside it.
std::vector<TBlock> Disjoint(std::vector<TBlock> blocks)
{
    std::stable_sort(blocks.begin(), blocks.end(), [](const TBlock& a, const TBlock& b) {
        if (a.Rank != b.Rank)
            return a.Rank < b.Rank;
        return a.Rank == TBlock::rFurniture && a.Slabs.back().Z1 > b.Slabs.back().Z1;
    });
    std::vector<TBlock> out;
    out.reserve(blocks.size());
    TBlockGrid grid(64);
    std::vector<int> near;
    for (TBlock& block : blocks) {
        std::vector<TPoly> parts{block.Foot};
        near.clear();
        grid.Near(block.Foot, [&](int i) { near.push_back(i); });
        std::sort(near.begin(), near.end());
        bool cut = false;
        for (int i : near) {
            std::vector<TPoly> next;
            for (const TPoly& part : parts) {
                if (!Overlap(part, out[size_t(i)].Foot)) {
                    next.push_back(part);
                    continue;
                }
                cut = true;
                for (TPoly& piece : Difference(part, out[size_t(i)].Foot))
                    next.push_back(std::move(piece));
            }
            parts = std::move(next);
            if (parts.empty())
                break;
        }
        for (TPoly& part : parts) {
            TBlock piece = block;
            piece.Foot = std::move(part);
            piece.Cut = cut || block.Cut;
            if (piece.HasPane && cut)
                piece.HasPane = ClipSegment(piece.Foot, piece.PaneA, piece.PaneB);
            if (!piece.HasPane)
                std::erase_if(piece.Slabs, [](const TSlab& s) { return s.Glass; });
            if (piece.Slabs.empty())
                continue;
            grid.Add(int(out.size()), piece.Foot);
            out.push_back(std::move(piece));
        }
    }
    return out;
}

struct TView
{
    TView3DProjection P;
    V2 Toward; // horizontal, from the flat toward the viewer
    V2 Right;  // horizontal, to the viewer's right
    V2 Light;  // horizontal part of the light, toward it
};

TView MakeView(const TView3DOptions& o)
{
    TView v;
    const double a = o.AngleDeg * std::numbers::pi / 180;
    const double t = std::clamp(o.TiltDeg, 0.0, 80.0) * std::numbers::pi / 180;
    v.P.Cos = std::cos(a);
    v.P.Sin = std::sin(a);
    v.P.CosTilt = std::cos(t);
    v.P.SinTilt = std::sin(t);
    v.Toward = {v.P.Sin, v.P.Cos};
    v.Right = {v.P.Cos, -v.P.Sin};
    // The light comes from the viewer's left and a little from the front, whichever way the flat
    // is turned, so that every view shows its walls in the same light.
    v.Light = v.Toward * 0.55 + v.Right * -0.835;
    return v;
}

// Orders the blocks back to front. Two blocks need an order only where their pictures overlap; their
// footprints are convex and apart, so a line separates them, and the one on the viewer's side of
// it is in front. Such an order exists for any set of convex footprints (they can always be taken
// apart by moving them one by one in one direction), so the sort meets no cycle but from rounding;
// should one come, the farthest block left goes first.
std::vector<int> PaintOrder(const std::vector<TBlock>& blocks, const TView& view)
{
    const size_t n = blocks.size();
    std::vector<std::vector<int>> after(n);
    std::vector<int> pending(n, 0);
    std::vector<int> byLeft(n);
    for (size_t i = 0; i < n; ++i)
        byLeft[i] = int(i);
    std::sort(byLeft.begin(), byLeft.end(), [&](int a, int b) {
        return blocks[size_t(a)].ScreenBox.left() < blocks[size_t(b)].ScreenBox.left();
    });
    auto order = [&](const TBlock& a, const TBlock& b) {
        // +1: a in front of b; -1: behind; 0: no line of sight passes both.
        for (const TBlock* p : {&a, &b}) {
            const TBlock& q = p == &a ? b : a;
            for (size_t e = 0; e < p->Foot.size(); ++e) {
                V2 nrm;
                double c;
                if (!EdgeNormal(p->Foot, e, nrm, c))
                    continue;
                double lowest = 1e300;
                for (const V2& v : q.Foot)
                    lowest = std::min(lowest, Dot(nrm, v));
                if (lowest < c - 1e-6)
                    continue;
                const double toward = Dot(nrm, view.Toward); // from p toward q
                if (std::abs(toward) < 1e-9)
                    continue;
                const int qInFront = toward > 0 ? 1 : -1;
                return p == &a ? -qInFront : qInFront;
            }
        }
        // Overlapping footprints (only from rounding): the nearer middle goes in front.
        return a.Depth > b.Depth ? 1 : a.Depth < b.Depth ? -1 : 0;
    };
    for (size_t k = 0; k < n; ++k) {
        const TBlock& a = blocks[size_t(byLeft[k])];
        for (size_t m = k + 1; m < n; ++m) {
            const TBlock& b = blocks[size_t(byLeft[m])];
            if (b.ScreenBox.left() >= a.ScreenBox.right())
                break;
            if (b.ScreenBox.top() >= a.ScreenBox.bottom() || a.ScreenBox.top() >= b.ScreenBox.bottom())
                continue;
            const int r = order(a, b);
            if (r > 0) {
                after[size_t(byLeft[m])].push_back(byLeft[k]);
                ++pending[size_t(byLeft[k])];
            } else if (r < 0) {
                after[size_t(byLeft[k])].push_back(byLeft[m]);
                ++pending[size_t(byLeft[m])];
            }
        }
    }
    // Kahn's sort, the farthest ready block first, so that the order does not hang on the plan's.
    auto farther = [&](int a, int b) {
        const double da = blocks[size_t(a)].Depth, db = blocks[size_t(b)].Depth;
        return da != db ? da > db : a > b;
    };
    std::priority_queue<int, std::vector<int>, decltype(farther)> ready(farther);
    for (size_t i = 0; i < n; ++i)
        if (pending[i] == 0)
            ready.push(int(i));
    std::vector<int> out;
    out.reserve(n);
    std::vector<bool> done(n, false);
    while (out.size() < n) {
        if (ready.empty()) {
            int pick = -1;
            for (size_t i = 0; i < n; ++i)
                if (!done[i] && (pick < 0 || farther(pick, int(i))))
                    pick = int(i);
            pending[size_t(pick)] = 0;
            ready.push(pick);
        }
        const int i = ready.top();
        ready.pop();
        if (done[size_t(i)])
            continue;
        done[size_t(i)] = true;
        out.push_back(i);
        for (int j : after[size_t(i)])
            if (!done[size_t(j)] && --pending[size_t(j)] == 0)
                ready.push(j);
    }
    return out;
}

// Whether the upright face on edge a-b of block i, from z0 to z1, lies against other blocks that are
// solid there along its whole length (two pieces of one wall, a wall's end inside another wall): it
// never shows. A face only partly against another block (a wall where a partition meets it) shows.
bool Hidden(const std::vector<TBlock>& blocks, const TBlockGrid& grid, size_t i, V2 a, V2 b, V2 normal,
            double z0, double z1)
{
    // The edge just outside the face, and the stretches of it inside solid neighbours.
    const V2 from = a + normal * 0.05, to = b + normal * 0.05;
    std::vector<std::pair<double, double>> covered;
    const V2 d = to - from;
    const double length2 = Dot(d, d);
    if (length2 <= 0)
        return true;
    grid.Near(TPoly{from, to}, [&](int j) {
        if (size_t(j) == i)
            return;
        const TBlock& other = blocks[size_t(j)];
        bool solid = false;
        for (const TSlab& s : other.Slabs)
            solid = solid || (!s.Glass && !s.Panes && s.Z0 <= z0 + 1e-6 && s.Z1 >= z1 - 1e-6);
        V2 p = from, q = to;
        if (!solid || !ClipSegment(other.Foot, p, q))
            return;
        const double t0 = Dot(p - from, d) / length2, t1 = Dot(q - from, d) / length2;
        covered.emplace_back(std::min(t0, t1), std::max(t0, t1));
    });
    std::sort(covered.begin(), covered.end());
    double reach = 0;
    for (const auto& [t0, t1] : covered) {
        if (t0 > reach + 1e-6)
            return false;
        reach = std::max(reach, t1);
    }
    return reach >= 1 - 1e-6;
}

TBuilt Build(TGraphControl& graph, const TPlanAreas& areas, const QRectF& target, const TView3DOptions& o)
{
    TBuilt built;
    std::vector<TBlock> blocks;
    std::vector<TFloor> floors;
    CollectBlocks(graph, areas, o, blocks, floors, built.Pictures);
    blocks = Disjoint(std::move(blocks));

    const TView view = MakeView(o);
    TView3DProjection& P = built.Scene.Projection;
    P = view.P;
    P.Scale = 1;
    P.Offset = {};

    // Fit everything into the target.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    auto grow = [&](const TView3DPoint& p) {
        const QPointF s = P.Map(p);
        x0 = std::min(x0, s.x()), y0 = std::min(y0, s.y());
        x1 = std::max(x1, s.x()), y1 = std::max(y1, s.y());
    };
    for (const TBlock& b : blocks)
        for (const V2& v : b.Foot) {
            grow({v.X, v.Y, b.Slabs.front().Z0});
            grow({v.X, v.Y, b.Slabs.back().Z1});
        }
    for (const TFloor& f : floors)
        for (const TPlanPointF& p : f.Region.Outer)
            grow({p.X, p.Y, 0});
    if (x1 < x0)
        return built;
    const double margin = std::max(0.0, o.Margin) * std::min(target.width(), target.height());
    const QRectF room = target.adjusted(margin, margin, -margin, -margin);
    const double w = std::max(x1 - x0, 1e-6), h = std::max(y1 - y0, 1e-6);
    P.Scale = std::max(1e-9, std::min(room.width() / w, room.height() / h));
    P.Offset = room.center() - QPointF((x0 + x1) / 2, (y0 + y1) / 2) * P.Scale;

    TView3DScene& scene = built.Scene;
    auto face = [&](TView3DFaceKind kind, uint32_t source, std::vector<TView3DPoint> corners, QColor fill,
                    int block, TFaceExtra extra = {}) {
        TView3DFace f;
        f.Kind = kind;
        f.SourceID = source;
        f.Fill = fill;
        f.Block = block;
        for (const TView3DPoint& c : corners)
            f.Screen << P.Map(c);
        f.Corners = std::move(corners);
        scene.Bounds |= f.Screen.boundingRect();
        scene.Faces.push_back(std::move(f));
        built.Extras.push_back(extra);
    };

    // The floors first: nothing lies under them.
    for (const TFloor& f : floors) {
        if (f.Region.Outer.size() < 3)
            continue;
        std::vector<TView3DPoint> corners;
        for (const TPlanPointF& p : f.Region.Outer)
            corners.push_back({p.X, p.Y, 0});
        face(TView3DFaceKind::fkFloor, f.Source, std::move(corners), f.Fill, -1);
        for (const TPlanRing& hole : f.Region.Holes) {
            QPolygonF ring;
            for (const TPlanPointF& p : hole)
                ring << P.Map({p.X, p.Y, 0});
            scene.Faces.back().Holes.push_back(ring);
        }
    }

    for (TBlock& b : blocks) {
        QRectF box;
        double depth = 0;
        for (const V2& v : b.Foot) {
            box |= QRectF(P.Map({v.X, v.Y, b.Slabs.front().Z0}), QSizeF(1e-9, 1e-9));
            box |= QRectF(P.Map({v.X, v.Y, b.Slabs.back().Z1}), QSizeF(1e-9, 1e-9));
            depth += Dot(v, view.Toward);
        }
        b.ScreenBox = box;
        b.Depth = depth / double(b.Foot.size());
    }
    TBlockGrid grid(64);
    for (size_t i = 0; i < blocks.size(); ++i)
        grid.Add(int(i), blocks[i].Foot);

    const bool sides = P.SinTilt > 1e-9;
    for (int index : PaintOrder(blocks, view)) {
        const TBlock& b = blocks[size_t(index)];
        for (const TSlab& s : b.Slabs) {
            if (s.Glass) {
                face(TView3DFaceKind::fkGlass, b.Source,
                     {{b.PaneA.X, b.PaneA.Y, s.Z0},
                      {b.PaneB.X, b.PaneB.Y, s.Z0},
                      {b.PaneB.X, b.PaneB.Y, s.Z1},
                      {b.PaneA.X, b.PaneA.Y, s.Z1}},
                     s.Side, index);
                continue;
            }
            if (sides && s.Panes) {
                for (size_t e = 0; e < b.Foot.size(); ++e) {
                    V2 normal;
                    double c;
                    if (!EdgeNormal(b.Foot, e, normal, c) || Dot(normal, view.Toward) <= 1e-9)
                        continue;
                    const V2 p = b.Foot[e], q = b.Foot[(e + 1) % b.Foot.size()];
                    if (!Hidden(blocks, grid, size_t(index), p, q, normal, s.Z0, s.Z1))
                        face(TView3DFaceKind::fkGlass, b.Source,
                             {{p.X, p.Y, s.Z0}, {q.X, q.Y, s.Z0}, {q.X, q.Y, s.Z1}, {p.X, p.Y, s.Z1}}, s.Side,
                             index);
                }
                continue;
            }
            if (sides)
                for (size_t e = 0; e < b.Foot.size(); ++e) {
                    V2 normal;
                    double c;
                    if (!EdgeNormal(b.Foot, e, normal, c) || Dot(normal, view.Toward) <= 1e-9)
                        continue;
                    const V2 p = b.Foot[e], q = b.Foot[(e + 1) % b.Foot.size()];
                    if (Hidden(blocks, grid, size_t(index), p, q, normal, s.Z0, s.Z1))
                        continue;
                    const double light = 0.66 + 0.34 * Dot(normal, view.Light);
                    TFaceExtra edges;
                    edges.Edges = s.SideKind == TView3DFaceKind::fkFurniture ? TFaceExtra::eOutline
                                  : s.Z0 <= 0                                ? TFaceExtra::eBottom
                                                                             : TFaceExtra::eNone;
                    face(s.SideKind, b.Source,
                         {{p.X, p.Y, s.Z0}, {q.X, q.Y, s.Z0}, {q.X, q.Y, s.Z1}, {p.X, p.Y, s.Z1}},
                         Shaded(s.Side, light), index, edges);
                }
            std::vector<TView3DPoint> top;
            for (const V2& v : b.Foot)
                top.push_back({v.X, v.Y, s.Z1});
            TFaceExtra extra;
            if (s.TopKind == TView3DFaceKind::fkFurnitureTop) {
                if (b.Picture >= 0)
                    extra = {b.Picture, b.PictureRect, s.Z1, b.Cut};
                extra.Edges = TFaceExtra::eOutline;
            }
            face(s.TopKind, b.Source, std::move(top), s.Top, index, extra);
        }
    }

    const double labelHeight =
        std::max(0.0, std::min(o.WallHeightM, o.CutHeightM.value_or(o.WallHeightM))) * kUnitsPerMetre;
    if (o.Labels)
        for (const TRoomInfo& room : areas.Rooms) {
            TView3DLabel label;
            QPointF at(room.LabelAt.X, room.LabelAt.Y);
            if (const TGraphObject* name = graph.FindObjectByID(room.NameID)) {
                const TRect r = name->BoundsRect();
                at = QPointF((r.Left + r.Right) / 2.0, (r.Top + r.Bottom) / 2.0);
            }
            // At the height of the walls' tops: the room is seen through its open top, so a label
            // there stands over the room whatever hides its floor.
            label.At = P.Map({at.x(), at.y(), labelHeight});
            label.Name = QString::fromStdU16String(room.Name);
            if (room.Area > 0)
                label.Area = QString::fromStdU16String(AreaText(room.Area));
            scene.Labels.push_back(label);
        }
    built.TextSize = std::max(MinimumTextSize(), std::min(target.width(), target.height()) / 40.0);
    return built;
}

void FillFace(QPainter& painter, const QPolygonF& polygon, const QColor& colour)
{
    // The pen of the fill's colour closes the hairline seams that anti-aliasing leaves between
    // neighbouring faces.
    painter.setPen(QPen(colour, 0.6));
    painter.setBrush(colour);
    painter.drawPolygon(polygon);
}

void PaintLabels(QPainter& painter, const TBuilt& built)
{
    const double text = built.TextSize;
    const QFont nameFont = ListingFont(text, true), areaFont = ListingFont(text * 0.85);
    const double line = text * 1.35;
    for (const TView3DLabel& label : built.Scene.Labels) {
        QPainterPath path;
        auto add = [&](const QString& s, const QFont& font, double baseline) {
            const double width = QFontMetricsF(font).horizontalAdvance(s);
            path.addText(QPointF(label.At.x() - width / 2, baseline), font, s);
        };
        const double first = label.At.y() - (label.Area.isEmpty() ? 0 : line / 2) + text * 0.35;
        add(label.Name, nameFont, first);
        if (!label.Area.isEmpty())
            add(label.Area, areaFont, first + line);
        // A white halo keeps the text readable on any floor or furniture.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(255, 255, 255, 220), std::max(2.0, text * 0.22), Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x22, 0x22, 0x22));
        painter.drawPath(path);
    }
}

// The furniture's plan picture on its top: the plan rectangle mapped onto the projected top (a
// parallel projection maps a level rectangle affinely), clipped to the top when the box was cut.
void PaintPicture(QPainter& painter, const TBuilt& built, const TView3DFace& f, const TFaceExtra& extra,
                  bool multiply)
{
    const TView3DProjection& P = built.Scene.Projection;
    const QImage& image = built.Pictures[size_t(extra.Picture)];
    const QRectF& r = extra.PictureRect;
    const QPointF origin = P.Map({r.left(), r.top(), extra.Z});
    const QPointF alongX = P.Map({r.right(), r.top(), extra.Z}) - origin;
    const QPointF alongY = P.Map({r.left(), r.bottom(), extra.Z}) - origin;
    const QTransform t(alongX.x() / image.width(), alongX.y() / image.width(), alongY.x() / image.height(),
                       alongY.y() / image.height(), origin.x(), origin.y());
    painter.save();
    if (extra.Clip) {
        QPainterPath clip;
        clip.addPolygon(f.Screen);
        painter.setClipPath(clip, Qt::IntersectClip);
    }
    if (multiply)
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.setTransform(t, true);
    painter.drawImage(QPointF(0, 0), image);
    painter.restore();
}

void Paint(QPainter& painter, const QRectF& target, const TBuilt& built, const TView3DOptions& o)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(target, o.Background);
    painter.setClipRect(target, Qt::IntersectClip);
    const bool multiply = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    for (size_t i = 0; i < built.Scene.Faces.size(); ++i) {
        const TView3DFace& f = built.Scene.Faces[i];
        if (!f.Holes.empty()) {
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            path.addPolygon(f.Screen);
            path.closeSubpath();
            for (const QPolygonF& hole : f.Holes) {
                path.addPolygon(hole);
                path.closeSubpath();
            }
            painter.setPen(QPen(f.Fill, 0.6));
            painter.setBrush(f.Fill);
            painter.drawPath(path);
            continue;
        }
        if (f.Kind == TView3DFaceKind::fkGlass) {
            painter.setPen(QPen(kGlassColour.darker(130), 0.8));
            painter.setBrush(f.Fill);
            painter.drawPolygon(f.Screen);
            continue;
        }
        FillFace(painter, f.Screen, f.Fill);
        const TFaceExtra& extra = built.Extras[i];
        if (extra.Picture >= 0)
            PaintPicture(painter, built, f, extra, multiply);
        if (extra.Edges == TFaceExtra::eBottom && f.Screen.size() >= 2) {
            painter.setPen(QPen(f.Fill.darker(150), 1.0));
            painter.drawLine(f.Screen[0], f.Screen[1]);
        } else if (extra.Edges == TFaceExtra::eOutline) {
            painter.setPen(QPen(f.Fill.darker(140), 0.8));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolygon(f.Screen);
        }
    }
    PaintLabels(painter, built);
    painter.restore();
}

} // namespace

QPointF TView3DProjection::Map(const TView3DPoint& p) const
{
    const double x = p.X * Cos - p.Y * Sin;
    const double y = p.X * Sin + p.Y * Cos;
    return {Offset.x() + x * Scale, Offset.y() + (y * CosTilt - p.Z * SinTilt) * Scale};
}

double TView3DProjection::Depth(const TView3DPoint& p) const
{
    const double y = p.X * Sin + p.Y * Cos;
    return y * SinTilt + p.Z * CosTilt;
}

TView3DScene BuildView3D(TGraphControl& graph, const TPlanAreas& areas, const QRectF& target,
                         const TView3DOptions& options)
{
    return Build(graph, areas, target, options).Scene;
}

void PaintView3D(QPainter& painter, const QRectF& target, TGraphControl& graph, const TPlanAreas& areas,
                 const TView3DOptions& options)
{
    Paint(painter, target, Build(graph, areas, target, options), options);
}

QImage RenderView3D(TGraphControl& graph, const TPlanAreas& areas, QSize size, const TView3DOptions& options)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(options.Background);
    QPainter painter(&image);
    PaintView3D(painter, QRectF(QPointF(0, 0), QSizeF(image.size())), graph, areas, options);
    return image;
}

std::optional<double> FurnitureHeightM(const std::u16string& hint)
{
    // The pictures of the library by their hints, then words that name kinds of furniture in
    // pictures of other names.
    static const std::pair<std::u16string_view, double> kExact[] = {
        {u"单人床", 0.5},      {u"双人床", 0.5},    {u"双人床(有床头柜)", 0.55},
        {u"单人沙发", 0.8},    {u"3人沙发", 0.8},   {u"5人沙发", 0.8},
        {u"方桌", 0.75},       {u"长桌", 0.75},     {u"电视机柜", 0.5},
        {u"衣柜", 2.0},        {u"书桌", 0.75},     {u"餐桌", 0.75},
        {u"马桶", 0.45},       {u"浴缸", 0.55},     {u"煤气灶", 0.85},
        {u"洗衣机", 0.85},     {u"花卉", 0.9},      {u"洗手台(短)", 0.85},
        {u"洗手台(长)", 0.85}, {u"垂直楼梯", 0.04}, {u"旋转楼梯", 0.04},
    };
    static const std::pair<std::u16string_view, double> kWords[] = {
        {u"衣柜", 2.0},  {u"书柜", 2.0}, {u"柜", 0.8},      {u"床", 0.5},    {u"沙发", 0.8},
        {u"桌", 0.75},   {u"椅", 0.9},   {u"灶", 0.85},     {u"台", 0.85},   {u"马桶", 0.45},
        {u"浴缸", 0.55}, {u"冰箱", 1.8}, {u"洗衣机", 0.85}, {u"楼梯", 0.04},
    };
    for (const auto& [name, height] : kExact)
        if (hint == name)
            return height;
    if (OpeningKindOf(hint) != TOpeningKind::okNone || hint == u"方向")
        return std::nullopt;
    for (const auto& [word, height] : kWords)
        if (hint.find(word) != std::u16string::npos)
            return height;
    return std::nullopt;
}
