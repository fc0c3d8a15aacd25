// The window that hosts a graph control, as the engine sees it. The engine never touches a window
// itself: it asks its host to repaint, to show a pointer shape and the like. A control without a host
// (batch tools, tests) simply has nobody to ask.
#pragma once

#include "platform/input.h"
#include "platform/types.h"

class TControlHost
{
public:
    virtual ~TControlHost() = default;

    // Marks a client rectangle (window pixels) for repainting; nullptr means the whole client area.
    virtual void InvalidateClientRect(const TRect* rect) = 0;
    // Size of the client area in pixels.
    virtual TSize ClientSize() const = 0;
    // The application-wide pointer override (crDefault gives the window's own pointer back).
    virtual void SetPointerOverride(TCursor cursor) = 0;
};
