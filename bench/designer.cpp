// SPDX-License-Identifier: Apache-2.0
// The designer window on a big plan: opening a 100,000-object plan named on the command line until
// its first paint is done, against loading the same file without a window as `fpdtool check` does
// (peer_ratio: window / check; the window should add little to reading), and the time from a
// palette click plus a press on the canvas to the repaint that shows the placed room name.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>

#include <chrono>
#include <filesystem>

#include "benchkit.h"
#include "designer/planelements.h"
#include "designer/ui/housedesigner.h"
#include "designer/ui/planundo.h"
#include "flats.h"
#include "widget/graphwidget.h"

namespace {

// The listing plan of n objects as a file, written once.
std::filesystem::path PlanFile(int n)
{
    static QTemporaryDir folder;
    const std::filesystem::path path =
        std::filesystem::path(folder.path().toStdString()) / ("plan" + std::to_string(n) + ".fpd");
    if (std::filesystem::exists(path))
        return path;
    TGraphControl g;
    FillFlats(g, n);
    g.SaveToFile(path);
    return path;
}

// Runs the event loop until the canvas has painted once after now.
class TPaintWatch : public QObject
{
public:
    explicit TPaintWatch(QWidget* w) { w->installEventFilter(this); }
    void Reset() { fPainted = false; }
    void Wait()
    {
        while (!fPainted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // Let the paint happen, then note it.
            static_cast<QWidget*>(watched)->removeEventFilter(this);
            QCoreApplication::sendEvent(watched, event);
            watched->installEventFilter(this);
            fPainted = true;
            return true;
        }
        return false;
    }

private:
    bool fPainted = false;
};

void BM_Peer_CheckLoad(benchmark::State& state)
{
    const auto path = PlanFile(static_cast<int>(state.range(0)));
    const double s = benchkit::TimeLoop(state, [&] {
        TGraphControl g;
        g.LoadFromFile(path);
        benchmark::DoNotOptimize(g.Objects().Count());
    });
    benchkit::PeerSeconds()[benchkit::Key("open", static_cast<int>(state.range(0)))] = s;
    state.counters["load_ms"] = s * 1e3;
}

void BM_OpenToFirstPaint(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto path = PlanFile(n);
    const double s = benchkit::TimeLoop(state, [&] {
        THouseDesigner window{std::filesystem::path()};
        window.resize(1024, 700);
        TPaintWatch watch(window.Canvas().ClientWidget());
        window.SetFileToLoad(path);
        window.show();
        watch.Wait();
        if (window.Canvas().Graph().Objects().Count() != n)
            state.SkipWithError("the plan did not load");
        window.Document().Graph().SetModified(false);
    });
    state.counters["open_ms"] = s * 1e3;
    benchkit::SetPeerRatio(state, benchkit::Key("open", n), s);
}

void BM_PaletteClickAndPress(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    THouseDesigner window{std::filesystem::path()};
    window.resize(1024, 700);
    TPaintWatch watch(window.Canvas().ClientWidget());
    window.SetFileToLoad(PlanFile(n));
    window.show();
    watch.Wait();
    // The undo history's starting point is taken while the window is idle after opening; a user's
    // first click a moment later finds it done.
    const auto t0 = std::chrono::steady_clock::now();
    window.Undo().EnsureReady();
    state.counters["history_start_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    QWidget* client = window.Canvas().ClientWidget();
    const QPointF at(300, 200);
    const double s = benchkit::TimeLoop(state, [&] {
        window.PaletteButton(1, 2)->click(); // 卧
        watch.Reset();
        QMouseEvent press(QEvent::MouseButtonPress, at, client->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(client, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, client->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(client, &release);
        watch.Wait();
    });
    state.counters["click_to_paint_ms"] = s * 1e3;
    state.counters["objects"] = static_cast<double>(window.Canvas().Graph().Objects().Count());
    window.Document().Graph().SetModified(false);
}

BENCHMARK(BM_Peer_CheckLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenToFirstPaint)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PaletteClickAndPress)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    RegisterPlanElements();
    return benchkit::RunWithQt(argc, argv);
}
