#include "designer/planscale.h"

#include <cmath>
#include <cstdio>

double MetresOf(double units)
{
    return units * CentimetresPerUnit / 100.0;
}

std::u16string LengthText(double units)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.2f m", MetresOf(units));
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

double SegmentLength(TPoint a, TPoint b)
{
    return std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
}

std::u16string DraggedPointText(const TPoints& points, int index)
{
    const int n = static_cast<int>(points.size());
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
