// SPDX-License-Identifier: Apache-2.0
// A host that behaves like a window with native scroll bars: a bar is displayed when its page is
// smaller than its range, a displayed bar takes its thickness off the client area, and a change of
// the client size is reported to the graph at once, as a window reports it.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "diagram/graphcontrol.h"
#include "platform/canvas.h"
#include "platform/host.h"

class TViewHost : public TControlHost
{
public:
    TViewHost(TGraphControl& graph, int width, int height) : fGraph(graph), fWidth(width), fHeight(height)
    {
        graph.SetHost(this);
    }
    ~TViewHost() override { fGraph.SetHost(nullptr); }
    TViewHost(const TViewHost&) = delete;
    TViewHost& operator=(const TViewHost&) = delete;

    void Resize(int width, int height)
    {
        fWidth = width;
        fHeight = height;
        fGraph.ClientResized();
    }

    void InvalidateClientRect(const TRect* rect) override
    {
        Invalidated.push_back(rect ? *rect : TRect(-1, -1, -1, -1));
    }
    TSize ClientSize() const override
    {
        return {fWidth - (fShown[1] ? Thickness : 0), fHeight - (fShown[0] ? Thickness : 0)};
    }
    void SetPointerOverride(TCursor cursor) override { Pointer = cursor; }
    void RepaintNow() override { ++Repaints; }
    void ScrollClient(int dX, int dY) override
    {
        Scrolls.push_back({dX, dY});
        ScrollTimes.push_back(std::chrono::steady_clock::now());
    }
    TPoint ClientToScreen(TPoint p) const override { return {p.X + Origin.X, p.Y + Origin.Y}; }
    TPoint ScreenToClient(TPoint p) const override { return {p.X - Origin.X, p.Y - Origin.Y}; }
    TPoint PointerPos() const override { return Pointer_; }
    void SetPointerPos(TPoint screen) override { Pointer_ = screen; }
    bool HasFocus() const override { return Focused; }
    void SetScrollInfo(TScrollBarKind kind, const TScrollInfo& info) override
    {
        const int k = static_cast<int>(kind);
        Info[k] = info;
        const bool shown = info.Max - info.Min + 1 > info.Page;
        if (shown != fShown[k]) {
            fShown[k] = shown;
            fGraph.ClientResized();
        }
    }
    void SetScrollBarAppearance(TScrollBarKind kind, const TScrollBarAppearance& looks) override
    {
        Looks[static_cast<int>(kind)] = looks;
    }
    bool ScrollBarShown(TScrollBarKind kind) const override { return fShown[static_cast<int>(kind)]; }
    int ScrollBarThickness(TScrollBarKind) const override { return Thickness; }
    void SetOpaque(bool opaque) override { Opaque = opaque; }
    bool PaintParentBackground(TCanvas& canvas, int dX, int dY) override
    {
        if (!ParentPainter)
            return false;
        ParentPainter(canvas, dX, dY);
        return true;
    }

    static constexpr int Thickness = 16;
    std::vector<TRect> Invalidated; // (-1, -1, -1, -1) stands for the whole window
    std::vector<TPoint> Scrolls;
    std::vector<std::chrono::steady_clock::time_point> ScrollTimes;
    TScrollInfo Info[2];
    TScrollBarAppearance Looks[2];
    TCursor Pointer = crDefault;
    TPoint Pointer_;
    TPoint Origin{1000, 500}; // the client area's top-left on the screen
    bool Focused = false;
    bool Opaque = true;
    int Repaints = 0;
    std::function<void(TCanvas&, int, int)> ParentPainter;

private:
    TGraphControl& fGraph;
    int fWidth;
    int fHeight;
    bool fShown[2] = {false, false};
};
