// SPDX-License-Identifier: Apache-2.0
#include "designer/trace/pagerectify.h"

#include <QCoreApplication>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// What a rectified page may become: the same bound as for a picture read in.
constexpr double kMaxPixels = 100e6;
// Sides shorter than this are a corner dragged onto another.
constexpr double kMinSide = 4;

double Cross(const QPointF& o, const QPointF& a, const QPointF& b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

double Length(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// A grey copy of at most two megapixels: the sides fitted on it place a corner of a 12 MP photo to
// within a pixel or so.
cv::Mat GreyOf(const QImage& picture, double& scale)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const cv::Mat view(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
                       static_cast<size_t>(grey.bytesPerLine()));
    scale = std::min(1.0, std::sqrt(2e6 / (double(grey.width()) * grey.height())));
    cv::Mat out;
    if (scale < 1)
        cv::resize(view, out, cv::Size(), scale, scale, cv::INTER_AREA);
    else
        out = view.clone();
    return out;
}

// The corners where lines fitted to the outline's four sides meet: a corner of the simplified
// outline is one of its pixels, a fitted side runs through hundreds of them, so the corner found this
// way is good to a fraction of a pixel even where the corner itself is rounded or torn.
std::array<cv::Point2d, 4> RefinedCorners(const std::vector<cv::Point>& contour,
                                          const std::vector<cv::Point>& quad)
{
    std::array<cv::Point2d, 4> corners;
    for (int i = 0; i < 4; ++i)
        corners[i] = cv::Point2d(quad[i]);
    std::array<cv::Vec4f, 4> lines;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d a = quad[i], b = quad[(i + 1) % 4];
        const cv::Point2d d = b - a;
        const double length = std::hypot(d.x, d.y);
        std::vector<cv::Point2f> near;
        for (const cv::Point& p : contour) {
            const cv::Point2d v = cv::Point2d(p) - a;
            const double t = (v.x * d.x + v.y * d.y) / (length * length);
            const double off = std::abs(v.x * d.y - v.y * d.x) / length;
            if (t > 0.1 && t < 0.9 && off < 4)
                near.emplace_back(float(p.x), float(p.y));
        }
        if (near.size() < 10)
            return corners;
        cv::fitLine(near, lines[i], cv::DIST_HUBER, 0, 0.01, 0.01);
    }
    std::array<cv::Point2d, 4> out;
    for (int i = 0; i < 4; ++i) {
        // Corner i is where side i - 1 (ending there) meets side i (starting there).
        const cv::Vec4f& l1 = lines[(i + 3) % 4];
        const cv::Vec4f& l2 = lines[i];
        const double det = l1[0] * l2[1] - l1[1] * l2[0];
        if (std::abs(det) < 1e-6)
            return corners;
        const double t = ((l2[2] - l1[2]) * l2[1] - (l2[3] - l1[3]) * l2[0]) / det;
        out[i] = cv::Point2d(l1[2] + t * l1[0], l1[3] + t * l1[1]);
        if (std::hypot(out[i].x - corners[i].x, out[i].y - corners[i].y) > 10)
            return corners;
    }
    return out;
}

} // namespace

bool IsConvexQuadrilateral(const TPageCorners& c)
{
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(c[i].x()) || !std::isfinite(c[i].y()) || Length(c[i], c[(i + 1) % 4]) < kMinSide)
            return false;
    // Every turn the same way, and the turns going round once (a crossed "bow tie" turns both ways).
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const double cross = Cross(c[i], c[(i + 1) % 4], c[(i + 2) % 4]);
        if (std::abs(cross) < 1e-9)
            return false;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return true;
}

TPageCorners OrderCorners(const TPageCorners& corners)
{
    QPointF middle;
    for (const QPointF& p : corners)
        middle += p / 4;
    TPageCorners sorted = corners;
    // Clockwise on the screen (y down) from the top-left: sort by the angle around the middle, then
    // start at the corner with the smallest x + y.
    std::sort(sorted.begin(), sorted.end(), [&](const QPointF& a, const QPointF& b) {
        return std::atan2(a.y() - middle.y(), a.x() - middle.x()) <
               std::atan2(b.y() - middle.y(), b.x() - middle.x());
    });
    const auto first = std::min_element(sorted.begin(), sorted.end(), [](const QPointF& a, const QPointF& b) {
        return a.x() + a.y() < b.x() + b.y();
    });
    std::rotate(sorted.begin(), first, sorted.end());
    return sorted;
}

std::optional<TPageCorners> FindPaperCorners(const QImage& picture)
{
    if (picture.isNull())
        return std::nullopt;
    double scale = 1;
    cv::Mat grey = GreyOf(picture, scale);
    cv::GaussianBlur(grey, grey, cv::Size(5, 5), 0);
    // The sheet against the table: Otsu splits light from dark; the plan's own lines are closed over
    // so that the sheet is one blob.
    cv::Mat mask;
    cv::threshold(grey, mask, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(9, 9)));
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    const double minArea = 0.1 * grey.total();
    std::optional<TPageCorners> best;
    double bestArea = 0;
    for (const auto& contour : contours) {
        const double area = cv::contourArea(contour);
        if (area < minArea || area <= bestArea)
            continue;
        // A sheet touching the picture's border on every side is the whole picture: no corners.
        const cv::Rect box = cv::boundingRect(contour);
        if (box.x <= 1 && box.y <= 1 && box.br().x >= grey.cols - 1 && box.br().y >= grey.rows - 1)
            continue;
        std::vector<cv::Point> hull;
        cv::convexHull(contour, hull);
        const double perimeter = cv::arcLength(hull, true);
        // Loosen the fit until four corners are left (a dog-eared or shadowed corner adds points).
        std::vector<cv::Point> quad;
        for (double eps = 0.01; eps <= 0.1 && quad.size() != 4; eps += 0.005)
            cv::approxPolyDP(hull, quad, eps * perimeter, true);
        if (quad.size() != 4)
            continue;
        const std::array<cv::Point2d, 4> refined = RefinedCorners(contour, quad);
        TPageCorners corners;
        for (int i = 0; i < 4; ++i)
            corners[i] = QPointF((refined[i].x + 0.5) / scale - 0.5, (refined[i].y + 0.5) / scale - 0.5);
        corners = OrderCorners(corners);
        if (!IsConvexQuadrilateral(corners))
            continue;
        best = corners;
        bestArea = area;
    }
    return best;
}

QImage Rectify(const QImage& picture, const TPageCorners& corners, QString* error)
{
    const auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return QImage();
    };
    if (picture.isNull())
        return fail(QCoreApplication::translate("Trace", "没有图片"));
    if (!IsConvexQuadrilateral(corners))
        return fail(QCoreApplication::translate("Trace", "四个角不构成凸四边形"));
    // The corners may be given in any order round the page; the page is never mirrored.
    const TPageCorners given = OrderCorners(corners);
    const double width = std::max(Length(given[0], given[1]), Length(given[3], given[2]));
    const double height = std::max(Length(given[0], given[3]), Length(given[1], given[2]));
    const int w = std::max(1, int(std::lround(width))), h = std::max(1, int(std::lround(height)));
    if (double(w) * h > kMaxPixels)
        return fail(QCoreApplication::translate("Trace", "校正后的图片超过一亿像素"));
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const cv::Mat source(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                         static_cast<size_t>(rgb.bytesPerLine()));
    cv::Point2f from[4], to[4] = {{0, 0}, {float(w - 1), 0}, {float(w - 1), float(h - 1)}, {0, float(h - 1)}};
    for (int i = 0; i < 4; ++i)
        from[i] = cv::Point2f(float(given[i].x()), float(given[i].y()));
    const cv::Mat transform = cv::getPerspectiveTransform(from, to);
    QImage out(w, h, QImage::Format_RGB888);
    cv::Mat target(h, w, CV_8UC3, out.bits(), static_cast<size_t>(out.bytesPerLine()));
    cv::warpPerspective(source, target, transform, target.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                        cv::Scalar(255, 255, 255));
    return out;
}
