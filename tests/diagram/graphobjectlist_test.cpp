// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram/graphobjectlist.h"

namespace {

using A = TGraphObjectListAction;

// The list never looks at its items, so distinct addresses serve as objects.
int gSlots[100];
// Maps an index to a fixed address inside gSlots, so the index must stay within 0..99. The walk
// tests get the index back by subtracting gSlots from the pointer.
TGraphObject* Obj(int i)
{
    return reinterpret_cast<TGraphObject*>(&gSlots[i]);
}

// One recorded notification. The defaulted equality compares both item and action, so whole event
// vectors can be checked with EXPECT_EQ.
struct TEvent
{
    TGraphObject* Item;
    A Action;
    friend bool operator==(const TEvent&, const TEvent&) = default;
};

// A list whose notifications are recorded (Events outlives List, which reports its last removals).
struct TRecordedList
{
    std::vector<TEvent> Events;
    TGraphObjectList List;

    // Items are added before the handler is attached, so the starting items produce no events and
    // each test begins with an empty Events.
    explicit TRecordedList(int count = 0)
    {
        for (int i = 0; i < count; ++i)
            List.Add(Obj(i));
        // The handler captures this, so a TRecordedList must stay where it was built. A copy or
        // move would leave the handler writing into the old object.
        List.SetOnChange([this](TGraphObjectList* sender, TGraphObject* item, A action) {
            EXPECT_EQ(sender, &List);
            Events.push_back({item, action});
        });
    }

    // Reads each slot through the range-checked Items(i), giving a snapshot that compares directly
    // with Objs(...).
    std::vector<TGraphObject*> Items() const
    {
        std::vector<TGraphObject*> v;
        for (int i = 0; i < List.Count(); ++i)
            v.push_back(List.Items(i));
        return v;
    }
};

// Builds the expected item vector; for example, Objs({0, 2}) gives the addresses of gSlots[0] and
// gSlots[2].
std::vector<TGraphObject*> Objs(std::initializer_list<int> ids)
{
    std::vector<TGraphObject*> v;
    for (int i : ids)
        v.push_back(Obj(i));
    return v;
}

} // namespace

// Add returns the new index and Insert takes any index from 0 through Count. Each change here
// produces exactly one notification, in call order.
TEST(GraphObjectList, AddInsertDeleteNotifyEachChange)
{
    TRecordedList r;
    EXPECT_EQ(r.List.Add(Obj(0)), 0);
    EXPECT_EQ(r.List.Add(Obj(2)), 1);
    r.List.Insert(1, Obj(1));
    // Inserting at index 3 while the list holds three items is allowed and appends.
    r.List.Insert(3, Obj(3));
    EXPECT_EQ(r.Items(), Objs({0, 1, 2, 3}));
    r.List.Delete(1);
    EXPECT_EQ(r.Items(), Objs({0, 2, 3}));
    EXPECT_EQ(r.List.Remove(Obj(3)), 2);
    // The item is already gone, so Remove answers -1, and the event list below holds only one
    // removal of Obj(3).
    EXPECT_EQ(r.List.Remove(Obj(3)), -1);
    EXPECT_EQ(r.Events, (std::vector<TEvent>{{Obj(0), A::glAdded},
                                             {Obj(2), A::glAdded},
                                             {Obj(1), A::glAdded},
                                             {Obj(3), A::glAdded},
                                             {Obj(1), A::glRemoved},
                                             {Obj(3), A::glRemoved}}));
    // Four items fit within the first growth step of 16.
    EXPECT_EQ(r.List.Capacity(), 16); // deleting never shrinks
}

// Null entries occupy slots, count toward Count and are found by IndexOf, yet no Add, Insert or
// Delete of them reaches the change handler.
TEST(GraphObjectList, NullItemsAreHeldButNeverReported)
{
    TRecordedList r;
    r.List.Add(nullptr);
    r.List.Insert(0, nullptr);
    // Deletes one of the two nulls. The count drops to 1, but nothing is reported.
    r.List.Delete(1);
    EXPECT_EQ(r.List.Count(), 1);
    EXPECT_EQ(r.List.IndexOf(nullptr), 0);
    EXPECT_TRUE(r.Events.empty());
}

TEST(GraphObjectList, DuplicatesAreFoundFromTheEnd)
{
    TRecordedList r(3); // 0 1 2
    r.List.Add(Obj(1)); // 0 1 2 1
    // With Obj(1) at indexes 1 and 3, the search from the end answers 3.
    EXPECT_EQ(r.List.IndexOf(Obj(1)), 3);
    // Remove also takes the last match, leaving 0 1 2 rather than 0 2 1.
    EXPECT_EQ(r.List.Remove(Obj(1)), 3);
    EXPECT_EQ(r.Items(), Objs({0, 1, 2}));

    r.List.Add(Obj(0)); // 0 1 2 0
    r.Events.clear();
    // Replace overwrites only the last occurrence of Obj(0), at index 3, and returns that index.
    // The one at index 0 stays.
    EXPECT_EQ(r.List.Replace(Obj(0), Obj(9)), 3);
    // An absent old item makes Replace return -1 without touching the list.
    EXPECT_EQ(r.List.Replace(Obj(7), Obj(9)), -1);
    EXPECT_EQ(r.Items(), Objs({0, 1, 2, 9}));
    EXPECT_TRUE(r.Events.empty()) << "Replace is silent";
}

// Items and Delete accept 0..Count-1, and Insert accepts 0..Count. Each message carries the
// rejected index. Move checks its current index before its new one, so Move(5, 7) reports 5.
TEST(GraphObjectList, BadIndexRaisesAndLeavesTheListAlone)
{
    struct Case
    {
        const char* name;
        std::function<void(TGraphObjectList&)> op;
        const char* message;
    } cases[] = {
        {"Items(-1)", [](TGraphObjectList& l) { l.Items(-1); }, "Index out of range (-1)"},
        {"Items(Count)", [](TGraphObjectList& l) { l.Items(3); }, "Index out of range (3)"},
        {"Insert(Count + 1)", [](TGraphObjectList& l) { l.Insert(4, Obj(9)); }, "Index out of range (4)"},
        {"Insert(-1)", [](TGraphObjectList& l) { l.Insert(-1, Obj(9)); }, "Index out of range (-1)"},
        {"Delete(Count)", [](TGraphObjectList& l) { l.Delete(3); }, "Index out of range (3)"},
        {"Move bad current", [](TGraphObjectList& l) { l.Move(5, 7); }, "Index out of range (5)"},
        {"Move bad new", [](TGraphObjectList& l) { l.Move(0, 3); }, "Index out of range (3)"},
    };
    for (const auto& c : cases) {
        // A fresh three-item list for each case keeps one case's outcome out of the next.
        TRecordedList r(3);
        try {
            c.op(r.List);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EListError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
        EXPECT_EQ(r.Items(), Objs({0, 1, 2})) << c.name;
        EXPECT_TRUE(r.Events.empty()) << c.name;
    }
    TGraphObjectList empty;
    EXPECT_NO_THROW(empty.Move(4, 4)) << "equal indexes are not checked";
}

// Traced: 17 items overflow 16 and take one more step, to 32. 65 items overflow 64 and, now at 64
// or more, grow by 8 to 72.
TEST(GraphObjectList, CapacityGrowsInFixedSteps)
{
    // 16 at a time below 64 items, 8 at a time from there on.
    struct Case
    {
        int items;
        int capacity;
    } cases[] = {{1, 16}, {16, 16}, {17, 32}, {64, 64}, {65, 72}, {72, 72}, {73, 80}};
    for (const auto& c : cases) {
        TGraphObjectList l;
        for (int i = 0; i < c.items; ++i)
            l.Add(Obj(i));
        EXPECT_EQ(l.Capacity(), c.capacity) << c.items << " items";
    }
    TGraphObjectList l;
    // The step is added to the current capacity rather than rounding to a multiple. The fourth
    // Insert overflows 3 and, being below 64, adds 16 to give 19.
    l.SetCapacity(3);
    for (int i = 0; i < 4; ++i)
        l.Insert(0, Obj(i));
    EXPECT_EQ(l.Capacity(), 19) << "a preset capacity grows by the same step";
}

// Setting the capacity below Count drops the trailing items, last one first, and reports each as
// removed: Obj(2), then Obj(1).
TEST(GraphObjectList, ShrinkingCapacityDeletesFromTheEndWithNotifications)
{
    TRecordedList r(3);
    r.List.SetCapacity(1);
    EXPECT_EQ(r.List.Capacity(), 1);
    EXPECT_EQ(r.Items(), Objs({0}));
    EXPECT_EQ(r.Events, (std::vector<TEvent>{{Obj(2), A::glRemoved}, {Obj(1), A::glRemoved}}));
}

// Clear empties the list, releases its storage (capacity 0) and reports removals from the end.
// Deleting a list does the same for whatever it still holds.
TEST(GraphObjectList, ClearAndDestructionReportEveryItemLastFirst)
{
    std::vector<TEvent> events;
    {
        TRecordedList r(3);
        r.List.Clear();
        EXPECT_EQ(r.List.Count(), 0);
        EXPECT_EQ(r.List.Capacity(), 0);
        EXPECT_EQ(r.Events, (std::vector<TEvent>{
                                {Obj(2), A::glRemoved}, {Obj(1), A::glRemoved}, {Obj(0), A::glRemoved}}));

        // Held on the heap so the destructor runs at delete, while the outer events vector it
        // reports into is still alive.
        auto* l = new TGraphObjectList;
        l->Add(Obj(5));
        l->Add(Obj(6));
        l->SetOnChange([&events](TGraphObjectList*, TGraphObject* item, A action) {
            events.push_back({item, action});
        });
        delete l;
    }
    EXPECT_EQ(events, (std::vector<TEvent>{{Obj(6), A::glRemoved}, {Obj(5), A::glRemoved}}));
}

// Move takes the item out at the current index and inserts it at the new one. For example, Move(0,
// 4) on 2 0 1 3 4 removes 2 to give 0 1 3 4, then inserts it at 4. Each move is one glReordered
// for the moved item, with no add or remove, and the capacity is untouched.
TEST(GraphObjectList, MoveReportsOnlyTheReordering)
{
    TRecordedList r(5);
    r.List.Move(2, 0);
    EXPECT_EQ(r.Items(), Objs({2, 0, 1, 3, 4}));
    r.List.Move(0, 4);
    EXPECT_EQ(r.Items(), Objs({0, 1, 3, 4, 2}));
    EXPECT_EQ(r.Events, (std::vector<TEvent>{{Obj(2), A::glReordered}, {Obj(2), A::glReordered}}));
    EXPECT_EQ(r.List.Capacity(), 16);
}

// The two old items are reported removed last first (events 0 and 1), then the twenty source items
// are reported added in order (events 2 to 21), 22 in all. The capacity becomes exactly the
// source's 20, not a growth step of 32.
TEST(GraphObjectList, AssignCopiesItemsInOrderWithNotifications)
{
    TRecordedList source(20);
    TRecordedList r(2);
    r.List.Assign(source.List);
    EXPECT_EQ(r.Items(), source.Items());
    EXPECT_EQ(r.List.Capacity(), 20);
    ASSERT_EQ(r.Events.size(), 22u);
    EXPECT_EQ(r.Events[0], (TEvent{Obj(1), A::glRemoved}));
    EXPECT_EQ(r.Events[2], (TEvent{Obj(0), A::glAdded}));
    EXPECT_EQ(r.Events[21], (TEvent{Obj(19), A::glAdded}));
    EXPECT_TRUE(source.Events.empty());

    r.Events.clear();
    // Assigning a list to itself changes nothing and reports nothing.
    r.List.Assign(r.List);
    EXPECT_EQ(r.Items(), source.Items()) << "assigned to itself";
    EXPECT_TRUE(r.Events.empty());

    struct TOther : TPersistent
    {
        std::string_view ClassName() const override { return "TOther"; }
    } other;
    // A TPersistent that is not a graph object list is refused with EConvertError, and all 20
    // items stay.
    EXPECT_THROW(r.List.Assign(&other), EConvertError);
    EXPECT_EQ(r.List.Count(), 20);
}

// Notify is the virtual hook behind the change handler and receives the same non-null changes.
// Delete(0) here removes the null left at the front after the move, so only three changes are
// seen.
TEST(GraphObjectList, SubclassHearsChangesThroughNotify)
{
    struct TCounting : TGraphObjectList
    {
        std::vector<TEvent> Seen;
        // Clearing in the subclass destructor sends the last removals through this override while
        // Seen still exists. During the base destructor, virtual calls no longer reach this class.
        ~TCounting() override { Clear(); }
        void Notify(TGraphObject* item, A action) override
        {
            Seen.push_back({item, action});
            // Calling the base version keeps the OnChange handler fed.
            TGraphObjectList::Notify(item, action);
        }
    };
    TCounting l;
    l.Add(Obj(0));
    l.Add(nullptr);
    l.Add(Obj(1));
    l.Move(0, 2);
    l.Delete(0);
    EXPECT_EQ(l.Seen,
              (std::vector<TEvent>{{Obj(0), A::glAdded}, {Obj(1), A::glAdded}, {Obj(0), A::glReordered}}));
}

// Walks --------------------------------------------------------------------------------------------

TEST(GraphObjectList, ForwardWalkSurvivesDeletingTheCurrentOrEarlierItems)
{
    // Each case walks five items with First and Next. It acts at the item whose id equals
    // deleteAt, or at every item when deleteAt is negative. visited is the order the walk returned
    // items, and left is the list afterwards.
    struct Case
    {
        const char* name;
        int deleteAt; // item id at which the walk deletes
        std::function<void(TGraphObjectList&, int)> onVisit;
        std::vector<TGraphObject*> visited;
        std::vector<TGraphObject*> left;
    } cases[] = {
        {"delete current", 2, [](TGraphObjectList& l, int) { l.Remove(Obj(2)); }, Objs({0, 1, 2, 3, 4}),
         Objs({0, 1, 3, 4})},
        {"delete each in turn",
         -1,
         [](TGraphObjectList& l, int id) { l.Remove(Obj(id)); },
         Objs({0, 1, 2, 3, 4}),
         {}},
        {"delete earlier", 3, [](TGraphObjectList& l, int) { l.Delete(0); }, Objs({0, 1, 2, 3, 4}),
         Objs({1, 2, 3, 4})},
        {"delete later", 1, [](TGraphObjectList& l, int) { l.Remove(Obj(3)); }, Objs({0, 1, 2, 4}),
         Objs({0, 1, 2, 4})},
        {"add is reached", 4, [](TGraphObjectList& l, int) { l.Add(Obj(9)); }, Objs({0, 1, 2, 3, 4, 9}),
         Objs({0, 1, 2, 3, 4, 9})},
        // Move adjusts the cursor as a deletion at its source does, so the walk sees 1 again.
        {"move current to front", 2, [](TGraphObjectList& l, int) { l.Move(2, 0); }, Objs({0, 1, 2, 1, 3, 4}),
         Objs({2, 0, 1, 3, 4})},
    };
    for (const auto& c : cases) {
        TRecordedList r(5);
        std::vector<TGraphObject*> visited;
        for (TGraphObject* o = r.List.First(); o; o = r.List.Next()) {
            visited.push_back(o);
            // Recovers the item's id, the inverse of Obj.
            const int id = static_cast<int>(reinterpret_cast<int*>(o) - gSlots);
            if (c.deleteAt < 0 || id == c.deleteAt) {
                // Push saves the walk position around the callback, and Pop restores it. In
                // "delete current" the walk still reaches 3, so the saved position follows the
                // deletion just as the live one does.
                r.List.Push();
                c.onVisit(r.List, id);
                r.List.Pop();
            }
        }
        EXPECT_EQ(visited, c.visited) << c.name;
        EXPECT_EQ(r.Items(), c.left) << c.name;
    }
}

// After Remove of the current item, Prior returns the item before it: removing 3 still leads to 2,
// and removing 1 leads to 0.
TEST(GraphObjectList, BackwardWalkAfterDeletingTheCurrentItemGoesOnToTheOneBefore)
{
    TRecordedList r(5);
    std::vector<TGraphObject*> visited;
    for (TGraphObject* o = r.List.Last(); o; o = r.List.Prior()) {
        visited.push_back(o);
        if (o == Obj(3) || o == Obj(1))
            r.List.Remove(o);
    }
    EXPECT_EQ(visited, Objs({4, 3, 2, 1, 0}));
    EXPECT_EQ(r.Items(), Objs({0, 2, 4}));
}

TEST(GraphObjectList, NestedWalkInsideACallOutLeavesTheOuterWalkInPlace)
{
    TRecordedList r(4);
    std::vector<TGraphObject*> outer;
    int innerWalks = 0;
    for (TGraphObject* o = r.List.First(); o; o = r.List.Next()) {
        outer.push_back(o);
        // Push succeeds because the outer walk is running.
        ASSERT_TRUE(r.List.Push());
        int inner = 0;
        for (TGraphObject* p = r.List.Last(); p; p = r.List.Prior()) {
            ++inner;
            // The inner walk deletes the outer walk's current item: the outer walk must go on.
            if (o == Obj(1) && p == Obj(1))
                r.List.Remove(p);
        }
        innerWalks += inner;
        // Pop brings back the outer position. The inner removal of item 1 shifted it, so Next goes
        // on to 2.
        ASSERT_TRUE(r.List.Pop());
    }
    EXPECT_EQ(outer, Objs({0, 1, 2, 3}));
    // Inner counts are 4 for item 0, 4 for item 1 (the removal follows the visit), then 3 and 3.
    EXPECT_EQ(innerWalks, 4 + 4 + 3 + 3);
    EXPECT_EQ(r.Items(), Objs({0, 2, 3}));
}

// Next and Prior only work while a walk runs. Returning nullptr at either end ends the walk, and a
// further step raises EListError.
TEST(GraphObjectList, StepsWithoutARunningWalkRaise)
{
    TRecordedList r(2);
    EXPECT_EQ(r.List.First(), Obj(0));
    EXPECT_EQ(r.List.Next(), Obj(1));
    EXPECT_EQ(r.List.Next(), nullptr);
    try {
        r.List.Next();
        ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List enumeration is not initialized");
    }

    EXPECT_EQ(r.List.Last(), Obj(1));
    EXPECT_EQ(r.List.Prior(), Obj(0));
    EXPECT_EQ(r.List.Prior(), nullptr);
    EXPECT_THROW(r.List.Prior(), EListError);

    TGraphObjectList empty;
    EXPECT_EQ(empty.First(), nullptr);
    EXPECT_THROW(empty.Next(), EListError) << "First on an empty list starts no walk";
    EXPECT_EQ(empty.Last(), nullptr);
    EXPECT_THROW(empty.Prior(), EListError);
}

TEST(GraphObjectList, PushAndPopNeedARunningWalk)
{
    TRecordedList r(3);
    // With no running walk, Push and Pop return false.
    EXPECT_FALSE(r.List.Push());
    EXPECT_FALSE(r.List.Pop());

    r.List.First();
    r.List.Next(); // at 1
    // Saved positions form a stack. Each Pop restores the most recent Push, including whether the
    // walk was still running.
    EXPECT_TRUE(r.List.Push());
    EXPECT_EQ(r.List.Next(), Obj(2));
    EXPECT_TRUE(r.List.Push());
    EXPECT_EQ(r.List.Next(), nullptr); // the walk ends
    EXPECT_TRUE(r.List.Pop());
    // The position pushed at 2 was still walking, so Next steps past the end and returns nullptr.
    EXPECT_EQ(r.List.Next(), nullptr) << "restored at 2, walking";
    EXPECT_TRUE(r.List.Pop());
    EXPECT_EQ(r.List.Next(), Obj(2)) << "restored at 1";
    // Both saved positions are used up.
    EXPECT_FALSE(r.List.Pop());
}
