// SPDX-License-Identifier: Apache-2.0
#include "icons.h"

#include <QFont>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <functional>
#include <numbers>

#include "library.h"
#include "sketch.h"

namespace {

// The side in pixels of every palette and tool icon image. It is also the width HookArrow mirrors
// across: a point at x becomes 16 - x.
constexpr int kIcon = 16;
// The pen picture alone is drawn on a larger square of this side; Icons passes it to Draw for that
// one image.
constexpr int kPen = 24;

// These accent colours mark what acts or changes. The outlines, paper and shading come from Ink.
const QColor kBlue(0x3a, 0x78, 0xc2);
const QColor kRed(0xc8, 0x43, 0x3a);
const QColor kGreen(0x3c, 0x9a, 0x4a);
const QColor kTan(0xe8, 0xc6, 0x6e);
const QColor kTanDark(0xc9, 0xa2, 0x4a);

using TDrawIcon = std::function<void(QPainter&)>;

// Each icon starts as a fully transparent square, so pixels the drawing does not touch stay
// see-through. Antialiasing is on, so strokes at half-pixel coordinates, such as 1.5, cover whole
// pixels instead of blurring across two.
QImage Draw(int size, const TDrawIcon& draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    draw(p);
    return image;
}

// Miter joins keep rectangle corners square, and flat caps end a line exactly at its end points.
// With the default dark colour and width 1, it is the outline that Polygon and Rect use unless
// given another pen.
QPen InkPen(const QColor& colour = Ink::Dark, qreal width = 1)
{
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Round caps reach half the width past each end point. They soften arrow shafts, the delete cross
// and the scissor blades.
QPen RoundPen(const QColor& colour, qreal width)
{
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// The pen and brush stay set on the painter after the call. Page depends on this: it draws its
// fold with the pen Polygon left behind.
void Polygon(QPainter& p, std::initializer_list<QPointF> points, const QBrush& fill,
             const QPen& pen = InkPen())
{
    p.setPen(pen);
    p.setBrush(fill);
    p.drawPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
}

// Like Polygon, it leaves the given pen and brush on the painter.
void Rect(QPainter& p, const QRectF& r, const QBrush& fill, const QPen& pen = InkPen())
{
    p.setPen(pen);
    p.setBrush(fill);
    p.drawRect(r);
}

// Lines of text on a page, as light strokes.
void TextLines(QPainter& p, qreal left, qreal right, qreal top, int count)
{
    // The lines run 2 px apart, starting at top. A count of 0 draws nothing, which is how the New
    // icon gets an empty page.
    p.setPen(InkPen(Ink::Faint));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + 2 * i), QPointF(right, top + 2 * i));
}

// A sheet with its top right corner folded; r is given by its stroke's centre line.
void Page(QPainter& p, const QRectF& r, int lines)
{
    // The corner is cut 3 px each way. For New, r = (3.5, 1.5, 10, 13), so the outline turns at
    // (10.5, 1.5) and again at (13.5, 4.5).
    const qreal fold = 3;
    Polygon(p,
            {r.topLeft(),
             {r.right() - fold, r.top()},
             {r.right(), r.top() + fold},
             r.bottomRight(),
             r.bottomLeft()},
            Ink::Paper);
    // The fold is an open polyline and must not be filled. The pen is still the InkPen that
    // Polygon set.
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF(
        {{r.right() - fold, r.top()}, {r.right() - fold, r.top() + fold}, {r.right(), r.top() + fold}}));
    // The text starts 2 px below the fold. A Copy page at (1.5, 1.5, 8, 10) gets lines at y 6.5
    // and 8.5, running from x 3.5 to 7.5.
    TextLines(p, r.left() + 2, r.right() - 2, r.top() + fold + 2, lines);
}

// back points from the tip against the given direction; Qt angles run counterclockwise on screen.
// Turning it by ±30 degrees gives the two base corners, making a 60-degree point. The head is
// filled with no pen, so it does not grow past length.
void Arrowhead(QPainter& p, QPointF tip, qreal degrees, qreal length, const QColor& colour)
{
    QLineF back = QLineF::fromPolar(length, degrees + 180).translated(tip);
    QLineF left = back;
    left.setAngle(back.angle() + 30);
    QLineF right = back;
    right.setAngle(back.angle() - 30);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({tip, left.p2(), right.p2()}));
}

// A hooked arrow: the shaft rises from the lower right and bends over to the left, where the head
// points; mirrored it points right (undo and redo).
void HookArrow(QPainter& p, bool towardsLeft)
{
    // With towardsLeft the coordinates are kept; otherwise they are reflected about the icon's
    // centre. For example, 12.5 becomes 3.5 for Redo.
    const auto x = [towardsLeft](qreal at) { return towardsLeft ? at : kIcon - at; };
    // The shaft ends at x 6. A head with its tip at x 1 and length 6 has its base corners near x
    // 6.2, y 4.5 ± 3, so the round cap tucks under the head.
    QPainterPath shaft(QPointF(x(12.5), 13.5));
    shaft.cubicTo(QPointF(x(14.5), 7), QPointF(x(11), 4.5), QPointF(x(6), 4.5));
    p.setPen(RoundPen(kBlue, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shaft);
    Arrowhead(p, QPointF(x(1), 4.5), towardsLeft ? 180 : 0, 6, kBlue);
}

// An arrow running round a circle (clockwise for a negative sweep), its head along the chord it
// covers so that it sits on the circle.
void CircleArrow(QPainter& p, const QRectF& circle, qreal from, qreal sweep, qreal head)
{
    // headDegrees turns the head's length into the angle of arc it covers, with the same sign as
    // sweep. For Rotate, radius 5.5 and head 6 give about -62.5 degrees.
    const qreal radius = circle.width() / 2;
    const qreal headDegrees = (sweep < 0 ? -1 : 1) * head / radius * 180 / std::numbers::pi;
    // arcMoveTo places a path's current point on the circle at the given angle, which is how the
    // function gets points on the circle.
    const auto at = [&](qreal degrees) {
        QPainterPath point;
        point.arcMoveTo(circle, degrees);
        return point.currentPosition();
    };
    QPainterPath arc;
    arc.arcMoveTo(circle, from);
    // The shaft stops half a head short of the tip, so its round cap ends inside the head and not
    // past the point. For Rotate: -290 + 31.25 = -258.75 degrees from 100.
    arc.arcTo(circle, from, sweep - headDegrees / 2);
    p.setPen(RoundPen(kBlue, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    const QPointF tip = at(from + sweep);
    // The head points along the chord from one head length back to the tip. This puts both base
    // corners close to the circle instead of on a tangent that would leave it.
    Arrowhead(p, tip, QLineF(at(from + sweep - headDegrees), tip).angle(), head, kBlue);
}

void Floppy(QPainter& p, const QRectF& r)
{
    // The body has its top-right corner cut 2 px. A shutter spans the middle half of the top edge
    // at 32% of the height, and a paper label fills the lower 45%.
    Polygon(
        p, {r.topLeft(), {r.right() - 2, r.top()}, {r.right(), r.top() + 2}, r.bottomRight(), r.bottomLeft()},
        kBlue);
    const qreal w = r.width();
    Rect(p, QRectF(r.left() + w * 0.25, r.top(), w * 0.5, r.height() * 0.32), Ink::Shade);
    // fillRect ignores the pen, so the slot has no outline.
    p.fillRect(QRectF(r.left() + w * 0.55, r.top() + 1, 1.5, r.height() * 0.32 - 2), Ink::Dark);
    Rect(p, QRectF(r.left() + 2, r.top() + r.height() * 0.55, w - 4, r.height() * 0.45), Ink::Paper);
}

// Two overlapping squares, the blue one the object that moves in the stacking order.
void Stack(QPainter& p, bool blueOnTop)
{
    // Whichever square is drawn second covers the overlap, so the order of the two Rect calls is
    // what shows the stacking.
    const QRectF front(1.5, 1.5, 9, 9);
    const QRectF moved(5.5, 5.5, 9, 9);
    if (blueOnTop) {
        Rect(p, front, Ink::Paper);
        Rect(p, moved, kBlue);
    } else {
        Rect(p, moved, kBlue);
        Rect(p, front, Ink::Paper);
    }
}

// A drawing given pixel by pixel, for shapes too small to draw with lines: '#' ink, 'o' paper, anything
// else left transparent.
void PixelArt(QPainter& p, std::initializer_list<const char*> rows)
{
    // Each string is one row, and y moves down one pixel per string. A row ends at its terminating
    // null, so rows may differ in length. The fills are whole pixels at integer coordinates, so
    // antialiasing does not soften them.
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; row[x]; ++x) {
            if (row[x] == '#')
                p.fillRect(x, y, 1, 1, Ink::Dark);
            else if (row[x] == 'o')
                p.fillRect(x, y, 1, 1, Ink::Paper);
        }
        ++y;
    }
}

void PanHand(QPainter& p)
{
    // An open hand: four fingers of different lengths, the thumb out to the left, the palm below.
    PixelArt(p, {
                    "................",
                    "........##......",
                    ".......#oo###...",
                    ".....###oo#oo#..",
                    "....#oo#oo#oo##.",
                    "....#oo#oo#oo#o#",
                    ".##.#oo#oo#oo#o#",
                    "#oo##oo#oo#oo#o#",
                    ".#ooooo#oo#oo#o#",
                    ".#ooooooooooooo#",
                    "..#oooooooooooo#",
                    "..#oooooooooooo#",
                    "...#ooooooooooo#",
                    "....#ooooooooo#.",
                    ".....#ooooooo#..",
                    "......#######...",
                });
}

void SelectArrow(QPainter& p)
{
    // The outline starts at the tip, then traces the left edge, the tail and the right edge back.
    // Its paper fill keeps it visible on dark backgrounds.
    Polygon(p, {{3.5, 1.5}, {3.5, 13}, {6.3, 10.4}, {8.3, 14.6}, {10.2, 13.7}, {8.3, 9.7}, {12, 9.7}},
            Ink::Paper);
}

void WallLine(QPainter& p)
{
    // The end squares are drawn after the thick line, so they cover its flat-capped ends.
    p.setPen(InkPen(Ink::Dark, 2.5));
    p.drawLine(QPointF(3, 13), QPointF(13, 3));
    Rect(p, QRectF(1.5, 11.5, 3, 3), Ink::Paper);
    Rect(p, QRectF(11.5, 1.5, 3, 3), Ink::Paper);
}

void RoomGlyph(QPainter& p, const QString& glyph)
{
    // Crisp pixels read better than smoothed strokes for a character this small.
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    // At 14 px in a 16 px box, centred, the character keeps about a pixel of margin on each side.
    font.setPixelSize(14);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(Ink::Dark);
    p.drawText(QRectF(0, 0, kIcon, kIcon), Qt::AlignCenter, glyph);
}

void Pen(QPainter& p)
{
    // A pencil lying from lower left to upper right, its point at the lower left.
    p.translate(12, 12);
    p.rotate(-45);
    const QPen ink = InkPen();
    Rect(p, QRectF(-4.5, -3, 14, 6), kTan, ink);
    p.setPen(InkPen(kTanDark));
    p.drawLine(QPointF(-4.5, 0), QPointF(9.5, 0));
    Rect(p, QRectF(9.5, -3, 2.5, 6), Ink::Shade, ink);
    Polygon(p, {{-4.5, -3}, {-10.5, 0}, {-4.5, 3}}, QColor(0xf3, 0xdc, 0xb0), ink);
    Polygon(p, {{-8.5, -1}, {-10.5, 0}, {-8.5, 1}}, Ink::Dark, ink);
}

// A magnifying glass, its lens at the top left, with what it does drawn inside.
void Magnifier(QPainter& p, const std::function<void(QPainter&)>& inside)
{
    // The handle is drawn first, so the paper-filled lens covers its inner end. The blue pen set
    // last is the one the inside callback draws with, unless it sets its own, as Actual Size does.
    p.setPen(RoundPen(Ink::Dark, 2.2));
    p.drawLine(QPointF(10.5, 10.5), QPointF(14.5, 14.5));
    p.setPen(InkPen(Ink::Dark, 1.2));
    p.setBrush(Ink::Paper);
    p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
    p.setPen(InkPen(kBlue, 1.5));
    inside(p);
}

// Name becomes the file name tool_<Name>.png. Draw is a plain function pointer, so only lambdas
// without captures can fill it.
struct TToolIcon
{
    const char* Name;
    const char* Label;
    void (*Draw)(QPainter&);
};

// The icons follow the palette icons in this order in Icons' result.
const TToolIcon kToolIcons[] = {
    {"new", "New", [](QPainter& p) { Page(p, QRectF(3.5, 1.5, 10, 13), 0); }},
    {"open", "Open",
     [](QPainter& p) {
         // The folder's back is drawn first, and the lighter front is drawn over its lower part.
         Polygon(p, {{1.5, 13.5}, {1.5, 2.5}, {5.5, 2.5}, {7.5, 4.5}, {12.5, 4.5}, {12.5, 7.5}}, kTanDark);
         Polygon(p, {{1.5, 13.5}, {4.5, 7.5}, {15, 7.5}, {12.5, 13.5}}, kTan);
     }},
    {"save", "Save", [](QPainter& p) { Floppy(p, QRectF(1.5, 1.5, 13, 13)); }},
    {"saveas", "Save As",
     [](QPainter& p) {
         // A smaller floppy is set in the lower left. A green shaft ends at (13, 3) under a head
         // whose tip is at (15, 1); angle 45 points up and to the right.
         Floppy(p, QRectF(0.5, 4.5, 10, 10));
         p.setPen(RoundPen(kGreen, 1.8));
         p.drawLine(QPointF(9, 7), QPointF(13, 3));
         Arrowhead(p, QPointF(15, 1), 45, 5, kGreen);
     }},
    {"listing", "Export Listing Picture",
     [](QPainter& p) {
         // A picture holding a plan of two rooms, its legend beside and its scale bar under it.
         Rect(p, QRectF(0.5, 1.5, 15, 13), Ink::Paper);
         p.setPen(InkPen(Ink::Dark, 1));
         p.drawRect(QRectF(2.5, 3.5, 7, 6));
         p.drawLine(QPointF(6.5, 3.5), QPointF(6.5, 9.5));
         p.fillRect(QRectF(11, 4, 3, 1), kGreen);
         p.fillRect(QRectF(11, 6, 3, 1), kGreen);
         p.fillRect(QRectF(11, 8, 3, 1), kGreen);
         p.fillRect(QRectF(2.5, 11.5, 5, 1.5), Ink::Dark);
     }},
    {"cut", "Cut",
     [](QPainter& p) {
         p.setPen(RoundPen(Ink::Dark, 1.4));
         p.drawLine(QPointF(6, 10), QPointF(11.5, 1.5));
         p.drawLine(QPointF(10, 10), QPointF(4.5, 1.5));
         p.setPen(InkPen(kRed, 1.4));
         p.setBrush(Ink::Paper);
         p.drawEllipse(QPointF(4.5, 12.3), 2.3, 2.3);
         p.drawEllipse(QPointF(11.5, 12.3), 2.3, 2.3);
     }},
    {"copy", "Copy",
     [](QPainter& p) {
         Page(p, QRectF(1.5, 1.5, 8, 10), 2);
         Page(p, QRectF(6.5, 4.5, 8, 10), 2);
     }},
    {"paste", "Paste",
     [](QPainter& p) {
         Rect(p, QRectF(2.5, 2.5, 9, 12), kTan);
         Rect(p, QRectF(4.5, 1.5, 5, 3), Ink::Shade);
         Page(p, QRectF(7.5, 6.5, 7, 8), 1);
     }},
    {"delete", "Delete",
     [](QPainter& p) {
         p.setPen(RoundPen(kRed, 2.2));
         p.drawLine(QPointF(4, 4), QPointF(12, 12));
         p.drawLine(QPointF(12, 4), QPointF(4, 12));
     }},
    {"rotate", "Rotate", [](QPainter& p) { CircleArrow(p, QRectF(2.5, 2.5, 11, 11), 100, -290, 6); }},
    {"fliph", "Flip Horizontally",
     [](QPainter& p) {
         // A shape and its mirror image either side of a dashed axis.
         Polygon(p, {{6.5, 3.5}, {6.5, 12.5}, {1.5, 12.5}}, Ink::Dark);
         Polygon(p, {{9.5, 3.5}, {9.5, 12.5}, {14.5, 12.5}}, Ink::Paper);
         p.setPen(QPen(kGreen, 1, Qt::DashLine));
         p.drawLine(QPointF(8, 1), QPointF(8, 15));
     }},
    {"flipv", "Flip Vertically",
     [](QPainter& p) {
         Polygon(p, {{3.5, 6.5}, {12.5, 6.5}, {12.5, 1.5}}, Ink::Dark);
         Polygon(p, {{3.5, 9.5}, {12.5, 9.5}, {12.5, 14.5}}, Ink::Paper);
         p.setPen(QPen(kGreen, 1, Qt::DashLine));
         p.drawLine(QPointF(1, 8), QPointF(15, 8));
     }},
    {"locknodes", "Lock Nodes",
     [](QPainter& p) {
         p.setPen(InkPen(Ink::Dark, 1.5));
         p.setBrush(Qt::NoBrush);
         // The shackle starts at the left leg and arcs from 180 degrees with a negative, clockwise
         // sweep over the top to the right leg. The body drawn afterwards hides its feet.
         QPainterPath shackle(QPointF(5.5, 8));
         shackle.lineTo(5.5, 5.5);
         shackle.arcTo(QRectF(5.5, 2.5, 5, 6), 180, -180);
         shackle.lineTo(10.5, 8);
         p.drawPath(shackle);
         Rect(p, QRectF(3.5, 7.5, 9, 7), kTan);
         p.fillRect(QRectF(7.5, 10, 1, 2.5), Ink::Dark);
     }},
    {"sendtoback", "Send To Back", [](QPainter& p) { Stack(p, false); }},
    {"bringtofront", "Bring To Front", [](QPainter& p) { Stack(p, true); }},
    {"print", "Print",
     [](QPainter& p) {
         Rect(p, QRectF(4.5, 1.5, 7, 6), Ink::Paper);
         Rect(p, QRectF(1.5, 6.5, 13, 6), Ink::Shade);
         Rect(p, QRectF(4.5, 10.5, 7, 4), Ink::Paper);
         p.fillRect(QRectF(12, 8, 1.5, 1.5), kGreen);
     }},
    {"exit", "Exit",
     [](QPainter& p) {
         // A grey door frame with the opened leaf drawn over its left side, and a red arrow
         // leaving to the right.
         Rect(p, QRectF(1.5, 1.5, 8, 13), QColor(0x70, 0x70, 0x70));
         Polygon(p, {{1.5, 1.5}, {6.5, 3.5}, {6.5, 15.5}, {1.5, 14.5}}, Ink::Shade);
         p.setPen(RoundPen(kRed, 1.8));
         p.drawLine(QPointF(8, 8.5), QPointF(12, 8.5));
         Arrowhead(p, QPointF(15.5, 8.5), 0, 5, kRed);
     }},
    {"undo", "Undo", [](QPainter& p) { HookArrow(p, true); }},
    {"redo", "Redo", [](QPainter& p) { HookArrow(p, false); }},
    {"zoomin", "Zoom In",
     [](QPainter& p) {
         Magnifier(p, [](QPainter& q) {
             q.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
             q.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
         });
     }},
    {"zoomout", "Zoom Out",
     [](QPainter& p) { Magnifier(p, [](QPainter& q) { q.drawLine(QPointF(4, 6.5), QPointF(9, 6.5)); }); }},
    {"zoom100", "Actual Size",
     [](QPainter& p) {
         // 1:1 in the lens.
         Magnifier(p, [](QPainter& q) {
             q.setPen(InkPen(kBlue, 1));
             q.drawLine(QPointF(4.5, 4), QPointF(4.5, 9));
             q.drawLine(QPointF(8.5, 4), QPointF(8.5, 9));
             q.fillRect(QRectF(6, 5, 1, 1), kBlue);
             q.fillRect(QRectF(6, 7.5, 1, 1), kBlue);
         });
     }},
    {"zoomfit", "Zoom to Fit",
     [](QPainter& p) {
         // The four corners of the window the plan is fitted to.
         p.setPen(InkPen(kGreen, 1.5));
         // Each array gives a corner and the signs that point its two 4 px arms inward. The paper
         // square drawn after the loop sits between the four brackets.
         for (const auto& [x, y, dx, dy] :
              {std::array{1.5, 1.5, 1.0, 1.0}, std::array{14.5, 1.5, -1.0, 1.0},
               std::array{1.5, 14.5, 1.0, -1.0}, std::array{14.5, 14.5, -1.0, -1.0}}) {
             p.drawLine(QPointF(x, y), QPointF(x + 4 * dx, y));
             p.drawLine(QPointF(x, y), QPointF(x, y + 4 * dy));
         }
         Rect(p, QRectF(4.5, 4.5, 7, 7), Ink::Paper);
     }},
};

// Draw is a std::function, not a pointer, because the room tools capture their glyph.
struct TPaletteTool
{
    int Category;
    int Item;
    const char16_t* Label;
    std::function<void(QPainter&)> Draw;
};

std::vector<TPaletteTool> PaletteTools()
{
    // Category 0 holds the drawing tools, items 0 to 4, in palette order.
    std::vector<TPaletteTool> tools = {
        {0, 0, u"移动画布", PanHand},
        {0, 1, u"选择", SelectArrow},
        {0, 2, u"画线", WallLine},
        {0, 3, u"插入矩形", [](QPainter& p) { Rect(p, QRectF(1.5, 3.5, 13, 9), Ink::Paper); }},
        {0, 4, u"插入圆边矩形",
         [](QPainter& p) {
             p.setPen(InkPen());
             p.setBrush(Ink::Paper);
             p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 2, 2);
         }},
    };
    // Category 1 gets one glyph icon per character, with items numbered in array order from 0. The
    // QString is captured by value, so each lambda keeps its own glyph.
    const char16_t* rooms[] = {u"厅", u"房", u"卧", u"餐", u"厨", u"卫", u"储", u"阳"};
    int item = 0;
    for (const char16_t* room : rooms) {
        const QString glyph = QString::fromUtf16(room);
        tools.push_back({1, item++, room, [glyph](QPainter& p) { RoomGlyph(p, glyph); }});
    }
    return tools;
}

QString PaletteFileName(int category, int item)
{
    // For example, category 1 and item 3 give palette_1_3.png.
    return QStringLiteral("palette_%1_%2.png").arg(category).arg(item);
}

} // namespace

// Categories 0 and 1 come first, then the library pictures of categories 2 to 4, then the tool bar
// icons, and last the pen at 24 px.
std::vector<TIcon> Icons()
{
    std::vector<TIcon> icons;
    for (const TPaletteTool& tool : PaletteTools())
        icons.push_back({PaletteFileName(tool.Category, tool.Item), QString::fromUtf16(tool.Label),
                         Draw(kIcon, tool.Draw)});
    // Library pictures are scaled from their footprint by RenderPictureIcon instead of going
    // through Draw. Their file names use the same palette pattern as the tools.
    for (const TLibraryPicture& picture : Library())
        icons.push_back({PaletteFileName(picture.Category, picture.Item), picture.CaptionText(),
                         RenderPictureIcon(picture)});
    for (const TToolIcon& tool : kToolIcons)
        icons.push_back({QStringLiteral("tool_%1.png").arg(QLatin1String(tool.Name)),
                         QLatin1String(tool.Label), Draw(kIcon, tool.Draw)});
    icons.push_back({QStringLiteral("pen.png"), QStringLiteral("Pen"), Draw(kPen, Pen)});
    return icons;
}
