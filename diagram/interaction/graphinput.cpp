// SPDX-License-Identifier: Apache-2.0
// The graph control's input entry points and the interaction operations around them. The window
// translates its events into these; each entry point tracks the object under the pointer and hands
// the event to the current gesture (gesture.h).
#include <algorithm>

#include "diagram/finally.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/graphnode.h"

// --- Gestures ---------------------------------------------------------------------------------------

TGesture& TGraphControl::GestureOf(TGestureKind kind)
{
    switch (kind) {
    case TGestureKind::gkMarking:
        return fMarking;
    case TGestureKind::gkDragging:
        return fDragging;
    case TGestureKind::gkInserting:
        return fInserting;
    case TGestureKind::gkPanning:
        return fPanning;
    case TGestureKind::gkIdle:
        break;
    }
    return fIdle;
}

void TGraphControl::EnterGesture(TGestureKind kind)
{
    TGesture& next = GestureOf(kind);
    if (&next == fGesture)
        return;
    TGesture* old = fGesture;
    fGesture = &next;
    old->Leave();
    next.Enter();
}

// --- Mouse -----------------------------------------------------------------------------------------

void TGraphControl::TrackObjectAtCursor(TPoint pt)
{
    // A drag's source leaves only through StopDragging, which returns to idle; this keeps the two
    // together should a drag end another way.
    if ((fGesture == &fDragging || fGesture == &fInserting) && !fDragSource)
        EnterGesture(TGestureKind::gkIdle);
    EnterObjectAtCursor(fDragSource ? fDragSource : FindObjectAt(pt.X, pt.Y));
}

void TGraphControl::NotePointer(int x, int y, TShiftState shift)
{
    fPointerClient = {x, y};
    fPointerInside = true;
    fPointerButtons =
        shift * TShiftState{TShiftStateItem::ssLeft, TShiftStateItem::ssRight, TShiftStateItem::ssMiddle};
}

void TGraphControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (fHost && !fHost->HasFocus())
        fHost->SetFocus();
    NotePointer(x, y, shift);
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
    const TPoint pt = ClientToGraph(x, y);
    TrackObjectAtCursor(pt);
    fGesture->Press(button, shift, {x, y}, pt);
}

void TGraphControl::MouseMove(TShiftState shift, int x, int y)
{
    NotePointer(x, y, shift);
    const TPoint pt = ClientToGraph(x, y);
    TrackObjectAtCursor(pt);
    fGesture->Move(shift, {x, y}, pt);
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TGraphControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    NotePointer(x, y, shift);
    const TPoint pt = ClientToGraph(x, y);
    TrackObjectAtCursor(pt);
    fGesture->Release(button, shift, {x, y}, pt);
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TGraphControl::Click()
{
    if (fSelectedObjects.Count() > 0)
        FireObjectClick(fSelectedObjects.Items(0));
    else if (OnClick)
        OnClick(this);
}

void TGraphControl::DoubleClick()
{
    if (fDragSource)
        return;
    if (fSelectedObjects.Count() > 0)
        FireObjectDblClick(fSelectedObjects.Items(0));
    else if (OnDblClick)
        OnDblClick(this);
}

void TGraphControl::MouseLeave()
{
    if (fHost && fHost->HasCapture())
        return;
    fPointerInside = false;
    ChangeObjectAtCursor(nullptr);
    SetPointerOverride(crDefault);
}

void TGraphControl::ToggleSelection(const TRect& rect, bool keepOld, const TGraphObjectClass* cls)
{
    // Only objects whose rectangle reaches the area can touch it: the index names them, and walking
    // them in list order gives the selection the order a walk over every object would.
    std::vector<TGraphObject*> touched;
    const TRect probe = {rect.Left - 1, rect.Top - 1, rect.Right + 1, rect.Bottom + 1};
    // A band over many more cells than there are objects is cheaper walked object by object.
    if (!fSpatialIndex.Query(probe, touched, std::max<int64_t>(64, fObjects.Count()))) {
        touched.assign(fObjects.Count(), nullptr);
        for (int i = 0; i < fObjects.Count(); ++i)
            touched[i] = fObjects.Items(i);
    }
    std::sort(touched.begin(), touched.end(),
              [](const TGraphObject* a, const TGraphObject* b) { return a->fZStamp < b->fZStamp; });
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    std::erase_if(touched,
                  [&](TGraphObject* o) { return (cls && !o->InheritsFrom(cls)) || !o->ContainsRect(rect); });

    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    if (!keepOld) {
        // What the area does not touch is deselected.
        std::vector<TGraphObject*> deselect;
        for (int i = 0; i < fSelectedObjects.Count(); ++i) {
            TGraphObject* o = fSelectedObjects.Items(i);
            if (!std::binary_search(
                    touched.begin(), touched.end(), o,
                    [](const TGraphObject* a, const TGraphObject* b) { return a->fZStamp < b->fZStamp; }))
                deselect.push_back(o);
        }
        for (TGraphObject* o : deselect)
            if (!o->Gone())
                o->SetSelected(false);
    }
    for (TGraphObject* o : touched)
        if (!o->Gone())
            o->SetSelected(!(keepOld && o->Selected()));
}

TGraphObject* TGraphControl::InsertObjectAt(TPoint& pt, const TGraphObjectClass* cls, bool snap)
{
    if (!cls)
        return nullptr;
    if (cls->IsLink()) {
        TGraphLink* link = nullptr;
        if (TGraphObject* target = FindObjectAt(pt.X, pt.Y))
            link = InsertLink(target, TPoints{pt}, cls);
        if (!link) {
            if (snap)
                pt = SnapPoint(pt);
            if (fGraphConstraints->WithinBounds(&pt, 1))
                link = InsertLink(TPoints{pt, pt}, cls);
        }
        if (link)
            pt = link->Points(link->PointCount() - 1);
        return link;
    }
    if (snap)
        pt = SnapPoint(pt);
    if (!fGraphConstraints->WithinBounds(&pt, 1))
        return nullptr;
    // The size reads the SnapToGrid property, not snap: a node that is not snapped still gets the
    // grid's size.
    int size = fMinNodeSize;
    if (fSnapToGrid && fGridSize >= fMinNodeSize)
        size = fGridSize;
    else if (fSnapToGrid && fMinNodeSize % fGridSize != 0)
        size = (fMinNodeSize / fGridSize + 1) * fGridSize;
    TPoint corner{pt.X + size, pt.Y + size};
    fGraphConstraints->ConfinePt(corner);
    TGraphNode* node = InsertNode(TRect(pt.X, pt.Y, corner.X, corner.Y), cls);
    if (node)
        pt = node->BoundsRect().BottomRight();
    return node;
}

// --- Keys ------------------------------------------------------------------------------------------

void TGraphControl::RefreshPointer(TShiftState shift)
{
    // The pointer shape and the object under it follow the modifier keys at once, not at the next
    // move of the mouse: the pointer "moves" to where it was last seen over the control.
    if (fPointerInside)
        MouseMove(shift + fPointerButtons, fPointerClient.X, fPointerClient.Y);
}

bool TGraphControl::KeyDown(uint16_t& key, TShiftState shift)
{
    RefreshPointer(shift);
    if (!fDefaultKeyMap)
        return false;
    return HandleGraphKey(key, shift);
}

void TGraphControl::KeyUp(uint16_t&, TShiftState shift)
{
    RefreshPointer(shift);
}

bool TGraphControl::HandleGraphKey(uint16_t& key, TShiftState shift)
{
    return fGesture->Key(key, shift);
}

// --- Menus and tool tips ---------------------------------------------------------------------------

bool TGraphControl::ContextPopup(TPoint mousePos)
{
    if (fDragSource)
        return true; // no menu in the middle of a drag
    bool handled = false;
    if (fSelectedObjects.Count() > 0) {
        handled = FireObjectContextPopup(fSelectedObjects.Items(0), mousePos);
        if (!handled && fObjectPopupMenu) {
            fObjectPopupMenu->Popup(fHost ? fHost->ClientToScreen(mousePos) : mousePos);
            handled = true;
        }
    }
    if (!handled && OnContextPopup)
        OnContextPopup(this, mousePos, handled);
    return handled;
}

bool TGraphControl::InfoTip(TPoint clientPt, std::u16string& text, TRect& hotArea)
{
    const TPoint pt = ClientToGraph(clientPt.X, clientPt.Y);
    TGraphObject* o = FindObjectAt(pt.X, pt.Y);
    if (!o)
        return false;
    const bool cut = o->TextToShow() != o->Text();
    if (!OnInfoTip && o->Hint().empty() && !cut)
        return false;
    const TRect v = o->VisualRect();
    hotArea = TRect(GraphToClient(v.Left, v.Top), GraphToClient(v.Right, v.Bottom));
    const std::u16string& hint = o->Hint();
    text = hint.substr(0, hint.find(u'|'));
    if (text.empty() && cut)
        text = o->Text();
    if (OnInfoTip)
        OnInfoTip(this, o, text);
    return !text.empty();
}
