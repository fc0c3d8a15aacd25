// SPDX-License-Identifier: Apache-2.0
// Snapping a wall point over a plan of 1,000 and 10,000 walls: the answer for one pointer position
// (walls near the pointer through the spatial index), and one whole move of a wall being drawn as the
// canvas makes it (snap, drag, repaint areas). Goal: well under 0.1 ms a move at 10,000 walls, so that
// drawing follows the pointer on any plan.
#include <benchmark/benchmark.h>

#include "benchkit.h"
#include "designer/plan/wallsnap.h"
#include "designer/planelements.h"
#include "diagram/graphcontrol.h"
#include "flats.h"

namespace {

// Pointer positions wandering over the plan: on walls, near corners and between them.
TPoint PointerAt(int step)
{
    const int room = (step * 37) % 2500;
    return {(room % 50) * 220 + (step * 13) % 200, (room / 50) * 180 + (step * 7) % 24 - 12};
}

void BM_SnapWallPoint(benchmark::State& state)
{
    TGraphControl g;
    FillRoomWalls(g, static_cast<int>(state.range(0)));
    TWallSnapRequest request;
    int step = 0;
    const double s = benchkit::TimeLoop(state, [&] {
        request.Pointer = PointerAt(step++);
        request.Anchor = TPoint{request.Pointer.X - 90, request.Pointer.Y + 5};
        benchmark::DoNotOptimize(SnapWallPoint(g, request));
    });
    state.counters["move_ms"] = s * 1e3;
}

void BM_DrawWallStep(benchmark::State& state)
{
    TGraphControl g;
    FillRoomWalls(g, static_cast<int>(state.range(0)));
    g.SetDefaultLinkClass(&TWallLine::ClassInfo);
    g.SetCommandMode(TGraphCommandMode::cmInsertLink);
    const TShiftState left{TShiftStateItem::ssLeft};
    g.MouseDown(TMouseButton::mbLeft, left, 110, 90);
    int step = 0;
    const double s = benchkit::TimeLoop(state, [&] {
        // Back and forth across a room and its walls.
        const int x = 110 + (step * 17) % 400, y = 90 + (step * 11) % 300;
        ++step;
        g.MouseMove(left, x, y);
    });
    g.MouseUp(TMouseButton::mbLeft, {}, 110, 90);
    state.counters["move_ms"] = s * 1e3;
}

BENCHMARK(BM_SnapWallPoint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawWallStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    RegisterPlanElements();
    return benchkit::RunWithQt(argc, argv);
}
