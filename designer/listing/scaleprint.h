// SPDX-License-Identifier: Apache-2.0
// Printing to scale: the plan at 1:50 or 1:100 on A4 or A3, so that a ruler on the paper measures the
// flat. A plan larger than the sheet is split over pages, each with a frame, the scale, its place in
// the grid of pages and a scale bar; sheets laid side by side along their frames give the whole plan.
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QString>

class QPrinter;
class TGraphControl;

struct TScalePrintOptions
{
    int Denominator = 100; // 1:Denominator; 50 and 100 are offered
    QPageSize::PageSizeId Paper = QPageSize::A4;
    QString Title; // printed under each page's frame
};

// How the plan falls on the sheets: the orientation with fewer pages (portrait when equal), and the
// grid of pages.
struct TScalePrintPages
{
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    int Columns = 0;
    int Rows = 0;
    int Count() const { return Columns * Rows; }
};

// The white edge of a sheet and the band under the frame for the page's caption and scale bar, in
// millimetres.
inline constexpr double kScalePrintEdgeMm = 10;
inline constexpr double kScalePrintCaptionMm = 12;

// The pages the plan (its objects and the picture margin) takes; none for an empty plan.
TScalePrintPages PlanScalePrint(TGraphControl& graph, const TScalePrintOptions& options);

// Sets the printer's paper, orientation and full-page mode and prints every page; answers the
// number of pages. Raises EListingError when the printer cannot start.
int PrintToScale(TGraphControl& graph, QPrinter& printer, const TScalePrintOptions& options);
