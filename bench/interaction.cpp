// SPDX-License-Identifier: Apache-2.0
// Interaction on big plans, through the control's input entry points:
//   - the release of a rubber band that covers a tenth of a 100,000-node plan (cmEdit: press on empty
//     space, move, release); peer: QGraphicsScene::setSelectionArea with the same rectangle over the
//     same rectangles as selectable QGraphicsRectItems;
//   - one mouse-move step while 1,000 selected nodes with links hooked to them are dragged, in plans of
//     10,000 and 100,000 objects shown in a GraphWidget (real mouse events to its client area, then the
//     event loop: invalidation and repaint count); peer: the same nodes and lines in a QGraphicsScene
//     shown in a QGraphicsView, the selection moved by the same mouse events (line items follow their
//     nodes from itemChange, as in Qt's diagram examples);
//   - pointer moves over a 100,000-object plan with no button pressed: the object under the pointer
//     and the pointer shape (no peer).
// Our rows report peer_ratio = ours / peer.
#include <benchmark/benchmark.h>

#include "benchkit.h"

#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScrollBar>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/graphnode.h"
#include "platform/host.h"
#include "widget/graphwidget.h"

namespace {

using benchkit::Key;
using benchkit::PeerSeconds;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Counts the paint events a widget receives, to show that a step was repainted.
class TPaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// --- Rubber band -------------------------------------------------------------------------------------
// 100,000 nodes of 25 x 25 on a 40-unit grid, 400 columns by 250 rows: 16,000 x 10,000 units, shown
// whole at zoom 10 in a 1700 x 1100 client area, so one client pixel is ten graph units. The band
// runs from gap to gap over 125 columns and 80 rows: 10,000 nodes, a tenth of the plan.

constexpr int kBandCols = 400, kBandRows = 250, kPitch = 40, kBandNode = 25;
constexpr int kBandCol0 = 100, kBandRow0 = 50, kBandSpanCols = 125, kBandSpanRows = 80;
constexpr int kBandZoom = 10;

TRect BandNodeRect(int col, int row)
{
    return {col * kPitch, row * kPitch, col * kPitch + kBandNode, row * kPitch + kBandNode};
}

// The band's corners in graph units: 10 units left of and above a cell, inside the gap behind the node
// before it.
TPoint BandFrom()
{
    return {kBandCol0 * kPitch - 10, kBandRow0 * kPitch - 10};
}
TPoint BandTo()
{
    return {(kBandCol0 + kBandSpanCols) * kPitch - 10, (kBandRow0 + kBandSpanRows) * kPitch - 10};
}

class TBandHost : public TControlHost
{
public:
    void InvalidateClientRect(const TRect*) override {}
    TSize ClientSize() const override { return {1700, 1100}; }
    void SetPointerOverride(TCursor) override {}
};

void BM_Peer_BandSelect(benchmark::State& state)
{
    QGraphicsScene scene;
    for (int row = 0; row < kBandRows; ++row)
        for (int col = 0; col < kBandCols; ++col) {
            const TRect r = BandNodeRect(col, row);
            auto* item = scene.addRect(r.Left, r.Top, r.Width(), r.Height());
            item->setFlag(QGraphicsItem::ItemIsSelectable);
        }
    QCoreApplication::processEvents(); // the index is built from the event loop
    const TPoint a = BandFrom(), b = BandTo();
    QPainterPath band;
    band.addRect(QRectF(a.X, a.Y, b.X - a.X, b.Y - a.Y));
    double total = 0, call = 0;
    qsizetype selected = 0;
    for (auto _ : state) {
        scene.clearSelection();
        QCoreApplication::processEvents();
        const auto t0 = Clock::now();
        scene.setSelectionArea(band);
        call += Seconds(t0);
        // What the scene leaves to the event loop (its dirty items) is part of the selection's cost.
        QCoreApplication::processEvents();
        const double t = Seconds(t0);
        state.SetIterationTime(t);
        total += t;
        selected = scene.selectedItems().size();
    }
    state.counters["selected"] = static_cast<double>(selected);
    // setSelectionArea alone, without the event loop's share.
    state.counters["call_ms"] = 1e3 * call / static_cast<double>(state.iterations());
    PeerSeconds()[Key("band", kBandRows * kBandCols)] = total / static_cast<double>(state.iterations());
}

void BM_BandSelect(benchmark::State& state)
{
    TBandHost host;
    TGraphControl g;
    g.SetHost(&host);
    g.BeginUpdate();
    for (int row = 0; row < kBandRows; ++row)
        for (int col = 0; col < kBandCols; ++col)
            g.InsertNode(BandNodeRect(col, row));
    g.EndUpdate();
    g.SetZoom(kBandZoom);
    const TPoint a = g.GraphToClient(BandFrom().X, BandFrom().Y);
    const TPoint b = g.GraphToClient(BandTo().X, BandTo().Y);
    if (g.ClientToGraph(a.X, a.Y) != BandFrom() || g.ClientToGraph(b.X, b.Y) != BandTo()) {
        state.SkipWithError("the band's corners do not map back to the graph exactly");
        g.SetHost(nullptr);
        return;
    }
    const TShiftState left{TShiftStateItem::ssLeft};
    double total = 0;
    for (auto _ : state) {
        g.ClearSelection();
        g.MouseDown(TMouseButton::mbLeft, left, a.X, a.Y);
        g.MouseMove(left, b.X, b.Y);
        if (!g.ValidMarkedArea()) {
            state.SkipWithError("the press did not start a band");
            break;
        }
        const auto t0 = Clock::now();
        g.MouseUp(TMouseButton::mbLeft, {}, b.X, b.Y);
        const double t = Seconds(t0);
        state.SetIterationTime(t);
        total += t;
    }
    const int selected = g.SelectedObjectsCount();
    state.counters["selected"] = selected;
    if (selected != kBandSpanCols * kBandSpanRows)
        state.SkipWithError("the band did not select a tenth of the plan");
    benchkit::SetPeerRatio(state, Key("band", kBandRows * kBandCols),
                           total / static_cast<double>(state.iterations()));
    g.SetHost(nullptr);
}

// --- Dragging ----------------------------------------------------------------------------------------
// Rows of 30 x 30 nodes on a 40-unit grid, each node linked to its right neighbour, until the plan
// holds n objects (about half nodes, half links). The selection is the block of 40 columns by 25 rows
// at the top-left, shown at zoom 100 in a 1280 x 800 window; the press is on a node inside it and each
// step moves the pointer one pixel right or back.

constexpr int kViewW = 1280, kViewH = 800;
constexpr int kDragNode = 30, kBlockCols = 40, kBlockRows = 25;

int DragCols(int n)
{
    return n >= 100000 ? 250 : 100;
}

TRect DragNodeRect(int col, int row)
{
    return {col * kPitch, row * kPitch, col * kPitch + kDragNode, row * kPitch + kDragNode};
}

// The grid cells of the plan's nodes, in insertion order, and which of them link to their right
// neighbour, so that both sides build the same content.
struct TDragPlan
{
    int cols = 0, rows = 0, objects = 0;
    std::vector<bool> linkRight; // by cell, row-major
};

TDragPlan MakeDragPlan(int n)
{
    TDragPlan plan;
    plan.cols = DragCols(n);
    // Each full row holds cols nodes and cols - 1 links.
    plan.rows = (n + 2 * plan.cols - 2) / (2 * plan.cols - 1);
    plan.linkRight.assign(static_cast<size_t>(plan.cols * plan.rows), false);
    plan.objects = plan.cols * plan.rows;
    for (int row = 0; row < plan.rows; ++row)
        for (int col = 0; col + 1 < plan.cols && plan.objects < n; ++col, ++plan.objects)
            plan.linkRight[static_cast<size_t>(row * plan.cols + col)] = true;
    return plan;
}

bool InBlock(int col, int row)
{
    return col < kBlockCols && row < kBlockRows;
}

// Where the press lands: the middle of a node inside the block, in client pixels (zoom 100, no
// scrolling on either side).
QPoint PressPoint()
{
    const TRect r = DragNodeRect(10, 10);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// A node that carries the ends of its lines along when it moves.
class TPeerNode : public QGraphicsRectItem
{
public:
    explicit TPeerNode(const TRect& r) : QGraphicsRectItem(0, 0, r.Width(), r.Height())
    {
        setPos(r.Left, r.Top);
        setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    }
    // The line items attached here, and whether this node is their first end.
    std::vector<std::pair<QGraphicsLineItem*, bool>> lines;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override
    {
        if (change == ItemPositionHasChanged) {
            const QPointF c = sceneBoundingRect().center();
            for (auto& [line, first] : lines) {
                QLineF l = line->line();
                if (first)
                    l.setP1(c);
                else
                    l.setP2(c);
                line->setLine(l);
            }
        }
        return QGraphicsRectItem::itemChange(change, value);
    }
};

void BM_Peer_DragStep(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const TDragPlan plan = MakeDragPlan(n);
    QGraphicsScene scene;
    std::vector<TPeerNode*> nodes;
    nodes.reserve(static_cast<size_t>(plan.cols * plan.rows));
    for (int row = 0; row < plan.rows; ++row)
        for (int col = 0; col < plan.cols; ++col) {
            auto* node = new TPeerNode(DragNodeRect(col, row));
            scene.addItem(node);
            nodes.push_back(node);
        }
    for (size_t i = 0; i < plan.linkRight.size(); ++i) {
        if (!plan.linkRight[i])
            continue;
        TPeerNode* a = nodes[i];
        TPeerNode* b = nodes[i + 1];
        auto* line = scene.addLine(QLineF(a->sceneBoundingRect().center(), b->sceneBoundingRect().center()));
        a->lines.emplace_back(line, true);
        b->lines.emplace_back(line, false);
    }
    for (int row = 0; row < plan.rows; ++row)
        for (int col = 0; col < plan.cols; ++col)
            if (InBlock(col, row))
                nodes[static_cast<size_t>(row * plan.cols + col)]->setSelected(true);
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.resize(kViewW, kViewH);
    view.show();
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->minimum());
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->minimum());
    QCoreApplication::processEvents();
    QWidget* viewport = view.viewport();
    TPaintCounter counter;
    viewport->installEventFilter(&counter);

    const QPoint press = view.mapFromScene(QPointF(PressPoint()));
    SendMouse(viewport, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    TPeerNode* probe = nodes[0];
    const QPointF start = probe->pos();
    int step = 0;
    double total = 0, inEvent = 0;
    counter.paints = 0;
    for (auto _ : state) {
        const QPoint at = press + QPoint(++step % 2, 0);
        const auto t0 = Clock::now();
        SendMouse(viewport, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        inEvent += Seconds(t0);
        QCoreApplication::processEvents();
        const double t = Seconds(t0);
        state.SetIterationTime(t);
        total += t;
        if (step == 1 && probe->pos() == start)
            state.SkipWithError("the selection did not move");
    }
    state.counters["paints"] = static_cast<double>(counter.paints) / static_cast<double>(state.iterations());
    // The mouse event alone, before the event loop updates and repaints.
    state.counters["event_ms"] = 1e3 * inEvent / static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(scene.items().size());
    SendMouse(viewport, QEvent::MouseButtonRelease, press + QPoint(step % 2, 0), Qt::LeftButton,
              Qt::NoButton);
    PeerSeconds()[Key("drag", n)] = total / static_cast<double>(state.iterations());
}

// The plan in a shown GraphWidget, its nodes by grid cell.
struct TOurDragPlan
{
    GraphWidget widget;
    std::vector<TGraphNode*> nodes;
    int objects = 0;

    explicit TOurDragPlan(const TDragPlan& plan)
    {
        TGraphControl& g = widget.Graph();
        g.SetSnapToGrid(false);
        g.BeginUpdate();
        nodes.reserve(static_cast<size_t>(plan.cols * plan.rows));
        for (int row = 0; row < plan.rows; ++row)
            for (int col = 0; col < plan.cols; ++col)
                nodes.push_back(g.InsertNode(DragNodeRect(col, row)));
        for (size_t i = 0; i < plan.linkRight.size(); ++i) {
            if (!plan.linkRight[i])
                continue;
            if (TGraphLink* link = g.InsertLink(nodes[i], nodes[i + 1])) {
                link->SetBeginStyle(TLinkBeginEndStyle::lsNone);
                link->SetEndStyle(TLinkBeginEndStyle::lsNone);
            }
        }
        g.EndUpdate();
        objects = g.ObjectsCount();
        widget.resize(kViewW, kViewH);
        widget.show();
        QCoreApplication::processEvents();
    }
};

void BM_DragStep(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const TDragPlan plan = MakeDragPlan(n);
    TOurDragPlan ours(plan);
    TGraphControl& g = ours.widget.Graph();
    for (int row = 0; row < plan.rows; ++row)
        for (int col = 0; col < plan.cols; ++col)
            if (InBlock(col, row))
                ours.nodes[static_cast<size_t>(row * plan.cols + col)]->SetSelected(true);
    QCoreApplication::processEvents();
    QWidget* client = ours.widget.ClientWidget();
    TPaintCounter counter;
    client->installEventFilter(&counter);

    const QPoint press = PressPoint();
    SendMouse(client, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    if (g.Gesture() != TGestureKind::gkDragging || g.DraggingObjects().Count() != kBlockCols * kBlockRows) {
        state.SkipWithError("the press did not start dragging the selection");
        return;
    }
    TGraphNode* probe = ours.nodes[0];
    const int startLeft = probe->BoundsRect().Left;
    int step = 0;
    double total = 0, inEvent = 0;
    counter.paints = 0;
    for (auto _ : state) {
        const QPoint at = press + QPoint(++step % 2, 0);
        const auto t0 = Clock::now();
        SendMouse(client, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        inEvent += Seconds(t0);
        QCoreApplication::processEvents();
        const double t = Seconds(t0);
        state.SetIterationTime(t);
        total += t;
        if (step == 1 && probe->BoundsRect().Left == startLeft)
            state.SkipWithError("the selection did not move");
    }
    state.counters["paints"] = static_cast<double>(counter.paints) / static_cast<double>(state.iterations());
    // The mouse event alone, before the event loop updates and repaints.
    state.counters["event_ms"] = 1e3 * inEvent / static_cast<double>(state.iterations());
    state.counters["objects"] = ours.objects;
    SendMouse(client, QEvent::MouseButtonRelease, press + QPoint(step % 2, 0), Qt::LeftButton, Qt::NoButton);
    benchkit::SetPeerRatio(state, Key("drag", n), total / static_cast<double>(state.iterations()));
}

// --- Pointer moves ----------------------------------------------------------------------------------
// The 100,000-object drag plan with nothing selected; the pointer walks a path of 1,000 client points
// across the window that crosses nodes, links and the gaps between them.

void BM_HoverMove(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TOurDragPlan ours(MakeDragPlan(n));
    TGraphControl& g = ours.widget.Graph();
    std::vector<TPoint> path;
    for (int i = 0; i < 1000; ++i)
        path.push_back({(i * 7) % kViewW, (i * 13 + (i / 50) * 3) % kViewH});
    size_t next = 0;
    int overObjects = 0;
    double total = 0;
    for (auto _ : state) {
        const TPoint p = path[next];
        next = (next + 1) % path.size();
        const auto t0 = Clock::now();
        g.MouseMove({}, p.X, p.Y);
        const double t = Seconds(t0);
        state.SetIterationTime(t);
        total += t;
        overObjects += g.ObjectAtCursor() != nullptr;
        QCoreApplication::processEvents();
    }
    g.MouseLeave();
    const double per = total / static_cast<double>(state.iterations());
    state.counters["move_us"] = 1e6 * per;
    state.counters["over_object"] =
        static_cast<double>(overObjects) / static_cast<double>(state.iterations());
    state.counters["objects"] = ours.objects;
}

} // namespace

// Manual time: the rows show the timed part only (the release, the step, the move), not the set-up
// that each iteration repeats around it.
BENCHMARK(BM_Peer_BandSelect)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_DragStep)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandSelect)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStep)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverMove)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return benchkit::RunWithQt(argc, argv);
}
