// SPDX-License-Identifier: Apache-2.0
#include "designer/listing/scaleprint.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

#include "designer/listing/listing.h"
#include "designer/listing/listingdraw.h"
#include "designer/plan/underlayrole.h"
#include "designer/planscale.h"
#include "diagram/graphcontrol.h"
#include "platform/qt/qtcanvas.h"

namespace {

// The plan's frame as the recorded picture has it: the objects' bounds and the picture margin.
struct TFrame
{
    bool Empty = true;
    double Left = 0, Top = 0, Width = 0, Height = 0; // plan units
};

// Widens the bounds of all objects by the picture margin on every side and leaves Empty true when
// there are no objects or the bounds come back inverted, so callers print nothing in that case.
TFrame FrameOf(TGraphControl& graph)
{
    TFrame f;
    TRect b;
    graph.BoundsOfObjects(graph.Objects(), b);
    if (graph.Objects().Count() == 0 || b.Right < b.Left || b.Bottom < b.Top)
        return f;
    const int m = graph.PictureMargin();
    f.Empty = false;
    f.Left = double(b.Left) - m;
    f.Top = double(b.Top) - m;
    // The difference is taken in 64 bits so that wide bounds cannot overflow int, and the +1
    // counts both edge units: Left 0, Right 9 and margin 5 give 10 + 10 = 20.
    f.Width = double(int64_t{b.Right} - b.Left + 1) + 2.0 * m;
    f.Height = double(int64_t{b.Bottom} - b.Top + 1) + 2.0 * m;
    return f;
}

// Millimetres on paper per plan unit at 1:denominator.
double MmPerUnit(int denominator)
{
    // A denominator of zero or below is taken as 1, so this never divides by zero.
    return CentimetresPerUnit * 10.0 / std::max(1, denominator);
}

// The pages needed across (Columns) and down (Rows) to cover the frame.
struct TGrid
{
    int Columns = 0, Rows = 0;
};

TGrid GridFor(const TFrame& f, QSizeF paperMm, double mmPerUnit)
{
    // Each page's drawing area is the paper less the white edge on both sides, and its height also
    // loses the caption band below.
    const double areaW = paperMm.width() - 2 * kScalePrintEdgeMm;
    const double areaH = paperMm.height() - 2 * kScalePrintEdgeMm - kScalePrintCaptionMm;
    // A hair's breadth of rounding does not start a page of its own.
    return {std::max(1, static_cast<int>(std::ceil(f.Width * mmPerUnit / areaW - 1e-6))),
            std::max(1, static_cast<int>(std::ceil(f.Height * mmPerUnit / areaH - 1e-6)))};
}

} // namespace

// Works out the page grid for both orientations on the chosen paper and keeps landscape only when
// it needs strictly fewer pages. An empty plan gives the default-constructed result.
TScalePrintPages PlanScalePrint(TGraphControl& graph, const TScalePrintOptions& options)
{
    TScalePrintPages pages;
    const TFrame frame = FrameOf(graph);
    if (frame.Empty)
        return pages;
    const QSizeF portrait = QPageSize(options.Paper).size(QPageSize::Millimeter);
    const double k = MmPerUnit(options.Denominator);
    const TGrid p = GridFor(frame, portrait, k);
    const TGrid l = GridFor(frame, portrait.transposed(), k);
    // On a tie, for example portrait 2 × 3 against landscape 3 × 2, the plan stays portrait.
    const bool landscape = l.Columns * l.Rows < p.Columns * p.Rows;
    pages.Orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    pages.Columns = landscape ? l.Columns : p.Columns;
    pages.Rows = landscape ? l.Rows : p.Rows;
    return pages;
}

// Opens the painter before checking for an empty plan, so an empty plan still starts the print job
// and returns 0. It throws EListingError when the painter cannot start, and otherwise returns the
// number of pages printed.
int PrintToScale(TGraphControl& graph, QPrinter& printer, const TScalePrintOptions& options)
{
    const TUnderlayAside aside(graph);
    const TScalePrintPages pages = PlanScalePrint(graph, options);
    const TFrame frame = FrameOf(graph);
    printer.setPageSize(QPageSize(options.Paper));
    printer.setPageOrientation(pages.Orientation);
    // Full-page mode puts device coordinates at the paper's corner, so the white edge comes only
    // from the rectangles drawn below.
    printer.setFullPage(true);
    QPainter painter(&printer);
    if (!painter.isActive())
        throw EListingError("The printer could not start the page");
    if (frame.Empty)
        return 0;

    const double dpi = printer.resolution();
    const double px = dpi / 25.4; // device pixels per millimetre
    // The size is read after the orientation is set, so width and height already follow the chosen
    // orientation.
    const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    const double k = MmPerUnit(options.Denominator);
    const QRectF area(kScalePrintEdgeMm * px, kScalePrintEdgeMm * px,
                      (paper.width() - 2 * kScalePrintEdgeMm) * px,
                      (paper.height() - 2 * kScalePrintEdgeMm - kScalePrintCaptionMm) * px);
    const QSize device(static_cast<int>(std::ceil(paper.width() * px)),
                       static_cast<int>(std::ceil(paper.height() * px)));
    const double unit = k * px; // device pixels per plan unit
    // The plan is recorded once and drawn again on every page.
    const std::unique_ptr<TMetafile> picture = graph.GetAsMetafile(graph.Objects());
    const double text = 3.0 * px; // 3 mm: about 8.5 pt

    for (int row = 0; row < pages.Rows; ++row) {
        for (int column = 0; column < pages.Columns; ++column) {
            if (row > 0 || column > 0)
                printer.newPage();
            // The whole plan, placed so that this page's part falls into the frame; the paper and the
            // white edge cut the rest.
            const double left = area.left() - column * area.width();
            const double top = area.top() - row * area.height();
            {
                TQtCanvas canvas(painter, device);
                canvas.StretchDraw(TRect(static_cast<int>(std::lround(left)),
                                         static_cast<int>(std::lround(top)),
                                         static_cast<int>(std::lround(left + frame.Width * unit)),
                                         static_cast<int>(std::lround(top + frame.Height * unit))),
                                   *picture);
            }
            // The save and restore pair keeps this page's pen, brush, font and hints from carrying
            // over to the next page's canvas.
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            // These white bands are painted over the plan on all four sides of the area, which
            // hides the parts that belong to other pages.
            painter.drawRect(QRectF(0, 0, device.width(), area.top()));
            painter.drawRect(QRectF(0, area.bottom(), device.width(), device.height() - area.bottom()));
            painter.drawRect(QRectF(0, 0, area.left(), device.height()));
            painter.drawRect(QRectF(area.right(), 0, device.width() - area.right(), device.height()));
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 0.2 * px));
            painter.drawRect(area);

            // At 1:100 a metre is 1000 / 100 = 10 mm of paper, times px device pixels.
            const double perMetre = 1000.0 / options.Denominator * px;
            // The scale bar may be at most 60 mm long.
            const double metres = ScaleBarMetres(perMetre, 60 * px);
            PaintScaleBar(painter, QPointF(area.left() + text, area.bottom() + 2 * px), metres, perMetre,
                          text);
            painter.setFont(ListingFont(text));
            painter.setPen(Qt::black);
            // The page number counts along the rows. With 3 columns, row 1 and column 0 give page
            // 4.
            const QString caption = QStringLiteral("比例 1:%1    第 %2 / %3 页（第 %4 行，第 %5 列）")
                                        .arg(options.Denominator)
                                        .arg(row * pages.Columns + column + 1)
                                        .arg(pages.Count())
                                        .arg(row + 1)
                                        .arg(column + 1);
            const QRectF band(area.left(), area.bottom() + 1.5 * px, area.width(), kScalePrintCaptionMm * px);
            painter.drawText(band, Qt::AlignRight | Qt::AlignTop, caption);
            // The title is centred in the same band as the right-aligned caption.
            if (!options.Title.isEmpty())
                painter.drawText(band, Qt::AlignHCenter | Qt::AlignTop, options.Title);
            painter.restore();
        }
    }
    return pages.Count();
}
