// SPDX-License-Identifier: Apache-2.0
// The listing picture of a 1,000-object plan: BM_ListingPicture draws it with the longer side 2048
// pixels (goal: under 300 ms), the rooms measured beforehand as the dialog does when it opens;
// BM_MeasureAndPicture includes the measuring; BM_ExportAllPresets writes every preset of 全部导出,
// branded and not, as PNG files (goal: under 2 s for all of them). BM_DraftingPicture and
// BM_ExportAllViews: the drafting style and the 3D view of a 100-wall floor with 40 pieces of
// furniture.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#include "benchkit.h"
#include "designer/listing/listing.h"
#include "designer/planelements.h"
#include "designer/rooms.h"
#include "flats.h"
#include "platform/picture.h"

namespace {

// Flats of one room each on a square grid, every third object a wall polyline, a room name or a
// piece of furniture (so a third of the objects are pictures the listing may hide).
void FillFlatGrid(TGraphControl& g, int objects)
{
    TBitmap bed(45, 50);
    for (int x = 0; x < 45; ++x)
        for (int y = 0; y < 50; ++y)
            bed.SetPixel(x, y, x == 0 || y == 0 || x == 44 || y == 49 || y == 12 ? clBlack : clWhite);
    const int flats = (objects + 2) / 3;
    int columns = 1;
    while (columns * columns < flats)
        ++columns;
    g.BeginUpdate();
    for (int i = 0; i < objects; ++i) {
        const int flat = i / 3, x = (flat % columns) * 220, y = (flat / columns) * 180;
        switch (i % 3) {
        case 0:
            TGraphLink::CreateNew<TWallLine>(
                &g, nullptr, {{x, y}, {x + 200, y}, {x + 200, y + 160}, {x, y + 160}, {x, y}}, nullptr);
            break;
        case 1:
            TGraphNode::CreateNew<TFPTextBoxNode>(&g, {x + 50, y + 60, x + 150, y + 100})
                ->SetText(flat % 2 ? u"卧室" : u"客厅");
            break;
        default: {
            auto* node = TGraphNode::CreateNew<TFPImageNode>(&g, {x + 10, y + 100, x + 55, y + 150});
            node->Background().Assign(&bed);
            node->SetHint(u"单人床");
            break;
        }
        }
    }
    g.EndUpdate();
}

TListingOptions Options()
{
    TListingOptions o;
    o.Preset = TListingPreset::lpLongest2048;
    o.Title = QStringLiteral("幸福路 8 号");
    o.Style = TListingStyle::lsColour;
    o.BuildingArea = QStringLiteral("89.5");
    return o;
}

void BM_ListingPicture(benchmark::State& state)
{
    RegisterPlanElements();
    TGraphControl g;
    FillFlatGrid(g, static_cast<int>(state.range(0)));
    const TPlanAreas areas = MeasurePlan(g);
    QSize size;
    benchkit::TimeLoop(state, [&] {
        const QImage image = RenderListing(g, areas, Options());
        size = image.size();
        benchmark::DoNotOptimize(image.constBits());
    });
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
    state.counters["rooms"] = static_cast<double>(areas.Rooms.size());
}
BENCHMARK(BM_ListingPicture)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MeasureAndPicture(benchmark::State& state)
{
    RegisterPlanElements();
    TGraphControl g;
    FillFlatGrid(g, static_cast<int>(state.range(0)));
    benchkit::TimeLoop(state, [&] {
        const QImage image = RenderListing(g, MeasurePlan(g), Options());
        benchmark::DoNotOptimize(image.constBits());
    });
}
BENCHMARK(BM_MeasureAndPicture)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportAllPresets(benchmark::State& state)
{
    RegisterPlanElements();
    TGraphControl g;
    FillFlatGrid(g, static_cast<int>(state.range(0)));
    const TPlanAreas areas = MeasurePlan(g);
    QTemporaryDir dir;
    QImage logo(400, 120, QImage::Format_RGB32);
    logo.fill(QColor(20, 90, 160));
    const QString logoPath = dir.filePath(QStringLiteral("logo.png"));
    logo.save(logoPath);
    TListingOptions o = Options();
    o.Logo = std::filesystem::path(logoPath.toStdString());
    size_t files = 0;
    benchkit::TimeLoop(state, [&] {
        files = SaveListingBatch(g, areas, o, std::filesystem::path(dir.path().toStdString()),
                                 QStringLiteral("flat"))
                    .size();
    });
    state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_ExportAllPresets)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten pieces of furniture in each flat of FillTowerFloor (bench/flats.h), inside its rooms, each a
// bordered picture of its size.
void FillTowerFurniture(TGraphControl& g, int flats)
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
    g.BeginUpdate();
    for (int f = 0; f < flats; ++f) {
        const int x = (f % 20) * 508, y = (f / 20) * 540;
        for (const TPiece& p : kPieces) {
            TBitmap picture(p.W, p.H);
            for (int px = 0; px < p.W; ++px)
                for (int py = 0; py < p.H; ++py)
                    picture.SetPixel(
                        px, py, px == 0 || py == 0 || px == p.W - 1 || py == p.H - 1 ? clBlack : clWhite);
            auto* node =
                TGraphNode::CreateNew<TFPImageNode>(&g, {x + p.X, y + p.Y, x + p.X + p.W, y + p.Y + p.H});
            node->Background().Assign(&picture);
            node->SetHint(p.Hint);
        }
    }
    g.EndUpdate();
}

// The drafting style of 100 walls (four flats of a tower floor) with 40 pieces of furniture, the
// longer side 2048 pixels, planks and tiles, hatched walls, the chains on all four sides (goal:
// under 300 ms).
void BM_DraftingPicture(benchmark::State& state)
{
    RegisterPlanElements();
    TGraphControl g;
    const int walls = FillTowerFloor(g, 4);
    FillTowerFurniture(g, 4);
    const TPlanAreas areas = MeasurePlan(g);
    TListingOptions o = Options();
    o.Style = TListingStyle::lsDrafting;
    o.RoomFill = TRoomFill::rfFloor;
    o.WallFill = TWallFill::wfHatched;
    QSize size;
    benchkit::TimeLoop(state, [&] {
        const QImage image = RenderListing(g, areas, o);
        size = image.size();
        benchmark::DoNotOptimize(image.constBits());
    });
    state.counters["walls"] = walls;
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
}
BENCHMARK(BM_DraftingPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// 全部导出 of the same floor in both views: every preset, branded and not, as the plan in the
// drafting style and as the 3D view, PNG files (goal: under 6 s with the progress bar's calls).
void BM_ExportAllViews(benchmark::State& state)
{
    RegisterPlanElements();
    TGraphControl g;
    FillTowerFloor(g, 4);
    FillTowerFurniture(g, 4);
    const TPlanAreas areas = MeasurePlan(g);
    QTemporaryDir dir;
    QImage logo(400, 120, QImage::Format_RGB32);
    logo.fill(QColor(20, 90, 160));
    const QString logoPath = dir.filePath(QStringLiteral("logo.png"));
    logo.save(logoPath);
    TListingOptions o = Options();
    o.Style = TListingStyle::lsDrafting;
    o.Logo = std::filesystem::path(logoPath.toStdString());
    o.BatchPlan = true;
    o.Batch3D = true;
    size_t files = 0;
    int calls = 0;
    benchkit::TimeLoop(state, [&] {
        files = SaveListingBatch(g, areas, o, std::filesystem::path(dir.path().toStdString()),
                                 QStringLiteral("flat"), [&](int, int) { return ++calls > 0; })
                    .size();
    });
    state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_ExportAllViews)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchkit::RunWithQt(argc, argv);
}
