// SPDX-License-Identifier: Apache-2.0
// The scroll-bar settings objects and the graph control's scrolling operations.
#include "diagram/scrollbar.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "diagram/finally.h"
#include "diagram/geometry.h"
#include "diagram/graphcontrol.h"
#include "platform/arith.h"

TGraphScrollBar::TGraphScrollBar(TGraphControl* owner, TScrollBarKind kind) : fOwner(owner), fKind(kind) {}

void TGraphScrollBar::Assign(const TPersistent* Source)
{
    // Another bar's state is copied field by field through the setters; any other source falls
    // back to the base rule, which tries the source's AssignTo and raises EConvertError when that
    // cannot copy either.
    const auto* src = dynamic_cast<const TGraphScrollBar*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // Range and visibility go before Position so that the refresh they may trigger has already set
    // CalcRange, which SetPosition clamps against.
    SetExtent(src->fRange);
    SetVisible(src->fVisible);
    SetPosition(src->fPosition);
    SetButtonSize(src->fButtonSize);
    SetColor(src->fColor);
    SetParentColor(src->fParentColor);
    SetIncrement(src->fIncrement);
    SetMargin(src->fMargin);
    SetSmooth(src->fSmooth);
    SetSize(src->fSize);
    SetStyle(src->fStyle);
    SetThumbSize(src->fThumbSize);
    SetTracking(src->fTracking);
}

// --- Setters ----------------------------------------------------------------------------------------

void TGraphScrollBar::SetPosition(int value)
{
    // Example: with CalcRange 300, a value of 450 becomes 300 and -5 becomes 0; a negative
    // CalcRange is treated as 0.
    const int p = std::clamp(value, 0, std::max(fCalcRange, 0));
    if (p != fPosition) {
        const int old = fPosition;
        fPosition = p;
        // The owner scrolls by old minus new: moving from 100 to 140 scrolls the client by -40, so
        // the content moves left or up.
        if (fKind == TScrollBarKind::sbHorizontal)
            fOwner->ScrollBy(old - p, 0);
        else
            fOwner->ScrollBy(0, old - p);
    }
    // This runs even when the position did not change, so that once ApplyToWindow has sent full
    // info, a position differing from what the window last got is resent alone with the last range
    // and page.
    if (TControlHost* host = fOwner->Host(); host && fSent && fSentInfo.Position != fPosition) {
        fSentInfo.Position = fPosition;
        host->SetScrollInfo(fKind, fSentInfo);
    }
}

void TGraphScrollBar::SetIncrement(int value)
{
    // Values outside 1..32767 are ignored and the old increment stays.
    if (value >= 1 && value <= 32767)
        fIncrement = value;
}

void TGraphScrollBar::SetMargin(uint16_t value)
{
    if (fMargin == value)
        return;
    fMargin = value;
    // The margin is added to the graph's extent, so the range has to be recomputed.
    ComputeExtent();
}

void TGraphScrollBar::SetVisible(bool value)
{
    if (fVisible == value)
        return;
    fVisible = value;
    fOwner->RefreshScrollBars();
}

void TGraphScrollBar::AppearanceChanged()
{
    // ApplyToWindow sends style, sizes and color only while this flag is set, then clears it, so
    // unchanged looks are not resent on every refresh.
    fUpdateNeeded = true;
    fOwner->RefreshScrollBars();
}

void TGraphScrollBar::SetButtonSize(int value)
{
    if (fButtonSize == value)
        return;
    fButtonSize = value;
    AppearanceChanged();
}

void TGraphScrollBar::SetColor(TColor value)
{
    // Setting the same color still counts while ParentColor is on, because an explicit color
    // switches ParentColor off.
    if (fColor == value && !fParentColor)
        return;
    fColor = value;
    fParentColor = false;
    AppearanceChanged();
}

void TGraphScrollBar::SetParentColor(bool value)
{
    if (fParentColor == value)
        return;
    fParentColor = value;
    // Turning ParentColor on resets the color to clBtnHighlight; turning it off keeps the current
    // color and sends nothing.
    if (value) {
        fColor = clBtnHighlight;
        AppearanceChanged();
    }
}

void TGraphScrollBar::SetSize(int value)
{
    if (fSize == value)
        return;
    fSize = value;
    AppearanceChanged();
}

void TGraphScrollBar::SetStyle(TScrollBarStyle value)
{
    if (fStyle == value)
        return;
    fStyle = value;
    AppearanceChanged();
}

void TGraphScrollBar::SetThumbSize(int value)
{
    if (fThumbSize == value)
        return;
    fThumbSize = value;
    AppearanceChanged();
}

// --- Arithmetic -------------------------------------------------------------------------------------

bool TGraphScrollBar::IsScrollBarVisible() const
{
    const TControlHost* host = fOwner->Host();
    return fVisible && host && host->ScrollBarShown(fKind);
}

void TGraphScrollBar::ChangeBiDiPosition()
{
    // The right-to-left target is the full Range, and SetPosition clamps it down to CalcRange, so
    // the bar ends at its far end.
    if (fKind == TScrollBarKind::sbHorizontal && IsScrollBarVisible())
        SetPosition(fOwner->ReadsRightToLeft() ? fRange : 0);
}

int TGraphScrollBar::ViewExtent(bool asIs, bool assumeOther) const
{
    const TControlHost* host = fOwner->Host();
    if (!host)
        return 0;
    const TSize client = host->ClientSize();
    const bool horizontal = fKind == TScrollBarKind::sbHorizontal;
    int extent = horizontal ? client.cx : client.cy;
    if (asIs)
        return extent;
    const TScrollBarKind other = horizontal ? TScrollBarKind::sbVertical : TScrollBarKind::sbHorizontal;
    const bool otherShown = host->ScrollBarShown(other);
    // The other bar costs its thickness less one pixel when the host has a border. Example: client
    // width 500, other bar 17 thick, bordered host: assuming it shown while hidden gives 500 - 16
    // = 484, and assuming it hidden while shown gives 516.
    const int b = host->HasBorder() ? 1 : 0;
    const int t = host->ScrollBarThickness(other);
    if (assumeOther && !otherShown)
        extent -= t - b;
    else if (!assumeOther && otherShown)
        extent += t - b;
    return extent;
}

bool TGraphScrollBar::NeedsScrolling() const
{
    // With both flags false the other bar is counted as hidden, so this compares the range with
    // the largest view the axis can have.
    return ViewExtent(false, false) < fRange;
}

void TGraphScrollBar::ComputeExtent()
{
    const bool horizontal = fKind == TScrollBarKind::sbHorizontal;
    int e;
    // With fixed bars the extent is the constraints' maximum; otherwise it is the larger of the
    // marked area's far edge (when valid and above 1) and the graph bounds' far edge, and at least
    // 1.
    if (fOwner->FixedScrollBars()) {
        e = horizontal ? fOwner->GraphConstraints().MaxRight() : fOwner->GraphConstraints().MaxBottom();
    } else {
        e = 1;
        const TRect marked = fOwner->MarkedArea();
        const int markedEdge = horizontal ? marked.Right : marked.Bottom;
        if (fOwner->ValidMarkedArea() && markedEdge > 1)
            e = markedEdge;
        const TRect b = fOwner->GraphBounds();
        e = std::max(e, horizontal ? b.Right : b.Bottom);
    }
    // The control holds no child windows, so nothing aligned to its sides widens the extent.
    SetExtent(e + fMargin);
}

void TGraphScrollBar::SetExtent(int extent)
{
    // Example: an extent of 1000 at Zoom 150 gives a range of 1500; a zero or negative extent
    // gives 0.
    const int r = extent > 0 ? MulDiv(extent, fOwner->Zoom(), 100) : 0;
    if (r == fRange)
        return;
    fRange = r;
    fOwner->RefreshScrollBars();
}

void TGraphScrollBar::ApplyToWindow(bool asIs, bool assumeOther)
{
    const int view = ViewExtent(asIs, assumeOther);
    // CalcRange is how far the position may go; a hidden bar allows none. Example: range 1500 and
    // view 484 give 1016.
    fCalcRange = fVisible ? std::max(0, fRange - view) : 0;
    if (TControlHost* host = fOwner->Host()) {
        if (fUpdateNeeded) {
            TScrollBarAppearance looks;
            looks.Style = fStyle;
            looks.ButtonSize = fButtonSize;
            looks.ThumbSize = fThumbSize;
            looks.Size = fSize;
            looks.Color = ColorToRGB(fColor);
            host->SetScrollBarAppearance(fKind, looks);
            fUpdateNeeded = false;
        }
        // The window gets a zero range while CalcRange is below 1, with the view plus one as the
        // third field.
        fSentInfo = TScrollInfo{0, fCalcRange >= 1 ? fRange : 0, view + 1, fPosition};
        fSent = true;
        host->SetScrollInfo(fKind, fSentInfo);
    }
    // The position is clamped again to the new CalcRange, which scrolls the view back if the range
    // shrank.
    SetPosition(fPosition);
    // The page step is nine tenths of the current client extent: 500 gives 450, and a smooth bar
    // then takes a line step of a tenth of that, at least 1, here 45.
    fPageIncrement = ViewExtent(true, false) * 9 / 10;
    if (fSmooth)
        fIncrement = std::max(1, fPageIncrement / 10);
}

void TGraphScrollBar::HandleScrollMessage(TScrollCode code, int thumbPos)
{
    const bool line = code == TScrollCode::scLineUp || code == TScrollCode::scLineDown;
    const bool page = code == TScrollCode::scPageUp || code == TScrollCode::scPageDown;
    // A smooth line or page step is split into fLineDiv or fPageDiv moves, each repainted at once.
    // Example: a page of 450 in 12 moves gives 37 each, and the remaining 6 are added at the end
    // without a repaint of their own.
    if (fSmooth && (line || page)) {
        const int count = line ? fLineDiv : fPageDiv;
        const int amount = line ? fIncrement : fPageIncrement;
        const int step = amount / count;
        const int rest = amount % count;
        const int sign = (code == TScrollCode::scLineUp || code == TScrollCode::scPageUp) ? -1 : 1;
        using Clock = std::chrono::steady_clock;
        Clock::time_point last;
        for (int i = 0; i < count; ++i) {
            // The wait is measured from the start of the previous move, so the time spent moving
            // and repainting counts toward the delay.
            if (i > 0)
                std::this_thread::sleep_until(last + std::chrono::milliseconds(fDelay));
            last = Clock::now();
            MoveBy(sign * step);
            if (TControlHost* host = fOwner->Host())
                host->RepaintNow();
        }
        if (rest > 0)
            MoveBy(sign * rest);
        return;
    }
    // The message carries only 16 bits of thumb position; from a CalcRange of 32768 up, the full
    // track position is asked of the host, or thumbPos is used when there is none.
    const int thumb = fCalcRange < 32768
                          ? (thumbPos & 0xFFFF)
                          : (fOwner->Host() ? fOwner->Host()->ScrollTrackPos(fKind) : thumbPos);
    switch (code) {
    case TScrollCode::scLineUp:
        MoveBy(-fIncrement);
        break;
    case TScrollCode::scLineDown:
        MoveBy(fIncrement);
        break;
    case TScrollCode::scPageUp:
        MoveBy(-ViewExtent(true, false));
        break;
    case TScrollCode::scPageDown:
        MoveBy(ViewExtent(true, false));
        break;
    case TScrollCode::scPosition:
        SetPosition(thumb);
        break;
    case TScrollCode::scTrack:
        // While the thumb is dragged the view follows only with Tracking on; otherwise it moves
        // when the scPosition request arrives.
        if (fTracking)
            SetPosition(thumb);
        break;
    case TScrollCode::scTop:
        SetPosition(0);
        break;
    case TScrollCode::scBottom:
        SetPosition(fCalcRange);
        break;
    case TScrollCode::scEndScroll:
        break;
    }
}

// --- The graph control's scrolling -------------------------------------------------------------------

void TGraphControl::SetHorzScrollBar(const TGraphScrollBar& value)
{
    fHorzScrollBar->Assign(&value);
}

void TGraphControl::SetVertScrollBar(const TGraphScrollBar& value)
{
    fVertScrollBar->Assign(&value);
}

void TGraphControl::SetFixedScrollBars(bool value)
{
    if (fFixedScrollBars == value)
        return;
    fFixedScrollBars = value;
    // The extent source changes between constraints and graph bounds, so both ranges are
    // recomputed.
    RecalcScrollRanges();
}

void TGraphControl::RecalcScrollRanges()
{
    if (fDestroying)
        return;
    fHorzScrollBar->ComputeExtent();
    fVertScrollBar->ComputeExtent();
}

void TGraphControl::RefreshScrollBars()
{
    // Applying to the window can resize the client and call back here through ClientResized; the
    // flag stops that nesting, and TFinally clears it even when a call throws.
    if (UpdatingScrollBars || !fHost)
        return;
    UpdatingScrollBars = true;
    TFinally done([this] { UpdatingScrollBars = false; });
    // The bar applied first may appear and change the client seen by the second. When vertical
    // content is longer than even the largest view, the vertical bar will show, so the horizontal
    // one is sized with it counted. Otherwise the vertical one counts the horizontal bar only if
    // that needs scrolling, and the horizontal one then takes the window as it is.
    if (fVertScrollBar->NeedsScrolling()) {
        fHorzScrollBar->ApplyToWindow(false, true);
        fVertScrollBar->ApplyToWindow(true, false);
    } else {
        fVertScrollBar->ApplyToWindow(false, fHorzScrollBar->NeedsScrolling());
        fHorzScrollBar->ApplyToWindow(true, false);
    }
}

void TGraphControl::ClientResized()
{
    {
        // Each range change in RecalcScrollRanges would request its own refresh; the flag swallows
        // those so that one refresh below covers both bars.
        UpdatingScrollBars = true;
        TFinally clear([this] { UpdatingScrollBars = false; });
        RecalcScrollRanges();
    }
    // Also when the size changed because a bar appeared during a refresh: this refresh then runs
    // with the new ranges, and the outer one goes on from the window as it is now.
    if (fHorzScrollBar->Visible() || fVertScrollBar->Visible())
        RefreshScrollBars();
}

void TGraphControl::ScrollRequest(TScrollBarKind kind, TScrollCode code, int thumbPos)
{
    TGraphScrollBar& bar = kind == TScrollBarKind::sbHorizontal ? *fHorzScrollBar : *fVertScrollBar;
    if (!bar.Visible())
        return;
    bar.HandleScrollMessage(code, thumbPos);
    Invalidate();
}

void TGraphControl::BiDiModeChanged()
{
    if (!fHost)
        return;
    fHorzScrollBar->ChangeBiDiPosition();
    RefreshScrollBars();
}

void TGraphControl::ScrollBy(int deltaX, int deltaY)
{
    if (!fHost)
        return;
    // The client is scrolled, then invalidated and repainted at once, so the view is redrawn
    // immediately.
    fHost->ScrollClient(deltaX, deltaY);
    Invalidate();
    fHost->RepaintNow();
}

void TGraphControl::ScrollInView(const TGraphObject* graphObject)
{
    if (graphObject)
        ScrollInView(graphObject->SelectedVisualRect());
}

void TGraphControl::ScrollInView(const TRect& rect)
{
    TPoint p = rect.TopLeft();
    const TRect v = VisibleBounds();
    // When the view is wide enough for the whole rectangle and the rectangle sticks out past its
    // right edge, the target is the right edge, which then brings the whole rectangle in;
    // otherwise it is the top-left corner. The same holds vertically.
    if (v.Width() >= rect.Width() && v.Right < rect.Right)
        p.X = rect.Right;
    if (v.Height() >= rect.Height() && v.Bottom < rect.Bottom)
        p.Y = rect.Bottom;
    ScrollInView(p);
}

void TGraphControl::ScrollInView(TPoint pt)
{
    if (!fHost)
        return;
    const TSize client = fHost->ClientSize();
    // The point is turned into zoomed pixels, and a bar moves only as far as needed. Example: Zoom
    // 200 and X 300 give 600; with position 100 and client width 400 the view ends at 500, so the
    // position becomes 600 - 400 = 200.
    const int px = MulDiv(pt.X, fZoom, 100);
    const int py = MulDiv(pt.Y, fZoom, 100);
    if (fHorzScrollBar->IsScrollBarVisible()) {
        if (px < fHorzScrollBar->Position())
            fHorzScrollBar->SetPosition(px);
        else if (client.cx + fHorzScrollBar->Position() < px)
            fHorzScrollBar->SetPosition(px - client.cx);
    }
    if (fVertScrollBar->IsScrollBarVisible()) {
        if (py < fVertScrollBar->Position())
            fVertScrollBar->SetPosition(py);
        else if (client.cy + fVertScrollBar->Position() < py)
            fVertScrollBar->SetPosition(py - client.cy);
    }
}

void TGraphControl::ScrollCenter(const TGraphObject* graphObject)
{
    if (graphObject)
        ScrollCenter(graphObject->VisualRect());
}

void TGraphControl::ScrollCenter(const TRect& rect)
{
    ScrollCenter(RectMidpoint(rect));
}

void TGraphControl::ScrollCenter(TPoint pt)
{
    if (!fHost)
        return;
    const TSize client = fHost->ClientSize();
    // The zoomed point minus half the client becomes the position; a result below 0 near the
    // graph's start is clamped to 0 by SetPosition.
    if (fHorzScrollBar->IsScrollBarVisible())
        fHorzScrollBar->SetPosition(MulDiv(pt.X, fZoom, 100) - client.cx / 2);
    if (fVertScrollBar->IsScrollBarVisible())
        fVertScrollBar->SetPosition(MulDiv(pt.Y, fZoom, 100) - client.cy / 2);
}
