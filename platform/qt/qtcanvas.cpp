// SPDX-License-Identifier: Apache-2.0
// TQtCanvas: shapes, clipping and pictures on a QPainter, and the canvas factories. Text lives in
// qtcanvastext.cpp.
#include "platform/qt/qtcanvas.h"

#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPicture>
#include <QScreen>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/qt/pictureimpl.h"
#include "platform/qt/rowbands.h"

namespace {

QBrush MakeBrush(TBrushStyle style, QColor color)
{
    switch (style) {
    case TBrushStyle::bsHorizontal:
        return QBrush(color, Qt::HorPattern);
    case TBrushStyle::bsVertical:
        return QBrush(color, Qt::VerPattern);
    case TBrushStyle::bsFDiagonal:
        return QBrush(color, Qt::FDiagPattern);
    case TBrushStyle::bsBDiagonal:
        return QBrush(color, Qt::BDiagPattern);
    case TBrushStyle::bsCross:
        return QBrush(color, Qt::CrossPattern);
    case TBrushStyle::bsDiagCross:
        return QBrush(color, Qt::DiagCrossPattern);
    case TBrushStyle::bsClear:
        return QBrush(Qt::NoBrush);
    case TBrushStyle::bsSolid:
        break;
    }
    return QBrush(color, Qt::SolidPattern);
}

// Dash lengths in pixels of a one-pixel pen; empty for a solid line.
QList<qreal> DashPattern(TPenStyle style)
{
    switch (style) {
    case TPenStyle::psDash:
        return {18, 6};
    case TPenStyle::psDot:
        return {3, 3};
    case TPenStyle::psDashDot:
        return {9, 6, 3, 6};
    case TPenStyle::psDashDotDot:
        return {9, 3, 3, 3, 3, 3};
    case TPenStyle::psAlternate:
        return {1, 1};
    default:
        return {};
    }
}

QColor Inverted(QColor c)
{
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
}

// The pixels of the ring between outer and inner (inner inside outer), as up to four rectangles
// that do not overlap, so that an inverting mode touches each pixel once.
void FillRing(QPainter& p, const QRect& outer, const QRect& inner, const QColor& color)
{
    if (inner.isEmpty()) {
        p.fillRect(outer, color);
        return;
    }
    p.fillRect(QRect(outer.left(), outer.top(), outer.width(), inner.top() - outer.top()), color);
    p.fillRect(QRect(outer.left(), inner.bottom() + 1, outer.width(), outer.bottom() - inner.bottom()),
               color);
    p.fillRect(QRect(outer.left(), inner.top(), inner.left() - outer.left(), inner.height()), color);
    p.fillRect(QRect(inner.right() + 1, inner.top(), outer.right() - inner.right(), inner.height()), color);
}

// r grown on every side; wide pens reach half their width beyond the points they join.
QRect GrownBy(const QRect& r, int by)
{
    return r.adjusted(-by, -by, by, by);
}

QRect Deflated(const QRect& r, int by)
{
    return QRect(QPoint(r.left() + by, r.top() + by), QPoint(r.right() - by, r.bottom() - by));
}

} // namespace

TQtCanvas::TQtCanvas(QPainter& painter, QSize deviceSize)
    : fPainter(painter), fDeviceSize(deviceSize), fBaseTransform(painter.transform())
{
    RequireGuiApplication();
}

TQtCanvas::~TQtCanvas()
{
    Release();
}

void TQtCanvas::Release()
{
    if (!fEngaged)
        return;
    fPainter.restore();
    fEngaged = false;
}

void TQtCanvas::SetupEngaged()
{
    fPainter.setTransform(fBaseTransform);
    fPainter.setRenderHint(QPainter::Antialiasing, false);
    fPainter.setBackgroundMode(Qt::TransparentMode);
    fPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    fAppliedClip.reset();
    fTransformIsBase = true;
    fAppliedTransform.reset();
    fComposition = QPainter::CompositionMode_SourceOver;
    fFontApplied = false;
}

namespace {

// True when drawing inside bounds looks the same with and without the clip.
bool Covers(const std::optional<QRegion>& clip, const QRect& bounds)
{
    return !clip || (clip->rectCount() == 1 && clip->boundingRect().contains(bounds));
}

} // namespace

void TQtCanvas::Prepare(const QRect* bounds)
{
    if (!fEngaged) {
        fPainter.save();
        fEngaged = true;
        SetupEngaged();
    }
    if (fClip == fAppliedClip || (bounds && Covers(fClip, *bounds) && Covers(fAppliedClip, *bounds))) {
        UseBaseTransform();
        return;
    }
    if (fAppliedClip) {
        // The painter's clip can only be narrowed; going back to the owner's needs its saved state.
        fPainter.restore();
        fPainter.save();
        SetupEngaged();
    }
    if (fClip) {
        UseBaseTransform();
        fPainter.setClipRegion(*fClip, Qt::IntersectClip);
    }
    fAppliedClip = fClip;
    UseBaseTransform();
}

void TQtCanvas::UseBaseTransform()
{
    if (fTransformIsBase)
        return;
    fPainter.setTransform(fBaseTransform);
    fTransformIsBase = true;
    fAppliedTransform.reset();
}

void TQtCanvas::UseTransform(const QTransform& transform)
{
    if (!fTransformIsBase && fAppliedTransform && *fAppliedTransform == transform)
        return;
    fPainter.setTransform(transform);
    fTransformIsBase = false;
    fAppliedTransform = transform;
}

void TQtCanvas::SetComposition(QPainter::CompositionMode mode)
{
    if (fComposition == mode)
        return;
    fPainter.setCompositionMode(mode);
    fComposition = mode;
}

void TQtCanvas::ApplyFont(const QFont& font)
{
    if (fFontApplied)
        return;
    fPainter.setFont(font);
    fFontApplied = true;
}

const QPen& TQtCanvas::CachedPen(const QColor& color, int width, TPenStyle style)
{
    const TPenKey key{color.rgba(), width, style};
    for (const auto& entry : fPens)
        if (entry.first == key)
            return entry.second;
    QPen pen(color, width == 1 ? 0 : width);
    if (width == 1) {
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        const auto dashes = DashPattern(style);
        if (!dashes.isEmpty())
            pen.setDashPattern(dashes);
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    auto& slot = fPens[fNextPen];
    fNextPen = (fNextPen + 1) % fPens.size();
    slot = {key, pen};
    return slot.second;
}

const QBrush& TQtCanvas::CachedBrush(TBrushStyle style, const QColor& color)
{
    const std::pair<TBrushStyle, QRgb> key{style, color.rgba()};
    if (fBrushKey && *fBrushKey == key)
        return fQBrush;
    fQBrush = MakeBrush(style, color);
    fBrushKey = key;
    return fQBrush;
}

QRect TQtCanvas::DeviceRect(const TRect& r) const
{
    const TRect d = LPtoDP(r);
    // A rectangle as wide as the coordinates go (an object far out, zoomed in) is cut to a range
    // whose width an int holds: nothing that far off the device is drawn anyway.
    const auto cut = [](int v) {
        constexpr int64_t kFar = int64_t(1) << 29;
        return std::min(std::max(int64_t(v), -kFar), kFar);
    };
    const int64_t left = cut(d.Left), top = cut(d.Top);
    return QRect(int(left), int(top), int(cut(d.Right) - left), int(cut(d.Bottom) - top));
}

QRegion TQtCanvas::DeviceBounds() const
{
    return QRegion(0, 0, fDeviceSize.width(), fDeviceSize.height());
}

QTransform TQtCanvas::MappingTransform() const
{
    const auto& s = fState;
    const double sx =
        static_cast<double>(s.ViewportExt.cx ? s.ViewportExt.cx : 1) / (s.WindowExt.cx ? s.WindowExt.cx : 1);
    const double sy =
        static_cast<double>(s.ViewportExt.cy ? s.ViewportExt.cy : 1) / (s.WindowExt.cy ? s.WindowExt.cy : 1);
    return QTransform(sx, 0, 0, sy, s.ViewportOrg.X, s.ViewportOrg.Y) * fBaseTransform;
}

bool TQtCanvas::ApplyPenMode(TPenMode mode)
{
    auto op = QPainter::CompositionMode_SourceOver;
    switch (mode) {
    case TPenMode::pmNop:
        return false;
    case TPenMode::pmNot:
        op = QPainter::RasterOp_NotDestination;
        break;
    case TPenMode::pmMergePenNot:
        op = QPainter::RasterOp_SourceOrNotDestination;
        break;
    case TPenMode::pmMaskPenNot:
        op = QPainter::RasterOp_SourceAndNotDestination;
        break;
    case TPenMode::pmMergeNotPen:
        op = QPainter::RasterOp_NotSourceOrDestination;
        break;
    case TPenMode::pmMaskNotPen:
        op = QPainter::RasterOp_NotSourceAndDestination;
        break;
    case TPenMode::pmMerge:
        op = QPainter::RasterOp_SourceOrDestination;
        break;
    case TPenMode::pmNotMerge:
        op = QPainter::RasterOp_NotSourceAndNotDestination;
        break;
    case TPenMode::pmMask:
        op = QPainter::RasterOp_SourceAndDestination;
        break;
    case TPenMode::pmNotMask:
        op = QPainter::RasterOp_NotSourceOrNotDestination;
        break;
    case TPenMode::pmXor:
        op = QPainter::RasterOp_SourceXorDestination;
        break;
    case TPenMode::pmNotXor:
        op = QPainter::RasterOp_NotSourceXorDestination;
        break;
    case TPenMode::pmBlack:
    case TPenMode::pmWhite:
    case TPenMode::pmCopy:
    case TPenMode::pmNotCopy:
        break;
    }
    SetComposition(op);
    return true;
}

QColor TQtCanvas::ModeColor(TColor color) const
{
    const QColor c(ToQRgb(color));
    switch (Pen().Mode()) {
    case TPenMode::pmBlack:
        return Qt::black;
    case TPenMode::pmWhite:
        return Qt::white;
    case TPenMode::pmNotCopy:
        return Inverted(c);
    default:
        return c;
    }
}

bool TQtCanvas::PrepareShape(const QRect& box)
{
    const int penReach = Pen().Style() == TPenStyle::psClear ? 0 : DevicePenWidth(Pen().Width()) / 2 + 1;
    const QRect bounds = box.adjusted(-penReach, -penReach, penReach, penReach);
    Prepare(&bounds);
    return ApplyPenMode(Pen().Mode());
}

void TQtCanvas::Rectangle(const TRect& r)
{
    const QRect box = DeviceRect(r);
    if (box.isEmpty())
        return;
    if (!PrepareShape(box))
        return;
    const QColor penColor = ModeColor(Pen().Color());
    const QColor brushColor = ModeColor(Brush().Color());
    const bool hasPen = Pen().Style() != TPenStyle::psClear;
    const bool hasBrush = Brush().Style() != TBrushStyle::bsClear;
    const QBrush& brush = CachedBrush(Brush().Style(), brushColor);
    if (!hasPen) {
        if (hasBrush)
            fPainter.fillRect(box, brush);
        return;
    }
    const int w = DevicePenWidth(Pen().Width());
    const bool dashed = w == 1 && !DashPattern(Pen().Style()).isEmpty();
    if (dashed) {
        const QRect inner = Deflated(box, 1);
        if (hasBrush && !inner.isEmpty())
            fPainter.fillRect(inner, brush);
        QPen pen(penColor, 0);
        pen.setDashPattern(DashPattern(Pen().Style()));
        pen.setCapStyle(Qt::FlatCap);
        fPainter.setPen(pen);
        fPainter.setBrush(Qt::NoBrush);
        if (box.width() == 1 || box.height() == 1)
            fPainter.drawLine(box.topLeft(), box.bottomRight());
        else
            fPainter.drawRect(QRect(box.left(), box.top(), box.width() - 1, box.height() - 1));
        return;
    }
    // The pen is centred on the one-pixel outline, or lies just inside the box for psInsideFrame.
    QRect outer = box;
    if (Pen().Style() != TPenStyle::psInsideFrame)
        outer = QRect(QPoint(box.left() - w / 2, box.top() - w / 2),
                      QPoint(box.right() + w / 2, box.bottom() + w / 2));
    const QRect inner = Deflated(outer, w);
    if (hasBrush && !inner.isEmpty())
        fPainter.fillRect(inner, brush);
    FillRing(fPainter, outer, inner, penColor);
}

bool TQtCanvas::ApplyStrokeAndFill(bool closed, bool fill)
{
    if (!ApplyPenMode(Pen().Mode()))
        return false;
    const QColor penColor = ModeColor(Pen().Color());
    const QColor brushColor = ModeColor(Brush().Color());
    const bool hasPen = Pen().Style() != TPenStyle::psClear;
    const bool hasBrush = fill && closed && Brush().Style() != TBrushStyle::bsClear;
    if (!hasPen && !hasBrush)
        return false;
    if (hasPen)
        fPainter.setPen(CachedPen(penColor, DevicePenWidth(Pen().Width()), Pen().Style()));
    else
        fPainter.setPen(Qt::NoPen);
    if (hasBrush)
        fPainter.setBrush(CachedBrush(Brush().Style(), brushColor));
    else
        fPainter.setBrush(Qt::NoBrush);
    return true;
}

namespace {

// A shape bigger than this both ways is drawn from coarser bands that cover it; only a recording can
// ask for that, since elsewhere the rows built are those of the device.
constexpr int64_t kMaxBandsPerHalf = 1 << 16;

// The pixels of a rectangle with corners rounded by an ellipse of radii rx, ry (an ellipse when they
// are half the box): a pixel belongs to it when its centre does. Computed row by row, so the shape
// never leaves its box and regions built this way subtract into outlines that touch each pixel once.
// Only the rows from firstRow to lastRow are built: those that can show.
QRegion RoundedRegion(const QRect& box, double rx, double ry, int firstRow, int lastRow)
{
    QRegion region;
    if (box.isEmpty())
        return region;
    rx = std::clamp(rx, 0.0, box.width() / 2.0);
    ry = std::clamp(ry, 0.0, box.height() / 2.0);
    const double left = box.left(), right = box.left() + box.width();
    const double top = box.top(), bottom = box.top() + box.height();
    constexpr double eps = 1e-9;
    auto spanOf = [&](int y) {
        const double cy = y + 0.5;
        const double ey = std::max({top + ry - cy, cy - (bottom - ry), 0.0});
        double ex = rx;
        if (ry > 0) {
            const double t = 1.0 - (ey / ry) * (ey / ry);
            ex = t < -eps ? -1.0 : rx * std::sqrt(std::max(t, 0.0));
        }
        TRowSpan span;
        if (ex >= 0) {
            span.Left = static_cast<int>(std::ceil(left + rx - ex - 0.5 - eps));
            span.Right = static_cast<int>(std::floor(right - rx + ex - 0.5 + eps));
        }
        return span;
    };
    const int first = std::max(box.top(), firstRow);
    const int end = static_cast<int>(
        std::min<int64_t>(static_cast<int64_t>(box.bottom()) + 1, static_cast<int64_t>(lastRow) + 1));
    if (end <= first)
        return region;
    // Rows whose centres lie above the middle widen downwards; the others narrow.
    const int mid = static_cast<int>(std::ceil((top + bottom) / 2 - 0.5));
    const QList<QRect> bands =
        RowBands(first, end, mid, kMaxBandsPerHalf, 2 * static_cast<int64_t>(std::ceil(rx)) + 4, spanOf);
    region.setRects(bands.constData(), static_cast<int>(bands.size()));
    return region;
}

// The box a dashed curve is traced on: its one-pixel outline runs through the box's first and last
// columns and rows.
QRectF OutlineBox(const QRect& box)
{
    return QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1);
}

} // namespace

void TQtCanvas::DrawRounded(const QRect& box, bool ellipse, double rx, double ry)
{
    if (box.isEmpty())
        return;
    if (!PrepareShape(box))
        return;
    const QColor penColor = ModeColor(Pen().Color());
    const QBrush& brush = CachedBrush(Brush().Style(), ModeColor(Brush().Color()));
    const bool hasPen = Pen().Style() != TPenStyle::psClear;
    const bool hasBrush = Brush().Style() != TBrushStyle::bsClear;
    // Rows off the device cannot show, so a shape far taller than the device costs the device's
    // height. A recording may be replayed at any size and keeps every row.
    int firstRow = std::numeric_limits<int>::min(), lastRow = std::numeric_limits<int>::max();
    if (!IsRecordingMetafile()) {
        QRect visible(QPoint(0, 0), fDeviceSize);
        if (fClip)
            visible &= fClip->boundingRect();
        firstRow = visible.top();
        lastRow = visible.isEmpty() ? visible.top() - 1 : visible.bottom();
    }
    // The shape of box; round-rectangle corners shrink or grow with the box (by -inset).
    auto shape = [&](const QRect& b, double inset) {
        return ellipse ? RoundedRegion(b, b.width() / 2.0, b.height() / 2.0, firstRow, lastRow)
                       : RoundedRegion(b, std::max(0.0, rx - inset), std::max(0.0, ry - inset), firstRow,
                                       lastRow);
    };
    auto fill = [&](const QRegion& region, const QBrush& with) {
        for (const QRect& r : region)
            fPainter.fillRect(r, with);
    };
    if (!hasPen) {
        if (hasBrush)
            fill(shape(box, 0), brush);
        return;
    }
    const int w = DevicePenWidth(Pen().Width());
    if (w == 1 && !DashPattern(Pen().Style()).isEmpty()) {
        if (hasBrush)
            fill(shape(Deflated(box, 1), 1), brush);
        QPen pen(penColor, 0);
        pen.setDashPattern(DashPattern(Pen().Style()));
        pen.setCapStyle(Qt::FlatCap);
        fPainter.setPen(pen);
        fPainter.setBrush(Qt::NoBrush);
        QPainterPath path;
        if (ellipse)
            path.addEllipse(OutlineBox(box));
        else
            path.addRoundedRect(OutlineBox(box), rx, ry);
        fPainter.drawPath(path);
        return;
    }
    QRect outer = box;
    double grow = 0;
    if (Pen().Style() != TPenStyle::psInsideFrame) {
        outer = QRect(QPoint(box.left() - w / 2, box.top() - w / 2),
                      QPoint(box.right() + w / 2, box.bottom() + w / 2));
        grow = w / 2;
    }
    const QRect inner = Deflated(outer, w);
    const QRegion outerShape = shape(outer, -grow);
    const QRegion innerShape = inner.isEmpty() ? QRegion() : shape(inner, w - grow);
    if (hasBrush)
        fill(innerShape, brush);
    fill(outerShape.subtracted(innerShape), QBrush(penColor));
}

void TQtCanvas::Ellipse(const TRect& r)
{
    DrawRounded(DeviceRect(r), true, 0, 0);
}

void TQtCanvas::RoundRect(const TRect& r, int cornerWidth, int cornerHeight)
{
    const TRect corner = LPtoDP(TRect(0, 0, cornerWidth, cornerHeight));
    DrawRounded(DeviceRect(r), false, corner.Width() / 2.0, corner.Height() / 2.0);
}

void TQtCanvas::Polygon(const TPoint* points, int count)
{
    if (count < 2 || !points)
        return;
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i) {
        const TPoint d = LPtoDP(points[i]);
        poly.append(QPoint(d.X, d.Y));
    }
    const QRect bounds = GrownBy(poly.boundingRect(), DevicePenWidth(Pen().Width()) + 2);
    Prepare(&bounds);
    if (DrawRectanglePolygon(poly))
        return;
    // The painter's own polygon gives the pixels of the equivalent closed path, without building one.
    if (ApplyStrokeAndFill(true, true))
        fPainter.drawPolygon(poly, Qt::OddEvenFill);
}

bool TQtCanvas::DrawRectanglePolygon(const QPolygon& poly)
{
    // Rectangular nodes are polygons of four corners; filling a general path costs several times
    // more than filling rectangles. The ring and inner box below give the pixels the path would, for
    // an opaque copy with a one-pixel solid pen and a solid or no brush on a raster device, as long as
    // the outline lies inside the device (the path stroker treats lines that leave it differently).
    if (poly.size() != 4 || IsRecordingMetafile())
        return false;
    const QPoint a = poly[0], b = poly[1], c = poly[2], d = poly[3];
    const bool axisAligned = (a.y() == b.y() && b.x() == c.x() && c.y() == d.y() && d.x() == a.x()) ||
                             (a.x() == b.x() && b.y() == c.y() && c.x() == d.x() && d.y() == a.y());
    if (!axisAligned || a == c)
        return false;
    const TPenMode mode = Pen().Mode();
    if (mode != TPenMode::pmCopy && mode != TPenMode::pmNotCopy && mode != TPenMode::pmBlack &&
        mode != TPenMode::pmWhite)
        return false;
    const TPenStyle penStyle = Pen().Style();
    if ((penStyle != TPenStyle::psSolid && penStyle != TPenStyle::psInsideFrame) ||
        DevicePenWidth(Pen().Width()) != 1)
        return false;
    const TBrushStyle brushStyle = Brush().Style();
    if (brushStyle != TBrushStyle::bsSolid && brushStyle != TBrushStyle::bsClear)
        return false;
    const QRect outer(QPoint(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
                      QPoint(std::max(a.x(), c.x()), std::max(a.y(), c.y())));
    if (outer.width() < 2 || outer.height() < 2)
        return false;
    if (fBaseTransform.type() > QTransform::TxTranslate || !fPainter.paintEngine() ||
        fPainter.paintEngine()->type() != QPaintEngine::Raster || !fPainter.device())
        return false;
    const QRect onDevice = fBaseTransform.mapRect(outer);
    if (!QRect(0, 0, fPainter.device()->width(), fPainter.device()->height()).contains(onDevice))
        return false;
    SetComposition(QPainter::CompositionMode_SourceOver);
    const QRect inner = Deflated(outer, 1);
    const bool filled = brushStyle == TBrushStyle::bsSolid && !inner.isEmpty();
    // Both colours are opaque, so a small box is quicker painted whole and then filled inside than
    // outlined by four strips.
    constexpr qint64 kSmallInside = 64 * 64;
    if (filled && qint64{inner.width()} * inner.height() <= kSmallInside) {
        fPainter.fillRect(outer, ModeColor(Pen().Color()));
        fPainter.fillRect(inner, ModeColor(Brush().Color()));
        return true;
    }
    if (filled)
        fPainter.fillRect(inner, ModeColor(Brush().Color()));
    FillRing(fPainter, outer, inner, ModeColor(Pen().Color()));
    return true;
}

void TQtCanvas::Polyline(const TPoint* points, int count)
{
    if (count < 2 || !points)
        return;
    QVarLengthArray<QPoint, 16> device(count);
    for (int i = 0; i < count; ++i) {
        const TPoint d = LPtoDP(points[i]);
        device[i] = QPoint(d.X, d.Y);
    }
    int left = device[0].x(), top = device[0].y(), right = left, bottom = top;
    for (const QPoint& d : device) {
        left = std::min(left, d.x());
        right = std::max(right, d.x());
        top = std::min(top, d.y());
        bottom = std::max(bottom, d.y());
    }
    const QRect bounds =
        GrownBy(QRect(QPoint(left, top), QPoint(right, bottom)), DevicePenWidth(Pen().Width()) + 2);
    Prepare(&bounds);
    // The painter's own polyline gives the pixels of the equivalent open path (a one-pixel pen takes
    // a quicker route there), without building one.
    if (ApplyStrokeAndFill(false, false))
        fPainter.drawPolyline(device.constData(), count);
}

void TQtCanvas::FillRect(const TRect& r)
{
    const QRect box = DeviceRect(r);
    if (box.isEmpty() || Brush().Style() == TBrushStyle::bsClear)
        return;
    Prepare(&box);
    SetComposition(QPainter::CompositionMode_SourceOver);
    fPainter.fillRect(box, CachedBrush(Brush().Style(), QColor(ToQRgb(Brush().Color()))));
}

void TQtCanvas::SetPixel(TPoint p, TColor color)
{
    const TPoint d = LPtoDP(p);
    const QRect pixel(d.X, d.Y, 1, 1);
    Prepare(&pixel);
    SetComposition(QPainter::CompositionMode_SourceOver);
    fPainter.fillRect(pixel, QColor(ToQRgb(color)));
}

void TQtCanvas::SetPixels(const TPoint* points, int count, TColor color)
{
    if (count <= 0)
        return;
    QList<QPoint> device;
    device.reserve(count);
    for (int i = 0; i < count; ++i) {
        const TPoint d = LPtoDP(points[i]);
        device.append(QPoint(d.X, d.Y));
    }
    Prepare(nullptr);
    SetComposition(QPainter::CompositionMode_SourceOver);
    QPen pen(QColor(ToQRgb(color)), 1);
    pen.setCosmetic(true);
    fPainter.setPen(pen);
    fPainter.drawPoints(device.constData(), static_cast<int>(device.size()));
}

TRect TQtCanvas::ClipBox() const
{
    QRect box = fClip ? fClip->boundingRect() : QRect(QPoint(0, 0), fDeviceSize);
    box &= QRect(QPoint(0, 0), fDeviceSize);
    if (box.isEmpty())
        return {};
    return DPtoLP(TRect(box.left(), box.top(), box.left() + box.width(), box.top() + box.height()));
}

void TQtCanvas::SelectClipRegion(const TRegion* region)
{
    if (!region) {
        fClip.reset();
        return;
    }
    QRegion clip;
    for (const TRect& r : region->Rects())
        clip += QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    fClip = clip;
}

void TQtCanvas::IntersectClipRect(const TRect& r)
{
    const QRegion current = fClip ? *fClip : DeviceBounds();
    fClip = current.intersected(DeviceRect(r));
}

bool TQtCanvas::RectVisible(const TRect& r) const
{
    const QRect box = DeviceRect(r);
    if (box.isEmpty())
        return false;
    // Asked once per object on every paint: the unclipped case needs no region.
    if (!fClip)
        return box.intersects(QRect(QPoint(0, 0), fDeviceSize));
    return fClip->intersects(box);
}

void TQtCanvas::PushDeviceState()
{
    fSavedClips.push_back(fClip);
}

void TQtCanvas::PopDeviceState()
{
    if (fSavedClips.empty())
        return;
    fClip = std::move(fSavedClips.back());
    fSavedClips.pop_back();
}

// Qt's own resolution, the one QPicture assumes its recordings were made at (exported by QtGui).
Q_GUI_EXPORT int qt_defaultDpiX();
Q_GUI_EXPORT int qt_defaultDpiY();

namespace {

// A QPicture replay scales by the target's resolution over Qt's default one, as though the recording
// were in screen points; ours are in device pixels, so a replay on a printer, a PDF or SVG writer or
// an image of another resolution undoes that (1 on the screen).
QPointF ReplayScale(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    if (!device || device->logicalDpiX() <= 0 || device->logicalDpiY() <= 0)
        return {1, 1};
    return {double(qt_defaultDpiX()) / device->logicalDpiX(),
            double(qt_defaultDpiY()) / device->logicalDpiY()};
}

} // namespace

void TQtCanvas::StretchDraw(const TRect& r, const TGraphic& graphic)
{
    const QRect box = DeviceRect(r);
    if (box.isEmpty() || graphic.Empty())
        return;
    if (const auto* mf = dynamic_cast<const TMetafile*>(&graphic)) {
        const auto& impl = mf->impl();
        if (impl.Width <= 0 || impl.Height <= 0)
            return;
        Prepare(nullptr);
        SetComposition(QPainter::CompositionMode_SourceOver);
        // The replay may leave any painter state behind; the saved one is ours again afterwards.
        fPainter.save();
        struct TRestore
        {
            QPainter& Painter;
            ~TRestore() { Painter.restore(); }
        } restore{fPainter};
        const double sx = static_cast<double>(box.width()) / impl.Width;
        const double sy = static_cast<double>(box.height()) / impl.Height;
        if (!fClip && !fPainter.hasClipping()) {
            fPainter.translate(box.left(), box.top());
            const QPointF replay = ReplayScale(fPainter);
            fPainter.scale(sx * replay.x(), sy * replay.y());
            fPainter.drawPicture(0, 0, impl.Picture);
            return;
        }
        // A recording sets and clears its own clips, which would replace ours when replayed here.
        // So it is replayed into a transparent layer over the visible part of the target, and the
        // layer is drawn through our clip.
        QRect visible = box.intersected(QRect(QPoint(0, 0), fDeviceSize));
        if (fClip)
            visible &= fClip->boundingRect();
        if (visible.isEmpty())
            return;
        QImage layer(visible.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter lp(&layer);
            lp.translate(box.left() - visible.left(), box.top() - visible.top());
            const QPointF replay = ReplayScale(lp);
            lp.scale(sx * replay.x(), sy * replay.y());
            lp.drawPicture(0, 0, impl.Picture);
        }
        fPainter.drawImage(visible.topLeft(), layer);
        return;
    }
    QImage image;
    if (const auto* bmp = dynamic_cast<const TBitmap*>(&graphic))
        image = DrawableImage(*bmp);
    else if (const auto* jpg = dynamic_cast<const TJPEGImage*>(&graphic))
        image = jpg->impl().Image;
    if (image.isNull())
        return;
    Prepare(&box);
    SetComposition(QPainter::CompositionMode_SourceOver);
    switch (CopyMode()) {
    case TCopyMode::cmBlackness:
        fPainter.fillRect(box, Qt::black);
        return;
    case TCopyMode::cmWhiteness:
        fPainter.fillRect(box, Qt::white);
        return;
    case TCopyMode::cmDstInvert:
        SetComposition(QPainter::RasterOp_NotDestination);
        fPainter.fillRect(box, Qt::black);
        return;
    case TCopyMode::cmSrcPaint:
        SetComposition(QPainter::RasterOp_SourceOrDestination);
        break;
    case TCopyMode::cmSrcAnd:
        SetComposition(QPainter::RasterOp_SourceAndDestination);
        break;
    case TCopyMode::cmSrcInvert:
        SetComposition(QPainter::RasterOp_SourceXorDestination);
        break;
    case TCopyMode::cmNotSrcCopy:
        SetComposition(QPainter::RasterOp_NotSource);
        break;
    case TCopyMode::cmSrcCopy:
        break;
    }
    fPainter.drawImage(box, image);
}

void TQtCanvas::Draw(TPoint p, const TGraphic& graphic)
{
    StretchDraw(TRect(p.X, p.Y, p.X + graphic.Width(), p.Y + graphic.Height()), graphic);
}

namespace {

// The painter must exist before the canvas that refers to it, so it lives in a base listed first.
struct TImageDevice
{
    explicit TImageDevice(QImage image) : Image(std::move(image)), Painter(&Image) {}
    QImage Image;
    QPainter Painter;
};

class TMemoryCanvas : private TImageDevice, public TQtCanvas
{
public:
    TMemoryCanvas()
        : TImageDevice(QImage(1, 1, QImage::Format_RGB32)), TQtCanvas(TImageDevice::Painter, QSize(1, 1))
    {
    }
};

struct TBitmapDevice
{
    explicit TBitmapDevice(TBitmap& bitmap) : Bitmap(bitmap)
    {
        // An empty bitmap has no pixels to paint on; drawing goes to a scratch pixel instead.
        QPaintDevice* device = bitmap.Empty() ? static_cast<QPaintDevice*>(&Scratch) : &bitmap.impl().Image;
        Painter.begin(device);
        bitmap.impl().LoadedBytes.clear();
    }
    TBitmap& Bitmap;
    QImage Scratch{1, 1, QImage::Format_RGB32};
    QPainter Painter;
};

class TBitmapCanvas : private TBitmapDevice, public TQtCanvas
{
public:
    explicit TBitmapCanvas(TBitmap& bitmap)
        : TBitmapDevice(bitmap), TQtCanvas(TBitmapDevice::Painter, QSize(bitmap.Width(), bitmap.Height()))
    {
    }
    ~TBitmapCanvas() override
    {
        Release();
        TBitmapDevice::Painter.end();
        Bitmap.Modified();
    }
};

struct TPictureDevice
{
    TPictureDevice() : Painter(&Picture) {}
    QPicture Picture;
    QPainter Painter;
};

class TMetafileCanvas : private TPictureDevice, public TQtCanvas
{
public:
    TMetafileCanvas(TMetafile& metafile, int width, int height)
        : TQtCanvas(TPictureDevice::Painter, QSize(width, height)), fMetafile(metafile), fWidth(width),
          fHeight(height)
    {
    }
    ~TMetafileCanvas() override
    {
        Release();
        TPictureDevice::Painter.end();
        auto& impl = fMetafile.impl();
        impl.Picture = Picture;
        impl.Width = fWidth;
        impl.Height = fHeight;
        impl.Recorded = true;
        fMetafile.Modified();
    }
    bool IsRecordingMetafile() const override { return true; }

private:
    TMetafile& fMetafile;
    int fWidth;
    int fHeight;
};

} // namespace

std::unique_ptr<TCanvas> CreateMemoryCanvas()
{
    RequireGuiApplication();
    return std::make_unique<TMemoryCanvas>();
}

std::unique_ptr<TCanvas> CreateBitmapCanvas(TBitmap& bitmap)
{
    RequireGuiApplication();
    return std::make_unique<TBitmapCanvas>(bitmap);
}

std::unique_ptr<TCanvas> CreateMetafileCanvas(TMetafile& metafile, int width, int height)
{
    RequireGuiApplication();
    return std::make_unique<TMetafileCanvas>(metafile, std::max(width, 0), std::max(height, 0));
}

TSize ScreenSize()
{
    RequireGuiApplication();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return {screen->size().width(), screen->size().height()};
    return {1920, 1080};
}
