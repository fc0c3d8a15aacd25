// SPDX-License-Identifier: Apache-2.0
// The idle gesture: nothing under way. What a press starts depends on the command mode.
#include "diagram/finally.h"
#include "diagram/graphcontrol.h"
#include "diagram/interaction/gesture.h"

namespace {

// True only for the left button on a press that is not marked as a double click. The second press
// of a double click therefore starts no marking, panning or insertion.
bool PlainLeft(TMouseButton button, TShiftState shift)
{
    return button == TMouseButton::mbLeft && !shift.Has(TShiftStateItem::ssDouble);
}

bool InsertMode(TGraphCommandMode mode)
{
    return mode == TGraphCommandMode::cmInsertNode || mode == TGraphCommandMode::cmInsertLink;
}

} // namespace

// The object under the pointer comes from the control, which updated it in TrackObjectAtCursor
// just before this call. The keep-alive guard covers the object's handler, which may begin a drag
// and so switch the gesture.
void TIdleGesture::PressInEditModes(TGraphControl& graph, TMouseButton button, TShiftState shift, TPoint pt)
{
    TGraphObject* o = graph.ObjectAtCursor();
    if (o && graph.CommandMode() != TGraphCommandMode::cmViewOnly &&
        o->Options().Has(TGraphObjectOption::goSelectable)) {
        TGraphObject::TKeepAlive keep(o);
        o->HandleMouseDown(button, shift, pt);
        return;
    }
    // Reached for every press in cmViewOnly. There a plain left press still draws the band, but
    // its release only zooms with Alt, since selecting happens only in cmEdit.
    if (PlainLeft(button, shift))
        graph.fMarking.Start(pt);
}

void TIdleGesture::MoveToObject(TGraphControl& graph, TShiftState shift, TPoint pt)
{
    const TGraphCommandMode mode = graph.CommandMode();
    // In cmViewOnly objects never see moves; only the pointer shape changes.
    if (TGraphObject* o = graph.ObjectAtCursor(); o && mode != TGraphCommandMode::cmViewOnly) {
        TGraphObject::TKeepAlive keep(o);
        o->HandleMouseMove(shift, pt);
    } else {
        // Over empty space, insert modes show the crosshair; other modes show the control's own
        // Cursor.
        graph.SetPointerOverride(InsertMode(mode) ? crXHair1 : graph.Cursor());
    }
}

void TIdleGesture::ReleaseToObject(TGraphControl& graph, TMouseButton button, TShiftState shift, TPoint pt)
{
    if (TGraphObject* o = graph.ObjectAtCursor(); o && graph.CommandMode() != TGraphCommandMode::cmViewOnly) {
        TGraphObject::TKeepAlive keep(o);
        o->HandleMouseUp(button, shift, pt);
    } else {
        graph.SetPointerOverride(graph.Cursor());
    }
}

bool TIdleGesture::SelectionKeys(TGraphControl& graph, uint16_t& key, TShiftState shift)
{
    const TGraphCommandMode mode = graph.CommandMode();
    const bool editing = mode == TGraphCommandMode::cmEdit || InsertMode(mode);
    bool used = false;
    // Every selected object is offered the key, and the key counts as used if any one of them used
    // it.
    if (editing && graph.SelectedObjects().Count() > 0) {
        // The selection moves as one block, confined by its common bounds.
        graph.GraphConstraints().SetSourceRect(graph.SelectionBounds());
        TGraphObjectList& selection = graph.SelectedObjects();
        // TFinally pairs EndUpdate with BeginUpdate on every way out of this block, so the batch
        // of changes is always closed.
        graph.BeginUpdate();
        TFinally end([&graph] { graph.EndUpdate(); });
        for (TGraphObject* o = selection.First(); o; o = selection.Next()) {
            // Push and Pop keep the list's walk position around each handler, so the First/Next
            // loop resumes where it was.
            selection.Push();
            TFinally pop([&selection] { selection.Pop(); });
            TGraphObject::TKeepAlive keep(o);
            if (o->HandleKeyDown(key, shift))
                used = true;
        }
    }
    if (used)
        return true;
    // Tab is considered only after no selected object took the key. Shift is passed on as the
    // direction.
    if (key == VK_TAB && editing) {
        graph.SelectNextObject(shift.Has(TShiftStateItem::ssShift));
        return true;
    }
    // Each arrow moves its bar by one Increment, clamped to 0..Range. With Position 5 and
    // Increment 10, Left gives 0. Any other key is left unused.
    if (mode == TGraphCommandMode::cmPan) {
        TGraphScrollBar* bar = nullptr;
        int sign = 0;
        switch (key) {
        case VK_LEFT:
            bar = &graph.HorzScrollBar(), sign = -1;
            break;
        case VK_RIGHT:
            bar = &graph.HorzScrollBar(), sign = 1;
            break;
        case VK_UP:
            bar = &graph.VertScrollBar(), sign = -1;
            break;
        case VK_DOWN:
            bar = &graph.VertScrollBar(), sign = 1;
            break;
        default:
            return false;
        }
        // Used even when the bar is hidden, so the arrows never move the focus in this mode.
        if (bar->IsScrollBarVisible())
            bar->SetPosition(std::clamp(bar->Position() + sign * bar->Increment(), 0, bar->Range()));
        return true;
    }
    return false;
}

void TIdleGesture::Press(TMouseButton button, TShiftState shift, TPoint client, TPoint pt)
{
    switch (fGraph.CommandMode()) {
    case TGraphCommandMode::cmPan:
        // Only a plain left press starts panning; other presses in cmPan are ignored.
        if (PlainLeft(button, shift))
            fGraph.fPanning.Start(client);
        break;
    case TGraphCommandMode::cmViewOnly:
    case TGraphCommandMode::cmEdit:
        PressInEditModes(fGraph, button, shift, pt);
        break;
    case TGraphCommandMode::cmInsertNode:
    case TGraphCommandMode::cmInsertLink:
        // A plain left press inserts right away; other buttons do nothing in the insert modes.
        if (PlainLeft(button, shift))
            TInsertingGesture::Insert(fGraph, button, shift, pt);
        break;
    }
}

void TIdleGesture::Move(TShiftState shift, TPoint, TPoint pt)
{
    // In cmPan no object sees moves; the flat hand shows instead.
    if (fGraph.CommandMode() == TGraphCommandMode::cmPan)
        fGraph.SetPointerOverride(crHandFlat);
    else
        MoveToObject(fGraph, shift, pt);
}

void TIdleGesture::Release(TMouseButton button, TShiftState shift, TPoint, TPoint pt)
{
    if (fGraph.CommandMode() == TGraphCommandMode::cmPan) {
        // Only the left button's release restores the flat hand in cmPan.
        if (button == TMouseButton::mbLeft)
            fGraph.SetPointerOverride(crHandFlat);
        return;
    }
    ReleaseToObject(fGraph, button, shift, pt);
}

bool TIdleGesture::Key(uint16_t& key, TShiftState shift)
{
    return SelectionKeys(fGraph, key, shift);
}
