// SPDX-License-Identifier: Apache-2.0
#include "diagram/graphobject.h"

#include <algorithm>

#include "diagram/finally.h"
#include "diagram/geometry.h"
#include "diagram/graphcontrol.h"
#include "platform/canvas.h"

const TGraphObjectClass TGraphObject::ClassInfo{"TGraphObject", nullptr, nullptr, false, &ObjectProperties};

TGraphObject::TGraphObject(TGraphControl* owner) : fOwner(owner)
{
    // The font is copied before its OnChange handler is attached, so this first copy never reaches
    // StyleChanged, which would clear fParentFont and report a change while the object is still
    // being created.
    fFont.Assign(owner->Font());
    fFont.OnChange = [this](TGraphicsObject* s) { StyleChanged(s); };
    fPen.OnChange = [this](TGraphicsObject* s) { StyleChanged(s); };
    fBrush.OnChange = [this](TGraphicsObject* s) { StyleChanged(s); };
    // One handler serves all three lists; ListChanged tells them apart by comparing the sender
    // with each list's address.
    auto listHandler = [this](TGraphObjectList* sender, TGraphObject* o, TGraphObjectListAction a) {
        ListChanged(sender, o, a);
    };
    fDependentList.SetOnChange(listHandler);
    fLinkInputList.SetOnChange(listHandler);
    fLinkOutputList.SetOnChange(listHandler);
}

TGraphObject::~TGraphObject()
{
    // The graph-facing teardown ran in BeforeDestruction; nothing may call back into this object now.
    fFont.OnChange = nullptr;
    fPen.OnChange = nullptr;
    fBrush.OnChange = nullptr;
    fDependentList.SetOnChange(nullptr);
    fLinkInputList.SetOnChange(nullptr);
    fLinkOutputList.SetOnChange(nullptr);
}

// A converting object only leaves its creating states, prepares itself and reports view, data and
// placement; it gets no new ID, no init event and is not added to Objects again. Any other object
// that is not loading gets a fresh ID from the owner, while a loading one keeps the ID it was read
// with.
void TGraphObject::AfterConstruction()
{
    TKeepAlive keep(this);
    if (HasState(TGraphObjectState::osConverting)) {
        ExcludeState(TGraphObjectState::osConverting);
        ExcludeState(TGraphObjectState::osCreating);
        Prepare();
        ReportChange({TGraphChangeFlag::gcView, TGraphChangeFlag::gcData, TGraphChangeFlag::gcPlacement});
        return;
    }
    if (!HasState(TGraphObjectState::osLoading)) {
        fID = fOwner->AllocateID(this);
        fOwner->FireObjectInitInstance(this);
    }
    // osCreating is cleared before Prepare, so changes reported from within Prepare are not held
    // back by IsChangeDeferred.
    ExcludeState(TGraphObjectState::osCreating);
    Prepare();
    // Added to Objects only after Prepare: SetVisualRect inside Prepare tells the owner about the
    // new rectangle only if fInObjects is already positive.
    fOwner->Objects().Add(this);
}

void TGraphObject::BeforeDestruction()
{
    // Setting osDestroying first makes IsChangeDeferred true, so every ReportChange during the
    // teardown below only piles into PendingChanges.
    IncludeState(TGraphObjectState::osDestroying);
    if (!HasState(TGraphObjectState::osConverting)) {
        // The graph's list handler frees objects it already took out; skip the search then.
        if (fInObjects > 0)
            fOwner->Objects().Remove(this);
        // Dependents hear rcRemoved while the link lists are still filled, so they can still find
        // this object in them.
        InformDependents(TReferenceChange::rcRemoved);
    }
    // Clearing the link lists removes their entries from the dependents through the list handlers,
    // which must still see this object whole.
    fLinkInputList.Clear();
    fLinkOutputList.Clear();
    fDependentList.Clear();
}

void TGraphObject::Free()
{
    // fFreeing makes a second Free a no-op, so BeforeDestruction runs at most once per object.
    if (fFreeing)
        return; // a handler freed the object again while it was being torn down
    fFreeing = true;
    BeforeDestruction();
    // While fBusy is positive the object is only marked with fDeletePending and stays allocated;
    // here it is deleted only when fBusy is zero.
    if (fBusy > 0) {
        fDeletePending = true; // an operation of this object is still on the stack
        return;
    }
    delete this;
}

void TGraphObject::DiscardUnfinished()
{
    // An unfinished object is freed without asking the owner, unlike Delete.
    Free();
}

bool TGraphObject::CanDelete()
{
    // The owner's remove event decides whether the object may go.
    return fOwner->FireCanRemoveObject(this);
}

bool TGraphObject::Delete()
{
    // A veto leaves the object untouched and answers false; otherwise the object is freed and true
    // is answered.
    if (!CanDelete())
        return false;
    Free();
    return true;
}

// --- Assigning -------------------------------------------------------------------------------------

void TGraphObject::Assign(const TPersistent* Source)
{
    TKeepAlive keep(this);
    // A source that is not a graph object falls back to the base class's Assign.
    const auto* src = dynamic_cast<const TGraphObject*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // The setters below each call ReportChange; under BeginUpdate their flags are collected and
    // reported once by EndUpdate, which TFinally runs even when a setter throws.
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    SetText(src->Text());
    SetHint(src->Hint());
    SetBrush(src->Brush());
    SetPen(src->Pen());
    SetFont(src->Font());
    // SetParentFont comes after SetFont: a change of fFont goes through StyleChanged, which clears
    // fParentFont, so the reverse order would lose a source's true ParentFont.
    SetParentFont(src->ParentFont());
    SetVisible(src->Visible());
    SetOptions(src->Options());
}

void TGraphObject::AssignTo(TPersistent* Dest) const
{
    // Assigning into another graph object is done by that object's Assign.
    if (auto* dest = dynamic_cast<TGraphObject*>(Dest)) {
        dest->Assign(this);
        return;
    }
    TPersistent::AssignTo(Dest);
}

// --- Properties ------------------------------------------------------------------------------------

bool TGraphObject::Showing() const
{
    // A hidden object still shows when the owner shows hidden objects; a gone object never shows.
    return (fVisible || fOwner->ShowHiddenObjects()) && !Gone();
}

bool TGraphObject::IsLocked() const
{
    // Links follow the owner's LockLinks; every other object follows LockNodes.
    if (IsLink())
        return fOwner->LockLinks();
    return fOwner->LockNodes();
}

void TGraphObject::SetText(const std::u16string& value)
{
    // An equal text is a no-op; a new one reports gcText, which makes ReportChange lay the caption
    // out again.
    if (fText == value)
        return;
    fText = value;
    ReportChange({TGraphChangeFlag::gcView, TGraphChangeFlag::gcData, TGraphChangeFlag::gcText});
}

void TGraphObject::SetHint(const std::u16string& value)
{
    if (fHint == value)
        return;
    fHint = value;
    // A hint changes data only: no repaint and no new layout.
    ReportChange(TGraphChangeFlag::gcData);
}

// The font handler is detached while the owner's font is copied, so the copy does not go through
// StyleChanged and clear fParentFont; TFinally puts the handler back even if Assign throws.
void TGraphObject::CopyOwnerFont()
{
    auto handler = std::move(fFont.OnChange);
    fFont.OnChange = nullptr;
    TFinally reattach([&] { fFont.OnChange = std::move(handler); });
    fFont.Assign(fOwner->Font());
}

void TGraphObject::SetParentFont(bool value)
{
    if (fParentFont == value)
        return;
    fParentFont = value;
    // Turning ParentFont on takes the owner's font at once and relays the caption; turning it off
    // keeps the current font and only reports data.
    if (value) {
        CopyOwnerFont();
        ReportChange({TGraphChangeFlag::gcView, TGraphChangeFlag::gcData, TGraphChangeFlag::gcText});
    } else {
        ReportChange(TGraphChangeFlag::gcData);
    }
}

void TGraphObject::OwnerFontChanged()
{
    // Only objects that follow the owner's font copy it; the change is reported as view and text,
    // not data.
    if (!fParentFont)
        return;
    CopyOwnerFont();
    ReportChange({TGraphChangeFlag::gcView, TGraphChangeFlag::gcText});
}

void TGraphObject::SetOptions(TGraphObjectOptions value)
{
    if (fOptions == value)
        return;
    // Showing or hiding the caption changes what the object covers (a link's caption lies outside
    // its line), so the caption's layout and the visual rectangle must follow.
    const bool captionToggled =
        fOptions.Has(TGraphObjectOption::goShowCaption) != value.Has(TGraphObjectOption::goShowCaption);
    fOptions = value;
    TGraphChangeFlags flags{TGraphChangeFlag::gcView, TGraphChangeFlag::gcData};
    if (captionToggled)
        flags += TGraphChangeFlag::gcText;
    ReportChange(flags);
}

void TGraphObject::SetVisible(bool value)
{
    if (fVisible == value)
        return;
    fVisible = value;
    // Hidden objects do not count in the graph's bounds: report placement so that the cached bounds
    // and the scroll ranges follow at once.
    ReportChange({TGraphChangeFlag::gcView, TGraphChangeFlag::gcData, TGraphChangeFlag::gcPlacement});
}

void TGraphObject::SetHasCustomData(bool value)
{
    if (fHasCustomData == value)
        return;
    fHasCustomData = value;
    ReportChange(TGraphChangeFlag::gcData);
}

void TGraphObject::SetSelected(bool value)
{
    TKeepAlive keep(this);
    // A handler may have freed the object before it is selected; the selection never holds it then.
    value = value && fOptions.Has(TGraphObjectOption::goSelectable) && !Gone();
    if (fSelected == value)
        return;
    fSelected = value;
    // The owner's SelectedObjects list is kept in step with fSelected.
    if (value)
        fOwner->SelectedObjects().Add(this);
    else
        fOwner->SelectedObjects().Remove(this);
    ReportChange(TGraphChangeFlag::gcView);
}

int TGraphObject::ZOrder() const
{
    return fOwner->Objects().IndexOf(const_cast<TGraphObject*>(this));
}

void TGraphObject::SetZOrder(int value)
{
    auto& objects = fOwner->Objects();
    // Any out-of-range position, negative or too large, moves the object to the top; with 5
    // objects a value of -1 or 9 becomes 4.
    if (value < 0 || value >= objects.Count())
        value = objects.Count() - 1;
    objects.Move(ZOrder(), value);
}

void TGraphObject::BringToFront()
{
    SetZOrder(fOwner->Objects().Count() - 1);
}

void TGraphObject::SendToBack()
{
    SetZOrder(0);
}

TRect TGraphObject::SelectedVisualRect() const
{
    TRect r = fVisualRect;
    // The rectangle grows by the marker size less half the pen width; with MarkerSize 4 and pen
    // width 3 it grows by 4 - 1 = 3 on each side, and with pen width 10 the grow is -1, so it
    // stays unchanged.
    const int grow = fOwner->MarkerSize() - fPen.Width() / 2;
    if (grow > 0) {
        r.Left -= grow;
        r.Top -= grow;
        r.Right += grow;
        r.Bottom += grow;
    }
    return r;
}

int TGraphObject::HitRadius() const
{
    // With pen width 12 and MarkerSize 4 the radius is 6; with pen width 2 it is 4.
    return std::max<int>(fPen.Width() / 2, fOwner->MarkerSize());
}

// --- The change path -------------------------------------------------------------------------------

bool TGraphObject::IsChangeDeferred() const
{
    // Any one of the four states defers changes; ReportChange then only adds the flags to
    // PendingChanges.
    return HasState(TGraphObjectState::osCreating) || HasState(TGraphObjectState::osDestroying) ||
           HasState(TGraphObjectState::osReading) || HasState(TGraphObjectState::osUpdating);
}

void TGraphObject::ReportChange(TGraphChangeFlags flags)
{
    TKeepAlive keep(this);
    if (IsChangeDeferred()) {
        PendingChanges += flags;
        return;
    }
    // The steps run in this order: references adjusted, caption laid out, dependents told of
    // placement, then the visual rectangle recomputed.
    if (flags.Has(TGraphChangeFlag::gcDependency))
        AdjustToReferences();
    // With both the text and the shown text empty there is nothing to lay out or clear, so
    // PlaceText is skipped.
    if (flags.Has(TGraphChangeFlag::gcText) && (!fText.empty() || !fTextToShow.empty()))
        PlaceText(true, 0, 0);
    if (flags.Has(TGraphChangeFlag::gcPlacement))
        InformDependents(TReferenceChange::rcChanged);
    // The visual rectangle is recomputed only for a view change whose flags meet fVisualRectFlags.
    // A new rectangle repaints the old area and adds gcPlacement, which then reaches
    // FireObjectChange and ObjectChanged but not the InformDependents step above.
    if (flags.Has(TGraphChangeFlag::gcView) && !(flags * fVisualRectFlags).Empty()) {
        const TRect r = ComputeVisualRect();
        if (r != fVisualRect) {
            flags += TGraphChangeFlag::gcPlacement;
            Invalidate();
            SetVisualRect(r);
        }
    }
    if (flags.Has(TGraphChangeFlag::gcData) || flags.Has(TGraphChangeFlag::gcPlacement))
        fOwner->FireObjectChange(this);
    fOwner->ObjectChanged(this, flags);
}

void TGraphObject::BeginUpdate()
{
    // Only the outermost BeginUpdate sets osUpdating and clears PendingChanges; nested calls just
    // count.
    if (UpdateCount == 0) {
        IncludeState(TGraphObjectState::osUpdating);
        PendingChanges = {};
    }
    ++UpdateCount;
}

void TGraphObject::EndUpdate()
{
    TKeepAlive keep(this);
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (UpdateCount <= 0)
        return;
    if (--UpdateCount == 0) {
        // osUpdating is cleared and PendingChanges emptied before the flush, so the ReportChange
        // below is not deferred again and any change it causes starts a fresh set.
        ExcludeState(TGraphObjectState::osUpdating);
        if (!PendingChanges.Empty()) {
            const TGraphChangeFlags flags = PendingChanges;
            PendingChanges = {};
            ReportChange(flags);
        }
    }
}

void TGraphObject::SetVisualRect(const TRect& rect)
{
    const TRect before = fVisualRect;
    fVisualRect = rect;
    // The owner gets the old rectangle along with the object.
    if (fInObjects > 0)
        fOwner->VisualRectChanged(this, before);
}

void TGraphObject::Invalidate()
{
    // The selected rectangle is used, so the markers' area is repainted too.
    fOwner->InvalidateRect(SelectedVisualRect());
}

void TGraphObject::Prepare()
{
    // A loading object leaves its references to FinishLoading, which resolves them once loading
    // ends.
    if (!HasState(TGraphObjectState::osLoading))
        ResolveReferences();
    PlaceText(true, 0, 0);
    SetVisualRect(ComputeVisualRect());
    InformDependents(TReferenceChange::rcChanged);
}

void TGraphObject::FinishLoading()
{
    ExcludeState(TGraphObjectState::osLoading);
    ResolveReferences();
}

void TGraphObject::RemapID(uint32_t oldID, uint32_t newID)
{
    // Only an object whose ID matches asks the owner to change it.
    if (fID == oldID)
        fOwner->ChangeObjectID(this, newID);
}

void TGraphObject::RemapObject(TGraphObject* oldObject, TGraphObject* newObject)
{
    // Replace touches one occurrence; a list may hold the object more than once.
    while (fDependentList.Replace(oldObject, newObject) >= 0) {
    }
    // Each loop ends when Replace answers a negative index.
    while (fLinkInputList.Replace(oldObject, newObject) >= 0) {
    }
    while (fLinkOutputList.Replace(oldObject, newObject) >= 0) {
    }
}

void TGraphObject::InformDependents(TReferenceChange flag)
{
    TKeepAlive keep(this);
    TGraphObjectList& list = fDependentList;
    // Each ReferenceChanged call is bracketed by list.Push and list.Pop, the Pop run by TFinally
    // even if the call throws, before Next continues the walk.
    for (TGraphObject* o = list.First(); o; o = list.Next()) {
        list.Push();
        TFinally pop([&] { list.Pop(); });
        o->ReferenceChanged(this, flag);
    }
}

void TGraphObject::ReferenceChanged(TGraphObject*, TReferenceChange) {}

void TGraphObject::PlaceText(bool, int, int) {}

void TGraphObject::BoundsShifted(int dX, int dY, int dW, int dH)
{
    TKeepAlive keep(this);
    // A pure move keeps the caption's layout and passes the offset to PlaceText; a resize asks
    // PlaceText to lay out again.
    const bool pureMove = dW == 0 && dH == 0;
    if (!fText.empty())
        PlaceText(!pureMove, dX, dY);
    const TGraphChangeFlags saved = fVisualRectFlags;
    TFinally restore([&] { fVisualRectFlags = saved; });
    // On a pure move the visual rectangle is shifted instead of recomputed: by (5, -3), (10, 10,
    // 50, 40) becomes (15, 7, 55, 37). With gcData and gcPlacement taken out of fVisualRectFlags,
    // only a gcView member can still make ReportChange call ComputeVisualRect; TFinally restores
    // the flags afterwards.
    if (pureMove) {
        Invalidate();
        SetVisualRect(TRect(fVisualRect.Left + dX, fVisualRect.Top + dY, fVisualRect.Right + dX,
                            fVisualRect.Bottom + dY));
        fVisualRectFlags -= TGraphChangeFlags{TGraphChangeFlag::gcData, TGraphChangeFlag::gcPlacement};
    }
    ReportChange({TGraphChangeFlag::gcView, TGraphChangeFlag::gcData, TGraphChangeFlag::gcPlacement});
}

void TGraphObject::StyleChanged(TGraphicsObject* sender)
{
    // A font set on the object itself stops it following the owner's font.
    if (sender == &fFont) {
        fParentFont = false;
        ReportChange({TGraphChangeFlag::gcView, TGraphChangeFlag::gcData, TGraphChangeFlag::gcText});
    } else if (sender == &fPen) {
        // A pen change also reports text and placement: the pen width enters SelectedVisualRect
        // and HitRadius, and a node's caption area is shrunk by its pen allowance.
        ReportChange({TGraphChangeFlag::gcView, TGraphChangeFlag::gcData, TGraphChangeFlag::gcText,
                      TGraphChangeFlag::gcPlacement});
    } else if (sender == &fBrush) {
        // A brush only changes how the object looks.
        ReportChange({TGraphChangeFlag::gcView, TGraphChangeFlag::gcData});
    }
}

void TGraphObject::ListChanged(TGraphObjectList* sender, TGraphObject* graphObject,
                               TGraphObjectListAction action)
{
    if (sender == &fDependentList)
        DependentListChanged(graphObject, action);
    else if (sender == &fLinkInputList)
        IncomingListChanged(graphObject, action);
    else if (sender == &fLinkOutputList)
        OutgoingListChanged(graphObject, action);
}

void TGraphObject::DependentListChanged(TGraphObject*, TGraphObjectListAction) {}

void TGraphObject::IncomingListChanged(TGraphObject* graphObject, TGraphObjectListAction action)
{
    // An object added to or removed from the incoming links list is added to or removed from the
    // dependents too.
    if (action == TGraphObjectListAction::glAdded)
        fDependentList.Add(graphObject);
    else if (action == TGraphObjectListAction::glRemoved)
        fDependentList.Remove(graphObject);
}

void TGraphObject::OutgoingListChanged(TGraphObject* graphObject, TGraphObjectListAction action)
{
    // Outgoing links are kept among the dependents in the same way as incoming ones.
    IncomingListChanged(graphObject, action);
}

// --- Hit testing -----------------------------------------------------------------------------------

THitCode TGraphObject::HitTest(TPoint pt)
{
    if (!Showing())
        return hitNone;
    // A selected object is tested against its larger rectangle, so its markers can be hit outside
    // the outline.
    const TRect r = fSelected ? SelectedVisualRect() : fVisualRect;
    if (!r.Contains(pt))
        return hitNone;
    const THitCode ht = ShapeHitTest(pt);
    // A hit on an object that is not selectable answers hitUnselectable instead of the shape's
    // code.
    if (ht != hitNone && !fOptions.Has(TGraphObjectOption::goSelectable))
        return hitUnselectable;
    return ht;
}

THitCode TGraphObject::ShapeHitTest(TPoint)
{
    return hitNone;
}

bool TGraphObject::ContainsRect(const TRect& rect)
{
    if (!Showing())
        return false;
    return RectsTouch(rect, fSelected ? SelectedVisualRect() : fVisualRect);
}

// --- Drawing ---------------------------------------------------------------------------------------

bool TGraphObject::IsDrawnOn(TCanvas& canvas) const
{
    if (!Showing())
        return false;
    // Recording a metafile draws every showing object, whatever the clip.
    if (canvas.IsRecordingMetafile())
        return true;
    return canvas.RectVisible(SelectedVisualRect());
}

void TGraphObject::Render(TCanvas& canvas)
{
    TKeepAlive keep(this);
    if (!IsDrawnOn(canvas))
        return;
    // The object's styles are set on the canvas before the before-draw event, so changes made by
    // that handler apply to DrawBody and DrawCaption.
    canvas.Brush().Assign(fBrush);
    canvas.Pen().Assign(fPen);
    canvas.Font().Assign(fFont);
    fOwner->FireObjectBeforeDraw(this, canvas);
    DrawBody(canvas);
    if (fOptions.Has(TGraphObjectOption::goShowCaption))
        DrawCaption(canvas);
    fOwner->FireObjectAfterDraw(this, canvas);
}

void TGraphObject::RenderEditState(TCanvas& canvas)
{
    if (!IsDrawnOn(canvas))
        return;
    // While dragging, the outline is drawn with an inverting pen and no fill. Width 1 becomes 3,
    // width 5 becomes (5 - 1) / 2 = 2.
    if (Dragging()) {
        canvas.Brush().SetStyle(TBrushStyle::bsClear);
        canvas.Pen().SetMode(TPenMode::pmNot);
        canvas.Pen().SetStyle(TPenStyle::psSolid);
        const int w = fPen.Width();
        canvas.Pen().SetWidth(w < 2 ? w + 2 : (w - 1) / 2);
        DrawOutline(canvas);
    } else if (fSelected) {
        canvas.Pen().SetWidth(1);
        canvas.Pen().SetMode(TPenMode::pmCopy);
        canvas.Pen().SetStyle(TPenStyle::psInsideFrame);
        canvas.Pen().SetColor(fOwner->MarkerColor());
        canvas.Brush().SetStyle(TBrushStyle::bsSolid);
        canvas.Brush().SetColor(fOwner->Color());
        DrawMarkers(canvas);
    }
}

void TGraphObject::DrawMarker(TCanvas& canvas, TPoint pt, bool enabled)
{
    const int s = fOwner->MarkerSize();
    // With MarkerSize 4 the marker spans 4 on each side of the point; a disabled marker adds an
    // inner square inset by 2.
    canvas.Rectangle(TRect(pt.X - s, pt.Y - s, pt.X + s, pt.Y + s));
    if (!enabled)
        canvas.Rectangle(TRect(pt.X - s + 2, pt.Y - s + 2, pt.X + s - 2, pt.Y + s - 2));
}

// --- Mouse and keys --------------------------------------------------------------------------------

TCursor TGraphObject::CursorFor(THitCode) const
{
    return fOwner->Cursor();
}

TObjectSides TGraphObject::MovableSides(THitCode) const
{
    return {};
}

bool TGraphObject::MovePart(THitCode, int, int)
{
    return false;
}

void TGraphObject::SnapPartOffset(THitCode, int&, int&) {}

void TGraphObject::HandleMouseDown(TMouseButton button, TShiftState shift, TPoint pt)
{
    TKeepAlive keep(this);
    // A drag still running is ended and accepted before the new press is handled.
    if (Dragging())
        EndDrag(true);
    // Shift-click on a selected object deselects it; a plain click on an unselected, selectable
    // object first clears the rest of the selection.
    if (fSelected && shift.Has(TShiftStateItem::ssShift)) {
        SetSelected(false);
    } else if (!fSelected && fOptions.Has(TGraphObjectOption::goSelectable)) {
        if (!shift.Has(TShiftStateItem::ssShift))
            fOwner->ClearSelection();
        SetSelected(true);
    }
    const THitCode ht = HitTest(pt);
    // A drag starts only on a left single click of a selected object that is not locked.
    if (button == TMouseButton::mbLeft && !shift.Has(TShiftStateItem::ssDouble) && fSelected && !IsLocked())
        BeginDrag(pt, ht);
    fOwner->SetPointerOverride(CursorFor(ht));
}

void TGraphObject::HandleMouseMove(TShiftState shift, TPoint pt)
{
    TKeepAlive keep(this);
    if (Dragging()) {
        // Ctrl inverts the grid setting: snapping happens when exactly one of Ctrl and SnapToGrid
        // holds.
        const bool snap = shift.Has(TShiftStateItem::ssCtrl) != fOwner->SnapToGrid();
        DragTo(pt, snap);
    } else {
        fOwner->SetPointerOverride(CursorFor(HitTest(pt)));
    }
}

void TGraphObject::HandleMouseUp(TMouseButton, TShiftState, TPoint pt)
{
    TKeepAlive keep(this);
    if (Dragging()) {
        EndDrag(true);
        fOwner->SetPointerOverride(CursorFor(HitTest(pt)));
    }
}

bool TGraphObject::HandleKeyDown(uint16_t& key, TShiftState shift)
{
    TKeepAlive keep(this);
    // Escape cancels a running drag and is handled; with no drag it is left to others.
    if (key == VK_ESCAPE) {
        if (Dragging()) {
            EndDrag(false);
            return true;
        }
        return false;
    }
    int dX = 0, dY = 0;
    switch (key) {
    case VK_LEFT:
        dX = -1;
        break;
    case VK_UP:
        dY = -1;
        break;
    case VK_RIGHT:
        dX = 1;
        break;
    case VK_DOWN:
        dY = 1;
        break;
    default:
        return false;
    }
    // Any modifier other than Shift and Ctrl leaves the arrow key unhandled.
    if (!(shift - TShiftState{TShiftStateItem::ssShift, TShiftStateItem::ssCtrl}).Empty())
        return false;
    // The step is one unit, or the grid size when Ctrl inverts the grid setting: with GridSize 8
    // and snapping on, Right gives dX = 8.
    if (shift.Has(TShiftStateItem::ssCtrl) != fOwner->SnapToGrid()) {
        dX *= fOwner->GridSize();
        dY *= fOwner->GridSize();
    }
    THitCode part;
    TObjectSides sides;
    // Shift resizes through the bottom-right corner; otherwise the whole body moves.
    if (shift.Has(TShiftStateItem::ssShift)) {
        part = hitBottomRight;
        sides = {TObjectSide::osRight, TObjectSide::osBottom};
    } else {
        part = hitBody;
        sides = AllObjectSides;
    }
    // The graph's constraints may shrink the offset to zero; the key still counts as handled then.
    fOwner->GraphConstraints().ConfineOffset(dX, dY, sides);
    if (dX != 0 || dY != 0)
        MovePart(part, dX, dY);
    return true;
}

// --- Dragging --------------------------------------------------------------------------------------

bool TGraphObject::BeginDrag(TPoint pt, THitCode ht)
{
    TKeepAlive keep(this);
    // A suspended object and any object while another is the drag source cannot start a drag;
    // hitAsk is turned into the code under pt.
    if (HasState(TGraphObjectState::osDragDisabled))
        return false;
    if (fOwner->DragSource() && fOwner->DragSource() != this)
        return false;
    if (ht == hitAsk)
        ht = HitTest(pt);
    // The owner may refuse the drag; only its consent sets osDragging.
    if (!fOwner->StartDragging(this, pt, ht))
        return false;
    IncludeState(TGraphObjectState::osDragging);
    ReportChange(TGraphChangeFlag::gcView);
    return true;
}

bool TGraphObject::DragTo(TPoint pt, bool snapToGrid)
{
    const TPoint from = fOwner->DragTargetPt();
    // The point becomes an offset from the owner's drag target point: target (100, 50) and pt
    // (107, 46) give (7, -4).
    return DragBy(pt.X - from.X, pt.Y - from.Y, snapToGrid);
}

bool TGraphObject::DragBy(int dX, int dY, bool snapToGrid)
{
    TKeepAlive keep(this);
    if (fOwner->DragSource() != this)
        return false;
    // A zero offset succeeds without moving anything.
    if (dX == 0 && dY == 0)
        return true;
    // Snapping adjusts the offset for the part the owner recorded at the drag's start, and the
    // owner then moves the whole selection.
    if (snapToGrid)
        SnapPartOffset(fOwner->DragHitTest(), dX, dY);
    fOwner->DragSelectionBy(dX, dY);
    return true;
}

bool TGraphObject::EndDrag(bool accept)
{
    TKeepAlive keep(this);
    if (fOwner->DragSource() != this)
        return false;
    // The dragging state is cleared and a repaint reported before the owner stops the drag.
    ExcludeState(TGraphObjectState::osDragging);
    ReportChange(TGraphChangeFlag::gcView);
    fOwner->StopDragging(accept);
    return true;
}

bool TGraphObject::JoinDrag(THitCode)
{
    // A drag-suspended object (the one being pressed) joins only when it is locked; any other joins.
    if (HasState(TGraphObjectState::osDragDisabled) && !IsLocked())
        return false;
    IncludeState(TGraphObjectState::osDragging);
    ReportChange(TGraphChangeFlag::gcView);
    return true;
}

bool TGraphObject::LeaveDrag()
{
    // Only an object that is dragging leaves the drag and reports a repaint.
    if (!Dragging())
        return false;
    ExcludeState(TGraphObjectState::osDragging);
    ReportChange(TGraphChangeFlag::gcView);
    return true;
}

void TGraphObject::SuspendDrag()
{
    // Calls nest: the first SuspendDrag sets osDragDisabled and the matching last ResumeDrag
    // clears it; a ResumeDrag without a pending suspend is ignored.
    if (DragDisableCount++ == 0)
        IncludeState(TGraphObjectState::osDragDisabled);
}

void TGraphObject::ResumeDrag()
{
    if (DragDisableCount > 0 && --DragDisableCount == 0)
        ExcludeState(TGraphObjectState::osDragDisabled);
}
