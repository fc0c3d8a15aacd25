// SPDX-License-Identifier: Apache-2.0
// Plan documents: saving and loading plans of 10,000 and 100,000 objects (wall lines, text boxes and
// picture elements with small bitmaps), and merging a document into a graph that already holds all of
// its identifiers, which renumbers every newcomer. The merge row reports merge_load_ratio: merge time
// over the time of a plain load of the same document; near 1 means renumbering costs little.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>
#include <map>
#include <memory>

#include "designer/planelements.h"
#include "diagram/graphcontrol.h"
#include "diagram/stream/stream.h"
#include "platform/picture.h"

namespace {

// Rooms on a grid: a wall along the top of each cell, a caption and a piece of furniture inside.
void FillPlan(TGraphControl& g, int n)
{
    TBitmap furniture(12, 10);
    for (int y = 0; y < 10; ++y)
        furniture.SetPixel(y, y, clBlack);
    g.BeginUpdate();
    for (int i = 0; i < n; ++i) {
        const int cell = i / 3, col = cell % 200, row = cell / 200;
        const int x = col * 120, y = row * 100;
        switch (i % 3) {
        case 0:
            TGraphLink::CreateNew<TWallLine>(&g, nullptr, {{x, y}, {x + 110, y}, {x + 110, y + 90}}, nullptr);
            break;
        case 1: {
            auto* text = TGraphNode::CreateNew<TFPTextBoxNode>(&g, {x + 10, y + 10, x + 110, y + 50});
            text->SetText(i % 2 ? u"卧室" : u"厨房");
            break;
        }
        default: {
            auto* image = TGraphNode::CreateNew<TFPImageNode>(&g, {x + 40, y + 55, x + 52, y + 65});
            image->Background().Assign(&furniture);
            break;
        }
        }
    }
    g.EndUpdate();
}

const std::vector<uint8_t>& Document(int n)
{
    static std::map<int, std::vector<uint8_t>> documents;
    auto& doc = documents[n];
    if (doc.empty()) {
        TGraphControl g;
        FillPlan(g, n);
        TMemoryStream s;
        g.SaveToStream(s);
        doc = s.TakeBytes();
    }
    return doc;
}

void SetThroughput(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_SaveDocument(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TGraphControl g;
    FillPlan(g, n);
    size_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream s;
        g.SaveToStream(s);
        bytes = s.Bytes().size();
        benchmark::DoNotOptimize(bytes);
    }
    SetThroughput(state, bytes);
}

double LoadSeconds(const std::vector<uint8_t>& doc, TGraphControl& g)
{
    TMemoryStream s(doc);
    const auto t0 = std::chrono::steady_clock::now();
    g.LoadFromStream(s);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_LoadDocument(benchmark::State& state)
{
    const auto& doc = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<TGraphControl>();
        state.ResumeTiming();
        TMemoryStream s(doc);
        g->LoadFromStream(s);
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    SetThroughput(state, doc.size());
}

void BM_MergeIntoSameIdentifiers(benchmark::State& state)
{
    const auto& doc = Document(static_cast<int>(state.range(0)));
    double merge = 0, load = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto plain = std::make_unique<TGraphControl>();
        load += LoadSeconds(doc, *plain);
        plain.reset();
        auto g = std::make_unique<TGraphControl>();
        TMemoryStream base(doc);
        g->LoadFromStream(base);
        TMemoryStream add(doc);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        g->MergeFromStream(add, 0, 0);
        merge += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    state.counters["merge_load_ratio"] = load > 0 ? merge / load : 0;
    SetThroughput(state, doc.size());
}

} // namespace

BENCHMARK(BM_SaveDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeIntoSameIdentifiers)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Pictures and caption measuring draw, and drawing needs the application object.
    QGuiApplication app(argc, argv);
    RegisterPlanElements();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
