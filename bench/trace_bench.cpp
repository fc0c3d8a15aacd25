// SPDX-License-Identifier: Apache-2.0
// The wall finder on made-up plans (bench/tracegen.h): its time on an A4 page scanned at 200 dpi,
// and how well it finds the walls, doors, windows and rooms, per drawing style, for clean scans,
// worn scans (turned, blurred, speckled, JPEG) and phone photos. The finder was tuned on seeds 1-20;
// the scores here are of seeds 100-120, which it never saw. Counters:
//   recall     the true walls' centre-line length with a found centre line within 5 cm
//   precision  the found length with a true wall within 5 cm
//   area_err   the largest room area error (share) after accepting, over all plans; rooms_ok the
//              share of plans whose every room is within 2 %
//   openings   the share of true doors and windows found (kind, place and width within 10 cm),
//              swing the share of found doors with the side and hinge right
// TRACE_SEEDS=1-20 scores the seeds the finder is tuned on instead; TRACE_DUMP=FOLDER writes each
// picture traced with the walls found drawn over it in red, for a look, and prints each plan's scores.
#include <benchmark/benchmark.h>

#include <QPainter>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "benchkit.h"
#include "designer/planelements.h"
#include "tracescore.h"

namespace {

using namespace tracegen;

constexpr uint32_t kFirstSeed = 100, kLastSeed = 120;

std::pair<uint32_t, uint32_t> Seeds()
{
    unsigned first = kFirstSeed, last = kLastSeed;
    if (const char* env = std::getenv("TRACE_SEEDS"))
        if (std::sscanf(env, "%u-%u", &first, &last) != 2)
            first = last = unsigned(std::atoi(env));
    return {first, last};
}

void Dump(const std::string& name, const QImage& picture, const TPlanProposal& proposal, double ppm)
{
    const char* folder = std::getenv("TRACE_DUMP");
    if (!folder || picture.isNull())
        return;
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    QPainter p(&out);
    p.scale(ppm / 50, ppm / 50);
    for (const TProposedWall& w : proposal.Walls) {
        p.setPen(QPen(QColor(255, 0, 0, 160), w.Thickness));
        p.drawLine(QPointF(w.A.X, w.A.Y), QPointF(w.B.X, w.B.Y));
        p.setPen(QPen(Qt::blue, 0.6));
        p.drawLine(QPointF(w.A.X, w.A.Y), QPointF(w.B.X, w.B.Y));
    }
    for (const TProposedOpening& o : proposal.Openings) {
        p.setPen(QPen(o.Kind == TProposedOpeningKind::pkDoor ? Qt::green : Qt::cyan, 2));
        p.drawEllipse(QPointF(o.Centre.X, o.Centre.Y), o.Width / 2, o.Width / 2);
    }
    p.end();
    out.save(QString::fromLocal8Bit(folder) + "/" + QString::fromStdString(name) + ".png");
}

void Accuracy(benchmark::State& state, TStyle style, bool degrade, bool photo)
{
    double found = 0, truth = 0, matched = 0, total = 0, worstArea = 0, openingsFound = 0, openings = 0,
           swing = 0, doors = 0;
    int roomsOk = 0, plans = 0;
    for (auto _ : state) {
        found = truth = matched = total = worstArea = openingsFound = openings = swing = doors = 0;
        roomsOk = plans = 0;
        const auto [first, last] = Seeds();
        for (uint32_t seed = first; seed <= last; ++seed) {
            TTraceOptions options;
            options.Style = style;
            options.Seed = seed;
            options.Degrade = degrade;
            options.Photo = photo;
            const TTracePlan plan = MakeTracePlan(options);
            const QImage picture = PictureToTrace(plan);
            const TPlanProposal proposal =
                picture.isNull() ? TPlanProposal{} : DetectWalls(picture, plan.PixelsPerMetre, {{4, 8, 12}});
            Dump(std::string(StyleName(style)) +
                     (photo     ? "_photo_"
                      : degrade ? "_worn_"
                                : "_scan_") +
                     std::to_string(seed),
                 picture, proposal, plan.PixelsPerMetre);
            const TWallScore walls = ScoreWalls(plan, proposal.Walls);
            double trueLength = 0, foundLength = 0;
            for (const auto& w : plan.Walls)
                trueLength += std::hypot(w.B.X - w.A.X, w.B.Y - w.A.Y);
            for (const auto& w : proposal.Walls)
                foundLength += std::hypot(w.B.X - w.A.X, w.B.Y - w.A.Y);
            found += walls.Recall * trueLength;
            truth += trueLength;
            matched += walls.Precision * foundLength;
            total += foundLength;
            const TRoomScore rooms = ScoreRooms(plan, proposal);
            worstArea = std::max(worstArea, rooms.MaxError);
            roomsOk += rooms.MaxError <= 0.02;
            const TOpeningScore o = ScoreOpenings(plan, proposal.Openings);
            if (std::getenv("TRACE_DUMP"))
                std::fprintf(stderr, "%s seed %u: recall %.3f precision %.3f area %.4f openings %d/%d\n",
                             StyleName(style), seed, walls.Recall, walls.Precision, rooms.MaxError, o.Matched,
                             o.Truth);
            openingsFound += o.Matched;
            openings += o.Truth;
            swing += o.SwingRight;
            doors += o.Doors;
            ++plans;
        }
    }
    state.counters["recall"] = truth > 0 ? found / truth : 0;
    state.counters["precision"] = total > 0 ? matched / total : 0;
    state.counters["area_err"] = worstArea;
    state.counters["rooms_ok"] = plans > 0 ? double(roomsOk) / plans : 0;
    state.counters["openings"] = openings > 0 ? openingsFound / openings : 0;
    state.counters["swing"] = doors > 0 ? swing / doors : 0;
}

void DetectA4(benchmark::State& state)
{
    TTraceOptions options;
    options.Seed = kFirstSeed;
    options.Degrade = true;
    const TTracePlan plan = MakeTracePlan(options);
    size_t walls = 0;
    for (auto _ : state)
        walls = DetectWalls(plan.Picture, plan.PixelsPerMetre).Walls.size();
    state.counters["walls"] = double(walls);
}

// The largest picture an underlay takes (100 megapixels): the same page scanned at about 1,020 dpi.
// Goal: under 10 s (the window offers Cancel meanwhile).
void DetectLargest(benchmark::State& state)
{
    TTraceOptions options;
    options.Seed = kFirstSeed;
    options.Degrade = true;
    const TTracePlan plan = MakeTracePlan(options);
    const double k = std::sqrt(100e6 / (double(plan.Picture.width()) * plan.Picture.height()));
    const QImage large = plan.Picture.scaled(int(plan.Picture.width() * k), int(plan.Picture.height() * k),
                                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    size_t walls = 0;
    for (auto _ : state)
        walls = DetectWalls(large, plan.PixelsPerMetre * k).Walls.size();
    state.counters["walls"] = double(walls);
    state.counters["megapixels"] = double(large.width()) * large.height() / 1e6;
}

} // namespace

BENCHMARK(DetectA4)->Unit(benchmark::kMillisecond);
BENCHMARK(DetectLargest)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Accuracy, scan_solid, TStyle::Solid, false, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Accuracy, scan_double, TStyle::DoubleLine, false, false)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Accuracy, scan_hatched, TStyle::Hatched, false, false)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Accuracy, worn_solid, TStyle::Solid, true, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Accuracy, worn_double, TStyle::DoubleLine, true, false)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Accuracy, worn_hatched, TStyle::Hatched, true, false)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Accuracy, photo_solid, TStyle::Solid, true, true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Accuracy, photo_double, TStyle::DoubleLine, true, true)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Accuracy, photo_hatched, TStyle::Hatched, true, true)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    RegisterPlanElements();
    return benchkit::RunWithQt(argc, argv);
}
