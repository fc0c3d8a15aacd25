// TGraphControl: owns, shows, edits and stores one graph. This header holds the whole control; its
// parts live in separate sources: the container (objects, selection, identifiers, events, class
// registry) in graphcontrol.cpp, the constraints in graphconstraints.cpp, and the view, interaction,
// output and storage parts beside them as they grow.
//
// The control reaches its window only through a TControlHost; without one it runs headless.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "diagram/graphobject.h"
#include "diagram/graphobjectlist.h"
#include "diagram/graphtypes.h"
#include "diagram/persistent.h"
#include "diagram/spatialindex.h"
#include "platform/color.h"
#include "platform/enumident.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/input.h"

class TCanvas;

// Placement bounds of a graph: where objects may be put.
class TGraphConstraints : public TPersistent
{
public:
    explicit TGraphConstraints(TGraphControl* owner);

    std::string_view ClassName() const override { return "TGraphConstraints"; }
    void Assign(const TPersistent* Source) override;

    TGraphControl* Owner() const { return fOwner; }
    const TRect& BoundsRect() const { return fBoundsRect; }
    void SetBoundsRect(const TRect& rect);
    void SetBounds(int aLeft, int aTop, int aWidth, int aHeight);
    const TRect& SourceRect() const { return fSourceRect; }
    void SetSourceRect(const TRect& rect) { fSourceRect = rect; }

    int MinLeft() const { return fBoundsRect.Left; }
    int MinTop() const { return fBoundsRect.Top; }
    int MaxRight() const { return fBoundsRect.Right; }
    int MaxBottom() const { return fBoundsRect.Bottom; }
    void SetMinLeft(int v);
    void SetMinTop(int v);
    void SetMaxRight(int v);
    void SetMaxBottom(int v);

    // Every point inside the bounds (left/top edges inside, right/bottom outside); true for none.
    bool WithinBounds(const TPoint* points, int count) const;
    bool WithinBounds(const TPoints& points) const
    {
        return WithinBounds(points.data(), static_cast<int>(points.size()));
    }
    // Clamp into the bounds, both ends inclusive; true when nothing had to change.
    bool ConfinePt(TPoint& pt) const;
    // Cut the sides lying outside back to the bounds; true when nothing had to change.
    bool ConfineRect(TRect& rect) const;
    // Limit a drag offset so that the moving sides of SourceRect stay inside; true when an offset
    // remains.
    bool ConfineOffset(int& dX, int& dY, TObjectSides mobility) const;

    std::function<void(TGraphConstraints*)> OnChange;

protected:
    virtual void ConstraintsChanged();

private:
    TGraphControl* fOwner;
    TRect fBoundsRect{0, 0, 65535, 65535};
    TRect fSourceRect;
};

class TGraphControl
{
public:
    // Event types.
    using TGraphNotifyEvent = std::function<void(TGraphControl* Graph)>;
    using TGraphObjectEvent = std::function<void(TGraphControl* Graph, TGraphObject* GraphObject)>;
    using TGraphContextPopupEvent =
        std::function<void(TGraphControl* Graph, TGraphObject* GraphObject, TPoint MousePos, bool& Handled)>;
    using TGraphObjectDrawEvent =
        std::function<void(TGraphControl* Graph, TGraphObject* GraphObject, TCanvas& Canvas)>;
    using TGraphBeginDragEvent =
        std::function<void(TGraphControl* Graph, TGraphObject* GraphObject, THitCode HT)>;
    using TGraphEndDragEvent =
        std::function<void(TGraphControl* Graph, TGraphObject* GraphObject, THitCode HT, bool Cancelled)>;
    using TGraphHookEvent =
        std::function<void(TGraphControl* Graph, TGraphObject* GraphObject, TGraphLink* Link, int Index)>;
    using TGraphCanHookEvent = std::function<void(TGraphControl* Graph, TGraphObject* GraphObject,
                                                  TGraphLink* Link, int Index, bool& CanHook)>;
    using TGraphCanLinkEvent = std::function<void(TGraphControl* Graph, TGraphLink* Link, TGraphObject* Source,
                                                  TGraphObject* Target, bool& CanLink)>;
    using TCanMoveResizeNodeEvent =
        std::function<void(TGraphControl* Graph, TGraphNode* Node, int& NewLeft, int& NewTop, int& NewWidth,
                           int& NewHeight, bool& CanMove, bool& CanResize)>;
    using TCanRemoveObjectEvent =
        std::function<void(TGraphControl* Graph, TGraphObject* GraphObject, bool& CanRemove)>;
    using TGraphNodeEvent = std::function<void(TGraphControl* Graph, TGraphNode* Node)>;
    using TGraphDrawEvent = std::function<void(TGraphControl* Graph, TCanvas& Canvas)>;
    using TGraphInfoTipEvent =
        std::function<void(TGraphControl* Graph, TGraphObject* GraphObject, std::u16string& InfoTip)>;
    using TGraphForEachMethod = std::function<bool(TGraphObject* GraphObject, intptr_t UserData)>;

    TGraphControl();
    virtual ~TGraphControl();
    TGraphControl(const TGraphControl&) = delete;
    TGraphControl& operator=(const TGraphControl&) = delete;

    // The window this control shows in, or none.
    TControlHost* Host() const { return fHost; }
    void SetHost(TControlHost* host) { fHost = host; }

    // --- Objects -------------------------------------------------------------------------------
    const TGraphObjectList& Objects() const { return fObjects; }
    TGraphObjectList& Objects() { return fObjects; }
    const TGraphObjectList& SelectedObjects() const { return fSelectedObjects; }
    TGraphObjectList& SelectedObjects() { return fSelectedObjects; }
    const TGraphObjectList& DraggingObjects() const { return fDraggingObjects; }

    // A node of the class (or DefaultNodeClass) with the bounds; none when its construction failed.
    TGraphNode* InsertNode(const TRect& bounds, TGraphNodeClass nodeClass = nullptr);
    // A link of the class (or DefaultLinkClass) hooked to source and/or target, running through the
    // points; none when it cannot be made (a hook refused, say).
    TGraphLink* InsertLink(TGraphObject* source, TGraphObject* target, TGraphLinkClass linkClass = nullptr);
    TGraphLink* InsertLink(TGraphObject* source, const TPoints& points, TGraphLinkClass linkClass = nullptr);
    TGraphLink* InsertLink(const TPoints& points, TGraphObject* target, TGraphLinkClass linkClass = nullptr);
    TGraphLink* InsertLink(const TPoints& points, TGraphLinkClass linkClass = nullptr);

    TGraphObject* FindObjectByID(uint32_t id) const;
    int ObjectsCount(const TGraphObjectClass* cls = nullptr) const;
    int SelectedObjectsCount(const TGraphObjectClass* cls = nullptr) const;
    int ForEachObject(const TGraphForEachMethod& callback, intptr_t userData, bool selection);
    TGraphObject* FindNextObject(int startIndex, bool inclusive, bool backward, bool wrap,
                                 const TGraphObjectClass* cls = nullptr) const;
    bool SelectNextObject(bool backward, const TGraphObjectClass* cls = nullptr);
    void ClearSelection();
    void Clear();

    void BeginUpdate();
    void EndUpdate();

    bool Modified() const { return fModified; }
    void SetModified(bool value);

    TGraphNodeClass DefaultNodeClass() const { return fDefaultNodeClass; }
    void SetDefaultNodeClass(TGraphNodeClass cls) { fDefaultNodeClass = cls; }
    TGraphLinkClass DefaultLinkClass() const { return fDefaultLinkClass; }
    void SetDefaultLinkClass(TGraphLinkClass cls) { fDefaultLinkClass = cls; }

    TGraphConstraints& GraphConstraints() { return *fGraphConstraints; }
    const TGraphConstraints& GraphConstraints() const { return *fGraphConstraints; }
    void SetGraphConstraints(const TGraphConstraints& value) { fGraphConstraints->Assign(&value); }

    uint16_t MinNodeSize() const { return fMinNodeSize; }
    void SetMinNodeSize(uint16_t value) { fMinNodeSize = value; }
    bool LockNodes() const { return fLockNodes; }
    void SetLockNodes(bool value);
    bool LockLinks() const { return fLockLinks; }
    void SetLockLinks(bool value);

    TGraphObject* DragSource() const { return fDragSource; }
    TGraphObject* ObjectAtCursor() const { return fObjectAtCursor; }
    THitCode DragHitTest() const { return fDragHitTest; }
    TPoint DragTargetPt() const { return fDragTargetPt; }

    // --- Class registry (shared by all controls) -----------------------------------------------
    static void Register(const TGraphObjectClass* cls);
    static void Unregister(const TGraphObjectClass* cls);
    static int NodeClassCount();
    static const TGraphObjectClass* NodeClasses(int index);
    static int LinkClassCount();
    static const TGraphObjectClass* LinkClasses(int index);
    // The streamable class of that name (case-insensitive), registered here or as an engine class.
    static const TGraphObjectClass* FindClass(std::string_view name);
    // Registers the engine's own classes in their documented order; call once at start-up.
    static void RegisterEngineClasses();
    static void UnregisterEngineClasses();

    // --- View settings (the view part of the control uses and extends these) --------------------
    TColor Color() const { return fColor; }
    void SetColor(TColor value);
    const TFont& Font() const { return fFont; }
    TFont& Font() { return fFont; }
    void SetFont(const TFont& value) { fFont.Assign(value); }
    uint16_t Zoom() const { return fZoom; }
    uint8_t GridSize() const { return fGridSize; }
    void SetGridSize(int value);
    bool SnapToGrid() const { return fSnapToGrid; }
    void SetSnapToGrid(bool value) { fSnapToGrid = value; }
    bool ShowHiddenObjects() const { return fShowHiddenObjects; }
    void SetShowHiddenObjects(bool value);
    TColor MarkerColor() const { return fMarkerColor; }
    void SetMarkerColor(TColor value);
    uint8_t MarkerSize() const { return fMarkerSize; }
    void SetMarkerSize(int value);
    TCursor Cursor() const { return fCursor; }
    void SetCursor(TCursor value) { fCursor = value; }
    bool ReadsRightToLeft() const { return fRightToLeft; }
    void SetRightToLeft(bool value) { fRightToLeft = value; }
    TGraphCommandMode CommandMode() const { return fCommandMode; }
    void SetCommandMode(TGraphCommandMode value);
    int HorzScrollPosition() const { return fHorzScrollPosition; }
    int VertScrollPosition() const { return fVertScrollPosition; }

    // Grid snapping (does not look at SnapToGrid: callers decide whether to snap).
    TPoint SnapPoint(TPoint pt) const;
    void SnapOffset(TPoint pt, int& dX, int& dY) const;

    // Graph coordinates to client pixels and back, with the zoom and scroll positions.
    TPoint GraphToClient(int x, int y) const;
    TPoint ClientToGraph(int x, int y) const;
    // Repaints a graph rectangle (inside an update: remembered until EndUpdate), or everything.
    void InvalidateRect(const TRect& rect);
    void Invalidate();
    // A memory canvas for measuring captions, made on first use and kept.
    TCanvas& MeasuringCanvas();
    // Sets the application-wide pointer shape through the host.
    void SetPointerOverride(TCursor cursor);

    // Cached bounds of the showing objects of a list (see BoundsOfObjects).
    TRect GraphBounds();
    TRect SelectionBounds();
    TRect DraggingBounds();

    // The object under a graph point, preferring selected ones; with LookAfter, only objects below
    // it are considered. Candidates come from a spatial index of the visual rectangles.
    TGraphObject* FindObjectAt(int x, int y, TGraphObject* lookAfter = nullptr);

    // --- The graph's side of object changes and drags (called by the objects) ------------------
    // An object's cached visual rectangle changed.
    void VisualRectChanged(TGraphObject* graphObject);
    virtual void ObjectChanged(TGraphObject* graphObject, TGraphChangeFlags flags);
    virtual uint32_t AllocateID(TGraphObject* graphObject);
    // Gives an object a new identifier, keeping the identifier index right.
    void ChangeObjectID(TGraphObject* graphObject, uint32_t newID);
    virtual void BoundsOfObjects(const TGraphObjectList& list, TRect& rect) const;
    virtual bool StartDragging(TGraphObject* graphObject, TPoint pt, THitCode ht);
    virtual void DragSelectionBy(int dX, int dY);
    virtual void StopDragging(bool accept);
    virtual void ChangeObjectAtCursor(TGraphObject* graphObject);
    // Recomputes the scroll ranges; the scroll-bar part fills this in.
    virtual void RecalcScrollRanges() {}
    void ScrollInView(TPoint pt);

    bool Destroying() const { return fDestroying; }
    bool QueryEventsSuspended() const { return SuspendQueryEvents > 0; }
    int SuspendQueryEvents = 0;

    // --- Dispatchers, in their documented order -------------------------------------------------
    virtual void FireZoomChange();
    virtual void FireGraphChange();
    virtual void FireCommandModeChange();
    virtual void FireBeforeDraw(TCanvas& canvas);
    virtual void FireAfterDraw(TCanvas& canvas);
    virtual void FireObjectClick(TGraphObject* graphObject);
    virtual void FireObjectDblClick(TGraphObject* graphObject);
    virtual void FireObjectInitInstance(TGraphObject* graphObject);
    virtual void FireObjectInsert(TGraphObject* graphObject);
    virtual void FireObjectRemove(TGraphObject* graphObject);
    virtual void FireObjectSelect(TGraphObject* graphObject);
    virtual void FireObjectChange(TGraphObject* graphObject);
    virtual void FireObjectMouseEnter(TGraphObject* graphObject);
    virtual void FireObjectMouseLeave(TGraphObject* graphObject);
    virtual void FireObjectBeforeDraw(TGraphObject* graphObject, TCanvas& canvas);
    virtual void FireObjectAfterDraw(TGraphObject* graphObject, TCanvas& canvas);
    virtual bool FireObjectContextPopup(TGraphObject* graphObject, TPoint mousePos);
    virtual void FireObjectBeginDrag(TGraphObject* graphObject, THitCode ht);
    virtual void FireObjectEndDrag(TGraphObject* graphObject, THitCode ht, bool cancelled);
    virtual void FireObjectUnhook(TGraphObject* graphObject, TGraphLink* link, int index);
    virtual void FireObjectHook(TGraphObject* graphObject, TGraphLink* link, int index);
    // canHook is the verdict the handler starts from (whether the object is linkable).
    virtual bool FireCanHookLink(TGraphObject* graphObject, TGraphLink* link, int index, bool canHook);
    virtual bool FireCanLinkObjects(TGraphLink* link, TGraphObject* source, TGraphObject* target);
    virtual void FireCanMoveResizeNode(TGraphNode* node, int& newLeft, int& newTop, int& newWidth,
                                       int& newHeight, bool& canMove, bool& canResize);
    virtual bool FireCanRemoveObject(TGraphObject* graphObject);
    virtual void FireNodeMoveResize(TGraphNode* node);

    // --- Events ---------------------------------------------------------------------------------
    TGraphObjectEvent OnObjectInitInstance;
    TGraphObjectEvent OnObjectInsert;
    TGraphObjectEvent OnObjectRemove;
    TGraphObjectEvent OnObjectChange;
    TGraphObjectEvent OnObjectSelect;
    TGraphObjectEvent OnObjectClick;
    TGraphObjectEvent OnObjectDblClick;
    TGraphObjectEvent OnObjectMouseEnter;
    TGraphObjectEvent OnObjectMouseLeave;
    TGraphContextPopupEvent OnObjectContextPopup;
    TGraphObjectDrawEvent OnObjectBeforeDraw;
    TGraphObjectDrawEvent OnObjectAfterDraw;
    TGraphBeginDragEvent OnObjectBeginDrag;
    TGraphEndDragEvent OnObjectEndDrag;
    TGraphHookEvent OnObjectHook;
    TGraphHookEvent OnObjectUnhook;
    TGraphCanHookEvent OnCanHookLink;
    TGraphCanLinkEvent OnCanLinkObjects;
    TCanMoveResizeNodeEvent OnCanMoveResizeNode;
    TCanRemoveObjectEvent OnCanRemoveObject;
    TGraphNodeEvent OnNodeMoveResize;
    TGraphNotifyEvent OnGraphChange;
    TGraphNotifyEvent OnCommandModeChange;
    TGraphNotifyEvent OnZoomChange;
    TGraphDrawEvent OnBeforeDraw;
    TGraphDrawEvent OnAfterDraw;
    TGraphInfoTipEvent OnInfoTip;

protected:
    void ObjectsListChanged(TGraphObjectList* sender, TGraphObject* graphObject, TGraphObjectListAction action);
    void SelectionListChanged(TGraphObjectList* sender, TGraphObject* graphObject,
                              TGraphObjectListAction action);
    void DraggingListChanged(TGraphObjectList* sender, TGraphObject* graphObject,
                             TGraphObjectListAction action);
    void FontChanged(TGraphicsObject* sender);

private:
    friend class TGraphObject;

    enum TBoundsCache { bcGraph, bcSelection, bcDragging };
    void MarkBoundsStale(TBoundsCache which) { fBoundsStale[which] = true; }
    void MarkAllBoundsStale() { fBoundsStale[0] = fBoundsStale[1] = fBoundsStale[2] = true; }
    TRect CachedBounds(TBoundsCache which, const TGraphObjectList& list);
    void InvalidateClientRect(const TRect* rect);
    // Identifier index: how many objects of the graph carry each identifier.
    void IndexID(uint32_t id);
    void UnindexID(uint32_t id);
    bool IDInUseByOther(uint32_t id, const TGraphObject* other) const;

    TControlHost* fHost = nullptr;
    bool fDestroying = false;
    std::unique_ptr<TCanvas> fMeasuringCanvas;

    bool fLockNodes = false;
    bool fLockLinks = false;
    TGraphObjectList fObjects;
    TGraphObjectList fSelectedObjects;
    TGraphObjectList fDraggingObjects;
    TGraphNodeClass fDefaultNodeClass = nullptr;
    TGraphLinkClass fDefaultLinkClass = nullptr;
    bool fModified = false;
    std::unique_ptr<TGraphConstraints> fGraphConstraints;
    uint16_t fMinNodeSize = 16;
    TGraphObject* fDragSource = nullptr;
    bool fDragModified = false;
    THitCode fDragHitTest = hitNone;
    TPoint fDragSourcePt;
    TPoint fDragTargetPt;
    TGraphObject* fObjectAtCursor = nullptr;
    TGraphCommandMode fCommandMode = TGraphCommandMode::cmEdit;

    int UpdateCount = 0;
    int SaveModified = 0;
    bool SaveRangeChange = false;
    TRect SaveInvalidateRect = NoAreaRect;
    bool fBoundsStale[3] = {true, true, true};
    TRect SaveBounds[3];

    TRect IndexRectOf(const TGraphObject* graphObject) const;
    void RenumberZStamps();
    void RebuildSpatialIndex();
    TSpatialIndex fSpatialIndex;
    uint64_t fNextZStamp = 0;
    std::vector<TGraphObject*> fCandidates; // scratch for FindObjectAt

    // Identifiers in use: identifier -> number of objects of fObjects carrying it.
    std::unordered_map<uint32_t, int> fIDsInUse;

    TColor fColor = clWindow;
    TFont fFont;
    uint16_t fZoom = 100;
    uint8_t fGridSize = 8;
    bool fSnapToGrid = true;
    bool fShowHiddenObjects = false;
    TColor fMarkerColor = clBlack;
    uint8_t fMarkerSize = 3;
    TCursor fCursor = crDefault;
    bool fRightToLeft = false;
    int fHorzScrollPosition = 0;
    int fVertScrollPosition = 0;
};
