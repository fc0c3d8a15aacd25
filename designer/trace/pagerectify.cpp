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

// A copy of at most two megapixels, on which the sheet's outline is found quickly.
cv::Mat GreyOf(const cv::Mat& view, double& scale)
{
    scale = std::min(1.0, std::sqrt(2e6 / (double(view.cols) * view.rows)));
    cv::Mat out;
    if (scale < 1)
        cv::resize(view, out, cv::Size(), scale, scale, cv::INTER_AREA);
    else
        out = view.clone();
    return out;
}

// The sheet against the table, lit unevenly (brighter towards a window, a shadow across a corner): a
// pixel is the sheet's where it is brighter than halfway between the darkest and the brightest
// around it, when those differ as a sheet and a table do; where they do not (the open table, the
// middle of the sheet) Otsu's split of the whole picture decides. A shadowed corner, darker than the
// table on the sunny side, is still the sheet's this way.
cv::Mat SheetMask(const cv::Mat& grey)
{
    cv::Mat mask;
    cv::threshold(grey, mask, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const int reach = std::max(8, int(std::lround(std::max(grey.cols, grey.rows) / 60.0)));
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * reach + 1, 2 * reach + 1));
    cv::Mat darkest, brightest;
    cv::erode(grey, darkest, kernel);
    cv::dilate(grey, brightest, kernel);
    for (int y = 0; y < grey.rows; ++y) {
        const uchar* g = grey.ptr<uchar>(y);
        const uchar* lo = darkest.ptr<uchar>(y);
        const uchar* hi = brightest.ptr<uchar>(y);
        uchar* m = mask.ptr<uchar>(y);
        for (int x = 0; x < grey.cols; ++x)
            if (hi[x] - lo[x] > std::max(40, lo[x] / 2))
                m[x] = 2 * g[x] > lo[x] + hi[x] ? 255 : 0;
    }
    return mask;
}

double Sample(const cv::Mat& grey, double x, double y)
{
    x = std::clamp(x, 0.0, grey.cols - 1.001);
    y = std::clamp(y, 0.0, grey.rows - 1.001);
    const int x0 = int(x), y0 = int(y);
    const double fx = x - x0, fy = y - y0;
    const uchar* r0 = grey.ptr<uchar>(y0);
    const uchar* r1 = grey.ptr<uchar>(y0 + 1);
    return (r0[x0] * (1 - fx) + r0[x0 + 1] * fx) * (1 - fy) + (r1[x0] * (1 - fx) + r1[x0 + 1] * fx) * fy;
}

// The sheet's edge along one side, in the full picture: across the side, at points spread along it,
// the place where the brightness falls fastest going out (to a fraction of a pixel), and a line
// through them, refitted without the few that caught a shadow, a dog-ear or a finger. The side runs
// from a to b with the sheet on its right (the corners go round clockwise on the screen).
std::optional<cv::Vec4f> EdgeLine(const cv::Mat& grey, cv::Point2d a, cv::Point2d b, double reach)
{
    const cv::Point2d d = b - a;
    const double length = std::hypot(d.x, d.y);
    if (length < 20)
        return std::nullopt;
    const cv::Point2d along = d / length, out(along.y, -along.x);
    constexpr int kPoints = 120;
    constexpr double kStep = 0.5;
    const int steps = int(std::ceil(reach / kStep));
    std::vector<double> profile(size_t(2 * steps + 1));
    std::vector<cv::Point2f> edge;
    for (int k = 0; k < kPoints; ++k) {
        const cv::Point2d at = a + d * (0.03 + 0.94 * (k + 0.5) / kPoints);
        for (int i = -steps; i <= steps; ++i) {
            double sum = 0;
            for (int u = -3; u <= 3; ++u) {
                const cv::Point2d p = at + out * (i * kStep) + along * double(u);
                sum += Sample(grey, p.x, p.y);
            }
            profile[size_t(i + steps)] = sum / 7;
        }
        // The fall over two pixels, strongest where the brightness is halfway from sheet to table.
        int best = -1;
        double fall = 0;
        for (int i = 2; i + 2 < int(profile.size()); ++i) {
            const double f = profile[size_t(i - 2)] - profile[size_t(i + 2)];
            if (f > fall) {
                fall = f;
                best = i;
            }
        }
        if (best < 3 || best + 3 >= int(profile.size()) || fall < 10)
            continue;
        const double before = profile[size_t(best - 3)] - profile[size_t(best + 1)];
        const double after = profile[size_t(best - 1)] - profile[size_t(best + 3)];
        const double curve = before - 2 * fall + after;
        const double shift = curve < 0 ? std::clamp(0.5 * (before - after) / curve, -0.5, 0.5) : 0;
        const cv::Point2d p = at + out * ((best - steps + shift) * kStep);
        edge.emplace_back(float(p.x), float(p.y));
    }
    if (edge.size() < kPoints / 3)
        return std::nullopt;
    cv::Vec4f line;
    cv::fitLine(edge, line, cv::DIST_HUBER, 0, 0.01, 0.01);
    std::vector<cv::Point2f> kept;
    for (const cv::Point2f& p : edge)
        if (std::abs((p.x - line[2]) * line[1] - (p.y - line[3]) * line[0]) < 1.5)
            kept.push_back(p);
    if (kept.size() < kPoints / 3)
        return std::nullopt;
    cv::fitLine(kept, line, cv::DIST_L2, 0, 0.01, 0.01);
    return line;
}

// The corners where the edges found along the four sides meet: a side's edge is found at a hundred
// points, so the corner is good to a fraction of a pixel even where the corner itself is rounded,
// torn or in shadow. A side whose edge is not found keeps the first guess.
TPageCorners RefinedCorners(const cv::Mat& grey, const TPageCorners& guess, double reach)
{
    std::array<cv::Vec4f, 4> lines;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d a(guess[i].x(), guess[i].y());
        const cv::Point2d b(guess[(i + 1) % 4].x(), guess[(i + 1) % 4].y());
        const std::optional<cv::Vec4f> line = EdgeLine(grey, a, b, reach);
        const cv::Point2d d = b - a;
        lines[i] = line ? *line : cv::Vec4f(float(d.x), float(d.y), float(a.x), float(a.y));
    }
    TPageCorners out;
    for (int i = 0; i < 4; ++i) {
        // Corner i is where side i - 1 (ending there) meets side i (starting there).
        const cv::Vec4f& l1 = lines[(i + 3) % 4];
        const cv::Vec4f& l2 = lines[i];
        const double det = double(l1[0]) * l2[1] - double(l1[1]) * l2[0];
        if (std::abs(det) < 1e-6)
            return guess;
        const double t = ((l2[2] - l1[2]) * double(l2[1]) - (l2[3] - l1[3]) * double(l2[0])) / det;
        out[i] = QPointF(l1[2] + t * l1[0], l1[3] + t * l1[1]);
        if (Length(out[i], guess[i]) > 4 * reach)
            return guess;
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
    const QImage full = picture.convertToFormat(QImage::Format_Grayscale8);
    const cv::Mat fullView(full.height(), full.width(), CV_8UC1, const_cast<uchar*>(full.constBits()),
                           static_cast<size_t>(full.bytesPerLine()));
    double scale = 1;
    cv::Mat grey = GreyOf(fullView, scale);
    cv::GaussianBlur(grey, grey, cv::Size(5, 5), 0);
    // The plan's own lines are closed over so that the sheet is one blob.
    cv::Mat mask = SheetMask(grey);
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
        TPageCorners corners;
        for (int i = 0; i < 4; ++i)
            corners[i] = QPointF((quad[i].x + 0.5) / scale - 0.5, (quad[i].y + 0.5) / scale - 0.5);
        corners = OrderCorners(corners);
        if (!IsConvexQuadrilateral(corners))
            continue;
        // The outline's corners are good to a few pixels of the small copy; the edges in the full
        // picture place them exactly.
        corners = OrderCorners(RefinedCorners(fullView, corners, std::max(6.0, 4 / scale)));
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
    // The corners are the page's outer corners in pixel-centre coordinates: they become the outer
    // corners of the result, half a pixel beyond its corner pixels' centres.
    const float r = float(w) - 0.5f, b = float(h) - 0.5f;
    cv::Point2f from[4], to[4] = {{-0.5f, -0.5f}, {r, -0.5f}, {r, b}, {-0.5f, b}};
    for (int i = 0; i < 4; ++i)
        from[i] = cv::Point2f(float(given[i].x()), float(given[i].y()));
    const cv::Mat transform = cv::getPerspectiveTransform(from, to);
    QImage out(w, h, QImage::Format_RGB888);
    cv::Mat target(h, w, CV_8UC3, out.bits(), static_cast<size_t>(out.bytesPerLine()));
    cv::warpPerspective(source, target, transform, target.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                        cv::Scalar(255, 255, 255));
    return out;
}
