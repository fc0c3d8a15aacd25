// SPDX-License-Identifier: Apache-2.0
// The parts of the listing picture around the plan: what the legend says, where everything goes for
// a picture size, and the drawing of the title, legend, scale bar, north arrow, disclaimer and logo.
// Sizes follow the picture: the body text is a fixed share of its shorter side, never with capitals
// under 11 pixels, so a picture stays readable at whatever size it is made.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <utility>
#include <vector>

#include "designer/listing/listing.h"
#include "designer/rooms.h"

class TGraphControl;

struct TListingModel
{
    QString Title;
    struct TRow
    {
        QString Name;
        QString Size;
        QString Area;
        TRoomKind Kind;
    };
    std::vector<TRow> Rooms;
    std::vector<std::pair<QString, QString>> Totals;
    QStringList Notes; // what the consistency check found, and why there are no areas
};

struct TListingLayout
{
    double Text = 16;   // pixel size of the body text
    double Margin = 16; // white around everything
    bool LegendBeside = true;
    QRectF Title;
    QRectF Plan;
    QRectF Legend;
    QRectF Footer;
    int RoomsShown = 0; // legend rows that fit; the rest are counted in a line of their own
    // The drafting style: Plan is the walls' part, the dimension chains stand round it; false when
    // the picture has no room for them.
    bool Chains = false;
    double FigureText = 0; // pixel size of the dimension figures
};

// Plan units to device pixels.
struct TPlanMapping
{
    bool Valid = false;
    double ScaleX = 1;
    double ScaleY = 1;
    QPointF Origin;
    QPointF Map(const TPlanPointF& p) const { return {Origin.x() + p.X * ScaleX, Origin.y() + p.Y * ScaleY}; }
};

TListingModel ListingModel(const TPlanAreas& areas, const TListingOptions& options);
TListingLayout LayoutListing(QSizeF size, const TListingModel& model, const TListingOptions& options);
// The same before the drafting style's dimension chains take their band round the plan.
TListingLayout LayoutChrome(QSizeF size, const TListingModel& model, const TListingOptions& options);

// The font of the picture's texts at a pixel size.
QFont ListingFont(double pixelSize, bool bold = false);
// The smallest pixel size whose capitals are 11 pixels high.
double MinimumTextSize();
// The light colour of a room kind in the colour style.
QColor RoomColour(TRoomKind kind);

void PaintRoomFills(QPainter& painter, const TPlanAreas& areas, const TPlanMapping& mapping,
                    QPainter::CompositionMode mode);
// Each room's name at a readable size where the plan has it (the plan's own text box is left out of
// the picture), and its area under it.
void PaintRoomLabels(QPainter& painter, TGraphControl& graph, const TPlanAreas& areas,
                     const TPlanMapping& mapping, const TListingLayout& layout, bool withAreas = true);
// Title, legend and footer (scale bar, north arrow, disclaimer with the date, logo).
void PaintChrome(QPainter& painter, const QRectF& page, const TListingLayout& layout,
                 const TListingModel& model, const TPlanAreas& areas, const TListingOptions& options,
                 const TPlanMapping& mapping, const QImage& logo);

// The scale bar's length in metres for a bar of at most maxPixels at pixelsPerMetre: 1, 2 or 5 times
// a power of ten, the longest that fits (the shortest of them when none does).
double ScaleBarMetres(double pixelsPerMetre, double maxPixels);
// Draws a scale bar of that many metres with its left end at origin (the top of the bar).
void PaintScaleBar(QPainter& painter, QPointF origin, double metres, double pixelsPerMetre, double textSize);
