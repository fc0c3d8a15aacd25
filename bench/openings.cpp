// SPDX-License-Identifier: Apache-2.0
// A door dragged over a plan of 10,000 walls: each pointer move finds the nearest wall through the
// spatial index and seats the door in it, as the designer does (goal: under 0.1 ms a move). The
// finding alone is reported too, and against a walk over every wall (walk_ratio).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cmath>
#include <filesystem>

#include "benchkit.h"
#include "designer/openings.h"
#include "designer/palette.h"
#include "designer/planelements.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphnode.h"
#include "flats.h"

namespace {

double gIndexSeconds = 0;

// The designer's folder in the build, where the picture library is generated.
std::filesystem::path DesignerFolder()
{
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()).parent_path() /
           "designer";
}

// Pointer positions wandering over the plan, near walls and between them.
TPoint PointerAt(int step)
{
    const int room = (step * 37) % 2500;
    return {(room % 50) * 220 + (step * 13) % 200, (room / 50) * 180 + (step * 7) % 24 - 12};
}

// The nearest wall by a walk over every object: what the index saves.
TWallSpot WalkNearest(TGraphControl& g, TPoint pt, double reach)
{
    TWallSpot best;
    for (int i = 0; i < g.Objects().Count(); ++i) {
        auto* wall = dynamic_cast<TWallLine*>(g.Objects().Items(i));
        if (!wall)
            continue;
        const TPoints& p = wall->Polyline();
        for (size_t k = 1; k < p.size(); ++k) {
            const double dx = p[k].X - p[k - 1].X, dy = p[k].Y - p[k - 1].Y, l2 = dx * dx + dy * dy;
            const double t = std::clamp(((pt.X - p[k - 1].X) * dx + (pt.Y - p[k - 1].Y) * dy) / l2, 0.0, 1.0);
            const double d = std::hypot(p[k - 1].X + t * dx - pt.X, p[k - 1].Y + t * dy - pt.Y);
            if (d < reach) {
                reach = d;
                best = {wall, static_cast<int>(k) - 1, p[k - 1], p[k]};
            }
        }
    }
    return best;
}

void BM_FindNearestWall(benchmark::State& state)
{
    TGraphControl g;
    FillRoomWalls(g, static_cast<int>(state.range(0)));
    int step = 0;
    gIndexSeconds =
        benchkit::TimeLoop(state, [&] { benchmark::DoNotOptimize(NearestWall(g, PointerAt(step++), 22.5)); });
    state.counters["move_ms"] = gIndexSeconds * 1e3;
}

void BM_FindNearestWallByWalking(benchmark::State& state)
{
    TGraphControl g;
    FillRoomWalls(g, static_cast<int>(state.range(0)));
    int step = 0;
    const double s =
        benchkit::TimeLoop(state, [&] { benchmark::DoNotOptimize(WalkNearest(g, PointerAt(step++), 22.5)); });
    state.counters["move_ms"] = s * 1e3;
    if (gIndexSeconds > 0)
        state.counters["walk_ratio"] = s / gIndexSeconds;
}

// The whole step of a drag as the designer takes it: the door where the pointer would take it, then
// into the nearest wall (turning when that wall runs another way than the last).
void BM_DragDoorStep(benchmark::State& state)
{
    TGraphControl g;
    FillRoomWalls(g, static_cast<int>(state.range(0)));
    const std::filesystem::path picture = PalettePicturePath(DesignerFolder(), 2, 0);
    if (!std::filesystem::exists(picture)) {
        state.SkipWithError("the picture library is not built (build Domiplan first)");
        return;
    }
    const TOpeningLibrary library(DesignerFolder());
    TGraphNode* door = TFPImageNode::Create2(&g, picture);
    door->SetHint(u"门");
    TOpeningDrag drag;
    drag.Begin(*door);
    int step = 0;
    const double s = benchkit::TimeLoop(state, [&] {
        const TPoint pt = PointerAt(step++);
        drag.Step(g, *door, pt.X - 22, pt.Y - 22, library);
    });
    state.counters["move_ms"] = s * 1e3;
}

BENCHMARK(BM_FindNearestWall)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindNearestWallByWalking)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragDoorStep)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    RegisterPlanElements();
    return benchkit::RunWithQt(argc, argv);
}
