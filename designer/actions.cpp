#include "designer/actions.h"

#include <stdexcept>

#include "designer/translatable.h"

namespace {

using enum TActionId;
using enum TStandardKey;

constexpr TActionInfo kActions[] = {
    {actFileNew, "actFileNew", u"New", DP_TRANSLATE_NOOP("Actions", "新建设计文件"), skNew, false,
     "tool_new.png"},
    {actFileOpen, "actFileOpen", u"Open...", DP_TRANSLATE_NOOP("Actions", "打开设计文件"), skOpen, false,
     "tool_open.png"},
    {actFileSave, "actFileSave", u"Save", DP_TRANSLATE_NOOP("Actions", "保存设计文件，以后可以重新打开修改"),
     skSave, false, "tool_save.png"},
    {actFileSaveAs, "actFileSaveAs", u"Save  As...",
     DP_TRANSLATE_NOOP("Actions", "导出为JPG格式图片，可以上传至网站"), skNone, false, "tool_saveas.png"},
    {actFilePrint, "actFilePrint", u"Print...", DP_TRANSLATE_NOOP("Actions", "打印"), skPrint, false,
     "tool_print.png"},
    {actFileExit, "actFileExit", u"Exit", DP_TRANSLATE_NOOP("Actions", "退出程序"), skQuit, false,
     "tool_exit.png"},
    {actEditUndo, "actEditUndo", u"Undo", DP_TRANSLATE_NOOP("Actions", "撤销"), skUndo, false,
     "tool_undo.png"},
    {actEditRedo, "actEditRedo", u"Redo", DP_TRANSLATE_NOOP("Actions", "重做"), skRedo, false,
     "tool_redo.png"},
    {actEditCut, "actEditCut", u"Cut", DP_TRANSLATE_NOOP("Actions", "剪切"), skCut, false, "tool_cut.png"},
    {actEditCopy, "actEditCopy", u"Copy", DP_TRANSLATE_NOOP("Actions", "拷贝"), skCopy, false,
     "tool_copy.png"},
    {actEditPaste, "actEditPaste", u"Paste", DP_TRANSLATE_NOOP("Actions", "粘贴"), skPaste, false,
     "tool_paste.png"},
    {actEditDelete, "actEditDelete", u"Delete", DP_TRANSLATE_NOOP("Actions", "删除"), skDelete, false,
     "tool_delete.png"},
    {actEditSelectAll, "actEditSelectAll", u"Select All",
     u"Select All|Marks all graph's objects as selected.", skSelectAll, false, ""},
    {actEditBringToFront, "actEditBringToFront", u"Bring To Front", DP_TRANSLATE_NOOP("Actions", "放到上层"),
     skNone, false, "tool_bringtofront.png"},
    {actEditSendToBack, "actEditSendToBack", u"Send To Back", DP_TRANSLATE_NOOP("Actions", "放到下层"),
     skNone, false, "tool_sendtoback.png"},
    {actEditLockNodes, "actEditLockNodes", u"Lock Nodes", DP_TRANSLATE_NOOP("Actions", "锁定项目"), skNone,
     true, "tool_locknodes.png"},
    {actEditLockLinks, "actEditLockLinks", u"Lock Links/Lines",
     u"Lock Links/Lines|Toggle links locked/unlocked to prevent/allow changing endpoints and breakpoints of "
     u"links/lines",
     skNone, true, ""},
    {actEditRotate, "actEditRotate", DP_TRANSLATE_NOOP("Actions", "actEditRotate"),
     DP_TRANSLATE_NOOP("Actions", "旋转"), skNone, false, "tool_rotate.png"},
    {actEditFlipHorizontal, "actEditFlipHorizontal", DP_TRANSLATE_NOOP("Actions", "水平翻转"),
     DP_TRANSLATE_NOOP("Actions", "水平翻转|左右翻转选中的图片；墙上的门窗留在墙上"), skNone, false,
     "tool_fliph.png"},
    {actEditFlipVertical, "actEditFlipVertical", DP_TRANSLATE_NOOP("Actions", "垂直翻转"),
     DP_TRANSLATE_NOOP("Actions", "垂直翻转|上下翻转选中的图片；墙上的门窗留在墙上"), skNone, false,
     "tool_flipv.png"},
    {actFileListing, "actFileListing", DP_TRANSLATE_NOOP("Actions", "导出房源图片"),
     DP_TRANSLATE_NOOP("Actions",
                       "导出房源图片|带图例、比例尺和指北针的房源图片，可选尺寸和公司标志，供房源网站和打印"),
     skNone, false, "tool_listing.png"},
};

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
    {false, actFilePrint},        {false, actFileExit},
};

} // namespace

std::span<const TActionInfo> Actions()
{
    return kActions;
}

const TActionInfo& ActionInfo(TActionId id)
{
    for (const auto& a : kActions)
        if (a.Id == id)
            return a;
    throw std::logic_error("unknown action");
}

std::span<const TToolBarEntry> ToolBarLayout()
{
    return kToolBar;
}

TActionState ActionState(TActionId id, const TActionInput& in)
{
    const bool editable = !in.ReadOnly;
    const bool selection = in.SelectedCount > 0;
    switch (id) {
    case actFileNew:
    case actFileOpen:
    case actFileSave:
    case actFilePrint:
    case actFileExit:
    case actEditRotate:
        return {true, false};
    case actFileSaveAs:
    case actFileListing:
        return {in.ObjectCount > 0, false};
    case actEditUndo:
        return {editable && in.CanUndo, false};
    case actEditRedo:
        return {editable && in.CanRedo, false};
    case actEditCopy:
        return {selection, false};
    case actEditFlipHorizontal:
    case actEditFlipVertical:
    case actEditCut:
    case actEditDelete:
    case actEditBringToFront:
    case actEditSendToBack:
        return {editable && selection, false};
    case actEditPaste:
        return {editable && in.ClipboardHasPlan, false};
    case actEditSelectAll:
        return {editable && in.SelectedCount < in.ObjectCount, false};
    case actEditLockNodes:
        return {editable, in.LockNodes};
    case actEditLockLinks:
        return {editable, in.LockLinks};
    }
    return {};
}
