// SPDX-License-Identifier: Apache-2.0
#include "designer/trace/underlay.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "designer/planelements.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphnode.h"
#include "platform/picture.h"
#include "platform/qt/pictureimpl.h"
#include "platform/qt/qtcanvas.h"

namespace {

// Plan units in a metre (1 unit = 2 cm).
constexpr double kUnitsPerMetre = 50;
// Without a scale of its own a picture is taken for a 1:100 plan at this resolution.
constexpr double kAssumedDpi = 200;
// Every stored picture, whether first put in, turned or rectified, is encoded at this quality.
constexpr int kJpegQuality = 90;

// Returns false when it does not draw: on a non-Qt canvas, with no picture, or on any device other
// than a widget. The opacity is clamped to 0.1–1 and multiplied into the painter's current
// opacity, which is restored afterwards so the rest of the plan draws unfaded.
bool DrawOnScreen(const TGraphNode& underlay, TCanvas& canvas, double opacity)
{
    auto* qt = dynamic_cast<TQtCanvas*>(&canvas);
    const TGraphic* graphic = underlay.Background().Graphic();
    if (!qt || !graphic || graphic->Empty())
        return false;
    QPainter& painter = qt->Painter();
    // Only the window's own canvas: pictures, exports and prints leave the underlay out.
    if (!painter.device() || painter.device()->devType() != QInternal::Widget)
        return false;
    const double before = painter.opacity();
    painter.setOpacity(before * std::clamp(opacity, 0.1, 1.0));
    canvas.StretchDraw(underlay.BoundsRect(), *graphic);
    qt->Painter().setOpacity(before);
    return true;
}

// Each call converts the picture to RGB32 and encodes it afresh, so a turn or rectify stores a
// re-encoding of the decoded JPEG.
void StorePicture(TGraphNode& underlay, const QImage& picture)
{
    TJPEGImage jpeg;
    const std::vector<uint8_t> bytes =
        EncodeJpeg(picture.convertToFormat(QImage::Format_RGB32), kJpegQuality);
    jpeg.LoadFromBytes(bytes);
    underlay.Background().Assign(&jpeg);
}

// The settings live in the node's hint and are read back with UnderlaySettingsOf. Every change is
// read, modified, then stored whole.
void StoreSettings(TGraphNode& underlay, const TUnderlaySettings& settings)
{
    underlay.SetHint(UnderlayHint(settings));
}

// The bounds of a picture of size pixels at the scale, its middle (plan units) at centre.
TRect BoundsAbout(QSize size, double ppmX, double ppmY, QPointF centre)
{
    // Pixels over pixels per metre give metres, and × 50 gives units. For example, 2000 px at 100
    // px/m is 1000 units, so with a centre of 500 the bounds are 0–1000. Each side is at least one
    // unit.
    const double w = size.width() * kUnitsPerMetre / ppmX, h = size.height() * kUnitsPerMetre / ppmY;
    const int left = static_cast<int>(std::lround(centre.x() - w / 2));
    const int top = static_cast<int>(std::lround(centre.y() - h / 2));
    return {left, top, left + std::max(1, static_cast<int>(std::lround(w))),
            top + std::max(1, static_cast<int>(std::lround(h)))};
}

// The scale the underlay is drawn at now, from its bounds.
void ShownScale(const TGraphNode& underlay, QSize picture, double& ppmX, double& ppmY)
{
    const TRect b = underlay.BoundsRect();
    // This is the inverse of BoundsAbout, and the extent is clamped to 1 so an empty bounds cannot
    // divide by zero. For example, 2000 px over 1000 units gives 2000 × 50 / 1000 = 100 px/m.
    ppmX = picture.width() * kUnitsPerMetre / std::max(1, b.Right - b.Left);
    ppmY = picture.height() * kUnitsPerMetre / std::max(1, b.Bottom - b.Top);
}

// The underlay is locked against the pointer; its own commands place it.
void Place(TGraphNode& underlay, const TRect& bounds)
{
    // The movable and resizable options are opened only around SetBoundsRect and then restored to
    // exactly what they were, so a locked underlay can still be placed by these commands.
    const TGraphNodeOptions locked = underlay.NodeOptions();
    underlay.SetNodeOptions(locked +
                            TGraphNodeOptions{TGraphNodeOption::gnoMovable, TGraphNodeOption::gnoResizable});
    underlay.SetBoundsRect(bounds);
    underlay.SetNodeOptions(locked);
}

QPointF Middle(const TGraphNode& underlay)
{
    const TRect b = underlay.BoundsRect();
    // Kept as doubles so an odd width keeps its half unit.
    return {(b.Left + b.Right) / 2.0, (b.Top + b.Bottom) / 2.0};
}

} // namespace

void InstallUnderlayDrawer()
{
    SetUnderlayDrawer(&DrawOnScreen);
}

TGraphNode& PutUnderlay(TGraphControl& graph, const QImage& picture, double pixelsPerMetre, TPoint topLeft,
                        double dpi)
{
    // Any underlay already there is removed first, so the plan holds at most the new one.
    RemoveUnderlay(graph);
    TUnderlaySettings settings;
    double ppm = pixelsPerMetre;
    if (ppm > 0) {
        settings.PixelsPerMetreX = settings.PixelsPerMetreY = ppm;
    } else {
        // A dpi below 50 counts as none. For example, 300 dpi gives 118.1 px/m, so a page 2480 px
        // wide spans 2480 × 50 / 118.1 ≈ 1050 units. In this branch the settings stay
        // uncalibrated, so the underlay waits for calibrating.
        ppm = (dpi >= 50 ? dpi : kAssumedDpi) / 0.0254 / 100;
    }
    const QSize size = picture.size();
    const double w = size.width() * kUnitsPerMetre / ppm, h = size.height() * kUnitsPerMetre / ppm;
    auto* node = TGraphNode::CreateNew<TFPImageNode>(
        &graph, {topLeft.X, topLeft.Y, topLeft.X + std::max(1, static_cast<int>(std::lround(w))),
                 topLeft.Y + std::max(1, static_cast<int>(std::lround(h)))});
    StorePicture(*node, picture);
    StoreSettings(*node, settings);
    // Locked at the back: clicks go through it to the plan, and nothing drags or resizes it by accident.
    node->SetOptions({});
    node->SetNodeOptions({TGraphNodeOption::gnoShowBackground});
    node->SendToBack();
    return *node;
}

bool RemoveUnderlay(TGraphControl& graph)
{
    bool removed = false;
    // Loops until FindUnderlay finds nothing, so several underlays are all removed.
    while (TGraphNode* underlay = FindUnderlay(graph)) {
        underlay->Delete();
        removed = true;
    }
    return removed;
}

QImage UnderlayImage(const TGraphNode& underlay)
{
    const TGraphic* graphic = underlay.Background().Graphic();
    if (!graphic || graphic->Empty())
        return {};
    // A stored JPEG yields its decoded image directly and a bitmap goes through DrawableImage. Any
    // other graphic is drawn onto white at its own size.
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(graphic))
        return jpeg->impl().Image;
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(graphic))
        return DrawableImage(*bitmap);
    QImage image(graphic->Width(), graphic->Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TQtCanvas canvas(painter, image.size());
    canvas.StretchDraw({0, 0, graphic->Width(), graphic->Height()}, *graphic);
    return image;
}

QPointF PlanToPicture(const TGraphNode& underlay, QPointF plan)
{
    const TGraphic* graphic = underlay.Background().Graphic();
    const TRect b = underlay.BoundsRect();
    if (!graphic)
        return plan;
    // This is a linear map through the bounds, with the extent clamped to 1. With bounds 0–1000
    // and a picture 2000 px wide, plan x 250 gives pixel 500. With no picture the point comes back
    // unchanged.
    return {(plan.x() - b.Left) * graphic->Width() / std::max(1, b.Right - b.Left),
            (plan.y() - b.Top) * graphic->Height() / std::max(1, b.Bottom - b.Top)};
}

QPointF PictureToPlan(const TGraphNode& underlay, QPointF pixel)
{
    const TGraphic* graphic = underlay.Background().Graphic();
    const TRect b = underlay.BoundsRect();
    if (!graphic || graphic->Width() <= 0 || graphic->Height() <= 0)
        return pixel;
    // This is the inverse of PlanToPicture. The pixel comes back unchanged when there is no
    // picture or it has no size.
    return {b.Left + pixel.x() * (b.Right - b.Left) / graphic->Width(),
            b.Top + pixel.y() * (b.Bottom - b.Top) / graphic->Height()};
}

void SetUnderlayOpacity(TGraphNode& underlay, int percent)
{
    TUnderlaySettings settings = UnderlaySettingsOf(underlay);
    // The 10–100 range matches the 0.1–1 clamp in DrawOnScreen. Invalidate makes the change show.
    settings.OpacityPercent = std::clamp(percent, 10, 100);
    StoreSettings(underlay, settings);
    underlay.Invalidate();
}

void MoveUnderlay(TGraphNode& underlay, int dx, int dy)
{
    const TRect b = underlay.BoundsRect();
    // All four edges move together, so the size is unchanged.
    Place(underlay, {b.Left + dx, b.Top + dy, b.Right + dx, b.Bottom + dy});
}

void TurnUnderlay(TGraphNode& underlay, double degrees)
{
    // Non-finite or negligible turns do nothing, so repeated zero turns do not re-encode the
    // picture.
    if (!std::isfinite(degrees) || std::abs(degrees) < 1e-6)
        return;
    const QImage picture = UnderlayImage(underlay);
    if (picture.isNull())
        return;
    double ppmX = 0, ppmY = 0;
    // The scale is read from the old picture and bounds before anything changes, then reused for
    // the larger turned picture so the scale stays.
    ShownScale(underlay, picture.size(), ppmX, ppmY);
    const QPointF centre = Middle(underlay);
    // Turned about its middle into the smallest picture holding it; the corners it uncovers are paper.
    QTransform turn;
    turn.rotate(degrees);
    // This is the bounding box of the turned picture. For example, 1000 × 500 turned 90° gives 500
    // × 1000, and turned 45° gives about 1060 square.
    const QRect box = turn.mapRect(QRectF(QPointF(0, 0), QSizeF(picture.size()))).toAlignedRect();
    QImage turned(box.size(), QImage::Format_RGB32);
    turned.fill(Qt::white);
    {
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawing about the centres of both images makes the turn happen about the picture's
        // middle.
        painter.translate(turned.width() / 2.0, turned.height() / 2.0);
        painter.rotate(degrees);
        painter.drawImage(QPointF(-picture.width() / 2.0, -picture.height() / 2.0), picture);
    }
    TUnderlaySettings settings = UnderlaySettingsOf(underlay);
    // The running total is kept within [-180, 180]; for example, 170 + 30 = 200 becomes -160.
    settings.TurnDegrees = std::remainder(settings.TurnDegrees + degrees, 360.0);
    StorePicture(underlay, turned);
    StoreSettings(underlay, settings);
    // The new bounds are centred on the old middle at the old scale.
    Place(underlay, BoundsAbout(turned.size(), ppmX, ppmY, centre));
}

void CalibrateUnderlay(TGraphNode& underlay, double pixelsPerMetreX, double pixelsPerMetreY, QPointF keep)
{
    const TGraphic* graphic = underlay.Background().Graphic();
    if (!graphic || !(pixelsPerMetreX > 0) || !(pixelsPerMetreY > 0))
        return;
    // The spot is taken through the old bounds before they change. The new left then puts that
    // same pixel under keep: with keep x 500, spot 1000 px and 100 px/m, left = 500 − 500 = 0.
    const QPointF spot = PlanToPicture(underlay, keep);
    const double w = graphic->Width() * kUnitsPerMetre / pixelsPerMetreX;
    const double h = graphic->Height() * kUnitsPerMetre / pixelsPerMetreY;
    const int left = static_cast<int>(std::lround(keep.x() - spot.x() * kUnitsPerMetre / pixelsPerMetreX));
    const int top = static_cast<int>(std::lround(keep.y() - spot.y() * kUnitsPerMetre / pixelsPerMetreY));
    Place(underlay, {left, top, left + std::max(1, static_cast<int>(std::lround(w))),
                     top + std::max(1, static_cast<int>(std::lround(h)))});
    TUnderlaySettings settings = UnderlaySettingsOf(underlay);
    settings.PixelsPerMetreX = pixelsPerMetreX;
    settings.PixelsPerMetreY = pixelsPerMetreY;
    StoreSettings(underlay, settings);
}

bool RectifyUnderlay(TGraphNode& underlay, const TPageCorners& corners, QString* error)
{
    const QImage picture = UnderlayImage(underlay);
    QString message;
    // Rectify is called only on a real picture; for an empty underlay the message stays empty.
    const QImage flat = picture.isNull() ? QImage() : Rectify(picture, corners, &message);
    if (flat.isNull()) {
        if (error)
            *error = message;
        return false;
    }
    double ppmX = 0, ppmY = 0;
    // The scale comes from the old picture and bounds, because StorePicture below replaces the
    // picture.
    ShownScale(underlay, picture.size(), ppmX, ppmY);
    const TRect b = underlay.BoundsRect();
    StorePicture(underlay, flat);
    TUnderlaySettings settings = UnderlaySettingsOf(underlay);
    // The calibration is cleared because the warped page has a new size.
    settings.PixelsPerMetreX = settings.PixelsPerMetreY = 0;
    StoreSettings(underlay, settings);
    // The geometric mean gives a single scale for the flat picture: 100 and 64 px/m give 80.
    const double s = std::sqrt(ppmX * ppmY);
    Place(underlay, {b.Left, b.Top,
                     b.Left + std::max(1, static_cast<int>(std::lround(flat.width() * kUnitsPerMetre / s))),
                     b.Top + std::max(1, static_cast<int>(std::lround(flat.height() * kUnitsPerMetre / s)))});
    return true;
}

namespace {

// The scale the finder reads the picture at and the size it reads it in: the calibration's scale
// across, the picture stretched down to match.
bool DetectionScale(const TGraphNode& underlay, QSize& size, double& ppm)
{
    const TGraphic* graphic = underlay.Background().Graphic();
    if (!graphic || graphic->Empty())
        return false;
    // The shown scale is used unless the settings hold a calibration, which takes precedence.
    double ppmX = 0, ppmY = 0;
    ShownScale(underlay, QSize(graphic->Width(), graphic->Height()), ppmX, ppmY);
    const TUnderlaySettings settings = UnderlaySettingsOf(underlay);
    if (settings.Calibrated()) {
        ppmX = settings.PixelsPerMetreX;
        ppmY = settings.PixelsPerMetreY;
    }
    size = QSize(graphic->Width(), graphic->Height());
    // The height is stretched when the scales differ by more than 0.2%. For example, ppmX 100 and
    // ppmY 98 turn a height of 1000 into 1000 × 100 / 98 ≈ 1020, so the picture has one scale in
    // both directions.
    if (std::abs(ppmY / ppmX - 1) > 0.002)
        size.setHeight(std::max(1, static_cast<int>(std::lround(graphic->Height() * ppmX / ppmY))));
    ppm = ppmX;
    return true;
}

} // namespace

QImage DetectionPicture(const TGraphNode& underlay, double* pixelsPerMetre)
{
    QSize size;
    double ppm = 0;
    if (!DetectionScale(underlay, size, ppm))
        return {};
    QImage picture = UnderlayImage(underlay);
    // The picture is resampled only when its size differs.
    if (picture.size() != size)
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (pixelsPerMetre)
        *pixelsPerMetre = ppm;
    return picture;
}

TPlanProposal PlacedProposal(const TGraphNode& underlay, const TPlanProposal& found)
{
    QSize size;
    double ppm = 0;
    if (!DetectionScale(underlay, size, ppm) || !(ppm > 0))
        return {};
    const TRect b = underlay.BoundsRect();
    // Units on the finder's picture to the underlay's bounds as they lie (rounded to whole units).
    const double fx = (b.Right - b.Left) / (size.width() * kUnitsPerMetre / ppm);
    const double fy = (b.Bottom - b.Top) / (size.height() * kUnitsPerMetre / ppm);
    auto place = [&](TPlanPointF p) { return TPlanPointF{b.Left + p.X * fx, b.Top + p.Y * fy}; };
    TPlanProposal placed = found;
    const double a = found.Angle * std::numbers::pi / 180;
    // The direction (cos, sin) is stretched by fx and fy, so the angle follows any difference
    // between the across and down factors.
    placed.Angle = std::atan2(std::sin(a) * fy, std::cos(a) * fx) * 180 / std::numbers::pi;
    for (TProposedWall& w : placed.Walls) {
        w.A = place(w.A);
        w.B = place(w.B);
    }
    for (TProposedOpening& o : placed.Openings)
        o.Centre = place(o.Centre);
    for (TProposedText& t : placed.Texts)
        t.At = place(t.At);
    return placed;
}
