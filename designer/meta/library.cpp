// SPDX-License-Identifier: Apache-2.0
#include "library.h"

#include <QPainter>

#include <algorithm>

#include "sketch.h"

namespace {

// Real-world footprints, across x down the picture as it lies in the palette; the pixel size is the
// footprint at 1 px = 2 cm. Openings are drawn in a wall 24 cm thick.
//
// | picture | caption            | footprint (cm)  | pixels    | what sets the size                       |
// |---------|--------------------|-----------------|-----------|------------------------------------------|
// | 2_0     | 门                 |  90 x  90       |  45 x  45 | 90 cm leaf; its swing arc is as deep     |
// | 2_1     | 拉门(小)           | 120 x  24       |  60 x  12 | opening of two 64 cm panels              |
// | 2_2     | 拉门(大)           | 180 x  24       |  90 x  12 | opening of two 94 cm panels              |
// | 2_3     | 平窗(小)           |  90 x  24       |  45 x  12 | window in a 24 cm wall                   |
// | 2_4     | 平窗(大)           | 150 x  24       |  75 x  12 |                                          |
// | 2_5     | 凸窗(小)           | 150 x  64       |  75 x  32 | 24 cm wall + bay standing out 40 cm      |
// | 2_6     | 凸窗(大)           | 240 x  74       | 120 x  37 | 24 cm wall + bay standing out 50 cm      |
// | 2_7     | 垂直楼梯           | 100 x 300       |  50 x 150 | 12 treads of 25 cm                       |
// | 2_8     | 旋转楼梯           | 160 x 160       |  80 x  80 | 160 cm across, 16 treads around a post   |
// | 3_0     | 床                 | 200 x 100       | 100 x  50 | single mattress 100 x 200                |
// | 3_1     | 双人床             | 200 x 150       | 100 x  75 | double mattress 150 x 200                |
// | 3_2     | 双人床(有床头柜)   | 200 x 238       | 100 x 119 | the same bed with 44 x 40 cm tables      |
// | 3_3     | 单人沙发           |  90 x  84       |  45 x  42 | one seat between arms                    |
// | 3_4     | 3人沙发            | 210 x  84       | 105 x  42 | three 59 cm seats between arms           |
// | 3_5     | 5人沙发            | 284 x 168       | 142 x  84 | L: 3 seats, a corner seat and 1 more     |
// | 3_6     | 方桌               |  80 x  80       |  40 x  40 | four-seat square table                   |
// | 3_7     | 长桌               | 160 x  70       |  80 x  35 |                                          |
// | 3_8     | 电视机柜           | 180 x  44       |  90 x  22 | low cabinet with a 120 cm television     |
// | 3_9     | 衣柜               | 150 x  60       |  75 x  30 | 60 cm deep for hangers                   |
// | 3_10    | 书桌               | 120 x 100       |  60 x  50 | 120 x 60 desk and its chair              |
// | 3_11    | 餐桌               | 140 x 152       |  70 x  76 | 140 x 80 table, two chairs a side        |
// | 4_0     | 马桶               |  40 x  70       |  20 x  35 | close-coupled toilet                     |
// | 4_1     | 浴缸               | 170 x  76       |  85 x  38 |                                          |
// | 4_2     | 煤气灶             |  76 x  44       |  38 x  22 | two-burner hob                           |
// | 4_3     | 洗衣机             |  60 x  60       |  30 x  30 | front loader                             |
// | 4_4     | 花卉               |  60 x  60       |  30 x  30 | potted plant seen from above             |
// | 4_5     | 洗手台(短)         |  80 x  50       |  40 x  25 | counter with one basin                   |
// | 4_6     | 洗手台(长)         | 150 x  50       |  75 x  25 | counter with two basins                  |
// | 4_7     | 方向               |  80 x 100       |  40 x  50 | a plan sign, not a thing: sized to read  |
const std::vector<TLibraryPicture> kLibrary = {
    {2, 0, u"门", 90, 90, Symbols::Door},
    {2, 1, u"拉门(小)", 120, 24, Symbols::SlidingDoor},
    {2, 2, u"拉门(大)", 180, 24, Symbols::SlidingDoor},
    {2, 3, u"平窗(小)", 90, 24, Symbols::FlatWindow},
    {2, 4, u"平窗(大)", 150, 24, Symbols::FlatWindow},
    {2, 5, u"凸窗(小)", 150, 64, Symbols::BayWindow},
    {2, 6, u"凸窗(大)", 240, 74, Symbols::BayWindow},
    {2, 7, u"垂直楼梯", 100, 300, Symbols::StraightStair},
    {2, 8, u"旋转楼梯", 160, 160, Symbols::SpiralStair},
    {3, 0, u"床", 200, 100, Symbols::SingleBed},
    {3, 1, u"双人床", 200, 150, Symbols::DoubleBed},
    {3, 2, u"双人床(有床头柜)", 200, 238, Symbols::DoubleBedWithBedsideTables},
    {3, 3, u"单人沙发", 90, 84, Symbols::Armchair},
    {3, 4, u"3人沙发", 210, 84, Symbols::ThreeSeatSofa},
    {3, 5, u"5人沙发", 284, 168, Symbols::CornerSofa},
    {3, 6, u"方桌", 80, 80, Symbols::SquareTable},
    {3, 7, u"长桌", 160, 70, Symbols::LongTable},
    {3, 8, u"电视机柜", 180, 44, Symbols::TvCabinet},
    {3, 9, u"衣柜", 150, 60, Symbols::Wardrobe},
    {3, 10, u"书桌", 120, 100, Symbols::Desk},
    {3, 11, u"餐桌", 140, 152, Symbols::DiningTable},
    {4, 0, u"马桶", 40, 70, Symbols::Toilet},
    {4, 1, u"浴缸", 170, 76, Symbols::Bathtub},
    {4, 2, u"煤气灶", 76, 44, Symbols::GasStove},
    {4, 3, u"洗衣机", 60, 60, Symbols::WashingMachine},
    {4, 4, u"花卉", 60, 60, Symbols::Plant},
    {4, 5, u"洗手台(短)", 80, 50, Symbols::WashBasin},
    {4, 6, u"洗手台(长)", 150, 50, Symbols::DoubleWashBasin},
    {4, 7, u"方向", 80, 100, Symbols::Compass},
};

constexpr int kIconSize = 16;
// The icon keeps a pixel free on each side, and a long thin symbol (a window, a sliding door) is
// stretched across to at least this many pixels so that its lines do not merge.
constexpr qreal kIconArea = kIconSize - 2;
constexpr qreal kIconThinnest = 7;

} // namespace

QString TLibraryPicture::FileName() const
{
    return QStringLiteral("%1_%2.bmp").arg(Category).arg(Item);
}

QString TLibraryPicture::CaptionText() const
{
    return QString::fromUtf16(Caption);
}

const std::vector<TLibraryPicture>& Library()
{
    return kLibrary;
}

QImage RenderPicture(const TLibraryPicture& picture)
{
    // RGB888 is what the BMP writer stores as 24 bits a pixel, the form the designer's pictures take.
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB888);
    image.fill(Ink::Paper);
    QPainter painter(&image);
    TSketch sketch(painter, 1.0, false);
    picture.Draw(sketch, picture.Width(), picture.Height());
    return image;
}

QImage RenderPictureIcon(const TLibraryPicture& picture)
{
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const qreal w = picture.Width();
    const qreal h = picture.Height();
    // The symbol's frame goes onto whole device pixels, so that its outline (one device pixel, half a
    // pixel inside the frame) is crisp even where the details inside cannot be.
    const qreal scale = std::min(kIconArea / w, kIconArea / h);
    const int across = static_cast<int>(std::clamp(std::round(w * scale), kIconThinnest, kIconArea));
    const int down = static_cast<int>(std::clamp(std::round(h * scale), kIconThinnest, kIconArea));
    const QRectF frame = Frame(w, h);
    const qreal sx = across / frame.width();
    const qreal sy = down / frame.height();
    QPainter painter(&image);
    painter.translate((kIconSize - across) / 2, (kIconSize - down) / 2);
    painter.scale(sx, sy);
    painter.translate(-frame.topLeft());
    TSketch sketch(painter, 1 / std::min(sx, sy), true);
    picture.Draw(sketch, w, h);
    return image;
}
