// SPDX-License-Identifier: Apache-2.0
// A small graph for the link tests: the engine's classes registered, nodes and links made through
// the container, and a recorder of the graph's hook events.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/nodeshapes.h"

class LinkFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TGraphControl::RegisterEngineClasses(); }
    // Handlers often capture locals of the test body, which are gone before the graph's teardown.
    void TearDown() override
    {
        graph.OnObjectHook = nullptr;
        graph.OnObjectUnhook = nullptr;
        graph.OnCanHookLink = nullptr;
        graph.OnCanLinkObjects = nullptr;
        graph.OnObjectChange = nullptr;
        graph.OnObjectInsert = nullptr;
        graph.OnObjectRemove = nullptr;
        graph.OnObjectSelect = nullptr;
        graph.OnGraphChange = nullptr;
    }

    TGraphNode* Node(const TRect& r, TGraphNodeClass cls = &TRectangularNode::ClassInfo)
    {
        TGraphNode* n = graph.InsertNode(r, cls);
        EXPECT_NE(n, nullptr);
        return n;
    }
    TGraphLink* Free(const TPoints& pts)
    {
        TGraphLink* l = graph.InsertLink(pts);
        EXPECT_NE(l, nullptr);
        return l;
    }
    bool InGraph(const TGraphObject* o) const
    {
        for (int i = 0; i < graph.Objects().Count(); ++i)
            if (graph.Objects().Items(i) == o)
                return true;
        return false;
    }
    // Records hook and unhook events as "hook:<index>" / "unhook:<index>".
    void RecordHooks()
    {
        graph.OnObjectHook = [this](TGraphControl*, TGraphObject*, TGraphLink*, int index) {
            events.push_back("hook:" + std::to_string(index));
        };
        graph.OnObjectUnhook = [this](TGraphControl*, TGraphObject*, TGraphLink*, int index) {
            events.push_back("unhook:" + std::to_string(index));
        };
    }

    // Declared first so that it outlives the graph, whose teardown still fires unhook events.
    std::vector<std::string> events;
    TGraphControl graph;
};
