// SPDX-License-Identifier: Apache-2.0
// The gaps that the doors and windows sitting in walls cut in them, for drawing. Which wall an
// opening sits in is found again from the geometry (the stored wall stays whole), which costs a search
// per opening: the gaps of a graph are kept and found again only after a wall or a picture element of
// any plan changed, so that painting a plan of many walls asks one look-up per wall.
#pragma once

#include <filesystem>
#include <vector>

#include "designer/plan/wallshape.h"
#include "platform/types.h"

class TGraphControl;
class TGraphNode;
class TOpeningLibrary;
class TWallLine;

// The gaps cut in the wall, in the order of its segments; empty for a wall with no opening in it.
const std::vector<TWallGap>& WallGapsOf(const TWallLine& wall);

// Where an opening sits, for drawing it to its wall: the wall segment from A to B, the stretch of it
// the opening takes (plan units from A) and half the wall's thickness.
struct TSeatedOpening
{
    TPoint A, B;
    double From = 0, To = 0;
    double HalfThickness = 0.5;
};
// The seat of a door or window found with the gaps; none when it sits in no wall. Valid until the
// next change of a plan element.
const TSeatedOpening* SeatedOpeningOf(const TGraphNode& element);

// Told by the walls and picture elements of every change of theirs (and of their coming and going):
// the kept gaps are found again at the next look-up.
void PlanElementsChanged();
// A graph going away: its kept gaps go with it.
void ForgetWallGaps(const TGraphControl* graph);

// The picture library that tells which way an opening lies (see TOpeningLibrary). Drawing has no
// document to ask, so the program names its folder once; until then the library is looked for beside
// the running program (and, in the build tree, beside the designer the tools sit two folders below).
void UseDrawingOpenings(const std::filesystem::path& programFolder);
const TOpeningLibrary& DrawingOpenings();
