// SPDX-License-Identifier: Apache-2.0
// Walls, doors and windows found in a picture of a plan: a scan, a rectified photo or a rendered PDF
// page whose scale is known. Walls may be drawn filled, as two parallel lines with white between or
// hatched; doors are the gaps in walls that a swing arc marks, windows the gaps that three or four
// thin lines span. Text, furniture, dimension chains and other thin lines are not walls.
#pragma once

#include <QImage>

#include <functional>
#include <vector>

#include "designer/plan/proposal.h"

struct TDetectOptions
{
    // Pen widths (plan units) already in use in the plan: a wall whose measured thickness is within
    // one unit (2 cm) of one of them takes that width; others are rounded to whole units.
    std::vector<double> PenWidths;
    // Room names and dimension figures read with Tesseract as well; off, since reading costs time.
    bool ReadTexts = false;
    // Thinnest and thickest wall looked for, in metres: thinner strokes are lines, and two lines
    // further apart than the thickest wall are two things, not one wall.
    double MinWallMetres = 0.06;
    double MaxWallMetres = 0.50;
    // The widest gap in a wall that a door or window may fill, in metres.
    double MaxOpeningMetres = 3.0;
};

// Looks for the walls, doors and windows of the plan in the picture, drawn at pixelsPerMetre pixels
// per metre of the flat (1:100 at 200 dpi is 78.74). The answer is in plan units (1 unit = 2 cm), the
// picture's pixel (0, 0) at plan (0, 0), x to the right and y down; walls meeting at a corner or a T
// share the end point on the other wall's centre line, so rooms close. Doors are swinging doors with
// their side and hinge as drawn; a gap in a wall with neither an arc nor window lines is left a gap.
// A picture without walls answers no walls and the note "未找到墙体". progress, when given, is
// called now and then with the percentage done; when it answers false the search stops and the
// answer is an empty proposal without notes. Large pictures are searched on a copy scaled down to
// about 1 cm a pixel, which is all 5 cm accuracy needs. May run on any thread.
TPlanProposal DetectWalls(const QImage& picture, double pixelsPerMetre, const TDetectOptions& options = {},
                          const std::function<bool(int percent)>& progress = {});
