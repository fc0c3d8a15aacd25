// Input entry points of the graph control. The window translates its events into these. The command
// modes, the marked area and the key map are not here yet: for now events simply go to the object
// under the pointer (or the one being dragged), and keys to the selected objects. An object that an
// enter or leave handler frees on the way counts as nothing under the pointer.
#include "diagram/finally.h"
#include "diagram/graphcontrol.h"

void TGraphControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (fHost && !fHost->HasFocus())
        fHost->SetFocus();
    const TPoint pt = ClientToGraph(x, y);
    TGraphObject* target = EnterObjectAtCursor(fDragSource ? fDragSource : FindObjectAt(pt.X, pt.Y));
    if (target && target->Options().Has(TGraphObjectOption::goSelectable))
        target->HandleMouseDown(button, shift, pt);
    else if (!target && button == TMouseButton::mbLeft && !shift.Has(TShiftStateItem::ssShift))
        ClearSelection();
}

void TGraphControl::MouseMove(TShiftState shift, int x, int y)
{
    const TPoint pt = ClientToGraph(x, y);
    TGraphObject* target = EnterObjectAtCursor(fDragSource ? fDragSource : FindObjectAt(pt.X, pt.Y));
    if (target)
        target->HandleMouseMove(shift, pt);
    else
        SetPointerOverride(fCursor);
}

void TGraphControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    const TPoint pt = ClientToGraph(x, y);
    TGraphObject* target = EnterObjectAtCursor(fDragSource ? fDragSource : FindObjectAt(pt.X, pt.Y));
    if (target)
        target->HandleMouseUp(button, shift, pt);
    else
        SetPointerOverride(fCursor);
}

void TGraphControl::DoubleClick()
{
    if (!fDragSource && fSelectedObjects.Count() > 0)
        FireObjectDblClick(fSelectedObjects.Items(0));
}

void TGraphControl::MouseLeave()
{
    if (fHost && fHost->HasCapture())
        return;
    ChangeObjectAtCursor(nullptr);
    SetPointerOverride(crDefault);
}

bool TGraphControl::KeyDown(uint16_t& key, TShiftState shift)
{
    if (key == VK_TAB)
        return SelectNextObject(shift.Has(TShiftStateItem::ssShift));
    if (fSelectedObjects.Count() == 0)
        return false;
    bool used = false;
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    for (TGraphObject* o = fSelectedObjects.First(); o; o = fSelectedObjects.Next()) {
        fSelectedObjects.Push();
        TFinally pop([this] { fSelectedObjects.Pop(); });
        uint16_t k = key;
        if (o->HandleKeyDown(k, shift))
            used = true;
    }
    return used;
}

void TGraphControl::KeyUp(uint16_t&, TShiftState) {}

bool TGraphControl::ContextPopup(TPoint mousePos)
{
    if (fDragSource)
        return true;
    if (fSelectedObjects.Count() > 0)
        return FireObjectContextPopup(fSelectedObjects.Items(0), mousePos);
    return false;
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
