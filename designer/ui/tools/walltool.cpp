// SPDX-License-Identifier: Apache-2.0
#include "designer/ui/tools/walltool.h"

#include <QDoubleValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

#include "designer/planelements.h"
#include "designer/planscale.h"
#include "diagram/graphcontrol.h"
#include "platform/canvas.h"
#include "widget/graphwidget.h"

namespace {

QString Q(const std::u16string& s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// The marker's size and the guide's run past the point, in screen pixels.
constexpr int kMarker = 5;
constexpr int kGuidePast = 40;
constexpr TColor kMarkerColor = 0xD77800; // a clear blue, apart from the walls' black and the grid

bool IsEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The field's own keys: Enter takes the length (the field would pass the key on to the canvas, which
// would open the field again), Escape leaves the field and the drag goes on.
class TFieldKeys : public QObject
{
public:
    TFieldKeys(QObject* parent, std::function<void()> onEnter, std::function<void()> onEscape)
        : QObject(parent), fOnEnter(std::move(onEnter)), fOnEscape(std::move(onEscape))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (!IsEnter(key) && key->key() != Qt::Key_Escape)
            return QObject::eventFilter(watched, event);
        event->accept(); // the field's, not a window shortcut's
        if (event->type() == QEvent::KeyPress)
            IsEnter(key) ? fOnEnter() : fOnEscape();
        return true;
    }

private:
    std::function<void()> fOnEnter, fOnEscape;
};

} // namespace

TWallTool::TWallTool(GraphWidget& canvas, QStatusBar& status, QObject* parent)
    : QObject(parent), fCanvas(canvas), fStatus(status)
{
    fHint = new QLabel(tr("按住左键拖动画墙；右键加拐角；输入长度后按 Enter；Shift 45°；Alt 关闭吸附"));
    fHint->setObjectName(QStringLiteral("WallHint"));
    fStatus.addWidget(fHint, 1);
    fHint->hide();

    QWidget* client = fCanvas.ClientWidget();
    fLabel = new QLabel(client);
    fLabel->setStyleSheet(
        QStringLiteral("QLabel { background: #FFFFE1; border: 1px solid #767676; padding: 1px 3px; }"));
    fLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    fLabel->hide();

    fField = new QLineEdit(client);
    fField->setObjectName(QStringLiteral("WallLengthField"));
    fField->setToolTip(tr("墙段长度（米），Enter 确定，Esc 继续拖动"));
    fField->setFixedWidth(fField->fontMetrics().horizontalAdvance(QStringLiteral("0000.00 m")) + 12);
    // Metres, with a point whatever the locale, as the digits typed straight onto the canvas.
    auto* metres = new QDoubleValidator(0.01, 9999.99, 2, fField);
    metres->setLocale(QLocale::c());
    metres->setNotation(QDoubleValidator::StandardNotation);
    fField->setValidator(metres);
    fField->hide();
    const auto enter = [this] {
        bool ok = false;
        const QString text = fField->text().trimmed();
        const double metres = QLocale::c().toDouble(text, &ok);
        CloseField();
        if (ok && metres > 0)
            FixSegmentLength(metres);
    };
    fField->installEventFilter(new TFieldKeys(fField, enter, [this] { CloseField(); }));
}

void TWallTool::ModeChanged()
{
    // Told again on every modifier key: only a change of mode changes the hint.
    const bool on = fCanvas.Graph().CommandMode() == TGraphCommandMode::cmInsertLink;
    if (on == fHintOn)
        return;
    fHintOn = on;
    if (on) {
        // In place of the palette button's tip, which would cover it until the pointer leaves.
        fStatus.clearMessage();
        fHint->show();
    } else {
        fHint->hide();
    }
}

TWallLine* TWallTool::WallBeingDragged() const
{
    TGraphObject* source = fCanvas.Graph().DragSource();
    auto* wall =
        source && source->InheritsFrom(&TWallLine::ClassInfo) ? static_cast<TWallLine*>(source) : nullptr;
    return wall && wall->ChangeMode() == TLinkChangeMode::lcmMovePoint && wall->MovingPoint() >= 0 &&
                   wall->MovingPoint() < wall->PointCount()
               ? wall
               : nullptr;
}

TWallLine* TWallTool::WallBeingDrawn() const
{
    // Drawn anew or drawn on (a corner added ends the insert mode; the drag of the end goes on).
    TWallLine* wall = WallBeingDragged();
    return wall && wall->PointCount() >= 2 && wall->MovingPoint() == wall->PointCount() - 1 ? wall : nullptr;
}

void TWallTool::PointerMoved(int x, int y)
{
    fPointer = QPoint(x, y);
    ShowLength();
    UpdateMarker();
}

void TWallTool::Released()
{
    if (WallBeingDragged())
        return;
    fTyped.clear();
    CloseField();
    HideLength();
    UpdateMarker();
}

void TWallTool::ShowLength()
{
    TWallLine* wall = WallBeingDragged();
    QString text = wall ? Q(DraggedPointText(wall->Polyline(), wall->MovingPoint())) : QString();
    if (text.isEmpty()) {
        HideLength();
        return;
    }
    // While a length is typed, the label shows what was typed.
    if (!fTyped.isEmpty())
        text = tr("长度: %1 m (Enter 确定)").arg(fTyped);
    // Below right of the pointer, kept inside the canvas.
    QWidget* shown = fField->isVisible() ? static_cast<QWidget*>(fField) : fLabel;
    if (shown == fLabel) {
        fLabel->setText(text);
        fLabel->adjustSize();
    }
    const QSize room = fCanvas.ClientWidget()->size() - shown->size();
    shown->move(std::clamp(fPointer.x() + 16, 0, std::max(0, room.width())),
                std::clamp(fPointer.y() + 20, 0, std::max(0, room.height())));
    shown->show();
    shown->raise();
    if (!fField->isVisible())
        fStatus.showMessage(text);
}

void TWallTool::HideLength()
{
    if (!fLabel->isVisible())
        return;
    fLabel->hide();
    fStatus.clearMessage();
}

bool TWallTool::Key(QKeyEvent* key)
{
    if (!WallBeingDrawn()) {
        fTyped.clear();
        // A corner being dragged: Escape may end the drag, which takes the marker with it.
        if (WallBeingDragged())
            QTimer::singleShot(0, this, [this] { Released(); });
        return false;
    }
    const QString text = key->text();
    if (text.size() == 1 && (text[0].isDigit() || text[0] == QLatin1Char('.'))) {
        fTyped += text;
    } else if (key->key() == Qt::Key_Backspace && !fTyped.isEmpty()) {
        fTyped.chop(1);
    } else if (IsEnter(key) && !fTyped.isEmpty()) {
        bool ok = false;
        const double metres = fTyped.toDouble(&ok);
        fTyped.clear();
        if (ok && metres > 0)
            FixSegmentLength(metres);
        ShowLength();
        return true;
    } else if ((IsEnter(key) || key->key() == Qt::Key_Tab) && fTyped.isEmpty()) {
        OpenField();
        return true;
    } else {
        // Escape and the rest go to the graph as ever; what was typed is dropped. Once the graph
        // has the key, a drag it cancelled takes the length and the marker with it.
        fTyped.clear();
        QTimer::singleShot(0, this, [this] { Released(); });
        return false;
    }
    ShowLength();
    return true;
}

void TWallTool::OpenField()
{
    TWallLine* wall = WallBeingDrawn();
    if (!wall)
        return;
    const TPoints& p = wall->Polyline();
    const double units = SegmentLength(p[p.size() - 2], p.back());
    fLabel->hide();
    fField->setText(QString::number(MetresOf(units), 'f', 2));
    fField->show();
    ShowLength();
    fField->setFocus();
    fField->selectAll();
    fStatus.showMessage(tr("输入墙段长度（米），Enter 确定，Esc 继续拖动"));
}

void TWallTool::CloseField()
{
    if (!fField->isVisible())
        return;
    fField->hide();
    fCanvas.ClientWidget()->setFocus();
    fStatus.clearMessage();
    ShowLength();
}

void TWallTool::FixSegmentLength(double metres)
{
    TWallLine* wall = WallBeingDrawn();
    if (!wall)
        return;
    const TPoints& p = wall->Polyline();
    const TPoint from = p[p.size() - 2], to = p.back();
    const double length = SegmentLength(from, to);
    if (length < 1)
        return; // no direction yet
    const double units = metres * 100.0 / CentimetresPerUnit;
    const TPoint end{static_cast<int32_t>(std::lround(from.X + (to.X - from.X) / length * units)),
                     static_cast<int32_t>(std::lround(from.Y + (to.Y - from.Y) / length * units))};
    // The end goes exactly there, whatever snapping would do; the next segment starts there.
    if (!wall->FixSegmentEnd(end))
        return;
    fCanvas.Graph().Invalidate();
    ShowLength();
    UpdateMarker();
    fStatus.showMessage(Q(LengthText(units)), 3000);
}

TRect TWallTool::MarkerArea() const
{
    const TWallLine* wall = WallBeingDragged();
    if (!wall)
        return {};
    const TWallSnap& s = wall->LastSnap();
    if (s.Kind == TWallSnapKind::wskNone || s.Kind == TWallSnapKind::wskGrid)
        return {};
    const TGraphControl& g = fCanvas.Graph();
    // Screen pixels in plan units, with a pixel to spare for the pen and the rounding.
    const int m = static_cast<int>(std::ceil((kMarker + 3) * 100.0 / std::max<int>(1, g.Zoom()))) + 1;
    TRect r{s.Point.X - m, s.Point.Y - m, s.Point.X + m, s.Point.Y + m};
    if (s.Guided) {
        const double l = SegmentLength(s.Anchor, s.Point);
        const double past = l > 0 ? (kGuidePast + 2) * 100.0 / std::max<int>(1, g.Zoom()) / l : 0;
        const int x = static_cast<int>(std::lround(s.Point.X + (s.Point.X - s.Anchor.X) * past));
        const int y = static_cast<int>(std::lround(s.Point.Y + (s.Point.Y - s.Anchor.Y) * past));
        r = {std::min({r.Left, s.Anchor.X - 1, x - 1}), std::min({r.Top, s.Anchor.Y - 1, y - 1}),
             std::max({r.Right, s.Anchor.X + 1, x + 1}), std::max({r.Bottom, s.Anchor.Y + 1, y + 1})};
    }
    return r;
}

void TWallTool::UpdateMarker()
{
    const TRect area = MarkerArea();
    if (area == fMarkerArea)
        return;
    TGraphControl& g = fCanvas.Graph();
    if (!fMarkerArea.IsEmpty())
        g.InvalidateRect(fMarkerArea);
    if (!area.IsEmpty())
        g.InvalidateRect(area);
    fMarkerArea = area;
}

void TWallTool::DrawMarker(TCanvas& canvas)
{
    const TWallLine* wall = WallBeingDragged();
    if (!wall)
        return;
    const TWallSnap& s = wall->LastSnap();
    if (s.Kind == TWallSnapKind::wskNone || s.Kind == TWallSnapKind::wskGrid)
        return;
    // Drawn in device pixels: the same size at any zoom.
    const TPoint at = canvas.LPtoDP(s.Point);
    const TPoint anchor = canvas.LPtoDP(s.Anchor);
    const TPoint lineA = canvas.LPtoDP(s.LineA), lineB = canvas.LPtoDP(s.LineB);
    const int level = canvas.SaveDC();
    canvas.SetWindowExt({1, 1});
    canvas.SetViewportExt({1, 1});
    canvas.SetViewportOrg({0, 0});
    canvas.Pen().SetColor(kMarkerColor);
    canvas.Pen().SetWidth(1);
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    if (s.Guided) {
        const double dx = at.X - anchor.X, dy = at.Y - anchor.Y, l = std::hypot(dx, dy);
        if (l > 0) {
            canvas.Pen().SetStyle(TPenStyle::psDot);
            const TPoint guide[] = {anchor,
                                    {static_cast<int>(std::lround(at.X + dx / l * kGuidePast)),
                                     static_cast<int>(std::lround(at.Y + dy / l * kGuidePast))}};
            canvas.Polyline(guide, 2);
        }
    }
    canvas.Pen().SetStyle(TPenStyle::psSolid);
    canvas.Pen().SetWidth(2);
    switch (s.Kind) {
    case TWallSnapKind::wskEnd:
        canvas.Rectangle({at.X - kMarker, at.Y - kMarker, at.X + kMarker + 1, at.Y + kMarker + 1});
        break;
    case TWallSnapKind::wskClose:
        canvas.Ellipse({at.X - kMarker - 1, at.Y - kMarker - 1, at.X + kMarker + 2, at.Y + kMarker + 2});
        break;
    case TWallSnapKind::wskCentreLine: {
        // A cross along and across the wall met.
        const double dx = lineB.X - lineA.X, dy = lineB.Y - lineA.Y, l = std::hypot(dx, dy);
        const double ux = l > 0 ? dx / l : 1, uy = l > 0 ? dy / l : 0;
        const auto end = [&](double sx, double sy) {
            return TPoint{static_cast<int>(std::lround(at.X + sx * (kMarker + 2))),
                          static_cast<int>(std::lround(at.Y + sy * (kMarker + 2)))};
        };
        const TPoint along[] = {end(-ux, -uy), end(ux, uy)};
        const TPoint across[] = {end(-uy, ux), end(uy, -ux)};
        canvas.Polyline(along, 2);
        canvas.Polyline(across, 2);
        break;
    }
    case TWallSnapKind::wskMiddle: {
        // A small triangle on the middle of the segment.
        const TPoint triangle[] = {{at.X, at.Y - kMarker - 1},
                                   {at.X + kMarker + 1, at.Y + kMarker},
                                   {at.X - kMarker - 1, at.Y + kMarker},
                                   {at.X, at.Y - kMarker - 1}};
        canvas.Polyline(triangle, 4);
        break;
    }
    case TWallSnapKind::wskAngle: {
        // A small dot at the point; the guide says the rest.
        canvas.Brush().SetStyle(TBrushStyle::bsSolid);
        canvas.Brush().SetColor(kMarkerColor);
        canvas.Ellipse({at.X - 2, at.Y - 2, at.X + 3, at.Y + 3});
        break;
    }
    case TWallSnapKind::wskNone:
    case TWallSnapKind::wskGrid:
        break;
    }
    canvas.RestoreDC(level);
}
