// SPDX-License-Identifier: Apache-2.0
// The container side of the graph control: objects, selection, identifiers, update batching, the
// modified flag and the graph's side of drags.
#include "diagram/graphcontrol.h"

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "diagram/finally.h"
#include "diagram/geometry.h"
#include "diagram/graphlink.h"
#include "diagram/graphnode.h"
#include "platform/canvas.h"

namespace {

constexpr TGraphChangeFlags kInsertFlags{TGraphChangeFlag::gcView, TGraphChangeFlag::gcData,
                                         TGraphChangeFlag::gcPlacement};

bool IsInstanceOf(const TGraphObject* o, const TGraphObjectClass* cls)
{
    return !cls || o->InheritsFrom(cls);
}

} // namespace

// --- Creation and destruction ----------------------------------------------------------------------

TGraphControl::TGraphControl()
    : fGraphConstraints(std::make_unique<TGraphConstraints>(this)),
      fHorzScrollBar(std::make_unique<TGraphScrollBar>(this, TScrollBarKind::sbHorizontal)),
      fVertScrollBar(std::make_unique<TGraphScrollBar>(this, TScrollBarKind::sbVertical))
{
    fObjects.SetOnChange([this](TGraphObjectList* s, TGraphObject* o, TGraphObjectListAction a) {
        ObjectsListChanged(s, o, a);
    });
    fSelectedObjects.SetOnChange([this](TGraphObjectList* s, TGraphObject* o, TGraphObjectListAction a) {
        SelectionListChanged(s, o, a);
    });
    fDraggingObjects.SetOnChange([this](TGraphObjectList* s, TGraphObject* o, TGraphObjectListAction a) {
        DraggingListChanged(s, o, a);
    });
    fFont.OnChange = [this](TGraphicsObject* s) { FontChanged(s); };
    if (NodeClassCount() > 0)
        fDefaultNodeClass = NodeClasses(0);
    if (LinkClassCount() > 0)
        fDefaultLinkClass = LinkClasses(0);
}

TGraphControl::~TGraphControl()
{
    // From here on no query event, no modified bookkeeping and no range recomputation happens.
    fDestroying = true;
    ++SuspendQueryEvents;
    ++UpdateCount;
    fObjects.Clear();
    fSelectedObjects.SetOnChange(nullptr);
    fDraggingObjects.SetOnChange(nullptr);
    fSelectedObjects.Clear();
    fDraggingObjects.Clear();
    fObjects.SetOnChange(nullptr);
    fFont.OnChange = nullptr;
}

// --- List handlers ---------------------------------------------------------------------------------

void TGraphControl::ObjectsListChanged(TGraphObjectList*, TGraphObject* graphObject,
                                       TGraphObjectListAction action)
{
    // The events below may free the object (an object taken off the list by Clear, say, is not yet
    // being freed); it stays in memory until the graph is done with it.
    TGraphObject::TKeepAlive keep(graphObject);
    switch (action) {
    case TGraphObjectListAction::glAdded:
        if (graphObject->Owner() != this) {
            fObjects.Remove(graphObject);
            return;
        }
        ++graphObject->fInObjects;
        // A read numbers its newcomers first and indexes them when it ends.
        if (fReading == 0 || graphObject->fIDIndexed) {
            IndexID(graphObject->ID(), graphObject);
            graphObject->fIDIndexed = true;
        }
        if (fObjects.Count() > 0 && fObjects.Items(fObjects.Count() - 1) == graphObject)
            graphObject->fZStamp = ++fNextZStamp;
        else
            RenumberZStamps();
        if (fReading == 0)
            fSpatialIndex.Update(graphObject, IndexRectOf(graphObject));
        SyncGraphBounds(graphObject);
        if (fChangeObserver)
            fChangeObserver->ObjectAdded(graphObject);
        FireObjectInsert(graphObject);
        ObjectChanged(graphObject, kInsertFlags);
        break;
    case TGraphObjectListAction::glRemoved:
        if (graphObject->Owner() != this)
            return;
        --graphObject->fInObjects;
        if (graphObject->fIDIndexed)
            UnindexID(graphObject->ID(), graphObject);
        if (graphObject->fInObjects <= 0) {
            graphObject->fIDIndexed = false;
            fSpatialIndex.Remove(graphObject);
        }
        SyncGraphBounds(graphObject);
        if (fChangeObserver && !fDestroying && graphObject->fInObjects <= 0)
            fChangeObserver->ObjectRemoved(graphObject);
        // An object that already left the drag (StopDragging is under way) may still stand in the
        // dragging list; it must not stay there once freed.
        if (graphObject == fDragSource)
            graphObject->EndDrag(false);
        else
            fDraggingObjects.Remove(graphObject);
        if (graphObject == fObjectAtCursor)
            ChangeObjectAtCursor(nullptr);
        graphObject->SetSelected(false);
        FireObjectRemove(graphObject);
        ObjectChanged(graphObject, kInsertFlags);
        if (!graphObject->Gone())
            graphObject->Free();
        break;
    case TGraphObjectListAction::glReordered:
        RenumberZStamps();
        if (fChangeObserver)
            fChangeObserver->ObjectReordered(graphObject);
        ObjectChanged(graphObject, {TGraphChangeFlag::gcView, TGraphChangeFlag::gcData});
        break;
    }
}

// --- Finding objects by place ----------------------------------------------------------------------

TRect TGraphControl::IndexRectOf(const TGraphObject* graphObject) const
{
    // The selected visual rectangle never reaches further than the marker size; file the object
    // under that, selected or not, so selecting needs no refiling.
    const TRect& v = graphObject->VisualRect();
    const int m = fMarkerSize;
    return {v.Left - m, v.Top - m, v.Right + m, v.Bottom + m};
}

void TGraphControl::VisualRectChanged(TGraphObject* graphObject, const TRect& before)
{
    if (fReading == 0 || graphObject->fSpatialEntry.Filed)
        fSpatialIndex.Update(graphObject, IndexRectOf(graphObject));
    if (graphObject->fInBounds)
        fGraphBounds.Move(before, graphObject->fVisualRect);
    // Not every move reports a placement change (a state read back by undo moves an object as it
    // loads): the bounds kept of the lists it stands in are stale either way.
    if (graphObject->Selected())
        MarkBoundsStale(bcSelection);
    if (graphObject->Dragging())
        MarkBoundsStale(bcDragging);
}

void TGraphControl::RenumberZStamps()
{
    fNextZStamp = 0;
    for (int i = 0; i < fObjects.Count(); ++i)
        fObjects.Items(i)->fZStamp = ++fNextZStamp;
}

void TGraphControl::RebuildSpatialIndex()
{
    fSpatialIndex.Clear();
    for (int i = 0; i < fObjects.Count(); ++i)
        fSpatialIndex.Update(fObjects.Items(i), IndexRectOf(fObjects.Items(i)));
}

void TGraphControl::IndexNewcomers()
{
    // Once per place, so an object standing twice counts twice.
    std::vector<TGraphObject*> places;
    for (int i = 0; i < fObjects.Count(); ++i)
        if (TGraphObject* o = fObjects.Items(i); !o->fIDIndexed)
            places.push_back(o);
    for (TGraphObject* o : places)
        IndexID(o->fID, o);
    for (TGraphObject* o : places)
        o->fIDIndexed = true;
}

void TGraphControl::FileUnfiledObjects()
{
    for (int i = 0; i < fObjects.Count(); ++i) {
        TGraphObject* o = fObjects.Items(i);
        if (!o->fSpatialEntry.Filed)
            fSpatialIndex.Update(o, IndexRectOf(o));
    }
}

namespace {
std::string RectText(const TRect& r)
{
    return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom) + ")";
}
} // namespace

std::string TGraphControl::CheckIndexes() const
{
    if (fReading > 0)
        return {}; // a read files and numbers its newcomers when it ends
    std::unordered_map<const TGraphObject*, int> places;
    std::vector<const TGraphObject*> objects;
    for (int i = 0; i < fObjects.Count(); ++i)
        if (places[fObjects.Items(i)]++ == 0)
            objects.push_back(fObjects.Items(i));
    std::unordered_map<uint32_t, int> idPlaces;
    for (const TGraphObject* o : objects) {
        const std::string name = "object " + std::to_string(o->ID());
        if (o->fInObjects != places[o])
            return name + " counts " + std::to_string(o->fInObjects) + " places, stands at " +
                   std::to_string(places[o]);
        const TRect fresh = const_cast<TGraphObject*>(o)->ComputeVisualRect();
        if (fresh != o->fVisualRect)
            return name + " keeps the visual rectangle " + RectText(o->fVisualRect) + ", it is " +
                   RectText(fresh);
        const TRect indexRect = IndexRectOf(o);
        const bool hasArea = indexRect.Right >= indexRect.Left && indexRect.Bottom >= indexRect.Top;
        if (o->fSpatialEntry.Filed != hasArea || (hasArea && o->fSpatialEntry.Rect != indexRect))
            return name + " is filed under " +
                   (o->fSpatialEntry.Filed ? RectText(o->fSpatialEntry.Rect) : std::string("nothing")) +
                   ", belongs under " + RectText(indexRect);
        if (o->fInBounds != o->Showing())
            return name +
                   (o->fInBounds ? " counts in the bounds though hidden" : " is missing from the bounds");
        if (!o->fIDIndexed)
            return name + " is missing from the identifier index";
        idPlaces[o->ID()] += places[o];
    }
    if (std::string spatial = fSpatialIndex.Check(objects); !spatial.empty())
        return "spatial index: " + spatial;
    if (fGraphBounds.Valid()) {
        TRect fresh;
        BoundsOfObjects(fObjects, fresh);
        if (fresh != fGraphBounds.Bounds())
            return "the graph's bounds are kept as " + RectText(fGraphBounds.Bounds()) + ", they are " +
                   RectText(fresh);
    }
    for (const TBoundsCache which : {bcSelection, bcDragging}) {
        if (fBoundsStale[which])
            continue;
        TRect fresh;
        BoundsOfObjects(which == bcSelection ? fSelectedObjects : fDraggingObjects, fresh);
        if (fresh != SaveBounds[which])
            return std::string(which == bcSelection ? "selection" : "dragging") + " bounds are kept as " +
                   RectText(SaveBounds[which]) + ", they are " + RectText(fresh);
    }
    if (idPlaces.size() != fIDsInUse.size())
        return "the identifier index holds " + std::to_string(fIDsInUse.size()) + " identifiers, " +
               std::to_string(idPlaces.size()) + " are in use";
    for (const auto& [id, count] : idPlaces) {
        auto it = fIDsInUse.find(id);
        if (it == fIDsInUse.end() || it->second.Count != count)
            return "identifier " + std::to_string(id) + " is indexed for " +
                   std::to_string(it == fIDsInUse.end() ? 0 : it->second.Count) + " places, stands at " +
                   std::to_string(count);
        if (count == 1 && (it->second.Object->ID() != id || !places.contains(it->second.Object)))
            return "identifier " + std::to_string(id) + " names the wrong object";
    }
    return {};
}

void TGraphControl::FindObjectsIn(const TRect& rect, std::vector<TGraphObject*>& out) const
{
    out.clear();
    if (fSpatialIndex.Query(rect, out, std::max<int64_t>(64, fObjects.Count() / 8))) {
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    } else {
        out.clear();
        for (int i = 0; i < fObjects.Count(); ++i)
            out.push_back(fObjects.Items(i));
    }
    std::erase_if(out, [&](const TGraphObject* o) {
        const TRect& v = o->VisualRect();
        return v.Right < rect.Left || v.Left > rect.Right || v.Bottom < rect.Top || v.Top > rect.Bottom;
    });
}

TGraphObject* TGraphControl::FindObjectAt(int x, int y, TGraphObject* lookAfter)
{
    const TPoint pt{x, y};
    fCandidates.clear();
    fSpatialIndex.Query(pt, fCandidates);
    const uint64_t below = lookAfter && lookAfter->fInObjects > 0 ? lookAfter->fZStamp : UINT64_MAX;
    std::erase_if(fCandidates, [&](TGraphObject* o) { return o->fZStamp >= below || o == fDragSource; });
    // Walk from the top down, as a walk over the whole list would meet them.
    std::sort(fCandidates.begin(), fCandidates.end(),
              [](const TGraphObject* a, const TGraphObject* b) { return a->fZStamp > b->fZStamp; });
    const std::vector<TGraphObject*> candidates = fCandidates; // hit tests may call out
    TGraphObject* candidate = nullptr;
    const bool anySelected = fSelectedObjects.Count() > 0;
    for (TGraphObject* o : candidates) {
        const THitCode ht = o->HitTest(pt);
        if (ht == hitNone)
            continue;
        if (!candidate) {
            candidate = o;
            if (!anySelected)
                break;
        }
        if (!o->Selected())
            continue;
        if (o == candidate)
            break;
        // A selected object below the candidate wins when it is a link or was hit on a marker or
        // point; a selected node hit only on its body or caption is passed over.
        if (o->IsLink() || (ht & (hitBody | hitCaption)) == 0) {
            candidate = o;
            break;
        }
    }
    return candidate;
}

void TGraphControl::SelectionListChanged(TGraphObjectList*, TGraphObject* graphObject,
                                         TGraphObjectListAction action)
{
    switch (action) {
    case TGraphObjectListAction::glAdded:
        if (graphObject->Owner() == this && graphObject->Selected()) {
            MarkBoundsStale(bcSelection);
            FireObjectSelect(graphObject);
        } else {
            fSelectedObjects.Remove(graphObject);
        }
        break;
    case TGraphObjectListAction::glRemoved:
        if (graphObject->Owner() == this) {
            graphObject->SetSelected(false);
            MarkBoundsStale(bcSelection);
            FireObjectSelect(graphObject);
        }
        break;
    case TGraphObjectListAction::glReordered:
        break;
    }
}

void TGraphControl::DraggingListChanged(TGraphObjectList*, TGraphObject* graphObject,
                                        TGraphObjectListAction action)
{
    if (action == TGraphObjectListAction::glAdded && graphObject->Owner() != this) {
        fDraggingObjects.Remove(graphObject);
        return;
    }
    MarkBoundsStale(bcDragging);
}

// --- Identifiers -----------------------------------------------------------------------------------

void TGraphControl::IndexID(uint32_t id, TGraphObject* graphObject)
{
    TIDCarrier& carrier = fIDsInUse[id];
    if (carrier.Count == 0) {
        carrier.Object = graphObject;
    } else {
        auto& places = fSharedIDs[id];
        if (carrier.Count == 1) {
            places.reserve(2);
            places.assign(1, carrier.Object);
        }
        places.push_back(graphObject);
    }
    ++carrier.Count;
}

void TGraphControl::UnindexID(uint32_t id, TGraphObject* graphObject)
{
    auto it = fIDsInUse.find(id);
    if (it == fIDsInUse.end())
        return;
    TIDCarrier& carrier = it->second;
    if (--carrier.Count <= 0) {
        fIDsInUse.erase(it);
        return;
    }
    auto shared = fSharedIDs.find(id);
    if (shared == fSharedIDs.end())
        return;
    // One place of the object goes; the newest first, as the newcomers of a read stand last.
    auto& places = shared->second;
    if (auto place = std::find(places.rbegin(), places.rend(), graphObject); place != places.rend())
        places.erase(std::next(place).base());
    // Back to one carrier: it is the one left among the sharers.
    if (carrier.Count == 1 && !places.empty()) {
        carrier.Object = places.front();
        fSharedIDs.erase(shared);
    }
}

bool TGraphControl::IDInUseByOther(uint32_t id, const TGraphObject* other) const
{
    auto it = fIDsInUse.find(id);
    if (it == fIDsInUse.end())
        return false;
    // `other` itself may be one of the holders when it already stands in Objects.
    int holders = it->second.Count;
    if (other && other->fID == id && other->fInObjects > 0)
        --holders;
    return holders > 0;
}

uint32_t TGraphControl::AllocateID(TGraphObject* graphObject)
{
    // The first free number from the object's own identifier (or Count + 1) upwards: the same answer
    // as walking the objects and restarting after each clash, found through the index.
    uint32_t candidate =
        graphObject->ID() != 0 ? graphObject->ID() : static_cast<uint32_t>(fObjects.Count()) + 1;
    while (IDInUseByOther(candidate, graphObject))
        ++candidate;
    return candidate;
}

void TGraphControl::ChangeObjectID(TGraphObject* graphObject, uint32_t newID)
{
    if (graphObject->fID == newID)
        return;
    if (graphObject->fIDIndexed) {
        for (int i = 0; i < graphObject->fInObjects; ++i) {
            UnindexID(graphObject->fID, graphObject);
            IndexID(newID, graphObject);
        }
    }
    graphObject->fID = newID;
}

TGraphObject* TGraphControl::FindObjectByID(uint32_t id) const
{
    auto it = fIDsInUse.find(id);
    if (it == fIDsInUse.end())
        return nullptr;
    if (it->second.Count == 1)
        return it->second.Object;
    // A shared identifier names the last of its carriers, as the references read with them do (see
    // RenumberNewObjects). Only a read that failed leaves identifiers shared, so the walk is rare and
    // short: the newcomers stand at the end.
    for (int i = fObjects.Count() - 1; i >= 0; --i) {
        TGraphObject* o = fObjects.Items(i);
        if (o->ID() == id)
            return o;
    }
    return nullptr;
}

// --- Inserting, finding, walking -------------------------------------------------------------------

TGraphNode* TGraphControl::InsertNode(const TRect& bounds, TGraphNodeClass nodeClass)
{
    if (!nodeClass)
        nodeClass = fDefaultNodeClass;
    if (!nodeClass || !nodeClass->Construct || nodeClass->IsLink())
        return nullptr;
    try {
        return TGraphNode::CreateNew(nodeClass, this, bounds);
    } catch (...) {
        return nullptr;
    }
}

namespace {
TGraphLink* NewLink(TGraphControl* graph, TGraphLinkClass linkClass, TGraphObject* source,
                    const TPoints& points, TGraphObject* target)
{
    if (!linkClass)
        linkClass = graph->DefaultLinkClass();
    if (!linkClass || !linkClass->Construct || !linkClass->IsLink())
        return nullptr;
    try {
        return TGraphLink::CreateNew(linkClass, graph, source, points, target);
    } catch (...) {
        return nullptr;
    }
}
} // namespace

TGraphLink* TGraphControl::InsertLink(TGraphObject* source, TGraphObject* target, TGraphLinkClass linkClass)
{
    return NewLink(this, linkClass, source, {}, target);
}

TGraphLink* TGraphControl::InsertLink(TGraphObject* source, const TPoints& points, TGraphLinkClass linkClass)
{
    return NewLink(this, linkClass, source, points, nullptr);
}

TGraphLink* TGraphControl::InsertLink(const TPoints& points, TGraphObject* target, TGraphLinkClass linkClass)
{
    return NewLink(this, linkClass, nullptr, points, target);
}

TGraphLink* TGraphControl::InsertLink(const TPoints& points, TGraphLinkClass linkClass)
{
    return NewLink(this, linkClass, nullptr, points, nullptr);
}

int TGraphControl::ObjectsCount(const TGraphObjectClass* cls) const
{
    if (!cls)
        return fObjects.Count();
    int n = 0;
    for (int i = 0; i < fObjects.Count(); ++i)
        if (fObjects.Items(i)->InheritsFrom(cls))
            ++n;
    return n;
}

int TGraphControl::SelectedObjectsCount(const TGraphObjectClass* cls) const
{
    if (!cls)
        return fSelectedObjects.Count();
    int n = 0;
    for (int i = 0; i < fSelectedObjects.Count(); ++i)
        if (fSelectedObjects.Items(i)->InheritsFrom(cls))
            ++n;
    return n;
}

int TGraphControl::ForEachObject(const TGraphForEachMethod& callback, intptr_t userData, bool selection)
{
    TGraphObjectList& list = selection ? fSelectedObjects : fObjects;
    if (!callback || list.Count() == 0)
        return 0;
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    for (TGraphObject* o = list.First(); o; o = list.Next()) {
        list.Push();
        bool goOn;
        {
            TFinally pop([&] { list.Pop(); });
            goOn = callback(o, userData);
        }
        if (!goOn)
            break;
    }
    return 0;
}

TGraphObject* TGraphControl::FindNextObject(int startIndex, bool inclusive, bool backward, bool wrap,
                                            const TGraphObjectClass* cls) const
{
    const int count = fObjects.Count();
    auto match = [&](int i) -> TGraphObject* {
        TGraphObject* o = fObjects.Items(i);
        return IsInstanceOf(o, cls) ? o : nullptr;
    };
    if (!backward) {
        for (int i = inclusive ? startIndex : startIndex + 1; i < count; ++i)
            if (i >= 0)
                if (auto* o = match(i))
                    return o;
        if (wrap)
            for (int i = 0; i < std::min(startIndex, count); ++i)
                if (auto* o = match(i))
                    return o;
    } else {
        for (int i = inclusive ? startIndex : startIndex - 1; i >= 0; --i)
            if (i < count)
                if (auto* o = match(i))
                    return o;
        if (wrap)
            for (int i = count - 1; i > std::max(startIndex, -1); --i)
                if (auto* o = match(i))
                    return o;
    }
    return nullptr;
}

bool TGraphControl::SelectNextObject(bool backward, const TGraphObjectClass* cls)
{
    if (fObjects.Count() == 0)
        return false;
    TGraphObject* start = nullptr;
    for (int i = 0; i < fSelectedObjects.Count(); ++i) {
        if (IsInstanceOf(fSelectedObjects.Items(i), cls)) {
            start = fSelectedObjects.Items(i);
            break;
        }
    }
    int index = start ? start->ZOrder() : -1;
    TGraphObject* found = nullptr;
    // Stop after one full cycle: objects of the class may exist without any being selectable.
    TGraphObject* first = nullptr;
    for (;;) {
        TGraphObject* candidate = FindNextObject(index, false, backward, true, cls);
        if (!candidate || candidate == first)
            break;
        if (!first)
            first = candidate;
        if (candidate->Options().Has(TGraphObjectOption::goSelectable)) {
            found = candidate;
            break;
        }
        index = candidate->ZOrder();
    }
    if (!found)
        return false;
    // Select handlers, for the objects deselected or for this one, may free it on the way.
    TGraphObject::TKeepAlive keep(found);
    ClearSelection();
    found->SetSelected(true);
    if (found->Gone())
        return false;
    ScrollInView(found->BoundsRect().TopLeft());
    return true;
}

void TGraphControl::ClearSelection()
{
    fSelectedObjects.Clear();
}

void TGraphControl::Clear()
{
    if (fObjects.Count() > 0) {
        BeginUpdate();
        ++SuspendQueryEvents;
        TFinally end([this] {
            --SuspendQueryEvents;
            SaveModified = 2;
            EndUpdate();
        });
        fObjects.Clear();
    }
    SetCommandMode(TGraphCommandMode::cmEdit);
    fHorzScrollBar->SetPosition(0);
    fVertScrollBar->SetPosition(0);
}

// --- Update batching and the change path ----------------------------------------------------------

void TGraphControl::BeginUpdate()
{
    if (UpdateCount == 0) {
        SaveModified = 0;
        SaveRangeChange = false;
        SaveInvalidateRect = NoAreaRect;
    }
    ++UpdateCount;
}

void TGraphControl::EndUpdate()
{
    if (UpdateCount <= 0 || --UpdateCount > 0 || fDestroying)
        return;
    if (SaveRangeChange) {
        MarkBoundsStale(bcSelection);
        MarkBoundsStale(bcDragging);
        RecalcScrollRanges();
    }
    if (!SaveInvalidateRect.IsEmpty()) {
        const TRect r = SaveInvalidateRect;
        InvalidateClientRect(&r);
    }
    if (SaveModified != 0) {
        fModified = SaveModified == 1;
        FireGraphChange();
    }
}

void TGraphControl::SetModified(bool value)
{
    fModified = value;
}

void TGraphControl::ObjectChanged(TGraphObject* graphObject, TGraphChangeFlags flags)
{
    if (fDestroying)
        return;
    // The graph-change handler may free the object before it is repainted.
    TGraphObject::TKeepAlive keep(graphObject);
    // A link that follows what it hooks to reports only its new placement; that is stored too.
    if (fChangeObserver && graphObject->fInObjects > 0 &&
        (flags.Has(TGraphChangeFlag::gcData) || flags.Has(TGraphChangeFlag::gcPlacement)))
        fChangeObserver->ObjectDataChanged(graphObject);
    if (UpdateCount > 0) {
        // A drag moves its objects inside update batches; its changes still count once, when the
        // drag ends (and not at all when it is cancelled).
        if (flags.Has(TGraphChangeFlag::gcData) && fCommandMode != TGraphCommandMode::cmInsertNode &&
            fCommandMode != TGraphCommandMode::cmInsertLink) {
            if (fDragSource)
                fDragModified = true;
            else
                SaveModified = 1;
        }
        if (flags.Has(TGraphChangeFlag::gcPlacement)) {
            SyncGraphBounds(graphObject);
            SaveRangeChange = true;
        }
    } else {
        if (flags.Has(TGraphChangeFlag::gcPlacement)) {
            SyncGraphBounds(graphObject);
            MarkBoundsStale(bcSelection);
            MarkBoundsStale(bcDragging);
            RecalcScrollRanges();
        }
        if (flags.Has(TGraphChangeFlag::gcData)) {
            if (fDragSource) {
                fDragModified = true;
            } else {
                fModified = true;
                FireGraphChange();
            }
        }
    }
    if (flags.Has(TGraphChangeFlag::gcView))
        graphObject->Invalidate();
}

void TGraphControl::BoundsOfObjects(const TGraphObjectList& list, TRect& rect) const
{
    rect = TRect(0, 0, 0, 0);
    bool first = true;
    for (int i = list.Count() - 1; i >= 0; --i) {
        const TGraphObject* o = list.Items(i);
        if (!o->Showing())
            continue;
        const TRect& v = o->VisualRect();
        if (first) {
            rect = v;
            first = false;
        } else {
            rect.Left = std::min(rect.Left, v.Left);
            rect.Top = std::min(rect.Top, v.Top);
            rect.Right = std::max(rect.Right, v.Right);
            rect.Bottom = std::max(rect.Bottom, v.Bottom);
        }
    }
}

TRect TGraphControl::CachedBounds(TBoundsCache which, const TGraphObjectList& list)
{
    if (fBoundsStale[which]) {
        BoundsOfObjects(list, SaveBounds[which]);
        fBoundsStale[which] = false;
    }
    return SaveBounds[which];
}

void TGraphControl::SyncGraphBounds(TGraphObject* graphObject)
{
    const bool counts = graphObject->fInObjects > 0 && graphObject->Showing();
    if (counts == graphObject->fInBounds)
        return;
    graphObject->fInBounds = counts;
    if (counts)
        fGraphBounds.Add(graphObject->fVisualRect);
    else
        fGraphBounds.Remove(graphObject->fVisualRect);
}

void TGraphControl::RecountGraphBounds()
{
    fGraphBounds.Start();
    for (int i = 0; i < fObjects.Count(); ++i)
        fObjects.Items(i)->fInBounds = false;
    for (int i = 0; i < fObjects.Count(); ++i)
        SyncGraphBounds(fObjects.Items(i));
}

TRect TGraphControl::GraphBounds()
{
    if (!fGraphBounds.Valid())
        RecountGraphBounds();
    return fGraphBounds.Bounds();
}

TRect TGraphControl::SelectionBounds()
{
    return CachedBounds(bcSelection, fSelectedObjects);
}

TRect TGraphControl::DraggingBounds()
{
    return CachedBounds(bcDragging, fDraggingObjects);
}

// --- Settings that objects depend on ---------------------------------------------------------------

void TGraphControl::FontChanged(TGraphicsObject*)
{
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    for (int i = 0; i < fObjects.Count(); ++i)
        fObjects.Items(i)->OwnerFontChanged();
}

void TGraphControl::SetLockNodes(bool value)
{
    if (fLockNodes == value)
        return;
    fLockNodes = value;
    Invalidate();
}

void TGraphControl::SetLockLinks(bool value)
{
    if (fLockLinks == value)
        return;
    fLockLinks = value;
    Invalidate();
}

void TGraphControl::SetCommandMode(TGraphCommandMode value)
{
    if (fCommandMode == value)
        return;
    // A gesture under way ends without its result (a drag is cancelled, a band dropped).
    fGesture->Cancel();
    fCommandMode = value;
    if (value == TGraphCommandMode::cmViewOnly || value == TGraphCommandMode::cmInsertNode ||
        value == TGraphCommandMode::cmInsertLink)
        ClearSelection();
    RecalcScrollRanges();
    FireCommandModeChange();
}

// --- The graph side of dragging ---------------------------------------------------------------------

bool TGraphControl::StartDragging(TGraphObject* graphObject, TPoint pt, THitCode ht)
{
    if (!graphObject || graphObject->Gone())
        return false;
    // Handlers called from here on may end the drag, by freeing its source say (its removal ends
    // the drag); then there is no drag left to start.
    TGraphObject::TKeepAlive keep(graphObject);
    const bool inserting =
        fCommandMode == TGraphCommandMode::cmInsertNode || fCommandMode == TGraphCommandMode::cmInsertLink;
    fDragSource = graphObject;
    fDragHitTest = ht;
    fDragSourcePt = fDragTargetPt = pt;
    EnterGesture(inserting ? TGestureKind::gkInserting : TGestureKind::gkDragging);
    if (!graphObject->Selected()) {
        ClearSelection();
        graphObject->SetSelected(true);
        if (fDragSource != graphObject)
            return false;
    }
    fDraggingObjects.Clear();
    fDraggingObjects.SetCapacity(fSelectedObjects.Count());
    fDraggingObjects.Add(graphObject);
    if (inserting) {
        fDragModified = true;
        return true;
    }
    fDragModified = false;
    for (int i = 0; i < fSelectedObjects.Count(); ++i) {
        TGraphObject* o = fSelectedObjects.Items(i);
        TGraphObject::TKeepAlive keepJoining(o);
        if (o->ID() != graphObject->ID() && o->JoinDrag(ht) && !o->Gone())
            fDraggingObjects.Add(o);
    }
    // What a cancelled drag puts back.
    fUndoStorage.Clear();
    SaveObjectStates(fUndoStorage, fDraggingObjects);
    if (fDragSource != graphObject)
        return false;
    FireObjectBeginDrag(graphObject, ht);
    return fDragSource == graphObject;
}

void TGraphControl::DragSelectionBy(int dX, int dY)
{
    if (!fDragSource || (dX == 0 && dY == 0))
        return;
    TObjectSides sides;
    for (int i = 0; i < fDraggingObjects.Count(); ++i)
        sides += fDraggingObjects.Items(i)->MovableSides(fDragHitTest);
    // The block kept inside the constraints is what moves: when one point of a single link is
    // dragged, that point, not the link's whole box (a wall's far end near the edge would otherwise
    // stop the point being dragged away from it).
    TRect block = DraggingBounds();
    if (fDraggingObjects.Count() == 1 && fDragSource->IsLink() && (fDragHitTest & hitPoint)) {
        const auto* link = static_cast<const TGraphLink*>(fDragSource);
        const int i = link->MovingPoint();
        if (i >= 0 && i < link->PointCount()) {
            const TPoint p = link->Polyline()[i];
            block = {p.X, p.Y, p.X, p.Y};
        }
    }
    fGraphConstraints->SetSourceRect(block);
    if (!fGraphConstraints->ConfineOffset(dX, dY, sides))
        return;
    BeginUpdate();
    {
        TFinally end([this] { EndUpdate(); });
        for (TGraphObject* o = fDraggingObjects.First(); o; o = fDraggingObjects.Next()) {
            fDraggingObjects.Push();
            TFinally pop([this] { fDraggingObjects.Pop(); });
            o->MovePart(fDragHitTest, dX, dY);
        }
    }
    fDragTargetPt.X += dX;
    fDragTargetPt.Y += dY;
    ScrollInView(fDragTargetPt);
}

void TGraphControl::StopDragging(bool accept)
{
    if (!fDragSource)
        return;
    // The states go back while the drag still runs, so that their changes count as the drag's and
    // are dropped with it; a failure passes on once the drag has ended.
    std::exception_ptr restoreError;
    if (!accept && fUndoStorage.Size() > 0) {
        fUndoStorage.SetPosition(0);
        try {
            RestoreObjectStates(fUndoStorage);
        } catch (...) {
            restoreError = std::current_exception();
        }
    }
    fUndoStorage.Clear();
    if (!fDragSource)
        return; // a handler ended the drag while the states came back
    TGraphObject* source = fDragSource;
    // Handlers of the objects leaving the drag and of the end-drag event may free the source; the
    // event still gets it whole. The objects are walked with the list's own cursor, since freeing one
    // takes it off the list.
    TGraphObject::TKeepAlive keep(source);
    fDragSource = nullptr;
    EnterGesture(TGestureKind::gkIdle);
    for (TGraphObject* o = fDraggingObjects.Last(); o; o = fDraggingObjects.Prior()) {
        if (o == source)
            continue;
        fDraggingObjects.Push();
        TFinally pop([this] { fDraggingObjects.Pop(); });
        o->LeaveDrag();
    }
    fDraggingObjects.Clear();
    const bool inserting =
        fCommandMode == TGraphCommandMode::cmInsertNode || fCommandMode == TGraphCommandMode::cmInsertLink;
    if (!accept) {
        fDragModified = false;
        if (inserting)
            source->Free();
    }
    if (inserting) {
        SetCommandMode(TGraphCommandMode::cmEdit);
    } else {
        FireObjectEndDrag(source, fDragHitTest, !accept);
    }
    if (fDragModified) {
        fDragModified = false;
        fModified = true;
        FireGraphChange();
    }
    if (restoreError)
        std::rethrow_exception(restoreError);
}

void TGraphControl::ChangeObjectAtCursor(TGraphObject* graphObject)
{
    if (graphObject == fObjectAtCursor)
        return;
    // The leave handler may free the object about to be entered; a freed object is not entered.
    TGraphObject::TKeepAlive keep(graphObject);
    if (fObjectAtCursor)
        FireObjectMouseLeave(fObjectAtCursor);
    if (graphObject && graphObject->Gone())
        graphObject = nullptr;
    fObjectAtCursor = graphObject;
    if (graphObject)
        FireObjectMouseEnter(graphObject);
}

TGraphObject* TGraphControl::EnterObjectAtCursor(TGraphObject* target)
{
    TGraphObject::TKeepAlive keep(target);
    ChangeObjectAtCursor(target);
    return target && !target->Gone() ? target : nullptr;
}
