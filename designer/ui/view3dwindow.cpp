// SPDX-License-Identifier: Apache-2.0
#include "designer/ui/view3dwindow.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "designer/planelements.h"
#include "designer/rooms.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/graphnode.h"

namespace {

// Degrees of turn and tilt per pixel dragged.
constexpr double kTurnPerPixel = 0.4;
// Worked numbers: a drag of 100 pixels sideways turns the view by 40 degrees, and 100 pixels down
// adds 25 degrees of tilt before mouseMoveEvent clamps the tilt to 0–80.
constexpr double kTiltPerPixel = 0.25;

// Folds v into the running hash h in place. PlanSignature passes each plan value through it in
// turn, so a change in any one of them almost always changes h.
void Mix(uint64_t& h, uint64_t v)
{
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
}

} // namespace

// Qt::Window makes this a separate top-level window while owner stays its parent, which is how
// ShowFor finds it again. Render asks fMeasurer, built over the same graph, for the room areas
// each time.
TView3DWindow::TView3DWindow(TGraphControl& graph, QWidget* parent)
    : QWidget(parent, Qt::Window), fGraph(graph), fMeasurer(std::make_unique<TRoomMeasurer>(graph))
{
    // ShowFor looks the window up by this exact name; with any other name, each call would make a
    // new window.
    setObjectName(QStringLiteral("View3DWindow"));
    setWindowTitle(tr("立体图"));
    setMinimumSize(320, 240);
    resize(900, 680);
    // Without tracking, mouseMoveEvent arrives only while a button is held, which is all the drag
    // needs.
    setMouseTracking(false);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("View3DBar"));
    fBar = bar;
    // For the checkable actions, the slot receives the checked state as the bool of triggered.
    auto add = [&](const QString& name, const QString& text, auto&& onTriggered) {
        QAction* action = bar->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, onTriggered);
        return action;
    };
    add(QStringLiteral("TurnLeft"), tr("向左转"), [this] { Turn(-45); });
    add(QStringLiteral("TurnRight"), tr("向右转"), [this] { Turn(45); });
    bar->addSeparator();
    // Each toggle changes a copy of the options, so SetOptions renders once with the whole change.
    QAction* cut = add(QStringLiteral("Cut"), tr("剖切"), [this](bool on) {
        TView3DOptions o = fOptions;
        o.CutHeightM = on ? std::optional<double>(1.2) : std::nullopt;
        SetOptions(o);
    });
    cut->setCheckable(true);
    cut->setToolTip(tr("墙体在1.2米处剖开，看清房间"));
    QAction* furniture = add(QStringLiteral("Furniture"), tr("家具"), [this](bool on) {
        TView3DOptions o = fOptions;
        o.Furniture = on;
        SetOptions(o);
    });
    furniture->setCheckable(true);
    // setChecked emits toggled, not triggered, so this check does not pass through the slot and
    // fOptions keeps its own starting value.
    furniture->setChecked(true);
    QAction* labels = add(QStringLiteral("Labels"), tr("房间名称"), [this](bool on) {
        TView3DOptions o = fOptions;
        o.Labels = on;
        SetOptions(o);
    });
    labels->setCheckable(true);
    labels->setChecked(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    // The stretch keeps the tool bar at the top. paintEvent paints the rest directly, in the area
    // that ViewArea gives.
    layout->addStretch();

    // The plan is looked at twice a second; it is drawn again only when it changed.
    fTimer = new QTimer(this);
    fTimer->setInterval(500);
    connect(fTimer, &QTimer::timeout, this, [this] {
        // A hidden window skips the work; ShowFor calls Refresh when it shows the window again.
        if (isVisible())
            Refresh();
    });
    fTimer->start();
}

// Defined here, where rooms.h makes TRoomMeasurer complete, so the unique_ptr can delete it.
TView3DWindow::~TView3DWindow() = default;

TView3DWindow* TView3DWindow::ShowFor(QWidget* owner, TGraphControl& graph)
{
    // Found by name: the class has no meta-object of its own for findChild to tell it by.
    auto* window = dynamic_cast<TView3DWindow*>(
        owner->findChild<QWidget*>(QStringLiteral("View3DWindow"), Qt::FindDirectChildrenOnly));
    // A window found here keeps the graph it was made with; graph is used only when the window is
    // first made.
    if (!window)
        window = new TView3DWindow(graph, owner);
    window->show();
    window->raise();
    window->activateWindow();
    // Catches changes made while the window was hidden, which the timer skipped.
    window->Refresh();
    return window;
}

QAction* TView3DWindow::AddCommand(QMenu& menu, QWidget& owner, TGraphControl& graph)
{
    menu.addSeparator();
    QAction* action = menu.addAction(tr("立体图"));
    action->setObjectName(QStringLiteral("actView3D"));
    action->setStatusTip(tr("户型的立体图，拖动鼠标转动"));
    // With owner as the context, the connection goes when owner is destroyed; graph must live as
    // long as owner.
    QObject::connect(action, &QAction::triggered, &owner, [&owner, &graph] { ShowFor(&owner, graph); });
    return action;
}

void TView3DWindow::SetOptions(const TView3DOptions& options)
{
    fOptions = options;
    Render();
}

void TView3DWindow::Turn(double degrees)
{
    // Adding 360 keeps fmod's argument positive for turns down to −360: 10 − 45 + 360 = 325.
    fOptions.AngleDeg = std::fmod(fOptions.AngleDeg + degrees + 360.0, 360.0);
    Render();
}

uint64_t TView3DWindow::PlanSignature() const
{
    uint64_t h = 0;
    const TGraphObjectList& all = fGraph.Objects();
    Mix(h, uint64_t(all.Count()));
    for (int i = 0; i < all.Count(); ++i) {
        const TGraphObject* o = all.Items(i);
        Mix(h, o->ID());
        Mix(h, o->Visible());
        const TRect r = o->BoundsRect();
        // Two 32-bit coordinates share one 64-bit value. The uint32_t casts keep the bits of a
        // negative coordinate without sign extension, so it cannot spill into the other half.
        Mix(h, uint64_t(uint32_t(r.Left)) << 32 | uint32_t(r.Top));
        Mix(h, uint64_t(uint32_t(r.Right)) << 32 | uint32_t(r.Bottom));
        Mix(h, std::hash<std::u16string>()(o->Text()));
        Mix(h, std::hash<std::u16string>()(o->Hint()));
        Mix(h, uint64_t(o->Pen().Width()));
        // A link's middle points can move without changing its bounds, so each point is mixed in.
        if (o->InheritsFrom(&TGraphLink::ClassInfo))
            for (const TPoint& p : static_cast<const TGraphLink*>(o)->Polyline())
                Mix(h, uint64_t(uint32_t(p.X)) << 32 | uint32_t(p.Y));
        if (o->InheritsFrom(&TGraphNode::ClassInfo)) {
            // A picture turned or mirrored in place keeps its bounds: its bytes' identity and size
            // tell the change.
            const TPicture& picture = static_cast<const TGraphNode*>(o)->Background();
            Mix(h, reinterpret_cast<uintptr_t>(picture.Graphic()));
            Mix(h, uint64_t(picture.Width()) << 32 | uint32_t(picture.Height()));
        }
    }
    return h;
}

void TView3DWindow::Refresh()
{
    const uint64_t signature = PlanSignature();
    // The isNull check makes the first call render even if the plan's hash happens to equal the
    // initial zero signature.
    if (signature == fSignature && !fPicture.isNull())
        return;
    fSignature = signature;
    Render();
}

QRect TView3DWindow::ViewArea() const
{
    // QRect's bottom is inclusive, hence the +1. The max(1, …) keeps the area non-empty in a
    // window shorter than the bar.
    const int top = fBar ? fBar->geometry().bottom() + 1 : 0;
    return QRect(0, top, width(), std::max(1, height() - top));
}

void TView3DWindow::Render()
{
    const QRect area = ViewArea();
    const double ratio = devicePixelRatioF();
    // The picture is made in device pixels: a 900×650 area at a ratio of 1.5 gives 1350×975.
    // setDevicePixelRatio then lets drawImage paint it back at 900×650 logical pixels.
    const QSize size(std::max(1, int(std::lround(area.width() * ratio))),
                     std::max(1, int(std::lround(area.height() * ratio))));
    fPicture = RenderView3D(fGraph, fMeasurer->Areas(), size, fOptions);
    fPicture.setDevicePixelRatio(ratio);
    update();
}

void TView3DWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = ViewArea();
    // This happens before the first Render.
    if (fPicture.isNull())
        painter.fillRect(area, fOptions.Background);
    else
        painter.drawImage(area.topLeft(), fPicture);
}

void TView3DWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        Render();
}

void TView3DWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The angle and tilt at the press are kept, so each move computes from the start of the drag
    // rather than adding up steps.
    fDragging = true;
    fDragFrom = event->position().toPoint();
    fDragAngle = fOptions.AngleDeg;
    fDragTilt = fOptions.TiltDeg;
    setCursor(Qt::ClosedHandCursor);
}

void TView3DWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!fDragging)
        return QWidget::mouseMoveEvent(event);
    const QPoint d = event->position().toPoint() - fDragFrom;
    // Dragging right turns the flat the way the pointer goes; dragging down lowers the eye toward a
    // level view.
    fOptions.AngleDeg = std::fmod(fDragAngle + d.x() * kTurnPerPixel + 3600.0, 360.0);
    fOptions.TiltDeg = std::clamp(fDragTilt + d.y() * kTiltPerPixel, 0.0, 80.0);
    Render();
}

void TView3DWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // Releases of other buttons, and any release outside a drag, go to QWidget.
    if (!fDragging || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    fDragging = false;
    unsetCursor();
}
