// SPDX-License-Identifier: Apache-2.0
#include "designer/trace/walldetector.h"

#include <QCoreApplication>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "designer/trace/wallsearch.h"

namespace {

// Work on no more than this many pixels a metre (1 cm a pixel): 5 cm accuracy needs no more, and
// a 600 dpi scan searched at full size would cost ten times the time.
constexpr double kWorkPixelsPerMetre = 100;

struct TCancelled
{
};

class TProgress
{
public:
    explicit TProgress(const std::function<bool(int)>& report) : fReport(report) {}
    void operator()(int percent) const
    {
        if (fReport && !fReport(percent))
            throw TCancelled();
    }

private:
    const std::function<bool(int)>& fReport;
};

// The grey picture at the working scale, with the light evened out: each pixel divided by the
// brightness of the paper around it (the picture closed over anything darker and larger than a wall,
// then blurred), so a page lit from one side or shaded in a corner thresholds as evenly as a scan.
cv::Mat EvenGrey(const QImage& picture, double scale)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const cv::Mat view(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
                       static_cast<size_t>(grey.bytesPerLine()));
    cv::Mat work;
    if (scale < 1)
        cv::resize(view, work, cv::Size(), scale, scale, cv::INTER_AREA);
    else
        work = view.clone();
    // The paper's brightness is found on a copy an eighth the size: it changes slowly.
    cv::Mat small, paper;
    const double shrink = 1.0 / 8;
    cv::resize(work, small, cv::Size(), shrink, shrink, cv::INTER_AREA);
    cv::dilate(small, paper, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(9, 9)));
    cv::GaussianBlur(paper, paper, cv::Size(0, 0), 6);
    cv::resize(paper, paper, work.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat even;
    work.convertTo(work, CV_32F);
    paper.convertTo(paper, CV_32F);
    cv::max(paper, 1.0f, paper);
    cv::divide(work, paper, even, 255.0);
    even.convertTo(even, CV_8U);
    return even;
}

// The direction the plan's lines mostly run in, folded into (-45°, 45°]: the peak of the gradients'
// directions weighted by their strength, the walls' long edges outweighing text and arcs.
double DominantAngle(const cv::Mat& grey)
{
    cv::Mat gx, gy;
    cv::Sobel(grey, gx, CV_32F, 1, 0, 3);
    cv::Sobel(grey, gy, CV_32F, 0, 1, 3);
    constexpr int kBins = 900; // a tenth of a degree each
    std::vector<double> hist(kBins, 0.0);
    for (int y = 0; y < grey.rows; ++y) {
        const float* rx = gx.ptr<float>(y);
        const float* ry = gy.ptr<float>(y);
        for (int x = 0; x < grey.cols; ++x) {
            const double m2 = double(rx[x]) * rx[x] + double(ry[x]) * ry[x];
            if (m2 < 400 * 400)
                continue;
            double a = std::atan2(ry[x], rx[x]) * 180 / M_PI;
            a = std::fmod(a + 360, 90);
            hist[std::min(kBins - 1, int(a * 10))] += m2;
        }
    }
    // Smooth round the circle of 90 degrees, then take the peak and fit a parabola through it.
    std::vector<double> smooth(kBins, 0.0);
    for (int i = 0; i < kBins; ++i)
        for (int k = -3; k <= 3; ++k)
            smooth[i] += hist[(i + k + kBins) % kBins] * (4 - std::abs(k));
    const int peak = int(std::max_element(smooth.begin(), smooth.end()) - smooth.begin());
    const double l = smooth[(peak + kBins - 1) % kBins], c = smooth[peak], r = smooth[(peak + 1) % kBins];
    const double denominator = l - 2 * c + r;
    const double offset = denominator < 0 ? 0.5 * (l - r) / denominator : 0;
    double angle = (peak + 0.5 + offset) / 10;
    if (angle > 45)
        angle -= 90;
    return angle;
}

// The angle made exact: the gradients of a line a degree or two off level lean towards level (its
// edge steps pixel by pixel), so the peak above can be most of a degree out, which over a flat's
// length is several centimetres. The dark pixels are projected across the lines, at angles close
// to the estimate: where they line up, the long lines stack into few rows and columns, and the sum
// of the squared counts is largest.
double ExactAngle(const cv::Mat& grey, double estimate)
{
    std::vector<cv::Point2f> ink;
    const int total = cv::countNonZero(grey < 160);
    if (total < 100)
        return estimate;
    const int stride = std::max(1, int(std::ceil(std::sqrt(total / 300000.0))));
    const float cx = grey.cols / 2.0f, cy = grey.rows / 2.0f;
    for (int y = 0; y < grey.rows; y += stride) {
        const uchar* row = grey.ptr<uchar>(y);
        for (int x = 0; x < grey.cols; x += stride)
            if (row[x] < 160)
                ink.emplace_back(x - cx, y - cy);
    }
    const int reach = int(std::hypot(grey.cols, grey.rows) / 2 / stride) + 2;
    std::vector<int> rows(size_t(2 * reach)), cols(size_t(2 * reach));
    const auto score = [&](double degrees) {
        std::fill(rows.begin(), rows.end(), 0);
        std::fill(cols.begin(), cols.end(), 0);
        const float c = float(std::cos(degrees * M_PI / 180) / stride),
                    s = float(std::sin(degrees * M_PI / 180) / stride);
        for (const cv::Point2f& p : ink) {
            ++rows[size_t(int(std::floor(p.y * c - p.x * s)) + reach)];
            ++cols[size_t(int(std::floor(p.x * c + p.y * s)) + reach)];
        }
        double sum = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            sum += double(rows[i]) * rows[i] + double(cols[i]) * cols[i];
        return sum;
    };
    double best = estimate;
    for (const auto& [span, step] : {std::pair{1.5, 0.1}, std::pair{0.1, 0.01}}) {
        const double around = best;
        double bestScore = -1;
        for (double a = around - span; a <= around + span + 1e-9; a += step)
            if (const double v = score(a); v > bestScore) {
                bestScore = v;
                best = a;
            }
    }
    return best;
}

} // namespace

TPlanProposal DetectWalls(const QImage& picture, double pixelsPerMetre, const TDetectOptions& options,
                          const std::function<bool(int percent)>& progress)
{
    TPlanProposal proposal;
    const TProgress report(progress);
    const auto noWalls = [&] {
        proposal.Notes.push_back(QCoreApplication::translate("Trace", "未找到墙体").toStdU16String());
        return proposal;
    };
    try {
        report(0);
        if (picture.isNull() || !(pixelsPerMetre > 0) || !std::isfinite(pixelsPerMetre))
            return noWalls();
        const double scale = std::min(1.0, kWorkPixelsPerMetre / pixelsPerMetre);
        const double ppm = pixelsPerMetre * scale;
        cv::Mat grey = EvenGrey(picture, scale);
        report(15);
        // Straighten: the walls are looked for level and upright, then turned back.
        const double angle = ExactAngle(grey, DominantAngle(grey));
        report(25);
        cv::Mat toWork = (cv::Mat_<double>(2, 3) << 1, 0, 0, 0, 1, 0);
        if (std::abs(angle) > 0.05) {
            proposal.Angle = angle;
            const cv::Point2f middle(grey.cols / 2.0f, grey.rows / 2.0f);
            toWork = cv::getRotationMatrix2D(middle, angle, 1.0);
            const double c = std::abs(std::cos(angle * M_PI / 180)),
                         s = std::abs(std::sin(angle * M_PI / 180));
            const int w = int(std::ceil(grey.cols * c + grey.rows * s)),
                      h = int(std::ceil(grey.cols * s + grey.rows * c));
            toWork.at<double>(0, 2) += (w - grey.cols) / 2.0;
            toWork.at<double>(1, 2) += (h - grey.rows) / 2.0;
            cv::Mat turned;
            cv::warpAffine(grey, turned, toWork, cv::Size(w, h), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                           cv::Scalar(255));
            grey = turned;
        }
        cv::Mat inverse;
        cv::invertAffineTransform(toWork, inverse);
        const cv::Matx23d toPicture = inverse;
        report(30);

        TWallSearch search(grey, ppm, options);
        search.FindMask();
        report(55);
        search.FindPieces();
        report(70);
        search.FindOpenings();
        report(85);
        search.JoinCorners();
        report(95);

        // Back to the picture's pixels, then to plan units (50 a metre at the picture's scale).
        const double toUnits = 50.0 / ppm;
        // Points are measured with pixel x covering [x, x + 1); the turn maps pixel centres.
        const auto back = [&](double x, double y) {
            const cv::Matx23d& m = toPicture;
            const double px = m(0, 0) * (x - 0.5) + m(0, 1) * (y - 0.5) + m(0, 2) + 0.5;
            const double py = m(1, 0) * (x - 0.5) + m(1, 1) * (y - 0.5) + m(1, 2) + 0.5;
            return TPlanPointF{px * toUnits, py * toUnits};
        };
        for (const TFoundWall& p : search.Pieces()) {
            const TPlanPointF a = p.Level ? back(p.From, p.Across) : back(p.Across, p.From);
            const TPlanPointF b = p.Level ? back(p.To, p.Across) : back(p.Across, p.To);
            if (std::hypot(b.X - a.X, b.Y - a.Y) < 1)
                continue;
            proposal.Walls.push_back(
                {a, b, SnapThickness(p.Thickness * toUnits, options.PenWidths), p.Confidence});
        }
        for (const TFoundOpening& o : search.Openings()) {
            TProposedOpening p;
            p.Kind = o.Window ? TProposedOpeningKind::pkWindow : TProposedOpeningKind::pkDoor;
            const double mid = (o.From + o.To) / 2;
            p.Centre = o.Level ? back(mid, o.Across) : back(o.Across, mid);
            const TPlanPointF ahead = o.Level ? back(mid + 10, o.Across) : back(o.Across, mid + 10);
            p.Angle = std::atan2(ahead.Y - p.Centre.Y, ahead.X - p.Centre.X) * 180 / M_PI;
            p.Width = (o.To - o.From) * toUnits;
            // The side was found as +1 towards +y (level walls) or +x (upright ones); the proposal
            // counts it from the wall's direction turned a quarter clockwise, -x for an upright wall.
            p.Side = o.Level ? o.Side : -o.Side;
            p.Hinge = o.Hinge;
            p.Confidence = o.Confidence;
            proposal.Openings.push_back(p);
        }
        report(100);
    } catch (const TCancelled&) {
        return {};
    }
    if (proposal.Walls.empty())
        return noWalls();
    return proposal;
}
