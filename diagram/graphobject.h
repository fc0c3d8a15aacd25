// SPDX-License-Identifier: Apache-2.0
// TGraphObject: the base of every object a graph holds (nodes, links and the plan elements built on
// them). It carries identity, styles, caption, options, visibility and selection, life-cycle states,
// the lists that tie objects together, the cached visual rectangle and change batching, and the generic
// parts of hit testing, drawing, mouse and key handling and dragging.
//
// Every change goes through ReportChange, which mends what depends on it inside the object, tells the
// dependents and hands the change to the graph (TGraphControl::ObjectChanged).
//
// Life cycle. Objects are made only through TGraphObject::Create<T> (or a class descriptor's Construct
// followed by AfterConstruction): the C++ constructor sets defaults with osCreating set, then
// AfterConstruction gives the object its identifier, prepares it and appends it to the graph, which
// owns it from then on. Objects are destroyed only through Free() (or Delete()), never by `delete`
// from outside: the graph-facing part of destruction needs the object's full dynamic type.
//
// Event handlers may free an object while one of its own operations is still running (a handler of
// the select event deleting the object being selected, say). Operations that call out hold a
// TKeepAlive; Free() then tears the object down at once (it leaves the graph, dependents are told) but
// the memory is released only when the outermost such operation returns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "diagram/graphobjectlist.h"
#include "diagram/graphtypes.h"
#include "diagram/persistent.h"
#include "diagram/spatialindex.h"
#include "platform/graphics.h"
#include "platform/input.h"

class TCanvas;
class TStream;

class TGraphObject : public TPersistent
{
public:
    static const TGraphObjectClass ClassInfo;
    virtual const TGraphObjectClass* ClassType() const { return &ClassInfo; }
    std::string_view ClassName() const override { return ClassType()->Name; }
    bool InheritsFrom(const TGraphObjectClass* cls) const { return ClassType()->InheritsFrom(cls); }

    // Makes a finished object of class T in the graph: construction, then AfterConstruction. When
    // anything fails the half-made object is discarded and the error propagates.
    template <class T> static T* Create(TGraphControl* owner)
    {
        return FinishConstruction(new T(owner), [](T*) {});
    }
    // The same, running Init on the constructed object before it is finished (CreateNew and the like).
    // None when a handler of the insertion freed the object again before it was handed out.
    template <class T, class InitFn> static T* FinishConstruction(T* obj, InitFn&& init)
    {
        try {
            init(obj);
        } catch (...) {
            obj->DiscardUnfinished();
            throw;
        }
        TKeepAlive keep(obj);
        try {
            obj->AfterConstruction();
        } catch (...) {
            if (!obj->Gone())
                obj->DiscardUnfinished();
            throw;
        }
        return obj->Gone() ? nullptr : obj;
    }

    // Destroys the object: removes it from its graph, tells its dependents, frees it.
    void Free();
    // Destroys the object when the graph allows it (OnCanRemoveObject); answers whether it did.
    // After true the object is gone.
    bool Delete();
    virtual bool CanDelete();

    // Persistence of state.
    void Assign(const TPersistent* Source) override;

    // Identity and ownership.
    uint32_t ID() const { return fID; }
    TGraphControl* Owner() const { return fOwner; }
    TGraphObjectStates States() const { return fStates; }
    bool Dragging() const { return fStates.Has(TGraphObjectState::osDragging); }
    // True from the moment Free() starts tearing the object down: it leaves (or has left) its graph
    // and every list, and is neither selected, drawn nor hit any more. Its memory stays only while an
    // operation holds it (see the header comment), so code that called out to handlers checks this
    // before it touches the object's lists, its graph or its neighbours again.
    bool Gone() const { return fStates.Has(TGraphObjectState::osDestroying); }
    // Drawn and hit: Visible, or the graph shows hidden objects.
    bool Showing() const;

    static bool IsLinkClass() { return false; }
    bool IsLink() const { return ClassType()->IsLink(); }
    bool IsNode() const { return !IsLink(); }
    virtual bool IsLocked() const;

    // Styles. Setting copies the given style into the owned one.
    const TPen& Pen() const { return fPen; }
    TPen& Pen() { return fPen; }
    void SetPen(const TPen& value) { fPen.Assign(value); }
    const TBrush& Brush() const { return fBrush; }
    TBrush& Brush() { return fBrush; }
    void SetBrush(const TBrush& value) { fBrush.Assign(value); }
    const TFont& Font() const { return fFont; }
    TFont& Font() { return fFont; }
    void SetFont(const TFont& value) { fFont.Assign(value); }
    bool ParentFont() const { return fParentFont; }
    void SetParentFont(bool value);

    const std::u16string& Text() const { return fText; }
    void SetText(const std::u16string& value);
    const std::u16string& Hint() const { return fHint; }
    void SetHint(const std::u16string& value);
    // The part of the caption that shows (laid out first when a layout is pending).
    const std::u16string& TextToShow() const
    {
        CaptionNeeded();
        return fTextToShow;
    }
    TGraphObjectOptions Options() const { return fOptions; }
    void SetOptions(TGraphObjectOptions value);
    bool Visible() const { return fVisible; }
    void SetVisible(bool value);
    bool Selected() const { return fSelected; }
    void SetSelected(bool value);
    int32_t Tag() const { return fTag; }
    void SetTag(int32_t value) { fTag = value; }
    void* Data() const { return fData; }
    void SetData(void* value) { fData = value; }
    bool HasCustomData() const { return fHasCustomData; }
    void SetHasCustomData(bool value);

    int ZOrder() const;
    void SetZOrder(int value);
    void BringToFront();
    void SendToBack();

    virtual TRect BoundsRect() const = 0;
    virtual void SetBoundsRect(const TRect& rect) = 0;
    const TRect& VisualRect() const { return fVisualRect; }
    virtual TRect SelectedVisualRect() const;

    int DependentCount() const { return fDependentList.Count(); }
    int LinkInputCount() const { return fLinkInputList.Count(); }
    int LinkOutputCount() const { return fLinkOutputList.Count(); }
    TGraphObject* Dependents(int index) const { return fDependentList.Items(index); }
    TGraphObject* LinkInputs(int index) const { return fLinkInputList.Items(index); }
    TGraphObject* LinkOutputs(int index) const { return fLinkOutputList.Items(index); }

    // Change batching: changes between the outermost BeginUpdate and EndUpdate are reported once.
    void BeginUpdate();
    void EndUpdate();
    // Asks the graph to repaint the object's area.
    void Invalidate();

    // Hit testing (graph coordinates). HitTest answers hitNone outside the (selected) visual rectangle,
    // the shape's answer inside, and hitUnselectable for an object that cannot be selected.
    THitCode HitTest(TPoint pt);
    bool ContainsPoint(int x, int y) { return HitTest({x, y}) != hitNone; }
    virtual bool ContainsRect(const TRect& rect);

    // Dragging, the object side.
    bool BeginDrag(TPoint pt, THitCode ht = hitAsk);
    bool DragTo(TPoint pt, bool snapToGrid);
    bool DragBy(int dX, int dY, bool snapToGrid);
    bool EndDrag(bool accept);

    // Mouse and keys, routed here by the graph.
    virtual void HandleMouseDown(TMouseButton button, TShiftState shift, TPoint pt);
    virtual void HandleMouseMove(TShiftState shift, TPoint pt);
    virtual void HandleMouseUp(TMouseButton button, TShiftState shift, TPoint pt);
    virtual bool HandleKeyDown(uint16_t& key, TShiftState shift);

    // Where a link aims at this object, and where a link coming from refPt meets it.
    virtual TPoint AnchorPoint() const = 0;
    virtual TPoint AnchorPointFrom(TPoint refPt) const = 0;

    // Drawing (the graph calls these while painting).
    virtual void Render(TCanvas& canvas);
    virtual void RenderEditState(TCanvas& canvas);
    virtual bool IsDrawnOn(TCanvas& canvas) const;

    // The cursor shown over the part answered by HitTest.
    virtual TCursor CursorFor(THitCode ht) const;
    virtual TObjectSides MovableSides(THitCode ht) const;
    virtual bool MovePart(THitCode ht, int dX, int dY);
    virtual void SnapPartOffset(THitCode ht, int& dX, int& dY);
    virtual bool JoinDrag(THitCode ht);
    virtual bool LeaveDrag();
    void SuspendDrag();
    void ResumeDrag();
    virtual void ShiftBy(int dX, int dY) = 0;

    // Identifier and reference maintenance (loading, merging, class conversion).
    virtual void RemapID(uint32_t oldID, uint32_t newID);
    virtual void RemapObject(TGraphObject* oldObject, TGraphObject* newObject);
    virtual void FinishLoading();
    virtual void ReferenceChanged(TGraphObject* graphObject, TReferenceChange flag);
    virtual void OwnerFontChanged();

    // Half-size of the squares within which markers and points are hit.
    virtual int HitRadius() const;

    // --- Storage: records, loading and class conversion (diagram/storage/graphobject_stream.cpp) ----------
    // Writes the object's record (identifier and stored properties) at the stream's position.
    virtual void SaveToStream(TStream& stream);
    // Reads one record into the object inside an update batch, then takes its identifier; unless the
    // object is being constructed it is prepared again. On failure the properties read so far stay.
    virtual void LoadFromStream(TStream& stream);
    // Whether the class stores the property (a path below G such as "Pen.Width") whatever its
    // value. The base answers false: properties equal to their declared default are left out.
    virtual bool StoresAlways(std::string_view propertyPath) const;
    // A finished object of the class, read from the stream: it keeps the stored identifier and stays
    // osLoading until the graph calls FinishLoading. The object is discarded when reading fails.
    static TGraphObject* CreateLoaded(const TGraphObjectClass* cls, TGraphControl* owner, TStream& stream);
    // A new object of the class standing where old stands (same identifier, stored properties,
    // place in the lists, links re-pointed). The caller frees old afterwards.
    static TGraphObject* CreateInPlaceOf(const TGraphObjectClass* cls, TGraphObject* old);
    // Replaces this object by one of anotherClass and answers the object that stands there
    // afterwards: this object when the class is empty, its own, or of the other kind (node/link);
    // otherwise the new object, and this one is gone.
    TGraphObject* ConvertTo(const TGraphObjectClass* anotherClass);

    // Held by operations that call out to handlers; see the header comment. Holding none is allowed,
    // so callers with an optional object need not test first.
    class TKeepAlive
    {
    public:
        explicit TKeepAlive(TGraphObject* o) : fObject(o)
        {
            if (o)
                ++o->fBusy;
        }
        ~TKeepAlive()
        {
            if (fObject && --fObject->fBusy == 0 && fObject->fDeletePending)
                delete fObject;
        }
        TKeepAlive(const TKeepAlive&) = delete;
        TKeepAlive& operator=(const TKeepAlive&) = delete;

    private:
        TGraphObject* fObject;
    };

protected:
    explicit TGraphObject(TGraphControl* owner);
    // Only Free() destroys; by then the graph-facing teardown has run.
    ~TGraphObject() override;

    void AssignTo(TPersistent* Dest) const override;

    // Runs once the outermost constructor is done: see the header comment.
    virtual void AfterConstruction();
    // The graph-facing part of destruction, run by Free() while the object is whole.
    virtual void BeforeDestruction();
    // Frees an object whose construction failed before it joined the graph.
    void DiscardUnfinished();

    virtual void Prepare();
    virtual void InformDependents(TReferenceChange flag);
    virtual void ResolveReferences() {}
    virtual void AdjustToReferences() {}
    virtual void PlaceText(bool recalc, int dX, int dY);
    // Lays out a caption whose layout PlaceText left pending; the base has none pending.
    virtual void CaptionNeeded() const {}
    virtual void ReportChange(TGraphChangeFlags flags);
    virtual void BoundsShifted(int dX, int dY, int dW, int dH);
    virtual void DependentListChanged(TGraphObject* graphObject, TGraphObjectListAction action);
    virtual void IncomingListChanged(TGraphObject* graphObject, TGraphObjectListAction action);
    virtual void OutgoingListChanged(TGraphObject* graphObject, TGraphObjectListAction action);
    virtual bool IsChangeDeferred() const;

    virtual void DrawMarker(TCanvas& canvas, TPoint pt, bool enabled);
    virtual void DrawMarkers(TCanvas& canvas) = 0;
    virtual void DrawOutline(TCanvas& canvas) = 0;
    virtual void DrawCaption(TCanvas& canvas) = 0;
    virtual void DrawBody(TCanvas& canvas) = 0;
    virtual TRect ComputeVisualRect() = 0;
    virtual THitCode ShapeHitTest(TPoint pt);

    void IncludeState(TGraphObjectState s) { fStates.Include(s); }
    void ExcludeState(TGraphObjectState s) { fStates.Exclude(s); }
    bool HasState(TGraphObjectState s) const { return fStates.Has(s); }

    // Lists and fields that subclasses work with.
    TGraphObjectList& DependentList() { return fDependentList; }
    TGraphObjectList& LinkInputList() { return fLinkInputList; }
    TGraphObjectList& LinkOutputList() { return fLinkOutputList; }

    // Stores the cached visual rectangle; the graph files the object under it for hit testing.
    void SetVisualRect(const TRect& rect);

    uint32_t fID = 0;
    std::u16string fTextToShow;
    TGraphChangeFlags fVisualRectFlags{TGraphChangeFlag::gcPlacement};

private:
    friend class TGraphControl;
    // A link keeps the link lists of the objects its ends are hooked to.
    friend class TGraphLink;
    friend class TSpatialIndex;

    void StyleChanged(TGraphicsObject* sender);
    void ListChanged(TGraphObjectList* sender, TGraphObject* graphObject, TGraphObjectListAction action);
    void CopyOwnerFont();

    TGraphControl* const fOwner;
    TBrush fBrush;
    TPen fPen;
    std::u16string fText;
    std::u16string fHint;
    TFont fFont;
    bool fParentFont = true;
    TGraphObjectOptions fOptions = AllGraphObjectOptions;
    bool fVisible = true;
    bool fSelected = false;
    TGraphObjectStates fStates{TGraphObjectState::osCreating};
    TGraphObjectList fDependentList;
    TGraphObjectList fLinkInputList;
    TGraphObjectList fLinkOutputList;
    int32_t fTag = 0;
    void* fData = nullptr;
    bool fHasCustomData = false;
    // Whether the graph counts fVisualRect in its bounds (the graph keeps this).
    bool fInBounds = false;
    int UpdateCount = 0;
    TGraphChangeFlags PendingChanges;
    int DragDisableCount = 0;
    bool fFreeing = false;
    int fBusy = 0;
    bool fDeletePending = false;
    // How many times the object stands in its graph's Objects list (the graph keeps this).
    int fInObjects = 0;
    // Grows with the object's place in Objects; the graph renumbers after a reorder.
    uint64_t fZStamp = 0;
    TRect fVisualRect;
    // Where the graph's spatial index filed the object (the index keeps this).
    TSpatialEntry fSpatialEntry;
    // Whether the graph's identifier index holds the object's places (the graph keeps this; a read
    // indexes its newcomers once they are numbered).
    bool fIDIndexed = false;
};

// Defines the class descriptor of a concrete graph object class.
#define DIAGRAM_DEFINE_CLASS(Class, ParentClass, IsLinkFlag)                                                 \
    const TGraphObjectClass Class::ClassInfo                                                                 \
    {                                                                                                        \
#Class, &ParentClass::ClassInfo,                                                                     \
            [](TGraphControl * owner) -> TGraphObject* { return new Class(owner); }, IsLinkFlag              \
    }
// Defines the class descriptor of an abstract class (no construction by name).
#define DIAGRAM_DEFINE_ABSTRACT_CLASS(Class, ParentClass, IsLinkFlag)                                        \
    const TGraphObjectClass Class::ClassInfo                                                                 \
    {                                                                                                        \
#Class, &ParentClass::ClassInfo, nullptr, IsLinkFlag                                                 \
    }
// The same for a class that brings a property table of its own (a function answering it).
#define DIAGRAM_DEFINE_STORED_CLASS(Class, ParentClass, IsLinkFlag, PropertiesFn)                            \
    const TGraphObjectClass Class::ClassInfo                                                                 \
    {                                                                                                        \
#Class, &ParentClass::ClassInfo,                                                                     \
            [](TGraphControl * owner) -> TGraphObject* { return new Class(owner); }, IsLinkFlag,             \
                                                                                  &PropertiesFn              \
    }
#define DIAGRAM_DEFINE_STORED_ABSTRACT_CLASS(Class, ParentClass, IsLinkFlag, PropertiesFn)                   \
    const TGraphObjectClass Class::ClassInfo                                                                 \
    {                                                                                                        \
#Class, &ParentClass::ClassInfo, nullptr, IsLinkFlag, &PropertiesFn                                  \
    }

// Declares the class descriptor inside a class body.
#define DIAGRAM_DECLARE_CLASS()                                                                              \
public:                                                                                                      \
    static const TGraphObjectClass ClassInfo;                                                                \
    const TGraphObjectClass* ClassType() const override                                                      \
    {                                                                                                        \
        return &ClassInfo;                                                                                   \
    }                                                                                                        \
                                                                                                             \
private:
