// SPDX-License-Identifier: Apache-2.0
// Long captions and tall shapes. Wrapping a caption of 1k to 100k characters with the installed face
// (peer: QTextLayout breaking the same text into lines of the same width), also all on one line, and
// fitting it into a room that shows a few lines; the region of a round room from 100 to 2^28 - 1
// units tall; loading a plan of twenty rooms that tall. The caption rows should grow in step with the
// length (fitting not at all), the region and load rows hardly with the height.
#include <benchmark/benchmark.h>

#include <QTextLayout>

#include <algorithm>
#include <string>
#include <vector>

#include "benchkit.h"
#include "diagram/geometry.h"
#include "diagram/nodeshapes.h"
#include "diagram/stream/stream.h"
#include "platform/canvas.h"
#include "platform/qt/qtcanvas.h"

namespace {

constexpr int kLineWidth = 2000;
constexpr int kTall = (1 << 28) - 1;

std::u16string Caption(int n)
{
    std::u16string s;
    while (s.size() < static_cast<size_t>(n))
        s += u"主卧室 bedroom 客厅, living room; ";
    s.resize(static_cast<size_t>(n));
    return s;
}

void BM_QtTextLayoutPeer(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::u16string caption = Caption(n);
    const QString text = QString::fromStdU16String(caption);
    const QFont font = ToQFont(TFont{});
    const double seconds = benchkit::TimeLoop(state, [&] {
        QTextLayout layout(text, font);
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(kLineWidth);
            ++lines;
        }
        layout.endLayout();
        benchmark::DoNotOptimize(lines);
    });
    benchkit::PeerSeconds()[benchkit::Key("wrap", n)] = seconds;
}

void BM_WrapCaption(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::u16string caption = Caption(n);
    auto canvas = CreateMemoryCanvas();
    const double seconds = benchkit::TimeLoop(
        state, [&] { benchmark::DoNotOptimize(WrapTextToWidth(*canvas, caption, kLineWidth)); });
    benchkit::SetPeerRatio(state, benchkit::Key("wrap", n), seconds);
    state.SetItemsProcessed(state.iterations() * n);
}

// All on one line, as in a very wide room: the case that took minutes while each line was measured
// again for every character added to it.
void BM_WrapCaptionOnOneLine(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::u16string caption = Caption(n);
    auto canvas = CreateMemoryCanvas();
    for (auto _ : state)
        benchmark::DoNotOptimize(WrapTextToWidth(*canvas, caption, 1 << 27));
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_FitCaptionIntoARoom(benchmark::State& state)
{
    const std::u16string caption = Caption(static_cast<int>(state.range(0)));
    auto canvas = CreateMemoryCanvas();
    for (auto _ : state)
        benchmark::DoNotOptimize(FitTextToRect(*canvas, caption, {0, 0, 300, 60}));
}

void BM_RoundRoomRegion(benchmark::State& state)
{
    const int height = static_cast<int>(state.range(0));
    const int corner = std::max(101, height) / 4;
    for (auto _ : state)
        benchmark::DoNotOptimize(TRegion::FromRoundRect({0, 0, 101, height + 1}, corner, corner));
}

void BM_LoadTallRooms(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    {
        TGraphControl g;
        g.GraphConstraints().SetBoundsRect({0, 0, 1 << 28, 1 << 28});
        for (int i = 0; i < 10; ++i) {
            TGraphNode::CreateNew<TRoundRectangularNode>(&g, {i * 200, 0, i * 200 + 150, kTall});
            TGraphNode::CreateNew<TEllipticNode>(&g, {i * 200, 0, i * 200 + 40, kTall});
        }
        TMemoryStream s;
        g.SaveToStream(s);
        bytes = s.TakeBytes();
    }
    for (auto _ : state) {
        TGraphControl g;
        TMemoryStream s(bytes);
        g.LoadFromStream(s);
        benchmark::DoNotOptimize(g.Objects().Count());
    }
}

BENCHMARK(BM_QtTextLayoutPeer)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrapCaption)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrapCaptionOnOneLine)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitCaptionIntoARoom)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundRoomRegion)->Arg(100)->Arg(10000)->Arg(1000000)->Arg(kTall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadTallRooms)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchkit::RunWithQt(argc, argv);
}
