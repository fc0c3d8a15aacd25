// SPDX-License-Identifier: Apache-2.0
// Panning in cmPan: while the left button is held the view follows the pointer.
#include <algorithm>

#include "diagram/graphcontrol.h"
#include "diagram/interaction/gesture.h"

void TPanningGesture::Start(TPoint client)
{
    fGraph.EnterGesture(TGestureKind::gkPanning);
    fLast = client;
    fGraph.fDragSourcePt = client;
    fGraph.SetPointerOverride(crHandGrab);
}

void TPanningGesture::Press(TMouseButton, TShiftState, TPoint, TPoint) {}

void TPanningGesture::Move(TShiftState shift, TPoint client, TPoint)
{
    if (!shift.Has(TShiftStateItem::ssLeft)) {
        // The button went up where we did not see it (outside, without capture): panning is over.
        fGraph.EnterGesture(TGestureKind::gkIdle);
        fGraph.SetPointerOverride(crHandFlat);
        return;
    }
    TGraphScrollBar& horz = fGraph.HorzScrollBar();
    if (horz.IsScrollBarVisible()) {
        horz.SetPosition(std::clamp(horz.Position() + fLast.X - client.X, 0, horz.Range()));
        fLast.X = client.X;
    }
    TGraphScrollBar& vert = fGraph.VertScrollBar();
    if (vert.IsScrollBarVisible()) {
        vert.SetPosition(std::clamp(vert.Position() + fLast.Y - client.Y, 0, vert.Range()));
        fLast.Y = client.Y;
    }
    fGraph.fDragSourcePt = fLast;
}

void TPanningGesture::Release(TMouseButton button, TShiftState, TPoint, TPoint)
{
    if (button != TMouseButton::mbLeft)
        return;
    fGraph.EnterGesture(TGestureKind::gkIdle);
    fGraph.SetPointerOverride(crHandFlat);
}

bool TPanningGesture::Key(uint16_t& key, TShiftState shift)
{
    return TIdleGesture::SelectionKeys(fGraph, key, shift);
}

void TPanningGesture::Cancel()
{
    fGraph.EnterGesture(TGestureKind::gkIdle);
}
