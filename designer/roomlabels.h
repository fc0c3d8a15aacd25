// The "面积" view option, and the room sizes the "尺寸" option adds: written under each room's name
// over the plan, after the objects (on screen, in prints and in exported pictures alike), from a
// measure kept up to date by a TRoomMeasurer. Nothing of it is stored in the document.
#pragma once

#include <memory>
#include <string>

#include "designer/rooms.h"

class TCanvas;
class TGraphControl;

class TRoomLabels
{
public:
    explicit TRoomLabels(const TGraphControl& graph);
    ~TRoomLabels();

    // Measures the plan as it is now and writes, under each room's name, its area (areas) and its
    // width x depth (sizes), 12 device pixels high whatever the canvas's mapping. Answers whether
    // the texts, their places or the problems changed since the last draw: the caller then repaints
    // the plan, since a wall moved here changes the label of a room that may lie outside the
    // repainted area.
    bool Draw(TCanvas& canvas, bool areas, bool sizes);
    // The measure the last draw wrote.
    const TPlanAreas& Areas() const { return fAreas; }
    // The problems of the last draw, one line of the status bar ("" when everything adds up).
    std::u16string ProblemText() const;

private:
    std::unique_ptr<TRoomMeasurer> fMeasurer;
    TPlanAreas fAreas;
    std::u16string fDrawn; // what the last draw wrote and where, to see a change
};
