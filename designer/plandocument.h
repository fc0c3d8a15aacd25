// SPDX-License-Identifier: Apache-2.0
// The open plan of the designer window, without the window: the graph, the document's name, whether
// it was opened read-only, the element a palette click made and the press will place, and the commands
// of the window as operations on them. What the commands must ask the user goes through TPlanPrompt,
// so every path (saved, not saved, cancelled) is testable without dialogs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "designer/actions.h"
#include "designer/openings.h"
#include "platform/types.h"

class TGraphControl;
class TGraphObject;
class TWallLine;

// The questions the commands ask; the window answers them with its dialogs.
class TPlanPrompt
{
public:
    enum class TAnswer { Yes, No, Cancel };
    virtual ~TPlanPrompt() = default;
    // "设计已被修改, 是否保存?" with Yes, No and Cancel.
    virtual TAnswer AskSaveChanges() = 0;
    // The save dialog; none when the user cancels.
    virtual std::optional<std::filesystem::path> AskSavePath() = 0;
    // Says that the file opened read-only was chosen to be saved over, which is not done.
    virtual void TellReadOnlyKept(const std::filesystem::path& path) = 0;
};

class TPlanDocument
{
public:
    static constexpr std::u16string_view AppTitle = u"户型图设计器";
    static constexpr std::u16string_view UntitledName = u"未命名";
    // The smallest side a plan element can be given (8 cm).
    static constexpr uint16_t kMinElementSize = 4;

    // A document over the graph (which the window shows and owns); the picture library is looked for
    // in programFolder/meta.
    TPlanDocument(TGraphControl& graph, std::filesystem::path programFolder);
    ~TPlanDocument();
    TPlanDocument(const TPlanDocument&) = delete;
    TPlanDocument& operator=(const TPlanDocument&) = delete;

    TGraphControl& Graph() const { return fGraph; }
    const std::filesystem::path& ProgramFolder() const { return fProgramFolder; }

    // --- Name and title ----------------------------------------------------------------------------
    // The document's file, empty while it was never saved or opened.
    const std::filesystem::path& FileName() const { return fFileName; }
    bool Untitled() const { return fFileName.empty(); }
    // "户型图设计器" at start, "<name> - 户型图设计器" once a document was opened or saved, with "未命名"
    // for a plan that was never saved.
    std::u16string Title() const;
    bool IsReadonly() const { return fReadonly; }

    // --- Palette -----------------------------------------------------------------------------------
    // Applies a palette item: a command mode (category 0), or a new hidden text box or picture element
    // at (0, 0) that the next press on the canvas places (the pending element). A pending element not
    // yet placed is removed when a newer click replaces it. A picture that cannot be read raises the
    // picture error; nothing changes then.
    void PaletteClick(int category, int item);
    // The element waiting for its place, or none.
    TGraphObject* PendingElement() const;
    // Removes the element waiting for its place, if any.
    void DropPending();
    // Puts the pending element with its top-left corner at the graph point and shows it; false when
    // there is none. A door or window placed near a wall goes into it, centred where the press was.
    bool PlacePending(TPoint graphPt);
    // The palette's door and window pictures, for seating them in walls.
    const TOpeningLibrary& Openings() const;

    // --- Doors and windows following drags ---------------------------------------------------------
    // The window calls these from the graph's drag events and after every pointer move: a door or
    // window dragged alone goes into the wall it comes near (and leaves it again); the doors and
    // windows in walls being moved or reshaped follow their walls; a cancelled drag puts them back.
    void DragBegan(uint32_t hitCode);
    void DragMoved();
    void DragEnded(bool cancelled);

    // --- Wall pen ------------------------------------------------------------------------------------
    // The line-width buttons: 0 thin (1), 1 medium (4), 2 thick (8).
    static void SetLineWidthButton(int index);
    static void SetWallColor(uint32_t color);
    // The pen width of a line-width button (1, 4 or 8 units), 0 for none.
    static int LineWidthOf(int index);
    // Gives the selected walls the pen's width or colour (what is not given stays); answers how many
    // walls changed. Nothing changes in a plan opened read-only.
    int PenSelectedWalls(std::optional<int> width, std::optional<uint32_t> color);
    // Gives the wall new points and pen width at once; the doors and windows in it follow it.
    void ReshapeWall(TWallLine& wall, const TPoints& points, int width);

    // --- Caption editing -----------------------------------------------------------------------------
    // The caption editor's Enter: the one selected object takes the text; false (nothing changes) when
    // not exactly one object is selected or the plan was opened read-only.
    bool ApplyCaption(const std::u16string& text);

    // --- Editing commands ------------------------------------------------------------------------
    void Copy();
    void Cut();
    bool Paste();
    // Deletes the selection; stops at the first object that refuses.
    void Delete();
    void SelectAll();
    void BringToFront();
    void SendToBack();
    void ToggleLockNodes();
    void ToggleLockLinks();
    // Turns every selected rectangle (pictures and text boxes included) a quarter clockwise about its
    // centre, its picture with it. Rotate and Flip leave a plan opened read-only as it is.
    void Rotate();
    // Mirrors the picture of every selected element left to right (horizontal) or top to bottom;
    // doors and windows in walls stay in them (see FlipElement).
    void Flip(bool horizontal);
    // 开门方向 and 门铰链: every selected door sitting in a wall opens to the wall's other side, or
    // hangs on its other jamb, whichever way its wall runs. False when no such door is selected.
    bool FlipDoors(TOpeningFlip flip);

    // --- Files -----------------------------------------------------------------------------------
    // True when the plan may be given up: unchanged, or the user saved it or chose not to.
    bool IsGraphSaved(TPlanPrompt& prompt);
    // Saves to the document's file, asking for one when untitled; true when the plan was written.
    // A name without ".fpd" gets it ("8.2号" is a name, not an extension). A plan opened read-only is saved
    // under a new name (the file it came from is never written) and is the new file's, for editing, from then
    // on.
    bool Save(TPlanPrompt& prompt);
    // After the unsaved-changes question: an empty, untitled plan. False when the user cancelled.
    bool New(TPlanPrompt& prompt);
    // Replaces the plan by the file at zoom 100, read-only (cmViewOnly) or for editing (cmEdit). A file
    // that fails to read raises its error and leaves the plan, its name and its state as they were;
    // one that is not a plan, or larger than the graph's DocumentSizeLimit, is refused before it is
    // read whole (see TGraphControl::ReadDocumentFile, and DescribeReadError for the user's words).
    void Load(const std::filesystem::path& path, bool readOnly);
    // Replaces the plan by a recovery copy's bytes, for editing under the name of the document it
    // was a copy of (untitled when empty). Fails as Load does, leaving everything as it was.
    void Recover(std::vector<uint8_t> bytes, const std::filesystem::path& documentPath);
    // The export: JPEG (filter 1) or bitmap (any other) of the whole plan. A name ending in .jpg,
    // .jpeg or .bmp is written in that format; any other gets the filter's extension added. Answers
    // the file written.
    std::filesystem::path Export(std::filesystem::path path, int filterIndex);

    // What the action rules look at now.
    TActionInput ActionInput(bool clipboardHasPlan) const;

private:
    void LoadBytes(std::vector<uint8_t>&& bytes, const std::filesystem::path& name, bool readOnly);

    TGraphControl& fGraph;
    std::filesystem::path fProgramFolder;
    std::filesystem::path fFileName;
    bool fTitled = false; // a document was opened or saved at least once
    bool fReadonly = false;
    uint32_t fPendingID = 0;
    mutable std::optional<TOpeningLibrary> fOpenings;
    // The door or window dragged alone, and where the drag began.
    uint32_t fDraggedOpeningID = 0;
    TPoint fDragStartPt;
    TOpeningDrag fOpeningDrag;
    TWallFollowers fFollowers;
};
