// SPDX-License-Identifier: Apache-2.0
// Mouse and keyboard editing driven through the control's entry points, without a window: press,
// move and release at client points (zoom 100, no scrolling, so client and graph points agree) with a
// recording host, checking states, events and their order.
#include <gtest/gtest.h>

#include "diagram/graphlink.h"
#include "graphtestkit.h"
#include "platform/menu.h"
#include "viewtestkit.h"

namespace {

// kNone means no button or key is held. kLeft means the left button is held.
constexpr TShiftState kNone{};
constexpr TShiftState kLeft{TShiftStateItem::ssLeft};

// Each test drives one control whose host records what the control asks of it.
class InteractionTest : public ::testing::Test, public TWithEngineClasses
{
protected:
    // The host is attached for each test and detached in the destructor body, before either member
    // is destroyed.
    InteractionTest() { g.SetHost(&host); }
    ~InteractionTest() override { g.SetHost(nullptr); }

    // A left press, moves through the points, and the release at the last one, in the toolkit's
    // order (capture, mouse down; release: click, mouse up).
    void LeftDrag(std::initializer_list<TPoint> path, TShiftState keys = {})
    {
        // The path must hold at least one point, because the first one is read unconditionally.
        auto it = path.begin();
        const TPoint first = *it;
        // The button is held for the press and the moves. The release reports only the keys, since
        // the button is no longer down.
        g.MouseDown(TMouseButton::mbLeft, keys + kLeft, first.X, first.Y);
        TPoint last = first;
        for (++it; it != path.end(); ++it) {
            last = *it;
            g.MouseMove(keys + kLeft, last.X, last.Y);
        }
        g.Click();
        g.MouseUp(TMouseButton::mbLeft, keys, last.X, last.Y);
    }
    // KeyDown takes the key as a modifiable reference, so a local copy is passed. The answer tells
    // whether the control used the key.
    bool Key(uint16_t key, TShiftState shift = {})
    {
        uint16_t k = key;
        return g.KeyDown(k, shift);
    }

    // host is declared before g, so g is destroyed first.
    TRecordingHost host;
    TGraphControl g;
};

// A single press and release on an unselected node fires enter, select, begin-drag, click and
// end-drag between the plain mouse events. Entries starting with "Change" are dropped before
// comparing. Without movement the graph stays unmodified, and the node stays selected.
TEST_F(InteractionTest, PressAndReleaseOnAnUnselectedObjectFiresTheDocumentedOrder)
{
    TGraphNode* n = MakeNode(g, {100, 100, 200, 160});
    // The flag is cleared after the node is made, so Modified afterwards reflects only the
    // gesture.
    g.SetModified(false);
    TEventLog events(g);
    g.OnMouseDown = [&](TGraphControl*, TMouseButton, TShiftState, int, int) {
        events.Events.push_back("MouseDown");
    };
    g.OnMouseUp = [&](TGraphControl*, TMouseButton, TShiftState, int, int) {
        events.Events.push_back("MouseUp");
    };
    g.OnObjectClick = [&](TGraphControl*, TGraphObject* o) { events.Add("Click", o); };
    const std::string id = std::to_string(n->ID());

    LeftDrag({{150, 130}});
    const std::vector<std::string> expected = {"MouseDown",       "MouseEnter:" + id, "Select:" + id,
                                               "BeginDrag:" + id, "Click:" + id,      "EndDrag:" + id,
                                               "MouseUp"};
    auto got = events.Take();
    std::erase_if(got, [](const std::string& e) { return e.starts_with("Change"); });
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(g.Modified()); // nothing moved
    EXPECT_TRUE(n->Selected());

    // Moving it marks the graph modified once, at the end of the drag.
    LeftDrag({{150, 130}, {170, 150}});
    got = events.Take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "GraphChange"), 1);
    // The drag moves the node by (20, 20), from {100, 100, 200, 160} to {120, 120, 220, 180}.
    EXPECT_EQ(n->BoundsRect(), TRect(120, 120, 220, 180));
    EXPECT_TRUE(g.Modified());
}

// The press at (13, 21) snaps by adding half a grid and truncating. With grid 8: (17 / 8, 25 / 8)
// gives (16, 24). With grid 20: both give 20. With grid 12: (12, 24). The sizes 16, 20 and 24 are
// each the least grid multiple not below the minimum of 16. After the release the mode returns to
// edit, and the graph is modified.
TEST_F(InteractionTest, InsertingANodeSnapsAndSizesByTheGrid)
{
    struct Case
    {
        int Grid;
        TRect Expected;
    };
    const Case cases[] = {{8, {16, 24, 32, 40}}, {20, {20, 20, 40, 40}}, {12, {12, 24, 36, 48}}};
    for (const auto& c : cases) {
        // Each case uses its own control sharing the fixture's host, and it detaches before the
        // control goes out of scope.
        TGraphControl graph;
        graph.SetHost(&host);
        graph.SetSnapToGrid(true);
        graph.SetGridSize(c.Grid);
        graph.SetMinNodeSize(16);
        graph.SetCommandMode(TGraphCommandMode::cmInsertNode);
        graph.MouseDown(TMouseButton::mbLeft, kLeft, 13, 21);
        ASSERT_EQ(graph.Objects().Count(), 1) << "grid " << c.Grid;
        // The node exists and is being dragged as soon as the press happens. Only its corner waits
        // for the release.
        ASSERT_EQ(graph.DragSource(), graph.Objects().Items(0));
        graph.MouseUp(TMouseButton::mbLeft, kNone, c.Expected.Right, c.Expected.Bottom);
        EXPECT_EQ(graph.Objects().Items(0)->BoundsRect(), c.Expected) << "grid " << c.Grid;
        EXPECT_EQ(graph.CommandMode(), TGraphCommandMode::cmEdit);
        EXPECT_TRUE(graph.Modified());
        graph.SetHost(nullptr);
    }
}

// Escape during an insert removes the node and returns to edit, so the later release inserts
// nothing. During a move of two selected nodes, escape puts both back, reports the end of the drag
// as cancelled, and leaves the graph unmodified.
TEST_F(InteractionTest, EscapeUndoesAnInsertOrAMove)
{
    g.SetCommandMode(TGraphCommandMode::cmInsertNode);
    g.MouseDown(TMouseButton::mbLeft, kLeft, 40, 40);
    g.MouseMove(kLeft, 90, 90);
    ASSERT_EQ(g.Objects().Count(), 1);
    EXPECT_TRUE(Key(VK_ESCAPE));
    EXPECT_EQ(g.Objects().Count(), 0);
    EXPECT_EQ(g.CommandMode(), TGraphCommandMode::cmEdit);
    g.MouseUp(TMouseButton::mbLeft, kNone, 90, 90);
    EXPECT_EQ(g.Objects().Count(), 0);

    TGraphNode* a = MakeNode(g, {100, 100, 150, 150});
    TGraphNode* b = MakeNode(g, {200, 100, 250, 150});
    a->SetSelected(true);
    b->SetSelected(true);
    // Without snapping, the move from (120, 120) to (160, 180) shifts b by exactly (40, 60).
    g.SetSnapToGrid(false);
    g.SetModified(false);
    bool cancelled = false;
    g.OnObjectEndDrag = [&](TGraphControl*, TGraphObject*, THitCode, bool c) { cancelled = c; };
    g.MouseDown(TMouseButton::mbLeft, kLeft, 120, 120);
    g.MouseMove(kLeft, 160, 180);
    EXPECT_EQ(b->BoundsRect(), TRect(240, 160, 290, 210));
    EXPECT_TRUE(Key(VK_ESCAPE));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(a->BoundsRect(), TRect(100, 100, 150, 150));
    EXPECT_EQ(b->BoundsRect(), TRect(200, 100, 250, 150));
    EXPECT_FALSE(g.Modified());
}

// The four objects are a, b, a link at y 100 spanning x 10..140, and a far node. The plain band
// covers the first three and clears once released. Ctrl keeps only nodes. The Shift band starting
// at x 90 toggles b off and the link on, although the link is only partly inside the band. A press
// and release at one empty point deselects all. An Alt band zooms without selecting, and in
// view-only mode a band selects nothing.
TEST_F(InteractionTest, MarkedAreasSelectToggleFilterAndZoom)
{
    TGraphNode* a = MakeNode(g, {10, 10, 50, 50});
    TGraphNode* b = MakeNode(g, {100, 10, 140, 50});
    TGraphLink* l = g.InsertLink(TPoints{{10, 100}, {140, 100}});
    TGraphNode* far = MakeNode(g, {400, 400, 440, 440});
    auto selected = [&] {
        std::vector<bool> s;
        for (TGraphObject* o : {static_cast<TGraphObject*>(a), static_cast<TGraphObject*>(b),
                                static_cast<TGraphObject*>(l), static_cast<TGraphObject*>(far)})
            s.push_back(o->Selected());
        return s;
    };
    const TShiftState shiftKey{TShiftStateItem::ssShift};
    const TShiftState ctrlKey{TShiftStateItem::ssCtrl};

    LeftDrag({{0, 0}, {200, 120}}); // a, b and the link
    EXPECT_EQ(selected(), (std::vector<bool>{true, true, true, false}));
    EXPECT_FALSE(g.ValidMarkedArea());

    LeftDrag({{0, 0}, {200, 120}}, ctrlKey); // nodes only: the link is deselected
    EXPECT_EQ(selected(), (std::vector<bool>{true, true, false, false}));

    LeftDrag({{90, 0}, {200, 120}}, shiftKey); // toggles b and the link, keeps a
    EXPECT_EQ(selected(), (std::vector<bool>{true, false, true, false}));

    LeftDrag({{300, 300}, {300, 300}}); // a click on empty space deselects everything
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, false, false}));

    const TShiftState altKey{TShiftStateItem::ssAlt};
    LeftDrag({{390, 390}, {450, 450}}, altKey); // zooms, selects nothing
    EXPECT_GT(g.Zoom(), 100);
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, false, false}));

    // In view-only mode a band only zooms.
    g.SetZoom(100);
    g.SetCommandMode(TGraphCommandMode::cmViewOnly);
    LeftDrag({{0, 0}, {200, 120}});
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, false, false}));
}

// Pressing on a non-selectable node starts a marked area instead of a drag. Releasing inside the
// node clears the area without selecting the node.
TEST_F(InteractionTest, ANonSelectableObjectStartsAMarkedArea)
{
    TGraphNode* n = MakeNode(g, {10, 10, 100, 100});
    n->SetOptions(n->Options() - TGraphObjectOption::goSelectable);
    g.MouseDown(TMouseButton::mbLeft, kLeft, 50, 50);
    EXPECT_TRUE(g.ValidMarkedArea());
    EXPECT_EQ(g.DragSource(), nullptr);
    g.MouseUp(TMouseButton::mbLeft, kNone, 60, 60);
    EXPECT_FALSE(g.ValidMarkedArea());
    EXPECT_FALSE(n->Selected());
}

// With snapping off, each arrow key moves the selection by one unit: Left and Up take a from 40 to
// 39, and Right brings x back to 40. Tab moves the selection to the next object and Shift+Tab
// back. Without the default key map, Tab goes unused and the selection stays.
TEST_F(InteractionTest, KeysMoveTheSelectionAndTabWalksTheObjects)
{
    // On a fresh graph Left and Up must move too: the selection is confined by its own bounds.
    TGraphNode* a = MakeNode(g, {40, 40, 80, 80});
    TGraphNode* b = MakeNode(g, {120, 40, 160, 80});
    g.SetSnapToGrid(false);
    a->SetSelected(true);
    EXPECT_TRUE(Key(VK_LEFT));
    EXPECT_TRUE(Key(VK_UP));
    EXPECT_EQ(a->BoundsRect(), TRect(39, 39, 79, 79));
    EXPECT_TRUE(Key(VK_RIGHT));
    EXPECT_EQ(a->BoundsRect(), TRect(40, 39, 80, 79));

    EXPECT_TRUE(Key(VK_TAB));
    EXPECT_TRUE(b->Selected());
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(Key(VK_TAB, {TShiftStateItem::ssShift}));
    EXPECT_TRUE(a->Selected());

    g.SetDefaultKeyMap(false);
    EXPECT_FALSE(Key(VK_TAB));
    EXPECT_TRUE(a->Selected());
}

// With nothing to scroll, the arrows are used but positions stay 0. A 3000-unit node makes the
// bars appear. Dragging from (300, 200) to (250, 180) moves the pointer 50 left and 20 up, which
// scrolls to 50 and 20. The cursor shows a grab while panning and a flat hand afterwards. Right
// then scrolls by one increment.
TEST_F(InteractionTest, PanningScrollsWithTheBarsAndArrowsAreUsedWithout)
{
    TGraphControl graph;
    TViewHost view(graph, 400, 300);
    graph.SetCommandMode(TGraphCommandMode::cmPan);
    // Without scroll bars nothing scrolls, but the arrows are still used.
    uint16_t right = VK_RIGHT, down = VK_DOWN;
    EXPECT_TRUE(graph.KeyDown(right, kNone));
    EXPECT_TRUE(graph.KeyDown(down, kNone));
    EXPECT_EQ(graph.HorzScrollBar().Position(), 0);

    MakeNode(graph, {0, 0, 3000, 3000});
    ASSERT_TRUE(graph.HorzScrollBar().IsScrollBarVisible());
    graph.MouseDown(TMouseButton::mbLeft, kLeft, 300, 200);
    EXPECT_EQ(view.Pointer, crHandGrab);
    EXPECT_EQ(graph.Gesture(), TGestureKind::gkPanning);
    graph.MouseMove(kLeft, 250, 180);
    EXPECT_EQ(graph.HorzScrollBar().Position(), 50);
    EXPECT_EQ(graph.VertScrollBar().Position(), 20);
    graph.MouseUp(TMouseButton::mbLeft, kNone, 250, 180);
    EXPECT_EQ(view.Pointer, crHandFlat);
    EXPECT_EQ(graph.Gesture(), TGestureKind::gkIdle);
    EXPECT_TRUE(graph.KeyDown(right, kNone));
    EXPECT_EQ(graph.HorzScrollBar().Position(), 50 + graph.HorzScrollBar().Increment());
}

// The menu records the screen point it was asked to show at, instead of showing anything.
class TRecordingMenu : public TPopupMenu
{
public:
    void Popup(TPoint screenPt) override { Shown.push_back(screenPt); }
    std::vector<TPoint> Shown;
};

// During the drag the popup request is answered true but shows no menu, and a double click fires
// no event. After the release, the press has left the node selected, so its menu shows once and a
// double click reaches it.
TEST_F(InteractionTest, DuringADragNoMenuShowsAndADoubleClickFiresNothing)
{
    TGraphNode* n = MakeNode(g, {10, 10, 100, 100});
    TRecordingMenu menu;
    g.SetObjectPopupMenu(&menu);
    int doubleClicks = 0;
    g.OnObjectDblClick = [&](TGraphControl*, TGraphObject*) { ++doubleClicks; };

    g.MouseDown(TMouseButton::mbLeft, kLeft, 50, 50);
    ASSERT_EQ(g.DragSource(), n);
    EXPECT_TRUE(g.ContextPopup({50, 50}));
    g.DoubleClick();
    EXPECT_TRUE(menu.Shown.empty());
    EXPECT_EQ(doubleClicks, 0);
    g.MouseUp(TMouseButton::mbLeft, kNone, 50, 50);

    // Afterwards the selected object's menu shows, and a double click reaches it.
    EXPECT_TRUE(g.ContextPopup({50, 50}));
    EXPECT_EQ(menu.Shown.size(), 1u);
    g.DoubleClick();
    EXPECT_EQ(doubleClicks, 1);
    // The menu is a local of this test, so it is detached before it is destroyed.
    g.SetObjectPopupMenu(nullptr);
}

// Switching to pan keeps the selection, and switching to node insertion clears it.
TEST_F(InteractionTest, ModeChangesClearOrKeepTheSelection)
{
    TGraphNode* n = MakeNode(g, {10, 10, 100, 100});
    n->SetSelected(true);
    g.SetCommandMode(TGraphCommandMode::cmPan);
    EXPECT_TRUE(n->Selected());
    g.SetCommandMode(TGraphCommandMode::cmInsertNode);
    EXPECT_FALSE(n->Selected());
}

// A link pressed at empty (20, 20) and released inside the node is inserted after it, at index 1.
// It takes that node as its target, and the mode returns to edit.
TEST_F(InteractionTest, AFreeLinkIsDrawnAndHooksWhereItEnds)
{
    TGraphNode* target = MakeNode(g, {200, 200, 260, 260});
    g.SetSnapToGrid(false);
    g.SetCommandMode(TGraphCommandMode::cmInsertLink);
    g.MouseDown(TMouseButton::mbLeft, kLeft, 20, 20);
    g.MouseMove(kLeft, 230, 230);
    g.MouseUp(TMouseButton::mbLeft, kNone, 230, 230);
    ASSERT_EQ(g.Objects().Count(), 2);
    auto* link = dynamic_cast<TGraphLink*>(g.Objects().Items(1));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Target(), target);
    EXPECT_EQ(g.CommandMode(), TGraphCommandMode::cmEdit);
}

// Handlers that free the object in the middle of an operation on it: nothing may touch freed memory
// (AddressSanitizer reports it otherwise).
TEST_F(InteractionTest, HandlersFreeingObjectsMidGestureAreSurvived)
{
    {
        // Each block frees the object from a different handler and clears the handler right after
        // the gesture, so the next block's node is left alone. The blocks reuse one graph: the
        // count of 0 in later blocks shows that each earlier node was freed as well.
        TGraphNode* n = MakeNode(g, {10, 10, 100, 100});
        g.OnObjectSelect = [](TGraphControl*, TGraphObject* o) { o->Free(); };
        LeftDrag({{50, 50}, {60, 60}});
        g.OnObjectSelect = nullptr;
        EXPECT_EQ(g.Objects().IndexOf(n), -1);
    }
    {
        MakeNode(g, {10, 10, 100, 100});
        g.OnObjectBeginDrag = [](TGraphControl*, TGraphObject* o, THitCode) { o->Free(); };
        LeftDrag({{50, 50}, {70, 70}});
        g.OnObjectBeginDrag = nullptr;
        EXPECT_EQ(g.DragSource(), nullptr);
    }
    {
        MakeNode(g, {10, 10, 100, 100});
        g.OnObjectEndDrag = [](TGraphControl*, TGraphObject* o, THitCode, bool) { o->Free(); };
        LeftDrag({{50, 50}, {70, 70}});
        g.OnObjectEndDrag = nullptr;
        EXPECT_EQ(g.Objects().Count(), 0);
    }
    {
        // Here the node is freed during the press that inserts it, so the release has nothing to
        // finish.
        g.SetCommandMode(TGraphCommandMode::cmInsertNode);
        g.OnObjectInsert = [](TGraphControl*, TGraphObject* o) { o->Free(); };
        g.MouseDown(TMouseButton::mbLeft, kLeft, 40, 40);
        g.OnObjectInsert = nullptr;
        g.MouseUp(TMouseButton::mbLeft, kNone, 40, 40);
        EXPECT_EQ(g.Objects().Count(), 0);
    }
    {
        // The insertion block left the control in insert mode, so edit mode is restored for the
        // last gesture.
        g.SetCommandMode(TGraphCommandMode::cmEdit);
        MakeNode(g, {10, 10, 100, 100});
        g.OnObjectMouseEnter = [](TGraphControl*, TGraphObject* o) { o->Free(); };
        LeftDrag({{50, 50}, {60, 60}});
        g.OnObjectMouseEnter = nullptr;
        EXPECT_EQ(g.Objects().Count(), 0);
    }
}

} // namespace
