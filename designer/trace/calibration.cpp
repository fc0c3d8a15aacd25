// SPDX-License-Identifier: Apache-2.0
#include "designer/trace/calibration.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>
#include <numbers>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("Calibration", text);
}

double LineLength(const TCalibrationLine& line)
{
    return std::hypot(line.B.x() - line.A.x(), line.B.y() - line.A.y());
}

QString CheckLine(const TCalibrationLine& line)
{
    // The negated test also rejects a NaN length, which would pass a plain "< 1".
    if (!(LineLength(line) >= 1))
        return Tr("校准线太短：请沿已知长度的尺寸画一条线");
    if (!(line.Metres > 0) || line.Metres > kMaxCalibrationMetres)
        return Tr("长度必须大于 0 且不超过 1 公里");
    return {};
}

} // namespace

TTypedLength ParseTypedLength(const QString& text)
{
    // The static pattern is compiled once. It accepts a sign and either "," or "." as the decimal
    // mark, and the unit is optional.
    static const QRegularExpression kPattern(
        QStringLiteral(
            R"(^\s*([+-]?(?:\d+(?:[.,]\d*)?|[.,]\d+))\s*(mm|cm|m|km|毫米|厘米|公分|米|公里)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = kPattern.match(text);
    if (!m.hasMatch())
        return {0, Tr("无法识别的长度：请输入如 3600、3.6 m 或 360 cm")};
    QString number = m.captured(1);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return {0, Tr("无法识别的长度：请输入如 3600、3.6 m 或 360 cm")};
    // Lowercasing lets "MM" or "Cm" match. "m" and "米" fall through every branch below and keep
    // the value as metres.
    const QString unit = m.captured(2).toLower();
    // "3600" has no unit and is above 100, so it becomes 3.6 m. "100" stays 100 m, and "5000 mm"
    // becomes 5 m.
    double metres = value;
    if (unit == u"mm" || unit == u"毫米")
        metres = value / 1000;
    else if (unit == u"cm" || unit == u"厘米" || unit == u"公分")
        metres = value / 100;
    else if (unit == u"km" || unit == u"公里")
        metres = value * 1000;
    else if (unit.isEmpty() && value > 100)
        metres = value / 1000;
    // This also catches negative and zero input that the pattern let through, and a "3600 m" that
    // exceeds the limit.
    if (!(metres > 0) || metres > kMaxCalibrationMetres)
        return {0, Tr("长度必须大于 0 且不超过 1 公里")};
    return {metres, {}};
}

TScale ScaleFromLine(const TCalibrationLine& line)
{
    TScale s;
    s.Error = CheckLine(line);
    if (!s.Ok())
        return s;
    s.PixelsPerMetreX = s.PixelsPerMetreY = LineLength(line) / line.Metres;
    return s;
}

TScale ScaleFromLines(const TCalibrationLine& first, const TCalibrationLine& second)
{
    TScale s;
    s.Error = CheckLine(first);
    if (s.Ok())
        s.Error = CheckLine(second);
    if (!s.Ok())
        return s;
    const double dx1 = first.B.x() - first.A.x(), dy1 = first.B.y() - first.A.y();
    const double dx2 = second.B.x() - second.A.x(), dy2 = second.B.y() - second.A.y();
    // The cross product over both lengths gives the sine of the angle between the lines,
    // regardless of which way each was drawn.
    const double sine = std::abs(dx1 * dy2 - dy1 * dx2) / (LineLength(first) * LineLength(second));
    if (sine < std::sin(20 * std::numbers::pi / 180)) {
        s.Error = Tr("两条校准线方向太接近：第二条请画在另一个方向上");
        return s;
    }
    const double k1 = LineLength(first) / first.Metres, k2 = LineLength(second) / second.Metres;
    // For example, k1 = 100 and k2 = 101 pixels per metre give a difference of 0.01. That is
    // within tolerance, so both scales become 100.5.
    s.Difference = std::abs(k1 - k2) / std::min(k1, k2);
    s.Stretched = s.Difference > kStretchTolerance;
    if (!s.Stretched) {
        s.PixelsPerMetreX = s.PixelsPerMetreY = (k1 + k2) / 2;
        return s;
    }
    // (dx / kx)² + (dy / ky)² = L² for both lines, linear in a = 1 / kx² and b = 1 / ky².
    const double a1 = dx1 * dx1, b1 = dy1 * dy1, c1 = first.Metres * first.Metres;
    const double a2 = dx2 * dx2, b2 = dy2 * dy2, c2 = second.Metres * second.Metres;
    // A zero determinant makes a and b infinite or NaN, and the check below turns that into an
    // error.
    const double det = a1 * b2 - a2 * b1;
    const double a = (c1 * b2 - c2 * b1) / det, b = (a1 * c2 - a2 * c1) / det;
    if (!(a > 0) || !(b > 0) || !std::isfinite(a) || !std::isfinite(b)) {
        s.Error = Tr("两条校准线的长度互相矛盾：请检查输入的长度");
        return s;
    }
    // Because a = 1 / kx², the scale across is 1 / √a. The same holds for b down.
    s.PixelsPerMetreX = 1 / std::sqrt(a);
    s.PixelsPerMetreY = 1 / std::sqrt(b);
    return s;
}

std::optional<double> StraightenAngle(QPointF a, QPointF b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    if (!(std::hypot(dx, dy) >= 1))
        return std::nullopt;
    // With the picture's y axis pointing down, a positive angle runs clockwise on the screen.
    const double angle = std::atan2(dy, dx) * 180 / std::numbers::pi;
    // Off from the nearest quarter, and turned back by that much.
    const double off = angle - 90 * std::round(angle / 90);
    // A line at 3° returns -3, and one at 88° returns 2. At exactly 45°, std::round takes the half
    // away from zero, so the result is 45. Returning a literal 0.0 avoids a negative zero.
    return off == 0 ? 0.0 : -off;
}
