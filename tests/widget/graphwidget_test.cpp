// SPDX-License-Identifier: Apache-2.0
// GraphWidget under the offscreen platform: sizes and scroll ranges, the real scroll bars, wheel and
// Ctrl+wheel, keys reaching the graph before focus handling, painting only the invalid area, and the
// pointer shapes.
#include <gtest/gtest.h>

#include <limits>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "diagram/graphcontrol.h"
#include "diagram/graphnode.h"
#include "widget/graphcursors.h"
#include "widget/graphwidget.h"

namespace {

class GraphWidgetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (TGraphControl::NodeClassCount() == 0)
            TGraphControl::RegisterEngineClasses();
    }

    void SetUp() override
    {
        w.resize(400, 300);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        g().SetColor(clWhite);
    }

    TGraphControl& g() { return w.Graph(); }
    QWidget* client() { return w.ClientWidget(); }

    void Wheel(QPoint at, QPoint angle, Qt::KeyboardModifiers mods)
    {
        const QPointF global = client()->mapToGlobal(QPointF(at));
        QWheelEvent e(QPointF(at), global, QPoint(), angle, Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(client(), &e);
    }

    GraphWidget w;
};

// The node's right edge at 1000 is wider than the 400-pixel window, so only the horizontal bar
// appears; its height of 50 fits. The client loses the bar's height. The range is the content
// extent minus the client width, 1000 - 400 = 600, and the Qt bar's maximum matches it. The
// expected page step of 401 is one more than the client width.
TEST_F(GraphWidgetTest, ResizingChangesRangesAndTheBarsFollow)
{
    g().InsertNode({900, 10, 1000, 50});
    EXPECT_TRUE(w.HorizontalBar()->isVisible());
    EXPECT_FALSE(w.VerticalBar()->isVisible());
    const int barHeight = w.HorizontalBar()->height();
    EXPECT_EQ(client()->height(), 300 - barHeight);
    EXPECT_EQ(g().HorzScrollBar().CalcRange(), 1000 - 400);
    EXPECT_EQ(w.HorizontalBar()->maximum(), 600);
    EXPECT_EQ(w.HorizontalBar()->pageStep(), 401);

    // At 1100 wide the whole node fits, so the bar hides, the client takes the whole window and
    // the range drops to 0.
    w.resize(1100, 300);
    EXPECT_FALSE(w.HorizontalBar()->isVisible());
    EXPECT_EQ(client()->size(), QSize(1100, 300));
    EXPECT_EQ(g().HorzScrollBar().CalcRange(), 0);

    // At 500 wide the range is 1000 - 500 = 500, and at scroll position 0 the view's right edge
    // sits at graph x 500.
    w.resize(500, 200);
    EXPECT_TRUE(w.HorizontalBar()->isVisible());
    EXPECT_EQ(g().HorzScrollBar().CalcRange(), 500);
    EXPECT_EQ(g().VisibleBounds().Right, 500);
}

TEST_F(GraphWidgetTest, ScrollBarsMoveTheView)
{
    // A 2000 x 1500 node exceeds the client on both axes, so both bars must be shown before they
    // are triggered.
    g().InsertNode({0, 0, 2000, 1500});
    QScrollBar* h = w.HorizontalBar();
    QScrollBar* v = w.VerticalBar();
    ASSERT_TRUE(h->isVisible());
    ASSERT_TRUE(v->isVisible());
    // One single step moves by the graph's increment of 8. The graph bar, the Qt bar and the
    // client-to-graph mapping all agree on it.
    h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(g().HorzScrollBar().Position(), 8);
    EXPECT_EQ(h->value(), 8);
    EXPECT_EQ(g().ClientToGraph(0, 0), TPoint(8, 0));
    // A page step moves by exactly one client height.
    v->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(g().VertScrollBar().Position(), client()->height());
    h->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(g().HorzScrollBar().Position(), 2000 - client()->width());
    EXPECT_EQ(h->value(), h->maximum());
    // Moving the graph's bar moves the window's.
    g().VertScrollBar().SetPosition(77);
    EXPECT_EQ(v->value(), 77);
}

TEST_F(GraphWidgetTest, WheelScrollsAndCtrlWheelZoomsAboutThePointer)
{
    g().InsertNode({0, 0, 3000, 3000});
    // One notch (120, which Qt counts in eighths of a degree) towards the user scrolls down three
    // increments, and the opposite notch returns to 0.
    Wheel({50, 50}, {0, -120}, Qt::NoModifier);
    EXPECT_EQ(g().VertScrollBar().Position(), 3 * g().VertScrollBar().Increment());
    Wheel({50, 50}, {0, 120}, Qt::NoModifier);
    EXPECT_EQ(g().VertScrollBar().Position(), 0);
    // With Shift, the vertical wheel scrolls horizontally.
    Wheel({50, 50}, {0, -120}, Qt::ShiftModifier);
    EXPECT_EQ(g().HorzScrollBar().Position(), 3 * g().HorzScrollBar().Increment());

    // The view starts scrolled away from the origin, so zooming about the pointer has to change
    // the scroll positions as well as the scale.
    g().HorzScrollBar().SetPosition(300);
    g().VertScrollBar().SetPosition(200);
    const QPoint at(120, 90);
    // The graph point under the pointer is recorded so that both zoom steps can be checked to keep
    // it under the same client pixel.
    const TPoint under = g().ClientToGraph(at.x(), at.y());
    Wheel(at, {0, 120}, Qt::ControlModifier);
    EXPECT_EQ(g().Zoom(), 125);
    EXPECT_EQ(g().ClientToGraph(at.x(), at.y()), under);
    Wheel(at, {0, -120}, Qt::ControlModifier);
    EXPECT_EQ(g().Zoom(), 100);
    EXPECT_EQ(g().ClientToGraph(at.x(), at.y()), under);
}

TEST_F(GraphWidgetTest, KeysReachTheGraphBeforeFocusHandling)
{
    auto* a = g().InsertNode({10, 10, 50, 50});
    auto* b = g().InsertNode({100, 10, 150, 50});
    // Tab would normally move focus to another widget. The checks show the graph takes it: the
    // first Tab selects the first inserted node, and focus stays on the client.
    client()->setFocus();
    QTest::keyClick(client(), Qt::Key_Tab);
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(client()->hasFocus());
    QTest::keyClick(client(), Qt::Key_Tab);
    EXPECT_TRUE(b->Selected());
    // Backtab with Shift steps the selection back from b to a.
    QTest::keyClick(client(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(a->Selected());
    const int left = a->BoundsRect().Left;
    // An arrow key moves the selected node. The test checks only that its left edge increases, not
    // by how much.
    QTest::keyClick(client(), Qt::Key_Right);
    EXPECT_GT(a->BoundsRect().Left, left);
    EXPECT_TRUE(client()->hasFocus());
}

TEST_F(GraphWidgetTest, PaintsOnlyTheInvalidAreaThroughTheGraph)
{
    auto* n = g().InsertNode({20, 20, 80, 60});
    n->Brush().SetColor(clRed);
    // grab() renders the client offscreen, so the pixels come from the graph's own paint. The
    // point (50,40) lies inside the node's 20..80 by 20..60 rectangle.
    const QImage shot = client()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(50, 40), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(8, 8), QColor(128, 128, 128)); // a grid dot
    // The neighbour of the grid dot shows the white background set in SetUp.
    EXPECT_EQ(shot.pixelColor(9, 8), QColor(255, 255, 255));

    QCoreApplication::processEvents(); // pending repaints first
    std::vector<TRect> clips;
    // The hook records the canvas clip of each paint the graph performs.
    g().OnBeforeDraw = [&](TGraphControl*, TCanvas& canvas) { clips.push_back(canvas.ClipBox()); };
    // repaint() paints synchronously. The Qt rectangle at (30,40) with size 10 x 5 becomes a TRect
    // whose right and bottom are exclusive, (30,40,40,45), and it arrives as exactly one paint.
    client()->repaint(QRect(30, 40, 10, 5));
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0], TRect(30, 40, 40, 45));
    // The hook captures the local vector by reference, so it is cleared before the test returns
    // and any later paint cannot write into a destroyed vector.
    g().OnBeforeDraw = nullptr;
}

// Found by the monkey: an object dragged far out asked for a repaint from the engine's lowest to its
// highest coordinate, whose width overflowed an int (UBSan) and reached Qt negative.
TEST_F(GraphWidgetTest, RepaintsAsWideAsTheCoordinatesGoAreCutToTheClient)
{
    // Pending paints are flushed first so that only the invalidations below are recorded.
    QCoreApplication::processEvents();
    std::vector<TRect> clips;
    g().OnBeforeDraw = [&](TGraphControl*, TCanvas& canvas) { clips.push_back(canvas.ClipBox()); };
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // The cases are the whole int plane, a span from the minimum on one axis at a time, and a
    // rectangle that starts slightly negative.
    const TRect cases[] = {{lo, lo, hi, hi}, {lo, 10, 50, 20}, {30, lo, 40, hi}, {-5, -5, 10, 10}};
    for (const TRect& r : cases) {
        w.InvalidateClientRect(&r);
        // Events are processed after each invalidation so that each case produces its own paint.
        QCoreApplication::processEvents();
    }
    // This rectangle lies wholly outside the client. The loop below checks any clip that results
    // from it.
    const TRect offClient{5000, 5000, 6000, 6000};
    w.InvalidateClientRect(&offClient);
    QCoreApplication::processEvents();
    g().OnBeforeDraw = nullptr;
    ASSERT_FALSE(clips.empty());
    const int width = client()->width(), height = client()->height();
    // Every recorded clip must lie within 0..width by 0..height of the client.
    for (const TRect& c : clips) {
        EXPECT_GE(c.Left, 0);
        EXPECT_GE(c.Top, 0);
        EXPECT_LE(c.Right, width);
        EXPECT_LE(c.Bottom, height);
    }
}

TEST_F(GraphWidgetTest, PointerShapesAreApplicationWideOverrides)
{
    const struct
    {
        TCursor number;
        QPoint hot;
    } images[] = {{51, {7, 14}}, {52, {7, 14}}, {53, {2, 1}}, {54, {9, 9}},
                  {55, {9, 9}},  {56, {7, 7}},  {57, {9, 9}}};
    for (const auto& i : images) {
        // Each listed number has a bitmap cursor of 32 x 32 with the hot spot given in the table.
        const QCursor* c = GraphCursorImage(i.number);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->shape(), Qt::BitmapCursor);
        EXPECT_EQ(c->hotSpot(), i.hot) << i.number;
        EXPECT_EQ(c->bitmap().size(), QSize(32, 32));
    }
    // Number 50 has no image, so the lookup returns null.
    EXPECT_EQ(GraphCursorImage(50), nullptr);

    // A number with an image becomes an application-wide override cursor that uses that image's
    // hot spot.
    w.SetPointerOverride(55);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(9, 9));
    // A standard cursor constant maps to the matching Qt cursor shape instead.
    w.SetPointerOverride(crSizeWE);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeHorCursor);
    // Over no object the graph shows its own cursor; leaving gives the default back.
    g().SetCursor(crCross);
    QTest::mouseMove(client(), QPoint(300, 200));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // A Leave event removes the override entirely and resets the widget's recorded override to
    // crDefault.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(client(), &leave);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w.PointerOverride(), crDefault);
}

TEST_F(GraphWidgetTest, MousePressSelectsTheObjectUnderThePointer)
{
    auto* n = g().InsertNode({20, 20, 80, 60});
    // A left click inside the node selects it and gives the client focus. A click on empty space
    // afterwards clears the selection.
    QTest::mouseClick(client(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
    EXPECT_TRUE(n->Selected());
    EXPECT_TRUE(client()->hasFocus());
    QTest::mouseClick(client(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    EXPECT_FALSE(n->Selected());
}

TEST_F(GraphWidgetTest, TransparentShowsTheParentBeneath)
{
    QWidget parent;
    parent.resize(300, 200);
    QPalette p = parent.palette();
    p.setColor(QPalette::Window, QColor(0, 200, 0));
    parent.setPalette(p);
    parent.setAutoFillBackground(true);
    // The inner widget is owned by its Qt parent, which deletes it when the parent goes out of
    // scope.
    auto* inner = new GraphWidget(&parent);
    inner->setGeometry(20, 20, 200, 150);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // The grid is turned off so that pixel (5,5) shows only the background, first opaque white and
    // then the parent's green.
    inner->Graph().SetShowGrid(false);
    inner->Graph().SetColor(clWhite);
    EXPECT_EQ(inner->ClientWidget()->grab().toImage().pixelColor(5, 5), QColor(255, 255, 255));
    inner->Graph().SetTransparent(true);
    EXPECT_EQ(inner->ClientWidget()->grab().toImage().pixelColor(5, 5), QColor(0, 200, 0));
}

} // namespace
