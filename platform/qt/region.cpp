// SPDX-License-Identifier: Apache-2.0
#include <QList>
#include <QPolygon>
#include <QRect>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/qt/regionimpl.h"
#include "platform/qt/rowbands.h"

namespace {

QRect ToQRect(const TRect& r)
{
    // QRect(x, y, w, h) keeps the right and bottom edges outside, as TRect does.
    return QRect(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::abs(r.Right - r.Left),
                 std::abs(r.Bottom - r.Top));
}

TRect FromQRect(const QRect& q)
{
    return {q.x(), q.y(), q.x() + q.width(), q.y() + q.height()};
}

// Past this many bands in either half, a region of a shape huge both ways (a plan may hold a round
// room 2^28 units tall) keeps coarser bands that cover it rather than every step of its curve. Shapes
// up to 8192 units tall, and shapes of any height whose corners are up to 4000 units wide, stay exact.
constexpr int64_t kMaxBandsPerHalf = 4096;

// The pixels of q whose centres lie inside q with its corners rounded by quarter ellipses of radii rx
// and ry: symmetric and, like the rectangle, without its right and bottom edges. Rows with the same span
// are gathered into one band, so the rectangles come out in the form QRegion keeps itself.
QRegion RoundedRegion(const QRect& q, double rx, double ry)
{
    if (q.isEmpty())
        return QRegion();
    if (rx <= 0 || ry <= 0)
        return QRegion(q);
    const double left = q.x(), right = q.x() + q.width();
    const double top = q.y(), bottom = q.y() + q.height();
    auto spanOf = [&](int y) {
        const double cy = y + 0.5;
        double dy = 0; // how far into a corner band the row lies, 0..1
        if (cy < top + ry)
            dy = (top + ry - cy) / ry;
        else if (cy > bottom - ry)
            dy = (cy - (bottom - ry)) / ry;
        const double inset = rx - rx * std::sqrt(std::max(0.0, 1 - dy * dy));
        return TRowSpan{static_cast<int>(std::ceil(left + inset - 0.5)),
                        static_cast<int>(std::floor(right - inset - 0.5))};
    };
    // Rows whose centres lie above the middle widen downwards; the others narrow.
    const int mid = static_cast<int>(std::ceil((top + bottom) / 2 - 0.5));
    const QList<QRect> bands = RowBands(q.y(), q.y() + q.height(), mid, kMaxBandsPerHalf,
                                        2 * static_cast<int64_t>(std::ceil(rx)) + 4, spanOf);
    QRegion rgn;
    rgn.setRects(bands.constData(), static_cast<int>(bands.size()));
    return rgn;
}

// Above this many rows or columns a convex polygon is built band by band here rather than by Qt's
// scan converter, whose work and rectangles grow with the rows (a caption turned by 45 degrees takes one
// rectangle a row) and which loses polygons about 2^20 units tall altogether. Below it Qt's rows stand,
// as they match what it draws.
constexpr int64_t kMaxScanConvertedExtent = 2 * kMaxBandsPerHalf;

__extension__ typedef __int128 TWide;

// ceil(a / b) for b > 0.
TWide CeilDiv(TWide a, TWide b)
{
    return a >= 0 ? (a + b - 1) / b : -(-a / b);
}

// True when the polygon is convex and does not cross itself: it turns one way only (straight runs
// allowed) and goes down once and up once. Then the winding and alternate rules fill the same pixels.
bool IsConvex(const TPoint* p, int count)
{
    int turn = 0, verticalTurns = 0, lastDy = 0;
    for (int i = 0; i < count; ++i) {
        const TPoint a = p[i], b = p[(i + 1) % count], c = p[(i + 2) % count];
        const int64_t cross =
            (int64_t{b.X} - a.X) * (int64_t{c.Y} - b.Y) - (int64_t{b.Y} - a.Y) * (int64_t{c.X} - b.X);
        const int sign = (cross > 0) - (cross < 0);
        if (sign != 0) {
            if (turn != 0 && sign != turn)
                return false;
            turn = sign;
        }
        const int dy = (c.Y > b.Y) - (c.Y < b.Y);
        if (dy != 0) {
            if (lastDy != 0 && dy != lastDy)
                ++verticalTurns;
            lastDy = dy;
        }
    }
    return verticalTurns <= 2;
}

// The pixels whose centres lie inside a convex polygon (left edges inside, right edges out), as bands.
// Between two vertex rows each end of a row follows one edge, so AppendMonotoneBands takes the rows
// between them; the arithmetic is exact in 128 bits for any 32-bit vertices. Width is the polygon's.
QRegion ConvexPolygonRegion(const TPoint* p, int count, int64_t width)
{
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        rows.push_back(p[i].Y);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Row y's centre line y + 1/2 crosses two edges; the first pixel right of a crossing at x is
    // ceil(x - 1/2), taken for both and ordered.
    auto spanOf = [&](int y) {
        TWide ends[2];
        int found = 0;
        for (int i = 0; i < count && found < 2; ++i) {
            TPoint a = p[i], b = p[(i + 1) % count];
            if (a.Y == b.Y)
                continue;
            if (a.Y > b.Y)
                std::swap(a, b);
            if (y < a.Y || y >= b.Y)
                continue;
            const TWide d = 2 * (TWide{b.Y} - a.Y);
            const TWide n = (TWide{b.X} - a.X) * (2 * (TWide{y} - a.Y) + 1);
            ends[found++] = CeilDiv(2 * TWide{a.X} * d + 2 * n - d, 2 * d);
        }
        if (found < 2)
            return TRowSpan{};
        return TRowSpan{static_cast<int>(std::min(ends[0], ends[1])),
                        static_cast<int>(std::max(ends[0], ends[1]) - 1)};
    };
    QList<QRect> bands;
    const int64_t distinct = 2 * width + 4;
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        AppendMonotoneBands(bands, rows[i], rows[i + 1], kMaxBandsPerHalf, distinct, spanOf);
    QRegion rgn;
    rgn.setRects(bands.constData(), static_cast<int>(bands.size()));
    return rgn;
}

// Nearest pixel boundary, halves to even, kept inside the range of pixel coordinates.
int ToPixel(double v)
{
    constexpr double limit = 1 << 30;
    return static_cast<int>(std::nearbyint(std::clamp(v, -limit, limit)));
}

} // namespace

TRegion::TRegion() : fImpl(std::make_unique<Impl>()) {}
TRegion::~TRegion() = default;
TRegion::TRegion(const TRegion& other) : fImpl(std::make_unique<Impl>(Impl{ToQRegion(other)})) {}
TRegion::TRegion(TRegion&& other) noexcept = default;

TRegion& TRegion::operator=(const TRegion& other)
{
    if (this != &other)
        impl().Rgn = ToQRegion(other);
    return *this;
}

TRegion& TRegion::operator=(TRegion&& other) noexcept = default;

const TRegion::Impl& TRegion::impl() const
{
    static const Impl empty;
    return fImpl ? *fImpl : empty;
}

TRegion::Impl& TRegion::impl()
{
    if (!fImpl)
        fImpl = std::make_unique<Impl>();
    return *fImpl;
}

TRegion TRegion::FromRect(const TRect& r)
{
    return FromQRegion(QRegion(ToQRect(r)));
}

TRegion TRegion::FromPolygon(const TPoint* points, int count, TPolyFillMode mode)
{
    if (count >= 3) {
        int64_t top = points[0].Y, bottom = top, left = points[0].X, right = left;
        for (int i = 1; i < count; ++i) {
            top = std::min<int64_t>(top, points[i].Y);
            bottom = std::max<int64_t>(bottom, points[i].Y);
            left = std::min<int64_t>(left, points[i].X);
            right = std::max<int64_t>(right, points[i].X);
        }
        if (std::max(bottom - top, right - left) > kMaxScanConvertedExtent && IsConvex(points, count))
            return FromQRegion(ConvexPolygonRegion(points, count, right - left));
    }
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i)
        poly.append(QPoint(points[i].X, points[i].Y));
    // Qt scan-converts polygons with the left and top edges inside and the right and bottom ones out.
    return FromQRegion(QRegion(poly, mode == TPolyFillMode::pfWinding ? Qt::WindingFill : Qt::OddEvenFill));
}

TRegion TRegion::FromEllipse(const TRect& r)
{
    const QRect q = ToQRect(r);
    return FromQRegion(RoundedRegion(q, q.width() / 2.0, q.height() / 2.0));
}

TRegion TRegion::FromRoundRect(const TRect& r, int cornerWidth, int cornerHeight)
{
    const QRect q = ToQRect(r);
    // A corner ellipse larger than the rectangle is as large as the rectangle.
    const double rx = std::min(std::abs(cornerWidth), q.width()) / 2.0;
    const double ry = std::min(std::abs(cornerHeight), q.height()) / 2.0;
    return FromQRegion(RoundedRegion(q, rx, ry));
}

TRegion TRegion::FromRects(const std::vector<TRect>& rects)
{
    QRegion q;
    for (const TRect& r : rects)
        q += ToQRect(r);
    return FromQRegion(std::move(q));
}

bool TRegion::IsEmpty() const
{
    return ToQRegion(*this).isEmpty();
}

void TRegion::Offset(int dx, int dy)
{
    impl().Rgn.translate(dx, dy);
}

bool TRegion::ContainsPoint(TPoint p) const
{
    return ToQRegion(*this).contains(QPoint(p.X, p.Y));
}

bool TRegion::IntersectsRect(const TRect& r) const
{
    const QRect q = ToQRect(r);
    return !q.isEmpty() && ToQRegion(*this).intersects(q);
}

TRect TRegion::BoundingBox() const
{
    const QRegion& q = ToQRegion(*this);
    return q.isEmpty() ? TRect() : FromQRect(q.boundingRect());
}

std::vector<TRect> TRegion::Rects() const
{
    const QRegion& q = ToQRegion(*this);
    std::vector<TRect> rects;
    rects.reserve(q.rectCount());
    for (const QRect& r : q)
        rects.push_back(FromQRect(r));
    return rects;
}

TRegion TRegion::United(const TRegion& other) const
{
    return FromQRegion(ToQRegion(*this).united(ToQRegion(other)));
}

TRegion TRegion::Intersected(const TRegion& other) const
{
    return FromQRegion(ToQRegion(*this).intersected(ToQRegion(other)));
}

bool TRegion::operator==(const TRegion& other) const
{
    return ToQRegion(*this) == ToQRegion(other);
}

std::optional<TRegion> TRegion::Transformed(const TXForm& xf) const
{
    const QRegion& q = ToQRegion(*this);
    if (q.isEmpty())
        return std::nullopt;
    auto map = [&xf](double x, double y) {
        return std::pair{x * xf.eM11 + y * xf.eM21 + xf.eDx, x * xf.eM12 + y * xf.eM22 + xf.eDy};
    };
    QRegion out;
    for (const QRect& r : q) {
        const double l = r.x(), t = r.y(), rt = r.x() + r.width(), b = r.y() + r.height();
        const std::pair<double, double> corners[4] = {map(l, t), map(rt, t), map(l, b), map(rt, b)};
        double minX = corners[0].first, maxX = minX, minY = corners[0].second, maxY = minY;
        for (const auto& [x, y] : corners) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        // Corners land on the nearest pixel boundary; a rectangle squeezed to nothing drops out.
        const int left = ToPixel(minX), top = ToPixel(minY), right = ToPixel(maxX), bottom = ToPixel(maxY);
        if (right > left && bottom > top)
            out += QRect(left, top, right - left, bottom - top);
    }
    return FromQRegion(std::move(out));
}
