// SPDX-License-Identifier: Apache-2.0
// Dragging: the selected objects follow the pointer. Entered when an object's BeginDrag reaches
// StartDragging, left when StopDragging ends the drag (release, Escape, a change of mode, or the drag
// source leaving the graph).
#include "diagram/graphcontrol.h"
#include "diagram/interaction/gesture.h"

bool TDraggingGesture::DragKeys(TGraphControl& graph, uint16_t& key, TShiftState shift)
{
    TGraphObject* source = graph.DragSource();
    if (!source)
        return false;
    graph.GraphConstraints().SetSourceRect(graph.DraggingBounds());
    TGraphObject::TKeepAlive keep(source);
    return source->HandleKeyDown(key, shift);
}

void TDraggingGesture::Press(TMouseButton button, TShiftState shift, TPoint, TPoint pt)
{
    TIdleGesture::PressInEditModes(fGraph, button, shift, pt);
}

void TDraggingGesture::Move(TShiftState shift, TPoint, TPoint pt)
{
    TIdleGesture::MoveToObject(fGraph, shift, pt);
}

void TDraggingGesture::Release(TMouseButton button, TShiftState shift, TPoint, TPoint pt)
{
    TIdleGesture::ReleaseToObject(fGraph, button, shift, pt);
}

bool TDraggingGesture::Key(uint16_t& key, TShiftState shift)
{
    return DragKeys(fGraph, key, shift);
}

void TDraggingGesture::CancelDrag(TGraphControl& graph)
{
    if (TGraphObject* source = graph.DragSource()) {
        TGraphObject::TKeepAlive keep(source);
        source->EndDrag(false);
    }
}

void TDraggingGesture::Cancel()
{
    CancelDrag(fGraph);
}
