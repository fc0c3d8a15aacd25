// SPDX-License-Identifier: Apache-2.0
// TGraphLink: construction, the point list and its operations, hit testing and mouse editing.
#include "diagram/graphlink.h"

#include <algorithm>
#include <cmath>

#include "diagram/finally.h"
#include "diagram/geometry.h"
#include "diagram/graphcontrol.h"

DIAGRAM_DEFINE_STORED_CLASS(TGraphLink, TGraphObject, true, LinkProperties);

namespace {

// Reported whenever the point list changes. It adds gcPlacement to the flags that style edits
// report.
constexpr TGraphChangeFlags kGeometryChange{TGraphChangeFlag::gcView, TGraphChangeFlag::gcData,
                                            TGraphChangeFlag::gcText, TGraphChangeFlag::gcPlacement};
// Reported by the end-style, size and caption setters, which leave the points as they are.
constexpr TGraphChangeFlags kStyleChange{TGraphChangeFlag::gcView, TGraphChangeFlag::gcData,
                                         TGraphChangeFlag::gcText};
// The side and corner codes of resize markers. MovePart tests against them to recognise a resize
// of the whole selection.
constexpr THitCode kMarkerBits =
    hitLeft | hitTop | hitRight | hitBottom | hitTopLeft | hitTopRight | hitBottomLeft | hitBottomRight;
// Hit codes address points and segments up to this index.
constexpr int kMaxHitIndex = 0xFFFF;

// A hit code keeps the index of a point or segment in its bits from 16 up; for example, hitPoint |
// (3 << 16) yields 3, and a code without index bits yields 0.
int HitIndex(THitCode ht)
{
    return static_cast<int>(ht >> 16);
}

// The code part of a hit code without hitBody.
THitCode HitPart(THitCode ht)
{
    // Keeps the low 16 bits and drops hitBody. A segment hit, made as hitSegment | hitBody |
    // index, therefore reduces to hitSegment, and a caption hit (hitBody | hitCaption) reduces to
    // hitCaption. ChooseEditMode and CursorFor can then compare the result with a single code.
    return ht & 0xFFFF & ~hitBody;
}

} // namespace

// --- Construction ----------------------------------------------------------------------------------

TGraphLink::TGraphLink(TGraphControl* owner) : TGraphObject(owner)
{
    fVisualRectFlags += TGraphChangeFlag::gcText;
}

TGraphLink::~TGraphLink() = default;

TGraphLink* TGraphLink::CreateNew(TGraphLinkClass linkClass, TGraphControl* owner, TGraphObject* source,
                                  const TPoints& points, TGraphObject* target)
{
    // A null class, a class without a constructor or a class that is not a link is refused before
    // anything is created.
    if (!linkClass || !linkClass->Construct || !linkClass->IsLink())
        throw EGraphInvalidOperation();
    TGraphObject* o = linkClass->Construct(owner);
    auto* link = dynamic_cast<TGraphLink*>(o);
    // Construct may return an object that is not a TGraphLink. That object is freed before the
    // throw, so nothing is left behind in the graph.
    if (!link) {
        o->Free();
        throw EGraphInvalidOperation();
    }
    return Build(link, source, points, target);
}

// Builds the point list as source anchor, given points, target anchor, then hooks the ends. For
// example, a source, one point p and a target give [source anchor, p, target anchor], with the
// source on index 0 and the target on index 2.
TGraphLink* TGraphLink::Build(TGraphLink* link, TGraphObject* source, const TPoints& points,
                              TGraphObject* target)
{
    // Handlers of the hook events run while the link is made and may delete any of the three.
    TKeepAlive keepLink(link);
    // Only the ends that were actually given are kept alive.
    std::optional<TKeepAlive> keepSource, keepTarget;
    if (source)
        keepSource.emplace(source);
    if (target)
        keepTarget.emplace(target);
    const TPoints pts = points; // the caller's vector may belong to an object a handler changes
    FinishConstruction(link, [&](TGraphLink* l) {
        if (source)
            l->AddPoint(source->AnchorPoint());
        for (const TPoint& p : pts)
            l->AddPoint(p);
        if (target)
            l->AddPoint(target->AnchorPoint());
        // With both ends, Link hooks them together. A single source is hooked at index 0, and a
        // single target at the last index.
        if (source && target)
            l->Link(source, target);
        else if (source)
            l->Hook(0, source);
        else if (target)
            l->Hook(l->PointCount() - 1, target);
        // If the link was deleted, or either end is not the object asked for (a query handler may
        // refuse a hook), the build throws instead of returning a half-hooked link.
        if (l->Gone() || l->fSource != source || l->fTarget != target)
            throw EGraphInvalidOperation();
    });
    if (link->Gone())
        throw EGraphInvalidOperation(); // a handler of the insertion deleted it again
    return link;
}

// The base properties are copied first, then the link's own. All changes are batched between
// BeginUpdate and EndUpdate and reported once at the end.
void TGraphLink::Assign(const TPersistent* Source)
{
    TKeepAlive keep(this);
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    TGraphObject::Assign(Source);
    const auto* src = dynamic_cast<const TGraphLink*>(Source);
    // A source that is not a link, or this link itself, copies only the base part.
    if (!src || src == this)
        return;
    // SetPolyline releases both ends. It must therefore run before the hook step below, or it
    // would drop the hooks that step makes.
    SetPolyline(src->fPoints);
    SetBeginStyle(src->fBeginStyle);
    SetBeginSize(src->fBeginSize);
    SetEndStyle(src->fEndStyle);
    SetEndSize(src->fEndSize);
    SetLinkOptions(src->fLinkOptions);
    SetTextPosition(src->fTextPosition);
    SetTextSpacing(src->fTextSpacing);
    // The copy is hooked where the source is, end by end; what the hook rules refuse (an object of
    // another graph, this link itself) stays free.
    TGraphObject* s = src->fSource;
    TGraphObject* t = src->fTarget;
    if (s && t)
        Link(s, t);
    else if (s)
        Hook(0, s);
    else if (t)
        HookEnd(true, t);
}

// --- Points ----------------------------------------------------------------------------------------

TPoint TGraphLink::Points(int index) const
{
    // Out-of-range indexes throw here. RemovePoint, by contrast, ignores them.
    if (index < 0 || index >= PointCount())
        throw EPointListError::InvalidIndex(index);
    return fPoints[static_cast<size_t>(index)];
}

// An equal list returns early and keeps the hooks. A new list releases both ends, because the
// hooks were tied to the old end points.
void TGraphLink::SetPolyline(const TPoints& value)
{
    if (value == fPoints)
        return;
    TKeepAlive keep(this);
    fPoints = value;
    UnhookEnd(false);
    UnhookEnd(true);
    ReportChange(kGeometryChange);
}

// Appending moves the end point, so the end hook is released first. Returns the new index; for
// example, a three-point link returns 3.
int TGraphLink::AddPoint(TPoint pt)
{
    TKeepAlive keep(this);
    UnhookEnd(true);
    fPoints.push_back(pt);
    const int index = PointCount() - 1;
    ReportChange(kGeometryChange);
    return index;
}

// A negative index inserts before the start. Because the first point changes, the start hook is
// released and the index becomes 0.
void TGraphLink::InsertPoint(int index, TPoint pt)
{
    TKeepAlive keep(this);
    if (index < 0) {
        Unhook(0);
        index = 0;
    }
    // An index past the end is clamped, so the point is appended.
    index = std::min(index, PointCount()); // also when a handler of the unhook changed the points
    fPoints.insert(fPoints.begin() + index, pt);
    ReportChange(kGeometryChange);
}

void TGraphLink::RemovePoint(int index)
{
    if (index < 0 || index >= PointCount())
        return;
    TKeepAlive keep(this);
    // The last point of a one-point link carries both ends: a hook must not outlive its point.
    const bool isStart = index == 0;
    const bool isEnd = index == PointCount() - 1;
    if (isStart)
        UnhookEnd(false);
    if (isEnd)
        UnhookEnd(true);
    // The unhook handlers may have shrunk the list, so the index is checked again.
    if (index >= PointCount())
        return;
    fPoints.erase(fPoints.begin() + index);
    // The spare capacity is released after every removal.
    fPoints.shrink_to_fit();
    ReportChange(kGeometryChange);
}

// Returns the lowest index whose point lies in the square of the given neighborhood around pt, or
// -1 when no point does.
int TGraphLink::IndexOfPoint(TPoint pt, int neighborhood) const
{
    const TRect square = SquareAround(pt, neighborhood);
    for (int i = 0; i < PointCount(); ++i)
        if (square.Contains(fPoints[static_cast<size_t>(i)]))
            return i;
    return -1;
}

int TGraphLink::AddBreakPoint(TPoint pt)
{
    // The tolerance is half the pen width plus the marker size; for example, pen 3 and marker 4
    // give 1 + 4 = 5. A hit on segment 2 inserts at index 3. When no segment is near, the result
    // is -1 + 1 = 0 and nothing is inserted.
    const int index = NearestSegment(pt, Pen().Width() / 2 + Owner()->MarkerSize()) + 1;
    if (index > 0)
        InsertPoint(index, pt);
    return index;
}

bool TGraphLink::NormalizeBreakPoints(TLinkNormalizeOptions options)
{
    // Fewer than three points cannot hold a removable break point, and an empty option set asks
    // for nothing; both return false.
    if (PointCount() < 3 || options.Empty())
        return false;
    TKeepAlive keep(this);
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    bool removed = false;
    // Each removal must shrink the list; a handler that puts points back only stops the pass.
    auto removeAt = [&](int index) {
        const int before = PointCount();
        RemovePoint(index);
        const bool shrank = PointCount() < before && !Gone();
        // removed records any shrink at all. shrank also requires that the link still exists, and
        // a false result stops the pass.
        removed = removed || PointCount() < before;
        return shrank;
    };
    if (options.Has(TLinkNormalizeOption::lnoDeleteSamePoint)) {
        const double t = HitRadius();
        // Removes the later point of each pair closer than the hit radius. When that later point
        // is the last point, the earlier one goes instead, so the end keeps its place. i does not
        // advance after a removal, so the new neighbour is compared next. For example, with points
        // (0,0), (1,0), (50,0) and a radius of 3, index 1 is removed.
        int i = 1;
        while (i < PointCount()) {
            if (PointDistance(fPoints[i - 1], fPoints[i]) <= t) {
                if (!removeAt(i == PointCount() - 1 ? i - 1 : i))
                    break;
            } else {
                ++i;
            }
        }
    }
    // The first pass may have left fewer than three points.
    if (options.Has(TLinkNormalizeOption::lnoDeleteSameAngle) && PointCount() >= 3) {
        // Point i - 1 is where two segments of almost the same direction meet; dropping it keeps the
        // course of the line and never touches an end.
        double a = DirectionAngle(fPoints[0], fPoints[1]);
        int i = 2;
        while (i < PointCount()) {
            const double b = DirectionAngle(fPoints[i - 1], fPoints[i]);
            // The limit 0.05 * Pi is about 0.157 rad. For example, with (0,0), (10,0), (20,1) the
            // angles are 0 and about 0.0997, so point 1 is dropped. i stays where it is after a
            // removal.
            if (std::fabs(b - a) < 0.05 * Pi) {
                if (!removeAt(i - 1))
                    break;
            } else {
                ++i;
            }
            a = b;
        }
    }
    return removed;
}

bool TGraphLink::IsFixedPoint(int index, bool hookedPointsAsFixed) const
{
    // Inner points are fixed only by gloFixedBreakPoints, and a hook never makes them fixed. In a
    // one-point link, index 0 counts as an end.
    if (index > 0 && index < PointCount() - 1)
        return fLinkOptions.Has(TGraphLinkOption::gloFixedBreakPoints);
    if (index == 0 && fLinkOptions.Has(TGraphLinkOption::gloFixedStartPoint))
        return true;
    if (index == PointCount() - 1 && fLinkOptions.Has(TGraphLinkOption::gloFixedEndPoint))
        return true;
    // Ends are fixed by their own option. With hookedPointsAsFixed set, a hooked end is fixed as
    // well.
    return hookedPointsAsFixed && IsHookedPoint(index);
}

bool TGraphLink::CanMove() const
{
    // Only a free link with no link option set at all may be rotated, scaled or stretched.
    return !fSource && !fTarget && fLinkOptions.Empty();
}

int TGraphLink::LongestSegment() const
{
    int answer = -1;
    double best = -2147483647.0;
    // The comparison is strict, so the first of several equally long segments wins. Fewer than two
    // points give -1.
    for (int i = 0; i + 1 < PointCount(); ++i) {
        const double length = PointDistance(fPoints[i], fPoints[i + 1]);
        if (length > best) {
            best = length;
            answer = i;
        }
    }
    return answer;
}

int TGraphLink::NearestSegment(TPoint pt, int neighborhood) const
{
    int answer = -1;
    double best = 1.7E308;
    for (int i = 0; i + 1 < PointCount(); ++i) {
        const double d = SegmentDistance(fPoints[i], fPoints[i + 1], pt);
        // The distance is truncated before the check. A distance of 5.9 therefore passes a
        // neighborhood of 5. On ties, the earlier segment is kept.
        if (std::trunc(d) <= neighborhood && d < best) {
            best = d;
            answer = i;
        }
    }
    return answer;
}

bool TGraphLink::Rotate(double angle, TPoint origin)
{
    if (!CanMove() || PointCount() <= 1)
        return false;
    // The change is made on a copy. A result outside the graph bounds returns false and leaves the
    // link unchanged.
    TPoints copy = fPoints;
    RotatePointsAbout(copy, origin, angle);
    if (!Owner()->GraphConstraints().WithinBounds(copy))
        return false;
    SetPolyline(copy);
    return true;
}

bool TGraphLink::Scale(double factor)
{
    if (!CanMove() || PointCount() <= 1)
        return false;
    TPoints copy = fPoints;
    // Scales about the mean of the link's own points.
    ScalePointsAbout(copy, MeanPoint(copy), factor);
    if (!Owner()->GraphConstraints().WithinBounds(copy))
        return false;
    SetPolyline(copy);
    return true;
}

void TGraphLink::Reverse()
{
    TKeepAlive keep(this);
    std::swap(fSource, fTarget);
    std::swap(fSourceID, fTargetID);
    // Each hooked object lists the link again by its new role; adding before removing keeps the link
    // among the object's dependents throughout.
    if (fSource) {
        fSource->fLinkOutputList.Add(this);
        fSource->fLinkInputList.Remove(this);
    }
    if (fTarget) {
        fTarget->fLinkInputList.Add(this);
        fTarget->fLinkOutputList.Remove(this);
    }
    // The caption position is a segment index, and it is mirrored here. For example, a link of 5
    // points has segments 0 to 3; position 1 becomes 5 - 1 - 2 = 2.
    if (fTextPosition >= 0 && PointCount() > 2)
        fTextPosition = PointCount() - fTextPosition - 2;
    std::reverse(fPoints.begin(), fPoints.end());
    // The caption is laid out again: its end-mark margin belongs to the other end now.
    ReportChange(kGeometryChange);
}

void TGraphLink::ShiftBy(int dX, int dY)
{
    // An empty list or a zero offset does nothing.
    if (fPoints.empty() || (dX == 0 && dY == 0))
        return;
    TranslatePoints(fPoints, dX, dY);
    // A deferred change gets the full geometry report. Otherwise BoundsShifted reports only the
    // offset. Hooks are not touched.
    if (IsChangeDeferred())
        ReportChange(kGeometryChange);
    else
        BoundsShifted(dX, dY, 0, 0);
}

TRect TGraphLink::BoundsRect() const
{
    return PointsBounds(fPoints);
}

// --- Properties ------------------------------------------------------------------------------------

void TGraphLink::SetBeginStyle(TLinkBeginEndStyle value)
{
    // Each setter returns early on an equal value, so an unchanged value never reports a change.
    if (fBeginStyle == value)
        return;
    fBeginStyle = value;
    ReportChange(kStyleChange);
}

void TGraphLink::SetBeginSize(uint8_t value)
{
    if (fBeginSize == value)
        return;
    fBeginSize = value;
    ReportChange(kStyleChange);
}

void TGraphLink::SetEndStyle(TLinkBeginEndStyle value)
{
    if (fEndStyle == value)
        return;
    fEndStyle = value;
    ReportChange(kStyleChange);
}

void TGraphLink::SetEndSize(uint8_t value)
{
    if (fEndSize == value)
        return;
    fEndSize = value;
    ReportChange(kStyleChange);
}

void TGraphLink::SetLinkOptions(TGraphLinkOptions value)
{
    if (fLinkOptions == value)
        return;
    fLinkOptions = value;
    // Options affect only drawing and data, so they do not report the text and placement flags.
    ReportChange({TGraphChangeFlag::gcView, TGraphChangeFlag::gcData});
}

void TGraphLink::SetTextPosition(int value)
{
    if (fTextPosition == value)
        return;
    fTextPosition = value;
    ReportChange(kStyleChange);
}

void TGraphLink::SetTextSpacing(int value)
{
    if (fTextSpacing == value)
        return;
    fTextSpacing = value;
    ReportChange(kStyleChange);
}

// --- Hit testing -----------------------------------------------------------------------------------

THitCode TGraphLink::ShapeHitTest(TPoint pt)
{
    const int r = HitRadius();
    const bool selected = Selected();
    const int n = PointCount();
    // Points are tested before segments, last point first, so overlapping points report the higher
    // index. An unselected link, or an index above kMaxHitIndex, reports only hitBody.
    for (int i = n - 1; i >= 0; --i) {
        if (SquareAround(fPoints[i], r).Contains(pt)) {
            if (!selected || i > kMaxHitIndex)
                return hitBody;
            // For example, point 2 gives hitPoint | 0x20000.
            return hitPoint | (static_cast<THitCode>(i) << 16);
        }
    }
    for (int i = 0; i + 1 < n; ++i) {
        const TPoint a = fPoints[i], b = fPoints[i + 1];
        // The nearest point of a segment lies within its bounding box: a point farther than r from
        // the box cannot be within r of the segment.
        if (pt.X < std::min(a.X, b.X) - r || pt.X > std::max(a.X, b.X) + r || pt.Y < std::min(a.Y, b.Y) - r ||
            pt.Y > std::max(a.Y, b.Y) + r)
            continue;
        if (SegmentDistance(a, b, pt) <= r) {
            if (!selected || i > kMaxHitIndex)
                return hitBody;
            // A segment hit carries hitBody as well, so dragging it moves the whole link through
            // MovePart and JoinDrag.
            return hitSegment | hitBody | (static_cast<THitCode>(i) << 16);
        }
    }
    if (fTextRegion && Options().Has(TGraphObjectOption::goShowCaption) && fTextRegion->ContainsPoint(pt))
        return hitBody | hitCaption;
    return hitNone;
}

bool TGraphLink::ContainsRect(const TRect& rect)
{
    // The base test must pass first. After that the caption, any point inside the rect, or a
    // crossing of the line counts.
    if (!TGraphObject::ContainsRect(rect))
        return false;
    if (fTextRegion && Options().Has(TGraphObjectOption::goShowCaption) && fTextRegion->IntersectsRect(rect))
        return true;
    for (const TPoint& p : fPoints)
        if (rect.Contains(p))
            return true;
    if (PointCount() < 2)
        return false;
    auto insideWithEdges = [&](TPoint p) {
        return p.X >= rect.Left && p.X <= rect.Right && p.Y >= rect.Top && p.Y <= rect.Bottom;
    };
    TPoints crossings;
    // Lines through the top-left and bottom-right corners, at angles 0 and Pi / 2, lie on the
    // edges of the rect. A crossing point within the rect, edges included, means the polyline
    // passes through it.
    for (const TPoint corner : {rect.TopLeft(), rect.BottomRight()}) {
        for (const double angle : {0.0, Pi / 2}) {
            LineCrossingsPolyline(corner, fPoints, angle, crossings);
            for (const TPoint& c : crossings)
                if (insideWithEdges(c))
                    return true;
        }
    }
    return false;
}

// --- Editing with the mouse ------------------------------------------------------------------------

void TGraphLink::ChooseEditMode(THitCode ht, TShiftState shift)
{
    // The mode is reset first, so a hit that matches no case leaves lcmNone.
    fChangeMode = TLinkChangeMode::lcmNone;
    const int i = HitIndex(ht);
    const THitCode part = HitPart(ht);
    const bool alt = shift.Has(TShiftStateItem::ssAlt);
    const bool fixedBreaks = fLinkOptions.Has(TGraphLinkOption::gloFixedBreakPoints);
    if (part == hitCaption) {
        // The caption moves the whole line only when break points are free and at least one point
        // is unhooked.
        if (!fixedBreaks && HookedPointCount() < PointCount())
            fChangeMode = TLinkChangeMode::lcmMovePolyline;
    } else if (part == hitPoint) {
        // A hooked end is not fixed here: it can be grabbed and hooked elsewhere.
        if (!IsFixedPoint(i, false))
            fChangeMode = alt ? TLinkChangeMode::lcmRemovePoint : TLinkChangeMode::lcmMovePoint;
    } else if (part == hitSegment) {
        // On a segment, Alt inserts a point. Without Alt, the whole line moves only when neither
        // end of that segment is fixed or hooked.
        if (!fixedBreaks) {
            if (alt)
                fChangeMode = TLinkChangeMode::lcmInsertPoint;
            else if (!IsFixedPoint(i, true) && !IsFixedPoint(i + 1, true))
                fChangeMode = TLinkChangeMode::lcmMovePolyline;
        }
    }
}

// Clears the state of one press-drag-release cycle. HandleMouseUp calls it on every release.
void TGraphLink::ResetEditState()
{
    fMovingPoint = -1;
    fHookingObject = nullptr;
    fHookingObjectID = 0;
    fAcceptingHook = false;
    fChangeMode = TLinkChangeMode::lcmNone;
}

TGraphObject* TGraphLink::LiveHookingObject() const
{
    if (!fHookingObject)
        return nullptr;
    // The stored pointer may be stale. It is returned only when the ID still finds that very
    // object and the object is not gone.
    TGraphObject* o = Owner()->FindObjectByID(fHookingObjectID);
    return o == fHookingObject && !o->Gone() ? o : nullptr;
}

void TGraphLink::HandleMouseDown(TMouseButton button, TShiftState shift, TPoint pt)
{
    TKeepAlive keep(this);
    const bool wasDragging = Dragging();
    // A drag still running is ended before the new press is handled.
    if (wasDragging)
        EndDrag(true);
    if (Gone())
        return;

    // A right-button press during a point drag leaves a new point where the pointer is and the drag
    // goes on.
    if (wasDragging && shift.Has(TShiftStateItem::ssRight) && fChangeMode == TLinkChangeMode::lcmMovePoint &&
        fMovingPoint >= 0 && fMovingPoint < PointCount()) {
        TPoint q = pt;
        // Ctrl inverts grid snapping. The point is then confined to the graph bounds.
        if (shift.Has(TShiftStateItem::ssCtrl) != Owner()->SnapToGrid())
            q = Owner()->SnapPoint(pt);
        Owner()->GraphConstraints().ConfinePt(q);
        // While the start point is dragged, the new point goes to index 1 and the drag stays on
        // index 0. For point k, the new point takes index k and the dragged point moves to k + 1;
        // for example, dragging point 3 inserts at 3 and continues on 4.
        if (fMovingPoint == 0) {
            BeginDrag(pt, hitPoint);
            InsertPoint(1, q);
        } else {
            BeginDrag(pt, hitPoint | (static_cast<THitCode>(fMovingPoint + 1) << 16));
            InsertPoint(fMovingPoint, q);
            ++fMovingPoint;
        }
        return;
    }

    bool handled = false;
    bool suspended = false;
    THitCode ht = hitNone;
    // Only a left press on a selected, unlocked link edits it.
    if (button == TMouseButton::mbLeft && Selected() && !IsLocked()) {
        ht = HitTest(pt);
        ChooseEditMode(ht, shift);
        switch (fChangeMode) {
        case TLinkChangeMode::lcmInsertPoint: {
            const int index = AddBreakPoint(pt);
            if (Gone())
                return;
            // AddBreakPoint returns 0 when no segment is near. The press then only selects, with
            // the drag suspended.
            if (index > 0) {
                fMovingPoint = index;
                fChangeMode = TLinkChangeMode::lcmMovePoint;
            } else {
                fChangeMode = TLinkChangeMode::lcmNone;
                SuspendDrag();
                suspended = true;
            }
            break;
        }
        case TLinkChangeMode::lcmRemovePoint:
            RemovePoint(HitIndex(ht));
            if (Gone())
                return;
            if (PointCount() == 0) {
                Free(); // the memory goes when this handler returns
                return;
            }
            // A removed point ends the press here: the base handler is skipped and only the cursor
            // is updated.
            handled = true;
            break;
        case TLinkChangeMode::lcmMovePoint: {
            // A hooked end is released while it is dragged and hooked again on release if the object
            // under it still accepts it.
            fMovingPoint = HitIndex(ht);
            TGraphObject* hooked = HookedObjectOf(fMovingPoint);
            fHookingObject = hooked;
            fHookingObjectID = hooked ? hooked->ID() : 0;
            fAcceptingHook = hooked != nullptr;
            if (hooked)
                Unhook(hooked);
            if (Gone())
                return;
            break;
        }
        // The base handler starts the drag, and MovePart moves the points.
        case TLinkChangeMode::lcmMovePolyline:
            fMovingPoint = -1;
            break;
        case TLinkChangeMode::lcmNone:
            // The press selects without dragging.
            SuspendDrag();
            suspended = true;
            break;
        }
    }
    if (handled) {
        if (Dragging())
            EndDrag(true);
        Owner()->SetPointerOverride(CursorFor(ht));
        return;
    }
    // Modes that suspended the drag still pass through the base handler, then resume it.
    TGraphObject::HandleMouseDown(button, shift, pt);
    if (suspended)
        ResumeDrag();
}

void TGraphLink::HandleMouseMove(TShiftState shift, TPoint pt)
{
    TKeepAlive keep(this);
    // Without a drag, the mode is only chosen again so that the cursor matches the part under the
    // pointer.
    if (!Dragging()) {
        if (Selected() && !IsLocked())
            ChooseEditMode(HitTest(pt), shift);
    } else if (fChangeMode == TLinkChangeMode::lcmMovePoint && PointCount() > 0 &&
               (fMovingPoint == 0 || fMovingPoint == PointCount() - 1)) {
        TGraphObject* o = Owner()->FindObjectAt(pt.X, pt.Y);
        fHookingObject = o;
        fHookingObjectID = o ? o->ID() : 0;
        // Alt prevents hooking. CanHook may run handlers that delete this link, hence the check
        // that follows.
        const bool accept = !shift.Has(TShiftStateItem::ssAlt) && o && CanHook(fMovingPoint, o);
        if (Gone())
            return;
        // The cursor is set again only when acceptance changes.
        if (accept != fAcceptingHook) {
            fAcceptingHook = accept;
            Owner()->SetPointerOverride(CursorFor(hitPoint | (static_cast<THitCode>(fMovingPoint) << 16)));
        }
    }
    TGraphObject::HandleMouseMove(shift, pt);
}

void TGraphLink::HandleMouseUp(TMouseButton button, TShiftState shift, TPoint pt)
{
    TKeepAlive keep(this);
    // The release of a right-button press that added a point: the left-button drag goes on.
    if (Dragging() && button == TMouseButton::mbRight && fChangeMode == TLinkChangeMode::lcmMovePoint)
        return;
    TGraphObject::HandleMouseUp(button, shift, pt);
    // A dragged end is hooked on release only if the last object under it accepted it.
    if (!Gone() && fChangeMode == TLinkChangeMode::lcmMovePoint && fAcceptingHook) {
        // The object may have been deleted since the pointer was over it.
        if (TGraphObject* o = LiveHookingObject())
            Hook(fMovingPoint, o);
    }
    ResetEditState();
}

TCursor TGraphLink::CursorFor(THitCode ht) const
{
    switch (HitPart(ht)) {
    case hitCaption:
        return fChangeMode == TLinkChangeMode::lcmMovePolyline ? crSizeAll : crHandPoint;
    case hitPoint:
        switch (fChangeMode) {
        case TLinkChangeMode::lcmRemovePoint:
            return crXHair3;
        case TLinkChangeMode::lcmMovePoint:
            return fAcceptingHook ? crXHairLink : crXHair2;
        default:
            return crHandPoint;
        }
    case hitSegment:
        switch (fChangeMode) {
        case TLinkChangeMode::lcmInsertPoint:
            return crXHair1;
        case TLinkChangeMode::lcmMovePolyline:
            return crSizeAll;
        default:
            return crHandPoint;
        }
    default:
        // A plain body hit shows the hand. Other codes go to the base class.
        return ht == hitBody ? crHandPoint : TGraphObject::CursorFor(ht);
    }
}

// --- Dragging --------------------------------------------------------------------------------------

TObjectSides TGraphLink::MovableSides(THitCode ht) const
{
    // Dragging the body, the caption or a point may go in any direction.
    if (ht & (hitBody | hitCaption | hitPoint))
        return AllObjectSides;
    return TGraphObject::MovableSides(ht);
}

void TGraphLink::SnapPartOffset(THitCode ht, int& dX, int& dY)
{
    // The reference point is the dragged point, or the first point for body and caption drags. The
    // owner adjusts dX and dY against it.
    std::optional<TPoint> ref;
    if (ht & hitPoint) {
        const int i = HitIndex(ht);
        if (i < PointCount())
            ref = fPoints[i];
    } else if ((ht & (hitBody | hitCaption)) && PointCount() > 0) {
        ref = fPoints[0];
    }
    if (ref)
        Owner()->SnapOffset(*ref, dX, dY);
}

bool TGraphLink::JoinDrag(THitCode ht)
{
    // Only body and caption drags join the drag of the other selected objects. A point drag stays
    // on this link.
    if (ht & (hitBody | hitCaption))
        return TGraphObject::JoinDrag(ht);
    return false;
}

bool TGraphLink::MovePart(THitCode ht, int dX, int dY)
{
    TKeepAlive keep(this);
    const int n = PointCount();
    if (ht & hitPoint) {
        const int i = HitIndex(ht);
        // Fixed and hooked points stay where they are.
        if (i >= n || IsFixedPoint(i, true))
            return false;
        fPoints[i].X += dX;
        fPoints[i].Y += dY;
        ReportChange(kGeometryChange);
        return true;
    }
    if (ht & (hitBody | hitCaption)) {
        int moved = 0;
        for (int i = 0; i < n; ++i) {
            if (!IsFixedPoint(i, true)) {
                fPoints[i].X += dX;
                fPoints[i].Y += dY;
                ++moved;
            }
        }
        // Only unfixed points move. When all of them moved and the change is not deferred, the
        // cheaper BoundsShifted is used; otherwise the line's shape changed and is fully reported.
        if (moved == 0)
            return false;
        if (moved == n && !IsChangeDeferred())
            BoundsShifted(dX, dY, 0, 0);
        else
            ReportChange(kGeometryChange);
        return true;
    }
    if (ht & kMarkerBits) {
        // The link stretches with the dragged side of a resized selection, away from the opposite
        // side or corner.
        const TRect b = BoundsRect();
        // ref is the side or corner opposite the marker, and ax and ay give the signed growth away
        // from it. For example, hitLeft with dX = -10 gives ref at the right middle and ax = 10.
        const int midX = (b.Left + b.Right) / 2, midY = (b.Top + b.Bottom) / 2;
        TPoint ref;
        int ax = 0, ay = 0;
        // The code is compared whole, so a marker code carrying other bits matches no case and
        // returns false.
        switch (ht) {
        case hitLeft:
            ref = {b.Right, midY};
            ax = -dX;
            break;
        case hitTop:
            ref = {midX, b.Bottom};
            ay = -dY;
            break;
        case hitRight:
            ref = {b.Left, midY};
            ax = dX;
            break;
        case hitBottom:
            ref = {midX, b.Top};
            ay = dY;
            break;
        case hitTopLeft:
            ref = {b.Right, b.Bottom};
            ax = -dX;
            ay = -dY;
            break;
        case hitTopRight:
            ref = {b.Left, b.Bottom};
            ax = dX;
            ay = -dY;
            break;
        case hitBottomLeft:
            ref = {b.Right, b.Top};
            ax = -dX;
            ay = dY;
            break;
        case hitBottomRight:
            ref = {b.Left, b.Top};
            ax = dX;
            ay = dY;
            break;
        default:
            return false;
        }
        // Hooked links and links with options refuse to stretch.
        if (!CanMove())
            return false;
        SpreadPoints(fPoints, ax, ay, ref);
        ReportChange(kGeometryChange);
        return true;
    }
    // Any other code is handled by the base class.
    return TGraphObject::MovePart(ht, dX, dY);
}
