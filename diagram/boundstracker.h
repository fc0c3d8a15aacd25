// SPDX-License-Identifier: Apache-2.0
// The union of many rectangles, kept up to date as rectangles come, go and change, without walking
// them all again. Beside the union it keeps, per side, how many rectangles reach that side: a
// rectangle that leaves the edge only forces a recount when it was the last one on it. Dragging a
// thousand objects inside a plan of a hundred thousand then costs nothing here; dragging the only
// object on the edge inwards costs one walk per step, as before.
#pragma once

#include "platform/types.h"

class TBoundsTracker
{
public:
    // True when Bounds() is exact; false after a change that needs a walk over every rectangle.
    bool Valid() const { return fValid; }
    // Forgets the union; the next Start/Add sequence rebuilds it.
    void Invalidate() { fValid = false; }
    // Begins a recount: an empty union that is valid once every rectangle has been added.
    void Start();
    void Add(const TRect& r);
    void Remove(const TRect& r);
    // One rectangle changed from one place to another (added first, so that moving the only
    // rectangle on an edge outwards needs no recount).
    void Move(const TRect& from, const TRect& to)
    {
        Add(to);
        Remove(from);
    }
    // The union; (0, 0, 0, 0) when no rectangle counts.
    TRect Bounds() const { return fCount > 0 ? fBounds : TRect(0, 0, 0, 0); }

private:
    enum { sLeft, sTop, sRight, sBottom };
    TRect fBounds;
    int64_t fCount = 0;
    int64_t fOnSide[4] = {0, 0, 0, 0};
    bool fValid = false;
};
