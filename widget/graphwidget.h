// SPDX-License-Identifier: Apache-2.0
// GraphWidget: the Qt widget that shows a TGraphControl and is its window (TControlHost). It holds a
// client-area widget and two real scroll bars laid out beside it. Qt's backing store is the paint
// buffer: a paint request paints only the invalid area, through TQtCanvas. Mouse, keys, focus, size,
// tool-tip and context-menu requests are translated into the graph's entry points; keys reach the
// graph before Qt's focus handling, so arrows, Tab, Escape and Delete edit the graph. The wheel
// scrolls, Ctrl+wheel zooms about the pointer.
#pragma once

#include <QPoint>
#include <QWidget>

#include <memory>
#include <optional>

#include "diagram/graphcontrol.h"
#include "platform/host.h"

class QScrollBar;

class GraphWidget : public QWidget, public TControlHost
{
public:
    // A widget with a graph of its own, or showing the given one (which it then owns).
    explicit GraphWidget(QWidget* parent = nullptr);
    explicit GraphWidget(std::unique_ptr<TGraphControl> graph, QWidget* parent = nullptr);
    ~GraphWidget() override;

    TGraphControl& Graph() { return *fGraph; }
    // The client area (where the graph is drawn and input arrives) and the two bars.
    QWidget* ClientWidget() const;
    QScrollBar* HorizontalBar() const { return fBars[0]; }
    QScrollBar* VerticalBar() const { return fBars[1]; }

    // Zoom steps of Ctrl+wheel: one notch multiplies or divides the zoom by this factor.
    static constexpr double WheelZoomFactor = 1.25;

    // TControlHost.
    void InvalidateClientRect(const TRect* rect) override;
    TSize ClientSize() const override;
    void SetPointerOverride(TCursor cursor) override;
    void RepaintNow() override;
    TPoint ClientToScreen(TPoint p) const override;
    TPoint ScreenToClient(TPoint p) const override;
    TPoint PointerPos() const override;
    void SetPointerPos(TPoint screen) override;
    void SetCapture(bool capture) override;
    bool HasCapture() const override { return fCaptured; }
    bool HasFocus() const override;
    void SetFocus() override;
    void SetScrollInfo(TScrollBarKind kind, const TScrollInfo& info) override;
    void SetScrollBarAppearance(TScrollBarKind kind, const TScrollBarAppearance& looks) override;
    bool ScrollBarShown(TScrollBarKind kind) const override;
    int ScrollTrackPos(TScrollBarKind kind) const override;
    int ScrollBarThickness(TScrollBarKind kind) const override;
    void SetOpaque(bool opaque) override;
    bool PaintParentBackground(TCanvas& canvas, int dX, int dY) override;

    // The pointer shape last set as the application-wide override (crDefault when none is set).
    TCursor PointerOverride() const { return fOverride; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class TClient;
    friend class TClient;

    void Init();
    void LayOut();
    // Tells the graph when the client area's size differs from the size it last heard of.
    void ReportClientSize();
    void ConnectBar(TScrollBarKind kind);
    void Wheel(class QWheelEvent* event);

    std::unique_ptr<TGraphControl> fGraph;
    TClient* fClient = nullptr;
    QScrollBar* fBars[2] = {nullptr, nullptr};
    bool fShown[2] = {false, false};
    int fBarSize[2] = {0, 0}; // 0: the style's default thickness
    QSize fReportedSize{-1, -1};
    bool fCaptured = false;
    TCursor fOverride = crDefault;
    // The pointer position carried by the event being handled, when it has one.
    std::optional<QPoint> fEventPointer;
};
