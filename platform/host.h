// SPDX-License-Identifier: Apache-2.0
// The window that hosts a graph control, as the engine sees it. The engine never touches a window
// itself: it asks its host to repaint, to show a pointer shape and the like. A control without a host
// (batch tools, tests) simply has nobody to ask.
//
// Only the first three operations must be provided; the others answer as a window that has no scroll
// bars, no focus and no pointer would, so small hosts (tests) override what they care about.
#pragma once

#include "platform/input.h"
#include "platform/types.h"

class TCanvas;

enum class TScrollBarKind { sbHorizontal, sbVertical };
enum class TScrollBarStyle { ssRegular, ssFlat, ssHotTrack };

// What a scroll bar asks for: a line or a page either way, the thumb dragged (track) or released
// (position), either end, or the end of a scroll action.
enum class TScrollCode {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};

// Range, page and position of one window scroll bar, sent together. The window displays the bar
// while Max - Min + 1 > Page, so a page larger than the range hides it.
struct TScrollInfo
{
    int Min = 0;
    int Max = 0;
    int Page = 0;
    int Position = 0;
    friend constexpr bool operator==(const TScrollInfo&, const TScrollInfo&) = default;
};

// The looks of a scroll bar. A size of 0 stands for the system default.
struct TScrollBarAppearance
{
    TScrollBarStyle Style = TScrollBarStyle::ssRegular;
    int ButtonSize = 0;
    int ThumbSize = 0;
    int Size = 0;
    uint32_t Color = 0; // RGB, resolved
};

class TControlHost
{
public:
    virtual ~TControlHost() = default;

    // Marks a client rectangle (window pixels) for repainting; nullptr means the whole client area.
    virtual void InvalidateClientRect(const TRect* rect) = 0;
    // Size of the client area in pixels; it excludes the scroll bars the window displays.
    virtual TSize ClientSize() const = 0;
    // The application-wide pointer override (crDefault gives the window's own pointer back).
    virtual void SetPointerOverride(TCursor cursor) = 0;

    // Paints the invalid area now rather than when the event loop comes round.
    virtual void RepaintNow() {}
    // Shifts the pixels already shown by (dX, dY); the uncovered area is invalidated.
    virtual void ScrollClient(int /*dX*/, int /*dY*/) {}

    // Client and screen coordinates.
    virtual TPoint ClientToScreen(TPoint p) const { return p; }
    virtual TPoint ScreenToClient(TPoint p) const { return p; }
    // The pointer position in screen coordinates, and moving the pointer there.
    virtual TPoint PointerPos() const { return {}; }
    virtual void SetPointerPos(TPoint /*screen*/) {}

    // Mouse capture and keyboard focus.
    virtual void SetCapture(bool /*capture*/) {}
    virtual bool HasCapture() const { return false; }
    virtual bool HasFocus() const { return false; }
    virtual void SetFocus() {}

    // Scroll bars: range, page and position (the bar appears or disappears by the rule of
    // TScrollInfo), the looks, whether the window displays the bar now, the 32-bit position of a
    // dragged thumb, and the system thickness of a bar (the height of a horizontal bar, the width of a
    // vertical one).
    virtual void SetScrollInfo(TScrollBarKind /*kind*/, const TScrollInfo& /*info*/) {}
    virtual void SetScrollBarAppearance(TScrollBarKind /*kind*/, const TScrollBarAppearance& /*looks*/) {}
    virtual bool ScrollBarShown(TScrollBarKind /*kind*/) const { return false; }
    virtual int ScrollTrackPos(TScrollBarKind /*kind*/) const { return 0; }
    virtual int ScrollBarThickness(TScrollBarKind /*kind*/) const { return 16; }
    // Whether the window has a border or a sizing frame.
    virtual bool HasBorder() const { return false; }

    // Transparent controls: the window stops claiming to paint every pixel, and paints what lies
    // beneath it into a canvas showing the client area from (dX, dY) on. False when there is nothing
    // beneath (no parent).
    virtual void SetOpaque(bool /*opaque*/) {}
    virtual bool PaintParentBackground(TCanvas& /*canvas*/, int /*dX*/, int /*dY*/) { return false; }
};
