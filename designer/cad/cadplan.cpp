// SPDX-License-Identifier: Apache-2.0
#include "designer/cad/cadplan.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <unordered_map>

#include "designer/rooms.h"
#include "platform/unicode.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Two unit directions count as parallel when their cross product, the sine of the angle between
// them, is below this.
constexpr double kParallelSin = 0.0175; // about one degree
// CollectSegments drops pieces shorter than kMinSegmentMm or longer than kMaxSegmentMm.
constexpr double kMinSegmentMm = 30;
constexpr double kMaxSegmentMm = 1e6;

struct TV
{
    double X = 0, Y = 0;
    TV operator+(TV o) const { return {X + o.X, Y + o.Y}; }
    TV operator-(TV o) const { return {X - o.X, Y - o.Y}; }
    TV operator*(double k) const { return {X * k, Y * k}; }
    double Dot(TV o) const { return X * o.X + Y * o.Y; }
    // The z part of the 3D cross product: positive when o lies counter-clockwise of this vector.
    double Cross(TV o) const { return X * o.Y - Y * o.X; }
    double Len() const { return std::hypot(X, Y); }
};

// A straight line piece in millimetres: direction U (angle in [0, 180)), the offset C of its line
// along the normal N = (-U.Y, U.X), and its extent T0 < T1 along U.
struct TSeg
{
    // U and N are orthonormal, so a point p is U*(U·p) + N*(N·p); At relies on this to rebuild a
    // point from t and C.
    TV U, N;
    double C = 0, T0 = 0, T1 = 0;
    // The angle of U in radians, within [0, π); Merge and FindWindows bucket pieces by it.
    double Theta = 0;
    int Layer = 0;
    // Set by FindWindows on wall-layer pieces taken as a window's lines; PairWalls then drops
    // them.
    bool Used = false;
    TV At(double t) const { return U * t + N * C; }
    double Length() const { return T1 - T0; }
};

// Normalises the direction so both ways along one line give the same U, N and C. For example,
// (0,0)→(-10,0) has angle π, so U flips to (1,0) and N is (0,1), with C 0, T0 -10 and T1 0. A
// zero-length piece gets U (1,0) and T0 equal to T1.
TSeg MakeSeg(TV a, TV b)
{
    TV d = b - a;
    double len = d.Len();
    if (len < 1e-9) {
        d = {1, 0};
        len = 1;
    }
    TSeg s;
    s.U = d * (1 / len);
    double theta = std::atan2(s.U.Y, s.U.X);
    if (theta < 0 || theta >= kPi - 1e-12) {
        s.U = s.U * -1;
        theta = std::atan2(s.U.Y, s.U.X);
        // A tiny negative angle left by flipping a direction at almost π is wrapped back by adding
        // π.
        if (theta < 0)
            theta += kPi;
    }
    s.Theta = theta;
    s.N = {-s.U.Y, s.U.X};
    s.C = s.N.Dot(a);
    const double t0 = s.U.Dot(a), t1 = s.U.Dot(b);
    s.T0 = std::min(t0, t1);
    s.T1 = std::max(t0, t1);
    return s;
}

bool Parallel(const TSeg& a, const TSeg& b)
{
    return std::abs(a.U.Cross(b.U)) < kParallelSin;
}

// Intervals [from, to] along a line.
using TIntervals = std::vector<std::pair<double, double>>;

// Removes each cut interval from every interval in turn; a cut that only touches an interval
// leaves it whole. For example, {[0,100]} minus {[20,30], [90,120]} gives {[0,20], [30,90]}. An
// empty cut list returns from unchanged.
TIntervals Subtract(TIntervals from, const TIntervals& cut)
{
    for (const auto& c : cut) {
        TIntervals next;
        for (const auto& f : from) {
            if (c.second <= f.first || c.first >= f.second) {
                next.push_back(f);
                continue;
            }
            if (c.first > f.first)
                next.push_back({f.first, c.first});
            if (c.second < f.second)
                next.push_back({c.second, f.second});
        }
        from = std::move(next);
    }
    return from;
}

// A uniform grid over segment bounding boxes, for finding the segments near one.
class TGrid
{
public:
    // The cell size, in the same units as the points added (millimetres here).
    explicit TGrid(double cell) : fCell(cell) {}
    void Add(int id, TV a, TV b, double grow = 0)
    {
        // The id is stored in every cell the segment touches, so one query can meet it several
        // times; Near filters out the repeats.
        ForCells(a, b, grow, [&](int64_t key) { fCells[key].push_back(id); });
    }
    // Calls f once per id found near a–b. seen must have a slot for every id, and each query needs
    // a stamp no earlier query used; a reused stamp would hide ids that query already reported.
    template <class F> void Near(TV a, TV b, double grow, F&& f, std::vector<int>& seen, int stamp) const
    {
        ForCells(a, b, grow, [&](int64_t key) {
            const auto it = fCells.find(key);
            if (it == fCells.end())
                return;
            for (int id : it->second) {
                if (seen[static_cast<size_t>(id)] == stamp)
                    continue;
                seen[static_cast<size_t>(id)] = stamp;
                f(id);
            }
        });
    }

private:
    // The cells within grow of the segment, found piece by piece along it, half a cell at a time (each
    // piece's box grown by grow holds every cell it touches): a long slanted segment touches the few
    // hundred cells it crosses and not the square of them its bounding box covers. A segment of absurd
    // length (a fuzzed coordinate) is cut into at most kMaxSteps pieces, each held to a few cells, so
    // that one cannot cost the earth.
    template <class F> void ForCells(TV a, TV b, double grow, F&& f) const
    {
        constexpr int kMaxSteps = 400;
        const auto cell = [&](double v) {
            // Clamping keeps cell indices inside the signed 32-bit range, even for huge
            // coordinates, so the key packing below cannot mix x and y.
            return static_cast<int64_t>(std::clamp(std::floor(v / fCell), -2e9, 2e9));
        };
        const double length = std::hypot(b.X - a.X, b.Y - a.Y);
        // For example, a 10 m segment in 1000 mm cells takes ceil(10000 / 500) = 20 pieces. A
        // zero-length segment still takes one piece.
        const int steps =
            std::max(1, static_cast<int>(std::min<double>(kMaxSteps, std::ceil(length / (fCell / 2)))));
        std::vector<int64_t> keys;
        for (int k = 0; k < steps; ++k) {
            const double t0 = double(k) / steps, t1 = double(k + 1) / steps;
            const double xa = a.X + (b.X - a.X) * t0, xb = a.X + (b.X - a.X) * t1;
            const double ya = a.Y + (b.Y - a.Y) * t0, yb = a.Y + (b.Y - a.Y) * t1;
            // Each piece reaches at most four cells per axis; the cap bounds the work per piece
            // whatever grow is.
            const int64_t x0 = cell(std::min(xa, xb) - grow),
                          x1 = std::min(cell(std::max(xa, xb) + grow), x0 + 3);
            const int64_t y0 = cell(std::min(ya, yb) - grow),
                          y1 = std::min(cell(std::max(ya, yb) + grow), y0 + 3);
            for (int64_t x = x0; x <= x1; ++x)
                for (int64_t y = y0; y <= y1; ++y)
                    keys.push_back((x << 32) ^ (y & 0xffffffff));
        }
        // Neighbouring pieces share cells; sorting and removing duplicates visits each cell once.
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (const int64_t key : keys)
            f(key);
    }
    double fCell;
    std::unordered_map<int64_t, std::vector<int>> fCells;
};

// A wall found: its centre line from T0 to T1 along U at offset C (millimetres), and thickness.
struct TWall
{
    // The centre line's ends in millimetres. Their order is not kept: MergeCollinear may rewrite
    // them in the line's normalised direction.
    TV A, B;
    double Thickness = 0;
    double Confidence = 1;
    // One flag per end (0 for A, 1 for B). JoinCorners sets it when it moves the end onto another
    // wall; PullInFreeEnds leaves joined ends where they are; MergeCollinear clears both.
    bool Joined[2] = {false, false};
    // Absorbed into another wall: every later step and Output skip it.
    bool Gone = false;
    // Rebuilt each call, so its U may point from B to A.
    TSeg Line() const { return MakeSeg(A, B); }
};

struct TOpening
{
    TProposedOpeningKind Kind = TProposedOpeningKind::pkDoor;
    TV Centre; // on the centre line, millimetres
    TV Along;  // the wall's direction
    // Width runs along Along and Thickness across it, both in millimetres.
    double Width = 0;
    double Thickness = 0;
    TV Hinge; // doors: the hinge; the leaf's open end is on the side of Swing
    TV Swing; // a point on the side the door opens to (or the bay stands out to)
    double Confidence = 1;
};

// Only ASCII a-z are raised; every other character is kept.
std::u16string Upper(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 32);
    return out;
}

bool Contains(std::u16string_view s, std::u16string_view part)
{
    return s.find(part) != std::u16string_view::npos;
}

bool NameLike(std::u16string_view name, std::initializer_list<std::u16string_view> chinese,
              std::initializer_list<std::u16string_view> latin)
{
    const std::u16string up = Upper(name);
    for (std::u16string_view c : chinese)
        if (Contains(up, c))
            return true;
    // Latin words standing as a word of the name: A-WALL, WALL_1, QIANG, but not WALLPAPER's W.
    for (std::u16string_view l : latin) {
        // Every occurrence is tried, so "WALLPAPER_WALL" still matches at its second one. Digits
        // and punctuation count as word bounds, so a door's "M" matches in "M1" or "M-2" but not
        // in "MAT".
        for (size_t p = up.find(l); p != std::u16string::npos; p = up.find(l, p + 1)) {
            const bool startOk = p == 0 || !(up[p - 1] >= u'A' && up[p - 1] <= u'Z');
            const size_t e = p + l.size();
            const bool endOk = e == up.size() || !(up[e] >= u'A' && up[e] <= u'Z');
            if (startOk && endOk)
                return true;
        }
    }
    return false;
}

bool DoorLikeName(std::u16string_view name)
{
    return NameLike(name, {u"门"}, {u"DOOR", u"DOORS", u"MEN", u"A-DOOR", u"M"});
}

bool WindowLikeName(std::u16string_view name)
{
    return NameLike(name, {u"窗"}, {u"WINDOW", u"WINDOWS", u"WIN", u"CHUANG", u"GLAZ", u"C"});
}

// The kind of a room text's name in the list the plan knows, or the English words mapped.
std::u16string EnglishRoom(const std::u16string& up)
{
    static const struct
    {
        const char16_t* Word;
        const char16_t* Name;
    } kWords[] = {{u"MASTER BEDROOM", u"主卧"}, {u"BEDROOM", u"卧室"},   {u"LIVING", u"客厅"},
                  {u"DINING", u"餐厅"},         {u"KITCHEN", u"厨房"},   {u"BATHROOM", u"卫生间"},
                  {u"TOILET", u"卫生间"},       {u"WC", u"卫生间"},      {u"BALCONY", u"阳台"},
                  {u"STUDY", u"书房"},          {u"STORAGE", u"储藏室"}, {u"HALL", u"门厅"}};
    // Matches are prefix matches, tried in table order: "HALLWAY" starts with "HALL". Returns
    // empty when nothing matches.
    for (const auto& w : kWords)
        if (up.rfind(w.Word, 0) == 0)
            return w.Name;
    return {};
}

TV ToPlanVector(TV v)
{
    // Negates Y: the plan's y axis runs opposite to the drawing's.
    return {v.X, -v.Y};
}

} // namespace

bool WallLikeLayerName(std::u16string_view name)
{
    // The Latin words follow NameLike's whole-word rule, so "QT" or "WA" count only when they
    // stand alone.
    return NameLike(name, {u"墙", u"牆"},
                    {u"WALL", u"WALLS", u"QIANG", u"QT", u"WA", u"A-WALL", u"S-WALL", u"MURO", u"MUR"});
}

// First choice is the shown layers named like walls. Only if there are none does it take every
// shown layer that carries a line or polyline. The result can still be empty.
std::vector<int> DefaultWallLayers(const TCadDrawing& drawing)
{
    std::vector<int> layers;
    for (size_t i = 0; i < drawing.Layers.size(); ++i)
        if (drawing.Layers[i].On && WallLikeLayerName(drawing.Layers[i].Name))
            layers.push_back(static_cast<int>(i));
    if (!layers.empty())
        return layers;
    std::vector<char> used(drawing.Layers.size(), 0);
    for (const TCadPath& p : drawing.Paths)
        if (p.Kind == TCadPath::TKind::pkLine || p.Kind == TCadPath::TKind::pkPolyline)
            used[static_cast<size_t>(p.Layer)] = 1;
    for (size_t i = 0; i < drawing.Layers.size(); ++i)
        if (drawing.Layers[i].On && used[i])
            layers.push_back(static_cast<int>(i));
    return layers;
}

TCadUnitsCheck CheckUnits(const TCadDrawing& drawing, const std::vector<int>& wallLayers,
                          double millimetresPerUnit)
{
    TCadUnitsCheck check;
    // A non-positive override falls back to the drawing's own scale.
    check.MillimetresPerUnit = millimetresPerUnit > 0 ? millimetresPerUnit : drawing.MillimetresPerUnit;
    // An empty wallLayers means every layer is measured; indices out of range are ignored.
    std::vector<char> take(drawing.Layers.size(), wallLayers.empty() ? 1 : 0);
    for (int l : wallLayers)
        if (l >= 0 && static_cast<size_t>(l) < take.size())
            take[static_cast<size_t>(l)] = 1;
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const TCadPath& p : drawing.Paths) {
        if (!take[static_cast<size_t>(p.Layer)])
            continue;
        for (const TCadPoint& q : p.Points) {
            if (!any) {
                x0 = x1 = q.X;
                y0 = y1 = q.Y;
                any = true;
            }
            x0 = std::min(x0, q.X);
            x1 = std::max(x1, q.X);
            y0 = std::min(y0, q.Y);
            y1 = std::max(y1, q.Y);
        }
    }
    // The area of the bounding box of the measured points, in drawing units squared. With no
    // points it is 0, which no scale makes plausible.
    const double drawingArea = (x1 - x0) * (y1 - y0);
    // For example, a box of 12000 × 10000 units gives 120 m² at 1 mm a unit but 1.2e8 m² at 1000
    // mm, so the suggestion loop picks 1.
    const auto areaWith = [&](double mm) { return drawingArea * mm * mm / 1e6; };
    check.AreaSquareMetres = areaWith(check.MillimetresPerUnit);
    const auto plausible = [](double a) { return a >= 20 && a <= 500; };
    check.Plausible = plausible(check.AreaSquareMetres);
    // The first scale in this order that gives 20–500 m² wins; if none does,
    // SuggestedMillimetresPerUnit keeps its default.
    if (!check.Plausible)
        for (double mm : {1.0, 10.0, 1000.0, 25.4, 100.0, 304.8})
            if (plausible(areaWith(mm))) {
                check.SuggestedMillimetresPerUnit = mm;
                break;
            }
    return check;
}

bool RoomNameOf(std::u16string_view text, std::u16string& name)
{
    // Only the text's first line is read.
    std::u16string t(text.substr(0, text.find(u'\n')));
    // "主卧 15.2m²", "客厅(24.5)": the name is what comes before the first digit, bracket or space.
    size_t end = 0;
    while (end < t.size() && !(t[end] >= u'0' && t[end] <= u'9') && t[end] != u'(' && t[end] != u'（' &&
           t[end] != u':' && t[end] != u'：' && !(t[end] == u' ' && t[0] >= 0x2E80))
        ++end;
    t = t.substr(0, end);
    while (!t.empty() && (t.back() == u' ' || t.back() == u'\t'))
        t.pop_back();
    while (!t.empty() && (t.front() == u' ' || t.front() == u'\t'))
        t.erase(t.begin());
    // Names longer than 8 UTF-16 units are rejected before any mapping.
    if (t.empty() || t.size() > 8)
        return false;
    // The first character alone decides the path: below U+2E80 the name must map through
    // EnglishRoom, for example "Kitchen(12)" → "Kitchen" → "KITCHEN".
    if (t[0] < 0x2E80) {
        const std::u16string mapped = EnglishRoom(Upper(t));
        if (mapped.empty())
            return false;
        name = mapped;
        return true;
    }
    static const char16_t* const kOthers[] = {
        u"书房", u"储藏",   u"储物",   u"衣帽间", u"玄关",   u"过道",     u"走廊",   u"门厅",
        u"客房", u"儿童房", u"老人房", u"工人房", u"保姆房", u"露台",     u"楼梯间", u"洗衣房",
        u"茶室", u"健身房", u"影音室", u"花园",   u"车库",   u"设备平台", u"起居室", u"休闲区",
        u"厨",   u"卫",     u"浴室",   u"洗手间", u"盥洗",   u"更衣"};
    // A CJK name is accepted if RoomKindOf gives it a kind other than rkOther, or if it contains
    // any word of kOthers anywhere.
    bool room = RoomKindOf(t) != TRoomKind::rkOther;
    for (const char16_t* o : kOthers)
        if (t.find(o) != std::u16string::npos)
            room = true;
    if (!room)
        return false;
    name = t;
    return true;
}

namespace {

class TPlanFinder
{
public:
    TPlanFinder(const TCadDrawing& drawing, const TCadImportOptions& options, TCadTranslate translate)
        : fDrawing(drawing), fOptions(options), fTranslate(translate)
    {
        // Same fallback as CheckUnits: a non-positive scale in the options uses the drawing's own.
        fMm = options.MillimetresPerUnit > 0 ? options.MillimetresPerUnit : drawing.MillimetresPerUnit;
        fLayers = options.WallLayers.empty() ? DefaultWallLayers(drawing) : options.WallLayers;
        // One flag per layer index, so IsWallLayer is a lookup; layer indices out of range in the
        // options are ignored.
        fWallLayer.assign(drawing.Layers.size(), 0);
        for (int l : fLayers)
            if (l >= 0 && static_cast<size_t>(l) < fWallLayer.size())
                fWallLayer[static_cast<size_t>(l)] = 1;
    }

    TPlanProposal Find()
    {
        // The order matters. FindWindows marks window lines before PairWalls, so they make no
        // walls. Doors and bridges need the paired walls. FindWindowBlocks skips blocks near
        // windows found from lines. MergeCollinear(20) closes small gaps before corners are
        // joined. The final MergeCollinear(1) joins walls that joining and pulling-in left end to
        // end.
        CollectSegments();
        FindWindows();
        PairWalls();
        FindDoors();
        FindWindowBlocks();
        BridgeOpenings();
        MergeCollinear(20);
        JoinCorners();
        PullInFreeEnds();
        MergeCollinear(1);
        FindRoomNames();
        return Output();
    }

private:
    bool IsWallLayer(int layer) const { return fWallLayer[static_cast<size_t>(layer)] != 0; }
    bool Shown(int layer) const { return fDrawing.Layers[static_cast<size_t>(layer)].On; }
    TV Mm(TCadPoint p) const { return {p.X * fMm, p.Y * fMm}; }

    void Note(const TCadMessage& m) { fNotes.push_back(CadMessageText(m, fTranslate)); }

    // Straight pieces of the lines and polylines, collinear overlapping ones merged: the wall layers'
    // into fSegs, every shown layer's into fAll (for windows drawn on a layer of their own).
    void CollectSegments()
    {
        std::vector<TSeg> walls, all;
        for (const TCadPath& p : fDrawing.Paths) {
            if (p.Kind != TCadPath::TKind::pkLine && p.Kind != TCadPath::TKind::pkPolyline)
                continue;
            const bool wall = IsWallLayer(p.Layer);
            if (!wall && !Shown(p.Layer))
                continue;
            const size_t n = p.Points.size();
            // A closed path adds the edge from the last point back to the first through the
            // modulo: 4 points give 4 edges closed, 3 open.
            const size_t count = p.Closed ? n : n - 1;
            for (size_t i = 0; i < count; ++i) {
                const TV a = Mm(p.Points[i]), b = Mm(p.Points[(i + 1) % n]);
                // No face of a flat's wall (nor a window's line) is a kilometre long: such a line is a
                // site boundary or a stray coordinate, and would only make the search slow.
                if (!((b - a).Len() >= kMinSegmentMm && (b - a).Len() <= kMaxSegmentMm))
                    continue;
                TSeg s = MakeSeg(a, b);
                s.Layer = p.Layer;
                if (wall)
                    walls.push_back(s);
                all.push_back(s);
            }
        }
        // Wall-layer pieces merge across layers, since byLayer is false.
        fSegs = Merge(std::move(walls), false);
        // A window's outer lines continue its wall's faces; drawn on a layer of their own, they stay
        // apart from them.
        fAll = Merge(std::move(all), true);
    }

    static std::vector<TSeg> Merge(std::vector<TSeg> segs, bool byLayer)
    {
        // Pieces with the same key lie on one line: same layer (when byLayer), same angle to a
        // quarter degree, same offset to the nearest millimetre. Offsets 99.6 and 100.4 both give
        // 100, but 99.4 gives 99 and stays apart.
        const auto key = [byLayer](const TSeg& s) {
            return std::tuple<int, int64_t, int64_t>(
                byLayer ? s.Layer : 0, static_cast<int64_t>(std::llround(s.Theta * 180 / kPi * 4)),
                static_cast<int64_t>(std::llround(s.C)));
        };
        // Sorting by key, then by start, puts each line's pieces in a row, in order along it.
        std::sort(segs.begin(), segs.end(), [&](const TSeg& a, const TSeg& b) {
            const auto ka = key(a), kb = key(b);
            return ka != kb ? ka < kb : a.T0 < b.T0;
        });
        std::vector<TSeg> out;
        for (const TSeg& s : segs) {
            // A piece that overlaps the last merged one, or starts within 1 mm of its end, extends
            // it. For example, 0..500 and 500.5..900 become 0..900. The merged piece keeps the
            // first piece's layer.
            if (!out.empty() && key(out.back()) == key(s) && s.T0 <= out.back().T1 + 1) {
                out.back().T1 = std::max(out.back().T1, s.T1);
                continue;
            }
            out.push_back(s);
        }
        return out;
    }

    // Three or more parallel lines of the same extent side by side within a wall's thickness: a
    // window as drawn across a wall's opening. They are taken out before walls are paired, so that
    // they do not pair into walls of their own; BridgeOpenings checks a wall leads to them.
    void FindWindows()
    {
        struct TKey
        {
            int64_t A, T0, T1;
            bool operator==(const TKey&) const = default;
        };
        struct THash
        {
            size_t operator()(const TKey& k) const
            {
                return static_cast<size_t>(k.A * 73856093) ^ static_cast<size_t>(k.T0 * 19349663) ^
                       static_cast<size_t>(k.T1 * 83492791);
            }
        };
        std::unordered_map<TKey, std::vector<int>, THash> buckets;
        // Piece ends are bucketed in 40 mm steps, so lines whose ends differ by a little land
        // together. Ends that round either side of a step boundary fall apart.
        const double q = 40;
        for (size_t i = 0; i < fAll.size(); ++i) {
            const TSeg& s = fAll[i];
            if (s.Length() < 300 || s.Length() > 4000)
                continue;
            // The angle is bucketed in whole degrees, unlike Merge's quarter degrees.
            buckets[{std::llround(s.Theta * 180 / kPi), std::llround(s.T0 / q), std::llround(s.T1 / q)}]
                .push_back(static_cast<int>(i));
        }
        for (auto& [k, ids] : buckets) {
            if (ids.size() < 3)
                continue;
            std::sort(ids.begin(), ids.end(),
                      [&](int a, int b) { return fAll[size_t(a)].C < fAll[size_t(b)].C; });
            // Within a bucket, sorted by offset, each run grows while the next line stays within
            // half a wall thickness of the previous one and within a whole wall thickness of the
            // first. A run of three or more becomes one window and is skipped over; otherwise the
            // scan moves on by one line.
            for (size_t i = 0; i + 2 < ids.size();) {
                size_t j = i + 1;
                while (j < ids.size() && fAll[size_t(ids[j])].C - fAll[size_t(ids[i])].C <= kCadMaxWallMm &&
                       fAll[size_t(ids[j])].C - fAll[size_t(ids[j - 1])].C <= kCadMaxWallMm / 2)
                    ++j;
                if (j - i >= 3) {
                    const TSeg& first = fAll[size_t(ids[i])];
                    const TSeg& last = fAll[size_t(ids[j - 1])];
                    double t0 = 0, t1 = 0;
                    for (size_t m = i; m < j; ++m) {
                        t0 += fAll[size_t(ids[m])].T0;
                        t1 += fAll[size_t(ids[m])].T1;
                    }
                    // The window's extent is the mean start and end of its lines.
                    t0 /= static_cast<double>(j - i);
                    t1 /= static_cast<double>(j - i);
                    TOpening w;
                    w.Kind = TProposedOpeningKind::pkWindow;
                    w.Along = first.U;
                    const double c = (first.C + last.C) / 2;
                    w.Centre = first.U * ((t0 + t1) / 2) + first.N * c;
                    w.Width = t1 - t0;
                    w.Thickness = last.C - first.C;
                    // One millimetre off the centre along N: it only marks a side.
                    w.Swing = w.Centre + first.N;
                    fCandidateWindows.push_back(w);
                    // Take the same lines out of the wall layers' pieces.
                    for (TSeg& s : fSegs)
                        if (Parallel(s, first) && s.C >= first.C - 1 && s.C <= last.C + 1 &&
                            std::abs(s.T0 - t0) < q * 1.5 && std::abs(s.T1 - t1) < q * 1.5)
                            s.Used = true;
                    i = j;
                } else {
                    ++i;
                }
            }
        }
    }

    void PairWalls()
    {
        std::vector<TSeg> segs;
        for (const TSeg& s : fSegs)
            if (!s.Used)
                segs.push_back(s);
        fSegs = std::move(segs);
        TGrid grid(1000);
        for (size_t i = 0; i < fSegs.size(); ++i)
            grid.Add(static_cast<int>(i), fSegs[i].At(fSegs[i].T0), fSegs[i].At(fSegs[i].T1));
        struct TPair
        {
            int A, B;
            double D;
        };
        std::vector<TPair> pairs;
        std::vector<int> seen(fSegs.size(), -1);
        for (size_t i = 0; i < fSegs.size(); ++i) {
            const TSeg& a = fSegs[i];
            grid.Near(
                a.At(a.T0), a.At(a.T1), kCadMaxWallMm,
                [&](int j) {
                    // Each pair is examined once, from its lower index.
                    if (static_cast<size_t>(j) <= i)
                        return;
                    const TSeg& b = fSegs[static_cast<size_t>(j)];
                    if (!Parallel(a, b))
                        return;
                    const TV mid = b.At((b.T0 + b.T1) / 2);
                    // The distance from b's midpoint to a's line is the candidate wall thickness.
                    const double d = std::abs(a.N.Dot(mid) - a.C);
                    if (d < kCadMinWallMm - 1 || d > kCadMaxWallMm + 1)
                        return;
                    const double b0 = a.U.Dot(b.At(b.T0)), b1 = a.U.Dot(b.At(b.T1));
                    const double lo = std::max(a.T0, std::min(b0, b1)), hi = std::min(a.T1, std::max(b0, b1));
                    // The faces must overlap along a by at least 100 mm or half their distance:
                    // 240 mm apart needs 120 mm.
                    if (hi - lo < std::max(100.0, 0.5 * d))
                        return;
                    pairs.push_back({static_cast<int>(i), j, d});
                },
                seen, static_cast<int>(i));
        }
        // Pairs are taken nearest first, so each stretch of a face goes to its closest parallel
        // face before a wider span such as a room's width can claim it.
        std::sort(pairs.begin(), pairs.end(), [](const TPair& x, const TPair& y) { return x.D < y.D; });
        // What each face already bounds, on each of its sides: a face shared by two walls back to back
        // (flats side by side) bounds one on either side.
        std::vector<TIntervals> covered(2 * fSegs.size());
        for (const TPair& p : pairs) {
            const TSeg& a = fSegs[static_cast<size_t>(p.A)];
            const TSeg& b = fSegs[static_cast<size_t>(p.B)];
            // The side of a that b lies on: 1 when b's midpoint is on a's +N side.
            const size_t ca = 2 * static_cast<size_t>(p.A) + (a.N.Dot(b.At((b.T0 + b.T1) / 2)) > a.C ? 1 : 0);
            const size_t cb = 2 * static_cast<size_t>(p.B) + (b.N.Dot(a.At((a.T0 + a.T1) / 2)) > b.C ? 1 : 0);
            const double b0 = a.U.Dot(b.At(b.T0)), b1 = a.U.Dot(b.At(b.T1));
            const double lo = std::max(a.T0, std::min(b0, b1)), hi = std::min(a.T1, std::max(b0, b1));
            // b's covered stretches in a's terms.
            const double sign = a.U.Dot(b.U) >= 0 ? 1 : -1;
            const double shift = a.U.Dot(b.N * b.C); // b's points: U_b t + N_b C_b; along a: sign t + shift
            TIntervals bCovered;
            for (const auto& c : covered[cb]) {
                // Maps each covered stretch of b into a's coordinate, t_a = sign·t_b + shift.
                const double x = sign * c.first + shift, y = sign * c.second + shift;
                bCovered.push_back({std::min(x, y), std::max(x, y)});
            }
            // The wall may only use the overlap that neither face has already bounded on the side
            // facing the other.
            TIntervals free = Subtract(Subtract({{lo, hi}}, covered[ca]), bCovered);
            const double minLength = std::max(100.0, 0.5 * p.D);
            const double bMid = a.N.Dot(b.At((b.T0 + b.T1) / 2));
            // The centre line lies midway between the two faces' offsets along a.N.
            const double c = (a.C + bMid) / 2;
            for (const auto& f : free) {
                if (f.second - f.first < minLength)
                    continue;
                TWall w;
                w.A = a.U * f.first + a.N * c;
                w.B = a.U * f.second + a.N * c;
                w.Thickness = p.D;
                fWalls.push_back(w);
                covered[ca].push_back(f);
                // The inverse map, t_b = sign·(t_a − shift), records the same stretch on b's side.
                // For example, with sign −1 and shift 0, a's [100, 300] is b's [−300, −100].
                const double x = sign * (f.first - shift), y = sign * (f.second - shift);
                covered[cb].push_back({std::min(x, y), std::max(x, y)});
            }
        }
    }

    // The wall whose centre line runs along dir through (or within reach of) the point, nearest.
    struct TOnWall
    {
        int Wall = -1;
        double Distance = 0; // of the point from the centre line
    };

    void FindDoors()
    {
        for (const TCadPath& p : fDrawing.Paths) {
            if (p.Kind != TCadPath::TKind::pkArc || !Shown(p.Layer))
                continue;
            // Only arcs of a door leaf's size are tried: radius 450–1300 mm and a sweep of 60–120
            // degrees.
            const double r = p.Radius * fMm;
            double sweep = p.EndAngle - p.StartAngle;
            // The sweep is made positive: from 350° to 80° gives −270 + 360 = 90. Equal angles
            // give 360, which is rejected.
            while (sweep <= 0)
                sweep += 360;
            if (r < 450 || r > 1300 || sweep < 60 || sweep > 120)
                continue;
            const TV c = Mm(p.Centre);
            const double a0 = p.StartAngle * kPi / 180, a1 = p.EndAngle * kPi / 180;
            const TV ends[2] = {c + TV{std::cos(a0), std::sin(a0)} * r,
                                c + TV{std::cos(a1), std::sin(a1)} * r};
            // The closed position lies along the wall; the open end stands off it.
            double best = 1e300;
            TOpening door;
            for (int e = 0; e < 2; ++e) {
                // Each end in turn is tried as the closed leaf. It must lie within about 6 degrees
                // of a wall (cross ≤ 0.1), with the hinge, the arc's centre, within half the
                // wall's thickness plus 40 mm of its centre line.
                const TV dir = (ends[e] - c) * (1 / r);
                for (size_t w = 0; w < fWalls.size(); ++w) {
                    const TSeg line = fWalls[w].Line();
                    if (std::abs(line.U.Cross(dir)) > 0.1)
                        continue;
                    const double off = std::abs(line.N.Dot(c) - line.C);
                    if (off > fWalls[w].Thickness / 2 + 40)
                        continue;
                    // The opening must lead off one of the wall's ends (it is the gap beside it).
                    const double tc = line.U.Dot(c), te = line.U.Dot(ends[e]);
                    const double lo = std::min(tc, te), hi = std::max(tc, te);
                    // The leaf should span the gap just past a wall end: starting at T1 and going
                    // on, or ending at T0. Lying back over the wall from an end costs 1e4, so such
                    // a fit only counts as lying inside the wall.
                    const double gapScore =
                        std::min({std::abs(lo - line.T1), std::abs(hi - line.T0),
                                  std::abs(lo - line.T0) + 1e4, std::abs(hi - line.T1) + 1e4});
                    // A fit is dropped unless it is within 200 mm of a wall end, or the leaf lies
                    // wholly on the wall (a wall drawn straight through the door).
                    if (gapScore > 200 && !(lo >= line.T0 - 1 && hi <= line.T1 + 1))
                        continue;
                    // The lowest score wins: the hinge's distance from the centre line plus the
                    // gap score, capped at 200.
                    const double score = off + std::min(gapScore, 200.0);
                    if (score < best) {
                        best = score;
                        door.Kind = TProposedOpeningKind::pkDoor;
                        door.Along = line.U;
                        door.Thickness = fWalls[w].Thickness;
                        const double lineC = line.C;
                        door.Centre = line.U * ((tc + te) / 2) + line.N * lineC;
                        door.Width = r;
                        door.Hinge = line.U * tc + line.N * lineC;
                        // The other end of the arc is the open leaf's tip, so it marks the side
                        // the door opens to.
                        door.Swing = ends[1 - e];
                        door.Confidence = DoorLikeName(fDrawing.Layers[size_t(p.Layer)].Name) ? 0.95 : 0.8;
                    }
                }
            }
            if (best < 1e300)
                fOpenings.push_back(door);
        }
        // One door drawn twice (a block's arc and a loose one) stays one.
        std::vector<TOpening> unique;
        // Openings whose centres are within 50 mm of one already kept are dropped; the first one
        // seen is kept.
        for (const TOpening& o : fOpenings) {
            bool twin = false;
            for (const TOpening& u : unique)
                if ((u.Centre - o.Centre).Len() < 50)
                    twin = true;
            if (!twin)
                unique.push_back(o);
        }
        fOpenings = std::move(unique);
    }

    // Window blocks (named like windows) in a wall line that no lines showed: their extent along it.
    void FindWindowBlocks()
    {
        // The points of every path placed by an insert are grouped by insert index, whatever the
        // path's kind or layer.
        std::vector<std::vector<TV>> points(fDrawing.Inserts.size());
        for (const TCadPath& p : fDrawing.Paths)
            if (p.Insert >= 0)
                for (const TCadPoint& q : p.Points)
                    points[static_cast<size_t>(p.Insert)].push_back(Mm(q));
        for (size_t i = 0; i < fDrawing.Inserts.size(); ++i) {
            const TCadInsert& in = fDrawing.Inserts[i];
            // Names that also match a door, or blocks with fewer than two points, are skipped.
            if (!WindowLikeName(in.Block) || DoorLikeName(in.Block) || points[i].size() < 2)
                continue;
            TV centre{0, 0};
            for (const TV& q : points[i])
                centre = centre + q;
            // The centre is the mean of the block's points, used only to test against the windows
            // found from lines.
            centre = centre * (1.0 / static_cast<double>(points[i].size()));
            bool known = false;
            for (const TOpening& o : fCandidateWindows)
                if ((o.Centre - centre).Len() < 200)
                    known = true;
            if (known)
                continue;
            // The block's rotation gives the window's direction. Projecting its points on that
            // direction and its normal gives the width, the thickness and the box centre.
            const double angle = in.Angle * kPi / 180;
            TOpening w;
            w.Kind = TProposedOpeningKind::pkWindow;
            w.Along = {std::cos(angle), std::sin(angle)};
            double lo = 1e300, hi = -1e300, nlo = 1e300, nhi = -1e300;
            const TV n{-w.Along.Y, w.Along.X};
            for (const TV& q : points[i]) {
                lo = std::min(lo, w.Along.Dot(q));
                hi = std::max(hi, w.Along.Dot(q));
                nlo = std::min(nlo, n.Dot(q));
                nhi = std::max(nhi, n.Dot(q));
            }
            w.Centre = w.Along * ((lo + hi) / 2) + n * ((nlo + nhi) / 2);
            w.Width = hi - lo;
            w.Thickness = nhi - nlo;
            w.Swing = w.Centre + n;
            w.Confidence = 0.7;
            // Kept only for widths of 300–4000 mm and thicknesses within a wall's, with a lower
            // confidence than line-drawn windows.
            if (w.Width >= 300 && w.Width <= 4000 && w.Thickness <= kCadMaxWallMm)
                fCandidateWindows.push_back(w);
        }
    }

    // Openings sit in walls: the wall pieces on both sides of an opening become one wall through it
    // (a window drawn on its own layer leaves its wall broken), a wall on one side is carried across.
    void BridgeOpenings()
    {
        // A candidate window becomes an opening only when a wall runs through it or leads up to
        // it. Doors are always kept, and Bridge only adjusts their walls.
        for (TOpening& w : fCandidateWindows)
            if (Bridge(w, true))
                fOpenings.push_back(w);
        for (TOpening& d : fOpenings)
            if (d.Kind == TProposedOpeningKind::pkDoor)
                Bridge(d, false);
    }

    bool Bridge(TOpening& o, bool needWall)
    {
        // A 2 mm piece through the centre gives the opening's line its normalised U, N and C.
        const TSeg line = MakeSeg(o.Centre - o.Along * 1, o.Centre + o.Along * 1);
        const double t = line.U.Dot(o.Centre);
        const double lo = t - o.Width / 2, hi = t + o.Width / 2;
        int before = -1, after = -1, through = -1;
        for (size_t i = 0; i < fWalls.size(); ++i) {
            const TWall& w = fWalls[i];
            if (w.Gone)
                continue;
            const TSeg s = w.Line();
            if (!Parallel(s, line))
                continue;
            // Only the wall's first end is tested against the line, within 40 mm or half the
            // wall's thickness.
            const double off = std::abs(line.N.Dot(s.At(s.T0)) - line.C);
            if (off > std::max(40.0, w.Thickness / 2))
                continue;
            const double a = line.U.Dot(w.A), b = line.U.Dot(w.B);
            const double s0 = std::min(a, b), s1 = std::max(a, b);
            // A wall covering the whole opening (±1 mm) runs through it. Walls ending within 150
            // mm of a side, from beyond it, lead up to that side. When several qualify, the last
            // in fWalls wins.
            if (s0 <= lo + 1 && s1 >= hi - 1)
                through = static_cast<int>(i);
            else if (std::abs(s1 - lo) < 150 && s0 < lo)
                before = static_cast<int>(i);
            else if (std::abs(s0 - hi) < 150 && s1 > hi)
                after = static_cast<int>(i);
        }
        if (through >= 0) {
            o.Thickness = fWalls[size_t(through)].Thickness;
            return true;
        }
        // With no wall at all, a window is rejected and a door is left as it is.
        if (before < 0 && after < 0)
            return !needWall;
        const auto extent = [&](int i) {
            const TWall& w = fWalls[size_t(i)];
            const double a = line.U.Dot(w.A), b = line.U.Dot(w.B);
            return std::pair<double, double>(std::min(a, b), std::max(a, b));
        };
        double s0 = lo, s1 = hi, thickness = 0, c = line.C, weight = 0;
        for (int i : {before, after}) {
            if (i < 0)
                continue;
            const auto [a, b] = extent(i);
            s0 = std::min(s0, a);
            s1 = std::max(s1, b);
            thickness = std::max(thickness, fWalls[size_t(i)].Thickness);
            // The new offset is the mean of the neighbours' offsets. For example, walls at 0..900
            // (offset 100) and 1800..3000 (offset 104) either side of an opening at 900..1800 give
            // one wall 0..3000 at offset 102.
            c = (c * weight + line.N.Dot(fWalls[size_t(i)].A)) / (weight + 1);
            weight += 1;
        }
        // Neighbours whose thicknesses differ by more than 20 mm take the thinner one; otherwise
        // the thicker one is used.
        if (before >= 0 && after >= 0 &&
            std::abs(fWalls[size_t(before)].Thickness - fWalls[size_t(after)].Thickness) > 20)
            thickness = std::min(fWalls[size_t(before)].Thickness, fWalls[size_t(after)].Thickness);
        const int keep = before >= 0 ? before : after;
        TWall& w = fWalls[size_t(keep)];
        w.A = line.U * s0 + line.N * c;
        w.B = line.U * s1 + line.N * c;
        w.Thickness = thickness;
        if (before >= 0 && after >= 0)
            fWalls[size_t(after)].Gone = true;
        o.Centre = line.U * t + line.N * c;
        o.Thickness = thickness;
        return true;
    }

    // Collinear walls of one thickness that overlap or leave a gap up to gap millimetres become one.
    void MergeCollinear(double gap)
    {
        bool merged = true;
        // The grid is rebuilt each round because merged walls change shape. A query uses the
        // wall's extent from before it grew, so merges it then comes within reach of are found in
        // the next round, up to four rounds.
        for (int round = 0; merged && round < 4; ++round) {
            merged = false;
            TGrid grid(1000);
            for (size_t i = 0; i < fWalls.size(); ++i)
                if (!fWalls[i].Gone)
                    grid.Add(static_cast<int>(i), fWalls[i].A, fWalls[i].B, gap + 1);
            std::vector<int> seen(fWalls.size(), -1);
            for (size_t i = 0; i < fWalls.size(); ++i) {
                if (fWalls[i].Gone)
                    continue;
                grid.Near(
                    fWalls[i].A, fWalls[i].B, gap + 1,
                    [&](int j) {
                        TWall& a = fWalls[i];
                        TWall& b = fWalls[size_t(j)];
                        if (static_cast<size_t>(j) == i || b.Gone || a.Gone)
                            return;
                        if (std::abs(a.Thickness - b.Thickness) > 1)
                            return;
                        const TSeg la = a.Line(), lb = b.Line();
                        // Both of b's ends must lie within 1 mm of a's centre line, and the
                        // thicknesses must agree within 1 mm.
                        if (!Parallel(la, lb) || std::abs(la.N.Dot(b.A) - la.C) > 1 ||
                            std::abs(la.N.Dot(b.B) - la.C) > 1)
                            return;
                        const double b0 = la.U.Dot(b.A), b1 = la.U.Dot(b.B);
                        const double lo = std::min(b0, b1), hi = std::max(b0, b1);
                        // For example, with a gap of 20, a at 0..1000 and b at 1015..2000 merge
                        // into 0..2000.
                        if (lo > la.T1 + gap || hi < la.T0 - gap)
                            return;
                        // Keep the ends that are joined to other walls where they are.
                        const double t0 = std::min(la.T0, lo), t1 = std::max(la.T1, hi);
                        a.A = la.At(t0);
                        a.B = la.At(t1);
                        // The merged ends may be new, so both joins are cleared; JoinCorners, if
                        // still to run, and PullInFreeEnds treat them as free.
                        a.Joined[0] = a.Joined[1] = false;
                        a.Confidence = std::min(a.Confidence, b.Confidence);
                        b.Gone = true;
                        merged = true;
                    },
                    seen, static_cast<int>(i));
            }
        }
    }

    // Each wall end runs on (or back) to where its centre line meets the centre line of a wall it
    // leads into: corners and T-junctions close, as they do when drawn in the designer.
    void JoinCorners()
    {
        TGrid grid(1000);
        for (size_t i = 0; i < fWalls.size(); ++i)
            if (!fWalls[i].Gone)
                grid.Add(static_cast<int>(i), fWalls[i].A, fWalls[i].B, kCadMaxWallMm);
        std::vector<int> seen(fWalls.size(), -1);
        int stamp = 0;
        for (size_t i = 0; i < fWalls.size(); ++i) {
            if (fWalls[i].Gone)
                continue;
            for (int end = 0; end < 2; ++end) {
                TWall& a = fWalls[i];
                // out points from the wall's body through end e.
                const TV e = end ? a.B : a.A, other = end ? a.A : a.B;
                const double len = (e - other).Len();
                if (len < 1)
                    continue;
                const TV out = (e - other) * (1 / len);
                double best = 1e300;
                TV to{};
                grid.Near(
                    e, e, kCadMaxWallMm,
                    [&](int j) {
                        if (static_cast<size_t>(j) == i)
                            return;
                        const TWall& b = fWalls[size_t(j)];
                        if (b.Gone)
                            return;
                        const TV bd = b.B - b.A;
                        const double bl = bd.Len();
                        if (bl < 1)
                            return;
                        const TV bu = bd * (1 / bl);
                        const double cross = out.Cross(bu);
                        if (std::abs(cross) < 0.34) // within 20 degrees: no corner
                            return;
                        // e + out s on b's line.
                        const double s = (b.A - e).Cross(bu) / cross;
                        const double reach = b.Thickness / 2 + a.Thickness / 2 + 30;
                        // An end may grow by up to both half-thicknesses plus 30 mm, or shrink by
                        // up to b's half-thickness plus 30 mm and never by more than half its own
                        // length. For two 240 mm walls that is +270 or −150 mm.
                        if (s > reach || s < -(b.Thickness / 2 + 30) || -s > len / 2)
                            return;
                        const TV x = e + out * s;
                        const double tb = bu.Dot(x - b.A);
                        const double slack = a.Thickness / 2 + b.Thickness / 2 + 30;
                        // The meeting point must lie on b, or within both half-thicknesses plus 30
                        // mm past b's ends.
                        if (tb < -slack || tb > bl + slack)
                            return;
                        if (std::abs(s) < best) {
                            best = std::abs(s);
                            to = x;
                        }
                    },
                    seen, ++stamp);
                if (best < 1e300) {
                    (end ? a.B : a.A) = to;
                    a.Joined[end] = true;
                }
            }
        }
    }

    // A wall is drawn in the plan with its body carried half its thickness past its ends; where the
    // drawing's wall just ends, the plan's centre line stops that much short, so the body ends where
    // the drawing's does.
    void PullInFreeEnds()
    {
        for (TWall& w : fWalls) {
            if (w.Gone)
                continue;
            const TV d = w.B - w.A;
            const double len = d.Len();
            // Free ends are pulled in by half the thickness. For example, a free 240 mm wall 3000
            // mm long becomes 2760, and its body, carried 120 mm past each end, still spans 3000.
            double pull[2] = {w.Joined[0] ? 0 : w.Thickness / 2, w.Joined[1] ? 0 : w.Thickness / 2};
            // A wall too short to lose both pulls and keep max(20, half its thickness) is left
            // whole.
            if (len - pull[0] - pull[1] < std::max(20.0, w.Thickness / 2))
                continue;
            const TV u = d * (1 / len);
            // An end next to an opening stays: the opening's jamb is where the drawing shows it.
            for (int e = 0; e < 2; ++e)
                if (pull[e] > 0 && NearOpening(e ? w.B : w.A))
                    pull[e] = 0;
            w.A = w.A + u * pull[0];
            w.B = w.B - u * pull[1];
        }
    }

    bool NearOpening(TV p) const
    {
        for (const TOpening& o : fOpenings) {
            const TV rel = p - o.Centre;
            // Near means within half the opening's width plus 150 mm along it, and within 300 mm
            // across it.
            if (std::abs(rel.Dot(o.Along)) <= o.Width / 2 + 150 && std::abs(rel.Cross(o.Along)) < 300)
                return true;
        }
        return false;
    }

    // Room words inside the walls: a text with a wall in each of the four directions around it.
    void FindRoomNames()
    {
        std::vector<TSeg> lines;
        for (const TWall& w : fWalls)
            if (!w.Gone && (w.B - w.A).Len() > 1)
                lines.push_back(w.Line());
        for (const TCadText& t : fDrawing.Texts) {
            if (t.Dimension || !Shown(t.Layer))
                continue;
            std::u16string name;
            if (!RoomNameOf(t.Text, name))
                continue;
            const TV p = Mm(t.At);
            int sides = 0;
            // Each of the four axis directions counts at most once, at the first wall its ray
            // meets.
            for (const TV dir : {TV{1, 0}, TV{-1, 0}, TV{0, 1}, TV{0, -1}}) {
                for (const TSeg& s : lines) {
                    // The ray p + dir k (k up to 30 m) crosses the wall's centre line.
                    const TV a = s.At(s.T0), b = s.At(s.T1);
                    const TV ab = b - a;
                    const double den = dir.Cross(ab);
                    if (std::abs(den) < 1e-9)
                        continue;
                    // k is the distance along the ray in millimetres. m is the position along the
                    // wall, 0 at one end and 1 at the other, with 1% slack either side.
                    const double k = (a - p).Cross(ab) / den, m = (a - p).Cross(dir) / den;
                    if (k > 0 && k < 30000 && m >= -0.01 && m <= 1.01) {
                        ++sides;
                        break;
                    }
                }
            }
            if (sides < 4) {
                ++fNamesOutside;
                continue;
            }
            // A repeat of the same name within 500 mm of one already found is dropped.
            bool twin = false;
            for (const auto& [n, at] : fNames)
                if (n == name && (at - p).Len() < 500)
                    twin = true;
            if (!twin)
                fNames.push_back({name, p});
        }
    }

    // Plan units are 20 mm, Y is negated and fShift is added: (2000, 1000) mm becomes (100, −50)
    // before the shift.
    TPlanPointF Plan(TV mm) const { return {mm.X / 20 + fShift.X, -mm.Y / 20 + fShift.Y}; }

    // The first pen width within one unit (20 mm) of the thickness wins, in list order and not by
    // nearness. For example, 240 mm is 12 units, and pens {11.5, 12.5} give 11.5. With no match
    // the thickness is rounded to whole units, at least 1.
    double SnapThickness(double mm) const
    {
        double units = mm / 20;
        for (double pen : fOptions.PenWidths)
            if (std::abs(pen - units) <= 1 + 1e-9) {
                units = pen;
                return units;
            }
        return std::max(1.0, std::nearbyint(units));
    }

    TPlanProposal Output()
    {
        // The plan keeps the drawing's own coordinates (so a plan exported and read again lands where
        // it was) unless they lie far off; then the walls move to the top left of the canvas.
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        size_t walls = 0;
        for (const TWall& w : fWalls)
            if (!w.Gone)
                for (TV p : {w.A, w.B}) {
                    const TV q = ToPlanVector(p) * (1.0 / 20);
                    x0 = std::min(x0, q.X);
                    y0 = std::min(y0, q.Y);
                    x1 = std::max(x1, q.X);
                    y1 = std::max(y1, q.Y);
                    // This counts endpoints; only whether it is zero matters.
                    ++walls;
                }
        if (walls && (x0 < 0 || y0 < 0 || x1 > 40000 || y1 > 40000))
            fShift = {40 - std::floor(x0 / 8) * 8, 40 - std::floor(y0 / 8) * 8};
        TPlanProposal out;
        for (const TWall& w : fWalls) {
            // Walls under 20 mm long are not output.
            if (w.Gone || (w.B - w.A).Len() < 20)
                continue;
            TProposedWall pw;
            pw.A = Plan(w.A);
            pw.B = Plan(w.B);
            pw.Thickness = SnapThickness(w.Thickness);
            pw.Confidence = w.Confidence;
            out.Walls.push_back(pw);
        }
        for (const TOpening& o : fOpenings) {
            TProposedOpening po;
            po.Kind = o.Kind;
            po.Centre = Plan(o.Centre);
            po.Width = o.Width / 20;
            const TV along = ToPlanVector(o.Along);
            po.Angle = std::atan2(along.Y, along.X) * 180 / kPi;
            // The angle is folded into (−90, 90], since a line's direction is only known up to a
            // half turn. For example, a drawing U of (0,1) becomes plan (0,−1), which is −90, then
            // turns to 90.
            if (po.Angle <= -90 + 1e-9 || po.Angle > 90 + 1e-9) {
                po.Angle += po.Angle > 0 ? -180 : 180;
            }
            const double rad = po.Angle * kPi / 180;
            const TV u{std::cos(rad), std::sin(rad)}, n{std::cos(rad + kPi / 2), std::sin(rad + kPi / 2)};
            const TPlanPointF swing = Plan(o.Swing);
            const TV rel{swing.X - po.Centre.X, swing.Y - po.Centre.Y};
            // Side tells which side of the folded direction's normal the swing point lies on, as
            // ±1.
            po.Side = rel.Dot(n) >= 0 ? 1 : -1;
            if (o.Kind == TProposedOpeningKind::pkDoor) {
                const TPlanPointF hinge = Plan(o.Hinge);
                // Hinge tells which way along the folded direction the hinge lies from the centre,
                // as ±1.
                po.Hinge = TV{hinge.X - po.Centre.X, hinge.Y - po.Centre.Y}.Dot(u) >= 0 ? 1 : -1;
            }
            po.Confidence = o.Confidence;
            out.Openings.push_back(po);
        }
        for (const auto& [name, at] : fNames)
            out.Texts.push_back({name, Plan(at), 0.9});
        for (const TCadMessage& m : fDrawing.Notes)
            out.Notes.push_back(CadMessageText(m, fTranslate));
        for (const std::u16string& n : fNotes)
            out.Notes.push_back(n);
        size_t other = 0;
        // Every path that is not an arc and lies off the wall layers is counted, whatever its kind
        // or whether its layer is shown.
        for (const TCadPath& p : fDrawing.Paths)
            if (!IsWallLayer(p.Layer) && p.Kind != TCadPath::TKind::pkArc)
                ++other;
        if (other)
            out.Notes.push_back(CadMessageText(
                {DP_TRANSLATE_NOOP("Cad", "墙体图层以外的 %1 条线（家具、尺寸、轴线等）未导入"),
                 {Utf8ToUtf16(std::to_string(other))}},
                fTranslate));
        if (fNamesOutside)
            out.Notes.push_back(
                CadMessageText({DP_TRANSLATE_NOOP("Cad", "%1 个房间名不在墙体围成的区域内，未导入"),
                                {Utf8ToUtf16(std::to_string(fNamesOutside))}},
                               fTranslate));
        if (out.Walls.empty())
            out.Notes.push_back(CadMessageText(
                {DP_TRANSLATE_NOOP("Cad",
                                   "所选图层上没有找到成对的平行线（相距 6-50 厘米）：请选择画墙线的图层"),
                 {}},
                fTranslate));
        return out;
    }

    const TCadDrawing& fDrawing;
    TCadImportOptions fOptions;
    TCadTranslate fTranslate;
    // Millimetres per drawing unit, fixed by the constructor.
    double fMm = 1;
    std::vector<int> fLayers;
    std::vector<char> fWallLayer;
    // fSegs holds the wall layers' merged pieces (after PairWalls, only those not taken for
    // windows); fAll holds every shown layer's pieces, merged per layer.
    std::vector<TSeg> fSegs, fAll;
    std::vector<TWall> fWalls;
    // fCandidateWindows holds windows until BridgeOpenings copies those in walls into fOpenings.
    std::vector<TOpening> fOpenings, fCandidateWindows;
    std::vector<std::pair<std::u16string, TV>> fNames;
    std::vector<std::u16string> fNotes;
    size_t fNamesOutside = 0;
    // Zero unless Output moves the walls into the canvas.
    TV fShift{0, 0};
};

} // namespace

TPlanProposal ProposePlan(const TCadDrawing& drawing, const TCadImportOptions& options,
                          TCadTranslate translate)
{
    // A new finder for each call, so no state carries between drawings.
    return TPlanFinder(drawing, options, translate).Find();
}
