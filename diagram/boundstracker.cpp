// SPDX-License-Identifier: Apache-2.0
#include "diagram/boundstracker.h"

void TBoundsTracker::Start()
{
    fBounds = TRect(0, 0, 0, 0);
    fCount = 0;
    fOnSide[sLeft] = fOnSide[sTop] = fOnSide[sRight] = fOnSide[sBottom] = 0;
    fValid = true;
}

void TBoundsTracker::Add(const TRect& r)
{
    if (!fValid)
        return;
    if (fCount++ == 0) {
        fBounds = r;
        fOnSide[sLeft] = fOnSide[sTop] = fOnSide[sRight] = fOnSide[sBottom] = 1;
        return;
    }
    // A side the rectangle passes moves out to it and is reached by that rectangle alone.
    auto low = [this](int side, int32_t& edge, int32_t v) {
        if (v < edge) {
            edge = v;
            fOnSide[side] = 1;
        } else if (v == edge) {
            ++fOnSide[side];
        }
    };
    auto high = [this](int side, int32_t& edge, int32_t v) {
        if (v > edge) {
            edge = v;
            fOnSide[side] = 1;
        } else if (v == edge) {
            ++fOnSide[side];
        }
    };
    low(sLeft, fBounds.Left, r.Left);
    low(sTop, fBounds.Top, r.Top);
    high(sRight, fBounds.Right, r.Right);
    high(sBottom, fBounds.Bottom, r.Bottom);
}

void TBoundsTracker::Remove(const TRect& r)
{
    if (!fValid)
        return;
    if (--fCount <= 0) {
        // The last one gone: an empty union is exact.
        fCount = 0;
        return;
    }
    const bool lastOnSide = (r.Left == fBounds.Left && --fOnSide[sLeft] == 0) |
                            (r.Top == fBounds.Top && --fOnSide[sTop] == 0) |
                            (r.Right == fBounds.Right && --fOnSide[sRight] == 0) |
                            (r.Bottom == fBounds.Bottom && --fOnSide[sBottom] == 0);
    // Where the union shrinks to is known only from all the others.
    if (lastOnSide)
        fValid = false;
}
