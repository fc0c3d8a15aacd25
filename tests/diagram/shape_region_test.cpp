// SPDX-License-Identifier: Apache-2.0
// Node regions cost what their outline holds, not the node's height: a plan with round rooms 2^28 - 1
// units tall loads as quickly as any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "diagram/geometry.h"
#include "diagram/stream/stream.h"
#include "graphtestkit.h"

namespace {

constexpr int kTall = (1 << 28) - 1;

class ShapeRegionTest : public ::testing::Test, private TWithEngineClasses
{
protected:
    // A document of the given nodes, written by a graph whose constraints let them be that large.
    static std::vector<uint8_t> Document(const std::vector<std::pair<const TGraphObjectClass*, TRect>>& nodes)
    {
        TGraphControl g;
        g.GraphConstraints().SetBoundsRect({0, 0, 1 << 28, 1 << 28});
        for (const auto& [cls, r] : nodes)
            TGraphNode::CreateNew(cls, &g, r);
        TMemoryStream s;
        g.SaveToStream(s);
        return s.TakeBytes();
    }

    void Load(const std::vector<uint8_t>& bytes)
    {
        TMemoryStream s(bytes);
        g.LoadFromStream(s);
    }

    TGraphControl g;
};

// The middle of a round room is one band and each corner has as many bands as its curve has steps
// across the node's width (the platform's tests hold these regions to the exact shape).
TEST_F(ShapeRegionTest, ATallRoundRoomIsItsCornersAndOneBand)
{
    Load(Document({{&TRoundRectangularNode::ClassInfo, {0, 0, 100, kTall}}}));
    ASSERT_EQ(g.Objects().Count(), 1);
    const auto* room = static_cast<const TRoundRectangularNode*>(g.Objects().Items(0));
    ASSERT_EQ(room->Height(), kTall);
    const TRegion& r = room->Region();
    const std::vector<TRect> bands = r.Rects();
    EXPECT_LE(bands.size(), 220u);
    // The region reaches one unit beyond the drawn box: the box's right and bottom edges are inside.
    EXPECT_EQ(r.BoundingBox(), TRect(0, 0, 101, kTall + 1));
    const TRect middle = *std::max_element(bands.begin(), bands.end(), [](const TRect& a, const TRect& b) {
        return a.Bottom - a.Top < b.Bottom - b.Top;
    });
    // Full width from where the corners' curves come within half a pixel of the sides.
    const int corner = room->CornerSize() / 2;
    EXPECT_EQ(middle.Left, 0);
    EXPECT_EQ(middle.Right, 101);
    EXPECT_LE(middle.Top, corner);
    EXPECT_EQ(middle.Top + middle.Bottom, kTall + 1);
    // Symmetric: row y and row kTall - y are alike.
    for (size_t i = 0; i < bands.size(); ++i) {
        const TRect& top = bands[i];
        const TRect& bottom = bands[bands.size() - 1 - i];
        EXPECT_EQ(TRect(top.Left, kTall + 1 - top.Bottom, top.Right, kTall + 1 - top.Top), bottom) << i;
    }
    EXPECT_FALSE(r.ContainsPoint({0, 0}));
    EXPECT_TRUE(r.ContainsPoint({50, 0}));
    EXPECT_TRUE(r.ContainsPoint({0, kTall / 2}));
    EXPECT_FALSE(r.ContainsPoint({0, kTall - 1000}));
    EXPECT_TRUE(r.ContainsPoint({50, kTall}));
}

// Twenty tall round rooms and ellipses in one small document load at once.
TEST_F(ShapeRegionTest, ADocumentOfTallRoundRoomsLoads)
{
    std::vector<std::pair<const TGraphObjectClass*, TRect>> nodes;
    for (int i = 0; i < 10; ++i) {
        nodes.push_back({&TRoundRectangularNode::ClassInfo, {i * 200, 0, i * 200 + 150, kTall}});
        nodes.push_back({&TEllipticNode::ClassInfo, {i * 200, 0, i * 200 + 40 + i, kTall - i}});
    }
    Load(Document(nodes));
    ASSERT_EQ(g.Objects().Count(), 20);
    for (int i = 0; i < 20; ++i) {
        const auto* node = static_cast<const TGraphNode*>(g.Objects().Items(i));
        EXPECT_EQ(node->BoundsRect(), nodes[i].second) << i;
        EXPECT_LE(node->Region().Rects().size(), 2u * (node->Width() + 5)) << i;
        EXPECT_TRUE(node->Region().ContainsPoint(RectMidpoint(node->BoundsRect()))) << i;
    }
}

// Pointed rooms 2^20 and 2^28 - 1 units tall are found at their middle once loaded, with a region
// of a few bands (the platform's tests hold these regions to the exact shape).
TEST_F(ShapeRegionTest, TallPointedRoomsAreFoundAtTheirMiddle)
{
    const TGraphObjectClass* classes[] = {&TTriangularNode::ClassInfo, &TRhomboidalNode::ClassInfo,
                                          &TPentagonalNode::ClassInfo, &THexagonalNode::ClassInfo};
    std::vector<std::pair<const TGraphObjectClass*, TRect>> nodes;
    for (int i = 0; i < 4; ++i) {
        nodes.push_back({classes[i], {i * 300, 0, i * 300 + 100, 1 << 20}});
        nodes.push_back({classes[i], {i * 300 + 150, 0, i * 300 + 250 + i, kTall}});
    }
    Load(Document(nodes));
    ASSERT_EQ(g.Objects().Count(), 8);
    for (int i = 0; i < 8; ++i) {
        const auto* node = static_cast<const TGraphNode*>(g.Objects().Items(i));
        SCOPED_TRACE(std::string(node->ClassName()) + " " + std::to_string(node->Height()) + " tall");
        EXPECT_EQ(node->BoundsRect(), nodes[i].second);
        EXPECT_LE(node->Region().Rects().size(), 2u * (node->Width() + 5));
        const TPoint middle = RectMidpoint(node->BoundsRect());
        EXPECT_EQ(g.FindObjectAt(middle.X, middle.Y), node);
    }
}

} // namespace
