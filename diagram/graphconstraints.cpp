// SPDX-License-Identifier: Apache-2.0
#include <algorithm>

#include "diagram/graphcontrol.h"

TGraphConstraints::TGraphConstraints(TGraphControl* owner) : fOwner(owner) {}

void TGraphConstraints::Assign(const TPersistent* Source)
{
    if (const auto* src = dynamic_cast<const TGraphConstraints*>(Source)) {
        // Only the bounds rectangle is copied, through SetBoundsRect so the change is announced;
        // the owner and OnChange stay as they are, and any other source goes to the base class.
        SetBoundsRect(src->BoundsRect());
        return;
    }
    TPersistent::Assign(Source);
}

void TGraphConstraints::SetBoundsRect(const TRect& rect)
{
    // An equal rectangle returns here, so no scroll recount, repaint or OnChange follows.
    if (fBoundsRect == rect)
        return;
    fBoundsRect = rect;
    ConstraintsChanged();
}

void TGraphConstraints::SetBounds(int aLeft, int aTop, int aWidth, int aHeight)
{
    // Width and height are added to the corner, e.g. (10, 20, 100, 50) gives (10, 20, 110, 70).
    SetBoundsRect(TRect(aLeft, aTop, aLeft + aWidth, aTop + aHeight));
}

int TGraphConstraints::Side(int index) const
{
    const int32_t* sides[] = {&fBoundsRect.Left, &fBoundsRect.Top, &fBoundsRect.Right, &fBoundsRect.Bottom};
    // Indexes 0 to 3 are Left, Top, Right, Bottom; any other index reads 0.
    return index >= 0 && index < 4 ? *sides[index] : 0;
}

void TGraphConstraints::SetSide(int index, int value)
{
    if (index < 0 || index > 3)
        return;
    // A copy is edited so that SetBoundsRect sees the difference and announces it.
    TRect r = fBoundsRect;
    int32_t* sides[] = {&r.Left, &r.Top, &r.Right, &r.Bottom};
    *sides[index] = value;
    SetBoundsRect(r);
}

void TGraphConstraints::ConstraintsChanged()
{
    fOwner->RecalcScrollRanges();
    fOwner->Invalidate();
    if (OnChange)
        OnChange(this);
}

bool TGraphConstraints::WithinBounds(const TPoint* points, int count) const
{
    for (int i = 0; i < count; ++i)
        if (!fBoundsRect.Contains(points[i]))
            return false;
    return true;
}

bool TGraphConstraints::ConfinePt(TPoint& pt) const
{
    const TPoint old = pt;
    // Right and Bottom are reachable, e.g. bounds (0, 0, 100, 100) move (120, -5) to (100, 0) and
    // answer false: true means the point was already inside.
    pt.X = std::max(pt.X, fBoundsRect.Left);
    pt.X = std::min(pt.X, fBoundsRect.Right);
    pt.Y = std::max(pt.Y, fBoundsRect.Top);
    pt.Y = std::min(pt.Y, fBoundsRect.Bottom);
    return pt == old;
}

bool TGraphConstraints::ConfineRect(TRect& rect) const
{
    const TRect old = rect;
    rect.Left = std::max(rect.Left, fBoundsRect.Left);
    rect.Top = std::max(rect.Top, fBoundsRect.Top);
    rect.Right = std::min(rect.Right, fBoundsRect.Right);
    rect.Bottom = std::min(rect.Bottom, fBoundsRect.Bottom);
    return rect == old;
}

bool TGraphConstraints::ConfineOffset(int& dX, int& dY, TObjectSides mobility) const
{
    // Needs the source rectangle set first. Later checks override earlier ones, so when the block
    // is wider than the bounds the right edge wins. E.g. source Left 5, bounds Left 0, dX -10
    // becomes -5.
    if (mobility.Has(TObjectSide::osLeft) && fSourceRect.Left + dX < fBoundsRect.Left)
        dX = fBoundsRect.Left - fSourceRect.Left;
    if (mobility.Has(TObjectSide::osTop) && fSourceRect.Top + dY < fBoundsRect.Top)
        dY = fBoundsRect.Top - fSourceRect.Top;
    if (mobility.Has(TObjectSide::osRight) && fSourceRect.Right + dX > fBoundsRect.Right)
        dX = fBoundsRect.Right - fSourceRect.Right;
    if (mobility.Has(TObjectSide::osBottom) && fSourceRect.Bottom + dY > fBoundsRect.Bottom)
        dY = fBoundsRect.Bottom - fSourceRect.Bottom;
    return dX != 0 || dY != 0;
}
