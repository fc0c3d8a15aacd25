// SPDX-License-Identifier: Apache-2.0
// The "尺寸" view option: the length of every wall segment written along it, outside the wall. Drawn
// over the plan after the objects (on screen, in prints and in exported pictures alike) and never
// stored in the document.
#pragma once

class TCanvas;
class TGraphControl;

// The text is 12 device pixels high whatever the canvas's mapping (the zoom on screen), so the
// lengths stay readable at any zoom.
void DrawWallLengths(TGraphControl& graph, TCanvas& canvas);
