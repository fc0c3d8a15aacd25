// SPDX-License-Identifier: Apache-2.0
// Inserting: a press in cmInsertNode or cmInsertLink makes an object of the mode's default class at
// the pointer and drags its corner or last point until the release. Escape destroys it again.
#include "diagram/graphcontrol.h"
#include "diagram/interaction/gesture.h"

void TInsertingGesture::Insert(TGraphControl& graph, TMouseButton button, TShiftState shift, TPoint pt)
{
    const bool linking = graph.CommandMode() == TGraphCommandMode::cmInsertLink;
    // Ctrl turns grid snapping the other way for this press.
    const bool snap = shift.Has(TShiftStateItem::ssCtrl) != graph.SnapToGrid();
    TPoint at = pt;
    TGraphObject* o =
        graph.InsertObjectAt(at, linking ? graph.DefaultLinkClass() : graph.DefaultNodeClass(), snap);
    if (o) {
        TGraphObject::TKeepAlive keep(o);
        o->SetSelected(true);
        if (!o->Gone())
            o->HandleMouseDown(button, shift, at);
        if (o->Gone()) {
            o = nullptr; // a handler took it away again
        } else if (graph.DragSource() == o) {
            // The pointer jumps to the corner or point being dragged.
            graph.SetCursorPos(at);
        } else {
            graph.SetCommandMode(TGraphCommandMode::cmEdit);
            graph.ObjectChanged(o, TGraphChangeFlag::gcData);
        }
        graph.ChangeObjectAtCursor(o && !o->Gone() ? o : nullptr);
        return;
    }
    graph.ChangeObjectAtCursor(nullptr);
}

void TInsertingGesture::Press(TMouseButton button, TShiftState shift, TPoint, TPoint pt)
{
    // Any button goes to the object being drawn (a link adds a break point on a right press).
    if (TGraphObject* source = fGraph.DragSource()) {
        TGraphObject::TKeepAlive keep(source);
        source->HandleMouseDown(button, shift, pt);
    }
}

void TInsertingGesture::Move(TShiftState shift, TPoint, TPoint pt)
{
    TIdleGesture::MoveToObject(fGraph, shift, pt);
}

void TInsertingGesture::Release(TMouseButton button, TShiftState shift, TPoint, TPoint pt)
{
    TIdleGesture::ReleaseToObject(fGraph, button, shift, pt);
}

bool TInsertingGesture::Key(uint16_t& key, TShiftState shift)
{
    return TDraggingGesture::DragKeys(fGraph, key, shift);
}

void TInsertingGesture::Cancel()
{
    // Ending the drag of a new object without accepting it removes the object.
    TDraggingGesture::CancelDrag(fGraph);
}
