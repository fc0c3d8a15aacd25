// SPDX-License-Identifier: Apache-2.0
// The graph core on big plans: inserting captioned rooms, moving a large selection by one arrow-key
// step, finding what lies under the pointer, and clearing. Peer: QGraphicsScene holding the same
// rectangles with a text child each; our rows report peer_ratio = ours / peer.
#include <benchmark/benchmark.h>

#include "benchkit.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>

#include <chrono>
#include <map>
#include <memory>

#include "diagram/graphcontrol.h"
#include "diagram/nodeshapes.h"

namespace {

// Rooms laid out on a grid, as a very large plan would have them.
TRect RoomRect(int i)
{
    const int col = i % 300, row = i / 300;
    return {col * 60, row * 50, col * 60 + 48, row * 50 + 40};
}

using benchkit::PeerSeconds;

void FillGraph(TGraphControl& g, int n)
{
    g.BeginUpdate();
    for (int i = 0; i < n; ++i) {
        auto* node = g.InsertNode(RoomRect(i));
        node->SetText(u"卧室");
    }
    g.EndUpdate();
}

void FillScene(QGraphicsScene& scene, int n)
{
    for (int i = 0; i < n; ++i) {
        const TRect r = RoomRect(i);
        auto* item = scene.addRect(r.Left, r.Top, r.Width(), r.Height());
        auto* text = new QGraphicsSimpleTextItem(QStringLiteral("卧室"), item);
        text->setPos(r.Left + 8, r.Top + 8);
    }
}

// --- Peer rows run first (registered first) so that our rows can report the ratio. ---------------

void BM_Peer_Insert(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        QGraphicsScene scene;
        const auto t0 = std::chrono::steady_clock::now();
        FillScene(scene, n);
        QCoreApplication::processEvents(); // the index is built from the event loop; make it count
        scene.items(QPointF(1, 1));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        scene.clear();
        state.ResumeTiming();
    }
    PeerSeconds()["insert/" + std::to_string(n)] = total / static_cast<double>(state.iterations());
    state.counters["per_item_us"] =
        benchmark::Counter(1e6 * total / static_cast<double>(state.iterations()) / n);
}

void BM_Peer_ItemsAtPoint(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    QGraphicsScene scene;
    FillScene(scene, n);
    const TRect r = RoomRect(n / 2);
    const QPointF p(r.Left + 20, r.Top + 20);
    // The scene builds its index from the event loop; let it, as a running program would.
    QCoreApplication::processEvents();
    scene.items(p);
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.items(p));
    const double per = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                       static_cast<double>(state.iterations());
    PeerSeconds()["hit/" + std::to_string(n)] = per;
}

// --- Ours ------------------------------------------------------------------------------------------

void BM_Insert(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        auto g = std::make_unique<TGraphControl>();
        const auto t0 = std::chrono::steady_clock::now();
        FillGraph(*g, n);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    const double per = total / static_cast<double>(state.iterations());
    state.counters["per_node_us"] = benchmark::Counter(1e6 * per / n);
    benchkit::SetPeerRatio(state, "insert/" + std::to_string(n), per);
}

// The arrow-key path: one update batch in which every selected node takes the key.
void BM_MoveSelectionByKey(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TGraphControl g;
    FillGraph(g, n);
    for (int i = 0; i < 1000; ++i)
        g.Objects().Items(i * (n / 1000))->SetSelected(true);
    TGraphObject* probe = g.SelectedObjects().Items(0);
    const int startLeft = probe->BoundsRect().Left;
    int step = 0;
    for (auto _ : state) {
        uint16_t key = (step++ % 2) ? VK_LEFT : VK_RIGHT;
        g.GraphConstraints().SetSourceRect(g.SelectionBounds());
        g.BeginUpdate();
        auto& sel = g.SelectedObjects();
        for (TGraphObject* o = sel.First(); o; o = sel.Next()) {
            sel.Push();
            o->HandleKeyDown(key, {});
            sel.Pop();
        }
        g.EndUpdate();
        if (step == 1 && probe->BoundsRect().Left == startLeft)
            state.SkipWithError("the selection did not move");
    }
}

// What the pointer does on every move: find the object under it (FindObjectAt, which takes its
// candidates from the graph's spatial index).
void BM_HitTestWalk(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TGraphControl g;
    FillGraph(g, n);
    const TRect r = RoomRect(n / 2);
    const TPoint p{r.Left + 20, r.Top + 20};
    TGraphObject* found = nullptr;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        found = g.FindObjectAt(p.X, p.Y);
        benchmark::DoNotOptimize(found);
    }
    const double per = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                       static_cast<double>(state.iterations());
    if (!found)
        state.SkipWithError("nothing found under the point");
    benchkit::SetPeerRatio(state, "hit/" + std::to_string(n), per);
}

void BM_Clear(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TGraphControl g;
        FillGraph(g, n);
        state.ResumeTiming();
        g.Clear();
    }
}

} // namespace

BENCHMARK(BM_Peer_Insert)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Peer_ItemsAtPoint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Insert)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MoveSelectionByKey)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitTestWalk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Clear)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    return benchkit::RunWithQt(argc, argv);
}
