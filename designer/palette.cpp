// SPDX-License-Identifier: Apache-2.0
#include "designer/palette.h"

#include <string>

#include "designer/translatable.h"

namespace {

// Category 0's items, numbered by their place here. Only these set Tool; the entries of the later
// tables leave it at its default ptSelect, which the header marks as read for category 0 alone.
constexpr TPaletteItem kTools[] = {
    {u"AA", DP_TRANSLATE_NOOP("Palette", "移动画布"), TPaletteTool::ptPan},
    {DP_TRANSLATE_NOOP("Palette", "选择"), DP_TRANSLATE_NOOP("Palette", "选择"), TPaletteTool::ptSelect},
    {DP_TRANSLATE_NOOP("Palette", "画线"), DP_TRANSLATE_NOOP("Palette", "画线"), TPaletteTool::ptWall},
    {DP_TRANSLATE_NOOP("Palette", "插入矩形"), DP_TRANSLATE_NOOP("Palette", "插入矩形"),
     TPaletteTool::ptRectangle},
    {DP_TRANSLATE_NOOP("Palette", "插入圆边矩形"), DP_TRANSLATE_NOOP("Palette", "插入圆边矩形"),
     TPaletteTool::ptRoundRectangle},
};

// Category 1's items, numbers 0 to 7. Under peTextBox a click makes a text box whose room name is
// the item's caption, so the caption texts here are what lands in the plan.
constexpr TPaletteItem kRooms[] = {
    {DP_TRANSLATE_NOOP("Palette", "厅"), DP_TRANSLATE_NOOP("Palette", "厅")},
    {DP_TRANSLATE_NOOP("Palette", "房"), DP_TRANSLATE_NOOP("Palette", "房")},
    {DP_TRANSLATE_NOOP("Palette", "卧"), DP_TRANSLATE_NOOP("Palette", "卧")},
    {DP_TRANSLATE_NOOP("Palette", "餐"), DP_TRANSLATE_NOOP("Palette", "餐")},
    {DP_TRANSLATE_NOOP("Palette", "厨"), DP_TRANSLATE_NOOP("Palette", "厨")},
    {DP_TRANSLATE_NOOP("Palette", "卫"), DP_TRANSLATE_NOOP("Palette", "卫")},
    {DP_TRANSLATE_NOOP("Palette", "储"), DP_TRANSLATE_NOOP("Palette", "储")},
    {DP_TRANSLATE_NOOP("Palette", "阳"), DP_TRANSLATE_NOOP("Palette", "阳")},
};

// Category 2's nine items. Each item's picture is found by its place, not its text: the item at
// index 3 loads meta/2_3.bmp, so inserting or reordering entries changes which picture each item
// gets. The door and window hints match the texts the proposal code looks up in the opening
// library.
constexpr TPaletteItem kDoorsWindows[] = {
    {DP_TRANSLATE_NOOP("Palette", "门"), DP_TRANSLATE_NOOP("Palette", "门")},
    {DP_TRANSLATE_NOOP("Palette", "拉门(小)"), DP_TRANSLATE_NOOP("Palette", "拉门(小)")},
    {DP_TRANSLATE_NOOP("Palette", "拉门(大)"), DP_TRANSLATE_NOOP("Palette", "拉门(大)")},
    {DP_TRANSLATE_NOOP("Palette", "平窗(小)"), DP_TRANSLATE_NOOP("Palette", "平窗(小)")},
    {DP_TRANSLATE_NOOP("Palette", "平窗(大)"), DP_TRANSLATE_NOOP("Palette", "平窗(大)")},
    {DP_TRANSLATE_NOOP("Palette", "凸窗(小)"), DP_TRANSLATE_NOOP("Palette", "凸窗(小)")},
    {DP_TRANSLATE_NOOP("Palette", "凸窗(大)"), DP_TRANSLATE_NOOP("Palette", "凸窗(大)")},
    {DP_TRANSLATE_NOOP("Palette", "垂直楼梯"), DP_TRANSLATE_NOOP("Palette", "垂直楼梯")},
    {DP_TRANSLATE_NOOP("Palette", "旋转楼梯"), DP_TRANSLATE_NOOP("Palette", "旋转楼梯")},
};

// Category 3's twelve items, pictures meta/3_0.bmp to meta/3_11.bmp. The first entry's hint is not
// its caption; the two are separate fields and need not agree.
constexpr TPaletteItem kFurniture[] = {
    {DP_TRANSLATE_NOOP("Palette", "床"), DP_TRANSLATE_NOOP("Palette", "单人床")},
    {DP_TRANSLATE_NOOP("Palette", "双人床"), DP_TRANSLATE_NOOP("Palette", "双人床")},
    {DP_TRANSLATE_NOOP("Palette", "双人床(有床头柜)"), DP_TRANSLATE_NOOP("Palette", "双人床(有床头柜)")},
    {DP_TRANSLATE_NOOP("Palette", "单人沙发"), DP_TRANSLATE_NOOP("Palette", "单人沙发")},
    {DP_TRANSLATE_NOOP("Palette", "3人沙发"), DP_TRANSLATE_NOOP("Palette", "3人沙发")},
    {DP_TRANSLATE_NOOP("Palette", "5人沙发"), DP_TRANSLATE_NOOP("Palette", "5人沙发")},
    {DP_TRANSLATE_NOOP("Palette", "方桌"), DP_TRANSLATE_NOOP("Palette", "方桌")},
    {DP_TRANSLATE_NOOP("Palette", "长桌"), DP_TRANSLATE_NOOP("Palette", "长桌")},
    {DP_TRANSLATE_NOOP("Palette", "电视机柜"), DP_TRANSLATE_NOOP("Palette", "电视机柜")},
    {DP_TRANSLATE_NOOP("Palette", "衣柜"), DP_TRANSLATE_NOOP("Palette", "衣柜")},
    {DP_TRANSLATE_NOOP("Palette", "书桌"), DP_TRANSLATE_NOOP("Palette", "书桌")},
    {DP_TRANSLATE_NOOP("Palette", "餐桌"), DP_TRANSLATE_NOOP("Palette", "餐桌")},
};

// Category 4's eight items, pictures meta/4_0.bmp to meta/4_7.bmp.
constexpr TPaletteItem kOther[] = {
    {DP_TRANSLATE_NOOP("Palette", "马桶"), DP_TRANSLATE_NOOP("Palette", "马桶")},
    {DP_TRANSLATE_NOOP("Palette", "浴缸"), DP_TRANSLATE_NOOP("Palette", "浴缸")},
    {DP_TRANSLATE_NOOP("Palette", "煤气灶"), DP_TRANSLATE_NOOP("Palette", "煤气灶")},
    {DP_TRANSLATE_NOOP("Palette", "洗衣机"), DP_TRANSLATE_NOOP("Palette", "洗衣机")},
    {DP_TRANSLATE_NOOP("Palette", "花卉"), DP_TRANSLATE_NOOP("Palette", "花卉")},
    {DP_TRANSLATE_NOOP("Palette", "洗手台(短)"), DP_TRANSLATE_NOOP("Palette", "洗手台(短)")},
    {DP_TRANSLATE_NOOP("Palette", "洗手台(长)"), DP_TRANSLATE_NOOP("Palette", "洗手台(长)")},
    {DP_TRANSLATE_NOOP("Palette", "方向"), DP_TRANSLATE_NOOP("Palette", "方向")},
};

// Colours as 0xBBGGRR: 0xFFEAEA is a pale blue, 0xFFEAFF a pale pink, 0xEBFFEA a pale green.
constexpr TPaletteCategory kCategories[] = {
    {DP_TRANSLATE_NOOP("Palette", "基本工具"), 0xFFEAEA, TPaletteEffect::peCommandMode, kTools},
    {DP_TRANSLATE_NOOP("Palette", "文字"), 0xFFEAFF, TPaletteEffect::peTextBox, kRooms},
    {DP_TRANSLATE_NOOP("Palette", "门窗,楼梯"), 0xFFEAEA, TPaletteEffect::pePicture, kDoorsWindows},
    {DP_TRANSLATE_NOOP("Palette", "床,桌柜,沙发"), 0xFFEAFF, TPaletteEffect::pePicture, kFurniture},
    {DP_TRANSLATE_NOOP("Palette", "其它"), 0xEBFFEA, TPaletteEffect::pePicture, kOther},
};

} // namespace

// The span views kCategories itself, a namespace-scope constant, so it stays valid for the whole
// run and nothing is copied. It holds five categories, and each category's Items spans one of the
// tables above.
std::span<const TPaletteCategory> PaletteCategories()
{
    return kCategories;
}

std::filesystem::path PalettePicturePath(const std::filesystem::path& programFolder, int category, int item)
{
    // Neither number is checked against the table, so any int gives a name. Category 3, item 11
    // gives programFolder/meta/3_11.bmp, and category -1, item 0 gives meta/-1_0.bmp. Whether the
    // file exists is left to the caller.
    return programFolder / "meta" / (std::to_string(category) + "_" + std::to_string(item) + ".bmp");
}
