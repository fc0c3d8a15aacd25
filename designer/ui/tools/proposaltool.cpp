// SPDX-License-Identifier: Apache-2.0
#include "designer/ui/tools/proposaltool.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QWidget>

#include <cmath>
#include <numbers>

#include "designer/openings.h"
#include "designer/ui/planundo.h"
#include "diagram/graphcontrol.h"
#include "widget/graphwidget.h"

namespace {

// The proposal's colour: an orange no plan element has, half see-through so the underlay shows.
const QColor kWallColour(255, 110, 0, 150);
const QColor kOpeningColour(0, 120, 255, 200);
const QColor kTextColour(200, 0, 160);

// Bounds are inclusive, so a point on the rectangle's edge counts as inside; lo must not exceed hi
// on either axis.
bool Inside(TPlanPointF p, TPlanPointF lo, TPlanPointF hi)
{
    return p.X >= lo.X && p.X <= hi.X && p.Y >= lo.Y && p.Y <= hi.Y;
}

// What ProposalWithin leaves out: the rest after taking the rectangle's part.
TPlanProposal Outside(const TPlanProposal& proposal, TPlanPointF a, TPlanPointF b)
{
    // The corners may come in any order; sorting each axis makes a drag up or left give the same
    // rectangle.
    const TPlanPointF lo{std::min(a.X, b.X), std::min(a.Y, b.Y)}, hi{std::max(a.X, b.X), std::max(a.Y, b.Y)};
    TPlanProposal rest;
    rest.Notes = proposal.Notes;
    rest.Angle = proposal.Angle;
    // A wall stays in the rest when either end lies outside, so walls are taken only whole;
    // openings go by their centre, texts by their anchor. These tests have to agree with
    // ProposalWithin, or an element would be added twice or lost.
    for (const TProposedWall& w : proposal.Walls)
        if (!(Inside(w.A, lo, hi) && Inside(w.B, lo, hi)))
            rest.Walls.push_back(w);
    for (const TProposedOpening& o : proposal.Openings)
        if (!Inside(o.Centre, lo, hi))
            rest.Openings.push_back(o);
    for (const TProposedText& t : proposal.Texts)
        if (!Inside(t.At, lo, hi))
            rest.Texts.push_back(t);
    return rest;
}

} // namespace

class TFollower;

// The layer over the canvas that draws the proposal and, while a rectangle is picked, takes the
// pointer; otherwise the pointer goes through it to the plan.
class TProposalOverlay : public QWidget
{
public:
    TProposalOverlay(TProposalTool::TState& state, QWidget* parent) : QWidget(parent), fState(state)
    {
        // Starts transparent to the mouse; Refresh lifts this only while a rectangle is picked.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        // Strong focus lets the overlay receive Escape once BeginAcceptInRectangle gives it the
        // focus.
        setFocusPolicy(Qt::StrongFocus);
        setObjectName(QStringLiteral("ProposalOverlay"));
    }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TProposalTool::TState& fState;
};

// The tool owns this through d, while the overlay and the follower hold references to it, so it
// must outlive both.
struct TProposalTool::TState
{
    TProposalTool* Tool = nullptr;
    GraphWidget* Canvas = nullptr;
    QStatusBar* Status = nullptr;
    TPlanUndo* Undo = nullptr;
    const TOpeningLibrary* Library = nullptr;
    TPlanProposal Proposal;
    QString Source;
    bool Shown = false;
    bool Picking = false;
    bool Dragging = false;
    QPoint DragFrom, DragTo; // client pixels
    // On the canvas, which the window may tear down before the tool.
    QPointer<TProposalOverlay> Overlay;
    QPointer<QWidget> Bar;
    QLabel* BarText = nullptr;
    TFollower* Follower = nullptr;

    TGraphControl& Graph() const { return Canvas->Graph(); }
    QPointF ToClient(TPlanPointF p) const
    {
        // The graph maps whole units; the fraction is added at the zoom.
        const TPoint c =
            Graph().GraphToClient(static_cast<int>(std::floor(p.X)), static_cast<int>(std::floor(p.Y)));
        const double z = Graph().Zoom() / 100.0;
        return {c.X + (p.X - std::floor(p.X)) * z, c.Y + (p.Y - std::floor(p.Y)) * z};
    }
    TPlanPointF ToPlan(QPoint client) const
    {
        // The reverse mapping gives whole plan units, so a dragged rectangle's corners are whole
        // numbers.
        const TPoint p = Graph().ClientToGraph(client.x(), client.y());
        return {static_cast<double>(p.X), static_cast<double>(p.Y)};
    }
    void Refresh()
    {
        // Does nothing once the canvas has torn down the overlay or the bar.
        if (!Overlay || !Bar)
            return;
        Overlay->setGeometry(Canvas->ClientWidget()->rect());
        Overlay->setVisible(Shown);
        // The overlay takes the pointer only while picking; otherwise clicks pass through to the
        // plan.
        Overlay->setAttribute(Qt::WA_TransparentForMouseEvents, !Picking);
        Bar->setVisible(Shown);
        if (Shown) {
            BarText->setText(TProposalTool::tr("识别结果（%1）：%2 段墙，%3 个门窗，%4 个房间名")
                                 .arg(Source)
                                 .arg(Proposal.Walls.size())
                                 .arg(Proposal.Openings.size())
                                 .arg(Proposal.Texts.size()));
            Bar->adjustSize();
            // Raising the bar, then the overlay, then the bar again puts the overlay above the
            // canvas's other children and the bar above the overlay, so its buttons stay
            // clickable.
            Bar->raise();
            Overlay->raise();
            Bar->raise();
        }
        Overlay->update();
    }
};

// Keeps the overlay as large as the canvas.
class TFollower : public QObject
{
public:
    TFollower(TProposalTool::TState& state, QObject* parent) : QObject(parent), fState(state) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && fState.Overlay)
            fState.Overlay->setGeometry(static_cast<QWidget*>(watched)->rect());
        // Returning false lets the canvas handle its resize as well.
        return false;
    }

private:
    TProposalTool::TState& fState;
};

void TProposalOverlay::paintEvent(QPaintEvent*)
{
    if (!fState.Shown)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double zoom = fState.Graph().Zoom() / 100.0;
    for (const TProposedWall& w : fState.Proposal.Walls) {
        // Zoom is a percentage; walls are drawn at least 2 pixels wide so thin ones stay visible
        // when zoomed out.
        p.setPen(QPen(kWallColour, std::max(2.0, w.Thickness * zoom), Qt::SolidLine, Qt::SquareCap));
        p.drawLine(fState.ToClient(w.A), fState.ToClient(w.B));
    }
    for (const TProposedOpening& o : fState.Proposal.Openings) {
        const double a = o.Angle * std::numbers::pi / 180;
        const QPointF c = fState.ToClient(o.Centre);
        // The angle is in degrees; along is half the opening's width in its direction, so the line
        // runs from one end to the other.
        const QPointF along(std::cos(a) * o.Width / 2 * zoom, std::sin(a) * o.Width / 2 * zoom);
        p.setPen(QPen(kOpeningColour, std::max(3.0, 6 * zoom), Qt::SolidLine, Qt::FlatCap));
        p.drawLine(c - along, c + along);
        if (o.Kind == TProposedOpeningKind::pkDoor) {
            // The leaf, standing on its hinge into the side it swings to.
            const QPointF hinge = o.Hinge > 0 ? c + along : c - along;
            const QPointF across(-std::sin(a) * o.Width * zoom * o.Side,
                                 std::cos(a) * o.Width * zoom * o.Side);
            p.setPen(QPen(kOpeningColour, 1.5));
            p.drawLine(hinge, hinge + across);
        }
    }
    p.setPen(kTextColour);
    for (const TProposedText& t : fState.Proposal.Texts) {
        const QString text = QString::fromStdU16String(t.Text);
        const QPointF at = fState.ToClient(t.At);
        const QRectF box = p.fontMetrics().boundingRect(text);
        // Centres the text horizontally on its anchor and lowers the baseline by a quarter of its
        // height.
        p.drawText(at - QPointF(box.width() / 2, -box.height() / 4), text);
    }
    if (fState.Dragging) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(QColor(255, 110, 0, 30));
        // normalized keeps the rectangle valid when it is dragged up or left.
        p.drawRect(QRect(fState.DragFrom, fState.DragTo).normalized());
    }
}

void TProposalOverlay::mousePressEvent(QMouseEvent* e)
{
    if (!fState.Picking || e->button() != Qt::LeftButton)
        return;
    fState.Dragging = true;
    fState.DragFrom = fState.DragTo = e->position().toPoint();
    update();
}

void TProposalOverlay::mouseMoveEvent(QMouseEvent* e)
{
    if (!fState.Dragging)
        return;
    fState.DragTo = e->position().toPoint();
    update();
}

void TProposalOverlay::mouseReleaseEvent(QMouseEvent* e)
{
    if (!fState.Dragging || e->button() != Qt::LeftButton)
        return;
    fState.DragTo = e->position().toPoint();
    fState.Dragging = false;
    fState.Picking = false;
    // The corners are turned into plan coordinates in the order dragged; Outside sorts them.
    const TPlanPointF a = fState.ToPlan(fState.DragFrom), b = fState.ToPlan(fState.DragTo);
    fState.Tool->AcceptWithin(a, b);
    // Picking has ended, so the refresh makes the overlay transparent to the mouse again.
    fState.Refresh();
}

void TProposalOverlay::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && fState.Picking) {
        // Escape ends the picking without accepting anything; the proposal stays shown.
        fState.Picking = fState.Dragging = false;
        fState.Status->clearMessage();
        fState.Refresh();
        return;
    }
    QWidget::keyPressEvent(e);
}

TProposalTool::TProposalTool(GraphWidget& canvas, QStatusBar& status, TPlanUndo& undo,
                             const TOpeningLibrary& library, QObject* parent)
    : QObject(parent), d(std::make_unique<TState>())
{
    d->Tool = this;
    d->Canvas = &canvas;
    d->Status = &status;
    d->Undo = &undo;
    d->Library = &library;
    QWidget* client = canvas.ClientWidget();
    // Overlay and bar are children of the client widget, which deletes them; the follower is a
    // child of this tool.
    d->Overlay = new TProposalOverlay(*d, client);
    d->Overlay->hide();
    d->Follower = new TFollower(*d, this);
    client->installEventFilter(d->Follower);

    d->Bar = new QWidget(client);
    d->Bar->setObjectName(QStringLiteral("ProposalBar"));
    d->Bar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(d->Bar);
    row->setContentsMargins(6, 4, 6, 4);
    d->BarText = new QLabel(d->Bar);
    row->addWidget(d->BarText);
    // Makes a named button on the bar wired to slot; the names let tests find the buttons.
    auto button = [&](const QString& text, const char* name, auto slot) {
        auto* b = new QPushButton(text, d->Bar);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        row->addWidget(b);
    };
    button(tr("全部接受"), "AcceptAll", [this] { AcceptAll(); });
    button(tr("框选接受"), "AcceptInRectangle", [this] { BeginAcceptInRectangle(); });
    button(tr("放弃"), "Reject", [this] { Reject(); });
    // The bar sits near the client's top-left corner and stays hidden until Show.
    d->Bar->move(8, 8);
    d->Bar->hide();
}

TProposalTool::~TProposalTool() = default;

void TProposalTool::Show(const TPlanProposal& proposal, const QString& source)
{
    // A new proposal replaces the old one outright and ends any picking under way.
    d->Picking = d->Dragging = false;
    d->Source = source;
    d->Proposal = proposal;
    d->Shown = !proposal.Empty();
    if (!d->Shown) {
        QString message = tr("未找到墙体");
        // Each note is added after the base message unless it equals it, so notes {"A"} give
        // "<base>；A" without repeating the base.
        for (const std::u16string& note : proposal.Notes)
            if (QString::fromStdU16String(note) != message)
                message += QStringLiteral("；") + QString::fromStdU16String(note);
        d->Status->showMessage(message);
    } else {
        d->Status->showMessage(tr("请检查识别结果：全部接受、框选接受或放弃"));
    }
    d->Refresh();
}

bool TProposalTool::Showing() const
{
    return d->Shown;
}

const TPlanProposal& TProposalTool::Proposal() const
{
    return d->Proposal;
}

namespace {

// Adds part of a proposal as one step of the history.
void Take(TProposalTool::TState& s, const TPlanProposal& part)
{
    // Order matters: edits under way are committed first as their own step, so the step named for
    // the acceptance holds only what the proposal added.
    s.Undo->EnsureReady();
    // What was under way before is a step of its own.
    s.Undo->Commit(TProposalTool::tr("编辑"));
    ApplyProposal(s.Graph(), part, *s.Library);
    s.Undo->Commit(TProposalTool::tr("接受识别结果"));
}

} // namespace

bool TProposalTool::AcceptAll()
{
    if (!d->Shown)
        return false;
    // Copied before the state is cleared, so it can still be applied and counted afterwards.
    const TPlanProposal all = d->Proposal;
    d->Proposal = {};
    d->Shown = false;
    d->Picking = false;
    Take(*d, all);
    // The message counts walls and openings; room names are not counted.
    d->Status->showMessage(tr("已加入 %1 段墙和 %2 个门窗").arg(all.Walls.size()).arg(all.Openings.size()));
    d->Refresh();
    // OnAccepted runs last, after the plan and the overlay are updated.
    if (OnAccepted)
        OnAccepted();
    return true;
}

void TProposalTool::BeginAcceptInRectangle()
{
    if (!d->Shown)
        return;
    d->Picking = true;
    d->Status->showMessage(tr("在要接受的部分上拖出一个矩形（Esc 取消）"));
    d->Refresh();
    // The overlay needs the focus so that Escape reaches its keyPressEvent.
    if (d->Overlay)
        d->Overlay->setFocus();
}

bool TProposalTool::PickingRectangle() const
{
    return d->Picking;
}

bool TProposalTool::AcceptWithin(TPlanPointF a, TPlanPointF b)
{
    if (!d->Shown)
        return false;
    // Picking ends whether or not the rectangle held anything.
    d->Picking = false;
    const TPlanProposal part = ProposalWithin(d->Proposal, a, b);
    if (part.Empty()) {
        // Nothing in the rectangle: the proposal stays whole and shown.
        d->Status->showMessage(tr("矩形内没有识别结果"));
        d->Refresh();
        return false;
    }
    // Only the part outside stays shown; the bar goes away once the last element is taken.
    d->Proposal = Outside(d->Proposal, a, b);
    d->Shown = !d->Proposal.Empty();
    Take(*d, part);
    d->Status->showMessage(tr("已加入 %1 段墙和 %2 个门窗").arg(part.Walls.size()).arg(part.Openings.size()));
    d->Refresh();
    if (OnAccepted)
        OnAccepted();
    return true;
}

void TProposalTool::Reject()
{
    // Rejecting adds nothing to the plan or the history.
    d->Proposal = {};
    d->Shown = d->Picking = d->Dragging = false;
    d->Status->clearMessage();
    d->Refresh();
}

QWidget* TProposalTool::Overlay() const
{
    return d->Overlay;
}

QWidget* TProposalTool::Bar() const
{
    return d->Bar;
}
