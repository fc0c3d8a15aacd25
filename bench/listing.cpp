// The listing picture of a 1,000-object plan: BM_ListingPicture draws it with the longer side 2048
// pixels (goal: under 300 ms), the rooms measured beforehand as the dialog does when it opens;
// BM_MeasureAndPicture includes the measuring; BM_ExportAllPresets writes every preset of 全部导出,
// branded and not, as PNG files (goal: under 2 s for all of them).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#include "benchkit.h"
#include "designer/listing/listing.h"
#include "designer/planelements.h"
#include "designer/rooms.h"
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

} // namespace

int main(int argc, char** argv)
{
    return benchkit::RunWithQt(argc, argv);
}
