// SPDX-License-Identifier: Apache-2.0
// The undo history on big plans: taking a 100,000-object plan as the starting point (the shadow of
// complete records), undoing and redoing a drag of 1,000 objects, the size of a single-object step
// and of a thousand of them, and the share of the window's thread in a recovery copy (the plan
// written to memory; the file is written on another thread).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "benchkit.h"
#include "designer/planelements.h"
#include "diagram/storage/graphhistory.h"
#include "diagram/stream/stream.h"
#include "flats.h"

namespace {

void BM_TakeStartingPoint(benchmark::State& state)
{
    TGraphControl g;
    FillFlats(g, static_cast<int>(state.range(0)));
    std::unique_ptr<TGraphHistory> history;
    const double s = benchkit::TimeLoop(state, [&] {
        history.reset();
        history = std::make_unique<TGraphHistory>(g);
    });
    state.counters["reset_ms"] = s * 1e3;
    state.counters["shadow_bytes_per_object"] =
        static_cast<double>(history->ShadowBytes()) / static_cast<double>(state.range(0));
}

void BM_UndoRedoDrag(benchmark::State& state)
{
    TGraphControl g;
    FillFlats(g, static_cast<int>(state.range(0)));
    TGraphHistory history(g);
    // A drag of 1,000 objects (nodes and walls alike), moved together in one batch.
    std::vector<TGraphObject*> dragged;
    for (int i = 0; i < 1000; ++i)
        dragged.push_back(g.Objects().Items(i * 37));
    g.BeginUpdate();
    for (TGraphObject* o : dragged)
        o->MovePart(hitBody, 24, 16);
    g.EndUpdate();
    const auto edit = history.Commit();
    state.counters["changed"] = static_cast<double>(edit->ChangedIDs().size());
    state.counters["step_KB"] = static_cast<double>(edit->Bytes()) / 1024.0;
    const double s = benchkit::TimeLoop(state, [&] {
        history.Undo(*edit);
        history.Redo(*edit);
    });
    state.counters["undo_plus_redo_ms"] = s * 1e3;
}

void BM_SingleObjectSteps(benchmark::State& state)
{
    TGraphControl g;
    FillFlats(g, static_cast<int>(state.range(0)));
    TGraphHistory history(g);
    std::vector<std::unique_ptr<TGraphEdit>> steps;
    size_t bytes = 0;
    const double s = benchkit::TimeLoop(state, [&] {
        steps.clear();
        bytes = 0;
        for (int i = 0; i < 1000; ++i) {
            auto* node = static_cast<TGraphNode*>(g.Objects().Items(1 + 3 * (i % 30000)));
            const TRect r = node->BoundsRect();
            node->SetBounds(r.Left + 8, r.Top, r.Width(), r.Height());
            steps.push_back(history.Commit());
            bytes += steps.back()->Bytes();
        }
    });
    state.counters["commit_us"] = s * 1e6 / 1000;
    state.counters["step_bytes"] = static_cast<double>(bytes) / 1000.0;
    state.counters["thousand_steps_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_RecoveryCopyOnWindowThread(benchmark::State& state)
{
    TGraphControl g;
    FillFlats(g, static_cast<int>(state.range(0)));
    size_t size = 0;
    const double s = benchkit::TimeLoop(state, [&] {
        TMemoryStream bytes;
        g.SaveToStream(bytes);
        size = bytes.Bytes().size();
    });
    state.counters["snapshot_ms"] = s * 1e3;
    state.counters["MB"] = static_cast<double>(size) / 1e6;
}

BENCHMARK(BM_TakeStartingPoint)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UndoRedoDrag)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleObjectSteps)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecoveryCopyOnWindowThread)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RegisterPlanElements();
    return benchkit::RunWithQt(argc, argv);
}
