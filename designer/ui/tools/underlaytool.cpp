// SPDX-License-Identifier: Apache-2.0
#include "designer/ui/tools/underlaytool.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <cmath>
#include <set>

#include "designer/planelements.h"
#include "designer/trace/calibration.h"
#include "designer/trace/underlay.h"
#include "designer/trace/walldetector.h"
#include "designer/ui/housedesigner.h"
#include "designer/ui/planundo.h"
#include "designer/ui/tools/proposaltool.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphnode.h"
#include "widget/graphwidget.h"

namespace {

using TMode = TUnderlayTool::TMode;

// A finder's run: its answer, how far it is, and whether it is called off.
struct TJob
{
    // Written by the finder's thread through its progress callback and read on the window's thread
    // by the poll timer every 50 ms, so it has to be atomic.
    std::atomic<int> Percent{0};
    // Set from the window's thread by the dialog's Cancel or the destructor; the progress callback
    // answers !Cancel, so the finder stops at its next report.
    std::atomic<bool> Cancel{false};
    // Written only by the finder's thread and read in the finished handler after the thread has
    // ended. The job is held by a shared_ptr in both lambdas, so it lives on after d->Job is
    // reset.
    TPlanProposal Result;
};

const QColor kLineColour(220, 0, 0);

} // namespace

class TUnderlayOverlay;

// Shared by the tool and its overlay; the overlay holds a reference to it, so the tool's state
// must outlive the overlay's events.
struct TUnderlayTool::TState
{
    TUnderlayTool* Tool = nullptr;
    THouseDesigner* Window = nullptr;
    TMode Mode = TMode::tmNone;
    // Begin clears it for every mode but tmCalibrateSecond, so a second line is only checked
    // against a first one drawn just before.
    std::optional<TCalibrationLine> First; // the first calibration line, in picture pixels
    // Picture pixels, not plan units, so a dragged corner stays on the same spot of the paper when
    // the view is zoomed or scrolled. Begin's default order is top-left, top-right, bottom-right,
    // bottom-left.
    TPageCorners Corners{};
    // -1 while no corner is held; a drag then changes nothing.
    int DraggedCorner = -1;
    bool Dragging = false;
    QPoint From, To;   // the drag, client pixels
    // Each move event shifts the picture by the difference from this point, not from the drag's
    // start, so the moves add up to the whole drag.
    TPoint LastPlan{}; // the move's last point
    // QPointer becomes null if the canvas deletes the widget, which Refresh checks before use.
    QPointer<TUnderlayOverlay> Overlay;
    QPointer<QWidget> CornerBar;
    QAction* Shown = nullptr;
    // Enabled only while an underlay exists and no recognition runs (UpdateActions).
    std::vector<QAction*> NeedUnderlay;
    // Non-null from Recognise until the finished handler; Recognising() answers from it alone.
    QThread* Thread = nullptr;
    std::shared_ptr<TJob> Job;
    QPointer<QProgressDialog> Progress;
    QTimer* Poll = nullptr;

    TGraphControl& Graph() const { return Window->Canvas().Graph(); }
    // Looked up on each call rather than kept, so it returns null as soon as the plan has no
    // underlay.
    TGraphNode* Underlay() const { return FindUnderlay(Graph()); }
    // Goes through the graph's integer points, so the answer is always a whole number of plan
    // units.
    QPointF ToPlan(QPoint client) const
    {
        const TPoint p = Graph().ClientToGraph(client.x(), client.y());
        return {static_cast<double>(p.X), static_cast<double>(p.Y)};
    }
    QPointF ToClient(QPointF plan) const
    {
        // std::lround rounds halves away from zero: a plan x of 10.5 lands on client pixel 11, and
        // -10.5 on -11.
        const TPoint c = Graph().GraphToClient(static_cast<int>(std::lround(plan.x())),
                                               static_cast<int>(std::lround(plan.y())));
        return {static_cast<double>(c.X), static_cast<double>(c.Y)};
    }
    void Refresh();
};

// The layer over the canvas that takes the pointer while a line, a move or the corners are drawn,
// and shows them.
class TUnderlayOverlay : public QWidget
{
public:
    TUnderlayOverlay(TUnderlayTool::TState& state, QWidget* parent) : QWidget(parent), fState(state)
    {
        // No background is filled, so the canvas stays visible under the lines drawn here.
        setAttribute(Qt::WA_NoSystemBackground);
        // Needs keyboard focus to receive Escape and Enter; Refresh gives it focus whenever a
        // gesture starts.
        setFocusPolicy(Qt::StrongFocus);
        setObjectName(QStringLiteral("UnderlayOverlay"));
        setCursor(Qt::CrossCursor);
        // Watching the parent keeps the overlay as large as the canvas's client widget after each
        // resize.
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            setGeometry(static_cast<QWidget*>(watched)->rect());
        // Returning false lets the client widget handle its own resize as well.
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The quadrilateral is rebuilt from picture pixels through plan units to client pixels on
        // every paint, so it follows zoom and scroll.
        if (fState.Mode == TMode::tmCorners) {
            const TGraphNode* u = fState.Underlay();
            if (!u)
                return;
            QPolygonF quad;
            for (const QPointF& c : fState.Corners)
                quad << fState.ToClient(PictureToPlan(*u, c));
            p.setPen(QPen(kLineColour, 2));
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(quad);
            p.setBrush(Qt::white);
            for (const QPointF& c : quad)
                p.drawEllipse(c, 6, 6);
            return;
        }
        // In move mode the picture itself is what moves, so no line is drawn.
        if (fState.Dragging && fState.Mode != TMode::tmMove) {
            p.setPen(QPen(kLineColour, 2));
            p.drawLine(fState.From, fState.To);
            p.setBrush(kLineColour);
            p.drawEllipse(QPointF(fState.From), 3, 3);
            p.drawEllipse(QPointF(fState.To), 3, 3);
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        const QPoint at = e->position().toPoint();
        fState.Dragging = true;
        fState.From = fState.To = at;
        const QPointF plan = fState.ToPlan(at);
        fState.LastPlan = {static_cast<int>(plan.x()), static_cast<int>(plan.y())};
        fState.DraggedCorner = -1;
        // Picks the corner nearest the press within 12 client pixels: with corners 5 and 9 pixels
        // away, the one 5 away is taken; with none closer than 12, DraggedCorner stays -1.
        if (fState.Mode == TMode::tmCorners)
            if (const TGraphNode* u = fState.Underlay()) {
                double best = 12;
                for (int i = 0; i < 4; ++i) {
                    const QPointF c =
                        fState.ToClient(PictureToPlan(*u, fState.Corners[static_cast<size_t>(i)]));
                    const double dist = std::hypot(c.x() - at.x(), c.y() - at.y());
                    if (dist < best) {
                        best = dist;
                        fState.DraggedCorner = i;
                    }
                }
            }
        update();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!fState.Dragging)
            return;
        fState.To = e->position().toPoint();
        TGraphNode* u = fState.Underlay();
        if (fState.Mode == TMode::tmMove && u) {
            const QPointF plan = fState.ToPlan(fState.To);
            const TPoint now{static_cast<int>(plan.x()), static_cast<int>(plan.y())};
            // Last point (100, 50) and now (130, 45) moves the picture by (30, -5).
            MoveUnderlay(*u, now.X - fState.LastPlan.X, now.Y - fState.LastPlan.Y);
            fState.LastPlan = now;
        } else if (fState.Mode == TMode::tmCorners && u && fState.DraggedCorner >= 0) {
            // Stored back as picture pixels, the same unit as Corners.
            fState.Corners[static_cast<size_t>(fState.DraggedCorner)] =
                PlanToPicture(*u, fState.ToPlan(fState.To));
        }
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A release without a press on the overlay, or of another button, is ignored.
        if (!fState.Dragging || e->button() != Qt::LeftButton)
            return;
        fState.To = e->position().toPoint();
        fState.Dragging = false;
        update();
        // A click without movement gives a equal to b; Calibrate turns that away as shorter than
        // one picture pixel.
        const QPointF a = fState.ToPlan(fState.From), b = fState.ToPlan(fState.To);
        switch (fState.Mode) {
        case TMode::tmStraighten:
            fState.Tool->Straighten(a, b);
            break;
        case TMode::tmCalibrate:
        case TMode::tmCalibrateSecond:
            fState.Tool->Calibrate(a, b);
            break;
        case TMode::tmMove:
            // Begin commits the moves made since the press as the single step 移动底图.
            fState.Tool->Begin(TMode::tmNone);
            break;
        default:
            // Corners mode does nothing on release; Enter or 应用 applies them.
            break;
        }
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape) {
            // Leaving a move this way still commits the moves already made, since Begin commits on
            // leaving tmMove.
            fState.Tool->Begin(TMode::tmNone);
            return;
        }
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && fState.Mode == TMode::tmCorners) {
            fState.Tool->ApplyCorners();
            return;
        }
        // Other keys go on to the base class.
        QWidget::keyPressEvent(e);
    }

private:
    TUnderlayTool::TState& fState;
};

// Brings the overlay and the corner bar into line with Mode; every change of mode or corners ends
// here.
void TUnderlayTool::TState::Refresh()
{
    if (!Overlay)
        return;
    Overlay->setGeometry(Window->Canvas().ClientWidget()->rect());
    Overlay->setVisible(Mode != TMode::tmNone);
    if (Mode != TMode::tmNone) {
        // Raised above the canvas's other children so it takes the pointer; focused so Escape and
        // Enter reach it.
        Overlay->raise();
        Overlay->setFocus();
    }
    if (CornerBar) {
        CornerBar->setVisible(Mode == TMode::tmCorners);
        // Raised after the overlay, so the bar sits above it and its buttons still take clicks.
        CornerBar->raise();
    }
    Overlay->update();
}

TUnderlayTool::TUnderlayTool(THouseDesigner& window)
    : QObject(&window), d(std::make_unique<TState>()), fWindow(window)
{
    d->Tool = this;
    d->Window = &window;
    InstallUnderlayDrawer();
    GraphWidget& canvas = window.Canvas();
    fProposals =
        new TProposalTool(canvas, *window.statusBar(), window.Undo(), window.Document().Openings(), this);
    // After an accept the canvas only needs repainting.
    fProposals->OnAccepted = [this] { fWindow.Canvas().Graph().Invalidate(); };

    // Both the overlay and the bar are children of the canvas's client widget, so they share its
    // coordinates.
    d->Overlay = new TUnderlayOverlay(*d, canvas.ClientWidget());
    d->Overlay->hide();
    d->CornerBar = new QWidget(canvas.ClientWidget());
    d->CornerBar->setObjectName(QStringLiteral("CornerBar"));
    d->CornerBar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(d->CornerBar);
    row->setContentsMargins(6, 4, 6, 4);
    auto* apply = new QPushButton(tr("应用"), d->CornerBar);
    auto* cancel = new QPushButton(tr("取消"), d->CornerBar);
    row->addWidget(apply);
    row->addWidget(cancel);
    connect(apply, &QPushButton::clicked, this, [this] { ApplyCorners(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Begin(TMode::tmNone); });
    d->CornerBar->move(8, 8);
    d->CornerBar->hide();

    // A menu of its own at the end of 文件, beside opening and saving plans.
    fMenu = new QMenu(tr("底图(&U)"), &window);
    fMenu->setObjectName(QStringLiteral("底图"));
    const QList<QAction*> menus = window.menuBar()->actions();
    // The menu bar's first entry is taken as the file menu. The submenu goes before Exit when Exit
    // is in it, else at the end; insertMenu with nullptr appends.
    if (QMenu* file = menus.isEmpty() ? nullptr : menus.first()->menu()) {
        QAction* exit = window.Action(TActionId::actFileExit);
        file->insertMenu(file->actions().contains(exit) ? exit : nullptr, fMenu);
        // Puts a separator between the submenu and Exit (or at the end).
        file->insertSeparator(file->actions().contains(exit) ? exit : nullptr);
    }
    // Each action runs its slot on triggered; those that need an underlay are collected for
    // UpdateActions.
    auto add = [&](const QString& text, const char* name, auto slot, bool needsUnderlay) {
        QAction* a = fMenu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        if (needsUnderlay)
            d->NeedUnderlay.push_back(a);
        return a;
    };
    QAction* import = add(
        tr("导入底图..."), "actUnderlayImport", [this] { Import(); }, false);
    add(
        tr("替换底图..."), "actUnderlayReplace", [this] { Replace(); }, true);
    d->Shown = add(
        tr("显示底图"), "actUnderlayShown", [this](bool on) { SetShown(on); }, true);
    d->Shown->setCheckable(true);
    d->Shown->setChecked(true);
    add(
        tr("不透明度..."), "actUnderlayOpacity", [this] { AskOpacity(); }, true);
    fMenu->addSeparator();
    add(
        tr("移动底图"), "actUnderlayMove", [this] { Begin(TMode::tmMove); }, true);
    add(
        tr("旋转底图..."), "actUnderlayTurn", [this] { AskTurn(); }, true);
    add(
        tr("拉直"), "actUnderlayStraighten", [this] { Begin(TMode::tmStraighten); }, true);
    add(
        tr("校准"), "actUnderlayCalibrate", [this] { Begin(TMode::tmCalibrate); }, true);
    add(
        tr("透视校正"), "actUnderlayCorners", [this] { Begin(TMode::tmCorners); }, true);
    fMenu->addSeparator();
    QAction* recognise = add(
        tr("识别墙体"), "actRecogniseWalls", [this] { Recognise(); }, true);
    fMenu->addSeparator();
    add(
        tr("删除底图"), "actUnderlayRemove", [this] { Remove(); }, true);
    // The enabled states are worked out again each time the menu opens, so they match the plan at
    // that moment.
    connect(fMenu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });

    QToolBar* bar = window.addToolBar(tr("底图"));
    bar->setObjectName(QStringLiteral("UnderlayBar"));
    bar->setMovable(false);
    bar->addAction(import);
    bar->addAction(recognise);
    // A screen reader reads a button by its command's caption.
    for (QAction* a : {import, recognise})
        if (QWidget* button = bar->widgetForAction(a))
            button->setAccessibleName(a->text());
    UpdateActions();
}

// The thread reads the job and the picture, so it is cancelled and waited for before the tool
// goes; the finished handler never runs then, so the thread is deleted here.
TUnderlayTool::~TUnderlayTool()
{
    if (d->Thread) {
        d->Job->Cancel = true;
        d->Thread->wait();
        delete d->Thread;
    }
}

void TUnderlayTool::UpdateActions()
{
    const TGraphNode* u = d->Underlay();
    for (QAction* a : d->NeedUnderlay)
        a->setEnabled(u != nullptr && !Recognising());
    d->Shown->setChecked(u && u->Visible());
}

void TUnderlayTool::Tell(const QString& message, bool problem)
{
    fLastMessage = message;
    fWindow.statusBar()->showMessage(message);
    // Scripted runs never open a message box; tests read fLastMessage.
    if (problem && !Scripted)
        QMessageBox::warning(&fWindow, tr("底图"), message);
}

// Every named change ends here: the undo step, a repaint and fresh action states. Answers what the
// undo history answered.
bool TUnderlayTool::Commit(const QString& name)
{
    const bool done = fWindow.Undo().Commit(name);
    fWindow.Canvas().Graph().Invalidate();
    UpdateActions();
    return done;
}

bool TUnderlayTool::Import()
{
    QString path;
    // Scripted with File set but empty stands for a cancelled dialog; with File unset the file
    // dialog still opens.
    if (Scripted && Scripted->File) {
        if (!*Scripted->File)
            return false;
        path = **Scripted->File;
    } else {
        path = QFileDialog::getOpenFileName(
            &fWindow, tr("导入底图"), QString(),
            tr("户型图 (*.png *.jpg *.jpeg *.bmp *.tif *.tiff *.webp *.pdf);;所有文件 (*)"));
    }
    if (path.isEmpty())
        return false;
    int page = 1;
    // A scripted run without Page keeps page 1; only an unscripted run asks, for a page from 1 to
    // 9999.
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        if (Scripted && Scripted->Page) {
            if (!*Scripted->Page)
                return false;
            page = **Scripted->Page;
        } else if (!Scripted) {
            bool ok = false;
            page = QInputDialog::getInt(&fWindow, tr("导入底图"), tr("PDF 的第几页："), 1, 1, 9999, 1, &ok);
            if (!ok)
                return false;
        }
    }
    return ImportFile(path, page);
}

bool TUnderlayTool::ImportFile(const QString& path, int page)
{
    const TLoadedPicture picture = LoadUnderlayPicture(path, page);
    if (!picture.Ok()) {
        Tell(picture.Error, true);
        return false;
    }
    // Any gesture is left and any shown proposal dropped before the picture changes.
    Begin(TMode::tmNone);
    fProposals->Reject();
    TGraphControl& g = d->Graph();
    // EnsureReady and the 编辑 commit come before the change and the named Commit after it, the same
    // pair as in each command here.
    fWindow.Undo().EnsureReady();
    fWindow.Undo().Commit(tr("编辑"));
    // A new underlay goes where the old one was, else at the top-left of the view.
    TPoint at;
    // The old picture's top-left is kept; otherwise the view's top-left plus 16, held at 0 or
    // more: a view left of -40 gives 0, one of 100 gives 116.
    if (const TGraphNode* old = d->Underlay()) {
        at = {old->BoundsRect().Left, old->BoundsRect().Top};
    } else {
        const TRect view = g.VisibleBounds();
        at = {std::max(0, view.Left + 16), std::max(0, view.Top + 16)};
    }
    // Read before PutUnderlay, after which an underlay always exists.
    const bool first = d->Underlay() == nullptr;
    PutUnderlay(g, picture.Image, picture.PixelsPerMetre, at, picture.Dpi);
    Commit(tr("导入底图"));
    // A first picture is shown whole: the agent straightens, calibrates and traces over all of it.
    // A replaced one keeps the view the agent had.
    if (const TGraphNode* underlay = d->Underlay(); first && underlay)
        fWindow.ShowWhole(underlay->BoundsRect());
    // A photo gets the perspective hint first; otherwise a known PixelsPerMetre (above 0) means no
    // calibration is asked for.
    Tell(picture.Source == TPictureSource::psPhoto ? tr("底图已导入：照片可先做透视校正，再拉直并校准比例")
         : picture.PixelsPerMetre > 0 ? tr("底图已导入，比例已知")
                                      : tr("底图已导入：请拉直并校准比例"),
         false);
    return true;
}

bool TUnderlayTool::Replace()
{
    // Without an underlay nothing is asked; Import itself places the new picture where the old one
    // was.
    return d->Underlay() && Import();
}

bool TUnderlayTool::Remove()
{
    Begin(TMode::tmNone);
    fWindow.Undo().EnsureReady();
    fWindow.Undo().Commit(tr("编辑"));
    // With no underlay removed, no named step is added.
    if (!RemoveUnderlay(d->Graph()))
        return false;
    return Commit(tr("删除底图"));
}

bool TUnderlayTool::SetShown(bool shown)
{
    TGraphNode* u = d->Underlay();
    // Nothing to change: no undo step, only the check mark is set back to the underlay's real
    // state.
    if (!u || u->Visible() == shown) {
        UpdateActions();
        return false;
    }
    fWindow.Undo().EnsureReady();
    fWindow.Undo().Commit(tr("编辑"));
    u->SetVisible(shown);
    return Commit(shown ? tr("显示底图") : tr("隐藏底图"));
}

bool TUnderlayTool::AskOpacity()
{
    const TGraphNode* u = d->Underlay();
    if (!u)
        return false;
    std::optional<int> percent;
    // A scripted empty inner optional leaves percent empty (a cancel); a scripted run without
    // Opacity asks nothing and also changes nothing.
    if (Scripted && Scripted->Opacity) {
        percent = *Scripted->Opacity;
    } else if (!Scripted) {
        bool ok = false;
        // 10 to 100 in steps of 5, starting from the current value.
        const int v = QInputDialog::getInt(&fWindow, tr("底图"), tr("不透明度 (%)："),
                                           UnderlaySettingsOf(*u).OpacityPercent, 10, 100, 5, &ok);
        if (ok)
            percent = v;
    }
    return percent && SetOpacity(*percent);
}

bool TUnderlayTool::SetOpacity(int percent)
{
    TGraphNode* u = d->Underlay();
    if (!u)
        return false;
    fWindow.Undo().EnsureReady();
    fWindow.Undo().Commit(tr("编辑"));
    SetUnderlayOpacity(*u, percent);
    return Commit(tr("底图不透明度"));
}

bool TUnderlayTool::AskTurn()
{
    if (!d->Underlay())
        return false;
    std::optional<double> degrees;
    if (Scripted && Scripted->Angle) {
        degrees = *Scripted->Angle;
    } else if (!Scripted) {
        bool ok = false;
        // -360 to 360 with two decimals.
        const double v = QInputDialog::getDouble(&fWindow, tr("旋转底图"), tr("顺时针旋转角度（度）："), 0,
                                                 -360, 360, 2, &ok);
        if (ok)
            degrees = v;
    }
    return degrees && Turn(*degrees);
}

bool TUnderlayTool::Turn(double degrees)
{
    TGraphNode* u = d->Underlay();
    // Infinite or NaN angles are refused, and turns under 0.005° count as no change and make no
    // undo step.
    if (!u || !std::isfinite(degrees) || std::abs(degrees) < 0.005)
        return false;
    fWindow.Undo().EnsureReady();
    fWindow.Undo().Commit(tr("编辑"));
    TurnUnderlay(*u, degrees);
    return Commit(tr("旋转底图"));
}

void TUnderlayTool::Begin(TMode mode)
{
    const TGraphNode* u = d->Underlay();
    // Without an underlay every gesture becomes tmNone.
    if (!u)
        mode = TMode::tmNone;
    // Only leaving a move commits it, so the moves of one gesture form a single undo step.
    if (d->Mode == TMode::tmMove && mode != TMode::tmMove)
        Commit(tr("移动底图"));
    d->Mode = mode;
    d->Dragging = false;
    if (mode != TMode::tmCalibrateSecond)
        d->First.reset();
    switch (mode) {
    case TMode::tmStraighten:
        fWindow.statusBar()->showMessage(tr("沿一面应当水平或垂直的墙画一条线（Esc 取消）"));
        break;
    case TMode::tmCalibrate:
        fWindow.statusBar()->showMessage(tr("沿一段已知长度的尺寸画一条线，再输入它的长度（Esc 取消）"));
        break;
    case TMode::tmCalibrateSecond:
        fWindow.statusBar()->showMessage(
            tr("比例已设定。可在另一方向再画一条已知长度的线，检查图片是否拉伸（Esc 结束）"));
        break;
    case TMode::tmMove:
        fWindow.statusBar()->showMessage(tr("拖动底图到新位置（Esc 结束）"));
        break;
    case TMode::tmCorners: {
        const QImage image = UnderlayImage(*u);
        const double w = image.width(), h = image.height();
        // Without found corners a 5 % inset is used: a 1000 × 800 picture gives (50, 40), (950,
        // 40), (950, 760), (50, 760).
        d->Corners = FindPaperCorners(image).value_or(
            TPageCorners{QPointF(w * 0.05, h * 0.05), QPointF(w * 0.95, h * 0.05),
                         QPointF(w * 0.95, h * 0.95), QPointF(w * 0.05, h * 0.95)});
        fWindow.statusBar()->showMessage(tr("把四个角点拖到纸张的四角，按回车或“应用”（Esc 取消）"));
        break;
    }
    case TMode::tmNone:
        break;
    }
    d->Refresh();
}

TUnderlayTool::TMode TUnderlayTool::Mode() const
{
    return d->Mode;
}

bool TUnderlayTool::Straighten(QPointF a, QPointF b)
{
    TGraphNode* u = d->Underlay();
    if (!u)
        return false;
    // The line is measured in picture pixels, so the angle is the picture's own and not the
    // view's.
    const auto angle = StraightenAngle(PlanToPicture(*u, a), PlanToPicture(*u, b));
    if (!angle) {
        // A line too short keeps the mode, so the agent can draw again.
        Tell(tr("线太短：请沿墙画一条线"), false);
        return false;
    }
    Begin(TMode::tmNone);
    if (std::abs(*angle) < 0.005) {
        Tell(tr("底图已经是正的"), false);
        return false;
    }
    const bool done = Turn(*angle);
    // Turn has already made its own undo step; this only reports the angle with two decimals.
    Tell(tr("底图已旋转 %1°").arg(*angle, 0, 'f', 2), false);
    return done;
}

bool TUnderlayTool::Calibrate(QPointF a, QPointF b)
{
    TGraphNode* u = d->Underlay();
    if (!u)
        return false;
    // Metres stays 0 until the length is typed.
    TCalibrationLine line{PlanToPicture(*u, a), PlanToPicture(*u, b), 0};
    // Written as !(… >= 1) so a NaN length is refused too.
    if (!(std::hypot(line.B.x() - line.A.x(), line.B.y() - line.A.y()) >= 1)) {
        Tell(tr("校准线太短：请沿已知长度的尺寸画一条线"), true);
        return false;
    }
    QString typed;
    if (Scripted && Scripted->Length) {
        if (!*Scripted->Length)
            return false;
        typed = **Scripted->Length;
    } else if (!Scripted) {
        bool ok = false;
        typed =
            QInputDialog::getText(&fWindow, tr("校准"), tr("这条线的实际长度（如 3600、3.6 m、360 cm）："),
                                  QLineEdit::Normal, QString(), &ok);
        if (!ok)
            return false;
    }
    const TTypedLength length = ParseTypedLength(typed);
    if (!length.Ok()) {
        Tell(length.Error, true);
        return false;
    }
    line.Metres = length.Metres;
    // The line's midpoint in plan units: a = (100, 200), b = (300, 200) gives (200, 200).
    const QPointF keep((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    fWindow.Undo().EnsureReady();
    fWindow.Undo().Commit(tr("编辑"));
    // A first line, or a second without a first, sets one scale from the line alone.
    if (d->Mode != TMode::tmCalibrateSecond || !d->First) {
        const TScale scale = ScaleFromLine(line);
        if (!scale.Ok()) {
            Tell(scale.Error, true);
            return false;
        }
        CalibrateUnderlay(*u, scale.PixelsPerMetreX, scale.PixelsPerMetreY, keep);
        Commit(tr("校准底图"));
        // Begin(tmCalibrateSecond) keeps First, which is set just after it; the status bar then
        // holds Begin's hint, so only fLastMessage takes the scale.
        Begin(TMode::tmCalibrateSecond);
        d->First = line;
        fLastMessage = tr("比例已设定：每米 %1 像素").arg(scale.PixelsPerMetreX, 0, 'f', 1);
        return true;
    }
    // The second line is compared with the first; Difference is a fraction, shown as a percentage
    // with one decimal: 0.034 gives 3.4.
    const TScale scale = ScaleFromLines(*d->First, line);
    if (!scale.Ok()) {
        Tell(scale.Error, true);
        return false;
    }
    bool separate = false;
    const QString difference = QString::number(scale.Difference * 100, 'f', 1);
    if (scale.Stretched) {
        const QString question =
            tr("两个方向的比例相差 %1%，图片可能被拉伸。分别使用水平和垂直比例？").arg(difference);
        // A scripted run answers no unless SeparateScales says otherwise.
        separate = Scripted ? Scripted->SeparateScales.value_or(false)
                            : QMessageBox::question(&fWindow, tr("校准"), question) == QMessageBox::Yes;
        fLastMessage = question;
    }
    // Stretched and declined leaves the scale the first line set.
    if (!scale.Stretched || separate)
        CalibrateUnderlay(*u, scale.PixelsPerMetreX, scale.PixelsPerMetreY, keep);
    Begin(TMode::tmNone);
    Commit(tr("校准底图"));
    Tell(scale.Stretched ? (separate ? tr("已分别设定水平和垂直比例") : tr("保留第一条线的比例"))
                         : tr("两个方向的比例一致（相差 %1%）").arg(difference),
         false);
    return true;
}

const TPageCorners& TUnderlayTool::Corners() const
{
    return d->Corners;
}

void TUnderlayTool::SetCorners(const TPageCorners& corners)
{
    d->Corners = corners;
    d->Refresh();
}

bool TUnderlayTool::ApplyCorners()
{
    TGraphNode* u = d->Underlay();
    // Only in corners mode; after a failure the mode stays so the corners can be moved and applied
    // again.
    if (!u || d->Mode != TMode::tmCorners)
        return false;
    fWindow.Undo().EnsureReady();
    fWindow.Undo().Commit(tr("编辑"));
    QString error;
    if (!RectifyUnderlay(*u, d->Corners, &error)) {
        // An empty error from RectifyUnderlay falls back to the convex-quadrilateral message.
        Tell(error.isEmpty() ? tr("四个角点必须围成一个凸四边形") : error, true);
        return false;
    }
    Begin(TMode::tmNone);
    Commit(tr("透视校正"));
    Tell(tr("底图已拉平：请再校准比例"), false);
    return true;
}

void TUnderlayTool::Recognise()
{
    // One recognition at a time.
    if (Recognising())
        return;
    Begin(TMode::tmNone);
    const TGraphNode* u = d->Underlay();
    if (!u) {
        Tell(tr("请先导入底图"), true);
        return;
    }
    double ppm = 0;
    const QImage picture = DetectionPicture(*u, &ppm);
    // !(ppm > 0) also catches a NaN scale.
    if (picture.isNull() || !(ppm > 0)) {
        Tell(tr("底图的图片无法读取"), true);
        return;
    }
    if (!UnderlaySettingsOf(*u).Calibrated()) {
        // The finder knows a wall by its thickness: at a guessed scale it takes letters and
        // dimension lines for walls and misses the real ones. The agent is offered to calibrate first.
        const QString question = tr("底图尚未校准：按假定的比例识别，墙体可能找错、尺寸不准。先校准比例？");
        fLastMessage = question;
        const bool calibrate =
            Scripted ? Scripted->CalibrateFirst.value_or(false)
                     : QMessageBox::question(&fWindow, tr("识别墙体"), question) == QMessageBox::Yes;
        // Yes starts calibration and drops this recognition; the agent has to choose 识别墙体 again
        // afterwards.
        if (calibrate) {
            Begin(TMode::tmCalibrate);
            return;
        }
        fWindow.statusBar()->showMessage(tr("底图尚未校准：按假定的比例识别，尺寸可能不准"));
    }
    // The walls' pens in use: found walls that near one take it.
    TDetectOptions options;
    // A set drops duplicates and sorts: walls with widths 24, 24 and 12 give PenWidths {12, 24}.
    std::set<int> pens;
    const TGraphObjectList& objects = d->Graph().Objects();
    for (int i = 0; i < objects.Count(); ++i)
        if (objects.Items(i)->InheritsFrom(&TWallLine::ClassInfo))
            pens.insert(objects.Items(i)->Pen().Width());
    options.PenWidths.assign(pens.begin(), pens.end());

    // Kept so the answer is shown only if the same underlay is still there when the finder is
    // done.
    const uint32_t id = u->ID();
    auto job = std::make_shared<TJob>();
    d->Job = job;
    // The thread gets copies of the picture, scale and options and touches neither the graph nor
    // the window.
    d->Thread = QThread::create([job, picture, ppm, options] {
        job->Result = DetectWalls(picture, ppm, options, [job](int percent) {
            job->Percent = percent;
            return !job->Cancel;
        });
    });
    d->Progress = new QProgressDialog(tr("正在识别墙体..."), tr("取消"), 0, 100, &fWindow);
    d->Progress->setObjectName(QStringLiteral("RecognitionProgress"));
    d->Progress->setWindowModality(Qt::WindowModal);
    // The dialog appears only after 300 ms; with autoClose and autoReset off, reaching 100 %
    // neither closes nor resets it, and the finished handler closes it.
    d->Progress->setMinimumDuration(300);
    d->Progress->setAutoClose(false);
    d->Progress->setAutoReset(false);
    // Cancel only raises the flag; the dialog stays until the thread has ended.
    connect(d->Progress, &QProgressDialog::canceled, this, [this] { CancelRecognition(); });
    d->Poll = new QTimer(this);
    d->Poll->setInterval(50);
    connect(d->Poll, &QTimer::timeout, this, [this] {
        if (d->Progress && d->Job)
            d->Progress->setValue(d->Job->Percent);
    });
    d->Poll->start();
    // The tool lives on the window's thread, so the handler runs there after the thread has ended.
    connect(d->Thread, &QThread::finished, this, [this, job, id] {
        // Read before the dialog goes: closing a progress dialog reports a cancel.
        const bool cancelled = job->Cancel;
        d->Poll->stop();
        d->Poll->deleteLater();
        d->Poll = nullptr;
        if (d->Progress) {
            // Disconnecting first keeps the cancel that closing reports from reaching
            // CancelRecognition.
            d->Progress->disconnect(this);
            d->Progress->close();
            d->Progress->deleteLater();
        }
        // deleteLater, because the thread object is still emitting the signal that runs this
        // handler.
        d->Thread->deleteLater();
        d->Thread = nullptr;
        d->Job.reset();
        // Thread is null now, so the actions become enabled again.
        UpdateActions();
        if (cancelled) {
            Tell(tr("已取消识别"), false);
            return;
        }
        const TGraphNode* underlay = FindUnderlay(d->Graph());
        // A removed or replaced underlay drops the answer without a message.
        if (!underlay || underlay->ID() != id)
            return;
        fProposals->Show(PlacedProposal(*underlay, job->Result), tr("底图"));
        // Show writes its report to the status bar; fLastMessage takes the same text.
        fLastMessage = fWindow.statusBar()->currentMessage();
    });
    // Thread is already set, so this disables the actions before the finder starts.
    UpdateActions();
    d->Thread->start();
}

bool TUnderlayTool::Recognising() const
{
    return d->Thread != nullptr;
}

void TUnderlayTool::CancelRecognition()
{
    // Without a running job this does nothing; with one, the finder stops at its next progress
    // report.
    if (d->Job)
        d->Job->Cancel = true;
}
