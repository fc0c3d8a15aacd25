// SPDX-License-Identifier: Apache-2.0
// The commands of the designer window as a table, and the rules that enable and check them as one
// pure function of a small state. The window builds its actions from the table and asks the rules
// whenever it is idle, so which command is available when is testable without a window.
#pragma once

#include <span>
#include <string_view>
#include <vector>

enum class TActionId {
    actFileNew,
    actFileOpen,
    actFileSave,
    actFileSaveAs, // the picture export
    actFilePrint,
    actFileExit,
    actEditUndo,
    actEditRedo,
    actEditCut,
    actEditCopy,
    actEditPaste,
    actEditDelete,
    actEditSelectAll,
    actEditBringToFront,
    actEditSendToBack,
    actEditLockNodes,
    actEditLockLinks,
    actEditRotate,
    actFileListing, // the listing picture (导出房源图片)
    actEditFlipHorizontal,
    actEditFlipVertical,
    actViewZoomIn,
    actViewZoomOut,
    actViewZoom100,
    actViewZoomFit,
    actHelpContents,
    actHelpAbout,
    actEditFlipSwing, // a door in a wall opens into the room on the wall's other side
    actEditFlipHinge, // a door in a wall hangs on its other jamb
};

// The desktop's standard key of a command, if it has one (the window maps it to its toolkit's).
enum class TStandardKey {
    skNone,
    skNew,
    skOpen,
    skSave,
    skPrint,
    skQuit,
    skUndo,
    skRedo,
    skCut,
    skCopy,
    skPaste,
    skDelete,
    skSelectAll,
    skZoomIn,
    skZoomOut,
    skHelp
};

// The menus of the menu bar, in their order: 文件, 编辑, 视图, 帮助.
enum class TActionMenu { amFile, amEdit, amView, amHelp };

struct TActionInfo
{
    TActionId Id;
    std::string_view Name; // the action's name in the code and the tests
    std::u16string_view Caption;
    // Before "|" the tool tip; the whole text is the status-bar hint.
    std::u16string_view Hint;
    TStandardKey Key;
    bool Checkable;
    // The 16 x 16 icon's file name in the icons folder, empty when the action has no tool-bar button.
    std::string_view Icon;
    // Where the menu bar lists the command: its menu, and its place there (lowest first; a separator
    // goes between tens). A command added without them lands at the end of 编辑.
    TActionMenu Menu = TActionMenu::amEdit;
    int Order = 1000;
    // A key of its own, as Qt's portable text ("Ctrl+R"), for a command without a standard key.
    std::string_view Shortcut = {};
};

std::span<const TActionInfo> Actions();
const TActionInfo& ActionInfo(TActionId id);
// The commands of one menu in their order.
std::vector<const TActionInfo*> MenuActions(TActionMenu menu);
// The tool bar's buttons, in order; nullopt stands for a separator.
struct TToolBarEntry
{
    bool Separator;
    TActionId Id;
};
std::span<const TToolBarEntry> ToolBarLayout();

// What the rules look at.
struct TActionInput
{
    bool ReadOnly = false;
    int SelectedCount = 0;
    int ObjectCount = 0;
    bool ClipboardHasPlan = false;
    bool LockNodes = false;
    bool LockLinks = false;
    bool CanUndo = false;
    bool CanRedo = false;
    bool DoorInWallSelected = false; // a selected door sits in a wall
};

struct TActionState
{
    bool Enabled = false;
    bool Checked = false;
    friend constexpr bool operator==(const TActionState&, const TActionState&) = default;
};

TActionState ActionState(TActionId id, const TActionInput& in);
