// SPDX-License-Identifier: Apache-2.0
// Links on big plans: dragging a node that many walls are hooked to, hit-testing a long polyline, and
// rendering ten thousand walls. Peer for rendering: QGraphicsScene drawing the same polylines as
// QGraphicsPathItems into a QImage of the same size; our row reports peer_ratio = ours / peer.
#include <benchmark/benchmark.h>

#include "benchkit.h"

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <chrono>
#include <cmath>
#include <random>

#include "diagram/geometry.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/nodeshapes.h"
#include "platform/canvas.h"
#include "platform/picture.h"

namespace {

// Holds the peer's mean seconds per render, written by BM_Peer_RenderWalls and read by
// BM_RenderWalls for peer_ratio; it stays 0 unless the peer row runs first, as the registration
// order below arranges.
double gPeerRenderSeconds = 0;

// Wall-like polylines: 2 to 5 points, axis-aligned runs of 20 to 200 pixels, spread over a plan.
std::vector<TPoints> Walls(int n)
{
    // A fixed seed means both render benchmarks, each calling Walls on its own, get the same
    // polylines.
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int> start(0, 4000), length(20, 200), count(2, 5), turn(0, 1);
    std::vector<TPoints> walls;
    walls.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        TPoints pts{{start(rng), start(rng)}};
        const int k = count(rng);
        // Odd steps move X and even steps move Y, so runs alternate horizontal and vertical; with
        // k = 3 a wall goes start, sideways, then up or down.
        for (int j = 1; j < k; ++j) {
            TPoint p = pts.back();
            const int d = length(rng) * (turn(rng) ? 1 : -1);
            if (j % 2)
                p.X += d;
            else
                p.Y += d;
            pts.push_back(p);
        }
        walls.push_back(std::move(pts));
    }
    return walls;
}

TRect BoundsOf(const std::vector<TPoints>& walls, int margin)
{
    // Starts from NoAreaRect and grows by each wall's bounds, then by margin on every side, which
    // leaves room for strokes of width 4 at the end points.
    TRect r = NoAreaRect;
    for (const auto& w : walls)
        ExtendRect(r, PointsBounds(w));
    return {r.Left - margin, r.Top - margin, r.Right + margin, r.Bottom + margin};
}

// A node in the middle with 100 links hooked to it from points around it; one drag step moves it by
// one pixel (back and forth), and every hooked end follows.
void BM_DragNodeWithHookedLinks(benchmark::State& state)
{
    const int links = static_cast<int>(state.range(0));
    TGraphControl g;
    g.SetSnapToGrid(false);
    TGraphNode* node = g.InsertNode({1000, 1000, 1100, 1060});
    for (int i = 0; i < links; ++i) {
        // Ends sit evenly on a circle of radius 400 around the node's centre (1050, 1030); for i =
        // 0, a = 0 gives the free end (1450, 1030) and the second point (1250, 1030).
        const double a = 2 * Pi * i / links;
        const TPoint free{1050 + static_cast<int>(400 * std::cos(a)),
                          1030 + static_cast<int>(400 * std::sin(a))};
        // InsertLink is tested for null; a link that does not hook marks the row as an error, but
        // setup goes on.
        if (!g.InsertLink(TPoints{free, {(free.X + 1050) / 2, free.Y}}, node))
            state.SkipWithError("a link did not hook");
    }
    node->SetSelected(true);
    // Returning here skips both the loop and EndDrag, since no drag is open.
    if (!node->BeginDrag({1050, 1030}, hitBody)) {
        state.SkipWithError("the drag did not start");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        // Steps alternate +1 and -1, so the node swings between two spots instead of drifting;
        // after an even number of steps it is back where it began.
        const int d = (step++ % 2) ? -1 : 1;
        node->DragBy(d, d, false);
    }
    node->EndDrag(true);
    state.counters["links"] = links;
}

// A selected 1,000-point zigzag, asked at 10,000 points around it (one iteration = all of them).
void BM_HitTestLongPolyline(benchmark::State& state)
{
    TGraphControl g;
    TPoints pts;
    // Zigzag with x from 100 to 10090 in steps of 10, y alternating 100 and 140.
    for (int i = 0; i < 1000; ++i)
        pts.push_back({100 + i * 10, 100 + (i % 2) * 40});
    TGraphLink* l = g.InsertLink(pts);
    l->SetSelected(true);
    std::mt19937 rng(7);
    // Probes reach a little past the line on every side, so both hits and misses are counted.
    std::uniform_int_distribution<int> x(90, 100 + 10000), y(80, 160);
    std::vector<TPoint> probes(10000);
    for (auto& p : probes)
        p = {x(rng), y(rng)};
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const TPoint& p : probes)
            hits += l->HitTest(p) != hitNone;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    // A rate over 10000 probes per iteration, inverted, reports time per probe point.
    state.counters["per_point"] =
        benchmark::Counter(10000.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

constexpr int kWalls = 10000;

void BM_Peer_RenderWalls(benchmark::State& state)
{
    const auto walls = Walls(kWalls);
    const TRect b = BoundsOf(walls, 4);
    QGraphicsScene scene;
    // The same pen as the engine's wide pens: round caps and joins.
    const QPen pen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (const auto& w : walls) {
        QPainterPath path(QPointF(w[0].X, w[0].Y));
        for (size_t i = 1; i < w.size(); ++i)
            path.lineTo(w[i].X, w[i].Y);
        scene.addPath(path, pen);
    }
    QImage image(b.Width(), b.Height(), QImage::Format_RGB32);
    // Lets queued events run before the loop, so they are not timed.
    QCoreApplication::processEvents();
    double total = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        // The fill happens before t0, so only painting is timed; render maps the source rect b
        // onto the whole image.
        const auto t0 = std::chrono::steady_clock::now();
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, b.Width(), b.Height()),
                     QRectF(b.Left, b.Top, b.Width(), b.Height()));
        painter.end();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    gPeerRenderSeconds = total / static_cast<double>(state.iterations());
}

void BM_RenderWalls(benchmark::State& state)
{
    const auto walls = Walls(kWalls);
    const TRect b = BoundsOf(walls, 4);
    TGraphControl g;
    g.BeginUpdate();
    std::vector<TGraphLink*> links;
    for (const auto& w : walls) {
        TGraphLink* l = g.InsertLink(w);
        l->Pen().SetWidth(4);
        // No end markers, so both sides draw the same plain polylines.
        l->SetBeginStyle(TLinkBeginEndStyle::lsNone);
        l->SetEndStyle(TLinkBeginEndStyle::lsNone);
        links.push_back(l);
    }
    g.EndUpdate();
    TBitmap bitmap(b.Width(), b.Height());
    double total = 0;
    for (auto _ : state) {
        // Clearing is left out of both the library's timer and total; the canvas is scoped so it
        // is released before drawing starts.
        state.PauseTiming();
        {
            auto clear = CreateBitmapCanvas(bitmap);
            clear->Brush().SetColor(clWhite);
            clear->FillRect({0, 0, b.Width(), b.Height()});
        }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        {
            auto canvas = CreateBitmapCanvas(bitmap);
            // Shifting the origin by minus b's corner puts b's top-left at pixel (0, 0), the same
            // mapping the peer's source rect gives.
            canvas->SetViewportOrg({-b.Left, -b.Top});
            for (TGraphLink* l : links)
                l->Render(*canvas);
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const TPoint first = walls[0][0];
    // A wall's first point lies under its own stroke, so a white pixel there means nothing was
    // drawn.
    if (bitmap.Pixel(first.X - b.Left, first.Y - b.Top) == clWhite)
        state.SkipWithError("the walls were not drawn");
    const double per = total / static_cast<double>(state.iterations());
    if (gPeerRenderSeconds > 0)
        state.counters["peer_ratio"] = per / gPeerRenderSeconds;
}

} // namespace

// Iterations(1000) is even, so the node ends the run where it started.
BENCHMARK(BM_DragNodeWithHookedLinks)->Arg(100)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitTestLongPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_RenderWalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWalls)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchkit::RunWithQt(argc, argv);
}
