// SPDX-License-Identifier: Apache-2.0
// Writing the plan as a DXF drawing that CAD programs open: AC1015 (2000) by default, AC1009 (R12)
// for old readers; in millimetres ($INSUNITS 4), y pointing up. Layers WALL (each wall as its two
// faces, cut where doors and windows sit, and a solid hatch of its body), DOOR and WINDOW (blocks
// inserted in the walls: a door's leaf and swing, a window's four lines), TEXT (the room names and
// other text boxes), AREA (each room's area under its name), FURNITURE (each picture's outline) and
// DIMENSION (each room's 开间 and 进深). Texts are written in the GBK code page ($DWGCODEPAGE
// ANSI_936, as Chinese drawings are), with \U+XXXX for the few characters GBK lacks.
#pragma once

#include <filesystem>
#include <string>

#include "designer/cad/cadmessage.h"

class TGraphControl;
class TOpeningLibrary;

struct TDxfWriteOptions
{
    bool R12 = false;
};

// The drawing as DXF text. The graph is only read.
std::string PlanToDxf(const TGraphControl& graph, const TOpeningLibrary& library,
                      const TDxfWriteOptions& options = {});

// Writes it to the file (through a temporary file renamed into place, so a failed write leaves what
// was there); an empty message when written.
TCadMessage SavePlanDxf(const TGraphControl& graph, const TOpeningLibrary& library,
                        const std::filesystem::path& path, const TDxfWriteOptions& options = {});
