// SPDX-License-Identifier: Apache-2.0
// Undo and redo through the graph's history: random runs of edits from fixed seeds, each committed
// as one edit; undoing each must give back exactly the document bytes saved before it, and redoing
// each exactly the bytes after it.
#include <gtest/gtest.h>

#include <random>

#include "diagram/graphlink.h"
#include "diagram/storage/graphhistory.h"
#include "diagram/stream/stream.h"
#include "graphtestkit.h"

namespace {

std::vector<uint8_t> Document(TGraphControl& g)
{
    TMemoryStream s;
    g.SaveToStream(s);
    return s.TakeBytes();
}

class GraphHistoryTest : public ::testing::Test, public TWithEngineClasses
{
protected:
    template <class T> T* Any(bool (TGraphObject::*kind)() const)
    {
        std::vector<T*> found;
        for (int i = 0; i < g.Objects().Count(); ++i)
            if ((g.Objects().Items(i)->*kind)())
                found.push_back(static_cast<T*>(g.Objects().Items(i)));
        return found.empty() ? nullptr : found[rnd() % found.size()];
    }
    TGraphNode* AnyNode() { return Any<TGraphNode>(&TGraphObject::IsNode); }
    TGraphLink* AnyLink() { return Any<TGraphLink>(&TGraphObject::IsLink); }
    TGraphObject* AnyObject() { return Any<TGraphObject>(&TGraphObject::Showing); }
    int Coord() { return 20 + static_cast<int>(rnd() % 600); }

    // One random edit of the kinds a user makes; answers its name for the failure message.
    const char* Edit()
    {
        switch (rnd() % 12) {
        case 0: {
            const int x = Coord(), y = Coord();
            g.InsertNode({x, y, x + 40 + Coord() / 10, y + 30});
            return "insert node";
        }
        case 1:
            if (TGraphNode* a = AnyNode(), *b = AnyNode(); a && b && a != b) {
                g.InsertLink(a, b);
                return "insert hooked link";
            }
            g.InsertLink(TPoints{{Coord(), Coord()}, {Coord(), Coord()}, {Coord(), Coord()}});
            return "insert wall";
        case 2:
            if (TGraphNode* n = AnyNode()) {
                // Moving drags the links hooked to it along.
                const TRect r = n->BoundsRect();
                n->SetBounds(r.Left + 15, r.Top - 5, r.Width(), r.Height());
            }
            return "move";
        case 3:
            if (TGraphNode* n = AnyNode()) {
                // A quarter turn: width and height change places.
                const TRect r = n->BoundsRect();
                n->SetBounds(r.Left, r.Top, r.Height(), r.Width());
            }
            return "rotate";
        case 4:
            if (TGraphLink* l = AnyLink(); l && l->PointCount() >= 2) {
                if (TGraphNode* n = AnyNode(); n && rnd() % 2)
                    l->Hook(static_cast<int>(rnd() % 2) ? l->PointCount() - 1 : 0, n);
                else
                    l->Unhook(0);
            }
            return "hook or unhook";
        case 5:
            if (TGraphObject* o = AnyObject())
                o->SetText(rnd() % 2 ? u"卧室" : u"客厅 " + std::u16string(rnd() % 5, u'x'));
            return "caption";
        case 6:
            if (TGraphObject* o = AnyObject(); o && g.Objects().Count() > 3)
                o->Free();
            return "delete";
        case 7: {
            // Copy and paste of a few objects: the newcomers get fresh identifiers, and the links
            // among them hook to the pasted nodes.
            TGraphObjectList some;
            for (int k = 0; k < 3; ++k)
                if (TGraphObject* o = AnyObject(); o && some.IndexOf(o) < 0)
                    some.Add(o);
            TMemoryStream s;
            g.WriteObjectList(s, some);
            s.SetPosition(0);
            g.ReadObjectList(s);
            return "paste";
        }
        case 8:
            if (TGraphObject* o = AnyObject())
                rnd() % 2 ? o->BringToFront() : o->SendToBack();
            return "z-order";
        case 9: {
            // Several objects in one edit, as a drag of a selection is.
            g.BeginUpdate();
            for (int k = 0; k < 4; ++k)
                if (TGraphNode* n = AnyNode()) {
                    const TRect r = n->BoundsRect();
                    n->SetBounds(r.Left + 7, r.Top + 9, r.Width() + 3, r.Height());
                }
            g.EndUpdate();
            return "drag selection";
        }
        case 10:
            if (TGraphObject* o = AnyObject())
                o->SetVisible(!o->Visible());
            return "hide";
        default: {
            // Delete several and move one to the front in one edit.
            for (int k = 0; k < 2 && g.Objects().Count() > 4; ++k)
                if (TGraphObject* o = AnyObject())
                    o->Free();
            if (TGraphObject* o = AnyObject())
                o->BringToFront();
            return "delete several, reorder";
        }
        }
    }

    std::mt19937 rnd;
    TGraphControl g;
};

TEST_F(GraphHistoryTest, UndoAndRedoGiveBackTheDocumentBytesOfEveryStep)
{
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        rnd.seed(seed);
        g.Clear();
        for (int i = 0; i < 6; ++i)
            Edit();
        TGraphHistory history(g);
        std::vector<std::vector<uint8_t>> bytes{Document(g)};
        std::vector<std::unique_ptr<TGraphEdit>> edits;
        std::vector<const char*> names;
        for (int step = 0; step < 25; ++step) {
            names.push_back(Edit());
            edits.push_back(history.Commit());
            bytes.push_back(Document(g));
            if (bytes[bytes.size() - 1] == bytes[bytes.size() - 2]) {
                EXPECT_TRUE(edits.back()->Empty())
                    << "seed " << seed << ", step " << step << ": " << names.back();
            }
        }
        for (size_t k = edits.size(); k-- > 0;) {
            history.Undo(*edits[k]);
            ASSERT_EQ(Document(g), bytes[k]) << "seed " << seed << ", undoing step " << k << ": " << names[k];
        }
        for (size_t k = 0; k < edits.size(); ++k) {
            history.Redo(*edits[k]);
            ASSERT_EQ(Document(g), bytes[k + 1])
                << "seed " << seed << ", redoing step " << k << ": " << names[k];
        }
        // Undo and redo interleaved with new edits after an undo (the redo branch is dropped).
        history.Undo(*edits.back());
        history.Undo(*edits[edits.size() - 2]);
        ASSERT_EQ(Document(g), bytes[bytes.size() - 3]) << "seed " << seed;
        Edit();
        auto branch = history.Commit();
        const auto branched = Document(g);
        history.Undo(*branch);
        ASSERT_EQ(Document(g), bytes[bytes.size() - 3]) << "seed " << seed;
        history.Redo(*branch);
        ASSERT_EQ(Document(g), branched) << "seed " << seed;
    }
}

TEST_F(GraphHistoryTest, AnEditHoldsWhatChangedNotThePlan)
{
    for (int i = 0; i < 2000; ++i)
        g.InsertNode({(i % 50) * 30, (i / 50) * 30, (i % 50) * 30 + 20, (i / 50) * 30 + 20})
            ->SetText(u"卧室");
    TGraphHistory history(g);
    TGraphNode* n = static_cast<TGraphNode*>(g.Objects().Items(1234));
    n->SetBounds(5, 5, 20, 20);
    auto move = history.Commit();
    EXPECT_EQ(move->ChangedIDs(), std::vector<uint32_t>{n->ID()});
    EXPECT_LT(move->Bytes(), 4096u);
    // Selecting is not an edit.
    n->SetSelected(true);
    EXPECT_TRUE(history.Commit()->Empty());
    // Key steps merge into one edit; steps that come back to the start merge into none.
    n->SetBounds(6, 5, 20, 20);
    auto first = history.Commit();
    n->SetBounds(7, 5, 20, 20);
    ASSERT_TRUE(first->Merge(std::move(*history.Commit())));
    history.Undo(*first);
    EXPECT_EQ(n->BoundsRect(), TRect(5, 5, 25, 25));
    n->SetBounds(6, 5, 20, 20);
    auto there = history.Commit();
    n->SetBounds(5, 5, 20, 20);
    ASSERT_TRUE(there->Merge(std::move(*history.Commit())));
    EXPECT_TRUE(there->Empty());
    // An edit that inserts cannot take in a later one.
    g.InsertNode({0, 0, 10, 10});
    auto insert = history.Commit();
    n->SetBounds(8, 5, 20, 20);
    EXPECT_FALSE(insert->Merge(std::move(*history.Commit())));
}

TEST_F(GraphHistoryTest, ADeferredStartTakesItsRecordsInSlicesOrAtTheFirstChange)
{
    for (int i = 0; i < 100; ++i)
        g.InsertNode({i * 30, 0, i * 30 + 20, 20});
    const auto start = Document(g);
    TGraphHistory history(g);
    history.Reset(true);
    EXPECT_FALSE(history.BuildSome(40));
    EXPECT_FALSE(history.Complete());
    // A change now finds the records of the others taken; deleting and moving still undo.
    g.Objects().Items(70)->Free();
    static_cast<TGraphNode*>(g.Objects().Items(10))->SetBounds(500, 500, 20, 20);
    auto edit = history.Commit();
    EXPECT_TRUE(history.Complete());
    history.Undo(*edit);
    EXPECT_EQ(Document(g), start);
}

TEST_F(GraphHistoryTest, UndoRepaintsWhereObjectsWereAndWhereTheyGo)
{
    TRecordingHost host;
    g.SetHost(&host);
    TGraphLink* wall = g.InsertLink(TPoints{{100, 100}, {300, 100}});
    TGraphHistory history(g);
    // The whole wall dragged down, inside an update batch as a drag step is.
    g.BeginUpdate();
    wall->SetPolyline(TPoints{{100, 300}, {300, 300}});
    g.EndUpdate();
    auto edit = history.Commit();
    ASSERT_FALSE(edit->Empty());
    host.Invalidated.clear();
    history.Undo(*edit);
    auto covers = [&](TPoint p) {
        for (const TRect& r : host.Invalidated)
            if (r == TRect(-1, -1, -1, -1) ||
                (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom))
                return true;
        return false;
    };
    EXPECT_TRUE(covers({200, 300})) << "the place the wall left stays painted";
    EXPECT_TRUE(covers({200, 100}));
    g.SetHost(nullptr);
}

} // namespace
