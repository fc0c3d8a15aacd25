// SPDX-License-Identifier: Apache-2.0
#include "designer/cad/dxfwriter.h"

#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <system_error>

#include "designer/openings.h"
#include "designer/plan/openinggaps.h"
#include "designer/planelements.h"
#include "designer/rooms.h"
#include "diagram/graphcontrol.h"
#include "platform/unicode.h"

namespace {

constexpr double kPi = std::numbers::pi;
// kMm scales every plan length written to the file: wall widths, opening sizes, text heights and
// dimension figures all pass through it.
constexpr double kMm = 20; // millimetres in a plan unit

struct TP
{
    double X = 0, Y = 0;
};

// Plan units (y down) to drawing millimetres (y up).
TP Mm(double x, double y)
{
    // y is negated because the plan's y points down; example: (10, 5) gives (200, -100).
    return {x * kMm, -y * kMm};
}

// Formats with six decimals, then drops trailing zeros but keeps one after the point: 2.5 gives
// "2.5", 3 gives "3.0", 0 gives "0.0".
std::string Number(double v)
{
    // Tiny values become exactly zero so rounding cannot print "-0.000000".
    if (std::abs(v) < 5e-7)
        v = 0;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    // Trailing zeros say nothing.
    std::string s = buf;
    while (s.size() > 1 && s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s += '0';
    return s;
}

// Texts are written in the GBK code page ($DWGCODEPAGE ANSI_936), as Chinese drawings are: ezdxf,
// LibreCAD and CAD programs all decode it, while \U+XXXX escapes in a CP1252 file are left undecoded
// by some readers. A character GBK lacks (² and the like) is written as \U+XXXX.
class TGbk
{
public:
    TGbk() : fHandle(iconv_open("GBK", "UTF-8")) {}
    ~TGbk()
    {
        if (fHandle != reinterpret_cast<iconv_t>(-1))
            iconv_close(fHandle);
    }
    TGbk(const TGbk&) = delete;
    TGbk& operator=(const TGbk&) = delete;

    // Makes the text fit one group value: line breaks become spaces and other control characters
    // go, since a newline inside a value would end it early in the file.
    std::string operator()(std::u16string_view text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c == u'\n' || c == u'\r') {
                out += ' ';
                continue;
            }
            if (c < 0x20)
                continue;
            if (c < 0x7F) {
                out += static_cast<char>(c);
                continue;
            }
            // Each UTF-16 unit is encoded alone, so a surrogate, half of a character beyond the
            // basic plane, cannot be converted and is written as '?'.
            if (c >= 0xD800 && c <= 0xDFFF) {
                out += '?';
                continue;
            }
            // Units GBK lacks, or any unit when the converter failed to open, are written as \U+
            // with four hex digits.
            if (!Encode(c, out)) {
                char buf[12];
                std::snprintf(buf, sizeof buf, "\\U+%04X", static_cast<unsigned>(c));
                out += buf;
            }
        }
        return out;
    }

private:
    // Converts one unit through UTF-8 to GBK, resetting the state first; fails when iconv reports
    // an error or leaves input over.
    bool Encode(char16_t c, std::string& out)
    {
        if (fHandle == reinterpret_cast<iconv_t>(-1))
            return false;
        std::string utf8 = Utf16ToUtf8(std::u16string_view(&c, 1));
        char buf[8];
        char* in = utf8.data();
        size_t inLeft = utf8.size();
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        iconv(fHandle, nullptr, nullptr, nullptr, nullptr);
        if (iconv(fHandle, &in, &inLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || inLeft != 0)
            return false;
        out.append(buf, static_cast<size_t>(dst - buf));
        return true;
    }
    iconv_t fHandle;
};

std::string Escaped(std::u16string_view text)
{
    // One converter per thread, opened on first use and kept, because each conversion changes the
    // iconv handle's state.
    static thread_local TGbk gbk;
    return gbk(text);
}

// Accumulates the file as text, each group code and its value on two lines, and hands out
// hexadecimal handles from a counter; in R12 mode handles, subclass markers and owners are left
// unwritten.
class TDxfOut
{
public:
    explicit TDxfOut(bool r12) : fR12(r12) {}
    void G(int code, std::string_view value)
    {
        char buf[16];
        // The code is right-aligned in three columns, and the value follows on its own line.
        std::snprintf(buf, sizeof buf, "%3d\n", code);
        fText += buf;
        fText += value;
        fText += '\n';
    }
    void G(int code, double value) { G(code, Number(value)); }
    void I(int code, long long value) { G(code, std::to_string(value)); }
    // x, y and z take the code, the code + 10 and the code + 20, with z always 0: Point(10, p)
    // writes groups 10, 20 and 30.
    void Point(int code, TP p)
    {
        G(code, p.X);
        G(code + 10, p.Y);
        G(code + 20, 0.0);
    }
    // A new handle (hex), written with code 5 (105 for dimension styles) unless R12.
    std::string Handle(int code = 5)
    {
        char buf[20];
        std::snprintf(buf, sizeof buf, "%X", fNext++);
        // The counter advances even in R12, where the handle is not written.
        if (!fR12)
            G(code, buf);
        return buf;
    }
    // Takes a handle without writing it, for objects written later whose handle others must name
    // first.
    std::string Reserve()
    {
        char buf[20];
        std::snprintf(buf, sizeof buf, "%X", fNext++);
        return buf;
    }
    void Sub(std::string_view marker)
    {
        if (!fR12)
            G(100, marker);
    }
    void Owner(const std::string& h)
    {
        if (!fR12)
            G(330, h);
    }
    bool R12() const { return fR12; }
    std::string& Text() { return fText; }
    unsigned NextHandle() const { return fNext; }

private:
    bool fR12;
    std::string fText;
    // Handles start at 0x30 and only grow, so each object gets its own.
    unsigned fNext = 0x30;
};

// Parallel to kLayerColours, in the same order and of the same length; the LAYER table's count of
// 8 is these seven plus "0".
const char* const kLayers[] = {"WALL", "DOOR", "WINDOW", "TEXT", "AREA", "FURNITURE", "DIMENSION"};
const int kLayerColours[] = {7, 1, 4, 7, 3, 8, 2};

// A block definition for the BLOCKS section: lines, arcs and texts in drawing millimetres around
// the insertion point. RecordHandle is filled in by Compose.
struct TBlockDef
{
    std::string Name;
    std::string Layer;
    std::vector<std::pair<TP, TP>> Lines;
    struct TArc
    {
        TP C;
        double R, A0, A1;
    };
    std::vector<TArc> Arcs;
    struct TText
    {
        TP At;
        double Height;
        std::string Text;
    };
    std::vector<TText> Texts;
    std::string RecordHandle;
};

struct TEntity
{
    enum class TKind { ekLine, ekPolyline, ekText, ekInsert, ekHatch, ekDimension } Kind;
    std::string Layer;
    std::vector<TP> Points; // line: 2; polyline and hatch: the ring; dimension: the two measured points,
                            // then the dimension line's point and the text's
    bool Closed = false;
    std::string Text; // text, block name
    // An opening's ScaleY is +1 or -1 and mirrors its block; Measured is a dimension's length in
    // millimetres.
    double Height = 0, Angle = 0, ScaleX = 1, ScaleY = 1, Measured = 0;
    TEntity(TKind kind, std::string layer, std::vector<TP> points)
        : Kind(kind), Layer(std::move(layer)), Points(std::move(points))
    {
    }
};

// Turns a plan into DXF text in two stages: Collect gathers entities and block definitions from
// the graph, and Compose writes them. Run calls them in that order, with Extents between.
class TPlanWriter
{
public:
    TPlanWriter(const TGraphControl& graph, const TOpeningLibrary& library, bool r12)
        : fGraph(const_cast<TGraphControl&>(graph)), fLibrary(library), fOut(r12)
    {
    }

private:
    void Line(const std::string& layer, TP a, TP b)
    {
        // Lines under a millionth of a millimetre are dropped, so gaps that meet and faces of zero
        // length leave nothing.
        if (std::hypot(a.X - b.X, a.Y - b.Y) < 1e-6)
            return;
        fEntities.push_back(TEntity(TEntity::TKind::ekLine, layer, {a, b}));
    }

    // Walls are gathered first so each wall's ends can be checked against all the others, then
    // pictures and text boxes, then the rooms' areas and dimensions; hidden objects are skipped.
    // The entities are written in this order.
    void Collect()
    {
        const TGraphObjectList& objects = fGraph.Objects();
        std::vector<TWallLine*> walls;
        for (int i = 0; i < objects.Count(); ++i) {
            TGraphObject* o = objects.Items(i);
            if (!o->Showing())
                continue;
            if (o->InheritsFrom(&TWallLine::ClassInfo))
                walls.push_back(static_cast<TWallLine*>(o));
        }
        for (TWallLine* w : walls)
            WallFaces(*w, walls);
        for (int i = 0; i < objects.Count(); ++i) {
            TGraphObject* o = objects.Items(i);
            if (!o->Showing())
                continue;
            if (o->InheritsFrom(&TFPImageNode::ClassInfo))
                Picture(*static_cast<TGraphNode*>(o));
            else if (o->InheritsFrom(&TFPTextBoxNode::ClassInfo))
                TextBox(*o);
        }
        Rooms();
    }

    // Whether the wall's end lies on another wall (a corner or a T): no line closes it there.
    static bool EndJoined(TPoint p, const TWallLine& self, const std::vector<TWallLine*>& walls)
    {
        // Projects p onto each segment of every other wall, clamped to the segment, and counts it
        // joined within one plan unit. Example: p = (5, 1) and a segment from (0, 0) to (10, 0)
        // give t = 0.5 and a distance of 1, so p is joined.
        for (const TWallLine* w : walls) {
            if (w == &self)
                continue;
            const TPoints& pts = w->Polyline();
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                const double ax = pts[i].X, ay = pts[i].Y, bx = pts[i + 1].X, by = pts[i + 1].Y;
                const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
                if (l2 == 0)
                    continue;
                const double t = std::clamp(((p.X - ax) * dx + (p.Y - ay) * dy) / l2, 0.0, 1.0);
                if (std::hypot(ax + t * dx - p.X, ay + t * dy - p.Y) <= 1)
                    return true;
            }
        }
        return false;
    }

    // Draws a wall as its two faces, h either side of the centre line and broken at openings, with
    // jambs across each opening, caps at free ends and, outside R12, a solid hatch of the body.
    void WallFaces(TWallLine& wall, const std::vector<TWallLine*>& walls)
    {
        TPoints pts;
        // Repeated consecutive points are merged, so no segment has zero length.
        for (const TPoint& p : wall.Polyline())
            if (pts.empty() || !(pts.back() == p))
                pts.push_back(p);
        if (pts.size() < 2)
            return;
        const double w = std::max(1, wall.Pen().Width());
        const std::vector<TWallGap>& gaps = WallGapsOf(wall);
        // A ring repeats its first point at the end; then every point is an inner one and neither
        // end is capped.
        const bool closed = pts.size() > 2 && pts.front() == pts.back();
        const size_t n = pts.size();
        // A hairline stays a line.
        if (w <= 1) {
            for (const auto& run : WallRuns(pts, gaps))
                for (size_t i = 0; i + 1 < run.size(); ++i)
                    Line("WALL", Mm(run[i].X, run[i].Y), Mm(run[i + 1].X, run[i + 1].Y));
            return;
        }
        const double h = w / 2;
        const bool joined[2] = {closed || EndJoined(pts.front(), wall, walls),
                                closed || EndJoined(pts.back(), wall, walls)};
        // For each segment, the faces on both sides are cut by the gaps on that segment, the jambs
        // are drawn, and free ends are capped.
        for (size_t i = 0; i + 1 < n; ++i) {
            const double ax = pts[i].X, ay = pts[i].Y, bx = pts[i + 1].X, by = pts[i + 1].Y;
            const double len = std::hypot(bx - ax, by - ay);
            const double ux = (bx - ax) / len, uy = (by - ay) / len, nx = -uy, ny = ux;
            // Where each face starts and ends along the segment: square ends carried on by half the
            // width, mitred into the neighbouring segment at inner points.
            const auto mitre = [&](size_t at, bool start, double side) {
                // At a free end the face runs h past the point: a square end.
                const bool inner = closed || (at > 0 && at + 1 < n);
                if (!inner)
                    return start ? -h : len + h;
                // The neighbouring segment's direction v (coming into the start, leaving the end) and
                // its face on the same side: points q with (q - P) . n' = side h.
                const size_t prev = at == 0 ? n - 2 : at - 1, next = at + 1 == n ? 1 : at + 1;
                const TPoint& o = start ? pts[prev] : pts[next];
                double vx = o.X - pts[at].X, vy = o.Y - pts[at].Y;
                const double vl = std::hypot(vx, vy);
                if (vl == 0)
                    return start ? 0.0 : len;
                vx /= vl;
                vy /= vl;
                if (start) {
                    vx = -vx;
                    vy = -vy;
                }
                const double onx = -vy, ony = vx;
                const double den = ux * onx + uy * ony;
                if (std::abs(den) < 1e-9)
                    return start ? 0.0 : len;
                // t is how far past the point along this segment the face meets the neighbour's
                // face on the same side. Example in plan units: segment (0,0) to (10,0), next
                // leaving along +y, h = 2: the +n face ends at 8, the -n face at 12.
                const double t = side * h * (1 - (nx * onx + ny * ony)) / den;
                // The clamp keeps a sharp angle from throwing the face far out; nearly parallel
                // neighbours were returned at the point above.
                return (start ? 0.0 : len) + std::clamp(t, -kWallMitreLimit * h, kWallMitreLimit * h);
            };
            // The gaps on this segment as intervals of distance along it, sorted by start.
            std::vector<std::pair<double, double>> cut;
            for (const TWallGap& g : gaps)
                if (g.Segment == static_cast<int>(i))
                    cut.push_back({std::min(g.From, g.To), std::max(g.From, g.To)});
            std::sort(cut.begin(), cut.end());
            for (double side : {1.0, -1.0}) {
                double from = mitre(i, true, side), to = mitre(i + 1, false, side);
                const auto at = [&](double t) {
                    return Mm(ax + ux * t + nx * side * h, ay + uy * t + ny * side * h);
                };
                double start = from;
                for (const auto& [g0, g1] : cut) {
                    if (g0 > start)
                        Line("WALL", at(start), at(std::min(g0, to)));
                    // Taking the maximum keeps overlapping gaps from drawing a face back over one.
                    start = std::max(start, g1);
                }
                if (to > start)
                    Line("WALL", at(start), at(to));
            }
            // The jambs of the openings, across the wall.
            for (const auto& [g0, g1] : cut)
                for (double t : {g0, g1})
                    Line("WALL", Mm(ax + ux * t + nx * h, ay + uy * t + ny * h),
                         Mm(ax + ux * t - nx * h, ay + uy * t - ny * h));
            // Free ends closed across.
            if (i == 0 && !joined[0])
                Line("WALL", Mm(ax - ux * h + nx * h, ay - uy * h + ny * h),
                     Mm(ax - ux * h - nx * h, ay - uy * h - ny * h));
            // Only the last segment, where i + 2 == n, can end free.
            if (i + 2 == n && !joined[1])
                Line("WALL", Mm(bx + ux * h + nx * h, by + uy * h + ny * h),
                     Mm(bx + ux * h - nx * h, by + uy * h - ny * h));
        }
        // The body filled.
        if (!fOut.R12())
            for (const TWallPiece& piece : WallShape(pts, w, gaps)) {
                // Each piece of the wall's shape becomes a closed hatch; pieces under three points
                // are dropped.
                TEntity hatch{TEntity::TKind::ekHatch, "WALL", {}};
                for (const TWallPointF& p : piece)
                    hatch.Points.push_back(Mm(p.X, p.Y));
                hatch.Closed = true;
                if (hatch.Points.size() >= 3)
                    fEntities.push_back(std::move(hatch));
            }
    }

    // Adds the block unless one of that name exists; the names carry the sizes, so same-sized
    // openings share one definition and the first definition stays.
    std::string Block(TBlockDef def)
    {
        for (const TBlockDef& b : fBlocks)
            if (b.Name == def.Name)
                return b.Name;
        fBlocks.push_back(std::move(def));
        return fBlocks.back().Name;
    }

    // An opening that OpeningGapOf places in a wall becomes a block insert; furniture and openings
    // in no wall are drawn as their bounding rectangle.
    void Picture(TGraphNode& node)
    {
        const TOpeningKind kind = OpeningKindOf(&node);
        const TRect r = node.BoundsRect();
        if (kind != TOpeningKind::okNone) {
            const TOpeningGap gap = OpeningGapOf(fGraph, node, fLibrary);
            if (gap.Wall) {
                Opening(node, kind, gap);
                return;
            }
        }
        // Furniture and openings in no wall: their outline.
        TEntity e{TEntity::TKind::ekPolyline,
                  kind == TOpeningKind::okNone
                      ? "FURNITURE"
                      : (node.Hint().find(u"窗") != std::u16string::npos ? "WINDOW" : "DOOR"),
                  {}};
        // Corners go top-left, top-right, bottom-right, bottom-left on screen; Mm flips them into
        // drawing axes.
        e.Points = {Mm(r.Left, r.Top), Mm(r.Right, r.Top), Mm(r.Right, r.Bottom), Mm(r.Left, r.Bottom)};
        e.Closed = true;
        fEntities.push_back(std::move(e));
    }

    // Inserts a block at the middle of the gap in the wall's segment, rotated along the segment
    // and mirrored to the side the picture stands on.
    void Opening(TGraphNode& node, TOpeningKind kind, const TOpeningGap& gap)
    {
        const TPoints& pts = gap.Wall->Polyline();
        const size_t s = static_cast<size_t>(gap.Gap.Segment);
        // A gap on a segment the wall does not have, or on a zero-length one, draws nothing.
        if (s + 1 >= pts.size())
            return;
        const double ax = pts[s].X, ay = pts[s].Y, bx = pts[s + 1].X, by = pts[s + 1].Y;
        const double len = std::hypot(bx - ax, by - ay);
        if (len == 0)
            return;
        const double ux = (bx - ax) / len, uy = (by - ay) / len;
        // mid and width are distances along the segment, in plan units.
        const double mid = (gap.Gap.From + gap.Gap.To) / 2, width = std::abs(gap.Gap.To - gap.Gap.From);
        const double cx = ax + ux * mid, cy = ay + uy * mid;
        const double thick = std::max(1, gap.Wall->Pen().Width());
        const TRect r = node.BoundsRect();
        // The side of the wall the picture stands on (a door's swing, a bay's bay).
        const double px = (r.Left + r.Right) / 2.0 - cx, py = (r.Top + r.Bottom) / 2.0 - cy;
        const double nx = -uy, ny = ux;
        const double side = px * nx + py * ny >= 0 ? 1 : -1;
        // In drawing axes: the direction, its angle, and which way the block is mirrored.
        const TP c = Mm(cx, cy);
        // The drawing's y is the plan's negated, so the direction becomes (ux, -uy) and the angle
        // is measured in drawing axes.
        const double dux = ux, duy = -uy;
        const double angle = std::atan2(duy, dux) * 180 / kPi;
        // Plan normal n maps to (nx, -ny) in drawing axes; the block's +y is the drawing's left of u.
        const double leftX = -duy, leftY = dux;
        // Example: a wall along plan +x with the picture below it on screen gives side = 1, left =
        // (0, 1) and a product of -1, so ScaleY = -1 and the block's +y points down in the
        // drawing, toward the picture.
        const double sideInDrawing = (nx * leftX + -ny * leftY) * side >= 0 ? 1 : -1;
        // Block sizes in millimetres: a gap 45 plan units wide in a wall 12 thick gives W = 900, T
        // = 240 and the name DOOR_900_240.
        const double W = width * kMm, T = thick * kMm;
        TEntity e{TEntity::TKind::ekInsert, "DOOR", {c}};
        e.Angle = angle;
        e.ScaleY = sideInDrawing;
        char name[64];
        if (kind == TOpeningKind::okSwing) {
            std::snprintf(name, sizeof name, "DOOR_%.0f_%.0f", W, T);
            TBlockDef def{name, "DOOR", {}, {}, {}, {}};
            // The opening on the wall's face, the leaf standing open at the left jamb, its swing.
            def.Lines.push_back({{-W / 2, T / 2}, {-W / 2, T / 2 + W}});
            // The arc is centred on the hinge, radius W, from 0 to 90 degrees: from the direction
            // of the other jamb round to the open leaf.
            def.Arcs.push_back({{-W / 2, T / 2}, W, 0, 90});
            e.Text = Block(std::move(def));
        } else {
            // A non-swing opening counts as a door only when its hint contains 门.
            const bool door = node.Hint().find(u"门") != std::u16string::npos;
            const bool bay = kind == TOpeningKind::okBay;
            std::snprintf(name, sizeof name, "%s_%.0f_%.0f",
                          door ? "SLIDING_DOOR" : (bay ? "BAY_WINDOW" : "WINDOW"), W, T);
            TBlockDef def{name, door ? "DOOR" : "WINDOW", {}, {}, {}, {}};
            if (door) {
                // Two leaves side by side, each over half the opening and a little more.
                def.Lines.push_back({{-W / 2, T / 6}, {W / 8, T / 6}});
                def.Lines.push_back({{-W / 2, -T / 6}, {W / 8, -T / 6}});
                // The second leaf is the first moved down by T / 3, lines at -T/6 and -T/2 from
                // -W/8 to W/2, so the two overlap over the middle quarter. Example: W = 900 gives
                // leaves 562.5 long.
                def.Lines.push_back({{-W / 8, T / 6 - T / 3}, {W / 2, T / 6 - T / 3}});
                def.Lines.push_back({{-W / 8, -T / 6 - T / 3}, {W / 2, -T / 6 - T / 3}});
            } else {
                // Four lines across the whole opening: the two faces and two between them.
                for (double y : {-T / 2, -T / 6, T / 6, T / 2})
                    def.Lines.push_back({{-W / 2, y}, {W / 2, y}});
                if (bay) {
                    // The depth is the picture's smaller side in millimetres less the wall's
                    // thickness; the bay is drawn only when that is positive, as a trapezoid out
                    // from the +y face.
                    const double depth = std::min(r.Right - r.Left, r.Bottom - r.Top) * kMm - T;
                    if (depth > 0) {
                        def.Lines.push_back({{-W / 2, T / 2}, {-W / 2 + depth, T / 2 + depth}});
                        def.Lines.push_back(
                            {{-W / 2 + depth, T / 2 + depth}, {W / 2 - depth, T / 2 + depth}});
                        def.Lines.push_back({{W / 2 - depth, T / 2 + depth}, {W / 2, T / 2}});
                    }
                }
            }
            // Windows and sliding doors go on their block's layer; swing doors stay on DOOR.
            e.Layer = def.Layer;
            e.Text = Block(std::move(def));
        }
        fEntities.push_back(std::move(e));
    }

    // A text box becomes one centred TEXT at the middle of its bounds; trailing spaces and line
    // breaks are trimmed, and an empty box writes nothing.
    void TextBox(const TGraphObject& o)
    {
        std::u16string text = o.Text();
        while (!text.empty() && (text.back() == u' ' || text.back() == u'\n' || text.back() == u'\r'))
            text.pop_back();
        if (text.empty())
            return;
        const TRect r = o.BoundsRect();
        TEntity e{TEntity::TKind::ekText, "TEXT", {Mm((r.Left + r.Right) / 2.0, (r.Top + r.Bottom) / 2.0)}};
        e.Text = Escaped(text);
        // The font's height, sign dropped and at least 1, in millimetres times 0.75: a height of
        // -16 gives 240.
        e.Height = std::max(1, std::abs(o.Font().Height())) * kMm * 0.75;
        fEntities.push_back(std::move(e));
    }

    // For each room with at least three ring points: its area as text, and two aligned dimensions
    // along the sides of the rectangle around it, oriented by its longest edge.
    void Rooms()
    {
        const TPlanAreas areas = MeasurePlan(fGraph);
        for (const TRoomInfo& room : areas.Rooms) {
            const TPlanRing& ring = room.Outline.Outer;
            if (ring.size() < 3)
                continue;
            // The area under the name.
            char buf[48];
            std::snprintf(buf, sizeof buf, "%.2f ", room.Area);
            // The label point moved 8 plan units down the plan, 160 mm lower in the drawing, at a
            // fixed 200 mm height; "%.2f " keeps two decimals and a space before the unit sign.
            TEntity area{TEntity::TKind::ekText, "AREA", {Mm(room.LabelAt.X, room.LabelAt.Y + 8)}};
            area.Text = Escaped(Utf8ToUtf16(buf) + u"㎡");
            area.Height = 200;
            fEntities.push_back(std::move(area));
            // 开间 and 进深: the sides of the rectangle around the room along its longest side.
            size_t longest = 0;
            // best starts below any length, so the first edge is taken and ties keep the earlier
            // edge.
            double best = -1;
            for (size_t i = 0; i < ring.size(); ++i) {
                const TPlanPointF& a = ring[i];
                const TPlanPointF& b = ring[(i + 1) % ring.size()];
                const double l = std::hypot(b.X - a.X, b.Y - a.Y);
                if (l > best) {
                    best = l;
                    longest = i;
                }
            }
            const TPlanPointF& a = ring[longest];
            const TPlanPointF& b = ring[(longest + 1) % ring.size()];
            // u runs along the longest edge, v at right angles to it; the ring's extents along
            // these axes give the rectangle.
            const double ux = (b.X - a.X) / best, uy = (b.Y - a.Y) / best, vx = -uy, vy = ux;
            double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
            for (const TPlanPointF& p : ring) {
                u0 = std::min(u0, p.X * ux + p.Y * uy);
                u1 = std::max(u1, p.X * ux + p.Y * uy);
                v0 = std::min(v0, p.X * vx + p.Y * vy);
                v1 = std::max(v1, p.X * vx + p.Y * vy);
            }
            const auto at = [&](double u, double v) { return Mm(u * ux + v * vx, u * uy + v * vy); };
            // The dimension lines sit inside the room, 20 plan units in, or a quarter of the span
            // when that is less: a room 60 deep gets 15.
            const double inset = std::min(20.0, (v1 - v0) / 4), insetU = std::min(20.0, (u1 - u0) / 4);
            // The first measures the rectangle's length along u on its v0 side, the second its
            // depth along v on its u0 side, both in millimetres.
            Dimension(at(u0, v0), at(u1, v0), at(u0, v0 + inset), (u1 - u0) * kMm);
            Dimension(at(u0, v0), at(u0, v1), at(u0 + insetU, v0), (v1 - v0) * kMm);
        }
    }

    // Adds a DIMENSION and its own anonymous block holding the drawn dimension: the line through
    // `through`, extension lines, ticks and the figure.
    void Dimension(TP p1, TP p2, TP through, double measured)
    {
        TEntity d{TEntity::TKind::ekDimension, "DIMENSION", {p1, p2}};
        const double dx = p2.X - p1.X, dy = p2.Y - p1.Y, l = std::hypot(dx, dy);
        // Dimensions under a millimetre are left out.
        if (l < 1)
            return;
        const double ux = dx / l, uy = dy / l;
        // The dimension line through `through`, parallel to p1 p2.
        const double off = (through.X - p1.X) * -uy + (through.Y - p1.Y) * ux;
        const TP q1{p1.X - uy * off, p1.Y + ux * off}, q2{p2.X - uy * off, p2.Y + ux * off};
        // Points end up as p1, p2, q2 and the text position, the order WriteEntity reads.
        d.Points.push_back(q2);
        d.Points.push_back({(q1.X + q2.X) / 2 - uy * 150, (q1.Y + q2.Y) / 2 + ux * 150});
        d.Angle = std::atan2(dy, dx) * 180 / kPi;
        d.Measured = measured;
        char name[32];
        // "*D" and a running number make every dimension's block name unique, so these skip
        // Block's check; the block writer flags names starting "*D" as anonymous.
        std::snprintf(name, sizeof name, "*D%zu", fDimensions++);
        TBlockDef def{name, "DIMENSION", {}, {}, {}, {}};
        def.Lines.push_back({q1, q2});
        def.Lines.push_back({p1, q1});
        def.Lines.push_back({p2, q2});
        // Ticks at the ends, as architects draw them.
        for (const TP& q : {q1, q2})
            def.Lines.push_back({{q.X - 60 * (ux + -uy), q.Y - 60 * (uy + ux)},
                                 {q.X + 60 * (ux + -uy), q.Y + 60 * (uy + ux)}});
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", measured);
        // The figure sits at the text point, 150 mm off the middle of the dimension line.
        def.Texts.push_back({d.Points[3], 150, text});
        d.Text = name;
        fBlocks.push_back(std::move(def));
        fEntities.push_back(std::move(d));
    }

    // --- The file ------------------------------------------------------------------------------------

    void Table(const char* name, const std::string& handle, int count, const std::function<void()>& entries)
    {
        TDxfOut& o = fOut;
        o.G(0, "TABLE");
        o.G(2, name);
        if (!o.R12()) {
            o.G(5, handle);
            o.G(330, "0");
            o.Sub("AcDbSymbolTable");
        }
        o.I(70, count);
        if (!o.R12() && std::string_view(name) == "DIMSTYLE")
            o.Sub("AcDbDimStyleTable");
        entries();
        o.G(0, "ENDTAB");
    }

    // Starts a table record: its type, a new handle (code 105 for dimension styles), the table as
    // owner, and the two subclass markers.
    void Record(const char* type, const char* sub, const std::string& table, int handleCode = 5)
    {
        fOut.G(0, type);
        fOut.Handle(handleCode);
        fOut.Owner(table);
        fOut.Sub("AcDbSymbolTableRecord");
        fOut.Sub(sub);
    }

    // The head every entity shares: type, new handle, owning block record, subclass and layer;
    // each type then adds its own groups.
    void EntityHead(const char* type, const std::string& layer, const std::string& owner)
    {
        fOut.G(0, type);
        fOut.Handle();
        fOut.Owner(owner);
        fOut.Sub("AcDbEntity");
        fOut.G(8, layer);
    }

    void WriteEntity(const TEntity& e, const std::string& owner)
    {
        TDxfOut& o = fOut;
        switch (e.Kind) {
        case TEntity::TKind::ekLine:
            EntityHead("LINE", e.Layer, owner);
            o.Sub("AcDbLine");
            o.Point(10, e.Points[0]);
            o.Point(11, e.Points[1]);
            break;
        case TEntity::TKind::ekPolyline:
            // R12 has a POLYLINE whose 66 flag says vertices follow, a VERTEX per point and a
            // closing SEQEND.
            if (o.R12()) {
                EntityHead("POLYLINE", e.Layer, owner);
                o.I(66, 1);
                o.Point(10, {0, 0});
                o.I(70, e.Closed ? 1 : 0);
                for (const TP& p : e.Points) {
                    EntityHead("VERTEX", e.Layer, owner);
                    o.Point(10, p);
                }
                EntityHead("SEQEND", e.Layer, owner);
            } else {
                EntityHead("LWPOLYLINE", e.Layer, owner);
                o.Sub("AcDbPolyline");
                o.I(90, static_cast<long long>(e.Points.size()));
                o.I(70, e.Closed ? 1 : 0);
                for (const TP& p : e.Points) {
                    o.G(10, p.X);
                    o.G(20, p.Y);
                }
            }
            break;
        case TEntity::TKind::ekText:
            EntityHead("TEXT", e.Layer, owner);
            o.Sub("AcDbText");
            o.Point(10, e.Points[0]);
            o.G(40, e.Height);
            o.G(1, e.Text);
            // Alignments 72 = 1 and 73 = 2 centre the text both ways on point 11, set to the same
            // point as 10.
            o.I(72, 1);
            o.Point(11, e.Points[0]);
            o.Sub("AcDbText");
            o.I(73, 2);
            break;
        case TEntity::TKind::ekInsert:
            EntityHead("INSERT", e.Layer, owner);
            o.Sub("AcDbBlockReference");
            o.G(2, e.Text);
            o.Point(10, e.Points[0]);
            o.G(41, e.ScaleX);
            o.G(42, e.ScaleY);
            o.G(43, 1.0);
            o.G(50, e.Angle);
            break;
        case TEntity::TKind::ekHatch:
            EntityHead("HATCH", e.Layer, owner);
            o.Sub("AcDbHatch");
            o.Point(10, {0, 0});
            o.G(210, 0.0);
            o.G(220, 0.0);
            o.G(230, 1.0);
            o.G(2, "SOLID");
            // A solid, non-associative fill with one boundary path: 92 = 3 marks it external and a
            // polyline, 72 = 0 without bulges, 73 = 1 closed, then the vertex count and the
            // points.
            o.I(70, 1);
            o.I(71, 0);
            o.I(91, 1);
            o.I(92, 3);
            o.I(72, 0);
            o.I(73, 1);
            o.I(93, static_cast<long long>(e.Points.size()));
            for (const TP& p : e.Points) {
                o.G(10, p.X);
                o.G(20, p.Y);
            }
            o.I(97, 0);
            o.I(75, 0);
            o.I(76, 1);
            o.I(98, 0);
            break;
        case TEntity::TKind::ekDimension:
            EntityHead("DIMENSION", e.Layer, owner);
            o.Sub("AcDbDimension");
            o.G(2, e.Text);
            // Point 10 lies on the dimension line (q2) and 11 is the text's middle; 13 and 14
            // below are the measured points.
            o.Point(10, e.Points[2]);
            o.Point(11, e.Points[3]);
            // Outside R12, flag 32 marks the block as used by this dimension only, and group 42
            // carries the measurement.
            o.I(70, o.R12() ? 0 : 32);
            if (!o.R12())
                o.G(42, e.Measured);
            o.G(3, "Standard");
            o.Sub("AcDbAlignedDimension");
            o.Point(13, e.Points[0]);
            o.Point(14, e.Points[1]);
            o.G(50, e.Angle);
            o.Sub("AcDbRotatedDimension");
            break;
        }
    }

    // Writes everything but the header first, then the header, and returns the header followed by
    // the body, since $HANDSEED must exceed every handle given out.
    std::string Compose()
    {
        TDxfOut& o = fOut;
        const bool r12 = o.R12();
        // Handles fixed ahead: the tables, the block records, the root dictionary.
        const std::string hVport = o.Reserve(), hLtype = o.Reserve(), hLayer = o.Reserve(),
                          hStyle = o.Reserve(), hView = o.Reserve(), hUcs = o.Reserve(), hAppid = o.Reserve(),
                          hDimstyle = o.Reserve(), hRecords = o.Reserve(), hModel = o.Reserve(),
                          hPaper = o.Reserve(), hRoot = o.Reserve(), hGroups = o.Reserve(),
                          hLayouts = o.Reserve(), hModelLayout = o.Reserve(), hPaperLayout = o.Reserve(),
                          hStyleRec = o.Reserve();
        // Each block's record handle is reserved before anything is written, because the
        // BLOCK_RECORD table comes before the blocks that name it.
        for (TBlockDef& b : fBlocks)
            b.RecordHandle = o.Reserve();
        std::string body;
        // TABLES
        o.Text().clear();
        o.G(0, "SECTION");
        o.G(2, "TABLES");
        Table("VPORT", hVport, 1, [&] {
            Record("VPORT", "AcDbViewportTableRecord", hVport);
            o.G(2, "*ACTIVE");
            o.I(70, 0);
            o.G(10, 0.0);
            o.G(20, 0.0);
            o.G(11, 1.0);
            o.G(21, 1.0);
            o.G(12, (fMin.X + fMax.X) / 2);
            o.G(22, (fMin.Y + fMax.Y) / 2);
            // The view is centred on the extents; its height is 1.1 times the drawing's, at least
            // 1000 mm, with an aspect of 1.5.
            o.G(40, std::max(1000.0, (fMax.Y - fMin.Y) * 1.1));
            o.G(41, 1.5);
        });
        // R12 gets only Continuous; the count must match the records written.
        Table("LTYPE", hLtype, r12 ? 1 : 3, [&] {
            const char* names[] = {"ByBlock", "ByLayer", "Continuous"};
            for (const char* name : names) {
                if (r12 && std::string_view(name) != "Continuous")
                    continue;
                Record("LTYPE", "AcDbLinetypeTableRecord", hLtype);
                o.G(2, name);
                o.I(70, 0);
                o.G(3, std::string_view(name) == "Continuous" ? "Solid line" : "");
                o.I(72, 65);
                o.I(73, 0);
                o.G(40, 0.0);
            }
        });
        // "0" first, then the seven of kLayers, each with its colour and the Continuous line type.
        Table("LAYER", hLayer, 8, [&] {
            const auto layer = [&](const char* name, int colour) {
                Record("LAYER", "AcDbLayerTableRecord", hLayer);
                o.G(2, name);
                o.I(70, 0);
                o.I(62, colour);
                o.G(6, "Continuous");
            };
            layer("0", 7);
            for (size_t i = 0; i < std::size(kLayers); ++i)
                layer(kLayers[i], kLayerColours[i]);
        });
        Table("STYLE", hStyle, 1, [&] {
            // Written by hand rather than through Record because its handle is the reserved
            // hStyleRec.
            o.G(0, "STYLE");
            if (!r12) {
                o.G(5, hStyleRec);
                o.G(330, hStyle);
                o.Sub("AcDbSymbolTableRecord");
                o.Sub("AcDbTextStyleTableRecord");
            }
            o.G(2, "Standard");
            o.I(70, 0);
            o.G(40, 0.0);
            o.G(41, 1.0);
            o.G(50, 0.0);
            o.I(71, 0);
            o.G(42, 250.0);
            // The Chinese big font CAD programs carry, for the GBK texts.
            o.G(3, "txt");
            o.G(4, "gbcbig.shx");
        });
        // Tables with nothing in them, count 0.
        Table("VIEW", hView, 0, [] {});
        Table("UCS", hUcs, 0, [] {});
        Table("APPID", hAppid, 1, [&] {
            Record("APPID", "AcDbRegAppTableRecord", hAppid);
            o.G(2, "ACAD");
            o.I(70, 0);
        });
        // Sizes in millimetres: 100 mm arrows and 150 mm figures above the line, with no decimals.
        Table("DIMSTYLE", hDimstyle, 1, [&] {
            Record("DIMSTYLE", "AcDbDimStyleTableRecord", hDimstyle, 105);
            o.G(2, "Standard");
            o.I(70, 0);
            o.G(40, 1.0);    // DIMSCALE
            o.G(41, 100.0);  // DIMASZ
            o.G(42, 30.0);   // DIMEXO
            o.G(44, 60.0);   // DIMEXE
            o.G(140, 150.0); // DIMTXT
            o.I(77, 1);      // DIMTAD: the figure above the line
            o.G(147, 40.0);  // DIMGAP
            o.I(271, 0);     // DIMDEC
        });
        // Only outside R12: a record for each space and each block, so the count is 2 plus the
        // blocks.
        if (!r12)
            Table("BLOCK_RECORD", hRecords, static_cast<int>(2 + fBlocks.size()), [&] {
                const auto record = [&](const std::string& handle, const std::string& name,
                                        const std::string& layout) {
                    o.G(0, "BLOCK_RECORD");
                    o.G(5, handle);
                    o.G(330, hRecords);
                    o.Sub("AcDbSymbolTableRecord");
                    o.Sub("AcDbBlockTableRecord");
                    o.G(2, name);
                    o.G(340, layout);
                };
                record(hModel, "*Model_Space", hModelLayout);
                record(hPaper, "*Paper_Space", hPaperLayout);
                for (const TBlockDef& b : fBlocks)
                    record(b.RecordHandle, b.Name, "0");
            });
        o.G(0, "ENDSEC");
        // BLOCKS
        o.G(0, "SECTION");
        o.G(2, "BLOCKS");
        // Each block is BLOCK with handle and owning record, the contents, then ENDBLK with its
        // own handle. The contents are on layer "0", so they take the layer of the INSERT that
        // places them.
        const auto block = [&](const std::string& name, const std::string& record, const std::string& layer,
                               const std::function<void()>& content) {
            o.G(0, "BLOCK");
            o.Handle();
            o.Owner(record);
            o.Sub("AcDbEntity");
            o.G(8, layer);
            o.Sub("AcDbBlockBegin");
            o.G(2, name);
            // Flag 1, anonymous, for the dimension blocks named "*D...".
            o.I(70, name.rfind("*D", 0) == 0 ? 1 : 0);
            o.Point(10, {0, 0});
            o.G(3, name);
            o.G(1, "");
            content();
            o.G(0, "ENDBLK");
            o.Handle();
            o.Owner(record);
            o.Sub("AcDbEntity");
            o.G(8, layer);
            o.Sub("AcDbBlockEnd");
        };
        // Both spaces' blocks stay empty; model-space content is in the ENTITIES section.
        block("*Model_Space", hModel, "0", [] {});
        block("*Paper_Space", hPaper, "0", [] {});
        for (const TBlockDef& b : fBlocks)
            block(b.Name, b.RecordHandle, "0", [&] {
                for (const auto& [a, c] : b.Lines) {
                    EntityHead("LINE", "0", b.RecordHandle);
                    o.Sub("AcDbLine");
                    o.Point(10, a);
                    o.Point(11, c);
                }
                for (const auto& arc : b.Arcs) {
                    EntityHead("ARC", "0", b.RecordHandle);
                    o.Sub("AcDbCircle");
                    o.Point(10, arc.C);
                    o.G(40, arc.R);
                    o.Sub("AcDbArc");
                    o.G(50, arc.A0);
                    o.G(51, arc.A1);
                }
                for (const auto& t : b.Texts) {
                    EntityHead("TEXT", "0", b.RecordHandle);
                    o.Sub("AcDbText");
                    o.Point(10, t.At);
                    o.G(40, t.Height);
                    o.G(1, t.Text);
                    o.I(72, 1);
                    o.Point(11, t.At);
                    o.Sub("AcDbText");
                    o.I(73, 2);
                }
            });
        o.G(0, "ENDSEC");
        // ENTITIES
        o.G(0, "SECTION");
        o.G(2, "ENTITIES");
        // All collected entities, owned by the model-space record.
        for (const TEntity& e : fEntities)
            WriteEntity(e, hModel);
        o.G(0, "ENDSEC");
        // OBJECTS only outside R12: the root dictionary naming the group and layout dictionaries,
        // and a layout for each space.
        if (!r12) {
            o.G(0, "SECTION");
            o.G(2, "OBJECTS");
            const auto dictionary = [&](const std::string& handle, const std::string& owner,
                                        const std::vector<std::pair<std::string, std::string>>& entries) {
                o.G(0, "DICTIONARY");
                o.G(5, handle);
                o.G(330, owner);
                o.Sub("AcDbDictionary");
                o.I(281, 1);
                for (const auto& [name, h] : entries) {
                    o.G(3, name);
                    o.G(350, h);
                }
            };
            // The root dictionary's owner is "0"; the groups dictionary stays empty.
            dictionary(hRoot, "0", {{"ACAD_GROUP", hGroups}, {"ACAD_LAYOUT", hLayouts}});
            dictionary(hGroups, hRoot, {});
            dictionary(hLayouts, hRoot, {{"Layout1", hPaperLayout}, {"Model", hModelLayout}});
            const auto layout = [&](const std::string& handle, const char* name, int order,
                                    const std::string& record) {
                o.G(0, "LAYOUT");
                o.G(5, handle);
                o.G(330, hLayouts);
                o.Sub("AcDbPlotSettings");
                o.G(1, "");
                o.G(4, "");
                o.G(6, "");
                o.G(40, 0.0);
                o.G(41, 0.0);
                o.G(42, 0.0);
                o.G(43, 0.0);
                o.G(44, 0.0);
                o.G(45, 0.0);
                o.G(46, 0.0);
                o.G(47, 0.0);
                o.G(48, 0.0);
                o.G(49, 0.0);
                o.G(140, 0.0);
                o.G(141, 0.0);
                o.G(142, 1.0);
                o.G(143, 1.0);
                o.I(70, 688);
                o.I(72, 1);
                o.I(73, 0);
                o.I(74, 5);
                o.G(7, "");
                o.I(75, 16);
                o.G(147, 1.0);
                o.G(148, 0.0);
                o.G(149, 0.0);
                o.Sub("AcDbLayout");
                o.G(1, name);
                o.I(70, 1);
                o.I(71, order);
                o.G(10, 0.0);
                o.G(20, 0.0);
                // Limits of 420 by 297, the extents the drawing's own, and a final 330 pointing
                // back to the space's block record.
                o.G(11, 420.0);
                o.G(21, 297.0);
                o.Point(12, {0, 0});
                o.Point(14, fMin);
                o.Point(15, fMax);
                o.G(146, 0.0);
                o.Point(13, {0, 0});
                o.Point(16, {1, 0});
                o.Point(17, {0, 1});
                o.I(76, 0);
                o.G(330, record);
            };
            // Model layout with order 0, paper layout with order 1, each naming its block record.
            layout(hModelLayout, "Model", 0, hModel);
            layout(hPaperLayout, "Layout1", 1, hPaper);
            o.G(0, "ENDSEC");
        }
        o.G(0, "EOF");
        // The body is moved out of the buffer, which is then cleared and reused for the header.
        body = std::move(o.Text());
        // HEADER, now that the handles are all given out.
        o.Text().clear();
        o.G(999, "Domiplan");
        o.G(0, "SECTION");
        o.G(2, "HEADER");
        o.G(9, "$ACADVER");
        // AC1009 is R12; otherwise AC1015, the version the other sections are written for.
        o.G(1, r12 ? "AC1009" : "AC1015");
        o.G(9, "$DWGCODEPAGE");
        // Matches the GBK bytes TGbk writes.
        o.G(3, "ANSI_936");
        o.G(9, "$INSBASE");
        o.Point(10, {0, 0});
        o.G(9, "$EXTMIN");
        o.Point(10, fMin);
        o.G(9, "$EXTMAX");
        o.Point(10, fMax);
        o.G(9, "$INSUNITS");
        // $INSUNITS 4 is millimetres, the unit all coordinates were scaled to; $MEASUREMENT 1 is
        // metric.
        o.I(70, 4);
        o.G(9, "$MEASUREMENT");
        o.I(70, 1);
        // The dimension style's sizes once more as the drawing's own: readers that draw dimensions
        // themselves (LibreCAD) take them from here, and without them draw 2.5 mm figures on a flat
        // ten metres wide.
        for (const auto& [name, value] : {std::pair{"$DIMSCALE", 1.0},
                                          {"$DIMASZ", 100.0},
                                          {"$DIMTXT", 150.0},
                                          {"$DIMEXO", 30.0},
                                          {"$DIMEXE", 60.0},
                                          {"$DIMGAP", 40.0}}) {
            o.G(9, name);
            o.G(40, value);
        }
        o.G(9, "$DIMTAD");
        o.I(70, 1);
        if (!r12) {
            o.G(9, "$DIMDEC");
            o.I(70, 0);
            char seed[20];
            // One more than the next free handle, so it lies above every handle in the file.
            std::snprintf(seed, sizeof seed, "%X", o.NextHandle() + 1);
            o.G(9, "$HANDSEED");
            o.G(5, seed);
        }
        o.G(0, "ENDSEC");
        if (!r12) {
            o.G(0, "SECTION");
            o.G(2, "CLASSES");
            o.G(0, "ENDSEC");
        }
        return o.Text() + body;
    }

public:
    // Takes the extents over every point of every collected entity, dimension text points included
    // but not block contents; with no entities both stay (0, 0).
    void Extents()
    {
        bool any = false;
        for (const TEntity& e : fEntities)
            for (const TP& p : e.Points) {
                if (!any) {
                    fMin = fMax = p;
                    any = true;
                }
                fMin = {std::min(fMin.X, p.X), std::min(fMin.Y, p.Y)};
                fMax = {std::max(fMax.X, p.X), std::max(fMax.Y, p.Y)};
            }
    }
    std::string Run()
    {
        // Extents must come after Collect and before Compose, whose viewport, layouts and header
        // read fMin and fMax.
        Collect();
        Extents();
        return Compose();
    }

private:
    TGraphControl& fGraph;
    const TOpeningLibrary& fLibrary;
    TDxfOut fOut;
    std::vector<TEntity> fEntities;
    std::vector<TBlockDef> fBlocks;
    size_t fDimensions = 0;
    TP fMin, fMax;
};

} // namespace

// Builds the whole file as text in memory; nothing is written to disk.
std::string PlanToDxf(const TGraphControl& graph, const TOpeningLibrary& library,
                      const TDxfWriteOptions& options)
{
    return TPlanWriter(graph, library, options.R12).Run();
}

TCadMessage SavePlanDxf(const TGraphControl& graph, const TOpeningLibrary& library,
                        const std::filesystem::path& path, const TDxfWriteOptions& options)
{
    // The text goes to a file next to the target with ".part" appended and is renamed over the
    // target only after a complete write and flush, so a failed save leaves any existing file as
    // it was.
    const std::string text = PlanToDxf(graph, library, options);
    std::filesystem::path temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // On failure the partial file is removed and the message names the target file.
        if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) || !(out.flush())) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return {DP_TRANSLATE_NOOP("Cad", "无法写入文件 %1"), {Utf8ToUtf16(path.filename().string())}};
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    // A failed rename also removes the temporary file.
    if (error) {
        std::filesystem::remove(temporary, error);
        return {DP_TRANSLATE_NOOP("Cad", "无法写入文件 %1"), {Utf8ToUtf16(path.filename().string())}};
    }
    // An empty message means the file was written.
    return {};
}
