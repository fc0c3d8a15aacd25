// SPDX-License-Identifier: Apache-2.0
// Hooking link ends to nodes and links: the refusals, the events, following moves, letting go, and
// surviving handlers that delete things while the hooks change.
#include "diagram/errors.h"
#include "diagram/geometry.h"
#include "graphlink_fixture.h"

namespace {

using LinkHooks = LinkFixture;

TEST_F(LinkHooks, RefusedHooksChangeNothing)
{
    TGraphNode* a = Node({0, 0, 40, 40});
    TGraphNode* b = Node({200, 0, 240, 40});
    TGraphLink* l = Free({{100, 100}, {150, 150}, {200, 200}});
    RecordHooks();

    EXPECT_FALSE(l->Hook(1, a)); // a break point
    EXPECT_FALSE(l->Hook(0, l)); // itself
    EXPECT_FALSE(l->Hook(0, nullptr));

    // A link whose end is hooked to this one cannot take a hook from it.
    TGraphLink* l2 = Free({{300, 300}, {400, 400}});
    ASSERT_TRUE(l2->Hook(0, l));
    EXPECT_FALSE(l->Hook(0, l2));
    EXPECT_FALSE(l->Hook(2, l2));

    // Both ends on one object.
    ASSERT_TRUE(l->Hook(2, b));
    EXPECT_FALSE(l->CanHook(0, b));
    EXPECT_FALSE(l->Hook(0, b));
    EXPECT_FALSE(l->Link(a, a));

    // An object of another graph.
    TGraphControl other;
    TGraphNode* foreign = other.InsertNode({0, 0, 40, 40});
    ASSERT_NE(foreign, nullptr);
    EXPECT_FALSE(l->Hook(0, foreign));

    EXPECT_EQ(l->Source(), nullptr);
    EXPECT_EQ(l->Target(), b);
    EXPECT_EQ(a->LinkOutputCount() + a->LinkInputCount(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"hook:0", "hook:2"})); // l2 onto l, then l onto b
}

TEST_F(LinkHooks, LinkOnEmptyLinkAimsCentreToCentreAndEndsOnTheOutlines)
{
    TGraphNode* a = Node({0, 0, 40, 40});
    TGraphNode* b = Node({200, 0, 240, 40});
    TGraphLink* l = Free({});
    RecordHooks();
    EXPECT_TRUE(l->Link(a, b));
    EXPECT_EQ(l->Polyline(), (TPoints{{40, 20}, {200, 20}}));
    EXPECT_EQ(l->Source(), a);
    EXPECT_EQ(l->Target(), b);
    EXPECT_EQ(l->SourceID(), a->ID());
    EXPECT_EQ(l->TargetID(), b->ID());
    EXPECT_EQ(events, (std::vector<std::string>{"hook:0", "hook:1"}));
}

TEST_F(LinkHooks, CanHookTheOtherEndsObjectOnlyWhileCheckingALink)
{
    TGraphNode* a = Node({0, 0, 40, 40});
    TGraphNode* b = Node({200, 0, 240, 40});
    TGraphLink* l = graph.InsertLink(a, b);
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(l->CanHook(0, b));
    EXPECT_TRUE(l->CanLink(b, a)); // swapping is a fair question while checking a pair

    // And swapping through Link keeps both objects' lists consistent.
    EXPECT_TRUE(l->Link(b, a));
    EXPECT_EQ(l->Source(), b);
    EXPECT_EQ(l->Target(), a);
    EXPECT_EQ(a->LinkOutputCount(), 0);
    EXPECT_EQ(a->LinkInputCount(), 1);
    EXPECT_EQ(b->LinkOutputCount(), 1);
    EXPECT_EQ(b->LinkInputCount(), 0);
    a->Free();
    b->Free();
    EXPECT_EQ(l->HookedPointCount(), 0);
}

TEST_F(LinkHooks, QueryEventsDecide)
{
    TGraphNode* a = Node({0, 0, 40, 40});
    TGraphNode* b = Node({200, 0, 240, 40});
    a->SetOptions(AllGraphObjectOptions - TGraphObjectOption::goLinkable);

    TGraphLink* l = Free({{100, 100}, {150, 150}});
    EXPECT_FALSE(l->Hook(0, a)); // not linkable, no handler

    bool arrived = true;
    graph.OnCanHookLink = [&](TGraphControl*, TGraphObject*, TGraphLink*, int, bool& can) {
        arrived = can;
        can = true;
    };
    EXPECT_TRUE(l->Hook(0, a));
    EXPECT_FALSE(arrived); // the verdict arrives holding goLinkable

    std::vector<std::pair<TGraphObject*, TGraphObject*>> asked;
    graph.OnCanLinkObjects = [&](TGraphControl*, TGraphLink*, TGraphObject* s, TGraphObject* t, bool& can) {
        asked.emplace_back(s, t);
        can = false;
    };
    EXPECT_FALSE(l->Hook(1, b));
    EXPECT_EQ(l->Target(), nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, a);
    EXPECT_EQ(asked[0].second, b);

    // Inserting a link the application vetoes leaves nothing behind.
    const int count = graph.Objects().Count();
    EXPECT_EQ(graph.InsertLink(a, b), nullptr);
    EXPECT_EQ(graph.Objects().Count(), count);
    EXPECT_EQ(a->LinkOutputCount(), 1); // only l
    EXPECT_EQ(b->LinkInputCount(), 0);

    // While the graph suspends query events the starting verdicts stand.
    graph.SuspendQueryEvents++;
    EXPECT_FALSE(l->CanHook(1, a));
    EXPECT_TRUE(l->Hook(1, b));
    graph.SuspendQueryEvents--;
}

TEST_F(LinkHooks, InsertLinkOverloads)
{
    TGraphNode* a = Node({0, 0, 40, 40});
    TGraphNode* b = Node({200, 0, 240, 40});
    TGraphLink* st = graph.InsertLink(a, b);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->PointCount(), 2);

    TGraphLink* sp = graph.InsertLink(a, TPoints{{20, 200}});
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->Source(), a);
    EXPECT_EQ(sp->Polyline(), (TPoints{{20, 40}, {20, 200}}));

    TGraphLink* pt = graph.InsertLink(TPoints{{220, 200}}, b);
    ASSERT_NE(pt, nullptr);
    EXPECT_EQ(pt->Target(), b);
    EXPECT_EQ(pt->Polyline(), (TPoints{{220, 200}, {220, 40}}));

    TGraphLink* p = graph.InsertLink(TPoints{{1, 2}, {3, 4}});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->HookedPointCount(), 0);

    EXPECT_EQ(graph.InsertLink(a, a), nullptr);
    EXPECT_EQ(graph.InsertLink(TPoints{{0, 0}}, &TRectangularNode::ClassInfo), nullptr);
    EXPECT_EQ(graph.Objects().Count(), 6);
}

TEST_F(LinkHooks, DeletingAHookedNodeReleasesTheEndWhereItWas)
{
    TGraphNode* a = Node({0, 0, 40, 40});
    TGraphNode* b = Node({200, 0, 240, 40});
    TGraphLink* l = graph.InsertLink(a, TPoints{{120, 100}, {220, 100}}, nullptr);
    ASSERT_TRUE(l->Hook(2, b));
    const TPoints before = l->Polyline();
    std::vector<int> unhooked;
    graph.OnObjectUnhook = [&](TGraphControl*, TGraphObject* o, TGraphLink* link, int index) {
        EXPECT_EQ(o, b);
        EXPECT_EQ(link, l);
        unhooked.push_back(index);
    };
    EXPECT_TRUE(b->Delete());
    EXPECT_TRUE(InGraph(l));
    EXPECT_EQ(l->Target(), nullptr);
    EXPECT_EQ(l->TargetID(), 0u);
    EXPECT_EQ(l->Polyline(), before);
    EXPECT_EQ(unhooked, (std::vector<int>{2}));
    EXPECT_EQ(l->Source(), a);
}

TEST_F(LinkHooks, DeletingALinkReleasesLinksHookedOntoIt)
{
    TGraphLink* wall = Free({{0, 100}, {200, 100}});
    TGraphLink* spur = graph.InsertLink(TPoints{{100, 300}}, wall);
    ASSERT_NE(spur, nullptr);
    EXPECT_EQ(spur->Points(1), TPoint(100, 100)); // meets the wall at the nearest point
    wall->Free();
    EXPECT_EQ(spur->Target(), nullptr);
    EXPECT_EQ(spur->Points(1), TPoint(100, 100));
}

TEST_F(LinkHooks, MovingANodeMovesOnlyHookedEnds)
{
    TGraphNode* a = Node({0, 0, 40, 40});
    TGraphNode* b = Node({300, 0, 340, 40});
    TGraphLink* l = graph.InsertLink(a, TPoints{{100, 200}, {200, 200}, {320, 300}}, nullptr);
    ASSERT_TRUE(l->Hook(3, b));
    b->SetBounds(300, 400, 40, 40);
    EXPECT_EQ(l->Points(1), TPoint(100, 200));
    EXPECT_EQ(l->Points(2), TPoint(200, 200));
    EXPECT_EQ(l->Points(0), a->AnchorPointFrom({100, 200}));
    EXPECT_EQ(l->Points(3), b->AnchorPointFrom({200, 200}));
    EXPECT_EQ(l->Points(3).Y, 400); // on b's top side
}

TEST_F(LinkHooks, StartHookedWithBreakPointsAimsAtPointOne)
{
    TGraphNode* n = Node({100, 100, 200, 160});
    TGraphLink* l = graph.InsertLink(n, TPoints{{150, 400}, {400, 400}});
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Points(0), TPoint(150, 160)); // straight down from the centre to the bottom side
}

// A free end at (0, 130) aims at the centre of a 100 x 60 node at (100, 100): where it meets the
// outline of each shape.
TEST_F(LinkHooks, AnchorOnEveryShape)
{
    struct Case
    {
        TGraphNodeClass cls;
        TPoint expected;
    };
    const Case cases[] = {
        {&TRectangularNode::ClassInfo, {100, 130}}, {&TRoundRectangularNode::ClassInfo, {100, 130}},
        {&TEllipticNode::ClassInfo, {100, 130}},    {&TRhomboidalNode::ClassInfo, {100, 130}},
        {&THexagonalNode::ClassInfo, {100, 130}},   {&TPentagonalNode::ClassInfo, {103, 134}},
        {&TTriangularNode::ClassInfo, {118, 138}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls->Name);
        TGraphNode* n = Node({100, 100, 200, 160}, c.cls);
        TGraphLink* l = graph.InsertLink(n, TPoints{{0, 130}});
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->Points(0), c.expected);
        graph.Clear();
    }
}

TEST_F(LinkHooks, LinksMeetLinksAtFreePoints)
{
    TGraphNode* n = Node({0, 0, 40, 40});
    TGraphLink* wall = graph.InsertLink(n, TPoints{{20, 200}, {300, 200}});
    ASSERT_NE(wall, nullptr);
    // Near a free break point: meets there.
    EXPECT_EQ(wall->AnchorPointFrom({22, 260}), TPoint(20, 200));
    // Near the end hooked to the node: the neighbouring point instead.
    EXPECT_EQ(wall->AnchorPointFrom({22, 30}), TPoint(20, 200));
    // Elsewhere: the nearest point of the nearest segment.
    EXPECT_EQ(wall->AnchorPointFrom({150, 260}), TPoint(150, 200));
    // Anchor: the middle point, or the middle of the middle segment.
    EXPECT_EQ(wall->AnchorPoint(), TPoint(20, 200));
    wall->AddPoint({300, 300});
    EXPECT_EQ(wall->AnchorPoint(), TPoint(160, 200));
}

TEST_F(LinkHooks, TwoPointLinkOnALinkSettles)
{
    // A two-point link between a node and a link aims at the link's anchor, then settles its ends.
    TGraphLink* wall = Free({{0, 300}, {400, 300}});
    TGraphNode* n = Node({180, 0, 220, 40});
    TGraphLink* l = graph.InsertLink(n, wall);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Polyline(), (TPoints{{200, 40}, {200, 300}}));
    wall->ShiftBy(0, 100);
    EXPECT_EQ(l->Polyline(), (TPoints{{200, 40}, {200, 400}}));
    n->SetBounds(280, 0, 40, 40);
    EXPECT_EQ(l->Points(1), TPoint(300, 400));
}

TEST_F(LinkHooks, SettersHookByRole)
{
    TGraphNode* a = Node({0, 0, 40, 40});
    TGraphNode* b = Node({200, 0, 240, 40});
    TGraphLink* l = Free({{100, 200}});
    l->SetTarget(b); // a one-point link grows a second point for its target
    EXPECT_EQ(l->Target(), b);
    EXPECT_EQ(l->Source(), nullptr);
    EXPECT_EQ(l->PointCount(), 2);
    l->SetSource(a);
    EXPECT_EQ(l->Source(), a);
    l->SetSource(nullptr);
    EXPECT_EQ(l->Source(), nullptr);
    EXPECT_EQ(a->LinkOutputCount(), 0);
    l->SetTarget(a);
    EXPECT_EQ(l->Target(), a);
    EXPECT_EQ(b->LinkInputCount(), 0);
}

TEST_F(LinkHooks, LoadingResolvesIdentifiersAndPlacesEndlessLinks)
{
    TGraphNode* a = Node({0, 0, 40, 40});
    TGraphNode* b = Node({200, 0, 240, 40});
    TGraphLink* l = Free({});
    l->SetSourceID(a->ID());
    l->SetTargetID(b->ID());
    l->FinishLoading();
    EXPECT_EQ(l->Source(), a);
    EXPECT_EQ(l->Target(), b);
    EXPECT_EQ(a->LinkOutputCount(), 1);
    EXPECT_EQ(l->Polyline(), (TPoints{{40, 20}, {200, 20}}));

    // References that break the hook rules are dropped.
    TGraphLink* bad = Free({{0, 0}, {10, 10}});
    bad->SetSourceID(bad->ID());
    bad->SetTargetID(l->ID());
    l->SetSource(nullptr);
    ASSERT_TRUE(l->Hook(0, bad));
    bad->FinishLoading();
    EXPECT_EQ(bad->Source(), nullptr);
    EXPECT_EQ(bad->Target(), nullptr);
    EXPECT_EQ(bad->SourceID(), 0u);
    EXPECT_EQ(bad->TargetID(), 0u);

    // Renumbering follows the identifiers of the ends.
    TGraphLink* loose = Free({{0, 0}, {10, 10}});
    loose->SetSourceID(77);
    loose->RemapID(77, 5);
    EXPECT_EQ(loose->SourceID(), 5u);
}

// Handlers that delete the link or the objects it is hooked to while hooks change: nothing may keep a
// reference to a deleted object (AddressSanitizer watches).
TEST_F(LinkHooks, HandlersDeletingObjectsMidwayLeaveNoDanglingReferences)
{
    {
        SCOPED_TRACE("link deleted when a node it is hooked to goes");
        TGraphNode* a = Node({0, 0, 40, 40});
        TGraphNode* b = Node({200, 0, 240, 40});
        TGraphLink* l = graph.InsertLink(a, b);
        graph.OnObjectUnhook = [&](TGraphControl*, TGraphObject*, TGraphLink* link, int) { link->Free(); };
        a->Free();
        EXPECT_FALSE(InGraph(l));
        EXPECT_EQ(b->LinkInputCount(), 0);
        EXPECT_EQ(b->DependentCount(), 0);
        graph.OnObjectUnhook = nullptr;
        graph.Clear();
    }
    {
        SCOPED_TRACE("the other node deleted while a link is deleted");
        TGraphNode* a = Node({0, 0, 40, 40});
        TGraphNode* b = Node({200, 0, 240, 40});
        TGraphLink* l = graph.InsertLink(a, b);
        graph.OnObjectUnhook = [&](TGraphControl*, TGraphObject* o, TGraphLink*, int) {
            if (o == a)
                b->Free();
        };
        l->Free();
        EXPECT_EQ(graph.Objects().Count(), 1);
        EXPECT_EQ(a->DependentCount(), 0);
        graph.OnObjectUnhook = nullptr;
        graph.Clear();
    }
    {
        SCOPED_TRACE("the object asked about deleted by the query handler");
        TGraphNode* a = Node({0, 0, 40, 40});
        TGraphLink* l = Free({{100, 100}, {200, 200}});
        graph.OnCanHookLink = [&](TGraphControl*, TGraphObject* o, TGraphLink*, int, bool& can) {
            o->Free();
            can = true;
        };
        EXPECT_FALSE(l->Hook(0, a));
        EXPECT_EQ(l->Source(), nullptr);
        EXPECT_EQ(graph.Objects().Count(), 1);
        graph.OnCanHookLink = nullptr;
        graph.Clear();
    }
    {
        SCOPED_TRACE("the link deleted by the hook event while it is being inserted");
        TGraphNode* a = Node({0, 0, 40, 40});
        TGraphNode* b = Node({200, 0, 240, 40});
        graph.OnObjectHook = [&](TGraphControl*, TGraphObject*, TGraphLink* link, int) { link->Free(); };
        EXPECT_EQ(graph.InsertLink(a, b), nullptr);
        EXPECT_EQ(graph.Objects().Count(), 2);
        EXPECT_EQ(a->DependentCount() + b->DependentCount(), 0);
        graph.OnObjectHook = nullptr;
        graph.Clear();
    }
    {
        SCOPED_TRACE("the link deleted when it is inserted");
        TGraphNode* a = Node({0, 0, 40, 40});
        graph.OnObjectInsert = [&](TGraphControl*, TGraphObject* o) {
            if (o->IsLink())
                o->Free();
        };
        EXPECT_EQ(graph.InsertLink(a, TPoints{{100, 100}}), nullptr);
        EXPECT_EQ(a->DependentCount(), 0);
        graph.OnObjectInsert = nullptr;
        graph.Clear();
    }
    {
        SCOPED_TRACE("the link deleted by a change event while its node moves");
        TGraphNode* a = Node({0, 0, 40, 40});
        TGraphNode* b = Node({200, 0, 240, 40});
        TGraphLink* l = graph.InsertLink(a, b);
        graph.OnObjectChange = [&](TGraphControl*, TGraphObject* o) {
            if (o == l)
                l->Free();
        };
        a->SetBounds(0, 100, 40, 40);
        EXPECT_EQ(graph.Objects().Count(), 2);
        EXPECT_EQ(a->DependentCount() + b->DependentCount(), 0);
        graph.OnObjectChange = nullptr;
        graph.Clear();
    }
}

} // namespace
