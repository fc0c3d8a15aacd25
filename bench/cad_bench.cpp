// SPDX-License-Identifier: Apache-2.0
// CAD drawings in and out. The import of a floor of flats drawn in 20,000 entities (written by ezdxf
// through tests/cad/make_drawings.py at the start of the run), from the file to the proposal of walls,
// doors, windows and room names; its peer row is ezdxf reading the same file (its own timing of
// ezdxf.readfile, without Python's start-up), and our row reports peer_ratio = ours / ezdxf. The
// export of a plan of about 1,000 objects (32 flats of 25 walls and 6 room names) to DXF text.
#include "bench/benchkit.h"
#include "bench/flats.h"
#include "designer/cad/cadplan.h"
#include "designer/cad/dxfreader.h"
#include "designer/cad/dxfwriter.h"
#include "designer/openings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::filesystem::path& Floor()
{
    static const std::filesystem::path file = [] {
        char pattern[] = "/tmp/domiplan-cad-bench-XXXXXX";
        const char* folder = mkdtemp(pattern);
        const std::string command = std::string(CAD_PYTHON) + " " + CAD_MAKE_DRAWINGS + " " +
                                    (folder ? folder : ".") + " big > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return std::filesystem::path();
        return std::filesystem::path(folder) / "floor_20000.dxf";
    }();
    return file;
}

void BM_EzdxfRead_Floor20000(benchmark::State& state)
{
    if (Floor().empty()) {
        state.SkipWithError("python3-ezdxf is needed to write the drawing");
        return;
    }
    const std::string command =
        std::string(CAD_PYTHON) +
        " -c 'import sys,time,ezdxf; t=time.perf_counter(); ezdxf.readfile(sys.argv[1]); "
        "print(time.perf_counter()-t)' " +
        Floor().string();
    double total = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            if (std::fscanf(pipe, "%lf", &seconds) != 1)
                seconds = 0;
            pclose(pipe);
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    benchkit::PeerSeconds()["floor"] = total / static_cast<double>(state.iterations());
}

void BM_ImportToProposal_Floor20000(benchmark::State& state)
{
    if (Floor().empty()) {
        state.SkipWithError("python3-ezdxf is needed to write the drawing");
        return;
    }
    size_t walls = 0;
    const double mean = benchkit::TimeLoop(state, [&] {
        const TDxfReadResult r = ReadDxfFile(Floor());
        if (r.Ok())
            walls = ProposePlan(*r.Drawing).Walls.size();
        benchmark::DoNotOptimize(walls);
    });
    state.counters["walls"] = static_cast<double>(walls);
    benchkit::SetPeerRatio(state, "floor", mean);
}

void BM_ExportPlan_1000Objects(benchmark::State& state)
{
    RegisterPlanElements();
    TGraphControl g;
    FillTowerFloor(g, 32);
    const TOpeningLibrary library;
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = PlanToDxf(g, library).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["objects"] = g.Objects().Count();
    state.counters["bytes"] = static_cast<double>(bytes);
}

} // namespace

BENCHMARK(BM_EzdxfRead_Floor20000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportToProposal_Floor20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPlan_1000Objects)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchkit::RunWithQt(argc, argv);
}
