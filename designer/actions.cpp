// SPDX-License-Identifier: Apache-2.0
#include "designer/actions.h"

#include <algorithm>
#include <stdexcept>

#include "designer/translatable.h"

namespace {

using enum TActionId;
using enum TStandardKey;
using enum TActionMenu;

// Captions and hints are written in Chinese and translated through the catalog (context "Actions").
// Menus list by Order: tens are the groups between separators.
constexpr TActionInfo kActions[] = {
    {actFileNew, "actFileNew", DP_TRANSLATE_NOOP("Actions", "新建"),
     DP_TRANSLATE_NOOP("Actions", "新建设计文件"), skNew, false, "tool_new.png", amFile, 10},
    {actFileOpen, "actFileOpen", DP_TRANSLATE_NOOP("Actions", "打开…"),
     DP_TRANSLATE_NOOP("Actions", "打开设计文件"), skOpen, false, "tool_open.png", amFile, 11},
    {actFileSave, "actFileSave", DP_TRANSLATE_NOOP("Actions", "保存"),
     DP_TRANSLATE_NOOP("Actions", "保存设计文件，以后可以重新打开修改"), skSave, false, "tool_save.png",
     amFile, 12},
    {actFileSaveAs, "actFileSaveAs", DP_TRANSLATE_NOOP("Actions", "导出图片…"),
     DP_TRANSLATE_NOOP("Actions", "导出为JPG格式图片，可以上传至网站"), skNone, false, "tool_saveas.png",
     amFile, 20},
    {actFilePrint, "actFilePrint", DP_TRANSLATE_NOOP("Actions", "打印…"),
     DP_TRANSLATE_NOOP("Actions", "打印"), skPrint, false, "tool_print.png", amFile, 30},
    {actFileExit, "actFileExit", DP_TRANSLATE_NOOP("Actions", "退出"),
     DP_TRANSLATE_NOOP("Actions", "退出程序"), skQuit, false, "tool_exit.png", amFile, 40},
    {actEditUndo, "actEditUndo", DP_TRANSLATE_NOOP("Actions", "撤销"), DP_TRANSLATE_NOOP("Actions", "撤销"),
     skUndo, false, "tool_undo.png", amEdit, 10},
    {actEditRedo, "actEditRedo", DP_TRANSLATE_NOOP("Actions", "重做"), DP_TRANSLATE_NOOP("Actions", "重做"),
     skRedo, false, "tool_redo.png", amEdit, 11},
    {actEditCut, "actEditCut", DP_TRANSLATE_NOOP("Actions", "剪切"), DP_TRANSLATE_NOOP("Actions", "剪切"),
     skCut, false, "tool_cut.png", amEdit, 20},
    {actEditCopy, "actEditCopy", DP_TRANSLATE_NOOP("Actions", "拷贝"), DP_TRANSLATE_NOOP("Actions", "拷贝"),
     skCopy, false, "tool_copy.png", amEdit, 21},
    {actEditPaste, "actEditPaste", DP_TRANSLATE_NOOP("Actions", "粘贴"), DP_TRANSLATE_NOOP("Actions", "粘贴"),
     skPaste, false, "tool_paste.png", amEdit, 22},
    {actEditDelete, "actEditDelete", DP_TRANSLATE_NOOP("Actions", "删除"),
     DP_TRANSLATE_NOOP("Actions", "删除"), skDelete, false, "tool_delete.png", amEdit, 23},
    {actEditSelectAll, "actEditSelectAll", DP_TRANSLATE_NOOP("Actions", "全选"),
     DP_TRANSLATE_NOOP("Actions", "全选|选中图上的所有对象"), skSelectAll, false, "", amEdit, 24},
    {actEditBringToFront, "actEditBringToFront", DP_TRANSLATE_NOOP("Actions", "放到上层"),
     DP_TRANSLATE_NOOP("Actions", "放到上层"), skNone, false, "tool_bringtofront.png", amEdit, 40},
    {actEditSendToBack, "actEditSendToBack", DP_TRANSLATE_NOOP("Actions", "放到下层"),
     DP_TRANSLATE_NOOP("Actions", "放到下层"), skNone, false, "tool_sendtoback.png", amEdit, 41},
    {actEditLockNodes, "actEditLockNodes", DP_TRANSLATE_NOOP("Actions", "锁定项目"),
     DP_TRANSLATE_NOOP("Actions", "锁定项目"), skNone, true, "tool_locknodes.png", amEdit, 50},
    {actEditLockLinks, "actEditLockLinks", DP_TRANSLATE_NOOP("Actions", "锁定线条"),
     DP_TRANSLATE_NOOP("Actions", "锁定线条|锁定或解锁线条，防止改动线条的端点和拐点"), skNone, true, "",
     amEdit, 51},
    {actEditRotate, "actEditRotate", DP_TRANSLATE_NOOP("Actions", "旋转"),
     DP_TRANSLATE_NOOP("Actions", "旋转|把选中的图片顺时针旋转 90°"), skNone, false, "tool_rotate.png",
     amEdit, 30, "Ctrl+R"},
    {actEditFlipHorizontal, "actEditFlipHorizontal", DP_TRANSLATE_NOOP("Actions", "水平翻转"),
     DP_TRANSLATE_NOOP("Actions", "水平翻转|左右翻转选中的图片；墙上的门窗留在墙上"), skNone, false,
     "tool_fliph.png", amEdit, 31},
    {actEditFlipVertical, "actEditFlipVertical", DP_TRANSLATE_NOOP("Actions", "垂直翻转"),
     DP_TRANSLATE_NOOP("Actions", "垂直翻转|上下翻转选中的图片；墙上的门窗留在墙上"), skNone, false,
     "tool_flipv.png", amEdit, 32},
    {actFileListing, "actFileListing", DP_TRANSLATE_NOOP("Actions", "导出房源图片"),
     DP_TRANSLATE_NOOP("Actions",
                       "导出房源图片|带图例、比例尺和指北针的房源图片，可选尺寸和公司标志，供房源网站和打印"),
     skNone, false, "tool_listing.png", amFile, 21},
    {actViewZoomIn, "actViewZoomIn", DP_TRANSLATE_NOOP("Actions", "放大"),
     DP_TRANSLATE_NOOP("Actions", "放大|放大显示户型图"), skZoomIn, false, "tool_zoomin.png", amView, 10},
    {actViewZoomOut, "actViewZoomOut", DP_TRANSLATE_NOOP("Actions", "缩小"),
     DP_TRANSLATE_NOOP("Actions", "缩小|缩小显示户型图"), skZoomOut, false, "tool_zoomout.png", amView, 11},
    {actViewZoom100, "actViewZoom100", DP_TRANSLATE_NOOP("Actions", "实际大小"),
     DP_TRANSLATE_NOOP("Actions", "实际大小|按 100% 显示户型图"), skNone, false, "tool_zoom100.png", amView,
     12, "Ctrl+1"},
    {actViewZoomFit, "actViewZoomFit", DP_TRANSLATE_NOOP("Actions", "缩放至适合"),
     DP_TRANSLATE_NOOP("Actions", "缩放至适合|缩放到整个户型图正好显示在窗口中"), skNone, false,
     "tool_zoomfit.png", amView, 13, "Ctrl+0"},
    {actHelpContents, "actHelpContents", DP_TRANSLATE_NOOP("Actions", "使用帮助"),
     DP_TRANSLATE_NOOP("Actions", "使用帮助|在浏览器中打开使用帮助"), skHelp, false, "", amHelp, 10},
    {actHelpAbout, "actHelpAbout", DP_TRANSLATE_NOOP("Actions", "关于户型图设计器"),
     DP_TRANSLATE_NOOP("Actions", "关于户型图设计器|程序的版本"), skNone, false, "", amHelp, 20},
    {actEditFlipSwing, "actEditFlipSwing", DP_TRANSLATE_NOOP("Actions", "开门方向"),
     DP_TRANSLATE_NOOP("Actions", "开门方向|把选中的门翻到墙的另一侧，向另一个房间开"), skNone, false, "",
     amEdit, 33, "F"},
    {actEditFlipHinge, "actEditFlipHinge", DP_TRANSLATE_NOOP("Actions", "门铰链"),
     DP_TRANSLATE_NOOP("Actions", "门铰链|把选中的门的铰链换到门洞的另一边"), skNone, false, "", amEdit, 34,
     "Shift+F"},
};

// Tool-bar order is set here, apart from the menus' Order: Print, for one, sits among the edit
// buttons. Entries with Separator set mark a gap, and each of them carries actFileNew as its Id,
// so readers must test Separator before treating Id as a button.
constexpr TToolBarEntry kToolBar[] = {
    {false, actFileNew},          {false, actFileOpen},
    {false, actFileSave},         {false, actFileSaveAs},
    {false, actFileListing},      {true, actFileNew},
    {false, actEditUndo},         {false, actEditRedo},
    {true, actFileNew},           {false, actEditCut},
    {false, actEditCopy},         {false, actEditPaste},
    {false, actEditDelete},       {true, actFileNew},
    {false, actEditRotate},       {false, actEditFlipHorizontal},
    {false, actEditFlipVertical}, {false, actEditLockNodes},
    {false, actEditSendToBack},   {false, actEditBringToFront},
    {false, actFilePrint},        {true, actFileNew},
    {false, actViewZoomIn},       {false, actViewZoomOut},
    {false, actViewZoom100},      {false, actViewZoomFit},
    {true, actFileNew},           {false, actFileExit},
};

} // namespace

// The span views the static table, so it stays valid for the whole run; it lists commands in table
// order, not menu order.
std::span<const TActionInfo> Actions()
{
    return kActions;
}

// A linear search over the table. Every TActionId enumerator has a row today, so the throw is
// reached only by a value cast from outside the enum, or by a new enumerator added without a row.
// The returned reference points into the static table.
const TActionInfo& ActionInfo(TActionId id)
{
    for (const auto& a : kActions)
        if (a.Id == id)
            return a;
    throw std::logic_error("unknown action");
}

// Collects one menu's rows and orders them by Order. For amFile, the table holds Listing (21)
// after Exit (40), but the result is New 10, Open 11, Save 12, SaveAs 20, Listing 21, Print 30,
// Exit 40, with separators where the tens change (12→20, 21→30, 30→40).
std::vector<const TActionInfo*> MenuActions(TActionMenu menu)
{
    std::vector<const TActionInfo*> listed;
    for (const auto& a : kActions)
        if (a.Menu == menu)
            listed.push_back(&a);
    // The sort is stable, so rows that share an Order, such as commands left at the default 1000,
    // keep their table order instead of shuffling between runs.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const TActionInfo* a, const TActionInfo* b) { return a->Order < b->Order; });
    return listed;
}

std::span<const TToolBarEntry> ToolBarLayout()
{
    return kToolBar;
}

// A pure function of its input, giving Enabled and Checked for one command; the window can call it
// for every action whenever it is idle.
TActionState ActionState(TActionId id, const TActionInput& in)
{
    // ReadOnly gates every command that changes the plan; the cases below that ignore it are the
    // ones that only read or view it.
    const bool editable = !in.ReadOnly;
    const bool selection = in.SelectedCount > 0;
    switch (id) {
    case actFileNew:
    case actFileOpen:
    case actFileSave:
    case actFilePrint:
    case actFileExit:
    case actViewZoomIn:
    case actViewZoomOut:
    case actViewZoom100:
    case actViewZoomFit:
    case actHelpContents:
    case actHelpAbout:
        // Available in every state, read-only or empty plans included.
        return {true, false};
    case actFileSaveAs:
    case actFileListing:
        // Both exports need something to draw, so they are disabled while the plan has no objects.
        return {in.ObjectCount > 0, false};
    case actEditUndo:
        // Undo and redo stay disabled on a read-only plan, even when the history has steps.
        return {editable && in.CanUndo, false};
    case actEditRedo:
        return {editable && in.CanRedo, false};
    case actEditCopy:
        // Copy only reads the plan, so it needs a selection but stays available on a read-only
        // plan.
        return {selection, false};
    // A plan opened read-only is not changed by any command.
    case actEditRotate:
    case actEditFlipHorizontal:
    case actEditFlipVertical:
    case actEditCut:
    case actEditDelete:
    case actEditBringToFront:
    case actEditSendToBack:
        return {editable && selection, false};
    case actEditFlipSwing:
    case actEditFlipHinge:
        // The door commands look only at DoorInWallSelected, not at SelectedCount; a selection
        // without a door in a wall leaves them disabled.
        return {editable && in.DoorInWallSelected, false};
    case actEditPaste:
        // Paste depends on what the clipboard holds, not on the selection.
        return {editable && in.ClipboardHasPlan, false};
    case actEditSelectAll:
        // Enabled only while some object is still unselected: with 5 objects and 5 selected, 5 < 5
        // fails; an empty plan gives 0 < 0 and is disabled too.
        return {editable && in.SelectedCount < in.ObjectCount, false};
    case actEditLockNodes:
        // Checked mirrors the lock flag even when a read-only plan disables the toggle, so the
        // check mark still shows the current state.
        return {editable, in.LockNodes};
    case actEditLockLinks:
        return {editable, in.LockLinks};
    }
    // Every enumerator is handled above, so only an out-of-range id gets here; it gets a command
    // that is disabled and unchecked.
    return {};
}
