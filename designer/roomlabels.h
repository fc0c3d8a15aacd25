// SPDX-License-Identifier: Apache-2.0
// The "面积" view option, and the room sizes the "尺寸" option adds: written under each room's name
// over the plan, after the objects (on screen, in prints and in exported pictures alike). On the
// screen the measure runs on a thread of its own, so that no plan, however many walls it has, holds
// up a paint or the user's input: the window shows the last measure done until the next one is.
// Nothing of it is stored in the document.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "designer/rooms.h"

class TCanvas;
class TGraphControl;

class TRoomLabels
{
public:
    // onMeasured is called on the measuring thread when a measure the screen asked for is done; the
    // window then asks for a repaint (a queued call), which shows it.
    explicit TRoomLabels(const TGraphControl& graph, std::function<void()> onMeasured = {},
                         TAreaOptions options = {});
    ~TRoomLabels();
    TRoomLabels(const TRoomLabels&) = delete;
    TRoomLabels& operator=(const TRoomLabels&) = delete;

    // Writes, under each room's name, its area (areas) and its width x depth (sizes), 12 device
    // pixels high whatever the canvas's mapping. wait: measure the plan as it is now before drawing
    // (prints and exports); otherwise the plan goes to the measuring thread when it changed (a
    // measure running for an older plan is called off) and the last measure done is drawn. Answers
    // whether the texts, their places or the problems changed since the last draw: the caller then
    // repaints the plan, since a wall moved here changes the label of a room that may lie outside
    // the repainted area.
    bool Draw(TCanvas& canvas, bool areas, bool sizes, bool wait = true);
    // The measure the last draw wrote.
    const TPlanAreas& Areas() const { return fAreas; }
    // Whether the plan the last draw read is still being measured (what is drawn is older).
    bool Measuring() const;
    // The problems of the last draw, one line of the status bar ("" when everything adds up).
    std::u16string ProblemText() const;

private:
    class TWorker;
    const TGraphControl& fGraph;
    TAreaOptions fOptions;
    std::unique_ptr<TWorker> fWorker;
    std::shared_ptr<const TPlanReading> fRequested; // the plan to show
    std::shared_ptr<const TPlanReading> fShown;     // the plan fAreas measured
    TPlanAreas fAreas;
    std::u16string fDrawn; // what the last draw wrote and where, to see a change
};
