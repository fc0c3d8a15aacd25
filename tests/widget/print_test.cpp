// SPDX-License-Identifier: Apache-2.0
// Printing a graph: into a PDF page through QPrinter, and the same page rectangle on a bitmap, where
// the drawing can be seen filling the page on one axis and centred on the other.
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "diagram/graphcontrol.h"
#include "diagram/graphnode.h"
#include "platform/qt/qtcanvas.h"

namespace {

class PrintTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (TGraphControl::NodeClassCount() == 0)
            TGraphControl::RegisterEngineClasses();
    }

    void SetUp() override
    {
        // A plan 200 x 100, filled so that its extent shows on the page.
        auto* n = g.InsertNode({50, 40, 250, 140});
        n->Brush().SetColor(clRed);
        n->Pen().SetColor(clRed);
        n->SetSelected(true); // printing shows no markers
    }

    TGraphControl g;
};

TEST_F(PrintTest, APdfPageHoldsTheDrawing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("plan.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&printer);
        ASSERT_TRUE(painter.isActive());
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        TQtCanvas canvas(painter, page.size());
        g.Print(canvas, {0, 0, page.width(), page.height()});
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
    EXPECT_GT(pdf.size(), 1000);
}

TEST_F(PrintTest, TheDrawingFillsOneAxisAndIsCentredOnTheOther)
{
    struct Case
    {
        QSize page;
        QRect expected; // where the red plan lands, right and bottom exclusive
    } cases[] = {
        {{600, 800}, {0, 250, 600, 300}}, // width fills: 600 x 300, centred vertically
        {{800, 200}, {200, 0, 400, 200}}, // height fills: 400 x 200, centred horizontally
    };
    for (const auto& c : cases) {
        QImage image(c.page, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            TQtCanvas canvas(painter, image.size());
            g.Print(canvas, {0, 0, c.page.width(), c.page.height()});
        }
        int left = image.width(), top = image.height(), right = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(255, 0, 0)) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        // The picture is one pixel larger than the bounds, so the plan covers all but its last
        // row and column (a few pixels of scaling leeway).
        EXPECT_NEAR(left, c.expected.left(), 2);
        EXPECT_NEAR(top, c.expected.top(), 2);
        EXPECT_NEAR(right + 1, c.expected.left() + c.expected.width(), 4);
        EXPECT_NEAR(bottom + 1, c.expected.top() + c.expected.height(), 4);
        EXPECT_EQ(image.pixelColor(c.page.width() / 2, c.page.height() / 2), QColor(255, 0, 0));
    }
}

} // namespace
