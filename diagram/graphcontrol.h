// SPDX-License-Identifier: Apache-2.0
// TGraphControl: owns, shows, edits and stores one graph. This header holds the whole control; its
// parts live in separate sources:
//   graphcontrol.cpp          the container: objects, selection, identifiers, update batching, the
//                             modified flag and the graph's side of drags
//   graphcontrol_events.cpp   the event dispatchers (FireXxx)
//   classregistry.cpp         the class registry and the engine's own classes
//   graphconstraints.cpp      the placement bounds (TGraphConstraints)
//   graphview.cpp             zoom, coordinate mapping, invalidation and painting
//   scrollbar.cpp             the scroll bars and scrolling into view
//   interaction/              the input entry points and the gestures of editing (gesture.h)
//   graphoutput.cpp           arranging the selection and output
//   storage/graphcontrol_storage.cpp, storage/graphcontrol_clipboard.cpp
//                             documents, object lists, state snapshots, the clipboard
//
// The control reaches its window only through a TControlHost; without one it runs headless.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "diagram/boundstracker.h"
#include "diagram/graphobject.h"
#include "diagram/graphobjectlist.h"
#include "diagram/graphtypes.h"
#include "diagram/interaction/gesture.h"
#include "diagram/persistent.h"
#include "diagram/scrollbar.h"
#include "diagram/spatialindex.h"
#include "diagram/stream/stream.h"
#include "platform/canvas.h"
#include "platform/color.h"
#include "platform/enumident.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/picture.h"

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

    // The four sides by index (0 left, 1 top, 2 right, 3 bottom), as documents store them.
    int Side(int index) const;
    void SetSide(int index, int value);
    int MinLeft() const { return fBoundsRect.Left; }
    int MinTop() const { return fBoundsRect.Top; }
    int MaxRight() const { return fBoundsRect.Right; }
    int MaxBottom() const { return fBoundsRect.Bottom; }
    void SetMinLeft(int v) { SetSide(0, v); }
    void SetMinTop(int v) { SetSide(1, v); }
    void SetMaxRight(int v) { SetSide(2, v); }
    void SetMaxBottom(int v) { SetSide(3, v); }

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

// Which place stays in view when the zoom changes.
enum class TGraphZoomOrigin { zoTopLeft, zoCenter, zoCursor, zoCursorCenter };

// The forms in which copying offers objects on the clipboard: the object list itself, a recorded
// picture (offered as SVG) and a bitmap.
enum class TGraphClipboardFormat { cfNative, cfMetafile, cfBitmap };
using TGraphClipboardFormats = TSet<TGraphClipboardFormat>;

// Arranging the selection.
enum class THAlignOption { haNoChange, haLeft, haCenter, haRight, haSpaceEqually };
enum class TVAlignOption { vaNoChange, vaTop, vaCenter, vaBottom, vaSpaceEqually };
enum class TResizeOption { roNoChange, roSmallest, roLargest };

// Told of every change an undo history must know of: an object of Objects whose stored state may
// have changed, and objects coming into Objects, leaving it and moving in it. Nothing else is told
// here; the observer answers nothing.
class TGraphChangeObserver
{
public:
    virtual ~TGraphChangeObserver() = default;
    virtual void ObjectAdded(TGraphObject* graphObject) = 0;
    // The object left Objects; it may be freed as soon as this returns.
    virtual void ObjectRemoved(TGraphObject* graphObject) = 0;
    virtual void ObjectReordered(TGraphObject* graphObject) = 0;
    virtual void ObjectDataChanged(TGraphObject* graphObject) = 0;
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
    using TGraphCanLinkEvent = std::function<void(TGraphControl* Graph, TGraphLink* Link,
                                                  TGraphObject* Source, TGraphObject* Target, bool& CanLink)>;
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

    // The object carrying the identifier, from the identifier index. When several do (only after a
    // read failed), the last of them in the object list. A read's newcomers are found once it has
    // read them all.
    TGraphObject* FindObjectByID(uint32_t id) const;
    int ObjectsCount(const TGraphObjectClass* cls = nullptr) const;
    int SelectedObjectsCount(const TGraphObjectClass* cls = nullptr) const;
    int ForEachObject(const TGraphForEachMethod& callback, intptr_t userData, bool selection);
    TGraphObject* FindNextObject(int startIndex, bool inclusive, bool backward, bool wrap,
                                 const TGraphObjectClass* cls = nullptr) const;
    // Selects the selectable object of the class after (or before) the first selected one, cycling;
    // false when there is none, or when an event handler freed it on the way.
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

    // --- Class registry (classregistry.cpp; shared by all controls) ----------------------------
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

    // --- View (graphview.cpp) -------------------------------------------------------------------
    // Background colour; the system window colour by default.
    TColor Color() const { return fColor; }
    void SetColor(TColor value);
    const TFont& Font() const { return fFont; }
    TFont& Font() { return fFont; }
    void SetFont(const TFont& value) { fFont.Assign(value); }
    TCursor Cursor() const { return fCursor; }
    void SetCursor(TCursor value) { fCursor = value; }
    bool ReadsRightToLeft() const { return fRightToLeft; }
    void SetRightToLeft(bool value) { fRightToLeft = value; }
    TGraphCommandMode CommandMode() const { return fCommandMode; }
    void SetCommandMode(TGraphCommandMode value);

    // Zoom in percent, 5..36863; other values are clamped.
    static constexpr int MinZoom = 5;
    static constexpr int MaxZoom = 36863;
    uint16_t Zoom() const { return fZoom; }
    void SetZoom(int value);
    // Zooms keeping a place in view: the visible area's top-left or centre, the graph point under
    // the pointer, or that point moved to the centre. False when the zoom stays as it was.
    bool ChangeZoom(int newZoom, TGraphZoomOrigin origin);
    bool ChangeZoomBy(int delta, TGraphZoomOrigin origin);
    // Fits the rectangle into the client area (a bar's thickness of margin where a bar is shown) and
    // centres it; false when the zoom had to be clamped or the rectangle has no width or height.
    bool ZoomRect(const TRect& rect);
    bool ZoomObject(const TGraphObject* graphObject);
    bool ZoomSelection();
    bool ZoomGraph();

    uint8_t GridSize() const { return fGridSize; }
    // 4..128; other values are ignored.
    void SetGridSize(int value);
    TColor GridColor() const { return fGridColor; }
    void SetGridColor(TColor value);
    bool ShowGrid() const { return fShowGrid; }
    void SetShowGrid(bool value);
    bool SnapToGrid() const { return fSnapToGrid; }
    void SetSnapToGrid(bool value) { fSnapToGrid = value; }
    bool ShowHiddenObjects() const { return fShowHiddenObjects; }
    void SetShowHiddenObjects(bool value);
    bool HideSelection() const { return fHideSelection; }
    void SetHideSelection(bool value);
    TColor MarkerColor() const { return fMarkerColor; }
    void SetMarkerColor(TColor value);
    uint8_t MarkerSize() const { return fMarkerSize; }
    // 3..9; other values are ignored.
    void SetMarkerSize(int value);
    TGraphDrawOrder DrawOrder() const { return fDrawOrder; }
    void SetDrawOrder(TGraphDrawOrder value);
    bool Transparent() const { return fTransparent; }
    void SetTransparent(bool value);

    // The marked area (rubber band) in graph coordinates; valid when Right >= Left and
    // Bottom >= Top. Setting NoAreaRect ends it.
    bool ValidMarkedArea() const { return fValidMarkedArea; }
    const TRect& MarkedArea() const { return fMarkedArea; }
    void SetMarkedArea(const TRect& rect);

    // Grid snapping (does not look at SnapToGrid: callers decide whether to snap).
    TPoint SnapPoint(TPoint pt) const;
    void SnapOffset(TPoint pt, int& dX, int& dY) const;

    // Graph coordinates to client pixels and back, with the zoom and scroll positions, rounded as
    // the drawing surface rounds its mapping; and the same against screen pixels.
    TPoint GraphToClient(int x, int y) const;
    TPoint ClientToGraph(int x, int y) const;
    TPoint ScreenToGraph(int x, int y) const;
    TPoint GraphToScreen(int x, int y) const;
    // The pointer in graph coordinates; setting it moves the pointer.
    TPoint CursorPos() const;
    void SetCursorPos(TPoint pt);
    // The client area in graph coordinates.
    TRect VisibleBounds() const;

    // Repaints a graph rectangle (inside an update: remembered until EndUpdate), or everything.
    void InvalidateRect(const TRect& rect);
    void Invalidate();
    // The objects only (no background, grid or markers), in the draw order, on any canvas.
    void Draw(TCanvas& canvas);
    // Paints the client rectangle rect into a canvas whose device pixel (0, 0) shows the client
    // pixel rect.TopLeft(): background (or what lies beneath when Transparent), grid, objects,
    // selection markers and the marked area.
    void PaintWindow(TCanvas& buffer, const TRect& rect);
    // Renders the whole client area into a canvas with the view mapping and no offset, as a window
    // asked to print itself: the background when eraseBackground, then the content.
    void PrintClient(TCanvas& canvas, bool eraseBackground, bool client);
    // A memory canvas for measuring captions, made on first use and kept.
    TCanvas& MeasuringCanvas();
    // Sets the application-wide pointer shape through the host.
    void SetPointerOverride(TCursor cursor);

    // --- Arrange and output (graphoutput.cpp) ---------------------------------------------------
    // Aligns the selection to the object selected first, or spaces it equally; true when anything
    // moved. Fewer than two selected objects (three for spacing) leave that axis alone.
    bool AlignSelection(THAlignOption horz, TVAlignOption vert);
    // Gives the selection the smallest or largest width and height among it; true when anything
    // changed.
    bool ResizeSelection(TResizeOption horz, TResizeOption vert);
    // Draws the whole graph fitted into rect of the canvas, keeping its aspect and centred on the
    // axis it does not fill. An empty graph draws nothing.
    void Print(TCanvas& canvas, const TRect& rect);
    // The showing objects of the list as a recorded picture (no background, grid or markers), the
    // top-left of their bounds at (0, 0), one graph unit one pixel. The caller owns the result.
    virtual std::unique_ptr<TMetafile> GetAsMetafile(const TGraphObjectList& objectList);
    // The same as a white 24-bit bitmap of the bounds' width + 1 by height + 1.
    virtual std::unique_ptr<TBitmap> GetAsBitmap(const TGraphObjectList& objectList);
    // Room around the objects in pictures, prints and exports, for what an application draws beside
    // them after the objects (OnAfterDraw); 0, the default, keeps pictures to the objects' bounds.
    int PictureMargin() const { return fPictureMargin; }
    void SetPictureMargin(int value) { fPictureMargin = std::clamp(value, 0, 1024); }
    // All objects written as a 24-bit BMP, or a baseline JPEG at the given quality; the file is
    // written whole or not at all. Failures raise EPlatformError.
    void SaveAsBitmap(const std::filesystem::path& filename);
    static constexpr int DefaultJpegQuality = 90;
    void SaveAsJpeg(const std::filesystem::path& filename, int quality = DefaultJpegQuality);
    // All objects into the graphic: a recording for a metafile, else a bitmap.
    void CopyToGraphic(TGraphic& graphic);

    // --- Scroll bars (scrollbar.cpp) ----------------------------------------------------------
    TGraphScrollBar& HorzScrollBar() { return *fHorzScrollBar; }
    const TGraphScrollBar& HorzScrollBar() const { return *fHorzScrollBar; }
    void SetHorzScrollBar(const TGraphScrollBar& value);
    TGraphScrollBar& VertScrollBar() { return *fVertScrollBar; }
    const TGraphScrollBar& VertScrollBar() const { return *fVertScrollBar; }
    void SetVertScrollBar(const TGraphScrollBar& value);
    // Scroll ranges follow the constraint bounds instead of the content.
    bool FixedScrollBars() const { return fFixedScrollBars; }
    void SetFixedScrollBars(bool value);
    // Recomputes both scroll ranges from the content (or the constraints).
    virtual void RecalcScrollRanges();
    // Lays the two bars out together and sends them to the window.
    virtual void RefreshScrollBars();
    // Shifts the window content by client pixels and repaints; bars' positions are not touched (set
    // a bar's Position to scroll).
    void ScrollBy(int deltaX, int deltaY);
    // Scrolls the least that brings the object's selected area, the rectangle or the point into view.
    void ScrollInView(const TGraphObject* graphObject);
    void ScrollInView(const TRect& rect);
    void ScrollInView(TPoint pt);
    // Scrolls the object's area, the rectangle's centre or the point to the centre of the view.
    void ScrollCenter(const TGraphObject* graphObject);
    void ScrollCenter(const TRect& rect);
    void ScrollCenter(TPoint pt);

    // --- Window events (the host calls these) ---------------------------------------------------
    // The client area changed size.
    void ClientResized();
    // A scroll bar of the window asks to scroll; thumbPos is the 16-bit thumb position.
    void ScrollRequest(TScrollBarKind kind, TScrollCode code, int thumbPos);
    // The control switched between left-to-right and right-to-left layout.
    void BiDiModeChanged();
    // The window gained or lost the keyboard focus.
    virtual void FocusChanged(bool focused);

    // --- Interaction (interaction/) ------------------------------------------------------------
    // The host translates its events into these entry points (client coordinates), in the toolkit's
    // order: a left press captures the mouse, then MouseDown; a left release ends the capture, then
    // Click (a single press released inside the client area), then MouseUp; the second press of a
    // double click gives DoubleClick, then MouseDown with ssDouble; after a right release the
    // context-menu request. Each entry point tracks the object under the pointer and hands the event
    // to the current gesture.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void Click();
    virtual void DoubleClick();
    virtual void MouseLeave();
    // Key presses arrive before the host's own key handling: true when the key was used, and the
    // host then keeps it from its focus handling (Tab, arrows). Releases arrive after it.
    virtual bool KeyDown(uint16_t& key, TShiftState shift);
    virtual void KeyUp(uint16_t& key, TShiftState shift);
    // True when the request was handled (no further menu should show).
    virtual bool ContextPopup(TPoint mousePos);
    // The tool tip at a client point: true with its text and the client area it stays valid for.
    virtual bool InfoTip(TPoint clientPt, std::u16string& text, TRect& hotArea);

    // Selects what the rectangle touches: objects of the class (any when none) whose ContainsRect
    // holds get Selected := not (keepOld and Selected); without keepOld everything else is deselected.
    void ToggleSelection(const TRect& rect, bool keepOld, const TGraphObjectClass* cls = nullptr);
    // Whether the control handles keys itself (arrows, Tab, Escape and the pan mode's arrows).
    bool DefaultKeyMap() const { return fDefaultKeyMap; }
    void SetDefaultKeyMap(bool value) { fDefaultKeyMap = value; }
    // The menu shown for the selected objects on a context-menu request; not owned.
    TPopupMenu* ObjectPopupMenu() const { return fObjectPopupMenu; }
    void SetObjectPopupMenu(TPopupMenu* menu) { fObjectPopupMenu = menu; }
    // The gesture under way.
    TGestureKind Gesture() const { return fGesture->Kind(); }

    // The control's own input events, fired where a window's would be: mouse down before the
    // graph's handling of the press, move and up after it; click and double click when no object is
    // selected; the context menu when nothing else handled the request.
    using TGraphMouseEvent =
        std::function<void(TGraphControl* Graph, TMouseButton Button, TShiftState Shift, int X, int Y)>;
    using TGraphMouseMoveEvent = std::function<void(TGraphControl* Graph, TShiftState Shift, int X, int Y)>;
    using TGraphContextEvent = std::function<void(TGraphControl* Graph, TPoint MousePos, bool& Handled)>;
    TGraphMouseEvent OnMouseDown;
    TGraphMouseMoveEvent OnMouseMove;
    TGraphMouseEvent OnMouseUp;
    TGraphNotifyEvent OnClick;
    TGraphNotifyEvent OnDblClick;
    TGraphContextEvent OnContextPopup;

    // --- Documents and object lists (storage/graphcontrol_storage.cpp) ----------------------------------
    // The application's custom data of an object: OnObjectWrite fills an empty stream when a record
    // is written, OnObjectRead gets a stream holding exactly the stored bytes, at its start.
    using TGraphStreamEvent =
        std::function<void(TGraphControl* Graph, TGraphObject* GraphObject, TStream& Stream)>;
    TGraphStreamEvent OnObjectRead;
    TGraphStreamEvent OnObjectWrite;
    virtual void FireObjectRead(TGraphObject* graphObject, TStream& stream);
    virtual void FireObjectWrite(TGraphObject* graphObject, TStream& stream);

    // A document: the signature, then the object list. Saving clears Modified.
    void SaveToStream(TStream& stream);
    // Replaces the graph by a document. A stream without the signature raises EGraphStreamError
    // ("Invalid stream content") before anything changes; a failure later leaves the objects read
    // before it (see ReadObjectList).
    void LoadFromStream(TStream& stream);
    // Written whole through a temporary file in the same folder that replaces the file only once
    // complete: a failure leaves the previous file as it was and raises EPlatformError naming it.
    // A plan whose pictures a read would refuse (beyond kPictureBudgetBytes of decoded pixels) is
    // not written at all: EGraphInvalidOperation(SPictureBudgetUnsaved), and Modified stays.
    void SaveToFile(const std::filesystem::path& filename);
    // Reads the file with ReadDocumentFile under DocumentSizeLimit, then as LoadFromStream.
    void LoadFromFile(const std::filesystem::path& filename);
    // Adds a document's objects, moved by the offset confined to the graph's bounds; the merged
    // objects are not selected.
    void MergeFromStream(TStream& stream, int offsetX, int offsetY);
    void MergeFromFile(const std::filesystem::path& filename, int offsetX, int offsetY);
    // The bytes of a document file, held once. The signature is checked on the first four bytes
    // before anything more is read: a file without it raises EGraphSignatureError (an
    // EGraphStreamError, "Invalid stream content") however large it is. A file larger than maxBytes,
    // and a pipe that goes on past it, raise EFileReadError (frTooLarge), as folders, devices,
    // sockets and files that cannot be opened do with their own failure.
    static std::vector<uint8_t> ReadDocumentFile(const std::filesystem::path& filename,
                                                 uint64_t maxBytes = kDefaultMaxDocumentBytes);
    // The largest document LoadFromFile and MergeFromFile read and the largest clipboard payload a
    // paste takes.
    uint64_t DocumentSizeLimit = kDefaultMaxDocumentBytes;
    // An object list: Int32 count and the object entries (class name and record).
    virtual void WriteObjectList(TStream& stream, const TGraphObjectList& objectList);
    // Reads an object list into the graph, renumbers the newcomers whose identifiers are taken
    // (keeping the references between them) and lets them resolve their references. After a
    // failure the objects read completely stay, unrenumbered and still loading.
    virtual void ReadObjectList(TStream& stream);
    void WriteObject(TStream& stream, TGraphObject* graphObject);
    // Raises EClassNotFound ("Class %s not found") for a class that is not registered.
    TGraphObject* ReadObject(TStream& stream);
    // A snapshot of the objects' states (identifier and record each), and reading it back into the
    // objects that carry those identifiers; entries whose object is gone are passed over.
    virtual void SaveObjectStates(TStream& stream, const TGraphObjectList& objectList);
    virtual void RestoreObjectStates(TStream& stream);
    // The object's class name and complete record, as ReadObject reads it back: an object put back by
    // an undo history is exactly the object written.
    void WriteObjectSnapshot(TStream& stream, TGraphObject* graphObject);
    // While states are put back as they were stored (an undo), links keep the points they had and do
    // not fit their ends to what they hook to: the stored points are the ones that were fitted then.
    void BeginRestoringStates() { ++fRestoringStates; }
    void EndRestoringStates() { --fRestoringStates; }
    bool RestoringStates() const { return fRestoringStates > 0; }
    // One observer at a time (an undo history); null for none.
    void SetChangeObserver(TGraphChangeObserver* observer) { fChangeObserver = observer; }
    TGraphChangeObserver* ChangeObserver() const { return fChangeObserver; }
    // Holds the states of the objects being dragged while a drag runs; empty otherwise.
    TMemoryStream& UndoStorage() { return fUndoStorage; }

    // --- Clipboard (storage/graphcontrol_clipboard.cpp) -----------------------------------------
    // The MIME type of the native payload: an object list as documents hold one, without the
    // signature. Named after the format's own name, "Graph Object Format".
    static constexpr std::string_view NativeClipboardFormat = "application/x-graph-object-format";
    TGraphClipboardFormats ClipboardFormats() const { return fClipboardFormats; }
    void SetClipboardFormats(TGraphClipboardFormats value) { fClipboardFormats = value; }
    // Puts the selected objects (in selection order) or all objects on the clipboard in the formats
    // of ClipboardFormats. Nothing to copy leaves the clipboard as it was. Raises EPlatformError
    // ("Cannot open clipboard: %s") when there is no clipboard.
    void CopyToClipboard(bool selection);
    // Adds the objects of a native payload at the coordinates they were copied with and selects them
    // (the selection holds them last first); false, changing nothing, when the clipboard holds no
    // native payload. A payload that fails to read raises its read error and adds nothing.
    bool PasteFromClipboard();
    // All objects as a recorded picture written as an SVG file, whole or not at all.
    void SaveAsMetafile(const std::filesystem::path& filename);

    // Cached bounds of the showing objects of a list (see BoundsOfObjects).
    TRect GraphBounds();
    TRect SelectionBounds();
    TRect DraggingBounds();

    // The object under a graph point, preferring selected ones; with LookAfter, only objects below
    // it are considered. Candidates come from a spatial index of the visual rectangles.
    TGraphObject* FindObjectAt(int x, int y, TGraphObject* lookAfter = nullptr);
    // Replaces out by the objects whose visual rectangles touch rect (graph coordinates), each once,
    // in no particular order; hidden objects included. Small rectangles cost a few cells of the
    // spatial index, not a walk over the graph.
    void FindObjectsIn(const TRect& rect, std::vector<TGraphObject*>& out) const;
    // Compares what the graph keeps up to date as objects change (each object's visual rectangle,
    // the bounds of everything showing, the spatial and the identifier index) with a computation
    // from scratch; answers what disagrees, "" when all agree. A walk over the whole graph, for
    // tests and long random runs, never for the user's paths.
    std::string CheckIndexes() const;

    // --- The graph's side of object changes and drags (called by the objects) ------------------
    // An object's cached visual rectangle changed.
    void VisualRectChanged(TGraphObject* graphObject, const TRect& before);
    virtual void ObjectChanged(TGraphObject* graphObject, TGraphChangeFlags flags);
    virtual uint32_t AllocateID(TGraphObject* graphObject);
    // Gives an object a new identifier, keeping the identifier index right.
    void ChangeObjectID(TGraphObject* graphObject, uint32_t newID);
    virtual void BoundsOfObjects(const TGraphObjectList& list, TRect& rect) const;
    virtual bool StartDragging(TGraphObject* graphObject, TPoint pt, THitCode ht);
    virtual void DragSelectionBy(int dX, int dY);
    virtual void StopDragging(bool accept);
    virtual void ChangeObjectAtCursor(TGraphObject* graphObject);

    bool Destroying() const { return fDestroying; }
    bool QueryEventsSuspended() const { return SuspendQueryEvents > 0; }
    int SuspendQueryEvents = 0;

    // --- Dispatchers, in their documented order (graphcontrol_events.cpp) ----------------------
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
    void ObjectsListChanged(TGraphObjectList* sender, TGraphObject* graphObject,
                            TGraphObjectListAction action);
    void SelectionListChanged(TGraphObjectList* sender, TGraphObject* graphObject,
                              TGraphObjectListAction action);
    void DraggingListChanged(TGraphObjectList* sender, TGraphObject* graphObject,
                             TGraphObjectListAction action);
    void FontChanged(TGraphicsObject* sender);

    // Painting, in the order of the view's virtual operations. Paint runs the grid, the objects and
    // the edit states on a canvas already mapped by ApplyViewMapping.
    void Paint(TCanvas& canvas);
    // One-pixel dots at the grid intersections of the clip box inside the constraint bounds.
    virtual void PaintGrid(TCanvas& canvas);
    // The before-draw event, the objects of the list in the draw order, the after-draw event.
    virtual void PaintObjects(TCanvas& canvas, const TGraphObjectList& objectList);
    // Selection markers (unless hidden for lack of focus) and the marked area.
    virtual void PaintEditStates(TCanvas& canvas);
    // Zoom as the mapping, the scroll positions (and origin, when given) as the viewport offset.
    virtual void ApplyViewMapping(TCanvas& canvas, const TPoint* origin) const;

    // The object under the pointer: the drag source during a drag, else the object at the point.
    virtual void TrackObjectAtCursor(TPoint pt);
    // The control's key map: the gesture's keys (a drag's source, else the selection), then Tab and
    // the pan mode's arrows. True when the key was used.
    virtual bool HandleGraphKey(uint16_t& key, TShiftState shift);

private:
    friend class TGraphObject;
    // The gestures work on the drag and band fields and insert objects.
    friend class TIdleGesture;
    friend class TMarkingGesture;
    friend class TPanningGesture;
    friend class TInsertingGesture;

    // Inserts an object of the class at pt, snapped when snap (nodes get the grid's size when the
    // grid snaps); pt becomes the corner or point to drag. None when it cannot be made there.
    TGraphObject* InsertObjectAt(TPoint& pt, const TGraphObjectClass* cls, bool snap);
    TGesture& GestureOf(TGestureKind kind);
    // Leaves the current gesture and enters the one of that kind.
    void EnterGesture(TGestureKind kind);
    void NotePointer(int x, int y, TShiftState shift);
    // Moves the pointer to where it was last seen, so its shape and the object under it follow the
    // modifier keys at once.
    void RefreshPointer(TShiftState shift);
    TIdleGesture fIdle{*this};
    TMarkingGesture fMarking{*this};
    TDraggingGesture fDragging{*this};
    TInsertingGesture fInserting{*this};
    TPanningGesture fPanning{*this};
    TGesture* fGesture = &fIdle;
    bool fDefaultKeyMap = true;
    TPopupMenu* fObjectPopupMenu = nullptr;
    TPoint fPointerClient;
    bool fPointerInside = false;
    TShiftState fPointerButtons;

    enum TBoundsCache { bcSelection, bcDragging };
    void MarkBoundsStale(TBoundsCache which) { fBoundsStale[which] = true; }
    void MarkAllBoundsStale()
    {
        fBoundsStale[bcSelection] = fBoundsStale[bcDragging] = true;
        fGraphBounds.Invalidate();
    }
    // Counts the object's visual rectangle in the graph's bounds exactly while it stands in Objects
    // and shows.
    void SyncGraphBounds(TGraphObject* graphObject);
    void RecountGraphBounds();
    TRect CachedBounds(TBoundsCache which, const TGraphObjectList& list);
    void InvalidateClientRect(const TRect* rect);
    // Identifier index: one entry per place of fObjects, naming the object that stands there.
    void IndexID(uint32_t id, TGraphObject* graphObject);
    void UnindexID(uint32_t id, TGraphObject* graphObject);
    bool IDInUseByOther(uint32_t id, const TGraphObject* other) const;
    // Makes target the object at the cursor and answers it; none when an enter or leave handler freed
    // it meanwhile.
    TGraphObject* EnterObjectAtCursor(TGraphObject* target);

    TControlHost* fHost = nullptr;
    bool fDestroying = false;
    TGraphChangeObserver* fChangeObserver = nullptr;
    int fRestoringStates = 0;
    int fPictureMargin = 0;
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
    bool fBoundsStale[2] = {true, true};
    TRect SaveBounds[2];
    // The bounds of everything showing, kept as objects come, go and move.
    TBoundsTracker fGraphBounds;

    TRect IndexRectOf(const TGraphObject* graphObject) const;
    void RenumberZStamps();
    void RebuildSpatialIndex();
    // Files the objects of Objects that the spatial index does not hold yet.
    void FileUnfiledObjects();
    // Puts the places of the objects the identifier index does not hold yet into it.
    void IndexNewcomers();
    TSpatialIndex fSpatialIndex;
    // While above 0 a read is under way: its newcomers are numbered, indexed and filed once, when
    // it has read them all (or failed).
    int fReading = 0;
    uint64_t fNextZStamp = 0;
    std::vector<TGraphObject*> fCandidates; // scratch for FindObjectAt

    // --- Storage (storage/graphcontrol_storage.cpp) ------------------------------------------------------
    // Puts newObject where oldObject stands in the object, selection and dragging lists and in the
    // indexes, without list notifications (class conversion).
    void ReplaceInPlace(TGraphObject* oldObject, TGraphObject* newObject);
    // Gives the objects from index first on identifiers unique in the graph, keeping the references
    // between them.
    void RenumberNewObjects(int first);
    TMemoryStream fUndoStorage;
    TGraphClipboardFormats fClipboardFormats{TGraphClipboardFormat::cfNative};

    // Identifiers in use: identifier -> the object carrying it and the number of places of fObjects
    // that carry it (an object standing twice counts twice). The newcomers of a read in flight are
    // not in it yet. Several objects share an identifier only after a read failed; then fSharedIDs
    // knows them all and Object is any one of them.
    struct TIDCarrier
    {
        TGraphObject* Object = nullptr;
        int Count = 0;
    };
    std::unordered_map<uint32_t, TIDCarrier> fIDsInUse;
    // For the identifiers with Count > 1: each carrier once per place it holds.
    std::unordered_map<uint32_t, std::vector<TGraphObject*>> fSharedIDs;

    // --- View and scroll-bar fields -----------------------------------------------------------
    TColor fColor = clWindow;
    TFont fFont;
    TCursor fCursor = crDefault;
    bool fRightToLeft = false;
    uint8_t fGridSize = 8;
    TColor fGridColor = clGray;
    bool fShowGrid = true;
    bool fSnapToGrid = true;
    bool fShowHiddenObjects = false;
    bool fHideSelection = false;
    TColor fMarkerColor = clBlack;
    uint8_t fMarkerSize = 3;
    uint16_t fZoom = 100;
    TGraphDrawOrder fDrawOrder = TGraphDrawOrder::doDefault;
    bool fFixedScrollBars = false;
    bool fValidMarkedArea = false;
    TRect fMarkedArea = NoAreaRect;
    bool fTransparent = false;
    TCanvasRecall fCanvasRecall{nullptr};
    bool UpdatingScrollBars = false;
    std::unique_ptr<TGraphScrollBar> fHorzScrollBar;
    std::unique_ptr<TGraphScrollBar> fVertScrollBar;
    // A canvas whose mapping converts between graph and client coordinates.
    mutable std::unique_ptr<TCanvas> fMappingCanvas;

    void GraphToClientPoints(TPoint* points, int count) const;
    void ClientToGraphPoints(TPoint* points, int count) const;
    void RenderList(TCanvas& canvas, const TGraphObjectList& list);
};

// Paints what lies beneath the control into a surface that shows the control's client area from
// (dX, dY) on: the parent's background and painting, then the windowless siblings before the control
// that overlap it. Nothing without a window.
void PaintParentBackground(TGraphControl& control, TCanvas& surface, int dX, int dY);
