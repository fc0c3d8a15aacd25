// SPDX-License-Identifier: Apache-2.0
// A photographed page made flat: its corners found against the table, and the rectification
// refusing corners that make no convex quadrilateral.
#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

#include "designer/trace/pagerectify.h"

namespace {

double Distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// A light sheet with a cross on it, on a darker table; in the shade, lit from the bottom right so
// that the sheet's top-left corner is darker than the table in the light.
QImage Photo(const TPageCorners& corners, QSize size = {1600, 1200}, bool shade = false)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(shade ? QColor(110, 100, 90) : QColor(70, 60, 50));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 235, 230));
    p.drawPolygon(corners.data(), 4);
    p.setPen(QPen(Qt::black, 6));
    // Along the diagonals, which meet where the middle of the flattened page comes from.
    p.drawLine(corners[0] * 0.9 + corners[2] * 0.1, corners[2] * 0.9 + corners[0] * 0.1);
    p.drawLine(corners[1] * 0.9 + corners[3] * 0.1, corners[3] * 0.9 + corners[1] * 0.1);
    p.end();
    if (shade)
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const double light =
                    0.45 + 0.55 * std::min(1.0, 1.6 * (x + y) / (size.width() + size.height()));
                const QColor c(row[x]);
                row[x] = qRgb(int(c.red() * light), int(c.green() * light), int(c.blue() * light));
            }
        }
    return image;
}

TEST(Perspective, FindsThePagesCornersInOrder)
{
    const struct
    {
        const char* Name;
        TPageCorners Corners;
        bool Shade = false;
    } cases[] = {
        {"square on", {QPointF(200, 150), QPointF(1400, 150), QPointF(1400, 1050), QPointF(200, 1050)}},
        {"tilted away", {QPointF(420, 180), QPointF(1180, 200), QPointF(1450, 1100), QPointF(130, 1080)}},
        {"turned", {QPointF(300, 100), QPointF(1350, 250), QPointF(1250, 1100), QPointF(180, 950)}},
        {"in the shade",
         {QPointF(300.3, 100.7), QPointF(1350, 250), QPointF(1250, 1100), QPointF(180, 950)},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<TPageCorners> found = FindPaperCorners(Photo(c.Corners, {1600, 1200}, c.Shade));
        ASSERT_TRUE(found.has_value());
        // Found in pixel-centre coordinates, where the drawn corner lies half a pixel up and left;
        // a pixel off here is about a centimetre of the flat.
        for (int i = 0; i < 4; ++i)
            EXPECT_LE(Distance((*found)[i], c.Corners[i] - QPointF(0.5, 0.5)), 0.3) << "corner " << i;
    }
    // A scan: the page is the whole picture, no sheet on a table.
    QImage scan(1000, 1400, QImage::Format_RGB32);
    scan.fill(Qt::white);
    EXPECT_FALSE(FindPaperCorners(scan).has_value());
    EXPECT_FALSE(FindPaperCorners(QImage()).has_value());
}

TEST(Perspective, RectifiesToTheLongerSidesAndKeepsTheContent)
{
    const TPageCorners corners = {QPointF(420, 180), QPointF(1180, 200), QPointF(1450, 1100),
                                  QPointF(130, 1080)};
    const QImage photo = Photo(corners);
    QString error;
    const QImage flat = Rectify(photo, corners, &error);
    ASSERT_FALSE(flat.isNull()) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    // Width: the longer of top (760) and bottom (1320); height: of left (~950) and right (~948).
    EXPECT_NEAR(flat.width(), std::hypot(1450 - 130, 1100 - 1080), 1.5);
    EXPECT_NEAR(flat.height(), std::hypot(420 - 130, 1080 - 180), 1.5);
    // The sheet fills the result: its corners are paper, and the cross runs through the middle.
    for (const QPoint p : {QPoint(3, 3), QPoint(flat.width() - 4, 3), QPoint(3, flat.height() - 4),
                           QPoint(flat.width() - 4, flat.height() - 4)})
        EXPECT_GT(qGray(flat.pixel(p)), 200) << p.x() << "," << p.y();
    EXPECT_LT(qGray(flat.pixel(flat.width() / 2, flat.height() / 2)), 80);
    // Corners given the other way round, or starting elsewhere, give the same page, not a mirror.
    const TPageCorners other = {corners[2], corners[1], corners[0], corners[3]};
    const QImage again = Rectify(photo, other, &error);
    ASSERT_EQ(again.size(), flat.size());
    EXPECT_LT(qGray(again.pixel(again.width() / 2, again.height() / 2)), 80);
}

TEST(Perspective, RefusesCornersThatMakeNoConvexQuadrilateral)
{
    const QImage photo =
        Photo({QPointF(200, 150), QPointF(1400, 150), QPointF(1400, 1050), QPointF(200, 1050)});
    const struct
    {
        const char* Name;
        TPageCorners Corners;
    } cases[] = {
        {"crossed (bow tie)",
         {QPointF(200, 150), QPointF(1400, 1050), QPointF(1400, 150), QPointF(200, 1050)}},
        {"dented", {QPointF(200, 150), QPointF(1400, 150), QPointF(600, 500), QPointF(200, 1050)}},
        {"two corners on one",
         {QPointF(200, 150), QPointF(200, 150), QPointF(1400, 1050), QPointF(200, 1050)}},
        {"three in a line", {QPointF(200, 150), QPointF(800, 150), QPointF(1400, 150), QPointF(200, 1050)}},
        {"all in one point", {QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), QPointF(5, 5)}},
        {"not a number", {QPointF(200, 150), QPointF(NAN, 150), QPointF(1400, 1050), QPointF(200, 1050)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(IsConvexQuadrilateral(c.Corners));
        QString error;
        EXPECT_TRUE(Rectify(photo, c.Corners, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }
    // Beyond 100 megapixels.
    QString error;
    EXPECT_TRUE(
        Rectify(photo, {QPointF(0, 0), QPointF(20000, 0), QPointF(20000, 20000), QPointF(0, 20000)}, &error)
            .isNull());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
