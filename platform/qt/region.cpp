#include <QList>
#include <QPolygon>
#include <QRect>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdint>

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
