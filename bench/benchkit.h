// SPDX-License-Identifier: Apache-2.0
// What the benchmark programs share: peer timings kept by name so that our rows can report
// peer_ratio (ours / peer; below 1.0 we are ahead), a loop that times only the body, and the main
// that brings up an offscreen Qt application and the engine's classes.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <map>
#include <string>

#include "diagram/graphcontrol.h"

namespace benchkit {

// Seconds per iteration of each peer row, by key ("viewport/1000").
inline std::map<std::string, double>& PeerSeconds()
{
    static std::map<std::string, double> s;
    return s;
}

inline std::string Key(const char* what, int n)
{
    return std::string(what) + "/" + std::to_string(n);
}

// Peer rows are registered before ours, so their times are known when ours run.
inline void SetPeerRatio(benchmark::State& state, const std::string& key, double oursPerIteration)
{
    auto it = PeerSeconds().find(key);
    if (it != PeerSeconds().end() && it->second > 0)
        state.counters["peer_ratio"] = oursPerIteration / it->second;
}

// Runs body once per iteration and answers the mean seconds spent in it.
template <class F> double TimeLoop(benchmark::State& state, F&& body)
{
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    return total / static_cast<double>(state.iterations());
}

inline int RunWithQt(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TGraphControl::RegisterEngineClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchkit
