// SPDX-License-Identifier: Apache-2.0
#include "designer/roomlabels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/canvas.h"

// One thread that measures the newest plan it was given, with a measurer of its own kept from one
// plan to the next (a drag measures only what moved). A newer plan calls off the measure running.
class TRoomLabels::TWorker
{
public:
    TWorker(TAreaOptions options, std::function<void()> onMeasured)
        : fMeasurer(options), fOnMeasured(std::move(onMeasured)), fThread([this] { Run(); })
    {
    }

    ~TWorker()
    {
        {
            std::lock_guard lock(fMutex);
            fStop = true;
            fCancel = true;
        }
        fWake.notify_one();
        fThread.join();
    }

    // Measures reading next, calling off the measure running (reading null: only calls it off).
    void Request(std::shared_ptr<const TPlanReading> reading)
    {
        {
            std::lock_guard lock(fMutex);
            fPending = std::move(reading);
            fCancel = true;
            fDone.reset();
        }
        fWake.notify_one();
    }

    // The measure finished last and the plan it measured, once.
    std::optional<std::pair<TPlanAreas, std::shared_ptr<const TPlanReading>>> Take()
    {
        std::lock_guard lock(fMutex);
        return std::exchange(fDone, std::nullopt);
    }

private:
    void Run()
    {
        std::unique_lock lock(fMutex);
        for (;;) {
            fWake.wait(lock, [this] { return fStop || fPending; });
            if (fStop)
                return;
            std::shared_ptr<const TPlanReading> reading = std::exchange(fPending, nullptr);
            fCancel = false;
            lock.unlock();
            std::optional<TPlanAreas> areas;
            if (const TPlanAreas* measured = fMeasurer.Measure(*reading, &fCancel))
                areas = *measured;
            lock.lock();
            // A measure overtaken by a newer plan is dropped: the newer one follows.
            if (!areas || fPending || fStop)
                continue;
            fDone.emplace(std::move(*areas), std::move(reading));
            lock.unlock();
            if (fOnMeasured)
                fOnMeasured();
            lock.lock();
        }
    }

    TRoomMeasurer fMeasurer; // on the worker's thread only
    std::function<void()> fOnMeasured;
    std::mutex fMutex;
    std::condition_variable fWake;
    std::shared_ptr<const TPlanReading> fPending;
    std::optional<std::pair<TPlanAreas, std::shared_ptr<const TPlanReading>>> fDone;
    std::atomic<bool> fCancel{false};
    bool fStop = false;
    std::thread fThread; // last: started when everything it uses is made
};

TRoomLabels::TRoomLabels(const TGraphControl& graph, std::function<void()> onMeasured, TAreaOptions options)
    : fGraph(graph), fOptions(options), fWorker(std::make_unique<TWorker>(options, std::move(onMeasured)))
{
}

TRoomLabels::~TRoomLabels() = default;

bool TRoomLabels::Measuring() const
{
    return fRequested && fRequested != fShown;
}

bool TRoomLabels::Draw(TCanvas& canvas, bool areas, bool sizes, bool wait)
{
    std::shared_ptr<const TPlanReading> reading = ReadPlan(fGraph);
    if (auto done = fWorker->Take(); done && done->second == fRequested) {
        fAreas = std::move(done->first);
        fShown = std::move(done->second);
    }
    if (fShown && SameReading(*fShown, *reading)) {
        // Back to the plan measured last (an undo, a drag returned): nothing to wait for.
        if (fRequested != fShown)
            fWorker->Request(nullptr);
        fRequested = fShown;
    } else if (wait) {
        fWorker->Request(nullptr);
        fAreas = MeasureReading(*reading, fOptions);
        fShown = fRequested = reading;
    } else if (!fRequested || !SameReading(*fRequested, *reading)) {
        fRequested = reading;
        fWorker->Request(reading);
    }
    std::u16string drawn;
    // Logical units per device pixel.
    const double textScale =
        static_cast<double>(std::max(1, canvas.WindowExt().cx)) / std::max(1, canvas.ViewportExt().cx);
    const int height = std::max(1, static_cast<int>(std::lround(12 * textScale)));
    const int line = std::max(1, static_cast<int>(std::lround(14 * textScale)));
    const int level = canvas.SaveDC();
    TFont& font = canvas.Font();
    font.SetHeight(-height);
    font.SetOrientation(0);
    font.SetColor(0x8B4513); // a dark blue, apart from the grey wall lengths
    canvas.SetBkMode(TBkMode::bkTransparent);
    canvas.SetTextAlign(TTextAlign{THorzTextAlign::htaCenter, TVertTextAlign::vtaTop});
    for (const TRoomInfo& room : fAreas.Rooms) {
        TPoint at{static_cast<int>(std::lround(room.LabelAt.X)),
                  static_cast<int>(std::lround(room.LabelAt.Y))};
        const std::u16string lines[2] = {areas ? AreaText(room.Area) : std::u16string(),
                                         sizes ? SizeText(room.Width, room.Depth) : std::u16string()};
        // A room drawn too small on the screen to hold its lines (the plan zoomed far out) goes
        // without: they would cover its neighbours.
        double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
        for (const TPlanPointF& p : room.Outline.Outer) {
            left = std::min(left, p.X);
            right = std::max(right, p.X);
            top = std::min(top, p.Y);
            bottom = std::max(bottom, p.Y);
        }
        size_t longest = 0, count = 0;
        for (const std::u16string& text : lines)
            if (!text.empty()) {
                longest = std::max(longest, text.size());
                ++count;
            }
        if ((right - left) / textScale < 7.0 * longest || (bottom - top) / textScale < 14.0 * (count + 1))
            continue;
        for (const std::u16string& text : lines) {
            if (text.empty())
                continue;
            canvas.TextOut(at, text);
            drawn += text + u'@' + std::u16string(1, static_cast<char16_t>(at.X & 0xFFFF)) +
                     std::u16string(1, static_cast<char16_t>(at.Y & 0xFFFF)) + u'\n';
            at.Y += line;
        }
    }
    canvas.RestoreDC(level);
    drawn += ProblemText();
    const bool changed = drawn != fDrawn;
    fDrawn = std::move(drawn);
    return changed;
}

std::u16string TRoomLabels::ProblemText() const
{
    std::u16string text;
    for (const TPlanProblem& p : fAreas.Problems)
        text += (text.empty() ? u"" : u"；") + p.Message;
    return text;
}
