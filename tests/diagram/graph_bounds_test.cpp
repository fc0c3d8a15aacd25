// SPDX-License-Identifier: Apache-2.0
// The graph's bounds are kept as objects come, go, move, hide and show, instead of walking the whole
// graph after every change. A random walk of edits checks them against a full walk after each step.
#include <gtest/gtest.h>

#include <random>

#include "diagram/graphlink.h"
#include "graphtestkit.h"

namespace {

TRect WalkedBounds(const TGraphControl& g)
{
    TRect r(0, 0, 0, 0);
    bool first = true;
    for (int i = 0; i < g.Objects().Count(); ++i) {
        const TGraphObject* o = g.Objects().Items(i);
        if (!o->Showing())
            continue;
        const TRect& v = o->VisualRect();
        if (first) {
            r = v;
            first = false;
            continue;
        }
        r.Left = std::min(r.Left, v.Left);
        r.Top = std::min(r.Top, v.Top);
        r.Right = std::max(r.Right, v.Right);
        r.Bottom = std::max(r.Bottom, v.Bottom);
    }
    return r;
}

class GraphBoundsTest : public ::testing::Test, public TWithEngineClasses
{
protected:
    TGraphNode* AnyNode()
    {
        std::vector<TGraphNode*> nodes;
        for (int i = 0; i < g.Objects().Count(); ++i)
            if (g.Objects().Items(i)->IsNode())
                nodes.push_back(static_cast<TGraphNode*>(g.Objects().Items(i)));
        return nodes.empty() ? nullptr : nodes[rnd() % nodes.size()];
    }
    TGraphObject* AnyObject()
    {
        const int n = g.Objects().Count();
        return n == 0 ? nullptr : g.Objects().Items(static_cast<int>(rnd() % n));
    }
    int Coord(int span = 400) { return static_cast<int>(rnd() % span) - span / 4; }

    std::mt19937 rnd{20261215};
    TGraphControl g;
};

TEST_F(GraphBoundsTest, FollowEveryKindOfEditExactly)
{
    // Objects on shared edges are common in plans (walls end where rooms end); a coarse grid makes
    // many rectangles share each side of the bounds.
    auto snapped = [](int v) { return v / 20 * 20; };
    for (int step = 0; step < 3000; ++step) {
        TGraphNode* n = AnyNode();
        switch (rnd() % 10) {
        case 0:
        case 1: {
            const int l = snapped(Coord()), t = snapped(Coord());
            g.InsertNode({l, t, l + 20 + snapped(Coord(100) + 25), t + 20 + snapped(Coord(100) + 25)});
            break;
        }
        case 2:
            if (TGraphNode* m = AnyNode(); n && m && m != n)
                g.InsertLink(n, m);
            break;
        case 3:
        case 4:
            if (n)
                n->SetBounds(snapped(Coord()), snapped(Coord()), 20 + snapped(Coord(80) + 20), 40);
            break;
        case 5:
            if (TGraphObject* o = AnyObject())
                o->SetVisible(!o->Visible());
            break;
        case 6:
            if (TGraphObject* o = AnyObject(); o && g.Objects().Count() > 8)
                o->Free();
            break;
        case 7: {
            // A batch, as a drag step is: several moves reported together.
            g.BeginUpdate();
            for (int k = 0; k < 5; ++k)
                if (TGraphNode* m = AnyNode())
                    m->SetBounds(snapped(Coord()), snapped(Coord()), 40, 40);
            g.EndUpdate();
            break;
        }
        case 8:
            if (rnd() % 20 == 0)
                g.SetShowHiddenObjects(!g.ShowHiddenObjects());
            else if (TGraphObject* o = AnyObject())
                o->BringToFront();
            break;
        case 9:
            if (n && n->IsNode()) {
                // Moving along a shared edge keeps the side reached by the others.
                const TRect r = n->BoundsRect();
                n->SetBounds(r.Left, r.Top + 20, r.Width(), r.Height());
            }
            break;
        }
        ASSERT_EQ(g.GraphBounds(), WalkedBounds(g)) << "after step " << step;
    }
}

TEST_F(GraphBoundsTest, TheOnlyObjectOnAnEdgeMovingInwardsShrinksTheBounds)
{
    g.InsertNode({100, 100, 200, 200});
    g.InsertNode({100, 100, 200, 200});
    TGraphNode* outlier = g.InsertNode({500, 500, 600, 600});
    EXPECT_EQ(g.GraphBounds(), TRect(100, 100, 600, 600));
    outlier->SetBounds(150, 150, 20, 20);
    EXPECT_EQ(g.GraphBounds(), TRect(100, 100, 200, 200));
    outlier->SetBounds(70, 150, 20, 20);
    EXPECT_EQ(g.GraphBounds(), TRect(70, 100, 200, 200));
    outlier->Free();
    EXPECT_EQ(g.GraphBounds(), TRect(100, 100, 200, 200));
    g.Clear();
    EXPECT_EQ(g.GraphBounds(), TRect(0, 0, 0, 0));
}

} // namespace
