// SPDX-License-Identifier: Apache-2.0
// TGraphNode: the base of every shape of a graph. An axis-aligned box (Left, Top, Width, Height) holds
// an outline supplied by the shape classes, a caption laid out inside it and an optional background
// picture clipped to it. The box is moved and resized through eight markers, never below the graph's
// minimum size nor outside its constraints, and only with the application's consent.
#pragma once

#include <optional>

#include "diagram/graphobject.h"
#include "platform/picture.h"
#include "platform/region.h"

class TGraphNode : public TGraphObject
{
    DIAGRAM_DECLARE_CLASS()

public:
    // A finished node of the class in the graph with the bounds (construction, BoundsRect := bounds,
    // then AfterConstruction). Raises when construction fails; nothing stays in the graph then.
    static TGraphNode* CreateNew(TGraphNodeClass nodeClass, TGraphControl* owner, const TRect& bounds);
    template <class T> static T* CreateNew(TGraphControl* owner, const TRect& bounds)
    {
        return FinishConstruction(new T(owner), [&](T* n) { n->SetBoundsRect(bounds); });
    }

    void Assign(const TPersistent* Source) override;

    int Left() const { return fLeft; }
    int Top() const { return fTop; }
    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    void SetLeft(int value);
    void SetTop(int value);
    void SetWidth(int value);
    void SetHeight(int value);
    TRect BoundsRect() const override { return {fLeft, fTop, fLeft + fWidth, fTop + fHeight}; }
    void SetBoundsRect(const TRect& rect) override;
    // The gate of every geometry change: see CanMoveResize.
    void SetBounds(int aLeft, int aTop, int aWidth, int aHeight);
    virtual TPoint Center() const;

    TAlignment Alignment() const { return fAlignment; }
    void SetAlignment(TAlignment value);
    TTextLayout Layout() const { return fLayout; }
    void SetLayout(TTextLayout value);
    int Margin() const { return fMargin; }
    void SetMargin(int value);
    TGraphNodeOptions NodeOptions() const { return fNodeOptions; }
    void SetNodeOptions(TGraphNodeOptions value);
    const TPicture& Background() const { return fBackground; }
    TPicture& Background() { return fBackground; }
    void SetBackground(const TPicture& value);
    // Insets of the picture, in percent of the width (left, right) or height (top, bottom).
    const TRect& BackgroundMargins() const { return fBackgroundMargins; }
    void SetBackgroundMargins(const TRect& value);

    // The outline in graph coordinates (rebuilt on resize, shifted on move).
    const TRegion& Region() const { return fRegion; }
    // The caption's rectangle; laid out when first asked for after a change (see PlaceText).
    const TRect& TextRect() const
    {
        CaptionNeeded();
        return fTextRect;
    }

    TPoint AnchorPoint() const override { return Center(); }
    TPoint AnchorPointFrom(TPoint refPt) const override;
    bool ContainsRect(const TRect& rect) override;
    TCursor CursorFor(THitCode ht) const override;
    TObjectSides MovableSides(THitCode ht) const override;
    bool MovePart(THitCode ht, int dX, int dY) override;
    void SnapPartOffset(THitCode ht, int& dX, int& dY) override;
    bool JoinDrag(THitCode ht) override;
    void ShiftBy(int dX, int dY) override;

    explicit TGraphNode(TGraphControl* owner);

protected:
    ~TGraphNode() override;

    void Prepare() override;
    // A layout (recalc) is only noted here: measuring text costs, and a plan read from a document
    // would measure every caption before any is shown. CaptionNeeded lays it out.
    void PlaceText(bool recalc, int dX, int dY) override;
    void CaptionNeeded() const override;
    void BoundsShifted(int dX, int dY, int dW, int dH) override;
    void DrawMarkers(TCanvas& canvas) override;
    void DrawOutline(TCanvas& canvas) override;
    void DrawCaption(TCanvas& canvas) override;
    void DrawBody(TCanvas& canvas) override;
    TRect ComputeVisualRect() override;
    THitCode ShapeHitTest(TPoint pt) override;

    // Where the line through refPt with the direction angle crosses the outline.
    virtual void OutlineCrossings(TPoint refPt, double angle, TPoints& points) const = 0;
    // The largest rectangle the caption may use: the box shrunk by the pen allowance and Margin.
    virtual TRect CaptionArea() const;
    // Lays out the caption: sets fTextToShow and answers its rectangle.
    virtual TRect LayoutCaption();
    // A new region of the outline, graph coordinates.
    virtual TRegion BuildRegion() const = 0;
    // The outline converted to the canvas's device coordinates; none when the outline is empty.
    virtual std::optional<TRegion> ClipRegionFor(const TCanvas& canvas) const;
    virtual void DrawPicture(TCanvas& canvas);
    // Draws the outline, filled with the canvas brush and stroked with the canvas pen.
    virtual void DrawBorder(TCanvas& canvas) = 0;
    // Lets the graph and the options decide a new box; see the class comment.
    virtual void CanMoveResize(int& newLeft, int& newTop, int& newWidth, int& newHeight, bool& canMove,
                               bool& canResize);

    // The eight marker points with their codes, in drawing order.
    struct TMarker
    {
        TPoint Pt;
        THitCode Code;
    };
    void MarkerPoints(TMarker (&markers)[8]) const;

    int fLeft = 0;
    int fTop = 0;
    int fWidth = 0;
    int fHeight = 0;
    TRegion fRegion;
    TRect fTextRect;

private:
    void BackgroundChanged(TPicture* sender);

    // The caption waits for its layout: fTextRect and fTextToShow are not yet valid.
    bool fCaptionStale = false;

    TAlignment fAlignment = TAlignment::taCenter;
    TTextLayout fLayout = TTextLayout::tlCenter;
    int fMargin = 8;
    TPicture fBackground;
    TRect fBackgroundMargins;
    TGraphNodeOptions fNodeOptions = AllGraphNodeOptions;
};
