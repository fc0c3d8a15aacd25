// SPDX-License-Identifier: Apache-2.0
#include "designer/plandocument.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "designer/palette.h"
#include "designer/plan/underlayrole.h"
#include "designer/planelements.h"
#include "diagram/finally.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphnode.h"
#include "diagram/stream/stream.h"
#include "platform/debug.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/picture.h"

namespace {

// The path as UTF-16 text, the form the window title is put together in.
std::u16string PathText(const std::filesystem::path& p)
{
    return p.u16string();
}

// The same file by another spelling too ("./a.fpd", a link to it).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // equivalent answers only when both files exist; otherwise the spellings are compared once
    // normalised, which covers a save target not yet written. weakly_canonical overwrites ea, so
    // an error from equivalent does not count against that comparison.
    std::error_code ea, eb;
    if (std::filesystem::equivalent(a, b, ea))
        return true;
    const std::filesystem::path ca = std::filesystem::weakly_canonical(a, ea);
    const std::filesystem::path cb = std::filesystem::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

// The file's extension in lower case (".jpg"), "" for none.
std::string LowerExtension(const std::filesystem::path& p)
{
    // The cast to unsigned char keeps the bytes of a non-ASCII name out of the negative range,
    // which std::tolower must not be given.
    std::string e = p.extension().string();
    std::ranges::transform(e, e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e;
}

// A name keeps its extension only when it is the one wanted: "8.2号" or "plan.txt" is a name, and the
// file gets the extension of what is written into it.
std::filesystem::path WithExtension(std::filesystem::path p, std::initializer_list<std::string_view> kept,
                                    std::string_view added)
{
    // The lowered extension must be one of kept, or added is appended. With kept {".fpd"}:
    // "plan.FPD" stays as it is, while "8.2号" (extension ".2号") becomes "8.2号.fpd".
    if (std::ranges::find(kept, LowerExtension(p)) == kept.end())
        p += added;
    return p;
}

} // namespace

// Only a reference to the graph is held, so the graph must live at least as long as the document.
TPlanDocument::TPlanDocument(TGraphControl& graph, std::filesystem::path programFolder)
    : fGraph(graph), fProgramFolder(std::move(programFolder))
{
    // The picture library is drawn to scale: a window in a 24 cm wall is 12 units deep, less than
    // the graph's usual smallest node, which would stretch it.
    fGraph.SetMinNodeSize(kMinElementSize);
}

TPlanDocument::~TPlanDocument() = default;

std::u16string TPlanDocument::Title() const
{
    if (!fTitled)
        return std::u16string(AppTitle);
    // fTitled can be set while the file name is empty. A save dialog that was cancelled sets it,
    // as does a recovery with no document path, and the title then shows 未命名.
    const std::u16string name = Untitled() ? std::u16string(UntitledName) : PathText(fFileName);
    return name + u" - " + std::u16string(AppTitle);
}

// --- Palette ---------------------------------------------------------------------------------------

TGraphObject* TPlanDocument::PendingElement() const
{
    // The element is kept as an ID and looked up each time, so one the graph no longer has is
    // never reached through a stale pointer. An ID of 0 means none.
    return fPendingID ? fGraph.FindObjectByID(fPendingID) : nullptr;
}

void TPlanDocument::DropPending()
{
    if (TGraphObject* pending = PendingElement())
        pending->Free();
    // The ID is cleared whether or not the element was still found.
    fPendingID = 0;
}

void TPlanDocument::PaletteClick(int category, int item)
{
    const auto categories = PaletteCategories();
    // Out-of-range indexes are ignored without an error, and nothing changes.
    if (category < 0 || category >= static_cast<int>(categories.size()))
        return;
    const TPaletteCategory& cat = categories[category];
    if (item < 0 || item >= static_cast<int>(cat.Items.size()))
        return;
    // Logs the pair as "category-item", for example "2-5".
    DebugOutput(std::to_string(category) + "-" + std::to_string(item));
    TGraphObject* created = nullptr;
    switch (cat.Effect) {
    case TPaletteEffect::peCommandMode:
        // cmInsertNode is set first, so the rectangle tools keep it and only choose the node
        // class. Pan, select and wall replace it, and a tool not listed leaves the graph inserting
        // nodes.
        fGraph.SetCommandMode(TGraphCommandMode::cmInsertNode);
        switch (cat.Items[item].Tool) {
        case TPaletteTool::ptPan:
            fGraph.SetCommandMode(TGraphCommandMode::cmPan);
            break;
        case TPaletteTool::ptSelect:
            fGraph.SetCommandMode(TGraphCommandMode::cmEdit);
            break;
        case TPaletteTool::ptWall:
            fGraph.SetDefaultLinkClass(&TWallLine::ClassInfo);
            fGraph.SetCommandMode(TGraphCommandMode::cmInsertLink);
            break;
        case TPaletteTool::ptRectangle:
            fGraph.SetDefaultNodeClass(&TRectangularNode::ClassInfo);
            break;
        case TPaletteTool::ptRoundRectangle:
            fGraph.SetDefaultNodeClass(&TRoundRectangularNode::ClassInfo);
            break;
        }
        break;
    case TPaletteEffect::peTextBox:
        created = TFPTextBoxNode::Create2(&fGraph, std::u16string(cat.Items[item].Caption));
        break;
    case TPaletteEffect::pePicture: {
        const std::filesystem::path path = PalettePicturePath(fProgramFolder, category, item);
        DebugOutput(path.u16string());
        // The picture is checked before anything is created. A missing file raises an error that
        // names its path, and the earlier pending element stays pending.
        if (!std::filesystem::exists(path))
            throw EPlatformError("The picture library has no picture " + path.string() +
                                 ": the program's meta folder is incomplete");
        created = TFPImageNode::Create2(&fGraph, path);
        // The element's kind travels with it in the document (门, 平窗(小), 方向, ...): doors and
        // windows sit in walls by it, and rooms find their windows and the plan its compass.
        created->SetHint(std::u16string(cat.Items[item].Caption));
        break;
    }
    }
    // Only text boxes and pictures create an element; a command-mode item leaves any pending
    // element where it is.
    if (created) {
        // An element still waiting for its place is not wanted any more.
        if (TGraphObject* old = PendingElement())
            old->Delete();
        created->SetVisible(false);
        fPendingID = created->ID();
    }
}

bool TPlanDocument::PlacePending(TPoint graphPt)
{
    TGraphObject* element = PendingElement();
    // The ID is cleared before anything else, so an element is placed at most once even if this
    // call returns early.
    fPendingID = 0;
    if (!element)
        return false;
    const TRect b = element->BoundsRect();
    // The size is kept and the top-left corner is moved. For example, bounds {0, 0, 40, 12} placed
    // at (100, 50) become {100, 50, 140, 62}.
    element->SetBoundsRect(
        {graphPt.X, graphPt.Y, graphPt.X + (b.Right - b.Left), graphPt.Y + (b.Bottom - b.Top)});
    element->SetVisible(true);
    if (OpeningKindOf(element) != TOpeningKind::okNone) {
        auto* node = static_cast<TGraphNode*>(element);
        const TRect placed = node->BoundsRect();
        const TPoint middle{(placed.Left + placed.Right) / 2, (placed.Top + placed.Bottom) / 2};
        // The wall nearest the press, or failing that the element's middle.
        TWallSpot spot = NearestWall(fGraph, graphPt, SeatReach(*node), {element});
        if (!spot)
            spot = NearestWall(fGraph, middle, SeatReach(*node), {element});
        SeatOpening(*node, spot, graphPt, Openings());
    }
    return true;
}

void TPlanDocument::DragBegan(uint32_t hitCode)
{
    // State left over from an earlier drag is dropped before this one is looked at.
    fDraggedOpeningID = 0;
    fFollowers.Clear();
    TGraphObject* source = fGraph.DragSource();
    if (!source)
        return;
    const TGraphObjectList& selected = fGraph.SelectedObjects();
    // Only a hit on the body, caption or a segment counts as moving; other hit codes leave moving
    // false.
    const bool moving = (hitCode & (hitBody | hitCaption | hitSegment)) != 0;
    // The lone-opening case needs the opening to be both the only selected object and the one
    // under the pointer; then no walls are gathered.
    if (moving && selected.Count() == 1 && selected.Items(0) == source &&
        OpeningKindOf(source) != TOpeningKind::okNone) {
        fDraggedOpeningID = source->ID();
        // The start is kept so that each DragMoved can hand Step the whole offset from here, not
        // the step since the last move.
        fDragStartPt = fGraph.DragTargetPt();
        fOpeningDrag.Begin(*static_cast<TGraphNode*>(source));
        return;
    }
    // Walls moved with the selection, or the one wall whose point or segment is dragged.
    std::vector<TWallLine*> walls;
    std::vector<const TGraphObject*> carried;
    if (moving) {
        for (int i = 0; i < selected.Count(); ++i) {
            // Every selected object is passed on as carried, walls and non-walls alike.
            carried.push_back(selected.Items(i));
            if (selected.Items(i)->InheritsFrom(&TWallLine::ClassInfo))
                walls.push_back(static_cast<TWallLine*>(selected.Items(i)));
        }
    }
    // The dragged wall joins the list when it is not moving with the selection, for example when
    // one of its points is dragged. The find keeps a selected, moving source from being listed
    // twice.
    if (source->InheritsFrom(&TWallLine::ClassInfo) &&
        std::find(walls.begin(), walls.end(), source) == walls.end())
        walls.push_back(static_cast<TWallLine*>(source));
    if (!walls.empty())
        fFollowers.Take(fGraph, walls, carried, Openings());
}

void TPlanDocument::DragMoved()
{
    if (!fGraph.DragSource())
        return;
    fGraph.BeginUpdate();
    // The update bracket ends even when Step or Follow throws.
    TFinally end([this] { fGraph.EndUpdate(); });
    if (fDraggedOpeningID) {
        // Where the pointer would have taken it, then into the wall it has come near, if any.
        if (auto* node = dynamic_cast<TGraphNode*>(fGraph.FindObjectByID(fDraggedOpeningID))) {
            const TPoint pt = fGraph.DragTargetPt();
            // For example, with a start at (100, 100) and the pointer at (130, 95), Step gets 30
            // and -5.
            fOpeningDrag.Step(fGraph, *node, pt.X - fDragStartPt.X, pt.Y - fDragStartPt.Y, Openings());
        }
        return;
    }
    if (!fFollowers.Empty())
        fFollowers.Follow(fGraph, Openings());
}

void TPlanDocument::DragEnded(bool cancelled)
{
    // A cancel undoes both kinds of drag; the state is cleared after any drag, cancelled or not.
    if (cancelled) {
        if (fDraggedOpeningID)
            if (auto* node = dynamic_cast<TGraphNode*>(fGraph.FindObjectByID(fDraggedOpeningID)))
                fOpeningDrag.Cancel(*node);
        fFollowers.Restore(fGraph);
    }
    fDraggedOpeningID = 0;
    fFollowers.Clear();
}

const TOpeningLibrary& TPlanDocument::Openings() const
{
    // The library is built on first use and kept from then on. The member is mutable so const
    // callers such as ActionInput can trigger the build.
    if (!fOpenings)
        fOpenings.emplace(fProgramFolder);
    return *fOpenings;
}

// --- Wall pen --------------------------------------------------------------------------------------

int TPlanDocument::LineWidthOf(int index)
{
    static constexpr int kWidths[] = {1, 4, 8};
    // Any index outside 0 to 2 answers 0, for example -1 or 3, which SetLineWidthButton treats as
    // no button.
    return index < 0 || index > 2 ? 0 : kWidths[index];
}

void TPlanDocument::SetLineWidthButton(int index)
{
    if (LineWidthOf(index) == 0)
        return;
    DebugOutput(std::to_string(index));
    WallPenWidth = LineWidthOf(index);
}

int TPlanDocument::PenSelectedWalls(std::optional<int> width, std::optional<uint32_t> color)
{
    if (fReadonly)
        return 0;
    std::vector<TWallLine*> walls;
    for (int i = 0; i < fGraph.SelectedObjects().Count(); ++i)
        if (TGraphObject* o = fGraph.SelectedObjects().Items(i); o->InheritsFrom(&TWallLine::ClassInfo))
            walls.push_back(static_cast<TWallLine*>(o));
    fGraph.BeginUpdate();
    TFinally end([this] { fGraph.EndUpdate(); });
    // A door's opening lies on its wall's face: a thicker or thinner wall takes its doors along.
    TWallFollowers followers;
    // The followers are taken before the pens change and follow afterwards, so openings are
    // measured against the old wall and then moved to the new one. A change of colour alone moves
    // nothing.
    if (width)
        followers.Take(fGraph, walls, {}, Openings());
    int changed = 0;
    for (TWallLine* wall : walls) {
        // Only walls whose width or colour actually differs are counted. For example, if three
        // walls are selected and two are already 4 wide, asking for width 4 answers 1.
        const bool newWidth = width && wall->Pen().Width() != *width;
        const bool newColor = color && wall->Pen().Color() != static_cast<TColor>(*color);
        if (newWidth)
            wall->Pen().SetWidth(*width);
        if (newColor)
            wall->Pen().SetColor(static_cast<TColor>(*color));
        changed += newWidth || newColor ? 1 : 0;
    }
    if (width)
        followers.Follow(fGraph, Openings());
    return changed;
}

void TPlanDocument::ReshapeWall(TWallLine& wall, const TPoints& points, int width)
{
    // Fewer than two points make no wall, so the call is ignored.
    if (fReadonly || points.size() < 2)
        return;
    fGraph.BeginUpdate();
    TFinally end([this] { fGraph.EndUpdate(); });
    TWallFollowers followers;
    // The same order as in PenSelectedWalls: openings are taken from the wall as it is, then
    // follow it after the width and points are set.
    followers.Take(fGraph, {&wall}, {}, Openings());
    wall.Pen().SetWidth(width);
    wall.SetPolyline(points);
    followers.Follow(fGraph, Openings());
}

void TPlanDocument::SetWallColor(uint32_t color)
{
    WallPenColor = static_cast<TColor>(color);
}

// --- Caption editing ---------------------------------------------------------------------------------

bool TPlanDocument::ApplyCaption(const std::u16string& text)
{
    if (fReadonly || fGraph.SelectedObjects().Count() != 1)
        return false;
    TGraphObject* o = fGraph.SelectedObjects().Items(0);
    fGraph.BeginUpdate();
    // The TFinally objects are destroyed in reverse order, so the object's EndUpdate runs before
    // the graph's.
    TFinally endGraph([this] { fGraph.EndUpdate(); });
    o->BeginUpdate();
    TFinally endObject([o] { o->EndUpdate(); });
    o->SetText(text);
    return true;
}

// --- Editing commands -------------------------------------------------------------------------------

void TPlanDocument::Copy()
{
    fGraph.CopyToClipboard(true);
}

void TPlanDocument::Cut()
{
    // Copying comes first, so the clipboard holds the whole selection even when Delete stops
    // partway.
    Copy();
    Delete();
}

bool TPlanDocument::Paste()
{
    return fGraph.PasteFromClipboard();
}

void TPlanDocument::Delete()
{
    // The callback answers with Delete's own result, so an object that refuses ends the walk
    // there.
    fGraph.ForEachObject([](TGraphObject* o, intptr_t) { return o->Delete(); }, 0, true);
}

void TPlanDocument::SelectAll()
{
    fGraph.ForEachObject(
        [](TGraphObject* o, intptr_t) {
            o->SetSelected(true);
            return true;
        },
        0, false);
}

void TPlanDocument::BringToFront()
{
    fGraph.ForEachObject(
        [](TGraphObject* o, intptr_t) {
            o->BringToFront();
            return true;
        },
        0, true);
}

void TPlanDocument::SendToBack()
{
    fGraph.ForEachObject(
        [](TGraphObject* o, intptr_t) {
            o->SendToBack();
            return true;
        },
        0, true);
}

void TPlanDocument::ToggleLockNodes()
{
    fGraph.SetLockNodes(!fGraph.LockNodes());
}

void TPlanDocument::ToggleLockLinks()
{
    fGraph.SetLockLinks(!fGraph.LockLinks());
}

void TPlanDocument::Rotate()
{
    if (fReadonly)
        return;
    std::vector<TGraphObject*> targets;
    for (int i = 0; i < fGraph.SelectedObjects().Count(); ++i)
        if (fGraph.SelectedObjects().Items(i)->InheritsFrom(&TRectangularNode::ClassInfo))
            targets.push_back(fGraph.SelectedObjects().Items(i));
    fGraph.BeginUpdate();
    TFinally end([this] { fGraph.EndUpdate(); });
    for (TGraphObject* o : targets) {
        auto* node = static_cast<TGraphNode*>(o);
        const TRect r = node->BoundsRect();
        const int w = r.Right - r.Left, h = r.Bottom - r.Top;
        const int a = w / 2, b = h / 2;
        // The box keeps its centre and swaps its sides. For example, {0, 0, 40, 10} has a = 20 and
        // b = 5, so left = 15 and top = -15, giving {15, -15, 25, 25}, still centred on (20, 5).
        const int left = r.Left + a - b, top = r.Top + b - a;
        node->SetBoundsRect({left, top, left + h, top + w});
        // The picture turns with the box: column x, row y goes to column H - 1 - y, row x.
        const TBitmap source = node->Background().Bitmap();
        // The turned picture has the width and height swapped and is always 24-bit, whatever the
        // source format was.
        TBitmap turned(source.Height(), source.Width(), TPixelFormat::pf24bit);
        for (int y = 0; y < source.Height(); ++y)
            for (int x = 0; x < source.Width(); ++x)
                turned.SetPixel(source.Height() - 1 - y, x, source.Pixel(x, y));
        node->Background().Assign(&turned);
        node->Invalidate();
    }
}

void TPlanDocument::Flip(bool horizontal)
{
    if (fReadonly)
        return;
    std::vector<TGraphNode*> targets;
    for (int i = 0; i < fGraph.SelectedObjects().Count(); ++i) {
        TGraphObject* o = fGraph.SelectedObjects().Items(i);
        // Only nodes with a picture are flipped; a text box with an empty background is skipped.
        if (o->IsNode() && !static_cast<TGraphNode*>(o)->Background().Empty())
            targets.push_back(static_cast<TGraphNode*>(o));
    }
    fGraph.BeginUpdate();
    TFinally end([this] { fGraph.EndUpdate(); });
    for (TGraphNode* node : targets)
        FlipElement(*node, horizontal, Openings());
}

bool TPlanDocument::FlipDoors(TOpeningFlip flip)
{
    if (fReadonly)
        return false;
    std::vector<TGraphNode*> doors;
    for (int i = 0; i < fGraph.SelectedObjects().Count(); ++i) {
        TGraphObject* o = fGraph.SelectedObjects().Items(i);
        // Only swing openings that SeatOf finds in a wall are counted; windows and loose doors are
        // skipped. With none, the update bracket still runs but nothing changes.
        if (OpeningKindOf(o) == TOpeningKind::okSwing &&
            SeatOf(fGraph, *static_cast<TGraphNode*>(o), Openings()))
            doors.push_back(static_cast<TGraphNode*>(o));
    }
    fGraph.BeginUpdate();
    TFinally end([this] { fGraph.EndUpdate(); });
    for (TGraphNode* door : doors)
        FlipOpening(*door, flip, Openings());
    return !doors.empty();
}

// --- Files -----------------------------------------------------------------------------------------

bool TPlanDocument::IsGraphSaved(TPlanPrompt& prompt)
{
    if (!fGraph.Modified())
        return true;
    switch (prompt.AskSaveChanges()) {
    case TPlanPrompt::TAnswer::Cancel:
        return false;
    case TPlanPrompt::TAnswer::No:
        return true;
    case TPlanPrompt::TAnswer::Yes:
        break;
    }
    Save(prompt);
    // The answer comes from the modified flag, not from Save's result. A cancelled dialog, or any
    // save that left the plan modified, gives false.
    return !fGraph.Modified();
}

bool TPlanDocument::Save(TPlanPrompt& prompt)
{
    std::filesystem::path target = fFileName;
    // A read-only plan always asks for a name, so the file it came from is never written.
    if (target.empty() || fReadonly) {
        std::optional<std::filesystem::path> chosen = prompt.AskSavePath();
        // This is set before the answer is checked, so a cancelled dialog still moves the title
        // from the bare program name to 未命名.
        fTitled = true;
        if (!chosen)
            return false;
        target = WithExtension(*chosen, {".fpd"}, ".fpd");
        // Choosing the read-only file itself, even under another spelling, is refused, and the
        // name stays as it was.
        if (fReadonly && SameFile(target, fFileName)) {
            prompt.TellReadOnlyKept(target);
            return false;
        }
        // The chosen name is the document's from here on, even if writing fails.
        fFileName = target;
    }
    fGraph.SaveToFile(target);
    fTitled = true;
    // The read-only state ends only after SaveToFile returns.
    if (fReadonly) {
        // The copy is the user's own.
        fReadonly = false;
        fGraph.SetCommandMode(TGraphCommandMode::cmEdit);
    }
    return true;
}

bool TPlanDocument::New(TPlanPrompt& prompt)
{
    if (!IsGraphSaved(prompt))
        return false;
    fGraph.Clear();
    fGraph.SetZoom(100);
    // The empty plan counts as unchanged, so closing it right away asks nothing.
    fGraph.SetModified(false);
    fFileName.clear();
    fTitled = false;
    fReadonly = false;
    // Dropping the ID keeps the next press from looking for an element of the old plan.
    fPendingID = 0;
    return true;
}

void TPlanDocument::Load(const std::filesystem::path& path, bool readOnly)
{
    // The file is read whole first; if it does not load, the plan on the canvas comes back from a
    // snapshot taken before, with its modified state, so nothing of the old plan is lost or renamed.
    // What is not a plan, or is larger than a plan may be, is refused before it is read whole.
    LoadBytes(TGraphControl::ReadDocumentFile(path, fGraph.DocumentSizeLimit), path, readOnly);
}

void TPlanDocument::Recover(std::vector<uint8_t> bytes, const std::filesystem::path& documentPath)
{
    // An empty documentPath leaves the plan untitled, but LoadBytes sets fTitled, so the title
    // reads 未命名.
    LoadBytes(std::move(bytes), documentPath, false);
    // What was recovered is not on disk yet.
    fGraph.SetModified(true);
}

void TPlanDocument::LoadBytes(std::vector<uint8_t>&& bytes, const std::filesystem::path& path, bool readOnly)
{
    const bool wasModified = fGraph.Modified(); // saving the snapshot clears it
    TMemoryStream before;
    // The snapshot is the whole current plan, held in memory until the load succeeds or fails.
    fGraph.SaveToStream(before);
    try {
        TMemoryStream in(std::move(bytes)); // the file's bytes, not a copy of them
        fGraph.LoadFromStream(in);
    } catch (...) {
        before.SetPosition(0);
        fGraph.LoadFromStream(before);
        fGraph.SetModified(wasModified);
        // The load's own exception goes on to the caller after the old plan is back.
        throw;
    }
    // The name, mode and zoom change only after a successful load, so a failure leaves them
    // untouched.
    fGraph.SetZoom(100);
    fGraph.SetCommandMode(readOnly ? TGraphCommandMode::cmViewOnly : TGraphCommandMode::cmEdit);
    fReadonly = readOnly;
    fFileName = path;
    fTitled = true;
    fPendingID = 0;
}

std::filesystem::path TPlanDocument::Export(std::filesystem::path path, int filterIndex)
{
    // The name's own picture extension says the format; any other name gets the filter's.
    const std::string extension = LowerExtension(path);
    // For example, "plan.JPG" with filter 2 is written as JPEG under that name. "plan" with filter
    // 1 becomes "plan.jpg", and "plan.png" with filter 2 becomes "plan.png.bmp".
    if (extension == ".jpg" || extension == ".jpeg")
        filterIndex = 1;
    else if (extension == ".bmp")
        filterIndex = 2;
    else
        path += filterIndex == 1 ? ".jpg" : ".bmp";
    const TUnderlayAside aside(fGraph);
    if (filterIndex == 1)
        fGraph.SaveAsJpeg(path, TGraphControl::DefaultJpegQuality);
    else
        fGraph.SaveAsBitmap(path);
    return path;
}

TActionInput TPlanDocument::ActionInput(bool clipboardHasPlan) const
{
    TActionInput in;
    in.ReadOnly = fReadonly;
    in.SelectedCount = fGraph.SelectedObjects().Count();
    in.ObjectCount = fGraph.Objects().Count();
    in.ClipboardHasPlan = clipboardHasPlan;
    in.LockNodes = fGraph.LockNodes();
    in.LockLinks = fGraph.LockLinks();
    const TGraphObjectList& selected = fGraph.SelectedObjects();
    // The loop stops at the first door found seated in a wall. The call may build the opening
    // library even though this method is const.
    for (int i = 0; i < selected.Count() && !in.DoorInWallSelected; ++i)
        in.DoorInWallSelected =
            OpeningKindOf(selected.Items(i)) == TOpeningKind::okSwing &&
            SeatOf(fGraph, *static_cast<const TGraphNode*>(selected.Items(i)), Openings());
    return in;
}
