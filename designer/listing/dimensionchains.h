// SPDX-License-Identifier: Apache-2.0
// Dimension chains round a drafting plan (尺寸线), on all four sides, in millimetres: nearest to the
// walls the chain of wall segments between corners, partitions and openings; then the chain of the
// rooms along that side (开间 on the top and bottom, 进深 on the left and right), from wall axis to
// wall axis; outermost the overall length. Every chain of a side runs between the same two outer
// axes, and lengths are differences of positions rounded once to the millimetre, so each chain adds
// up to the overall length exactly.
//
// The layout is data (figures and their boxes) before it is pixels: figures are placed in order of
// priority (the overall length, then the rooms, then the segments; the longer first), centred when
// they fit, else shifted beside their stretch, else left out; never over one another.
#pragma once

#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QString>

#include <vector>

#include "designer/listing/drafting.h"

enum class TChainSide { csTop, csBottom, csLeft, csRight };
// In the order outwards from the walls.
enum class TChainKind { ckSegments, ckRooms, ckOverall };

struct TDimensionChain
{
    TChainSide Side = TChainSide::csTop;
    TChainKind Kind = TChainKind::ckOverall;
    // Positions along the side (x for top and bottom, y for left and right), in plan units, rising.
    std::vector<double> Ticks;
    // The length of stretch i (between Ticks[i] and Ticks[i + 1]) in millimetres.
    int Millimetres(size_t i) const;
    int Total() const; // the whole chain in millimetres
};

// The chains of the plan: per side the segments, the rooms along it and the overall length; a chain
// that would say no more than the one outside it is left out.
std::vector<TDimensionChain> DimensionChains(const TDraftingPlan& plan, const TPlanAreas& areas);

struct TDimensionFigure
{
    size_t Chain = 0;    // index into the chains
    size_t Stretch = 0;  // the stretch of the chain it gives
    int Millimetres = 0; // what it says
    QString Text;
    QRectF Box;          // where it is written, in device pixels (turned figures: the box they cover)
    bool Turned = false; // written along a vertical chain, reading upwards
    bool Shown = false;  // false: no room for it without covering another
};

struct TDimensionLine
{
    size_t Chain = 0;
    QLineF Line;                    // the dimension line
    std::vector<QLineF> Extensions; // one a tick
    std::vector<QPointF> Ticks;     // where the 45-degree ticks go
};

struct TDimensionLayout
{
    std::vector<TDimensionChain> Chains;
    std::vector<TDimensionLine> Lines;
    std::vector<TDimensionFigure> Figures;
    double TextSize = 0; // pixel size of the figures
    double Tick = 0;     // half length of a tick
};

// The room chains take beside the plan: the first line's distance from the walls' extent and the
// distance from one chain to the next, for figures of textSize.
double ChainOffset(double textSize);
double ChainSpacing(double textSize);
// How far beyond the plan's drawing the chains reach on each side.
double ChainMargin(int chains, double textSize);

// Lays the chains out round the plan drawn with mapping: the plan's outer extent (device pixels) is
// bodies; figures stay inside page.
TDimensionLayout LayoutDimensions(const std::vector<TDimensionChain>& chains, const TPlanMapping& mapping,
                                  const QRectF& bodies, double textSize, const QRectF& page);

void PaintDimensions(QPainter& painter, const TDimensionLayout& layout, double stroke);

// The chains of the listing picture the options make at size, laid out as PaintListing draws them
// (none for a style or view without them).
TDimensionLayout ListingDimensions(TGraphControl& graph, const TPlanAreas& areas,
                                   const TListingOptions& options, QSize size);
