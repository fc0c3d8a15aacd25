// SPDX-License-Identifier: Apache-2.0
// The plan in a CAD drawing: walls from pairs of parallel lines on the wall layers, doors from their
// swing arcs, windows from three or more parallel lines across a wall's opening (or window blocks),
// room names from the texts inside the walls, all as a proposal in plan units for the agent to
// accept. Plain geometry; the drawing comes from ReadDxf.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "designer/cad/cadmessage.h"
#include "designer/cad/dxfreader.h"
#include "designer/plan/proposal.h"

// Whether the layer's name says it holds walls: WALL, A-WALL, 墙, 墙体, QIANG, WA, ...
bool WallLikeLayerName(std::u16string_view name);
// The layers to take walls from unless the agent chooses: the shown layers named like walls; when
// none is, every shown layer with lines on it.
std::vector<int> DefaultWallLayers(const TCadDrawing& drawing);

// The size check of the drawing's units: the walls' extent in m² with the units the file says (or
// millimetres), and whether a flat of that size is likely (20 to 500 m²); when it is not, the units
// under which it would be (0 when none would).
struct TCadUnitsCheck
{
    double MillimetresPerUnit = 1;
    double AreaSquareMetres = 0;
    bool Plausible = true;
    double SuggestedMillimetresPerUnit = 0;
};
TCadUnitsCheck CheckUnits(const TCadDrawing& drawing, const std::vector<int>& wallLayers,
                          double millimetresPerUnit = 0);

struct TCadImportOptions
{
    std::vector<int> WallLayers;   // empty: DefaultWallLayers
    double MillimetresPerUnit = 0; // 0: the drawing's own
    // Pen widths (plan units) a wall's thickness is snapped to when within 1 unit (2 cm).
    std::vector<double> PenWidths{1, 4, 8};
};

// Wall thicknesses found between these (millimetres) make walls.
inline constexpr double kCadMinWallMm = 60;
inline constexpr double kCadMaxWallMm = 500;

// What the drawing proposes. Notes (in the interface language through translate; Chinese when it is
// null) say what the drawing's reading left out and what was not taken into the plan.
TPlanProposal ProposePlan(const TCadDrawing& drawing, const TCadImportOptions& options = {},
                          TCadTranslate translate = nullptr);

// Whether a text names a room (卧室, 主卧, 客厅, 厨房, 卫生间, 阳台, 书房, ...; BEDROOM and the like
// in English), and the name the plan takes for it (the first line, the area after it left off).
bool RoomNameOf(std::u16string_view text, std::u16string& name);
