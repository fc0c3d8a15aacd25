// SPDX-License-Identifier: Apache-2.0
// The JSON view of a plan's rooms and areas that `fpdtool areas` prints.
#pragma once

#include <string>

struct TPlanAreas;

// {"rooms":[...],"usableArea":...,...,"problems":[...]}: each room with its name, kind, area (m²),
// width and depth (m), facing and outline (plan units); the totals, the layout summary, where north
// points (null without a compass rose) and what does not add up. Areas and lengths are rounded to
// hundredths as the plan shows them.
std::string AreasJson(const TPlanAreas& areas);

// What the tool says when the measure gave up on the plan (pkTooComplex): one line for stderr, the
// command then exits with 1. Empty when the plan was measured.
std::string TooComplexText(const TPlanAreas& areas);
