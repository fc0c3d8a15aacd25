// SPDX-License-Identifier: Apache-2.0
// The marked area (rubber band): drawn with the left button from a press on no selectable object;
// its release selects what it touches in cmEdit, or zooms into it with Alt.
#include "diagram/geometry.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphnode.h"
#include "diagram/interaction/gesture.h"

void TMarkingGesture::Start(TPoint pt)
{
    fGraph.EnterGesture(TGestureKind::gkMarking);
    fGraph.fDragSourcePt = fGraph.fDragTargetPt = pt;
    fGraph.SetMarkedArea(TRect(pt.X, pt.Y, pt.X, pt.Y)); // valid and empty
    fGraph.SetPointerOverride(crCross);
}

void TMarkingGesture::Leave()
{
    if (fGraph.ValidMarkedArea())
        fGraph.SetMarkedArea(NoAreaRect);
}

void TMarkingGesture::Press(TMouseButton button, TShiftState shift, TPoint, TPoint pt)
{
    // Another button while the band is drawn: the objects see it as they would when idle.
    if (TGraphObject* o = fGraph.ObjectAtCursor(); o &&
                                                   fGraph.CommandMode() != TGraphCommandMode::cmViewOnly &&
                                                   o->Options().Has(TGraphObjectOption::goSelectable)) {
        TGraphObject::TKeepAlive keep(o);
        o->HandleMouseDown(button, shift, pt);
    }
}

void TMarkingGesture::Move(TShiftState, TPoint, TPoint pt)
{
    fGraph.fDragTargetPt = pt;
    fGraph.SetMarkedArea(RectFromCorners(fGraph.fDragSourcePt, fGraph.fDragTargetPt));
    // The view follows the band.
    fGraph.ScrollInView(fGraph.fDragTargetPt);
}

void TMarkingGesture::Release(TMouseButton, TShiftState shift, TPoint, TPoint)
{
    const TRect area = fGraph.MarkedArea();
    if (shift.Has(TShiftStateItem::ssAlt)) {
        if (area.Right > area.Left && area.Bottom > area.Top)
            fGraph.ZoomRect(area);
    } else if (fGraph.CommandMode() == TGraphCommandMode::cmEdit) {
        fGraph.ToggleSelection(area, shift.Has(TShiftStateItem::ssShift),
                               shift.Has(TShiftStateItem::ssCtrl) ? &TGraphNode::ClassInfo : nullptr);
    }
    fGraph.EnterGesture(TGestureKind::gkIdle);
    fGraph.SetPointerOverride(fGraph.Cursor());
}

bool TMarkingGesture::Key(uint16_t& key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        Cancel();
        return true;
    }
    return TIdleGesture::SelectionKeys(fGraph, key, shift);
}

void TMarkingGesture::Cancel()
{
    fGraph.EnterGesture(TGestureKind::gkIdle);
    fGraph.SetPointerOverride(fGraph.Cursor());
}
