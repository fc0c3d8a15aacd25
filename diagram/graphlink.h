// SPDX-License-Identifier: Apache-2.0
// TGraphLink: an open polyline of integer points whose first point may be hooked to a source object
// and whose last point may be hooked to a target object; hooked ends follow their objects. Every wall
// of a floor plan is one.
//
// The class is split over three sources: the point list, hit testing and mouse editing in
// graphlink.cpp, hooking in graphlink_hooks.cpp, and drawing (line, end marks, caption) in
// graphlink_draw.cpp.
//
// Vocabulary: point 0 is the start point, point PointCount() - 1 the end point, the points between
// are break points; segment i runs from point i to point i + 1. Hit codes carry a point or segment
// index in their upper 16 bits.
//
// Re-entrancy: hooking and unhooking fire graph events whose handlers may delete this link, the
// objects it is hooked to, or change the link again. Operations that call out hold the objects they
// work on (TKeepAlive) and check Gone() before they touch lists again, so no reference to a
// destroyed object is ever kept.
#pragma once

#include <cstdint>
#include <optional>

#include "diagram/graphobject.h"
#include "platform/region.h"

class TGraphLink : public TGraphObject
{
    DIAGRAM_DECLARE_CLASS()

public:
    static bool IsLinkClass() { return true; }

    // A finished link of the class in the graph: hooked to source (when given) at its start, running
    // through points, hooked to target (when given) at its end. Raises EGraphInvalidOperation when a
    // requested hook is refused (or a handler deletes the link while it is made); nothing of the link
    // stays in the graph then.
    static TGraphLink* CreateNew(TGraphLinkClass linkClass, TGraphControl* owner, TGraphObject* source,
                                 const TPoints& points, TGraphObject* target);
    template <class T>
    static T* CreateNew(TGraphControl* owner, TGraphObject* source, const TPoints& points,
                        TGraphObject* target)
    {
        return static_cast<T*>(Build(new T(owner), source, points, target));
    }

    explicit TGraphLink(TGraphControl* owner);

    // Takes the source's common properties and, from a link, its points, end marks, options and
    // caption placement, and hooks the ends the source has hooked (as far as the hook rules allow).
    void Assign(const TPersistent* Source) override;

    // --- Points ----------------------------------------------------------------------------------
    int PointCount() const { return static_cast<int>(fPoints.size()); }
    // Raises EPointListError "Invalid point index. (%d)" outside 0..PointCount() - 1.
    TPoint Points(int index) const;
    const TPoints& Polyline() const { return fPoints; }
    // Replaces the points; unless they are equal to the present ones both ends are released.
    void SetPolyline(const TPoints& value);

    // Appends a point (releasing the target) and answers its index.
    int AddPoint(TPoint pt);
    // Inserts at index, clamped to 0..PointCount(); a negative index releases the source.
    void InsertPoint(int index, TPoint pt);
    // Removes a point (releasing the end hooked there); an index outside the points is ignored.
    void RemovePoint(int index);
    // The lowest index whose point lies in the square of half-size neighborhood around pt; -1 if none.
    int IndexOfPoint(TPoint pt, int neighborhood) const;
    // Inserts pt into the nearest segment within reach; answers its index, 0 when none was near.
    int AddBreakPoint(TPoint pt);
    // Removes points on top of their predecessor and points on a straight run; answers whether any
    // point went.
    bool NormalizeBreakPoints(TLinkNormalizeOptions options);
    bool IsFixedPoint(int index, bool hookedPointsAsFixed) const;
    // Whether the whole link may be moved, turned or scaled: no end hooked, no point fixed.
    bool CanMove() const;

    // -1 with fewer than two points; ties keep the earlier segment.
    virtual int LongestSegment() const;
    virtual int NearestSegment(TPoint pt, int neighborhood) const;

    bool Rotate(double angle, TPoint origin);
    bool Scale(double factor);
    // Exchanges the ends: the points run backwards and source and target swap roles.
    void Reverse();

    // --- Hooks -----------------------------------------------------------------------------------
    TGraphObject* Source() const { return fSource; }
    TGraphObject* Target() const { return fTarget; }
    void SetSource(TGraphObject* value);
    void SetTarget(TGraphObject* value);
    // Identifiers of the ends as a document stores them; a reader sets them, ResolveReferences (at
    // FinishLoading) turns them into objects.
    uint32_t SourceID() const { return fSourceID; }
    uint32_t TargetID() const { return fTargetID; }
    void SetSourceID(uint32_t value);
    void SetTargetID(uint32_t value);

    int HookedPointCount() const { return (fSource ? 1 : 0) + (fTarget ? 1 : 0); }
    TGraphObject* HookedObjectOf(int index) const;
    bool IsHookedPoint(int index) const { return HookedObjectOf(index) != nullptr; }
    int HookedIndexOf(const TGraphObject* graphObject) const;
    bool CanHook(int index, TGraphObject* graphObject);
    bool Hook(int index, TGraphObject* graphObject);
    // Releases the end hooked to graphObject; answers its index or -1.
    int Unhook(TGraphObject* graphObject);
    // Releases the source (index 0) or the target (the end point); false for any other index.
    bool Unhook(int index);
    bool CanLink(TGraphObject* aSource, TGraphObject* aTarget);
    bool Link(TGraphObject* aSource, TGraphObject* aTarget);

    // --- End marks and caption -------------------------------------------------------------------
    TLinkBeginEndStyle BeginStyle() const { return fBeginStyle; }
    void SetBeginStyle(TLinkBeginEndStyle value);
    uint8_t BeginSize() const { return fBeginSize; }
    void SetBeginSize(uint8_t value);
    TLinkBeginEndStyle EndStyle() const { return fEndStyle; }
    void SetEndStyle(TLinkBeginEndStyle value);
    uint8_t EndSize() const { return fEndSize; }
    void SetEndSize(uint8_t value);
    TGraphLinkOptions LinkOptions() const { return fLinkOptions; }
    void SetLinkOptions(TGraphLinkOptions value);
    // The segment carrying the caption; -1 (or any index that is no segment) picks the longest.
    int TextPosition() const { return fTextPosition; }
    void SetTextPosition(int value);
    int TextSpacing() const { return fTextSpacing; }
    void SetTextSpacing(int value);

    // The caption as laid out: its turned area (none when no caption shows), the segment carrying
    // it, that segment's direction and the bottom centre of the text.
    const std::optional<TRegion>& TextRegion() const { return fTextRegion; }
    int TextLine() const { return fTextLine; }
    double TextAngle() const { return fTextAngle; }
    TPoint TextCenter() const { return fTextCenter; }

    // Mouse editing state: the edit the pointer position or the current press chose, the point being
    // dragged, and whether the dragged end would hook where it is.
    TLinkChangeMode ChangeMode() const { return fChangeMode; }
    int MovingPoint() const { return fMovingPoint; }
    bool AcceptingHook() const { return fAcceptingHook; }

    // Length of an end mark along the line (arrows) or its half-size (circle, diamond).
    virtual int EndMarkSize(TLinkBeginEndStyle style, int size) const;

    // --- TGraphObject ----------------------------------------------------------------------------
    TRect BoundsRect() const override;
    // A link's bounds follow its points; writing them does nothing.
    void SetBoundsRect(const TRect&) override {}
    TPoint AnchorPoint() const override;
    TPoint AnchorPointFrom(TPoint refPt) const override;
    bool ContainsRect(const TRect& rect) override;
    TCursor CursorFor(THitCode ht) const override;
    TObjectSides MovableSides(THitCode ht) const override;
    bool MovePart(THitCode ht, int dX, int dY) override;
    void SnapPartOffset(THitCode ht, int& dX, int& dY) override;
    bool JoinDrag(THitCode ht) override;
    void ShiftBy(int dX, int dY) override;
    void HandleMouseDown(TMouseButton button, TShiftState shift, TPoint pt) override;
    void HandleMouseMove(TShiftState shift, TPoint pt) override;
    void HandleMouseUp(TMouseButton button, TShiftState shift, TPoint pt) override;
    void RemapID(uint32_t oldID, uint32_t newID) override;
    void RemapObject(TGraphObject* oldObject, TGraphObject* newObject) override;
    void FinishLoading() override;
    void ReferenceChanged(TGraphObject* graphObject, TReferenceChange flag) override;

protected:
    ~TGraphLink() override;

    void InformDependents(TReferenceChange flag) override;
    void ResolveReferences() override;
    void AdjustToReferences() override;
    void PlaceText(bool recalc, int dX, int dY) override;
    void DrawMarkers(TCanvas& canvas) override;
    void DrawOutline(TCanvas& canvas) override;
    void DrawCaption(TCanvas& canvas) override;
    void DrawBody(TCanvas& canvas) override;
    TRect ComputeVisualRect() override;
    THitCode ShapeHitTest(TPoint pt) override;

    // Lays out the caption (fTextToShow, fTextLine, fTextCenter, fTextAngle) and answers its turned
    // area; none when there is no caption or no room for it.
    virtual std::optional<TRegion> BuildCaptionRegion();
    // Sets fChangeMode to the edit a press with these keys on that part would do.
    virtual void ChooseEditMode(THitCode ht, TShiftState shift);
    // The area an end mark at pt covers, grown by the pen unless it is inside-frame.
    virtual TRect EndMarkBounds(TPoint pt, TLinkBeginEndStyle style, int size, double angle) const;
    // Draws an end mark at pt pointing along angle (out of the line) and answers where the line must
    // stop so that a wide pen does not poke through the mark.
    virtual TPoint DrawEndMark(TCanvas& canvas, TPoint pt, int size, TLinkBeginEndStyle style, double angle);

    // Direction out of the line at the start and at the end point (two points at least).
    double StartAngle() const;
    double EndAngle() const;

private:
    // Finishes a constructed link: points, hooks, then joining the graph (see CreateNew).
    static TGraphLink* Build(TGraphLink* link, TGraphObject* source, const TPoints& points,
                             TGraphObject* target);

    // The two ends by role, whatever the point count.
    bool CanHookEnd(bool atTarget, TGraphObject* graphObject);
    bool HookEnd(bool atTarget, TGraphObject* graphObject);
    // The index the target end has once hooked (hooking a target gives a link two points at least).
    int TargetIndex() const;
    // Releases one end; answers the released end's index or -1 when it was free.
    int UnhookEnd(bool atTarget);
    // Whether another link may meet this one at point index (free, or hooked to a link).
    bool IsUsablePoint(int index) const;
    // The object the dragged end would hook to, if it still stands in the graph.
    TGraphObject* LiveHookingObject() const;
    void ResetEditState();

    TPoints fPoints;
    TGraphObject* fSource = nullptr;
    TGraphObject* fTarget = nullptr;
    int fTextPosition = -1;
    int fTextSpacing = 0;
    TLinkBeginEndStyle fBeginStyle = TLinkBeginEndStyle::lsNone;
    uint8_t fBeginSize = 6;
    TLinkBeginEndStyle fEndStyle = TLinkBeginEndStyle::lsArrow;
    uint8_t fEndSize = 6;
    TGraphLinkOptions fLinkOptions;
    std::optional<TRegion> fTextRegion;
    double fTextAngle = 0;
    TPoint fTextCenter;
    int fTextLine = -1;
    TLinkChangeMode fChangeMode = TLinkChangeMode::lcmNone;
    bool fAcceptingHook = false;
    // Kept with its identifier: the object may be deleted between the press and the release.
    TGraphObject* fHookingObject = nullptr;
    uint32_t fHookingObjectID = 0;
    int fMovingPoint = -1;
    uint32_t fSourceID = 0;
    uint32_t fTargetID = 0;
    bool UpdatingEndPoints = false;
    bool CheckingLink = false;
};
