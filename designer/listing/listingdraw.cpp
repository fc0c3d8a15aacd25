// SPDX-License-Identifier: Apache-2.0
#include "designer/listing/listingdraw.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "designer/listing/dimensionchains.h"
#include "designer/listing/drafting.h"
#include "designer/planscale.h"
#include "diagram/graphcontrol.h"

namespace {

// Turns the plan's UTF-16 texts (names, layout, area and size texts) into Qt strings for drawing
// and measuring.
QString Q(const std::u16string& s)
{
    return QString::fromStdU16String(s);
}

double LineHeight(double text)
{
    // Every text line in the picture is laid out at 1.45 times its pixel size, so a 20 px text
    // takes a 29 px line; legend rows, labels and the title all step by this.
    return text * 1.45;
}

double TitleSize(double text)
{
    // The title's type is 1.35 times the body text: with a 20 px text it is 27 px, in a line of
    // about 39 px.
    return text * 1.35;
}

// The footer holds the scale bar, the north arrow and the logo.
double FooterHeight(double text)
{
    // At a 20 px text the footer is 64 px tall; LayoutWith reserves it at the picture's bottom,
    // and PaintChrome places the bar, arrow, logo and disclaimer inside it.
    return text * 3.2;
}

// Widths of the legend's columns. They are measured by MeasureColumns both when laying out and
// when painting, so both use the same numbers. Width() adds padding on both sides and three gaps,
// even when the swatch column is zero wide.
struct TLegendColumns
{
    double Swatch = 0;
    double Name = 0;
    double Size = 0;
    double Area = 0;
    double Gap = 0;
    double Padding = 0;
    double Width() const { return Padding * 2 + Swatch + Name + Size + Area + Gap * 3; }
};

// The legend shows each room's fill beside its name when the plan is filled.
bool LegendSwatches(const TListingOptions& options)
{
    // The 3D view tints its floors its own way: a swatch of the plan's would not match them.
    if (options.View == TListingView::lv3D)
        return false;
    // Colour always fills rooms and drafting fills them unless RoomFill is rfMono; mono never
    // does, so its legend has no swatch column.
    return options.Style == TListingStyle::lsColour ||
           (options.Style == TListingStyle::lsDrafting && options.RoomFill != TRoomFill::rfMono);
}

QColor SwatchColour(const TListingOptions& options, TRoomKind kind)
{
    // The swatch shows what the floor shows: the laid-floor colour for drafting with rfFloor,
    // otherwise the room kind's colour from RoomColour.
    return options.Style == TListingStyle::lsDrafting && options.RoomFill == TRoomFill::rfFloor
               ? FloorColour(kind)
               : RoomColour(kind);
}

TLegendColumns MeasureColumns(const TListingModel& model, const TListingOptions& options, double text)
{
    // Each column is as wide as its widest entry, measured with the fonts PaintChrome draws with:
    // regular for the rows and bold for the heading.
    const QFontMetricsF fm(ListingFont(text));
    const QFontMetricsF bold(ListingFont(text, true));
    TLegendColumns c;
    c.Gap = text * 1.2;
    c.Padding = text * 0.8;
    // Zero without swatches, so Width() and the row's x step both drop the column.
    c.Swatch = LegendSwatches(options) ? text * 1.4 : 0;
    for (const auto& row : model.Rooms) {
        c.Name = std::max(c.Name, fm.horizontalAdvance(row.Name));
        c.Size = std::max(c.Size, fm.horizontalAdvance(row.Size));
        c.Area = std::max(c.Area, fm.horizontalAdvance(row.Area));
    }
    // The totals' labels are long: they span the name and size columns.
    double totals = 0;
    for (const auto& [label, value] : model.Totals) {
        totals = std::max(totals, fm.horizontalAdvance(label) + c.Gap + fm.horizontalAdvance(value));
        // The totals' values are right-aligned in the area column, so it must also fit the widest
        // of them.
        c.Area = std::max(c.Area, fm.horizontalAdvance(value));
    }
    const double heading = bold.horizontalAdvance(QStringLiteral("房间面积"));
    const double inner = c.Swatch + c.Name + c.Size + c.Area + c.Gap * 3;
    // The name column takes up any shortfall: a totals line needing 300 px against 260 px of
    // columns widens it by 40.
    if (totals > inner)
        c.Name += totals - inner;
    // If the bold heading is still wider than all the columns, the name width is set to the
    // heading's width, which then covers it on its own.
    if (heading > c.Swatch + c.Name + c.Size + c.Area + c.Gap * 3)
        c.Name = heading;
    return c;
}

double NotesHeight(const TListingModel& model, double width, double text)
{
    const QFontMetricsF fm(ListingFont(text));
    double h = 0;
    for (const QString& note : model.Notes)
        h += fm.boundingRect(QRectF(0, 0, std::max(width, text), 1e6), Qt::TextWordWrap, note).height() +
             text * 0.3;
    return h;
}

// Height of the legend without its room rows.
double LegendFixedHeight(const TListingModel& model, double width, double text, const TLegendColumns& c)
{
    // The heading takes 1.2 lines because PaintChrome moves down by that much after it. The room
    // rows and the line counting hidden rooms are added by LayoutWith.
    double h = c.Padding * 2 + LineHeight(text) * 1.2; // heading
    if (!model.Totals.empty())
        h += text * 0.6 + LineHeight(text) * double(model.Totals.size());
    if (!model.Notes.empty())
        h += text * 0.6 + NotesHeight(model, width - c.Padding * 2, text);
    return h;
}

QString DateText(const TListingOptions& options)
{
    // An invalid Date means the day of painting, so the same options may give a different date on
    // a later day.
    const QDate d = options.Date.isValid() ? options.Date : QDate::currentDate();
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The scale of a print: the plan at the resolution it is laid out at (1:100 at the chosen ppi, the
// vector formats at their print resolution); pictures for screens have a scale bar instead.
QString ScaleText(const TListingOptions& options, const TPlanMapping& mapping)
{
    const bool print = options.Format == TListingFormat::lfPdf || options.Format == TListingFormat::lfSvg;
    // Which resolution counts: a custom preset with no size drawn at a positive Dpi comes first.
    // Otherwise PDF and SVG use kListingPrintDpi. Raster pictures get 0 and so no ratio.
    const int dpi =
        options.Preset == TListingPreset::lpCustom && options.CustomSize.isEmpty() && options.Dpi > 0
            ? options.Dpi
        : print ? kListingPrintDpi
                : 0;
    // Without a resolution or a valid mapping, the text refers to the scale bar instead of giving
    // a ratio.
    if (dpi <= 0 || !mapping.Valid || mapping.ScaleX <= 0)
        return QStringLiteral("见比例尺");
    // Millimetres on paper for a metre of the flat.
    const double paper = mapping.ScaleX * 100.0 / CentimetresPerUnit * 25.4 / dpi;
    return QStringLiteral("1:%1").arg(std::lround(1000.0 / paper));
}

void DrawNorthArrow(QPainter& painter, QPointF centre, double radius, double degrees, double text)
{
    // Drawn in a frame moved to centre and turned by degrees. On a y-down device Qt turns
    // clockwise, so the tip at (0, -r) points to the plan's north; save and restore give back the
    // caller's state.
    painter.save();
    painter.setPen(QPen(Qt::black, std::max(1.0, text / 12)));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    painter.translate(centre);
    painter.rotate(degrees);
    // The needle is 0.92 of the radius, so its tip stays inside the ring.
    const double r = radius * 0.92;
    // A needle: the north half filled, the south half drawn.
    const QPolygonF northHalf({QPointF(0, -r), QPointF(r * 0.32, r * 0.25), QPointF(0, 0)});
    const QPolygonF otherHalf({QPointF(0, -r), QPointF(-r * 0.32, r * 0.25), QPointF(0, 0)});
    painter.setBrush(Qt::black);
    painter.drawPolygon(northHalf);
    painter.setBrush(Qt::white);
    painter.drawPolygon(otherHalf);
    // The letter outside the circle, beyond the tip, standing upright.
    const QPointF letterAt(0, -(radius + text * 0.75));
    // Moving to the letter's place in the turned frame, then turning back by the same angle, puts
    // the letter beyond the tip and keeps it upright.
    painter.translate(letterAt);
    painter.rotate(-degrees);
    painter.setFont(ListingFont(text, true));
    painter.drawText(QRectF(-text, -text, text * 2, text * 2), Qt::AlignCenter, QStringLiteral("北"));
    painter.restore();
}

} // namespace

QFont ListingFont(double pixelSize, bool bold)
{
    QFont f;
    // A list of families is tried in order, so a face with Chinese glyphs is found when any of
    // them is installed.
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                   QStringLiteral("Droid Sans Fallback")});
    // The size is rounded to whole pixels and kept at 1 or more, since Qt takes no pixel size
    // below 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

double MinimumTextSize()
{
    // The smallest pixel size from 11 up whose capital height reaches 11 px with the fonts found
    // here, or 40 if none below 40 does. It is worked out on the first call and kept. Every text
    // size in the picture is raised to at least this.
    static const double size = [] {
        for (int px = 11; px < 40; ++px)
            if (QFontMetricsF(ListingFont(px)).capHeight() >= 11)
                return double(px);
        return 40.0;
    }();
    return size;
}

QColor RoomColour(TRoomKind kind)
{
    // A fixed light colour for each room kind; rkOther and any value outside the switch fall to
    // the equal-channel grey at the end.
    switch (kind) {
    case TRoomKind::rkBedroom:
        return QColor(0xDC, 0xE9, 0xF8);
    case TRoomKind::rkLiving:
        return QColor(0xFB, 0xF0, 0xD2);
    case TRoomKind::rkKitchen:
        return QColor(0xE0, 0xF2, 0xD9);
    case TRoomKind::rkBathroom:
        return QColor(0xD8, 0xF0, 0xF2);
    case TRoomKind::rkBalcony:
        return QColor(0xF6, 0xE6, 0xDA);
    case TRoomKind::rkOther:
        break;
    }
    return QColor(0xEC, 0xEC, 0xEC);
}

TListingModel ListingModel(const TPlanAreas& areas, const TListingOptions& options)
{
    // Gathers the texts the chrome shows: the title, one legend row per room, the totals and the
    // notes. LayoutWith and PaintChrome read this model; nothing here measures or draws.
    TListingModel m;
    const QString layout = Q(areas.Layout);
    m.Title = options.Title.trimmed();
    // The title and the layout are joined by two spaces, and either one stands alone. When both
    // are empty the title is empty and LayoutWith gives it no line.
    if (!layout.isEmpty())
        m.Title = m.Title.isEmpty() ? layout : m.Title + QStringLiteral("  ") + layout;
    // A room's facing (朝向) follows its name, as listings write it: 主卧（朝南）.
    for (const TRoomInfo& room : areas.Rooms)
        m.Rooms.push_back({room.Facing.empty() ? Q(room.Name)
                                               : Q(room.Name) + QStringLiteral("（朝") + Q(room.Facing) +
                                                     QStringLiteral("）"),
                           room.Width > 0 && room.Depth > 0 ? Q(SizeText(room.Width, room.Depth)) : QString(),
                           Q(AreaText(room.Area)), room.Kind});
    // Totals appear only when there are rooms; without rooms the only total possible is the
    // building area.
    if (areas.HasRooms()) {
        m.Totals.emplace_back(QStringLiteral("使用面积（按墙体内侧计算）"), Q(AreaText(areas.UsableArea)));
        m.Totals.emplace_back(QStringLiteral("含内墙面积"), Q(AreaText(areas.AreaWithInnerWalls)));
    }
    const QString building = options.BuildingArea.trimmed();
    if (!building.isEmpty()) {
        bool number = false;
        // The unit is added only when the whole trimmed text parses as a number, so "89.5" becomes
        // "89.5 m²" while text with words in it stays as typed.
        building.toDouble(&number);
        m.Totals.emplace_back(QStringLiteral("建筑面积（经纪人填写）"),
                              number ? building + QStringLiteral(" m²") : building);
    }
    bool noRoomsSaid = false;
    for (const TPlanProblem& p : areas.Problems) {
        // noRoomsSaid records whether a problem already explains why no room areas appear.
        noRoomsSaid = noRoomsSaid || p.Kind == TPlanProblem::TKind::pkNoRooms ||
                      p.Kind == TPlanProblem::TKind::pkTooComplex;
        m.Notes << QStringLiteral("注意：") + Q(p.Message);
    }
    // If there are no rooms and no such problem, a general note is put first, so missing areas are
    // always explained.
    if (!areas.HasRooms() && !noRoomsSaid)
        m.Notes.prepend(QStringLiteral("注意：平面图中没有封闭的房间，不显示面积"));
    return m;
}

namespace {

TListingLayout LayoutWith(QSizeF size, const TListingModel& model, const TListingOptions& options, bool title,
                          bool legend, bool footer)
{
    // Lays out one arrangement, with the title, legend and footer each on or off. The title goes
    // at the top and the footer at the bottom. The middle goes to the plan, shared with the legend
    // when there is one.
    TListingLayout l;
    const double W = size.width(), H = size.height();
    const double shorter = std::min(W, H);
    // The text follows the shorter side. For 1024x768 that is 768 / 44, about 17.45 px, giving a
    // margin of 21 and a gap of about 14, unless MinimumTextSize is larger.
    l.Text = std::max(MinimumTextSize(), shorter / 44.0);
    l.Margin = std::round(l.Text * 1.2);
    const double gap = l.Text * 0.8;
    double top = l.Margin;
    if (title && !model.Title.isEmpty()) {
        l.Title = QRectF(l.Margin, top, W - 2 * l.Margin, LineHeight(TitleSize(l.Text)));
        top = l.Title.bottom() + gap;
    }
    const double footerHeight = footer ? FooterHeight(l.Text) : 0;
    l.Footer = QRectF(l.Margin, H - l.Margin - footerHeight, W - 2 * l.Margin, footerHeight);
    // The middle's height never goes below zero, even when the title and footer fill a tiny
    // picture.
    const QRectF middle(l.Margin, top, W - 2 * l.Margin, std::max(0.0, l.Footer.top() - gap - top));
    l.Plan = middle;
    if (!legend)
        return l;

    const TLegendColumns c = MeasureColumns(model, options, l.Text);
    // A landscape or square picture puts the legend beside the plan; a portrait picture puts it
    // below.
    l.LegendBeside = W >= H;
    const double rows = double(model.Rooms.size());
    if (l.LegendBeside) {
        // The legend is at least 14 texts wide, wide enough for its columns, and never more than
        // 42% of the picture's width.
        const double width = std::min(std::max(c.Width(), l.Text * 14), W * 0.42);
        const double fixed = LegendFixedHeight(model, width, l.Text, c);
        const double room = std::max(0.0, middle.height() - fixed);
        // As many room rows as fit in the height left after the heading, totals and notes.
        l.RoomsShown = static_cast<int>(std::min(rows, std::floor(room / LineHeight(l.Text))));
        // One row gives way to the line that counts the others.
        if (l.RoomsShown < static_cast<int>(rows) && l.RoomsShown > 0)
            --l.RoomsShown;
        const double extra = l.RoomsShown < static_cast<int>(rows) ? LineHeight(l.Text) : 0;
        const double height = std::min(middle.height(), fixed + (l.RoomsShown * LineHeight(l.Text)) + extra);
        // The legend sits top right, and the plan takes what is left on the left, less a gap.
        l.Legend = QRectF(middle.right() - width, middle.top(), width, height);
        l.Plan =
            QRectF(middle.left(), middle.top(), std::max(0.0, middle.width() - width - gap), middle.height());
    } else {
        // Below the plan the legend is centred, no wider than the middle, and its rows may use
        // only half the middle's height.
        const double width = std::min(middle.width(), std::max(c.Width(), l.Text * 14));
        const double fixed = LegendFixedHeight(model, width, l.Text, c);
        const double room = std::max(0.0, middle.height() * 0.5 - fixed);
        l.RoomsShown = static_cast<int>(std::min(rows, std::floor(room / LineHeight(l.Text))));
        if (l.RoomsShown < static_cast<int>(rows) && l.RoomsShown > 0)
            --l.RoomsShown;
        const double extra = l.RoomsShown < static_cast<int>(rows) ? LineHeight(l.Text) : 0;
        const double height = fixed + l.RoomsShown * LineHeight(l.Text) + extra;
        // The legend sits at the bottom of the middle, and the plan takes the height above it,
        // less a gap.
        l.Legend =
            QRectF(middle.left() + (middle.width() - width) / 2, middle.bottom() - height, width, height);
        l.Plan = QRectF(middle.left(), middle.top(), middle.width(),
                        std::max(0.0, middle.height() - height - gap));
    }
    return l;
}

} // namespace

namespace {

// The drafting style's chains take a band round the walls: the plan's part shrinks by it, unless
// that would leave the walls less than half of it (a tiny picture keeps its plan, without chains).
TListingLayout WithChains(TListingLayout l, QSizeF size, const TListingOptions& options)
{
    if (options.Style != TListingStyle::lsDrafting || options.View != TListingView::lvPlan)
        return l;
    // The chains' figures are 0.8 of the text size, but never below MinimumTextSize.
    l.FigureText = std::max(MinimumTextSize(), l.Text * 0.8);
    // The band is what ChainMargin asks for the chains that DraftingChains picks for the picture's
    // shorter side, at the figure size.
    const double margin =
        ChainMargin(DraftingChains(std::min(size.width(), size.height())).Chains(), l.FigureText);
    const QRectF inner = l.Plan.adjusted(margin, margin, -margin, -margin);
    // E.g. a 600x400 plan area with a 60 px band keeps a 480x280 plan (280 ≥ 200) and gets chains.
    // A 110 px band would leave 180 in height, so the plan stays whole and no chains are drawn.
    if (margin > 0 && inner.width() >= l.Plan.width() * 0.5 && inner.height() >= l.Plan.height() * 0.5) {
        l.Plan = inner;
        l.Chains = true;
    }
    return l;
}

} // namespace

TListingLayout LayoutListing(QSizeF size, const TListingModel& model, const TListingOptions& options)
{
    // The chrome is laid out first; then the chains' band is cut from the plan area it leaves.
    return WithChains(LayoutChrome(size, model, options), size, options);
}

TListingLayout LayoutChrome(QSizeF size, const TListingModel& model, const TListingOptions& options)
{
    // The plan comes first: in a picture too small for everything, the legend gives way, then the
    // title, then the footer, while the plan would get less than half of either side.
    auto enough = [&](const TListingLayout& l) {
        // Enough means the plan gets at least half of both the width and the height.
        return l.Plan.width() >= size.width() * 0.5 && l.Plan.height() >= size.height() * 0.5;
    };
    TListingLayout l = LayoutWith(size, model, options, true, options.Legend, true);
    if (enough(l))
        return l;
    if (options.Legend) {
        // Beside the plan a legend may take more; it goes only when the plan keeps a third.
        if (l.LegendBeside && l.Plan.width() >= size.width() * 0.33 && l.Plan.height() >= size.height() * 0.5)
            return l;
        l = LayoutWith(size, model, options, true, false, true);
        if (enough(l))
            return l;
    }
    l = LayoutWith(size, model, options, false, false, true);
    if (enough(l))
        return l;
    // The last try drops the footer too and is returned even if the plan still gets less than
    // half.
    return LayoutWith(size, model, options, false, false, false);
}

void PaintRoomFills(QPainter& painter, const TPlanAreas& areas, const TPlanMapping& mapping,
                    QPainter::CompositionMode mode)
{
    // The caller's composition mode decides how the fills combine with what is already painted.
    if (!mapping.Valid)
        return;
    painter.save();
    painter.setCompositionMode(mode);
    painter.setPen(Qt::NoPen);
    for (const TRoomInfo& room : areas.Rooms) {
        QPainterPath path;
        // Holes are added to the same path with odd-even filling, so they stay unfilled.
        path.setFillRule(Qt::OddEvenFill);
        auto addRing = [&](const TPlanRing& ring) {
            // A ring of fewer than three points encloses nothing and is skipped.
            if (ring.size() < 3)
                return;
            QPolygonF polygon;
            for (const TPlanPointF& p : ring)
                polygon << mapping.Map(p);
            path.addPolygon(polygon);
            path.closeSubpath();
        };
        addRing(room.Outline.Outer);
        for (const TPlanRing& hole : room.Outline.Holes)
            addRing(hole);
        // With no pen, only the inside of each outline is painted, with no edge line.
        painter.fillPath(path, RoomColour(room.Kind));
    }
    painter.restore();
}

void PaintRoomLabels(QPainter& painter, TGraphControl& graph, const TPlanAreas& areas,
                     const TPlanMapping& mapping, const TListingLayout& layout, bool withAreas)
{
    if (!mapping.Valid)
        return;
    painter.save();
    // Labels are 0.85 of the body text, but never below MinimumTextSize.
    const double text = std::max(MinimumTextSize(), layout.Text * 0.85);
    const QFont nameFont = ListingFont(text, true);
    const QFont areaFont = ListingFont(text);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    for (const TRoomInfo& room : areas.Rooms) {
        QRectF inside;
        for (const TPlanPointF& p : room.Outline.Outer)
            inside |= QRectF(mapping.Map(p), QSizeF(0.001, 0.001));
        // The name where the plan has it, the area under it.
        QPointF centre = mapping.Map(room.LabelAt) - QPointF(0, LineHeight(text) / 2);
        // When the graph still holds the room's name object, the centre of its box is used
        // instead.
        if (const TGraphObject* box = graph.FindObjectByID(room.NameID)) {
            const TRect r = box->BoundsRect();
            centre = mapping.Map({(r.Left + r.Right) / 2.0, (r.Top + r.Bottom) / 2.0});
        }
        const QString name = Q(room.Name);
        const QString area = withAreas && room.Area > 0 ? Q(AreaText(room.Area)) : QString();
        // The area only where it fits inside the room: a small picture of a large plan leaves it to
        // the legend. The name always shows.
        const bool withArea = !area.isEmpty() &&
                              QFontMetricsF(areaFont).horizontalAdvance(area) <= inside.width() * 0.9 &&
                              LineHeight(text) * 2.5 <= inside.height();
        // With the area, the name sits just above the centre and the area just below it; a lone
        // name is centred on it.
        const double top = centre.y() - (withArea ? LineHeight(text) : LineHeight(text) / 2);
        painter.setFont(nameFont);
        // Each text is centred in a box 16 label texts wide around the centre.
        painter.drawText(QRectF(centre.x() - text * 8, top, text * 16, LineHeight(text)),
                         Qt::AlignHCenter | Qt::AlignVCenter, name);
        if (withArea) {
            painter.setFont(areaFont);
            painter.drawText(
                QRectF(centre.x() - text * 8, top + LineHeight(text), text * 16, LineHeight(text)),
                Qt::AlignHCenter | Qt::AlignVCenter, area);
        }
    }
    painter.restore();
}

double ScaleBarMetres(double pixelsPerMetre, double maxPixels)
{
    // Tries 1, 2 and 5 times each power of ten, from 1 cm up, and keeps the longest whose bar fits
    // in maxPixels. E.g. at 50 px per metre with 200 px, 2 m takes 100 px and 5 m takes 250 px, so
    // the answer is 2 m. When not even 1 cm fits, 1 cm is answered.
    double best = 0;
    double smallest = 0;
    for (double decade = 0.01; decade <= 10000; decade *= 10) {
        for (double step : {1.0, 2.0, 5.0}) {
            // Rounding to whole centimetres removes the drift that repeated multiplying by 10
            // leaves.
            const double metres = std::round(step * decade * 100) / 100;
            if (smallest == 0)
                smallest = metres;
            if (metres * pixelsPerMetre <= maxPixels)
                best = metres;
        }
    }
    return best > 0 ? best : smallest;
}

void PaintScaleBar(QPainter& painter, QPointF origin, double metres, double pixelsPerMetre, double textSize)
{
    painter.save();
    // Cells alternate black and white from origin. "0" goes under the left end and the length
    // under the right end.
    const double length = metres * pixelsPerMetre;
    const double height = std::max(3.0, textSize * 0.4);
    // A bar of 5 is cut in fifths, one of 1 or 2 in quarters.
    const double lead = metres / std::pow(10.0, std::floor(std::log10(metres)));
    const int parts = std::lround(lead) == 5 ? 5 : 4;
    painter.setPen(QPen(Qt::black, std::max(1.0, textSize / 14)));
    for (int i = 0; i < parts; ++i) {
        painter.setBrush(i % 2 == 0 ? Qt::black : Qt::white);
        painter.drawRect(QRectF(origin.x() + length * i / parts, origin.y(), length / parts, height));
    }
    painter.setFont(ListingFont(textSize));
    const QFontMetricsF fm(painter.font());
    // C locale, so the decimal point is a dot; up to four significant digits, so 0.5 prints as
    // "0.5 m".
    const QString end = QLocale::c().toString(metres, 'g', 4) + QStringLiteral(" m");
    const double y = origin.y() + height + textSize * 0.2;
    painter.drawText(QRectF(origin.x() - textSize, y, textSize * 2, LineHeight(textSize)),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("0"));
    // The end label's box is its text width plus one text, centred on the bar's right end.
    const double w = fm.horizontalAdvance(end) + textSize;
    painter.drawText(QRectF(origin.x() + length - w / 2, y, w, LineHeight(textSize)),
                     Qt::AlignHCenter | Qt::AlignTop, end);
    painter.restore();
}

void PaintChrome(QPainter& painter, const QRectF& page, const TListingLayout& layout,
                 const TListingModel& model, const TPlanAreas& areas, const TListingOptions& options,
                 const TPlanMapping& mapping, const QImage& logo)
{
    // Each part is drawn only where the layout gave it a rectangle, so parts LayoutChrome dropped
    // leave nothing. The painter state is restored on both ways out.
    painter.save();
    const double text = layout.Text;
    const QColor ink(0x20, 0x20, 0x20);
    // Swatches and red notes go together: both appear only when LegendSwatches holds.
    const bool colour = LegendSwatches(options);

    // The title: the address and the layout, made smaller before it is cut.
    if (!model.Title.isEmpty() && !layout.Title.isEmpty()) {
        double size = TitleSize(text);
        // Shrinks the title 1 px at a time toward the body size, and cuts whatever is still too
        // wide with an ellipsis. At a 20 px text it tries 27, 26, ... down to 20.
        while (size > text &&
               QFontMetricsF(ListingFont(size, true)).horizontalAdvance(model.Title) > layout.Title.width())
            size -= 1;
        painter.setFont(ListingFont(size, true));
        painter.setPen(ink);
        const QString shown =
            QFontMetricsF(painter.font()).elidedText(model.Title, Qt::ElideRight, layout.Title.width());
        painter.drawText(layout.Title, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

    // The legend.
    if (options.Legend && !layout.Legend.isEmpty()) {
        const QRectF box = layout.Legend;
        painter.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), std::max(1.0, text / 16)));
        painter.setBrush(QColor(0xFA, 0xFA, 0xFA));
        painter.drawRect(box);
        // Measured again with the same model, options and text, so the columns match what
        // LayoutWith sized.
        const TLegendColumns c = MeasureColumns(model, options, text);
        const double line = LineHeight(text);
        const double left = box.left() + c.Padding, right = box.right() - c.Padding;
        double y = box.top() + c.Padding;
        painter.setPen(ink);
        painter.setFont(ListingFont(text, true));
        painter.drawText(QRectF(left, y, right - left, line), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("房间面积"));
        y += line * 1.2;
        painter.setFont(ListingFont(text));
        // Capped by the model's room count, in case the layout came from another model.
        const int shown = std::min<int>(layout.RoomsShown, static_cast<int>(model.Rooms.size()));
        for (int i = 0; i < shown; ++i) {
            const auto& row = model.Rooms[static_cast<size_t>(i)];
            double x = left;
            if (colour) {
                painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
                painter.setBrush(SwatchColour(options, row.Kind));
                // The swatch is one text wide inside a column of 1.4 texts, leaving a small space
                // before the name.
                painter.drawRect(QRectF(x, y + line * 0.2, text * 1.0, line * 0.6));
                x += c.Swatch;
            }
            painter.setPen(ink);
            // Three texts share one line box: the name from the left, the area flush right, and
            // the size right-aligned to stop one gap before the area column.
            painter.drawText(QRectF(x, y, right - x, line), Qt::AlignLeft | Qt::AlignVCenter, row.Name);
            painter.drawText(QRectF(left, y, right - left - c.Area - c.Gap, line),
                             Qt::AlignRight | Qt::AlignVCenter, row.Size);
            painter.drawText(QRectF(left, y, right - left, line), Qt::AlignRight | Qt::AlignVCenter,
                             row.Area);
            y += line;
        }
        // This is the extra line LayoutWith kept for rooms it could not show.
        if (shown < static_cast<int>(model.Rooms.size())) {
            painter.drawText(
                QRectF(left, y, right - left, line), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("另有 %1 个房间，见平面图").arg(model.Rooms.size() - size_t(shown)));
            y += line;
        }
        if (!model.Totals.empty()) {
            // A thin rule with 0.3 text above and below, matching the 0.6 text LegendFixedHeight
            // allows.
            y += text * 0.3;
            painter.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), std::max(1.0, text / 16)));
            painter.drawLine(QPointF(left, y), QPointF(right, y));
            y += text * 0.3;
            painter.setPen(ink);
            for (const auto& [label, value] : model.Totals) {
                painter.setFont(ListingFont(text));
                painter.drawText(QRectF(left, y, right - left, line), Qt::AlignLeft | Qt::AlignVCenter,
                                 label);
                painter.setFont(ListingFont(text, true));
                painter.drawText(QRectF(left, y, right - left, line), Qt::AlignRight | Qt::AlignVCenter,
                                 value);
                y += line;
            }
        }
        if (!model.Notes.empty()) {
            y += text * 0.6;
            painter.setFont(ListingFont(text));
            // Notes are measured with the same word wrap as NotesHeight, so they fill the height
            // the layout kept for them.
            painter.setPen(colour ? QColor(0xB0, 0x20, 0x20) : ink);
            const QFontMetricsF fm(painter.font());
            for (const QString& note : model.Notes) {
                const QRectF r = fm.boundingRect(QRectF(left, y, right - left, 1e6), Qt::TextWordWrap, note);
                painter.drawText(QRectF(left, y, right - left, r.height()), Qt::TextWordWrap | Qt::AlignLeft,
                                 note);
                y += r.height() + text * 0.3;
            }
        }
    }

    // The footer: scale bar and north arrow on the left, the logo on the right, the disclaimer
    // between them.
    const QRectF footer = layout.Footer;
    // Without a footer nothing more is drawn; the restore here matches the save at the top.
    if (footer.height() <= 0) {
        painter.restore();
        return;
    }
    // x moves right as the scale bar and the arrow are placed, and right moves left as the title
    // block and the logo are placed; the disclaimer gets what lies between.
    double x = footer.left();
    if (options.ScaleBar && mapping.Valid) {
        // Pixels per metre are worked out as in ScaleText.
        const double perMetre = mapping.ScaleX * 100.0 / CentimetresPerUnit;
        // The bar may use 30% of the footer or 14 texts, whichever is less.
        const double metres = ScaleBarMetres(perMetre, std::min(footer.width() * 0.3, text * 14));
        const double length = metres * perMetre;
        PaintScaleBar(painter, QPointF(x + text * 0.5, footer.top() + footer.height() * 0.3), metres,
                      perMetre, text);
        // x moves by the bar's real length plus space for its end label.
        x += length + text * 2.5;
    }
    // There is no arrow unless the plan has a compass rose, whatever NorthArrow says.
    if (options.NorthArrow && areas.NorthDegrees) {
        const double radius = text * 0.8;
        const QPointF centre(x + radius + text * 0.3, footer.bottom() - radius - text * 0.2);
        if (options.Style == TListingStyle::lsDrafting)
            PaintDraftingNorthArrow(painter, centre, radius, *areas.NorthDegrees, text);
        else
            DrawNorthArrow(painter, centre, radius, *areas.NorthDegrees, text);
        x += radius * 2 + text * 1.6;
    }
    double right = footer.right();
    if (options.TitleBlock) {
        // The title block takes the footer's right part, as wide as its texts ask within a bit over
        // half of it; the logo, if any, stands in front of it.
        TTitleBlockText t;
        // A blank title is replaced by a generic heading, so the block never has an empty title.
        t.Title = options.Title.trimmed().isEmpty() ? QStringLiteral("户型图") : options.Title.trimmed();
        t.Layout = Q(areas.Layout);
        if (areas.HasRooms())
            t.Area = Q(AreaText(areas.UsableArea));
        t.Scale = ScaleText(options, mapping);
        t.Date = DateText(options);
        const double width = std::min(TitleBlockWidth(t, text), footer.width() * 0.6);
        const QRectF block(footer.right() - width, footer.top(), width, footer.height());
        PaintTitleBlock(painter, page, block, t, text);
        right = block.left() - text;
    }
    // The logo is drawn only while space remains. It is scaled to fit a quarter of the footer's
    // width and its full height, keeping its shape.
    if (!logo.isNull() && right > footer.left()) {
        QSizeF s =
            QSizeF(logo.size()).scaled(QSizeF(footer.width() * 0.25, footer.height()), Qt::KeepAspectRatio);
        const QRectF target(right - s.width(), footer.top() + (footer.height() - s.height()) / 2, s.width(),
                            s.height());
        painter.drawImage(target, logo);
        right = target.left() - text;
    }
    // The disclaimer is followed by two spaces and the date; a blank disclaimer leaves the date
    // alone, so the date is always written.
    const QString disclaimer =
        (options.Disclaimer.trimmed().isEmpty() ? QString()
                                                : options.Disclaimer.trimmed() + QStringLiteral("  ")) +
        DateText(options);
    painter.setFont(ListingFont(text));
    painter.setPen(QColor(0x50, 0x50, 0x50));
    // Right-aligned and wrapped in the space between the left and right items, and left out when
    // no space remains.
    if (right > x)
        painter.drawText(QRectF(x, footer.top(), right - x, footer.height()),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap, disclaimer);
    painter.restore();
}
