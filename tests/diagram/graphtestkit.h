// SPDX-License-Identifier: Apache-2.0
// Shared helpers for the graph tests: a host that remembers what it was asked, an event recorder, and
// node subclasses that count what the change path does.
#pragma once

#include <string>
#include <vector>

#include "diagram/graphcontrol.h"
#include "diagram/nodeshapes.h"
#include "platform/host.h"

class TRecordingHost : public TControlHost
{
public:
    void InvalidateClientRect(const TRect* rect) override
    {
        Invalidated.push_back(rect ? *rect : TRect(-1, -1, -1, -1));
    }
    TSize ClientSize() const override { return {640, 480}; }
    void SetPointerOverride(TCursor cursor) override { Pointer = cursor; }

    std::vector<TRect> Invalidated; // (-1, -1, -1, -1) stands for the whole window
    TCursor Pointer = crDefault;
};

// Records the graph's events as "Event:ID" strings, in firing order.
class TEventLog
{
public:
    explicit TEventLog(TGraphControl& g) : fGraph(g)
    {
        auto obj = [this](const char* name) {
            return [this, name](TGraphControl*, TGraphObject* o) { Add(name, o); };
        };
        g.OnObjectInitInstance = obj("InitInstance");
        g.OnObjectInsert = obj("Insert");
        g.OnObjectRemove = obj("Remove");
        g.OnObjectChange = obj("Change");
        g.OnObjectSelect = obj("Select");
        g.OnObjectMouseEnter = obj("MouseEnter");
        g.OnObjectMouseLeave = obj("MouseLeave");
        g.OnGraphChange = [this](TGraphControl*) { Events.push_back("GraphChange"); };
        g.OnCanMoveResizeNode = [this](TGraphControl*, TGraphNode* n, int&, int&, int&, int&, bool&, bool&) {
            Add("CanMoveResize", reinterpret_cast<TGraphObject*>(n));
        };
        g.OnNodeMoveResize = [this](TGraphControl*, TGraphNode* n) {
            Add("NodeMoveResize", reinterpret_cast<TGraphObject*>(n));
        };
        g.OnCanRemoveObject = [this](TGraphControl*, TGraphObject* o, bool&) { Add("CanRemove", o); };
        g.OnObjectBeginDrag = [this](TGraphControl*, TGraphObject* o, THitCode) { Add("BeginDrag", o); };
        g.OnObjectEndDrag = [this](TGraphControl*, TGraphObject* o, THitCode, bool) { Add("EndDrag", o); };
    }

    // The graph may outlive the log: leave it without handlers pointing here.
    ~TEventLog()
    {
        fGraph.OnObjectInitInstance = nullptr;
        fGraph.OnObjectInsert = nullptr;
        fGraph.OnObjectRemove = nullptr;
        fGraph.OnObjectChange = nullptr;
        fGraph.OnObjectSelect = nullptr;
        fGraph.OnObjectMouseEnter = nullptr;
        fGraph.OnObjectMouseLeave = nullptr;
        fGraph.OnGraphChange = nullptr;
        fGraph.OnCanMoveResizeNode = nullptr;
        fGraph.OnNodeMoveResize = nullptr;
        fGraph.OnCanRemoveObject = nullptr;
        fGraph.OnObjectBeginDrag = nullptr;
        fGraph.OnObjectEndDrag = nullptr;
    }
    TEventLog(const TEventLog&) = delete;
    TEventLog& operator=(const TEventLog&) = delete;

    void Add(const char* name, TGraphObject* o)
    {
        // The node is still being made when the first events fire; its ID is 0 then.
        Events.push_back(std::string(name) + ":" + std::to_string(o ? o->ID() : 0));
    }

    std::vector<std::string> Take()
    {
        auto e = std::move(Events);
        Events.clear();
        return e;
    }

    std::vector<std::string> Events;

private:
    TGraphControl& fGraph;
};

// A rectangle that records what reaches its change path.
class TProbeNode : public TRectangularNode
{
public:
    static const TGraphObjectClass ClassInfo;
    const TGraphObjectClass* ClassType() const override { return &ClassInfo; }

    explicit TProbeNode(TGraphControl* owner) : TRectangularNode(owner) {}

    std::vector<TGraphChangeFlags> Reports;
    int VisualRectComputations = 0;

protected:
    void ReportChange(TGraphChangeFlags flags) override
    {
        if (!IsChangeDeferred())
            Reports.push_back(flags);
        TRectangularNode::ReportChange(flags);
    }
    TRect ComputeVisualRect() override
    {
        ++VisualRectComputations;
        return TRectangularNode::ComputeVisualRect();
    }
};

// A node class whose construction always fails.
class TFailingNode : public TRectangularNode
{
public:
    static const TGraphObjectClass ClassInfo;
    const TGraphObjectClass* ClassType() const override { return &ClassInfo; }
    explicit TFailingNode(TGraphControl* owner) : TRectangularNode(owner)
    {
        throw EGraphError("broken node");
    }
};

// Registers the engine's classes once for the whole test program.
inline void EnsureEngineClasses()
{
    static const bool done = [] {
        TGraphControl::RegisterEngineClasses();
        return true;
    }();
    (void)done;
}

// Base of fixtures that hold a graph: registers the classes before the graph is made, so the graph
// takes its default classes from the registry as a program's graph does.
struct TWithEngineClasses
{
    TWithEngineClasses() { EnsureEngineClasses(); }
};

template <class T = TRectangularNode> T* MakeNode(TGraphControl& g, const TRect& r)
{
    return TGraphNode::CreateNew<T>(&g, r);
}
