// SPDX-License-Identifier: Apache-2.0
// The 尺寸 view option on a plan of 10,000 walls: painting a 1024 x 700 viewport with every wall's
// lengths written along it, against the same paint without them (ratio_to_plain; the goal is under
// 2).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "benchkit.h"
#include "designer/dimensions.h"
#include "designer/planelements.h"
#include "flats.h"
#include "platform/qt/qtcanvas.h"

namespace {

double gPlainSeconds = 0;

double PaintViewport(benchmark::State& state, bool lengths)
{
    TGraphControl g;
    FillRoomWalls(g, static_cast<int>(state.range(0)));
    if (lengths)
        g.OnAfterDraw = [](TGraphControl* graph, TCanvas& canvas) { DrawWallLengths(*graph, canvas); };
    QImage image(1024, 700, QImage::Format_RGB32);
    return benchkit::TimeLoop(state, [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        TQtCanvas canvas(painter, image.size());
        canvas.IntersectClipRect({0, 0, 1024, 700});
        g.Draw(canvas);
    });
}

void BM_PaintPlain(benchmark::State& state)
{
    gPlainSeconds = PaintViewport(state, false);
    state.counters["paint_ms"] = gPlainSeconds * 1e3;
}

void BM_PaintWithLengths(benchmark::State& state)
{
    const double s = PaintViewport(state, true);
    state.counters["paint_ms"] = s * 1e3;
    if (gPlainSeconds > 0)
        state.counters["ratio_to_plain"] = s / gPlainSeconds;
}

BENCHMARK(BM_PaintPlain)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintWithLengths)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RegisterPlanElements();
    return benchkit::RunWithQt(argc, argv);
}
