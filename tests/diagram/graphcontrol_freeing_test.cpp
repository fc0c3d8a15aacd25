// SPDX-License-Identifier: Apache-2.0
// Event handlers that free objects while the graph is still working on them. The graph holds such an
// object until it is done with it and then treats it as gone: no list keeps it and no later event is
// handed it. Under AddressSanitizer any use of the freed memory fails these tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "graphtestkit.h"

namespace {

constexpr TRect kNoBounds{0, 0, 0, 0};

// A graph with two nodes side by side: a on the left, b on the right.
struct TTwoNodes : private TWithEngineClasses
{
    TTwoNodes() { g.SetHost(&host); }

    TRecordingHost host;
    TGraphControl g;
    TGraphNode* a = g.InsertNode({0, 0, 40, 40});
    TGraphNode* b = g.InsertNode({100, 0, 140, 40});
};

// Frees its object the first time it is called, and never again.
class TFreeOnce
{
public:
    explicit TFreeOnce(TGraphObject* victim) : fVictim(victim) {}
    bool Armed(const TGraphObject* o) const { return o && o == fVictim; }
    void operator()() { std::exchange(fVictim, nullptr)->Free(); }

private:
    TGraphObject* fVictim;
};

// A node that reports a change as it leaves a drag, as elements that settle on drop do.
class TSettlingNode : public TRectangularNode
{
public:
    explicit TSettlingNode(TGraphControl* owner) : TRectangularNode(owner) {}

    bool LeaveDrag() override
    {
        if (!TRectangularNode::LeaveDrag())
            return false;
        SetHint(u"settled");
        return true;
    }
};

TEST(FreeingHandlers, PointerInputPassesOverAnObjectFreedWhileThePointerComesToIt)
{
    // Each input comes to b, at (120, 20).
    using TInput = std::function<void(TGraphControl&)>;
    const TInput press = [](TGraphControl& g) {
        g.MouseDown(TMouseButton::mbLeft, {TShiftStateItem::ssLeft}, 120, 20);
    };
    const TInput move = [](TGraphControl& g) { g.MouseMove({}, 120, 20); };
    const TInput release = [](TGraphControl& g) { g.MouseUp(TMouseButton::mbLeft, {}, 120, 20); };
    struct Case
    {
        const char* name;
        bool freedOnLeave; // by the leave event of a; otherwise by b's own enter event
        TInput input;
    } cases[] = {
        {"press, freed on enter", false, press},     {"move, freed on enter", false, move},
        {"release, freed on enter", false, release}, {"press, freed on leaving a", true, press},
        {"move, freed on leaving a", true, move},    {"release, freed on leaving a", true, release},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> entered;
        TTwoNodes t;
        t.g.MouseMove({}, 20, 20);
        ASSERT_EQ(t.g.ObjectAtCursor(), t.a) << c.name;
        TFreeOnce freeB(t.b);
        t.g.OnObjectMouseEnter = [&](TGraphControl*, TGraphObject* o) {
            entered.push_back(o->ID());
            if (!c.freedOnLeave && freeB.Armed(o))
                freeB();
        };
        t.g.OnObjectMouseLeave = [&](TGraphControl*, TGraphObject* o) {
            if (c.freedOnLeave && o == t.a && freeB.Armed(t.b))
                freeB();
        };
        c.input(t.g);
        EXPECT_EQ(t.g.Objects().Count(), 1) << c.name;
        EXPECT_EQ(t.g.ObjectAtCursor(), nullptr) << c.name;
        // Freed before it was entered, b is never entered.
        EXPECT_EQ(entered, c.freedOnLeave ? std::vector<uint32_t>{} : std::vector<uint32_t>{2}) << c.name;
        t.g.OnObjectMouseEnter = nullptr;
        t.g.OnObjectMouseLeave = nullptr;
    }
}

TEST(FreeingHandlers, ADragDoesNotStartFromAnObjectFreedWhileTheSelectionMovesToIt)
{
    // a is selected; taking b clears the selection first, and a handler frees b when a lets go.
    struct Case
    {
        const char* name;
        std::function<void(TTwoNodes&)> take;
    } cases[] = {
        {"press",
         [](TTwoNodes& t) { t.g.MouseDown(TMouseButton::mbLeft, {TShiftStateItem::ssLeft}, 120, 20); }},
        {"BeginDrag",
         [](TTwoNodes& t) {
             EXPECT_FALSE(t.b->BeginDrag({120, 20}));
         }},
        {"StartDragging",
         [](TTwoNodes& t) {
             EXPECT_FALSE(t.g.StartDragging(t.b, {120, 20}, hitBody));
         }},
    };
    for (const auto& c : cases) {
        TTwoNodes t;
        t.a->SetSelected(true);
        TFreeOnce freeB(t.b);
        t.g.OnObjectSelect = [&](TGraphControl*, TGraphObject* o) {
            if (o == t.a && !o->Selected() && freeB.Armed(t.b))
                freeB();
        };
        c.take(t);
        t.g.OnObjectSelect = nullptr;
        EXPECT_EQ(t.g.Objects().Count(), 1) << c.name;
        EXPECT_EQ(t.g.DragSource(), nullptr) << c.name;
        EXPECT_EQ(t.g.SelectedObjects().Count(), 0) << c.name;
        EXPECT_EQ(t.g.DraggingObjects().Count(), 0) << c.name;
        EXPECT_EQ(t.g.SelectionBounds(), kNoBounds) << c.name;
        EXPECT_EQ(t.g.DraggingBounds(), kNoBounds) << c.name;
    }
}

TEST(FreeingHandlers, TheEndDragEventGetsTheSourceWholeThoughAHandlerFreedItAsTheDragEnded)
{
    // StopDragging is open to subclasses and the application, so nothing but the graph holds the
    // source here while b leaves the drag and its change handler frees the source.
    EnsureEngineClasses();
    std::vector<uint32_t> ended;
    TRecordingHost host;
    TGraphControl g;
    g.SetHost(&host);
    auto* a = g.InsertNode({0, 0, 40, 40});
    auto* b = MakeNode<TSettlingNode>(g, {100, 0, 140, 40});
    a->SetSelected(true);
    b->SetSelected(true);
    ASSERT_TRUE(a->BeginDrag({20, 20}, hitBody));
    ASSERT_EQ(g.DraggingObjects().Count(), 2);
    TFreeOnce freeA(a);
    g.OnObjectChange = [&](TGraphControl*, TGraphObject* o) {
        if (o == b && freeA.Armed(a))
            freeA();
    };
    g.OnObjectEndDrag = [&](TGraphControl*, TGraphObject* o, THitCode, bool) { ended.push_back(o->ID()); };
    g.StopDragging(true);
    g.OnObjectChange = nullptr;
    g.OnObjectEndDrag = nullptr;
    EXPECT_EQ(ended, std::vector<uint32_t>{1});
    EXPECT_EQ(g.Objects().Count(), 1);
    EXPECT_EQ(g.DragSource(), nullptr);
    EXPECT_EQ(g.DraggingObjects().Count(), 0);
    EXPECT_FALSE(b->Dragging());
    EXPECT_EQ(b->Hint(), u"settled");
}

TEST(FreeingHandlers, SelectNextObjectAnswersFalseWhenTheNextObjectIsFreedOnTheWay)
{
    struct Case
    {
        const char* name;
        bool freedWhenSelected; // otherwise when a, selected before, is deselected
    } cases[] = {
        {"freed while the selection is cleared", false},
        {"freed by its own select event", true},
    };
    for (const auto& c : cases) {
        TTwoNodes t;
        t.a->SetSelected(true);
        TFreeOnce freeB(t.b);
        t.g.OnObjectSelect = [&](TGraphControl*, TGraphObject* o) {
            TGraphObject* trigger = c.freedWhenSelected ? t.b : t.a;
            if (o == trigger && o->Selected() == c.freedWhenSelected && freeB.Armed(t.b))
                freeB();
        };
        EXPECT_FALSE(t.g.SelectNextObject(false)) << c.name;
        t.g.OnObjectSelect = nullptr;
        EXPECT_EQ(t.g.Objects().Count(), 1) << c.name;
        EXPECT_EQ(t.g.SelectedObjects().Count(), 0) << c.name;
    }
}

TEST(FreeingHandlers, ObjectsLeavingOrMovingInTheListMayBeFreedByTheirEvents)
{
    // Objects that leave the list without being freed first (Clear, Delete) are freed by the graph
    // afterwards; a handler may free them sooner.
    struct Case
    {
        const char* name;
        std::function<void(TTwoNodes&, TFreeOnce&)> arm;
        std::function<void(TTwoNodes&)> act;
        int countAfter;
    } cases[] = {
        {"Clear, freed by its remove event",
         [](TTwoNodes& t, TFreeOnce& f) {
             t.g.OnObjectRemove = [&](TGraphControl*, TGraphObject* o) {
                 if (f.Armed(o))
                     f();
             };
         },
         [](TTwoNodes& t) { t.g.Clear(); }, 0},
        {"Clear, freed by its deselect event",
         [](TTwoNodes& t, TFreeOnce& f) {
             t.b->SetSelected(true);
             t.g.OnObjectSelect = [&](TGraphControl*, TGraphObject* o) {
                 if (!o->Selected() && f.Armed(o))
                     f();
             };
         },
         [](TTwoNodes& t) { t.g.Clear(); }, 0},
        {"Delete from the list, freed by its remove event",
         [](TTwoNodes& t, TFreeOnce& f) {
             t.g.OnObjectRemove = [&](TGraphControl*, TGraphObject* o) {
                 if (f.Armed(o))
                     f();
             };
         },
         [](TTwoNodes& t) { t.g.Objects().Delete(1); }, 1},
        {"SendToBack, freed by the graph-change event",
         [](TTwoNodes& t, TFreeOnce& f) {
             t.g.OnGraphChange = [&](TGraphControl*) {
                 if (f.Armed(t.b))
                     f();
             };
         },
         [](TTwoNodes& t) { t.b->SendToBack(); }, 1},
    };
    for (const auto& c : cases) {
        TTwoNodes t;
        TFreeOnce freeB(t.b);
        c.arm(t, freeB);
        c.act(t);
        t.g.OnObjectRemove = nullptr;
        t.g.OnObjectSelect = nullptr;
        t.g.OnGraphChange = nullptr;
        EXPECT_FALSE(freeB.Armed(t.b)) << c.name;
        EXPECT_EQ(t.g.Objects().Count(), c.countAfter) << c.name;
        EXPECT_EQ(t.g.SelectedObjects().Count(), 0) << c.name;
    }
}

} // namespace
