// Rooms and areas of a 500-wall plan: measured from scratch (goal under 20 ms), and brought up to date
// by the measurer after one wall moved, as while it is dragged (goal under 5 ms). Two plans: flats
// standing apart (ten walls each, door gaps, a bathroom, a stub), and one building whose rooms all
// share their walls, where every wall touches every other through its neighbours.
#include <benchmark/benchmark.h>

#include "benchkit.h"
#include "designer/planelements.h"
#include "designer/rooms.h"

namespace {

TWallLine* Wall(TGraphControl& g, const TPoints& points, int width = 8)
{
    auto* wall = TGraphLink::CreateNew<TWallLine>(&g, nullptr, points, nullptr);
    wall->Pen().SetWidth(width);
    return wall;
}

void Name(TGraphControl& g, const std::u16string& text, int x, int y)
{
    TGraphNode::CreateNew<TFPTextBoxNode>(&g, {x - 50, y - 20, x + 50, y + 20})->SetText(text);
}

void Window(TGraphControl& g, const TRect& r)
{
    auto* node = TGraphNode::CreateNew<TFPImageNode>(&g, r);
    node->SetHint(u"平窗(大)");
}

// Flats of ten walls, 8 m x 6 m, on a grid: the wall that moves is each flat's first partition.
std::vector<TWallLine*> FillFlats(TGraphControl& g, int walls)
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
    FromScratch(state, FillFlats);
}
void BM_RoomsAfterMovingAWall_Flats(benchmark::State& state)
{
    AfterMovingAWall(state, FillFlats);
}
void BM_RoomsFromScratch_Building(benchmark::State& state)
{
    FromScratch(state, FillBuilding);
}
void BM_RoomsAfterMovingAWall_Building(benchmark::State& state)
{
    AfterMovingAWall(state, FillBuilding);
}

BENCHMARK(BM_RoomsFromScratch_Flats)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomsAfterMovingAWall_Flats)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomsFromScratch_Building)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomsAfterMovingAWall_Building)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RegisterPlanElements();
    return benchkit::RunWithQt(argc, argv);
}
