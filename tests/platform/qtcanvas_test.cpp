// SPDX-License-Identifier: Apache-2.0
// A TQtCanvas over a painter that belongs to someone else, as the graph widget and printing use it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/qt/qtcanvas.h"

namespace {

TEST(QtCanvas, RespectsTheOwnersPainterAndLeavesItsStateAlone)
{
    // A widget's backing store has premultiplied alpha; inverting must work on it too.
    QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(10, 5);
    painter.setClipRect(QRect(0, 0, 20, 20)); // device (10,5)-(30,25)
    painter.setPen(QPen(Qt::green, 7));
    const QImage before = image.copy();
    {
        TQtCanvas canvas(painter, QSize(50, 50));
        canvas.Brush().SetColor(clBlack);
        canvas.FillRect(TRect(0, 0, 50, 50));
        canvas.Pen().SetMode(TPenMode::pmNot);
        canvas.Brush().SetStyle(TBrushStyle::bsClear);
        canvas.Rectangle(TRect(2, 2, 12, 12));
        EXPECT_EQ(image.pixel(12, 7) & 0xFFFFFF, 0xFFFFFFu); // black inverted to white
        canvas.Rectangle(TRect(2, 2, 12, 12));
    }
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    EXPECT_EQ(painter.pen().width(), 7);
    EXPECT_EQ(painter.transform(), QTransform::fromTranslate(10, 5));
    EXPECT_TRUE(painter.hasClipping());
    painter.end();
    EXPECT_EQ(image.pixel(12, 7) & 0xFFFFFF, 0u);
    EXPECT_EQ(image.pixel(29, 24) & 0xFFFFFF, 0u);
    EXPECT_EQ(image.pixel(30, 24) & 0xFFFFFF, 0xFFFFFFu); // outside the owner's clip
    EXPECT_EQ(image.pixel(9, 10) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(QtCanvas, RectanglesAsWideAsTheCoordinatesGoAreSeenAndDrawnWithoutOverflow)
{
    // An object far out on both sides, as a random run of the window drew one: its width on the
    // device is beyond an int (UBSan stopped the paint at the subtraction).
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TQtCanvas canvas(painter, QSize(40, 40));
    const TRect huge(-1578400480, -1578400480, 1578400480, 1578400480);
    EXPECT_TRUE(canvas.RectVisible(huge));
    EXPECT_FALSE(canvas.RectVisible(TRect(-1578400480, -1578400480, -1578400000, -1578400000)));
    canvas.Brush().SetColor(clBlack);
    canvas.FillRect(huge);
    painter.end();
    EXPECT_EQ(image.pixel(20, 20) & 0xFFFFFF, 0u);
}

TEST(QtCanvas, HandsThePainterBackInItsOwnersStateAndTakesItOverAgain)
{
    // The widget paints what lies beneath it with the painter in the middle of a canvas's life.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(2, 3);
    {
        TQtCanvas canvas(painter, QSize(38, 37));
        canvas.IntersectClipRect(TRect(0, 0, 10, 10));
        canvas.Pen().SetMode(TPenMode::pmNot);
        canvas.Rectangle(TRect(0, 0, 20, 20));
        QPainter& owners = canvas.Painter();
        EXPECT_FALSE(owners.hasClipping());
        EXPECT_EQ(owners.transform(), QTransform::fromTranslate(2, 3));
        EXPECT_EQ(owners.compositionMode(), QPainter::CompositionMode_SourceOver);
        owners.fillRect(QRect(20, 20, 2, 2), Qt::red);
        // The canvas's clip holds again on its next call.
        canvas.Pen().SetMode(TPenMode::pmCopy);
        canvas.Brush().SetColor(clBlack);
        canvas.FillRect(TRect(0, 0, 38, 37));
    }
    painter.end();
    EXPECT_EQ(image.pixel(22, 23), QColor(Qt::red).rgb());
    EXPECT_EQ(image.pixel(11, 12), QColor(Qt::black).rgb());
    EXPECT_EQ(image.pixel(12, 12), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixel(11, 13), QColor(Qt::white).rgb());
}

} // namespace
