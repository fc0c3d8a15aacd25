// SPDX-License-Identifier: Apache-2.0
// Made-up plans of flats drawn as an agent receives them (a scan of a printed plan at 1:100, or a phone
// photo of it), with what they truly hold: the walls' centre lines and thicknesses, the doors and
// windows, and the rooms with their areas. The benchmark and tests of the wall finder score it
// against these. A plan is made from a seed alone, so a score can be traced back to its picture.
//
// A flat is a rectangle of 24 cm outer walls split into 2-6 rooms by 12 cm partitions, every
// partition with a door (leaf and swing arc), an entrance door, windows in the outer walls drawn as
// three lines across the wall, room names and areas, furniture outlines, and dimension chains along
// two sides. The walls are drawn filled, as two lines, or as two lines hatched between; the page may
// be turned a little, blurred, speckled and saved as JPEG, or photographed: tilted up to 20 degrees
// on a table under uneven light.
#pragma once

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "designer/plan/proposal.h"

namespace tracegen {

enum class TStyle { Solid, DoubleLine, Hatched };

inline const char* StyleName(TStyle style)
{
    switch (style) {
    case TStyle::Solid:
        return "solid";
    case TStyle::DoubleLine:
        return "double";
    case TStyle::Hatched:
        return "hatched";
    }
    return "?";
}

struct TTraceOptions
{
    TStyle Style = TStyle::Solid;
    uint32_t Seed = 1;
    bool Degrade = false; // a scan: turned up to 2 degrees either way, blurred, speckled, JPEG at 70
    bool Photo = false;   // a phone photo of the printed page (implies Degrade's turn)
    bool Furniture = true;
    bool Dimensions = true;
    bool Texts = true;
    bool Walls = true; // false: only what is not wall (texts, furniture, dimensions)
};

struct TTruthWall
{
    TPlanPointF A, B; // centre line, plan units in the page's frame
    double Thickness; // plan units
};

struct TTruthRoom
{
    std::u16string Name;
    TPlanPointF Centre;
    double Area; // m², to the inner faces of the walls
};

struct TTracePlan
{
    // The scan, or the photo: then PageSize is the page's size at 200 dpi, to which the rectified
    // photo is scaled (what calibrating in both directions does), and the truth is in that frame.
    QImage Picture;
    QSize PageSize;
    double PixelsPerMetre = 0;
    std::vector<TTruthWall> Walls;
    std::vector<TProposedOpening> Openings;
    std::vector<TTruthRoom> Rooms;
    // For a photo, where the page's corners truly lie in it (top-left, clockwise).
    QPolygonF PaperCorners;
};

// 1:100 at 200 dpi.
constexpr double kPixelsPerMetre = 200 / 0.0254 / 100;

namespace detail {

struct TCell
{
    double X0, Y0, X1, Y1;
};

struct TWallM
{
    double X0, Y0, X1, Y1, T; // centre line in metres, axis-parallel; thickness
    bool Outer;
};

struct TOpeningM
{
    int Wall;
    double From, To; // along the wall, metres from its first end
    bool Window;
    int Side, Hinge; // doors: side of the swing (+1 towards +y or +x), hinge at the far end (+1)
};

inline double Snap(double v, double step)
{
    return std::round(v / step) * step;
}

// The flat's walls, rooms and openings, in metres with the outer walls' centre lines from (0, 0) to
// (w, h).
struct TFlat
{
    double W = 0, H = 0;
    std::vector<TCell> Cells;
    std::vector<TWallM> Walls;
    std::vector<TOpeningM> Openings;
};

inline bool Horizontal(const TWallM& w)
{
    return w.Y0 == w.Y1;
}

inline TFlat MakeFlat(std::mt19937& rng)
{
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    TFlat f;
    f.W = Snap(uni(7, 13), 0.1);
    f.H = Snap(uni(6, 10.5), 0.1);
    f.Walls = {{0, 0, f.W, 0, 0.24, true},
               {f.W, 0, f.W, f.H, 0.24, true},
               {f.W, f.H, 0, f.H, 0.24, true},
               {0, f.H, 0, 0, 0.24, true}};
    f.Cells = {{0, 0, f.W, f.H}};
    const int rooms = std::uniform_int_distribution<int>(2, 6)(rng);
    while (int(f.Cells.size()) < rooms) {
        auto it = std::max_element(f.Cells.begin(), f.Cells.end(), [](const TCell& a, const TCell& b) {
            return (a.X1 - a.X0) * (a.Y1 - a.Y0) < (b.X1 - b.X0) * (b.Y1 - b.Y0);
        });
        TCell c = *it;
        const bool alongX = c.X1 - c.X0 >= c.Y1 - c.Y0;
        const double len = alongX ? c.X1 - c.X0 : c.Y1 - c.Y0;
        if (len < 4.8)
            break;
        const double at = Snap((alongX ? c.X0 : c.Y0) + len * uni(0.38, 0.62), 0.1);
        TCell a = c, b = c;
        if (alongX) {
            a.X1 = b.X0 = at;
            f.Walls.push_back({at, c.Y0, at, c.Y1, 0.12, false});
        } else {
            a.Y1 = b.Y0 = at;
            f.Walls.push_back({c.X0, at, c.X1, at, 0.12, false});
        }
        *it = a;
        f.Cells.push_back(b);
    }
    // Where other walls meet each wall, as distances along it, and the thickness met there.
    auto meetings = [&](int i) {
        const TWallM& w = f.Walls[i];
        std::vector<std::pair<double, double>> at = {{0, 0.24}, {std::hypot(w.X1 - w.X0, w.Y1 - w.Y0), 0.24}};
        for (size_t j = 0; j < f.Walls.size(); ++j) {
            if (int(j) == i)
                continue;
            const TWallM& o = f.Walls[j];
            if (Horizontal(o) == Horizontal(w))
                continue;
            for (const auto& [ex, ey] : {std::pair{o.X0, o.Y0}, std::pair{o.X1, o.Y1}}) {
                if (Horizontal(w) && std::abs(ey - w.Y0) < 1e-6 && ex > std::min(w.X0, w.X1) &&
                    ex < std::max(w.X0, w.X1))
                    at.push_back({std::abs(ex - w.X0), o.T});
                if (!Horizontal(w) && std::abs(ex - w.X0) < 1e-6 && ey > std::min(w.Y0, w.Y1) &&
                    ey < std::max(w.Y0, w.Y1))
                    at.push_back({std::abs(ey - w.Y0), o.T});
            }
        }
        std::sort(at.begin(), at.end());
        return at;
    };
    // A free stretch of the wall for an opening of that width, kept 15 cm from the faces met.
    auto place = [&](int i, double width, bool window) {
        const auto at = meetings(i);
        std::vector<std::pair<double, double>> free;
        for (size_t k = 0; k + 1 < at.size(); ++k) {
            const double a = at[k].first + at[k].second / 2 + 0.15,
                         b = at[k + 1].first - at[k + 1].second / 2 - 0.15;
            for (const TOpeningM& o : f.Openings)
                if (o.Wall == i && o.To > a && o.From < b)
                    goto taken;
            if (b - a >= width)
                free.push_back({a, b});
        taken:;
        }
        if (free.empty())
            return false;
        const auto [a, b] = free[std::uniform_int_distribution<size_t>(0, free.size() - 1)(rng)];
        const double from = Snap(uni(a, b - width), 0.05);
        f.Openings.push_back(
            {i, from, from + width, window, uni(0, 1) < 0.5 ? 1 : -1, uni(0, 1) < 0.5 ? 1 : -1});
        return true;
    };
    for (int i = 4; i < int(f.Walls.size()); ++i)
        place(i, uni(0, 1) < 0.5 ? 0.8 : 0.9, false);
    // The entrance, opening inwards, then windows in the outer walls.
    const int entrance = std::uniform_int_distribution<int>(0, 3)(rng);
    if (place(entrance, 1.0, false))
        f.Openings.back().Side = (entrance == 0 || entrance == 3) ? 1 : -1;
    for (int i = 0; i < 4; ++i)
        for (int n = 0; n < 3; ++n)
            place(i, Snap(uni(1.0, 1.8), 0.1), true);
    return f;
}

inline QImage Blurred(const QImage& grey)
{
    // A 3 x 3 binomial blur (about sigma 0.85 px), as a scanner's optics soften lines.
    QImage out = grey;
    const int w = grey.width(), h = grey.height();
    for (int y = 1; y + 1 < h; ++y) {
        const uchar* r[3] = {grey.constScanLine(y - 1), grey.constScanLine(y), grey.constScanLine(y + 1)};
        uchar* o = out.scanLine(y);
        for (int x = 1; x + 1 < w; ++x) {
            int s = 0;
            for (int k = 0; k < 3; ++k)
                s += (r[k][x - 1] + 2 * r[k][x] + r[k][x + 1]) * (k == 1 ? 2 : 1);
            o[x] = uchar(s / 16);
        }
    }
    return out;
}

inline void Speckle(QImage& grey, std::mt19937& rng, double sigma)
{
    std::normal_distribution<double> noise(0, sigma);
    for (int y = 0; y < grey.height(); ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            row[x] = uchar(std::clamp(row[x] + noise(rng), 0.0, 255.0));
    }
}

inline QImage ThroughJpeg(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return QImage::fromData(bytes, "JPEG");
}

// The two faces of each wall as lines, as a draughtsman draws a double-line wall: each face runs
// to where it meets the face of a wall across, and stops at the openings, which get a jamb line.
inline void DrawFaces(QPainter& p, const TFlat& flat)
{
    for (size_t i = 0; i < flat.Walls.size(); ++i) {
        const TWallM& w = flat.Walls[i];
        const bool h = Horizontal(w);
        const double c = h ? w.Y0 : w.X0;
        const double lo = std::min(h ? w.X0 : w.Y0, h ? w.X1 : w.Y1),
                     hi = std::max(h ? w.X0 : w.Y0, h ? w.X1 : w.Y1);
        const auto pt = [&](double along, double across) {
            return h ? QPointF(along, across) : QPointF(across, along);
        };
        for (const int side : {-1, 1}) {
            const double face = c + side * w.T / 2;
            // The face's stretch: past the ends by half the thickness met there for outer walls
            // (their outer faces meet at the corner), and what lies inside another wall's body cut out.
            std::vector<std::pair<double, double>> cuts;
            for (size_t j = 0; j < flat.Walls.size(); ++j) {
                const TWallM& q = flat.Walls[j];
                if (j == i || Horizontal(q) == h)
                    continue;
                const double qc = h ? q.X0 : q.Y0;
                const double qlo = std::min(h ? q.Y0 : q.X0, h ? q.Y1 : q.X1) - (q.Outer ? q.T / 2 : 0);
                const double qhi = std::max(h ? q.Y0 : q.X0, h ? q.Y1 : q.X1) + (q.Outer ? q.T / 2 : 0);
                if (face > qlo && face < qhi)
                    cuts.push_back({qc - q.T / 2, qc + q.T / 2});
            }
            for (const TOpeningM& o : flat.Openings)
                if (o.Wall == int(i)) {
                    const double s0 = h ? w.X0 : w.Y0, dir = (h ? w.X1 - w.X0 : w.Y1 - w.Y0) > 0 ? 1 : -1;
                    const double a = s0 + dir * o.From, b = s0 + dir * o.To;
                    cuts.push_back({std::min(a, b), std::max(a, b)});
                }
            std::sort(cuts.begin(), cuts.end());
            double from = lo - (w.Outer ? w.T / 2 : 0);
            const double to = hi + (w.Outer ? w.T / 2 : 0);
            for (const auto& [a, b] : cuts) {
                // A cut past the face's end (a wall across further along the line) draws nothing.
                if (std::min(a, to) > from)
                    p.drawLine(pt(from, face), pt(std::min(a, to), face));
                from = std::max(from, b);
            }
            if (from < to)
                p.drawLine(pt(from, face), pt(to, face));
        }
        for (const TOpeningM& o : flat.Openings)
            if (o.Wall == int(i)) {
                const double s0 = h ? w.X0 : w.Y0, dir = (h ? w.X1 - w.X0 : w.Y1 - w.Y0) > 0 ? 1 : -1;
                for (const double along : {s0 + dir * o.From, s0 + dir * o.To})
                    p.drawLine(pt(along, c - w.T / 2), pt(along, c + w.T / 2));
            }
    }
}

} // namespace detail

// The plan of the seed, drawn as asked.
inline TTracePlan MakeTracePlan(const TTraceOptions& options)
{
    using namespace detail;
    std::mt19937 rng(options.Seed * 2654435761u + 12345u);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    const TFlat flat = MakeFlat(rng);
    const double ppm = kPixelsPerMetre;
    const QSize page(1654, 2339); // A4 at 200 dpi
    // The flat's outer centre line starts here on the page (metres), dimension chains above and left.
    const double ox = Snap((page.width() / ppm - flat.W) / 2 + uni(0, 1), 0.01);
    const double oy = Snap((page.height() / ppm - flat.H) / 2 + uni(0, 1), 0.01);
    const double turn = (options.Degrade || options.Photo) ? uni(-2, 2) : 0;
    QTransform toPage; // metres of the flat to page pixels, turned about the page's middle
    toPage.translate(page.width() / 2.0, page.height() / 2.0);
    toPage.rotate(turn);
    toPage.translate(-page.width() / 2.0, -page.height() / 2.0);
    toPage.scale(ppm, ppm);
    toPage.translate(ox, oy);

    TTracePlan plan;
    plan.PageSize = page;
    plan.PixelsPerMetre = ppm;
    const auto toUnits = [&](double x, double y) {
        const QPointF p = toPage.map(QPointF(x, y));
        return TPlanPointF{p.x() / ppm * 50, p.y() / ppm * 50};
    };
    for (const TWallM& w : flat.Walls)
        plan.Walls.push_back({toUnits(w.X0, w.Y0), toUnits(w.X1, w.Y1), w.T * 50});
    static const char16_t* kNames[] = {u"客厅", u"主卧", u"次卧", u"厨房", u"卫生间", u"书房"};
    for (size_t i = 0; i < flat.Cells.size(); ++i) {
        const TCell& c = flat.Cells[i];
        // Each side of a cell is one wall: outer 24 cm or partition 12 cm.
        const auto half = [&](double v, bool x) {
            const bool outer = x ? (std::abs(v) < 1e-6 || std::abs(v - flat.W) < 1e-6)
                                 : (std::abs(v) < 1e-6 || std::abs(v - flat.H) < 1e-6);
            return outer ? 0.12 : 0.06;
        };
        const double w = c.X1 - c.X0 - half(c.X0, true) - half(c.X1, true);
        const double h = c.Y1 - c.Y0 - half(c.Y0, false) - half(c.Y1, false);
        plan.Rooms.push_back({kNames[i % 6], toUnits((c.X0 + c.X1) / 2, (c.Y0 + c.Y1) / 2), w * h});
    }
    for (const TOpeningM& o : flat.Openings) {
        const TWallM& w = flat.Walls[o.Wall];
        const double len = std::hypot(w.X1 - w.X0, w.Y1 - w.Y0);
        const double dx = (w.X1 - w.X0) / len, dy = (w.Y1 - w.Y0) / len;
        const double mid = (o.From + o.To) / 2;
        TProposedOpening p;
        p.Kind = o.Window ? TProposedOpeningKind::pkWindow : TProposedOpeningKind::pkDoor;
        p.Centre = toUnits(w.X0 + dx * mid, w.Y0 + dy * mid);
        p.Width = (o.To - o.From) * 50;
        const bool h = Horizontal(w);
        p.Angle = (h ? 0 : 90) + turn;
        // The side is told from the wall's direction turned a quarter clockwise: +y for a level wall,
        // -x for an upright one; the hinge +1 at the jamb further along +x or +y.
        p.Side = h ? o.Side : -o.Side;
        p.Hinge = o.Hinge;
        plan.Openings.push_back(p);
    }

    QImage image(page, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(toPage);
        const double px = 1 / ppm; // one page pixel in metres
        const QPen thin(Qt::black, 1.5 * px), outline(Qt::black, 2 * px);
        // Wall bodies; ends run on by half the thickness met, so corners and T-joints fill.
        // Winding fill: where two walls' rectangles overlap, at every corner and T-joint, is wall too
        // (the even-odd rule would leave a white square there).
        QPainterPath body;
        body.setFillRule(Qt::WindingFill);
        for (const TWallM& w : flat.Walls) {
            const double e = w.T / 2;
            QRectF r = Horizontal(w) ? QRectF(QPointF(std::min(w.X0, w.X1) - (w.Outer ? e : 0.12), w.Y0 - e),
                                              QPointF(std::max(w.X0, w.X1) + (w.Outer ? e : 0.12), w.Y0 + e))
                                     : QRectF(QPointF(w.X0 - e, std::min(w.Y0, w.Y1) - (w.Outer ? e : 0.12)),
                                              QPointF(w.X0 + e, std::max(w.Y0, w.Y1) + (w.Outer ? e : 0.12)));
            if (!w.Outer)
                r = r.intersected(QRectF(0, 0, flat.W, flat.H));
            body.addRect(r);
        }
        QPainterPath gaps;
        for (const TOpeningM& o : flat.Openings) {
            const TWallM& w = flat.Walls[o.Wall];
            const double e = w.T / 2 + 0.01;
            const double a = Horizontal(w) ? w.X0 + (w.X1 > w.X0 ? o.From : -o.From)
                                           : w.Y0 + (w.Y1 > w.Y0 ? o.From : -o.From);
            const double b =
                Horizontal(w) ? w.X0 + (w.X1 > w.X0 ? o.To : -o.To) : w.Y0 + (w.Y1 > w.Y0 ? o.To : -o.To);
            gaps.addRect(Horizontal(w)
                             ? QRectF(QPointF(std::min(a, b), w.Y0 - e), QPointF(std::max(a, b), w.Y0 + e))
                             : QRectF(QPointF(w.X0 - e, std::min(a, b)), QPointF(w.X0 + e, std::max(a, b))));
        }
        const QPainterPath walls = body.simplified().subtracted(gaps).simplified();
        if (options.Walls) {
            if (options.Style == TStyle::Solid) {
                p.fillPath(walls, Qt::black);
            } else {
                if (options.Style == TStyle::Hatched) {
                    p.save();
                    p.setClipPath(walls);
                    p.setPen(thin);
                    const double step = 0.10;
                    for (double d = -flat.H - 1; d < flat.W + 1; d += step)
                        p.drawLine(QPointF(d, -1), QPointF(d + flat.H + 2, flat.H + 1));
                    p.restore();
                }
                p.setPen(outline);
                DrawFaces(p, flat);
            }
            // Openings: window lines across the gap, door leaves and swing arcs.
            for (const TOpeningM& o : flat.Openings) {
                const TWallM& w = flat.Walls[o.Wall];
                const bool h = Horizontal(w);
                const double s0 = h ? w.X0 : w.Y0, dir = (h ? w.X1 - w.X0 : w.Y1 - w.Y0) > 0 ? 1 : -1;
                const double a = s0 + dir * o.From, b = s0 + dir * o.To, c = h ? w.Y0 : w.X0;
                const auto pt = [&](double along, double across) {
                    return h ? QPointF(along, across) : QPointF(across, along);
                };
                p.setPen(thin);
                if (o.Window) {
                    for (double k : {-0.5, 0.0, 0.5}) {
                        const double across = c + k * (w.T - 2 * px);
                        p.drawLine(pt(a, across), pt(b, across));
                    }
                    if (options.Style == TStyle::Solid)
                        for (double along : {a, b})
                            p.drawLine(pt(along, c - w.T / 2), pt(along, c + w.T / 2));
                } else {
                    const double face = c + o.Side * w.T / 2;
                    const double hinge = o.Hinge > 0 ? std::max(a, b) : std::min(a, b);
                    const double free = o.Hinge > 0 ? std::min(a, b) : std::max(a, b);
                    const double r = std::abs(b - a);
                    p.drawLine(pt(hinge, face), pt(hinge, face + o.Side * r));
                    QPainterPath arc;
                    arc.moveTo(pt(hinge, face + o.Side * r));
                    for (int k = 1; k <= 24; ++k) {
                        const double t = k / 24.0 * M_PI / 2;
                        arc.lineTo(pt(hinge + (free - hinge) * std::sin(t), face + o.Side * r * std::cos(t)));
                    }
                    p.drawPath(arc);
                }
            }
        }
        if (options.Furniture) {
            p.setPen(thin);
            p.setBrush(Qt::NoBrush);
            for (size_t i = 0; i < flat.Cells.size(); ++i) {
                const TCell& c = flat.Cells[i];
                // Half a metre clear of the walls' faces.
                const double x0 = c.X0 + 0.6, y0 = c.Y0 + 0.6, x1 = c.X1 - 0.6, y1 = c.Y1 - 0.6;
                const double cw = x1 - x0, ch = y1 - y0;
                const std::u16string name = kNames[i % 6];
                if ((name == u"主卧" || name == u"次卧") && cw > 2.0 && ch > 2.4) {
                    const double bx = x0 + (cw - 1.5) / 2;
                    p.drawRect(QRectF(bx, y0, 1.5, 2.0));
                    p.drawRect(QRectF(bx + 0.1, y0 + 0.1, 0.55, 0.35));
                    p.drawRect(QRectF(bx + 0.85, y0 + 0.1, 0.55, 0.35));
                    p.drawLine(QPointF(bx, y0 + 0.6), QPointF(bx + 1.5, y0 + 0.6));
                } else if (name == u"客厅" && cw > 2.6 && ch > 2.6) {
                    p.drawRoundedRect(QRectF(x0 + 0.1, y1 - 0.9, 2.2, 0.85), 0.1, 0.1);
                    for (double k : {0.8, 1.5})
                        p.drawLine(QPointF(x0 + 0.1 + k, y1 - 0.9), QPointF(x0 + 0.1 + k, y1 - 0.05));
                    p.drawEllipse(QPointF(x0 + cw / 2, y0 + ch / 2 - 0.6), 0.5, 0.5);
                } else if (name == u"厨房" && cw > 1.5 && ch > 1.5) {
                    p.drawLine(QPointF(x0, y0 + 0.55), QPointF(x1, y0 + 0.55));
                    p.drawEllipse(QPointF(x0 + 0.5, y0 + 0.27), 0.2, 0.15);
                    p.drawEllipse(QPointF(x0 + 1.0, y0 + 0.27), 0.2, 0.15);
                } else if (name == u"卫生间" && cw > 1.2 && ch > 1.2) {
                    p.drawEllipse(QPointF(x0 + 0.3, y0 + 0.45), 0.2, 0.27);
                    p.drawRect(QRectF(x0 + 0.1, y0, 0.4, 0.18));
                    p.drawEllipse(QPointF(x1 - 0.35, y0 + 0.3), 0.25, 0.2);
                }
            }
        }
        if (options.Dimensions) {
            p.setPen(thin);
            // Along the top and the left: a chain through the walls met, and the whole length.
            std::vector<double> xs = {0, flat.W}, ys = {0, flat.H};
            for (const TWallM& w : flat.Walls) {
                if (!w.Outer && !Horizontal(w) && std::min(w.Y0, w.Y1) == 0)
                    xs.push_back(w.X0);
                if (!w.Outer && Horizontal(w) && std::min(w.X0, w.X1) == 0)
                    ys.push_back(w.Y0);
            }
            std::sort(xs.begin(), xs.end());
            std::sort(ys.begin(), ys.end());
            QFont font;
            font.setPixelSize(18);
            for (int axis = 0; axis < 2; ++axis) {
                const auto& v = axis == 0 ? xs : ys;
                for (double off : {-1.0, -1.8}) {
                    const auto pt = [&](double along, double across) {
                        return axis == 0 ? QPointF(along, across) : QPointF(across, along);
                    };
                    const std::vector<double> stops =
                        off == -1.0 ? v : std::vector<double>{v.front(), v.back()};
                    p.drawLine(pt(stops.front() - 0.2, off), pt(stops.back() + 0.2, off));
                    for (size_t k = 0; k < stops.size(); ++k) {
                        p.drawLine(pt(stops[k], -0.45), pt(stops[k], off - 0.15));
                        p.drawLine(pt(stops[k] - 0.12, off + 0.12), pt(stops[k] + 0.12, off - 0.12));
                        if (k + 1 == stops.size())
                            break;
                        const QPointF at = toPage.map(pt((stops[k] + stops[k + 1]) / 2, off - 0.22));
                        p.save();
                        p.resetTransform();
                        p.translate(at);
                        p.rotate(turn + (axis == 0 ? 0 : -90));
                        p.setFont(font);
                        p.drawText(QRectF(-100, -12, 200, 24), Qt::AlignCenter,
                                   QString::number(std::lround((stops[k + 1] - stops[k]) * 1000)));
                        p.restore();
                    }
                }
            }
        }
        if (options.Texts) {
            QFont font;
            font.setPixelSize(28);
            QFont small;
            small.setPixelSize(20);
            for (size_t i = 0; i < flat.Cells.size(); ++i) {
                const TCell& c = flat.Cells[i];
                const QPointF at = toPage.map(QPointF((c.X0 + c.X1) / 2, (c.Y0 + c.Y1) / 2));
                p.save();
                p.resetTransform();
                p.translate(at);
                p.rotate(turn);
                p.setFont(font);
                p.drawText(QRectF(-100, -34, 200, 34), Qt::AlignCenter,
                           QString::fromStdU16String(plan.Rooms[i].Name));
                p.setFont(small);
                p.drawText(QRectF(-100, 2, 200, 26), Qt::AlignCenter,
                           QString::number(plan.Rooms[i].Area, 'f', 2) + QStringLiteral("㎡"));
                p.restore();
            }
            p.save();
            p.resetTransform();
            QFont title;
            title.setPixelSize(40);
            p.setFont(title);
            p.drawText(QRectF(0, 60, page.width(), 60), Qt::AlignCenter,
                       QStringLiteral("幸福里小区 3栋 1单元 户型图"));
            p.restore();
        }
    }
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (!options.Photo) {
        if (options.Degrade) {
            grey = Blurred(grey);
            Speckle(grey, rng, 8);
            grey = ThroughJpeg(grey, 70).convertToFormat(QImage::Format_Grayscale8);
        }
        plan.Picture = grey;
        return plan;
    }
    // The photo: the page tilted about both axes up to 20 degrees, seen through a lens above it on a
    // darker table, lit from one side, a little soft and grainy.
    const QSize shot(2250, 3000);
    QImage photo(shot, QImage::Format_Grayscale8);
    {
        std::normal_distribution<double> grain(0, 6);
        for (int y = 0; y < shot.height(); ++y) {
            uchar* row = photo.scanLine(y);
            for (int x = 0; x < shot.width(); ++x)
                row[x] = uchar(std::clamp(95 + 10 * std::sin(x * 0.01 + y * 0.003) + grain(rng), 0.0, 255.0));
        }
    }
    const double ax = uni(-20, 20) * M_PI / 180, ay = uni(-20, 20) * M_PI / 180, az = uni(-4, 4) * M_PI / 180;
    const double f = 1.3 * shot.height();
    const double fit = 0.82 * shot.height() / page.height();
    QPolygonF source, target;
    for (const QPointF& c : {QPointF(0, 0), QPointF(page.width(), 0), QPointF(page.width(), page.height()),
                             QPointF(0, page.height())}) {
        // Centred, fitted, turned about z, then tilted about x and y, then projected.
        double x = (c.x() - page.width() / 2.0) * fit, y = (c.y() - page.height() / 2.0) * fit, z = 0;
        double t = x * std::cos(az) - y * std::sin(az);
        y = x * std::sin(az) + y * std::cos(az);
        x = t;
        t = y * std::cos(ax) - z * std::sin(ax);
        z = y * std::sin(ax) + z * std::cos(ax);
        y = t;
        t = x * std::cos(ay) + z * std::sin(ay);
        z = -x * std::sin(ay) + z * std::cos(ay);
        x = t;
        const double depth = f + z;
        source << c;
        target << QPointF(shot.width() / 2.0 + f * x / depth, shot.height() / 2.0 + f * y / depth);
    }
    plan.PaperCorners = target;
    QTransform warp;
    QTransform::quadToQuad(source, target, warp);
    {
        QPainter p(&photo);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(warp);
        p.drawImage(QPointF(0, 0), grey);
    }
    // Uneven light: brighter towards a random side, and a soft shadow across one corner.
    const double lx = uni(-1, 1), ly = uni(-1, 1), norm = std::hypot(lx, ly) + 1e-9;
    for (int y = 0; y < shot.height(); ++y) {
        uchar* row = photo.scanLine(y);
        for (int x = 0; x < shot.width(); ++x) {
            const double u = ((x - shot.width() / 2.0) * lx + (y - shot.height() / 2.0) * ly) / norm /
                             (shot.height() / 2.0);
            double light = 0.8 + 0.18 * u;
            const double sd = (x + y) / double(shot.width() + shot.height());
            if (sd < 0.3)
                light *= 0.75 + 0.25 * sd / 0.3;
            row[x] = uchar(std::clamp(row[x] * light, 0.0, 255.0));
        }
    }
    photo = Blurred(photo);
    Speckle(photo, rng, 5);
    plan.Picture = ThroughJpeg(photo, 80).convertToFormat(QImage::Format_Grayscale8);
    return plan;
}

// How well found walls match the truth: the share of the true centre lines' length with a found
// centre line within tolerance (recall), and of the found length with a true one within it
// (precision). Tolerance in plan units (2.5 = 5 cm).
struct TWallScore
{
    double Recall = 0;
    double Precision = 0;
};

namespace detail {

inline double SegmentDistance(TPlanPointF p, TPlanPointF a, TPlanPointF b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / l2, 0.0, 1.0) : 0;
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

// The share of the length of the segments in from that lies within tolerance of one in to.
template <class From, class To>
double CoveredShare(const std::vector<From>& from, const std::vector<To>& to, double tolerance)
{
    double covered = 0, total = 0;
    for (const From& s : from) {
        const double length = std::hypot(s.B.X - s.A.X, s.B.Y - s.A.Y);
        const int steps = std::max(1, int(std::ceil(length / 0.5)));
        for (int k = 0; k < steps; ++k) {
            const double f = (k + 0.5) / steps;
            const TPlanPointF p{s.A.X + f * (s.B.X - s.A.X), s.A.Y + f * (s.B.Y - s.A.Y)};
            bool near = false;
            for (const To& t : to)
                if (SegmentDistance(p, t.A, t.B) <= tolerance) {
                    near = true;
                    break;
                }
            covered += near ? length / steps : 0;
            total += length / steps;
        }
    }
    return total > 0 ? covered / total : 1;
}

} // namespace detail

inline TWallScore ScoreWalls(const TTracePlan& plan, const std::vector<TProposedWall>& found,
                             double tolerance = 2.5)
{
    return {detail::CoveredShare(plan.Walls, found, tolerance),
            found.empty() ? 0.0 : detail::CoveredShare(found, plan.Walls, tolerance)};
}

// The true openings found: of the same kind, the middle within 10 cm and the width within 10 cm; doors
// also with the side and hinge as drawn.
struct TOpeningScore
{
    int Truth = 0;
    int Found = 0;      // openings proposed
    int Matched = 0;    // true openings proposed as they are
    int SwingRight = 0; // of the matched doors, side and hinge right
    int Doors = 0;      // matched doors
};

inline TOpeningScore ScoreOpenings(const TTracePlan& plan, const std::vector<TProposedOpening>& found)
{
    TOpeningScore score;
    score.Truth = int(plan.Openings.size());
    score.Found = int(found.size());
    for (const TProposedOpening& t : plan.Openings) {
        for (const TProposedOpening& f : found) {
            if (f.Kind != t.Kind || std::hypot(f.Centre.X - t.Centre.X, f.Centre.Y - t.Centre.Y) > 5 ||
                std::abs(f.Width - t.Width) > 5)
                continue;
            ++score.Matched;
            if (t.Kind == TProposedOpeningKind::pkDoor) {
                ++score.Doors;
                score.SwingRight += f.Side == t.Side && f.Hinge == t.Hinge;
            }
            break;
        }
    }
    return score;
}

} // namespace tracegen
