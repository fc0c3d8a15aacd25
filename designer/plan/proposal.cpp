// SPDX-License-Identifier: Apache-2.0
#include "designer/plan/proposal.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <numeric>

#include "designer/openings.h"
#include "designer/planelements.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphnode.h"
#include "platform/picture.h"

namespace {

struct TVec2
{
    double X = 0, Y = 0;
};

TVec2 Sub(TPlanPointF a, TPlanPointF b)
{
    return {a.X - b.X, a.Y - b.Y};
}

double Length(TVec2 v)
{
    return std::hypot(v.X, v.Y);
}

bool Inside(TPlanPointF p, TPlanPointF lo, TPlanPointF hi)
{
    return p.X >= lo.X && p.X <= hi.X && p.Y >= lo.Y && p.Y <= hi.Y;
}

// Union-find over the walls' ends, which are numbered 2 * wall + end.
struct TSets
{
    std::vector<size_t> Parent;
    explicit TSets(size_t n) : Parent(n) { std::iota(Parent.begin(), Parent.end(), size_t{0}); }
    size_t Find(size_t i)
    {
        while (Parent[i] != i)
            i = Parent[i] = Parent[Parent[i]];
        return i;
    }
    void Join(size_t a, size_t b) { Parent[Find(a)] = Find(b); }
};

// How far apart two wall ends may be and still be one corner: finders place a corner's ends within
// a wall's thickness of each other, but never join ends farther apart than 30 cm.
double JoinReach(double thicknessA, double thicknessB)
{
    return std::clamp(0.75 * std::max(thicknessA, thicknessB), 4.0, 15.0);
}

// Walls within this of level or upright are made exactly so: the finder's jitter of a pixel would
// otherwise leave a level wall a unit off at one end.
constexpr double kAxisDegrees = 1.5;

enum class TAxis { None, Level, Upright };

TAxis AxisOf(TPlanPointF a, TPlanPointF b)
{
    const double deg = std::abs(std::atan2(b.Y - a.Y, b.X - a.X) * 180 / std::numbers::pi);
    if (deg <= kAxisDegrees || deg >= 180 - kAxisDegrees)
        return TAxis::Level;
    if (std::abs(deg - 90) <= kAxisDegrees)
        return TAxis::Upright;
    return TAxis::None;
}

// The point nearest to all the lines (least squares); none when they run nearly parallel.
std::optional<TPlanPointF> MeetingPoint(const std::vector<std::pair<TPlanPointF, TVec2>>& lines)
{
    double a11 = 0, a12 = 0, a22 = 0, b1 = 0, b2 = 0;
    for (const auto& [p, d] : lines) {
        // The projection across the line: I - d d^T.
        const double m11 = 1 - d.X * d.X, m12 = -d.X * d.Y, m22 = 1 - d.Y * d.Y;
        a11 += m11;
        a12 += m12;
        a22 += m22;
        b1 += m11 * p.X + m12 * p.Y;
        b2 += m12 * p.X + m22 * p.Y;
    }
    const double det = a11 * a22 - a12 * a12;
    if (std::abs(det) < 0.1 * lines.size())
        return std::nullopt;
    return TPlanPointF{(a22 * b1 - a12 * b2) / det, (a11 * b2 - a12 * b1) / det};
}

struct TWorkWall
{
    TPlanPointF End[2];
    int Pen = 1;
};

// The walls of the proposal with their ends joined: corners into one point, ends near the middle of
// another wall onto its centre line, near-level and near-upright walls made exact.
std::vector<TWorkWall> JoinedWalls(const std::vector<TProposedWall>& proposed, double angle)
{
    // The work is done in the drawing's own frame, where its walls run level and upright; the
    // answer is turned back at the end. Without a turn the ends land on whole units as they are.
    const bool turned = std::isfinite(angle) && std::abs(angle) > 1e-6;
    const double a = turned ? angle * std::numbers::pi / 180 : 0, cosA = std::cos(a), sinA = std::sin(a);
    const auto toFrame = [&](TPlanPointF p) {
        return TPlanPointF{p.X * cosA + p.Y * sinA, -p.X * sinA + p.Y * cosA};
    };
    const auto fromFrame = [&](TPlanPointF p) {
        return TPlanPointF{p.X * cosA - p.Y * sinA, p.X * sinA + p.Y * cosA};
    };
    std::vector<TWorkWall> walls;
    std::vector<double> thick;
    for (const TProposedWall& w : proposed) {
        if (!std::isfinite(w.A.X) || !std::isfinite(w.A.Y) || !std::isfinite(w.B.X) ||
            !std::isfinite(w.B.Y) || !std::isfinite(w.Thickness) || Length(Sub(w.B, w.A)) < 1)
            continue;
        const int pen = std::clamp(static_cast<int>(std::lround(w.Thickness)), 1, 100);
        walls.push_back({{toFrame(w.A), toFrame(w.B)}, pen});
        thick.push_back(std::max(1.0, w.Thickness));
    }
    const size_t n = walls.size();
    auto end = [&](size_t e) -> TPlanPointF& { return walls[e / 2].End[e % 2]; };
    auto direction = [&](size_t w) {
        const TVec2 v = Sub(walls[w].End[1], walls[w].End[0]);
        const double l = Length(v);
        return TVec2{v.X / l, v.Y / l};
    };

    // Corners: ends near each other become one point, where the walls' lines meet when they do.
    // The ends in order of x, so each is compared with those within reach across only.
    TSets corners(2 * n);
    std::vector<size_t> byX(2 * n);
    std::iota(byX.begin(), byX.end(), size_t{0});
    std::sort(byX.begin(), byX.end(), [&](size_t a, size_t b) { return end(a).X < end(b).X; });
    for (size_t i = 0; i < byX.size(); ++i)
        for (size_t j = i + 1; j < byX.size() && end(byX[j]).X - end(byX[i]).X <= 15; ++j) {
            const size_t a = byX[i], b = byX[j];
            if (a / 2 != b / 2 && Length(Sub(end(a), end(b))) <= JoinReach(thick[a / 2], thick[b / 2]))
                corners.Join(a, b);
        }
    std::map<size_t, std::vector<size_t>> groups;
    for (size_t i = 0; i < 2 * n; ++i)
        groups[corners.Find(i)].push_back(i);
    for (auto& [root, members] : groups) {
        if (members.size() < 2)
            continue;
        TPlanPointF mean;
        std::vector<std::pair<TPlanPointF, TVec2>> lines;
        double reach = 0;
        for (size_t e : members) {
            mean.X += end(e).X / members.size();
            mean.Y += end(e).Y / members.size();
            lines.emplace_back(end(e), direction(e / 2));
            reach = std::max(reach, thick[e / 2]);
        }
        TPlanPointF at = mean;
        if (auto meet = MeetingPoint(lines); meet && Length(Sub(*meet, mean)) <= 2 * JoinReach(reach, reach))
            at = *meet;
        for (size_t e : members)
            end(e) = at;
    }

    // Ends alone near another wall's centre line go onto it (a partition meeting a wall).
    std::vector<std::pair<size_t, size_t>> onto; // (end, wall) of each end put onto a wall
    for (size_t e = 0; e < 2 * n; ++e) {
        if (groups[corners.Find(e)].size() > 1)
            continue;
        double best = 1e300;
        size_t bestWall = 0;
        TPlanPointF to;
        // Not onto a wall this one already meets at its other end: that would fold it up.
        const size_t otherCorner = corners.Find(e ^ 1);
        for (size_t w = 0; w < n; ++w) {
            if (w == e / 2 || corners.Find(2 * w) == otherCorner || corners.Find(2 * w + 1) == otherCorner)
                continue;
            const TPlanPointF a = walls[w].End[0], b = walls[w].End[1];
            const TVec2 d = direction(w);
            const double l = Length(Sub(b, a));
            const double t = d.X * (end(e).X - a.X) + d.Y * (end(e).Y - a.Y);
            if (t < 0 || t > l)
                continue;
            const double side = -d.Y * (end(e).X - a.X) + d.X * (end(e).Y - a.Y);
            const TPlanPointF other = end(e ^ 1);
            const double otherSide = -d.Y * (other.X - a.X) + d.X * (other.Y - a.Y);
            const double across = std::abs(side);
            // An end short of the line reaches it across a join's reach; one that has crossed it
            // comes back only from within the other wall (a finder's end on its far face): beyond,
            // the wall goes on past the junction, as a door's jamb does.
            const double reach = (side > 0) != (otherSide > 0) && across > 0
                                     ? thick[w] / 2 + 1.5
                                     : thick[w] / 2 + JoinReach(thick[e / 2], 0);
            if (across <= reach && across < best) {
                best = across;
                bestWall = w;
                to = {a.X + d.X * t, a.Y + d.Y * t};
            }
        }
        if (best < 1e300) {
            end(e) = to;
            onto.emplace_back(e, bestWall);
        }
    }

    // Level and upright walls made exact: the ends they share take one coordinate.
    TSets sameY(2 * n), sameX(2 * n);
    std::map<std::pair<double, double>, size_t> firstAt;
    for (size_t e = 0; e < 2 * n; ++e) {
        const auto [it, added] = firstAt.try_emplace({end(e).X, end(e).Y}, e);
        if (!added) {
            sameY.Join(e, it->second);
            sameX.Join(e, it->second);
        }
    }
    for (size_t w = 0; w < n; ++w) {
        const TAxis axis = AxisOf(walls[w].End[0], walls[w].End[1]);
        if (axis == TAxis::Level)
            sameY.Join(2 * w, 2 * w + 1);
        else if (axis == TAxis::Upright)
            sameX.Join(2 * w, 2 * w + 1);
    }
    // An end on a level wall's line stays on it when that wall is made exact.
    for (auto [e, w] : onto) {
        const TAxis axis = AxisOf(walls[w].End[0], walls[w].End[1]);
        if (axis == TAxis::Level)
            sameY.Join(e, 2 * w);
        else if (axis == TAxis::Upright)
            sameX.Join(e, 2 * w);
    }
    std::map<size_t, std::pair<double, int>> ys, xs;
    for (size_t e = 0; e < 2 * n; ++e) {
        auto& y = ys[sameY.Find(e)];
        y.first += end(e).Y;
        ++y.second;
        auto& x = xs[sameX.Find(e)];
        x.first += end(e).X;
        ++x.second;
    }
    for (size_t e = 0; e < 2 * n; ++e) {
        const auto& y = ys[sameY.Find(e)];
        const auto& x = xs[sameX.Find(e)];
        const TPlanPointF p{x.first / x.second, y.first / y.second};
        const TPlanPointF back = turned ? fromFrame(p) : p;
        end(e) = {std::round(back.X), std::round(back.Y)};
    }
    std::erase_if(walls, [](const TWorkWall& w) { return w.End[0] == w.End[1]; });
    return walls;
}

// The joined walls as polylines: runs of walls of one pen through points where exactly two walls
// meet become one line, so their corners are mitred as drawn walls' are.
std::vector<std::pair<TPoints, int>> WallLines(const std::vector<TWorkWall>& walls)
{
    auto key = [](TPlanPointF p) { return std::pair<long, long>(std::lround(p.X), std::lround(p.Y)); };
    std::map<std::pair<long, long>, std::vector<size_t>> at;
    for (size_t w = 0; w < walls.size(); ++w)
        for (const TPlanPointF& p : walls[w].End)
            at[key(p)].push_back(w);
    auto point = [](TPlanPointF p) { return TPoint{static_cast<int>(p.X), static_cast<int>(p.Y)}; };
    // The other wall of the same pen through p, when p joins exactly two walls.
    auto onward = [&](size_t w, TPlanPointF p) -> std::optional<size_t> {
        const auto& there = at[key(p)];
        if (there.size() != 2)
            return std::nullopt;
        const size_t other = there[0] == w ? there[1] : there[0];
        if (other == w || walls[other].Pen != walls[w].Pen)
            return std::nullopt;
        return other;
    };
    std::vector<bool> used(walls.size(), false);
    std::vector<std::pair<TPoints, int>> lines;
    auto walk = [&](size_t first, TPlanPointF from) {
        TPoints points{point(from)};
        size_t w = first;
        TPlanPointF p = from;
        while (true) {
            used[w] = true;
            p = walls[w].End[0] == p ? walls[w].End[1] : walls[w].End[0];
            points.push_back(point(p));
            const auto next = onward(w, p);
            if (!next || used[*next])
                break;
            w = *next;
        }
        lines.emplace_back(std::move(points), walls[first].Pen);
    };
    // Open runs from their ends first, then the closed loops that are left.
    for (size_t w = 0; w < walls.size(); ++w)
        for (const TPlanPointF& p : walls[w].End)
            if (!used[w] && !onward(w, p))
                walk(w, p);
    for (size_t w = 0; w < walls.size(); ++w)
        if (!used[w])
            walk(w, walls[w].End[0]);
    return lines;
}

// The library's hint of the opening: of the pictures of its kind, the one nearest its width.
std::u16string OpeningHint(const TProposedOpening& o, const TOpeningLibrary& library)
{
    static const std::vector<std::u16string> kDoors{u"门"};
    static const std::vector<std::u16string> kSliding{u"拉门(小)", u"拉门(大)"};
    static const std::vector<std::u16string> kWindows{u"平窗(小)", u"平窗(大)"};
    static const std::vector<std::u16string> kBays{u"凸窗(小)", u"凸窗(大)"};
    const std::vector<std::u16string>& hints = o.Kind == TProposedOpeningKind::pkDoor          ? kDoors
                                               : o.Kind == TProposedOpeningKind::pkSlidingDoor ? kSliding
                                               : o.Kind == TProposedOpeningKind::pkWindow      ? kWindows
                                                                                               : kBays;
    std::u16string best;
    double bestMiss = 1e300;
    for (const std::u16string& hint : hints)
        if (const TBitmap* picture = library.Picture(hint)) {
            const double miss = std::abs(picture->Width() - o.Width);
            if (miss < bestMiss) {
                bestMiss = miss;
                best = hint;
            }
        }
    return best;
}

// Where the opening's dark pixels lie: their mean along dir and across it (normal = dir turned a
// quarter clockwise on screen), from the centre, for those farther across than minAcross.
std::optional<TVec2> DarkMean(const TGraphNode& node, TPlanPointF centre, TVec2 dir, double minAcross)
{
    const TGraphic* graphic = node.Background().Graphic();
    if (!graphic || graphic->ClassName() != "TBitmap")
        return std::nullopt;
    const auto& bitmap = static_cast<const TBitmap&>(*graphic);
    const TRect b = node.BoundsRect();
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0)
        return std::nullopt;
    const double sx = static_cast<double>(b.Right - b.Left) / bitmap.Width();
    const double sy = static_cast<double>(b.Bottom - b.Top) / bitmap.Height();
    const std::vector<TColor> pixels = bitmap.Pixels();
    const TVec2 normal{-dir.Y, dir.X};
    double along = 0, across = 0;
    int count = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor c = pixels[static_cast<size_t>(y) * bitmap.Width() + x];
            if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) >= 3 * 128)
                continue;
            const double px = b.Left + (x + 0.5) * sx - centre.X, py = b.Top + (y + 0.5) * sy - centre.Y;
            const double s = normal.X * px + normal.Y * py;
            if (std::abs(s) < minAcross)
                continue;
            along += dir.X * px + dir.Y * py;
            across += s;
            ++count;
        }
    if (count == 0)
        return std::nullopt;
    return TVec2{along / count, across / count};
}

TFPImageNode* PlaceOpening(TGraphControl& graph, const TProposedOpening& o, const TOpeningLibrary& library)
{
    if (!std::isfinite(o.Centre.X) || !std::isfinite(o.Centre.Y) || !std::isfinite(o.Angle))
        return nullptr;
    const std::u16string hint = OpeningHint(o, library);
    const TBitmap* picture = hint.empty() ? nullptr : library.Picture(hint);
    if (!picture)
        return nullptr;
    const int cx = static_cast<int>(std::lround(o.Centre.X)), cy = static_cast<int>(std::lround(o.Centre.Y));
    const int w = picture->Width(), h = picture->Height();
    const TRect bounds{cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h};
    auto* node = TGraphNode::CreateNew<TFPImageNode>(&graph, bounds);
    node->Background().Assign(picture);
    node->SetHint(hint);
    const double a = o.Angle * std::numbers::pi / 180;
    const TVec2 dir{std::cos(a), std::sin(a)};
    const TVec2 normal{-dir.Y, dir.X};
    const int side = o.Side < 0 ? -1 : 1;
    // On a wall through the centre that runs the opening's way.
    TWallSpot spot;
    for (double reach : {4.0, 10.0, 20.0}) {
        spot = NearestWall(graph, {cx, cy}, reach, {node});
        if (spot) {
            const TVec2 u{static_cast<double>(spot.B.X - spot.A.X), static_cast<double>(spot.B.Y - spot.A.Y)};
            const double l = Length(u);
            if (l > 0 && std::abs(u.X * dir.Y - u.Y * dir.X) / l < std::sin(20 * std::numbers::pi / 180))
                break;
            spot = {};
        }
    }
    if (!spot) {
        node->Delete();
        return nullptr;
    }
    // The press point decides the side a door swings into and a bay stands out to.
    const TPoint press{static_cast<int>(std::lround(o.Centre.X + normal.X * side * 3)),
                       static_cast<int>(std::lround(o.Centre.Y + normal.Y * side * 3))};
    SeatOpening(*node, spot, press, library);
    if (o.Kind == TProposedOpeningKind::pkDoor || o.Kind == TProposedOpeningKind::pkBayWindow) {
        // The picture itself says where the leaf or the bay went; mended when it went the other way.
        if (auto mean = DarkMean(*node, o.Centre, dir, 3); mean && (mean->Y > 0 ? 1 : -1) != side)
            FlipOpening(*node, TOpeningFlip::ofSwing, library);
    }
    if (o.Kind == TProposedOpeningKind::pkDoor) {
        // Far from the wall only the leaf and the start of its arc are drawn: the hinge's side.
        const double reach = 0.6 * std::max(picture->Width(), picture->Height());
        if (auto mean = DarkMean(*node, o.Centre, dir, reach);
            mean && (mean->X > 0 ? 1 : -1) != (o.Hinge < 0 ? -1 : 1))
            FlipOpening(*node, TOpeningFlip::ofHinge, library);
    }
    return node;
}

} // namespace

TPlanProposal ProposalWithin(const TPlanProposal& proposal, TPlanPointF topLeft, TPlanPointF bottomRight)
{
    const TPlanPointF lo{std::min(topLeft.X, bottomRight.X), std::min(topLeft.Y, bottomRight.Y)};
    const TPlanPointF hi{std::max(topLeft.X, bottomRight.X), std::max(topLeft.Y, bottomRight.Y)};
    TPlanProposal part;
    part.Angle = proposal.Angle;
    for (const TProposedWall& w : proposal.Walls)
        if (Inside(w.A, lo, hi) && Inside(w.B, lo, hi))
            part.Walls.push_back(w);
    for (const TProposedOpening& o : proposal.Openings)
        if (Inside(o.Centre, lo, hi))
            part.Openings.push_back(o);
    for (const TProposedText& t : proposal.Texts)
        if (Inside(t.At, lo, hi))
            part.Texts.push_back(t);
    return part;
}

std::vector<TGraphObject*> ApplyProposal(TGraphControl& graph, const TPlanProposal& proposal,
                                         const TOpeningLibrary& library)
{
    std::vector<TGraphObject*> added;
    for (auto& [points, pen] : WallLines(JoinedWalls(proposal.Walls, proposal.Angle))) {
        auto* wall = TGraphLink::CreateNew<TWallLine>(&graph, nullptr, points, nullptr);
        wall->Pen().SetWidth(pen);
        added.push_back(wall);
    }
    for (const TProposedOpening& o : proposal.Openings)
        if (TFPImageNode* node = PlaceOpening(graph, o, library))
            added.push_back(node);
    for (const TProposedText& t : proposal.Texts) {
        if (t.Text.empty() || !std::isfinite(t.At.X) || !std::isfinite(t.At.Y))
            continue;
        TFPTextBoxNode* box = TFPTextBoxNode::Create2(&graph, t.Text);
        const TRect b = box->BoundsRect();
        const int w = b.Right - b.Left, h = b.Bottom - b.Top;
        const int left = static_cast<int>(std::lround(t.At.X - w / 2.0));
        const int top = static_cast<int>(std::lround(t.At.Y - h / 2.0));
        box->SetBoundsRect({left, top, left + w, top + h});
        added.push_back(box);
    }
    return added;
}
