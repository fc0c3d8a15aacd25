// SPDX-License-Identifier: Apache-2.0
// The JSON view of a loaded graph that `fpdtool dump` prints.
#pragma once

#include <string>

class TGraphControl;

// {"objects":[...]}: one entry per object in list order, with the properties a document stores.
// Colours are their 32-bit numbers, enumerations and set members their names.
std::string DumpGraphJson(const TGraphControl& graph);
