// SPDX-License-Identifier: Apache-2.0
// The 3D view of a flat: BM_View3DPicture/4 paints a 2048 x 1536 picture of 100 walls (four flats of
// a tower floor, 16 cm outer walls, 8 cm partitions) with 40 pieces of furniture standing in the
// rooms, each with its plan picture on top (goal: under 1 s on two cores); /40 the same for a whole
// floor of 1,000 walls and 400 pieces, to see how it grows. The rooms are measured beforehand, as the
// listing dialog does when it opens. BM_View3DScene is the geometry alone (the
// cutting into blocks and their order), without painting.
#include <benchmark/benchmark.h>

#include <QImage>

#include "benchkit.h"
#include "designer/listing/view3d.h"
#include "designer/rooms.h"
#include "flats.h"
#include "platform/picture.h"

namespace {

// Ten pieces of furniture in each flat of FillTowerFloor, inside its rooms, with a bordered picture
// of their size (1 pixel = 2 cm, as the library draws them).
int FillFurniture(TGraphControl& g, int flats)
{
    struct TPiece
    {
        const char16_t* Hint;
        int X, Y, W, H;
    };
    static const TPiece kPieces[] = {
        {u"双人床", 60, 40, 75, 100}, {u"衣柜", 150, 10, 75, 30},      {u"单人床", 20, 230, 50, 100},
        {u"书桌", 150, 330, 60, 50},  {u"3人沙发", 280, 330, 105, 42}, {u"电视机柜", 290, 208, 90, 22},
        {u"餐桌", 400, 300, 70, 76},  {u"马桶", 470, 20, 20, 35},      {u"洗衣机", 395, 100, 30, 30},
        {u"煤气灶", 300, 10, 38, 22},
    };
    int count = 0;
    g.BeginUpdate();
    for (int f = 0; f < flats; ++f) {
        const int x = (f % 20) * 508, y = (f / 20) * 540;
        for (const TPiece& p : kPieces) {
            TBitmap picture(p.W, p.H);
            for (int px = 0; px < p.W; ++px)
                for (int py = 0; py < p.H; ++py)
                    picture.SetPixel(
                        px, py,
                        px == 0 || py == 0 || px == p.W - 1 || py == p.H - 1 || (px + py) % 9 == 0 ? clBlack
                                                                                                   : clWhite);
            auto* node =
                TGraphNode::CreateNew<TFPImageNode>(&g, {x + p.X, y + p.Y, x + p.X + p.W, y + p.Y + p.H});
            node->Background().Assign(&picture);
            node->SetHint(p.Hint);
            ++count;
        }
    }
    g.EndUpdate();
    return count;
}

void BM_View3DPicture(benchmark::State& state)
{
    RegisterPlanElements();
    TGraphControl g;
    const int flats = static_cast<int>(state.range(0));
    const int walls = FillTowerFloor(g, flats);
    const int furniture = FillFurniture(g, flats);
    const TPlanAreas areas = MeasurePlan(g);
    const TView3DOptions options;
    benchkit::TimeLoop(state, [&] {
        const QImage image = RenderView3D(g, areas, QSize(2048, 1536), options);
        benchmark::DoNotOptimize(image.constBits());
    });
    state.counters["walls"] = walls;
    state.counters["furniture"] = furniture;
    state.counters["rooms"] = static_cast<double>(areas.Rooms.size());
}
BENCHMARK(BM_View3DPicture)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_View3DScene(benchmark::State& state)
{
    RegisterPlanElements();
    TGraphControl g;
    FillTowerFloor(g, 4);
    FillFurniture(g, 4);
    const TPlanAreas areas = MeasurePlan(g);
    const TView3DOptions options;
    size_t faces = 0;
    benchkit::TimeLoop(state, [&] {
        const TView3DScene scene = BuildView3D(g, areas, QRectF(0, 0, 2048, 1536), options);
        faces = scene.Faces.size();
        benchmark::DoNotOptimize(faces);
    });
    state.counters["faces"] = static_cast<double>(faces);
}
BENCHMARK(BM_View3DScene)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchkit::RunWithQt(argc, argv);
}
