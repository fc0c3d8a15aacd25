// SPDX-License-Identifier: Apache-2.0
// A made-up plan taken through the wall finder as the agent takes a picture through it: a photo's
// page corners found and the page rectified and scaled to its true size (what calibrating both ways
// does), the walls found, the proposal accepted into an empty plan, the rooms named where they truly
// are and measured. For the benchmark and the tests of the finder.
#pragma once

#include <QImage>

#include <algorithm>
#include <cmath>
#include <optional>

#include "bench/flats.h"
#include "bench/tracegen.h"
#include "designer/openings.h"
#include "designer/plan/proposal.h"
#include "designer/rooms.h"
#include "designer/trace/pagerectify.h"
#include "designer/trace/walldetector.h"
#include "diagram/graphcontrol.h"

namespace tracegen {

// The picture the finder is given: the scan itself, or the photo's page made flat and brought back
// to the page's size. A null picture when the page's corners were not found.
inline QImage PictureToTrace(const TTracePlan& plan)
{
    if (plan.Picture.size() == plan.PageSize)
        return plan.Picture;
    const std::optional<TPageCorners> corners = FindPaperCorners(plan.Picture);
    if (!corners)
        return {};
    const QImage flat = Rectify(plan.Picture, *corners);
    if (flat.isNull())
        return {};
    return flat.scaled(plan.PageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

struct TRoomScore
{
    int Rooms = 0;       // true rooms
    int Measured = 0;    // of them, found as a closed room after accepting
    double MaxError = 1; // the largest area error among the true rooms, as a share (1 when one is missing)
};

// Accepts the proposal into an empty plan, names the rooms at their true middles and measures them.
inline TRoomScore ScoreRooms(const TTracePlan& plan, const TPlanProposal& proposal)
{
    TGraphControl graph;
    ApplyProposal(graph, proposal, TOpeningLibrary());
    for (size_t i = 0; i < plan.Rooms.size(); ++i)
        Name(graph, u"R" + std::u16string(1, char16_t(u'A' + i)), int(std::lround(plan.Rooms[i].Centre.X)),
             int(std::lround(plan.Rooms[i].Centre.Y)));
    const TPlanAreas areas = MeasurePlan(graph);
    TRoomScore score;
    score.Rooms = int(plan.Rooms.size());
    double worst = 0;
    for (size_t i = 0; i < plan.Rooms.size(); ++i) {
        const std::u16string name = u"R" + std::u16string(1, char16_t(u'A' + i));
        const auto it = std::find_if(areas.Rooms.begin(), areas.Rooms.end(),
                                     [&](const TRoomInfo& r) { return r.Name == name; });
        if (it == areas.Rooms.end() || it->Area <= 0) {
            worst = 1;
            continue;
        }
        ++score.Measured;
        worst = std::max(worst, std::abs(it->Area - plan.Rooms[i].Area) / plan.Rooms[i].Area);
    }
    score.MaxError = worst;
    return score;
}

} // namespace tracegen
