// SPDX-License-Identifier: Apache-2.0
#include "diagram/graphnode.h"

#include <algorithm>

#include "diagram/finally.h"
#include "diagram/geometry.h"
#include "diagram/graphcontrol.h"
#include "platform/arith.h"
#include "platform/canvas.h"

DIAGRAM_DEFINE_STORED_ABSTRACT_CLASS(TGraphNode, TGraphObject, false, NodeProperties);

namespace {

// The most pixels a side of the bitmap that carries a background picture onto a metafile far off
// the screen: 4096 (64 MB at 4 bytes a pixel), sharper than any screen shows such a picture.
constexpr double kMaxFarPictureSide = 4096;

// Flags for appearance changes. kViewDataText adds gcText for settings that alter the caption
// layout.
constexpr TGraphChangeFlags kViewData{TGraphChangeFlag::gcView, TGraphChangeFlag::gcData};
constexpr TGraphChangeFlags kViewDataText{TGraphChangeFlag::gcView, TGraphChangeFlag::gcData,
                                          TGraphChangeFlag::gcText};

bool HasAny(THitCode ht, THitCode bits)
{
    // True when ht shares at least one bit with bits.
    return (ht & bits) != 0;
}

} // namespace

TGraphNode::TGraphNode(TGraphControl* owner) : TGraphObject(owner)
{
    // Any assignment to or edit of the picture reports a change through BackgroundChanged.
    fBackground.OnChange = [this](TPicture* p) { BackgroundChanged(p); };
}

TGraphNode::~TGraphNode()
{
    // Detached so that destroying the picture member cannot call back into a node that is being
    // torn down.
    fBackground.OnChange = nullptr;
}

TGraphNode* TGraphNode::CreateNew(TGraphNodeClass nodeClass, TGraphControl* owner, const TRect& bounds)
{
    // Throws for a null class, a class with no constructor, or a link class.
    if (!nodeClass || !nodeClass->Construct || nodeClass->IsLink())
        throw EGraphInvalidOperation("Cannot create a node of class " +
                                     std::string(nodeClass ? nodeClass->Name : "nil"));
    TGraphObject* o = nodeClass->Construct(owner);
    auto* node = dynamic_cast<TGraphNode*>(o);
    if (!node) {
        // The built object is not a node, so it is freed before throwing to avoid leaking it.
        o->Free();
        throw EGraphInvalidOperation("Cannot create a node of class " + std::string(nodeClass->Name));
    }
    return FinishConstruction(node, [&](TGraphNode* n) { n->SetBoundsRect(bounds); });
}

void TGraphNode::Assign(const TPersistent* Source)
{
    TKeepAlive keep(this);
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    TGraphObject::Assign(Source);
    // Options are copied before the bounds because CanMoveResize reads the movable and resizable
    // options, so the copied options decide whether the copied bounds apply.
    if (const auto* src = dynamic_cast<const TGraphNode*>(Source)) {
        SetBackground(src->Background());
        SetAlignment(src->Alignment());
        SetLayout(src->Layout());
        SetMargin(src->Margin());
        SetNodeOptions(src->NodeOptions());
        SetBackgroundMargins(src->BackgroundMargins());
        SetBounds(src->Left(), src->Top(), src->Width(), src->Height());
    }
}

// --- Geometry --------------------------------------------------------------------------------------

void TGraphNode::SetLeft(int value)
{
    // While reading, the raw value is stored with no constraints or events; otherwise it goes
    // through SetBounds and its checks.
    if (HasState(TGraphObjectState::osReading))
        fLeft = value;
    else if (value != fLeft)
        SetBounds(value, fTop, fWidth, fHeight);
}

void TGraphNode::SetTop(int value)
{
    if (HasState(TGraphObjectState::osReading))
        fTop = value;
    else if (value != fTop)
        SetBounds(fLeft, value, fWidth, fHeight);
}

void TGraphNode::SetWidth(int value)
{
    if (HasState(TGraphObjectState::osReading))
        fWidth = value;
    else if (value != fWidth)
        SetBounds(fLeft, fTop, value, fHeight);
}

void TGraphNode::SetHeight(int value)
{
    if (HasState(TGraphObjectState::osReading))
        fHeight = value;
    else if (value != fHeight)
        SetBounds(fLeft, fTop, fWidth, value);
}

void TGraphNode::SetBoundsRect(const TRect& rect)
{
    // Converts edges to sizes: (10,20)-(110,70) becomes width 100 and height 50.
    SetBounds(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

TPoint TGraphNode::Center() const
{
    // Integer halves round down: left 10 and width 5 give X 12.
    return {fLeft + fWidth / 2, fTop + fHeight / 2};
}

void TGraphNode::CanMoveResize(int& newLeft, int& newTop, int& newWidth, int& newHeight, bool& canMove,
                               bool& canResize)
{
    // canMove and canResize start from the options. The application's handler, fired last, sees
    // the clamped values and may change any of them.
    canMove = fNodeOptions.Has(TGraphNodeOption::gnoMovable);
    canResize = fNodeOptions.Has(TGraphNodeOption::gnoResizable);
    const int minSize = Owner()->MinNodeSize();
    // The minimum size applies first, then the left and top edges are clamped to the constraint
    // bounds.
    newWidth = std::max(newWidth, minSize);
    newHeight = std::max(newHeight, minSize);
    const TRect& b = Owner()->GraphConstraints().BoundsRect();
    newLeft = std::max(newLeft, b.Left);
    newTop = std::max(newTop, b.Top);
    // An unchanged width means a move, so the node slides back: right limit 1000, left 950, width
    // 100 gives left 900. A resize instead shrinks the width to 50.
    if (newLeft + newWidth > b.Right) {
        if (newWidth == fWidth)
            newLeft = b.Right - newWidth;
        else
            newWidth = b.Right - newLeft;
    }
    if (newTop + newHeight > b.Bottom) {
        if (newHeight == fHeight)
            newTop = b.Bottom - newHeight;
        else
            newHeight = b.Bottom - newTop;
    }
    Owner()->FireCanMoveResizeNode(this, newLeft, newTop, newWidth, newHeight, canMove, canResize);
}

void TGraphNode::SetBounds(int aLeft, int aTop, int aWidth, int aHeight)
{
    TKeepAlive keep(this);
    bool canMove = false, canResize = false;
    CanMoveResize(aLeft, aTop, aWidth, aHeight, canMove, canResize);
    // Returns only when both changes are denied. One denied part is simply left as it was while
    // the other still applies.
    if (!canMove && !canResize)
        return;
    int dX = 0, dY = 0, dW = 0, dH = 0;
    if (canMove) {
        dX = aLeft - fLeft;
        dY = aTop - fTop;
        fLeft = aLeft;
        fTop = aTop;
    }
    if (canResize) {
        dW = aWidth - fWidth;
        dH = aHeight - fHeight;
        fWidth = aWidth;
        fHeight = aHeight;
    }
    // The move-resize event fires only when something actually changed.
    if (dX != 0 || dY != 0 || dW != 0 || dH != 0) {
        BoundsShifted(dX, dY, dW, dH);
        Owner()->FireNodeMoveResize(this);
    }
}

void TGraphNode::BoundsShifted(int dX, int dY, int dW, int dH)
{
    // A size change rebuilds the region; a pure move just offsets it.
    if (dW != 0 || dH != 0)
        fRegion = BuildRegion();
    else if (dX != 0 || dY != 0)
        fRegion.Offset(dX, dY);
    TGraphObject::BoundsShifted(dX, dY, dW, dH);
}

void TGraphNode::Prepare()
{
    fRegion = BuildRegion();
    TGraphObject::Prepare();
}

TRect TGraphNode::ComputeVisualRect()
{
    const TRect b = BoundsRect();
    // In 64 bits: a wide pen around a far node stays in range (see SaturateExtent).
    const int64_t grow = Pen().Style() != TPenStyle::psInsideFrame ? Pen().Width() / 2 : 0;
    return TRect(SaturateExtent(b.Left - grow), SaturateExtent(b.Top - grow), SaturateExtent(b.Right + grow),
                 SaturateExtent(b.Bottom + grow));
}

// --- Caption and appearance properties -------------------------------------------------------------

void TGraphNode::SetAlignment(TAlignment value)
{
    if (fAlignment == value)
        return;
    fAlignment = value;
    ReportChange(kViewDataText);
}

void TGraphNode::SetLayout(TTextLayout value)
{
    if (fLayout == value)
        return;
    fLayout = value;
    ReportChange(kViewDataText);
}

void TGraphNode::SetMargin(int value)
{
    if (fMargin == value)
        return;
    fMargin = value;
    ReportChange(kViewDataText);
}

void TGraphNode::SetNodeOptions(TGraphNodeOptions value)
{
    if (fNodeOptions == value)
        return;
    fNodeOptions = value;
    ReportChange(kViewData);
}

void TGraphNode::SetBackground(const TPicture& value)
{
    // Self-assignment is skipped. The change is reported through OnChange, not here.
    if (&value != &fBackground)
        fBackground.Assign(value);
}

void TGraphNode::SetBackgroundMargins(const TRect& value)
{
    if (fBackgroundMargins == value)
        return;
    fBackgroundMargins = value;
    ReportChange(kViewData);
}

void TGraphNode::BackgroundChanged(TPicture*)
{
    ReportChange(kViewData);
}

TRect TGraphNode::CaptionArea() const
{
    // An inside-frame pen takes its full width, any other pen half of it. For example pen 4 (not
    // inside-frame) plus margin 3 gives an inset of 5 on every side.
    const int64_t allowance = Pen().Style() == TPenStyle::psInsideFrame ? Pen().Width() : Pen().Width() / 2;
    const int64_t inset = allowance + fMargin;
    const TRect b = BoundsRect();
    return TRect(SaturateExtent(b.Left + inset), SaturateExtent(b.Top + inset),
                 SaturateExtent(b.Right - inset), SaturateExtent(b.Bottom - inset));
}

namespace {
TTextFormats CaptionFormat(TAlignment alignment, TTextLayout layout, bool rightToLeft)
{
    // Neither prefix characters nor line breaking are specially handled; alignment, layout and
    // reading order add one flag each.
    TTextFormats f{TTextFormat::tfNoPrefix, TTextFormat::tfEditControl};
    switch (alignment) {
    case TAlignment::taLeftJustify:
        f += TTextFormat::tfLeft;
        break;
    case TAlignment::taRightJustify:
        f += TTextFormat::tfRight;
        break;
    case TAlignment::taCenter:
        f += TTextFormat::tfCenter;
        break;
    }
    switch (layout) {
    case TTextLayout::tlTop:
        f += TTextFormat::tfTop;
        break;
    case TTextLayout::tlCenter:
        f += TTextFormat::tfVerticalCenter;
        break;
    case TTextLayout::tlBottom:
        f += TTextFormat::tfBottom;
        break;
    }
    if (rightToLeft)
        f += TTextFormat::tfRtlReading;
    return f;
}
} // namespace

TRect TGraphNode::LayoutCaption()
{
    // Empty text clears the cached string and yields an empty rectangle.
    fTextToShow.clear();
    if (Text().empty())
        return TRect(0, 0, 0, 0);
    // The area is made node-relative for measuring and is shifted back at the end.
    TRect a = CaptionArea();
    a.Left -= fLeft;
    a.Right -= fLeft;
    a.Top -= fTop;
    a.Bottom -= fTop;

    TCanvas& canvas = Owner()->MeasuringCanvas();
    canvas.Font().Assign(Font());
    // The fitted string, which may be shorter than Text(), is what gets measured and drawn.
    fTextToShow = FitTextToRect(canvas, Text(), a);

    TRect r = a;
    TTextFormats measure{TTextFormat::tfCalcRect, TTextFormat::tfNoPrefix, TTextFormat::tfEditControl};
    if (Owner()->ReadsRightToLeft())
        measure += TTextFormat::tfRtlReading;
    // A copy, since DrawText takes a non-const string.
    std::u16string text = fTextToShow;
    canvas.DrawText(text, r, measure);
    // The measured size is clamped to the area, so the offsets below never turn negative.
    r.Right = std::min(r.Right, a.Right);
    r.Bottom = std::min(r.Bottom, a.Bottom);

    int dx = 0, dy = 0;
    // Centred text in a 100-wide area measured at 60 gets dx = 20; right-justified text gets 40.
    if (fAlignment == TAlignment::taRightJustify)
        dx = a.Right - r.Right;
    else if (fAlignment == TAlignment::taCenter)
        dx = (a.Right - r.Right) / 2;
    if (fLayout == TTextLayout::tlBottom)
        dy = a.Bottom - r.Bottom;
    else if (fLayout == TTextLayout::tlCenter)
        dy = (a.Bottom - r.Bottom) / 2;
    r.Left += fLeft + dx;
    r.Right += fLeft + dx;
    r.Top += fTop + dy;
    r.Bottom += fTop + dy;
    return r;
}

void TGraphNode::PlaceText(bool recalc, int dX, int dY)
{
    if (recalc) {
        // A stale caption waits for CaptionNeeded. Otherwise a plain move shifts the cached
        // rectangle by the offset without laying it out again.
        fCaptionStale = true;
    } else if (!fCaptionStale) {
        fTextRect.Left += dX;
        fTextRect.Right += dX;
        fTextRect.Top += dY;
        fTextRect.Bottom += dY;
    }
}

void TGraphNode::CaptionNeeded() const
{
    if (!fCaptionStale)
        return;
    // Laying out fills caches only: what the node shows does not change, so a const node may do it.
    auto* self = const_cast<TGraphNode*>(this);
    // The flag is cleared before laying out, so a call back into this during layout does not lay
    // out twice.
    self->fCaptionStale = false;
    self->fTextRect = self->LayoutCaption();
}

// --- Hit testing and anchors -----------------------------------------------------------------------

void TGraphNode::MarkerPoints(TMarker (&markers)[8]) const
{
    // Corners come first at 0 to 3, then the edge middles; ShapeHitTest's order depends on these
    // indices.
    const int l = fLeft, t = fTop, r = fLeft + fWidth, b = fTop + fHeight;
    const int cx = fLeft + fWidth / 2, cy = fTop + fHeight / 2;
    markers[0] = {{l, t}, hitTopLeft};
    markers[1] = {{r, t}, hitTopRight};
    markers[2] = {{l, b}, hitBottomLeft};
    markers[3] = {{r, b}, hitBottomRight};
    markers[4] = {{cx, b}, hitBottom};
    markers[5] = {{r, cy}, hitRight};
    markers[6] = {{l, cy}, hitLeft};
    markers[7] = {{cx, t}, hitTop};
}

THitCode TGraphNode::ShapeHitTest(TPoint pt)
{
    // Markers exist only on a selected node and beat the body. Body and caption can both be set at
    // once.
    if (Selected()) {
        TMarker m[8];
        MarkerPoints(m);
        // Where markers overlap on a small node, the corners win, bottom-right first.
        static constexpr int kOrder[8] = {3, 2, 1, 0, 4, 5, 6, 7};
        const int radius = HitRadius();
        for (int i : kOrder)
            if (SquareAround(m[i].Pt, radius).Contains(pt))
                return m[i].Code;
    }
    THitCode code = hitNone;
    if (fRegion.ContainsPoint(pt))
        code |= hitBody;
    if (Options().Has(TGraphObjectOption::goShowCaption) && TextRect().Contains(pt))
        code |= hitCaption;
    return code;
}

bool TGraphNode::ContainsRect(const TRect& rect)
{
    // A selected node uses the base test, presumably to take its markers into account; otherwise
    // it needs to be showing and its region must meet the rectangle.
    if (Selected())
        return TGraphObject::ContainsRect(rect);
    return Showing() && fRegion.IntersectsRect(rect);
}

TPoint TGraphNode::AnchorPointFrom(TPoint refPt) const
{
    // A reference inside the region gets the centre. Otherwise the ray from refPt toward the
    // centre is crossed with the outline and the nearest crossing is used, falling back to the
    // centre when there is none.
    const TPoint center = AnchorPoint();
    if (fRegion.ContainsPoint(refPt))
        return center;
    const double angle = DirectionAngle(refPt, center);
    TPoints crossings;
    OutlineCrossings(refPt, angle, crossings);
    TPoint nearest = center;
    if (ClosestPointIndex(crossings, refPt, nearest) < 0)
        return center;
    return nearest;
}

// --- Mouse, keys and dragging ----------------------------------------------------------------------

TCursor TGraphNode::CursorFor(THitCode ht) const
{
    // A locked node, or one without the option, shows the hand cursor instead of a sizing cursor.
    const bool editable = fNodeOptions.Has(TGraphNodeOption::gnoResizable) && !IsLocked();
    const bool movable = fNodeOptions.Has(TGraphNodeOption::gnoMovable) && !IsLocked();
    switch (ht) {
    case hitLeft:
    case hitRight:
        return editable ? crSizeWE : crHandPoint;
    case hitTop:
    case hitBottom:
        return editable ? crSizeNS : crHandPoint;
    case hitTopLeft:
    case hitBottomRight:
        return editable ? crSizeNWSE : crHandPoint;
    case hitTopRight:
    case hitBottomLeft:
        return editable ? crSizeNESW : crHandPoint;
    case hitBody:
    case hitCaption:
    case hitBody | hitCaption:
        return movable ? crSizeAll : crHandPoint;
    default:
        return TGraphObject::CursorFor(ht);
    }
}

TObjectSides TGraphNode::MovableSides(THitCode ht) const
{
    TObjectSides sides;
    // Body and caption move all four sides; each marker moves the sides it touches.
    if (!HasAny(ht, hitNodeParts))
        return sides;
    if (HasAny(ht, hitLeft | hitTopLeft | hitBottomLeft | hitBody | hitCaption))
        sides += TObjectSide::osLeft;
    if (HasAny(ht, hitTop | hitTopLeft | hitTopRight | hitBody | hitCaption))
        sides += TObjectSide::osTop;
    if (HasAny(ht, hitRight | hitTopRight | hitBottomRight | hitBody | hitCaption))
        sides += TObjectSide::osRight;
    if (HasAny(ht, hitBottom | hitBottomLeft | hitBottomRight | hitBody | hitCaption))
        sides += TObjectSide::osBottom;
    return sides;
}

bool TGraphNode::MovePart(THitCode ht, int dX, int dY)
{
    TKeepAlive keep(this);
    const bool resizable = fNodeOptions.Has(TGraphNodeOption::gnoResizable);
    const bool movable = fNodeOptions.Has(TGraphNodeOption::gnoMovable);
    // Resizing from a left or top edge runs in two steps so that the opposite edge stays put even
    // when the minimum size or the application changed the requested size.
    switch (ht) {
    case hitLeft: {
        if (!resizable)
            return false;
        // Width 100 at left 50 with dX 30 asks for 70. With a minimum of 80 the width becomes 80,
        // and then left is 50+100-80 = 70, so the right edge stays at 150.
        const int oldW = fWidth;
        SetBounds(fLeft, fTop, fWidth - dX, fHeight);
        SetBounds(fLeft + oldW - fWidth, fTop, fWidth, fHeight);
        return true;
    }
    case hitTop: {
        if (!resizable)
            return false;
        const int oldH = fHeight;
        SetBounds(fLeft, fTop, fWidth, fHeight - dY);
        SetBounds(fLeft, fTop + oldH - fHeight, fWidth, fHeight);
        return true;
    }
    case hitRight:
        if (!resizable)
            return false;
        SetBounds(fLeft, fTop, fWidth + dX, fHeight);
        return true;
    case hitBottom:
        if (!resizable)
            return false;
        SetBounds(fLeft, fTop, fWidth, fHeight + dY);
        return true;
    case hitTopLeft: {
        if (!resizable)
            return false;
        const int oldW = fWidth, oldH = fHeight;
        SetBounds(fLeft, fTop, fWidth - dX, fHeight - dY);
        SetBounds(fLeft + oldW - fWidth, fTop + oldH - fHeight, fWidth, fHeight);
        return true;
    }
    case hitTopRight: {
        if (!resizable)
            return false;
        const int oldH = fHeight;
        SetBounds(fLeft, fTop, fWidth + dX, fHeight - dY);
        SetBounds(fLeft, fTop + oldH - fHeight, fWidth, fHeight);
        return true;
    }
    case hitBottomLeft: {
        if (!resizable)
            return false;
        const int oldW = fWidth;
        SetBounds(fLeft, fTop, fWidth - dX, fHeight + dY);
        SetBounds(fLeft + oldW - fWidth, fTop, fWidth, fHeight);
        return true;
    }
    case hitBottomRight:
        if (!resizable)
            return false;
        SetBounds(fLeft, fTop, fWidth + dX, fHeight + dY);
        return true;
    case hitBody:
    case hitCaption:
    case hitBody | hitCaption:
        if (!movable)
            return false;
        SetBounds(fLeft + dX, fTop + dY, fWidth, fHeight);
        return true;
    default:
        return false;
    }
}

void TGraphNode::SnapPartOffset(THitCode ht, int& dX, int& dY)
{
    if (!HasAny(ht, hitNodeParts))
        return;
    // The reference is the corner being dragged: right and bottom parts use the right and bottom
    // edges, so snapping aligns that edge.
    TPoint ref{fLeft, fTop};
    if (HasAny(ht, hitRight | hitTopRight | hitBottomRight))
        ref.X = fLeft + fWidth;
    if (HasAny(ht, hitBottom | hitBottomLeft | hitBottomRight))
        ref.Y = fTop + fHeight;
    Owner()->SnapOffset(ref, dX, dY);
}

bool TGraphNode::JoinDrag(THitCode ht)
{
    if (!HasAny(ht, hitNodeParts))
        return false;
    // Only node parts join a drag; a miss or any other code returns false.
    return TGraphObject::JoinDrag(ht);
}

void TGraphNode::ShiftBy(int dX, int dY)
{
    // Goes through SetBounds, so constraints and the movable option still apply.
    SetBounds(fLeft + dX, fTop + dY, fWidth, fHeight);
}

// --- Drawing ---------------------------------------------------------------------------------------

void TGraphNode::DrawMarkers(TCanvas& canvas)
{
    TMarker m[8];
    MarkerPoints(m);
    // Markers are drawn disabled while nodes are locked or the node cannot be resized.
    const bool enabled = !Owner()->LockNodes() && fNodeOptions.Has(TGraphNodeOption::gnoResizable);
    for (const auto& marker : m)
        DrawMarker(canvas, marker.Pt, enabled);
}

void TGraphNode::DrawOutline(TCanvas& canvas)
{
    DrawBorder(canvas);
}

void TGraphNode::DrawCaption(TCanvas& canvas)
{
    CaptionNeeded();
    if (fTextToShow.empty())
        return;
    const TBkMode oldBk = canvas.BkMode();
    const TTextAlign oldAlign = canvas.TextAlign();
    // Background mode and text alignment are restored on every exit, including exceptions.
    TFinally restore([&] {
        canvas.SetBkMode(oldBk);
        canvas.SetTextAlign(oldAlign);
    });
    canvas.SetBkMode(TBkMode::bkTransparent);
    canvas.SetTextAlign(TTextAlign{});
    TRect r = fTextRect;
    std::u16string text = fTextToShow;
    // No clipping is needed, because the text rectangle was already limited to the caption area.
    canvas.DrawText(text, r,
                    CaptionFormat(fAlignment, fLayout, Owner()->ReadsRightToLeft()) + TTextFormat::tfNoClip);
}

void TGraphNode::DrawBody(TCanvas& canvas)
{
    DrawBorder(canvas);
    // DrawPicture draws the border again over the picture.
    if (fNodeOptions.Has(TGraphNodeOption::gnoShowBackground))
        DrawPicture(canvas);
}

std::optional<TRegion> TGraphNode::ClipRegionFor(const TCanvas& canvas) const
{
    const TSize vp = canvas.ViewportExt();
    const TSize win = canvas.WindowExt();
    TXForm xf;
    // Scales the region by the viewport-to-window ratio and offsets it by the viewport origin; a
    // zero window extent counts as 1.
    xf.eM11 = static_cast<float>(vp.cx) / static_cast<float>(win.cx != 0 ? win.cx : 1);
    xf.eM22 = static_cast<float>(vp.cy) / static_cast<float>(win.cy != 0 ? win.cy : 1);
    xf.eDx = static_cast<float>(canvas.ViewportOrg().X);
    xf.eDy = static_cast<float>(canvas.ViewportOrg().Y);
    return TransformRegion(fRegion, xf);
}

void TGraphNode::DrawPicture(TCanvas& canvas)
{
    const TGraphic* graphic = fBackground.Graphic();
    if (!graphic || graphic->Empty())
        return;
    const TRect& bm = fBackgroundMargins;
    auto part = [](int size, int percent) -> int64_t {
        // Margins are percentages of the size: width 200 with a left margin of 10 gives 20 pixels.
        // Halves round to even, so 2.5 becomes 2.
        return RoundHalfEven(static_cast<double>(size) * percent / 100.0);
    };
    const TRect target(SaturateExtent(fLeft + part(fWidth, bm.Left)),
                       SaturateExtent(fTop + part(fHeight, bm.Top)),
                       SaturateExtent(int64_t{fLeft} + fWidth - part(fWidth, bm.Right)),
                       SaturateExtent(int64_t{fTop} + fHeight - part(fHeight, bm.Bottom)));
    {
        const int saved = canvas.SaveDC();
        // The handler is detached while drawing, so drawing cannot report a change. It is restored
        // together with the DC on every exit.
        auto handler = std::move(fBackground.OnChange);
        fBackground.OnChange = nullptr;
        TFinally restore([&] {
            fBackground.OnChange = std::move(handler);
            canvas.RestoreDC(saved);
        });
        if (auto clip = ClipRegionFor(canvas))
            canvas.SelectClipRegion(&*clip);
        const TSize screen = ScreenSize();
        const bool farOnMetafile = canvas.IsRecordingMetafile() && graphic->ClassName() == "TMetafile" &&
                                   (target.Left >= screen.cx || target.Top >= screen.cy);
        if (farOnMetafile) {
            // Metafile players drop nested records placed beyond the screen; a bitmap of the
            // picture lands wherever it is put. It holds only the part of the target that can show,
            // at most kMaxFarPictureSide pixels a side (stretched when drawn): a huge node costs what
            // the metafile's frame does.
            TRect shown = target;
            ClipRectTo(shown, canvas.ClipBox());
            if (shown.Right > shown.Left && shown.Bottom > shown.Top) {
                const double w = static_cast<double>(shown.Right) - shown.Left;
                const double h = static_cast<double>(shown.Bottom) - shown.Top;
                // The scale never exceeds 1. A shown part 8192 by 2048 gives a scale of 0.5 and a
                // bitmap of 4096 by 1024.
                const double scale = std::min({1.0, kMaxFarPictureSide / w, kMaxFarPictureSide / h});
                auto toBitmap = [scale](double v) { return RoundHalfEven(v * scale); };
                TBitmap bitmap;
                bitmap.SetPixelFormat(TPixelFormat::pf32bit);
                // Each side is at least one pixel, even for a tiny shown part.
                bitmap.SetSize(std::max(toBitmap(w), 1), std::max(toBitmap(h), 1));
                {
                    auto bc = CreateBitmapCanvas(bitmap);
                    bc->Brush().SetColor(canvas.Brush().Color());
                    bc->Brush().SetStyle(TBrushStyle::bsSolid);
                    bc->FillRect(TRect(0, 0, bitmap.Width(), bitmap.Height()));
                    // The target is placed relative to the shown part and scaled. Whatever lies
                    // outside the shown part falls off the bitmap.
                    bc->StretchDraw(TRect(toBitmap(static_cast<double>(target.Left) - shown.Left),
                                          toBitmap(static_cast<double>(target.Top) - shown.Top),
                                          toBitmap(static_cast<double>(target.Right) - shown.Left),
                                          toBitmap(static_cast<double>(target.Bottom) - shown.Top)),
                                    *graphic);
                }
                // The fill colour becomes transparent, so only the picture covers what lies
                // beneath.
                bitmap.SetTransparentColor(canvas.Brush().Color());
                bitmap.SetTransparent(true);
                canvas.StretchDraw(shown, bitmap);
            }
        } else {
            canvas.StretchDraw(target, *graphic);
        }
    }
    // A clear brush lets the border be drawn again without filling over the picture.
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    DrawBorder(canvas);
}
