// SPDX-License-Identifier: Apache-2.0
#include "designer/planscale.h"

#include <cmath>
#include <cstdio>
#include <numbers>

double MetresOf(double units)
{
    return units * CentimetresPerUnit / 100.0;
}

// With 2 cm to a unit, 180 units are 360 cm, so this gives 3.6 and the text reads "3.60 m".
std::u16string LengthText(double units)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.2f m", MetresOf(units));
    // The text is plain ASCII, so each byte widens to one UTF-16 unit unchanged.
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

double SegmentLength(TPoint a, TPoint b)
{
    return std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
}

TPoint SnapToEighth(TPoint anchor, TPoint pt)
{
    const double vx = static_cast<double>(pt.X) - anchor.X, vy = static_cast<double>(pt.Y) - anchor.Y;
    // With pt on the anchor there is no direction to snap to, so the point stays where it is.
    if (vx == 0 && vy == 0)
        return pt;
    const double step = std::numbers::pi / 4;
    // The index of the nearest multiple of 45 degrees, where even values are the axes and odd
    // values the diagonals. For pt 10 right and 3 down of anchor, atan2 is about 0.29 rad, which
    // rounds to k = 0.
    const long k = std::lround(std::atan2(vy, vx) / step);
    const double ux = std::cos(k * step), uy = std::sin(k * step);
    const double along = vx * ux + vy * uy;
    // On an axis, the projection onto that axis is rounded, so 10 right and 3 down lands 10 right
    // on the anchor's row.
    if ((k & 1) == 0)
        return {static_cast<int32_t>(std::lround(anchor.X + ux * along)),
                static_cast<int32_t>(std::lround(anchor.Y + uy * along))};
    // A diagonal: the same distance along both axes.
    const long d = std::lround(along / std::numbers::sqrt2);
    // For 7 right and 5 down, k is 1 and along is 12/√2, so d = 6 and the point lands at (6, 6)
    // from anchor.
    return {static_cast<int32_t>(anchor.X + (ux > 0 ? d : -d)),
            static_cast<int32_t>(anchor.Y + (uy > 0 ? d : -d))};
}

std::u16string DraggedPointText(const TPoints& points, int index)
{
    const int n = static_cast<int>(points.size());
    // An index outside the polyline, or a polyline of fewer than two points, gives empty text.
    if (index < 0 || index >= n || n < 2)
        return {};
    std::u16string text;
    if (index > 0)
        text = LengthText(SegmentLength(points[index - 1], points[index]));
    if (index + 1 < n) {
        if (!text.empty())
            text += u" / ";
        text += LengthText(SegmentLength(points[index], points[index + 1]));
    }
    return text;
}
