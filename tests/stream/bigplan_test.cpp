// SPDX-License-Identifier: Apache-2.0
// Reading whole plans: what a read leaves behind in the graph's indexes. Newcomers are filed for hit
// testing once a read ends (also one that fails half-way), captions are laid out when first asked
// for, and a merge of a plan into itself renumbers every newcomer with its links following.
#include <gtest/gtest.h>

#include <set>

#include "designer/planelements.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/nodeshapes.h"
#include "diagram/stream/stream.h"
#include "diagram/stream/streamerrors.h"

namespace {

// 120 rooms laid out twelve to a row make ten rows.
constexpr int kRooms = 120;

// Room i stands in column i % 12 and row i / 12 of a 100 by 80 grid, 70 by 50 in size; room 13 is
// {100, 80, 170, 130}.
TRect RoomRect(int i)
{
    const int col = i % 12, row = i / 12;
    return {col * 100, row * 80, col * 100 + 70, row * 80 + 50};
}

// kRooms captioned rooms, then a link from each room to the next one in its row.
void FillPlan(TGraphControl& g)
{
    std::vector<TGraphNode*> rooms;
    for (int i = 0; i < kRooms; ++i) {
        rooms.push_back(g.InsertNode(RoomRect(i)));
        rooms.back()->SetText(i % 2 ? u"卧室" : u"厨房和餐厅");
    }
    // Skipping i % 12 == 11 keeps links inside a row: 11 links per row times 10 rows gives 110
    // links, 230 objects in all.
    for (int i = 0; i + 1 < kRooms; ++i)
        if (i % 12 != 11)
            g.InsertLink(rooms[static_cast<size_t>(i)], rooms[static_cast<size_t>(i) + 1]);
}

std::vector<uint8_t> Save(TGraphControl& g)
{
    TMemoryStream s;
    g.SaveToStream(s);
    return s.TakeBytes();
}

TPoint Centre(const TRect& r)
{
    // Integer halves: the centre of {0, 0, 70, 50} is (35, 25).
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

struct BigPlanTest : ::testing::Test
{
    // The plan elements are registered once for the suite, before any test builds or reads a plan.
    static void SetUpTestSuite() { RegisterPlanElements(); }
    void SetUp() override
    {
        // Each test gets a freshly built plan and the bytes it saves to.
        FillPlan(original);
        document = Save(original);
    }
    TGraphControl original;
    std::vector<uint8_t> document;
};

} // namespace

TEST_F(BigPlanTest, ALoadedPlanIsFoundWhereItStandsAndShowsItsCaptions)
{
    TGraphControl g;
    TMemoryStream s(document);
    g.LoadFromStream(s);
    ASSERT_EQ(g.Objects().Count(), original.Objects().Count());
    // Saving the loaded plan gives back the very same bytes.
    EXPECT_EQ(Save(g), document);
    for (int i = 0; i < kRooms; ++i) {
        // The rooms come first in the object list, in insertion order, with the links after them;
        // the loaded graph keeps that order.
        auto* loaded = static_cast<TGraphNode*>(g.Objects().Items(i));
        auto* built = static_cast<TGraphNode*>(original.Objects().Items(i));
        EXPECT_EQ(g.FindObjectAt(Centre(RoomRect(i)).X, Centre(RoomRect(i)).Y), loaded) << i;
        EXPECT_EQ(loaded->TextToShow(), built->TextToShow()) << i;
        EXPECT_EQ(loaded->TextRect(), built->TextRect()) << i;
        EXPECT_FALSE(loaded->TextRect().IsEmpty()) << i;
    }
    for (int i = kRooms; i < g.Objects().Count(); ++i) {
        auto* link = static_cast<TGraphLink*>(g.Objects().Items(i));
        // A link's Source pointer and its stored SourceID name the same room.
        EXPECT_EQ(link->Source(), g.FindObjectByID(link->SourceID())) << i;
        ASSERT_NE(link->Target(), nullptr) << i;
        // Hit on its middle, between the rooms it joins.
        const TPoint a = link->Points(0), b = link->Points(link->PointCount() - 1);
        EXPECT_EQ(g.FindObjectAt((a.X + b.X) / 2, (a.Y + b.Y) / 2), link) << i;
    }
}

TEST_F(BigPlanTest, MergingThePlanIntoItselfRenumbersAndTheLinksFollowTheirRooms)
{
    TGraphControl g;
    TMemoryStream first(document);
    g.LoadFromStream(first);
    const int n = g.Objects().Count();
    TMemoryStream again(document);
    // Every copy is shifted 2000 to the right; the plan ends at x = 1170, so no copy overlaps an
    // original, and a hit at a copy's centre can only find the copy.
    g.MergeFromStream(again, 2000, 0);
    ASSERT_EQ(g.Objects().Count(), 2 * n);

    std::set<uint32_t> ids;
    for (int i = 0; i < g.Objects().Count(); ++i)
        ids.insert(g.Objects().Items(i)->ID());
    // Inserting into a set collapses duplicates, so a size of 2n means no identifier was handed
    // out twice.
    EXPECT_EQ(ids.size(), static_cast<size_t>(2 * n)) << "every identifier once";

    for (int i = 0; i < n; ++i) {
        TGraphObject* o = g.Objects().Items(i);
        TGraphObject* copy = g.Objects().Items(n + i);
        EXPECT_EQ(o->ID(), original.Objects().Items(i)->ID()) << "the plan already there keeps its numbers";
        if (!copy->IsLink()) {
            const TPoint c = Centre(copy->BoundsRect());
            EXPECT_EQ(copy->BoundsRect().Left, o->BoundsRect().Left + 2000) << i;
            EXPECT_EQ(g.FindObjectAt(c.X, c.Y), copy) << i;
            continue;
        }
        // The copy of a link joins the copies of its rooms.
        auto* link = static_cast<TGraphLink*>(o);
        auto* linkCopy = static_cast<TGraphLink*>(copy);
        // A link whose source sits at index s has its copy's source at n + s, since the copies
        // follow in the same order.
        const int source = g.Objects().IndexOf(link->Source());
        const int target = g.Objects().IndexOf(link->Target());
        EXPECT_EQ(linkCopy->Source(), g.Objects().Items(n + source)) << i;
        EXPECT_EQ(linkCopy->Target(), g.Objects().Items(n + target)) << i;
        EXPECT_EQ(linkCopy->SourceID(), linkCopy->Source()->ID()) << i;
        EXPECT_EQ(linkCopy->TargetID(), linkCopy->Target()->ID()) << i;
    }
}

TEST_F(BigPlanTest, AReadThatFailsHalfWayLeavesWhatItReadFindable)
{
    // Cut inside the record of a room after the first half of the rooms.
    std::vector<uint8_t> cut(document.begin(),
                             document.begin() + static_cast<std::ptrdiff_t>(document.size() / 4));
    TGraphControl g;
    TMemoryStream s(cut);
    EXPECT_THROW(g.LoadFromStream(s), EGraphStreamError);
    // More than ten objects must have been read before the error was thrown.
    ASSERT_GT(g.Objects().Count(), 10);
    for (int i = 0; i < g.Objects().Count(); ++i) {
        TGraphObject* o = g.Objects().Items(i);
        const TPoint c = Centre(o->BoundsRect());
        // Each object read before the failure can be found at its centre, so it was filed for hit
        // testing even though the read threw.
        EXPECT_EQ(g.FindObjectAt(c.X, c.Y), o) << i;
    }
}

// Each merged object counts up from its own number to the first one not yet taken: in the dense
// case 1 skips 2 to 5 and takes 6, then 2 skips 3 to 6 and takes 7.
TEST_F(BigPlanTest, AMergedObjectTakesTheFirstFreeNumberFromItsOwn)
{
    struct Case
    {
        const char* Name;
        std::vector<uint32_t> IDs;
        std::vector<uint32_t> Merged;
    } cases[] = {
        {"dense", {1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}},
        {"sparse", {1000, 2000, 3000}, {1001, 2001, 3001}},
        {"far apart", {1, 2, 3, 4000000000u}, {4, 5, 6, 4000000001u}},
        {"descending", {30, 20, 10}, {31, 21, 11}},
    };
    for (const auto& c : cases) {
        TGraphControl g;
        for (size_t i = 0; i < c.IDs.size(); ++i)
            g.ChangeObjectID(g.InsertNode(RoomRect(static_cast<int>(i))), c.IDs[i]);
        const auto bytes = Save(g);
        TMemoryStream s(bytes);
        // Merging the graph's own saved bytes with no shift makes every identifier in it collide.
        g.MergeFromStream(s, 0, 0);
        std::vector<uint32_t> merged;
        for (int i = static_cast<int>(c.IDs.size()); i < g.Objects().Count(); ++i)
            merged.push_back(g.Objects().Items(i)->ID());
        EXPECT_EQ(merged, c.Merged) << c.Name;
        for (uint32_t id : c.Merged)
            EXPECT_EQ(g.FindObjectByID(id)->ID(), id) << c.Name;
    }
}
