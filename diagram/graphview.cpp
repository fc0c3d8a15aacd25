// SPDX-License-Identifier: Apache-2.0
// The view side of the graph control: zoom, the mapping between graph and client coordinates, grid
// snapping, invalidation, the view properties and painting.
#include <algorithm>
#include <cmath>

#include "diagram/finally.h"
#include "diagram/geometry.h"
#include "diagram/graphcontrol.h"
#include "platform/arith.h"

namespace {

// Both SetZoom and ChangeZoom clamp before comparing with fZoom, so a request outside
// MinZoom..MaxZoom that clamps to the current zoom changes nothing and fires no event.
int ClampZoom(int value)
{
    return std::clamp(value, TGraphControl::MinZoom, TGraphControl::MaxZoom);
}

// The first multiple of g at or after v (multiples of g also below 0).
int FirstMultipleFrom(int v, int g)
{
    // Division truncates toward zero, so q * g is at or above v for negative v and at or below it
    // for positive v. Only in the second case may one more step be needed: v = -7, g = 4 gives m =
    // -4, kept; v = 7 gives m = 4, raised to 8; v = 8 gives 8.
    const int q = v / g;
    const int m = q * g;
    return m >= v ? m : m + g;
}

} // namespace

// --- Properties -------------------------------------------------------------------------------------

void TGraphControl::SetColor(TColor value)
{
    if (fColor == value)
        return;
    fColor = value;
    Invalidate();
}

// Sizes outside 4..128 are ignored, not clamped, so the byte field always holds a valid size. A
// change repaints only while the grid is shown.
void TGraphControl::SetGridSize(int value)
{
    if (value < 4 || value > 128 || value == fGridSize)
        return;
    fGridSize = static_cast<uint8_t>(value);
    if (fShowGrid)
        Invalidate();
}

void TGraphControl::SetGridColor(TColor value)
{
    if (fGridColor == value)
        return;
    fGridColor = value;
    if (fShowGrid)
        Invalidate();
}

void TGraphControl::SetShowGrid(bool value)
{
    if (fShowGrid == value)
        return;
    fShowGrid = value;
    Invalidate();
}

void TGraphControl::SetShowHiddenObjects(bool value)
{
    if (fShowHiddenObjects == value)
        return;
    // The bounds are marked stale before RecalcScrollRanges so the ranges are measured from bounds
    // that count the newly shown or hidden objects.
    fShowHiddenObjects = value;
    // What shows changed, so the content's bounds did too.
    MarkAllBoundsStale();
    RecalcScrollRanges();
    Invalidate();
}

void TGraphControl::SetHideSelection(bool value)
{
    if (fHideSelection == value)
        return;
    fHideSelection = value;
    // Only the unfocused case needs a repaint: PaintEditStates hides the markers only when the
    // selection is hidden and the host lacks focus.
    if (!(fHost && fHost->HasFocus()) && fSelectedObjects.Count() > 0)
        InvalidateRect(SelectionBounds());
}

void TGraphControl::FocusChanged(bool)
{
    // The argument is unused. Focus decides what is drawn only while fHideSelection is set, so
    // only then are the selection's markers repainted.
    if (fHideSelection && fSelectedObjects.Count() > 0)
        InvalidateRect(SelectionBounds());
}

void TGraphControl::SetMarkerColor(TColor value)
{
    if (fMarkerColor == value)
        return;
    fMarkerColor = value;
    if (fSelectedObjects.Count() > 0)
        Invalidate();
}

void TGraphControl::SetMarkerSize(int value)
{
    // Sizes outside 3..9 are ignored.
    if (value < 3 || value > 9 || value == fMarkerSize)
        return;
    fMarkerSize = static_cast<uint8_t>(value);
    // Objects are filed under their visual rectangles grown by the marker size.
    RebuildSpatialIndex();
    if (fSelectedObjects.Count() > 0)
        Invalidate();
}

void TGraphControl::SetDrawOrder(TGraphDrawOrder value)
{
    if (fDrawOrder == value)
        return;
    fDrawOrder = value;
    Invalidate();
}

void TGraphControl::SetTransparent(bool value)
{
    if (fTransparent == value)
        return;
    fTransparent = value;
    // The host is told it is not opaque so that PaintWindow's PaintParentBackground shows through.
    if (fHost)
        fHost->SetOpaque(!value);
    Invalidate();
}

// --- Zoom -------------------------------------------------------------------------------------------

void TGraphControl::SetZoom(int value)
{
    value = ClampZoom(value);
    if (value == fZoom)
        return;
    fZoom = static_cast<uint16_t>(value);
    RecalcScrollRanges();
    Invalidate();
    FireZoomChange();
}

bool TGraphControl::ChangeZoom(int newZoom, TGraphZoomOrigin origin)
{
    newZoom = ClampZoom(newZoom);
    if (newZoom == fZoom)
        return false;
    // The visible rectangle or the cursor's graph point is taken before fZoom changes, because
    // every conversion after that uses the new zoom.
    const bool byRect = origin == TGraphZoomOrigin::zoTopLeft || origin == TGraphZoomOrigin::zoCenter;
    const TRect r = byRect ? VisibleBounds() : TRect();
    const TPoint p = byRect ? TPoint() : CursorPos();
    fZoom = static_cast<uint16_t>(newZoom);
    RecalcScrollRanges();
    switch (origin) {
    case TGraphZoomOrigin::zoTopLeft:
        ScrollInView(r);
        break;
    case TGraphZoomOrigin::zoCenter:
        ScrollCenter(r);
        break;
    case TGraphZoomOrigin::zoCursor: {
        // The pointer stays on the same client pixel, so its graph point moves with the zoom;
        // scrolling by that shift in device units puts the old graph point back under it. Example
        // at scroll 0: client x 200 at zoom 100 is graph 200; at zoom 200 it reads 100; the
        // position becomes 0 - (100 - 200) * 200 / 100 = 200, and (200 + 200) * 100 / 200 = 200
        // again.
        const TPoint p2 = CursorPos();
        if (fHorzScrollBar->IsScrollBarVisible())
            fHorzScrollBar->SetPosition(fHorzScrollBar->Position() - MulDiv(p2.X - p.X, fZoom, 100));
        if (fVertScrollBar->IsScrollBarVisible())
            fVertScrollBar->SetPosition(fVertScrollBar->Position() - MulDiv(p2.Y - p.Y, fZoom, 100));
        break;
    }
    case TGraphZoomOrigin::zoCursorCenter:
        ScrollCenter(p);
        break;
    }
    Invalidate();
    FireZoomChange();
    return true;
}

bool TGraphControl::ChangeZoomBy(int delta, TGraphZoomOrigin origin)
{
    // The sum is clamped inside ChangeZoom, so a step past the limits returns false once the zoom
    // sits at the limit.
    return ChangeZoom(fZoom + delta, origin);
}

bool TGraphControl::ZoomRect(const TRect& rect)
{
    // A rectangle without width or height has no zoom that fits it.
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return false;
    // The scroll bars take client space, so the zoom is fitted to what is left of it.
    TSize client = fHost ? fHost->ClientSize() : TSize{};
    if (fVertScrollBar->IsScrollBarVisible())
        client.cx -= fHost->ScrollBarThickness(TScrollBarKind::sbVertical);
    if (fHorzScrollBar->IsScrollBarVisible())
        client.cy -= fHost->ScrollBarThickness(TScrollBarKind::sbHorizontal);
    // The smaller ratio makes both sides fit: a client of 800 x 600 and a rectangle of 400 x 400
    // give 200 and 150, so the zoom is 150.
    const int zx = MulDiv(100, client.cx, rect.Width());
    const int zy = MulDiv(100, client.cy, rect.Height());
    SetZoom(std::min(zx, zy));
    ScrollCenter(rect);
    // False when ClampZoom moved the zoom away from both fitted ratios, so the rectangle does not
    // exactly fit.
    return fZoom == zx || fZoom == zy;
}

bool TGraphControl::ZoomObject(const TGraphObject* graphObject)
{
    // A null object, or an empty selection or graph, gives false without touching the zoom.
    return graphObject && ZoomRect(graphObject->VisualRect());
}

bool TGraphControl::ZoomSelection()
{
    return fSelectedObjects.Count() > 0 && ZoomRect(SelectionBounds());
}

bool TGraphControl::ZoomGraph()
{
    return fObjects.Count() > 0 && ZoomRect(GraphBounds());
}

// --- Marked area ------------------------------------------------------------------------------------

void TGraphControl::SetMarkedArea(const TRect& rect)
{
    if (rect == fMarkedArea)
        return;
    // The old band is invalidated before fMarkedArea is replaced, or its pixels would stay on
    // screen. A rectangle with negative width or height marks no band.
    if (fValidMarkedArea)
        InvalidateRect(fMarkedArea);
    fMarkedArea = rect;
    fValidMarkedArea = rect.Right >= rect.Left && rect.Bottom >= rect.Top;
    // The band may reach beyond the content and widen the scroll range.
    RecalcScrollRanges();
    if (fValidMarkedArea)
        InvalidateRect(fMarkedArea);
}

// --- Snapping ---------------------------------------------------------------------------------------

TPoint TGraphControl::SnapPoint(TPoint pt) const
{
    const int g = fGridSize;
    // Adding half a grid rounds to the nearest multiple. With g = 8, x = 11 becomes 8 and x = 12
    // becomes 16.
    return {g * ((pt.X + g / 2) / g), g * ((pt.Y + g / 2) / g)};
}

// The destination is snapped, not the offset, and only axes that move are rewritten. At (10, 5)
// with dX = 3, dY = 0 and g = 8, the point (13, 5) snaps to (16, 8), giving dX = 6 while dY stays
// 0.
void TGraphControl::SnapOffset(TPoint pt, int& dX, int& dY) const
{
    const TPoint snapped = SnapPoint({pt.X + dX, pt.Y + dY});
    if (dX != 0)
        dX = snapped.X - pt.X;
    if (dY != 0)
        dY = snapped.Y - pt.Y;
}

// --- Mapping ----------------------------------------------------------------------------------------

void TGraphControl::ApplyViewMapping(TCanvas& canvas, const TPoint* origin) const
{
    const int ox = origin ? origin->X : 0;
    const int oy = origin ? origin->Y : 0;
    // Window extent 100 against viewport extent fZoom scales graph units by zoom / 100. The origin
    // shifts for a buffer whose pixel (0, 0) is not client (0, 0).
    canvas.SetWindowExt({100, 100});
    canvas.SetViewportExt({fZoom, fZoom});
    canvas.SetViewportOrg({-ox - fHorzScrollBar->Position(), -oy - fVertScrollBar->Position()});
}

void TGraphControl::GraphToClientPoints(TPoint* points, int count) const
{
    // The surface's own mapping does the arithmetic, so conversions round exactly as painting does.
    if (!fMappingCanvas)
        fMappingCanvas = CreateMemoryCanvas();
    // The mapping is applied on each call because zoom and scroll positions may have changed since
    // the canvas was made.
    ApplyViewMapping(*fMappingCanvas, nullptr);
    fMappingCanvas->LPtoDP(points, count);
}

void TGraphControl::ClientToGraphPoints(TPoint* points, int count) const
{
    if (!fMappingCanvas)
        fMappingCanvas = CreateMemoryCanvas();
    ApplyViewMapping(*fMappingCanvas, nullptr);
    fMappingCanvas->DPtoLP(points, count);
}

TPoint TGraphControl::GraphToClient(int x, int y) const
{
    TPoint p{x, y};
    GraphToClientPoints(&p, 1);
    return p;
}

TPoint TGraphControl::ClientToGraph(int x, int y) const
{
    TPoint p{x, y};
    ClientToGraphPoints(&p, 1);
    return p;
}

TPoint TGraphControl::ScreenToGraph(int x, int y) const
{
    const TPoint c = fHost ? fHost->ScreenToClient({x, y}) : TPoint{x, y};
    return ClientToGraph(c.X, c.Y);
}

TPoint TGraphControl::GraphToScreen(int x, int y) const
{
    const TPoint c = GraphToClient(x, y);
    return fHost ? fHost->ClientToScreen(c) : c;
}

TPoint TGraphControl::CursorPos() const
{
    const TPoint s = fHost ? fHost->PointerPos() : TPoint{};
    return ScreenToGraph(s.X, s.Y);
}

void TGraphControl::SetCursorPos(TPoint pt)
{
    if (fHost)
        fHost->SetPointerPos(GraphToScreen(pt.X, pt.Y));
}

TRect TGraphControl::VisibleBounds() const
{
    const TSize client = fHost ? fHost->ClientSize() : TSize{};
    // Without a host the client size is zero, so both corners map to the same graph point.
    TPoint corners[2] = {{0, 0}, {client.cx, client.cy}};
    ClientToGraphPoints(corners, 2);
    return {corners[0], corners[1]};
}

// --- Invalidation -----------------------------------------------------------------------------------

void TGraphControl::InvalidateClientRect(const TRect* rect)
{
    if (fHost)
        fHost->InvalidateClientRect(rect);
}

void TGraphControl::Invalidate()
{
    // Inside an update batch nothing is repainted. The saved rectangle grows to the screen size so
    // that a later flush covers everything.
    if (UpdateCount > 0) {
        const TSize screen = ScreenSize();
        SaveInvalidateRect = TRect(0, 0, screen.cx, screen.cy);
        return;
    }
    InvalidateClientRect(nullptr);
}

void TGraphControl::InvalidateRect(const TRect& rect)
{
    TPoint corners[2] = {rect.TopLeft(), rect.BottomRight()};
    GraphToClientPoints(corners, 2);
    // The converted bottom-right is the last pixel of the rectangle, and a client rectangle
    // excludes its right and bottom edges, hence the + 1.
    const TRect r(corners[0].X, corners[0].Y, corners[1].X + 1, corners[1].Y + 1);
    if (UpdateCount > 0) {
        // In a batch the rectangles are joined into one; an empty saved rectangle is replaced
        // rather than extended.
        if (SaveInvalidateRect.IsEmpty())
            SaveInvalidateRect = r;
        else
            ExtendRect(SaveInvalidateRect, r);
        return;
    }
    InvalidateClientRect(&r);
}

TCanvas& TGraphControl::MeasuringCanvas()
{
    if (!fMeasuringCanvas)
        fMeasuringCanvas = CreateMemoryCanvas();
    return *fMeasuringCanvas;
}

void TGraphControl::SetPointerOverride(TCursor cursor)
{
    if (fHost)
        fHost->SetPointerOverride(cursor);
}

// --- Painting ---------------------------------------------------------------------------------------

void PaintParentBackground(TGraphControl& control, TCanvas& surface, int dX, int dY)
{
    if (TControlHost* host = control.Host())
        host->PaintParentBackground(surface, dX, dY);
}

void TGraphControl::PaintWindow(TCanvas& buffer, const TRect& rect)
{
    {
        // The background is filled in the buffer's own pixels before any mapping, and the DC is
        // restored so the brush does not carry over. The graph is then painted with the
        // rectangle's top-left as origin, so graph content lands where the buffer covers the
        // client.
        const int level = buffer.SaveDC();
        TFinally restore([&] { buffer.RestoreDC(level); });
        if (fTransparent) {
            PaintParentBackground(*this, buffer, rect.Left, rect.Top);
        } else {
            buffer.Brush().SetStyle(TBrushStyle::bsSolid);
            buffer.Brush().SetColor(fColor);
            buffer.FillRect(TRect(0, 0, rect.Width(), rect.Height()));
        }
    }
    const int level = buffer.SaveDC();
    TFinally restore([&] { buffer.RestoreDC(level); });
    const TPoint origin = rect.TopLeft();
    ApplyViewMapping(buffer, &origin);
    Paint(buffer);
}

void TGraphControl::PrintClient(TCanvas& canvas, bool eraseBackground, bool client)
{
    // The fill covers the canvas's clip box, and graph painting uses no origin offset: the canvas
    // stands for the whole client area.
    if (eraseBackground) {
        if (fTransparent) {
            PaintParentBackground(*this, canvas, 0, 0);
        } else {
            const int level = canvas.SaveDC();
            TFinally restore([&] { canvas.RestoreDC(level); });
            canvas.Brush().SetStyle(TBrushStyle::bsSolid);
            canvas.Brush().SetColor(fColor);
            canvas.FillRect(canvas.ClipBox());
        }
    }
    if (client) {
        const int level = canvas.SaveDC();
        TFinally restore([&] { canvas.RestoreDC(level); });
        ApplyViewMapping(canvas, nullptr);
        Paint(canvas);
    }
}

void TGraphControl::Paint(TCanvas& canvas)
{
    // Grid first, then objects, then markers and band, so each layer is drawn over the one before.
    if (fShowGrid)
        PaintGrid(canvas);
    PaintObjects(canvas, fObjects);
    PaintEditStates(canvas);
}

void TGraphControl::PaintGrid(TCanvas& canvas)
{
    TRect a = canvas.ClipBox();
    // Dots are drawn only where the clip overlaps the constraint bounds.
    ClipRectTo(a, fGraphConstraints->BoundsRect());
    if (a.IsEmpty())
        return;
    const int g = fGridSize;
    // Zoomed far out many dots fall on one device pixel; each pixel is set once.
    std::vector<int> xs, ys;
    auto collect = [&](int from, int to, bool horizontal, std::vector<int>& out) {
        int lastDevice = 0;
        bool any = false;
        // The loop variable is 64-bit so that v += g cannot overflow past the last multiple below
        // INT32_MAX. Each multiple is converted to device pixels, and one landing on the same
        // column or row as the multiple before is dropped.
        for (int64_t v = FirstMultipleFrom(from, g); v < to; v += g) {
            const TPoint d = canvas.LPtoDP(TPoint(static_cast<int>(v), static_cast<int>(v)));
            const int dv = horizontal ? d.X : d.Y;
            if (any && dv == lastDevice)
                continue;
            any = true;
            lastDevice = dv;
            out.push_back(static_cast<int>(v));
        }
    };
    collect(a.Left, a.Right, true, xs);
    collect(a.Top, a.Bottom, false, ys);
    std::vector<TPoint> dots;
    dots.reserve(xs.size() * ys.size());
    // Every kept column meets every kept row, and all dots go to the canvas in a single SetPixels
    // call.
    for (int y : ys)
        for (int x : xs)
            dots.emplace_back(x, y);
    canvas.SetPixels(dots.data(), static_cast<int>(dots.size()), static_cast<TColor>(ColorToRGB(fGridColor)));
}

void TGraphControl::RenderList(TCanvas& canvas, const TGraphObjectList& list)
{
    std::vector<TGraphObject*> candidates;
    bool fromIndex = false;
    // Only the control's own list has a spatial index. A metafile recording walks the list, so the
    // picture holds every object whatever the clip box says.
    if (&list == &fObjects && !canvas.IsRecordingMetafile()) {
        // A small clip takes its candidates from the spatial index, in the list's order; a clip over
        // most of the graph walks the list.
        TRect clip = canvas.ClipBox();
        // 100 / zoom graph units is about one device pixel, so the clip grows by that plus 2. At
        // zoom 50 it grows by 4.
        const int grow = 100 / std::max<int>(fZoom, 1) + 2;
        clip = TRect(clip.Left - grow, clip.Top - grow, clip.Right + grow, clip.Bottom + grow);
        // The query is given a limit of Count / 8 + 64 (1000 objects give 189). When it returns
        // false, the whole list is walked instead.
        if (fSpatialIndex.Query(clip, candidates, fObjects.Count() / 8 + 64)) {
            fromIndex = true;
            // The index returns objects in no list order. Sorting by fZStamp restores the stacking
            // order, and std::unique removes repeated pointers that end up next to each other.
            std::sort(candidates.begin(), candidates.end(),
                      [](const TGraphObject* a, const TGraphObject* b) { return a->fZStamp < b->fZStamp; });
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        }
    }
    if (!fromIndex) {
        candidates.clear();
        candidates.reserve(static_cast<size_t>(list.Count()));
        for (int i = 0; i < list.Count(); ++i)
            candidates.push_back(list.Items(i));
    }
    // Handlers called while painting may free objects: each candidate is kept in memory until the
    // paint is over, and a freed one is skipped.
    for (TGraphObject* o : candidates)
        ++o->fBusy;
    // Objects freed during painting are only marked pending. The last release deletes them, and
    // this runs even if Render throws.
    TFinally unpin([&] {
        for (TGraphObject* o : candidates)
            if (--o->fBusy == 0 && o->fDeletePending)
                delete o;
    });
    // Pass 0 draws all objects in order, 1 draws only links, 2 only nodes. Objects being freed or
    // gone are skipped in every pass.
    auto renderPass = [&](int kind) { // 0 all, 1 links, 2 nodes
        for (TGraphObject* o : candidates) {
            if (o->fFreeing || o->Gone())
                continue;
            if (kind == 1 && !o->IsLink())
                continue;
            if (kind == 2 && o->IsLink())
                continue;
            o->Render(canvas);
        }
    };
    switch (fDrawOrder) {
    case TGraphDrawOrder::doDefault:
        renderPass(0);
        break;
    case TGraphDrawOrder::doNodesOnTop:
        // Whatever is drawn in the second pass covers the first, so doNodesOnTop draws links
        // first.
        renderPass(1);
        renderPass(2);
        break;
    case TGraphDrawOrder::doLinksOnTop:
        renderPass(2);
        renderPass(1);
        break;
    }
}

void TGraphControl::PaintObjects(TCanvas& canvas, const TGraphObjectList& objectList)
{
    FireBeforeDraw(canvas);
    {
        // The canvas is reachable through fCanvasRecall only while objects render. It is cleared
        // even on an exception, and the draw events fire outside that window.
        fCanvasRecall.SetReference(&canvas);
        TFinally release([this] { fCanvasRecall.SetReference(nullptr); });
        RenderList(canvas, objectList);
    }
    FireAfterDraw(canvas);
}

void TGraphControl::Draw(TCanvas& canvas)
{
    PaintObjects(canvas, fObjects);
}

void TGraphControl::PaintEditStates(TCanvas& canvas)
{
    const int level = canvas.SaveDC();
    TFinally restore([&] { canvas.RestoreDC(level); });
    // Markers are drawn unless the selection is hidden while the host lacks focus; with no host,
    // the selection counts as unfocused.
    if (!(fHideSelection && !(fHost && fHost->HasFocus()))) {
        for (int i = 0; i < fSelectedObjects.Count(); ++i)
            fSelectedObjects.Items(i)->RenderEditState(canvas);
    }
    if (fValidMarkedArea && !fMarkedArea.IsEmpty()) {
        canvas.Brush().SetStyle(TBrushStyle::bsClear);
        // pmNot inverts whatever lies under the dotted outline, so the band shows on any
        // background. SaveDC/RestoreDC keep these brush and pen settings from leaking out.
        canvas.Pen().SetMode(TPenMode::pmNot);
        canvas.Pen().SetStyle(TPenStyle::psDot);
        canvas.Pen().SetWidth(0);
        canvas.Rectangle(fMarkedArea);
    }
}
