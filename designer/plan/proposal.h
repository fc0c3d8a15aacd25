// SPDX-License-Identifier: Apache-2.0
// What an import found in someone else's drawing of the flat (a scanned or photographed plan, a CAD
// file): walls, doors, windows and room names, in plan units (1 unit = 2 cm, y pointing down), each
// with how sure the finder is. Nothing of it is in the plan yet: the window shows it over the plan for
// the agent to accept (all of it, or what lies in a rectangle) or reject, and accepting adds ordinary
// walls, doors, windows and room names, so rooms, areas and listing pictures work on them at once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "designer/rooms.h"

class TGraphControl;
class TGraphObject;
class TOpeningLibrary;

struct TProposedWall
{
    TPlanPointF A, B;      // the centre line's ends
    double Thickness = 8;  // plan units, snapped to a pen width when the finder was close to one
    double Confidence = 1; // 0..1
};

enum class TProposedOpeningKind {
    pkDoor,        // a swinging door (门)
    pkSlidingDoor, // 拉门
    pkWindow,      // a flat window (平窗)
    pkBayWindow,   // 凸窗
};

struct TProposedOpening
{
    TProposedOpeningKind Kind = TProposedOpeningKind::pkDoor;
    TPlanPointF Centre; // on the wall's centre line
    double Width = 40;  // along the wall, plan units
    double Angle = 0;   // the wall's direction at the opening, degrees, 0 = level, 90 = upright
    // The side of the wall the door swings into (or the bay stands out to): the side that the point
    // Centre + (cos(Angle + 90°), sin(Angle + 90°)) lies on when +1, the other side when -1.
    int Side = 1;
    // For swinging doors: +1 when the hinge is at the jamb towards Angle's direction, -1 at the other.
    int Hinge = 1;
    double Confidence = 1;
};

struct TProposedText
{
    std::u16string Text; // a room name (卧室, 客厅, ...) as read
    TPlanPointF At;      // where its middle goes
    double Confidence = 1;
};

struct TPlanProposal
{
    std::vector<TProposedWall> Walls;
    std::vector<TProposedOpening> Openings;
    std::vector<TProposedText> Texts;
    // What was left out or is doubtful, in the interface language, for the agent to read.
    std::vector<std::u16string> Notes;
    // The direction the drawing's level walls run in, degrees (0 = level; a scan laid a little
    // askew gives a degree or two). Walls within a degree and a half of it, or of its upright, are
    // made exactly parallel or square to it when added: to the page, not to the screen, so that
    // the rooms of a turned drawing stay the shape they are drawn.
    double Angle = 0;
    bool Empty() const { return Walls.empty() && Openings.empty() && Texts.empty(); }
};

// The part of the proposal that lies in the rectangle (plan units): walls with both ends in it,
// openings and texts whose middle is in it.
TPlanProposal ProposalWithin(const TPlanProposal& proposal, TPlanPointF topLeft, TPlanPointF bottomRight);

// Adds the proposal to the graph as ordinary plan elements: walls (ends that meet joined into one
// point, so rooms close), the library's doors and windows seated in the walls they lie on, room
// names as text boxes. Answers the objects added, in the order added. The caller makes it one undo
// step. Throws nothing for odd input: walls shorter than a unit and openings on no wall are left out.
std::vector<TGraphObject*> ApplyProposal(TGraphControl& graph, const TPlanProposal& proposal,
                                         const TOpeningLibrary& library);
