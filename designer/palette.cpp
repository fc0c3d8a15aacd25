#include "designer/palette.h"

#include <string>

namespace {

constexpr TPaletteItem kTools[] = {
    {u"AA", u"移动画布", TPaletteTool::ptPan},
    {u"选择", u"选择", TPaletteTool::ptSelect},
    {u"画线", u"画线", TPaletteTool::ptWall},
    {u"插入矩形", u"插入矩形", TPaletteTool::ptRectangle},
    {u"插入圆边矩形", u"插入圆边矩形", TPaletteTool::ptRoundRectangle},
};

constexpr TPaletteItem kRooms[] = {
    {u"厅", u"厅"}, {u"房", u"房"}, {u"卧", u"卧"}, {u"餐", u"餐"},
    {u"厨", u"厨"}, {u"卫", u"卫"}, {u"储", u"储"}, {u"阳", u"阳"},
};

constexpr TPaletteItem kDoorsWindows[] = {
    {u"门", u"门"},
    {u"拉门(小)", u"拉门(小)"},
    {u"拉门(大)", u"拉门(大)"},
    {u"平窗(小)", u"平窗(小)"},
    {u"平窗(大)", u"平窗(大)"},
    {u"凸窗(小)", u"凸窗(小)"},
    {u"凸窗(大)", u"凸窗(大)"},
    {u"垂直楼梯", u"垂直楼梯"},
    {u"旋转楼梯", u"旋转楼梯"},
};

constexpr TPaletteItem kFurniture[] = {
    {u"床", u"单人床"},         {u"双人床", u"双人床"},   {u"双人床(有床头柜)", u"双人床(有床头柜)"},
    {u"单人沙发", u"单人沙发"}, {u"3人沙发", u"3人沙发"}, {u"5人沙发", u"5人沙发"},
    {u"方桌", u"方桌"},         {u"长桌", u"长桌"},       {u"电视机柜", u"电视机柜"},
    {u"衣柜", u"衣柜"},         {u"书桌", u"书桌"},       {u"餐桌", u"餐桌"},
};

constexpr TPaletteItem kOther[] = {
    {u"马桶", u"马桶"},
    {u"浴缸", u"浴缸"},
    {u"煤气灶", u"煤气灶"},
    {u"洗衣机", u"洗衣机"},
    {u"花卉", u"花卉"},
    {u"洗手台(短)", u"洗手台(短)"},
    {u"洗手台(长)", u"洗手台(长)"},
    {u"方向", u"方向"},
};

// Colours as 0xBBGGRR: 0xFFEAEA is a pale blue, 0xFFEAFF a pale pink, 0xEBFFEA a pale green.
constexpr TPaletteCategory kCategories[] = {
    {u"基本工具", 0xFFEAEA, TPaletteEffect::peCommandMode, kTools},
    {u"文字", 0xFFEAFF, TPaletteEffect::peTextBox, kRooms},
    {u"门窗,楼梯", 0xFFEAEA, TPaletteEffect::pePicture, kDoorsWindows},
    {u"床,桌柜,沙发", 0xFFEAFF, TPaletteEffect::pePicture, kFurniture},
    {u"其它", 0xEBFFEA, TPaletteEffect::pePicture, kOther},
};

} // namespace

std::span<const TPaletteCategory> PaletteCategories()
{
    return kCategories;
}

std::filesystem::path PalettePicturePath(const std::filesystem::path& programFolder, int category, int item)
{
    return programFolder / "meta" / (std::to_string(category) + "_" + std::to_string(item) + ".bmp");
}
