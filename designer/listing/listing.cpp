// SPDX-License-Identifier: Apache-2.0
#include "designer/listing/listing.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QImageWriter>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "designer/listing/dimensionchains.h"
#include "designer/listing/drafting.h"
#include "designer/listing/listingdraw.h"
#include "designer/listing/view3d.h"
#include "designer/palette.h"
#include "designer/plan/underlayrole.h"
#include "designer/planelements.h"
#include "designer/planscale.h"
#include "diagram/graphcontrol.h"
#include "platform/qt/qtcanvas.h"

namespace {

// Converts a path to a QString through its narrow string form; the logo, the saved files and the
// format check all take their names through here.
QString PathQ(const std::filesystem::path& p)
{
    return QString::fromStdString(p.string());
}

// --- What of the plan shows -------------------------------------------------------------------------

bool IsPicture(const TGraphObject* o)
{
    // Pictures are the plan's image nodes; the compass and the furniture are both told apart among
    // them by their hint alone.
    return o->InheritsFrom(&TFPImageNode::ClassInfo);
}

// Only a picture counts: a text box or any other object carrying the same hint is never taken for
// the compass.
bool IsCompass(const TGraphObject* o)
{
    return IsPicture(o) && o->Hint() == u"方向";
}

// Furniture and fittings: the pictures of the palette's third and fourth picture groups (beds,
// tables, sofas; toilets, stoves, basins), told by the hint the palette gives them.
bool IsFurniture(const TGraphObject* o)
{
    // The compass is ruled out first, so a palette item sharing its hint cannot make it furniture.
    if (!IsPicture(o) || IsCompass(o))
        return false;
    // The palette is fetched on every call. The search runs from index 3 to the last category, so
    // any later groups count as furniture too, and a palette of fewer than four categories makes
    // nothing furniture.
    const auto categories = PaletteCategories();
    for (size_t c = 3; c < categories.size(); ++c)
        for (const TPaletteItem& item : categories[c].Items)
            if (o->Hint() == item.Hint)
                return true;
    return false;
}

// The graph's own drawing hooks (the window's wall lengths) and picture margin are set aside while
// the listing records the plan, so the window and fpdtool give the same picture.
class TRecordingGuard
{
public:
    // The margin and both hooks are taken before they are cleared; the hooks are moved out, so the
    // graph holds none until the guard ends.
    explicit TRecordingGuard(TGraphControl& graph)
        : fGraph(graph), fMargin(graph.PictureMargin()), fBefore(std::move(graph.OnBeforeDraw)),
          fAfter(std::move(graph.OnAfterDraw))
    {
        graph.OnBeforeDraw = nullptr;
        graph.OnAfterDraw = nullptr;
        graph.SetPictureMargin(0);
    }
    // Runs when the scope ends, also when recording throws, so the window's hooks and margin come
    // back in every case.
    ~TRecordingGuard()
    {
        fGraph.SetPictureMargin(fMargin);
        fGraph.OnBeforeDraw = std::move(fBefore);
        fGraph.OnAfterDraw = std::move(fAfter);
    }
    // A copy would restore the graph twice, the second time with hooks already moved away.
    TRecordingGuard(const TRecordingGuard&) = delete;
    TRecordingGuard& operator=(const TRecordingGuard&) = delete;

private:
    TGraphControl& fGraph;
    int fMargin;
    decltype(TGraphControl::OnBeforeDraw) fBefore;
    decltype(TGraphControl::OnAfterDraw) fAfter;
};

// The objects the picture shows and their bounds.
struct TShownPlan
{
    // Pointers into the graph's own objects; the list does not own them.
    TGraphObjectList Objects;
    TRect Bounds;
    bool Empty = true;
};

// Appends to shown.Objects, so it expects a fresh TShownPlan; the graph's order is kept.
void CollectShown(TGraphControl& graph, const TPlanAreas& areas, const TListingOptions& options,
                  TShownPlan& shown)
{
    // The listing's own north arrow stands in for the plan's compass rose.
    const bool arrowReplacesCompass = options.NorthArrow && areas.NorthDegrees.has_value();
    // The rooms' names are written by the listing itself, at a size that stays readable.
    std::unordered_set<uint32_t> names;
    // Only text boxes whose ID is a room's NameID are dropped; any other object with such an ID
    // still shows.
    for (const TRoomInfo& room : areas.Rooms)
        names.insert(room.NameID);
    const TGraphObjectList& all = graph.Objects();
    for (int i = 0; i < all.Count(); ++i) {
        TGraphObject* o = all.Items(i);
        // The underlay is what the plan was traced from, not part of it.
        if (IsUnderlay(o) || (!options.Furniture && IsFurniture(o)) ||
            (arrowReplacesCompass && IsCompass(o)) ||
            (names.count(o->ID()) != 0 && o->InheritsFrom(&TFPTextBoxNode::ClassInfo)))
            continue;
        shown.Objects.Add(o);
    }
    graph.BoundsOfObjects(shown.Objects, shown.Bounds);
    // Bounds with Right left of Left or Bottom above Top count as empty, just as no objects do.
    shown.Empty = shown.Objects.Count() == 0 || shown.Bounds.Right < shown.Bounds.Left ||
                  shown.Bounds.Bottom < shown.Bounds.Top;
}

// Shared by Frame3D and PaintView3D, so the shape measured for sizing is the shape later painted.
TView3DOptions View3DOptionsOf(const TListingOptions& options)
{
    TView3DOptions v;
    v.AngleDeg = options.ViewAngle;
    v.TiltDeg = options.ViewTilt;
    v.Furniture = options.Furniture;
    v.Background = Qt::white;
    v.Margin = 0.02;
    return v;
}

// The shape the 3D view of the plan takes, measured on a square.
QSizeF Frame3D(TGraphControl& graph, const TPlanAreas& areas, const TListingOptions& options)
{
    // The scene is built on a 1000 by 1000 square and only its bounds' shape is used; a side under
    // one unit falls back to 4:3.
    const TView3DScene scene = BuildView3D(graph, areas, QRectF(0, 0, 1000, 1000), View3DOptionsOf(options));
    if (scene.Bounds.width() < 1 || scene.Bounds.height() < 1)
        return {4, 3};
    return scene.Bounds.size();
}

// For an empty plan the same 4:3 fallback as the 3D frame. The 64-bit difference cannot overflow:
// Left 10 and Right 109 give a width of 100.
QSizeF FrameOf(const TShownPlan& shown)
{
    if (shown.Empty)
        return {4, 3};
    // A recorded picture is one unit wider and higher than its bounds.
    return {double(int64_t{shown.Bounds.Right} - shown.Bounds.Left + 1),
            double(int64_t{shown.Bounds.Bottom} - shown.Bounds.Top + 1)};
}

// Both sides must lie within kMinListingSide to kMaxListingSide, ends included; otherwise it
// throws.
void CheckSide(int width, int height)
{
    if (width < kMinListingSide || height < kMinListingSide || width > kMaxListingSide ||
        height > kMaxListingSide)
        throw EListingError(QStringLiteral("图片尺寸 %1 x %2 像素不可用：每边须在 %3 到 %4 像素之间")
                                .arg(width)
                                .arg(height)
                                .arg(kMinListingSide)
                                .arg(kMaxListingSide)
                                .toStdString());
}

// The size of a picture whose plan area keeps the plan's shape: starting from a guess, the chrome
// around the plan (title, legend, footer) is measured at that size and the size solved again.
QSize SolveSize(const TListingModel& model, const TListingOptions& options,
                const std::function<QSize(QSize chrome)>& sizeFor)
{
    // Each round lays the listing out at the current size, takes the chrome as the size less the
    // plan rectangle (rounded up) and asks sizeFor for the next size. It stops at a fixed point or
    // after 12 rounds, returning the last size even if it has not settled.
    QSize size(2048, 1536);
    // The text grows with the picture, so the chrome does: a few rounds settle it to the pixel.
    for (int round = 0; round < 12; ++round) {
        const TListingLayout layout = LayoutListing(QSizeF(size), model, options);
        const QSize chrome(int(std::ceil(size.width() - layout.Plan.width())),
                           int(std::ceil(size.height() - layout.Plan.height())));
        const QSize next = sizeFor(chrome);
        if (next == size)
            break;
        size = next;
    }
    return size;
}

// The plan's recording turns anti-aliasing off (the screen and the plain exports keep their crisp
// pixels). On pixels, the listing draws it at twice the size into a layer and scales that down
// smoothly, which smooths slanted walls, arcs and the plan's text; vector devices get the recording
// as it is.
void DrawPlan(QPainter& painter, QSize size, const TRect& box, const TMetafile& picture,
              QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver)
{
    // The square root of the determinant is the transform's mean scale: a scale of 2 on both axes
    // gives a determinant of 4 and 2 device pixels per unit.
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    const QTransform& t = painter.transform();
    const double devicePerUnit = std::sqrt(std::abs(t.determinant()));
    constexpr int kOversample = 2;
    // A box of 500 by 300 units at one device pixel per unit gives a layer of 1000 by 600 pixels.
    const QSize layerSize(static_cast<int>(std::ceil(box.Width() * devicePerUnit * kOversample)),
                          static_cast<int>(std::ceil(box.Height() * devicePerUnit * kOversample)));
    // Beyond 64 million pixels the layer would cost more than it gives.
    constexpr qint64 kMaxLayerPixels = qint64{64} << 20;
    // Vector devices, rotated transforms, an empty layer or one above 67,108,864 pixels all get
    // the recording drawn straight into the box.
    if (!raster || t.isRotating() || layerSize.isEmpty() ||
        qint64(layerSize.width()) * layerSize.height() > kMaxLayerPixels) {
        TQtCanvas canvas(painter, size);
        canvas.StretchDraw(box, picture);
        return;
    }
    QImage layer(layerSize, QImage::Format_ARGB32_Premultiplied);
    // A layer that cannot be allocated falls back the same way.
    if (layer.isNull()) {
        TQtCanvas canvas(painter, size);
        canvas.StretchDraw(box, picture);
        return;
    }
    // Transparent, so the composition mode acts only on what the plan inks.
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        TQtCanvas canvas(lp, layerSize);
        // The recording fills the whole layer, so it covers the same area as the box at twice the
        // pixels.
        canvas.StretchDraw(TRect(0, 0, layerSize.width(), layerSize.height()), picture);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(mode);
    // Scaled back into the box with smooth sampling; save and restore keep the caller's hints and
    // composition mode.
    painter.drawImage(QRectF(box.Left, box.Top, box.Width(), box.Height()), layer);
    painter.restore();
}

// Where the plan goes in the layout's plan rectangle: its device box and the mapping to it.
TRect MapPlan(const TShownPlan& shown, const TListingLayout& layout, TPlanMapping& mapping)
{
    // One scale for both axes, the smaller fit, with the plan centred: a plan rectangle of 800 by
    // 600 and a frame of 400 by 200 give a scale of 2, a drawn size of 800 by 400 and 100 pixels
    // above and below.
    const QSizeF frame = FrameOf(shown);
    const double scale = std::min(layout.Plan.width() / frame.width(), layout.Plan.height() / frame.height());
    const QSizeF drawn(frame.width() * scale, frame.height() * scale);
    const QPointF at(layout.Plan.left() + (layout.Plan.width() - drawn.width()) / 2,
                     layout.Plan.top() + (layout.Plan.height() - drawn.height()) / 2);
    // The canvas draws into whole device pixels: the mapping follows the rectangle it gets.
    const TRect box(int(std::lround(at.x())), int(std::lround(at.y())),
                    int(std::lround(at.x() + drawn.width())), int(std::lround(at.y() + drawn.height())));
    // The scales come from the rounded box, so they can differ a little between x and y and match
    // what the canvas draws.
    mapping.ScaleX = box.Width() / frame.width();
    mapping.ScaleY = box.Height() / frame.height();
    // Chosen so that the bounds' top-left corner maps to the box's top-left corner.
    mapping.Origin =
        QPointF(box.Left - shown.Bounds.Left * mapping.ScaleX, box.Top - shown.Bounds.Top * mapping.ScaleY);
    mapping.Valid = true;
    return box;
}

// The chains the picture carries, laid out round the plan's box.
TDimensionLayout DimensionsOf(const TDraftingPlan& plan, const TPlanAreas& areas,
                              const TListingLayout& layout, const TRect& box, const TPlanMapping& mapping,
                              QSize size)
{
    // When the layout carries no chains the empty list is still laid out.
    std::vector<TDimensionChain> chains;
    if (layout.Chains) {
        // Which kinds of chain show depends only on the picture's shorter side, before any scale
        // is known.
        const TDraftingDetail shownChains = DraftingChains(std::min(size.width(), size.height()));
        for (TDimensionChain& c : DimensionChains(plan, areas))
            if ((c.Kind == TChainKind::ckOverall && shownChains.OverallChain) ||
                (c.Kind == TChainKind::ckRooms && shownChains.RoomChain) ||
                (c.Kind == TChainKind::ckSegments && shownChains.SegmentChain))
                chains.push_back(std::move(c));
    }
    return LayoutDimensions(chains, mapping, QRectF(box.Left, box.Top, box.Width(), box.Height()),
                            layout.FigureText, QRectF(QPointF(0, 0), QSizeF(size)));
}

// The drafting style: floors, then what the canvas draws of furniture, stairs and loose pictures
// (multiplied on pixels, so their white takes the floor's colour), then the walls and their
// openings drawn as a drawing office does, the room names, and the dimension chains round it all.
void PaintDraftingPlan(QPainter& painter, QSize size, TGraphControl& graph, const TPlanAreas& areas,
                       const TListingOptions& options, const TListingLayout& layout, const TShownPlan& shown,
                       const TRect& box, const TPlanMapping& mapping)
{
    // Painted in order floors, recorded objects, walls, openings, room labels, chains; each paints
    // over the ones before.
    const TDraftingPlan plan = ReadDraftingPlan(graph, areas);
    const double shorter = std::min(size.width(), size.height());
    // ScaleX is pixels per plan unit, turned into pixels per metre: were CentimetresPerUnit 2, a
    // ScaleX of 1 would give 50 pixels per metre.
    const TDraftingDetail detail = DraftingDetail(shorter, mapping.ScaleX * 100.0 / CentimetresPerUnit);
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    PaintFloors(painter, areas, mapping, options.RoomFill, detail.FloorPatterns);

    // Walls and the openings the drafting code draws are left out of the recording, so they are
    // not drawn twice.
    std::unordered_set<const TGraphObject*> drawn;
    for (const TDraftOpening& o : plan.Openings)
        drawn.insert(o.Element);
    TGraphObjectList rest;
    for (int i = 0; i < shown.Objects.Count(); ++i) {
        TGraphObject* o = shown.Objects.Items(i);
        if (!o->InheritsFrom(&TWallLine::ClassInfo) && drawn.count(o) == 0)
            rest.Add(o);
    }
    TRect restBounds;
    if (rest.Count() > 0)
        graph.BoundsOfObjects(rest, restBounds);
    // Nothing is recorded when no object is left or the bounds are inverted.
    if (rest.Count() > 0 && restBounds.Right >= restBounds.Left && restBounds.Bottom >= restBounds.Top) {
        std::unique_ptr<TMetafile> picture;
        {
            // The guard covers only the recording, so the hooks are back before the drafting
            // painting starts.
            TRecordingGuard guard(graph);
            picture = graph.GetAsMetafile(rest);
        }
        // A recorded picture is one unit wider and higher than its bounds.
        const QPointF a = mapping.Map({double(restBounds.Left), double(restBounds.Top)});
        const QPointF b = mapping.Map({double(restBounds.Right) + 1, double(restBounds.Bottom) + 1});
        const TRect target(int(std::lround(a.x())), int(std::lround(a.y())), int(std::lround(b.x())),
                           int(std::lround(b.y())));
        // Multiply only on pixels; vector devices would paint the recording opaque over the
        // floors.
        DrawPlan(painter, size, target, *picture,
                 raster ? QPainter::CompositionMode_Multiply : QPainter::CompositionMode_SourceOver);
    }
    // Scales with the text and never falls below one pixel: a text size of 32 gives a stroke of 2.
    const double stroke = std::max(1.0, layout.Text / 16);
    // Below the hatching rule the walls are solid whatever fill the options ask for.
    PaintDraftWalls(painter, plan, mapping, detail.Hatching ? options.WallFill : TWallFill::wfSolid, stroke);
    PaintDraftOpenings(painter, plan, mapping, stroke);
    // Only the drafting style passes the room areas option to the labels.
    PaintRoomLabels(painter, graph, areas, mapping, layout, options.RoomAreas);
    if (layout.Chains)
        PaintDimensions(painter, DimensionsOf(plan, areas, layout, box, mapping, size), stroke);
}

// Rounds and clamps to -1 up to four times kMaxListingSide, so a huge or negative figure stays an
// int that CheckSide rejects instead of overflowing.
int Saturated(double v)
{
    return static_cast<int>(std::clamp(std::lround(v), long(-1), long(kMaxListingSide) * 4));
}

} // namespace

// Gives an empty image when the listing is unbranded, names no logo or is 1024x768; a missing or
// unreadable file throws. Auto-transform applies the image's own orientation metadata.
QImage LoadListingLogo(const TListingOptions& options)
{
    if (!options.Branded || options.Logo.empty() || options.Preset == TListingPreset::lp1024x768)
        return {};
    const QString name = PathQ(options.Logo);
    if (!QFileInfo(name).isFile())
        throw EListingError(QStringLiteral("找不到标志图片 %1").arg(name).toStdString());
    QImageReader reader(name);
    reader.setAutoTransform(true);
    QImage logo = reader.read();
    if (logo.isNull())
        throw EListingError(
            QStringLiteral("标志图片 %1 无法读取：%2").arg(name, reader.errorString()).toStdString());
    return logo;
}

QSize ListingSize(TGraphControl& graph, const TPlanAreas& areas, const TListingOptions& options)
{
    // The fixed presets need neither the plan nor a check.
    switch (options.Preset) {
    case TListingPreset::lp1024x768:
        return {1024, 768};
    case TListingPreset::lp1420x800:
        return {1420, 800};
    case TListingPreset::lpCustom:
        // A custom size is used as given, after CheckSide, whenever it is set or no resolution is;
        // only an empty custom size with a positive Dpi falls through to sizing at 1:100.
        if (!options.CustomSize.isEmpty() || options.Dpi <= 0) {
            CheckSide(options.CustomSize.width(), options.CustomSize.height());
            return options.CustomSize;
        }
        break;
    case TListingPreset::lpLongest2048:
        break;
    }
    TShownPlan shown;
    CollectShown(graph, areas, options, shown);
    // The 3D view takes the scene's shape; the plan view the shown objects' frame.
    const QSizeF frame = options.View == TListingView::lv3D ? Frame3D(graph, areas, options) : FrameOf(shown);
    const TListingModel model = ListingModel(areas, options);
    QSize size;
    if (options.Preset == TListingPreset::lpLongest2048) {
        constexpr int kLongest = 2048;
        // A 4:3 frame with 100 pixels of chrome height gives h = 100 + 2048 / 1.333 ≈ 1636, so
        // 2048 by 1636. A 3:4 frame gives h ≈ 2831, too tall, so the width is (2048 - 100) × 0.75
        // ≈ 1461 and the height 2048.
        size = SolveSize(model, options, [&](QSize chrome) {
            const double aspect = frame.width() / frame.height();
            // The plan's width first; when that makes the picture taller than wide, its height.
            const double h = chrome.height() + (kLongest - chrome.width()) / aspect;
            if (h <= kLongest)
                return QSize(kLongest, std::max(kMinListingSide, Saturated(h)));
            const double w = chrome.width() + (kLongest - chrome.height()) * aspect;
            return QSize(std::max(kMinListingSide, Saturated(w)), kLongest);
        });
    } else {
        // 1:100: a plan unit (2 cm) is 0.2 mm on paper.
        const double pixelsPerUnit = options.Dpi * 0.2 / 25.4;
        size = SolveSize(model, options, [&](QSize chrome) {
            return QSize(Saturated(chrome.width() + frame.width() * pixelsPerUnit),
                         Saturated(chrome.height() + frame.height() * pixelsPerUnit));
        });
    }
    // Both computed branches are checked here, so a Saturated -1 or an oversized side throws.
    CheckSide(size.width(), size.height());
    return size;
}

void PaintListing(QPainter& painter, QSize size, TGraphControl& graph, const TPlanAreas& areas,
                  const TListingOptions& options, const QImage& logo)
{
    // The painter state saved here is restored on each of the three return paths.
    const QRectF page(0, 0, size.width(), size.height());
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.fillRect(page, Qt::white);

    // Model and layout are built the same way as in SolveSize, so the plan rectangle matches the
    // one the size was solved for.
    const TListingModel model = ListingModel(areas, options);
    const TListingLayout layout = LayoutListing(page.size(), model, options);

    if (options.View == TListingView::lv3D) {
        if (!layout.Plan.isEmpty())
            PaintView3D(painter, layout.Plan, graph, areas, View3DOptionsOf(options));
        // No scale holds across a view in perspective of depth; the north arrow turns with the flat
        // and leans with the view.
        TListingOptions chrome = options;
        chrome.ScaleBar = false;
        TPlanAreas turned;
        if (areas.NorthDegrees) {
            const double pi = std::acos(-1.0);
            // The view angle turns the north arrow and the tilt shortens its vertical part: north
            // 0°, view angle 45° and tilt 60° give atan2(0.707, 0.354) ≈ 63.4°. The tilt is
            // clamped to 0–80°.
            const double a = (*areas.NorthDegrees + options.ViewAngle) * pi / 180;
            turned.NorthDegrees =
                std::atan2(std::sin(a),
                           std::cos(a) * std::cos(std::clamp(options.ViewTilt, 0.0, 80.0) * pi / 180)) *
                180 / pi;
        }
        // Only what the chrome reads is copied; NorthDegrees stays empty when the plan has none.
        turned.Layout = areas.Layout;
        turned.UsableArea = areas.UsableArea;
        turned.Rooms = areas.Rooms;
        // An empty mapping: no chrome element can be tied to plan positions in perspective.
        PaintChrome(painter, page, layout, model, turned, chrome, TPlanMapping(), logo);
        painter.restore();
        return;
    }
    TShownPlan shown;
    CollectShown(graph, areas, options, shown);
    TPlanMapping mapping;
    // With nothing shown or no plan rectangle only the chrome is painted, with an invalid mapping.
    if (!shown.Empty && !layout.Plan.isEmpty()) {
        const TRect box = MapPlan(shown, layout, mapping);

        if (options.Style == TListingStyle::lsDrafting) {
            PaintDraftingPlan(painter, size, graph, areas, options, layout, shown, box, mapping);
            PaintChrome(painter, page, layout, model, areas, options, mapping, logo);
            painter.restore();
            return;
        }
        // Only pixels multiply for sure; PDF and SVG writers would paint the fills opaque over the plan.
        const bool multiply = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
        // On vector devices the fills go under the plan, since they cannot be multiplied over it.
        if (options.Style == TListingStyle::lsColour && !multiply)
            PaintRoomFills(painter, areas, mapping, QPainter::CompositionMode_SourceOver);
        std::unique_ptr<TMetafile> picture;
        {
            TRecordingGuard guard(graph);
            picture = graph.GetAsMetafile(shown.Objects);
        }
        // Drawn with SourceOver, the default.
        DrawPlan(painter, size, box, *picture);
        // Over the plan, multiplied: the white of the furniture pictures takes the room's colour and
        // the walls stay black.
        if (options.Style == TListingStyle::lsColour && multiply)
            PaintRoomFills(painter, areas, mapping, QPainter::CompositionMode_Multiply);
        // Unlike the drafting style, the labels here get no room areas option.
        PaintRoomLabels(painter, graph, areas, mapping, layout);
    }
    PaintChrome(painter, page, layout, model, areas, options, mapping, logo);
    painter.restore();
}

QImage RenderListing(TGraphControl& graph, const TPlanAreas& areas, const TListingOptions& options)
{
    // The logo is read before the size is solved and the image allocated, so a bad logo throws
    // first.
    const QImage logo = LoadListingLogo(options);
    const QSize size = ListingSize(graph, areas, options);
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        throw EListingError(QStringLiteral("内存不足，无法生成 %1 x %2 像素的图片")
                                .arg(size.width())
                                .arg(size.height())
                                .toStdString());
    QPainter painter(&image);
    PaintListing(painter, size, graph, areas, options, logo);
    return image;
}

namespace {

// QSaveFile writes to a temporary file and replaces the target only on commit, so a throw or a
// failed write leaves an existing file as it was.
void SaveWith(TGraphControl& graph, const TPlanAreas& areas, const TListingOptions& options,
              const std::filesystem::path& file, const QImage& logo)
{
    const QString name = PathQ(file);
    QSaveFile out(name);
    if (!out.open(QIODevice::WriteOnly))
        throw EListingError(QStringLiteral("无法写入 %1：%2").arg(name, out.errorString()).toStdString());
    // The size is solved only after the file is known to open.
    const QSize size = ListingSize(graph, areas, options);
    bool written = true;
    switch (options.Format) {
    case TListingFormat::lfPng:
    case TListingFormat::lfJpeg: {
        QImage image(size, QImage::Format_RGB32);
        if (image.isNull())
            throw EListingError(QStringLiteral("内存不足，无法生成 %1 x %2 像素的图片")
                                    .arg(size.width())
                                    .arg(size.height())
                                    .toStdString());
        {
            // The painter ends with its block, before the image is encoded.
            QPainter painter(&image);
            PaintListing(painter, size, graph, areas, options, logo);
        }
        QImageWriter writer(&out, options.Format == TListingFormat::lfPng ? "png" : "jpeg");
        if (options.Format == TListingFormat::lfJpeg)
            writer.setQuality(std::clamp(options.JpegQuality, 1, 100));
        written = writer.write(image);
        break;
    }
    case TListingFormat::lfPdf: {
        QPdfWriter pdf(&out);
        pdf.setResolution(kListingPrintDpi);
        pdf.setCreator(QStringLiteral("Domiplan"));
        pdf.setTitle(options.Title);
        // The page keeps the picture's pixel size at kListingPrintDpi: at 300 dpi, 2480 pixels
        // would give 595.2 points.
        const QSizeF points(size.width() * 72.0 / kListingPrintDpi, size.height() * 72.0 / kListingPrintDpi);
        // ExactMatch keeps the computed size instead of snapping to a standard paper size.
        pdf.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The painter ends with the case block, which finishes the PDF before the commit.
        QPainter painter(&pdf);
        if (!painter.isActive())
            throw EListingError(QStringLiteral("无法生成 PDF：%1").arg(name).toStdString());
        PaintListing(painter, size, graph, areas, options, logo);
        break;
    }
    case TListingFormat::lfSvg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setSize(size);
        // A view box equal to the size makes one SVG unit one listing pixel.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(kListingPrintDpi);
        svg.setTitle(options.Title);
        QPainter painter(&svg);
        if (!painter.isActive())
            throw EListingError(QStringLiteral("无法生成 SVG：%1").arg(name).toStdString());
        PaintListing(painter, size, graph, areas, options, logo);
        break;
    }
    }
    // Only the PNG and JPEG writer can report a failed write; every format can still fail on
    // commit.
    if (!written || !out.commit())
        throw EListingError(QStringLiteral("无法写入 %1：%2").arg(name, out.errorString()).toStdString());
}

} // namespace

QString ExtensionOf(TListingFormat format)
{
    switch (format) {
    case TListingFormat::lfPng:
        return QStringLiteral("png");
    case TListingFormat::lfJpeg:
        return QStringLiteral("jpg");
    case TListingFormat::lfPdf:
        return QStringLiteral("pdf");
    case TListingFormat::lfSvg:
        return QStringLiteral("svg");
    }
    // Reached only for a value outside the enum.
    return QStringLiteral("png");
}

void SaveListing(TGraphControl& graph, const TPlanAreas& areas, const TListingOptions& options,
                 const std::filesystem::path& file)
{
    SaveWith(graph, areas, options, file, LoadListingLogo(options));
}

bool ListingFormatOf(const std::filesystem::path& file, TListingFormat& format)
{
    // The suffix is compared in lower case, so ".PNG" and ".Jpeg" are recognised.
    const QString ext = QFileInfo(PathQ(file)).suffix().toLower();
    if (ext == QLatin1String("png"))
        format = TListingFormat::lfPng;
    else if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        format = TListingFormat::lfJpeg;
    else if (ext == QLatin1String("pdf"))
        format = TListingFormat::lfPdf;
    else if (ext == QLatin1String("svg"))
        format = TListingFormat::lfSvg;
    else
        return false;
    // On false the caller's format is left untouched.
    return true;
}

std::vector<TListingBatchItem> ListingBatch(bool withLogo)
{
    // The 1024x768 item is never branded, in line with LoadListingLogo ignoring the logo for that
    // preset.
    std::vector<TListingBatchItem> items = {
        {TListingPreset::lp1024x768, false, QStringLiteral("_1024x768")},
        {TListingPreset::lp1420x800, false, QStringLiteral("_1420x800")},
        {TListingPreset::lpLongest2048, false, QStringLiteral("_2048")},
    };
    if (withLogo) {
        items.push_back({TListingPreset::lp1420x800, true, QStringLiteral("_1420x800_logo")});
        items.push_back({TListingPreset::lpLongest2048, true, QStringLiteral("_2048_logo")});
    }
    return items;
}

std::vector<std::filesystem::path> SaveListingBatch(TGraphControl& graph, const TPlanAreas& areas,
                                                    const TListingOptions& options,
                                                    const std::filesystem::path& folder,
                                                    const QString& baseName,
                                                    const std::function<bool(int, int)>& progress)
{
    // The logo is read once, and a bad one stops the batch before anything is written.
    TListingOptions branded = options;
    // Branded and a branded preset are forced so the logo is checked even when the options
    // themselves would skip it; a bad logo throws before any file is written.
    branded.Branded = true;
    branded.Preset = TListingPreset::lpLongest2048;
    const QImage logo = LoadListingLogo(branded);
    // Without a logo the batch is the three unbranded items only.
    const auto items = ListingBatch(!logo.isNull());
    // Each preset in each view asked for; the plan when none is.
    std::vector<TListingView> views;
    if (options.BatchPlan || !options.Batch3D)
        views.push_back(TListingView::lvPlan);
    if (options.Batch3D)
        views.push_back(TListingView::lv3D);
    std::vector<std::filesystem::path> files;
    // Items vary fastest: with 5 items and 2 views, index 7 is item 2 in the second view.
    const int count = static_cast<int>(items.size() * views.size());
    for (int i = 0; i < count; ++i) {
        // A false from progress stops before file i; the files already written are still returned.
        if (progress && !progress(i, count))
            break;
        const TListingBatchItem& item = items[size_t(i) % items.size()];
        const TListingView view = views[size_t(i) / items.size()];
        TListingOptions o = options;
        o.Preset = item.Preset;
        o.Branded = item.Branded;
        o.View = view;
        const QString suffix = item.Suffix + (view == TListingView::lv3D ? QStringLiteral("_3d") : QString());
        const std::filesystem::path file =
            folder / (baseName + suffix + QLatin1Char('.') + ExtensionOf(o.Format)).toStdString();
        // Unbranded items get a null image, so no logo is drawn on them.
        SaveWith(graph, areas, o, file, item.Branded ? logo : QImage());
        files.push_back(file);
    }
    // The final call is made even when the batch was stopped early.
    if (progress)
        progress(count, count);
    return files;
}

// Builds the same model, layout, shown objects and mapping as PaintListing, so the chains returned
// are the ones the drafting picture paints; any other style or view gives an empty layout.
TDimensionLayout ListingDimensions(TGraphControl& graph, const TPlanAreas& areas,
                                   const TListingOptions& options, QSize size)
{
    const TListingModel model = ListingModel(areas, options);
    const TListingLayout layout = LayoutListing(QSizeF(size), model, options);
    TShownPlan shown;
    CollectShown(graph, areas, options, shown);
    if (shown.Empty || layout.Plan.isEmpty() || options.Style != TListingStyle::lsDrafting ||
        options.View != TListingView::lvPlan)
        return {};
    TPlanMapping mapping;
    const TRect box = MapPlan(shown, layout, mapping);
    return DimensionsOf(ReadDraftingPlan(graph, areas), areas, layout, box, mapping, size);
}
