// SPDX-License-Identifier: Apache-2.0
// The container side of the graph control and the generic object machinery: identifiers, the order
// of events, batching, selection, deletion with its veto, walking, constraints, the registry.
#include <gtest/gtest.h>

#include "graphtestkit.h"

// TFailingNode's class info is what InsertNodeWithAFailingClassLeavesNothing hands to InsertNode,
// which then answers nullptr; TProbeNode is the node whose Reports and VisualRectComputations the
// change and rectangle tests read.
DIAGRAM_DEFINE_CLASS(TProbeNode, TRectangularNode, false);
DIAGRAM_DEFINE_CLASS(TFailingNode, TRectangularNode, false);

namespace {

using Events = std::vector<std::string>;
// The four change flags that ChangesInsideAnUpdateAreReportedOnceWithTheirUnion checks against:
// the single report, multiplied with this set, must give the whole set back.
constexpr TGraphChangeFlags kAll4{TGraphChangeFlag::gcView, TGraphChangeFlag::gcData,
                                  TGraphChangeFlag::gcText, TGraphChangeFlag::gcPlacement};

// Each test gets a fresh graph and a fresh recording host, so identifiers start again at 1 and no
// handler carries over between tests.
class GraphControlTest : public ::testing::Test, private TWithEngineClasses
{
protected:
    // The engine classes must be registered before the first InsertNode, and the host is set so
    // that repaint requests land in host.Invalidated, which
    // UpdateBatchCollectsRepaintsAndTheModifiedFlag reads.
    void SetUp() override
    {
        EnsureEngineClasses();
        g.SetHost(&host);
    }

    TRecordingHost host;
    TGraphControl g;
};

TEST_F(GraphControlTest, EngineClassesAreRegisteredInOrderAndGiveTheDefaults)
{
    // At least seven classes must exist so that the loop below can index 0 to 6; more may follow,
    // since only the first seven are checked.
    ASSERT_GE(TGraphControl::NodeClassCount(), 7);
    const char* expected[] = {"TRectangularNode", "TRoundRectangularNode", "TEllipticNode", "TTriangularNode",
                              "TRhomboidalNode",  "TPentagonalNode",       "THexagonalNode"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(TGraphControl::NodeClasses(i)->Name, expected[i]);
    EXPECT_EQ(g.DefaultNodeClass(), &TRectangularNode::ClassInfo);
    // The lookup is given an all-lowercase name and still finds the class, so names are matched
    // without regard to case.
    EXPECT_EQ(TGraphControl::FindClass("tellipticnode"), &TEllipticNode::ClassInfo);
    // An index equal to the count is one past the end and must throw rather than answer null.
    EXPECT_THROW(TGraphControl::NodeClasses(TGraphControl::NodeClassCount()), EListError);
}

TEST_F(GraphControlTest, IdentifiersCountUpAndSkipNumbersInUse)
{
    // Numbering starts at 1 on an empty graph, so the three nodes get 1, 2 and 3.
    auto* a = g.InsertNode({0, 0, 20, 20});
    auto* b = g.InsertNode({0, 0, 20, 20});
    auto* c = g.InsertNode({0, 0, 20, 20});
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->ID(), 1u);
    EXPECT_EQ(b->ID(), 2u);
    EXPECT_EQ(c->ID(), 3u);
    ASSERT_TRUE(b->Delete());
    // Count + 1 = 3 is taken, so the next free number is 4; freed numbers may come back later.
    auto* d = g.InsertNode({0, 0, 20, 20});
    EXPECT_EQ(d->ID(), 4u);
    EXPECT_EQ(g.FindObjectByID(4), d);
    EXPECT_EQ(g.FindObjectByID(2), nullptr);
    auto* e = g.InsertNode({0, 0, 20, 20});
    EXPECT_EQ(e->ID(), 5u);
}

TEST_F(GraphControlTest, FindObjectByIDFollowsTheListAndNamesTheLastOfSeveralCarriers)
{
    TGraphObject* a = g.InsertNode({0, 0, 20, 20});
    TGraphObject* b = g.InsertNode({30, 0, 50, 20});
    TGraphObject* c = g.InsertNode({60, 0, 80, 20});
    // Each step acts on the graph and then looks up one number; expected is a function so that it
    // reads a, b or c after the action has replaced them.
    struct Step
    {
        const char* name;
        std::function<void()> action;
        uint32_t id;
        std::function<TGraphObject*()> expected;
    };
    // Two carriers of one number exist while a read is in flight; the list order decides then.
    const Step steps[] = {
        {"one carrier", [] {}, 2, [&] { return b; }},
        {"c takes a's number and stands after it", [&] { g.ChangeObjectID(c, 1); }, 1, [&] { return c; }},
        {"c's old number names nothing", [] {}, 3, [] { return nullptr; }},
        {"c sent to the back", [&] { c->SendToBack(); }, 1, [&] { return a; }},
        {"the later carrier converted", [&] { a = a->ConvertTo(&TEllipticNode::ClassInfo); }, 1,
         [&] { return a; }},
        {"the later carrier freed", [&] { a->Free(); }, 1, [&] { return c; }},
        {"the one carrier converted", [&] { c = c->ConvertTo(&TEllipticNode::ClassInfo); }, 1,
         [&] { return c; }},
        {"b takes the number after c", [&] { g.ChangeObjectID(b, 1); }, 1, [&] { return b; }},
        {"c brought to the front", [&] { c->BringToFront(); }, 1, [&] { return c; }},
        {"c gives the number up", [&] { g.ChangeObjectID(c, 7); }, 1, [&] { return b; }},
        {"c under its new number", [] {}, 7, [&] { return c; }},
        {"b freed", [&] { b->Free(); }, 1, [] { return nullptr; }},
    };
    // Traced: once c takes 1 it stands after a, so c is found; after SendToBack c is first and a
    // later, so a is found; after a is freed only c is left; b then takes 1 behind c, so b wins
    // until c is brought to the front.
    for (const auto& step : steps) {
        step.action();
        EXPECT_EQ(g.FindObjectByID(step.id), step.expected()) << step.name;
    }
}

TEST_F(GraphControlTest, EventOrderFollowsTheDocumentedTable)
{
    // The log records every event the graph fires; Take hands back what was collected and empties
    // it, so each step sees only its own events.
    TEventLog log(g);
    struct Step
    {
        const char* name;
        std::function<void()> action;
        Events expected;
    };
    TGraphNode* n = nullptr;
    TGraphNode* m = nullptr;
    // A step's events are listed in the order they fire. A new node is asked about its bounds
    // before it has an identifier, which is why those two events show 0.
    const Step steps[] = {
        {"new node",
         [&] {
             n = g.InsertNode({10, 10, 50, 50});
         },
         {"CanMoveResize:0", "NodeMoveResize:0", "InitInstance:1", "Insert:1", "GraphChange"}},
        {"SetBounds",
         [&] { n->SetBounds(20, 20, 40, 40); },
         {"CanMoveResize:1", "Change:1", "GraphChange", "NodeMoveResize:1"}},
        {"data property", [&] { n->SetHint(u"hint"); }, {"Change:1", "GraphChange"}},
        {"select", [&] { n->SetSelected(true); }, {"Select:1"}},
        {"second node",
         [&] {
             m = g.InsertNode({100, 10, 150, 50});
         },
         {"CanMoveResize:0", "NodeMoveResize:0", "InitInstance:2", "Insert:2", "GraphChange"}},
        {"plain click on the unselected one",
         [&] {
             // A right-button press on the unselected second node first deselects node 1 and then
             // selects node 2.
             m->HandleMouseDown(TMouseButton::mbRight, {}, {110, 20});
         },
         {"Select:1", "Select:2"}},
        {"z-order", [&] { m->SendToBack(); }, {"GraphChange"}},
        {"delete", [&] { m->Delete(); }, {"CanRemove:2", "Select:2", "Remove:2", "GraphChange"}},
        {"clear", [&] { g.Clear(); }, {"Remove:1", "GraphChange"}},
    };
    for (const auto& step : steps) {
        log.Take();
        step.action();
        EXPECT_EQ(log.Take(), step.expected) << step.name;
    }
    // Clear at the end leaves the graph unmodified, even though every step before it changed the
    // graph.
    EXPECT_FALSE(g.Modified());
}

TEST_F(GraphControlTest, ChangesInsideAnUpdateAreReportedOnceWithTheirUnion)
{
    auto* n = MakeNode<TProbeNode>(g, {0, 0, 40, 40});
    // Creating the node already produced reports; clearing them leaves only what the update below
    // causes.
    n->Reports.clear();
    n->BeginUpdate();
    n->SetText(u"x");
    TPen pen;
    pen.SetWidth(3);
    n->SetPen(pen);
    n->SetVisible(false);
    // Inside BeginUpdate nothing is reported, whatever setter runs; the single report comes from
    // EndUpdate.
    EXPECT_TRUE(n->Reports.empty());
    n->EndUpdate();
    ASSERT_EQ(n->Reports.size(), 1u);
    EXPECT_EQ(n->Reports[0] * kAll4, kAll4);
}

TEST_F(GraphControlTest, SettersReportOnlyRealChanges)
{
    auto* n = MakeNode<TProbeNode>(g, {0, 0, 40, 40});
    n->SetText(u"hall");
    n->Reports.clear();
    // Setting the text to the value it already has must add no report.
    n->SetText(u"hall");
    EXPECT_TRUE(n->Reports.empty());
    n->SetText(u"kitchen");
    ASSERT_EQ(n->Reports.size(), 1u);
    // A text change reports view, data and text, but not placement.
    EXPECT_EQ(n->Reports[0], (TGraphChangeFlags{TGraphChangeFlag::gcView, TGraphChangeFlag::gcData,
                                                TGraphChangeFlag::gcText}));
}

TEST_F(GraphControlTest, PureMoveShiftsTheCachedRectangleAndResizeRecomputesIt)
{
    auto* n = MakeNode<TProbeNode>(g, {10, 10, 50, 50});
    const TRect before = n->VisualRect();
    n->VisualRectComputations = 0;
    // The arguments are left, top, width and height: the node moves by +5, -3 and keeps its 40 by
    // 40 size, so the cached rectangle is shifted by the same offset and not computed again.
    n->SetBounds(15, 7, 40, 40);
    EXPECT_EQ(n->VisualRectComputations, 0);
    EXPECT_EQ(n->VisualRect(), TRect(before.Left + 5, before.Top - 3, before.Right + 5, before.Bottom - 3));
    // A width of 60 is a resize, so the rectangle is computed again and its right edge becomes 15
    // + 60 = 75.
    n->SetBounds(15, 7, 60, 40);
    EXPECT_GE(n->VisualRectComputations, 1);
    EXPECT_EQ(n->VisualRect().Right, 75);
}

TEST_F(GraphControlTest, ViewChangeThatGrowsTheVisualRectAddsPlacement)
{
    auto* n = MakeNode<TProbeNode>(g, {10, 10, 50, 50});
    TEventLog log(g);
    TPen pen;
    pen.SetWidth(9);
    n->SetPen(pen);
    // A pen 9 wide widens the visual rectangle by 4 on every side: 10 becomes 6 and 50 becomes 54.
    EXPECT_EQ(n->VisualRect(), TRect(6, 6, 54, 54));
    EXPECT_EQ(log.Take(), (Events{"Change:1", "GraphChange"}));
}

TEST_F(GraphControlTest, UnselectableObjectsAreNeverSelectedAndHitAsUnselectable)
{
    auto* n = g.InsertNode({0, 0, 40, 40});
    // Neither option given here allows selection, so the SetSelected call below is ignored.
    n->SetOptions(TGraphObjectOptions{TGraphObjectOption::goLinkable, TGraphObjectOption::goShowCaption});
    n->SetSelected(true);
    EXPECT_FALSE(n->Selected());
    EXPECT_EQ(g.SelectedObjects().Count(), 0);
    // A point inside an unselectable node still hits it, but as hitUnselectable; a point outside
    // hits nothing.
    EXPECT_EQ(n->HitTest({20, 20}), hitUnselectable);
    EXPECT_EQ(n->HitTest({60, 60}), hitNone);
}

TEST_F(GraphControlTest, ParentFontFollowsTheGraphUntilTheObjectChangesItsFont)
{
    auto* n = g.InsertNode({0, 0, 40, 40});
    TFont f;
    f.SetHeight(-20);
    g.SetFont(f);
    EXPECT_EQ(n->Font().Height(), -20);
    EXPECT_TRUE(n->ParentFont());
    // Changing the object's own font ends the link to the graph font, so the graph's next font
    // (-25) does not reach it.
    n->Font().SetHeight(-30);
    EXPECT_FALSE(n->ParentFont());
    f.SetHeight(-25);
    g.SetFont(f);
    EXPECT_EQ(n->Font().Height(), -30);
    // Turning ParentFont back on copies the graph font at once, so the height becomes -25 without
    // another SetFont.
    n->SetParentFont(true);
    EXPECT_TRUE(n->ParentFont());
    EXPECT_EQ(n->Font().Height(), -25);
}

TEST_F(GraphControlTest, ZOrderOutsideTheListMeansOnTop)
{
    TGraphNode* n[4];
    for (auto*& p : n)
        p = g.InsertNode({0, 0, 20, 20});
    // With four nodes the last index is 3; a negative z-order and one equal to Count both put the
    // node there, on top.
    n[0]->SetZOrder(-5);
    EXPECT_EQ(n[0]->ZOrder(), 3);
    n[1]->SetZOrder(g.Objects().Count());
    EXPECT_EQ(n[1]->ZOrder(), 3);
    n[1]->SendToBack();
    EXPECT_EQ(n[1]->ZOrder(), 0);
    n[1]->BringToFront();
    EXPECT_EQ(n[1]->ZOrder(), 3);
}

TEST_F(GraphControlTest, HitTestLeavesOutTheRightAndBottomEdges)
{
    auto* n = g.InsertNode({10, 10, 50, 50});
    // An unselected node's visual rectangle equals its bounds here, so the hits below test the
    // bounds edges directly.
    EXPECT_EQ(n->VisualRect(), TRect(10, 10, 50, 50));
    EXPECT_NE(n->HitTest({10, 10}), hitNone);
    EXPECT_EQ(n->HitTest({50, 20}), hitNone);
    EXPECT_EQ(n->HitTest({20, 50}), hitNone);
}

TEST_F(GraphControlTest, ArrowKeysMoveByGridOrPixelAndShiftResizes)
{
    // The corner 16,16 lies on the grid, so the steps below move by the grid step of 8.
    auto* n = g.InsertNode({16, 16, 56, 56});
    n->SetSelected(true);
    g.GraphConstraints().SetSourceRect(n->BoundsRect());
    struct Case
    {
        const char* name;
        // Kept apart from the local copy made in the loop, since HandleKeyDown takes the key by
        // reference.
        uint16_t key;
        TShiftState shift;
        bool taken;
        TRect after;
    } cases[] = {
        {"right moves a grid step", VK_RIGHT, {}, true, {24, 16, 64, 56}},
        {"ctrl+right moves a pixel", VK_RIGHT, {TShiftStateItem::ssCtrl}, true, {25, 16, 65, 56}},
        {"shift+right widens by a step", VK_RIGHT, {TShiftStateItem::ssShift}, true, {25, 16, 73, 56}},
        {"alt+right is not taken", VK_RIGHT, {TShiftStateItem::ssAlt}, false, {25, 16, 73, 56}},
        {"escape without a drag", VK_ESCAPE, {}, false, {25, 16, 73, 56}},
        {"a letter", 'A', {}, false, {25, 16, 73, 56}},
        {"up", VK_UP, {}, true, {25, 8, 73, 48}},
    };
    for (const auto& c : cases) {
        // The source rectangle is set from the current bounds before each key, so the constraints
        // confine the move from where the node is now.
        g.GraphConstraints().SetSourceRect(n->BoundsRect());
        uint16_t key = c.key;
        EXPECT_EQ(n->HandleKeyDown(key, c.shift), c.taken) << c.name;
        EXPECT_EQ(n->BoundsRect(), c.after) << c.name;
    }
    // Without snapping, a plain left arrow moves one pixel: 25 becomes 24.
    g.SetSnapToGrid(false);
    uint16_t key = VK_LEFT;
    g.GraphConstraints().SetSourceRect(n->BoundsRect());
    n->HandleKeyDown(key, {});
    EXPECT_EQ(n->Left(), 24);
}

TEST_F(GraphControlTest, KeyMovesStopAtTheConstraints)
{
    auto* n = g.InsertNode({2, 2, 42, 42});
    g.GraphConstraints().SetSourceRect(n->BoundsRect());
    // A move of a grid step from x = 2 would go below 0; the constraints stop the left edge at 0,
    // and the key still counts as taken.
    uint16_t key = VK_LEFT;
    EXPECT_TRUE(n->HandleKeyDown(key, {}));
    EXPECT_EQ(n->Left(), 0);
}

TEST_F(GraphControlTest, DeleteAsksTheApplicationFirst)
{
    auto* n = g.InsertNode({0, 0, 20, 20});
    TEventLog log(g);
    // The veto handler logs the query and refuses, so Delete answers false and the node stays.
    g.OnCanRemoveObject = [&](TGraphControl*, TGraphObject* o, bool& can) {
        log.Add("CanRemove", o);
        can = false;
    };
    EXPECT_FALSE(n->Delete());
    EXPECT_EQ(log.Take(), (Events{"CanRemove:1"}));
    EXPECT_EQ(g.Objects().Count(), 1);
    // While query events are suspended (clearing), the verdict keeps its starting value.
    g.Clear();
    EXPECT_EQ(g.Objects().Count(), 0);
}

TEST_F(GraphControlTest, QueryEventsAreNotAskedWhileSuspendedAndKeepTheirStartingVerdict)
{
    auto* n = g.InsertNode({0, 0, 20, 20});
    int asked = 0;
    // This handler flips whatever verdict it is given, so its answer tells which starting value
    // reached it.
    g.OnCanHookLink = [&](TGraphControl*, TGraphObject*, TGraphLink*, int, bool& can) {
        ++asked;
        can = !can;
    };
    g.OnCanLinkObjects = [&](TGraphControl*, TGraphLink*, TGraphObject*, TGraphObject*, bool& can) {
        ++asked;
        can = false;
    };
    g.OnCanRemoveObject = [&](TGraphControl*, TGraphObject*, bool& can) {
        ++asked;
        can = false;
    };
    g.OnCanMoveResizeNode = [&](TGraphControl*, TGraphNode*, int&, int&, int&, int&, bool& canMove, bool&) {
        ++asked;
        canMove = false;
    };
    g.OnObjectContextPopup = [&](TGraphControl*, TGraphObject*, TPoint, bool& handled) {
        ++asked;
        handled = true;
    };
    g.OnObjectChange = [&](TGraphControl*, TGraphObject*) { ++asked; };
    struct Case
    {
        const char* name;
        bool query;
        std::function<bool()> fire;
        bool answered; // the verdict once the handler has been asked
        bool unasked;  // the verdict it starts from
    } cases[] = {
        {"can hook, from true", true, [&] { return g.FireCanHookLink(n, nullptr, 0, true); }, false, true},
        {"can hook, from false", true, [&] { return g.FireCanHookLink(n, nullptr, 0, false); }, true, false},
        {"can link", true, [&] { return g.FireCanLinkObjects(nullptr, n, n); }, false, true},
        {"can remove", true, [&] { return g.FireCanRemoveObject(n); }, false, true},
        {"can move or resize", true,
         [&] {
             int left = 0, top = 0, width = 20, height = 20;
             bool canMove = true, canResize = true;
             g.FireCanMoveResizeNode(n, left, top, width, height, canMove, canResize);
             return canMove;
         },
         false, true},
        {"context popup answers but is no query", false, [&] { return g.FireObjectContextPopup(n, {}); },
         true, false},
        {"object change is a notification", false,
         [&] {
             g.FireObjectChange(n);
             return true;
         },
         true, true},
    };
    // First pass, not suspended: every handler is asked. Second pass, suspended: only the two
    // non-query events are asked, and each query returns the verdict it started from.
    for (const bool suspended : {false, true}) {
        g.SuspendQueryEvents = suspended ? 1 : 0;
        for (const auto& c : cases) {
            asked = 0;
            const bool verdict = c.fire();
            // Suspension only silences queries; the popup and the change event fire in both
            // passes.
            const bool ask = !suspended || !c.query;
            EXPECT_EQ(asked, ask ? 1 : 0) << c.name << (suspended ? ", suspended" : "");
            EXPECT_EQ(verdict, ask ? c.answered : c.unasked) << c.name << (suspended ? ", suspended" : "");
        }
    }
    // Suspension is a counter on the graph, so it is set back to 0 and the handlers are removed
    // before the test ends.
    g.SuspendQueryEvents = 0;
    g.OnCanHookLink = nullptr;
    g.OnCanLinkObjects = nullptr;
    g.OnCanRemoveObject = nullptr;
    g.OnCanMoveResizeNode = nullptr;
    g.OnObjectContextPopup = nullptr;
    g.OnObjectChange = nullptr;
}

TEST_F(GraphControlTest, ClearFiresRemovalsLastFirstAndOneGraphChange)
{
    for (int i = 0; i < 3; ++i)
        g.InsertNode({0, 0, 20, 20});
    ASSERT_TRUE(g.Modified());
    TEventLog log(g);
    g.Clear();
    // Removals run from the last inserted object to the first, then one GraphChange closes the
    // clear.
    EXPECT_EQ(log.Take(), (Events{"Remove:3", "Remove:2", "Remove:1", "GraphChange"}));
    EXPECT_FALSE(g.Modified());

    // Clearing an empty graph fires no event and leaves the modified flag as it was, but still
    // puts the command mode back to edit.
    g.SetModified(true);
    g.SetCommandMode(TGraphCommandMode::cmPan);
    g.Clear();
    EXPECT_TRUE(log.Take().empty());
    EXPECT_TRUE(g.Modified());
    EXPECT_EQ(g.CommandMode(), TGraphCommandMode::cmEdit);
}

TEST_F(GraphControlTest, ForEachOverTheSelectionMayDeleteEveryObject)
{
    std::vector<TGraphNode*> nodes;
    for (int i = 0; i < 5; ++i)
        nodes.push_back(g.InsertNode({i * 30, 0, i * 30 + 20, 20}));
    for (int i : {0, 2, 4})
        nodes[static_cast<size_t>(i)]->SetSelected(true);
    std::vector<uint32_t> visited;
    // The third argument limits the walk to the selection; the callback deletes each visited
    // object, and the walk still reaches all three.
    g.ForEachObject(
        [&](TGraphObject* o, intptr_t) {
            visited.push_back(o->ID());
            o->Delete();
            return true;
        },
        0, true);
    EXPECT_EQ(visited, (std::vector<uint32_t>{1, 3, 5}));
    EXPECT_EQ(g.SelectedObjects().Count(), 0);
    EXPECT_EQ(g.Objects().Count(), 2);
}

TEST_F(GraphControlTest, ForEachStopsOnFalseAndClosesTheBatchOnError)
{
    for (int i = 0; i < 3; ++i)
        g.InsertNode({0, 0, 20, 20});
    int calls = 0;
    // The callback answers true on the first call and false on the second, so the walk stops after
    // two of the three objects.
    g.ForEachObject([&](TGraphObject*, intptr_t) { return ++calls < 2; }, 0, false);
    EXPECT_EQ(calls, 2);
    // An exception from the callback passes out of ForEachObject unchanged.
    EXPECT_THROW(
        g.ForEachObject([](TGraphObject*, intptr_t) -> bool { throw EGraphError("stop"); }, 0, false),
        EGraphError);
    // The batch was closed: a change now marks the graph modified at once.
    g.SetModified(false);
    g.Objects().Items(0)->SetHint(u"h");
    EXPECT_TRUE(g.Modified());
}

TEST_F(GraphControlTest, ObjectsOfAnotherGraphAreRefused)
{
    TGraphControl other;
    auto* foreign = other.InsertNode({0, 0, 20, 20});
    g.InsertNode({0, 0, 20, 20});
    // Both lists refuse an object owned by another graph, and the other graph keeps it.
    g.Objects().Add(foreign);
    EXPECT_EQ(g.Objects().Count(), 1);
    g.SelectedObjects().Add(foreign);
    EXPECT_EQ(g.SelectedObjects().Count(), 0);
    EXPECT_EQ(other.Objects().Count(), 1);
}

TEST_F(GraphControlTest, CountsAndSearchesByClass)
{
    g.InsertNode({0, 0, 20, 20});
    g.InsertNode({0, 0, 20, 20}, &TEllipticNode::ClassInfo);
    g.InsertNode({0, 0, 20, 20}, &TTriangularNode::ClassInfo);
    g.InsertNode({0, 0, 20, 20});
    g.InsertNode({0, 0, 20, 20}, &TEllipticNode::ClassInfo);
    EXPECT_EQ(g.ObjectsCount(), 5);
    EXPECT_EQ(g.ObjectsCount(&TGraphNode::ClassInfo), 5);
    // Three polygonal objects out of five means the two rectangular and the triangular node count
    // as polygonal, while the two elliptic ones do not.
    EXPECT_EQ(g.ObjectsCount(&TPolygonalNode::ClassInfo), 3);
    EXPECT_EQ(g.ObjectsCount(&TEllipticNode::ClassInfo), 2);

    struct Case
    {
        int start;
        bool inclusive, backward, wrap;
        const TGraphObjectClass* cls;
        int expected; // index, -1 for none
    } cases[] = {
        {2, false, false, true, nullptr, 3},
        {4, false, false, true, nullptr, 0},
        {4, false, false, false, nullptr, -1},
        {2, true, false, false, nullptr, 2},
        {0, false, true, true, nullptr, 4},
        {3, false, true, false, &TEllipticNode::ClassInfo, 1},
        {1, false, false, true, &TEllipticNode::ClassInfo, 4},
        {4, false, false, true, &TEllipticNode::ClassInfo, 1},
    };
    for (const auto& c : cases) {
        TGraphObject* found = g.FindNextObject(c.start, c.inclusive, c.backward, c.wrap, c.cls);
        EXPECT_EQ(found ? found->ZOrder() : -1, c.expected) << "start " << c.start;
    }
}

TEST_F(GraphControlTest, SelectNextObjectCyclesAndStopsWhenNothingIsSelectable)
{
    auto* a = g.InsertNode({0, 0, 20, 20});
    auto* b = g.InsertNode({0, 0, 20, 20});
    // Nothing is selected at first, so the first call takes a; each later call moves the single
    // selection on and wraps from b back to a.
    EXPECT_TRUE(g.SelectNextObject(false));
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(g.SelectNextObject(false));
    EXPECT_TRUE(b->Selected());
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(g.SelectNextObject(false));
    EXPECT_TRUE(a->Selected());
    const TGraphObjectOptions noSelect{TGraphObjectOption::goLinkable};
    a->SetOptions(noSelect);
    b->SetOptions(noSelect);
    // With no selectable object left, the call answers false.
    EXPECT_FALSE(g.SelectNextObject(false));
}

TEST_F(GraphControlTest, InsertNodeWithAFailingClassLeavesNothing)
{
    TEventLog log(g);
    EXPECT_EQ(g.InsertNode({0, 0, 20, 20}, &TFailingNode::ClassInfo), nullptr);
    EXPECT_EQ(g.Objects().Count(), 0);
    // Events may still be logged, but none may begin with Insert or InitInstance, since rfind at
    // position 0 tests only for a prefix.
    for (const auto& e : log.Events)
        EXPECT_TRUE(e.rfind("Insert", 0) != 0 && e.rfind("InitInstance", 0) != 0) << e;
}

TEST_F(GraphControlTest, HandlersMayDeleteObjectsInsideEvents)
{
    auto* a = g.InsertNode({0, 0, 20, 20});
    auto* b = g.InsertNode({30, 0, 50, 20});
    auto* c = g.InsertNode({60, 0, 80, 20});
    (void)c;
    // Deleting another object from inside the removal event of one.
    g.OnObjectRemove = [&](TGraphControl*, TGraphObject* o) {
        if (o == a)
            b->Delete();
    };
    a->Delete();
    EXPECT_EQ(g.Objects().Count(), 1);
    g.OnObjectRemove = nullptr;
    // Deleting the object itself from inside its select event.
    g.OnObjectSelect = [&](TGraphControl*, TGraphObject* o) {
        if (o->Selected())
            o->Delete();
    };
    g.Objects().Items(0)->SetSelected(true);
    EXPECT_EQ(g.Objects().Count(), 0);
    EXPECT_EQ(g.SelectedObjects().Count(), 0);
}

TEST_F(GraphControlTest, UpdateBatchCollectsRepaintsAndTheModifiedFlag)
{
    auto* n = g.InsertNode({10, 10, 30, 30});
    g.SetModified(false);
    TEventLog log(g);
    host.Invalidated.clear();
    // Inside the batch, the change marks nothing modified and requests no repaint; both are
    // collected until EndUpdate.
    g.BeginUpdate();
    n->SetHint(u"a");
    n->SetBounds(40, 40, 20, 20);
    EXPECT_FALSE(g.Modified());
    EXPECT_TRUE(host.Invalidated.empty());
    g.EndUpdate();
    EXPECT_TRUE(g.Modified());
    ASSERT_EQ(host.Invalidated.size(), 1u);
    // One area covering the old and the new place (selected visual rectangles, right/bottom + 1).
    EXPECT_EQ(host.Invalidated[0], TRect(7, 7, 64, 64));
    // Both changes in the batch produce a single GraphChange.
    int graphChanges = 0;
    for (const auto& e : log.Events)
        graphChanges += e == "GraphChange";
    EXPECT_EQ(graphChanges, 1);
}

TEST_F(GraphControlTest, HidingAnObjectUpdatesTheGraphBoundsAtOnce)
{
    g.InsertNode({10, 10, 50, 50});
    auto* far = g.InsertNode({200, 200, 260, 260});
    EXPECT_EQ(g.GraphBounds(), TRect(10, 10, 260, 260));
    // Hiding the far node shrinks the graph bounds at once to the one visible node, and showing it
    // again restores them.
    far->SetVisible(false);
    EXPECT_EQ(g.GraphBounds(), TRect(10, 10, 50, 50));
    far->SetVisible(true);
    EXPECT_EQ(g.GraphBounds(), TRect(10, 10, 260, 260));
}

TEST_F(GraphControlTest, ConstraintsReportChangesOnceAndConfine)
{
    auto& c = g.GraphConstraints();
    int changes = 0;
    c.OnChange = [&](TGraphConstraints*) { ++changes; };
    c.SetMaxRight(800);
    // Only the right edge changes; the default bounds run from 0 to 65535.
    EXPECT_EQ(c.BoundsRect(), TRect(0, 0, 800, 65535));
    EXPECT_EQ(changes, 1);
    // Setting the same value again does not fire OnChange.
    c.SetMaxRight(800);
    EXPECT_EQ(changes, 1);

    c.SetBoundsRect({0, 0, 100, 100});
    c.SetSourceRect({10, 10, 50, 50});
    int dX = -20, dY = 60;
    // The source 10,10,50,50 inside 0..100 can move 10 left and 50 down at most, so -20 is cut to
    // -10 and 60 to 50; true means a move is still left.
    EXPECT_TRUE(c.ConfineOffset(dX, dY, AllObjectSides));
    EXPECT_EQ(dX, -10);
    EXPECT_EQ(dY, 50);

    TPoint p{-5, 120};
    // Clamped values answer false: the point is pulled to 0,100 and the rectangle's sides to 0 and
    // 100.
    EXPECT_FALSE(c.ConfinePt(p));
    EXPECT_EQ(p, TPoint(0, 100));
    TRect r{-5, 10, 120, 90};
    EXPECT_FALSE(c.ConfineRect(r));
    EXPECT_EQ(r, TRect(0, 10, 100, 90));
    EXPECT_TRUE(c.WithinBounds(TPoints{{0, 0}, {99, 99}}));
    // A point at 100 lies outside bounds that end at 100, while 99 is inside.
    EXPECT_FALSE(c.WithinBounds(TPoints{{100, 50}}));
}

TEST_F(GraphControlTest, DragMovesTheSelectionAndMarksTheGraphModifiedOnceAtTheEnd)
{
    auto* a = g.InsertNode({16, 16, 56, 56});
    auto* b = g.InsertNode({80, 16, 120, 56});
    a->SetSelected(true);
    b->SetSelected(true);
    g.SetModified(false);
    TEventLog log(g);
    // Shift with the left button on a selected node deselects it and starts no drag.
    a->HandleMouseDown(TMouseButton::mbLeft, {TShiftStateItem::ssShift, TShiftStateItem::ssLeft}, {30, 30});
    // Shift on a selected object deselects it: no drag.
    EXPECT_FALSE(a->Selected());
    EXPECT_EQ(g.DragSource(), nullptr);
    a->SetSelected(true);
    a->HandleMouseDown(TMouseButton::mbLeft, {TShiftStateItem::ssLeft}, {30, 30});
    ASSERT_EQ(g.DragSource(), a);
    EXPECT_EQ(g.DraggingObjects().Count(), 2);
    // Moving during the drag does not yet mark the graph modified; that happens once, at the mouse
    // up.
    a->HandleMouseMove({TShiftStateItem::ssLeft}, {45, 38});
    EXPECT_FALSE(g.Modified());
    a->HandleMouseUp(TMouseButton::mbLeft, {}, {45, 38});
    EXPECT_EQ(g.DragSource(), nullptr);
    // Snapping moves the top-left corner onto the grid: 16 + 15 -> 32, 16 + 8 -> 24.
    EXPECT_EQ(a->BoundsRect(), TRect(32, 24, 72, 64));
    // b moves by the same offset as a, +16 and +8: 80 becomes 96 and 16 becomes 24.
    EXPECT_EQ(b->BoundsRect(), TRect(96, 24, 136, 64));
    EXPECT_TRUE(g.Modified());
    int graphChanges = 0;
    for (const auto& e : log.Events)
        graphChanges += e == "GraphChange";
    EXPECT_EQ(graphChanges, 1);
}

TEST_F(GraphControlTest, ADragEndedByItsBeginDragHandlerLeavesNothingDragging)
{
    auto* a = g.InsertNode({16, 16, 56, 56});
    auto* b = g.InsertNode({80, 16, 120, 56});
    a->SetSelected(true);
    b->SetSelected(true);
    // Switching the command mode ends a running drag.
    g.OnObjectBeginDrag = [](TGraphControl* graph, TGraphObject*, THitCode) {
        graph->SetCommandMode(TGraphCommandMode::cmPan);
    };
    EXPECT_FALSE(a->BeginDrag({30, 30}));
    g.OnObjectBeginDrag = nullptr;
    EXPECT_EQ(g.DragSource(), nullptr);
    EXPECT_EQ(g.DraggingObjects().Count(), 0);
    EXPECT_FALSE(a->Dragging());
    EXPECT_FALSE(b->Dragging());
}

} // namespace

namespace {

// No host is set in this fixture; FindObjectAt needs only the objects.
class FindObjectAtTest : public ::testing::Test, private TWithEngineClasses
{
protected:
    TGraphControl g;
};

TEST_F(FindObjectAtTest, PrefersSelectedMarkersButNotSelectedBodiesUnderOthers)
{
    auto* lower = g.InsertNode({0, 0, 100, 100});
    auto* upper = g.InsertNode({50, 50, 150, 150});
    EXPECT_EQ(g.FindObjectAt(60, 60), upper);
    EXPECT_EQ(g.FindObjectAt(10, 10), lower);
    // With upper given as the third argument, the search answers lower at the same point.
    EXPECT_EQ(g.FindObjectAt(60, 60, upper), lower);
    EXPECT_EQ(g.FindObjectAt(200, 200), nullptr);
    lower->SetSelected(true);
    // The body of the selected lower node lies under the unselected upper one: the upper wins.
    EXPECT_EQ(g.FindObjectAt(70, 70), upper);
    // Its bottom-right marker wins over the unselected node above it.
    EXPECT_EQ(g.FindObjectAt(100, 100), lower);
}

TEST_F(FindObjectAtTest, FollowsMovesReordersAndRemovals)
{
    std::vector<TGraphNode*> nodes;
    // Fifty nodes 40 apart: node 10 covers 400 to 430 on x.
    for (int i = 0; i < 50; ++i)
        nodes.push_back(g.InsertNode({i * 40, 0, i * 40 + 30, 30}));
    auto* n = nodes[10];
    EXPECT_EQ(g.FindObjectAt(405, 5), n);
    n->SetBounds(3000, 3000, 30, 30);
    EXPECT_EQ(g.FindObjectAt(405, 5), nullptr);
    EXPECT_EQ(g.FindObjectAt(3005, 3005), n);
    // A width of 400 spreads the node across far more area than before, and a point near its right
    // end still finds it.
    n->SetBounds(3000, 3000, 400, 30); // resized across many cells
    EXPECT_EQ(g.FindObjectAt(3390, 3005), n);
    // The new large node is last in the list, so it is on top until SendToBack.
    auto* big = g.InsertNode({0, 0, 60000, 60000});
    EXPECT_EQ(g.FindObjectAt(3005, 3005), big);
    big->SendToBack();
    EXPECT_EQ(g.FindObjectAt(3005, 3005), n);
    EXPECT_EQ(g.FindObjectAt(59000, 59000), big);
    n->Delete();
    EXPECT_EQ(g.FindObjectAt(3005, 3005), big);
    // With a marker size of 9, a point 8 outside the selected node's top-left corner still hits
    // that node.
    g.SetMarkerSize(9);
    nodes[0]->SetSelected(true);
    EXPECT_EQ(g.FindObjectAt(-8, -8), nodes[0]);
}

} // namespace
