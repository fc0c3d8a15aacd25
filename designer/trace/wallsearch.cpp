// SPDX-License-Identifier: Apache-2.0
#include "designer/trace/wallsearch.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The widest door looked for: a double door. Wider gaps with an arc in them are something else.
constexpr double kMaxDoorMetres = 1.6;

cv::Mat Rect(int w, int h)
{
    return cv::getStructuringElement(cv::MORPH_RECT, cv::Size(std::max(1, w), std::max(1, h)));
}

// Calls f(start, end) for each run of set pixels in the row of n pixels.
template <class F> void ForRuns(const uchar* row, int n, F&& f)
{
    for (int x = 0; x < n;) {
        if (!row[x]) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < n && row[x])
            ++x;
        f(start, x);
    }
}

// For each set pixel the length of the run of set pixels along its row it lies in.
cv::Mat RunLengths(const cv::Mat& mask)
{
    cv::Mat runs = cv::Mat::zeros(mask.size(), CV_32SC1);
    for (int y = 0; y < mask.rows; ++y) {
        int* out = runs.ptr<int>(y);
        ForRuns(mask.ptr<uchar>(y), mask.cols, [&](int a, int b) { std::fill(out + a, out + b, b - a); });
    }
    return runs;
}

// Fills, row by row, the space between two thin runs of lines whose middles are a wall's thickness
// apart (minGap..maxGap pixels) and that stand alone: three or more lines close together are a
// window band or a stair, not a wall.
void FillPairs(const cv::Mat& lines, cv::Mat& fill, int thinMax, int minGap, int maxGap, int bandGap)
{
    fill = cv::Mat::zeros(lines.size(), CV_8UC1);
    // How long each line is (its run down the column).
    cv::Mat linesT, lengthT, length;
    cv::transpose(lines, linesT);
    lengthT = RunLengths(linesT);
    cv::transpose(lengthT, length);
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < lines.rows; ++y) {
        runs.clear();
        ForRuns(lines.ptr<uchar>(y), lines.cols, [&](int a, int b) { runs.push_back({a, b}); });
        const int* lengthRow = length.ptr<int>(y);
        const auto thin = [&](size_t i) { return runs[i].second - runs[i].first <= thinMax; };
        const auto longest = [&](size_t i) {
            return *std::max_element(lengthRow + runs[i].first, lengthRow + runs[i].second);
        };
        // A line at the edge of a band much shorter than every line inside it is not the band's:
        // a door's leaf standing open beside a wall's two faces. A window's outer lines are the
        // wall's faces running on, as long as its middle ones or longer.
        const auto stray = [&](size_t edge, size_t from, size_t to) {
            int shortest = std::numeric_limits<int>::max();
            for (size_t k = from; k <= to; ++k)
                shortest = std::min(shortest, longest(k));
            return longest(edge) < 0.7 * shortest;
        };
        const auto middle = [&](size_t i) { return (runs[i].first + runs[i].second) / 2; };
        const auto pair = [&](size_t i) {
            const int d = middle(i + 1) - middle(i);
            return thin(i) && thin(i + 1) && d >= minGap && d <= maxGap;
        };
        uchar* out = fill.ptr<uchar>(y);
        for (size_t i = 0; i + 1 < runs.size();) {
            // Three or more thin lines within a wall's thickness: a window band (or a stair), never
            // filled, whichever two of them would pair.
            size_t last = i;
            while (last + 1 < runs.size() && thin(last + 1) && middle(last + 1) - middle(last) >= bandGap &&
                   middle(last + 1) - middle(i) <= maxGap)
                ++last;
            if (thin(i) && last >= i + 2 && stray(i, i + 1, last - 1)) {
                ++i;
                continue;
            }
            while (last >= i + 2 && stray(last, i + 1, last - 1))
                --last;
            if (thin(i) && last >= i + 2) {
                i = last + 1;
                continue;
            }
            // Of two pairs sharing a line, the closer one is the wall (the other side of the line is
            // the room, with a bed or a counter in it).
            if (pair(i) && !(i + 2 < runs.size() && pair(i + 1) &&
                             middle(i + 2) - middle(i + 1) < middle(i + 1) - middle(i))) {
                // Face to face through the lines' middles: a double-line wall is as thick as the
                // distance between its lines, not their outer edges.
                std::fill(out + middle(i), out + middle(i + 1) + 1, uchar(255));
                i += 2;
            } else {
                ++i;
            }
        }
    }
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    const auto mid = v.begin() + v.size() / 2;
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

} // namespace

double SnapThickness(double units, const std::vector<double>& penWidths)
{
    // Within 2 cm of the truth, and a wall is measured to about 5 mm: a wall drawn exactly 2 cm off a
    // pen may measure a little more.
    double best = -1, bestOff = 1.25;
    for (double pen : penWidths)
        if (const double off = std::abs(pen - units); off <= bestOff) {
            best = pen;
            bestOff = off;
        }
    if (best > 0)
        return best;
    return std::max(1.0, std::round(units));
}

TWallSearch::TWallSearch(const cv::Mat& grey, double ppm, const TDetectOptions& options)
    : fGrey(grey), fPpm(ppm), fOptions(options)
{
    // Ink against paper: Otsu's split, kept within sane bounds for a page that is nearly all paper.
    cv::Mat ignored;
    double level = cv::threshold(grey, ignored, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    level = std::clamp(level, 110.0, 200.0);
    cv::threshold(grey, fInk, level, 255, cv::THRESH_BINARY_INV);
}

int TWallSearch::Px(double metres) const
{
    return int(std::lround(metres * fPpm));
}

void TWallSearch::FindMask()
{
    const int minWall = std::max(2, Px(fOptions.MinWallMetres)), maxWall = Px(fOptions.MaxWallMetres);
    // Filled walls: whatever a square of three quarters of the thinnest wall fits into.
    const int k = std::max(3, Px(fOptions.MinWallMetres * 0.75));
    cv::Mat solid;
    cv::morphologyEx(fInk, solid, cv::MORPH_OPEN, Rect(k, k));
    // Long straight lines each way (arcs, hatching, letters fall out), then the pairs of them.
    const int length = std::max(8, Px(0.30));
    const int thinMax = std::max(3, Px(fOptions.MinWallMetres * 0.8));
    const int bandGap = std::max(2, Px(0.02));
    cv::Mat upright, level, fillUpright, fillLevel;
    cv::morphologyEx(fInk, upright, cv::MORPH_OPEN, Rect(1, length));
    cv::morphologyEx(fInk, level, cv::MORPH_OPEN, Rect(length, 1));
    FillPairs(upright, fillUpright, thinMax, minWall, maxWall, bandGap);
    cv::morphologyEx(fillUpright, fillUpright, cv::MORPH_OPEN, Rect(1, length));
    cv::Mat levelT, fillT;
    cv::transpose(level, levelT);
    FillPairs(levelT, fillT, thinMax, minWall, maxWall, bandGap);
    cv::transpose(fillT, fillLevel);
    cv::morphologyEx(fillLevel, fillLevel, cv::MORPH_OPEN, Rect(length, 1));
    fMask = solid | fillUpright | fillLevel;
    cv::morphologyEx(fMask, fMask, cv::MORPH_CLOSE, Rect(3, 3));
    // Blobs too small to be any wall: bold letters, arrow heads, a filled north arrow.
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(fMask, labels, stats, centroids, 8, CV_32S);
    const int minExtent = Px(0.6);
    std::vector<uchar> keep(size_t(n), 0);
    for (int i = 1; i < n; ++i)
        keep[size_t(i)] =
            std::max(stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT)) >= minExtent;
    for (int y = 0; y < fMask.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        uchar* m = fMask.ptr<uchar>(y);
        for (int x = 0; x < fMask.cols; ++x)
            if (m[x] && !keep[size_t(l[x])])
                m[x] = 0;
    }
}

void TWallSearch::FindPieces()
{
    const cv::Mat along = RunLengths(fMask);
    cv::Mat maskT;
    cv::transpose(fMask, maskT);
    cv::Mat acrossT = RunLengths(maskT), across;
    cv::transpose(acrossT, across);
    cv::Mat levelMask = cv::Mat::zeros(fMask.size(), CV_8UC1), uprightMask = levelMask.clone();
    for (int y = 0; y < fMask.rows; ++y) {
        const uchar* m = fMask.ptr<uchar>(y);
        const int* h = along.ptr<int>(y);
        const int* v = across.ptr<int>(y);
        uchar* lv = levelMask.ptr<uchar>(y);
        uchar* up = uprightMask.ptr<uchar>(y);
        for (int x = 0; x < fMask.cols; ++x)
            if (m[x])
                (h[x] >= v[x] ? lv : up)[x] = 255;
    }
    const double minThickness = Px(fOptions.MinWallMetres) * 0.6,
                 maxThickness = Px(fOptions.MaxWallMetres) * 1.2;
    const double minLength = std::max(3, Px(0.10));
    for (const bool level : {true, false}) {
        cv::Mat part = level ? levelMask : uprightMask;
        if (!level)
            cv::transpose(part, part);
        // Now every piece runs along x: per column, how many pixels and their middle.
        cv::Mat labels, stats, centroids;
        const int n = cv::connectedComponentsWithStats(part, labels, stats, centroids, 4, CV_32S);
        std::vector<std::vector<int>> count(static_cast<size_t>(n));
        std::vector<std::vector<double>> sum(static_cast<size_t>(n));
        for (int i = 1; i < n; ++i) {
            count[size_t(i)].assign(size_t(stats.at<int>(i, cv::CC_STAT_WIDTH)), 0);
            sum[size_t(i)].assign(size_t(stats.at<int>(i, cv::CC_STAT_WIDTH)), 0.0);
        }
        for (int y = 0; y < labels.rows; ++y) {
            const int* l = labels.ptr<int>(y);
            for (int x = 0; x < labels.cols; ++x)
                if (const int i = l[x]; i > 0) {
                    const size_t col = size_t(x - stats.at<int>(i, cv::CC_STAT_LEFT));
                    ++count[size_t(i)][col];
                    sum[size_t(i)][col] += y + 0.5;
                }
        }
        for (int i = 1; i < n; ++i) {
            const auto& c = count[size_t(i)];
            std::vector<double> thick, middle;
            for (size_t k = 0; k < c.size(); ++k)
                if (c[k] > 0) {
                    thick.push_back(c[k]);
                    middle.push_back(sum[size_t(i)][k] / c[k]);
                }
            const double t = Median(thick);
            if (t < minThickness || t > maxThickness)
                continue;
            size_t first = 0, last = c.size();
            while (first < last && c[first] < t / 2)
                ++first;
            while (last > first && c[last - 1] < t / 2)
                --last;
            const double length = double(last - first);
            if (length < minLength || length < t)
                continue;
            int full = 0;
            for (size_t k = first; k < last; ++k)
                full += c[k] >= 0.75 * t;
            TFoundWall p;
            p.Level = level;
            p.Across = Median(middle);
            p.From = stats.at<int>(i, cv::CC_STAT_LEFT) + double(first);
            p.To = stats.at<int>(i, cv::CC_STAT_LEFT) + double(last);
            p.Thickness = t;
            p.Confidence = std::clamp(full / length, 0.0, 1.0);
            fPieces.push_back(p);
        }
    }
    JoinInLine();
    // A piece no longer than a wall across is thick, lying wholly within that wall's band at or
    // near its end, is a scrap of the corner's square that went the other way, not a wall: left in,
    // it is the nearest line for the wall across's end to join.
    for (TFoundWall& p : fPieces)
        for (const TFoundWall& q : fPieces)
            if (!p.Dead && !q.Dead && q.Level != p.Level && p.Thickness < q.Thickness &&
                p.From >= q.Across - q.Thickness / 2 - 2 && p.To <= q.Across + q.Thickness / 2 + 2 &&
                p.Across >= q.From - q.Thickness && p.Across <= q.To + q.Thickness)
                p.Dead = true;
    std::erase_if(fPieces, [](const TFoundWall& p) { return p.Dead; });
    MeasureAcross();
}

void TWallSearch::MeasureAcross()
{
    for (TFoundWall& p : fPieces) {
        // The picture across the piece, row by row of the piece's frame: at each place along it
        // that the mask holds (not in a gap, not at its ends, where walls meet), and then the
        // median of each row, so that a bed, a label or the hatching does not count.
        const double reach = p.Thickness / 2 + 3;
        const int first = int(std::floor(p.Across - reach)), last = int(std::ceil(p.Across + reach));
        const int limit = p.Level ? fGrey.rows : fGrey.cols;
        if (first < 0 || last >= limit)
            continue;
        std::vector<std::vector<double>> rows(size_t(last - first + 1));
        for (double s = p.From + p.Thickness; s < p.To - p.Thickness; s += 1) {
            if (!MaskAt(s, p.Across, p.Level))
                continue;
            const int along = int(std::floor(s));
            for (int r = first; r <= last; ++r)
                rows[size_t(r - first)].push_back(p.Level ? fGrey.at<uchar>(r, along)
                                                          : fGrey.at<uchar>(along, r));
        }
        if (rows[0].size() < 8)
            continue;
        std::vector<double> profile;
        for (auto& row : rows)
            profile.push_back(Median(std::move(row)));
        const double paper = std::max(profile.front(), profile.back()),
                     dark = *std::min_element(profile.begin(), profile.end());
        if (paper - dark < 40)
            continue;
        // The runs darker than halfway, their ends found to a fraction of a pixel (pixel r's
        // middle is at r + 0.5).
        const double half = (paper + dark) / 2;
        std::vector<std::pair<double, double>> runs;
        double start = 0;
        for (size_t k = 1; k < profile.size(); ++k) {
            const double a = profile[k - 1], b = profile[k];
            if ((a >= half) == (b >= half))
                continue;
            const double at = first + double(k) - 0.5 + (a - half) / (a - b);
            if (b < half)
                start = at;
            else
                runs.push_back({start, at});
        }
        if (runs.empty() || profile.front() < half || profile.back() < half)
            continue;
        // One run: the wall's body, as thick as it is dark. Two or more: the outer two are its
        // faces' lines, each at its darkest (found to a fraction of a pixel; the hatching beside a
        // line, spread by the blur, would pull the middle of its run inwards).
        const auto darkest = [&](std::pair<double, double> run) {
            size_t at = 0;
            for (size_t k = 0; k < profile.size(); ++k)
                if (first + k + 0.5 > run.first && first + k + 0.5 < run.second &&
                    (at == 0 || profile[k] < profile[at]))
                    at = k;
            if (at == 0 || at + 1 >= profile.size())
                return (run.first + run.second) / 2;
            const double a = profile[at - 1], b = profile[at], c = profile[at + 1], curve = a - 2 * b + c;
            return first + at + 0.5 + (curve > 0 ? std::clamp(0.5 * (a - c) / curve, -0.5, 0.5) : 0.0);
        };
        const bool body = runs.size() == 1;
        const double from = body ? runs.front().first : darkest(runs.front());
        const double to = body ? runs.back().second : darkest(runs.back());
        const double thickness = to - from;
        if (thickness < 0.5 * p.Thickness || thickness > 1.2 * p.Thickness)
            continue;
        p.Thickness = thickness;
        p.Across = (from + to) / 2;
    }
}

void TWallSearch::JoinInLine()
{
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < fPieces.size(); ++i) {
            for (size_t j = 0; j < fPieces.size(); ++j) {
                TFoundWall &a = fPieces[i], &b = fPieces[j];
                if (i == j || a.Dead || b.Dead || a.Level != b.Level || b.From < a.From)
                    continue;
                const double t = std::max(a.Thickness, b.Thickness);
                if (std::abs(a.Across - b.Across) > 0.3 * t + 1 ||
                    std::abs(a.Thickness - b.Thickness) > 0.35 * t + 1)
                    continue;
                if (b.From >
                    a.To + Px(2 * fOptions.MaxWallMetres) + 2) // one wall across, or two a little apart
                    continue;
                // Between two such joints the stretch is too short for the mask, which wants long
                // lines; it still shows the wall's two faces. A window's lines would too, but a
                // window is far longer than that.
                int on = 0, total = 0, faced = 0;
                const double across = (a.Across + b.Across) / 2;
                for (double s = a.To; s < b.From; s += 1, ++total) {
                    if (MaskAt(s, across, a.Level) || AcrossAt(a, s, a.Thickness / 2 + 2))
                        ++on;
                    else
                        faced += InkAt(s, across - t / 2, a.Level) && InkAt(s, across + t / 2, a.Level);
                }
                const int bare = total - on;
                if (total > 0 && on < 0.8 * total && !(faced == bare && bare <= 2 * t))
                    continue;
                const double la = a.To - a.From, lb = b.To - b.From;
                a.Across = (a.Across * la + b.Across * lb) / (la + lb);
                a.Thickness = (a.Thickness * la + b.Thickness * lb) / (la + lb);
                a.Confidence = (a.Confidence * la + b.Confidence * lb) / (la + lb);
                a.To = std::max(a.To, b.To);
                b.Dead = true;
                merged = true;
            }
        }
    }
    std::erase_if(fPieces, [](const TFoundWall& p) { return p.Dead; });
}

bool TWallSearch::MaskAt(double along, double across, bool level) const
{
    const int x = int(std::floor(level ? along : across)), y = int(std::floor(level ? across : along));
    return x >= 0 && y >= 0 && x < fMask.cols && y < fMask.rows && fMask.at<uchar>(y, x);
}

bool TWallSearch::InkAt(double along, double across, bool level) const
{
    for (const double off : {-1.0, 0.0, 1.0}) {
        const int x = int(std::floor(level ? along : across + off)),
                  y = int(std::floor(level ? across + off : along));
        if (x >= 0 && y >= 0 && x < fInk.cols && y < fInk.rows && fInk.at<uchar>(y, x))
            return true;
    }
    return false;
}

TFoundWall* TWallSearch::AcrossAt(const TFoundWall& self, double along, double reach)
{
    for (TFoundWall& q : fPieces)
        if (!q.Dead && q.Level != self.Level && std::abs(q.Across - along) <= q.Thickness / 2 &&
            self.Across >= q.From - reach && self.Across <= q.To + reach)
            return &q;
    return nullptr;
}

bool TWallSearch::ClassifyGap(const TFoundWall& piece, double from, double to, TFoundOpening& out) const
{
    const double t = piece.Thickness, c = piece.Across, g = to - from;
    const auto ink = [&](double along, double across) {
        const int x = int(std::floor(piece.Level ? along : across)),
                  y = int(std::floor(piece.Level ? across : along));
        return x >= 0 && y >= 0 && x < fInk.cols && y < fInk.rows && fInk.at<uchar>(y, x) != 0;
    };
    out = {};
    out.Level = piece.Level;
    out.Across = c;
    out.From = from;
    out.To = to;
    // A window: lines along the gap across the wall's thickness (its faces and the glass).
    int groups = 0;
    double firstLine = 0, lastLine = 0, glass = 0;
    bool inLine = false;
    for (double r = std::floor(c - t / 2 - 2) + 0.5; r <= c + t / 2 + 2; r += 1) {
        int on = 0, total = 0;
        for (double s = from + 2.5; s < to - 2; s += 1, ++total)
            on += ink(s, r);
        const bool line = total > 0 && on >= 0.6 * total;
        if (line && !inLine) {
            ++groups;
            if (groups == 1)
                firstLine = r;
            if (groups == 2)
                glass = r;
            lastLine = r;
        }
        if (line)
            lastLine = r;
        inLine = line;
    }
    if (groups >= 2 && lastLine - firstLine >= 0.4 * t) {
        out.Window = true;
        out.Confidence = groups >= 3 ? 0.9 : 0.7;
        // The glass runs from jamb to jamb; a double-line wall's faces run on past the window to a
        // corner too near for the stretch of wall between to be found, and the gap with them.
        if (groups >= 3) {
            const auto glassAt = [&](double s) {
                return ink(s, glass - 1) || ink(s, glass) || ink(s, glass + 1);
            };
            double runFrom = from, bestFrom = from, bestTo = from;
            int missed = 0;
            for (double s = from + 0.5; s < to; s += 1) {
                if (glassAt(s)) {
                    if (missed > 2)
                        runFrom = s - 0.5;
                    missed = 0;
                    if (s + 0.5 - runFrom > bestTo - bestFrom) {
                        bestFrom = runFrom;
                        bestTo = s + 0.5;
                    }
                } else {
                    ++missed;
                }
            }
            if (bestTo - bestFrom >= std::max(double(Px(0.4)), 0.5 * g) &&
                (bestFrom - from > 3 || to - bestTo > 3)) {
                out.From = bestFrom;
                out.To = bestTo;
            }
        }
        return true;
    }
    // A door: its leaf standing square from one jamb on one face and the arc from the leaf's end to
    // the other jamb. Both are looked for in a band a few pixels wide, since the gap measured on the
    // wall may be a line's width or two off the door's own (a tenth of it: 6 cm on a 70 cm door).
    double best = 0;
    const double slack = std::max(2.0, 0.1 * g);
    for (const int side : {1, -1}) {
        for (const int hinge : {1, -1}) {
            const double face = c + side * t / 2;
            const double at = hinge > 0 ? to : from, free = hinge > 0 ? from : to;
            int arc = 0, leaf = 0;
            constexpr int kSamples = 24;
            for (int k = 2; k < kSamples - 1; ++k) {
                const double a = k * M_PI / 2 / kSamples;
                bool found = false;
                for (double r = g - slack; r <= g + slack && !found; r += 1)
                    found = ink(at + (free - at) / g * r * std::sin(a), face + side * r * std::cos(a));
                arc += found;
            }
            for (int k = 3; k < 20; ++k) {
                bool found = false;
                for (double d = -slack; d <= slack && !found; d += 1)
                    found = ink(at + (free - at) / g * d, face + side * g * k / 20.0);
                leaf += found;
            }
            const double arcScore = arc / double(kSamples - 3), leafScore = leaf / 17.0;
            if (arcScore < 0.6 || leafScore < 0.6)
                continue;
            const double score = (arcScore + leafScore) / 2;
            if (score > best) {
                best = score;
                out.Side = side;
                out.Hinge = hinge;
            }
        }
    }
    if (best > 0 && g <= Px(kMaxDoorMetres)) {
        out.Window = false;
        out.Confidence = best;
        return true;
    }
    return false;
}

bool TWallSearch::ClassifyGaps(const TFoundWall& piece, double from, double to,
                               std::vector<TFoundOpening>& out) const
{
    out.clear();
    TFoundOpening one;
    if (ClassifyGap(piece, from, to, one)) {
        out.push_back(one);
        return true;
    }
    // A window and a door with a short piece of wall between them, too short to be found as wall
    // (two lines and two jambs in a double-line drawing): the gap is cut at the jamb lines across
    // the wall, and each part must be an opening or a piece of wall between its faces.
    const double t = piece.Thickness, c = piece.Across;
    const auto ink = [&](double along, double across) {
        const int x = int(std::floor(piece.Level ? along : across)),
                  y = int(std::floor(piece.Level ? across : along));
        return x >= 0 && y >= 0 && x < fInk.cols && y < fInk.rows && fInk.at<uchar>(y, x) != 0;
    };
    const auto share = [&](auto&& onAt, double a, double b) {
        int on = 0, total = 0;
        for (double v = a; v < b; v += 1, ++total)
            on += onAt(v);
        return total > 0 ? double(on) / total : 0.0;
    };
    std::vector<double> cuts = {from};
    for (double a = from + 3.5; a < to - 3; a += 1) {
        const double across = share([&](double v) { return ink(a, v) || ink(a - 1, v) || ink(a + 1, v); },
                                    c - t / 2 + 1, c + t / 2 - 1);
        if (across < 0.85)
            continue;
        if (a - cuts.back() > 3)
            cuts.push_back(a);
        else
            cuts.back() = (cuts.back() + a) / 2;
    }
    cuts.push_back(to);
    if (cuts.size() < 3)
        return false;
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        const double a = cuts[k], b = cuts[k + 1];
        if (b - a < 4)
            continue;
        const auto face = [&](int side) {
            return share(
                [&](double v) {
                    return ink(v, c + side * t / 2) || ink(v, c + side * t / 2 - 1) ||
                           ink(v, c + side * t / 2 + 1);
                },
                a + 1.5, b - 1);
        };
        if (face(1) >= 0.8 && face(-1) >= 0.8 &&
            share([&](double v) { return ink(v, c); }, a + 1.5, b - 1) < 0.5)
            continue; // a piece of wall
        TFoundOpening part;
        if (!ClassifyGap(piece, a, b, part)) {
            out.clear();
            return false;
        }
        out.push_back(part);
    }
    return !out.empty();
}

void TWallSearch::FindOpenings()
{
    // A gap may hold a window and a door with a short piece of wall between them.
    const int minGap = Px(0.4), maxGap = Px(1.6 * fOptions.MaxOpeningMetres);
    // Whether the line of self meets the piece q across it, q's end up to self's near face away.
    const auto crosses = [&](const TFoundWall& self, const TFoundWall& q) {
        const double reach = self.Thickness / 2 + 2;
        return self.Across >= q.From - reach && self.Across <= q.To + reach;
    };
    // The wall found at a point past a gap: a piece in line (joined through the opening) or one
    // across (the piece runs on to its centre line).
    const auto pieceAt = [&](const TFoundWall& self, double along) -> TFoundWall* {
        for (TFoundWall& q : fPieces) {
            if (&q == &self || q.Dead)
                continue;
            if (q.Level == self.Level) {
                if (std::abs(q.Across - self.Across) <= 0.3 * std::max(q.Thickness, self.Thickness) + 1 &&
                    q.From <= along + 2 && q.To >= along)
                    return &q;
            } else if (std::abs(q.Across - along) <= q.Thickness / 2 + 2 && crosses(self, q)) {
                return &q;
            }
        }
        return nullptr;
    };
    for (size_t i = 0; i < fPieces.size(); ++i) {
        for (const int end : {1, -1}) {
            for (bool again = true; again;) {
                again = false;
                TFoundWall& p = fPieces[i];
                if (p.Dead)
                    break;
                // The mask may run on a little past the piece's end (a jamb line, a blurred edge).
                double start = end > 0 ? p.To : p.From;
                double s = start + end * 0.5;
                while (std::abs(s - start) <= p.Thickness && MaskAt(s, p.Across, p.Level))
                    s += end;
                start = s - end * 0.5;
                const double from = s;
                while (std::abs(s - start) <= maxGap && !MaskAt(s, p.Across, p.Level) &&
                       !AcrossAt(p, s, p.Thickness / 2 + 2))
                    s += end;
                std::vector<TFoundOpening> found;
                const auto classify = [&](double stop) {
                    const double gap = std::abs(stop - start);
                    const double hit = end > 0 ? std::floor(stop) : std::floor(stop) + 1;
                    return gap >= minGap && gap <= maxGap &&
                           ClassifyGaps(p, std::min(start, hit), std::max(start, hit), found);
                };
                TFoundWall* q = nullptr;
                if (classify(s)) {
                    q = pieceAt(p, s);
                } else {
                    // A corner window: the band runs on to the line of the wall across, whose own
                    // band runs to this one's line; neither wall reaches the corner as found.
                    s = from;
                    while (std::abs(s - start) <= maxGap && !(q = AcrossAt(p, s, maxGap)))
                        s += end;
                    if (!q || !classify(s))
                        break;
                }
                const double hit = end > 0 ? std::floor(s) : std::floor(s) + 1;
                if (q && q->Level == p.Level) {
                    if (end < 0)
                        break; // joined from the other piece's far end
                    const double la = p.To - p.From, lb = q->To - q->From;
                    p.Thickness = (p.Thickness * la + q->Thickness * lb) / (la + lb);
                    p.Across = (p.Across * la + q->Across * lb) / (la + lb);
                    p.Confidence = (p.Confidence * la + q->Confidence * lb) / (la + lb);
                    p.To = q->To;
                    q->Dead = true;
                    again = true;
                } else if (q) {
                    (end > 0 ? p.To : p.From) = q->Across;
                } else {
                    (end > 0 ? p.To : p.From) = hit;
                }
                fOpenings.insert(fOpenings.end(), found.begin(), found.end());
            }
        }
    }
    std::erase_if(fPieces, [](const TFoundWall& p) { return p.Dead; });
    // A wall that runs on past two walls meeting it from either side a little apart: its piece
    // beyond an opening has only now come up to the nearer one.
    JoinInLine();
    // Openings are placed on the centre line of the wall they ended up in.
    for (TFoundOpening& o : fOpenings)
        for (const TFoundWall& p : fPieces)
            if (p.Level == o.Level && std::abs(p.Across - o.Across) <= p.Thickness / 2 &&
                p.From <= o.From + 1 && p.To >= o.To - 1)
                o.Across = p.Across;
}

void TWallSearch::JoinCorners()
{
    const double slack = Px(0.10);
    CloseFacedCorners();
    for (TFoundWall& p : fPieces) {
        for (const int end : {1, -1}) {
            double& at = end > 0 ? p.To : p.From;
            const TFoundWall* best = nullptr;
            double bestOff = 0;
            for (const TFoundWall& q : fPieces) {
                if (q.Level == p.Level)
                    continue;
                const double off = std::abs(at - q.Across);
                const double reach = q.Thickness / 2 + p.Thickness / 2 + slack;
                if (off > reach || p.Across < q.From - reach || p.Across > q.To + reach)
                    continue;
                if (!best || off < bestOff) {
                    best = &q;
                    bestOff = off;
                }
            }
            // Never turn a piece round: a short stub between two walls keeps its length.
            if (best && (end > 0 ? best->Across > p.From : best->Across < p.To)) {
                at = best->Across;
                p.Joined = true;
                const_cast<TFoundWall*>(best)->Joined = true;
            }
        }
    }
    // A short piece joined to no other wall is a thick stroke of something else (a bold letter of
    // a title, a filled arrow), not a wall: walls stand in a connected network.
    const double alone = Px(1.5);
    std::erase_if(fPieces, [&](const TFoundWall& p) {
        return p.To - p.From < 1 || (!p.Joined && p.To - p.From < alone);
    });
}

void TWallSearch::CloseFacedCorners()
{
    const double maxGap = Px(1.6 * fOptions.MaxOpeningMetres), slack = Px(0.10);
    // Whether the piece's two faces run on, drawn, from its end to the band of the wall across at
    // `corner` (band: half that wall's thickness), and not further than an opening is wide.
    const auto facedTo = [&](const TFoundWall& p, double corner, double band) {
        const bool up = corner > p.To;
        const double from = up ? p.To : corner + band, to = up ? corner - band : p.From;
        if (to - from > maxGap || to - from < 0)
            return false;
        int faced = 0, total = 0;
        for (double s = from + 0.5; s < to; s += 1, ++total)
            faced += InkAt(s, p.Across - p.Thickness / 2, p.Level) &&
                     InkAt(s, p.Across + p.Thickness / 2, p.Level);
        return faced >= 0.9 * total;
    };
    for (TFoundWall& p : fPieces) {
        if (!p.Level)
            continue;
        for (TFoundWall& q : fPieces) {
            if (q.Level)
                continue;
            // The corner: where the two lines cross, beyond an end of each.
            const bool pBefore = q.Across > p.To + slack, pAfter = q.Across < p.From - slack;
            const bool qBefore = p.Across > q.To + slack, qAfter = p.Across < q.From - slack;
            if (!(pBefore || pAfter) || !(qBefore || qAfter))
                continue;
            if (!facedTo(p, q.Across, q.Thickness / 2) || !facedTo(q, p.Across, p.Thickness / 2))
                continue;
            // A window on either side of the corner, as drawn there.
            const auto window = [&](const TFoundWall& w, double corner, double band) {
                const bool up = corner > w.To;
                TFoundOpening o;
                if (ClassifyGap(w, up ? w.To : corner + band, up ? corner - band : w.From, o) && o.Window)
                    fOpenings.push_back(o);
            };
            window(p, q.Across, q.Thickness / 2);
            window(q, p.Across, p.Thickness / 2);
            (pBefore ? p.To : p.From) = q.Across;
            (qBefore ? q.To : q.From) = p.Across;
            p.Joined = q.Joined = true;
        }
    }
}
