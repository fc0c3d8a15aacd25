// SPDX-License-Identifier: Apache-2.0
// TGraphLink: hooking the ends to other objects, following them, and letting go.
//
// The object side of a hook is the pair of link lists every graph object keeps: a link is in its
// source's output list and in its target's input list, which makes it a dependent of both, so their
// moves and their removal reach the link through ReferenceChanged.
#include <algorithm>
#include <cmath>

#include "diagram/finally.h"
#include "diagram/geometry.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"

namespace {

// The change reported when an end is hooked: besides view and data it carries gcDependency,
// because the link has just entered the object's input or output list.
constexpr TGraphChangeFlags kHookChange{TGraphChangeFlag::gcView, TGraphChangeFlag::gcData,
                                        TGraphChangeFlag::gcDependency};

// What the graph shows of itself in graph coordinates: the client area converted.
TRect VisibleBoundsOf(const TGraphControl* graph)
{
    // With no host the client size is zero, so the rectangle shrinks to the single graph point
    // that client (0,0) maps to.
    const TSize client = graph->Host() ? graph->Host()->ClientSize() : TSize{};
    return TRect(graph->ClientToGraph(0, 0), graph->ClientToGraph(client.cx, client.cy));
}

// Whether link has an end hooked to other.
bool HasEndOn(const TGraphObject* link, const TGraphObject* other)
{
    // Only a link has ends, so any other object, or null, yields false.
    const auto* l = dynamic_cast<const TGraphLink*>(link);
    return l && (l->Source() == other || l->Target() == other);
}

} // namespace

// --- Queries ---------------------------------------------------------------------------------------

TGraphObject* TGraphLink::HookedObjectOf(int index) const
{
    // The target is tested first. On a one-point link index 0 is both first and last, so it names
    // the target slot, even when that slot is empty. With no points, index 0 still names the
    // source.
    if (index == PointCount() - 1)
        return fTarget;
    if (index == 0)
        return fSource;
    return nullptr;
}

// The source is tested first, so an object hooked at both ends reports index 0.
int TGraphLink::HookedIndexOf(const TGraphObject* graphObject) const
{
    if (!graphObject)
        return -1;
    if (graphObject == fSource)
        return 0;
    if (graphObject == fTarget)
        return PointCount() - 1;
    return -1;
}

// The index a target end takes. With fewer than two points HookEnd adds a point, so this is the
// point count: 1 on a one-point link, 0 on an empty one. Otherwise it is the last index.
int TGraphLink::TargetIndex() const
{
    return PointCount() < 2 ? PointCount() : PointCount() - 1;
}

// Other links may anchor on a point that has nothing hooked to it or only a link hooked to it; a
// point held by a node is not offered.
bool TGraphLink::IsUsablePoint(int index) const
{
    const TGraphObject* hooked = HookedObjectOf(index);
    return !hooked || hooked->IsLink();
}

// --- Hooking ---------------------------------------------------------------------------------------

bool TGraphLink::CanHookEnd(bool atTarget, TGraphObject* graphObject)
{
    // Objects of another graph, objects on their way out and this link itself never take a hook, and
    // two links are never hooked to each other both ways.
    if (!graphObject || graphObject == this || Gone() || graphObject->Gone() ||
        graphObject->Owner() != Owner() || HasEndOn(graphObject, this))
        return false;
    // same is the slot being hooked, and other is the opposite end.
    TGraphObject* same = atTarget ? fTarget : fSource;
    TGraphObject* other = atTarget ? fSource : fTarget;
    // Hooking again to the object already there needs no handler's approval.
    if (graphObject == same)
        return true;
    // Both ends on one object are refused. Under CanLink (CheckingLink set) both ends are about to
    // be replaced, so this check and the pair check below are left to CanLink.
    if (graphObject == other && !CheckingLink)
        return false;
    // Handlers can delete either object. These keep both alive so that Gone() can still be read
    // after each event.
    TKeepAlive keepSelf(this), keepObject(graphObject);
    const int index = atTarget ? TargetIndex() : 0;
    // The object's goLinkable option is passed as the default answer, which the handler may
    // override.
    bool can = Owner()->FireCanHookLink(graphObject, this, index,
                                        graphObject->Options().Has(TGraphObjectOption::goLinkable));
    if (Gone() || graphObject->Gone())
        return false;
    other = atTarget ? fSource : fTarget; // the handler may have changed the other end
    // The pair question is asked with the other end as it is now. The argument order keeps source
    // first and target second.
    if (can && !CheckingLink && other) {
        TKeepAlive keepOther(other);
        can = atTarget ? Owner()->FireCanLinkObjects(this, other, graphObject)
                       : Owner()->FireCanLinkObjects(this, graphObject, other);
        if (Gone() || graphObject->Gone())
            return false;
    }
    return can;
}

// Only the first index, or the last index or beyond, names an end; middle points never hook.
bool TGraphLink::CanHook(int index, TGraphObject* graphObject)
{
    if (index == 0)
        return CanHookEnd(false, graphObject);
    if (index >= PointCount() - 1)
        return CanHookEnd(true, graphObject);
    return false;
}

bool TGraphLink::HookEnd(bool atTarget, TGraphObject* graphObject)
{
    if (!graphObject)
        return false;
    // Already hooked here: success, with no events and no change reported.
    if ((atTarget ? fTarget : fSource) == graphObject)
        return true;
    TKeepAlive keepSelf(this), keepObject(graphObject);
    if (!CanHookEnd(atTarget, graphObject))
        return false;
    {
        // The bracket defers the change, and the AdjustToReferences it triggers, until both the
        // fields and the list entry are set. TFinally closes the bracket on every return and on
        // exceptions.
        BeginUpdate();
        TFinally end([this] { EndUpdate(); });
        UnhookEnd(atTarget);
        // The unhook event's handler may have deleted either object or hooked this end meanwhile.
        if (Gone() || graphObject->Gone() || (atTarget ? fTarget : fSource) ||
            (atTarget ? fSource : fTarget) == graphObject)
            return false;
        if (atTarget) {
            // A target needs its own last point, so a link with fewer than two points gains one at
            // the object's anchor.
            if (PointCount() < 2)
                AddPoint(graphObject->AnchorPoint());
            fTarget = graphObject;
            fTargetID = graphObject->ID();
            // Entering the object's input list is what makes the object's moves and removal reach
            // this link.
            graphObject->fLinkInputList.Add(this);
        } else {
            if (PointCount() == 0)
                InsertPoint(0, graphObject->AnchorPoint());
            fSource = graphObject;
            fSourceID = graphObject->ID();
            graphObject->fLinkOutputList.Add(this);
        }
        // Closing the update runs AdjustToReferences, which puts the end on the object.
        ReportChange(kHookChange);
    }
    // EndUpdate ran handlers, so the hook is checked again before the hook event is fired.
    if (Gone() || graphObject->Gone() || (atTarget ? fTarget : fSource) != graphObject)
        return false;
    Owner()->FireObjectHook(graphObject, this, atTarget ? PointCount() - 1 : 0);
    return true;
}

bool TGraphLink::Hook(int index, TGraphObject* graphObject)
{
    if (!graphObject)
        return false;
    if (index == 0)
        return HookEnd(false, graphObject);
    if (index >= PointCount() - 1)
        return HookEnd(true, graphObject);
    return false;
}

// Returns the point index the end had, or -1 when nothing was hooked there. Both the fields and
// the list entry are cleared before the unhook event, so its handler sees the link already
// detached.
int TGraphLink::UnhookEnd(bool atTarget)
{
    TGraphObject* hooked = atTarget ? fTarget : fSource;
    if (!hooked)
        return -1;
    TKeepAlive keepSelf(this), keepObject(hooked);
    int index;
    if (atTarget) {
        index = PointCount() - 1;
        fTarget = nullptr;
        fTargetID = 0;
        hooked->fLinkInputList.Remove(this);
    } else {
        index = 0;
        fSource = nullptr;
        fSourceID = 0;
        hooked->fLinkOutputList.Remove(this);
    }
    // Only data changes: no point moves when an end lets go.
    ReportChange(TGraphChangeFlag::gcData);
    Owner()->FireObjectUnhook(hooked, this, index);
    return index;
}

int TGraphLink::Unhook(TGraphObject* graphObject)
{
    if (!graphObject)
        return -1;
    if (graphObject == fSource)
        return UnhookEnd(false);
    if (graphObject == fTarget)
        return UnhookEnd(true);
    return -1;
}

// On a one-point link index 0 is tested as the source only.
bool TGraphLink::Unhook(int index)
{
    if (index == 0) {
        if (!fSource)
            return false;
        UnhookEnd(false);
        return true;
    }
    if (index == PointCount() - 1) {
        if (!fTarget)
            return false;
        UnhookEnd(true);
        return true;
    }
    return false;
}

// One bracket covers the unhook and the hook. If HookEnd refuses, the source stays empty.
void TGraphLink::SetSource(TGraphObject* value)
{
    if (value == fSource)
        return;
    TKeepAlive keep(this);
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    UnhookEnd(false);
    if (value && !Gone())
        HookEnd(false, value);
}

void TGraphLink::SetTarget(TGraphObject* value)
{
    if (value == fTarget)
        return;
    TKeepAlive keep(this);
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    // By role, not by index: on a one-point link index 0 would name the source.
    UnhookEnd(true);
    if (value && !Gone())
        HookEnd(true, value);
}

// The ID is stored only while no object is hooked, for ResolveReferences to look up later; a
// hooked end's ID follows its object.
void TGraphLink::SetSourceID(uint32_t value)
{
    if (!fSource)
        fSourceID = value;
}

void TGraphLink::SetTargetID(uint32_t value)
{
    if (!fTarget)
        fTargetID = value;
}

// Answers whether both new ends would be accepted, without hooking anything.
bool TGraphLink::CanLink(TGraphObject* aSource, TGraphObject* aTarget)
{
    if (!aSource || !aTarget || aSource == aTarget)
        return false;
    TKeepAlive keepSelf(this), keepSource(aSource), keepTarget(aTarget);
    // The flag is saved and restored rather than cleared, so a nested call leaves an outer check's
    // state in place.
    const bool wasChecking = CheckingLink;
    CheckingLink = true;
    TFinally reset([&] { CheckingLink = wasChecking; });
    // With CheckingLink set, each end skips the same-object and pair checks. The pair handler is
    // then asked once here, with both new ends.
    if (!CanHookEnd(false, aSource) || !CanHookEnd(true, aTarget))
        return false;
    const bool can = Owner()->FireCanLinkObjects(this, aSource, aTarget);
    return can && !Gone() && !aSource->Gone() && !aTarget->Gone();
}

bool TGraphLink::Link(TGraphObject* aSource, TGraphObject* aTarget)
{
    if (!aSource || !aTarget)
        return false;
    TKeepAlive keepSelf(this), keepSource(aSource), keepTarget(aTarget);
    if (!CanLink(aSource, aTarget))
        return false;
    auto gone = [&] { return Gone() || aSource->Gone() || aTarget->Gone(); };
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    // Ends are hooked directly here rather than through HookEnd, so CanHookEnd is not asked again
    // against ends that are about to go.
    if (aSource != fSource) {
        UnhookEnd(false);
        // Swapping the ends: the new source is the present target, whose end goes first.
        if (fTarget == aSource)
            UnhookEnd(true);
        // Unhook handlers may have deleted an object, hooked the source, or left aSource at the
        // target.
        if (gone() || fSource || fTarget == aSource)
            return false;
        if (PointCount() == 0)
            InsertPoint(0, aSource->AnchorPoint());
        fSource = aSource;
        fSourceID = aSource->ID();
        aSource->fLinkOutputList.Add(this);
        ReportChange(kHookChange);
        Owner()->FireObjectHook(aSource, this, 0);
        if (gone() || fSource != aSource)
            return false;
    }
    if (aTarget != fTarget) {
        UnhookEnd(true);
        if (gone() || fTarget || fSource == aTarget)
            return false;
        if (PointCount() < 2)
            AddPoint(aTarget->AnchorPoint());
        fTarget = aTarget;
        fTargetID = aTarget->ID();
        aTarget->fLinkInputList.Add(this);
        ReportChange(kHookChange);
        Owner()->FireObjectHook(aTarget, this, PointCount() - 1);
        if (gone())
            return false;
    }
    return true;
}

// --- Where other links meet this one ---------------------------------------------------------------

TPoint TGraphLink::AnchorPoint() const
{
    // Odd counts use the middle point: n=3 gives fPoints[1]. Even counts average the two middle
    // points: n=4 uses fPoints[1] and fPoints[2]. An empty link uses the middle of the visible
    // area.
    const int n = PointCount();
    if (n == 0)
        return RectMidpoint(VisibleBoundsOf(Owner()));
    if (n % 2 == 1)
        return fPoints[n / 2];
    const TPoint middle[2] = {fPoints[n / 2 - 1], fPoints[n / 2]};
    return MeanPoint(middle, 1);
}

TPoint TGraphLink::AnchorPointFrom(TPoint refPt) const
{
    const int n = PointCount();
    // The largest int is passed as the distance, so any segment counts however far away it is. The
    // result is negative only when there is no segment.
    const int s = NearestSegment(refPt, 2147483647);
    if (s < 0)
        return n == 1 ? fPoints[0] : refPt;
    const TPoint nearest = ClosestPointOnSegment(fPoints[s], fPoints[s + 1], refPt);
    // Snaps to a vertex lying within the hit radius of the closest point. When none lies that
    // near, the point on the segment is used.
    const int k = IndexOfPoint(nearest, HitRadius());
    if (k < 0)
        return nearest;
    // A vertex held by a node is passed over for its inner neighbour, and failing that for the
    // middle anchor.
    if (IsUsablePoint(k))
        return fPoints[k];
    if (k == 0 && IsUsablePoint(1))
        return fPoints[1];
    if (k == n - 1 && IsUsablePoint(k - 1))
        return fPoints[k - 1];
    return AnchorPoint();
}

// --- Following the hooked objects ------------------------------------------------------------------

void TGraphLink::AdjustToReferences()
{
    const int n = PointCount();
    // UpdatingEndPoints stops re-entry when moving an end calls back here through dependents.
    // Links with fewer than two points, links with no ends, and state restoring are left alone.
    if (UpdatingEndPoints || n < 2 || (!fSource && !fTarget) || Owner()->RestoringStates())
        return;
    TKeepAlive keep(this);
    UpdatingEndPoints = true;
    TFinally clear([this] { UpdatingEndPoints = false; });
    TPoint& first = fPoints[0];
    TPoint& last = fPoints[n - 1];
    const TPoint s0 = first, e0 = last;
    bool again = false;
    if (fSource) {
        // With only two points and both ends hooked, each end aims at the other object's anchor
        // instead of at the stale opposite point.
        if (fTarget && n == 2) {
            first = fSource->AnchorPointFrom(fTarget->AnchorPoint());
            again = fTarget->IsLink();
        } else {
            first = fSource->AnchorPointFrom(fPoints[1]);
        }
    }
    if (fTarget) {
        if (fSource && n == 2) {
            last = fTarget->AnchorPointFrom(fSource->AnchorPoint());
            again = again || fSource->IsLink();
        } else {
            last = fTarget->AnchorPointFrom(fPoints[n - 2]);
        }
    }
    // A two-point link whose other end sits on a link: that end's position depends on this link's
    // own end, so settle them together, a few passes at most.
    for (int pass = 0; again && pass < 5; ++pass) {
        const TPoint a = first, b = last;
        if (fSource)
            first = fSource->AnchorPointFrom(fPoints[1]);
        if (fTarget)
            last = fTarget->AnchorPointFrom(fPoints[n - 2]);
        again = a != first || b != last;
    }
    // Nothing moved, so no change is reported.
    if (first == s0 && last == e0)
        return;
    ReportChange({TGraphChangeFlag::gcView, TGraphChangeFlag::gcText, TGraphChangeFlag::gcPlacement});
}

// rcChanged follows the object; any other flag lets that end go.
void TGraphLink::ReferenceChanged(TGraphObject* graphObject, TReferenceChange flag)
{
    // By identity: a hooked end must let go even on a link that has lost its points.
    if (!graphObject || (graphObject != fSource && graphObject != fTarget))
        return;
    if (flag == TReferenceChange::rcChanged)
        AdjustToReferences();
    else
        Unhook(graphObject);
}

void TGraphLink::InformDependents(TReferenceChange flag)
{
    TKeepAlive keep(this);
    if (fSource || fTarget) {
        if (flag == TReferenceChange::rcChanged) {
            AdjustToReferences();
        } else {
            // Unhook(nullptr) returns -1, so a missing end does no harm. fTarget is read only
            // after the source has been released.
            Unhook(fSource);
            Unhook(fTarget);
        }
    }
    TGraphObject::InformDependents(flag);
}

void TGraphLink::ResolveReferences()
{
    // A document may name anything: an end that would break the hook rules (this link itself, a link
    // hooked to this one, both ends on one object) is dropped.
    auto acceptable = [&](TGraphObject* o, TGraphObject* otherEnd) {
        return o && o != this && o != otherEnd && !o->Gone() && !HasEndOn(o, this);
    };
    // An ID with no object yet stays, for a later call. A found object that breaks the rules
    // clears the ID.
    if (fSourceID != 0 && !fSource) {
        if (TGraphObject* o = Owner()->FindObjectByID(fSourceID)) {
            if (acceptable(o, fTarget)) {
                fSource = o;
                o->fLinkOutputList.Add(this);
            } else {
                fSourceID = 0;
            }
        }
    }
    if (fTargetID != 0 && !fTarget) {
        if (TGraphObject* o = Owner()->FindObjectByID(fTargetID)) {
            if (acceptable(o, fSource)) {
                fTarget = o;
                o->fLinkInputList.Add(this);
            } else {
                fTargetID = 0;
            }
        }
    }
}

void TGraphLink::FinishLoading()
{
    TGraphObject::FinishLoading();
    // A stored link with both ends but no points gets two placeholder points, which
    // AdjustToReferences then moves onto the objects.
    if (fPoints.empty() && fSource && fTarget) {
        fPoints.assign(2, TPoint(0, 0));
        AdjustToReferences();
    }
}

void TGraphLink::RemapID(uint32_t oldID, uint32_t newID)
{
    TGraphObject::RemapID(oldID, newID);
    // Zero means no end, so it is never remapped.
    if (fSourceID != 0 && fSourceID == oldID)
        fSourceID = newID;
    if (fTargetID != 0 && fTargetID == oldID)
        fTargetID = newID;
}

void TGraphLink::RemapObject(TGraphObject* oldObject, TGraphObject* newObject)
{
    if (oldObject && oldObject == fSource) {
        fSource = newObject;
        // The ID follows the new object, or becomes 0 when the new object is null.
        fSourceID = newObject ? newObject->ID() : 0;
    }
    if (oldObject && oldObject == fTarget) {
        fTarget = newObject;
        fTargetID = newObject ? newObject->ID() : 0;
    }
    TGraphObject::RemapObject(oldObject, newObject);
}
