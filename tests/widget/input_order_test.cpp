// SPDX-License-Identifier: Apache-2.0
// The order in which real Qt mouse events reach the graph through GraphWidget: a left press captures
// the mouse before OnMouseDown; a left release ends the capture, then clicks (OnObjectClick with a
// selection, OnClick without), then OnMouseUp; the second press of a double click gives the double
// click, then a mouse down flagged as double, and its release no click; a right click gives no
// capture and no click, and the context-menu request that follows its release reaches the graph.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

#include "diagram/graphcontrol.h"
#include "diagram/graphnode.h"
#include "widget/graphwidget.h"

namespace {

using Events = std::vector<std::string>;

std::string ButtonName(TMouseButton button)
{
    switch (button) {
    case TMouseButton::mbLeft:
        return "left";
    case TMouseButton::mbRight:
        return "right";
    case TMouseButton::mbMiddle:
        break;
    }
    return "middle";
}

class InputOrderTest : public ::testing::Test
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
        node = g().InsertNode({20, 20, 80, 60});
        // Each entry says whether the widget held the capture when the graph's event fired.
        g().OnMouseDown = [this](TGraphControl*, TMouseButton b, TShiftState s, int, int) {
            Note("MouseDown(" + ButtonName(b) + (s.Has(TShiftStateItem::ssDouble) ? ", double)" : ")"));
        };
        g().OnMouseUp = [this](TGraphControl*, TMouseButton b, TShiftState, int, int) {
            Note("MouseUp(" + ButtonName(b) + ")");
        };
        g().OnClick = [this](TGraphControl*) { Note("Click"); };
        g().OnDblClick = [this](TGraphControl*) { Note("DblClick"); };
        g().OnObjectClick = [this](TGraphControl*, TGraphObject* o) { Note("ObjectClick" + Which(o)); };
        g().OnObjectDblClick = [this](TGraphControl*, TGraphObject* o) { Note("ObjectDblClick" + Which(o)); };
        g().OnObjectContextPopup = [this](TGraphControl*, TGraphObject* o, TPoint, bool&) {
            Note("ObjectContextPopup" + Which(o));
        };
        g().OnContextPopup = [this](TGraphControl*, TPoint, bool&) { Note("ContextPopup"); };
    }

    TGraphControl& g() { return w.Graph(); }
    QWidget* client() { return w.ClientWidget(); }

    void Note(std::string what)
    {
        if (w.HasCapture())
            what += " [captured]";
        log.push_back(std::move(what));
    }
    std::string Which(TGraphObject* o) const { return o == node ? "(node)" : "(other)"; }

    // What the platform sends with the right press; the widget raises the request after the release.
    void ContextMenuAt(QPoint at)
    {
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, client()->mapToGlobal(at));
        QApplication::sendEvent(client(), &e);
    }

    // Declared first so that it outlives the widget, whose last events still reach the handlers.
    Events log;
    GraphWidget w;
    TGraphNode* node = nullptr;
};

TEST_F(InputOrderTest, MouseEventsReachTheGraphInTheDocumentedOrder)
{
    const QPoint onNode(50, 40), onEmpty(300, 200);
    struct Row
    {
        const char* name;
        std::function<void()> input;
        Events expected;
    };
    const Row rows[] = {
        {"left click on a node",
         [&] {
             QTest::mousePress(client(), Qt::LeftButton, Qt::NoModifier, onNode);
             QTest::mouseRelease(client(), Qt::LeftButton, Qt::NoModifier, onNode);
         },
         {"MouseDown(left) [captured]", "ObjectClick(node)", "MouseUp(left)"}},
        {"left click on empty space",
         [&] {
             QTest::mousePress(client(), Qt::LeftButton, Qt::NoModifier, onEmpty);
             QTest::mouseRelease(client(), Qt::LeftButton, Qt::NoModifier, onEmpty);
         },
         {"MouseDown(left) [captured]", "Click", "MouseUp(left)"}},
        {"left press inside, release outside the client area: no click",
         [&] {
             QTest::mousePress(client(), Qt::LeftButton, Qt::NoModifier, onEmpty);
             QTest::mouseRelease(client(), Qt::LeftButton, Qt::NoModifier, QPoint(-5, 200));
         },
         {"MouseDown(left) [captured]", "MouseUp(left)"}},
        {"double click on a node",
         [&] {
             QTest::mouseClick(client(), Qt::LeftButton, Qt::NoModifier, onNode);
             QTest::mouseDClick(client(), Qt::LeftButton, Qt::NoModifier, onNode);
             QTest::mouseRelease(client(), Qt::LeftButton, Qt::NoModifier, onNode);
         },
         {"MouseDown(left) [captured]", "ObjectClick(node)", "MouseUp(left)",
          "ObjectDblClick(node) [captured]", "MouseDown(left, double) [captured]", "MouseUp(left)"}},
        {"double click on empty space",
         [&] {
             QTest::mouseClick(client(), Qt::LeftButton, Qt::NoModifier, onEmpty);
             QTest::mouseDClick(client(), Qt::LeftButton, Qt::NoModifier, onEmpty);
             QTest::mouseRelease(client(), Qt::LeftButton, Qt::NoModifier, onEmpty);
         },
         {"MouseDown(left) [captured]", "Click", "MouseUp(left)", "DblClick [captured]",
          "MouseDown(left, double) [captured]", "MouseUp(left)"}},
        // Through the window system layer, Qt itself tells the double click from two presses (the
        // second press arrives as the double click only).
        {"double click on a node as the platform delivers it",
         [&] {
             QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                client()->mapTo(&w, onNode));
         },
         {"MouseDown(left) [captured]", "ObjectClick(node)", "MouseUp(left)",
          "ObjectDblClick(node) [captured]", "MouseDown(left, double) [captured]", "MouseUp(left)"}},
        {"right click on a node, then the menu request",
         [&] {
             QTest::mousePress(client(), Qt::RightButton, Qt::NoModifier, onNode);
             ContextMenuAt(onNode);
             QTest::mouseRelease(client(), Qt::RightButton, Qt::NoModifier, onNode);
         },
         {"MouseDown(right)", "MouseUp(right)", "ObjectContextPopup(node)", "ContextPopup"}},
        {"right click on empty space, then the menu request",
         [&] {
             QTest::mousePress(client(), Qt::RightButton, Qt::NoModifier, onEmpty);
             ContextMenuAt(onEmpty);
             QTest::mouseRelease(client(), Qt::RightButton, Qt::NoModifier, onEmpty);
         },
         {"MouseDown(right)", "MouseUp(right)", "ContextPopup"}},
    };
    for (const Row& row : rows) {
        g().ClearSelection();
        log.clear();
        row.input();
        EXPECT_EQ(log, row.expected) << row.name;
        EXPECT_FALSE(w.HasCapture()) << row.name;
        EXPECT_EQ(g().Gesture(), TGestureKind::gkIdle) << row.name;
    }
}

} // namespace
