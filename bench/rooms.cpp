// SPDX-License-Identifier: Apache-2.0
// Rooms and areas of a 500-wall plan: measured from scratch (goal under 20 ms), and brought up to date
// by the measurer after one wall moved, as while it is dragged (goal under 5 ms). Two plans: flats
// standing apart (ten walls each, door gaps, a bathroom, a stub), and one building whose rooms all
// share their walls, where every wall touches every other through its neighbours. Then tower floors
// of 500, 5,000 and 20,000 walls from scratch (goals 500 ms at 5,000, 2 s at 20,000), and the hostile
// plans, each to be answered (areas, or the complexity problem) within the 2 s budget.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "benchkit.h"
#include "designer/planelements.h"
#include "designer/rooms.h"
#include "flats.h"

namespace {

void Window(TGraphControl& g, const TRect& r)
{
    auto* node = TGraphNode::CreateNew<TFPImageNode>(&g, r);
    node->SetHint(u"平窗(大)");
}

// Flats of ten walls, 8 m x 6 m, on a grid: the wall that moves is each flat's first partition.
std::vector<TWallLine*> FillFlatsApart(TGraphControl& g, int walls)
{
    std::vector<TWallLine*> moving;
    g.BeginUpdate();
    for (int f = 0; f < walls / 10; ++f) {
        const int x = (f % 10) * 500, y = (f / 10) * 400;
        Wall(g, {{x, y}, {x + 400, y}, {x + 400, y + 300}, {x, y + 300}, {x, y}});
        // A partition with a door, and two across with doors: four rooms.
        moving.push_back(Wall(g, {{x + 200, y}, {x + 200, y + 120}}));
        Wall(g, {{x + 200, y + 170}, {x + 200, y + 300}});
        Wall(g, {{x, y + 150}, {x + 120, y + 150}});
        Wall(g, {{x + 170, y + 150}, {x + 200, y + 150}});
        Wall(g, {{x + 200, y + 180}, {x + 280, y + 180}});
        Wall(g, {{x + 330, y + 180}, {x + 400, y + 180}});
        // A bathroom in the corner and a stub wall.
        Wall(g, {{x + 300, y}, {x + 300, y + 60}}, 4);
        Wall(g, {{x + 300, y + 100}, {x + 400, y + 100}}, 4);
        Wall(g, {{x + 40, y + 300}, {x + 40, y + 260}}, 4);
        Name(g, u"主卧", x + 100, y + 70);
        Name(g, u"次卧", x + 100, y + 220);
        Name(g, u"客厅", x + 250, y + 240);
        Name(g, u"厨房", x + 250, y + 60);
        Name(g, u"卫生间", x + 350, y + 50);
        Window(g, {x + 60, y + 294, x + 135, y + 306});
        Window(g, {x + 394, y + 200, x + 406, y + 275});
    }
    g.EndUpdate();
    return moving;
}

// One building: a grid of rooms whose walls are shared, each wall one grid line's segment.
std::vector<TWallLine*> FillBuilding(TGraphControl& g, int walls)
{
    std::vector<TWallLine*> moving;
    g.BeginUpdate();
    // A grid of n x m cells has n (m + 1) + m (n + 1) sides.
    int n = 1;
    while (2 * (n + 1) * (n + 2) <= walls)
        ++n;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < n; ++j) {
            Wall(g, {{j * 200, i * 160}, {(j + 1) * 200, i * 160}});
            auto* w = Wall(g, {{i * 200, j * 160}, {i * 200, (j + 1) * 160}});
            if (i > 0 && i < n)
                moving.push_back(w);
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            Name(g, u"房", j * 200 + 100, i * 160 + 80);
    g.EndUpdate();
    return moving;
}

template <class Fill> void FromScratch(benchmark::State& state, Fill fill)
{
    TGraphControl g;
    fill(g, static_cast<int>(state.range(0)));
    size_t rooms = 0;
    const double s = benchkit::TimeLoop(state, [&] {
        const TPlanAreas a = MeasurePlan(g);
        rooms = a.Rooms.size();
        benchmark::DoNotOptimize(a.UsableArea);
    });
    state.counters["measure_ms"] = s * 1e3;
    state.counters["rooms"] = static_cast<double>(rooms);
}

template <class Fill> void AfterMovingAWall(benchmark::State& state, Fill fill)
{
    TGraphControl g;
    const std::vector<TWallLine*> moving = fill(g, static_cast<int>(state.range(0)));
    TRoomMeasurer measurer(g);
    measurer.Areas();
    TWallLine* wall = moving[moving.size() / 2];
    const TPoints home = wall->Polyline();
    int step = 0;
    const double s = benchkit::TimeLoop(state, [&] {
        // A drag: a few units further each time, back and forth.
        const int dx = (++step % 10) - 5;
        TPoints moved = home;
        for (TPoint& p : moved)
            p.X += dx;
        wall->SetPolyline(moved);
        benchmark::DoNotOptimize(measurer.Areas().UsableArea);
    });
    state.counters["update_ms"] = s * 1e3;
}

void BM_RoomsFromScratch_Flats(benchmark::State& state)
{
    FromScratch(state, FillFlatsApart);
}
void BM_RoomsAfterMovingAWall_Flats(benchmark::State& state)
{
    AfterMovingAWall(state, FillFlatsApart);
}
void BM_RoomsFromScratch_Building(benchmark::State& state)
{
    FromScratch(state, FillBuilding);
}
void BM_RoomsAfterMovingAWall_Building(benchmark::State& state)
{
    AfterMovingAWall(state, FillBuilding);
}

// Tower floors of flats of 25 walls (bench/flats.h), rows of 20 flats whose outer faces touch.
void BM_RoomsFromScratch_TowerFloor(benchmark::State& state)
{
    TGraphControl g;
    FillTowerFloor(g, static_cast<int>(state.range(0)) / 25);
    size_t rooms = 0, problems = 0;
    const double s = benchkit::TimeLoop(state, [&] {
        const TPlanAreas a = MeasurePlan(g);
        rooms = a.Rooms.size();
        problems = a.Problems.size();
        benchmark::DoNotOptimize(a.UsableArea);
    });
    state.counters["measure_ms"] = s * 1e3;
    state.counters["rooms"] = static_cast<double>(rooms);
    state.counters["problems"] = static_cast<double>(problems);
}

// The three plans that used to run for minutes: 0, 1,000 level and 1,000 upright walls crossing;
// 1, one wall drawn 5,000 times on the same line (around a named room); 2, one wall of 5,000 points
// scribbled back and forth across itself. too_complex says which got the problem instead of areas.
void BM_RoomsHostile(benchmark::State& state)
{
    TGraphControl g;
    g.BeginUpdate();
    switch (state.range(0)) {
    case 0:
        for (int i = 0; i < 1000; ++i) {
            Wall(g, {{-10, i * 20}, {19990, i * 20}}, 4);
            Wall(g, {{i * 20, -10}, {i * 20, 19990}}, 4);
        }
        break;
    case 1:
        Wall(g, {{0, 0}, {258, 0}, {258, 208}, {0, 208}, {0, 0}}, 8);
        for (int i = 0; i < 5000; ++i)
            Wall(g, {{0, 0}, {258, 0}}, 8);
        Name(g, u"客厅", 129, 104);
        break;
    default: {
        TPoints points;
        uint32_t seed = 12345;
        for (int i = 0; i < 5000; ++i) {
            seed = seed * 1664525u + 1013904223u;
            points.push_back({i % 2 ? 1000 : 0, static_cast<int>(seed >> 22)});
        }
        Wall(g, points, 8);
        break;
    }
    }
    g.EndUpdate();
    bool tooComplex = false;
    size_t rooms = 0;
    const double s = benchkit::TimeLoop(state, [&] {
        const TPlanAreas a = MeasurePlan(g);
        tooComplex = !a.Problems.empty() && a.Problems.front().Kind == TPlanProblem::TKind::pkTooComplex;
        rooms = a.Rooms.size();
    });
    state.counters["answer_ms"] = s * 1e3;
    state.counters["too_complex"] = tooComplex ? 1 : 0;
    state.counters["rooms"] = static_cast<double>(rooms);
}

BENCHMARK(BM_RoomsFromScratch_Flats)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomsAfterMovingAWall_Flats)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomsFromScratch_Building)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomsAfterMovingAWall_Building)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomsFromScratch_TowerFloor)->Arg(500)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomsHostile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RegisterPlanElements();
    return benchkit::RunWithQt(argc, argv);
}
