// SPDX-License-Identifier: Apache-2.0
// Reading big plans, and what a plan costs in memory.
//
// BM_LoadHooked: plans where half the objects are rectangle rooms and half are links hooked between two
// of them, at 10k, 30k and 100k objects; the larger rows report `growth` (their time over the 10k
// row's) and `exponent` (the power of the size that growth amounts to: 1 is linear).
// BM_LoadRooms: 100k rectangle rooms with a one-character caption.
// BM_MergeHooked: the 10k hooked plan merged into a graph that already holds it, so every newcomer is
// renumbered and every link end follows its node; `merge_load_ratio` is the merge time over a plain
// load of the same document.
// BM_Memory: the bytes allocated per captioned room after building 100k of them (and, as
// `loaded_bytes_per_object`, after loading them). Peer: a QGraphicsScene with a rect item and a simple
// text child per room, its index built; our row reports peer_ratio = ours / peer.
#include <benchmark/benchmark.h>

#include "benchkit.h"

#include <malloc.h>

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>

#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/graphnode.h"
#include "diagram/stream/stream.h"

namespace {

using benchkit::Key;
using benchkit::PeerSeconds;

TRect RoomRect(int i)
{
    const int col = i % 300, row = i / 300;
    return {col * 60, row * 50, col * 60 + 48, row * 50 + 40};
}

const char16_t* Caption(int i)
{
    static const char16_t* const kCaptions[] = {u"厅", u"卧", u"厨", u"卫"};
    return kCaptions[i % 4];
}

void FillRooms(TGraphControl& g, int n)
{
    g.BeginUpdate();
    for (int i = 0; i < n; ++i)
        if (auto* node = g.InsertNode(RoomRect(i)))
            node->SetText(Caption(i));
    g.EndUpdate();
}

// n objects: n/2 rooms, then n/2 links, each hooked from one room to the room to its right (or below,
// at the end of a row).
void FillHooked(TGraphControl& g, int n)
{
    const int rooms = n / 2;
    std::vector<TGraphNode*> nodes;
    nodes.reserve(static_cast<size_t>(rooms));
    g.BeginUpdate();
    for (int i = 0; i < rooms; ++i)
        nodes.push_back(g.InsertNode(RoomRect(i)));
    for (int i = 0; i < n - rooms; ++i) {
        const int from = i % rooms;
        const int to = (from + 1) % rooms;
        g.InsertLink(nodes[static_cast<size_t>(from)], nodes[static_cast<size_t>(to)]);
    }
    g.EndUpdate();
}

std::vector<uint8_t> SaveOf(TGraphControl& g)
{
    TMemoryStream s;
    g.SaveToStream(s);
    return s.TakeBytes();
}

const std::vector<uint8_t>& HookedDocument(int n)
{
    static std::map<int, std::vector<uint8_t>> documents;
    auto& doc = documents[n];
    if (doc.empty()) {
        TGraphControl g;
        FillHooked(g, n);
        doc = SaveOf(g);
    }
    return doc;
}

const std::vector<uint8_t>& RoomsDocument(int n)
{
    static std::map<int, std::vector<uint8_t>> documents;
    auto& doc = documents[n];
    if (doc.empty()) {
        TGraphControl g;
        FillRooms(g, n);
        doc = SaveOf(g);
    }
    return doc;
}

double LoadSeconds(const std::vector<uint8_t>& doc)
{
    auto g = std::make_unique<TGraphControl>();
    TMemoryStream s(doc);
    const auto t0 = std::chrono::steady_clock::now();
    g->LoadFromStream(s);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (g->Objects().Count() == 0)
        throw std::runtime_error("nothing loaded");
    return t;
}

// Times loading the document once per iteration (the graph is made and freed outside the timing).
double TimeLoads(benchmark::State& state, const std::vector<uint8_t>& doc)
{
    double total = 0;
    for (auto _ : state) {
        const double t = LoadSeconds(doc);
        state.SetIterationTime(t);
        total += t;
    }
    state.counters["MB"] = static_cast<double>(doc.size()) / 1e6;
    return total / static_cast<double>(state.iterations());
}

std::map<int, double>& HookedSeconds()
{
    static std::map<int, double> s;
    return s;
}

void BM_LoadHooked(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const double per = TimeLoads(state, HookedDocument(n));
    HookedSeconds()[n] = per;
    state.counters["per_object_us"] = 1e6 * per / n;
    auto base = HookedSeconds().find(10000);
    if (n > 10000 && base != HookedSeconds().end() && base->second > 0) {
        const double growth = per / base->second;
        state.counters["growth"] = growth;
        state.counters["exponent"] = std::log(growth) / std::log(n / 10000.0);
    }
}

void BM_LoadRooms(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const double per = TimeLoads(state, RoomsDocument(n));
    state.counters["per_object_us"] = 1e6 * per / n;
}

void BM_MergeHooked(benchmark::State& state)
{
    const auto& doc = HookedDocument(static_cast<int>(state.range(0)));
    double merge = 0, load = 0;
    for (auto _ : state) {
        load += LoadSeconds(doc);
        auto g = std::make_unique<TGraphControl>();
        TMemoryStream base(doc);
        g->LoadFromStream(base);
        TMemoryStream add(doc);
        const auto t0 = std::chrono::steady_clock::now();
        g->MergeFromStream(add, 0, 0);
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(t);
        merge += t;
    }
    state.counters["merge_load_ratio"] = load > 0 ? merge / load : 0;
}

// Bytes the allocator hands out, all arenas and mapped blocks included.
double AllocatedBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

void BM_Peer_Memory(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    double perObject = 0;
    for (auto _ : state) {
        const double before = AllocatedBytes();
        {
            QGraphicsScene scene;
            for (int i = 0; i < n; ++i) {
                const TRect r = RoomRect(i);
                auto* item = scene.addRect(r.Left, r.Top, r.Width(), r.Height());
                auto* text = new QGraphicsSimpleTextItem(QString::fromUtf16(Caption(i)), item);
                text->setPos(r.Left + 8, r.Top + 8);
            }
            // The index is built from the event loop; a running program has it.
            QCoreApplication::processEvents();
            scene.items(QPointF(1, 1));
            perObject = (AllocatedBytes() - before) / n;
        }
    }
    PeerSeconds()[Key("memory", n)] = perObject; // bytes, not seconds: the ratio is what counts
    state.counters["bytes_per_object"] = perObject;
}

void BM_Memory(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    double built = 0, loaded = 0;
    for (auto _ : state) {
        const double before = AllocatedBytes();
        {
            TGraphControl g;
            FillRooms(g, n);
            built = (AllocatedBytes() - before) / n;
        }
        const auto& doc = RoomsDocument(n);
        const double beforeLoad = AllocatedBytes();
        {
            TGraphControl g;
            TMemoryStream s(doc);
            g.LoadFromStream(s);
            loaded = (AllocatedBytes() - beforeLoad) / n;
        }
    }
    state.counters["bytes_per_object"] = built;
    state.counters["loaded_bytes_per_object"] = loaded;
    benchkit::SetPeerRatio(state, Key("memory", n), built);
}

} // namespace

BENCHMARK(BM_LoadHooked)->Arg(10000)->Arg(30000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRooms)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeHooked)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Memory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchkit::RunWithQt(argc, argv);
}
